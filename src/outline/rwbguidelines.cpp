/*
 * Keeps a glyph's guideline settings together with a growing list of guidelines, and answers how
 * far a point is from them and where it would snap to. Changes to the list pass through
 * guidelines_list_access, which turns the list header into a dynArray and writes the result back,
 * so count and entries stay in step. The add functions fill one entry and end in guidelines_add,
 * which drops duplicates. On the measuring side guideline_distance picks the geometry by kind, the
 * nearest functions compare its results over the list, and moving and removing build on the
 * nearest index.
 */
#include "rwbguidelines.h"

#include "rwbgeometry.h"
#include "rwblines.h"
#include "zovalloc.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr float kFar = 20000.0f;

dynArray *listView(const ZovGuidelines *set, dynArray *d)
{
    // The accessor only reads through the header in read mode.
    return guidelines_list_access(const_cast<ZovGuidelineList *>(&set->list), 0, d, DYNARRAY_READ);
}

template <class T> int order(T a, T b)
{
    return a > b ? 1 : a < b ? -1 : 0;
}

// The control point of a parabolic guideline; false when its tangents are
// parallel and it has no geometry.
struct Parabola {
    // (x0, y0) is reached at t = 0, (x2, y2) at t = 1; (cx, cy) is the meeting point of the two
    // end tangents.
    float x0, y0, x2, y2, cx, cy;
};

// Tangents arrive with y before x, while line_point wants x first; the swap happens in the call
// below. On false p's control point is not set.
bool parabolaOf(float x1, float y1, float t1y, float t1x, float x2, float y2, float t2y, float t2x, Parabola *p)
{
    p->x0 = x1;
    p->y0 = y1;
    p->x2 = x2;
    p->y2 = y2;
    return line_point(x1, y1, t1x, t1y, x2, y2, t2x, t2y, &p->cx, &p->cy) == 0;
}

// Calls chord(prev x, prev y, x, y) for the chords of the curve followed
// from t = start in steps of 0.05 until the first t beyond 4.
template <class Chord> void sampleChords(const Parabola &p, float start, Chord chord)
{
    // The test follows the step, so the last chord ends a little past t = 4. Each end becomes the
    // next start, so the chords join without gaps.
    float t = start;
    float px, py;
    parabola_point(p.x0, p.y0, p.x2, p.y2, p.cx, p.cy, t, &px, &py);
    do {
        t += 0.05f;
        float x, y;
        parabola_point(p.x0, p.y0, p.x2, p.y2, p.cx, p.cy, t, &x, &y);
        chord(px, py, x, y);
        px = x;
        py = y;
    } while (!(t > 4.0f));
}

void writePoint(float *sx, float *sy, float x, float y)
{
    if (sx)
        *sx = x;
    if (sy)
        *sy = y;
}

SfntStatus addWithKind(ZovGuidelines *set, ZovGuideline e)
{
    return guidelines_add(set, &e);
}

} // namespace

// ---- record and list

void guidelines_defaults(ZovGuidelines *set)
{
    if (!set)
        return;
    for (int32_t &w : set->horizontalLines)
        w = GUIDELINE_UNSET;
    for (int32_t &w : set->verticalLines)
        w = GUIDELINE_UNSET;
    set->showLsb = 1;
    set->showRsb = 1;
    set->showXmin = set->showXmax = set->showCenterWidth = set->showCenterTotalWidth = 0;
    set->showEmSquare = set->showEmFrame = set->emSize = set->emOffsetY = 0;
    set->emFramePercent = 90;
    set->italicAngle = 0.0f;
    set->gridMethod = 2;
    set->gridDistanceX = set->gridDistanceY = 0;
    set->gridLinesX = set->gridLinesY = 10;
    set->gridOrigin = 1;
    set->gridInsideEmOnly = 0;
    // Drops the list without freeing it. That suits raw memory, as in guidelines_duplicate; a set
    // that owns entries has to be cleared first.
    set->list = ZovGuidelineList{0, nullptr};
}

void guidelines_clear(ZovGuidelines *set)
{
    if (!set)
        return;
    dynArray d;
    listView(set, &d);
    dynArrayFree(&d, DYNARRAY_WHOLE);
    // Writes the emptied view back; otherwise the set would go on pointing at freed entries.
    guidelines_list_access(&set->list, 0, &d, DYNARRAY_WRITE);
}

void guidelines_reset(ZovGuidelines *set)
{
    // Clearing comes first, because the defaults null the list pointer and the entries would leak.
    guidelines_clear(set);
    guidelines_defaults(set);
}

uint32_t guidelines_count(const ZovGuidelines *set)
{
    return set ? set->list.count : 0;
}

// Replaces dest's list alone and leaves its settings. A null or empty src empties the list; if the
// copy fails, dest is unchanged.
SfntStatus guidelines_copy(ZovGuidelines *dest, const ZovGuidelines *src)
{
    if (!dest || dest == src)
        return DYNARRAY_OK;
    dynArray to;
    dynArrayInitEmpty(&to);
    if (src && src->list.count) {
        // Copied before dest's list goes: src may point into it.
        dynArray from;
        listView(src, &from);
        SfntStatus st = dynArrayCopy(&to, &from, DYNARRAY_WHOLE);
        if (st != DYNARRAY_OK)
            return st;
    }
    guidelines_clear(dest);
    guidelines_list_access(&dest->list, 0, &to, DYNARRAY_WRITE);
    return DYNARRAY_OK;
}

SfntStatus guidelines_assign(ZovGuidelines *dest, const ZovGuidelines *src)
{
    if (!dest || !src || dest == src)
        return DYNARRAY_OK;
    // Brings over the plain settings. The block has to end before the list: with src's entries
    // pointer in dest, guidelines_copy would free entries that src still owns.
    std::memcpy(dest, src, GUIDELINES_WORDS * 4);
    return guidelines_copy(dest, src);
}

ZovGuidelines *guidelines_duplicate(const ZovGuidelines *set)
{
    if (!set)
        return nullptr;
    auto *copy = static_cast<ZovGuidelines *>(zovmalloc(sizeof(ZovGuidelines)));
    if (!copy)
        return nullptr;
    // The fresh block holds garbage, and the assignment below ends up clearing the copy's list, so
    // it has to be a valid empty one first.
    guidelines_defaults(copy);
    if (guidelines_assign(copy, set) != DYNARRAY_OK) {
        guidelines_free(&copy);
        return nullptr;
    }
    return copy;
}

void guidelines_free(ZovGuidelines **set)
{
    if (!set || !*set)
        return;
    guidelines_clear(*set);
    zovfree(set);
}

dynArray *guidelines_list_access(void *header, int index, dynArray *d, int mode)
{
    auto *h = static_cast<ZovGuidelineList *>(header);
    if (!h || !d || index != 0)
        return nullptr;
    // Takes over d's data pointer without freeing the old entries, so whoever writes must have
    // released or moved them.
    if (mode & DYNARRAY_WRITE) {
        h->count = d->count;
        h->entries = static_cast<ZovGuideline *>(d->data);
        return d;
    }
    return dynArrayInit(h->count, h->entries, sizeof(ZovGuideline), nullptr, guideline_compare, nullptr, d);
}

// ---- entries

void guideline_zero(ZovGuideline *entry)
{
    if (entry)
        std::memset(entry, 0, sizeof *entry);
}

// Empty entries, kind 0, sort behind the others. Within a kind just the fields that kind uses are
// compared, and exactly: horizontals at 500 and 500.5 are two guidelines.
int guideline_compare(const void *pa, const void *pb)
{
    const auto *a = static_cast<const ZovGuideline *>(pa);
    const auto *b = static_cast<const ZovGuideline *>(pb);
    if (a->kind == 0)
        return b->kind == 0 ? 0 : 1;
    if (b->kind == 0)
        return -1;
    if (int r = order(a->kind, b->kind))
        return r;
    switch (a->kind) {
    case GUIDELINE_HORIZONTAL:
    case GUIDELINE_VERTICAL:
        return order(a->a, b->a);
    case GUIDELINE_DIAGONAL:
        if (int r = order(a->a, b->a))
            return r;
        if (int r = order(a->b, b->b))
            return r;
        return order(a->angle, b->angle);
    case GUIDELINE_PARABOLIC: {
        const float ka[] = {a->a, a->b, a->c, a->d, a->t1.y, a->t1.x, a->t2y, a->t2x};
        const float kb[] = {b->a, b->b, b->c, b->d, b->t1.y, b->t1.x, b->t2y, b->t2x};
        for (int i = 0; i < 8; ++i)
            if (int r = order(ka[i], kb[i]))
                return r;
        return 0;
    }
    default:
        return 0;
    }
}

SfntStatus guidelines_add(ZovGuidelines *set, const ZovGuideline *entry)
{
    if (!set || !entry)
        return DYNARRAY_NO_DATA;
    // Adding an equal guideline reports success yet leaves the list as it was, so the status does
    // not tell whether it grew. The scan is linear and needs no sorted list.
    for (uint32_t i = 0; i < set->list.count; ++i)
        if (guideline_compare(&set->list.entries[i], entry) == 0)
            return DYNARRAY_OK;
    return dynArrayMemberAppend(&set->list, 0, guidelines_list_access, entry);
}

SfntStatus guidelines_add_horizontal(ZovGuidelines *set, float y)
{
    ZovGuideline e;
    guideline_zero(&e);
    e.kind = GUIDELINE_HORIZONTAL;
    e.a = y;
    return addWithKind(set, e);
}

SfntStatus guidelines_add_vertical(ZovGuidelines *set, float x)
{
    ZovGuideline e;
    guideline_zero(&e);
    e.kind = GUIDELINE_VERTICAL;
    e.a = x;
    return addWithKind(set, e);
}

SfntStatus guidelines_add_diagonal(ZovGuidelines *set, float x1, float y1, float x2, float y2)
{
    ZovGuideline e;
    guideline_zero(&e);
    e.kind = GUIDELINE_DIAGONAL;
    e.a = x1;
    e.b = y1;
    // Keeps a point and an angle, not the second point. From (0, 0) to (100, 100) the angle is
    // 0.785; with the points swapped it is -2.356, and guideline_compare sees a different
    // guideline.
    e.angle = std::atan2(double(y2 - y1), double(x2 - x1));
    return addWithKind(set, e);
}

SfntStatus guidelines_add_parabolic(ZovGuidelines *set, float x1, float y1, float t1y, float t1x, float x2, float y2,
                                    float t2y, float t2x)
{
    ZovGuideline e;
    guideline_zero(&e);
    e.kind = GUIDELINE_PARABOLIC;
    e.a = x1;
    e.b = y1;
    e.t1.y = t1y;
    e.t1.x = t1x;
    e.c = x2;
    e.d = y2;
    e.t2y = t2y;
    e.t2x = t2x;
    return addWithKind(set, e);
}

const ZovGuideline *guidelines_entry(const ZovGuidelines *set, int n)
{
    // Also sorts out the special results of guidelines_nearest: 0 on an empty list and the count
    // when nothing could be measured both yield null.
    if (!set || n < 0 || uint32_t(n) >= set->list.count || !set->list.entries)
        return nullptr;
    return &set->list.entries[n];
}

void guidelines_remove(ZovGuidelines *set, int n)
{
    if (!guidelines_entry(set, n))
        return;
    dynArrayMemberRemoveRange(&set->list, 0, guidelines_list_access, uint32_t(n), 1);
}

void guidelines_remove_nearest(ZovGuidelines *set, float x, float y)
{
    guidelines_remove(set, guidelines_nearest(set, x, y, nullptr));
}

// Adds a guideline shaped like the one nearest to (x1, y1) at the target position and returns the
// index of the found one, which itself stays in the list.
int guidelines_move(ZovGuidelines *set, float x1, float y1, float x2, float y2)
{
    float dist = -1;
    const int n = guidelines_nearest(set, x1, y1, &dist);
    const ZovGuideline *found = guidelines_entry(set, n);
    if (!found || !(dist > 0))
        return -1;
    // The add may move the entries: work on a copy.
    const ZovGuideline g = *found;
    switch (g.kind) {
    case GUIDELINE_HORIZONTAL:
        guidelines_add_horizontal(set, y2);
        break;
    case GUIDELINE_VERTICAL:
        guidelines_add_vertical(set, x2);
        break;
    case GUIDELINE_DIAGONAL: {
        const float c = float(std::cos(g.angle)), s = float(std::sin(g.angle));
        // The new guideline passes through (x2, y2) at the old angle but is anchored 20000 units
        // back: at angle 0 and target (100, 50) its stored point is (-19900, 50).
        guidelines_add_diagonal(set, x2 - kFar * c, y2 - kFar * s, x2 + kFar * c, y2 + kFar * s);
        break;
    }
    case GUIDELINE_PARABOLIC: {
        const float dx = x2 - x1, dy = y2 - y1;
        guidelines_add_parabolic(set, g.a + dx, g.b + dy, g.t1.y, g.t1.x, g.c + dx, g.d + dy, g.t2y, g.t2x);
        break;
    }
    default:
        return -1;
    }
    return n;
}

void guidelines_dump(const ZovGuidelines *set)
{
    const uint32_t n = guidelines_count(set);
    std::printf("Number of character guidelines = %u:", n);
    for (uint32_t i = 0; i < n && set->list.entries; ++i) {
        const ZovGuideline &g = set->list.entries[i];
        switch (g.kind) {
        case GUIDELINE_HORIZONTAL:
            std::printf("Horizontal Guideline at y=%f\n", double(g.a));
            break;
        case GUIDELINE_VERTICAL:
            std::printf("Vertical Guideline at x=%f\n", double(g.a));
            break;
        case GUIDELINE_DIAGONAL:
            std::printf("Diagonal Guideline tru x %f y %f angle %f\n", double(g.a), double(g.b),
                        g.angle * 180.0 / 3.14159);
            break;
        case GUIDELINE_PARABOLIC:
            std::printf("Parabolic Guideline tru x %f y %f and x %f y %f\n", double(g.a), double(g.b), double(g.c),
                        double(g.d));
            break;
        default:
            std::printf("Unknown Guideline !!!\n");
            break;
        }
    }
    std::printf("\n");
    std::fflush(stdout);
}

// ---- snapping

int line_point(float x1, float y1, float dx1, float dy1, float x2, float y2, float dx2, float dy2, float *x,
               float *y)
{
    // Solves P1 + s * d1 = P2 + u * d2 for s. The lines through (0, 0) along (1, 0) and through
    // (10, 10) along (0, 1) give det 1, s = 10 and the point (10, 0). Just an exact zero counts as
    // parallel, so nearly parallel lines yield a far-off point.
    const double det = double(dx1) * dy2 - double(dx2) * dy1;
    if (det == 0.0)
        return 1;
    const double s = (double(dy2) * (double(x2) - x1) - double(dx2) * (double(y2) - y1)) / det;
    writePoint(x, y, float(x1 + s * dx1), float(y1 + s * dy1));
    return 0;
}

// Quadratic Bezier curve in nested form. From (0, 0) to (100, 0) with control point (50, 100), t =
// 0.5 gives (50, 50). Outside 0 to 1 the same formula carries the parabola on past its end points.
void parabola_point(float x0, float y0, float x2, float y2, float cx, float cy, float t, float *x, float *y)
{
    writePoint(x, y, x0 - t * (2 * (x0 - cx) - t * (x0 - 2 * cx + x2)),
               y0 - t * (2 * (y0 - cy) - t * (y0 - 2 * cy + y2)));
}

float diagonal_distance(float x0, float y0, double angle, float x, float y, float *ux, float *uy, float *fx,
                        float *fy)
{
    const float c = float(std::cos(angle)), s = float(std::sin(angle));
    float bx, by;
    // perpfoot wants a second point on the line. Dividing by the larger of cosine and sine keeps
    // the quotient near or below 1 and avoids a division by 0 for vertical and horizontal
    // guidelines.
    if (std::fabs(c) > 0.7071067f) {
        bx = x0 + kFar;
        by = y0 + kFar * s / c;
    } else {
        bx = x0 + kFar * c / s;
        by = y0 + kFar;
    }
    float dist, vx, vy, footx, footy;
    int where;
    perpfoot(&x, &y, &x0, &y0, &bx, &by, &dist, &vx, &vy, &footx, &footy, &where);
    writePoint(ux, uy, vx, vy);
    writePoint(fx, fy, footx, footy);
    return dist;
}

float parabola_nearest(float x1, float y1, float t1y, float t1x, float x2, float y2, float t2y, float t2x, float x,
                       float y, float *sx, float *sy)
{
    Parabola p;
    if (!parabolaOf(x1, y1, t1y, t1x, x2, y2, t2y, t2x, &p))
        return -1.0f;
    bool have = false;
    float best = 0, bx = 0, by = 0, ax = 0, ay = 0;
    // Finds the chord whose far end lies nearest to the point; the perpendicular is then dropped
    // on that chord. Starting one step before -3 makes t = -3 itself the end of a chord and so a
    // candidate. Squared distances are enough for comparing.
    sampleChords(p, -3.0f - 0.05f, [&](float px, float py, float cx, float cy) {
        const float d = (cx - x) * (cx - x) + (cy - y) * (cy - y);
        if (!have || d < best) {
            have = true;
            best = d;
            ax = px;
            ay = py;
            bx = cx;
            by = cy;
        }
    });
    float dist, ux, uy, fx, fy;
    int where;
    perpfoot(&x, &y, &ax, &ay, &bx, &by, &dist, &ux, &uy, &fx, &fy, &where);
    writePoint(sx, sy, fx, fy);
    return std::fabs(dist);
}

int parabola_axis_snap(int direction, float x1, float y1, float t1y, float t1x, float x2, float y2, float t2y,
                       float t2x, float x, float y, float *sx, float *sy, float *dist)
{
    if (direction != 1 && direction != 2)
        return 1;
    Parabola p;
    if (!parabolaOf(x1, y1, t1y, t1x, x2, y2, t2y, t2x, &p))
        return 1;
    const float ex = direction == 1 ? x + 1000.0f : x, ey = direction == 1 ? y : y + 1000.0f;
    const float eps = 0.00001f, tol = 0.1f;
    float best = 1.0e20f, bestX = 0, bestY = 0;
    bool found = false;
    sampleChords(p, -3.0f, [&](float px, float py, float cx, float cy) {
        // Skips chords with both ends on one side of the probe line. For y = 50, ends at 30 and 40
        // give 20 * 10 > 0 and are dropped; ends at 40 and 60 give -100 and stay.
        if (direction == 1 ? (y - py) * (y - cy) > 0 : (x - px) * (x - cx) > 0)
            return;
        float ix, iy;
        int status;
        lineintersect(&px, &py, &cx, &cy, &x, &y, &ex, &ey, &eps, &tol, &ix, &iy, &status);
        if (status != 0)
            return;
        int32_t label = 0;
        int n = 1;
        clipbox(&px, &py, &cx, &cy, &label, &ix, &iy, &n);
        if (n != 1)
            return;
        const float shift = direction == 1 ? std::fabs(x - ix) : std::fabs(y - iy);
        if (shift < best) {
            best = shift;
            bestX = direction == 1 ? ix : x;
            bestY = direction == 1 ? y : iy;
            found = true;
        }
    });
    if (!found)
        return 1;
    writePoint(sx, sy, bestX, bestY);
    if (dist)
        *dist = best;
    return 0;
}

float guideline_distance(const ZovGuideline *g, float x, float y, int mode, float *sx, float *sy)
{
    writePoint(sx, sy, 0, 0);
    if (!g)
        return -1.0f;
    switch (g->kind) {
    case GUIDELINE_HORIZONTAL:
        // A horizontal guideline cannot be reached by moving sideways, so it answers to vertical
        // and orthogonal snapping; a vertical one mirrors this.
        if (mode != GUIDELINE_SNAP_VERTICAL && mode != GUIDELINE_SNAP_ORTHOGONAL)
            return -1.0f;
        writePoint(sx, sy, x, g->a);
        return std::fabs(y - g->a);
    case GUIDELINE_VERTICAL:
        if (mode != GUIDELINE_SNAP_HORIZONTAL && mode != GUIDELINE_SNAP_ORTHOGONAL)
            return -1.0f;
        writePoint(sx, sy, g->a, y);
        return std::fabs(x - g->a);
    case GUIDELINE_DIAGONAL: {
        float ux, uy, fx, fy;
        const float d = diagonal_distance(g->a, g->b, g->angle, x, y, &ux, &uy, &fx, &fy);
        if (mode == GUIDELINE_SNAP_HORIZONTAL) {
            // A guideline almost parallel to the movement would be met at least 1000 times the
            // distance away, so it does not count.
            if (!(std::fabs(uy) > 0.001f))
                return -1.0f;
            // The normal of (ux, uy) is (uy, -ux), hence the plus for x here and the minus for y
            // below. At 45 degrees a distance of 10 becomes a shift of 14.14.
            const float shift = d / uy;
            writePoint(sx, sy, x + shift, y);
            return std::fabs(shift);
        }
        if (mode == GUIDELINE_SNAP_VERTICAL) {
            if (!(std::fabs(ux) > 0.001f))
                return -1.0f;
            const float shift = d / ux;
            writePoint(sx, sy, x, y - shift);
            return std::fabs(shift);
        }
        writePoint(sx, sy, fx, fy);
        return std::fabs(d);
    }
    case GUIDELINE_PARABOLIC: {
        if (mode == GUIDELINE_SNAP_HORIZONTAL || mode == GUIDELINE_SNAP_VERTICAL) {
            float px, py, shift;
            // mode is passed on as the direction, so the two snap constants have to be the 1 and 2
            // that parabola_axis_snap accepts.
            if (parabola_axis_snap(mode, g->a, g->b, g->t1.y, g->t1.x, g->c, g->d, g->t2y, g->t2x, x, y, &px, &py,
                                   &shift))
                return -1.0f;
            writePoint(sx, sy, px, py);
            return shift;
        }
        float px = 0, py = 0;
        const float d = parabola_nearest(g->a, g->b, g->t1.y, g->t1.x, g->c, g->d, g->t2y, g->t2x, x, y, &px, &py);
        if (d >= 0)
            writePoint(sx, sy, px, py);
        return d;
    }
    default:
        return -1.0f;
    }
}

int guidelines_nearest(const ZovGuidelines *set, float x, float y, float *dist)
{
    if (dist)
        *dist = -1.0f;
    const uint32_t n = guidelines_count(set);
    if (n == 0 || !set->list.entries)
        return 0;
    // n marks that no guideline could be measured; an empty list returned 0 above. The distance of
    // -1 tells both from a real hit.
    int result = int(n);
    float best = -1.0f;
    for (uint32_t i = 0; i < n; ++i) {
        const float d = guideline_distance(&set->list.entries[i], x, y, GUIDELINE_SNAP_ORTHOGONAL, nullptr, nullptr);
        if (d >= 0 && (best < 0 || d < best)) {
            best = d;
            result = int(i);
        }
    }
    if (dist)
        *dist = best;
    return result;
}

int guidelines_nearest_of_kinds(const ZovGuidelines *set, const ZovGlAdjustParam *adjust, float x, float y,
                                int kinds, float *sx, float *sy, float *dist)
{
    if (dist)
        *dist = -1.0f;
    if (!set || !adjust)
        return -1;
    ZovGuidelines *search = nullptr;
    if (adjust->includeFontLines) {
        // Font lines are added to a copy, so the index returned then refers to that copy and can
        // lie beyond the entries of set.
        search = guidelines_duplicate(set);
        if (!search)
            return -1;
        for (int32_t line : set->horizontalLines)
            if (line != GUIDELINE_UNSET)
                guidelines_add_horizontal(search, float(line));
    }
    const ZovGuidelines *s = search ? search : set;
    int result = -1;
    float best = -1.0f, bx = 0, by = 0;
    for (uint32_t i = 0; i < s->list.count && s->list.entries; ++i) {
        const ZovGuideline &g = s->list.entries[i];
        if (!(g.kind & kinds))
            continue;
        float px, py;
        const float d = guideline_distance(&g, x, y, adjust->mode, &px, &py);
        if (d >= 0 && (best < 0 || d < best)) {
            best = d;
            bx = px;
            by = py;
            result = int(i);
        }
    }
    guidelines_free(&search);
    if (result >= 0) {
        writePoint(sx, sy, bx, by);
        if (dist)
            *dist = best;
    }
    return result;
}

int guidelines_nearest_segment(const ZovGuidelines *set, float x, float y, float *x1, float *y1, float *x2,
                               float *y2)
{
    writePoint(x1, y1, 0, 0);
    writePoint(x2, y2, 0, 0);
    float dist = -1;
    const int n = guidelines_nearest(set, x, y, &dist);
    const ZovGuideline *g = guidelines_entry(set, n);
    if (!g || !(dist > 0))
        return -1;
    switch (g->kind) {
    case GUIDELINE_HORIZONTAL:
        writePoint(x1, y1, -kFar, g->a);
        writePoint(x2, y2, kFar, g->a);
        break;
    case GUIDELINE_VERTICAL:
        writePoint(x1, y1, g->a, -kFar);
        writePoint(x2, y2, g->a, kFar);
        break;
    case GUIDELINE_DIAGONAL:
        writePoint(x1, y1, g->a, g->b);
        // A diagonal's segment starts at its stored point and runs one way along the angle,
        // whereas the horizontal and vertical ones reach out to both sides.
        writePoint(x2, y2, g->a + kFar * float(std::cos(g->angle)), g->b + kFar * float(std::sin(g->angle)));
        break;
    case GUIDELINE_PARABOLIC:
        // Gives the chord between the two defining points, not the curve.
        writePoint(x1, y1, g->a, g->b);
        writePoint(x2, y2, g->c, g->d);
        break;
    default:
        return -1;
    }
    return n;
}
