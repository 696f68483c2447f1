#pragma once
// Phases 7, 9 and 10 of an axis, which work from code records: serif point
// pairs kept at their distance, curve points on a height anchored to its
// control value (y only), and curve points placed from their reference
// point one by one.
#include "ttprogram.h"

void collect_serifs(const TtAxis *axis, TtEntries *out);
int emit_serif_links(TtEntries *entries, TtValues *values, TtCode *code);
void collect_curve_guidelines(const TtAxis *axis, TtEntries *out);
int emit_cvt_anchors(TtEntries *entries, TtValues *values, TtCode *code);
void collect_curve_links(const TtAxis *axis, TtEntries *out);
int emit_curve_links(TtEntries *entries, int singleWidth, int cutIn, TtValues *values, TtCode *code);
