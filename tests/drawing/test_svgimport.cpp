// The SVG import: the walker's path data against fontTools, the render
// engine's contours and transforms, the reader's attribute texts and
// statuses, exported glyphs read back point for point, transforms against
// librsvg, and hostile files.
#include "drawingfixtures.h"
#include "rwbexport.h"
#include "rwbcontourorder.h"
#include "rwbimport.h"
#include "svgglyphreader.h"
#include "svgrender.h"
#include "svgwalk.h"
#include "testpaths.h"
#include "wholefonts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// The walker's steps in the oracle's form: a close after a line back to the
// subpath's start when the path is not there yet, as the path builder and
// fontTools both close.
struct Recording {
    // Letters and numbers are separate entries, so "M10 20" is recorded as three tokens and can be
    // compared one by one with the split text of the oracle.
    std::vector<std::string> tokens;
    // The current point and the start of the subpath. They exist for close_path, which needs both
    // to decide whether a closing line must be recorded.
    double cx = 0, cy = 0, sx = 0, sy = 0;
    void add(const char *letter, std::initializer_list<double> v)
    {
        tokens.push_back(letter);
        char b[40];
        for (double d : v) {
            // 17 significant digits bring a double back exactly when it is parsed, which lets the
            // comparison with fontTools use a tolerance of 0. The longest such text, with sign,
            // point and exponent, fits in 40 bytes.
            std::snprintf(b, sizeof b, "%.17g", d);
            tokens.push_back(b);
        }
    }
};

Recording *rec(void *c)
{
    return static_cast<Recording *>(c);
}

// Fills an engine whose callbacks write into the Recording passed as the context. The lambdas
// capture nothing, as they must to become plain function pointers, so all state goes through that
// pointer. Coordinates arrive absolute, whatever the path data used, and so each step's end point
// can be stored directly as the current point. Callbacks not set here stay null.
svg_render_engine_t recordingEngine()
{
    svg_render_engine_t e = {};
    e.move_to = [](void *c, double x, double y) {
        rec(c)->add("M", {x, y});
        // A move sets the subpath's start along with the current point; the other drawing steps
        // change the current point alone, so a later close still knows where to return.
        rec(c)->cx = rec(c)->sx = x;
        rec(c)->cy = rec(c)->sy = y;
        return 0;
    };
    e.line_to = [](void *c, double x, double y) {
        rec(c)->add("L", {x, y});
        rec(c)->cx = x;
        rec(c)->cy = y;
        return 0;
    };
    e.curve_to = [](void *c, double x1, double y1, double x2, double y2, double x, double y) {
        rec(c)->add("C", {x1, y1, x2, y2, x, y});
        rec(c)->cx = x;
        rec(c)->cy = y;
        return 0;
    };
    e.quadratic_curve_to = [](void *c, double x1, double y1, double x, double y) {
        rec(c)->add("Q", {x1, y1, x, y});
        rec(c)->cx = x;
        rec(c)->cy = y;
        return 0;
    };
    e.arc_to = [](void *c, double rx, double ry, double rot, int large, int sweep, double x, double y) {
        // The two flags are stored as numbers so that an arc's seven values fit the one list of
        // doubles; they read back as 0 or 1.
        rec(c)->add("A", {rx, ry, rot, double(large), double(sweep), x, y});
        rec(c)->cx = x;
        rec(c)->cy = y;
        return 0;
    };
    e.close_path = [](void *c) {
        Recording *r = rec(c);
        // For "M10 20 L30 40 L50 20 Z" the path stands at (50,20), so L 10 20 is recorded before
        // the Z. When the last step already ended at the start, Z stands alone.
        if (r->cx != r->sx || r->cy != r->sy)
            r->add("L", {r->sx, r->sy});
        r->add("Z", {});
        // After a close the path is back at its start, so a second close right after it records no
        // further line.
        r->cx = r->sx;
        r->cy = r->sy;
        return 0;
    };
    return e;
}

std::vector<std::string> walk(const std::string &d)
{
    const svg_render_engine_t e = recordingEngine();
    Recording r;
    // Status 0 is expected for broken path data too: the walker reports the valid steps before the
    // error and ends normally. The test of invalid data below relies on this.
    EXPECT_EQ(svg_walk_path_data(d.data(), d.size(), &e, &r), 0);
    return r.tokens;
}

std::vector<std::string> split(const std::string &line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string t; in >> t;)
        out.push_back(t);
    return out;
}

// The same letters, and numbers within tolerance; the first difference.
std::string difference(const std::vector<std::string> &got, const std::vector<std::string> &want, double tol)
{
    // Runs to the end of the longer list, with "<end>" standing in for missing tokens. A list that
    // is merely a prefix of the other is therefore reported as different and not taken as a match.
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        const std::string g = i < got.size() ? got[i] : "<end>", w = i < want.size() ? want[i] : "<end>";
        // If either token starts with a letter or is the end marker, the two are compared as
        // texts. This must be settled first, as stod throws on a text that is no number. The cast
        // keeps isalpha within its defined range for bytes above 127.
        const bool letters = std::isalpha(static_cast<unsigned char>(g[0])) || std::isalpha(static_cast<unsigned char>(w[0]))
                             || g[0] == '<' || w[0] == '<';
        if (letters ? g != w : std::fabs(std::stod(g) - std::stod(w)) > tol)
            return "token " + std::to_string(i) + ": " + g + " against " + w;
    }
    return {};
}

// fontTools' steps for each line of path data (or for every glyph of a font
// drawn by its SVGPathPen): pairs of path data and steps.
std::vector<std::pair<std::string, std::vector<std::string>>> oracle(const std::string &input, const char *font)
{
    // Runs the Python script with the input on its standard input and the font as an optional
    // argument; without a font that argument is simply absent. Both texts live in a scratch folder
    // that goes away with the function, so the pairs are copies.
    ScratchDir dir;
    std::ofstream(dir.file("in.txt")) << input;
    std::string out;
    const std::string script = std::string(KYV_TEST_DATA) + "/svg/svgpaths.py";
    const int status = run("/usr/bin/python3 '" + script + "' " + (font ? std::string(font) : std::string()) + " < '" +
                               dir.file("in.txt") + "' > '" + dir.file("out.txt") + "'",
                           &out);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::pair<std::string, std::vector<std::string>>> pairs;
    std::ifstream in(dir.file("out.txt"));
    std::string d, r;
    // The script's output has two lines per entry, the path data behind a prefix of two characters
    // and the steps behind one of one. A last line without its partner is dropped; the callers'
    // checks on the number of pairs would show larger losses.
    while (std::getline(in, d) && std::getline(in, r))
        pairs.push_back({d.substr(2), split(r.substr(1))});
    return pairs;
}

// What a render printed on standard error.
struct StderrCapture {
    // Capture begins with construction and ends with text(), which is to be called once for each
    // object. googletest allows one capture of standard error at a time, so a test in a loop must
    // call text() before the next round builds another.
    StderrCapture() { testing::internal::CaptureStderr(); }
    std::string text() { return testing::internal::GetCapturedStderr(); }
};

// An import's result together with its owner: the record lives as long as this object, whether it
// was imported from text here or handed in as a pointer.
struct Imported {
    Record rec;
    explicit Imported(const std::string &svg) : rec(rwb_import_svg_text(svg.data(), svg.size())) {}
    // Takes over the pointer, so the caller must not free it; a caller that holds it in a Record
    // has to release it first.
    explicit Imported(RwbCharacter *r) : rec(r) {}
    int status() const { return rwb_get_status(rec.get()); }
    std::vector<Pt> points() const
    {
        std::vector<Pt> out;
        RwbCharacter *r = rec.get();
        for (int i = 0; i < rwb_get_point_count(r); ++i)
            out.push_back({rwb_get_types(r)[i], rwb_get_x(r)[i], rwb_get_y(r)[i]});
        return out;
    }
};

// Writes points as type(x,y) texts, so that a whole outline can be compared and printed as one
// string. %g gives six significant digits, which is why the clamped coordinate 1000000000 appears
// as 1e+09 in the expectations.
std::string points(const std::vector<Pt> &pts)
{
    std::string s;
    char b[64];
    for (const Pt &p : pts) {
        // Rounded to 1e-4, so that a rotation's 6e-17 reads as 0.
        std::snprintf(b, sizeof b, "%d(%g,%g) ", p.type, std::round(double(p.x) * 1e4) / 1e4 + 0.0,
                      std::round(double(p.y) * 1e4) / 1e4 + 0.0);
        s += b;
    }
    return s;
}

// The root attributes are put straight after the namespace, so a caller's text has to begin with a
// space, as in " viewBox=\"0 0 500 800\"".
std::string svg(const std::string &body, const std::string &rootAttributes = "")
{
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"" + rootAttributes + ">\n" + body +
           "\n</svg>\n";
}

// A drawing of Adobe Illustrator: the marker text and the frame rectangle
// around everything.
std::string illustratorDrawing(const std::string &body, const char *frame = "<rect x=\"-1000\" y=\"-1000\" width=\"3000\" height=\"3000\"/>")
{
    // The frame comes first among the elements, so its contour is also the first of the import;
    // the comparison with librsvg relies on that when it removes it. An empty frame makes the
    // import end with status 1001.
    return "<?xml version=\"1.0\"?>\n<!-- Generator: Adobe Illustrator 10.0 -->\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\">\n" + std::string(frame) + "\n" + body + "\n</svg>\n";
}

} // namespace

TEST(SvgWalk, PathDataAgreesWithFontTools)
{
    // Relative steps, shorthands, implicit repeats, exponents and numbers
    // that need no separator.
    const char *const cases[] = {
        "M10 20 L30 40 L50 20 Z",
        "m10 20 l20 20 l20 -20 z m5 5 h10 v10 h-10 z",
        "M0 0 H100 V100 H0 V0",
        "M1 2 3 4 5 6",
        "m1 2 3 4 5 6 z",
        "M0,0 C10,20 30,40 50,60 S70,80 90,100 s10,20 30,40",
        "M0 0 c10 20 30 40 50 60 s20 20 40 0 S100 100 110 90",
        "M0 0 S10 10 20 0",
        "M0 0 Q50 100 100 0 T200 0 t100 0 T400 0",
        "m0 0 q50 100 100 0 t100 0 q10 10 20 0 t 30 0",
        "M0 0 T100 0",
        "M1.5.5-1e2-3E-1 L.5-.5",
        "M1e2 1E+2 l-1e-1-2.5e1",
        "M100-200V-300H-400ZM5 5L10 10",
        "M 0 0 Q 1 1 2 0 2 0 4 0 Z M10 10 C 11 11 12 12 13 13 14 14 15 15 16 16",
        "M10,10L20,20Z M30 30 L40 40 z",
        "  M  0 ,0  L 1 , 1  ",
        // Numbers past the short ways: many digits, small and large powers.
        "M0.1 0.2 L123456789012345678 -0.000001e-3 L1e22 1e-23 L0.30000000000000004 7.0e+2",
        "M-0 +5 L9999999999 99999.999999999999 L123 0.000000000000000000000000123",
    };
    std::string input;
    for (const char *d : cases)
        input += std::string(d) + "\n";
    // The oracle reads one path per line and answers in the same order, so the cases themselves
    // must hold no line break. The count is checked before the loop, as a script that stopped
    // early would otherwise leave cases untested without a failure.
    const auto pairs = oracle(input, nullptr);
    ASSERT_EQ(pairs.size(), std::size(cases));
    for (const auto &[d, want] : pairs)
        EXPECT_EQ(difference(walk(d), want, 0), "") << d;
}

TEST(SvgWalk, DejaVuGlyphPathsAgreeWithFontTools)
{
    // With a font the paths come from the script and the input stays empty. The walker gets the
    // same path text that the script printed beside its steps, so both sides start from one
    // source.
    const auto pairs = oracle("", kDejaVuSans);
    ASSERT_GT(pairs.size(), 5000u);
    int wrong = 0;
    for (const auto &[d, want] : pairs) {
        // Unlike the hand-written cases, which must agree exactly, the font's paths are allowed a
        // difference of 1e-4 per number.
        const std::string diff = difference(walk(d), want, 1e-4);
        // The counter rises with each wrong glyph, but five are printed at most; the total is
        // checked after the loop.
        if (!diff.empty() && ++wrong <= 5)
            ADD_FAILURE() << d << ": " << diff;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(SvgWalk, PathDataEndsWhereItStopsBeingValid)
{
    // The rule these cases fix: steps before the first error are kept, and the step in error and
    // what follows are dropped. "M0 0 L10 10 X L20 20" thus ends after (10,10), although the last
    // step is valid in itself.
    struct Case {
        const char *d;
        const char *steps;
    } const cases[] = {
        {"L10 10", ""}, // no move first
        {"M10 10 L20", "M 10 10"},
        {"M0 0 L10 10 X L20 20", "M 0 0 L 10 10"},
        {"M0 0 Z 5 5", "M 0 0 Z"},
        {"M0 0 L1e999 0 L2 2", "M 0 0"}, // not finite
        {"M0 0 L 1 e5", "M 0 0"},
        {"M0 0 A10 20 30 1 0 40 50", "M 0 0 A 10 20 30 1 0 40 50"},
        {"M0 0 a10 20 30 1150 50", "M 0 0 A 10 20 30 1 1 50 50"}, // flags need no separator
        {"M0 0 A10 20 30 2 0 40 50", "M 0 0"},
        {"M0 0 Z L5 5", "M 0 0 Z M 0 0 L 5 5"}, // a step after a close starts at the start
        {"", ""},
    };
    for (const Case &c : cases) {
        std::string got;
        // Numbers are written again with %g to match the short form in the table. strtod tells the
        // two sorts of token apart: on a letter it stops at once, so *end is not the terminator
        // and the token is kept as it is.
        for (const std::string &t : walk(c.d)) {
            char *end = nullptr;
            const double v = std::strtod(t.c_str(), &end);
            char b[32];
            std::snprintf(b, sizeof b, "%g", v);
            got += (got.empty() ? "" : " ") + (*end ? t : std::string(b));
        }
        EXPECT_EQ(got, c.steps) << c.d;
    }
}

TEST(SvgWalk, ElementsTransformsAndStatuses)
{
    // A text of the callbacks in the order they came. It shows nesting as well as values, since
    // groups and elements record both their begin and their end.
    struct Log {
        std::string text;
    };
    svg_render_engine_t e = {};
    // The opacity is logged in tenths: the root's group, with opacity 1, shows as g(10) and a
    // group with opacity 0.5 as g(5).
    e.begin_group = [](void *c, double o) { static_cast<Log *>(c)->text += "g(" + std::to_string(int(o * 10)) + ") "; return 0; };
    e.end_group = [](void *c, double) { static_cast<Log *>(c)->text += "/g "; return 0; };
    e.begin_element = [](void *c) { static_cast<Log *>(c)->text += "e "; return 0; };
    e.end_element = [](void *c) { static_cast<Log *>(c)->text += "/e "; return 0; };
    e.move_to = [](void *c, double x, double y) { static_cast<Log *>(c)->text += "M" + std::to_string(int(x)) + "," + std::to_string(int(y)) + " "; return 0; };
    e.line_to = [](void *c, double x, double y) { static_cast<Log *>(c)->text += "L" + std::to_string(int(x)) + "," + std::to_string(int(y)) + " "; return 0; };
    e.close_path = [](void *c) { static_cast<Log *>(c)->text += "Z "; return 0; };
    // The six values are logged in the order a, b, c, d, x, y. "scale(2) translate(10,0)" shows as
    // 2 0 0 2 20 0, because a point is first moved by 10 and the move is then doubled with it.
    e.transform = [](void *c, double a, double b, double cc, double d, double x, double y) {
        char t[128];
        std::snprintf(t, sizeof t, "T(%g %g %g %g %g %g) ", a, b, cc, d, x, y);
        static_cast<Log *>(c)->text += t;
        return 0;
    };
    // Lengths arrive as number and unit, not converted: 1mm is logged as 1 and 4in as 4. The unit
    // is logged for the width alone, where 30% is expected as u9.
    e.render_rect = [](void *c, const svg_length_t *x, const svg_length_t *y, const svg_length_t *w, const svg_length_t *h,
                       const svg_length_t *, const svg_length_t *) {
        char t[128];
        std::snprintf(t, sizeof t, "rect(%g %g %g %g u%d) ", x->value, y->value, w->value, h->value, w->unit);
        static_cast<Log *>(c)->text += t;
        return 0;
    };
    e.render_path = [](void *c) { static_cast<Log *>(c)->text += "path "; return 0; };
    struct Case {
        std::string text;
        int status;
        const char *log;
    } const cases[] = {
        {svg("<g opacity=\"0.5\" transform=\"translate(10 20) scale(2)\"><path d=\"M0 0 L1 1\"/></g>"), 0,
         "g(10) g(5) T(2 0 0 2 10 20) e M0,0 L1,1 path /e /g /g "},
        // One matrix per attribute, the later entry acting first.
        {svg("<path transform=\"scale(2) translate(10,0)\" d=\"M0 0\"/>"), 0, "g(10) e T(2 0 0 2 20 0) M0,0 path /e /g "},
        {svg("<rect x=\"1mm\" y=\"2\" width=\"30%\" height=\"4in\"/>"), 0, "g(10) e rect(1 2 30 4 u9) /e /g "},
        {svg("<polygon points=\"0,0 10,0 10,10\"/><polyline points=\"1 1 2 2 3\"/>"), 0,
         "g(10) e M0,0 L10,0 L10,10 Z path /e e M1,1 L2,2 path /e /g "},
        // A transform list in error is no transform.
        {svg("<path transform=\"scale(2) bogus(1)\" d=\"M0 0\"/>"), 0, "g(10) e M0,0 path /e /g "},
        // Definitions, references, fonts and foreign elements draw nothing.
        {svg("<defs><path d=\"M1 1\"/></defs><use href=\"#a\"/><font><glyph d=\"M2 2\"/></font>"
             "<x:y xmlns:x=\"urn:x\"><path d=\"M3 3\"/></x:y>"),
         0, "g(10) /g "},
        // An internal entity's text stands in an attribute.
        {"<!DOCTYPE svg [<!ENTITY d \"M7 8\">]><svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"&d;\"/></svg>", 0,
         "g(10) e M7,8 path /e /g "},
        {"<svg><path d=\"M1 1\"", SVG_STATUS_PARSE_ERROR, ""},
        {"<html/>", SVG_STATUS_PARSE_ERROR, ""},
        {std::string("\x00\x01\x02\xff\xfe", 5), SVG_STATUS_PARSE_ERROR, ""},
        {"", SVG_STATUS_PARSE_ERROR, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        svg_t *s = nullptr;
        ASSERT_EQ(svg_create(&s), SVG_STATUS_SUCCESS);
        Log log;
        // Rendering follows only a successful parse. The cases with a parse error therefore expect
        // an empty log, and the status compared below is that of whichever step ended the case.
        int status = svg_parse_buffer(s, c.text.data(), c.text.size());
        if (status == 0)
            status = svg_render(s, &e, &log);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(log.text, c.log);
        svg_destroy(s);
    }
    // A callback's non-zero answer ends the walk with it.
    svg_render_engine_t stop = {};
    // An engine with this one callback also shows that the walk passes over callbacks that are
    // null. It answers 77 on its second call, a value unlike the library's own success status, so
    // the walk's result can be traced to it.
    stop.move_to = [](void *c, double, double) { return ++*static_cast<int *>(c) == 2 ? 77 : 0; };
    int calls = 0;
    const std::string two = svg("<path d=\"M0 0\"/><path d=\"M1 1\"/><path d=\"M2 2\"/>");
    svg_t *s = nullptr;
    svg_create(&s);
    ASSERT_EQ(svg_parse_buffer(s, two.data(), two.size()), 0);
    EXPECT_EQ(svg_render(s, &stop, &calls), 77);
    // The document has three paths; a count of 2 shows that the walk stopped at the refusal and
    // did not go on to the third.
    EXPECT_EQ(calls, 2);
    svg_destroy(s);
}

// Renders into a record directly, without the import's flip and metrics, so the points below are
// still in the drawing's own coordinates. The context carries the record and the switch for
// transforms in, and flags about what was met out.
TEST(SvgRender, ContoursAndTransforms)
{
    struct Case {
        const char *name;
        std::string body;
        int applyTransforms;
        // Types in these texts: 12 starts a contour, 13 ends a line or curve, 14 is a cubic
        // control point and 16 a quadratic one. An open path is closed by a point at its start,
        // unless it has a single point. In the nested case (1,1) is doubled to (2,2) and then
        // moved to (102,2). The rx of the rectangle has no effect on its corners.
        const char *points;
    } const cases[] = {
        {"rectangle", "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\" rx=\"5\"/>", 0,
         "12(10,20) 13(10,60) 13(40,60) 13(40,20) 13(10,20) "},
        // The outer group's translation after the inner scale, as SVG nests them.
        {"nested", "<g transform=\"translate(100,0)\"><path transform=\"scale(2)\" d=\"M1 0 L1 1\"/></g>", 1,
         "12(102,0) 13(102,2) 13(102,0) "},
        {"rotation", "<path transform=\"rotate(90)\" d=\"M1 0 L2 0\"/>", 1, "12(0,1) 13(0,2) 13(0,1) "},
        {"skew and matrix", "<g transform=\"matrix(1 0 0 1 5 5)\"><path transform=\"skewX(45)\" d=\"M0 10\"/></g>", 1,
         "12(15,15) "},
        {"ignored", "<g transform=\"translate(100,0)\"><path transform=\"rotate(90)\" d=\"M1 0 L1 1\"/></g>", 0,
         "12(1,0) 13(1,1) 13(1,0) "},
        {"quadratic", "<path d=\"M0 0 Q5 10 10 0 Z\"/>", 0, "12(0,0) 16(5,10) 13(10,0) 13(0,0) "},
        {"cubic", "<path d=\"M0 0 C1 2 3 4 5 0\"/>", 0, "12(0,0) 14(1,2) 14(3,4) 13(5,0) 13(0,0) "},
        // The arc is left out: the path goes on from where the arc began.
        {"arc", "<path d=\"M0 0 L10 0 A5 5 0 0 1 20 0 L20 10 Z\"/>", 0, "12(0,0) 13(10,0) 13(20,10) 13(0,0) "},
        {"two closes", "<path d=\"M0 0 L1 0 Z Z M5 5 L6 5\"/>", 0, "12(0,0) 13(1,0) 13(0,0) 12(5,5) 13(6,5) 13(5,5) "},
        {"huge numbers", "<path d=\"M1e300 -1e300 L1e38 0\"/>", 1, "12(1e+09,-1e+09) 13(1e+09,0) 13(1e+09,-1e+09) "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Record r(rwb_new());
        SvgImportContext context = {};
        // The context holds a plain pointer and the Record keeps the ownership until it is
        // released into the view below; the context's flags stay readable after that.
        context.record = r.get();
        context.applyTransforms = c.applyTransforms;
        const std::string text = svg(c.body);
        ASSERT_EQ(svg_render_buffer(text.data(), text.size(), &context), 0);
        EXPECT_EQ(rwb_get_status(r.get()), 0);
        Imported view(r.release());
        EXPECT_EQ(points(view.points()), c.points);
        // Each flag is compared in every case, so it must be set by its own sort of segment and
        // stay clear for the others; an arc counts as unknown.
        EXPECT_EQ(context.quadratic, std::string(c.name) == "quadratic");
        EXPECT_EQ(context.cubic, std::string(c.name) == "cubic");
        EXPECT_EQ(context.unknown, std::string(c.name) == "arc");
    }
}

TEST(SvgRender, NestingLimit)
{
    // Each group moves by 1; a path in the innermost group and one in the
    // outermost group after the nest. The root element and the path are
    // levels of their own: 16 groups between them reach the limit of 18.
    struct Case {
        int depth;
        // Expected x of the two paths, which equals the number of group moves in force there. At
        // depth 17 the inner path still gets 17 moves, though its own level no longer fits and the
        // message appears. From 18 on the deeper moves are lost and x stays at 17.
        float inner, outer;
        bool message;
    } const cases[] = {{16, 16, 1, false}, {17, 17, 1, true}, {18, 17, 1, true}, {40, 17, 1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.depth);
        std::string body;
        for (int i = 0; i < c.depth; ++i)
            body += "<g transform=\"translate(1,0)\">";
        body += "<path d=\"M0 0\"/>";
        // Closes one group fewer than were opened, so that the second path still lies in the
        // outermost group. Its x of 1 shows that levels beyond the limit are left again without
        // taking away a stored transform.
        for (int i = 1; i < c.depth; ++i)
            body += "</g>";
        body += "<path d=\"M0 10\"/></g>";
        Record r(rwb_new());
        SvgImportContext context = {};
        context.record = r.get();
        context.applyTransforms = 1;
        const std::string text = svg(body);
        StderrCapture err;
        ASSERT_EQ(svg_render_buffer(text.data(), text.size(), &context), 0);
        const std::string messages = err.text();
        EXPECT_EQ(messages.find("Max. nesting for transformations exceeded.\n") != std::string::npos, c.message);
        // A message with this word would mean an end was met with no matching begin; beyond the
        // limit, ends must still be paired with begins that stored nothing.
        EXPECT_EQ(messages.find("without"), std::string::npos) << messages;
        // Each path is a lone move and gives one point, so index 0 is the inner path and index 1
        // the outer one.
        ASSERT_EQ(rwb_get_point_count(r.get()), 2);
        EXPECT_EQ(rwb_get_x(r.get())[0], c.inner);
        EXPECT_EQ(rwb_get_x(r.get())[1], c.outer);
        // The stack is reached through a function and outlives the render, so a level left behind
        // would shift the next drawing. One entry must remain, even after 40 nested groups.
        EXPECT_EQ(svg_transform_stack()->count, 1);
    }
}

TEST(SvgReader, AttributeValues)
{
    struct Case {
        const char *text;
        // The value is the next double-quoted one in the range, whichever attribute it belongs to:
        // a single-quoted 2048 is passed over and the 1 of x is found. The last digits show the
        // limit on length: 32 characters are accepted and 33 give none.
        const char *value; // null: none
    } const cases[] = {
        {"units-per-em=\"2048\" ascent", "2048"},
        {"units-per-em='2048' x=\"1\" ", "1"},
        {"units-per-em=\"\" x", ""},
        {"units-per-em=\"2048\"", nullptr}, // the closing quote is the last byte
        {"units-per-em = \"12345678901234567890123456789012\" ", "12345678901234567890123456789012"},
        {"units-per-em = \"123456789012345678901234567890123\" ", nullptr}, // closing quote at offset 49
        {"units-per-em=\"2048", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at a value that none of the cases expects, so that an empty attribute passes only
        // if the call sets the length to 0.
        size_t n = 99;
        const char *v = svg_attr_value(c.text, c.text + std::strlen(c.text), &n);
        if (!c.value) {
            EXPECT_EQ(v, nullptr);
        } else {
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(std::string(v, n), c.value);
        }
    }
    // The search runs over the bytes given, never past them to a terminator.
    const char bytes[] = {'a', 'b', 'c'};
    EXPECT_EQ(mem_find(bytes, 3, "bc", 2), bytes + 1);
    EXPECT_EQ(mem_find(bytes, 2, "bc", 2), nullptr);
    EXPECT_EQ(mem_strndup(bytes, 0), nullptr);
    // The array holds three bytes, so the length has to be refused before anything is copied;
    // length 0 is refused as well and gives null, not an empty text.
    EXPECT_EQ(mem_strndup(bytes, 32768), nullptr);
}

TEST(SvgReader, FieldsFromTheText)
{
    // Single quotes are no value; an empty value leaves the field absent; an
    // attribute that does not occur gives an empty text.
    const std::string text = svg("<font-face units-per-em='2048' ascent=\"\" descent=\"250\" font-family=\"F\"/>"
                                 "<rect stroke-width=\"9\" x=\"0\" width=\"7\" height=\"8\"/>");
    Record r(rwb_new());
    SvgImportContext context = {};
    context.record = r.get();
    SvgGlyphInfo info;
    // The info must be cleared before the read and freed after it, since its texts are allocated;
    // a copy of the pointers would not outlive svg_info_free.
    svg_info_clear(&info);
    ASSERT_EQ(svg_read_glyph_text(text.data(), text.size(), &context, &info), 0);
    // Null and empty are two answers here. The units and the ascent occur without a usable value
    // and stay null, while the glyph name does not occur at all and gives an empty text.
    EXPECT_EQ(info.unitsPerEm, nullptr);
    EXPECT_EQ(info.ascent, nullptr);
    EXPECT_STREQ(info.descent, "250");
    EXPECT_STREQ(info.fontFamily, "F");
    EXPECT_STREQ(info.glyphName, "");
    EXPECT_STREQ(info.width, "7");
    EXPECT_STREQ(info.height, "8");
    EXPECT_EQ(info.drawing, 0);
    svg_info_free(&info);
}

TEST(SvgImport, StatusesAndMetrics)
{
    struct Case {
        const char *name;
        std::string text;
        int status;
        int format;
        int unit;
        // The bearings follow from the box and the points. In "glyph metrics" the left bearing is
        // 50 - (-20) = 70 and the top one 900 - 700 = 200. In "no font attributes" the points
        // reach 200 above the baseline with the vertical origin at 0, hence -200.
        double width, lsb, height, tsb;
        int points;
    } const cases[] = {
        // A drawing without a box of its own is turned up in the box of its
        // points, whose lower left corner becomes the origin.
        {"no font attributes", svg("<path d=\"M10 0 L110 0 L110 200 Z\"/>"), 0, 2, 1000, 1000, 0, 1000, -200, 4},
        // The viewBox is the body and the advance; its top the vertical
        // origin.
        {"viewBox", svg("<path d=\"M0 0 L1 1\"/>", " viewBox=\"0 0 500 800\""), 0, 2, 800, 500, 0, 800, 0, 3},
        {"size", svg("<path d=\"M0 0 L1 1\"/>", " width=\"48px\" height=\"32\""), 0, 2, 32, 48, 0, 32, 0, 3},
        {"size in per cent", svg("<path d=\"M0 0 L1 1\"/>", " width=\"100%\" height=\"100%\""), 0, 2, 1000, 1000, 0,
         1000, -1, 3},
        // A unit that is not a positive finite number is no unit.
        {"unit 0", svg("<font-face units-per-em=\"0\"/><path d=\"M0 0 L1 1\"/>", " viewBox=\"0 0 0 0\""), 0, 2, 1000, 1000, 0,
         1000, -1, 3},
        {"unit 0.3", svg("<font-face units-per-em=\"0.3\"/><path d=\"M0 0\"/>"), 0, 2, 1000, 1000, 0, 1000, 0, 1},
        {"unit nan", svg("<font-face units-per-em=\"nan\"/><path d=\"M0 0\"/>"), 0, 2, 1000, 1000, 0, 1000, 0, 1},
        {"unit -5", svg("<font-face units-per-em=\"-5\"/><path d=\"M0 0\"/>", " viewBox=\"0 0 9 inf\""), 0, 2, 1000,
         1000, 0, 1000, 0, 1},
        {"glyph metrics",
         svg("<font horiz-origin-x=\"-20\" horiz-adv-x=\"600\"/><font-face units-per-em=\"2048\"/>"
             "<glyph vert-origin-y=\"900\" vert-adv-y=\"1200\"/><path d=\"M50 0 L60 700\"/>"),
         0, 2, 2048, 600, 70, 1200, 200, 3},
        {"quadratic", svg("<path d=\"M0 0 Q5 10 10 0 Z\"/>"), 0, 4, 1000, 1000, 0, 1000, -10, 4},
        {"arc", svg("<path d=\"M0 0 L10 0 A5 5 0 0 1 20 0 L20 10 Z\"/>"), 1101, 2, 1000, 1000, 0, 1000, -10, 4},
        {"mixed", svg("<path d=\"M0 0 Q5 10 10 0 C1 1 2 2 3 3 Z\"/>"), 1100, 0, 0, 0, 0, 0, 0, 0},
        {"no frame", illustratorDrawing("<path d=\"M0 0 L10 10\"/>", ""), 1001, 0, 0, 0, 0, 0, 0, 0},
        {"parse error", "<svg", 1014, 0, 0, 0, 0, 0, 0, 0},
        {"no closing >", "<defs><font><glyph\td=\"M0 0", 1013, 0, 0, 0, 0, 0, 0, 0},
        {"font document without d", "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><font><glyph/></font></defs></svg>", 0,
         2, 1000, 1000, 0, 1000, 0, 0},
        {"empty definitions", "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs></defs></svg>", 0, 2, 1000, 1000, 0, 1000, 0,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StderrCapture err;
        Imported im(c.text);
        // Called for its effect: it ends the capture and drops the messages, so that failures
        // below print normally and the next round can capture again.
        err.text();
        ASSERT_TRUE(im.rec);
        EXPECT_EQ(im.status(), c.status);
        EXPECT_EQ(rwb_get_point_count(im.rec.get()), c.points) << points(im.points());
        // After a failure just the status and the number of points are compared. 1101 is
        // different: elements were left out, but the record is filled and its metrics must be
        // right.
        if (c.status && c.status != 1101)
            continue;
        EXPECT_EQ(rwb_get_format(im.rec.get()), c.format);
        EXPECT_EQ(rwb_get_unit(im.rec.get(), -1), c.unit);
        EXPECT_DOUBLE_EQ(rwb_get_width(im.rec.get()), c.width);
        EXPECT_DOUBLE_EQ(rwb_get_lsb(im.rec.get()), c.lsb);
        EXPECT_DOUBLE_EQ(rwb_get_height(im.rec.get()), c.height);
        EXPECT_DOUBLE_EQ(rwb_get_tsb(im.rec.get()), c.tsb);
    }
    // A file that cannot be opened.
    Record missing(rwb_import_svg("/nonexistent/glyph.svg"));
    // A file that cannot be opened still gives a record, and the reason is in its status; callers
    // are not handed null for it.
    EXPECT_EQ(rwb_get_status(missing.get()), 1011);
}

TEST(SvgImport, IllustratorDrawingFlipsOnItsFrame)
{
    // y counts downwards: the frame's bottom edge (y 1000) becomes the
    // baseline, and the transforms apply.
    const std::string text = illustratorDrawing("<g transform=\"translate(10,20)\"><path d=\"M0 0 L0 100\"/></g>",
                                                "<rect x=\"0\" y=\"0\" width=\"500\" height=\"1000\"/>");
    // The path starts at (0,0), is moved to (10,20) and flipped to 1000 - 20 = 980; its end at
    // (10,120) becomes 880. The frame itself stays in the record as the first contour.
    Imported im(text);
    ASSERT_EQ(im.status(), 0);
    EXPECT_EQ(points(im.points()), "12(0,1000) 13(0,0) 13(500,0) 13(500,1000) 13(0,1000) 12(10,980) 13(10,880) 13(10,980) ");
}

TEST(DrawingKind, TheFirstBytesTell)
{
    struct Case {
        const char *name;
        // Cases with zero bytes or bytes that end a C string give their length explicitly; a plain
        // literal would be cut at the first zero.
        std::string bytes;
        RwbDrawingKind kind;
    } const cases[] = {
        {"EPS", "%!PS-Adobe-3.0 EPSF-3.0\n", RWB_DRAWING_EPS},
        {"PostScript", "%!\n0 0 moveto", RWB_DRAWING_EPS},
        {"DOS EPS", std::string("\xC5\xD0\xD3\xC6\x20\0\0\0", 8), RWB_DRAWING_EPS},
        {"SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", RWB_DRAWING_SVG},
        // A byte order mark, the declaration, comments and a document type whose declarations
        // hold ">" come before the root element.
        {"SVG with a prolog",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- <html> -->\n<!DOCTYPE svg [<!ENTITY a \"<b>\">]>\n<svg>",
         RWB_DRAWING_SVG},
        {"prefixed root", "<s:svg xmlns:s=\"http://www.w3.org/2000/svg\">", RWB_DRAWING_SVG},
        {"another root", "<?xml version=\"1.0\"?><html><svg/></html>", RWB_DRAWING_NEITHER},
        {"a longer name", "<svgx/>", RWB_DRAWING_NEITHER},
        {"text", "svg, just text", RWB_DRAWING_NEITHER},
        {"PostScript after a blank", " %!PS", RWB_DRAWING_NEITHER},
        {"PNG", std::string("\x89PNG\r\n\x1a\n", 8), RWB_DRAWING_NEITHER},
        {"an unclosed comment", "<!-- <svg>", RWB_DRAWING_NEITHER},
        {"empty", "", RWB_DRAWING_NEITHER},
    };
    ScratchDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Text and file must give the same answer for the same bytes. The file is written in
        // binary mode, so that line ends such as those in the PNG signature stay as they are.
        EXPECT_EQ(rwb_drawing_kind_text(c.bytes.data(), c.bytes.size()), c.kind);
        std::ofstream(dir.file("f"), std::ios::binary) << c.bytes;
        EXPECT_EQ(rwb_drawing_kind(dir.file("f").c_str()), c.kind);
    }
    EXPECT_EQ(rwb_drawing_kind(dir.file("missing").c_str()), RWB_DRAWING_UNREADABLE);
    // A directory counts as unreadable like a missing file, and differs from a readable file of
    // some other kind, which gives RWB_DRAWING_NEITHER.
    EXPECT_EQ(rwb_drawing_kind(dir.path.c_str()), RWB_DRAWING_UNREADABLE);
}

TEST(SvgImport, OtherDrawingsTurnTheRightWayUp)
{
    // y counts downwards in a drawing: the bottom edge of its viewBox (or of
    // its size, or of its points) becomes the baseline, its left edge the
    // origin, and its transforms apply as SVG nests them; its outer contours
    // run counterclockwise. Fonts in SVG and the export's documents count y
    // upwards and stay as they are.
    struct Case {
        const char *name;
        std::string text;
        // Flipping y reverses a contour's direction, so some are turned round again with their
        // start point kept. In the "definitions" case (10,10), (20,10), (20,20) flips to (10,90),
        // (20,90), (20,80), which runs clockwise, and the expected order swaps the last two. With
        // the viewBox "-10,-20,100,100" the bottom edge is y 80 and the left one x -10, so (0,0)
        // lands on (10,80).
        const char *points;
    } const cases[] = {
        {"a group moves its rectangle",
         svg("<g transform=\"translate(30,0)\"><rect x=\"0\" y=\"10\" width=\"20\" height=\"30\"/></g>",
             " viewBox=\"0 0 100 100\""),
         "12(30,90) 13(30,60) 13(50,60) 13(50,90) 13(30,90) "},
        // Paths in the definitions are not drawn; the drawing after them is.
        {"definitions",
         svg("<defs><linearGradient id=\"g\"/><path id=\"p\" d=\"M0 0 L5 0 L5 5 Z\"/></defs>"
             "<path fill=\"url(#g)\" d=\"M10 10 L20 10 L20 20 Z\"/>",
             " viewBox=\"0 0 100 100\""),
         "12(10,90) 13(20,80) 13(20,90) 13(10,90) "},
        {"nested scale in a moved viewBox",
         svg("<g transform=\"scale(2)\"><g><polygon points=\"0,0 10,0 10,10\"/></g></g>", " viewBox=\"-10,-20,100,100\""),
         "12(10,80) 13(30,60) 13(30,80) 13(10,80) "},
        {"size without viewBox", svg("<path transform=\"rotate(90 5 5)\" d=\"M0 0 L10 0\"/>", " width=\"40\" height=\"30\""),
         "12(10,30) 13(10,20) 13(10,30) "},
        {"box of the points", svg("<path d=\"M10 5 L20 5 L20 25 Z\"/>"), "12(0,20) 13(10,0) 13(10,20) 13(0,20) "},
        {"a font in SVG",
         svg("<defs id=\"fonts\"><font horiz-adv-x=\"500\"><font-face units-per-em=\"1000\"/>"
             "<glyph unicode=\"a\" d=\"M0 0 L100 0 L100 700 Z\"/></font></defs><text>a</text>"),
         "12(0,0) 13(100,0) 13(100,700) 13(0,0) "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Imported im(c.text);
        EXPECT_EQ(im.status(), 0);
        EXPECT_EQ(points(im.points()), c.points);
    }
}

TEST(SvgImport, LeftOutElementsAreNamed)
{
    struct Case {
        std::string body;
        // The names come in a fixed order and not in that of the document: the case with text,
        // circle, arc and use in this sequence expects "arc, circle, use, text".
        const char *names;
    } const cases[] = {
        {"<path d=\"M0 0 L10 0 A5 5 0 0 1 20 0 Z\"/>", "arc"},
        {"<circle cx=\"5\" cy=\"5\" r=\"5\"/><path d=\"M0 0 L1 1\"/>", "circle"},
        {"<ellipse cx=\"5\" cy=\"5\" rx=\"5\" ry=\"2\"/>", "ellipse"},
        {"<line x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\"/>", "line"},
        {"<defs><path id=\"p\" d=\"M0 0 L1 1\"/></defs><use href=\"#p\"/>", "use"},
        {"<text x=\"0\" y=\"10\">a</text>", "text"},
        {"<image width=\"5\" height=\"5\" href=\"a.png\"/>", "image"},
        {"<g><text>a</text><circle r=\"1\"/></g><path d=\"M0 0 A1 1 0 0 0 2 2\"/><use href=\"#x\"/>", "arc, circle, use, text"},
        // What is defined but never drawn leaves nothing out.
        {"<defs><circle r=\"5\"/><text>a</text></defs><path d=\"M0 0 L1 1\"/>", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const std::string text = svg(c.body, " viewBox=\"0 0 20 20\"");
        // Preset to a value with all bits set, so that the case which leaves nothing out passes
        // only if the import writes the result itself.
        int leftOut = -1;
        Imported im(rwb_import_svg_text(text.data(), text.size(), &leftOut));
        // Something left out gives 1101 and nothing left out gives 0, even for a drawing whose one
        // element was dropped and which has no points.
        EXPECT_EQ(im.status(), *c.names ? 1101 : 0);
        char names[64];
        svg_left_out_names(leftOut, names, sizeof names);
        EXPECT_STREQ(names, c.names);
    }
    // A text too short for every name ends after the last whole one.
    char shortText[12];
    svg_left_out_names(SVG_LEFT_OUT_ARC | SVG_LEFT_OUT_CIRCLE | SVG_LEFT_OUT_LINE, shortText, sizeof shortText);
    EXPECT_STREQ(shortText, "arc, circle");
}

namespace {

// Ink at the centre of pixel (col, row) of a size x size raster over the
// glyph's 0..unit square, y upwards: the nonzero winding of the record's
// contours, each cubic segment cut into 32 lines.
bool inkAt(const std::vector<Pt> &pts, double x, double y)
{
    // Collects one contour as a polygon and counts the edges that cross a ray running from the
    // point to the right. The curve step takes two control points and an end, so it holds for
    // cubic records but not for quadratic ones.
    std::vector<std::pair<double, double>> poly;
    int winding = 0;
    auto flush = [&] {
        // Edges run between neighbours only; there is no closing edge from the last point to the
        // first, so a contour has to end at its own start. The form i + 1 < size also keeps an
        // empty polygon from wrapping the index.
        for (size_t i = 0; i + 1 < poly.size(); ++i) {
            const auto [x0, y0] = poly[i];
            const auto [x1, y1] = poly[i + 1];
            // One end counts as below when it lies on the ray's height and the other must be above
            // it. A corner exactly on the ray is so counted once, and a horizontal edge is
            // skipped, which also keeps the division below from a zero height.
            if ((y0 <= y) != (y1 <= y)) {
                const double cross = x0 + (y - y0) / (y1 - y0) * (x1 - x0);
                if (cross > x)
                    winding += y1 > y0 ? 1 : -1;
            }
        }
        poly.clear();
    };
    for (size_t i = 0; i < pts.size(); ++i) {
        if (pts[i].type == RWB_FIRST)
            flush();
        // A curve needs a current point and two more points after this one; otherwise the point is
        // taken as the end of a line, so the access to i + 2 stays inside the list.
        if (pts[i].type == RWB_CURVE && i + 2 < pts.size() && !poly.empty()) {
            const auto [x0, y0] = poly.back();
            // Begins at 1 because the curve's start is already the polygon's last point. At k = 32
            // t is 1 and the sum is exactly the end point, so the next segment joins on.
            for (int k = 1; k <= 32; ++k) {
                const double t = k / 32.0, u = 1 - t;
                poly.push_back({u * u * u * x0 + 3 * u * u * t * pts[i].x + 3 * u * t * t * pts[i + 1].x + t * t * t * pts[i + 2].x,
                                u * u * u * y0 + 3 * u * u * t * pts[i].y + 3 * u * t * t * pts[i + 1].y + t * t * t * pts[i + 2].y});
            }
            // Two points are skipped here and the third by the loop itself, as one curve uses
            // three entries.
            i += 2;
            continue;
        }
        poly.push_back({pts[i].x, pts[i].y});
    }
    // A contour is counted when the next one starts, so the last one needs this call of its own.
    flush();
    return winding != 0;
}

} // namespace

TEST(SvgImport, DrawingsShowAsRsvgShowsThem)
{
    // Small drawings of groups, transforms, definitions, rectangles, polygons
    // and curves, none of them symmetric: ours (y upwards, the viewBox's
    // bottom at 0, filled by the nonzero rule as a glyph is) against
    // librsvg's pixels (row 0 on top), and against ours upside down, which
    // must not pass. Elements that overlap add up whichever way they run, and
    // an even-odd element keeps its holes.
    if (run("rsvg-convert --version") != 0 || run("convert -version") != 0)
        GTEST_SKIP() << "rsvg-convert or ImageMagick missing";
    const char *const drawings[] = {
        "<defs><path id=\"hidden\" d=\"M0 0 H32 V32 H0 Z\"/></defs>"
        "<g transform=\"translate(4,2)\"><rect width=\"6\" height=\"20\"/><g transform=\"scale(2,1)\">"
        "<polygon points=\"3,0 10,0 3,8\"/></g></g>",
        "<g transform=\"matrix(1 0 0.5 1 0 0)\"><path d=\"M2 28 L20 28 L20 22 L8 22 L8 4 L2 4 Z\"/></g>"
        "<path transform=\"rotate(-20 24 8)\" d=\"M20 4 C28 4 30 10 26 14 L20 14 Z\"/>",
        "<g transform=\"translate(32,0) scale(-1,1)\"><rect x=\"2\" y=\"2\" width=\"8\" height=\"8\"/>"
        "<polygon points=\"12,30 30,30 30,12\"/></g>",
        "<rect x=\"2\" y=\"4\" width=\"20\" height=\"10\"/><path d=\"M10 8 L28 8 L28 28 L10 28 Z\"/>",
        "<g fill-rule=\"evenodd\"><path d=\"M4 4 H28 V20 H4 Z M8 8 H16 V16 H8 Z\"/></g>"
        "<rect x=\"4\" y=\"24\" width=\"6\" height=\"6\"/>",
        // Nonzero: the inner contour, running the same way, fills.
        "<path d=\"M4 4 H28 V20 H4 Z M8 8 H16 V16 H8 Z M20 26 H30 V30 H20 Z\"/>",
    };
    ScratchDir dir;
    int index = 0;
    for (const char *body : drawings) {
        SCOPED_TRACE(body);
        const std::string text = svg(body, " width=\"32\" height=\"32\" viewBox=\"0 0 32 32\"");
        const std::string file = dir.file("d" + std::to_string(index) + ".svg"),
                          pgm = dir.file("d" + std::to_string(index) + ".pgm");
        ++index;
        std::ofstream(file) << text;
        std::string out;
        ASSERT_EQ(run("rsvg-convert -w 128 -h 128 -b white '" + file + "' | convert - -colorspace gray -depth 8 'pgm:" +
                      pgm + "'", &out),
                  0)
            << out;
        Raster theirs;
        ASSERT_TRUE(readPgm(pgm, theirs));
        ASSERT_EQ(theirs.width, 128);
        Imported im(rwb_import_svg(file.c_str()));
        ASSERT_EQ(im.status(), 0);
        EXPECT_EQ(rwb_get_unit(im.rec.get(), 0), 32);
        const std::vector<Pt> pts = im.points();
        // Agreement is measured as the shared ink divided by the ink of either picture, so large
        // blank areas do not raise it. The same measure is kept for our outline upside down.
        int both = 0, either = 0, bothFlipped = 0, eitherFlipped = 0;
        for (int row = 0; row < 128; ++row) {
            for (int col = 0; col < 128; ++col) {
                const bool a = theirs.gray[size_t(row) * 128 + size_t(col)] < 128;
                // 128 pixels show 32 units, four to a unit, and 0.5 leads to the pixel's centre.
                // Row 0 gives y = 32 - 0.125 = 31.875, near the top, because rows count downwards
                // and the glyph's y upwards.
                const double x = (col + 0.5) / 4, y = 32 - (row + 0.5) / 4;
                const bool b = inkAt(pts, x, y), flipped = inkAt(pts, x, 32 - y);
                both += a && b;
                either += a || b;
                bothFlipped += a && flipped;
                eitherFlipped += a || flipped;
            }
        }
        // Comes before the division below, which needs a count above zero, and makes sure that
        // there is a drawing to compare at all.
        ASSERT_GT(either, 500);
        EXPECT_GT(double(both) / either, 0.97);
        // If the upside-down outline matched as well, the drawing could not show a wrong flip and
        // the check above would prove little.
        EXPECT_LT(double(bothFlipped) / eitherFlipped, 0.8);
    }
}

namespace {

// Every glyph of a font as a record of its own format (QQ for TrueType, BE
// for CFF), each contour from an on-curve point and closed by its start,
// implied on-curve points made explicit; the origin at x 0.
struct FontFile {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    explicit FontFile(const char *path)
    {
        // The constructor cannot report a failure, so a font that does not load leaves face null;
        // the test checks this before it asks for a glyph.
        if (FT_Init_FreeType(&lib) || FT_New_Face(lib, path, 0, &face))
            face = nullptr;
    }
    ~FontFile()
    {
        // The face goes first because it belongs to the library; ending the library before it
        // would leave the face pointer dangling.
        if (face)
            FT_Done_Face(face);
        if (lib)
            FT_Done_FreeType(lib);
    }
    Record glyph(FT_UInt gid, int format) const
    {
        // NO_SCALE gives the outline in whole font units, which the rounded text of an export can
        // hold. A glyph that does not load gives an empty Record, and the caller asserts on it.
        if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING))
            return nullptr;
        const FT_Outline &o = face->glyph->outline;
        std::vector<Pt> pts;
        int start = 0;
        for (int c = 0; c < o.n_contours; ++c) {
            // FreeType stores the index of a contour's last point, so its length is that index
            // less the start, plus 1.
            const int n = o.contours[c] - start + 1;
            int first = 0;
            while (first < n && FT_CURVE_TAG(o.tags[start + first]) != FT_CURVE_TAG_ON)
                ++first;
            bool previousConic = false;
            float px = 0, py = 0;
            if (first == n) {
                // Off-curve points only: the contour starts at the implied
                // point between the last and the first.
                const FT_Vector &a = o.points[start + n - 1], &b = o.points[start];
                px = float(a.x + b.x) / 2;
                py = float(a.y + b.y) / 2;
                pts.push_back({12, px, py});
                for (int k = 0; k < n; ++k) {
                    const float x = float(o.points[start + k].x), y = float(o.points[start + k].y);
                    // Two control points in a row imply an on-curve point halfway between them.
                    // The first control point needs none, as the contour's starting point was just
                    // written in front of it.
                    if (k > 0)
                        pts.push_back({13, (px + x) / 2, (py + y) / 2});
                    pts.push_back({14, x, y});
                    px = x;
                    py = y;
                }
                // Closes the contour at its start. By now it has written one start, n control
                // points and n - 1 midpoints, 2n entries in all, so its first point lies 2n places
                // from the end of the list.
                pts.push_back({13, pts[pts.size() - 2 * size_t(n)].x, pts[pts.size() - 2 * size_t(n)].y});
                // The continue skips the same step at the end of the loop; without it the next
                // contour would start at this one's first point.
                start = o.contours[c] + 1;
                continue;
            }
            // Runs one step past the contour's length: k = n comes back to the first on-curve
            // point and writes it again as a 13, which closes the contour. The modulo lets the
            // walk begin at a point other than the stored first.
            for (int k = 0; k <= n; ++k) {
                const int i = start + (first + k) % n;
                const int tag = FT_CURVE_TAG(o.tags[i]);
                const float x = float(o.points[i].x), y = float(o.points[i].y);
                // Holds for quadratic control points alone. Two cubic ones in a row are the normal
                // pair of one curve and must get no point between them.
                if (tag == FT_CURVE_TAG_CONIC && previousConic)
                    pts.push_back({13, (px + x) / 2, (py + y) / 2});
                // Quadratic and cubic control points both become 14; the record's format tells a
                // reader which they are.
                pts.push_back({int16_t(k == 0 ? 12 : tag == FT_CURVE_TAG_ON ? 13 : 14), x, y});
                previousConic = tag == FT_CURVE_TAG_CONIC;
                px = x;
                py = y;
            }
            start = o.contours[c] + 1;
        }
        const double advance = double(face->glyph->metrics.horiAdvance);
        Record rec = makeRecord(format, face->units_per_EM, pts, advance, 0);
        rwb_set_metrics(rec.get(), int(gid), advance, pts.empty() ? 0 : rwb_get_xmin(rec.get()), face->units_per_EM,
                        0);
        return rec;
    }
    std::string name(FT_UInt gid) const
    {
        // Starts as an empty text, which is what a font without glyph names returns; the round
        // trip then skips its check of the name.
        char b[128] = "";
        if (FT_HAS_GLYPH_NAMES(face))
            FT_Get_Glyph_Name(face, gid, b, sizeof b);
        return b;
    }
};

long roundAway(double v)
{
    // Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, since the cast cuts
    // off the fraction after 0.5 is added or taken away. The expected points must round as the
    // export does.
    return v >= 0 ? long(v + 0.5) : long(v - 0.5);
}

} // namespace

// Each font a test of its own, so that test shards can share them out.
struct ExportedFont {
    const char *font;
    int format;
};

class SvgRoundTrip : public testing::TestWithParam<ExportedFont>
{
};

INSTANTIATE_TEST_SUITE_P(Fonts, SvgRoundTrip,
                         testing::Values(ExportedFont{kDejaVuSans, RWB_FORMAT_QQ},
                                         ExportedFont{"/usr/share/fonts/opentype/freefont/FreeSerif.otf", RWB_FORMAT_BE}));

TEST_P(SvgRoundTrip, ExportedGlyphsReadBackPointForPoint)
{
    ScratchDir dir;
    {
        const ExportedFont &c = GetParam();
        FontFile font(c.font);
        ASSERT_TRUE(font.face);
        const std::string family = font.face->family_name;
        int glyphs = 0, wrong = 0;
        // Every fourth glyph unless whole fonts are asked for.
        const int step = kyvSampleStep(1, 4);
        // For each sampled glyph, the outline is built from the font, exported in both modes and
        // imported again. The points and the format are compared for both modes, and the metric
        // texts for mode 1.
        for (FT_UInt gid = 0; gid < FT_UInt(font.face->num_glyphs); gid += FT_UInt(step)) {
            Record rec = font.glyph(gid, c.format);
            ASSERT_TRUE(rec) << gid;
            const std::string name = font.name(gid);
            // What the file holds: the points rounded, smooth points as lines.
            std::vector<Pt> want;
            for (int i = 0; i < rwb_get_point_count(rec.get()); ++i) {
                // The path data has no mark for a smooth point, so a tangent point can come back
                // only as a corner; the expectation is changed beforehand.
                const int t = rwb_get_types(rec.get())[i];
                want.push_back({int16_t(t == RWB_TANGENT ? RWB_CORNER : t), float(roundAway(rwb_get_x(rec.get())[i])),
                                float(roundAway(rwb_get_y(rec.get())[i]))});
            }
            const std::string wantText = points(want);
            for (int mode : {1, 2}) {
                // A new name each time: replacing a file costs more than
                // writing and removing one.
                const std::string path = dir.file("g" + std::to_string(gid) + "_" + std::to_string(mode) + ".svg");
                ASSERT_EQ(rwb_export_svg(rec.get(), mode, font.face->ascender, font.face->descender, family.c_str(),
                                         name.c_str(), path.c_str()),
                          0);
                Imported im(rwb_import_svg(path.c_str()));
                // Straight lines alone make a BE record.
                bool curved = false;
                // Path data of lines alone does not tell quadratic from cubic, so the import
                // settles on BE. A TrueType glyph without curves therefore changes its format on
                // the way and must not count as wrong.
                for (const Pt &p : want)
                    curved |= p.type == RWB_CURVE;
                const bool same = im.status() == 0 && points(im.points()) == wantText
                                  && rwb_get_format(im.rec.get()) == (curved ? c.format : RWB_FORMAT_BE);
                if (!same && ++wrong <= 3)
                    ADD_FAILURE() << "glyph " << gid << " mode " << mode << " status " << im.status() << "\n"
                                  << points(im.points()) << "\n" << wantText;
                // The comparison of metric texts below is for mode 1. The file is removed on this
                // way out as well, so that the folder does not fill up with thousands of files.
                if (mode != 1) {
                    std::remove(path.c_str());
                    continue;
                }
                // The metric texts as the export wrote them, and the metrics
                // they give.
                SvgGlyphInfo written, read;
                // Just the info that is read into is cleared here; the other one is filled by
                // svg_info_from_record in the next step.
                svg_info_clear(&read);
                ASSERT_EQ(svg_info_from_record(&written, rec.get(), 1, font.face->ascender, font.face->descender,
                                               family.c_str(), name.c_str()),
                          0);
                Record target(rwb_new());
                SvgImportContext context = {};
                context.record = target.get();
                ASSERT_EQ(svg_read_glyph(path.c_str(), &context, &read), 0);
                // Goes through the fields by pointers to members, so that one comparison serves
                // them all. A null text counts as an empty one, because a field the export left
                // out may read back either way.
                for (auto field : {&SvgGlyphInfo::horizOriginX, &SvgGlyphInfo::horizAdvX, &SvgGlyphInfo::fontFamily,
                                   &SvgGlyphInfo::unitsPerEm, &SvgGlyphInfo::ascent, &SvgGlyphInfo::descent,
                                   &SvgGlyphInfo::vertOriginY, &SvgGlyphInfo::vertAdvY}) {
                    if (std::strcmp(written.*field ? written.*field : "", read.*field ? read.*field : "") != 0 &&
                        ++wrong <= 3)
                        ADD_FAILURE() << "glyph " << gid << ": " << (written.*field ? written.*field : "(none)")
                                      << " read as " << (read.*field ? read.*field : "(none)");
                }
                // A name with one of these characters is escaped in the file, so the text read
                // back is not compared with the plain name.
                if (!name.empty() && name.find_first_of("&<>\"") == std::string::npos)
                    EXPECT_STREQ(read.glyphName, name.c_str());
                EXPECT_EQ(rwb_get_unit(im.rec.get(), 0), int(font.face->units_per_EM));
                // The file holds whole units, so the width read back is the font's advance after
                // rounding away from zero.
                EXPECT_DOUBLE_EQ(rwb_get_width(im.rec.get()), double(roundAway(rwb_get_width(rec.get()))));
                svg_info_free(&written);
                svg_info_free(&read);
                std::remove(path.c_str());
            }
            ++glyphs;
        }
        EXPECT_EQ(wrong, 0);
        // Keeps the test from passing on a handful of glyphs; the bound shrinks with the sampling,
        // to 750 when every fourth glyph is taken.
        EXPECT_GT(glyphs, 3000 / step);
    }
}

TEST(SvgImport, HostileFilesEndInAStatus)
{
    ScratchDir dir;
    // A file that an external entity or DTD would pull in, with path data
    // that would show as points.
    std::ofstream(dir.file("points.txt")) << "M0 0 L10 10 L20 0 Z";
    std::ofstream(dir.file("points.dtd")) << "<!ENTITY p \"M0 0 L10 10 L20 0 Z\">";
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY lol \"lol\">\n";
    // Each entity holds ten references to the one before it, so lol9 stands for 10 to the power 9
    // copies of "lol". The first level has to name the entity without a number, hence the empty
    // suffix for i = 1.
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"" + [&] {
            std::string s;
            for (int k = 0; k < 10; ++k)
                s += "&lol" + (i > 1 ? std::to_string(i - 1) : std::string()) + ";";
            return s;
        }() + "\">\n";
    laughs += "]>\n<svg xmlns=\"http://www.w3.org/2000/svg\"><text>&lol9;</text><path d=\"M0 0 L1 1\" id=\"&lol9;\"/></svg>\n";
    std::string many = "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0";
    // Alternates one unit up and one to the right, so no two neighbouring points coincide and none
    // of the million steps could be merged as a repeat.
    for (int i = 0; i < 1000000; ++i)
        many += i % 2 ? "l1 0" : "l0 1";
    many += "\"/></svg>";
    std::string binary;
    // 7919 is odd, so its multiples run through all 256 byte values before they repeat, zero and
    // bytes that are no valid UTF-8 included.
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 7919) & 0xff);
    std::string exported;
    {
        Record square = makeRecord(RWB_FORMAT_BE, 1000, {{12, 0, 0}, {13, 0, 100}, {13, 100, 100}, {13, 0, 0}});
        // A real document of the export serves as the base of the two truncated cases: one is cut
        // within the path data and expects 1013, the other after a third of its length and expects
        // 1014.
        ASSERT_EQ(rwb_export_svg(square.get(), 1, 800, -200, "F", "a", dir.file("a.svg").c_str()), 0);
        exported = readText(dir.file("a.svg"));
    }
    struct Case {
        const char *name;
        std::string text;
        // A negative status means the case may end with any. What is then checked is that a record
        // comes back and that the time limit holds.
        int status;
        int points; // -1: any
    } const cases[] = {
        {"external entity", "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY x SYSTEM \"file://" + dir.file("points.txt") +
                                "\"><!ENTITY pw SYSTEM \"file:///etc/passwd\">]><svg xmlns=\"http://www.w3.org/2000/svg\">"
                                "<text>&pw;</text><path d=\"&x;\"/></svg>",
         1014, 0}, // an external entity in an attribute is not well-formed
        {"external DTD", "<?xml version=\"1.0\"?><!DOCTYPE svg SYSTEM \"" + dir.file("points.dtd") +
                             "\"><svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"&p;\"/></svg>",
         0, 0},
        {"parameter entity", "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY % e SYSTEM \"" + dir.file("points.dtd") +
                                 "\"> %e;]><svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"&p;\"/></svg>",
         1014, 0},
        {"xinclude", "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xi=\"http://www.w3.org/2001/XInclude\">"
                     "<xi:include href=\"" + dir.file("points.txt") + "\" parse=\"text\"/></svg>",
         0, 0},
        {"billion laughs", laughs, -1, -1},
        {"truncated font document", exported.substr(0, exported.find("L100")), 1013, 0},
        {"truncated drawing", exported.substr(0, exported.size() / 3), 1014, 0},
        {"binary", binary, 1014, 0},
        {"not XML", "just some text, no markup", 1014, 0},
        {"huge numbers", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"1e300\" height=\"-1e300\"/>"
                         "<path d=\"M1e999 0 L 1 1\"/></svg>",
         0, 5},
        {"a million steps", many, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StderrCapture err;
        const auto started = std::chrono::steady_clock::now();
        Imported im(c.text);
        // Ends the capture before the first assertion, so that a failure is not swallowed by it,
        // and keeps the messages to explain a wrong status.
        const std::string messages = err.text();
        ASSERT_TRUE(im.rec);
        if (c.status >= 0)
            EXPECT_EQ(im.status(), c.status) << messages;
        if (c.points >= 0)
            EXPECT_EQ(rwb_get_point_count(im.rec.get()), c.points) << points(im.points());
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 20.0);
    }
}

TEST(SvgImport, TransformsAgreeWithLibrsvg)
{
    // A drawing of Adobe Illustrator with nested translate, scale, rotate,
    // skewX and matrix groups, and transforms on a path itself. librsvg
    // writes it again with the transforms baked into the path data, at 8
    // times the size so that cairo's grid of 1/256 is fine enough.
    const std::string drawing = illustratorDrawing(
        "<g transform=\"translate(100,50)\"><g transform=\"scale(2,1.5)\"><g transform=\"rotate(30)\">"
        "<path d=\"M10 10 L60 10 L60 40 C 50 60 30 60 20 40 Z\"/>"
        "<g transform=\"skewX(20)\"><g transform=\"matrix(0.8 0.3 -0.2 0.9 15 -5)\">"
        "<path transform=\"translate(5,5) rotate(-45 10 10)\" d=\"M0 0 L30 0 C40 10 40 20 30 30 L0 30 Z\"/>"
        "</g></g></g></g><path d=\"M300 300 h100 v100 h-100 z\"/></g>"
        "<g transform=\"matrix(1 0.5 -0.5 1 -40 30) skewX(-15)\"><polygon points=\"0,0 50,0 25,40\"/></g>",
        "<rect x=\"-2000\" y=\"-2000\" width=\"5000\" height=\"5000\" fill=\"none\" stroke=\"none\"/>");
    ScratchDir dir;
    std::ofstream(dir.file("ai.svg")) << drawing;
    std::string out;
    // Needs rsvg-convert with no skip in its absence, unlike the two tests against its pixels, so
    // a machine without it fails here.
    ASSERT_EQ(run("rsvg-convert -f svg -z 8 -o '" + dir.file("baked.svg") + "' '" + dir.file("ai.svg") + "'", &out), 0)
        << out;
    Imported ours(drawing);
    ASSERT_EQ(ours.status(), 0);
    Imported baked(rwb_import_svg(dir.file("baked.svg").c_str()));
    ASSERT_EQ(baked.status(), 0);
    // Contours of more than one point; ours without its frame, which
    // librsvg does not draw.
    auto contours = [](const std::vector<Pt> &pts) {
        // Splits the flat list at each first point. The list has to begin with one, as back() on
        // an empty list is undefined. Contours of a single point draw nothing and are dropped on
        // both sides.
        std::vector<std::vector<Pt>> out;
        for (const Pt &p : pts) {
            if (p.type == RWB_FIRST)
                out.emplace_back();
            out.back().push_back(p);
        }
        std::erase_if(out, [](const std::vector<Pt> &c) { return c.size() < 2; });
        return out;
    };
    auto mine = contours(ours.points());
    const auto theirs = contours(baked.points());
    ASSERT_FALSE(mine.empty());
    // The frame is the first element of the drawing and so the first contour; the check before it
    // keeps erase from an empty list. Four contours remain: three paths and the polygon.
    mine.erase(mine.begin());
    ASSERT_EQ(mine.size(), 4u);
    ASSERT_EQ(mine.size(), theirs.size());
    // Both the right way up: ours on its frame, whose bottom edge (y 3000)
    // became the baseline; librsvg's, a drawing of no program of note, in
    // its viewBox, whose bottom edge did: y' = height - 8 y.
    const std::string bakedText = readText(dir.file("baked.svg"));
    double height = 0;
    const size_t at = bakedText.find("viewBox=\"");
    ASSERT_NE(at, std::string::npos);
    // The starred fields are read but not stored or counted, so a full match gives 1, and the
    // fourth number of the viewBox is its height.
    ASSERT_EQ(std::sscanf(bakedText.c_str() + at, "viewBox=\"%*f %*f %*f %lf", &height), 1);
    for (size_t c = 0; c < mine.size(); ++c) {
        // The sizes must agree before points are compared by index; a contour with one point fewer
        // would otherwise be read past its end.
        ASSERT_EQ(mine[c].size(), theirs[c].size()) << c;
        for (size_t i = 0; i < mine[c].size(); ++i) {
            EXPECT_EQ(mine[c][i].type, theirs[c][i].type);
            EXPECT_NEAR(mine[c][i].x, theirs[c][i].x / 8, 1e-3) << c << " " << i;
            // Undoes both flips: (height - y') / 8 is the baked point's y in the drawing's own
            // units, and 3000 less that is its height above our frame's bottom edge.
            EXPECT_NEAR(mine[c][i].y, 3000 - (height - theirs[c][i].y) / 8, 1e-3) << c << " " << i;
        }
    }
}
