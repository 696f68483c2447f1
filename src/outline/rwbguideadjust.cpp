/*
 * Snaps a point to the guidelines of a glyph or to the nearest place where two of them cross. For
 * mode 4 the caller first builds a table with guidelines_adjust_prepare, passes it to
 * guidelines_adjust_point for each point and releases it with guidelines_adjust_free; other modes
 * search the guidelines directly and need no table. Crossings are collected in five passes by
 * pairs of guideline kinds, straight ones by formula and parabolic ones by cutting the curve into
 * short chords. The collecting functions append at *count, so callers set it beforehand.
 */
#include "rwbguideadjust.h"

#include "rwblines.h"
#include "zovalloc.h"

#include <cmath>

namespace {

constexpr float kParallel = 0.00001f, kCoincident = 0.1f, kBox = 0.1f;
constexpr float kFar = 20000.0f;

// The control point is where the tangents at the two ends meet, so a guideline with parallel
// tangents has none and yields false.
bool parabolaControl(const ZovGuideline *p, float *cx, float *cy)
{
    return line_point(p->a, p->b, p->t1.x, p->t1.y, p->c, p->d, p->t2x, p->t2y, cx, cy) == 0;
}

// Appends a point unless the table is full; false when it was.
bool add(float *xs, float *ys, int capacity, int32_t *count, float x, float y)
{
    if (*count >= capacity)
        return false;
    xs[*count] = x;
    ys[*count] = y;
    ++*count;
    return true;
}

// Any status but 0 from lineintersect counts as no crossing, and callers then ignore x and y.
bool crossing(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy, float *x, float *y)
{
    int status = -1;
    lineintersect(&ax, &ay, &bx, &by, &cx, &cy, &dx, &dy, &kParallel, &kCoincident, x, y, &status);
    return status == 0;
}

// The far end of a diagonal's segment for the parabolic pass: from its
// point 20000 units along x or y towards growing values.
void diagonalEnd(const ZovGuideline &g, float *x, float *y)
{
    const float c = float(std::cos(g.angle)), s = float(std::sin(g.angle));
    // Divides by the larger of cosine and sine, so the quotient stays near or below 1 and a steep
    // guideline cannot blow up. At 60 degrees the offset is 11547 in x and 20000 in y.
    if (std::fabs(c) > 0.7071067f) {
        *x = g.a + kFar;
        *y = g.b + kFar * s / c;
    } else {
        *x = g.a + kFar * c / s;
        *y = g.b + kFar;
    }
}

} // namespace

void gladjust_defaults(ZovGlAdjustParam *param)
{
    if (!param)
        return;
    *param = ZovGlAdjustParam{3, 0, 0, -100000.0f, -100000.0f};
}

// Follows the curve from t = -3 to just past 4, beyond its two given points at t = 0 and 1, and
// tests each of the roughly 140 chords against the segment. Steps of 0.05 bound the accuracy of
// the crossings.
int parabola_line_intersections(float x1, float y1, float x2, float y2, const ZovGuideline *p, float *xs, float *ys,
                                int capacity, int *count)
{
    float cx = 0, cy = 0;
    if (!p || !parabolaControl(p, &cx, &cy))
        return 1;
    bool dropped = false;
    float t = -3.0f, px = 0, py = 0;
    parabola_point(p->a, p->b, p->c, p->d, cx, cy, t, &px, &py);
    while (t <= 4.0f) {
        t += 0.05f;
        float qx = 0, qy = 0, x = 0, y = 0;
        parabola_point(p->a, p->b, p->c, p->d, cx, cy, t, &qx, &qy);
        int status = 0;
        segintersect(&x1, &y1, &x2, &y2, &px, &py, &qx, &qy, &kParallel, &kCoincident, &kBox, &x, &y, &status);
        if (status == 2) {
            // A full or absent buffer does not stop the walk; the lost crossing shows in the
            // return value 2.
            if (*count >= capacity || !xs || !ys) {
                dropped = true;
            } else {
                xs[*count] = x;
                ys[*count] = y;
                ++*count;
            }
        }
        // The chord's end starts the next one, which leaves no gap in the followed curve.
        px = qx;
        py = qy;
    }
    return dropped ? 2 : 0;
}

// Cuts a into chords and hands each as a segment to parabola_line_intersections for b, so one call
// costs about 140 times 140 segment tests.
int parabola_parabola_intersections(const ZovGuideline *a, const ZovGuideline *b, float *xs, float *ys,
                                    int capacity, int *count)
{
    float cx = 0, cy = 0;
    if (!a || !b || !parabolaControl(a, &cx, &cy))
        return 1;
    bool dropped = false;
    float t = -3.0f, px = 0, py = 0;
    parabola_point(a->a, a->b, a->c, a->d, cx, cy, t, &px, &py);
    while (t <= 4.0f) {
        t += 0.05f;
        float qx = 0, qy = 0;
        parabola_point(a->a, a->b, a->c, a->d, cx, cy, t, &qx, &qy);
        float cxs[4], cys[4];
        int n = 0;
        const int status = parabola_line_intersections(px, py, qx, qy, b, cxs, cys, 4, &n);
        dropped |= status == 2;
        if (status != 1)
            for (int i = 0; i < n; ++i) {
                if (*count >= capacity) {
                    dropped = true;
                    break;
                }
                xs[*count] = cxs[i];
                ys[*count] = cys[i];
                ++*count;
            }
        px = qx;
        py = qy;
    }
    return dropped ? 2 : 0;
}

int guidelines_intersections(const ZovGuidelines *set, float *xs, float *ys, int capacity, int32_t *count)
{
    if (!set || !xs || !ys || !count || capacity <= 0 || *count < 0)
        return 1;
    const uint32_t n = set->list.entries ? set->list.count : 0;
    const ZovGuideline *e = set->list.entries;
    auto full = [&] { return *count >= capacity; };
    // 1: horizontals with verticals.
    for (uint32_t i = 0; i < n; ++i) {
        if (e[i].kind != GUIDELINE_HORIZONTAL)
            continue;
        // The crossing needs no arithmetic: a vertical at x = 300 and a horizontal at y = 700 meet
        // at (300, 700).
        for (uint32_t j = 0; j < n; ++j)
            if (e[j].kind == GUIDELINE_VERTICAL && !add(xs, ys, capacity, count, e[j].a, e[i].a))
                return 1;
    }
    // 2: horizontals and verticals with diagonals.
    for (uint32_t i = 0; i < n; ++i) {
        const ZovGuideline &h = e[i];
        if (h.kind != GUIDELINE_HORIZONTAL && h.kind != GUIDELINE_VERTICAL)
            continue;
        for (uint32_t j = 0; j < n; ++j) {
            const ZovGuideline &d = e[j];
            if (d.kind != GUIDELINE_DIAGONAL)
                continue;
            // Gives up as soon as the table is full, before knowing whether this pair crosses;
            // what was stored so far stays valid.
            if (full())
                return 1;
            const float c = float(std::cos(d.angle)), s = float(std::sin(d.angle));
            const bool horizontal = h.kind == GUIDELINE_HORIZONTAL;
            float x = 0, y = 0;
            if (crossing(horizontal ? 0.0f : h.a, horizontal ? h.a : 0.0f, horizontal ? 1000.0f : h.a,
                         horizontal ? h.a : 1000.0f, d.a - kFar * c, d.b - kFar * s, d.a + kFar * c, d.b + kFar * s,
                         &x, &y)
                && !add(xs, ys, capacity, count, x, y))
                return 1;
        }
    }
    // 3: pairs of diagonals.
    for (uint32_t i = 0; i < n; ++i) {
        if (e[i].kind != GUIDELINE_DIAGONAL)
            continue;
        // Starting at i + 1 takes each pair once and never a guideline with itself.
        for (uint32_t j = i + 1; j < n; ++j) {
            if (e[j].kind != GUIDELINE_DIAGONAL)
                continue;
            if (full())
                return 1;
            float x = 0, y = 0;
            const float ci = float(std::cos(e[i].angle)), si = float(std::sin(e[i].angle));
            const float cj = float(std::cos(e[j].angle)), sj = float(std::sin(e[j].angle));
            if (crossing(e[i].a, e[i].b, e[i].a + kFar * ci, e[i].b + kFar * si, e[j].a, e[j].b, e[j].a + kFar * cj,
                         e[j].b + kFar * sj, &x, &y)
                && !add(xs, ys, capacity, count, x, y))
                return 1;
        }
    }
    int status = 0;
    // 4: parabolic guidelines with the straight ones.
    for (uint32_t i = 0; i < n; ++i) {
        if (e[i].kind != GUIDELINE_PARABOLIC)
            continue;
        for (uint32_t j = 0; j < n; ++j) {
            const ZovGuideline &l = e[j];
            float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (l.kind == GUIDELINE_HORIZONTAL) {
                x1 = -kFar, y1 = l.a, x2 = kFar, y2 = l.a;
            } else if (l.kind == GUIDELINE_VERTICAL) {
                x1 = l.a, y1 = -kFar, x2 = l.a, y2 = kFar;
            } else if (l.kind == GUIDELINE_DIAGONAL) {
                x1 = l.a, y1 = l.b;
                diagonalEnd(l, &x2, &y2);
            } else {
                continue;
            }
            // A straight line meets a parabola in at most two points, two parabolas in at most
            // four, which fits the buffer sizes here and in pass 5.
            float cx[2], cy[2];
            int found = 0;
            // Each call overwrites status, so a code from an earlier pair is lost and does not end
            // the pass.
            status = parabola_line_intersections(x1, y1, x2, y2, &e[i], cx, cy, 2, &found);
            for (int k = 0; k < found; ++k)
                if (!add(xs, ys, capacity, count, cx[k], cy[k]))
                    return 1;
        }
    }
    // 5: pairs of parabolic guidelines.
    for (uint32_t i = 0; i < n; ++i) {
        if (e[i].kind != GUIDELINE_PARABOLIC)
            continue;
        for (uint32_t j = i + 1; j < n; ++j) {
            if (e[j].kind != GUIDELINE_PARABOLIC)
                continue;
            float cx[4], cy[4];
            int found = 0;
            status = parabola_parabola_intersections(&e[i], &e[j], cx, cy, 4, &found);
            for (int k = 0; k < found; ++k)
                if (!add(xs, ys, capacity, count, cx[k], cy[k]))
                    return 1;
        }
    }
    return status;
}

ZovGlIntersections *guidelines_adjust_prepare(const ZovGuidelines *set, const ZovGlAdjustParam *param)
{
    if (!set || !param || param->mode != 4)
        return nullptr;
    auto *table = ttCallocArray<ZovGlIntersections>(1);
    if (!table)
        return nullptr;
    table->capacity = GLADJUST_INTERSECTION_CAPACITY;
    table->x = ttCallocArray<float>(GLADJUST_INTERSECTION_CAPACITY);
    table->y = ttCallocArray<float>(GLADJUST_INTERSECTION_CAPACITY);
    if (!table->x || !table->y) {
        // The table came zeroed, so an array that was not obtained is null and the release copes
        // with a half-built table.
        guidelines_adjust_free(&table);
        return nullptr;
    }
    if (!param->includeFontLines) {
        guidelines_intersections(set, table->x, table->y, table->capacity, &table->count);
        return table;
    }
    // The font's horizontal lines join a copy, which leaves the caller's set unchanged. If the
    // copy fails the table is still returned, with count 0.
    ZovGuidelines *copy = guidelines_duplicate(set);
    if (copy) {
        for (int32_t y : copy->horizontalLines)
            if (y != GUIDELINE_UNSET)
                guidelines_add_horizontal(copy, float(y));
        guidelines_intersections(copy, table->x, table->y, table->capacity, &table->count);
        guidelines_free(&copy);
    }
    return table;
}

void guidelines_adjust_free(ZovGlIntersections **table)
{
    if (!table || !*table)
        return;
    // The arrays go first, as their pointers live in the block freed last.
    zovfree(&(*table)->x);
    zovfree(&(*table)->y);
    zovfree(table);
}

// A missing argument keeps the loop from running and gives -1. For x = 7 between crossings at 0
// and 10 on the same height the distances are 7 and 3, so index 1 wins.
int nearestguide(const float *x, const float *y, const float *xs, const float *ys, int count, float *dist)
{
    int best = -1;
    float bestDist = -1;
    for (int i = 0; x && y && xs && ys && i < count; ++i) {
        const float dx = *x - xs[i], dy = *y - ys[i];
        const float d = std::sqrt(dx * dx + dy * dy);
        if (best < 0 || d < bestDist) {
            best = i;
            bestDist = d;
        }
    }
    if (dist)
        *dist = bestDist;
    return best;
}

int guidelines_adjust_point(float *x, float *y, const ZovGuidelines *set, const ZovGlAdjustParam *param,
                            const ZovGlIntersections *table)
{
    if (!x || !y || !set || !param)
        return 0;
    if (param->mode != 4) {
        // A mask over the kind bits: 14 leaves out bit 1, 13 leaves out bit 2, 15 admits both.
        // There is no distance limit, so a found guideline moves the point however far it is.
        const int kinds = param->mode == 1 ? 14 : param->mode == 2 ? 13 : 15;
        float sx = 0, sy = 0, d = 0;
        if (guidelines_nearest_of_kinds(set, param, *x, *y, kinds, &sx, &sy, &d) >= 0) {
            *x = sx;
            *y = sy;
        }
        return 0;
    }
    if (!table || !table->x || !table->y || table->count <= 0)
        return 0;
    // Caps the search at the arrays' real length should count exceed it.
    const int count = table->count < table->capacity ? table->count : table->capacity;
    const int i = nearestguide(x, y, table->x, table->y, count, nullptr);
    if (i >= 0) {
        *x = table->x[i];
        *y = table->y[i];
    }
    return 0;
}
