#pragma once
// Phases 4, 5, 6 and 8 of an axis: the points that need an instruction of
// their own, moved from the lowest or highest reference level, interpolated
// between two neighbouring levels, or only touched on an axis without any
// level. Levels are the anchored groups and, on y, the heights that code
// records name (twilight points).
#include "ttprogram.h"

struct TtLevel {
    float coordinate;
    int hint;
    int key; // group id, or ~height index
};

// false when the axis has no level.
bool lowest_reference(const TtAxis *axis, TtLevel *level);
bool highest_reference(const TtAxis *axis, TtLevel *level);
bool next_reference_above(const TtAxis *axis, float coordinate, TtLevel *level);

void collect_below_lowest(const TtAxis *axis, TtEntries *out);
void collect_above_highest(const TtAxis *axis, TtEntries *out);
void collect_between_levels(const TtAxis *axis, TtEntries *out);
void collect_unreferenced(const TtAxis *axis, TtEntries *out);
int emit_below_lowest(const TtAxis *axis, TtEntries *entries, TtValues *values, TtCode *code);
int emit_above_highest(const TtAxis *axis, TtEntries *entries, TtValues *values, TtCode *code);
int emit_interpolations(const TtAxis *axis, TtEntries *entries, TtValues *values, TtCode *code);
int emit_touches(TtEntries *entries, TtValues *values, TtCode *code);

// The further collectors: curve extremes (HORCURVEXTR on y, VERTCURVEXTR on
// x) and peaks (HORPEAK on y, VERTPEAK on x) as glyph points, and their
// emitters: MDAP[rnd] on every point, or on those whose round flag is 1.
void collect_curve_extremes(const TtAxis *axis, TtEntries *out);
void collect_peaks(const TtAxis *axis, TtEntries *out);
int emit_round_all(TtEntries *entries, TtValues *values, TtCode *code);
int emit_round_flagged(TtEntries *entries, TtValues *values, TtCode *code);

// Whether hint point h needs an instruction of its own on the axis, and its
// round flag (1 touched, 2 peak, else 0).
bool tt_candidate(const HintGlyph *glyph, int axis, int h);
int tt_round_flag(const HintGlyph *glyph, int axis, int h);
