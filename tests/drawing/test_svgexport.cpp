// The SVG document of one glyph: both modes' text, the statuses, a
// well-formed document and a drawing that rsvg renders as FreeType does.
#include "drawingfixtures.h"
#include "rwbexport.h"
#include "svgglyphwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Gives what stands between the first occurrence of from and the next occurrence of to after it. A
// missing marker gives "?", which can be told from two markers with nothing between them; the
// glyph without points expects that empty text.
std::string between(const std::string &text, const std::string &from, const std::string &to)
{
    const size_t a = text.find(from);
    if (a == std::string::npos)
        return "?";
    const size_t b = text.find(to, a + from.size());
    return b == std::string::npos ? "?" : text.substr(a + from.size(), b - a - from.size());
}

} // namespace

TEST(SvgExport, DocumentsOfBothModes)
{
    ScratchDir dir;
    // The fractions show the export's rounding to whole units: 500.4 and 499.5 both come out as
    // 500 in the expected "C0 500 500 1000 1000 1000". Type 15 at (1000,1000) ends that curve as a
    // 13 would, and the second contour follows a blank line in the path data.
    const std::vector<Pt> cubic = {{12, 0, 0}, {14, 0, 500.4f}, {14, 499.5f, 1000}, {15, 1000, 1000},
                                   {13, 1000, 0}, {13, 0, 0}, {12, 200, 200}, {13, 300, 200}, {13, 200, 200}};
    // Type 14 is written by the record's format: in format 4 one such point is a quadratic control
    // point and gives a Q, while the two in a row of the format 2 record above give one C.
    const std::vector<Pt> quadratic = {{12, 0, 0}, {14, 0, 1000}, {13, 1000, 1000}, {13, 0, 0}};
    struct Case {
        const char *name;
        int format, unit, mode;
        std::vector<Pt> points;
        // The font-face text holds the descent with its sign turned: -250 passed in is expected as
        // 250, and 250 as -250.
        double ascent, descent;
        const char *family, *glyph;
        const char *path; // the path data
        const char *fontFace;
        const char *tail;
    };
    const Case cases[] = {
        {"cubic font", 2, 1000, 1, cubic, 800, -250, "Test Sans", "a",
         "\t\td=\"M0 0\n\t\tC0 500 500 1000 1000 1000\n\t\tL1000 0\n\t\tL0 0\n\n\t\tM200 200\n\t\tL300 200\n\t\tL200 200\n"
         "\t\tZ\"/>\n",
         "font-family=\"Test Sans\" units-per-em=\"1000\" ascent=\"800\" descent=\"250\"",
         "<text x=\"0\" y=\"750\" font-size=\"1000\" font-family=\"Test Sans\">a</text>\n</svg>\n"},
        {"quadratic drawing", 4, 2048, 2, quadratic, 1900, -500, "Q", "b",
         "\t\t<path d=\"M0 0\n\t\tQ0 1000 1000 1000\n\t\tL0 0\n\t\tZ\"/>\n",
         "font-family=\"Q\" units-per-em=\"2048\" ascent=\"1900\" descent=\"500\"", "\t</g>\n</svg>\n"},
        // Empty names fall back; markup in a name is escaped.
        {"empty names", 2, 2048, 1, quadratic, 750, 250, "", "", "?",
         "font-family=\"Unknown\" units-per-em=\"2048\" ascent=\"750\" descent=\"-250\"",
         "font-size=\"2048\" font-family=\"Unknown\">0</text>\n</svg>\n"},
        {"markup", 2, 1000, 2, {}, 750, 250, "A & B", "<x>", "?",
         "font-family=\"A &amp; B\" units-per-em=\"1000\"", "scale(1,-1) translate(0,-750)\">\n\t</g>\n</svg>\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Record rec = makeRecord(c.format, c.unit, c.points);
        const std::string path = dir.file("glyph.svg");
        ASSERT_EQ(rwb_export_svg(rec.get(), c.mode, c.ascent, c.descent, c.family, c.glyph, path.c_str()), 0);
        const std::string svg = readText(path);
        EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"", 0),
                  0u);
        EXPECT_NE(svg.find(c.fontFace), std::string::npos) << svg;
        // A path of "?" marks a case whose path data is not compared. The case without points is
        // compared whatever its path says, and there the text between the markers must be empty.
        if (c.points.empty() || std::string(c.path) != "?") {
            // In mode 1 the path data follows the glyph element's last attribute. In mode 2 it
            // follows the group's transform, and as the ascent is part of that marker, a wrong
            // shift gives "?" and fails the comparison.
            const std::string data = c.mode == 1 ? between(svg, "vert-adv-y=\"1000\"\n", "\t</font>")
                                                 : between(svg, "translate(0,-" + std::to_string(int(c.ascent)) + ")\">\n",
                                                           "\t</g>");
            EXPECT_EQ(data, c.points.empty() ? "" : c.path);
        }
        // The min keeps the start offset from wrapping below zero when the document is shorter
        // than the expected tail. substr then gives the whole text and the comparison fails,
        // without an exception.
        EXPECT_EQ(svg.substr(svg.size() - std::min(svg.size(), std::strlen(c.tail))), c.tail);
        EXPECT_NE(svg.find(c.unit == 2048 ? "viewBox=\"0 0 2048 2048\"" : "viewBox=\"0 0 1000 1000\""), std::string::npos);
        if (run("xmllint --version") == 0) {
            std::string out;
            EXPECT_EQ(run("xmllint --noout '" + path + "'", &out), 0) << out << svg;
        }
    }
}

TEST(SvgExport, EmptyGlyphsAndDefaults)
{
    ScratchDir dir;
    Record rec = makeRecord(2, 1000, {});
    const std::string path = dir.file("empty.svg");
    // Null names differ from empty ones: null gives UnknownFamily and UnknownGlyph here, while
    // empty texts give Unknown and 0 in the test above.
    ASSERT_EQ(rwb_export_svg(rec.get(), 1, 750, 250, nullptr, nullptr, path.c_str()), 0);
    const std::string svg = readText(path);
    // Without points the glyph element closes at once and has no d.
    EXPECT_NE(svg.find("<glyph unicode=\"UnknownGlyph\" glyph-name =\"UnknownGlyph\" vert-origin-y=\"0\" "
                       "vert-adv-y=\"1000\"/>\n\t</font>"),
              std::string::npos)
        << svg;
    EXPECT_EQ(svg.find("\td=\""), std::string::npos);
    EXPECT_NE(svg.find("font-family=\"UnknownFamily\""), std::string::npos);

    // The writer's own defaults for an info without texts.
    SvgGlyphInfo info;
    svg_info_clear(&info);
    info.mode = 1;
    // No points and null arrays are valid input. The path is the one written above, so the text
    // read next must be the new document in place of the first.
    ASSERT_EQ(svg_write_font(0, nullptr, nullptr, nullptr, path.c_str(), &info), 0);
    const std::string bare = readText(path);
    for (const char *part : {"viewBox=\"0 0 1000 1000\"", "horiz-origin-x=\"0\" horiz-adv-x=\"1000\" id=\"0\"",
                             "units-per-em=\"1000\" ascent=\"880\" descent=\"120\"",
                             "vert-origin-y=\"786\" vert-adv-y=\"870\"/>", "<text x=\"0\" y=\"880\" font-size=\"1000\""})
        EXPECT_NE(bare.find(part), std::string::npos) << part << "\n" << bare;
}

TEST(SvgExport, FailuresLeaveNoFile)
{
    ScratchDir dir;
    struct Case {
        const char *name;
        std::vector<Pt> points;
        std::string path;
        int status;
    };
    const Case cases[] = {
        {"unknown point type", {{12, 0, 0}, {13, 10, 0}, {7, 10, 10}, {13, 0, 0}}, dir.file("bad.svg"), 1},
        {"missing folder", {{12, 0, 0}, {13, 10, 0}, {13, 0, 0}}, dir.file("no/such.svg"), 1},
        {"empty path", {{12, 0, 0}, {13, 10, 0}, {13, 0, 0}}, "", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Record rec = makeRecord(2, 1000, c.points);
        testing::internal::CaptureStderr();
        EXPECT_EQ(rwb_export_svg(rec.get(), 1, 750, 250, "F", "g", c.path.c_str()), c.status);
        const std::string err = testing::internal::GetCapturedStderr();
        if (std::string(c.name) == "unknown point type")
            EXPECT_EQ(err, "Bad label of dig: 7\n");
    }
    // Checked after the three failing exports together: none may leave even a partial file in the
    // folder. The first case has two valid points before the type 7 that stops it.
    EXPECT_EQ(dir.listing(), "");
    // A null record has a status of its own, 100, against the 1 of a bad point or path.
    EXPECT_EQ(rwb_export_svg(nullptr, 1, 750, 250, "F", "g", dir.file("none.svg").c_str()), 100);
    EXPECT_EQ(dir.listing(), "");
}

TEST(SvgExport, ZrRecordsBecomeCubic)
{
    ScratchDir dir;
    // A ZR circle-ish contour: the export converts it to BE.
    Record rec = makeRecord(1, 1000, {{12, 0, 0}, {14, 500, -200}, {14, 1000, 0}, {14, 1200, 500}, {14, 1000, 1000},
                                      {14, 500, 1200}, {14, 0, 1000}, {14, -200, 500}, {14, 0, 0}});
    const std::string path = dir.file("zr.svg");
    ASSERT_EQ(rwb_export_svg(rec.get(), 2, 750, 250, "F", "g", path.c_str()), 0);
    const std::string svg = readText(path);
    // A C alone would not show that the whole contour was converted, so the absence of a Q is
    // checked too.
    EXPECT_NE(svg.find("\t\tC"), std::string::npos) << svg;
    EXPECT_EQ(svg.find("\t\tQ"), std::string::npos);
}

TEST(SvgExport, RsvgDrawsFreeTypesGlyph)
{
    if (run("rsvg-convert --version") != 0 || run("convert -version") != 0)
        GTEST_SKIP() << "rsvg-convert or ImageMagick missing";
    ScratchDir dir;
    for (unsigned long code : {0x61ul, 0x4Ful}) {
        SCOPED_TRACE(code);
        FontGlyph g;
        ASSERT_TRUE(g.load(kDejaVuSans, code));
        const std::string svg = dir.file("glyph.svg");
        const double ascent = 1901;
        ASSERT_EQ(rwb_export_svg(g.rec.get(), 2, ascent, -483, "DejaVu Sans", "a", svg.c_str()), 0);
        std::string out;
        if (run("xmllint --version") == 0)
            EXPECT_EQ(run("xmllint --noout '" + svg + "'", &out), 0) << out;
        // 2048 units drawn on 512 pixels: a quarter pixel a unit.
        const std::string png = dir.file("glyph.png"), pgm = dir.file("glyph.pgm");
        ASSERT_EQ(run("rsvg-convert -w 512 -h 512 -b white -o '" + png + "' '" + svg + "'", &out), 0) << out;
        ASSERT_EQ(run("convert '" + png + "' -colorspace gray -depth 8 'pgm:" + pgm + "'", &out), 0) << out;
        Raster painted;
        ASSERT_TRUE(readPgm(pgm, painted));
        // The drawing's y is ascent - y: its top row is at the ascent.
        const double scale = 512.0 / 2048.0;
        const Raster reference = freeTypeRaster(g, 2048 * scale);
        // The PGM holds no origin, so it is placed by hand: its left edge is x 0 and its top row
        // lies lround(1901 * 0.25) = 475 pixels above the baseline, which lines it up with
        // FreeType's raster.
        painted.left = 0;
        painted.top = int(std::lround(ascent * scale));
        const RasterDiff d = compareRasters(reference, painted);
        // Keeps two blank pictures from passing as equal. Given that much ink, fewer than a tenth
        // as many pixels as are inked may differ.
        EXPECT_GT(d.inked, 2000);
        EXPECT_EQ(d.offEdge, 0);
        EXPECT_LT(d.differing * 10, d.inked) << d.differing << " of " << d.inked;
    }
}
