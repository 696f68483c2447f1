// Serifs at the alignment zones on small slab-serif outlines in a body of
// 15000 units (zone tolerance 340, zone depth 1700, serif lengths 1050 +-
// 950), and the zone search they use.
#include "stemfixture.h"
#include "stemgeometry.h"
#include "stemmarking.h"
#include "stemserifs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Zone {
    double height;
    int16_t kind; // 1 top, 2 bottom
};

struct Found {
    int serifs = 0;
    std::vector<uint32_t> flags;
    std::vector<int> partner;
};

// An inverted T traced clockwise (y up): a slab 400 high on y = 0 reaching
// out by reach on both sides of a stem from x = 1000 to 2000 and up to
// y = 5000, whose edges lean by lean degrees. flip mirrors it in y (and
// traces it in the opposite order, so that it stays clockwise); reverse
// traces it counter-clockwise.
StemOutline slab(double reach, double lean = 0, bool flip = false, bool reverse = false)
{
    const double top = 4600 * std::tan(lean * M_PI / 180);
    std::vector<std::pair<float, float>> pts = {
        {float(1000 + top), 5000}, {float(2000 - top), 5000}, {2000, 400},  {float(2000 + reach), 400},
        {float(2000 + reach), 0},  {float(1000 - reach), 0},  {float(1000 - reach), 400}, {1000, 400},
    };
    if (flip) {
        for (auto &p : pts)
            p.second = -p.second;
        std::reverse(pts.begin() + 1, pts.end());
    }
    if (reverse)
        std::reverse(pts.begin() + 1, pts.end());
    StemOutline o;
    o.polygon(pts);
    return o;
}

Found serifs(const StemOutline &o, const std::vector<Zone> &zones, int runs = 1)
{
    StemRecords r(o.n());
    EXPECT_EQ(r.status, 0);
    setUp(r, o);
    std::vector<double> heights;
    std::vector<int16_t> kinds;
    for (const Zone &z : zones) {
        heights.push_back(z.height);
        heights.push_back(z.height);
        kinds.push_back(z.kind);
    }
    r.params.zoneCount = r.params.zoneCapacity = int(zones.size());
    r.params.zones = heights.data();
    r.params.zoneKinds = kinds.data();
    r.params.bands[6][0] = 1050;
    r.params.bands[6][1] = 950;
    StemSegmentCounts counts{};
    EXPECT_EQ(stemextremes(&r.points, &r.params, &counts), 0);
    EXPECT_EQ(stemsegclass(&r.points, &r.params, &counts), 0);
    Found f;
    for (int k = 0; k < runs; ++k) {
        StemWidthList widths{};
        EXPECT_EQ(stemserifs(&r.points, &r.params, &widths, &counts), 0);
        EXPECT_EQ(counts.serifs, counts.serifs2);
        f.serifs = counts.serifs;
    }
    for (int i = 0; i < o.n(); ++i) {
        f.flags.push_back(uint32_t(r.points.points.flags[i]));
        f.partner.push_back(r.points.points.partner[i]);
    }
    r.params.zones = nullptr;
    r.params.zoneKinds = nullptr;
    return f;
}

} // namespace

TEST(StemSerifs, ZoneSearch)
{
    const double heights[] = {0, 0, 10, 10, -10, -10, 300, 300};
    const int16_t kinds[] = {2, 2, 2, 1};
    StemParams q{};
    q.zoneCount = 4;
    q.zones = const_cast<double *>(heights);
    q.zoneKinds = const_cast<int16_t *>(kinds);
    struct Case {
        double y, tolerance;
        int mask, zone;
    } cases[] = {
        {0, 340, 2, 0},     {5, 340, 2, 1},    {-5, 340, 2, 2},  {5, 340, 1, 3},   {5, 340, 3, 1},
        {350, 340, 2, 1},   {350.5, 340, 2, -1}, {640, 340, 1, 3}, {640.5, 340, 1, -1}, {0, 340, 4, -1},
        {0, -5, 3, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(stemzone_find(c.y, &q, c.tolerance, c.mask), c.zone) << c.y << " mask " << c.mask;
    EXPECT_EQ(stemzone_near(3, 640, &q, 340), 1);
    EXPECT_EQ(stemzone_near(3, 640.5, &q, 340), 0);
    EXPECT_EQ(stemzone_code(0), 65535);
    EXPECT_EQ(stemzone_code(3), 65532);
}

TEST(StemSerifs, SlabSerifsAtTheirZones)
{
    // The underside 4 -> 5 of the slab starts both walks: the right serif
    // has tip 4 and stem point 2, the left one tip 5 and stem point 7.
    struct Case {
        const char *what;
        double reach, lean;
        bool flip, reverse;
        std::vector<Zone> zones;
        int serifs;
    } cases[] = {
        {"300-unit serifs on a bottom zone", 300, 0, false, false, {{0, 2}}, 2},
        {"2500-unit serifs are too long", 2500, 0, false, false, {{0, 2}}, 0},
        {"stem edges leaning 0.9 degrees", 300, 0.9, false, false, {{0, 2}}, 2},
        {"stem edges leaning 1.1 degrees", 300, 1.1, false, false, {{0, 2}}, 0},
        {"a zone just closer than the tolerance", 300, 0, false, false, {{-339, 2}}, 2},
        {"a zone exactly the tolerance away", 300, 0, false, false, {{-340, 2}}, 0},
        {"a top zone below the contour's top", 300, 0, false, false, {{0, 1}}, 0},
        {"mirrored, on a top zone", 300, 0, true, false, {{0, 1}}, 2},
        {"mirrored, its lowest point far below a bottom zone", 300, 0, true, false, {{0, 2}}, 0},
        {"traced counter-clockwise", 300, 0, false, true, {{0, 2}}, 0},
        {"no zones", 300, 0, false, false, {}, 0},
    };
    for (const Case &c : cases) {
        const StemOutline o = slab(c.reach, c.lean, c.flip, c.reverse);
        const Found f = serifs(o, c.zones);
        EXPECT_EQ(f.serifs, c.serifs) << c.what;
        if (c.flip || !c.serifs) {
            for (size_t i = 0; !c.serifs && i < f.flags.size(); ++i)
                EXPECT_EQ(f.flags[i] & 0x103800, 0u) << c.what << ", point " << i;
            continue;
        }
        const int code = stemzone_code(0);
        EXPECT_EQ(f.flags[4] & 0x103800, 0x103000u) << c.what << ": tip on its zone and on the serif";
        EXPECT_EQ(f.flags[4] & 0xC0000000, 0x40000000u) << c.what << ": tip not above the stem point";
        EXPECT_EQ(f.partner[4], code) << c.what;
        EXPECT_EQ(f.flags[2] & 0x2800, 0x800u) << c.what << ": stem point";
        EXPECT_EQ(f.partner[2], 4) << c.what;
        EXPECT_EQ(f.flags[3] & 0x2000, 0x2000u) << c.what;
        EXPECT_EQ(f.flags[5] & 0x103800, 0x103000u) << c.what;
        EXPECT_EQ(f.flags[5] & 0xC0000000, 0x40000000u) << c.what;
        EXPECT_EQ(f.partner[5], code) << c.what;
        EXPECT_EQ(f.flags[7] & 0x2800, 0x800u) << c.what;
        EXPECT_EQ(f.partner[7], 5) << c.what;
        EXPECT_EQ(f.flags[6] & 0x2000, 0x2000u) << c.what;
        for (int i : {0, 1, 8})
            EXPECT_EQ(f.flags[size_t(i)] & 0x103800, 0u) << c.what << ", point " << i;
    }
}

TEST(StemSerifs, ASerifIsFoundOnce)
{
    // A second search meets the points marked by the first and finds
    // nothing new; the marks stay as they were.
    const StemOutline o = slab(300);
    const Found once = serifs(o, {{0, 2}});
    const Found twice = serifs(o, {{0, 2}}, 2);
    EXPECT_EQ(once.serifs, 2);
    EXPECT_EQ(twice.serifs, 0);
    EXPECT_EQ(twice.flags, once.flags);
    EXPECT_EQ(twice.partner, once.partner);
}

TEST(StemSerifs, BadOutlinesEndEveryWalk)
{
    // Contours of one or two points, every point on one line, and every
    // point already on a serif: no serif, and every walk ends.
    struct Case {
        const char *what;
        std::vector<std::pair<float, float>> corners;
        uint32_t preset;
    } cases[] = {
        {"one point", {{0, 0}}, 0},
        {"two points", {{0, 0}, {300, 0}}, 0},
        {"every point on the zone", {{0, 0}, {300, 0}, {600, 0}, {900, 0}}, 0},
        {"every point on one vertical", {{0, 0}, {0, 300}, {0, 600}}, 0},
        {"every point already on a serif", {{0, 0}, {300, 0}, {300, 300}, {0, 300}}, 0x2000},
    };
    for (const Case &c : cases) {
        StemOutline o;
        o.polygon(c.corners);
        StemRecords r(o.n());
        setUp(r, o);
        for (int i = 0; i < o.n(); ++i)
            r.points.points.flags[i] |= int32_t(c.preset);
        double heights[] = {0, 0, 300, 300};
        int16_t kinds[] = {2, 1};
        r.params.zoneCount = 2;
        r.params.zones = heights;
        r.params.zoneKinds = kinds;
        r.params.bands[6][0] = 1050;
        r.params.bands[6][1] = 950;
        StemSegmentCounts counts{};
        StemWidthList widths{};
        EXPECT_EQ(stemserifs(&r.points, &r.params, &widths, &counts), 0) << c.what;
        EXPECT_EQ(counts.serifs, 0) << c.what;
        r.params.zones = nullptr;
        r.params.zoneKinds = nullptr;
    }
}

TEST(StemSerifs, PeaksAtSlantedCorners)
{
    // Corner 1 of each triangle is the apex; the others end an axis segment
    // or join slants of the same sense. The contour's first word sets the
    // side bit (even: contour flags 2 and 4, odd: 1 and 4).
    struct Case {
        const char *what;
        std::vector<std::pair<float, float>> corners;
        int firstWord;
        double zone; // a top zone's height
        uint32_t apex; // peak, side and zone bits of the apex
        int xPeaks, yPeaks;
    } cases[] = {
        {"^ points up", {{0, 0}, {100, 300}, {200, 0}}, 0, 5000, 0x8000 | 0x80000000, 0, 1},
        {"^ with an odd first word", {{0, 0}, {100, 300}, {200, 0}}, 1, 5000, 0x8000 | 0x40000000, 0, 1},
        {"V points down", {{0, 300}, {100, 0}, {200, 300}}, 0, 5000, 0x8000 | 0x80000000, 0, 1},
        {"< points left", {{200, 300}, {0, 150}, {200, 0}}, 0, 5000, 0x4000 | 0x10000000, 1, 0},
        {"> points right", {{0, 0}, {200, 150}, {0, 300}}, 0, 5000, 0x4000 | 0x20000000, 1, 0},
        {"^ within 300 of a zone is tied to it", {{0, 0}, {100, 300}, {200, 0}}, 0, 600,
         0x8000 | 0x80000000 | 0x100000, 0, 1},
        {"^ just beyond 300 of a zone", {{0, 0}, {100, 300}, {200, 0}}, 0, 601, 0x8000 | 0x80000000, 0, 1},
        {"slants under 1 degree", {{0, 0}, {1000, 15}, {2000, 0}}, 0, 5000, 0, 0, 0},
    };
    for (const Case &c : cases) {
        StemOutline o;
        o.polygon(c.corners, c.firstWord);
        StemRecords r(o.n());
        setUp(r, o);
        double heights[] = {c.zone, c.zone};
        int16_t kinds[] = {1};
        r.params.zoneCount = 1;
        r.params.zones = heights;
        r.params.zoneKinds = kinds;
        StemSegmentCounts counts{};
        stemsegclass(&r.points, &r.params, &counts);
        EXPECT_EQ(stempeaks(&r.points, &r.params, &counts), 1) << c.what;
        EXPECT_EQ(uint32_t(r.points.points.flags[1]) & 0xF010C000, c.apex) << c.what;
        if (c.apex & 0x100000)
            EXPECT_EQ(r.points.points.partner[1], stemzone_code(0)) << c.what;
        EXPECT_EQ(counts.xPeaks, c.xPeaks) << c.what;
        EXPECT_EQ(counts.yPeaks, c.yPeaks) << c.what;
        r.params.zones = nullptr;
        r.params.zoneKinds = nullptr;
    }
}

TEST(StemSerifs, RandomOutlinesKeepTheirMarksPaired)
{
    // Random corner and curve points near two zones, now and then not
    // finite, and slabs of random reach and lean with shaken points: every
    // walk ends, and each serif counted has one tip and one stem point that
    // names it.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    int found = 0;
    for (int round = 0; round < 300; ++round) {
        StemOutline o;
        if (round % 2) {
            o = slab(50 + next(2600), next(20) / 10.0, next(2), next(4) == 0);
            for (size_t k = 1; k + 1 < o.x.size(); ++k)
                if (next(3) == 0)
                    o.x[k] += float(next(61)) - 30.f;
        }
        const int contours = round % 2 ? 0 : 1 + int(next(3));
        for (int c = 0; c < contours; ++c) {
            const int points = 1 + int(next(14));
            for (int k = 0; k <= points; ++k) {
                float x = float(next(4000)), y = float(next(8)) * 300.f - 300.f;
                if (next(50) == 0)
                    x = next(2) ? NAN : INFINITY;
                if (k == points) {
                    x = o.x[o.x.size() - size_t(points)];
                    y = o.y[o.y.size() - size_t(points)];
                }
                o.add(k == 0 ? 12 : next(4) == 0 ? 14 : 13, x, y);
            }
            o.first.push_back(int(next(2)));
            o.second.push_back(0);
        }
        StemRecords r(o.n());
        setUp(r, o);
        double heights[] = {0, 0, 0, 0};
        int16_t kinds[] = {2, 1};
        r.params.zoneCount = 2;
        r.params.zones = heights;
        r.params.zoneKinds = kinds;
        r.params.bands[6][0] = 1050;
        r.params.bands[6][1] = 950;
        StemSegmentCounts counts{};
        StemWidthList widths{};
        stemextremes(&r.points, &r.params, &counts);
        stemsegclass(&r.points, &r.params, &counts);
        ASSERT_EQ(stemserifs(&r.points, &r.params, &widths, &counts), 0);
        stempeaks(&r.points, &r.params, &counts);
        // Count tips and stem points away from the start points, which
        // repeat their contour's last point.
        std::vector<bool> start(size_t(o.n()), false);
        for (int c = 0; c < r.points.contourCount; ++c) {
            int first, last;
            contour_bounds(r.points.contourEnds, c, &first, &last);
            start[size_t(first)] = true;
        }
        int tips = 0, stems = 0;
        for (int i = 0; i < o.n(); ++i) {
            const uint32_t f = uint32_t(r.points.points.flags[i]);
            if (start[size_t(i)])
                continue;
            tips += (f & 0x1000) != 0;
            if (f & 0x800) {
                ++stems;
                const int s = r.points.points.partner[i];
                ASSERT_TRUE(s >= 0 && s < o.n()) << round;
                EXPECT_TRUE(r.points.points.flags[s] & 0x1000) << round;
            }
        }
        EXPECT_EQ(tips, counts.serifs) << round;
        EXPECT_EQ(stems, counts.serifs) << round;
        found += counts.serifs;
        r.params.zones = nullptr;
        r.params.zoneKinds = nullptr;
    }
    EXPECT_GT(found, 0) << "the rounds should meet some serifs";
}
