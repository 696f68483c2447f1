// The EPS import: a drawing run through the interpreter comes back as a BE record moved to the
// origin and scaled to hundredths of a millimetre; bad drawings end with a status, never a crash
// or a hang; and the imported contours of FreeSerif and DejaVu glyphs and of a drawing in two
// colours agree with the paths ghostscript paints.
#include "drawingfixtures.h"
#include "pseps.h"
#include "rwbexport.h"
#include "rwbimport.h"
#include "tgfcapturecombine.h"
#include "tgfservices.h"
#include "testpaths.h"
#include "tgfgeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

constexpr float kScale = 35.27778f;

void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

Record importEps(const std::string &path, double unit = 15000)
{
    TGF_Register_Drawing_Services();
    return Record(rwb_import_eps(path.c_str(), unit));
}

// A CFF glyph's cubic points as a BE record, each contour closed by its start.
bool cubicGlyph(FT_Face face, FT_UInt gid, Record &rec)
{
    if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING))
        return false;
    const FT_Outline &o = face->glyph->outline;
    if (o.n_contours < 1)
        return false;
    std::vector<Pt> pts;
    int start = 0;
    for (int c = 0; c < o.n_contours; ++c) {
        const int n = o.contours[c] - start + 1;
        if (n < 2 || !(o.tags[start] & 1))
            return false;
        for (int k = 0; k <= n; ++k) {
            const int i = start + k % n;
            pts.push_back({int16_t(k == 0 ? 12 : (o.tags[i] & 1) ? 13 : 14), float(o.points[i].x),
                           float(o.points[i].y)});
        }
        start = o.contours[c] + 1;
    }
    rec = makeRecord(2, face->units_per_EM, pts, double(face->glyph->metrics.horiAdvance), 0);
    return rwb_get_status(rec.get()) == 0;
}

} // namespace

TEST(EpsImport, DrawingMovesToTheOriginAndScales)
{
    ScratchDir dir;
    writeFile(dir.file("a.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n 30 40 moveto 130 40 lineto 130 90 lineto closepath fill\n");
    writeFile(dir.file("empty.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n1 2 add pop\n");
    const struct Case {
        const char *file;
        double unit;
        int points;
        float xmax, ymax;
    } cases[] = {
        {"a.eps", 2048, 4, 100 * kScale, 50 * kScale},
        {"a.eps", 15000, 4, 100 * kScale, 50 * kScale},
        // Nothing painted: an empty record with a zero box.
        {"empty.eps", 15000, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.unit));
        Record r = importEps(dir.file(c.file), c.unit);
        ASSERT_TRUE(r);
        EXPECT_EQ(rwb_get_status(r.get()), 0);
        EXPECT_EQ(rwb_get_point_count(r.get()), c.points);
        EXPECT_EQ(rwb_get_unit(r.get(), 0), int(c.unit));
        EXPECT_EQ(rwb_get_flags(r.get()) & 2, 2);
        EXPECT_FLOAT_EQ(rwb_get_xmin(r.get()), 0);
        EXPECT_FLOAT_EQ(rwb_get_ymin(r.get()), 0);
        EXPECT_NEAR(rwb_get_xmax(r.get()), c.xmax, 0.01);
        EXPECT_NEAR(rwb_get_ymax(r.get()), c.ymax, 0.01);
        EXPECT_TRUE(std::isfinite(rwb_get_xmax(r.get())));
        // Width, bearings and box in one unit: the width was left in points.
        EXPECT_NEAR(rwb_get_width(r.get()), c.xmax, 0.01);
        EXPECT_NEAR(rwb_get_lsb(r.get()), 0, 0.01);
        EXPECT_NEAR(rwb_get_width(r.get()) - rwb_get_rsb(r.get()), rwb_get_xmax(r.get()), 0.01);
        if (c.points) {
            EXPECT_EQ(rwb_get_types(r.get())[0], 12);
            EXPECT_FLOAT_EQ(rwb_get_x(r.get())[0], 0);
        }
    }
    PS_EPS_Free_Environment();
}

// Programs from anyone: each ends with a status in the record within the budgets.
TEST(EpsImport, BadDrawingsEndWithAStatus)
{
    ScratchDir dir;
    std::string many = "%!PS\n";
    many.reserve(1 << 20);
    many += "0 1 1000000 { 0 moveto 0 1 rlineto } for fill\n";
    std::string binary = "\xc5\xd0\xd3\xc6";
    const std::string inside = "0 0 moveto 9 0 lineto 9 9 lineto fill";
    const uint32_t header[] = {30, uint32_t(inside.size()), 0, 0, 0, 0};
    binary.append(reinterpret_cast<const char *>(header), sizeof header);
    binary += std::string("\xff\xff", 2) + inside + " 50 50 moveto 60 60 lineto fill";
    std::string badOffsets = "\xc5\xd0\xd3\xc6";
    const uint32_t far[] = {0x7fffffff, 0x7fffffff, 0, 0, 0, 0};
    badOffsets.append(reinterpret_cast<const char *>(far), sizeof far);
    badOffsets += std::string("\xff\xff", 2);
    const struct Case {
        const char *name;
        std::string program;
        int status;
        int points; // -1: any
    } cases[] = {
        {"empty loop", "{} loop", 3, 0},
        {"a procedure calling itself", "/a {a} def a", 0, 0},
        {"an image of 2^31 rows", "1 2147483647 8 [1 0 0 1 0 0] {()} image", 3, 0},
        {"1e30-degree arcs", "0 0 10 0 1e30 arc fill 50 50 10 1e30 0 arcn fill", 0, -1},
        {"coordinates past the float range", "1e38 10 mul 0 moveto 0 10 lineto 10 0 lineto closepath fill", 4, 0},
        {"a drawing too large to scale", "0 0 moveto 1e38 10 lineto -1e38 0 lineto fill", 4, -1},
        {"a million subpaths", many, 3, 0},
        {"a truncated file", "%!PS\n0 0 moveto 10 0 lineto 10 10 lin", 0, 0},
        {"binary bytes", std::string("\x00\x01\x02\xff\xfe(\x80\x81", 8), 0, 0},
        {"a binary EPS header: only its PostScript section runs", binary, 0, 3},
        {"a binary EPS header with bad offsets", badOffsets, 0, 0},
    };
    PS_EPS_Set_Step_Budget(2000000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.file("bad.eps"), c.program);
        const auto start = std::chrono::steady_clock::now();
        testing::internal::CaptureStdout();
        Record r = importEps(dir.file("bad.eps"));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
        ASSERT_TRUE(r);
        const int user = rwb_get_user_status(r.get());
        EXPECT_EQ(user, c.status);
        if (c.points >= 0)
            EXPECT_EQ(rwb_get_point_count(r.get()), c.points);
        if (user)
            EXPECT_EQ(rwb_get_status(r.get()), 1000 + user);
        EXPECT_TRUE(std::isfinite(rwb_get_xmax(r.get())));
        EXPECT_EQ(out.find("E> "), std::string::npos);
    }
    PS_EPS_Set_Step_Budget(0);
    PS_EPS_Free_Environment();
}

// The capture that outlines strokes and unites fills pairs contours, and segments where they
// overlap, within one paint: a drawing of many contours, or of long ones laid over each other,
// held the interpreter for seconds inside a single fill before its budget was looked at again
// (5 s to the clock's limit and 47 s past it in the test build).
// Charged to the budget as it goes, the work ends the import with the budget's status.
TEST(EpsImport, ManyContoursThroughTheUnitingCapturesEndWithAStatus)
{
    ScratchDir dir;
    std::string squares, zigzag = "0 0 moveto";
    for (int k = 0; k < 1500; ++k)
        squares += std::to_string(k * 3) + " 0 moveto 0 2 rlineto 2 0 rlineto 0 -2 rlineto closepath ";
    for (int k = 0; k < 6000; ++k)
        zigzag += " 0.05 " + std::string(k % 2 ? "-1" : "1") + " rlineto";
    const struct Case {
        const char *name;
        std::string program;
        PS_Item *(*capture)(PS_Environment *);
    } cases[] = {
        {"1500 squares in one fill, united", squares + "fill", PS_To_BE_Fill_Combine},
        {"1500 squares in one fill, outlined and united", squares + "fill", PS_To_BE_Stroke_Combine},
        {"a zigzag of 6000 pieces, outlined", zigzag + " stroke", PS_To_BE_Stroke_Combine},
    };
    TGF_Register_Drawing_Services();
    const TGF_Services *registered = TGF_Registered_Services();
    ASSERT_NE(registered, nullptr);
    PS_EPS_Set_Step_Budget(300000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.file("many.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n" + c.program + "\n");
        TGF_Services variant = *registered;
        variant.captureFill = c.capture;
        TGF_Register_Services(&variant);
        const auto start = std::chrono::steady_clock::now();
        testing::internal::CaptureStdout();
        Record r(rwb_import_eps(dir.file("many.eps").c_str(), 15000));
        testing::internal::GetCapturedStdout();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        TGF_Register_Services(registered);
        ASSERT_TRUE(r);
        EXPECT_EQ(rwb_get_user_status(r.get()), 3);
        // About 2 s here; the bound only tells a charged run from the old one on a loaded machine.
        EXPECT_LT(seconds, 30.0);
    }
    PS_EPS_Set_Step_Budget(0);
    PS_EPS_Free_Environment();
}

TEST(EpsImport, ErrorsThatTheProgramDoesNotCatchAreTold)
{
    // The interpreter goes on after an error: the report names the first one that no stopped
    // context caught, with the command that raised it, and counts them all.
    ScratchDir dir;
    const std::string fill = " 0 0 moveto 10 0 lineto 10 10 lineto closepath fill";
    const struct Case {
        const char *name;
        std::string program;
        int errors;
        const char *error, *command;
        int points;
    } cases[] = {
        {"an undefined operator before the fill", "0 0 moveto 10 0 lineto 10 10 lineto closepath setfillpattern fill", 1,
         "undefined", "setfillpattern", 4},
        {"an operator given the wrong operand", "(a) 1 add" + fill, 1, "typecheck", "add", 4},
        {"the first of two", "1 0 idiv /x load" + fill, 2, "undefinedresult", "idiv", 4},
        {"too few operands", "0 0 moveto pop pop" + fill, 2, "stackunderflow", "pop", 4},
        {"caught by stopped", "{ nosuchoperator } stopped pop" + fill, 0, "", "", 4},
        {"what eps2write asks first", "currentfile 0 (%%EOF) /SubFileDecode filter cvx exec", 2, "undefined", "filter",
         0},
        {"nothing at all", "0 0 moveto", 0, "", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.file("e.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n" + c.program + "\n");
        TGF_Register_Drawing_Services();
        RwbEpsReport report;
        std::memset(&report, 0x55, sizeof report);
        testing::internal::CaptureStdout();
        Record r(rwb_import_eps(dir.file("e.eps").c_str(), 15000, &report));
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(r);
        EXPECT_EQ(rwb_get_status(r.get()), 0);
        EXPECT_EQ(rwb_get_point_count(r.get()), c.points);
        EXPECT_EQ(report.errors, c.errors);
        EXPECT_STREQ(report.error, c.error);
        EXPECT_STREQ(report.command, c.command);
    }
    PS_EPS_Free_Environment();
}

// One ghostscript run for every file: 300 FreeSerif glyphs written by the EPS export, DejaVu
// glyphs written by fontTools, and a drawing in two colours. ghostscript
// prints each painted path; the comparison flattens both sides and measures them by Hausdorff
// distance in shapely, colour by colour.
TEST(EpsImport, ImportedContoursMatchGhostscriptsPaths)
{
    if (run("gs --version") != 0)
        GTEST_SKIP() << "ghostscript missing";
    ScratchDir dir;
    std::vector<std::string> files;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    ASSERT_EQ(FT_New_Face(lib, kFreeSerif, 0, &face), 0);
    int points = 0;
    for (FT_UInt gid = 1; gid < FT_UInt(face->num_glyphs) && files.size() < 300; ++gid) {
        Record rec;
        if (!cubicGlyph(face, gid, rec))
            continue;
        const std::string name = "serif" + std::to_string(gid) + ".eps";
        ASSERT_EQ(rwb_export_eps(rec.get(), "KYV", "FreeSerif", dir.file(name).c_str()), 0);
        points += rwb_get_point_count(rec.get());
        files.push_back(name);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    ASSERT_EQ(files.size(), 300u);
    ASSERT_EQ(run("/usr/bin/python3 '" + std::string(KYV_TEST_DATA) + "/eps/glyph_eps.py' " + kDejaVuSans + " '" +
                  dir.path + "' 30"),
              0);
    std::istringstream names(dir.listing());
    for (std::string n; std::getline(names, n);)
        if (n.rfind("serif", 0) != 0 && n.size() > 4 && n.substr(n.size() - 4) == ".eps")
            files.push_back(n);
    // Two colours, a hole and curves: the capture files them by colour in the order of first paint.
    writeFile(dir.file("drawing.eps"),
              "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 300 300\n"
              "1 0 0 setrgbcolor 50 150 moveto 50 250 250 250 250 150 curveto 250 50 50 50 50 150 curveto closepath "
              "100 150 moveto 100 120 200 120 200 150 curveto 200 180 100 180 100 150 curveto closepath eofill\n"
              "0 0 1 setrgbcolor 20 20 moveto 80 20 lineto 80 60 lineto 50 90 lineto closepath fill\n"
              "200 20 moveto 240 20 280 60 280 100 curveto 240 100 lineto closepath fill\n");
    files.push_back("drawing.eps");
    // Circles and partial arcs by arc, arcn and arcto, one under a matrix that makes it an ellipse,
    // and a small circle inside a large one, each shape in a colour of its own. ghostscript draws an
    // arc as cubics of up to 90 degrees, which stray 2.7e-4 of the radius from the circle (ours, of
    // 30 degrees, 4e-7): radii stay at 25 pt or less to keep that well inside the allowance.
    writeFile(dir.file("arcs.eps"),
              "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 300 300\n"
              "150 150 25 0 360 arc closepath 150 150 10 360 0 arcn closepath fill\n"
              "1 0 0 setrgbcolor 60 60 moveto 60 60 25 20 200 arc closepath fill\n"
              "0 0 1 setrgbcolor 240 60 25 300 100 arcn closepath fill\n"
              "1 1 0 setrgbcolor 20 200 moveto 80 200 80 280 15 arcto 4 {pop} repeat 80 280 20 280 25 arcto 4 {pop} repeat "
              "20 280 lineto closepath fill\n"
              "1 0 1 setrgbcolor gsave 240 240 translate 1.6 0.7 scale 30 rotate 0 0 20 0 360 arc closepath fill grestore\n"
              "0 1 0 setrgbcolor 150 40 10 0 360 arc stroke 150 280 12 -45 225 arcn fill\n");
    files.push_back("arcs.eps");
    std::string out;
    std::ofstream driver(dir.file("driver.ps"));
    driver << std::ifstream(std::string(KYV_TEST_DATA) + "/eps/pathprinter.ps").rdbuf();
    for (const std::string &f : files)
        driver << "(FILE " << f << "\\n) print (" << dir.file(f) << ") run\n";
    driver.close();
    ASSERT_EQ(run("gs -q -dNODISPLAY -dNOSAFER -dBATCH -dNOPAUSE '" + dir.file("driver.ps") + "' > '" +
                  dir.file("gs.txt") + "'"),
              0);
    std::ofstream ours(dir.file("ours.txt"));
    for (const std::string &f : files) {
        testing::internal::CaptureStdout();
        Record r = importEps(dir.file(f));
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(r);
        ASSERT_EQ(rwb_get_status(r.get()), 0) << f;
        ours << "FILE " << f << "\n";
        const int n = rwb_get_point_count(r.get());
        for (int i = 0; i < n; ++i)
            ours << rwb_get_types(r.get())[i] << " " << rwb_get_x(r.get())[i] << " " << rwb_get_y(r.get())[i]
                 << "\n";
    }
    ours.close();
    run("/usr/bin/python3 '" + std::string(KYV_TEST_DATA) + "/eps/compare_paths.py' '" + dir.file("gs.txt") + "' '" +
            dir.file("ours.txt") + "' " + std::to_string(kScale),
        &out);
    std::istringstream r(out);
    int filesSeen = -1, contours = -1, bad = -1;
    r >> filesSeen >> contours >> bad;
    EXPECT_EQ(filesSeen, int(files.size())) << out;
    EXPECT_GT(contours, 600) << out;
    EXPECT_EQ(bad, 0) << out;
    std::printf("%d files, %d contours, %d FreeSerif points\n", filesSeen, contours, points);
    PS_EPS_Free_Environment();
}
