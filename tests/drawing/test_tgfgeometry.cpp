// The contour geometry the drawing import serves the interpreter's contour records: circle
// centres, polynomial and B-spline values against scipy, containment by kind, the Signet dump,
// and the contours of every DejaVu Sans and FreeSerif glyph sorted by containment against shapely.
#include "drawingfixtures.h"
#include "pythonrun.h"
#include "rwbconvert.h"
#include "tgfboxes.h"
#include "tgfgeometry.h"
#include "tgfinside.h"
#include "wholefonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// Puts the drawing services in place for one scope. The member initialiser saves the registered
// pointer before the constructor body registers its own, so the destructor can restore what was
// there. A test declares one as its first local, which keeps the services registered until its
// other locals are gone.
struct UseDrawingServices {
    const TGF_Services *before = TGF_Registered_Services();
    UseDrawingServices() { TGF_Register_Drawing_Services(); }
    ~UseDrawingServices() { TGF_Register_Services(before); }
};

// Builds a closed or open contour of points on the heap; the caller deletes it or hands it to a
// signet. The first point is marked as the start, the others as corners. The tag goes into
// colorIndex, so a contour can still be recognised after sorting has moved it in the tree.
TGF_Contour *pointContour(const std::vector<std::pair<float, float>> &pts, bool closed = true, int tag = 0)
{
    TGF_Contour *c = nullptr;
    TGF_Create_Contour(c, TGF_KIND_POINTS, nullptr);
    TGF_Contour_Alloc_Points(nullptr, c, int32_t(pts.size()));
    auto *p = static_cast<TGF_Point *>(c->data);
    for (size_t i = 0; i < pts.size(); ++i)
        p[i] = {i == 0 ? TGF_POINT_START : TGF_POINT_CORNER, pts[i].first, pts[i].second};
    c->closed = closed;
    c->colorIndex = tag;
    // The box is taken from the points, so this comes after they are filled in.
    TGF_Contour_Bounds(c);
    return c;
}

// Lists the corners counter-clockwise and repeats the first at the end: (2, 2, 3) gives (2,2),
// (5,2), (5,5), (2,5), (2,2).
std::vector<std::pair<float, float>> squarePoints(float x0, float y0, float side)
{
    return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}};
}

} // namespace

TEST(TgfGeometry, CircleCentresAndPolynomials)
{
    // Each row holds two arc ends, a signed radius and the centre expected. A positive radius puts
    // the centre to the left of the way from the first end to the second, a negative one to the
    // right: from (1,0) to (0,1) that is (0,0) or (1,1). In the fourth row the squared distance
    // from the chord is 0.25 - 1 = -0.75; with its sign turned the root is 0.8660254. Coincident
    // ends have no centre, so only the return value is checked.
    struct Centre {
        float x1, y1, x2, y2, r;
        bool found;
        float cx, cy;
    } centres[] = {
        {1, 0, 0, 1, 1, true, 0, 0},
        {1, 0, 0, 1, -1, true, 1, 1},
        {0, 0, 2, 0, 1, true, 1, 0},     // a half circle: the centre on the chord
        {0, 0, 2, 0, 0.5f, true, 1, 0.8660254f}, // a chord beyond the diameter: T = -T, r kept
        {3, 3, 3, 3, 1, false, 0, 0},
    };
    for (const Centre &c : centres) {
        float cx = 0, cy = 0;
        EXPECT_EQ(TGF_Drawing_Circle_Center(c.x1, c.y1, c.x2, c.y2, c.r, &cx, &cy), c.found);
        if (c.found) {
            EXPECT_NEAR(cx, c.cx, 1e-6) << c.r;
            EXPECT_NEAR(cy, c.cy, 1e-6) << c.r;
        }
    }
    // The coefficients run from the constant term up: degree 2 at 2 is 1 + 2*2 + 3*4 = 17. Degree
    // 0 leaves the constant 1, and a null array counts as the zero polynomial.
    const float p[3] = {1, 2, 3};
    EXPECT_EQ(TGF_Drawing_Horner(p, 2, 2), 17);
    EXPECT_EQ(TGF_Drawing_Horner(nullptr, 2, 2), 0);
    EXPECT_EQ(TGF_Drawing_Horner(p, 0, 5), 1);
}

TEST(TgfGeometry, BSplineValuesMatchScipy)
{
    // A cubic and a quadratic B-spline with inner knots, values and derivatives at many
    // parameters, beside scipy.interpolate.BSpline.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coef(-10, 10);
    // Here k is the order, one more than the degree, which is why the script passes k - 1 to
    // scipy. Both end knots are repeated k times.
    struct Spline {
        int k;
        std::vector<float> knots;
    } splines[] = {{4, {0, 0, 0, 0, 1, 2.5f, 3, 3, 3, 3}}, {3, {0, 0, 0, 1, 2, 4, 4, 4}}};
    std::ostringstream script;
    script << "from scipy.interpolate import BSpline\nimport numpy as np\n";
    // Filled in the same order as the script prints, so the i-th value here belongs to the i-th
    // line of output.
    std::vector<float> ours;
    for (const Spline &s : splines) {
        // A spline has as many coefficients as knots less the order: 10 - 4 = 6 for the cubic, 8 -
        // 3 = 5 for the quadratic.
        const int n = int(s.knots.size()) - s.k;
        std::vector<float> c(static_cast<size_t>(n), 0.0f);
        for (float &v : c)
            v = coef(rng);
        script << "b = BSpline(np.array([";
        for (float t : s.knots)
            script << t << ",";
        script << "]), np.array([";
        // The stream writes six significant digits while our evaluation uses the full float, so
        // the two sides start from slightly different coefficients. The tolerance below has to
        // leave room for that.
        for (float v : c)
            script << double(v) << ",";
        script << "]), " << s.k - 1 << ")\n";
        const float end = s.knots.back();
        // Covers the value and the derivatives up to the degree. The cubic yields 21 + 3 * 20 = 81
        // values and the quadratic 21 + 2 * 20 = 61.
        for (int d = 0; d < s.k; ++d)
            // From the last knot on the spline is held at its last coefficient, derivatives too.
            for (int i = 0; i <= (d == 0 ? 20 : 19); ++i) {
                const float t = end * float(i) / 20;
                ours.push_back(TGF_Drawing_BSpline_Eval(s.knots.data(), c.data(), n, s.k, t, d));
                script << "print(float(b(" << double(t) << ", nu=" << d << ")))\n";
            }
        // The derivative of order k is one above the degree, so it vanishes everywhere.
        EXPECT_EQ(TGF_Drawing_BSpline_Eval(s.knots.data(), c.data(), n, s.k, 1, s.k), 0);
    }
    std::istringstream out(runPython(script.str()));
    for (size_t i = 0; i < ours.size(); ++i) {
        double v;
        ASSERT_TRUE(out >> v) << i;
        // The tolerance is absolute up to 1 and relative above it: a derivative of 200 may be off
        // by 0.2.
        EXPECT_NEAR(ours[i], v, 1e-3 * std::fmax(1.0, std::fabs(v))) << i;
    }
}

TEST(TgfGeometry, ElementChainBoxes)
{
    UseDrawingServices services;
    TGF_Element *e = nullptr;
    TGF_Add_Element(e, 0, 1, 0, 0, nullptr);
    TGF_Add_Element(e, 1, 0, 1, 1, nullptr); // a quarter counter-clockwise about (0, 0)
    TGF_Box b;
    TGF_Points_Bounds(&b, e);
    // The quarter runs from (1, 0) to (0, 1) and touches no other extreme of its circle, so the
    // far sides at -1 must stay out of the box.
    EXPECT_EQ(b.XMin, 0);
    EXPECT_EQ(b.XMax, 1);
    EXPECT_EQ(b.YMin, 0);
    EXPECT_NEAR(b.YMax, 1, 1e-6);
    // A second start in the same chain: the box now has to span both pieces.
    TGF_Add_Element(e, 0, -2, 0.5f, 0, nullptr);
    TGF_Add_Element(e, 1, -2, 0.5f, 3, nullptr); // coincident: no centre, the point alone
    TGF_Points_Bounds(&b, e);
    EXPECT_EQ(b.XMin, -2);
    // The next chain begins from the same pointer, so the old elements must be gone. With the
    // point (1, 0) still in it, XMax would be 1 instead of about 0.146.
    TGF_Delete_Element_List(e, nullptr);
    // Clockwise about (-1.354, -0.854): over the top and through the right extreme.
    TGF_Add_Element(e, 0, -2, 0.5f, 0, nullptr);
    TGF_Add_Element(e, 1, 0, -1.5f, -1.5f, nullptr);
    TGF_Points_Bounds(&b, e);
    // The chord's middle is (-1, -0.5) and half its length is sqrt(2), so the centre lies
    // sqrt(2.25 - 2) = 0.5 away, or 0.5 / sqrt(2) along each axis. Adding the radius gives the
    // right and top extremes. The circle's bottom is not on the arc, so YMin is the end point's
    // own -1.5.
    EXPECT_NEAR(b.XMax, -1 - 0.5 / std::sqrt(2.0) + 1.5, 1e-5);
    EXPECT_NEAR(b.YMax, -0.5 - 0.5 / std::sqrt(2.0) + 1.5, 1e-5);
    EXPECT_EQ(b.YMin, -1.5f);
    TGF_Delete_Element_List(e, nullptr);
}

TEST(TgfGeometry, ContainmentByKind)
{
    UseDrawingServices services;
    TGF_Contour *outer = pointContour(squarePoints(0, 0, 10));
    TGF_Contour *inner = pointContour(squarePoints(2, 2, 3));
    // Spans x from 8 to 12 and so crosses the outer square's edge at 10.
    TGF_Contour *across = pointContour(squarePoints(8, 2, 4));
    // The same points as the outer square, the last one back on the first; the closed flag alone
    // tells them apart.
    TGF_Contour *openOuter = pointContour(squarePoints(0, 0, 10), false);
    // An L whose box holds the square but whose outline does not.
    TGF_Contour *ell = pointContour({{0, 0}, {10, 0}, {10, 3}, {3, 3}, {3, 10}, {0, 10}, {0, 0}});
    // Covers 5 to 7 both ways, inside the L's box of 0 to 10 but in the corner cut out beyond 3. A
    // test of boxes alone would wrongly accept it.
    TGF_Contour *notch = pointContour(squarePoints(5, 5, 2));
    TGF_Contour *polygon = nullptr;
    TGF_Create_Contour(polygon, TGF_KIND_POLYGON, nullptr);
    // This kind keeps X and Y in separate arrays and gets four corners here, without repeating the
    // first.
    TGF_Contour_Alloc_Polygon(polygon, 4, nullptr);
    auto *pg = static_cast<TGF_Polygon *>(polygon->data);
    const float px[4] = {4, 6, 6, 4}, py[4] = {4, 4, 6, 6};
    for (int i = 0; i < 4; ++i) {
        pg->X[i] = px[i];
        pg->Y[i] = py[i];
    }
    TGF_Contour_Bounds(polygon);
    // Left as created, with no data filled in; the case expects it not to count as inside.
    TGF_Contour *poly = nullptr;
    TGF_Create_Contour(poly, TGF_KIND_POLY, nullptr);
    struct Case {
        const char *what;
        TGF_Contour *outer, *inner;
        bool inside;
    } cases[] = {
        {"square in square", outer, inner, true},
        {"the outer in the inner", inner, outer, false},
        {"crossing the edge", outer, across, false},
        {"an open outer", openOuter, inner, false},
        {"in the L's box, not in the L", ell, notch, false},
        {"a polygon inside", outer, polygon, true},
        {"a polynomial contour", outer, poly, false},
        {"none", nullptr, inner, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TGF_Contour_Inside(c.outer, c.inner), c.inside) << c.what;
    // The contours were never linked to each other, so each is deleted by itself.
    for (TGF_Contour *c : {outer, inner, across, openOuter, ell, notch, polygon, poly})
        TGF_Delete_Contour(c, nullptr);
}

TEST(TgfGeometry, SignetDump)
{
    UseDrawingServices services;
    testing::internal::CaptureStdout();
    TGF_Dump_Signet(nullptr, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "!? Signet is nich !?\n");
    TGF_Signet *s = nullptr;
    TGF_Create_Signet(s, "A");
    // The child hangs below the outer contour and both belong to the signet from here on, so the
    // test deletes neither and releases the signet at the end.
    s->contours = pointContour(squarePoints(0, 0, 10), true, 3);
    s->contours->children = pointContour(squarePoints(2, 2, 3), true, 4);
    testing::internal::CaptureStdout();
    TGF_Dump_Signet(s, 0);
    const std::string before = testing::internal::GetCapturedStdout();
    // The contours already have their boxes, but the signet's own stays unset until
    // TGF_Signet_Bounds runs.
    EXPECT_NE(before.find(" EE XMin,XMax : *** nicht gesetzt ***\n"), std::string::npos) << before;
    EXPECT_NE(before.find(" Copy on REF  :  TRUE\n"), std::string::npos) << before;
    EXPECT_NE(before.find("Signet : A\n"), std::string::npos) << before;
    // The closing line is 8 spaces, 14 characters and a newline, 23 in all, and nothing may follow
    // it.
    EXPECT_EQ(before.substr(before.size() - 23), "        --<< Ende >>--\n");
    TGF_Signet_Bounds(s);
    testing::internal::CaptureStdout();
    TGF_Dump_Signet(s, 1);
    const std::string after = testing::internal::GetCapturedStdout();
    EXPECT_NE(after.find(" EE XMin,XMax : 0 10\n"), std::string::npos) << after;
    // Tag 4 was given to the child, so this shows that the dump goes down into children.
    EXPECT_NE(after.find("\nInner Contour\nColor_Index  : 4\n"), std::string::npos) << after;
    EXPECT_NE(after.find("\nCorner    10 0 10\n"), std::string::npos) << after;
    TGF_Release_Signet(s);
}

TEST(TgfGeometry, FontContoursSortedByContainmentAsShapelyNests)
{
    UseDrawingServices services;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    ScratchDir dir;
    const std::string listing = dir.path + "/contours.txt";
    std::ofstream out(listing);
    int glyphs = 0, contours = 0;
    // DejaVu's quadratic outlines through the record conversion, FreeSerif's cubic points as
    // they stand (a contour is the polygon of its points either way). Every fourth glyph unless
    // whole fonts are asked for.
    const int step = kyvSampleStep(1, 4);
    for (const char *font : {kDejaVuSans, kFreeSerif}) {
    const bool cubic = font == kFreeSerif;
    ASSERT_EQ(FT_New_Face(lib, font, 0, &face), 0);
    const int unit = face->units_per_EM;
    for (FT_Long gid = 0; gid < face->num_glyphs; gid += step) {
        // Without scaling the coordinates come in font units, matching the units per em passed to
        // the record. A glyph that fails to load is passed over.
        if (FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING))
            continue;
        const FT_Outline &o = face->glyph->outline;
        // A single contour has nothing to nest in.
        if (o.n_contours < 2)
            continue;
        // The glyph's QQ outline as the drawing fixtures read it, converted to our cubics.
        std::vector<Pt> pts;
        int start = 0;
        bool ok = true;
        for (int c = 0; c < o.n_contours && ok; ++c) {
            // FreeType stores the index of each contour's last point, hence the + 1.
            const int n = o.contours[c] - start + 1;
            int first = 0;
            // Bit 0 of a tag marks an on-curve point. The contour is turned to begin at the first
            // one; if there is none, first reaches n and the whole glyph is dropped below.
            while (first < n && !(o.tags[start + first] & 1))
                ++first;
            ok = first < n;
            bool previousOff = false;
            float px = 0, py = 0;
            // Running to n inclusive brings the start point round again and closes the contour:
            // with n = 4 and first = 1 the offsets are 1, 2, 3, 0, 1.
            for (int k = 0; ok && k <= n; ++k) {
                const int i = start + (first + k) % n;
                const bool on = o.tags[i] & 1;
                const float x = float(o.points[i].x), y = float(o.points[i].y);
                // Two quadratic controls in a row imply an on-curve point halfway: (0, 0) and (10,
                // 4) give (5, 2). In a cubic outline they are the two handles of one curve, so
                // nothing goes between them.
                if (!on && previousOff && !cubic)
                    pts.push_back({13, (px + x) / 2, (py + y) / 2});
                // The record's types are 12 for a contour's start, 13 for an on-curve point and 14
                // for a control.
                pts.push_back({int16_t(k == 0 ? 12 : on ? 13 : 14), x, y});
                previousOff = !on;
                px = x;
                py = y;
            }
            start = o.contours[c] + 1;
        }
        if (!ok)
            continue;
        Record rec = makeRecord(cubic ? 2 : 4, unit, pts, 1000, 0);
        if (!cubic && rwb_convert(rec.get(), unit, 2) != 0)
            continue;
        const int np = rwb_get_point_count(rec.get());
        const int16_t *types = rwb_get_types(rec.get());
        const float *xs = rwb_get_x(rec.get()), *ys = rwb_get_y(rec.get());
        std::vector<std::vector<std::pair<float, float>>> cs;
        // A start type opens a new contour. The test for an empty list keeps back() valid even if
        // the first point is no start.
        for (int i = 0; i < np; ++i) {
            if (types[i] == 12 || cs.empty())
                cs.emplace_back();
            cs.back().push_back({xs[i], ys[i]});
        }
        // Sorts a fresh copy of the contours and returns each one's parent index, or -1 at the top
        // level. It rebuilds the signet on every call because sorting turns the flat list into a
        // tree; the tag, equal to the index in cs, links the result back to the input.
        auto parents = [&] {
            TGF_Signet *s = nullptr;
            TGF_Create_Signet(s, "glyph");
            // Points at the link to fill next, so the list keeps the font's order and the first
            // contour needs no special case.
            TGF_Contour **tail = &s->contours;
            for (size_t c = 0; c < cs.size(); ++c) {
                *tail = pointContour(cs[c], true, int(c));
                tail = &(*tail)->next;
            }
            TGF_Signet_Sort_Contours(s);
            std::vector<int> parent(cs.size(), -1);
            TGF_For_Each_Contour(s->contours, [&](TGF_Contour *k) {
                for (TGF_Contour *child = k->children; child; child = child->next)
                    parent[size_t(child->colorIndex)] = k->colorIndex;
            });
            TGF_Release_Signet(s);
            return parent;
        };
        const std::vector<int> parent = parents();
        // The ray directions depend on the tests run before; another state sorts the same.
        const uint32_t state = TGF_Ray_State();
        // The unsigned product wraps around, and the glyph id varies the state from glyph to
        // glyph. The state saved before is put back after the second sort, so this check does not
        // shift the directions of later glyphs.
        TGF_Set_Ray_State(state * 2654435761u + uint32_t(gid));
        EXPECT_EQ(parents(), parent) << font << " glyph " << gid;
        TGF_Set_Ray_State(state);
        // The listing has a G line per glyph, with a running number rather than the font's glyph
        // id, then a C line per contour: its parent index and its x y pairs.
        out << "G " << glyphs << "\n";
        for (size_t c = 0; c < cs.size(); ++c) {
            out << "C " << parent[c];
            for (const auto &p : cs[c])
                out << " " << p.first << " " << p.second;
            out << "\n";
        }
        ++glyphs;
        contours += int(cs.size());
    }
    FT_Done_Face(face);
    }
    // Closing flushes the listing, which the script opens by name.
    out.close();
    FT_Done_FreeType(lib);
    // Guards against a run that skipped nearly everything: an empty listing would otherwise agree
    // with the script on 0 contours and 0 errors.
    ASSERT_GT(glyphs, 2000);
    // Each contour's parent: a contour whose polygon holds its points and holds no other one that does.
    const std::string script = R"(
import sys
from shapely.geometry import MultiPoint, Polygon
glyphs, bad, total = [], [], 0
def check(gid, cs):
    global total
    polys, points = [], []
    for _, c in cs:
        pts = list(zip(c[0::2], c[1::2]))
        points.append(MultiPoint(pts))
        if len(pts) > 1 and pts[0] == pts[-1]:
            pts.pop()
        polys.append(Polygon(pts) if len(pts) >= 3 else None)
    # Inside as the containment samples it: every point of the contour in the other polygon or on
    # its boundary (a contour of one point too).
    def holds(i, j):
        return polys[i] is not None and polys[i].buffer(1e-6).covers(points[j])
    for j, (ours, _) in enumerate(cs):
        total += 1
        # The parent holds the contour and holds no other contour that holds it (a contour in two
        # overlapping outers may go under either); a contour that nothing holds has none. A
        # contour drawn twice may hold its copy.
        holders = [i for i in range(len(cs)) if i != j and holds(i, j) and not holds(j, i)]
        if ours < 0:
            good = not holders
        else:
            twin = holds(ours, j) and holds(j, ours)
            good = twin or (ours in holders and not any(
                i != ours and holds(ours, i) and not holds(i, ours) for i in holders))
        if not good:
            best = min(holders, key=lambda i: polys[i].area) if holders else -1
            bad.append("%d:%d ours %d shapely %d" % (gid, j, ours, best))

gid, cs = None, []
for line in open(sys.argv[1]):
    f = line.split()
    if f[0] == "G":
        if gid is not None:
            check(gid, cs)
        gid, cs = int(f[1]), []
    else:
        cs.append((int(f[1]), [float(v) for v in f[2:]]))
if gid is not None:
    check(gid, cs)
print(total, len(bad))
for b in bad[:20]:
    print(b)
)";
    const std::string result = runPython(script, {listing});
    std::istringstream r(result);
    // The script prints both counts first and then up to twenty mismatches. Empty output leaves
    // the -1 values, which fail both checks.
    int total = -1, bad = -1;
    r >> total >> bad;
    EXPECT_EQ(total, contours) << result;
    EXPECT_EQ(bad, 0) << result;
    if (total != contours)
        std::printf("%s\n", result.c_str());
}
