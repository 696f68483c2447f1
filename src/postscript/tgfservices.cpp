/*
 * Forwards contour geometry calls to a table of function pointers installed at run time. The
 * pointer to that table is the only state shared here, so a new registration takes effect with the
 * very next call. A table may leave any of the five forwarded entries null.
 */
#include "tgfservices.h"

namespace {
const TGF_Services *registered = nullptr;
}

void TGF_Register_Services(const TGF_Services *services)
{
    registered = services;
}

const TGF_Services *TGF_Registered_Services()
{
    return registered;
}

bool TGF_Contour_Inside(const TGF_Contour *outer, const TGF_Contour *inner)
{
    return registered && registered->contourInside && registered->contourInside(outer, inner);
}

bool TGF_Circle_Center(float x1, float y1, float x2, float y2, float radius, float *cx, float *cy)
{
    // Without a table or entry cx and cy stay unwritten.
    return registered && registered->circleCenter && registered->circleCenter(x1, y1, x2, y2, radius, cx, cy);
}

float TGF_Horner(const float *coefficients, int32_t degree, float x)
{
    return registered && registered->horner ? registered->horner(coefficients, degree, x) : 0.0f;
}

float TGF_BSpline_Eval(const float *knots, const float *coefficients, int32_t n, int32_t k, float t, int32_t d)
{
    return registered && registered->bsplineEval ? registered->bsplineEval(knots, coefficients, n, k, t, d) : 0.0f;
}

void TGF_Dump_Signet(const TGF_Signet *signet, int32_t flag)
{
    if (registered && registered->dumpSignet)
        registered->dumpSignet(signet, flag);
}
