// Real CFF glyphs read by our reader into cubic outline records and turned
// into contour points for stem recognition: one point out for every point
// in, on-curve points where they were, and each pair of curve points on its
// cubic at a third and two thirds, the cubic evaluated by fontTools'
// bezierTools from fontTools' own reading of the charstring.
#include "cffbuild.h"
#include "cffoutline.h"
#include "cfffixtures.h"
#include "pythonrun.h"
#include "rwbcharacter.h"
#include "rwbpath.h"
#include "stemservices.h"
#include "wholefonts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char *const kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
const char *const kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Reads "gid x1 y1 x2 y2" lines (our curve points, cubic by cubic in
// charstring order) and checks them, of every step-th glyph (argv 5),
// against fontTools' cubics, each tidied
// first as the conversion tidies it: a handle within 1 unit of its end point
// lies on it, and a cubic on its chord whose handles are not strictly in
// order becomes straight with them at the chord's thirds.
const char *const kCheck = R"PY(
import sys, math
from fontTools.ttLib import TTFont
from fontTools.pens.basePen import AbstractPen
from fontTools.pens.transformPen import TransformPen
from fontTools.misc.bezierTools import splitCubicAtT
path, face, count, ours, step = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], int(sys.argv[5])
f = TTFont(path, fontNumber=face, lazy=True)
top = f['CFF '].cff.topDictIndex[0]
cs = top.CharStrings
class P(AbstractPen):
    def __init__(s): s.c = []; s.at = None
    def moveTo(s, p): s.at = p
    def lineTo(s, p): s.at = p
    def curveTo(s, a, b, p): s.c.append((s.at, a, b, p)); s.at = p
    def closePath(s): pass
    def endPath(s): pass
    def addComponent(s, g, t): cs[g].draw(TransformPen(s, t))
def tidy(p0, c1, c2, p3):
    if abs(c1[0] - p0[0]) <= 1 and abs(c1[1] - p0[1]) <= 1: c1 = p0
    if abs(p3[0] - c2[0]) <= 1 and abs(p3[1] - c2[1]) <= 1: c2 = p3
    cx, cy = p3[0] - p0[0], p3[1] - p0[1]
    if cx == 0 and cy == 0: return c1, c2
    d = lambda a, b: (a[0] - b[0], a[1] - b[1])
    cross = lambda v: cx * v[1] - cy * v[0]
    dot = lambda v: cx * v[0] + cy * v[1]
    if cross(d(c1, p0)) != 0 or cross(d(c2, p0)) != 0: return c1, c2
    if min(dot(d(c1, p0)), dot(d(c2, p0)), dot(d(c2, c1)), dot(d(p3, c1)), dot(d(p3, c2))) <= 0:
        c1 = (p0[0] + cx / 3, p0[1] + cy / 3); c2 = (p0[0] + 2 * cx / 3, p0[1] + 2 * cy / 3)
    return c1, c2
got = {}
for line in open(ours):
    v = line.split()
    got.setdefault(int(v[0]), []).append(tuple(map(float, v[1:])))
faults, pairs, worst = [], 0, 0.0
for gid, name in enumerate(top.charset[:count]):
    if gid % step:
        continue
    p = P(); cs[name].draw(p)
    mine = got.get(gid, [])
    if len(mine) != len(p.c):
        faults.append('glyph %d: %d cubics, fontTools %d' % (gid, len(mine), len(p.c))); continue
    for k, ((p0, c1, c2, p3), m) in enumerate(zip(p.c, mine)):
        c1, c2 = tidy(p0, c1, c2, p3)
        s = splitCubicAtT(p0, c1, c2, p3, 1 / 3, 2 / 3)
        e = max(math.hypot(s[0][3][0] - m[0], s[0][3][1] - m[1]), math.hypot(s[1][3][0] - m[2], s[1][3][1] - m[3]))
        worst = max(worst, e); pairs += 1
        if e > 1: faults.append('glyph %d cubic %d: %.3f units off' % (gid, k, e))
print('pairs %d worst %.4f' % (pairs, worst))
for x in faults[:5]: print(x)
)PY";

struct Record {
    RwbCharacter *r = rwb_new();
    ~Record() { rwb_delete(&r); }
};

// Converts every step-th of the first count glyphs (all for 0) of a 'CFF ' table, checks
// what needs no oracle, and writes our curve points for the oracle. The
// faults, at most a few.
std::vector<std::string> convertGlyphs(const Bytes &cff, int count, const std::string &pointsPath, int &glyphs,
                                       int step)
{
    std::vector<std::string> faults;
    CffBuildContext *c = nullptr;
    if (cffBuildOpen(cff.data(), uint32_t(cff.size()), &c) != 0)
        return {"the table does not open"};
    glyphs = count > 0 ? std::min(count, cffBuildGlyphCount(c)) : cffBuildGlyphCount(c);
    FILE *out = std::fopen(pointsPath.c_str(), "w");
    for (int g = 0; g < glyphs && faults.size() < 5; g += step) {
        Record rec;
        rwb_path_begin(rec.r);
        rwb_set_format(rec.r, RWB_FORMAT_BE);
        rwb_set_unit(rec.r, 1000);
        const int rc = cffReadGlyphToRwb(c, g, rec.r);
        rwb_path_end(rec.r);
        const int n = rec.r->pointCount;
        if (rc != 0 || n == 0) {
            if (rc != 0)
                faults.push_back("glyph " + std::to_string(g) + " does not read");
            continue;
        }
        // Copies: the conversion tidies the cubics of its input in place.
        std::vector<int16_t> types(rec.r->types, rec.r->types + n), zt(size_t(n), -1);
        std::vector<float> x(rec.r->x, rec.r->x + n), y(rec.r->y, rec.r->y + n), zx(size_t(n), 0), zy(size_t(n), 0);
        int written = -1, status = -1;
        const float scale = 1;
        bezr121(rwb_get_contours(rec.r), &scale, types.data(), x.data(), y.data(), zt.data(), zx.data(), zy.data(),
                &n, &written, &status);
        const std::string at = "glyph " + std::to_string(g) + ": ";
        if (status != 0 || written != n) {
            faults.push_back(at + "status " + std::to_string(status) + ", " + std::to_string(written) + " of " +
                             std::to_string(n) + " points");
            continue;
        }
        for (int i = 0; i < n; ++i) {
            const size_t k = size_t(i);
            const bool control = rec.r->types[i] == 14;
            if (zt[k] < 12 || zt[k] > 15 || (control && zt[k] != 14))
                faults.push_back(at + "point " + std::to_string(i) + " has type " + std::to_string(zt[k]));
            else if (!control && (zx[k] != rec.r->x[i] || zy[k] != rec.r->y[i]))
                faults.push_back(at + "on-curve point " + std::to_string(i) + " moved");
            else if (control && i + 1 < n && rec.r->types[i + 1] == 14 && (i == 0 || rec.r->types[i - 1] != 14))
                std::fprintf(out, "%d %.9g %.9g %.9g %.9g\n", g, zx[k], zy[k], zx[k + 1], zy[k + 1]);
        }
    }
    std::fclose(out);
    cffBuildClose(&c);
    return faults;
}

void checkFont(const char *path, int face, int count, int expectGlyphs, int step = 1)
{
    const Bytes cff = cffTableOf(readFileBytes(path), uint32_t(face));
    ASSERT_FALSE(cff.empty());
    char points[] = "/tmp/kyv-cubicpoints-XXXXXX";
    const int fd = mkstemp(points);
    ASSERT_GE(fd, 0);
    close(fd);
    int glyphs = 0;
    EXPECT_EQ(convertGlyphs(cff, count, points, glyphs, step), std::vector<std::string>{});
    EXPECT_EQ(glyphs, expectGlyphs);
    const std::string answer =
        runPython(kCheck, {path, std::to_string(face), std::to_string(glyphs), points, std::to_string(step)});
    std::remove(points);
    // The first line counts the pairs checked; any further line is a fault.
    ASSERT_EQ(answer.rfind("pairs ", 0), 0u) << answer;
    EXPECT_EQ(answer.find('\n'), std::string::npos) << answer;
    const long pairs = std::stol(answer.substr(6));
    EXPECT_GT(pairs, glyphs) << answer;
}

} // namespace

TEST(CffContourPoints, EveryFreeSerifGlyphOnItsCubics)
{
    // Every fourth glyph unless whole fonts are asked for.
    checkFont(kFreeSerif, 0, 0, 10537, kyvSampleStep(1, 4));
}

TEST(CffContourPoints, FirstNotoSansCjkGlyphsOnTheirCubics)
{
    checkFont(kNotoCjk, 0, 2000, 2000);
}
