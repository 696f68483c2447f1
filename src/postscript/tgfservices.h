#pragma once
// The contour geometry that the contour records need from the glyph drawing import above them:
// that floor registers its table at start-up (TGF_Register_Services). Without a table no
// contour lies inside another, no circle has a centre, polynomials and B-splines are 0 and no
// Signet is dumped.
#include "tgfrecords.h"

struct PS_Environment;
struct PS_Item;

struct TGF_Services {
    bool (*contourInside)(const TGF_Contour *outer, const TGF_Contour *inner);
    bool (*circleCenter)(float x1, float y1, float x2, float y2, float radius, float *cx, float *cy);
    float (*horner)(const float *coefficients, int32_t degree, float x);
    float (*bsplineEval)(const float *knots, const float *coefficients, int32_t n, int32_t k, float t, int32_t d);
    void (*dumpSignet)(const TGF_Signet *signet, int32_t flag);
    // The capture operator that the EPS conversion binds to stroke, fill and eofill.
    PS_Item *(*captureFill)(PS_Environment *env);
    // The glyph capture that the font conversion binds to the painting operators while it draws
    // each glyph (the path goes into the environment's current Signet), and the clean-up of each
    // converted glyph: redundant points removed within the tolerance, meeting ends closed.
    PS_Item *(*captureGlyph)(PS_Environment *env);
    void (*tidySignet)(TGF_Signet *signet, float tolerance);
};

// The table is kept by address; null removes it.
void TGF_Register_Services(const TGF_Services *services);
const TGF_Services *TGF_Registered_Services();

bool TGF_Contour_Inside(const TGF_Contour *outer, const TGF_Contour *inner);
bool TGF_Circle_Center(float x1, float y1, float x2, float y2, float radius, float *cx, float *cy);
float TGF_Horner(const float *coefficients, int32_t degree, float x);
float TGF_BSpline_Eval(const float *knots, const float *coefficients, int32_t n, int32_t k, float t, int32_t d);
void TGF_Dump_Signet(const TGF_Signet *signet, int32_t flag);
