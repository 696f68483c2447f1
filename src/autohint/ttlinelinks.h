#pragma once
// The first three phases of an axis: lines on a height anchored to its
// control value (y only), absolute lines and touched stem references
// anchored where they round to, and stems placed from their reference line.
// Each gathers every point of the glyph on a record's line into one group.
#include "ttprogram.h"

void collect_guideline_lines(TtAxis *axis, TtEntries *out);
int emit_anchor_groups(TtEntries *entries, TtValues *values, TtCode *code);
void collect_absolute_lines(TtAxis *axis, TtEntries *out);
int emit_align_groups(TtEntries *entries, TtValues *values, TtCode *code);
void collect_line_links(TtAxis *axis, TtEntries *out);
int emit_link_groups(const TtAxis *axis, TtEntries *entries, int singleWidth, int cutIn, TtValues *values,
                     TtCode *code);
