#pragma once
// Corner and turning angles where two elements of a line and arc chain meet, arcs measured by
// their tangents. Single precision throughout.
#include "tgfrecords.h"

void TGF_LCx_Point(const TGF_Element *e, float *x, float *y, float *r);
float TGF_Corner_Angle(const TGF_Element *first, const TGF_Element *e, bool *found, float *cx, float *cy,
                       float minChord);
float TGF_Turn_Angle(const TGF_Element *first, const TGF_Element *e);
