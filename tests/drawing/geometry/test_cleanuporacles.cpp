// Fillets and simplification against shapely: DejaVuSans's straight-sided letters and a square
// filleted on their right turns against the opening buffer(-r).buffer(r), and DejaVuSans's
// flattened glyphs, padded with repeated and collinear points, keeping their areas.
#include "pythonrun.h"
#include "tgffillet.h"
#include "tgfsegmentchains.h"
#include "tgfsegmentpoints.h"
#include "tgfsimplify.h"
#include "treefixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Mode "dump": the contours as rings of points, "C name n x y ...". For the fillets the letters
// E H I L T and a square; for the areas the first 300 glyphs flattened (4 steps per curve),
// each line padded with a repeat of its start and its midpoint. Mode "check" reads the results.
const char *kScript = R"(
import sys
try:
    from shapely.geometry import LineString, Polygon
except ImportError as e:
    print('SKIP', e); sys.exit(0)
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.misc.bezierTools import splitQuadraticAtT, splitCubicAtT
import numpy as np
def f32(v): return float(np.float32(v))
mode, what = sys.argv[1], sys.argv[2]
font = TTFont('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf')
gs = font.getGlyphSet()
def rings(name, pad):
    pen = DecomposingRecordingPen(gs); gs[name].draw(pen)
    out, ring, cur = [], [], None
    for op, args in pen.value:
        if op == 'moveTo':
            cur = start = args[0]; ring = [cur]
        elif op == 'lineTo':
            if pad:
                ring.append(cur); ring.append(((cur[0] + args[0][0]) / 2, (cur[1] + args[0][1]) / 2))
            cur = args[0]; ring.append(cur)
        elif op in ('qCurveTo', 'curveTo'):
            pts = (cur,) + tuple(args)
            if op == 'qCurveTo':
                segs = []
                ctrl = list(args[:-1]); p0 = cur
                for i, c in enumerate(ctrl):
                    p1 = args[-1] if i == len(ctrl) - 1 else ((c[0] + ctrl[i + 1][0]) / 2, (c[1] + ctrl[i + 1][1]) / 2)
                    for k in range(1, 5): ring.append(splitQuadraticAtT(p0, c, p1, k / 4)[0][-1])
                    p0 = p1
            else:
                for k in range(1, 5): ring.append(splitCubicAtT(cur, *args, k / 4)[0][-1])
            cur = args[-1]
        elif op in ('closePath', 'endPath'):
            if ring[-1] != start: ring.append(start)
            if len(ring) >= 4: out.append([(f32(x), f32(y)) for x, y in ring])
    return out
if mode == 'dump':
    lines = []
    if what == 'fillet':
        lines.append('C square 5 0 0 0 100 100 100 100 0 0 0')
        for name in 'EHILT':
            for r in rings(font.getBestCmap()[ord(name)], False):
                lines.append('C %s %d ' % (name, len(r)) + ' '.join('%.9g %.9g' % p for p in r))
    else:
        for name in font.getGlyphOrder()[:300]:
            for r in rings(name, True):
                lines.append('C %s %d ' % (name, len(r)) + ' '.join('%.9g %.9g' % p for p in r))
    print('\n'.join(lines)); sys.exit(0)
# Hausdorff distance between lines with a point every 4 units (shapely's own is between vertices).
def dense(coords):
    c = list(coords); out = []
    for (x0, y0), (x1, y1) in zip(c, c[1:]):
        n = max(1, int(np.ceil(np.hypot(x1 - x0, y1 - y0) / 4)))
        out.extend((x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n) for i in range(n))
    out.append(c[-1])
    return LineString(out)
src = {}
for line in open(sys.argv[3]):
    t = line.split()
    pts = list(zip(map(float, t[3::2]), map(float, t[4::2])))
    src.setdefault((t[0], t[1]), []).append(pts)
for (tag, name), contours in sorted(src.items()):
    if tag != 'S': continue
    for k, (a, b) in enumerate(zip(contours, src[('R', name)])):
        pa, pb = Polygon(a), Polygon(b)
        if what == 'fillet':
            want = pa.buffer(-10).buffer(10)
            print('H %s %d %.9g' % (name, k, dense(want.exterior.coords).hausdorff_distance(dense(pb.exterior.coords))))
        else:
            area = abs(pa.area)
            print('A %s %d %.9g %.9g' % (name, k, pa.buffer(0).symmetric_difference(pb.buffer(0)).area, area))
)";

// One contour of the script's dump. A glyph with several contours gives several rings under the
// same name, told apart only by their order. The last point repeats the first: the square has 5
// points for its 4 corners.
struct Ring {
    std::string name;
    std::vector<std::pair<float, float>> pts;
};

// Runs the script in its dump mode and reads the "C" lines back. When the Python imports fail, the
// result is empty and *skip holds the script's message, so callers test skip before they count
// rings.
std::vector<Ring> dumped(const std::string &what, std::string *skip)
{
    const std::string text = runPython(kScript, {"dump", what});
    std::vector<Ring> out;
    // With position 0, rfind matches only at the very start, so this is a prefix test.
    if (text.rfind("SKIP", 0) == 0) {
        *skip = text;
        return out;
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string tag;
        Ring r;
        int n = 0;
        l >> tag >> r.name >> n;
        // The script prints nine significant digits, enough for a float to come back exactly as
        // numpy rounded it.
        for (int i = 0; i < n; ++i) {
            float x, y;
            l >> x >> y;
            r.pts.push_back({x, y});
        }
        // A line that is blank or has no readable count leaves n at 0 and is dropped here.
        if (tag == "C" && n > 0)
            out.push_back(r);
    }
    return out;
}

// Writes one line of the file that the check mode reads: tag 'S' for the source, 'R' for the
// result. The script pairs the k-th 'S' ring of a name with the k-th 'R' ring of that name, so
// both must be written for each ring and in the same order. It skips the count and takes the
// coordinates from the fourth field on.
void writeRing(std::ofstream &out, char tag, const std::string &name, const std::vector<std::pair<double, double>> &p)
{
    out << tag << ' ' << name << ' ' << p.size();
    // A double in %.17g takes at most 24 characters, so two with their blanks and the terminator
    // need 51.
    char buf[64];
    for (const auto &[x, y] : p) {
        std::snprintf(buf, sizeof buf, " %.17g %.17g", x, y);
        out << buf;
    }
    out << '\n';
}

// Deletes the file once the script has read it, so each path serves a single call. The stream that
// wrote it must be closed before.
std::string checked(const std::string &what, const std::string &path)
{
    const std::string text = runPython(kScript, {"check", what, path});
    std::remove(path.c_str());
    return text;
}

// mkstemp fills in the X's and creates the file. Only the name is needed, since the tests reopen
// it as a stream, so the descriptor is closed at once. The file stays until checked() removes it.
std::string scratch()
{
    char path[] = "/tmp/kyv-cleanup-XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0)
        close(fd);
    return path;
}

} // namespace

// The opening by a disc of radius 10 rounds the convex corners and leaves the concave ones sharp.
// On the square, a corner left unrounded would lie 10 * (sqrt(2) - 1) = 4.14 units from the
// reference, far beyond the 0.05 allowed.
TEST(CleanupOracles, FilletsMatchTheOpeningOfStraightLetters)
{
    std::string skip;
    const std::vector<Ring> rings = dumped("fillet", &skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    // The square and at least one contour for each of the five letters.
    ASSERT_GE(rings.size(), 6u);
    const std::string path = scratch();
    {
        std::ofstream out(path);
        for (const Ring &r : rings) {
            std::vector<El> els;
            std::vector<std::pair<double, double>> src;
            for (const auto &[x, y] : r.pts) {
                els.push_back({0, x, y, 0});
                src.push_back({x, y});
            }
            TGF_Contour *lc = lcContour(els);
            TGF_Contour *c = TGF_LCx_Contour_To_Segments(lc, nullptr);
            TGF_Delete_Contour(lc, nullptr);
            // The radius must equal the 10 in the script's two buffer calls. The source contour c
            // is still owned here and is deleted separately from the result.
            TGF_Contour *f = TGF_Fillet_Contour(nullptr, c, 10, 0);
            std::vector<std::pair<double, double>> got;
            auto *head = static_cast<const TGF_Segment *>(f->data);
            // The segments may form a closed ring, so the walk ends on coming back to the head as
            // well as on a null next.
            for (const TGF_Segment *g = head; g;) {
                // An arc is sampled once per started unit of its sweep, a sweep of 90 giving 90
                // points, and a straight segment once at its start. The parameter k / steps stays
                // below 1 because a segment's end is the next one's start.
                const int steps = g->type == 1 ? std::max(1, int(std::ceil(g->sweep))) : 1;
                for (int k = 0; k < steps; ++k) {
                    double x, y;
                    TGF_Segment_Point(g, double(k) / steps, &x, &y);
                    got.push_back({x, y});
                }
                g = g->next;
                if (g == head)
                    break;
            }
            writeRing(out, 'S', r.name, src);
            writeRing(out, 'R', r.name, got);
            TGF_Delete_Contour(f, nullptr);
            TGF_Delete_Contour(c, nullptr);
        }
    }
    // The block above has closed the stream, so the script finds every ring on disk.
    const std::string text = checked("fillet", path);
    std::istringstream in(text);
    std::string line;
    int n = 0;
    double worst = 0;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string tag, name;
        int k = 0;
        // A line that ends before its distance leaves HUGE_VAL here, which fails the bound below.
        double h = HUGE_VAL;
        l >> tag >> name >> k >> h;
        ASSERT_EQ(tag, "H") << line.substr(0, 300);
        EXPECT_LE(h, 0.05) << name << " contour " << k;
        worst = std::fmax(worst, h);
        ++n;
    }
    // The script's zip stops at the shorter list, so a ring lost on the way shows up only in this
    // count.
    EXPECT_EQ(n, int(rings.size()));
    std::printf("fillets of %d contours: largest Hausdorff distance %.4g\n", n, worst);
}

// The script measures the symmetric difference, not the difference of the two areas, so a piece
// lost in one place can't be offset by one gained elsewhere. Each contour is compared on its own
// as a filled polygon, holes included.
TEST(CleanupOracles, SimplifiedGlyphsKeepTheirAreas)
{
    std::string skip;
    const std::vector<Ring> rings = dumped("area", &skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ASSERT_GE(rings.size(), 300u);
    const std::string path = scratch();
    int64_t before = 0, after = 0;
    {
        std::ofstream out(path);
        for (const Ring &r : rings) {
            TGF_Contour *c = nullptr;
            TGF_Create_Contour(c, TGF_KIND_POLYGON, nullptr);
            TGF_Contour_Alloc_Polygon(c, int32_t(r.pts.size()), nullptr);
            auto *p = static_cast<TGF_Polygon *>(c->data);
            std::vector<std::pair<double, double>> src;
            for (size_t i = 0; i < r.pts.size(); ++i) {
                p->X[i] = r.pts[i].first;
                p->Y[i] = r.pts[i].second;
                src.push_back(r.pts[i]);
            }
            before += c->N;
            // The contour is handed over by address, so both c and its data are read afresh
            // afterwards.
            TGF_Simplify_Contour(&c, 1e-6f, nullptr);
            ASSERT_NE(c, nullptr) << r.name;
            after += c->N;
            p = static_cast<TGF_Polygon *>(c->data);
            std::vector<std::pair<double, double>> got;
            for (int32_t i = 0; i < c->N; ++i)
                got.push_back({p->X[i], p->Y[i]});
            writeRing(out, 'S', r.name, src);
            writeRing(out, 'R', r.name, got);
            TGF_Delete_Contour(c, nullptr);
        }
    }
    // Without this, a simplification that removed nothing would pass, as it keeps every area. The
    // padding guarantees points to remove.
    EXPECT_LT(after, before);
    const std::string text = checked("area", path);
    std::istringstream in(text);
    std::string line;
    int n = 0;
    double worst = 0;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string tag, name;
        int k = 0;
        double diff = HUGE_VAL, area = 0;
        l >> tag >> name >> k >> diff >> area;
        ASSERT_EQ(tag, "A") << line.substr(0, 300);
        // The bound scales with the contour: an area of 2,000,000 allows a difference of 2. A
        // contour of area 0 must show no difference at all, and is kept out of the division below.
        EXPECT_LE(diff, 1e-6 * area) << name << " contour " << k;
        if (area > 0)
            worst = std::fmax(worst, diff / area);
        ++n;
    }
    EXPECT_EQ(n, int(rings.size()));
    std::printf("simplified %d contours from %lld to %lld points: largest relative area change %.3g\n", n,
                static_cast<long long>(before), static_cast<long long>(after), worst);
}
