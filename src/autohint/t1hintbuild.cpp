/*
 * Scales a glyph to the 1000 em, encodes its points into a byte stream, decodes that stream into
 * point records and derives stems, groups and hint sets from them. t1hints_build runs the stages
 * in a fixed order: the flags and stem pairs of t1hints_prepare_points feed the encoder and the
 * stem collection, and the sets are written from the grouped records. A nonzero status from a
 * stage ends the run. The work areas belong to one local struct, whose destructor frees them
 * whichever way the function is left. Counters come last, straight from the code blocks and the
 * scaled points.
 */
#include "t1hintbuild.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

enum {
    K_RELLINEFOGL = 3,
    K_RELHORIZLINE = 4,
    K_RELVERTLINE = 5,
    K_RELCURVFOGL = 8,
    K_RELHORCURVE = 9,
    K_RELVERTCURVE = 10,
    K_RELHORPOINT = 11,
    K_RELVERTPOINT = 12,
    K_HORCOUNTER = 18,
    K_VERTCOUNTER = 19,
};

// Indexed by word 1 of the two FOGL kinds, which is why both loops test index > 3 before the
// lookup.
const uint16_t kLineCodes[4] = {T1_CODE_CAPLINE, T1_CODE_XLINE, T1_CODE_BASELINE, T1_CODE_DESCENDER};

// The records of one block with at least `words` words each.
struct Records {
    const uint16_t *data = nullptr;
    int count = 0, stride = 0;
    Records(const HintGlyph *g, int kind, int words)
    {
        // Without blocks or data, or with records shorter than the words asked for, count stays 0,
        // so a loop over the records does nothing and needs no check of its own.
        if (!g->blocks)
            return;
        const QjInstrBlock &b = g->blocks[kind - 1];
        stride = b.usNumOfBytes / 2;
        if (!b.data || stride < words)
            return;
        data = b.data;
        count = b.usNumOfInstr;
    }
    const uint16_t *operator[](int r) const { return data + size_t(r) * size_t(stride); }
};

// Pairs lie flat, pair i at entries 2i and 2i + 1. A full list is left as it is and reported by
// false.
bool pushPair(StemPairList *list, uint16_t a, uint16_t b)
{
    if (list->count >= T1_PAIR_ROOM)
        return false;
    list->entries[2 * list->count] = a;
    list->entries[2 * list->count + 1] = b;
    ++list->count;
    return true;
}

// Drops the fraction and clamps: 12.9 gives 12, -12.9 gives -12, 40000 gives 32767, and NaN or
// infinity gives 0. The limits are tested before int(v) because converting a float outside the
// range of int is undefined.
int16_t truncated16(float v)
{
    if (!std::isfinite(v))
        return 0;
    return int16_t(v >= 32767.0f ? 32767 : v <= -32768.0f ? -32768 : int(v));
}

// The limits apply to the value after its fraction is dropped, so 32767.9 and -32768.9 still pass.
bool fits16(float v)
{
    return std::isfinite(v) && v < 32768.0f && v > -32769.0f;
}

void noMemory()
{
    std::printf("malloc failed - not enough memory !\n");
}

} // namespace

// Sets each point's flag from its type and its reference to -1, then goes through the code blocks:
// kind 3 adds pairs of a point and a line code, kind 8 marks single points with a line code, and
// the six stem kinds add pairs of points to the list of their axis.
int t1hints_prepare_points(const HintGlyph *glyph, int n, uint16_t *flags, int32_t *references,
                           StemPairList *horizontal, StemPairList *vertical)
{
    const HintPoint *pts = glyph->points;
    for (int i = 0; i < n; ++i) {
        const int16_t t = pts[i].type;
        flags[i] = t == 14 ? T1F_OFF_CURVE : (t == 13 || t == 15) ? T1F_ON_CURVE : 0;
        references[i] = -1;
    }
    horizontal->count = vertical->count = 0;
    if (!glyph->blocks)
        return 0;
    bool full = false;
    const Records fogl(glyph, K_RELLINEFOGL, 2);
    for (int r = 0; r < fogl.count; ++r) {
        const uint16_t p = fogl[r][0], index = fogl[r][1];
        if (p >= n || pts[p].type == 14)
            continue;
        if (index > 3) {
            std::printf("UNKNOWN FOGL INDEX %d\n", int(index));
            continue;
        }
        // A full list does not stop the loops, so the other axis is still filled; the overflow is
        // reported once at the end.
        full |= !pushPair(horizontal, p, kLineCodes[index]);
    }
    const Records curv(glyph, K_RELCURVFOGL, 2);
    for (int r = 0; r < curv.count; ++r) {
        uint16_t p = curv[r][0];
        const uint16_t index = curv[r][1];
        if (p >= n || pts[p].type == 14)
            continue;
        if (pts[p].type == 12) {
            // A contour start stands for its closing point, the last of its contour.
            int last = p + 1;
            // The scan ends at the next contour start or at n: for contours starting at 5 and 9,
            // point 5 is replaced by 8, and in the last contour the result is n - 1.
            while (last < n && pts[last].type != 12)
                ++last;
            p = uint16_t(last - 1);
        }
        if (index > 3) {
            std::printf("UNKNOWN FOGL INDEX %d\n", int(index));
            continue;
        }
        // The point becomes on-curve even if its type gave it no flag, and the line code goes into
        // references instead of a pair list.
        flags[p] |= T1F_ON_CURVE | T1F_REFERENCE;
        references[p] = kLineCodes[index];
    }
    const int kinds[6] = {K_RELHORIZLINE, K_RELVERTLINE, K_RELHORCURVE, K_RELVERTCURVE, K_RELHORPOINT, K_RELVERTPOINT};
    for (const int kind : kinds) {
        const Records recs(glyph, kind, 2);
        // The kind alone picks the axis. The two points are stored in reverse, so a record
        // starting 4, 9 becomes the pair 9, 4.
        StemPairList *list = (kind == K_RELVERTLINE || kind == K_RELVERTCURVE || kind == K_RELVERTPOINT) ? vertical
                                                                                                         : horizontal;
        for (int r = 0; r < recs.count; ++r)
            full |= !pushPair(list, recs[r][1], recs[r][0]);
    }
    return full ? T1_PAIRS_FULL : 0;
}

// Does no scaling itself: the points must already be in the 1000 em, as they are when
// t1hints_build calls it. Horizontal counters come before vertical ones, and copying stops without
// a status once T1_HINT_ROOM entries are stored.
void t1hints_copy_counters(const HintGlyph *glyph, int32_t *count, int32_t *highest, int32_t *axis, int32_t *group,
                           int32_t *first, int32_t *second)
{
    *count = 0;
    *highest = 0;
    const int n = int(glyph->pointCount);
    for (const int kind : {K_HORCOUNTER, K_VERTCOUNTER}) {
        const Records recs(glyph, kind, 3);
        for (int r = 0; r < recs.count && *count < T1_HINT_ROOM; ++r) {
            const uint16_t a = recs[r][0], b = recs[r][1], g = recs[r][2];
            // A skipped record takes no slot, so the stored entries stay contiguous.
            if (g < 1 || g > 99 || a >= n || b >= n)
                continue;
            const bool horizontal = kind == K_HORCOUNTER;
            const HintPoint &pa = glyph->points[a], &pb = glyph->points[b];
            axis[*count] = horizontal ? 1 : 2;
            group[*count] = g;
            first[*count] = truncated16(horizontal ? pa.y : pa.x);
            second[*count] = truncated16(horizontal ? pb.y : pb.x);
            ++*count;
            // This is the largest group number stored, not a count of groups: groups 2 and 7 alone
            // give 7.
            if (g > *highest)
                *highest = g;
        }
    }
}

// Scaling changes the glyph itself, so a second call on the same glyph scales it again: with a
// unit size of 2000, a coordinate of 1000 becomes 500 and then 250.
void t1hints_build(HintGlyph *glyph, const int32_t *params, int32_t *hintCount, int32_t *setCount, int32_t *hintSet,
                   int32_t *hintAxis, int32_t *hintLow, int32_t *hintHigh, int32_t *setFirst, int32_t *setEnd,
                   int32_t *counterCount, int32_t *highestGroup, int32_t *counterAxis, int32_t *counterGroup,
                   int32_t *counterFirst, int32_t *counterSecond, int ignoreBaselines, int32_t *status)
{
    *status = 0;
    const int n = int(glyph->pointCount < glyph->numPoints ? glyph->pointCount : glyph->numPoints);
    if (n < 2)
        return;
    // The point arrays below have T1_POINT_ROOM entries, so a larger n has to be turned away
    // before the loops fill them.
    if (n > T1_POINT_ROOM) {
        *status = T1_TOO_MANY_POINTS;
        *hintCount = *setCount = 0;
        return;
    }
    // Every work area at once, released together.
    struct Work {
        uint8_t *stream = nullptr;
        float *x = nullptr, *y = nullptr;
        int16_t *xr = nullptr, *yr = nullptr;
        uint16_t *flags = nullptr;
        int32_t *references = nullptr;
        T1Point *records = nullptr;
        StemPairList *pairs = nullptr; // horizontal, vertical
        T1StemTable *stems = nullptr; // horizontal, vertical
        HintGroup *groups = nullptr; // horizontal, then vertical
        ~Work()
        {
            // Each group owns three arrays, which must be released before the groups array that
            // points to them.
            if (groups)
                hint_groups_free(groups, 2 * T1_GROUP_ROOM);
            bs_free(&stream);
            bs_free(&x);
            bs_free(&y);
            bs_free(&xr);
            bs_free(&yr);
            bs_free(&flags);
            bs_free(&references);
            bs_free(&records);
            bs_free(&pairs);
            bs_free(&stems);
            bs_free(&groups);
        }
    } w;
    w.stream = static_cast<uint8_t *>(bs_malloc(T1_STREAM_ROOM));
    w.x = static_cast<float *>(bs_malloc(sizeof(float) * T1_POINT_ROOM));
    w.y = static_cast<float *>(bs_malloc(sizeof(float) * T1_POINT_ROOM));
    w.xr = static_cast<int16_t *>(bs_malloc(sizeof(int16_t) * T1_POINT_ROOM));
    w.yr = static_cast<int16_t *>(bs_malloc(sizeof(int16_t) * T1_POINT_ROOM));
    w.flags = static_cast<uint16_t *>(bs_malloc(sizeof(uint16_t) * T1_POINT_ROOM));
    w.references = static_cast<int32_t *>(bs_malloc(sizeof(int32_t) * T1_POINT_ROOM));
    w.pairs = static_cast<StemPairList *>(bs_calloc(2, sizeof(StemPairList)));
    w.stems = static_cast<T1StemTable *>(bs_calloc(2, sizeof(T1StemTable)));
    w.groups = static_cast<HintGroup *>(bs_calloc(2 * T1_GROUP_ROOM, sizeof(HintGroup)));
    if (!w.stream || !w.x || !w.y || !w.xr || !w.yr || !w.flags || !w.references || !w.pairs || !w.stems
        || !w.groups) {
        noMemory();
        *status = 1;
        return;
    }

    // 3. The 1000 em.
    const float s = params[0] ? 1000.0f / float(params[0]) : 1.0f;
    // A unit size of 2048 gives s = 0.48828125, which takes 1434 to about 700.2; a unit size of 0
    // leaves the glyph as it is.
    for (int i = 0; i < n; ++i) {
        glyph->points[i].x *= s;
        glyph->points[i].y *= s;
        w.x[i] = glyph->points[i].x;
        w.y[i] = glyph->points[i].y;
    }
    // The metrics need the same factor as the points, since xMin is later compared with the
    // leftmost point and xSize with the hint edges.
    float *metric[8] = {&glyph->width, &glyph->lsb, &glyph->xSize, &glyph->rsb,
                        &glyph->xMin, &glyph->xMax, &glyph->yMin, &glyph->yMax};
    for (float *m : metric)
        *m *= s;

    // 4. The points and the pairs.
    StemPairList *hpairs = &w.pairs[0], *vpairs = &w.pairs[1];
    // The assignment inside the condition is intended: it passes the stage's status to the caller
    // and leaves on anything but 0. The later stages use the same form.
    if ((*status = t1hints_prepare_points(glyph, n, w.flags, w.references, hpairs, vpairs)))
        return;

    // 5. Metrics and lines; a value that would wrap gives no hints.
    for (const float v : {glyph->width, glyph->lsb, glyph->xSize, glyph->yMin, glyph->yMax,
                          float(params[1]) * s, float(params[2]) * s, float(params[3]) * s})
        if (!fits16(v)) {
            *status = T1S_OUT_OF_RANGE;
            return;
        }
    // These values have passed fits16, so truncated16 only drops their fractions here; n is at
    // most 5000 and fits as well.
    const T1Metrics metrics{int16_t(n), truncated16(glyph->width), truncated16(glyph->lsb), truncated16(glyph->xSize),
                            truncated16(glyph->yMin), truncated16(glyph->yMax)};
    const T1Lines lines{truncated16(float(params[1]) * s), truncated16(float(params[2]) * s),
                        truncated16(float(params[3]) * s), 1000};

    // 6. The stream; an unfinished one is never decoded.
    const int wide = n > 251 ? 1 : 0;
    if ((*status = intbs2extbs(w.x, w.y, w.flags, w.references, n, w.stream, T1_STREAM_ROOM, T1_CODE_DESCENDER, wide,
                               w.xr, w.yr)))
        return;

    // 7, 8. The records, decoded from the stream.
    w.records = static_cast<T1Point *>(bs_calloc(size_t(n) + 10000, sizeof(T1Point)));
    if (!w.records) {
        noMemory();
        *status = 1;
        return;
    }
    ExtbsState state{};
    // The decoder is given the same limit, n + 10000, as the record array was allocated with; the
    // two must change together.
    extbs_decode(w.stream, w.records, &state, n, n + 10000, bs_get_u16(w.stream));
    // 9. Contour ends: their deltas to the point before.
    for (int k = 1; k < n; ++k)
        if (w.records[k].type == T1P_END) {
            // For an end at (100, 50) after a point at (80, 50) this stores dx 20 and dy 0. The
            // loop starts at 1 because record 0 has no predecessor.
            w.records[k].dx = int16_t(w.records[k].x - w.records[k - 1].x);
            w.records[k].dy = int16_t(w.records[k].y - w.records[k - 1].y);
        }

    // 10, 11. Stems and groups.
    T1StemTable *hstems = &w.stems[0], *vstems = &w.stems[1];
    // Has to run before the grouping, which looks up the records' stem numbers in these two
    // tables.
    if ((*status = t1hints_collect_stems(w.records, &metrics, &lines, ignoreBaselines, hpairs, vpairs, hstems,
                                         vstems)))
        return;
    // One allocation serves both axes, so the vertical groups start T1_GROUP_ROOM entries in, and
    // the destructor frees both halves even if grouping stops midway.
    HintGroup *hgroups = w.groups, *vgroups = w.groups + T1_GROUP_ROOM;
    int hcount = 0, vcount = 0;
    if ((*status = t1hints_build_groups(w.records, n, hstems, vstems, hgroups, &hcount, vgroups, &vcount)))
        return;

    // 12, 13. The sets.
    *hintCount = *setCount = 0;
    // A glyph without groups leaves here with both counts 0, before the counter step, so the
    // counter outputs keep what the caller put there.
    if (!hcount && !vcount)
        return;
    const T1HintArrays out{hintSet, hintAxis, hintLow, hintHigh, setFirst, setEnd};
    if ((*status = t1hints_write_sets(w.records, n, hgroups, hcount, vgroups, vcount, &out, hintCount, setCount)))
        return;
    // The stream counts x from the leftmost point it holds, the reader from
    // the glyph's xmin, which a control point left of every point of the
    // curves can set: vertical stems of points move by the difference (the
    // width stem spans the box from xmin as it is).
    int32_t leftmost = 32765, xmin = 0;
    for (int i = 0; i < n; ++i) {
        int16_t r = 0;
        bs_round_float_short(w.x[i], &r);
        leftmost = r < leftmost ? r : leftmost;
    }
    bs_round_float_int(glyph->xMin, &xmin);
    // With the leftmost point at -10 and xmin at -30 the offset is 20, and a vertical stem from 50
    // to 90 becomes 70 to 110. The width stem is recognised by its values alone, low 0 and high
    // metrics.xsize.
    const int32_t offset = leftmost - xmin;
    if (offset > 0)
        for (int k = 0; k < *hintCount; ++k)
            if (hintAxis[k] == 2 && !(hintLow[k] == 0 && hintHigh[k] == metrics.xsize)) {
                hintLow[k] += offset;
                hintHigh[k] += offset;
            }

    // 14. Counters.
    if (glyph->blocks)
        t1hints_copy_counters(glyph, counterCount, highestGroup, counterAxis, counterGroup, counterFirst,
                              counterSecond);
}
