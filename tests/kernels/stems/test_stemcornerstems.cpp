// Stems at flat corners: a curve or a line a few degrees off the axis sets
// out from a corner that is the outline's furthest point across it, and an
// axis line, a curve extreme or another flat corner faces it across ink.
#include "stemengine.h"
#include "stemfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// A contour as lines and cubic segments; a cubic becomes its points at the
// thirds of its parameter, as the set-up's conversion gives them.
struct Piece {
    bool cubic;
    float x1, y1, x2, y2, x3, y3; // a line's end in x1, y1
    int16_t endType;              // 13 a corner, 14 a smooth curve point
};

Piece line(float x, float y) { return {false, x, y, 0, 0, 0, 0, 13}; }
Piece curve(float x1, float y1, float x2, float y2, float x3, float y3, int16_t end = 13)
{
    return {true, x1, y1, x2, y2, x3, y3, end};
}

void contour(StemOutline &o, float x, float y, const std::vector<Piece> &pieces, int word)
{
    o.add(12, x, y);
    const size_t start = o.types.size() - 1;
    for (const Piece &p : pieces) {
        if (p.cubic) {
            for (float t : {1 / 3.0f, 2 / 3.0f}) {
                const float u = 1 - t;
                o.add(14, u * u * u * x + 3 * u * u * t * p.x1 + 3 * u * t * t * p.x2 + t * t * t * p.x3,
                      u * u * u * y + 3 * u * u * t * p.y1 + 3 * u * t * t * p.y2 + t * t * t * p.y3);
            }
            x = p.x3;
            y = p.y3;
        } else {
            x = p.x1;
            y = p.y1;
        }
        o.add(p.endType, x, y);
    }
    o.add(13, o.x[start], o.y[start]);
    o.first.push_back(word);
    o.second.push_back(0);
}

// (kind, low, high) of every straight stem of a run of mode `mode`. The
// autohinters take a stem's first point of each side (P1, P3) as the points
// it joins, so those must lie at the stem's low and high; a stem whose do not
// is listed with kind -1.
std::set<std::tuple<int, double, double>> straightStems(const StemOutline &o, int16_t mode)
{
    StemRecords r(o.n());
    setUp(r, o);
    const float zones[4] = {};
    EXPECT_EQ(stemengine(&mode, &r.points, &r.w2, &r.w1, &r.w3, &r.list, &r.params, &r.scratch, zones) & 0xFFFF, 0);
    std::set<std::tuple<int, double, double>> out;
    for (int s = 0; s < r.list.stemCount; ++s) {
        const int k = r.list.kind[s];
        if ((k == 1 || k == 2) && r.list.width[s] != 0) {
            const double lo = k == 1 ? r.list.c[1][s] : r.list.c[0][s], hi = k == 1 ? r.list.c[5][s] : r.list.c[4][s];
            const std::vector<float> &v = k == 1 ? o.y : o.x;
            const bool onSides = std::fabs(v[size_t(r.list.p[0][s])] - lo) <= 0.5
                && std::fabs(v[size_t(r.list.p[2][s])] - hi) <= 0.5;
            out.insert({onSides ? k : -1, lo, hi});
        }
    }
    return out;
}

// A square of 3000 with two counters, as the bowls of a B: the lower one's
// top is `lower` (from its top left corner at (500, 1300)), the upper one's
// bottom runs from (500, upperLeft) to (2500, upperRight).
StemOutline bowls(const std::vector<Piece> &lower, float upperLeft, float upperRight, bool turned = false,
                  bool upperBackwards = false)
{
    StemOutline o;
    contour(o, 0, 0, {line(3000, 0), line(3000, 3000), line(0, 3000)}, 0);
    contour(o, 500, 500, lower, 1);
    if (upperBackwards)
        contour(o, 500, upperLeft, {line(500, 2500), line(2500, 2500), line(2500, upperRight)}, 1);
    else
        contour(o, 500, upperLeft, {line(2500, upperRight), line(2500, 2500), line(500, 2500)}, 1);
    if (turned)
        std::swap(o.x, o.y);
    return o;
}

} // namespace

TEST(StemCornerStems, FlatCornersAcrossInk)
{
    const std::vector<Piece> flatCurve = {line(500, 1300), curve(1500, 1300, 2500, 1200, 2500, 500)};
    // An arc whose top (1500, 2300) is a curve extreme over a flat corner.
    StemOutline arched;
    contour(arched, 0, 0,
            {line(3000, 0), line(3000, 1800), curve(3000, 2100, 2300, 2300, 1500, 2300, 14),
             curve(700, 2300, 0, 2100, 0, 1800)},
            0);
    contour(arched, 1400, 500, {line(1400, 1300), curve(2000, 1300, 2500, 1200, 2500, 500)}, 1);
    // The same arc drawn the other way round.
    StemOutline archedBackwards;
    contour(archedBackwards, 0, 0,
            {line(0, 1800), curve(0, 2100, 700, 2300, 1500, 2300, 14), curve(2300, 2300, 3000, 2100, 3000, 1800),
             line(3000, 0)},
            0);
    contour(archedBackwards, 1400, 500, {line(1400, 1300), curve(2000, 1300, 2500, 1200, 2500, 500)}, 1);

    struct Case {
        const char *name;
        StemOutline outline;
        int16_t mode;
        std::tuple<int, double, double> want; // kind 0: none
    } cases[] = {
        // A curve sets out along x from the corner: the bar between the bowls.
        {"curve along x", bowls(flatCurve, 1900, 1900), 0, {1, 1300, 1900}},
        {"curve along y", bowls(flatCurve, 1900, 1900, true), 0, {2, 1300, 1900}},
        // A line 2 degrees off, the next corner not furthest across.
        {"line 2 degrees off", bowls({line(500, 1300), line(2500, 1230)}, 1900, 1900), 0, {1, 1300, 1900}},
        {"curve extreme across", arched, 0, {1, 1300, 2300}},
        // The extreme at the far end of the segment that crosses the stem.
        {"curve extreme across, drawn backwards", archedBackwards, 0, {1, 1300, 2300}},
        // Another flat corner across: the upper bowl's bottom a line 2
        // degrees off, furthest down at its left.
        {"flat corner across", bowls(flatCurve, 1900, 1970), 0, {1, 1300, 1900}},
        {"flat corner across, drawn backwards", bowls(flatCurve, 1900, 1970, false, true), 0, {1, 1300, 1900}},
        {"line 6 degrees off", bowls({line(500, 1300), line(2500, 1090)}, 1900, 1900), 0, {}},
        // The corner's other side only 6 degrees steep.
        {"shallow corner",
         bowls({line(500, 1200), line(1500, 1300), curve(2000, 1300, 2500, 1200, 2500, 500)}, 1900, 1900), 0, {}},
        // Across the ink a line 11 degrees off, no stem side.
        {"slanted across", bowls(flatCurve, 1900, 2300), 0, {}},
        {"narrower than 100", bowls(flatCurve, 1380, 1380), 0, {}},
        // No stem-adjust run moves such a stem, so none lists it.
        {"stem-adjust run", bowls(flatCurve, 1900, 1900), -1, {}},
    };
    for (const Case &c : cases) {
        const auto found = straightStems(c.outline, c.mode);
        const int kind = std::get<0>(c.want);
        if (kind)
            EXPECT_TRUE(found.count(c.want)) << c.name;
        // Nothing else sets out from the corner's 1300.
        for (const auto &[k, lo, hi] : found)
            if (lo == 1300 || hi == 1300)
                EXPECT_TRUE(kind && std::make_tuple(k, lo, hi) == c.want)
                    << c.name << ": kind " << k << " " << lo << " to " << hi;
    }
}
