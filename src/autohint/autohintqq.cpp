/*
 * Turns a glyph of quadratic contours into a hinted glyph with its control lists. The caller's
 * points are normalised and reordered in place, expanded to cubic points and handed to lgestem1
 * with their contours turned to one sense. The stems found become code records in a temporary
 * format glyph, and reinstr carries these over to the image glyph. Three numberings are therefore
 * in play: marks leads from the reversed contours to the cubic points, and map ties the input
 * points to the cubic ones. Work owns the results until the last step, so a failing call hands out
 * nothing.
 */
#include "autohintqq.h"

#include "ahcontours.h"
#include "instrcodes.h"
#include "pointarrays.h"
#include "rwbcontours.h"
#include "rwbzrprepare.h"
#include "stemservices.h"
#include "zovalloc.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Toward zero, within the type's range (a header is only floats).
int32_t truncated32(float v)
{
    if (!std::isfinite(v))
        return 0;
    // Tested before the cast, because converting a float outside the int range is undefined. The
    // constant rounds to 2147483648 as a float, so every value that passes fits.
    if (v >= 2147483647.0f)
        return 2147483647;
    if (v <= -2147483648.0f)
        return -2147483647 - 1;
    return int32_t(v);
}

int16_t truncated16(float v)
{
    const int32_t t = truncated32(v);
    // Clamped rather than wrapped: 40000 gives 32767.
    return int16_t(t > 32767 ? 32767 : t < -32768 ? -32768 : t);
}

// lgestem1 needs output room for eight times its limit, so 500 gives 4000 entries. 10000 cells
// hold the nesting matrix of 100 contours, 100 x 100.
enum { STEM_ROOM = 500, STEM_ENTRIES = 8 * STEM_ROOM, MATRIX_CELLS = 10000 };

void noMemory()
{
    std::fputs("malloc failed !\n", stderr);
}

void glyphDelete(HintGlyph **g)
{
    // The glyph's contents and the record itself are released separately, and the caller's pointer
    // is cleared so that a repeated call does nothing.
    if (*g) {
        hint_glyph_free(*g);
        std::free(*g);
        *g = nullptr;
    }
}

// Every work array of one call, released together on every path.
struct Work {
    int *kinds = nullptr, *points = nullptr;
    float *coords = nullptr, *widths = nullptr;
    int16_t *matrix = nullptr, *order = nullptr;
    int *depth = nullptr, *starts = nullptr;
    int16_t *cubicTypes = nullptr;
    float *cubicX = nullptr, *cubicY = nullptr;
    int *map = nullptr;
    int16_t *cubicTable = nullptr;
    int16_t *zrTypes = nullptr;
    float *zrX = nullptr, *zrY = nullptr;
    int *nesting = nullptr, *zeros = nullptr, *marks = nullptr;
    // What is handed out must first be emptied here (format and image to null, lists to an empty
    // record), or the destructor would free it under its new owner.
    CurveStemPairs pairs{};
    HintGlyph *format = nullptr, *image = nullptr;
    HintLists lists{};

    ~Work()
    {
        for (void *p : {static_cast<void *>(kinds), static_cast<void *>(points), static_cast<void *>(coords),
                        static_cast<void *>(widths), static_cast<void *>(matrix), static_cast<void *>(order),
                        static_cast<void *>(depth), static_cast<void *>(starts), static_cast<void *>(cubicTypes),
                        static_cast<void *>(cubicX), static_cast<void *>(cubicY), static_cast<void *>(map),
                        static_cast<void *>(cubicTable), static_cast<void *>(zrTypes), static_cast<void *>(zrX),
                        static_cast<void *>(zrY), static_cast<void *>(nesting), static_cast<void *>(zeros),
                        static_cast<void *>(marks)})
            std::free(p);
        curvestempairs_free(&pairs);
        glyphDelete(&format);
        glyphDelete(&image);
        qjlists_free(&lists);
    }
    template <class T> bool get(T *&p, long long count)
    {
        // An empty request still gets one element, so a null result can only mean failure. The
        // byte count is worked out in 64 bits and held to the int range that zovmalloc takes.
        if (count < 1)
            count = 1;
        if (count * static_cast<long long>(sizeof(T)) > 0x7FFFFFFFll)
            return false;
        p = static_cast<T *>(zovmalloc(int(count * static_cast<long long>(sizeof(T)))));
        return p != nullptr;
    }
    // Without zeroing, for the stem outputs: the recognition writes the
    // entries it hands out and nothing reads past them, and zeroing their
    // room for 4000 stems took half of an autohinted save.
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
    // Tested before the table is read. The table needs 2 entries and 6 more per contour, so 3
    // contours take 20.
    if (capacity < 2)
        return false;
    const int contours = rwbContourTotal(table);
    if (2 + 6LL * contours > capacity)
        return false;
    int previous = 0;
    for (int k = 1; k <= contours; ++k) {
        int sense = 0, nesting = 0, first = 0, last = 0, status = 0;
        zr4poi(table, &k, &sense, &nesting, &first, &last, &status);
        // Point numbers count from 1 and previous starts at 0, so this demands ascending ranges
        // without overlap that start at 1 or later; gaps between them are allowed.
        if (status || first <= previous || last < first || last > n)
            return false;
        previous = last;
    }
    return true;
}

// One code record through the checks; false when it failed other than by
// being passed over (998).
bool code(HintGlyph *g, int r, int kind, int a, int b, bool anchor, const int *marks, const int16_t *table)
{
    // The recognition numbered the points of reversed contours backwards; both are put into the
    // format glyph's numbering before they go into a record. The anchor below uses the mapped b as
    // well.
    hintglyph_map_point(&a, marks, table);
    hintglyph_map_point(&b, marks, table);
    const int16_t record[4] = {int16_t(a), int16_t(b), -1, -1};
    int status = 0;
    insinsbe_stripped(g, &r, record, &kind, &status);
    if (status == 998)
        return true;
    if (status) {
        std::printf("Status insinsbe_stripped %d\n", status);
        return false;
    }
    if (!anchor)
        return true;
    // The second point is the stem's reference and gets a line record of its own, kind 1 for a
    // kind 4 stem and kind 2 for kind 5. A record passed over with 998 returns earlier and adds no
    // anchor.
    const int16_t one[4] = {int16_t(b), 0, 0, 0};
    status = AppInst(kind == 4 ? 1 : 2, one, g);
    if (status) {
        std::printf("Status AppInst %d\n", status);
        return false;
    }
    return true;
}

} // namespace

int hintglyph_set_header(const float *header, HintGlyph *glyph)
{
    // Counts arrive as floats and are cut toward zero; the measures are copied as they are.
    glyph->number = uint32_t(truncated32(header[3]));
    glyph->filled = uint32_t(truncated32(header[16]));
    glyph->numPoints = uint32_t(truncated32(header[7]));
    glyph->width = header[8];
    glyph->lsb = header[9];
    glyph->xSize = header[10];
    glyph->rsb = header[11];
    glyph->xMin = header[12];
    glyph->xMax = header[13];
    glyph->yMin = header[14];
    glyph->yMax = header[15];
    return 0;
}

int hintglyph_map_point(int *p, const int *marks, const int16_t *table)
{
    const int contours = rwbContourTotal(table);
    for (int k = 1; k <= contours; ++k) {
        int sense = 0, nesting = 0, first = 0, last = 0, status = 0;
        zr4poi(table, &k, &sense, &nesting, &first, &last, &status);
        if (status)
            break;
        // The point counts from 0 and the table from 1. In a reversed contour of points 5 to 8,
        // point 4 becomes 4 + 7 - 4 = 7, and 7 becomes 4 again, so the mapping is its own inverse.
        // A point outside all contours stays unchanged.
        if (*p >= first - 1 && *p <= last - 1) {
            if (marks[k - 1])
                *p = (first - 1) + (last - 1) - *p;
            break;
        }
    }
    return 0;
}

int autohint_stem_codes(HintGlyph *format, int r, int stems, const int *kinds, const float *widths,
                        const int *points, const CurveStemPairs *pairs, uint32_t flags, const int *marks,
                        const int16_t *table)
{
    // A code lost otherwise than as a repeat (998) fails the call: the
    // glyph would be handed out short of a stem.
    if (flags & AH_STRAIGHT_STEMS)
        for (int s = 0; s < stems; ++s) {
            const int kind = kinds[s];
            // Only stems of kind 1 and 2 with a width become records here, kind 1 as code 4 and
            // kind 2 as code 5. Of a stem's four points the first and the third are used.
            if (widths[s] == 0 || (kind != 1 && kind != 2))
                continue;
            if (!code(format, r, kind == 1 ? 4 : 5, points[4 * s], points[4 * s + 2], true, marks, table))
                return 1;
        }
    if (flags & AH_CURVE_STEMS) {
        // Curve pairs go in without an anchor on their reference. The first list, measured along
        // y, gives kind 9 and the second, along x, kind 10.
        for (int i = 0; i < pairs->count1; ++i)
            if (!code(format, r, 9, pairs->first[i].point, pairs->first[i].reference, false, marks, table))
                return 1;
        for (int i = 0; i < pairs->count2; ++i)
            if (!code(format, r, 10, pairs->second[i].point, pairs->second[i].reference, false, marks, table))
                return 1;
    }
    return 0;
}

// Changes types, x, y and table in place, and these changes remain when a later step fails. Either
// output pointer may be null; that result is then released with the work arrays. Returns 0, or 1
// on failure with the outputs null.
int autohintqq_glyph(float *header, int16_t *table, const int *tableCapacity, int16_t *types, float *x, float *y,
                     const float *, const AutohintParams *params, HintLists **lists, HintGlyph **glyph)
{
    if (lists)
        *lists = nullptr;
    if (glyph)
        *glyph = nullptr;
    const int n = truncated32(header[7]);
    // A header or table at odds with the points is not followed.
    if (n < 0 || n > 0x7FFFFFF || !tableFits(table, n, *tableCapacity))
        return 1;
    // The limit on n keeps the doubling within int. An on-curve point gives one cubic point and an
    // off-curve one two, so 2n is room enough for the whole outline.
    const int m2 = 2 * n, l = rwbContourTotal(table);

    // 1. Work arrays.
    Work w;
    if (!w.room(w.kinds, STEM_ENTRIES) || !w.room(w.points, 4 * STEM_ENTRIES) || !w.room(w.coords, 8 * STEM_ENTRIES) ||
        !w.room(w.widths, STEM_ENTRIES) || !w.get(w.matrix, MATRIX_CELLS) || !w.get(w.order, MATRIX_CELLS) ||
        !w.get(w.depth, MATRIX_CELLS) || !w.get(w.starts, l) || !w.get(w.cubicTypes, m2) ||
        !w.get(w.cubicX, m2) || !w.get(w.cubicY, m2) || !w.get(w.map, m2) ||
        !w.get(w.cubicTable, *tableCapacity) || !w.get(w.zrTypes, m2) || !w.get(w.zrX, m2) ||
        !w.get(w.zrY, m2) || !w.get(w.marks, l)) {
        noMemory();
        return 1;
    }

    // 2. Smooth points on the curve; contours restarted at a corner.
    for (int k = 1; k <= l; ++k) {
        int sense = 0, nesting = 0, first = 0, last = 0, status = 0;
        zr4poi(table, &k, &sense, &nesting, &first, &last, &status);
        // Starts at the second point, so the contour's start keeps its type. Point i, counted from
        // 1, lies at index i - 1.
        for (int i = first + 1; i <= last; ++i)
            if (types[i - 1] == 15)
                types[i - 1] = 13;
        restartcontour(&first, &last, types, x, y);
    }

    // 3, 4. The nesting order. A nesting that gives no order of all the
    // contours (over 100 of them) keeps the stored order: its list would
    // scramble the points.
    autohint_reorder_contours(types, x, y, n, l, MATRIX_CELLS, w.starts, w.matrix, w.depth, w.order, w.zrTypes,
                              w.zrX, w.zrY);
    int status = 0;
    // The contours may have changed places, so the table is rebuilt from the points before
    // anything reads contour bounds from it again.
    fkhzr_(types, x, y, &n, table, tableCapacity, &status);
    if (status)
        return 1;

    // 5. The cubic points and their map.
    float hc[17];
    // The header is copied so that the cubic point count can replace entry 7 without touching the
    // caller's, which the image glyph needs unchanged.
    std::memcpy(hc, header, sizeof hc);
    int m = 0;
    qq_to_be_points(table, &n, types, x, y, w.cubicTypes, w.cubicX, w.cubicY, w.map, &m2, &m, &status);
    if (status)
        return 1;
    hc[7] = float(m);
    // From numbers counted from 1 to indices from 0, with -1 for a point that has no cubic point.
    // Points on, off, on map to 1, 3, 4 and so to 0, 2, 3.
    for (int e = 0; e < n; ++e)
        w.map[e] -= 1;
    fkhzr_(w.cubicTypes, w.cubicX, w.cubicY, &m, w.cubicTable, tableCapacity, &status);
    if (status)
        return 1;
    const int lc = rwbContourTotal(w.cubicTable);

    // 6. The recognition points, one for each cubic point.
    int r = 0;
    const float scale = 1.0f;
    bezr121(w.cubicTable, &scale, w.cubicTypes, w.cubicX, w.cubicY, w.zrTypes, w.zrX, w.zrY, &m2, &r, &status);
    // A failure here is only reported; the run goes on with the r points returned, cut to the room
    // of the arrays.
    if (status) {
        std::printf("status bezr121: %d\n", status);
        status = 0;
    }
    if (r > m2)
        r = m2;

    // 7. Contours turning other than -1 are reversed for the recognition.
    if (!w.get(w.nesting, lc) || !w.get(w.zeros, lc)) {
        noMemory();
        return 1;
    }
    for (int k = 1; k <= lc; ++k) {
        int sense = 0, nesting = 0, first = 0, last = 0;
        zr4poi(w.cubicTable, &k, &sense, &nesting, &first, &last, &status);
        w.nesting[k - 1] = nesting;
        w.marks[k - 1] = 0;
        // The marks have to outlive the reversal back in step 9: the stems' point numbers still
        // refer to the reversed contours, and the codes use the marks to translate them. A contour
        // reaching past the r recognition points is left as it is.
        if (sense != -1 && last <= r) {
            reversecontour(&first, &last, w.zrTypes, w.zrX, w.zrY);
            w.marks[k - 1] = 1;
        }
    }
    status = 0;

    // 8. The stems.
    const int16_t mode = 0, limit = STEM_ROOM;
    const float body = 15000.0f;
    int16_t stems = 0, stemStatus = 0;
    // Mode 0 selects no curve pass in the engine. The limit of 500 matches the room for 4000 stems
    // reserved above.
    lgestem1(&mode, &r, w.nesting, w.zeros, w.zrTypes, w.zrX, w.zrY, &stems, w.coords, w.widths, w.kinds,
             w.points, &limit, &stemStatus, &body, params, &w.pairs);
    zovfree(&w.nesting);
    zovfree(&w.zeros);
    if (stemStatus) {
        std::printf("status stemerkennung lgestem1:  %d:\n", stemStatus);
        return 1;
    }

    // 9. The reversed contours back.
    for (int k = 1; k <= lc; ++k)
        if (w.marks[k - 1]) {
            // Reversing a second time restores the order, so that the format glyph gets its points
            // in the order of cubicTable.
            int sense = 0, nesting = 0, first = 0, last = 0;
            zr4poi(w.cubicTable, &k, &sense, &nesting, &first, &last, &status);
            reversecontour(&first, &last, w.zrTypes, w.zrX, w.zrY);
        }
    status = 0;

    // 10. The format glyph, whose points are the recognition points.
    w.format = hint_glyph_new(uint32_t(lc), uint32_t(r));
    if (!w.format) {
        std::printf("alloc format failed !\n");
        return 1;
    }
    hintglyph_set_header(hc, w.format);
    hintglyph_set_points(r, w.zrTypes, w.zrX, w.zrY, w.format);
    hintglyph_set_contours(w.cubicTable, w.format);

    // 11, 12. The codes.
    if (autohint_stem_codes(w.format, r, stems, w.kinds, w.widths, w.points, &w.pairs, params->flags, w.marks,
                            w.cubicTable))
        return 1;
    // The pairs are in the records by now. The destructor meets the emptied record later and frees
    // nothing twice.
    curvestempairs_free(&w.pairs);

    // 13. The image glyph with the glyph's own points and the codes in them.
    w.image = hint_glyph_new(uint32_t(l), uint32_t(n));
    if (!w.image) {
        std::printf("AllocImage failed !\n");
        return 1;
    }
    hintglyph_set_header(header, w.image);
    hintglyph_set_points(n, types, x, y, w.image);
    hintglyph_set_contours(table, w.image);
    // The block array the new glyph came with is given up, its contents first and then the array,
    // so that reinstr starts from a null pointer and the old one is not lost.
    qj_instr_blocks_free(w.image->blocks);
    std::free(w.image->blocks);
    w.image->blocks = nullptr;
    // The records name cubic points, the image glyph has the input points; map, by now counted
    // from 0, connects the two. Only a result above 0 counts as failure.
    const int renumbered = reinstr(w.format->blocks, &w.image->blocks, n, w.map);
    if (renumbered > 0) {
        std::printf("Bad status reinstr %d\n", renumbered);
        return 1;
    }

    // 14. The lists.
    qjlists_init(&w.lists);
    // Both lists need room for four entries before the loop below writes to them.
    if (qjlists_grow(&w.lists.list[0], 4) || qjlists_grow(&w.lists.list[1], 4)) {
        noMemory();
        return 1;
    }
    const int16_t widths[4] = {1200, 1200, 64, 64}, cutIns[4] = {48, 48, 0, 0};
    // By the layout of heights these are the cap height, the x-height, 0 for the baseline and the
    // descender, cut to whole units.
    const int16_t heights[4] = {truncated16(params->heights[6]), truncated16(params->heights[4]), 0,
                                truncated16(params->heights[10])};
    for (int k = 0; k < 4; ++k) {
        w.lists.list[0].first[k] = widths[k];
        w.lists.list[0].second[k] = cutIns[k];
        w.lists.list[1].first[k] = heights[k];
        w.lists.list[1].second[k] = 0;
    }
    w.lists.list[0].count = 0;
    // The entries are written in either case; only the count tells a reader whether they apply, so
    // ignoring the baselines just sets it to 0.
    w.lists.list[1].count = params->flags & AH_IGNORE_BASELINES ? 0 : 4;

    // 15, 16. Handed out.
    if (lists) {
        // The lists go out before the glyph because this allocation is the last step that can
        // fail; at that point neither output has been set.
        auto *block = static_cast<HintLists *>(zovmalloc(int(sizeof(HintLists))));
        if (!block) {
            noMemory();
            return 1;
        }
        *block = w.lists;
        // The copied record now owns the arrays, so the local one is emptied to keep the
        // destructor from freeing them.
        w.lists = HintLists{};
        *lists = block;
    }
    if (glyph) {
        *glyph = w.image;
        w.image = nullptr;
    }
    return 0;
}
