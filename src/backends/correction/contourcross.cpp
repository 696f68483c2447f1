#include "contourcross.h"

#include "collinear.h"
#include "contouring.h"
#include "cutgeometry.h"
#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "rwblines.h"
#include "rwbsplinetangents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr float kPieceTolerance = 0.1f;
constexpr float kBoxTolerance = 0.1f;
constexpr float kSlopeTolerance = 0.00001f;
constexpr float kLineTolerance = 0.1f;
constexpr float kNearPoint = 1.0f;

struct Biarc {
    bool curved = false;
    float jx = 0, jy = 0;
    float r[2] = {0, 0}, cx[2] = {0, 0}, cy[2] = {0, 0};
};

// A segment's biarc from its end tangents; a corner end takes the tangent
// that arrives at it.
Biarc biarcOf(const int16_t *types, const float *x, const float *y, const float *tx,
              const float *ty, const float *work, int s, int e)
{
    Biarc b;
    if (types[s - 1] != 14 && types[e - 1] != 14)
        return b;
    float t0x = tx[s - 1], t0y = ty[s - 1], t1x = tx[e - 1], t1y = ty[e - 1];
    if (types[e - 1] == 13 && e >= 3) {
        t1x = work[e - 3];
        t1y = work[e - 2];
    }
    int fail = 1;
    tangentcross(&x[s - 1], &y[s - 1], &t0x, &t0y, &x[e - 1], &y[e - 1], &t1x, &t1y, &b.jx, &b.jy,
                 &b.r[0], &b.cx[0], &b.cy[0], &b.r[1], &b.cx[1], &b.cy[1], &fail);
    b.curved = fail == 0 && std::isfinite(b.jx) && std::isfinite(b.jy);
    return b;
}

bool sameRounded(float ax, float ay, float bx, float by)
{
    return std::lround(ax) == std::lround(bx) && std::lround(ay) == std::lround(by);
}

// One more entry of the crossing lists.
void appendCrossing(int32_t *firsts, int32_t *seconds, float *hx, float *hy, int *count, int first,
                    int second, float px, float py)
{
    firsts[*count] = first;
    seconds[*count] = second;
    hx[*count] = px;
    hy[*count] = py;
    ++*count;
}

// A segment's biarc, made once for all the pairs it takes part in, and a
// box that holds every crossing segmentcross can find on it: a crossing
// lies within reach (chord plus tolerance) of both ends of one of the
// segment's pieces, and two straight segments cross only where their boxes
// widened by the box tolerance meet. Pairs whose boxes are apart are left
// out; the widening margin covers the rounding of those tests.
struct SegmentShape {
    Biarc arc;
    double box[4] = {0, 0, 0, 0};
    // The same for each piece alone: the arc from the start to the joint
    // and from the joint to the end (a straight segment's one piece is the
    // segment).
    double piece[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
};

void addLens(double box[4], bool *any, float sx, float sy, float ex, float ey, double reach)
{
    const double lo[2] = {std::max(double(sx), double(ex)) - reach,
                          std::max(double(sy), double(ey)) - reach};
    const double hi[2] = {std::min(double(sx), double(ex)) + reach,
                          std::min(double(sy), double(ey)) + reach};
    if (!*any) {
        box[0] = lo[0], box[1] = lo[1], box[2] = hi[0], box[3] = hi[1];
        *any = true;
        return;
    }
    box[0] = std::min(box[0], lo[0]);
    box[1] = std::min(box[1], lo[1]);
    box[2] = std::max(box[2], hi[0]);
    box[3] = std::max(box[3], hi[1]);
}

// Made in place: the shape lists are long, and a shape made and then
// copied in was a good part of making them.
void shapeInto(SegmentShape &shape, const int16_t *types, const float *x, const float *y,
               const float *tx, const float *ty, const float *work, int s, int e, float piecetol,
               float boxtol)
{
    shape.arc = biarcOf(types, x, y, tx, ty, work, s, e);
    const float sx = x[s - 1], sy = y[s - 1], ex = x[e - 1], ey = y[e - 1];
    const double tol = std::max(double(piecetol), double(boxtol));
    const double margin = 1 + 1e-5 * std::max({std::fabs(double(sx)), std::fabs(double(sy)),
                                               std::fabs(double(ex)), std::fabs(double(ey))});
    // The differences and squares of floats are exact in double: the root
    // is within a unit in the last place of hypot's, far inside the margin.
    const auto chord = [](float ax, float ay, float bx, float by) {
        const double dx = double(bx) - ax, dy = double(by) - ay;
        return std::sqrt(dx * dx + dy * dy);
    };
    bool any = false;
    if (shape.arc.curved) {
        const float jx = shape.arc.jx, jy = shape.arc.jy;
        const double r0 = chord(sx, sy, jx, jy) + tol + margin;
        const double r1 = chord(jx, jy, ex, ey) + tol + margin;
        addLens(shape.box, &any, sx, sy, jx, jy, r0);
        addLens(shape.box, &any, jx, jy, ex, ey, r1);
        bool one = false, two = false;
        addLens(shape.piece[0], &one, sx, sy, jx, jy, r0);
        addLens(shape.piece[1], &two, jx, jy, ex, ey, r1);
    } else {
        addLens(shape.box, &any, sx, sy, ex, ey, chord(sx, sy, ex, ey) + tol + margin);
        std::copy(shape.box, shape.box + 4, shape.piece[0]);
        std::fill(shape.piece[1], shape.piece[1] + 4, 0.0);
    }
}

// False only when no crossing can lie in both boxes; a box that is no
// number keeps the pair.
bool boxesMeet(const double *a, const double *b)
{
    return !(a[2] < b[0] || b[2] < a[0] || a[3] < b[1] || b[3] < a[1]);
}

bool boxesMeet(const SegmentShape &a, const SegmentShape &b)
{
    return boxesMeet(a.box, b.box);
}

// False only when shapecross tests no piece of one against a piece of the
// other (the curved pieces' boxes are all apart), and so finds nothing.
inline bool piecesMeet(const SegmentShape &a, const SegmentShape &b)
{
    if (a.arc.curved && b.arc.curved)
        return boxesMeet(a.piece[0], b.piece[0]) || boxesMeet(a.piece[0], b.piece[1])
               || boxesMeet(a.piece[1], b.piece[0]) || boxesMeet(a.piece[1], b.piece[1]);
    if (a.arc.curved)
        return boxesMeet(a.piece[0], b.box) || boxesMeet(a.piece[1], b.box);
    if (b.arc.curved)
        return boxesMeet(b.piece[0], a.box) || boxesMeet(b.piece[1], a.box);
    return true;
}

int shapecross(const SegmentShape &first, const SegmentShape &second, const int16_t *types,
               const float *x, const float *y, int a, int b, int c, int d, const float *piecetol,
               const float *boxtol, const float *eps, const float *linetol, float *cx, float *cy,
               int *status);

// Where one of the two candidates lies on both pieces: within reach (the
// chord plus the tolerance) of both ends of each. Inlined into the crossing
// tests, which ask it for most segment pairs.
inline bool onBothPieces(float a1x, float a1y, float a2x, float a2y, float b1x, float b1y,
                         float b2x, float b2y, float p1x, float p1y, float p2x, float p2y,
                         float tolerance, float *ox, float *oy)
{
    auto onPiece = [tolerance](float px, float py, float sx, float sy, float ex, float ey) {
        const double dx = double(ex - sx), dy = double(ey - sy);
        const double ds = double(px - sx) * (px - sx) + double(py - sy) * (py - sy);
        const double de = double(px - ex) * (px - ex) + double(py - ey) * (py - ey);
        // The squares of floats are exact in double, so the root lies within
        // a few units in the last place of hypot's: only a distance that
        // close to the reach needs hypot's own value to be told.
        const double root = std::sqrt(dx * dx + dy * dy), far = std::max(ds, de);
        if (std::isfinite(root) && std::isfinite(far)) {
            const double lo = root * (1 - 1e-14) + tolerance, hi = root * (1 + 1e-14) + tolerance;
            if (lo >= 0 && far <= lo * lo * (1 - 1e-14))
                return true;
            if (lo >= 0 && far > hi * hi * (1 + 1e-14))
                return false;
        }
        const double reach = std::hypot(dx, dy) + tolerance;
        const double r2 = reach * reach;
        return ds <= r2 && de <= r2;
    };
    const float cx[2] = {p1x, p2x}, cy[2] = {p1y, p2y};
    for (int k = 0; k < 2; ++k) {
        if (onPiece(cx[k], cy[k], a1x, a1y, a2x, a2y) && onPiece(cx[k], cy[k], b1x, b1y, b2x, b2y)) {
            *ox = cx[k];
            *oy = cy[k];
            return true;
        }
    }
    return false;
}

void contourBox(const float *x, const float *y, int first, int last, float box[4])
{
    box[0] = box[2] = x[first - 1];
    box[1] = box[3] = y[first - 1];
    for (int p = first; p <= last; ++p) {
        box[0] = std::min(box[0], x[p - 1]);
        box[2] = std::max(box[2], x[p - 1]);
        box[1] = std::min(box[1], y[p - 1]);
        box[3] = std::max(box[3], y[p - 1]);
    }
}

// The tangents of an outline whose points are all typed 12 to 15 and the
// first 12, fitted a contour at a time where a check first needs them: a
// contour's fit then writes every slot its crossing tests read, and no
// other contour's fit writes them, so a contour's results follow from its
// points alone (and whether it is the outline's first) and the kept results
// are keyed by those.
struct Fitter {
    const int16_t *types;
    const float *x, *y;
    float *tx, *ty, *work, *cdx, *cdy, *clen;
    // fitcontour's runs without its chord lengths, which no crossing test
    // reads (they are made after the runs and change no tangent).
    void fit(int f, int l) const
    {
        if (f < 1 || f >= l)
            return;
        int s = f;
        while (s < l) {
            int e = s + 1;
            while (e < l && types[e - 1] == 14)
                ++e;
            if (e - s > 1)
                splinetangents(&s, &e, &f, &l, types, x, y, tx, ty, work, cdx, cdy, clen);
            s = e;
        }
    }
};

} // namespace

int piececheck(const float *a1x, const float *a1y, const float *a2x, const float *a2y,
               const float *b1x, const float *b1y, const float *b2x, const float *b2y,
               const float *p1x, const float *p1y, const float *p2x, const float *p2y,
               const float *tolerance, float *ox, float *oy, int *status)
{
    *status = onBothPieces(*a1x, *a1y, *a2x, *a2y, *b1x, *b1y, *b2x, *b2y, *p1x, *p1y, *p2x, *p2y,
                           *tolerance, ox, oy)
                  ? 0
                  : 1;
    return 0;
}

int segmentcross(const int16_t *types, const float *x, const float *y, const float *tx,
                 const float *ty, const float *work, const int *s1, const int *e1, const int *s2,
                 const int *e2, const float *piecetol, const float *boxtol, const float *eps,
                 const float *linetol, float *cx, float *cy, int *status)
{
    // Every piece pair asked, as without the boxes: the crossing checks'
    // boxes leave out only pairs where this finds nothing.
    SegmentShape one, two;
    one.arc = biarcOf(types, x, y, tx, ty, work, *s1, *e1);
    two.arc = biarcOf(types, x, y, tx, ty, work, *s2, *e2);
    for (SegmentShape *shape : {&one, &two})
        for (double *box : shape->piece) {
            box[0] = box[1] = -HUGE_VAL;
            box[2] = box[3] = HUGE_VAL;
        }
    return shapecross(one, two, types, x, y, *s1, *e1, *s2, *e2, piecetol, boxtol, eps, linetol,
                      cx, cy, status);
}

namespace {

int shapecross(const SegmentShape &first, const SegmentShape &second, const int16_t *types,
               const float *x, const float *y, int a, int b, int c, int d, const float *piecetol,
               const float *boxtol, const float *eps, const float *linetol, float *cx, float *cy,
               int *status)
{
    *status = 1;
    const Biarc &one = first.arc, &two = second.arc;
    const float *X = x - 1, *Y = y - 1;
    if (!one.curved && !two.curved) {
        int code = 0;
        float hx = 0, hy = 0;
        segintersect(&X[a], &Y[a], &X[b], &Y[b], &X[c], &Y[c], &X[d], &Y[d], eps, linetol, boxtol,
                     &hx, &hy, &code);
        if (code > 1) {
            *cx = hx;
            *cy = hy;
            *status = 0;
        }
        return 0;
    }
    // Where the two segments meet, the first crossing of a line with an arc
    // is that shared point itself; the other one is the question.
    auto sharedPoint = [&](float *sx, float *sy) {
        if (b == c) {
            *sx = X[b], *sy = Y[b];
            return true;
        }
        if (d == a) {
            *sx = X[a], *sy = Y[a];
            return true;
        }
        if (types[a - 1] == 12 && X[a] == X[d] && Y[a] == Y[d]) {
            *sx = X[a], *sy = Y[a];
            return true;
        }
        if (types[c - 1] == 12 && X[c] == X[b] && Y[c] == Y[b]) {
            *sx = X[c], *sy = Y[c];
            return true;
        }
        return false;
    };
    if (one.curved != two.curved) {
        const Biarc &arc = one.curved ? one : two;
        const int as = one.curved ? a : c, ae = one.curved ? b : d;
        const int ls = one.curved ? c : a, le = one.curved ? d : b;
        const SegmentShape &line = one.curved ? second : first;
        const SegmentShape &arcShape = one.curved ? first : second;
        for (int k = 0; k < 2; ++k) {
            // piececheck takes a crossing only within both pieces' boxes.
            if (!boxesMeet(arcShape.piece[k], line.box))
                continue;
            float ax = 0, ay = 0, bx = 0, by = 0;
            int cut = 0;
            circlecut(&arc.cx[k], &arc.cy[k], &arc.r[k], &X[ls], &Y[ls], &X[le], &Y[le], &ax, &ay, &bx,
                      &by, &cut);
            if (cut != 1)
                continue;
            float sx = 0, sy = 0;
            if (sharedPoint(&sx, &sy) && sameRounded(ax, ay, sx, sy))
                ax = bx, ay = by;
            const float ps = k == 0 ? X[as] : arc.jx, pys = k == 0 ? Y[as] : arc.jy;
            const float pe = k == 0 ? arc.jx : X[ae], pye = k == 0 ? arc.jy : Y[ae];
            if (onBothPieces(ps, pys, pe, pye, X[ls], Y[ls], X[le], Y[le], ax, ay, bx, by,
                             *piecetol, cx, cy)) {
                *status = 0;
                return 0;
            }
        }
        return 0;
    }
    // Both curved: second with second, first with second, second with
    // first, first with first.
    static const int order[4][2] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    for (const auto &pair : order) {
        const int i = pair[0], j = pair[1];
        if (!boxesMeet(first.piece[i], second.piece[j]))
            continue;
        float ax = 0, ay = 0, bx = 0, by = 0;
        int kind = 0;
        const int sense = 0;
        circlecircle(&one.cx[i], &one.cy[i], &one.r[i], &sense, &two.cx[j], &two.cy[j], &two.r[j],
                     &ax, &ay, &bx, &by, &kind);
        if (kind != 2)
            continue;
        const float p1s = i == 0 ? X[a] : one.jx, p1sy = i == 0 ? Y[a] : one.jy;
        const float p1e = i == 0 ? one.jx : X[b], p1ey = i == 0 ? one.jy : Y[b];
        const float p2s = j == 0 ? X[c] : two.jx, p2sy = j == 0 ? Y[c] : two.jy;
        const float p2e = j == 0 ? two.jx : X[d], p2ey = j == 0 ? two.jy : Y[d];
        if (onBothPieces(p1s, p1sy, p1e, p1ey, p2s, p2sy, p2e, p2ey, ax, ay, bx, by, *piecetol,
                         cx, cy)) {
            *status = 0;
            return 0;
        }
    }
    return 0;
}

// Segment shapes by the number of their first point, from base on: a
// contour's own list holds only its segments (one as long as the whole
// outline, made for every contour, was much of the self-crossing check).
// The room is kept from call to call and left as the last call wrote it: a
// shape is read only after fillShapes has made it (clearing the room of
// every contour was a good part of the self-crossing check).
struct ShapeList {
    SegmentShape *v = nullptr;
    size_t base = 0;
    SegmentShape &operator[](size_t i) { return v[i - base]; }
    const SegmentShape &operator[](size_t i) const { return v[i - base]; }
    // Room for the shapes base .. last from this thread's buffer number slot.
    void take(int slot, size_t last)
    {
        thread_local std::vector<SegmentShape> rooms[2];
        std::vector<SegmentShape> &room = rooms[slot];
        const size_t need = last + 1 - std::min(base, last + 1);
        if (room.size() < need)
            room.resize(need);
        v = room.data();
    }
};

// The shapes of the segments i..i+1 of points first .. last - 1, into
// shapes by i.
void fillShapes(ShapeList &shapes, const int16_t *types, const float *x,
                const float *y, const float *tx, const float *ty, const float *work, int first,
                int last, float piecetol, float boxtol)
{
    for (int i = std::max(first, 1); i < last; ++i)
        shapeInto(shapes[size_t(i)], types, x, y, tx, ty, work, i, i + 1, piecetol, boxtol);
}

ShapeList shapesOf(const int16_t *types, const float *x, const float *y, const float *tx,
                   const float *ty, const float *work, int first, int last, float piecetol,
                   float boxtol)
{
    ShapeList shapes;
    shapes.base = size_t(std::clamp(first, 1, std::max(last, 1)));
    shapes.take(0, size_t(std::max(last, 0)));
    fillShapes(shapes, types, x, y, tx, ty, work, first, last, piecetol, boxtol);
    return shapes;
}

// Visits the pairs (i, j) of segments i in first..last and j in
// first2..last2 (j > i when both ranges are one) whose boxes meet, in the
// order of i, then j, until visit returns false: for many segments a sweep
// along x instead of every pair. A box that is no number meets every other.
template <class Visit>
void eachMeetingPair(const ShapeList &shapes, int first, int last, int first2,
                     int last2, Visit visit)
{
    const bool self = first == first2 && last == last2;
    if (last < first || last2 < first2)
        return;
    // Below some ten thousand pairs the sweep's sorting costs more than it
    // saves.
    if (double(last - first + 1) * double(last2 - first2 + 1) <= 65536) {
        // The second range in runs of a few segments, each with the box of
        // all of them: a box apart from it is apart from each (a run
        // holding a box that is no number is always looked into).
        constexpr int kRun = 8;
        struct RunBox {
            double box[4];
            bool wild;
        };
        const int count2 = last2 - first2 + 1;
        thread_local std::vector<RunBox> kept;
        if (kept.size() < size_t(count2 / kRun + 1))
            kept.resize(size_t(count2 / kRun + 1));
        RunBox *runs = kept.data();
        for (int r = 0; r * kRun < count2; ++r) {
            RunBox &rb = runs[r];
            rb.wild = false;
            for (int j = first2 + r * kRun; j <= std::min(last2, first2 + r * kRun + kRun - 1); ++j) {
                const double *b = shapes[size_t(j)].box;
                if (std::isnan(b[0]) || std::isnan(b[1]) || std::isnan(b[2]) || std::isnan(b[3]))
                    rb.wild = true;
                if (j == first2 + r * kRun) {
                    std::copy(b, b + 4, rb.box);
                    continue;
                }
                rb.box[0] = std::min(rb.box[0], b[0]);
                rb.box[1] = std::min(rb.box[1], b[1]);
                rb.box[2] = std::max(rb.box[2], b[2]);
                rb.box[3] = std::max(rb.box[3], b[3]);
            }
        }
        // The list and the first box in locals: the visits write memory, so
        // read through the list they were loaded again for every pair.
        const SegmentShape *const list = shapes.v;
        const size_t base = shapes.base;
        for (int i = first; i <= last; ++i) {
            const SegmentShape &a = list[size_t(i) - base];
            const double a0 = a.box[0], a1 = a.box[1], a2 = a.box[2], a3 = a.box[3];
            // boxesMeet with a's box.
            const auto meets = [a0, a1, a2, a3](const double *b) {
                return !(a2 < b[0] || b[2] < a0 || a3 < b[1] || b[3] < a1);
            };
            const int from = self ? i + 1 : first2;
            for (int r = std::max(from - first2, 0) / kRun; r * kRun < count2; ++r) {
                if (!runs[r].wild && !meets(runs[r].box))
                    continue;
                const int to = std::min(last2, first2 + r * kRun + kRun - 1);
                for (int j = std::max(from, first2 + r * kRun); j <= to; ++j) {
                    const SegmentShape &b = list[size_t(j) - base];
                    if (meets(b.box) && piecesMeet(a, b) && !visit(i, j))
                        return;
                }
            }
        }
        return;
    }
    std::vector<std::pair<int, int>> pairs;
    struct Item {
        double lo;
        int i, side;
    };
    std::vector<Item> items, wild;
    for (int side = 0; side < (self ? 1 : 2); ++side)
        for (int i = side ? first2 : first; i <= (side ? last2 : last); ++i) {
            const double *b = shapes[size_t(i)].box;
            if (std::isnan(b[0]) || std::isnan(b[1]) || std::isnan(b[2]) || std::isnan(b[3]))
                wild.push_back({0, i, side});
            else
                items.push_back({b[0], i, side});
        }
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.lo < b.lo; });
    const auto add = [&](const Item &a, const Item &b) {
        if (self)
            pairs.emplace_back(std::min(a.i, b.i), std::max(a.i, b.i));
        else if (a.side != b.side)
            pairs.emplace_back(a.side == 0 ? a.i : b.i, a.side == 0 ? b.i : a.i);
    };
    for (size_t k = 0; k < items.size(); ++k) {
        const SegmentShape &a = shapes[size_t(items[k].i)];
        for (size_t m = k + 1; m < items.size() && items[m].lo <= a.box[2]; ++m)
            if (boxesMeet(a, shapes[size_t(items[m].i)]) && piecesMeet(a, shapes[size_t(items[m].i)]))
                add(items[k], items[m]);
    }
    for (size_t k = 0; k < wild.size(); ++k) {
        for (const Item &b : items)
            add(wild[k], b);
        for (size_t m = k + 1; m < wild.size(); ++m)
            add(wild[k], wild[m]);
    }
    std::sort(pairs.begin(), pairs.end());
    for (const auto &[i, j] : pairs)
        if (!visit(i, j))
            return;
}

} // namespace

namespace {

// A contour's points and their box, by contour number.
struct Range {
    int f = 0, l = 0;
    bool ok = false, shaped = false, keyed = false, fitted = false;
    float box[4] = {0, 0, 0, 0};
    size_t keyAt = 0, keyLength = 0; // its key in the check's key buffer
    uint64_t hash = 0;
};

std::vector<Range> rangesOf(const float *x, const float *y, const int16_t *table, int nc, int *end)
{
    std::vector<Range> ranges(size_t(nc) + 1);
    *end = 0;
    for (int c = 1; c <= nc; ++c) {
        int sense, nesting, st = 0;
        Range &r = ranges[size_t(c)];
        zr4poi(table, &c, &sense, &nesting, &r.f, &r.l, &st);
        r.ok = st == 0;
        if (r.ok) {
            *end = std::max(*end, r.l);
            contourBox(x, y, r.f, r.l, r.box);
        }
    }
    return ranges;
}

bool rangesMeet(const Range &a, const Range &b)
{
    const float *b1 = a.box, *b2 = b.box;
    return a.ok && b.ok && !(b1[2] < b2[0] || b2[2] < b1[0] || b1[3] < b2[1] || b2[3] < b1[1]);
}

// The bits of all the crossing tests read of the contour f..l: its types,
// points and tangents, and the incoming tangents of its corners (biarcOf's
// at a segment's end), with whether it is the outline's first (a first
// contour takes no incoming tangent at its second point); pointsOnly, its
// types and points alone (see Fitter). Appended to key.
void contourKey(const int16_t *types, const float *x, const float *y, int f, int l,
                const float *tx, const float *ty, const float *work, std::vector<uint32_t> &key,
                bool pointsOnly = false)
{
    const auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    if (pointsOnly) {
        // The tangents follow from the points (see Fitter); the first word
        // keeps these keys apart from those with tangents.
        key.push_back(2 + (f >= 2));
        for (int k = std::max(f, 1); k <= l; ++k)
            key.insert(key.end(),
                       {uint32_t(uint16_t(types[k - 1])), bits(x[k - 1]), bits(y[k - 1])});
        return;
    }
    key.push_back(f >= 2);
    for (int k = std::max(f, 1); k <= l; ++k) {
        key.insert(key.end(), {uint32_t(uint16_t(types[k - 1])), bits(x[k - 1]), bits(y[k - 1]),
                               bits(tx[k - 1]), bits(ty[k - 1])});
        if (k > f && types[k - 1] == 13 && k >= 3)
            key.insert(key.end(), {bits(work[k - 3]), bits(work[k - 2])});
    }
}

// Only picks a key's slot (the whole key is compared before use): two words
// a step.
uint64_t keyHash(const uint32_t *key, size_t n)
{
    uint64_t hash = 1469598103934665603ull;
    size_t k = 0;
    for (; k + 1 < n; k += 2) {
        uint64_t w;
        std::memcpy(&w, key + k, sizeof w);
        hash = (hash ^ w) * 1099511628211ull;
    }
    if (k < n)
        hash = (hash ^ key[k]) * 1099511628211ull;
    return hash ^ (hash >> 29);
}

} // namespace

namespace {

// The shapes contourcross made last, with the points and tangents they were
// made from (the first end points of each array: no shape of theirs reads
// further) and which segments they cover. The self-crossing check of the
// same outline mostly asks for the very same shapes: where its points and
// tangents are these, it takes them instead of making them again (a shape
// follows from its segment's points and tangents alone).
struct KeptShapes {
    bool valid = false;
    // Made from tangents fitted contour by contour (see Fitter): only the
    // points are kept and compared.
    bool pointsOnly = false;
    size_t end = 0;
    ShapeList shapes;
    std::vector<uint8_t> made; // by a segment's first point
    std::vector<int16_t> types;
    std::vector<float> x, y, tx, ty, work;

    template <class T> static bool same(const std::vector<T> &kept, const T *now, size_t n)
    {
        return kept.size() == n && (n == 0 || std::memcmp(kept.data(), now, n * sizeof(T)) == 0);
    }
    void keep(const int16_t *t, const float *px, const float *py, const float *ptx,
              const float *pty, const float *pwork, size_t n, bool points)
    {
        types.assign(t, t + n);
        x.assign(px, px + n);
        y.assign(py, py + n);
        pointsOnly = points;
        if (!points) {
            tx.assign(ptx, ptx + n);
            ty.assign(pty, pty + n);
            work.assign(pwork, pwork + n);
        }
        end = n;
        valid = true;
    }
    // Whether the kept shapes are those of these arrays (as far as end).
    bool apply(const int16_t *t, const float *px, const float *py, const float *ptx,
               const float *pty, const float *pwork, bool points) const
    {
        if (!valid || points != pointsOnly || !same(types, t, end) || !same(x, px, end)
            || !same(y, py, end))
            return false;
        return points || (same(tx, ptx, end) && same(ty, pty, end) && same(work, pwork, end));
    }
    // Whether the segments first .. last are all kept.
    bool covers(int first, int last) const
    {
        if (first < 1 || size_t(last) >= end || last >= int(made.size()))
            return false;
        for (int i = first; i <= last; ++i)
            if (!made[size_t(i)])
                return false;
        return true;
    }
};

thread_local KeptShapes keptShapes;

// What the check between two contours gave, by the bits of both (their
// keys one after the other): the crossings, their segments counted from
// each contour's first point. Glyphs that share contours (an accented
// letter and its base) ask for the very same pairs. A slot holds one pair;
// another with the same slot takes its place.
struct KeptPair {
    bool used = false;
    uint64_t hash = 0;
    size_t split = 0;
    std::vector<uint32_t> key;
    std::vector<int32_t> firsts, seconds;
    std::vector<float> hx, hy;
};

// At a quarter of these slots, pairs asked again had often lost their slot
// to others in between (a font's glyphs ask some thousands of pairs).
constexpr size_t kKeptPairs = 4096;

} // namespace

int contourboxesmeet(const float *x, const float *y, const int16_t *table, const int *ncontours)
{
    const int nc = std::max(*ncontours, 0);
    int end = 0;
    const std::vector<Range> ranges = rangesOf(x, y, table, nc, &end);
    for (int c1 = 1; c1 <= nc; ++c1)
        for (int c2 = c1 + 1; c2 <= nc; ++c2)
            if (rangesMeet(ranges[size_t(c1)], ranges[size_t(c2)]))
                return 1;
    return 0;
}

namespace {

int contourcrossWith(const int16_t *types, const float *x, const float *y, const int16_t *table,
                     const float *tx, const float *ty, const float *work, const Fitter *fitter,
                     const int *ncontours, int32_t *firsts, int32_t *seconds, float *hx,
                     float *hy, const int *capacity, int *count, int *status)
{
    *status = 0;
    const float piecetol = kPieceTolerance, boxtol = kBoxTolerance, eps = kSlopeTolerance,
                linetol = kLineTolerance;
    const int nc = std::max(*ncontours, 0);
    int end = 0;
    std::vector<Range> ranges = rangesOf(x, y, table, nc, &end);
    // Only the segments of contours whose boxes meet another's are asked.
    ShapeList shapes;
    KeptShapes &kept = keptShapes;
    kept.valid = false;
    const auto shape = [&](Range &r) {
        if (!shapes.v) {
            shapes.take(1, size_t(end));
            kept.made.assign(size_t(end) + 1, 0);
        }
        if (fitter && !r.fitted) {
            fitter->fit(r.f, r.l);
            r.fitted = true;
        }
        if (!r.shaped) {
            fillShapes(shapes, types, x, y, tx, ty, work, r.f, r.l, piecetol, boxtol);
            for (int i = std::max(r.f, 1); i < r.l; ++i)
                kept.made[size_t(i)] = 1;
        }
        r.shaped = true;
    };
    // Whatever way it ends, the shapes made are kept for the self-crossing
    // check.
    struct Keep {
        const ShapeList &shapes;
        KeptShapes &kept;
        const int16_t *types;
        const float *x, *y, *tx, *ty, *work;
        int end;
        bool points;
        ~Keep()
        {
            if (!shapes.v)
                return;
            kept.shapes = shapes;
            kept.keep(types, x, y, tx, ty, work, size_t(std::max(end, 0)), points);
        }
    } keep{shapes, kept, types, x, y, tx, ty, work, end, fitter != nullptr};
    thread_local std::vector<uint32_t> keys;
    thread_local std::vector<KeptPair> pairTable(kKeptPairs);
    keys.clear();
    const auto keyOf = [&](Range &r) {
        if (r.keyed)
            return;
        r.keyAt = keys.size();
        contourKey(types, x, y, r.f, r.l, tx, ty, work, keys, fitter != nullptr);
        r.keyLength = keys.size() - r.keyAt;
        r.hash = keyHash(keys.data() + r.keyAt, r.keyLength);
        r.keyed = true;
    };
    const auto sameKey = [&](const uint32_t *kept, const Range &r) {
        return r.keyLength == 0
               || std::memcmp(kept, keys.data() + r.keyAt, r.keyLength * sizeof(uint32_t)) == 0;
    };
    for (int c1 = 1; c1 <= nc; ++c1) {
        Range &r1 = ranges[size_t(c1)];
        if (!r1.ok)
            continue;
        for (int c2 = c1 + 1; c2 <= nc; ++c2) {
            Range &r2 = ranges[size_t(c2)];
            if (!rangesMeet(r1, r2))
                continue;
            keyOf(r1);
            keyOf(r2);
            uint64_t hash = (r1.hash * 0x9e3779b97f4a7c15ull) ^ r2.hash;
            hash ^= hash >> 31;
            KeptPair &e = pairTable[size_t(hash % kKeptPairs)];
            if (e.used && e.hash == hash && e.split == r1.keyLength
                && e.key.size() == r1.keyLength + r2.keyLength && sameKey(e.key.data(), r1)
                && sameKey(e.key.data() + r1.keyLength, r2)) {
                for (size_t k = 0; k < e.firsts.size(); ++k) {
                    if (*count >= *capacity) {
                        *status = -1;
                        return 0;
                    }
                    appendCrossing(firsts, seconds, hx, hy, count, e.firsts[k] + r1.f,
                                   e.seconds[k] + r2.f, e.hx[k], e.hy[k]);
                }
                continue;
            }
            shape(r1);
            shape(r2);
            const int before = *count;
            bool full = false;
            eachMeetingPair(shapes, std::max(r1.f, 1), r1.l - 1, std::max(r2.f, 1), r2.l - 1,
                            [&](int i, int j) {
                                const int ie = i + 1, je = j + 1;
                                float px = 0, py = 0;
                                int found = 1;
                                shapecross(shapes[size_t(i)], shapes[size_t(j)], types, x, y, i,
                                           ie, j, je, &piecetol, &boxtol, &eps, &linetol, &px,
                                           &py, &found);
                                if (found != 0)
                                    return true;
                                if (*count >= *capacity) {
                                    full = true;
                                    return false;
                                }
                                appendCrossing(firsts, seconds, hx, hy, count, i, j, px, py);
                                return true;
                            });
            if (full) {
                *status = -1;
                return 0;
            }
            e.used = false;
            e.hash = hash;
            e.split = r1.keyLength;
            e.key.assign(keys.data() + r1.keyAt, keys.data() + r1.keyAt + r1.keyLength);
            e.key.insert(e.key.end(), keys.data() + r2.keyAt, keys.data() + r2.keyAt + r2.keyLength);
            e.firsts.clear();
            e.seconds.clear();
            e.hx.clear();
            e.hy.clear();
            for (int k = std::max(before, 0); k < *count; ++k) {
                e.firsts.push_back(firsts[k] - r1.f);
                e.seconds.push_back(seconds[k] - r2.f);
                e.hx.push_back(hx[k]);
                e.hy.push_back(hy[k]);
            }
            e.used = true;
        }
    }
    return 0;
}

} // namespace

int contourcross(const int16_t *types, const float *x, const float *y, const int16_t *table,
                 const float *tx, const float *ty, const float *work, const int *ncontours,
                 int32_t *firsts, int32_t *seconds, float *hx, float *hy, const int *capacity,
                 int *count, int *status)
{
    return contourcrossWith(types, x, y, table, tx, ty, work, nullptr, ncontours, firsts, seconds,
                            hx, hy, capacity, count, status);
}

int contourcross_fitting(const int16_t *types, const float *x, const float *y,
                         const int16_t *table, float *tx, float *ty, float *work, float *cdx,
                         float *cdy, float *clen, const int *ncontours, int32_t *firsts,
                         int32_t *seconds, float *hx, float *hy, const int *capacity, int *count,
                         int *status)
{
    const Fitter fitter{types, x, y, tx, ty, work, cdx, cdy, clen};
    return contourcrossWith(types, x, y, table, tx, ty, work, &fitter, ncontours, firsts,
                            seconds, hx, hy, capacity, count, status);
}

namespace {

int selfcrossWith(const ShapeList &shapes, const int16_t *types, const float *x, const float *y,
                  int f, int l, int32_t *firsts, int32_t *seconds, float *hx, float *hy,
                  int *count, int *status);

} // namespace

int selfcross_contour(const int16_t *types, const float *x, const float *y, const int *first,
                      const int *last, const float *tx, const float *ty, const float *work,
                      int32_t *firsts, int32_t *seconds, float *hx, float *hy, int *count,
                      int *status)
{
    *status = 0;
    const float piecetol = kPieceTolerance, boxtol = kBoxTolerance;
    const int f = *first, l = *last;
    const ShapeList shapes = shapesOf(types, x, y, tx, ty, work, f, l, piecetol, boxtol);
    return selfcrossWith(shapes, types, x, y, f, l, firsts, seconds, hx, hy, count, status);
}

namespace {

int selfcrossWith(const ShapeList &shapes, const int16_t *types, const float *x, const float *y,
                  int f, int l, int32_t *firsts, int32_t *seconds, float *hx, float *hy,
                  int *count, int *status)
{
    *status = 0;
    const float piecetol = kPieceTolerance, boxtol = kBoxTolerance, eps = kSlopeTolerance,
                linetol = kLineTolerance;
    eachMeetingPair(shapes, std::max(f, 1), l - 1, std::max(f, 1), l - 1, [&](int i, int j) {
        const int ie = i + 1, je = j + 1;
        float px = 0, py = 0;
        int found = 1;
        shapecross(shapes[size_t(i)], shapes[size_t(j)], types, x, y, i, ie, j, je, &piecetol,
                   &boxtol, &eps, &linetol, &px, &py, &found);
        if (found != 0)
            return true;
        auto near = [&](int p) {
            return std::fabs(px - x[p - 1]) <= kNearPoint && std::fabs(py - y[p - 1]) <= kNearPoint;
        };
        // Segments that meet at their ends touch there and do not cross:
        // neighbours, the last and the first, and a segment beside a
        // doubled point.
        if ((near(i) || near(i + 1)) && (near(j) || near(j + 1)))
            return true;
        if (*count >= kSelfCrossingsPerContour) {
            *status = -1;
            return false;
        }
        appendCrossing(firsts, seconds, hx, hy, count, i, j, px, py);
        return true;
    });
    return 0;
}

} // namespace

namespace {

// What the self-crossing check of one contour gave, by the bits of all it
// reads: its types, points and tangents, and the incoming tangents of its
// corners. Glyphs that share a contour (an accented letter and its base)
// ask it for the very same ones. Segment numbers are kept counted from the
// contour's first point. Each hash has two slots; a contour that finds
// both taken takes the one used longer ago.
struct KeptSelfcross {
    bool used = false;
    uint64_t hash = 0, stamp = 0;
    std::vector<uint32_t> key;
    int n = 0, status = 0;
    // As long as the crossings: most contours have none, and whole lists in
    // every slot made the table too large to keep more slots.
    std::vector<int32_t> firsts, seconds;
    std::vector<float> hx, hy;
};

// made: the segment shapes of these very points and tangents where the
// check between contours made them, else null (they are made here).
void keptSelfcross(const int16_t *types, const float *x, const float *y, int f, int l,
                   const float *tx, const float *ty, const float *work, const Fitter *fitter,
                   const ShapeList *made, int32_t *firsts, int32_t *seconds, float *hx,
                   float *hy, int *count, int *status)
{
    thread_local std::vector<uint32_t> key;
    key.clear();
    contourKey(types, x, y, f, l, tx, ty, work, key, fitter != nullptr);
    const uint64_t hash = keyHash(key.data(), key.size());
    // A font's glyphs ask some thousands of contours: at a quarter of these
    // slots one contour in eighteen asked again had lost its slot.
    constexpr size_t kSlots = 16384;
    thread_local std::vector<KeptSelfcross> table(kSlots);
    thread_local uint64_t uses = 0;
    ++uses;
    KeptSelfcross *const two = &table[size_t(hash % kSlots) & ~size_t(1)];
    for (int w = 0; w < 2; ++w) {
        KeptSelfcross &c = two[w];
        if (c.used && c.hash == hash && c.key == key) {
            c.stamp = uses;
            for (int k = 0; k < c.n; ++k) {
                firsts[k] = c.firsts[k] + f;
                seconds[k] = c.seconds[k] + f;
                hx[k] = c.hx[k];
                hy[k] = c.hy[k];
            }
            *count = c.n;
            *status = c.status;
            return;
        }
    }
    KeptSelfcross &e = two[0].stamp <= two[1].stamp ? two[0] : two[1];
    e.stamp = uses;
    const int first = f, last = l;
    *count = 0;
    if (made) {
        selfcrossWith(*made, types, x, y, f, l, firsts, seconds, hx, hy, count, status);
    } else {
        if (fitter)
            fitter->fit(f, l);
        selfcross_contour(types, x, y, &first, &last, tx, ty, work, firsts, seconds, hx, hy,
                          count, status);
    }
    e.used = true;
    e.hash = hash;
    e.key = key;
    e.n = std::clamp(*count, 0, int(kSelfCrossingsPerContour));
    e.status = *status;
    e.firsts.resize(size_t(e.n));
    e.seconds.resize(size_t(e.n));
    e.hx.resize(size_t(e.n));
    e.hy.resize(size_t(e.n));
    for (int k = 0; k < e.n; ++k) {
        e.firsts[k] = firsts[k] - f;
        e.seconds[k] = seconds[k] - f;
        e.hx[k] = hx[k];
        e.hy[k] = hy[k];
    }
}

} // namespace

namespace {

int selfcrossAll(const int16_t *types, const float *x, const float *y, const int16_t *table,
                 const float *tx, const float *ty, const float *work, const Fitter *fitter,
                 const int *ncontours, int32_t *firsts, int32_t *seconds, float *hx, float *hy,
                 const int *capacity, int *count, int *status)
{
    *status = 0;
    int32_t cf[kSelfCrossingsPerContour], cs[kSelfCrossingsPerContour];
    float cx[kSelfCrossingsPerContour], cy[kSelfCrossingsPerContour];
    // The kept shapes are asked only for an outline as long as theirs.
    int end = 0;
    for (int c = 1; c <= *ncontours; ++c) {
        int sense, nesting, f, l, st = 0;
        zr4poi(table, &c, &sense, &nesting, &f, &l, &st);
        if (st == 0)
            end = std::max(end, l);
    }
    const bool useKept = keptShapes.valid && size_t(end) == keptShapes.end
                         && keptShapes.apply(types, x, y, tx, ty, work, fitter != nullptr);
    for (int c = 1; c <= *ncontours; ++c) {
        int sense, nesting, f, l, st = 0;
        zr4poi(table, &c, &sense, &nesting, &f, &l, &st);
        if (st)
            continue;
        int n = 0, s = 0;
        // A contour checked before is taken from the kept results even where
        // its shapes are at hand: the pair loops cost far more than the key.
        const bool shaped = useKept && keptShapes.covers(std::max(f, 1), l - 1);
        keptSelfcross(types, x, y, f, l, tx, ty, work, fitter,
                      shaped ? &keptShapes.shapes : nullptr, cf, cs, cx, cy, &n, &s);
        for (int k = 0; k < n; ++k) {
            if (*count >= *capacity) {
                *status = 1;
                return 0;
            }
            appendCrossing(firsts, seconds, hx, hy, count, cf[k], cs[k], cx[k], cy[k]);
        }
        if (s != 0) {
            *status = 1;
            return 0;
        }
    }
    return 0;
}

} // namespace

int selfcross(const int16_t *types, const float *x, const float *y, const int16_t *table,
              const float *tx, const float *ty, const float *work, const int *ncontours,
              int32_t *firsts, int32_t *seconds, float *hx, float *hy, const int *capacity,
              int *count, int *status)
{
    return selfcrossAll(types, x, y, table, tx, ty, work, nullptr, ncontours, firsts, seconds, hx,
                        hy, capacity, count, status);
}

int selfcross_fitting(const int16_t *types, const float *x, const float *y, const int16_t *table,
                      float *tx, float *ty, float *work, float *cdx, float *cdy, float *clen,
                      const int *ncontours, int32_t *firsts, int32_t *seconds, float *hx,
                      float *hy, const int *capacity, int *count, int *status)
{
    const Fitter fitter{types, x, y, tx, ty, work, cdx, cdy, clen};
    return selfcrossAll(types, x, y, table, tx, ty, work, &fitter, ncontours, firsts, seconds, hx,
                        hy, capacity, count, status);
}

int dropcollinear_all(int *n, int16_t *types, float *x, float *y)
{
    int first = 1;
    while (first <= *n) {
        while (first <= *n && types[first - 1] != 12)
            ++first;
        if (first > *n)
            break;
        int last = first + 1;
        while (last <= *n && types[last - 1] != 12)
            ++last;
        --last;
        if (last > first)
            dropcollinear(n, &first, &last, types, x, y);
        first = last + 1;
    }
    return 0;
}

int printtext(const char *text)
{
    if (text)
        fputs(text, stdout);
    return 0;
}
