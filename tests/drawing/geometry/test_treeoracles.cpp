// The contour tree operations on FreeSerif's fitted glyphs against outside measures: every
// transform against fontTools' Transform, and the mode-A copy into points, fitted again, against
// the source chains by shapely's Hausdorff distance.
#include "wholefonts.h"
#include "chaindistance.h"
#include "pythonrun.h"
#include "tgflcxfit.h"
#include "tgfsignetcopy.h"
#include "tgftransform.h"
#include "tgftreecopy.h"
#include "treefixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// FreeSerif's first 400 glyphs (or the glyphs named as arguments) as rings of points: each
// cubic's points at t = k/8 (curve points inside, corners at its ends), lines as corners; the
// advance width and the glyph's box.
const char *kGlyphs = R"(
import sys
try:
    import numpy as np
except ImportError as e:
    print('SKIP', e); sys.exit(0)
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.misc.bezierTools import splitCubicAtT
def f32(v): return float(np.float32(v))
font = TTFont('/usr/share/fonts/opentype/freefont/FreeSerif.otf')
gs = font.getGlyphSet()
out = []
names = set(sys.argv[1:])
for name in [n for n in font.getGlyphOrder() if n in names] if names else font.getGlyphOrder()[:400]:
    pen = DecomposingRecordingPen(gs)
    gs[name].draw(pen)
    bp = BoundsPen(gs)
    gs[name].draw(bp)
    b = bp.bounds or (0, 0, 0, 0)
    out.append('G %s %s %s %s %s %s' % (name, gs[name].width, b[0], b[2], b[1], b[3]))
    ring = []
    for op, args in pen.value:
        if op == 'moveTo':
            cur = start = args[0]; ring = [(1, f32(cur[0]), f32(cur[1]))]
        elif op == 'lineTo':
            cur = args[0]; ring.append((2, f32(cur[0]), f32(cur[1])))
        elif op == 'curveTo':
            for k in range(1, 8):
                x, y = splitCubicAtT(cur, *args, k / 8)[0][-1]
                ring.append((3, f32(x), f32(y)))
            cur = args[-1]; ring.append((2, f32(cur[0]), f32(cur[1])))
        elif op == 'closePath':
            if (f32(start[0]), f32(start[1])) != ring[-1][1:]:
                ring.append((2, f32(start[0]), f32(start[1])))
            if len(ring) >= 4:
                out.append('R %d ' % len(ring) + ' '.join('%d %.9g %.9g' % p for p in ring))
print('\n'.join(out))
)";

// One G line of the script's output fills the name, advance and box; the R lines that follow it,
// up to the next G line, add one ring apiece.
struct Glyph {
    std::string name;
    float advance = 0;
    // All zero for a glyph without an outline, because the script prints (0, 0, 0, 0) when the pen
    // has no bounds; fitted() then leaves the Signet's BB as it was created.
    TGF_Box bounds{};
    // A ring ends on the coordinates it starts with, since the script adds the start point again
    // where the last segment does not reach it. Rings of fewer than four points, the repeated one
    // included, are not printed.
    std::vector<std::vector<TGF_Point>> rings;
};

// Either glyphs to work on or, in skipped, the reason for having none; the tests look at skipped
// first and end there if it is not empty.
struct Glyphs {
    std::vector<Glyph> glyphs;
    std::string skipped;
};

// Runs the script and parses its output line by line. With no names it gives the font's first 400
// glyphs. With names the result comes in the font's glyph order, not the order asked for, and a
// name the font lacks is left out without an error, so a caller that needs them all has to count.
Glyphs readGlyphs(const std::vector<std::string> &names)
{
    {
        Glyphs r;
        const std::string text = runPython(kGlyphs, names);
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream l(line);
            std::string tag;
            l >> tag;
            if (tag == "SKIP")
                r.skipped = line;
            else if (tag == "G") {
                Glyph gl;
                // The script prints the box as b[0], b[2], b[1], b[3], which turns the pen's order
                // (xMin, yMin, xMax, yMax) into the one read here; both places have to change
                // together.
                l >> gl.name >> gl.advance >> gl.bounds.XMin >> gl.bounds.XMax >> gl.bounds.YMin >> gl.bounds.YMax;
                r.glyphs.push_back(gl);
            } else if (tag == "R" && !r.glyphs.empty()) {
                // The count comes first and sizes the vector: "R 4" is followed by four triples of
                // type, x and y, which the loop reads in that order.
                int n = 0;
                l >> n;
                std::vector<TGF_Point> pts(static_cast<size_t>(n));
                for (TGF_Point &p : pts)
                    l >> p.type >> p.x >> p.y;
                r.glyphs.back().rings.push_back(pts);
            }
        }
        // Output with neither a glyph nor a SKIP line, such as an error message, also becomes a
        // reason to skip; its first 400 characters are kept to show what happened.
        if (r.glyphs.empty() && r.skipped.empty())
            r.skipped = "no glyphs: " + text.substr(0, 400);
        return r;
    }
}

const Glyphs &glyphs()
{
    // The script runs once per process, at the first call, and later callers share the result. It
    // is const because the tests using it must see the same glyphs whichever runs first.
    static const Glyphs g = readGlyphs({});
    return g;
}

// The glyph fitted into a Signet of line and arc contours sorted by containment, its metric
// lines at 0 and the advance, its BB box the glyph's box.
TGF_Signet *fitted(const Glyph &g)
{
    // The caller owns the Signet and gives it back with TGF_Release_Signet.
    TGF_Signet *s = nullptr;
    TGF_Create_Signet(s, g.name.c_str());
    // Points at the link to be filled next. A ring that yields no contour leaves a null there and
    // does not move the tail, so the next ring's contour goes into the same link and the list has
    // no gap.
    TGF_Contour **tail = &s->contours;
    for (const std::vector<TGF_Point> &ring : g.rings) {
        TGF_Contour *pc = pointsContour(ring);
        *tail = TGF_Point_Contour_To_LCx(s, pc);
        TGF_Delete_Contour(pc, nullptr);
        if (*tail)
            tail = &(*tail)->next;
    }
    // The order matters: sorting turns the flat list into the tree, and the bounds have to be
    // known before LMin and RMax are taken from the EE box below.
    TGF_Signet_Sort_Contours(s);
    TGF_Signet_Bounds(s);
    s->LSB = 0;
    s->RSB = g.advance;
    // The outer limits cover both the metric lines and the outline: an advance of 500 with an
    // outline from -20 to 480 gives LMin = -20 and RMax = 500. The transform test expects the same
    // relation to hold after every operation.
    s->LMin = std::min(0.0f, s->EE.XMin);
    s->RMax = std::max(g.advance, s->EE.XMax);
    if (g.bounds.XMax > g.bounds.XMin)
        s->BB = g.bounds;
    return s;
}

// Lists the elements contour by contour, start elements included. A Signet and its copy are walked
// alike, so equal indexes mean the same element in both. The pointers are borrowed and end with
// the Signet.
std::vector<const TGF_Element *> elementsInOrder(const TGF_Signet *s)
{
    std::vector<const TGF_Element *> out;
    TGF_For_Each_Contour(s->contours, [&](TGF_Contour *c) {
        for (const TGF_Element *e = elementsOfContour(c); e; e = e->next)
            out.push_back(e);
    });
    return out;
}

// A name relative to the working directory. The process id keeps test processes running side by
// side apart, and `what` does so for the tests within one process; the caller removes the file.
std::string scratchPath(const char *what)
{
    return std::string("kyv-") + what + "-" + std::to_string(getpid()) + ".txt";
}

// Reads the Signets' element points and applies fontTools' transforms built from the same
// parameters; prints per transform and glyph the metric lines, the BB box and the points.
const char *kTransforms = R"(
import sys, math
from fontTools.misc.transform import Transform
lines = open(sys.argv[1]).read().split('\n')
glyphs, cur = [], None
for l in lines:
    f = l.split()
    if not f: continue
    if f[0] == 'G':
        cur = {'ee': list(map(float, f[1:5])), 'lsb': float(f[5]), 'rsb': float(f[6]), 'bb': list(map(float, f[7:11])), 'pts': []}
        glyphs.append(cur)
    else:
        cur['pts'].append((float(f[0]), float(f[1])))
def transforms(g):
    xmin, xmax, ymin, ymax = g['ee']
    return [Transform().translate(12.5, -7.25), Transform().scale(1.5, 0.75), Transform().scale(-2, 2),
            Transform().rotate(-0.3), Transform().skew(0.25, 0), Transform().translate(xmin + xmax, 0).scale(-1, 1),
            Transform().translate(0, ymin + ymax).scale(1, -1)]
out = []
for i, g in enumerate(glyphs):
    for k, t in enumerate(transforms(g)):
        lsb = t.transformPoint((g['lsb'], 0))[0] if g['lsb'] != 1e35 else 1e35
        rsb = t.transformPoint((g['rsb'], 0))[0] if g['rsb'] != -1e35 else -1e35
        x0, x1, y0, y1 = g['bb']
        if x1 > x0 and y1 > y0:
            c = t.transformPoints([(x0, y0), (x1, y0), (x0, y1), (x1, y1)])
            bb = (min(p[0] for p in c), max(p[0] for p in c), min(p[1] for p in c), max(p[1] for p in c))
        else:
            bb = (x0, x1, y0, y1)
        pts = t.transformPoints(g['pts'])
        out.append('T %d %d %.9g %.9g %s %s' % (k, i, lsb, rsb, ' '.join('%.9g' % v for v in bb), ' '.join('%.9g %.9g' % p for p in pts)))
print('\n'.join(out))
)";

} // namespace

// All glyphs are fitted and written to one file, so that Python starts only once for the expected
// values. Each line that comes back names a transform and a glyph; the operation is then applied
// to a fresh copy of that Signet and compared.
TEST(TreeOracles, TransformsAgreeWithFontTools)
{
    const Glyphs &g = glyphs();
    if (!g.skipped.empty())
        GTEST_SKIP() << g.skipped;
    UseDrawingServices services;
    // The position here is the glyph number the script prints back, because one G line is written
    // per Signet, in the same order.
    std::vector<TGF_Signet *> signets;
    const std::string path = scratchPath("transforms");
    {
        // The stream lives in its own block, so the file is flushed and closed before Python opens
        // it.
        std::ofstream out(path);
        // Nine significant digits bring a float back unchanged, so both sides start from the same
        // coordinates.
        out.precision(9);
        for (const Glyph &gl : g.glyphs) {
            TGF_Signet *s = fitted(gl);
            signets.push_back(s);
            // The script picks these fields by position: four for the EE box, then LSB and RSB,
            // then four for the BB box. Any change here needs the same change in its slices.
            out << "G " << s->EE.XMin << ' ' << s->EE.XMax << ' ' << s->EE.YMin << ' ' << s->EE.YMax << ' ' << s->LSB
                << ' ' << s->RSB << ' ' << s->BB.XMin << ' ' << s->BB.XMax << ' ' << s->BB.YMin << ' ' << s->BB.YMax
                << '\n';
            for (const TGF_Element *e : elementsInOrder(s))
                out << e->x << ' ' << e->y << '\n';
        }
    }
    const std::string text = runPython(kTransforms, {path});
    std::remove(path.c_str());
    // Listed in the order of transforms() in the script, since k indexes both. The rotation has
    // the opposite sign there because fontTools turns counter-clockwise for a positive angle. The
    // slant is an angle in radians, as in skew: 0.25 moves a point sideways by tan(0.25) = 0.2553
    // of its height. The mirrors reflect about the middle of the EE box, so a box from 10 to 50
    // sends x = 10 to 50.
    const std::function<void(TGF_Signet *)> ops[] = {
        [](TGF_Signet *s) { TGF_Signet_Translate(s, 12.5f, -7.25f); },
        [](TGF_Signet *s) { TGF_Signet_Scale(s, 1.5f, 0.75f); },
        [](TGF_Signet *s) { TGF_Signet_Scale(s, -2, 2); },
        [](TGF_Signet *s) { TGF_Signet_Rotate(s, 0.3f); },
        [](TGF_Signet *s) { TGF_Signet_Slant(s, 0.25f); },
        TGF_Signet_Mirror_X,
        TGF_Signet_Mirror_Y,
    };
    // True where the transform has a negative determinant, as the scale by (-2, 2) and both
    // mirrors do: these turn the sense of rotation round, and with it the sign of an arc's radius.
    const bool reverses[] = {false, false, true, false, false, true, true};
    std::istringstream in(text);
    std::string line;
    int checked = 0, points = 0;
    double worst = 0, worstMetric = 0;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string tag;
        int k = 0, i = 0;
        l >> tag >> k >> i;
        ASSERT_EQ(tag, "T") << line.substr(0, 200);
        // Both numbers come from the script's text and index arrays below, so they are checked
        // before use.
        ASSERT_TRUE(k >= 0 && k < 7 && i >= 0 && size_t(i) < signets.size());
        // Each operation starts from the unmoved Signet; applied to the same one in turn, the
        // transforms would add up and no longer match the script's.
        TGF_Signet *s = TGF_Copy_Signet(signets[size_t(i)]);
        // The script started from the BB box written to the file, so the copy must carry the same
        // one.
        s->BB = signets[size_t(i)]->BB;
        ops[k](s);
        double lsb, rsb, bb[4];
        l >> lsb >> rsb >> bb[0] >> bb[1] >> bb[2] >> bb[3];
        // An absolute difference for values up to 1000 in size and a relative one beyond, where
        // floats are coarser: with a limit of 1e-4, a value of 500 may be off by 1e-4 and one of
        // 2000 by 2e-4.
        auto rel = [](double a, double b) { return std::fabs(a - b) / std::max(1.0, std::fabs(b) / 1000); };
        worstMetric = std::max({worstMetric, rel(s->LSB, lsb), rel(s->RSB, rsb)});
        EXPECT_LE(rel(s->LSB, lsb), 1e-4) << g.glyphs[size_t(i)].name << " " << k;
        EXPECT_LE(rel(s->RSB, rsb), 1e-4) << g.glyphs[size_t(i)].name << " " << k;
        // The expected box spans the four transformed corners of the old BB box, so after a
        // rotation or slant it can be larger than the outline's own box. A box without area is
        // expected back unchanged.
        const float mine[4] = {s->BB.XMin, s->BB.XMax, s->BB.YMin, s->BB.YMax};
        for (int j = 0; j < 4; ++j)
            EXPECT_LE(rel(mine[j], bb[j]), 1e-4) << g.glyphs[size_t(i)].name << " " << k << " " << j;
        // Compared without a tolerance: the limits have to be exactly the smaller and the larger
        // of the Signet's own fields, whatever rounding went into those.
        EXPECT_EQ(s->LMin, std::min(s->LSB, s->EE.XMin));
        EXPECT_EQ(s->RMax, std::max(s->RSB, s->EE.XMax));
        const std::vector<const TGF_Element *> before = elementsInOrder(signets[size_t(i)]), after = elementsInOrder(s);
        ASSERT_EQ(before.size(), after.size());
        // The points follow the six metric and box values on the same line, in the order they were
        // written, so the stream simply reads on. This also requires that an operation keeps the
        // order of contours and elements.
        for (size_t j = 0; j < after.size(); ++j) {
            double x, y;
            l >> x >> y;
            const double err = std::max(rel(after[j]->x, x), rel(after[j]->y, y));
            worst = std::max(worst, err);
            EXPECT_LE(err, 1e-4) << g.glyphs[size_t(i)].name << " " << k << " " << j;
            // Every point lies in the EE box recomputed from the moved chains.
            EXPECT_TRUE(x >= s->EE.XMin - 1e-3 && x <= s->EE.XMax + 1e-3 && y >= s->EE.YMin - 1e-3 &&
                        y <= s->EE.YMax + 1e-3);
            // The inequality works as an exclusive or: an arc of radius 50 must come out negative
            // where reverses[k] is true and stay positive where it is false. The size is not
            // compared, because an uneven scale or a slant does not turn a circle into a circle.
            if (after[j]->type == 1)
                EXPECT_EQ(after[j]->radius < 0, (before[j]->radius < 0) != reverses[k]) << k;
            ++points;
        }
        TGF_Release_Signet(s);
        ++checked;
        // One failing glyph transform is enough; a mistake in an operation would otherwise repeat
        // its messages for hundreds of glyphs. The Signets are still released below.
        if (HasFailure())
            break;
    }
    for (TGF_Signet *s : signets)
        TGF_Release_Signet(s);
    std::printf("transforms against fontTools: %d glyph transforms, %d points, largest difference %.2g (points), "
                "%.2g (metric lines)\n",
                checked, points, worst, worstMetric);
    // Seven lines are due per glyph, 2800 for 400 glyphs. Without this count, output that is empty
    // or breaks off early would pass unnoticed.
    EXPECT_EQ(checked, int(7 * g.glyphs.size()));
}

namespace {

// Per contour: the source chain, the copy's points and the chain fitted to them. Both chains
// are sampled every 0.01 unit and cut at the copy's points, which lie on both; the pieces
// between are cut again into stretches of matching shares, each measured against the other's
// stretch widened by a margin. The largest of these distances bounds the Hausdorff distance of
// the whole chains from above. The exact measure of chaindistance.h, which the whole-font round
// trip in bench/ rests on, is checked against it.
const char *kHausdorff = R"(
import sys, math, struct
try:
    import numpy as np
    from shapely import wkb
except ImportError as e:
    print('SKIP', e); sys.exit(0)
def centre(p, q, r):
    dx, dy = q[0] - p[0], q[1] - p[1]; L = dx * dx + dy * dy
    T = r * r - 0.25 * L
    if abs(T) < 1e-12: T = 0
    if T < 0: T = -T
    if not L > 0: return None
    k = math.sqrt(T / L) * (-1 if r < 0 else 1)
    return ((p[0] + q[0]) * 0.5 - dy * k, (p[1] + q[1]) * 0.5 + dx * k)
def sample(els):
    out = [els[0][1:3]]
    for (t0, x0, y0, r0), (t, x, y, r) in zip(els, els[1:]):
        c = centre((x0, y0), (x, y), r) if t == 1 else None
        if c is None:
            n = max(1, int(math.ceil(math.hypot(x - x0, y - y0) / 0.01)))
            f = np.arange(1, n) / n
            out.extend(zip(x0 + (x - x0) * f, y0 + (y - y0) * f))
        else:
            a0 = math.atan2(y0 - c[1], x0 - c[0]); a1 = math.atan2(y - c[1], x - c[0])
            sw = a1 - a0
            if r > 0 and sw < 0: sw += 2 * math.pi
            if r < 0 and sw > 0: sw -= 2 * math.pi
            n = max(1, int(math.ceil(abs(sw * r) / 0.01)))
            a = a0 + sw * np.arange(1, n) / n
            out.extend(zip(c[0] + abs(r) * np.cos(a), c[1] + abs(r) * np.sin(a)))
        out.append((x, y))
    return np.array(out, dtype=float)
def rolled(S, p):
    # A closed chain walked from the sample nearest p: the copy may start elsewhere.
    if len(S) < 3 or np.hypot(*(S[0] - S[-1])) > 1e-3: return S
    i = int(np.argmin(np.hypot(S[:, 0] - p[0], S[:, 1] - p[1])))
    return np.vstack([S[i:], S[1:i + 1]])
def cuts(S, P):
    idx, at = [0], 0
    for p in P[1:]:
        found = None
        for w in (4000, 40000, len(S)):
            d = np.hypot(S[at:at + w, 0] - p[0], S[at:at + w, 1] - p[1])
            near = np.nonzero(d < 0.0075)[0]
            if len(near):
                run = near[: np.argmax(np.diff(np.append(near, near[-1] + 2)) > 1) + 1]
                found = at + run[np.argmin(d[run])]
                break
        if found is None: return None
        idx.append(found); at = found
    return idx
def part(S, i, j, p, q):
    return np.vstack([p, S[i + 1:j], q])
def wkbLine(A):
    if len(A) < 2: A = np.vstack([A, A])
    return struct.pack('<BII', 1, 2, len(A)) + np.ascontiguousarray(A, dtype='<f8').tobytes()
def directed(A, B):
    # The largest distance of A's vertices from the curve B: the discrete Hausdorff distance of
    # B and the union of A and B.
    b = wkbLine(B)
    return wkb.loads(b).hausdorff_distance(wkb.loads(struct.pack('<BII', 1, 5, 2) + wkbLine(A) + b))
def bound(SP, FP, size=30, margin=8):
    # Matching stretches by their share of the samples, each compared with the other's stretch
    # widened by a margin; every vertex of each curve is thus measured against the other.
    n = max(1, int(math.ceil(len(SP) / size)))
    h = 0.0
    for k in range(n):
        s0, s1 = len(SP) * k // n, len(SP) * (k + 1) // n
        f0, f1 = len(FP) * k // n, len(FP) * (k + 1) // n
        A, B = SP[s0:s1 + 1], FP[f0:f1 + 1]
        Aw = SP[max(0, s0 - margin):s1 + 1 + margin]
        Bw = FP[max(0, f0 - margin):f1 + 1 + margin]
        h = max(h, directed(A, Bw), directed(B, Aw))
    return h
out = []
for line in open(sys.argv[1]):
    f = line.split()
    if not f: continue
    if f[0] == 'C':
        name = f[1]; src = []; pts = []; fit = []
    elif f[0] in 'SF':
        v = list(map(float, f[2:])); els = [(int(v[k]), v[k + 1], v[k + 2], v[k + 3]) for k in range(0, len(v), 4)]
        if f[0] == 'S': src = els
        else: fit = els
    elif f[0] == 'P':
        v = list(map(float, f[2:])); pts = np.array(v, dtype=float).reshape(-1, 2)
    elif f[0] == 'E':
        S, F = rolled(sample(src), pts[0]), rolled(sample(fit), pts[0])
        a, b = cuts(S, pts), cuts(F, pts)
        if a is None or b is None:
            out.append('H %s inf' % name); continue
        h = 0.0
        for k in range(1, len(pts)):
            h = max(h, bound(part(S, a[k - 1], a[k], pts[k - 1], pts[k]), part(F, b[k - 1], b[k], pts[k - 1], pts[k])))
        out.append('H %s %.6g %d %d' % (name, h, len(S), len(F)))
print('\n'.join(out))
)";

// Writes the tag, the number of elements and four values per element, with 0 as the radius of
// anything but an arc so that the script can cut the list into fours. A line from (0, 0) to (10,
// 0) under tag S gives "S 2 0 0 0 0 0 10 0 0".
void writeChain(std::ostream &out, char tag, const TGF_Element *e)
{
    int n = 0;
    for (const TGF_Element *k = e; k; k = k->next)
        ++n;
    out << tag << ' ' << n;
    for (; e; e = e->next)
        out << ' ' << e->type << ' ' << e->x << ' ' << e->y << ' ' << (e->type == 1 ? e->radius : 0.0f);
    out << '\n';
}

} // namespace

// The exact chain distance that measures the round trip over the whole font (bench/) on shapes
// whose Hausdorff distance is known in closed form.
TEST(TreeOracles, ChainDistanceOnKnownShapes)
{
    // The chains hold floats, so the expected values start from the rounded floats too: 1.001f is
    // about 4.7e-8 above 1.001, far more than the 1e-9 allowed below.
    const double r1001 = double(1.001f), r10005 = double(10.005f);
    const struct {
        const char *what;
        std::vector<El> a, b;
        // Worked out by hand from the shapes. For the chord of length 10 under an arc of radius 50
        // it is the arc's height, 50 - sqrt(50 * 50 - 5 * 5), about 0.2506.
        double expected;
    } cases[] = {
        {"concentric quarter arcs", {{0, 10, 0, 0}, {1, 0, 10, 10}}, {{0, 10.005f, 0, 0}, {1, 0, 10.005f, 10.005f}},
         r10005 - 10},
        {"a chord and its arc", {{0, 0, 0, 0}, {0, 10, 0, 0}}, {{0, 0, 0, 0}, {1, 10, 0, 50}}, 50 - std::sqrt(2475.0)},
        {"a corner and its diagonal", {{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 10, 10, 0}}, {{0, 0, 0, 0}, {0, 10, 10, 0}},
         10 / std::sqrt(2.0)},
        {"an arc walked backwards", {{0, 10, 0, 0}, {1, 0, 10, 10}}, {{0, 0, 10, 0}, {1, 10, 0, -10}}, 0},
        {"two half circles and four quarters a little wider",
         {{0, 1, 0, 0}, {1, -1, 0, 1}, {1, 1, 0, 1}},
         {{0, 1.001f, 0, 0}, {1, 0, 1.001f, 1.001f}, {1, -1.001f, 0, 1.001f}, {1, 0, -1.001f, 1.001f},
          {1, 1.001f, 0, 1.001f}},
         r1001 - 1},
        {"a line cut in two", {{0, 0, 0, 0}, {0, 5, 0, 0}, {0, 10, 0, 0}}, {{0, 0, 0, 0}, {0, 10, 0, 0}}, 0},
        {"lines farther apart than the grid's cells", {{0, 0, 0, 0}, {0, 100, 0, 0}},
         {{0, 0, 5, 0}, {0, 30, 5, 0}, {0, 100, 5, 0}}, 5},
        {"a narrow spike", {{0, 0, 0, 0}, {0, 10, 0, 0}},
         {{0, 0, 0, 0}, {0, 5, 0, 0}, {0, 5.0001f, 0.02f, 0}, {0, 5.0002f, 0, 0}, {0, 10, 0, 0}}, double(0.02f)},
        // The largest distance lies inside an arc, far from any element end.
        {"a flat arc over a line between other ends", {{0, -3, 0, 0}, {0, 13, 0, 0}},
         {{0, -3, 0, 0}, {0, 0, 0, 0}, {1, 10, 0, -1000}, {0, 13, 0, 0}}, 1000 - std::sqrt(1000.0 * 1000 - 25)},
    };
    for (const auto &c : cases) {
        TGF_Element *a = chainOf(c.a), *b = chainOf(c.b);
        const chaindistance::Bound h = chaindistance::hausdorff(a, b);
        // The measure returns a bracket, and the known distance has to lie inside it; 1e-9 allows
        // for rounding in double arithmetic.
        EXPECT_LE(h.lower, c.expected + 1e-9) << c.what;
        EXPECT_GE(h.upper, c.expected - 1e-9) << c.what;
        // The bracket also has to be narrow, or one from 0 to a huge number would satisfy both
        // checks above.
        EXPECT_LE(h.upper - h.lower, 1.01e-5) << c.what;
        // Swapping the chains must not matter, which shows that both directions are measured. For
        // the corner and its diagonal they differ: the corner is 7.07 from the diagonal, while no
        // point of the diagonal is more than 5 from the corner's lines.
        const chaindistance::Bound back = chaindistance::hausdorff(b, a);
        EXPECT_NEAR(back.lower, h.lower, 1e-12) << c.what;
        TGF_Delete_Element_List(a, nullptr);
        TGF_Delete_Element_List(b, nullptr);
    }
}

// Each contour is copied into points and fitted again, and the distance between source and refit
// is measured twice: here by the exact measure, and by the script from the chains written to the
// file. Results are matched by the order of writing alone.
TEST(TreeOracles, PointCopiesRefitWithinTheTolerance)
{
    const Glyphs &g = glyphs();
    if (!g.skipped.empty())
        GTEST_SKIP() << g.skipped;
    UseDrawingServices services;
    const std::string path = scratchPath("roundtrip");
    std::vector<int32_t> perContour;
    // Entry k belongs to the k-th record in the file and so to the k-th H line that the script
    // prints.
    std::vector<chaindistance::Bound> exact;
    int64_t runs = 0, passes = 0, maxPasses = 0, limited = 0;
    int contours = 0;
    {
        std::ofstream out(path);
        out.precision(9);
        // Glyphs of many arcs, lines and joins: sampling them every 0.01 unit makes millions of
        // points, which shapely measures in some seconds a glyph. Half of them unless whole fonts
        // are asked for.
        const int step = kyvSampleStep(1, 2);
        // Counts the listed glyphs that exist, since the range check in the condition comes first
        // and skips the increment. With a step of 2 and all glyphs present, 8, 33, 49, 53, 71 and
        // 81 are taken.
        int nth = 0;
        for (size_t i : {8, 26, 33, 36, 49, 52, 53, 67, 71, 73, 81, 85}) {
            if (i >= g.glyphs.size() || nth++ % step != 0)
                continue;
            TGF_Signet *s = fitted(g.glyphs[i]);
            // Reset just before the copy and read just after it, so the counters cover this glyph
            // alone; the sums over all glyphs are built below.
            TGF_Reset_Copy_Statistics();
            TGF_Signet *copy = TGF_Copy_Signet_To_Points(s, 0.1f, 0.01f, 'A');
            const TGF_Copy_Statistics st = TGF_Get_Copy_Statistics();
            runs += st.runs;
            passes += st.passes;
            maxPasses = std::max(maxPasses, st.maxPasses);
            limited += st.limited;
            // Source and copied contours are paired by their place in the walk. A contour of fewer
            // than two elements gives no copy and would shift the pairs after it, which the size
            // check reports.
            std::vector<const TGF_Contour *> a, b;
            TGF_For_Each_Contour(s->contours, [&](TGF_Contour *c) { a.push_back(c); });
            TGF_For_Each_Contour(copy->contours, [&](TGF_Contour *c) { b.push_back(c); });
            EXPECT_EQ(a.size(), b.size()) << g.glyphs[i].name;
            for (size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
                EXPECT_EQ(b[k]->kind, TGF_KIND_POINTS);
                perContour.push_back(b[k]->N);
                TGF_Element *refit = TGF_Fit_LCx_All(nullptr, pointsOf(b[k]), b[k]->N);
                // Stored in the same pass that writes the record, which keeps the two orders
                // equal.
                exact.push_back(chaindistance::hausdorff(elementsOfContour(a[k]), refit));
                // A record is C with a name, then S, P and F, then E, at which the script starts
                // to measure. The name must not contain a space, because the script takes a single
                // word.
                out << "C " << g.glyphs[i].name << '/' << k << '\n';
                writeChain(out, 'S', elementsOfContour(a[k]));
                out << "P " << b[k]->N;
                for (int32_t j = 0; j < b[k]->N; ++j)
                    out << ' ' << pointsOf(b[k])[j].x << ' ' << pointsOf(b[k])[j].y;
                out << '\n';
                writeChain(out, 'F', refit);
                out << "E\n";
                TGF_Delete_Element_List(refit, nullptr);
                ++contours;
            }
            TGF_Release_Signet(copy);
            TGF_Release_Signet(s);
        }
    }
    const std::string text = runPython(kHausdorff, {path});
    std::remove(path.c_str());
    // A match at position 0 means the text begins with SKIP. This second skip is needed because
    // numpy can be present, and the glyphs read, while shapely is not.
    if (text.rfind("SKIP", 0) == 0)
        GTEST_SKIP() << text;
    std::istringstream in(text);
    std::string line;
    std::vector<double> distances;
    double worstGap = 0;
    int64_t samples = 0;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string tag, name, value;
        l >> tag >> name >> value;
        ASSERT_EQ(tag, "H") << line.substr(0, 300);
        // The script prints inf when it cannot find one of the copy's points on a chain. The huge
        // value then fails the tolerance check under the contour's name, and the sample counts,
        // absent from such a line, stay 0.
        const double h = value == "inf" ? HUGE_VAL : std::stod(value);
        int64_t ns = 0, nf = 0;
        l >> ns >> nf;
        samples += ns + nf;
        EXPECT_LE(h, 0.01) << name;
        // The exact measure of the same chains agrees, within shapely's sampling of 0.01.
        ASSERT_LT(distances.size(), exact.size());
        // The number of distances stored so far is the index of this line's contour, so the
        // push_back has to stay at the end of the loop.
        const chaindistance::Bound &e = exact[distances.size()];
        EXPECT_LE(e.lower, 0.01) << name;
        // Two independent methods have to agree to a hundredth of the tolerance, so that an error
        // in either one shows up here.
        EXPECT_NEAR(e.lower, h, 1e-4) << name;
        worstGap = std::max(worstGap, std::fabs(e.lower - h));
        distances.push_back(h);
    }
    // A script that stops early returns fewer lines, and the contours it left out would otherwise
    // count as passed.
    ASSERT_EQ(int(distances.size()), contours);
    // Sorted for the report: the median is the entry at half the size, the upper of the two middle
    // ones for an even count, and the maximum is the last.
    std::sort(distances.begin(), distances.end());
    std::sort(perContour.begin(), perContour.end());
    double mean = 0;
    for (int32_t n : perContour)
        mean += n;
    mean /= double(std::max<size_t>(perContour.size(), 1));
    // The point and pass counts are reported only; no limit is set on them in this test.
    std::printf("round trip through points against shapely: %d contours, %lld samples, Hausdorff median %.4f, "
                "maximum %.4f; points per contour mean %.1f, median %d, maximum %d; passes per arc run mean %.2f, "
                "maximum %lld, %lld runs stopped by the pass limit; exact measure at most %.2g from shapely's\n",
                contours, (long long)samples, distances[distances.size() / 2], distances.back(), mean,
                perContour[perContour.size() / 2], perContour.back(), double(passes) / double(std::max<int64_t>(runs, 1)),
                (long long)maxPasses, (long long)limited, worstGap);
}

// Contours whose refit, with the deviation taken every 0.1 unit only, rose up to 2.4e-5 above the
// tolerance between two samples (found by the whole-font round trip in bench/; the last one still
// by 1.3e-6 with samples every 0.05): near the tolerance the deviation is now taken every 0.025.
TEST(TreeOracles, RoundTripStaysWithinTheToleranceBetweenSamples)
{
    // Asked for by name, so the glyphs need not be among the first 400 that glyphs() keeps.
    const Glyphs g = readGlyphs({"Eiecoptic", "k_bi", "uni1359", "dev_da__ga__ra.pres", "manna_go_ori"});
    if (!g.skipped.empty())
        GTEST_SKIP() << g.skipped;
    // A name missing from the font is dropped silently, and the loop would then pass without
    // having measured that glyph.
    ASSERT_EQ(g.glyphs.size(), 5u);
    UseDrawingServices services;
    for (const Glyph &gl : g.glyphs) {
        TGF_Signet *s = fitted(gl);
        TGF_Signet *copy = TGF_Copy_Signet_To_Points(s, 0.1f, 0.01f, 'A');
        std::vector<const TGF_Contour *> a, b;
        TGF_For_Each_Contour(s->contours, [&](TGF_Contour *c) { a.push_back(c); });
        TGF_For_Each_Contour(copy->contours, [&](TGF_Contour *c) { b.push_back(c); });
        // A fatal check, because the loop below runs over a's size and indexes b with it.
        ASSERT_EQ(a.size(), b.size()) << gl.name;
        for (size_t k = 0; k < a.size(); ++k) {
            TGF_Element *refit = TGF_Fit_LCx_All(nullptr, pointsOf(b[k]), b[k]->N);
            // Asks for 1e-7 in place of the default: the excess looked for can be as small as
            // 1.3e-6, less than the 1.01e-5 that the default's two bounds may lie apart.
            const chaindistance::Bound h = chaindistance::hausdorff(elementsOfContour(a[k]), refit, 1e-7);
            // The upper bound is tested, so a pass means that the true distance is within the
            // tolerance; the message gives the place the measure reports.
            EXPECT_LE(h.upper, 0.01) << gl.name << "/" << k << " at " << h.x << " " << h.y;
            TGF_Delete_Element_List(refit, nullptr);
        }
        // Released only after the loop, since a and b point into the contours of both Signets.
        TGF_Release_Signet(copy);
        TGF_Release_Signet(s);
    }
}
