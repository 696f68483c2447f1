// The short segment that closes a thin stroke whose sides are not both axis
// lines gives the stroke's width; a notch, a steep or short side and a
// segment out of the length band give none, nor an apex's flat tip.
#include "stemengine.h"
#include "stemfixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct Found {
    int kind;
    double lo, hi;
    bool operator==(const Found &o) const { return kind == o.kind && lo == o.lo && hi == o.hi; }
};

// The straight stems of one outline (counter-clockwise, word 0) in mode 0
// that are narrower than 700 units (a stroke end is at most 675 of 15000).
std::vector<Found> narrowStems(const std::vector<std::pair<float, float>> &corners, int16_t mode = 0)
{
    StemOutline o;
    o.polygon(corners, 0);
    StemRecords r(o.n());
    setUp(r, o);
    const float zones[4] = {};
    EXPECT_EQ(stemengine(&mode, &r.points, &r.w2, &r.w1, &r.w3, &r.list, &r.params, &r.scratch, zones), 0);
    std::vector<Found> out;
    for (int s = 0; s < r.list.stemCount; ++s) {
        const int k = r.list.kind[s];
        if ((k == 1 || k == 2) && r.list.width[s] > 0 && r.list.width[s] < 700)
            out.push_back({k, k == 1 ? r.list.c[1][s] : r.list.c[0][s], k == 1 ? r.list.c[5][s] : r.list.c[4][s]});
    }
    return out;
}

} // namespace

TEST(StemStrokeEnds, ShortClosingSegments)
{
    struct Case {
        const char *name;
        std::vector<std::pair<float, float>> corners;
        std::vector<Found> want;
    } cases[] = {
        // A stroke tapering upwards: its top is 300 wide, one side slanted.
        {"tapered top", {{0, 0}, {1000, 0}, {300, 3000}, {0, 3000}}, {{2, 0, 300}}},
        // The same turned a quarter: the end is a vertical segment.
        {"tapered end", {{3000, 0}, {3000, 1000}, {0, 300}, {0, 0}}, {{1, 0, 300}}},
        // Both sides vertical lines: left to the edge pairing (which takes
        // no box whose sight lines run along its own ends).
        {"both sides axis lines", {{0, 0}, {300, 0}, {300, 3000}, {0, 3000}}, {}},
        // The bottom of a slot: its sides run into white.
        {"notch",
         {{0, 0}, {3000, 0}, {3000, 3000}, {1800, 3000}, {1600, 1000}, {1300, 1000}, {1300, 3000}, {0, 3000}},
         {}},
        // The foot of a V: each side 23 degrees off, 47 apart.
        {"apex",
         {{1300, 0}, {1600, 0}, {2900, 3000}, {2000, 3000}, {1450, 1200}, {900, 3000}, {0, 3000}},
         {}},
        // A side 36 degrees off the segment's normal.
        {"steep side", {{0, 0}, {2500, 0}, {300, 3000}, {0, 3000}}, {}},
        // 150 units, under the 180 of the band.
        {"too short", {{0, 0}, {1000, 0}, {150, 3000}, {0, 3000}}, {}},
        // A side that turns away 200 units from a 300-unit segment.
        {"short side", {{0, 0}, {1200, 0}, {1200, 2800}, {320, 2800}, {300, 3000}, {0, 3000}}, {}},
    };
    for (const Case &c : cases) {
        const std::vector<Found> got = narrowStems(c.corners);
        EXPECT_EQ(got.size(), c.want.size()) << c.name;
        for (size_t k = 0; k < got.size() && k < c.want.size(); ++k)
            EXPECT_TRUE(got[k] == c.want[k]) << c.name << ": kind " << got[k].kind << " " << got[k].lo << " to "
                                             << got[k].hi;
    }
}

TEST(StemStrokeEnds, LeftOutOfStemAdjustRuns)
{
    // The adjustment moves no stroke end, so a stem-adjust run (with or
    // without scale factors) does not list one; a plain run of any curve
    // pass does, as does the diagonal adjustment's run, which moves nothing
    // but diagonals.
    const std::vector<std::pair<float, float>> tapered = {{0, 0}, {1000, 0}, {300, 3000}, {0, 3000}};
    const struct {
        int16_t mode;
        size_t found;
    } runs[] = {{0, 1}, {1, 1}, {-40, 1}, {-1, 0}, {-3, 0}, {-10, 0}, {-20, 0}, {-30, 0}, {9980, 0}};
    for (const auto &run : runs)
        EXPECT_EQ(narrowStems(tapered, run.mode).size(), run.found) << run.mode;
}
