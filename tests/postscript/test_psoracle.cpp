// Small programs of every operator family against ghostscript: each leaves only integers and
// booleans, which both print alike; the cases where the interpreter's design departs from the
// PostScript language are listed with both results. A prolog in the style of real producers
// draws the same paths in both.
#include "psfixtures.h"

#include "psdict.h"
#include "pspath.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Builds a file path in the scratch directory that processScratch() returns. The name goes into
// shell commands and PostScript strings further down, so it must stay free of quotes, parentheses
// and backslashes.
std::string scratch(const char *name)
{
    return processScratch() + "/" + name;
}

// ghostscript's standard output for a program file.
std::string ghostscript(const std::string &program, const char *name)
{
    // The path is put between single quotes in the shell command below, so it must not contain one
    // itself.
    const std::string path = scratch(name);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before ghostscript opens it. A named stream would still hold buffered text when popen
    // starts the reader.
    std::ofstream(path) << program;
    std::string out;
    // Error output is merged into standard output, so a message from ghostscript shows up as a
    // line that the comparison sees. -dBATCH ends the run after the file instead of waiting at a
    // prompt, and -dNOSAFER lets a program open other files with run. If popen fails the result is
    // an empty string, which the callers catch as too few lines or a missing path.
    if (FILE *p = popen(("gs -q -dNODISPLAY -dNOSAFER -dBATCH -dNOPAUSE '" + path + "' 2>&1").c_str(), "r")) {
        char b[4096];
        for (size_t n; (n = std::fread(b, 1, sizeof b, p)) > 0;)
            out.append(b, n);
        pclose(p);
    }
    std::remove(path.c_str());
    return out;
}

// One line per program: the stack bottom first, blank-separated.
std::vector<std::string> ghostscriptStacks(const std::vector<std::string> &programs)
{
    // _p gathers the whole stack into an array (count array astore), prints each element followed
    // by a blank and ends the line, then clears. An empty stack still prints an empty line, so
    // line i keeps belonging to program i.
    std::string driver = "/_p { count array astore { =only ( ) print } forall (\\n) print clear } def\n";
    // An error outside the program's own stopped prints a line of its own instead of ending the run.
    for (const std::string &p : programs)
        driver += "{ " + p + " } stopped { clear (ghostscript error) = } { _p } ifelse\n";
    // All programs of a list run in one ghostscript process, each as the body of a procedure. Its
    // braces must balance, and what it defines (such as /x2) stays visible to the programs after
    // it. Operands never carry over, because both branches of the ifelse clear the stack.
    std::istringstream in(ghostscript(driver, "oracle.ps"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // _p writes a blank after every element, so the stack 1 2 arrives as "1 2 " and becomes "1
        // 2" here.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST(PsOracle, ProgramsMatchGhostscript)
{
    // One interpreter serves the whole list, as one ghostscript process does, so definitions last
    // from program to program on both sides.
    Started s;
    // Reals are scaled and cut to integers with cvi, and strings are reduced to a length or a
    // comparison. A failing operator leaves its operands below the true of stopped, and the rolls
    // and pops after it tidy them away: [1 2 3] 2 2 getinterval leaves the array, 2, 2 and true,
    // which 4 1 roll pop pop length turns into true 3. An exit inside an if stands last in its
    // loop body, because here the two interpreters agree only when nothing follows it.
    const char *const programs[] = {
        "0 1 3 { } for",
        "0 0.5 1 { 2 mul cvi } for",
        "3 { 1 } repeat 0 { 2 } repeat",
        "{ 3 } stopped { stop } stopped { 1 2 nosuch } stopped",
        "(1 2 add) cvx exec 7 exec",
        "0 { 1 add dup 3 eq { exit } if } loop",
        "1 2 3 3 1 roll 3 -1 roll 4 4 1 roll 4 -5 roll 2 0 roll",
        "1 2 2 copy 0 copy 3 index mark 1 2 counttomark 4 1 roll cleartomark",
        "1 mark 1 2 cleartomark 3",
        "(abc) 5 string copy length [3 4 5] dup [1 2] exch copy pop aload pop",
        "7 -2 idiv -7 2 mod 7 2 mod -7 -2 idiv -2147483648 -1 mod",
        "1 2 div 2 mul cvi 4 2 div cvi 1000 3 div cvi 3 4 mul 5 sub",
        "2.5 ceiling cvi -2.5 floor cvi -2.7 truncate cvi 2.5 round cvi -2.5 round cvi 3 round",
        "1 0 atan cvi -1 0 atan cvi 1 1 atan cvi 100 log cvi -2 3 exp cvi -2 2 exp cvi 4 sqrt cvi",
        "90 cos 1e6 mul cvi 30 sin 1e6 mul cvi 2 ln 1e6 mul cvi",
        "{ 7 0 mod } stopped { 0 0 atan } stopped { -2 0.5 exp } stopped exch cvi exch { 0 ln } stopped",
        "-5 abs 5 neg 1.5 neg 10 mul cvi",
        "1 1.0 eq (abc) /abc eq [1 2] [1 2] eq [1 2] dup eq ( abc) (abc) eq 1 (1) eq",
        "[1 2 3] dup 1 2 getinterval exch 1 2 getinterval eq mark mark eq null null eq",
        "(abc) (abd) lt (ab) (abc) lt 2 1 gt 1 1 ge 1 1.5 le (b) (a) ge",
        "12 10 and 12 10 or 12 10 xor 0 not true false xor -8 -1 bitshift 5 2 bitshift",
        "{ 1 (a) lt } stopped exch length exch { 1 true and } stopped",
        "1 type /integertype eq { } type /arraytype eq (a) type /stringtype eq /add load type /operatortype eq",
        "(abc) readonly wcheck (abc) noaccess rcheck (abc) executeonly rcheck /abc cvx xcheck /abc xcheck",
        "(3.7) cvi (-3.7) cvi 3.9 cvi (2.5) cvr 2 mul cvi",
        "123 10 string cvs (123) eq 1.5 10 string cvs (1.5) eq true 10 string cvs (true) eq",
        "255 16 10 string cvrs (FF) eq 5 2 10 string cvrs (101) eq",
        "0 string length 100 string length { -1 string } stopped",
        "(abcabc) (bc) search pop length exch length 3 -1 roll length",
        "(abc) (a) anchorsearch 3 1 roll pop pop (abc) (b) anchorsearch exch pop (abc) (x) search exch pop",
        "(12 abc) token pop exch length ( ) token",
        "3 dict dup /a 1 put dup /b 2 put dup /c 3 put 0 exch { exch pop add } forall",
        "/x 1 def 1 dict begin /x 2 store currentdict /x known end x",
        "/nosuch where /x2 5 def /x2 where exch userdict eq",
        "{ 1 2 add } bind 2 get type /operatortype eq { /add } bind 0 get type /nametype eq",
        "[1 2 3] 1 1 getinterval 0 get [1 2 3] dup 1 2 getinterval 0 9 put aload pop",
        "(abc) 1 get [1 2 3] { 10 mul } forall [1 2 3] { dup 2 eq { exit } if } forall 1 { 7 } repeat",
        "1 2 3 [0 0] astore aload pop [1 2] length 2 dict dup /a 1 put length",
        "{ (abc) 3 get } stopped exch pop exch length { [1 2 3] 2 2 getinterval } stopped 4 1 roll pop pop length",
        "{ 2147483647 array } stopped { 1 2 [0 0] readonly astore } stopped 4 1 roll pop pop pop",
        "1 dict begin countdictstack end countdictstack sub",
        "{ -1 dict } stopped { [1] [2] forall } stopped 3 1 roll length exch length { true 1 if } stopped",
    };
    std::vector<std::string> list(std::begin(programs), std::end(programs));
    const std::vector<std::string> theirs = ghostscriptStacks(list);
    // Keeps theirs[i] below within range. Extra lines are allowed, though a stray one in the
    // middle would shift every later comparison.
    ASSERT_GE(theirs.size(), list.size()) << "ghostscript did not run every program";
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(s.run(list[i]), theirs[i]) << list[i];
    }
}

// Where the design departs from the PostScript language on purpose: both results are stated,
// and ghostscript is asked, so the list stays true.
TEST(PsOracle, DeliberateDifferences)
{
    Started s;
    // Some results traced: 1 33 bitshift shifts by 33 mod 32 = 1 and gives 2. The rotated line has
    // the device box 2.32 13.66 to 3.66 35.98; mapping back two corners gives 8.840 10.670 and
    // 21.160 29.330, while the extremes of all four give y from 10 to 30. In the pathforall case
    // ours takes the curve first, 5+...+10 = 45, then 3*4+45 = 57, then 1+2+57 = 60; ghostscript
    // goes forward, 3, then 15, then 15*1000+45 = 15045. A real appears in our results with a
    // trailing r, as in 10r.
    const struct {
        // ours is what s.run must return and ghostscript is the line of the driver. why is only
        // shown when our result differs.
        const char *program, *ours, *ghostscript, *why;
    } cases[] = {
        {"2147483647 1 add", "-2147483648", "2147483648", "integers are 32-bit and wrap"},
        {"-2147483648 -1 idiv", "-2147483648", "2147483648", "integers are 32-bit and wrap"},
        {"1 31 bitshift 1 33 bitshift", "-2147483648 2", "2147483648 8589934592", "shifts are modulo 32"},
        {"(abc ) (abc) eq", "true", "false", "trailing blanks do not count in eq"},
        {"{ 65535 string length } stopped", "65535 true", "65535 false", "strings hold at most 65534 bytes"},
        {"0 srand rand rand", "0 34534", "16807 282475249", "the generator is the design's own"},
        {"10 dict maxlength", "11", "10", "capacities are raised to an odd prime"},
        {"{ 1 true { exit } if 2 } loop", "1 2", "1", "exit leaves only the procedure it is in"},
        {"(abc) dup readonly pop wcheck", "false", "true", "readonly changes the one item that dup pushed twice"},
        {"(abc) readonly noaccess rcheck", "true", "false", "noaccess is set only from unlimited access"},
        {"(abc) () search { pop pop pop true } { pop false } ifelse", "false", "true", "an empty seek string never matches"},
        {"{ (12abc) cvi } stopped", "12 false", "12abc true", "cvi reads a number as %g does"},
        {"[1 0 0 1 0 0] setmatrix newpath 10 10 moveto pathbbox 4 { cvi 4 1 roll } repeat", "0 0 0 0",
         "10 10 10 10", "a path of moves alone has the box 0 0 0 0"},
        {"[1 0 0 1 0 0] setmatrix 30 rotate newpath 10 10 moveto 20 30 lineto pathbbox 4 { 1000 mul round cvi 4 1 roll } "
         "repeat", "8840 10670 21160 29330", "8840 10000 21160 30000", "pathbbox maps only two corners of the device box back"},
        {"[1 0 0 1 0 0] setmatrix -1 1 scale newpath 10 10 moveto 20 30 lineto pathbbox 4 { cvi 4 1 roll } repeat",
         "20 10 10 30", "10 10 20 30", "pathbbox maps only two corners of the device box back"},
        {"[1 0 0 1 0 0] setmatrix newpath 10 10 moveto 20 20 lineto closepath { } { } { } { } pathforall count",
         "10r 10r 2", "10.0 10.0 20.0 20.0 4", "pathforall lists only the current subpath"},
        {"/s 0 def [1 0 0 1 0 0] setmatrix newpath 1 2 moveto 3 4 lineto 5 6 7 8 9 10 curveto "
         "{ add s add /s exch def } { mul s add /s exch def } { 5 { add } repeat s 1000 mul add /s exch def } { } "
         "pathforall s cvi",
         "60", "15045", "pathforall runs its procedures after every coordinate is pushed, the last segment's first"},
        {"10 20 [2 0 0 2 5 5] translate aload pop 6 { cvi 6 1 roll } repeat", "2 0 0 2 25 45", "1 0 0 1 10 20",
         "the matrix forms concatenate onto the matrix's contents"},
        {"2 3 [1 0 0 1 5 6] scale aload pop 6 { cvi 6 1 roll } repeat", "2 0 0 3 5 6", "2 0 0 3 0 0",
         "the matrix forms concatenate onto the matrix's contents"},
        {"{ 1 1 moveto (a) true charpath } stopped", "(a) true", "false", "charpath draws with show, which needs a font"},
    };
    std::vector<std::string> list;
    for (const auto &c : cases)
        list.push_back(c.program);
    const std::vector<std::string> theirs = ghostscriptStacks(list);
    // Guards the indexing of theirs. The two lists run in step, so cases[i], list[i] and theirs[i]
    // belong to the same program.
    ASSERT_GE(theirs.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(s.run(cases[i].program), cases[i].ours) << cases[i].program << ": " << cases[i].why;
        // Pins ghostscript's side separately, so a case fails as well when ghostscript gives
        // another result than the one stated.
        EXPECT_EQ(theirs[i], cases[i].ghostscript) << cases[i].program;
    }
}

// The matrix operators and path queries on small programs, each from the identity CTM and
// rounded to thousandths: ghostscript keeps its paths in device units of 1/256, which the
// rounding hides.
TEST(PsOracle, MatricesAndPathQueriesMatchGhostscript)
{
    Started s;
    // Put before every program, because the graphics state outlives a program: without setmatrix
    // and newpath, the CTM and path of one would leak into the next. r turns a real into whole
    // thousandths, for instance 0.5 into 500.
    const std::string start = "/r { 1000 mul round cvi } def [1 0 0 1 0 0] setmatrix newpath ";
    const char *const programs[] = {
        "30 rotate 2 3 scale 5 7 transform r exch r exch 5 7 dtransform r exch r exch",
        "10 20 translate 45 rotate 3 4 itransform r exch r exch 3 4 idtransform r exch r exch",
        "[2 0 0 2 5 5] matrix invertmatrix aload pop 6 { r 6 1 roll } repeat",
        "[3 1 2 5 7 11] matrix invertmatrix aload pop 6 { r 6 1 roll } repeat",
        "[1 0 0 1 10 0] [2 0 0 2 0 0] matrix concatmatrix aload pop 6 { r 6 1 roll } repeat",
        "10 20 matrix translate aload pop 6 { r 6 1 roll } repeat 30 matrix rotate aload pop 6 { r 6 1 roll } repeat",
        "2 3 matrix scale aload pop 6 { r 6 1 roll } repeat",
        "[3 1 2 5 7 11] concat 15 rotate matrix currentmatrix aload pop 6 { r 6 1 roll } repeat",
        "1 2 [2 1 1 3 4 4] transform r exch r exch 1 2 [2 1 1 3 4 4] itransform r exch r exch",
        "1 2 [2 1 1 3 4 4] dtransform r exch r exch 1 2 [2 1 1 3 4 4] idtransform r exch r exch",
        "100 100 moveto 10 10 translate currentpoint r exch r exch 3 3 scale 20 rotate currentpoint r exch r exch",
        "[2 0 0 2 0 0] setmatrix initmatrix [1 0 0 1 0 0] setmatrix 1 1 transform r exch r exch",
        "0 0 moveto 0 100 100 100 100 0 curveto pathbbox 4 { r 4 1 roll } repeat",
        "2 2 scale 5 5 translate 10 10 moveto 20 30 lineto pathbbox 4 { r 4 1 roll } repeat",
        "50 50 10 0 90 arc pathbbox 4 { r 4 1 roll } repeat",
        // Procedures that take their operands and only add them up see the same coordinates.
        "/s 0 def 2 3 scale 1 2 moveto 3 4 lineto 5 6 7 8 9 10 curveto { 10 mul add s add /s exch def } "
        "{ 100 mul add s add /s exch def } { 6 { s add /s exch def } repeat } { } pathforall s r",
        "0 0 moveto 10 0 lineto 10 10 lineto reversepath { } { } { } { } pathforall 6 { r 6 1 roll } repeat",
        "{ pathbbox } stopped { [1 0 0 1] setmatrix } stopped exch pop { 1 translate } stopped exch pop",
        "{ 1 2 (a) transform } stopped 4 1 roll pop pop pop { matrix matrix concatmatrix } stopped 3 1 roll pop pop",
    };
    std::vector<std::string> list;
    // The prefix becomes part of the program text, so both interpreters run it and a failure
    // message shows it.
    for (const char *p : programs)
        list.push_back(start + p);
    const std::vector<std::string> theirs = ghostscriptStacks(list);
    ASSERT_GE(theirs.size(), list.size()) << "ghostscript did not run every program";
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(s.run(list[i]), theirs[i]) << list[i];
}

namespace {

// The prolog and drawing of a producer that defines its words in a dictionary of bound short
// names: rectangles, polygons from point arrays, regular polygons and curves.
const char *const kProlog =
    "/Pd 40 dict def Pd begin "
    "/bd { bind def } bind def "
    "/m { moveto } bd /l { lineto } bd /c { curveto } bd /h { closepath } bd /f { fill } bd "
    "/rect { 4 2 roll m 1 index 0 rlineto 0 exch rlineto neg 0 rlineto h } bd "
    "/poly { true exch { aload pop 3 -1 roll { m } { l } ifelse false } forall pop h } bd "
    "/ngon { 4 dict begin /n exch def /r exch def /cy exch def /cx exch def "
    "0 1 n 1 sub { dup 360 mul n div dup cos r mul cx add exch sin r mul cy add 3 -1 roll 0 eq { m } { l } ifelse } for "
    "h end } bd "
    "/flip { dup type /arraytype eq { [ exch { aload pop neg 200 add 2 array astore } forall ] } if } bd "
    "/Pd where { pop } { (no prolog) print } ifelse "
    "end "
    "Pd begin "
    "10 10 50 30 rect f "
    "[ [100 10] [150 60] [120 90] ] poly f "
    "[ [100 10] [150 60] [120 90] ] flip poly f "
    "100 150 40 7 ngon f "
    "20 120 m 30 180 70 180 80 120 c h 40 130 m 60 130 l 50 160 l h f "
    "0 1 2 { 30 mul 5 add 100 exch 12 8 rect } for f "
    "end ";

// Collects the text of every captureFill call, since an operator function receives only the
// environment. The calls append, so a test must clear it before each drawing it wants to compare.
std::string captured;

// Prints the current path as the path printer of the tests' data prints it, then clears it.
PS_Item *captureFill(PS_Environment *env)
{
    // Without a graphics state the loop has nothing to walk and no text is added.
    const PS_GState *gs = PS_Current_GState(env);
    for (const PS_Subpath *p = gs ? gs->path : nullptr; p; p = p->next)
        for (const PS_Segment *g = p->segments; g; g = g->next) {
            // The subpath that closepath starts at the start point draws nothing, and ghostscript
            // lists no such lone moveto.
            if (g == p->segments && g->kind == PS_SEG_MOVETO && !g->next)
                break;
            char b[256];
            // The three decimals here must match those written by pathsOf, because the prolog test
            // compares the two texts as strings.
            switch (g->kind) {
            case PS_SEG_MOVETO:
                std::snprintf(b, sizeof b, "M %.3f %.3f\n", double(g->x), double(g->y));
                break;
            case PS_SEG_LINETO:
                std::snprintf(b, sizeof b, "L %.3f %.3f\n", double(g->line.ex), double(g->line.ey));
                break;
            case PS_SEG_CURVETO:
                std::snprintf(b, sizeof b, "C %.3f %.3f %.3f %.3f %.3f %.3f\n", double(g->curve.x1),
                              double(g->curve.y1), double(g->curve.x2), double(g->curve.y2), double(g->curve.x3),
                              double(g->curve.y3));
                break;
            case PS_SEG_CLOSEPATH:
                std::snprintf(b, sizeof b, "Z\n");
                break;
            // A kind not handled above still leaves a line, so it makes the comparison fail
            // instead of vanishing from the path.
            default:
                std::snprintf(b, sizeof b, "? %d\n", int(g->kind));
                break;
            }
            captured += b;
        }
    // Painting operators consume the path, so the replacement must too. Otherwise the next fill
    // would list the earlier subpaths again.
    return PS_Newpath(env);
}

// The path printer's lines ("M 12:500000 ...") in the form of captureFill.
std::string pathsOf(const std::string &printed)
{
    std::istringstream in(printed);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string op, t;
        s >> op;
        // Drops whatever else ghostscript printed, such as messages, and keeps only the path
        // lines.
        if (op != "M" && op != "L" && op != "C" && op != "Z")
            continue;
        out += op;
        // Each token after the letter has to be two integers joined by a colon, the second in
        // millionths: "12:500000" is 12 + 500000/1e6 and is written as 12.500. A Z has no tokens
        // and stays a bare letter.
        while (s >> t) {
            const size_t colon = t.find(':');
            const double whole = std::stod(t.substr(0, colon)), part = std::stod(t.substr(colon + 1)) / 1e6;
            char b[32];
            // The fraction carries its own sign ("-6:-240000" is -6.24).
            std::snprintf(b, sizeof b, " %.3f", whole + part);
            out += b;
        }
        out += '\n';
    }
    return out;
}

} // namespace

// Runs the same prolog text in both interpreters, and compares the paths that reach fill here with
// those that ghostscript's path printer reports.
TEST(PsOracle, ProducerPrologDrawsGhostscriptsPaths)
{
    Started s;
    captured.clear();
    // Replaces fill before the prolog runs, as its word f is bound to fill while it is being
    // defined. A null result means that the replacement was accepted.
    PS_Item *e = PS_Set_Operator_Function(s.env, PS_String("fill"), captureFill);
    ASSERT_EQ(e, nullptr);
    // The drawing must leave no operands. In it, 10 10 50 30 rect moves to 10 10, then draws 50 0,
    // 0 30 and -50 0 relative and closes. flip replaces y by 200 - y, so the point 100 10 becomes
    // 100 190. ngon puts corner i at the angle 360*i/n, with a moveto for corner 0 and a lineto
    // for the others.
    EXPECT_EQ(s.run(kProlog), "");
    std::ifstream printer(std::string(KYV_TEST_DATA) + "/eps/pathprinter.ps");
    std::stringstream driver;
    // The path printer goes first so that its definitions are in force when the prolog binds its
    // words and paints.
    driver << printer.rdbuf() << kProlog << "\n";
    const std::string theirs = pathsOf(ghostscript(driver.str(), "prolog.ps"));
    // Without this, a run in which neither side painted anything would compare two empty strings
    // and pass the last check.
    ASSERT_FALSE(captured.empty());
    // Nine subpaths: rectangles, polygons from point arrays (one flipped), a heptagon, a curve.
    EXPECT_EQ(std::count(captured.begin(), captured.end(), 'M'), 9);
    // The count of nine above is one rectangle, two polygons, the heptagon, the curve, the
    // triangle and the three rectangles of the for loop, which share one fill. This check is exact
    // to the third decimal, with no tolerance.
    EXPECT_EQ(captured, theirs);
}

namespace {

// The numbers of the path lines "M x y" ... of captureFill and pathsOf, line by line.
std::vector<std::vector<double>> pathNumbers(const std::string &printed)
{
    std::vector<std::vector<double>> lines;
    std::istringstream in(printed);
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string op;
        s >> op;
        // The operator letter is stored as its character code in front of the coordinates, so "L
        // 1.000 2.000" becomes 76, 1, 2. An empty line gets 0, which keeps element 0 present for
        // the filter below.
        std::vector<double> v{double(op.empty() ? 0 : op[0])};
        for (double x; s >> x;)
            v.push_back(x);
        lines.push_back(v);
    }
    // A moveto that nothing follows paints nothing: ghostscript lists the one that cairo writes
    // after each closepath, the capture skips it.
    std::vector<std::vector<double>> painted;
    // A moveto is dropped when it is the last line or when another moveto follows, so of M M L the
    // second M and the L remain. The test for the last line comes first and keeps i + 1 within
    // range.
    for (size_t i = 0; i < lines.size(); ++i)
        if (!(lines[i][0] == 'M' && (i + 1 == lines.size() || lines[i + 1][0] == 'M')))
            painted.push_back(lines[i]);
    return painted;
}

// The first drawing uses plain shapes. The second nests translate, rotate and an uneven scale, and
// adds a quadratic curve, a stroked line and an ellipse, so the EPS files exercise concatenated
// matrices and stroke as well as fill.
const char *const kDrawings[] = {
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='80' viewBox='0 0 100 80'>"
    "<path d='M10 10 L90 10 L50 70 Z' fill='black'/><rect x='20' y='40' width='30' height='20' fill='red'/>"
    "<circle cx='70' cy='50' r='15' fill='blue'/></svg>",
    "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='120'>"
    "<g transform='translate(60 60) rotate(25) scale(1.5 0.8)'><rect x='-20' y='-10' width='40' height='20'/>"
    "<path d='M0 0 C 10 -30 30 -30 40 0 Q 20 30 0 0 Z' fill='green'/></g>"
    "<path d='M5 100 L 110 20' stroke='black' stroke-width='3' fill='none'/>"
    "<ellipse cx='30' cy='90' rx='20' ry='8' fill='#808080'/></svg>",
};

} // namespace

// Drawings as the producers write them, under a rotated and scaled CTM: SVG files turned into
// EPS by rsvg-convert (a prolog of bind, roll, rlineto and concat, and the level 2 rectclip,
// which stays undefined), and FontForge's glyph EPS files. The same paths are painted as
// ghostscript's path printer lists them.
TEST(PsOracle, ProducersDrawingsUnderATransformMatchGhostscript)
{
    Started s;
    const std::string dir = scratch("producers");
    // Starts from an empty directory, so files of an earlier run cannot stand in for ones that a
    // tool failed to write.
    ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
    std::vector<std::string> files;
    for (size_t i = 0; i < std::size(kDrawings); ++i) {
        const std::string svg = dir + "/d" + std::to_string(i) + ".svg", eps = dir + "/d" + std::to_string(i) + ".eps";
        std::ofstream(svg) << kDrawings[i];
        // Needs rsvg-convert on the search path; a nonzero exit status ends the test here.
        ASSERT_EQ(std::system(("rsvg-convert -f eps -o '" + eps + "' '" + svg + "'").c_str()), 0);
        files.push_back(eps);
    }
    // Exports each glyph to a file named after it. The font is opened by its absolute path and
    // must be installed there.
    const std::string script = "import fontforge,sys\n"
                               "f = fontforge.open('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf')\n"
                               "for g in ('a', 'g', 'S', 'ampersand', 'at'):\n"
                               "    f[g].export(sys.argv[1] + '/' + g + '.eps')\n";
    std::ofstream(dir + "/export.py") << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + dir + "/export.py' '" + dir + "' > /dev/null 2>&1").c_str()), 0);
    // These names must match the list in the Python script above, or a file is run that was never
    // exported.
    for (const char *g : {"a", "g", "S", "ampersand", "at"})
        files.push_back(dir + "/" + g + ".eps");

    // A rotation, an uneven scale and a translation do not commute, so concatenating them in the
    // wrong order would move the points and show up in the comparison.
    const std::string placement = "20 rotate 1.5 0.75 scale 30 -40 translate ";
    // All three painting operators report through the same function, so the capture holds their
    // paths in painting order but not which operator painted them.
    for (const char *paint : {"fill", "eofill", "stroke"})
        ASSERT_EQ(PS_Set_Operator_Function(s.env, PS_String(paint), captureFill), nullptr);
    std::ifstream printer(std::string(KYV_TEST_DATA) + "/eps/pathprinter.ps");
    std::stringstream printerText;
    printerText << printer.rdbuf();
    size_t segments = 0;
    for (const std::string &f : files) {
        captured.clear();
        // gsave and grestore keep the placement from piling up, since s is reused for every file
        // while ghostscript starts afresh each time. The returned stack is not compared here, only
        // the captured path.
        s.run("gsave " + placement + "(" + f + ") run grestore");
        const std::string theirs = pathsOf(ghostscript(printerText.str() + "gsave " + placement + "(" + f +
                                                           ") run grestore\n",
                                                       "producer.ps"));
        const auto a = pathNumbers(captured), b = pathNumbers(theirs);
        ASSERT_FALSE(a.empty()) << f;
        // Equal line counts are required before the lines are compared by index, and both listings
        // are printed when they differ.
        ASSERT_EQ(a.size(), b.size()) << f << "\nours:\n" << captured << "ghostscript:\n" << theirs;
        for (size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i].size(), b[i].size()) << f << " line " << i;
            // Element 0 is the letter's code. Two different letters differ by at least 1, far
            // above the tolerance, so a wrong operator fails here too. For coordinates, 0.01
            // leaves room for ghostscript's device steps of 1/256, about 0.004.
            for (size_t k = 0; k < a[i].size(); ++k)
                EXPECT_NEAR(a[i][k], b[i][k], 0.01) << f << " line " << i;
        }
        segments += a.size();
    }
    // A lower bound over all files together, so the test cannot pass on drawings that yield only a
    // handful of path lines.
    EXPECT_GT(segments, 200u);
    // A failing ASSERT returns from the test before this line, so the generated files then stay on
    // disk.
    std::system(("rm -rf '" + dir + "'").c_str());
}
