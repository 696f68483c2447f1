/*
 * Finds the stems of one cubic outline and turns them into Type 1 hints. autohint_glyph checks the
 * contour table, puts the contours into nesting order, derives recognition points into copies of
 * the arrays, runs the stem recognition on them, records each accepted stem as a code on a
 * temporary hinting glyph and has t1hints_build translate these codes into the arrays of the
 * caller's T1Hints. That block comes from t1hints_new and goes back through t1hints_delete. The
 * scratch memory belongs to one Work object, so a return from any later step releases it.
 */
#include "t1hints.h"

#include "ahcontours.h"
#include "autohintqq.h"
#include "instrcodes.h"
#include "pointarrays.h"
#include "rwbcontours.h"
#include "stemservices.h"
#include "t1hintbuild.h"
#include "zovalloc.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

// STEM_ROOM is the stem limit handed to lgestem1, while its output arrays are sized from
// STEM_ENTRIES: 8 * 500 = 4000 kinds and widths, 4 * 4000 = 16000 points and 8 * 4000 = 32000
// coordinates.
enum { STEM_ROOM = 500, STEM_ENTRIES = 8 * STEM_ROOM, MATRIX_CELLS = 10000 };

int32_t truncated32(float v)
{
    if (!std::isfinite(v))
        return 0;
    if (v >= 2147483520.0f)
        return 2147483520;
    // The minimum is written as a subtraction because the literal 2147483648 does not fit an int.
    if (v <= -2147483648.0f)
        return -2147483647 - 1;
    return int32_t(v);
}

void noMemory()
{
    std::fputs("malloc failed !\n", stderr);
}

// Every work array of one call, released on every path.
struct Work {
    // The pointers start null so that the destructor meets no indeterminate value when an
    // allocation in the middle of the list fails.
    int *kinds = nullptr, *points = nullptr;
    float *coords = nullptr, *widths = nullptr;
    int16_t *matrix = nullptr, *order = nullptr;
    int *depth = nullptr, *starts = nullptr;
    int16_t *copyTypes = nullptr;
    float *copyX = nullptr, *copyY = nullptr;
    int *nesting = nullptr, *zeros = nullptr, *marks = nullptr;
    CurveStemPairs pairs{};
    HintGlyph *glyph = nullptr;

    ~Work()
    {
        zovfree(&kinds);
        zovfree(&points);
        zovfree(&coords);
        zovfree(&widths);
        zovfree(&matrix);
        zovfree(&order);
        zovfree(&depth);
        zovfree(&starts);
        zovfree(&copyTypes);
        zovfree(&copyX);
        zovfree(&copyY);
        zovfree(&nesting);
        zovfree(&zeros);
        zovfree(&marks);
        curvestempairs_free(&pairs);
        // The order matters: hint_glyph_free still needs the block that std::free then releases.
        if (glyph) {
            hint_glyph_free(glyph);
            std::free(glyph);
        }
    }
    // A count below 1 is raised to 1, so a glyph without contours or points still gets a block and
    // null means failure. The size is computed in 64 bits and refused above 0x7FFFFFFF, because
    // zovmalloc takes an int.
    template <class T> bool get(T *&p, long long count)
    {
        if (count < 1)
            count = 1;
        if (count * static_cast<long long>(sizeof(T)) > 0x7FFFFFFFll)
            return false;
        p = static_cast<T *>(zovmalloc(int(count * static_cast<long long>(sizeof(T)))));
        return p != nullptr;
    }
    // Without zeroing, for the stem outputs: the recognition writes the
    // entries it hands out and nothing reads past them.
    template <class T> bool room(T *&p, long long count)
    {
        if (count < 1)
            count = 1;
        if (count * static_cast<long long>(sizeof(T)) > 0x7FFFFFFFll)
            return false;
        p = static_cast<T *>(zovrealloc(nullptr, size_t(count) * sizeof(T)));
        return p != nullptr;
    }
};

// Every contour of the table within the n points, in order.
bool tableFits(const int16_t *table, int n, int capacity)
{
    if (!table || capacity < 2)
        return false;
    const int contours = rwbContourTotal(table);
    // The table has two leading words and six per contour, so three contours need 2 + 6 * 3 = 20
    // words. Checking this first keeps zr4poi within the capacity.
    if (contours < 0 || 2 + 6LL * contours > capacity)
        return false;
    int previous = 0;
    for (int k = 1; k <= contours; ++k) {
        int sense = 0, nesting = 0, first = 0, last = 0, status = 0;
        zr4poi(table, &k, &sense, &nesting, &first, &last, &status);
        // Point numbers count from 1 and contours must follow one another without overlap: 1..4
        // and 5..9 pass for n = 9, 1..4 and 4..9 do not. Gaps between contours are accepted.
        if (status || first <= previous || last < first || last > n)
            return false;
        previous = last;
    }
    return true;
}

void stemCode(HintGlyph *g, int m, int kind, int a, int b, const int *marks, const int16_t *table)
{
    // The recognition numbered the points while the marked contours were reversed, so both numbers
    // are mapped through marks before they enter the record.
    hintglyph_map_point(&a, marks, table);
    hintglyph_map_point(&b, marks, table);
    const int16_t record[4] = {int16_t(a), int16_t(b), -1, -1};
    int status = 0;
    // A refused record (a repeated point) is simply not a stem.
    insinsbe_stripped(g, &m, record, &kind, &status);
}

} // namespace

T1Hints *t1hints_new()
{
    auto *h = static_cast<T1Hints *>(zovmalloc(int(sizeof(T1Hints))));
    if (!h)
        return nullptr;
    // t1hints_delete lists the same ten members; an array added here has to be added there as
    // well, or it leaks.
    int32_t **arrays[10] = {&h->hint_set,        &h->hint_axis,     &h->hint_low,      &h->hint_high,
                            &h->set_first_point, &h->set_end_point, &h->counter_axis,  &h->counter_group,
                            &h->counter_first,   &h->counter_second};
    for (int32_t **a : arrays) {
        *a = static_cast<int32_t *>(zovmalloc(int(sizeof(int32_t)) * T1HINTS_ROOM));
        if (!*a) {
            // The block was zero-filled, so the arrays not reached yet are still null when
            // t1hints_delete walks over them.
            t1hints_delete(&h);
            return nullptr;
        }
    }
    return h;
}

void t1hints_delete(T1Hints **hints)
{
    if (!hints || !*hints)
        return;
    T1Hints *h = *hints;
    for (int32_t **a : {&h->hint_set, &h->hint_axis, &h->hint_low, &h->hint_high, &h->set_first_point,
                        &h->set_end_point, &h->counter_axis, &h->counter_group, &h->counter_first,
                        &h->counter_second})
        zovfree(a);
    zovfree(hints);
}

// The caller's outline arrays and contour table are rewritten in place and stay that way when a
// later step fails.
int autohint_glyph(float *header, int16_t *contours, const int *contourCapacity, int16_t *types, float *x, float *y,
                   const float *unit, const AutohintParams *params, T1Hints *hints)
{
    // Cleared before the first possible return, so a block that held an earlier glyph's hints
    // reads as empty after a failure.
    hints->hint_count = hints->set_count = hints->counter_group_count = 0;
    const int n = truncated32(header[7]);
    // A header or table at odds with the points is not followed.
    if (n < 0 || n > 0x7FFFFFF || !tableFits(contours, n, *contourCapacity))
        return 1;
    // Read after tableFits has accepted the table. It sizes the per-contour arrays and bounds the
    // contour loops below, also after fkhzr_ has rebuilt the table.
    const int l = rwbContourTotal(contours);

    // 1, 2. Work arrays.
    Work w;
    if (!w.room(w.kinds, STEM_ENTRIES) || !w.room(w.points, 4 * STEM_ENTRIES) || !w.room(w.coords, 8 * STEM_ENTRIES)
        || !w.room(w.widths, STEM_ENTRIES) || !w.get(w.matrix, MATRIX_CELLS) || !w.get(w.depth, MATRIX_CELLS)
        || !w.get(w.order, MATRIX_CELLS) || !w.get(w.starts, l) || !w.get(w.copyTypes, n) || !w.get(w.copyX, n)
        || !w.get(w.copyY, n) || !w.get(w.marks, l)) {
        noMemory();
        return 1;
    }

    // 3. The nesting order; an order that cannot be found keeps the stored
    // one, so that the points stay whole.
    autohint_reorder_contours(types, x, y, n, l, MATRIX_CELLS, w.starts, w.matrix, w.depth, w.order, w.copyTypes,
                              w.copyX, w.copyY);

    // 4, 5, 7. The contour table again, and the recognition points.
    int status = 0;
    // Has to follow the reordering, since the table must give the point ranges of the new order.
    fkhzr_(types, x, y, &n, contours, contourCapacity, &status);
    if (status)
        return 1;
    int m = 0;
    const float one = 1.0f;
    bezr121(contours, &one, types, x, y, w.copyTypes, w.copyX, w.copyY, &n, &m, &status);
    // A status here is only reported; the recognition goes on with the m points delivered.
    if (status)
        std::printf("status bezr121: %d\n", status);
    // The copies have room for n entries, so m is held to that before it bounds any access.
    if (m > n)
        m = n;
    // 6.
    const float scale = *unit != 0 ? 15000.0f / *unit : 1.0f;

    // 8, 9. Contours turning other than -1 reversed for the recognition.
    if (!w.get(w.nesting, l) || !w.get(w.zeros, l)) {
        noMemory();
        return 1;
    }
    for (int k = 1; k <= l; ++k) {
        int sense = 0, nesting = 0, first = 0, last = 0;
        zr4poi(contours, &k, &sense, &nesting, &first, &last, &status);
        w.nesting[k - 1] = nesting;
        w.marks[k - 1] = 0;
        // A contour reaching beyond the m recognition points stays as it is, because reversing it
        // would move entries that hold no point. The mark is set only where the reversal took
        // place, so that it can be undone exactly.
        if (sense != -1 && last <= m) {
            reversecontour(&first, &last, w.copyTypes, w.copyX, w.copyY);
            w.marks[k - 1] = 1;
        }
    }

    // 10. The stems.
    const int16_t mode = 0, limit = STEM_ROOM;
    const float body = 15000.0f;
    int16_t stems = 0, stemStatus = 0;
    lgestem1(&mode, &m, w.nesting, w.zeros, w.copyTypes, w.copyX, w.copyY, &stems, w.coords, w.widths, w.kinds,
             w.points, &limit, &stemStatus, &body, params, &w.pairs);
    // Released early; zovfree nulls the pointer through its address, so the destructor does not
    // release the block a second time.
    zovfree(&w.nesting);
    zovfree(&w.zeros);
    if (stemStatus) {
        std::printf("status stemerkennung lgestem1:  %d:\n", stemStatus);
        return 1;
    }

    // 11. The reversed contours back.
    for (int k = 1; k <= l; ++k)
        if (w.marks[k - 1]) {
            // Reversing the same range again restores the order. This must come before
            // hintglyph_set_points, so that the glyph gets the points in the order the contour
            // table describes.
            int sense = 0, nesting = 0, first = 0, last = 0;
            zr4poi(contours, &k, &sense, &nesting, &first, &last, &status);
            reversecontour(&first, &last, w.copyTypes, w.copyX, w.copyY);
        }

    // 12, 13. The hinting glyph over the recognition points.
    w.glyph = hint_glyph_new(uint32_t(l), uint32_t(m));
    if (!w.glyph) {
        std::printf("alloc format failed !\n");
        return 1;
    }
    hintglyph_set_header(header, w.glyph);
    w.glyph->numPoints = uint32_t(m);
    hintglyph_set_points(m, w.copyTypes, w.copyX, w.copyY, w.glyph);
    hintglyph_set_contours(contours, w.glyph);

    // 14. The codes of the stems.
    if (params->flags & AH_STRAIGHT_STEMS)
        for (int s = 0; s < stems; ++s) {
            // Kind 1 becomes code 4 and kind 2 code 5; other kinds and zero widths are passed
            // over. Each stem owns four entries of points, of which the first and third are used:
            // stem 3 takes points[12] and points[14].
            const int kind = w.kinds[s];
            if (w.widths[s] != 0 && (kind == 1 || kind == 2))
                stemCode(w.glyph, m, kind == 1 ? 4 : 5, w.points[4 * s], w.points[4 * s + 2], w.marks, contours);
        }
    if (params->flags & AH_CURVE_STEMS) {
        for (int i = 0; i < w.pairs.count1; ++i)
            stemCode(w.glyph, m, 9, w.pairs.first[i].point, w.pairs.first[i].reference, w.marks, contours);
        for (int i = 0; i < w.pairs.count2; ++i)
            stemCode(w.glyph, m, 10, w.pairs.second[i].point, w.pairs.second[i].reference, w.marks, contours);
    }
    curvestempairs_free(&w.pairs);

    // 15. The builder, in the glyph's units.
    const int32_t builder[4] = {truncated32(15000.0f / scale), truncated32(params->heights[6] / scale),
                                truncated32(params->heights[4] / scale), truncated32(params->heights[10] / scale)};
    int32_t hintCount = 0, setCount = 0, counters = 0, highest = 0, built = 0;
    // The builder works in units of *unit: for 1000, scale is 15000 / 1000 = 15, the first builder
    // value is 15000 / 15 = 1000 and a height of 10500 is passed as 700. The counts go to locals
    // first, so a failing build leaves those in hints at 0 even if it has written to the arrays.
    t1hints_build(w.glyph, builder, &hintCount, &setCount, hints->hint_set, hints->hint_axis, hints->hint_low,
                  hints->hint_high, hints->set_first_point, hints->set_end_point, &counters, &highest,
                  hints->counter_axis, hints->counter_group, hints->counter_first, hints->counter_second,
                  (params->flags & AH_IGNORE_BASELINES) ? 1 : 0, &built);
    if (built)
        return built;

    // 16.
    hints->hint_count = hintCount;
    hints->set_count = setCount;
    hints->counter_group_count = highest;
    return 0;
}
