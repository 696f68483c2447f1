/*
 * Moves or touches, on one axis, the points that no reference level already fixes. Levels come
 * from the absolute, link and guide entries and, on y, from the heights named in records, so those
 * lists and the point marks must be complete before a collector runs. The collectors split the
 * candidate points by coordinate: at or below the lowest level, between neighbouring levels, above
 * the highest, or all of them when there is no level. The emitters turn these entries into
 * TrueType instructions, appending popped values and instruction bytes in step; they check room
 * first and report a full buffer by return code.
 */
#include "ttreferences.h"

#include <functional>
#include <initializer_list>

namespace {

uint16_t marksOf(const HintGlyph *g, int h)
{
    return uint16_t(g->points[h].type) & 0xFFF0;
}

// Derived from where the previous contour ends: if contour 0 ends at hint point 4, contour 1
// starts at 5.
int firstHint(const HintGlyph *g, uint32_t k)
{
    return k == 0 ? 0 : g->contours[k - 1].last + 1;
}

// Every level of the axis in search order; visit returns false to stop.
void levels(const TtAxis *a, const std::function<void(const TtLevel &)> &visit)
{
    const HintGlyph *g = a->glyph;
    // The searches below compare strictly, so among levels with equal coordinates the first one
    // visited wins. This order therefore prefers absolute entries, then links, then guides, and
    // any group over a height.
    for (const TtEntries *l : {&a->absolute, &a->link, &a->guide})
        for (int i = 0; i < l->count; ++i)
            visit(TtLevel{tt_coord(g, a->axis, l->e[i].hint), l->e[i].hint, l->e[i].group});
    if (a->axis != 1)
        return;
    const int heights = tt_height_count(g);
    const struct {
        int kind, word;
    } named[] = {{TT_RELLINEFOGL, 1}, {TT_RELCURVFOGL, 1}, {TT_VERTPEAK, 1}, {TT_HORIZSERIF, 3}};
    for (const auto &n : named)
        for (int r = 0; r < tt_records(g, n.kind); ++r) {
            const uint16_t *rec = tt_record(g, n.kind, r);
            // Read as signed, so a negative index is passed over like one past the last height.
            // The key ~v maps height 0 to -1 and height 2 to -3, which keeps heights apart from
            // group ids of 0 or more.
            const int v = int16_t(rec[n.word]);
            if (v >= 0 && v < heights)
                visit(TtLevel{float(tt_height(g, v)), rec[0], ~v});
        }
}

// A key's point: a twilight point for a height, else the group's first point.
int keyPoint(const TtAxis *a, int key)
{
    return key < 0 ? ~key : tt_group_point(a, key);
}

// The glyph point is h - k because each earlier contour has one closing hint point with no number
// of its own: with contours 0..4 and 5..9, hint point 6 of contour 1 is glyph point 5. A key of -1
// would read as height 0, so a collector must set the keys its emitter reads.
TtEntry candidate(const TtAxis *a, int h, int k)
{
    TtEntry e{};
    e.hint = h;
    e.point = h - k;
    e.group = -1;
    e.height = -1;
    e.key = e.low = e.high = -1;
    e.cvt = -1;
    e.reference = -1;
    e.round = tt_round_flag(a->glyph, a->axis, h);
    return e;
}

// Stops before each contour's last hint point, which closes the contour; the h - k numbering in
// candidate relies on that.
template <class Take> void candidates(const TtAxis *a, Take take)
{
    const HintGlyph *g = a->glyph;
    for (uint32_t k = 0; k < g->contourCount; ++k) {
        const int s = firstHint(g, k), e = g->contours[k].last;
        for (int h = s; h < e; ++h)
            if (tt_candidate(g, a->axis, h))
                take(h, int(k));
    }
}

int freeValues(const TtValues *v)
{
    return v->capacity - v->count;
}

int room(const TtCode *c)
{
    return c->capacity - c->length;
}

// Places all entries relative to one level. The list must not be empty, and its entries must share
// one key, since only the first entry's key is read.
int emitFromLevel(const TtAxis *a, TtEntries *entries, TtValues *values, TtCode *code)
{
    const int key = entries->e[0].key;
    const int reference = keyPoint(a, key);
    // Marked before the reference is looked up, so entries whose group has no point count as
    // handled although nothing is emitted for them.
    for (int i = 0; i < entries->count; ++i)
        entries->e[i].done = true;
    if (reference < 0)
        return 0;
    const bool height = key < 0;
    const int n = entries->count;
    // One value for the reference, one per point and two for the zone switches: three points from
    // a height need 6 values and 6 bytes. Checking the total first means a full buffer leaves no
    // half-written sequence.
    if (freeValues(values) < n + 1 + (height ? 2 : 0))
        return TT_VALUES_FULL;
    if (room(code) < n + 1 + (height ? 2 : 0))
        return TT_CODE_FULL;
    // SZP0 selects the twilight zone, where the height's point lives, for the SRP0 reference only;
    // MDRP takes the moved points from zone pointer 1, which still names the glyph zone.
    if (height) {
        tt_value(values, 0);
        tt_byte(code, 0x13);
    }
    tt_value(values, reference);
    tt_byte(code, 0x10);
    for (int i = 0; i < n; ++i) {
        tt_value(values, entries->e[i].point);
        // MDRP with or without rounding of the distance. Neither form changes reference point 0,
        // so all points are measured from the same level.
        tt_byte(code, entries->e[i].round == 1 ? 0xC4 : 0xC0);
    }
    // Back to the glyph zone, because later instructions such as MDAP also read zone pointer 0.
    if (height) {
        tt_value(values, 1);
        tt_byte(code, 0x13);
    }
    return 0;
}

} // namespace

// Points outside a serif span and not purely inline always qualify. The others need a mark for
// this axis: the serif mark admits either sort, while a peak, or a touch without a curve link,
// admits inline points only. On x, inline plus touch qualifies, but adding the curve-link mark
// excludes it.
bool tt_candidate(const HintGlyph *g, int axis, int h)
{
    const uint16_t m = marksOf(g, h);
    const bool span = m & MARK_SERIF_SPAN;
    const bool quiet = span || ((m & MARK_INLINE) && !(m & (MARK_BEFORE_INLINE | MARK_AFTER_INLINE)));
    if (!quiet)
        return true;
    const uint16_t serif = axis ? MARK_SERIF_START : MARK_SERIF_END;
    const uint16_t peak = axis ? MARK_VPEAK : MARK_HPEAK;
    const uint16_t touch = axis ? MARK_YTOUCH : MARK_XTOUCH;
    if (m & serif)
        return true;
    return !span && ((m & peak) || ((m & touch) && !(m & MARK_CURVE_LINK)));
}

// Touch wins over peak when both are set. The emitters here round only on 1, so a peak's 2 is
// treated like 0.
int tt_round_flag(const HintGlyph *g, int axis, int h)
{
    const uint16_t m = marksOf(g, h);
    if (m & (axis ? MARK_YTOUCH : MARK_XTOUCH))
        return 1;
    if (m & (axis ? MARK_VPEAK : MARK_HPEAK))
        return 2;
    return 0;
}

bool lowest_reference(const TtAxis *a, TtLevel *level)
{
    bool found = false;
    levels(a, [&](const TtLevel &l) {
        if (!found || l.coordinate < level->coordinate) {
            *level = l;
            found = true;
        }
    });
    return found;
}

bool highest_reference(const TtAxis *a, TtLevel *level)
{
    bool found = false;
    levels(a, [&](const TtLevel &l) {
        if (!found || l.coordinate > level->coordinate) {
            *level = l;
            found = true;
        }
    });
    return found;
}

// Strictly above, so levels sharing a coordinate count as one step. The found flag keeps whatever
// the caller left in *level from being compared.
bool next_reference_above(const TtAxis *a, float coordinate, TtLevel *level)
{
    bool found = false;
    levels(a, [&](const TtLevel &l) {
        if (l.coordinate > coordinate && (!found || l.coordinate < level->coordinate)) {
            *level = l;
            found = true;
        }
    });
    return found;
}

void collect_below_lowest(const TtAxis *a, TtEntries *out)
{
    TtLevel low{};
    if (!lowest_reference(a, &low))
        return;
    candidates(a, [&](int h, int k) {
        const float c = tt_coord(a->glyph, a->axis, h);
        if (c > low.coordinate)
            return;
        // Points already on a group's level are left out, but for a height they stay, since its
        // reference is a twilight point and no glyph point has been placed by it.
        if (c == low.coordinate && low.key >= 0 && tt_point_on_level(a->glyph, a->axis, h, low.coordinate))
            return;
        TtEntry e = candidate(a, h, k);
        e.key = low.key;
        tt_entry_add(out, e);
    });
}

// Points exactly at the highest level are not taken here; they belong to the interval below it, or
// to collect_below_lowest when there is a single level.
void collect_above_highest(const TtAxis *a, TtEntries *out)
{
    TtLevel high{};
    if (!highest_reference(a, &high))
        return;
    candidates(a, [&](int h, int k) {
        if (tt_coord(a->glyph, a->axis, h) <= high.coordinate)
            return;
        TtEntry e = candidate(a, h, k);
        e.key = high.key;
        tt_entry_add(out, e);
    });
}

// Each interval excludes its low end and includes its high end, so no point is entered twice: with
// levels 0, 500 and 700, a point at 500 falls in the first interval and one at 600 in the second.
void collect_between_levels(const TtAxis *a, TtEntries *out)
{
    TtLevel low{}, high{};
    if (!lowest_reference(a, &low))
        return;
    // Ends because every step moves to a strictly greater coordinate.
    while (next_reference_above(a, low.coordinate, &high)) {
        candidates(a, [&](int h, int k) {
            const float c = tt_coord(a->glyph, a->axis, h);
            if (c <= low.coordinate || c > high.coordinate)
                return;
            if (c == high.coordinate && high.key >= 0 && tt_point_on_level(a->glyph, a->axis, h, high.coordinate))
                return;
            TtEntry e = candidate(a, h, k);
            e.low = low.key;
            e.high = high.key;
            tt_entry_add(out, e);
        });
        low = high;
    }
}

void collect_unreferenced(const TtAxis *a, TtEntries *out)
{
    TtLevel any{};
    if (lowest_reference(a, &any))
        return;
    candidates(a, [&](int h, int k) { tt_entry_add(out, candidate(a, h, k)); });
}

int emit_below_lowest(const TtAxis *a, TtEntries *entries, TtValues *values, TtCode *code)
{
    return emitFromLevel(a, entries, values, code);
}

int emit_above_highest(const TtAxis *a, TtEntries *entries, TtValues *values, TtCode *code)
{
    return emitFromLevel(a, entries, values, code);
}

// Gathers all open entries with the same pair of keys into a single IP, then rounds those flagged
// 1. If the buffers fill up, pairs emitted earlier stay in them.
int emit_interpolations(const TtAxis *a, TtEntries *entries, TtValues *values, TtCode *code)
{
    for (int i = 0; i < entries->count; ++i) {
        if (entries->e[i].done)
            continue;
        const int lowKey = entries->e[i].low, highKey = entries->e[i].high;
        int m = 0, r = 0;
        for (int k = i; k < entries->count; ++k) {
            const TtEntry &e = entries->e[k];
            if (!e.done && e.low == lowKey && e.high == highKey) {
                ++m;
                r += e.round == 1;
            }
        }
        const int lowPoint = keyPoint(a, lowKey), highPoint = keyPoint(a, highKey);
        const bool resolved = lowPoint >= 0 && highPoint >= 0;
        const bool lowHeight = lowKey < 0, highHeight = highKey < 0;
        if (resolved) {
            const int heights = int(lowHeight) + int(highHeight);
            // For a low height, a high group, three points and one to round, this is 2 + 2 + 1 + 3
            // + 1 = 9 values, against 3 + 2 + 1 + 1 = 7 bytes.
            if (freeValues(values) < 2 + 2 * heights + (m >= 2) + m + r)
                return TT_VALUES_FULL;
            if (room(code) < 3 + 2 * heights + (m >= 2) + r)
                return TT_CODE_FULL;
            // Values go in exactly the order the instructions below pop them; changing one
            // sequence without the other would feed points to the wrong instruction.
            if (lowHeight)
                tt_value(values, 0);
            tt_value(values, lowPoint);
            if (highHeight)
                tt_value(values, 0);
            tt_value(values, highPoint);
            if (m >= 2)
                tt_value(values, m);
            for (int k = i; k < entries->count; ++k) {
                const TtEntry &e = entries->e[k];
                if (!e.done && e.low == lowKey && e.high == highKey)
                    tt_value(values, e.point);
            }
            if (lowHeight)
                tt_value(values, 1);
            if (highHeight)
                tt_value(values, 1);
            for (int k = i; k < entries->count; ++k) {
                const TtEntry &e = entries->e[k];
                if (!e.done && e.low == lowKey && e.high == highKey && e.round == 1)
                    tt_value(values, e.point);
            }
            if (lowHeight)
                tt_byte(code, 0x13);
            tt_byte(code, 0x11);
            if (highHeight)
                tt_byte(code, 0x14);
            tt_byte(code, 0x12);
            // SLOOP is needed only for two or more points, as the loop count is 1 by default and
            // IP resets it.
            if (m >= 2)
                tt_byte(code, 0x17);
            tt_byte(code, 0x39);
            // Both zone pointers must name the glyph zone again before the MDAPs, which take their
            // points through zone pointer 0.
            if (lowHeight)
                tt_byte(code, 0x13);
            if (highHeight)
                tt_byte(code, 0x14);
            for (int k = 0; k < r; ++k)
                tt_byte(code, 0x2F);
        }
        // Done only after the loops above, which pick their entries by the flag being clear. A
        // pair with an unresolved key is closed here too, without output.
        for (int k = i; k < entries->count; ++k)
            if (entries->e[k].low == lowKey && entries->e[k].high == highKey)
                entries->e[k].done = true;
    }
    return 0;
}

// MDAP touches each point even when it does not round, so a later IUP on this axis leaves it where
// it is.
int emit_touches(TtEntries *entries, TtValues *values, TtCode *code)
{
    if (freeValues(values) < entries->count)
        return TT_VALUES_FULL;
    if (room(code) < entries->count)
        return TT_CODE_FULL;
    for (int i = 0; i < entries->count; ++i) {
        tt_value(values, entries->e[i].point);
        tt_byte(code, entries->e[i].round == 1 ? 0x2F : 0x2E);
    }
    return 0;
}

// The y axis reads the horizontal extremes and the x axis the vertical ones. Every entry is
// flagged for rounding, whatever its marks say.
void collect_curve_extremes(const TtAxis *a, TtEntries *out)
{
    const int kind = a->axis ? TT_HORCURVEXTR : TT_VERTCURVEXTR;
    for (int r = 0; r < tt_records(a->glyph, kind); ++r) {
        TtEntry e{};
        e.hint = tt_record(a->glyph, kind, r)[0];
        e.point = hint_to_glyf_point(a->glyph, e.hint);
        e.round = 1;
        tt_entry_add(out, e);
    }
}

void collect_peaks(const TtAxis *a, TtEntries *out)
{
    const int kind = a->axis ? TT_HORPEAK : TT_VERTPEAK;
    for (int r = 0; r < tt_records(a->glyph, kind); ++r) {
        TtEntry e{};
        e.hint = tt_record(a->glyph, kind, r)[0];
        e.point = hint_to_glyf_point(a->glyph, e.hint);
        // Holds the axis number here, not a level key, so these entries must not go to an emitter
        // that resolves keys.
        e.key = a->axis;
        e.round = tt_round_flag(a->glyph, a->axis, e.hint);
        tt_entry_add(out, e);
    }
}

int emit_round_all(TtEntries *entries, TtValues *values, TtCode *code)
{
    if (freeValues(values) < entries->count)
        return TT_VALUES_FULL;
    if (room(code) < entries->count)
        return TT_CODE_FULL;
    for (int i = 0; i < entries->count; ++i) {
        tt_value(values, entries->e[i].point);
        tt_byte(code, 0x2F);
    }
    return 0;
}

// Room is checked entry by entry, so a full buffer can leave the earlier points already emitted,
// unlike in emit_round_all.
int emit_round_flagged(TtEntries *entries, TtValues *values, TtCode *code)
{
    for (int i = 0; i < entries->count; ++i) {
        if (entries->e[i].round != 1)
            continue;
        if (freeValues(values) < 1)
            return TT_VALUES_FULL;
        if (room(code) < 1)
            return TT_CODE_FULL;
        tt_value(values, entries->e[i].point);
        tt_byte(code, 0x2F);
    }
    return 0;
}
