#pragma once
// One selection flag per point or per contour, as the selection mode of the
// flag word says; a non-zero flag means selected.
#include "rwbcharacter.h"

enum RwbSelectionOp {
    RWB_SELECTION_GET = 0,
    RWB_SELECTION_CREATE = 1,
    RWB_SELECTION_DROP_EMPTY = 2,
    RWB_SELECTION_CLEAR = 3,
    RWB_SELECTION_FREE = 4,
    RWB_SELECTION_ALL = 5,
};

int32_t *rwb_selection(RwbCharacter *rec, int op);
int rwb_set_selection(RwbCharacter *rec, const int32_t *flags, int mode);
void rwb_invert_selection(RwbCharacter *rec);
int rwb_selection_count(const RwbCharacter *rec);
int rwb_selection_bbox(const RwbCharacter *rec, float *xmin, float *xmax, float *ymin, float *ymax);
