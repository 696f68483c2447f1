/*
 * Turns the serif pairs and curve records of one axis into TrueType instructions. A collect
 * function reads records from the glyph's blocks and converts hint indices to glyf point numbers,
 * and its emit partner appends stack values and opcodes to two separate buffers. The values are
 * pushed in reverse later, so they are popped in the order written here, and the tt_value calls
 * must follow what the opcodes pop. Each emit function tests the room for its whole output first,
 * which is why the results of tt_value and tt_byte are ignored.
 */
#include "ttcurvelinks.h"

namespace {

int freeValues(const TtValues *v)
{
    return v->capacity - v->count;
}

int room(const TtCode *c)
{
    return c->capacity - c->length;
}

TtEntry blank()
{
    TtEntry e{};
    e.group = e.height = e.key = e.low = e.high = e.cvt = e.reference = -1;
    return e;
}

} // namespace

void collect_serifs(const TtAxis *a, TtEntries *out)
{
    const HintGlyph *g = a->glyph;
    for (int r = 0; r < tt_records(g, TT_HORIZSERIF); ++r) {
        const uint16_t *rec = tt_record(g, TT_HORIZSERIF, r);
        TtEntry e = blank();
        // Both axes use the pair, in opposite directions: in y the second point follows the first,
        // in x the first follows the second. tt_point_on_level matches this by keeping the
        // following point out of the axis's lines.
        const int moved = a->axis ? rec[1] : rec[0], from = a->axis ? rec[0] : rec[1];
        e.hint = moved;
        e.point = hint_to_glyf_point(g, moved);
        e.reference = hint_to_glyf_point(g, from);
        tt_entry_add(out, e);
    }
}

int emit_serif_links(TtEntries *entries, TtValues *values, TtCode *code)
{
    if (freeValues(values) < 2 * entries->count)
        return TT_VALUES_FULL;
    if (room(code) < 2 * entries->count)
        return TT_CODE_FULL;
    for (int i = 0; i < entries->count; ++i) {
        tt_value(values, entries->e[i].reference);
        tt_value(values, entries->e[i].point);
        // SRP0 pops the reference, then MDRP without rounding or minimum distance pops the point
        // and restores its outline distance.
        tt_byte(code, 0x10);
        tt_byte(code, 0xC0);
    }
    return 0;
}

void collect_curve_guidelines(const TtAxis *a, TtEntries *out)
{
    if (a->axis != 1)
        return;
    const HintGlyph *g = a->glyph;
    const int heights = a->lists ? a->lists->list[1].count : 0;
    for (int r = 0; r < tt_records(g, TT_RELCURVFOGL); ++r) {
        const uint16_t *rec = tt_record(g, TT_RELCURVFOGL, r);
        const int h = int16_t(rec[1]);
        // collect_guideline_lines clears this mark on a reference it has anchored with its line,
        // so that point is not anchored a second time.
        if (h < 0 || h >= heights || !(uint16_t(g->points[rec[0]].type) & MARK_CURVE_FOGL))
            continue;
        TtEntry e = blank();
        e.hint = rec[0];
        e.point = hint_to_glyf_point(g, rec[0]);
        e.height = h;
        tt_entry_add(out, e);
    }
}

int emit_cvt_anchors(TtEntries *entries, TtValues *values, TtCode *code)
{
    if (freeValues(values) < 2 * entries->count)
        return TT_VALUES_FULL;
    if (room(code) < entries->count)
        return TT_CODE_FULL;
    for (int i = 0; i < entries->count; ++i) {
        tt_value(values, entries->e[i].height);
        tt_value(values, entries->e[i].point);
        tt_byte(code, 0x3F);
    }
    return 0;
}

void collect_curve_links(const TtAxis *a, TtEntries *out)
{
    HintGlyph *g = a->glyph;
    const int kind = a->axis ? TT_RELHORCURVE : TT_RELVERTCURVE;
    if (!tt_records(g, kind))
        return;
    // A record's reference may itself be placed by another record; after sorting, that other
    // record comes first.
    code_block_sort(&g->blocks[kind - 1]);
    const int widths = a->lists ? a->lists->list[0].count : 0;
    const int heights = a->lists ? a->lists->list[1].count : 0;
    for (int r = 0; r < tt_records(g, kind); ++r) {
        const uint16_t *rec = tt_record(g, kind, r);
        const int p = rec[0], ref = rec[1], o = int16_t(rec[2]);
        TtEntry e = blank();
        e.hint = p;
        e.point = hint_to_glyf_point(g, p);
        e.reference = hint_to_glyf_point(g, ref);
        e.cvt = o < 0 || o >= widths ? -1 : o + heights;
        e.type = tt_spot_type(g, a->axis, p, ref);
        tt_entry_add(out, e);
    }
}

int emit_curve_links(TtEntries *entries, int singleWidth, int cutIn, TtValues *values, TtCode *code)
{
    int needValues = 2 * entries->count, needBytes = 2 * entries->count;
    for (int i = 0; i < entries->count; ++i)
        needValues += entries->e[i].cvt >= 0;
    if (singleWidth > 0) {
        needValues += 4;
        needBytes += 4;
    }
    if (freeValues(values) < needValues)
        return TT_VALUES_FULL;
    if (room(code) < needBytes)
        return TT_CODE_FULL;
    if (singleWidth > 0) {
        tt_value(values, singleWidth);
        tt_value(values, cutIn);
        tt_byte(code, 0x1F);
        tt_byte(code, 0x1E);
    }
    for (int i = 0; i < entries->count; ++i) {
        const TtEntry &e = entries->e[i];
        const bool black = e.type == 1;
        tt_value(values, e.reference);
        if (e.cvt >= 0)
            tt_value(values, e.cvt);
        tt_value(values, e.point);
        tt_byte(code, 0x10);
        // MIRP when there is a control value, otherwise MDRP. Both round; type 1 adds the minimum
        // distance bit, so 0xE4 becomes 0xED, while types 0 and 2 give 0xE4 and 0xE6.
        tt_byte(code, e.cvt >= 0 ? uint8_t(black ? 0xED : 0xE4 + e.type) : uint8_t(black ? 0xCD : 0xC4 + e.type));
    }
    if (singleWidth > 0) {
        tt_value(values, 0);
        tt_value(values, 0);
        tt_byte(code, 0x1F);
        tt_byte(code, 0x1E);
    }
    return 0;
}
