/*
 * Answers questions about a record's contours and points, and lets a caller change some words of a
 * contour entry. Table lookups pass through one chain: the entry count is clamped to the table's
 * capacity, the entry is located by index, and its address and point count become a span of points
 * numbered from 0. That span may run past the record's points, so code that reads coordinates
 * checks it first. The neighbour search instead walks the start marks in the point types, and the
 * tangent query combines both sources.
 */
#include "rwbqueries.h"

#include "rwbcontours.h"
#include "rwbgeometry.h"

namespace {

// Word offsets within an entry. Words 0 and 1 join into the address, and two words holding the
// used length precede the first entry.
enum { ENTRY_WORDS = 6, SENSE = 2, NESTING = 3, RESERVED = 4, POINTS = 5 };

int pointsOf(const int16_t *entry)
{
    // The cast keeps counts above 32767 positive: a stored -25536 reads as 40000.
    return uint16_t(entry[POINTS]);
}

// The first point and the point count of contour k, or false when there is
// no such contour.
bool contourSpan(const RwbCharacter *rec, int k, int *first, int *points)
{
    int start = 0;
    const int16_t *entry = rwb_contour_entry(rec, k, &start, nullptr);
    if (!entry)
        return false;
    *first = start;
    *points = pointsOf(entry);
    return true;
}

// The part of contour k that lies within the record's points.
int pointsInRecord(const RwbCharacter *rec, int first, int points)
{
    // With 10 points in the record, a contour of 5 starting at 8 yields 2, and one starting at 12
    // yields 0.
    const int left = rec->pointCount - first;
    return left <= 0 ? 0 : points < left ? points : left;
}

// Exact comparison without tolerance; callers make sure that both indices and the coordinate
// arrays are valid.
bool samePoint(const RwbCharacter *rec, int a, int b)
{
    return rec->x[a] == rec->x[b] && rec->y[a] == rec->y[b];
}

} // namespace

int rwb_get_contour_count(const RwbCharacter *rec)
{
    if (!rec || !rec->contours || rec->contourCapacity <= 1 || rwb_kxytype(rec) == RWB_FORMAT_BITMAP)
        return 0;
    const int length = rwbJoinWords(rec->contours);
    if (length < 2)
        return 0;
    // A table from elsewhere may claim more entries than it holds.
    const int held = (rec->contourCapacity - 2) / ENTRY_WORDS;
    // The length counts its own two words: 14 gives (14 - 2) / 6 = 2 entries, but a capacity of 10
    // holds only one, so 1 is returned.
    const int count = (length - 2) / ENTRY_WORDS;
    return count < held ? count : held;
}

// The result points into the record's own table, so writing through it changes the record. Even
// when the lookup fails, count is set and first is 0.
int16_t *rwb_contour_entry(const RwbCharacter *rec, int k, int *first, int *count)
{
    const int contours = rwb_get_contour_count(rec);
    if (count)
        *count = contours;
    if (first)
        *first = 0;
    if (k < 0 || k >= contours)
        return nullptr;
    int16_t *entry = rec->contours + 2 + ENTRY_WORDS * k;
    // The address word, as zr4poi0 reads it: points before the first
    // contour belong to none, so a sum of counts would start it too early.
    const int start = (rwbJoinWords(entry) - 1) / 2 - 1;
    // Address 3 gives point 0 and address 23 gives point 10, while 1 or 2 gives -1.
    if (start < 0) // an address before point 0: no usable contour
        return nullptr;
    if (first)
        *first = start;
    return entry;
}

int16_t *rwb_contour_access(RwbCharacter *rec, int k, int write, short *sense, short *nesting, short *reserved,
                            unsigned short *points, int *first)
{
    int start = 0;
    int16_t *entry = rwb_contour_entry(rec, k, &start, nullptr);
    short *const words[] = {sense, nesting, reserved};
    if (write) {
        // Relies on sense, nesting and reserved being consecutive words in this order. A null
        // pointer leaves its word unchanged; points and first are ignored when writing.
        for (int i = 0; i < 3 && entry; ++i)
            if (words[i])
                entry[SENSE + i] = *words[i];
        return entry;
    }
    for (int i = 0; i < 3; ++i)
        if (words[i])
            *words[i] = entry ? entry[SENSE + i] : 0;
    if (points)
        *points = entry ? uint16_t(entry[POINTS]) : 0;
    if (first)
        *first = start;
    return entry;
}

int rwb_get_contour_range(const RwbCharacter *rec, int k, int *first, int *last, int *closed)
{
    int start = 0;
    int points = 0;
    if (closed)
        *closed = 0;
    if (!contourSpan(rec, k, &start, &points))
        return RWB_BAD_ARGUMENT;
    // An empty contour gets a last point one below its first.
    const int end = start + points - 1;
    if (first)
        *first = start;
    if (last)
        *last = end;
    if (closed && points > 0 && end < rec->pointCount && rec->x && rec->y)
        *closed = samePoint(rec, start, end) ? 1 : 0;
    return RWB_OK;
}

int rwb_contour_of_point(const RwbCharacter *rec, int n)
{
    // Not pointcontour: that reads the table without the capacity clamp.
    const int contours = rwb_get_contour_count(rec);
    // A negative n skips the loop, and an entry with no points never matches. If spans overlap,
    // the lowest contour index wins.
    for (int c = 0; n >= 0 && c < contours; ++c) {
        int start = 0;
        int points = 0;
        if (contourSpan(rec, c, &start, &points) && n >= start && n - start < points)
            return c;
    }
    return -1;
}

int rwb_contour_bbox(const RwbCharacter *rec, int k, float *xmin, float *xmax, float *ymin, float *ymax)
{
    float box[4] = {0, 0, 0, 0};
    int start = 0;
    int points = 0;
    if (!contourSpan(rec, k, &start, &points))
        points = 0;
    const int inside = points > 0 && rec->x && rec->y ? pointsInRecord(rec, start, points) : 0;
    for (int i = start; i < start + inside; ++i) {
        // The first point seeds all four limits, so the initial zeros survive only when no point
        // can be read.
        const bool first = i == start;
        if (first || rec->x[i] < box[0])
            box[0] = rec->x[i];
        if (first || rec->x[i] > box[1])
            box[1] = rec->x[i];
        if (first || rec->y[i] < box[2])
            box[2] = rec->y[i];
        if (first || rec->y[i] > box[3])
            box[3] = rec->y[i];
    }
    float *const outputs[] = {xmin, xmax, ymin, ymax};
    for (int i = 0; i < 4; ++i)
        if (outputs[i])
            *outputs[i] = box[i];
    // This is the table's count, which can exceed the number of points the box was built from.
    return points;
}

int rwb_point_neighbours(RwbCharacter *rec, int n, int *prev, int *next)
{
    int before = -1;
    int after = -1;
    const int status = rwb_resize_points(rec, 0, 0);
    if (!status && n >= 0 && n < rec->pointCount) {
        const int last = rec->pointCount - 1;
        const int16_t *types = rec->types;
        // The predecessor of a start point wraps to the contour's end. If points 0 to 4 form a
        // contour and 4 repeats 0, the predecessor of 0 is 3, since 4 would give a zero-length
        // step.
        if (n == 0 || types[n] == RWB_FIRST) {
            int end = n;
            while (end < last && types[end + 1] != RWB_FIRST)
                ++end;
            before = end > n && samePoint(rec, end, n) ? end - 1 : end;
        } else {
            before = n - 1;
        }
        // The mirror case: in that same contour the successor of 4 is 1. A contour of one point is
        // its own neighbour on both sides.
        if (n == last || types[n + 1] == RWB_FIRST) {
            int start = n;
            while (start > 0 && types[start] != RWB_FIRST)
                --start;
            after = start < n && samePoint(rec, n, start) ? start + 1 : start;
        } else {
            after = n + 1;
        }
    }
    if (prev)
        *prev = before;
    if (next)
        *next = after;
    if (status)
        return status;
    return before < 0 || after < 0 ? 1 : 0;
}

// Only the first point of a is tested against b, so contours that cross are judged by where a
// starts.
int rwb_contour_inside(const RwbCharacter *rec, int a, int b)
{
    int firstA = 0, pointsA = 0, firstB = 0, pointsB = 0;
    if (!contourSpan(rec, a, &firstA, &pointsA) || !contourSpan(rec, b, &firstB, &pointsB))
        return 0;
    // Both contours must lie within the points, whatever the table says.
    if (pointsA == 0 || pointsB == 0 || pointsInRecord(rec, firstA, 1) == 0
        || pointsInRecord(rec, firstB, pointsB) < pointsB || !rec->x || !rec->y)
        return 0;
    // The span is passed counted from 1: a contour b of 4 points starting at 10 becomes 11 to 14.
    const int first = firstB + 1;
    const int last = firstB + pointsB;
    int result = 1;
    windcount(rec->x, rec->y, &first, &last, &rec->x[firstA], &rec->y[firstA], &result);
    return result;
}

int rwb_point_tangents(RwbCharacter *rec, int n, float *in_x, float *in_y, float *out_x, float *out_y)
{
    float in[2] = {1, 0};
    float out[2] = {1, 0};
    int turn = 0;
    int prev = -1, next = -1;
    short sense = 0, nesting = 0;
    // The neighbour search must succeed before the table is consulted; a point in no contour gives
    // index -1 and thus no entry. Either failure leaves both directions at (1, 0) and the turn at
    // 0.
    const bool found = rwb_point_neighbours(rec, n, &prev, &next) == 0
        && rwb_contour_access(rec, rwb_contour_of_point(rec, n), 0, &sense, &nesting, nullptr, nullptr, nullptr);
    if (found) {
        const int odd = nesting & 1;
        // Odd nesting flips the sense: sense 1 gives 1 at nesting 2 but -1 at nesting 1. A sense
        // other than 1 or -1 gives 0.
        turn = sense == 1 ? (odd ? -1 : 1) : sense == -1 ? (odd ? 1 : -1) : 0;
        float length = 0;
        dirlen(&rec->x[prev], &rec->y[prev], &rec->x[n], &rec->y[n], &length, &in[0], &in[1]);
        dirlen(&rec->x[n], &rec->y[n], &rec->x[next], &rec->y[next], &length, &out[0], &out[1]);
    }
    float *const outputs[] = {in_x, in_y, out_x, out_y};
    const float values[] = {in[0], in[1], out[0], out[1]};
    for (int i = 0; i < 4; ++i)
        if (outputs[i])
            *outputs[i] = values[i];
    return turn;
}
