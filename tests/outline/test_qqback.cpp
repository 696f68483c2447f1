/*
 * Checks the way from quadratic points to cubic ones and back. toBe() makes the cubic form;
 * backToQq() takes a possibly edited cubic outline together with the original quadratic points and
 * their cubic form as a reference. A curve that is still in the reference is expected to get its
 * old control back, a new one a control worked out from its end tangents. Both helpers trim the
 * output to the reported count, also after a failure, so a test can look at the part that was
 * written. The last test sends the glyphs of a real font through the whole round.
 */
#include "ftoutlinepath.h"
#include "outlinerecords.h"
#include "realfonts.h"

#include "pointarrays.h"
#include "sfntimplied.h"
#include "wholefonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Points {
    std::vector<int16_t> types;
    std::vector<float> x, y;

    Points &add(int type, float px, float py)
    {
        types.push_back(int16_t(type));
        x.push_back(px);
        y.push_back(py);
        return *this;
    }
    int count() const { return int(types.size()); }
    // std::to_string prints six decimals, so equal texts mean equal types and equal coordinates to
    // that precision, and a failed comparison shows both outlines whole.
    std::string text() const
    {
        std::string s;
        for (size_t i = 0; i < types.size(); ++i)
            s += std::to_string(types[i]) + "(" + std::to_string(x[i]) + "," + std::to_string(y[i]) + ") ";
        return s;
    }
};

int toBe(const Points &qq, Points &be, int capacity = -1)
{
    // A control gives three cubic points and a straight side one, so three per input point plus
    // three leaves room to spare. A capacity of 0 or more is taken as it is, to let the arrays run
    // full.
    const int room = capacity < 0 ? 3 * qq.count() + 3 : capacity;
    be.types.assign(size_t(room), 0);
    be.x.assign(size_t(room), 0);
    be.y.assign(size_t(room), 0);
    int n = qq.count(), count = 0;
    const int status = qqtobe_points(qq.types.data(), qq.x.data(), qq.y.data(), &n, be.types.data(),
                                     be.x.data(), be.y.data(), &count, &room);
    be.types.resize(size_t(count));
    be.x.resize(size_t(count));
    be.y.resize(size_t(count));
    return status;
}

int backToQq(const Points &fresh, const Points &qq, const Points &be, Points &out)
{
    // One place more than the cubic input. A curve's three points normally shrink to two, but a
    // curve split into halves grows to four, as in the five-point bend below that comes back as
    // six points.
    const int room = fresh.count() + 1;
    out.types.assign(size_t(room), 0);
    out.x.assign(size_t(room), 0);
    out.y.assign(size_t(room), 0);
    int nn = fresh.count(), qn = qq.count(), cn = be.count(), count = 0;
    const int status = backtoqq(&nn, fresh.types.data(), fresh.x.data(), fresh.y.data(), &qn,
                                qq.types.data(), qq.x.data(), qq.y.data(), &cn, be.types.data(),
                                be.x.data(), be.y.data(), &count, out.types.data(), out.x.data(),
                                out.y.data(), &room);
    out.types.resize(size_t(count));
    out.x.resize(size_t(count));
    out.y.resize(size_t(count));
    return status;
}

TEST(QqBackConversion, SmallKernels)
{
    Points p;
    p.add(12, 1, 1).add(13, 2, 2).add(14, 3, 3).add(14, 4, 4).add(13, 5, 5);
    // Both indices count from 1 and are inclusive. The positions turn round but the start type
    // stays in front: (5, 5) becomes the 12 and the old start a 13.
    const int first = 1, last = 5;
    reversecontour(&first, &last, p.types.data(), p.x.data(), p.y.data());
    EXPECT_EQ(p.text(), Points().add(12, 5, 5).add(14, 4, 4).add(14, 3, 3).add(13, 2, 2).add(13, 1, 1).text());

    int count = 7;
    // A negative number of points gives 101 and leaves the output count at its old 7.
    EXPECT_EQ(copypoints(-1, p.types.data(), p.x.data(), p.y.data(), &count, p.types.data(), p.x.data(), p.y.data()), 101);
    EXPECT_EQ(count, 7);

    struct Quad {
        float x0, y0, cx, cy, x1, y1, e1x, e1y, e2x, e2y;
    };
    // Normally each cubic control lies two thirds of the way from an end to the quadratic's
    // control: (30, 90) gives (20, 60) and (50, 60). With the control on the chord or on an end,
    // both go to the middle of the chord; the plain rule would give (20, 0) and (50, 0) for the
    // first entry.
    const Quad quads[] = {
        {0, 0, 30, 0, 90, 0, 45, 0, 45, 0},   // on the chord: both at the middle
        {0, 0, 0, 0, 90, 30, 45, 15, 45, 15}, // control on an end
        {0, 0, 30, 90, 90, 0, 20, 60, 50, 60},
    };
    for (const Quad &q : quads) {
        float a, b, c, d;
        quadtocubic(&q.x0, &q.y0, &q.cx, &q.cy, &q.x1, &q.y1, &a, &b, &c, &d);
        EXPECT_NEAR(a, q.e1x, 1e-4);
        EXPECT_NEAR(b, q.e1y, 1e-4);
        EXPECT_NEAR(c, q.e2x, 1e-4);
        EXPECT_NEAR(d, q.e2y, 1e-4);
    }
}

// A last point of type 14 at the place of the 12 means that the contour starts off the curve. In
// the second case this control (0, 0) bends the closing curve from (0, 90) to (90, 0), which gives
// the cubic controls (0, 30) and (30, 0).
TEST(QqBackConversion, QuadraticToCubicPoints)
{
    struct Case {
        const char *name;
        Points qq;
        Points be;
    };
    const Case cases[] = {
        {"a curve between two on-curve points", Points().add(12, 0, 0).add(14, 30, 90).add(13, 90, 0),
         Points().add(12, 0, 0).add(14, 20, 60).add(14, 50, 60).add(13, 90, 0)},
        {"a contour starting off the curve starts at its first on-curve point",
         Points().add(12, 0, 0).add(13, 90, 0).add(14, 90, 90).add(13, 0, 90).add(14, 0, 0),
         Points().add(12, 90, 0).add(14, 90, 60).add(14, 60, 90).add(13, 0, 90).add(14, 0, 30).add(14, 30, 0).add(13, 90, 0)},
        {"a control ending an open contour curves to its start", Points().add(12, 0, 0).add(13, 90, 0).add(14, 90, 90),
         Points().add(12, 0, 0).add(13, 90, 0).add(14, 90, 60).add(14, 60, 60).add(13, 0, 0)},
    };
    for (const Case &c : cases) {
        Points be;
        EXPECT_EQ(toBe(c.qq, be), 0) << c.name;
        Points want = c.be;
        ASSERT_EQ(be.count(), want.count()) << c.name << ": " << be.text();
        for (int i = 0; i < be.count(); ++i) {
            EXPECT_EQ(be.types[size_t(i)], want.types[size_t(i)]) << c.name << " " << i;
            EXPECT_NEAR(be.x[size_t(i)], want.x[size_t(i)], 1e-3) << c.name << " " << i;
            EXPECT_NEAR(be.y[size_t(i)], want.y[size_t(i)], 1e-3) << c.name << " " << i;
        }
    }
    Points be;
    // Four points into room for three: the status is 17 and the three that fitted are kept.
    EXPECT_EQ(toBe(cases[0].qq, be, 3), 17);
    EXPECT_EQ(be.count(), 3);
}

TEST(QqBackConversion, ChangedCurvesGetTheirControlWhereTheTangentsMeet)
{
    const Points qq = Points().add(12, 0, 0).add(14, 50, 100).add(13, 100, 0).add(13, 0, 0);
    Points be;
    ASSERT_EQ(toBe(qq, be), 0);
    struct Case {
        const char *name;
        Points fresh;
        Points want;
    };
    // The new curve leaves along x = 0 and arrives along y = 100, so its control is (0, 100). The
    // parallel bend has no such meeting point. It is cut at its middle, y = (3 * 50 + 3 * 50) / 8
    // = 37.5, where the tangent is level and meets the two upright ones at (0, 37.5) and (100,
    // 37.5).
    const Case cases[] = {
        {"unchanged", be, qq},
        {"reversed: the same control", Points().add(12, 0, 0).add(13, 100, 0).add(14, be.x[2], be.y[2]).add(14, be.x[1], be.y[1]).add(13, 0, 0),
         Points().add(12, 0, 0).add(13, 100, 0).add(14, 50, 100).add(13, 0, 0)},
        {"a new curve", Points().add(12, 0, 0).add(14, 0, 50).add(14, 50, 100).add(13, 100, 100).add(13, 0, 0),
         Points().add(12, 0, 0).add(14, 0, 100).add(13, 100, 100).add(13, 0, 0)},
        // One quadratic at the middle of the ends would be a straight line.
        {"a new bend with parallel tangents, in two halves",
         Points().add(12, 0, 0).add(14, 0, 50).add(14, 100, 50).add(13, 100, 0).add(13, 0, 0),
         Points().add(12, 0, 0).add(14, 0, 37.5f).add(13, 50, 37.5f).add(14, 100, 37.5f).add(13, 100, 0).add(13, 0, 0)},
        {"a closing end within a unit closes exactly", Points().add(12, 0, 0).add(13, 100, 0).add(13, 0.5f, 0.5f),
         Points().add(12, 0, 0).add(13, 100, 0).add(13, 0, 0)},
    };
    for (const Case &c : cases) {
        Points out;
        EXPECT_EQ(backToQq(c.fresh, qq, be, out), 0) << c.name;
        EXPECT_EQ(out.text(), c.want.text()) << c.name;
    }
    // A contour starting off the curve comes back from its first on-curve
    // point, closed there.
    const Points off = Points().add(12, 0, 0).add(13, 100, 0).add(14, 100, 100).add(13, 0, 100).add(14, 0, 0);
    Points offBe, offBack;
    ASSERT_EQ(toBe(off, offBe), 0);
    EXPECT_EQ(backToQq(offBe, off, offBe, offBack), 0);
    EXPECT_EQ(offBack.text(),
              Points().add(12, 100, 0).add(14, 100, 100).add(13, 0, 100).add(14, 0, 0).add(13, 100, 0).text());

    Points out;
    // The same cubic points serve as new outline and as reference, so nn is passed for both
    // counts. A room of -1 or 2 gives 17, the latter with two points written, and a negative
    // number of points gives 101.
    const int room = 2, bad = -1;
    int count = 0, nn = be.count(), qn = qq.count();
    EXPECT_EQ(backtoqq(&nn, be.types.data(), be.x.data(), be.y.data(), &qn, qq.types.data(), qq.x.data(), qq.y.data(),
                       &nn, be.types.data(), be.x.data(), be.y.data(), &count, out.types.data(), out.x.data(),
                       out.y.data(), &bad), 17);
    out.add(0, 0, 0).add(0, 0, 0);
    EXPECT_EQ(backtoqq(&nn, be.types.data(), be.x.data(), be.y.data(), &qn, qq.types.data(), qq.x.data(), qq.y.data(),
                       &nn, be.types.data(), be.x.data(), be.y.data(), &count, out.types.data(), out.x.data(),
                       out.y.data(), &room), 17);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(backtoqq(&bad, be.types.data(), be.x.data(), be.y.data(), &qn, qq.types.data(), qq.x.data(),
                       qq.y.data(), &nn, be.types.data(), be.x.data(), be.y.data(), &count, out.types.data(),
                       out.x.data(), out.y.data(), &room), 101);
}

// Every glyph of a TrueType font: the cubic form of its quadratic points
// comes back unchanged, and the QQ points it gives convert to the same
// cubic points again; contours that start on the curve come back as they
// were, also when every contour is run backwards. Every fourth glyph unless
// whole fonts are asked for (glyphs starting off the curve among them).
TEST(QqBackConversion, EveryGlyphComesBack)
{
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face), 0);
    const int step = kyvSampleStep(1, 4);
    int offStarts = 0, glyphs = 0;
    for (FT_UInt g = 0; g < FT_UInt(face->num_glyphs); g += FT_UInt(step)) {
        Record rec = newRecord();
        if (!ftFillRecord(face, g, rec.get()) || rec->pointCount == 0)
            continue;
        ++glyphs;
        int n = rec->pointCount, capacity = rec->pointCapacity;
        // The way back writes out every on-curve point, so the implied ones have to be present
        // before the two can match.
        ASSERT_EQ(ttInsertImpliedPoints(&n, rec->types, rec->x, rec->y, &capacity), 0);
        Points qq;
        bool offStart = false;
        for (int i = 0; i < n; ++i) {
            qq.add(rec->types[i], rec->x[i], rec->y[i]);
            // A control followed by a new start, or by nothing, ends its contour, the mark of a
            // start off the curve. Such a glyph comes back with another starting point, so only
            // its cubic form is compared.
            offStart = offStart || (rec->types[i] == 14 && (i + 1 == n || rec->types[i + 1] == 12));
        }
        offStarts += offStart;
        Points be, out, again;
        ASSERT_EQ(toBe(qq, be), 0);
        ASSERT_EQ(backToQq(be, qq, be, out), 0) << g;
        ASSERT_EQ(toBe(out, again), 0);
        ASSERT_EQ(again.text(), be.text()) << "glyph " << g;
        if (!offStart)
            ASSERT_EQ(out.text(), qq.text()) << "glyph " << g;
        Points backwards = be, want = out;
        for (int s = 0; s < be.count();) {
            int e = s + 1;
            while (e < be.count() && be.types[size_t(e)] != 12)
                ++e;
            // Counted from 0, e is one past the contour, which is its last point counted from 1,
            // as reversecontour expects.
            const int first = s + 1, last = e;
            reversecontour(&first, &last, backwards.types.data(), backwards.x.data(), backwards.y.data());
            s = e;
        }
        Points reversedOut;
        ASSERT_EQ(backToQq(backwards, qq, be, reversedOut), 0);
        // The reversed outline has its points in the other order, so just their number is
        // compared.
        ASSERT_EQ(reversedOut.count(), out.count()) << "glyph " << g;
    }
    // With every fourth glyph this asks for more than 750. The next check makes sure that the case
    // of an off-curve start did occur.
    EXPECT_GT(glyphs, 3000 / step);
    EXPECT_GT(offStarts, 0);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

} // namespace
