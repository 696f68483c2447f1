/*
 * Finds the straight vertical and horizontal edges of a group of contours and prepares them for
 * linking. Segments are collected into one list per axis, each edge is levelled onto a single
 * coordinate in the point table, and the lists are then sorted by position and handed to
 * axisedges_link. The order matters: straightening changes the positions that sorting compares. In
 * each contour the first point repeats the last one, so a change to the last must also reach the
 * first. The other functions copy, grow, quicksort and write back edge records, whose link lists
 * are separately allocated.
 */
#include "stemaxisedges.h"

#include "stemaxislink.h"
#include "stemgeometry.h"
#include "stemphases.h"
#include "zovalloc.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

enum : int32_t { kVerticalEnd = 0x1, kHorizontalEnd = 0x2, kSerifTip = 0x1000 };

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where floor(v + 0.5)
// alone would give -2.
double roundHalfAway(double v)
{
    return v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
}

// +1 when the contour runs the way its nesting expects, else -1.
int orientationSign(const StemPointTable *t, int contour)
{
    // Bit 4 must come with bit 1, or bit 8 with bit 2; any other combination gives -1.
    const int f = t->contourFlags[contour];
    return ((f & 4) && (f & 1)) || ((f & 8) && (f & 2)) ? 1 : -1;
}

// Reuses the next record of the list, including its link storage: links and linkCapacity stay,
// only linkCount is cleared. The list never grows here; a full or unallocated one gives
// STEM_EDGES_FULL.
int append(StemEdgeList *list, double position, int l, int m, double from, double to, int16_t side)
{
    if (!list->edges || list->count >= list->capacity)
        return STEM_EDGES_FULL;
    StemEdge &e = list->edges[list->count++];
    e.position = position;
    // An edge of an earlier group must not lend its placement or links.
    e.target = 0;
    e.linkCount = 0;
    e.firstPoint = l;
    e.secondPoint = m;
    e.extentStart = from;
    e.extentEnd = to;
    e.flags = side;
    return 0;
}

bool onSerif(int32_t f) { return (f & kStemOnSerif) != 0; }

} // namespace

// Restarts both lists and tests each pair of neighbouring points in the contour range. On a full
// list it stops at once, leaving the edges found so far in place.
int axisedges_collect(StemPointTable *t, StemEdgeList *vertical, StemEdgeList *horizontal,
                      const StemParams *params, int firstContour, int lastContour)
{
    vertical->count = horizontal->count = 0;
    const StemPointPart &p = t->points;
    const double tol = params->axisTolerance, len = params->stemLength;
    if (firstContour < 0)
        firstContour = 0;
    if (lastContour > t->contourCount - 1)
        lastContour = t->contourCount - 1;
    for (int k = firstContour; k <= lastContour; ++k) {
        int first = 0, last = 0;
        contour_bounds(t->contourEnds, k, &first, &last);
        if (first < 0 || last <= first || last >= p.count)
            continue;
        const int s = orientationSign(t, k);
        for (int l = first + 1; l <= last; ++l) {
            // Point first is the repeat of last and is never used as an end. With first 0 and last
            // 4 the segments are 1-2, 2-3, 3-4 and 4-1.
            const int m = l == last ? first + 1 : l + 1;
            const int32_t fl = p.flags[l], fm = p.flags[m];
            const double dx = p.x[m] - p.x[l], dy = p.y[m] - p.y[l];
            int status = 0;
            // The tolerance is inclusive, but the length must be exceeded. A serif point at either
            // end rules out a vertical edge.
            if ((fl & kVerticalEnd) && (fm & kVerticalEnd) && std::fabs(dx) <= tol && !onSerif(fl) && !onSerif(fm)
                && std::fabs(dy) > len) {
                // The sign makes the side independent of the contour's direction: an upward
                // segment gets 1 when s is 1, and 2 when s is -1.
                status = append(vertical, p.x[l], l, m, p.y[l], p.y[m], s * dy < 0 ? 2 : 1);
            } else if ((fl & kHorizontalEnd) && (fm & kHorizontalEnd) && std::fabs(dy) <= tol
                       && std::fabs(dx) > len && (!onSerif(fl) || (fl & kSerifTip))
                       && (!onSerif(fm) || (fm & kSerifTip))) {
                // Unlike for vertical edges, a serif point is accepted here if it also carries
                // kSerifTip. With s 1, a segment of increasing x gets 4, otherwise 8.
                status = append(horizontal, p.y[l], l, m, p.x[l], p.x[m], s * dx > 0 ? 4 : 8);
            }
            if (status)
                return status;
        }
    }
    return 0;
}

// Gives both ends of each edge the same coordinate, x for axis 1 and y for axis 0, and stores it
// as the edge's position. Edges already level are left alone, even at a fractional coordinate.
void axisedges_straighten(StemPointTable *t, StemEdgeList *list, const StemParams *params, int axis)
{
    StemPointPart &p = t->points;
    double *c = axis == 1 ? p.x : p.y;
    for (int i = 0; i < list->count; ++i) {
        StemEdge &e = list->edges[i];
        const int a = e.firstPoint, b = e.secondPoint;
        if (a < 0 || b < 0 || a >= p.count || b >= p.count || c[a] == c[b])
            continue;
        double v = 0;
        bool found = false;
        if (axis == 0 && params->zones) {
            // A coordinate that exactly equals the first value of a zone pair wins over the mean,
            // so that end stays put and the other moves to it. The first point is tried before the
            // second.
            for (const double want : {c[a], c[b]}) {
                for (int z = 0; z < params->zoneCount && z < params->zoneCapacity && !found; ++z)
                    if (params->zones[2 * z] == want) {
                        v = want;
                        found = true;
                    }
                if (found)
                    break;
            }
        }
        // Ends at 100 and 103 have the mean 101.5 and both move to 102.
        if (!found)
            v = roundHalfAway((c[a] + c[b]) / 2);
        c[a] = c[b] = e.position = v;
        for (const int q : {a, b}) {
            // When an end is the last point of its contour, the repeat at the contour's start must
            // follow, or the contour would no longer close.
            const int k = contour_of_point(t->contourEnds, t->contourCount, q);
            if (k >= 0 && t->contourEnds[k] == q) {
                int first = 0, last = 0;
                contour_bounds(t->contourEnds, k, &first, &last);
                if (first >= 0 && first < p.count)
                    c[first] = v;
            }
        }
    }
}

int axisedge_swap(StemEdgeList *list, int a, int b)
{
    // Exchanging the records moves the link lists with them, which is what
    // copying through a temporary edge gives, without storage to fail.
    std::swap(list->edges[a], list->edges[b]);
    return 0;
}

// Insertion sort from the back: the tail is kept ascending and each earlier record sinks into it.
// Positions 30, 10, 20 become 10, 30, 20 and then 10, 20, 30. Equal positions are exchanged too,
// so ties end up in reverse of their former order.
int axisedges_sort(StemEdgeList *list)
{
    const int n = list->count;
    if (n <= 1)
        return 0;
    StemEdge *e = list->edges;
    if (!(e[n - 2].position < e[n - 1].position))
        axisedge_swap(list, n - 2, n - 1);
    for (int i = 0; i <= n - 3; ++i)
        for (int j = n - 3 - i; j + 1 < n && !(e[j].position < e[j + 1].position); ++j)
            axisedge_swap(list, j, j + 1);
    return 0;
}

// Deep copy: the target keeps a link buffer of its own, so it must hold null or a reallocatable
// pointer in links beforehand.
int axisedge_copy(StemEdge *target, const StemEdge *source)
{
    target->position = source->position;
    target->target = source->target;
    target->reference = source->reference;
    target->word1 = source->word1;
    target->word2 = source->word2;
    target->firstPoint = source->firstPoint;
    target->secondPoint = source->secondPoint;
    target->extentStart = source->extentStart;
    target->extentEnd = source->extentEnd;
    target->flags = source->flags;
    const int capacity = source->linkCapacity > 0 ? source->linkCapacity : 0;
    if (target->linkCapacity <= 0 || !target->links || target->linkCapacity < capacity) {
        // At least one int is requested, so a source without links does not ask for a zero-sized
        // block.
        int *links = static_cast<int *>(zovrealloc(target->links, size_t(capacity > 0 ? capacity : 1) * sizeof(int)));
        if (!links)
            return STEM_NO_MEMORY;
        target->links = links;
    }
    // The count is clamped to 0..capacity so the copy cannot run past the buffer.
    const int used = source->linkCount < 0 ? 0 : source->linkCount > capacity ? capacity : source->linkCount;
    if (used > 0 && source->links)
        std::memcpy(target->links, source->links, size_t(used) * sizeof(int));
    target->linkCapacity = int16_t(capacity);
    target->linkCount = int16_t(used);
    return 0;
}

// Adds 30 records once count has gone above capacity; a list that is exactly full is not extended.
int axisedges_grow(StemEdgeList *list)
{
    if (list->capacity >= list->count)
        return 0;
    // Keeps the byte size of the enlarged array within a 32-bit int.
    if (list->capacity > 0x7FFFFFFF / int(sizeof(StemEdge)) - 30)
        return STEM_NO_MEMORY;
    const int grown = list->capacity + 30;
    StemEdge *edges = static_cast<StemEdge *>(zovrealloc(list->edges, size_t(grown) * sizeof(StemEdge)));
    if (!edges)
        return STEM_NO_MEMORY;
    list->edges = edges;
    for (int i = list->capacity; i < grown; ++i) {
        StemEdge &e = edges[i];
        e = StemEdge{};
        e.links = static_cast<int *>(zovmalloc(5 * int(sizeof(int))));
        if (!e.links) {
            // The records before keep their lists for the release.
            list->capacity = i;
            return STEM_NO_MEMORY;
        }
        e.linkCapacity = 5;
        // Capacity advances record by record, so it only ever covers records that have their link
        // list.
        list->capacity = i + 1;
    }
    return 0;
}

// Positions that compare neither less nor greater count as equal, and qsort leaves the order of
// such ties unspecified, unlike axisedges_sort.
int axisedge_cmp(const void *a, const void *b)
{
    const double pa = static_cast<const StemEdge *>(a)->position, pb = static_cast<const StemEdge *>(b)->position;
    return pa < pb ? -1 : pa > pb ? 1 : 0;
}

void axisedges_qsort(StemEdgeList *list)
{
    if (list->edges && list->count > 1)
        std::qsort(list->edges, size_t(list->count), sizeof(StemEdge), axisedge_cmp);
}

// Stores the edge's position at its first point, and at its second when both is set, then keeps
// the doubled end points of the contours equal. No contour count is passed, so lastContour is not
// clamped as it is in axisedges_collect.
int axisedge_writeback(double *coords, int count, const StemEdge *edge, const int *contourEnds, int firstContour,
                       int lastContour, int both)
{
    const int a = edge->firstPoint, b = edge->secondPoint;
    auto written = [&](int q) { return q == a || (both && q == b); };
    if (a >= 0 && a < count)
        coords[a] = edge->position;
    if (both && b >= 0 && b < count)
        coords[b] = edge->position;
    for (int k = firstContour < 0 ? 0 : firstContour; k <= lastContour; ++k) {
        int first = 0, last = 0;
        contour_bounds(contourEnds, k, &first, &last);
        if (first < 0 || last >= count || last <= first)
            continue;
        // Whichever of the two coinciding points was written is copied to the other; the first
        // takes precedence.
        if (written(first))
            coords[last] = coords[first];
        else if (written(last))
            coords[first] = coords[last];
    }
    return lastContour;
}

// Runs the whole sequence for one group and returns the first non-zero status. An axis without
// edges is skipped, leaving its width and range lists untouched.
int stemaxisedges(StemPointTable *t, StemParams *params, StemEdgeList *vertical, StemEdgeList *horizontal,
                  StemWidthList *xWidths, StemWidthList *yWidths, StemRangeList *xRanges, StemRangeList *yRanges,
                  const StemGroup *group)
{
    if (int s = axisedges_collect(t, vertical, horizontal, params, group->firstContour, group->lastContour))
        return s;
    axisedges_straighten(t, vertical, params, 1);
    axisedges_straighten(t, horizontal, params, 0);
    if (vertical->count > 0) {
        if (int s = axisedges_sort(vertical))
            return s;
        if (int s = axisedges_link(t, vertical, xWidths, xRanges, params, group->firstPoint, group->lastPoint, 1))
            return s;
    }
    if (horizontal->count > 0) {
        if (int s = axisedges_sort(horizontal))
            return s;
        if (int s = axisedges_link(t, horizontal, yWidths, yRanges, params, group->firstPoint, group->lastPoint, 0))
            return s;
    }
    return 0;
}
