#pragma once
// Affine transforms of a record's points. A transform is (a, b, c, d, e, f)
// in PostScript matrix order: x' = a x + c y + e, y' = b x + d y + f. With the
// header flag the header follows the points.
#include "rwbcharacter.h"

// Points first..last, numbered from 0; nothing unless 0 <= first <= last <
// the point count.
void rwb_transform_range(RwbCharacter *rec, int first, int last, int header, float a, float b,
                         float c, float d, float e, float f);
void rwb_transform(RwbCharacter *rec, int header, float a, float b, float c, float d, float e,
                   float f);
void rwb_translate_range(RwbCharacter *rec, int first, int last, int header, float dx, float dy);
void rwb_translate(RwbCharacter *rec, int header, float dx, float dy);
// Scales every point; with the header flag also the header's bearings, box
// width, advance and box, but not the record's own width and lsb.
void rwb_scale(RwbCharacter *rec, int header, float sx, float sy);
