/*
 * Measures how far a chain of lines and arcs changes direction at an element's point. An element
 * stores only its end point, so its start is the point of the element before it. Both angle
 * functions look up the two neighbours, take the tangents of the incoming and outgoing element at
 * the shared point and compare them, one without sign, the other with it.
 */
#include "tgfcorners.h"

#include "tgfprimitives.h"

#include <cmath>

// For type 0 r keeps the caller's value, and for types other than 0 and 1 nothing is written, so
// set the outputs beforehand.
void TGF_LCx_Point(const TGF_Element *e, float *x, float *y, float *r)
{
    if (!e) {
        *x = 0;
        *y = 0;
        *r = 1.0f;
    } else if (e->type == 0) {
        *x = e->x;
        *y = e->y;
    } else if (e->type == 1) {
        *x = e->x;
        *y = e->y;
        *r = e->radius;
    }
}

namespace {

const TGF_Element *predecessor(const TGF_Element *first, const TGF_Element *e)
{
    for (const TGF_Element *p = first; p; p = p->next)
        if (p->next == e)
            return p;
    return nullptr;
}

// The element after e, or for the last element of a closed chain the chain's second one.
const TGF_Element *following(const TGF_Element *first, const TGF_Element *e)
{
    if (e->next)
        return e->next;
    // The tolerance grows with the coordinate: 0.00001 at 0, 0.001 at 99.
    const float qx = e->x, qy = e->y;
    if (std::fabs(first->x - qx) <= (std::fabs(qx) + 1) * 1e-5f &&
        std::fabs(first->y - qy) <= (std::fabs(qy) + 1) * 1e-5f)
        return first->next;
    return nullptr;
}

// Direction of travel at the point where element e, coming from p, meets the point `at` (p or
// e's own point); a circle without a centre counts as its chord.
void direction(float px, float py, const TGF_Element *e, bool atEnd, bool eps, float m, bool *found, float *ccx,
               float *ccy, float &dx, float &dy)
{
    const float qx = e->x, qy = e->y;
    dx = qx - px;
    dy = qy - py;
    if (e->type != 1) {
        if (found)
            *found = true;
        return;
    }
    float cx = 0, cy = 0;
    const bool ok = eps ? TGF_Circle_Center_Eps(px, py, qx, qy, e->radius, m, &cx, &cy)
                        : TGF_Drawing_Circle_Center(px, py, qx, qy, e->radius, &cx, &cy);
    if (found)
        *found = ok;
    if (!ok) {
        if (ccx) {
            *ccx = (px + qx) * 0.5f;
            *ccy = (py + qy) * 0.5f;
        }
        return;
    }
    if (ccx) {
        *ccx = cx;
        *ccy = cy;
    }
    // The tangent is the radius vector turned a quarter: centre (0,0), point (1,0) and a positive
    // radius give (0,1), a negative one (0,-1).
    const float s = e->radius < 0 ? -1.0f : 1.0f, tx = atEnd ? qx : px, ty = atEnd ? qy : py;
    dx = s * (cy - ty);
    dy = s * (tx - cx);
}

} // namespace

float TGF_Corner_Angle(const TGF_Element *first, const TGF_Element *e, bool *found, float *cx, float *cy,
                       float m)
{
    if (!first || !e || e == first)
        return 90;
    if (m < 0)
        m = 0;
    const TGF_Element *p = predecessor(first, e);
    const float px = p ? p->x : 0, py = p ? p->y : 0;
    float ix, iy, ox, oy;
    direction(px, py, e, true, true, m, found, cx, cy, ix, iy);
    const TGF_Element *n = following(first, e);
    // At an open end the result is 90, but found, cx and cy already describe the incoming element.
    if (!n)
        return 90;
    direction(e->x, e->y, n, false, true, m, nullptr, nullptr, nullptr, ox, oy);
    const float a = ix * ix + iy * iy, b = ox * ox + oy * oy, h = std::sqrt(a * b);
    float c = h > 0 ? (ix * ox + iy * oy) / h : 1.0f;
    c = c < -1 ? -1 : (c > 1 ? 1 : c);
    // NaN passes the clamp, since its comparisons are false; it counts as straight on, angle 0.
    if (!(c == c))
        c = 1;
    return float(std::acos(double(c)) * 180.0 / TGF_PI);
}

float TGF_Turn_Angle(const TGF_Element *first, const TGF_Element *e)
{
    if (!first || !e)
        return 0;
    const TGF_Element *p = predecessor(first, e);
    if (!p)
        return 0;
    const TGF_Element *n = following(first, e);
    if (!n)
        return 0;
    float ix, iy, ox, oy;
    direction(p->x, p->y, e, true, false, 0, nullptr, nullptr, nullptr, ix, iy);
    direction(e->x, e->y, n, false, false, 0, nullptr, nullptr, nullptr, ox, oy);
    if ((ix == 0 && iy == 0) || (ox == 0 && oy == 0))
        return 0;
    // From (1,0) to (0,1) gives +90, to (0,-1) gives -90.
    return float(std::atan2(double(ix) * oy - double(iy) * ox, double(ix) * ox + double(iy) * oy) * 180.0 / TGF_PI);
}
