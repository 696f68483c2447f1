// Channelizing the glyphs of a real CFF font (cubic BE records) at a
// tolerance of 10 units: no coordinate moves farther than the tolerance,
// and a glyph that shapely finds valid before stays valid after.
#include "channelizedriver.h"

#include "ftglyphs.h"
#include "glyphrecords.h"
#include "kyvcorrfixtures.h"
#include "realfonts.h"
#include "rwbcontours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// The contours of BE points flattened into polygons: a cubic in 8 steps.
void flatten(std::ostringstream &out, const RwbCharacter *r)
{
    // Type 12 opens a contour and two 14s in a row are the controls of a cubic; a point of another
    // type ends a straight piece.
    const int n = rwb_get_point_count(r);
    for (int i = 0; i < n;) {
        // Skips points ahead of the first 12 only, since the inner loop leaves j on a 12 or at n.
        if (r->types[i] != 12) {
            ++i;
            continue;
        }
        out << "C\n";
        double px = r->x[i], py = r->y[i];
        out << px << ' ' << py << '\n';
        int j = i + 1;
        for (; j < n && r->types[j] != 12;) {
            // The test on j + 2 keeps the cubic's end point inside the record; a 14 without a
            // partner falls through and is written as a plain vertex.
            if (r->types[j] == 14 && j + 2 < n && r->types[j + 1] == 14) {
                const double x1 = r->x[j], y1 = r->y[j], x2 = r->x[j + 1], y2 = r->y[j + 1];
                const double x3 = r->x[j + 2], y3 = r->y[j + 2];
                // Starts at 1 because the start point is already written. At s = 4 the weights are
                // 1/8, 3/8, 3/8, 1/8; at s = 8, u is 0 and the end point comes out exactly.
                for (int s = 1; s <= 8; ++s) {
                    const double t = s / 8.0, u = 1 - t;
                    out << u * u * u * px + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3 << ' '
                        << u * u * u * py + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3 << '\n';
                }
                px = x3;
                py = y3;
                j += 3;
            } else {
                px = r->x[j];
                py = r->y[j];
                out << px << ' ' << py << '\n';
                ++j;
            }
        }
        i = j;
    }
}

// Reads "G gid", then "B" (before) or "A" (after) and its contours ("C",
// then "x y" lines); prints the glyphs valid before and not after, then a
// line "checked <glyphs> valid <valid before>".
const char *const kValidity = R"(
import sys
from shapely.geometry import Polygon, LinearRing
glyphs = {}
cur = None
for line in sys.stdin:
    w = line.split()
    if not w:
        continue
    if w[0] == 'G':
        gid = int(w[1]); glyphs[gid] = {'B': [], 'A': []}
    elif w[0] in ('B', 'A'):
        side = glyphs[gid][w[0]]
    elif w[0] == 'C':
        cur = []; side.append(cur)
    else:
        cur.append((float(w[0]), float(w[1])))
def valid(rings):
    rs = [r for r in rings if len(r) >= 4]
    if any(not Polygon(r).is_valid for r in rs):
        return False
    lr = [LinearRing(r) for r in rs]
    for a in range(len(lr)):
        for b in range(a + 1, len(lr)):
            if lr[a].crosses(lr[b]):
                return False
    return True
good = 0
for gid, g in sorted(glyphs.items()):
    if valid(g['B']):
        good += 1
        if not valid(g['A']):
            print('broken', gid)
print('checked', len(glyphs), 'valid', good)
)";

// Each glyph is flattened before and after its points are rewritten in place, into one text that
// the script judges in a single run after the loop.
TEST(ChannelizeFonts, FreeSerifAtTolerance10)
{
    // Every 10th glyph keeps the sanitized run short; the environment's
    // step, 1 for every glyph, runs the whole font.
    const char *env = std::getenv("KYV_CHANNELIZE_FONT_STEP");
    // An unset, non-numeric, zero or negative value falls back to 10.
    const int step = env && std::atoi(env) > 0 ? std::atoi(env) : 10;
    std::ostringstream text;
    // The default six digits would round 12345.678 to 12345.7 and could alter which rings cross.
    text.precision(12);
    int glyphs = 0, moved = 0;
    double farthest = 0, farthestBoth = 0;
    const bool opened = forEachGlyphOutline(kFreeSerif, 1 << 30, [&](int gid, FT_Outline &o) {
        if (gid % step != 0 || o.n_contours == 0)
            return;
        Record r = glyphRecord(o, true, 1000);
        if (!r)
            return;
        const int n = rwb_get_point_count(r.get());
        // Two contours give 32 entries; cap passes that size on.
        std::vector<int16_t> table(size_t(6 * o.n_contours + 20), 0);
        const int cap = int(table.size());
        int st = 0;
        fkhzr_(r->types, r->x, r->y, &n, table.data(), &cap, &st);
        // A failed ASSERT in here leaves the lambda, not the test.
        ASSERT_EQ(st, 0) << gid;
        // Copies, because the call below overwrites the record's own arrays.
        const std::vector<float> x0(r->x, r->x + n), y0(r->y, r->y + n);
        const std::vector<int16_t> t0(r->types, r->types + n);
        text << "G " << gid << "\nB\n";
        flatten(text, r.get());
        const float tol = 10, angle = 0;
        int count = n;
        ASSERT_EQ(pivra_channelize(RWB_FORMAT_BE, rwb_get_header(r.get()), table.data(), &count,
                                   r->types, r->x, r->y, n, &tol, &angle, nullptr),
                  0)
            << gid;
        // The comparison below pairs points by index, so it needs an unchanged count.
        ASSERT_EQ(count, n);
        bool changed = false;
        for (int i = 0; i < n; ++i) {
            const double dx = std::fabs(r->x[i] - x0[size_t(i)]), dy = std::fabs(r->y[i] - y0[size_t(i)]);
            // The limit holds per axis: a move of (10, 10) passes although it is 14.14 long, which
            // is why farthestBoth is only printed.
            EXPECT_LE(dx, 10.0) << "glyph " << gid << " point " << i;
            EXPECT_LE(dy, 10.0) << "glyph " << gid << " point " << i;
            farthest = std::max({farthest, dx, dy});
            farthestBoth = std::max(farthestBoth, std::hypot(dx, dy));
            changed = changed || dx != 0 || dy != 0;
        }
        EXPECT_EQ(std::vector<int16_t>(r->types, r->types + n), t0) << "marks removed, glyph " << gid;
        text << "A\n";
        flatten(text, r.get());
        ++glyphs;
        moved += changed;
    });
    ASSERT_TRUE(opened);
    // Scales with the step: more than 400 glyphs at step 10, more than 4000 at step 1.
    EXPECT_GT(glyphs, 4000 / step);
    EXPECT_GT(moved, glyphs / 4) << "glyphs with points lined up";
    const std::string out = corrOracle(kValidity, text.str());
    // Without this, an empty answer would pass the search for "broken" below.
    ASSERT_FALSE(out.empty()) << "python3-shapely did not answer";
    EXPECT_EQ(out.find("broken"), std::string::npos) << out;
    std::printf("channelized %d glyphs, %d changed; farthest move %.3f per coordinate, %.3f in all; %s",
                glyphs, moved, farthest, farthestBoth, out.c_str());
}

} // namespace
