/*
 * Runs one whole stem recognition and copies its result into the caller's flat arrays. stemrecog
 * takes a record set, sets it up, runs the engine on it, lets stemrecog_output copy the stems and
 * pairs out, and gives the set back. stemrecog_prepare first converts a cubic outline into work
 * arrays and then calls stemrecog on them. A single status links the steps: once it is nonzero the
 * later ones are skipped, but the message and the release still follow.
 */
#include "stemrecog.h"

#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "stemengine.h"
#include "stemservices.h"
#include "zovalloc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Status 0 prints nothing. The flush brings the line out at once even where standard output is
// buffered.
void message(int16_t status)
{
    const char *text = nullptr;
    if (status >= 1 && status <= 4)
        text = " error allocating memory ! ";
    else if (status == 5)
        text = " error during stem rcognition ! ";
    else if (status == 6)
        text = " stem rcognition overflow ! ";
    if (text) {
        std::printf("%s\n", text);
        std::fflush(stdout);
    }
}

bool listed(const int *points, int count, int p)
{
    for (int i = 0; i < count; ++i)
        if (points[i] == p)
            return true;
    return false;
}

// The result is in radians; stemrecog_output turns the difference of two such angles into degrees.
float angleOf(float x1, float y1, float x2, float y2)
{
    float len = 0, ux = 0, uy = 0;
    dirlen(&x1, &y1, &x2, &y2, &len, &ux, &uy);
    return std::atan2(uy, ux);
}

// Whether the contour table describes at most the n points given: a table
// that claims more would have the conversion read past them.
bool tableFits(const int16_t *table, int n)
{
    int status = 0;
    // One round more than there are points, because n contours must still be followed by the
    // table's end. With n = 0 the first query has to report the end already.
    for (int k = 1; k <= n + 1; ++k) {
        int sense = 0, nesting = 0, first = 0, last = 0;
        zr4poi(table, &k, &sense, &nesting, &first, &last, &status);
        if (status)
            return true;
        // Points count from 1, and an empty contour is allowed: first 5 with last 4 passes, last 3
        // does not.
        if (first < 1 || last > n || last < first - 1)
            return false;
    }
    return false;
}

} // namespace

// Points are compared by position, not by number, so two different points at the same place count
// as one. Both a and b must be valid indices into x and y. A full list drops the pair without any
// status.
void stempair_add(int pairs[][2], int *count, int room, int a, int b, const float *x, const float *y)
{
    for (int i = 0; i < *count; ++i) {
        const int u = pairs[i][0], v = pairs[i][1];
        if ((x[u] == x[a] && y[u] == y[a] && x[v] == x[b] && y[v] == y[b])
            || (x[u] == x[b] && y[u] == y[b] && x[v] == x[a] && y[v] == y[a]))
            return;
    }
    if (*count >= room)
        return;
    pairs[*count][0] = a;
    pairs[*count][1] = b;
    ++*count;
}

int16_t stemrecog_output(const StemList *list, int16_t limit, int n, const float *x, const float *y,
                         int16_t *stemCount, float *coords, float *widths, int *kinds, int *points,
                         int *pairCount1, int pairs1[][2], int *pairCount2, int pairs2[][2],
                         int pairRoom)
{
    // The counters are compared whole: one past 32767 must not pass as small.
    for (int c : list->counters)
        if (c > limit)
            return 6;
    // The count must fit the 16-bit result and the list's own arrays. Both tests come before the
    // first write, which is what leaves the outputs untouched on status 6.
    if (list->stemCount > 32767 || list->stemCount > list->room)
        return 6;
    const int count = list->stemCount;
    *stemCount = int16_t(count);
    // The list keeps x and y of each point side by side, while the output groups two x before two
    // y: output slot 1 takes row 2 (x2), and slot 2 takes row 1 (y1).
    static const int kOrder[8] = {0, 2, 1, 3, 4, 6, 5, 7}; // x1, x2, y1, y2, x3, x4, y3, y4
    for (int i = 0; i < count; ++i) {
        kinds[i] = list->kind[i];
        widths[i] = float(list->width[i]);
        for (int k = 0; k < 4; ++k)
            points[4 * i + k] = list->p[k][i];
        for (int k = 0; k < 8; ++k)
            coords[8 * i + k] = float(list->c[kOrder[k]][i]);
    }

    *pairCount1 = *pairCount2 = 0;
    // A counter may pass the limit test and still exceed the room, so the searches stop at what
    // the arrays hold.
    const int ny = std::min(list->counters[STEMS_YEXTREMES], list->room);
    const int nx = std::min(list->counters[STEMS_XEXTREMES], list->room);
    auto inRange = [n](int p) { return p >= 0 && p < n; };
    for (int i = 0; i < count; ++i) {
        if (list->kind[i] != 8)
            continue;
        const int A = list->p[0][i], B = list->p[1][i];
        int C = list->p[2][i], D = list->p[3][i];
        // The sides' angles only choose which ends pair up: when no way of
        // pairing them joins two extremes of one list, nothing is added.
        auto pairable = [&](int u, int v) {
            return inRange(u) && inRange(v)
                && ((listed(list->yExtremes, ny, u) && listed(list->yExtremes, ny, v))
                    || (listed(list->xExtremes, nx, u) && listed(list->xExtremes, nx, v)));
        };
        // All four ways of joining an end of one side to an end of the other are tried here, since
        // the swap below may choose either pairing. This spares the angle work for stems that
        // cannot yield a pair.
        if (!pairable(A, C) && !pairable(B, D) && !pairable(A, D) && !pairable(B, C))
            continue;
        float c[8];
        for (int k = 0; k < 8; ++k)
            c[k] = float(list->c[k][i]);
        const float a1 = angleOf(c[0], c[1], c[2], c[3]), a2 = angleOf(c[4], c[5], c[6], c[7]);
        float d = 0;
        anglediff(&a1, &a2, &d);
        const float degrees = d * 180.0f / 3.14159f;
        // Beyond 90 degrees the two sides run in opposite directions, so the ends lying opposite
        // each other are A with D and B with C. At a difference of 180 the swap happens; at
        // exactly 0 the order stays.
        if (degrees > 90 || degrees < -90)
            std::swap(C, D);
        for (const auto &[u, v] : {std::pair<int, int>{A, C}, std::pair<int, int>{B, D}}) {
            if (!inRange(u) || !inRange(v))
                continue;
            // The two tests are independent: a pair whose points stand in both extreme lists goes
            // into both outputs.
            if (listed(list->yExtremes, ny, u) && listed(list->yExtremes, ny, v))
                stempair_add(pairs1, pairCount1, pairRoom, u, v, x, y);
            if (listed(list->xExtremes, nx, u) && listed(list->xExtremes, nx, v))
                stempair_add(pairs2, pairCount2, pairRoom, u, v, x, y);
        }
    }
    return 0;
}

int stemrecog(int16_t *mode, const int *n, const int *firstWords, const int *secondWords,
              const int *wordCount, const int16_t *types, const float *x, const float *y,
              int16_t *stemCount, float *coords, float *widths, int *kinds, int *points,
              const int16_t *limit, int16_t *status, const float *unit, int *pairCount1,
              int pairs1[][2], int *pairCount2, int pairs2[][2], const int *pairRoom)
{
    *status = 0;
    // A negative point count is treated as an empty outline.
    const int count = *n < 0 ? 0 : *n;
    StemRecordSet r;
    *status = stemrecords_take(&r, count);
    StemPointTable &t = r.points;
    StemWorkTable1 &w1 = r.w1;
    StemWorkTable2 &w2 = r.w2;
    StemWorkTable3 &w3 = r.w3;
    StemList &list = r.list;
    StemScratch &scratch = r.scratch;
    StemParams params{};

    if (!*status) {
        stemsetup(&t, &w1, &w2, &w3, &list, &params, count, types, x, y, firstWords, secondWords,
                  wordCount ? *wordCount : 0, unit ? *unit : 0);
        const float zones[4] = {0, 0, 0, 0};
        // Any failure the engine reports reaches the caller as 5, whatever its own number was.
        if (int16_t(stemengine(mode, &t, &w2, &w1, &w3, &list, &params, &scratch, zones)) != 0)
            *status = 5;
    }
    if (!*status)
        *status = stemrecog_output(&list, *limit, count, x, y, stemCount, coords, widths, kinds, points,
                                   pairCount1, pairs1, pairCount2, pairs2, pairRoom ? *pairRoom : 0);
    message(*status);

    // Must come after stemrecog_output, which reads the list held in these records. It also runs
    // when taking them failed.
    stemrecords_give(&r);
    return 0;
}

int stemrecog_prepare(int16_t *mode, const int16_t *table, const int *n, const int *firstWords,
                      const int *secondWords, const int *wordCount, const int16_t *types, float *x,
                      float *y, int16_t *stemCount, float *coords, float *widths, int *kinds,
                      int *points, const int16_t *limit, int16_t *status, const float *unit,
                      int *pairCount1, int pairs1[][2], int *pairCount2, int pairs2[][2],
                      const int *pairRoom)
{
    const int capacity = STEM_PREPARE_POINTS;
    // Each allocation is tried only if the one before succeeded, so testing zy alone covers all
    // three. The sizes are 60000 bytes for the types and 120000 for each coordinate array.
    int16_t *zt = static_cast<int16_t *>(zovmalloc(capacity * int(sizeof(int16_t))));
    float *zx = zt ? static_cast<float *>(zovmalloc(capacity * int(sizeof(float)))) : nullptr;
    float *zy = zx ? static_cast<float *>(zovmalloc(capacity * int(sizeof(float)))) : nullptr;
    *status = 0;
    if (!zy)
        *status = 1;
    else if (*n < 0 || *n > capacity)
        *status = 3;
    else if (!table || !tableFits(table, *n))
        *status = 4;
    if (!*status) {
        int count = 0, full = 0;
        const float scale = 1.0f;
        bezr121(table, &scale, types, x, y, zt, zx, zy, &capacity, &count, &full);
        if (full)
            *status = 3;
    }
    // stemrecog sets the status anew and prints its own message, so one is printed here only when
    // it was not called.
    if (!*status)
        stemrecog(mode, n, firstWords, secondWords, wordCount, zt, zx, zy, stemCount, coords, widths, kinds,
                  points, limit, status, unit, pairCount1, pairs1, pairCount2, pairs2, pairRoom);
    else
        message(*status);
    zovfree(&zt);
    zovfree(&zx);
    zovfree(&zy);
    return 0;
}
