// The EPS file of one glyph: its text, its statuses, and what ghostscript
// makes of it against FreeType's rendering of the same glyph.
#include "drawingfixtures.h"
#include "rwbexport.h"
#include "rwbpathwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

namespace {

// The path lines of a file: what lies between the prolog and the fill.
std::string pathLines(const std::string &eps)
{
    const std::string from = "0.000 g\n";
    const size_t a = eps.find(from);
    const size_t b = eps.rfind("f\n%%Trailer");
    if (a == std::string::npos || b == std::string::npos || b < a)
        return "?";
    return eps.substr(a + from.size(), b - a - from.size());
}

std::string boundingBox(const std::string &eps)
{
    const size_t a = eps.find("%%BoundingBox:");
    return a == std::string::npos ? "?" : eps.substr(a, eps.find('\n', a) - a);
}

} // namespace

TEST(EpsExport, FileTextAndStatuses)
{
    ScratchDir dir;
    // Unit 1000: the em is 425.19684 points, so one unit is 0.42519684.
    struct Case {
        const char *name;
        std::vector<Pt> points;
        int status;
        const char *path; // the path lines
    };
    const Case cases[] = {
        {"square", {{12, 0, 0}, {13, 1000, 0}, {13, 1000, 1000}, {13, 0, 1000}, {13, 0, 0}}, 0,
         "21.2598 0 m\n446.457 0 l\n446.457 425.197 l\n21.2598 425.197 l\n21.2598 0 l\n"},
        // A clockwise outer contour is turned counter-clockwise.
        {"curve", {{12, 0, 0}, {14, 0, 500}, {14, 500, 1000}, {15, 1000, 1000}, {13, 1000, 0}, {13, 0, 0}}, 0,
         "21.2598 0 m\n446.457 0 l\n446.457 425.197 l\n233.858 425.197 21.2598 212.598 21.2598 0 c\n"},
        // Three control points (after the turn): the first is drawn as a
        // line point.
        {"three controls",
         {{12, 0, 0}, {14, 0, 300}, {14, 0, 600}, {14, 500, 1000}, {13, 1000, 1000}, {13, 0, 0}}, 102,
         "21.2598 0 m\n446.457 425.197 l\n233.858 425.197 l\n21.2598 255.118 21.2598 127.559 21.2598 0 c\n"},
        {"empty", {}, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Record rec = makeRecord(2, 1000, c.points);
        const std::string path = dir.file(std::string(c.name) + ".eps");
        ASSERT_EQ(rwb_export_eps(rec.get(), "KYV test", "Test.ttf, a", path.c_str()), c.status);
        const std::string eps = readText(path);
        EXPECT_EQ(eps.rfind("%!PS-Adobe-2.0 EPSF-3.0\n", 0), 0u);
        EXPECT_NE(eps.find("\n%%Creator: KYV test\n%%Title: Test.ttf, a\n%%CreationDate: "), std::string::npos);
        EXPECT_EQ(pathLines(eps), c.path);
        const std::string trailer = "f\n%%Trailer\nend\nshowpage\n%%EOF\n\n";
        ASSERT_GE(eps.size(), trailer.size());
        EXPECT_EQ(eps.substr(eps.size() - trailer.size()), trailer);
        // The caller's record is left alone.
        EXPECT_EQ(rwb_get_point_count(rec.get()), int(c.points.size()));
    }
}

TEST(EpsWriter, WalkAndBoundingBox)
{
    ScratchDir dir;
    // The walker on a record already in points: no turn, no scale.
    struct Case {
        const char *name;
        std::vector<Pt> points;
        int status;
        const char *box;
        const char *path;
    };
    const Case cases[] = {
        {"box rounds outwards", {{12, -0.5f, 0}, {13, 10.2f, 0}, {13, 10.2f, 3}, {13, -0.5f, 0}}, 0,
         "%%BoundingBox:  -1 0 11 3", "-0.5 0 m\n10.2 0 l\n10.2 3 l\n-0.5 0 l\n"},
        {"negative box", {{12, 1, -2.25f}, {15, 2, -2.25f}, {13, 1.5f, 7.5f}}, 0, "%%BoundingBox:  1 -3 2 8",
         "1 -2.25 m\n2 -2.25 l\n1.5 7.5 l\n"},
        {"three controls", {{12, 0, 0}, {14, 0, 3}, {14, 0, 6}, {14, 5, 10}, {13, 10, 10}}, 102,
         "%%BoundingBox:  0 0 10 10", "0 0 m\n0 3 l\n0 6 5 10 10 10 c\n"},
        // A curve whose end point would lie past the last point.
        {"cut curve", {{12, 0, 0}, {13, 10, 0}, {14, 10, 10}, {14, 0, 10}}, 102, "%%BoundingBox:  0 0 10 10",
         "0 0 m\n10 0 l\n10 10 l\n0 10 l\n"},
        {"last point ends a curve", {{12, 0, 0}, {14, 0, 5}, {14, 5, 10}, {13, 10, 10}}, 0,
         "%%BoundingBox:  0 0 10 10", "0 0 m\n0 5 5 10 10 10 c\n"},
        // Unknown point types are left out of the path.
        {"unknown types", {{12, 0, 0}, {7, 99, 99}, {13, 10, 0}, {16, 5, 5}, {13, 0, 0}}, 0,
         "%%BoundingBox:  0 0 99 99", "0 0 m\n10 0 l\n0 0 l\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Record rec = makeRecord(2, 1000, c.points);
        RwbPathOutput out;
        const std::string path = dir.file("walk.eps");
        ASSERT_EQ(rwb_write_path(&out, &eps_writer, rec.get(), "c", "t", path.c_str()), c.status);
        const std::string eps = readText(path);
        EXPECT_EQ(boundingBox(eps), c.box);
        EXPECT_EQ(pathLines(eps), c.path);
    }
}

TEST(EpsExport, NamesCannotBreakOutOfTheirComments)
{
    ScratchDir dir;
    Record rec = makeRecord(2, 1000, {{12, 0, 0}, {13, 1000, 0}, {13, 0, 1000}, {13, 0, 0}});
    const std::string path = dir.file("names.eps");
    ASSERT_EQ(rwb_export_eps(rec.get(), "KYV\nerasepage", "a\r\nshowpage\tb.ttf, A", path.c_str()), 0);
    const std::string eps = readText(path);
    EXPECT_NE(eps.find("\n%%Creator: KYV erasepage\n%%Title: a  showpage b.ttf, A\n"), std::string::npos) << eps;
}

TEST(EpsExport, UnsetUnitCountsAsThousand)
{
    ScratchDir dir;
    Record rec = makeRecord(2, 0, {{12, 0, 0}, {13, 1000, 0}, {13, 0, 1000}, {13, 0, 0}}, 1000, 0);
    const std::string path = dir.file("unit.eps");
    ASSERT_EQ(rwb_export_eps(rec.get(), "c", "t", path.c_str()), 0);
    EXPECT_EQ(boundingBox(readText(path)), "%%BoundingBox:  0 0 426 426");
}

TEST(EpsExport, FailuresLeaveNoFile)
{
    ScratchDir dir;
    Record rec = makeRecord(2, 1000, {{12, 0, 0}, {13, 1000, 0}, {13, 0, 1000}, {13, 0, 0}});
    ASSERT_EQ(mkdir(dir.file("locked").c_str(), 0500), 0);
    struct Case {
        std::string path;
        int status;
    };
    const Case cases[] = {
        {dir.file("missing/glyph.eps"), 100},
        {"", 100},
        {dir.file("locked/glyph.eps"), geteuid() == 0 ? 0 : 100},
        // An existing file that cannot be replaced keeps its text.
        {dir.file("locked"), 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(rwb_export_eps(rec.get(), "c", "t", c.path.c_str()), c.status);
    }
    if (geteuid() != 0)
        EXPECT_EQ(dir.listing(), "locked\n");
    // No record: no copy.
    EXPECT_EQ(rwb_export_eps(nullptr, "c", "t", dir.file("none.eps").c_str()), 100);
    EXPECT_FALSE(fileExists(dir.file("none.eps")));
    chmod(dir.file("locked").c_str(), 0700);
}

TEST(EpsExport, GhostscriptDrawsFreeTypesGlyph)
{
    if (run("gs --version") != 0)
        GTEST_SKIP() << "ghostscript missing";
    ScratchDir dir;
    // A glyph with a hole and curves, and one of two separate contours.
    for (unsigned long code : {0x61ul /* a */, 0x4Ful /* O */, 0x25ul /* % */}) {
        SCOPED_TRACE(code);
        FontGlyph g;
        ASSERT_TRUE(g.load(kDejaVuSans, code));
        const std::string eps = dir.file("glyph.eps");
        ASSERT_EQ(rwb_export_eps(g.rec.get(), "KYV", "DejaVuSans.ttf, a", eps.c_str()), 0);
        const std::string text = readText(eps);

        // What ghostscript paints lies inside the file's box.
        std::string out;
        ASSERT_EQ(run("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox '" + eps + "'", &out), 0) << out;
        int b[4] = {}, p[4] = {};
        ASSERT_EQ(std::sscanf(boundingBox(text).c_str(), "%%%%BoundingBox: %d %d %d %d", &b[0], &b[1], &b[2], &b[3]),
                  4);
        ASSERT_EQ(std::sscanf(out.c_str(), "%%%%BoundingBox: %d %d %d %d", &p[0], &p[1], &p[2], &p[3]), 4) << out;
        EXPECT_LE(b[0], p[0]);
        EXPECT_LE(b[1], p[1]);
        EXPECT_GE(b[2], p[2]);
        EXPECT_GE(b[3], p[3]);
        EXPECT_LT(p[0], p[2]);

        // The raster at 72 dpi: the em is 425.19684 pixels, as FreeType's
        // glyph at that size; the page starts at the box's corner.
        const std::string pgm = dir.file("glyph.pgm");
        ASSERT_EQ(run("gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -r72 -sDEVICE=pgmraw -sOutputFile='" + pgm + "' '" +
                      eps + "'", &out),
                  0)
            << out;
        Raster painted;
        ASSERT_TRUE(readPgm(pgm, painted));
        painted.left = b[0];
        painted.top = b[3];
        const Raster reference = freeTypeRaster(g, 425.19684);
        const RasterDiff d = compareRasters(reference, painted);
        EXPECT_GT(d.inked, 10000);
        EXPECT_EQ(d.offEdge, 0);
        // Edge pixels only, and few of them against the glyph's area.
        EXPECT_LT(d.differing * 20, d.inked) << d.differing << " of " << d.inked;
    }
}
