#pragma once
// The glyph program of one hinting glyph: its instruction codes turned into
// TrueType instructions, every popped value pushed at the start, the x axis
// under the default state, then SVTCA[y] and the y axis, each in ten phases
// of a collector and an emitter, and IUP[x] IUP[y] at the end. Also the
// point marks the collectors test, the two point numberings and the pushes.
#include "autohintqq.h"
#include "glyfrecord.h"
#include "hintchar.h"

#include <cstdint>

// Marks in the type word above its low four bits, set while a program is built.
enum : uint16_t {
    MARK_XTOUCH = 0x0010,
    MARK_YTOUCH = 0x0020,
    MARK_VPEAK = 0x0040,
    MARK_HPEAK = 0x0080,
    MARK_SERIF_END = 0x0100,
    MARK_SERIF_START = 0x0200,
    MARK_CURVE_LINK = 0x0400,
    MARK_CURVE_FOGL = 0x0800,
    MARK_BEFORE_INLINE = 0x1000,
    MARK_AFTER_INLINE = 0x2000,
    MARK_INLINE = 0x4000,
    MARK_SERIF_SPAN = 0x8000,
};

// Code kinds as the program reads them.
enum {
    TT_ABSHORIZLINE = 1,
    TT_ABSVERTLINE = 2,
    TT_RELLINEFOGL = 3,
    TT_RELHORIZLINE = 4,
    TT_RELVERTLINE = 5,
    TT_HORCURVEXTR = 6,
    TT_VERTCURVEXTR = 7,
    TT_RELCURVFOGL = 8,
    TT_RELHORCURVE = 9,
    TT_RELVERTCURVE = 10,
    TT_HORPEAK = 13,
    TT_VERTPEAK = 14,
    TT_HORIZSERIF = 15,
    TT_LEFTSPOT = 20,
    TT_RIGHTSPOT = 21,
};

// The values the instructions pop, in popping order.
struct TtValues {
    int32_t *v;
    int count, capacity;
};
// Instruction bytes.
struct TtCode {
    uint8_t *b;
    int length, capacity;
};

// One entry of a phase: point is a glyph point, hint the hint point it came
// from. key is a group id (0 or more) or ~height index; low and high are the
// keys of an interpolation; cvt -1 for none; type 0 gray, 1 black, 2 white.
struct TtEntry {
    int point, hint, group;
    int height;
    int key, low, high;
    int cvt, type, round;
    int reference; // a glyph point (serifs, curve links)
    bool done;
};
struct TtEntries {
    TtEntry *e;
    int count, capacity;
};

// What every phase of one axis reads.
struct TtAxis {
    const HintLists *lists;
    HintGlyph *glyph;
    int axis; // 0 x, 1 y
    int group; // the group counter
    TtEntries guide, absolute, link;
};

int tt_program_build(const HintLists *lists, HintGlyph *glyph, uint8_t **program, GlyfRecord *record);
int tt_axis_program(const HintLists *lists, HintGlyph *glyph, int axis, int singleWidth, int cutIn, TtCode *code,
                    TtValues *values);
void tt_mark_points(HintGlyph *glyph);
void tt_clear_marks(HintGlyph *glyph);
int tt_point_on_level(const HintGlyph *glyph, int axis, int hint, float coordinate);
int hint_to_glyf_point(const HintGlyph *glyph, int hint);
int glyf_to_hint_point(const HintGlyph *glyph, int point);
int code_block_sort(QjInstrBlock *block);
int tt_push_encode(const int32_t *values, int count, uint8_t *program, int *end, int size);
int tt_append_code(const uint8_t *code, int length, uint8_t *program, int *end, int size);
void tt_debug_print(int quiet, const char *text);

// The blocks of the glyph without the records whose point words name no
// point of a contour of two or more hint points (or whose kind has no
// record size); *skipped counts them. Null without memory. The caller frees
// them with qj_instr_blocks_free and free.
QjInstrBlock *tt_checked_blocks(const HintGlyph *glyph, uint32_t *skipped);
// 1 when hint point h lies off the curve: type 14, or a contour's start
// (type 12) whose closing point has type 14.
int tt_off_curve(const HintGlyph *glyph, int h);
// Number of hint points of contour i; -1 when its end lies before its first.
int hintglyph_contour_points(const HintGlyph *glyph, int i);
// 0 when every contour ends after the one before (so holds a hint point)
// and within the points; else GLYF_OUT_OF_RANGE.
int tt_contours_fit(const HintGlyph *glyph);

// Helpers of the phases.
float tt_coord(const HintGlyph *g, int axis, int hint);
int tt_entry_add(TtEntries *list, const TtEntry &entry);
int tt_entry_find(const TtEntries *list, int point);
// The first point of a group among the absolute-line, link, then
// guideline-line entries; -1 when none holds it.
int tt_group_point(const TtAxis *a, int group);
// Every hint point of the glyph on the level, entered once per list.
void tt_enter_level(TtAxis *a, TtEntries *list, float coordinate, const TtEntry &base);
int tt_spot_type(const HintGlyph *g, int axis, int point, int reference);
int tt_value(TtValues *values, int32_t v);
int tt_byte(TtCode *code, uint8_t b);
const uint16_t *tt_record(const HintGlyph *g, int kind, int r);
int tt_records(const HintGlyph *g, int kind);
// The glyph's own heights (second list of its lists); 0 without them.
int tt_height_count(const HintGlyph *g);
int tt_height(const HintGlyph *g, int i);
