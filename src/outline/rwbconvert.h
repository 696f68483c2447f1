#pragma once
// Conversions of a record between the ZR, BE and QQ formats and between unit
// sizes. Every function returns a status (0 success, 103 null record) and
// keeps it as the record's last status. A conversion that fails leaves the
// record's outline as it was.
#include "rwbcharacter.h"

int rwb_convert(RwbCharacter *rec, int unit, int format);
int rwb_zrtobe(RwbCharacter *rec, int unit);
int rwb_zrtobe_tol(RwbCharacter *rec, int unit, int reserved, float tdo, float tol, float eps);
int rwb_zrtoqq(RwbCharacter *rec);
// ZR to BE fitted and rounded on a target grid of that many units per body
// (0 or less: 15000); tdo in record units.
int rwb_zrtobe_ongrid(RwbCharacter *rec, int grid, int reserved, float tdo, float tol, float eps);
int rwb_zrtobe_dyn(RwbCharacter *rec, int grid, int reserved, float tdo, float tol, float eps);
int rwb_betozr(RwbCharacter *rec, int unit);
int rwb_betoqq(RwbCharacter *rec, int unit);
// A record flagged RWB_RANGES_ONLY comes out with the contour ranges only.
int rwb_qqtobe(RwbCharacter *rec, int unit);
// dst made src's cubic form, as rwb_copy(dst, src), RWB_RANGES_ONLY set as
// rangesOnly says, then rwb_qqtobe(dst, unit) would leave it; on failure dst
// is the copy, with the failure's status.
int rwb_qqtobe_from(RwbCharacter *dst, const RwbCharacter *src, int unit, int rangesOnly);
int rwb_qqtozr(RwbCharacter *rec, int unit);
int rwb_detail_digitize(RwbCharacter *rec);

// Rounds header 8 to 11 (advance, left bearing, box width, right bearing)
// to whole numbers whose three parts add up to the advance.
void rwb_round_metrics(float *header);
