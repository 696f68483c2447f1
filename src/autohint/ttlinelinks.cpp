/*
 * Places the straight stems of one axis in three steps that depend on each other. Guideline groups
 * and absolute groups are anchored first, then the link groups are placed from a point of a group
 * that already stands. A group is a set of entries with one number, taken from the axis's running
 * counter, so a number identifies a group across the guide, absolute and link lists. The emitters
 * place one point of a group and align the others to it, writing values in the order the opcodes
 * pop them.
 */
#include "ttlinelinks.h"

#include <cstdio>
#include <initializer_list>

namespace {

TtEntry entry(int group, int height = -1)
{
    TtEntry e{};
    e.group = group;
    e.height = height;
    e.key = e.low = e.high = -1;
    e.cvt = -1;
    e.reference = -1;
    return e;
}

uint16_t &typeWord(HintGlyph *g, int h)
{
    return reinterpret_cast<uint16_t &>(g->points[h].type);
}

int freeValues(const TtValues *v)
{
    return v->capacity - v->count;
}

int room(const TtCode *c)
{
    return c->capacity - c->length;
}

// The entries of the group that starts at i, marked done; their number.
int groupOf(TtEntries *entries, int i, int *members, int capacity)
{
    // The count runs on past capacity, so a call with nullptr and 0 just counts. Entries already
    // done are passed over, and the emitters set done themselves after writing a group.
    int n = 0;
    for (int k = i; k < entries->count; ++k) {
        TtEntry &e = entries->e[k];
        if (e.done || e.group != entries->e[i].group)
            continue;
        if (n < capacity)
            members[n] = k;
        ++n;
    }
    return n;
}

} // namespace

void collect_guideline_lines(TtAxis *a, TtEntries *out)
{
    if (a->axis != 1)
        return;
    HintGlyph *g = a->glyph;
    const int heights = tt_height_count(g);
    for (int r = 0; r < tt_records(g, TT_RELLINEFOGL); ++r) {
        const int p = tt_record(g, TT_RELLINEFOGL, r)[0];
        const float y = g->points[p].y;
        // The first equal height wins when the list holds duplicates. Without a match h stays -1
        // and the line is rounded to the grid instead of taking a control value.
        int h = -1;
        for (int i = 0; i < heights && h < 0; ++i)
            if (float(tt_height(g, i)) == y)
                h = i;
        tt_enter_level(a, out, y, entry(a->group, h));
        // The number is used up even if the level gave no new point, for instance because an
        // earlier record entered them, so numbers may have gaps but do not repeat.
        ++a->group;
    }
    for (int r = 0; r < tt_records(g, TT_RELHORIZLINE); ++r) {
        const int ref = tt_record(g, TT_RELHORIZLINE, r)[1];
        if (!(typeWord(g, ref) & MARK_CURVE_FOGL))
            continue;
        int h = -1;
        for (int k = 0; k < tt_records(g, TT_RELCURVFOGL) && h < 0; ++k) {
            const uint16_t *c = tt_record(g, TT_RELCURVFOGL, k);
            if (c[0] == ref)
                h = int16_t(c[1]);
        }
        // The reference counts as touched while its level is gathered; the
        // mark it had before comes back afterwards.
        const uint16_t had = typeWord(g, ref) & MARK_YTOUCH;
        // tt_mark_points gives a guideline curve point the in-line mark, and tt_point_on_level
        // refuses such a point unless it is touched. Without this temporary mark the reference
        // would be missing from its own level.
        typeWord(g, ref) |= MARK_YTOUCH;
        const int before = out->count;
        tt_enter_level(a, out, g->points[ref].y, entry(a->group, h));
        // Once the reference is in a group it is anchored with the line, so it loses the mark that
        // would make collect_curve_guidelines anchor it again.
        for (int i = before; i < out->count; ++i)
            if (out->e[i].hint == ref)
                typeWord(g, ref) &= uint16_t(~MARK_CURVE_FOGL);
        typeWord(g, ref) = uint16_t((typeWord(g, ref) & ~MARK_YTOUCH) | had);
        ++a->group;
    }
}

int emit_anchor_groups(TtEntries *entries, TtValues *values, TtCode *code)
{
    for (int i = 0; i < entries->count; ++i) {
        if (entries->e[i].done)
            continue;
        const int n = groupOf(entries, i, nullptr, 0);
        const int h = entries->e[i].height;
        if (freeValues(values) < n + 3)
            return TT_VALUES_FULL;
        if (room(code) < 4)
            return TT_CODE_FULL;
        // From four points on, one ALIGNRP repeated by SLOOP does the aligning; below that there
        // is one ALIGNRP per further point. Five points at height 2 give the values 4, 2 and the
        // points with code 17 3F 3C; three points without a height give just the points with 2F 3C
        // 3C.
        if (n >= 4)
            tt_value(values, n - 1);
        if (h >= 0)
            tt_value(values, h);
        for (int k = i; k < entries->count; ++k)
            if (!entries->e[k].done && entries->e[k].group == entries->e[i].group)
                tt_value(values, entries->e[k].point);
        if (n >= 4)
            tt_byte(code, 0x17);
        tt_byte(code, h >= 0 ? 0x3F : 0x2F);
        for (int k = 0; k < (n >= 4 ? 1 : n - 1); ++k)
            tt_byte(code, 0x3C);
        const int group = entries->e[i].group;
        for (int k = i; k < entries->count; ++k)
            if (entries->e[k].group == group)
                entries->e[k].done = true;
    }
    return 0;
}

void collect_absolute_lines(TtAxis *a, TtEntries *out)
{
    HintGlyph *g = a->glyph;
    const int absKind = a->axis ? TT_ABSHORIZLINE : TT_ABSVERTLINE;
    const int relKind = a->axis ? TT_RELHORIZLINE : TT_RELVERTLINE;
    const uint16_t touch = a->axis ? MARK_YTOUCH : MARK_XTOUCH;
    for (int r = 0; r < tt_records(g, absKind); ++r) {
        const int p = tt_record(g, absKind, r)[0];
        tt_enter_level(a, out, tt_coord(g, a->axis, p), entry(a->group));
        ++a->group;
    }
    for (int r = 0; r < tt_records(g, relKind); ++r) {
        const int ref = tt_record(g, relKind, r)[1];
        const uint16_t m = typeWord(g, ref);
        // A reference that is a touched curve point may have no absolute line record, so its level
        // is anchored here. One that is placed by a curve link is left out, as it gets its
        // position from its own reference.
        if (!(m & touch) || (m & MARK_CURVE_LINK))
            continue;
        tt_enter_level(a, out, tt_coord(g, a->axis, ref), entry(a->group));
        ++a->group;
    }
}

int emit_align_groups(TtEntries *entries, TtValues *values, TtCode *code)
{
    for (int i = 0; i < entries->count; ++i) {
        if (entries->e[i].done)
            continue;
        const int n = groupOf(entries, i, nullptr, 0);
        if (freeValues(values) < n + 3)
            return TT_VALUES_FULL;
        if (room(code) < 4)
            return TT_CODE_FULL;
        // SLOOP pops this count, MDAP with rounding pops the first point and makes it the
        // reference, and ALIGNRP pops the remaining n - 1 points.
        tt_value(values, n - 1);
        const int group = entries->e[i].group;
        for (int k = i; k < entries->count; ++k)
            if (!entries->e[k].done && entries->e[k].group == group) {
                tt_value(values, entries->e[k].point);
                entries->e[k].done = true;
            }
        tt_byte(code, 0x17);
        tt_byte(code, 0x2F);
        tt_byte(code, 0x3C);
    }
    return 0;
}

void collect_line_links(TtAxis *a, TtEntries *out)
{
    HintGlyph *g = a->glyph;
    const int kind = a->axis ? TT_RELHORIZLINE : TT_RELVERTLINE;
    if (!tt_records(g, kind))
        return;
    // Stems can hang on other stems. The lookup below needs the reference's entry to exist
    // already, so the record that places a point must precede those measured from it.
    code_block_sort(&g->blocks[kind - 1]);
    const int widths = a->lists ? a->lists->list[0].count : 0;
    const int heights = a->lists ? a->lists->list[1].count : 0;
    for (int r = 0; r < tt_records(g, kind); ++r) {
        const uint16_t *rec = tt_record(g, kind, r);
        const int p = rec[0], ref = rec[1], o = int16_t(rec[2]);
        // The heights come before the widths among the control values: with 3 heights, width 1 is
        // entry 4. An index outside the widths gives -1, and the distance then comes from the
        // outline.
        const int cvt = o < 0 || o >= widths ? -1 : o + heights;
        const int refPoint = hint_to_glyf_point(g, ref);
        int group = -1;
        // The order decides which group counts when a point is in several lists: absolute lines
        // first, then stems linked so far, then guidelines.
        for (const TtEntries *l : {const_cast<const TtEntries *>(&a->absolute), const_cast<const TtEntries *>(out),
                                   const_cast<const TtEntries *>(&a->guide)}) {
            const int i = tt_entry_find(l, refPoint);
            if (i >= 0) {
                group = l->e[i].group;
                break;
            }
        }
        if (group < 0) {
            std::fputs(">>> ERROR: absolute reference stem not found !\n", stderr);
            continue;
        }
        TtEntry base = entry(a->group);
        // The key keeps the group rather than the point; emit_link_groups turns it back into a
        // point with tt_group_point.
        base.key = group;
        base.cvt = cvt;
        base.type = tt_spot_type(g, a->axis, p, ref);
        tt_enter_level(a, out, tt_coord(g, a->axis, p), base);
        ++a->group;
    }
}

int emit_link_groups(const TtAxis *a, TtEntries *entries, int singleWidth, int cutIn, TtValues *values,
                     TtCode *code)
{
    // With neither an absolute nor a guideline group there is nothing placed that a stem could be
    // measured from.
    if (!entries->count || (!a->absolute.count && !a->guide.count))
        return 0;
    if (singleWidth > 0) {
        if (freeValues(values) < 3)
            return TT_VALUES_FULL;
        if (room(code) < 3)
            return TT_CODE_FULL;
        tt_value(values, singleWidth);
        tt_value(values, cutIn);
        tt_byte(code, 0x1F);
        tt_byte(code, 0x1E);
    }
    for (int i = 0; i < entries->count; ++i) {
        if (entries->e[i].done)
            continue;
        const TtEntry first = entries->e[i];
        const int reference = tt_group_point(a, first.key);
        const int f = groupOf(entries, i, nullptr, 0);
        if (reference >= 0) {
            if (freeValues(values) < f + 4)
                return TT_VALUES_FULL;
            if (room(code) < 5)
                return TT_CODE_FULL;
            // A group of 3 from point 7 with control value 5 writes 7, 2, 5 and its three points,
            // and for type 1 the code 10 17 FD 3C: set the reference, set the loop to 2, move the
            // first point, align the other two.
            tt_value(values, reference);
            if (f > 1)
                tt_value(values, f - 1);
            if (first.cvt >= 0)
                tt_value(values, first.cvt);
            for (int k = i; k < entries->count; ++k)
                if (!entries->e[k].done && entries->e[k].group == first.group)
                    tt_value(values, entries->e[k].point);
            const bool black = first.type == 1;
            // These opcodes carry the bit that makes the moved point the new rp0, so the ALIGNRP
            // after them aligns to it and not to the old reference.
            const uint8_t move = first.cvt >= 0 ? uint8_t(black ? 0xFD : 0xF4 + first.type)
                                                : uint8_t(black ? 0xDD : 0xD4 + first.type);
            tt_byte(code, 0x10);
            if (f > 1) {
                tt_byte(code, 0x17);
                tt_byte(code, move);
                tt_byte(code, 0x3C);
            } else {
                tt_byte(code, move);
            }
        }
        for (int k = i; k < entries->count; ++k)
            if (entries->e[k].group == first.group)
                entries->e[k].done = true;
    }
    // The single width and its cut-in stay in the graphics state, so both go back to 0 before
    // later phases and the other axis measure distances.
    if (singleWidth > 0) {
        if (freeValues(values) < 3)
            return TT_VALUES_FULL;
        if (room(code) < 3)
            return TT_CODE_FULL;
        tt_value(values, 0);
        tt_value(values, 0);
        tt_byte(code, 0x1F);
        tt_byte(code, 0x1E);
    }
    return 0;
}
