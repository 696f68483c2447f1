// The EPS conversion: an interpreter run with fill, eofill and stroke captured hands back BE
// points, metrics and box; checked against ghostscript printing each painted path.
#include "drawingfixtures.h"
#include "pseps.h"
#include "psenv.h"
#include "tgfgeometry.h"
#include "testpaths.h"
#include "vmutil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

struct Converted {
    int status = -1;
    float header[100] = {};
    std::vector<int16_t> types;
    std::vector<float> x, y;
};

Converted convert(const std::string &path, int capacity = 30000)
{
    TGF_Register_Drawing_Services();
    Converted c;
    c.types.assign(size_t(capacity), 0);
    c.x.assign(size_t(capacity), 0);
    c.y.assign(size_t(capacity), 0);
    c.status = PS_Convert_EPS(path.c_str(), c.header, c.types.data(), c.x.data(), c.y.data(), capacity);
    c.types.resize(size_t(std::min<float>(c.header[7], float(capacity))));
    return c;
}

void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The contours of a conversion: each starts at a point of type 12.
std::vector<std::vector<std::pair<float, float>>> contoursOf(const Converted &c)
{
    std::vector<std::vector<std::pair<float, float>>> out;
    for (size_t i = 0; i < c.types.size(); ++i) {
        if (c.types[i] == 12 || out.empty())
            out.emplace_back();
        out.back().push_back({c.x[i], c.y[i]});
    }
    return out;
}

} // namespace

namespace {

// A square of side s at (x, y) as PostScript.
std::string square(int x, int y, int s)
{
    return std::to_string(x) + " " + std::to_string(y) + " moveto " + std::to_string(s) + " 0 rlineto 0 " +
           std::to_string(s) + " rlineto -" + std::to_string(s) + " 0 rlineto closepath ";
}

// A path of n points: a moveto and n - 1 linetos.
std::string pathOf(int n)
{
    std::string p = "0 0 moveto\n";
    for (int i = 1; i < n; ++i)
        p += std::to_string(i % 2 ? i : 0) + " " + std::to_string(i) + " lineto\n";
    return p;
}

} // namespace

TEST(EpsConvert, Cases)
{
    ScratchDir dir;
    struct Case {
        const char *name;
        std::string program;
        int status;
        int points;
        std::vector<int16_t> firstTypes;
        float box[4]; // xmin, xmax, ymin, ymax
    };
    const Case cases[] = {
        {"nothing painted", "1 2 add 10 10 moveto", 0, 0, {}, {0, 0, 0, 0}},
        {"fill", square(10, 20, 100) + "fill", 0, 5, {12, 13, 13, 13, 13}, {10, 110, 20, 120}},
        {"stroke as fill", square(10, 20, 100) + "5 setlinewidth stroke", 0, 5, {12, 13, 13, 13, 13}, {10, 110, 20, 120}},
        {"eofill", square(10, 20, 100) + "eofill", 0, 5, {12, 13, 13, 13, 13}, {10, 110, 20, 120}},
        {"curve points", "0 0 moveto 10 20 30 20 40 0 curveto closepath fill", 0, 5, {12, 14, 14, 15, 15}, {0, 40, 0, 20}},
        {"arc as cubics", "newpath 50 50 10 0 360 arc fill", 0, 37, {12, 14, 14, 15}, {40, 60, 40, 60}},
        {"two colours", "1 0 0 setrgbcolor " + square(0, 0, 10) + "fill 0 0 1 setrgbcolor " + square(50, 0, 10) +
                            "fill 1 0 0 setrgbcolor " + square(100, 0, 10) + "fill",
         0, 15, {12, 13, 13, 13, 13, 12}, {0, 110, 0, 10}},
        {"unbalanced path left open", "0 0 moveto 10 0 lineto 10 10 lineto fill 5 5 moveto", 0, 3, {12, 13, 13},
         {0, 10, 0, 10}},
        {"error in the file", "foo " + square(0, 0, 10) + "1 (a) add fill", 0, 5, {12}, {0, 10, 0, 10}},
        {"29999 points", pathOf(29999) + "fill", 0, 29999, {12, 13}, {0, 29997, 0, 29998}},
        {"30000 points", pathOf(30000) + "fill", 1, 0, {}, {0, 29999, 0, 29999}},
        {"whatever follows a full capture", pathOf(29999) + "fill " + pathOf(30) + "fill", 1, 29999, {12}, {}},
        {"gsave keeps the path", "0 0 moveto 10 0 lineto 10 10 lineto gsave fill grestore 20 0 lineto fill", 0, 7,
         {12, 13, 13, 12}, {0, 20, 0, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.file("case.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n" + c.program + "\nshowpage\n");
        const Converted r = convert(dir.file("case.eps"));
        EXPECT_EQ(r.status, c.status);
        if (c.status != 0)
            continue;
        EXPECT_EQ(int(r.header[7]), c.points);
        for (size_t i = 0; i < c.firstTypes.size(); ++i)
            EXPECT_EQ(r.types[i], c.firstTypes[i]) << i;
        EXPECT_FLOAT_EQ(r.header[12], c.box[0]);
        EXPECT_FLOAT_EQ(r.header[13], c.box[1]);
        EXPECT_FLOAT_EQ(r.header[14], c.box[2]);
        EXPECT_FLOAT_EQ(r.header[15], c.box[3]);
        // Advance width = xmax, right side bearing 0; record and contour-table lengths.
        EXPECT_FLOAT_EQ(r.header[8], r.header[13]);
        EXPECT_FLOAT_EQ(r.header[11], 0);
        const int contours = int(contoursOf(r).size());
        EXPECT_FLOAT_EQ(r.header[1], 21 + 6 * contours + 2 * c.points);
        EXPECT_FLOAT_EQ(r.header[18], 2 + 6 * contours);
    }
    PS_EPS_Free_Environment();
}

// An imported drawing is a program from anyone: it reads the files that belong
// to it and changes none. Each case runs its action under stopped; a refusal
// paints a marker square at x = 0, a file it may read paints at x = 200 (the
// file beside it) or x = 500 (the file outside its folder), and the drawing's
// own square at x = 1000 is always there.
TEST(EpsConvert, AnImportedDrawingReadsOnlyWhatBelongsToIt)
{
    ScratchDir dir;
    const std::string folder = dir.file("drawing"), secret = dir.file("secret.ps");
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    writeFile(secret, square(500, 0, 10) + "fill\n");
    writeFile(folder + "/beside.ps", square(200, 0, 10) + "fill\n");
    ASSERT_EQ(std::system(("ln -s ../secret.ps '" + folder + "/link.ps'").c_str()), 0);
    const std::string drawing = folder + "/case.eps";
    // From the drawing's folder, so that "../" reaches the file outside it.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    const struct Case {
        const char *name;
        std::string action;
        bool refused;
        bool secretPainted, besidePainted;
    } cases[] = {
        {"absolute path outside", "(" + secret + ") (r) file cvx exec", true, false, false},
        {"a parent step", "(../secret.ps) run", true, false, false},
        {"a link beside it that points outside", "(link.ps) run", true, false, false},
        // Told that it is not there.
        {"asking whether it is there", "(" + secret + ") status not { stop } if", true, false, false},
        {"a relative name beside it", "(beside.ps) run", false, false, true},
        // Not there, but not refused.
        {"a missing file beside it", "(missing.ps) status { stop } if", false, false, false},
        {"the drawing itself", "(" + drawing + ") (r) file closefile", false, false, false},
        {"writing beside it", "(" + folder + "/out.ps) (w) file closefile", true, false, false},
        {"deleting itself", "(" + drawing + ") deletefile", true, false, false},
        {"renaming itself", "(" + drawing + ") (" + folder + "/moved.eps) renamefile", true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(drawing, "%!PS-Adobe-3.0 EPSF-3.0\n{ " + c.action + " } stopped { " + square(0, 0, 10) +
                               "fill } if\n" + square(1000, 0, 10) + "fill\nshowpage\n");
        // The kernel tells of every opening of the two files, whoever opens them: the file
        // outside is never opened, not even to see whether it is there.
        const int watch = inotify_init1(IN_NONBLOCK);
        ASSERT_GE(watch, 0);
        const int secretWatch = inotify_add_watch(watch, secret.c_str(), IN_OPEN);
        const int besideWatch = inotify_add_watch(watch, (folder + "/beside.ps").c_str(), IN_OPEN);
        ASSERT_GE(secretWatch, 0);
        testing::internal::CaptureStdout();
        const Converted r = convert(drawing);
        const std::string out = testing::internal::GetCapturedStdout();
        int secretOpens = 0, besideOpens = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
            for (char *at = events; at < events + n; at += sizeof(inotify_event) + reinterpret_cast<inotify_event *>(at)->len) {
                const int wd = reinterpret_cast<inotify_event *>(at)->wd;
                secretOpens += wd == secretWatch;
                besideOpens += wd == besideWatch;
            }
        close(watch);
        EXPECT_EQ(secretOpens, 0);
        EXPECT_EQ(besideOpens > 0, c.besidePainted);
        EXPECT_EQ(r.status, 0);
        std::set<int> starts;
        for (const auto &contour : contoursOf(r))
            starts.insert(int(contour.front().first));
        EXPECT_TRUE(starts.count(1000));
        EXPECT_EQ(starts.count(0) == 1, c.refused) << out;
        EXPECT_EQ(starts.count(500) == 1, c.secretPainted);
        EXPECT_EQ(starts.count(200) == 1, c.besidePainted);
        EXPECT_EQ(out.find("[WARNING] file access refused") != std::string::npos, c.refused) << out;
        // Nothing was written, moved or deleted.
        EXPECT_TRUE(std::ifstream(drawing).good());
        EXPECT_FALSE(std::ifstream(folder + "/out.ps").good());
        EXPECT_FALSE(std::ifstream(folder + "/moved.eps").good());
    }
    // A refused path is reported once however often the drawing tries it.
    writeFile(drawing, "%!PS-Adobe-3.0 EPSF-3.0\n3 { { (" + secret + ") (r) file } stopped pop } repeat\n" +
                           square(1000, 0, 10) + "fill\n");
    testing::internal::CaptureStdout();
    convert(drawing);
    const std::string out = testing::internal::GetCapturedStdout();
    size_t lines = 0;
    for (size_t at = out.find("[WARNING] file access refused"); at != std::string::npos;
         at = out.find("[WARNING] file access refused", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << out;
    PS_EPS_Free_Environment();
    EXPECT_EQ(chdir(previous), 0);
}

TEST(EpsConvert, PathsAndCapacity)
{
    ScratchDir dir;
    // A parenthesis in the path is part of the name, never PostScript.
    const std::string odd = dir.file("a(b.eps");
    writeFile(odd, square(0, 0, 10) + "fill");
    EXPECT_EQ(int(convert(odd).header[7]), 5);
    // More points than the caller holds: 17, nothing copied.
    EXPECT_EQ(convert(odd, 3).status, 17);
    // A file that cannot be opened converts to nothing.
    const Converted missing = convert(dir.file("missing.eps"));
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.header[7], 0);
    PS_EPS_Free_Environment();
}

TEST(EpsConvert, EndlessProgramsEnd)
{
    ScratchDir dir;
    // A spent step budget ends the run with a status of its own.
    const struct {
        const char *name;
        const char *program;
        int status;
    } cases[] = {
        {"empty loop", "{} loop", 3},
        {"nested loops", "{ { 1 pop } loop } loop", 3},
        {"stopped loop", "{ {} loop } stopped", 3},
        {"error in its own handler", "errordict /undefined { foo } put foo", 0},
        // Each paint charges its containment work in bulk, which ends the loop long before the
        // point limit would.
        {"loop of fills", "{ 0 0 moveto 10 0 lineto 10 10 lineto closepath fill } loop", 3},
    };
    PS_EPS_Set_Step_Budget(200000);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.file("loop.eps"), std::string(c.program) + "\n" + square(0, 0, 10) + "fill");
        const auto start = std::chrono::steady_clock::now();
        const Converted r = convert(dir.file("loop.eps"));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_EQ(r.status, c.status);
    }
    // Steps that are slow (an error raised and handled in each) end with the time budget long
    // before 10^8 of them would.
    PS_EPS_Set_Step_Budget(int64_t(1) << 50);
    PS_EPS_Set_Time_Budget(0.3);
    writeFile(dir.file("slow.eps"), "{ 1 (a) add } loop\n" + square(0, 0, 10) + "fill");
    const auto start = std::chrono::steady_clock::now();
    testing::internal::CaptureStdout();
    const Converted slow = convert(dir.file("slow.eps"));
    testing::internal::GetCapturedStdout();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(slow.status, 3);
    PS_EPS_Set_Time_Budget(0);
    PS_EPS_Set_Step_Budget(0);
    PS_EPS_Free_Environment();
}

TEST(EpsConvert, SecondConversionFreesTheFirst)
{
    ScratchDir dir;
    writeFile(dir.file("a.eps"), "/x 10 dict def x begin /self x def end " + square(0, 0, 10) + "fill");
    // Cycles that nothing reaches any more: an array holding itself, a dictionary in the
    // graphics state's reach only through itself.
    writeFile(dir.file("b.eps"), "/a 1 array def a 0 a put /a 0 def 5 dict dup /me 2 index put pop " +
                                     square(0, 0, 10) + "fill");
    convert(dir.file("a.eps"));
    const int64_t first = VM_Bytes_Used();
    convert(dir.file("a.eps"));
    EXPECT_EQ(VM_Bytes_Used(), first);
    convert(dir.file("b.eps"));
    convert(dir.file("a.eps"));
    EXPECT_EQ(VM_Bytes_Used(), first);
    PS_EPS_Free_Environment();
}

// A conversion after another starts from what start-up builds, whatever the first program
// changed: each probe draws a square whose side shows what it found, and gives the same result
// after the change as in an environment of its own.
TEST(EpsConvert, NothingOfAnEarlierProgramIsLeft)
{
    ScratchDir dir;
    const struct {
        const char *name;
        const char *change;
        const char *probe; // leaves the side of the square
    } cases[] = {
        {"userdict entry", "userdict /leak 1 put /leak2 2 def", "/leak where { pop 20 } { 10 } ifelse"},
        {"userdict filled past its size", "0 1 2999 { userdict exch dup put } for", "userdict length 10 add"},
        {"shadowed true", "userdict /true false put", "true { 10 } { 20 } ifelse"},
        {"errordict handler", "errordict /undefined { pop } put", "errordict length 10 add"},
        {"systemdict put", "systemdict /fill {} put systemdict /extra 1 put",
         "systemdict /extra known { 20 } { /fill load type /operatortype eq { 10 } { 30 } ifelse } ifelse"},
        {"systemdict def", "systemdict begin /extra 1 def end", "systemdict /extra known { 20 } { 10 } ifelse"},
        {"operator names defined", "/fill { newpath } def /rlineto { pop pop } def", "10"},
        {"operator names defined in userdict and systemdict",
         "userdict begin /fill { newpath } def end systemdict begin /rlineto { pop pop } def end "
         "systemdict /closepath {} put",
         "10"},
        {"font directory and errordict entries", "FontDirectory /Leak 1 put errordict /leak 2 put",
         "FontDirectory length errordict length add 10 add"},
        {"version string written", "version 0 (9) putinterval", "version (47.0) eq { 10 } { 20 } ifelse"},
        {"operands left", "1 2 3", "count 10 add"},
        {"dictionaries left open", "10 dict begin 5 dict begin /inner 1 def", "countdictstack 10 add"},
        {"graphics state", "0.5 setgray 3 setlinewidth 2 2 scale 10 10 translate", "currentlinewidth 10 add"},
        {"saved graphics states", "gsave 4 setlinewidth gsave", "currentlinewidth 10 add"},
        {"open path", "0 0 moveto 50 50 lineto", "10"},
        {"standard encoding written", "StandardEncoding 65 /B put",
         "StandardEncoding 65 get /A eq { 10 } { 20 } ifelse"},
        {"font procedure written", "/findfont load 0 /pop put", "/findfont load 0 get /pop eq { 20 } { 10 } ifelse"},
    };
    const std::string paint = " /s exch def 0 0 moveto s 0 rlineto 0 s rlineto s neg 0 rlineto closepath fill";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.file("change.eps"), std::string(c.change) + "\n");
        writeFile(dir.file("probe.eps"), std::string(c.probe) + paint + "\n");
        PS_EPS_Free_Environment();
        const Converted alone = convert(dir.file("probe.eps"));
        PS_EPS_Free_Environment();
        convert(dir.file("probe.eps"));
        convert(dir.file("change.eps"));
        const Converted after = convert(dir.file("probe.eps"));
        EXPECT_EQ(after.status, alone.status);
        ASSERT_EQ(after.types.size(), alone.types.size());
        EXPECT_EQ(after.types, alone.types);
        for (int i : {12, 13, 14, 15})
            EXPECT_FLOAT_EQ(after.header[i], alone.header[i]) << i;
        // Once more: a change seen frees the environment, and the next start is built anew.
        const Converted again = convert(dir.file("probe.eps"));
        EXPECT_FLOAT_EQ(again.header[13], alone.header[13]);
    }
    PS_EPS_Free_Environment();
}

// Conversions start from the kept start-up, the arrays the font machinery put into systemdict
// included, until a program changes one of them.
TEST(EpsConvert, ConversionsReuseTheStartUp)
{
    ScratchDir dir;
    writeFile(dir.file("a.eps"), "StandardEncoding 65 get pop /Helvetica findfont pop " + square(0, 0, 10) + "fill");
    writeFile(dir.file("b.eps"), "StandardEncoding 66 /A put " + square(0, 0, 10) + "fill");
    PS_EPS_Free_Environment();
    const auto quietly = [&](const char *name) {
        testing::internal::CaptureStdout();
        convert(dir.file(name));
        testing::internal::GetCapturedStdout();
    };
    quietly("a.eps");
    const int first = PS_EPS_Startups();
    quietly("a.eps");
    quietly("a.eps");
    EXPECT_EQ(PS_EPS_Startups(), first);
    quietly("b.eps");
    quietly("a.eps");
    EXPECT_EQ(PS_EPS_Startups(), first + 1);
    PS_EPS_Free_Environment();
}

// Every conversion looks for the set-up file and says when it is missing, as a fresh start does.
TEST(EpsConvert, EveryConversionLooksForTheSetUpFile)
{
    ScratchDir dir;
    writeFile(dir.file("a.eps"), square(0, 0, 10) + "fill");
    PS_EPS_Free_Environment();
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i)
        convert(dir.file("a.eps"));
    const std::string out = testing::internal::GetCapturedStdout();
    size_t lines = 0;
    for (size_t at = out.find("File not found : "); at != std::string::npos; at = out.find("File not found : ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u);
    PS_EPS_Free_Environment();
}
