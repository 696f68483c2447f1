/*
 * Changes contours in place by one affine matrix. The scaling, moving, rotating, slanting and
 * mirroring functions only build a matrix and hand it on. TGF_Contour_Transform picks the
 * treatment by contour kind and then renews that contour's bounds. TGF_Signet_Transform runs it
 * over the whole tree first and updates the Signet's own boxes and lines afterwards, since these
 * depend on the moved contours.
 */
#include "tgftransform.h"

#include "tgfboxes.h"
#include "tgflcxfit.h"

#include <cmath>
#include <cstring>

const float TGF_Identity_Matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

namespace {

// Starts as the identity, so a builder sets only the entries that differ.
struct Matrix {
    float m[9];
    Matrix() { std::memcpy(m, TGF_Identity_Matrix, sizeof m); }
};

void point(const float *m, float &x, float &y)
{
    // The second row needs the old x too, so both are saved before x is overwritten.
    const float X = x, Y = y;
    x = m[0] * X + m[1] * Y + m[2];
    y = m[3] * X + m[4] * Y + m[5];
}

void transformPolys(TGF_Signet *s, TGF_Poly_Segment *p, const float *m)
{
    const VM_Heap heap = s ? s->heap : nullptr;
    for (; p; p = p->next) {
        // X, Y and W by index; a missing W is the constant 1, so that the matrix's translation
        // reaches a polynomial without weights.
        const int idx[3] = {0, 1, 3};
        const float one = 1;
        const float *src[3];
        int32_t deg[3];
        int32_t d = 0;
        for (int i = 0; i < 3; ++i) {
            const int k = idx[i];
            if (p->degree[k] >= 0 && p->coeff[k]) {
                src[i] = p->coeff[k];
                deg[i] = p->degree[k];
            } else {
                src[i] = k == 3 ? &one : nullptr;
                deg[i] = k == 3 ? 0 : -1;
            }
            if (deg[i] > d)
                d = deg[i];
        }
        const int32_t bytes = VM_Array_Size(int64_t(d) + 1, sizeof(float));
        float *out[3] = {nullptr, nullptr, nullptr};
        for (float *&o : out)
            if (bytes > 0)
                VM_New(bytes, &o, heap);
        // If one array is missing, the others are given back and this segment keeps its old
        // coefficients; the loop goes on with the next.
        if (!out[0] || !out[1] || !out[2]) {
            for (float *&o : out)
                if (o)
                    VM_Delete(bytes, &o, heap);
            continue;
        }
        // The sums add to what the new arrays hold, so VM_New has to deliver them zeroed. With the
        // constant 1 as W, m[2] and m[5] reach coefficient 0 only: X gets m[0]*x0 + m[1]*y0 + m[2]
        // there, but m[0]*x1 + m[1]*y1 at coefficient 1.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                for (int32_t j = 0; src[col] && j <= deg[col]; ++j)
                    out[row][j] += m[3 * row + col] * src[col][j];
        for (int i = 0; i < 3; ++i) {
            const int k = idx[i];
            // The old array's size follows from its own degree, so it is freed before that degree
            // is replaced by the common d.
            if (p->coeff[k])
                VM_Delete(VM_Array_Size(int64_t(p->degree[k]) + 1, sizeof(float)), &p->coeff[k], heap);
            p->coeff[k] = out[i];
            p->degree[k] = d;
        }
    }
}

void transformTree(TGF_Signet *s, TGF_Contour *root, const float *m)
{
    TGF_For_Each_Contour(root, [&](TGF_Contour *c) { TGF_Contour_Transform(s, c, m); });
}

void mirror(TGF_Signet *s, int axis, float lo, float hi)
{
    Matrix t;
    // Maps x to lo + hi - x: with lo 10 and hi 50 the shift is 60, so 10 goes to 50 and 50 to 10.
    t.m[axis == 0 ? 0 : 4] = -1;
    t.m[axis == 0 ? 2 : 5] = float((lo + hi) * 0.5) * 2;
    TGF_Signet_Transform(s, t.m);
}

} // namespace

void TGF_Contour_Transform(TGF_Signet *s, TGF_Contour *c, const float m[9])
{
    if (!c || !m)
        return;
    switch (c->kind) {
    case TGF_KIND_POINTS: {
        TGF_Point *p = static_cast<TGF_Point *>(c->data);
        for (int32_t i = 0; p && i < c->N; ++i)
            point(m, p[i].x, p[i].y);
        // These elements were fitted to the points before the move, so they are dropped and fitted
        // anew.
        if (c->LC) {
            TGF_Delete_Element_List(c->LC, s ? s->heap : nullptr);
            if (p && c->N > 0)
                c->LC = TGF_Fit_LCx_All(s, p, c->N);
        }
        break;
    }
    case TGF_KIND_LC: {
        // The arc's radius follows the matrix's area scale, exact for rotations and uniform
        // scales; a mirror reverses the turning sense of every arc.
        const double det = double(m[0]) * m[4] - double(m[1]) * m[3];
        const float scale = float(std::sqrt(std::fabs(det)));
        for (TGF_Element *e = static_cast<TGF_Element *>(c->data); e; e = e->next) {
            point(m, e->x, e->y);
            if (e->type == 1)
                e->radius = (det < 0 ? -e->radius : e->radius) * scale;
        }
        break;
    }
    case TGF_KIND_POLYGON: {
        TGF_Polygon *p = static_cast<TGF_Polygon *>(c->data);
        for (int32_t i = 0; p && p->X && p->Y && i < c->N; ++i)
            point(m, p->X[i], p->Y[i]);
        break;
    }
    case TGF_KIND_POLY:
        transformPolys(s, static_cast<TGF_Poly_Segment *>(c->data), m);
        break;
    case TGF_KIND_BSPLINE:
        for (TGF_BSpline_Segment *b = static_cast<TGF_BSpline_Segment *>(c->data); b; b = b->next)
            if (b->k > 0 && b->n >= 2 && b->X && b->Y)
                for (int32_t i = 0; i < b->n; ++i)
                    point(m, b->X[i], b->Y[i]);
        break;
    default:
        break;
    }
    TGF_Contour_Bounds(c);
}

void TGF_Signet_Transform(TGF_Signet *s, const float m[9])
{
    if (!s || !m)
        return;
    transformTree(s, s->contours, m);
    TGF_Signet_Box_From_Tree(s, s->contours);
    // An LSB of 1e35 stays as it is, so the minimum below yields EE.XMin; RSB does the same with
    // -1e35 and the maximum. Other values move as points on y = 0, keeping only the new x.
    if (s->LSB != 1e35f) {
        float y = 0;
        point(m, s->LSB, y);
    }
    if (s->RSB != -1e35f) {
        float y = 0;
        point(m, s->RSB, y);
    }
    s->LMin = s->LSB < s->EE.XMin ? s->LSB : s->EE.XMin;
    s->RMax = s->RSB > s->EE.XMax ? s->RSB : s->EE.XMax;
    TGF_Box &b = s->BB;
    // A BB without area is left alone. Otherwise the new box encloses the four moved corners, not
    // the outline, so it can grow with each rotation: 0..100 square turned by 45 degrees becomes
    // about 141 wide and high.
    if (b.XMax > b.XMin && b.YMax > b.YMin) {
        const float xs[4] = {b.XMin, b.XMax, b.XMin, b.XMax}, ys[4] = {b.YMin, b.YMin, b.YMax, b.YMax};
        TGF_Box out;
        TGF_Box_Init(&out);
        for (int i = 0; i < 4; ++i) {
            float x = xs[i], y = ys[i];
            point(m, x, y);
            TGF_Box_Add_Point(&out, x, y);
        }
        b = out;
    }
}

void TGF_Signet_Scale(TGF_Signet *s, float sx, float sy)
{
    Matrix t;
    t.m[0] = sx;
    t.m[4] = sy;
    TGF_Signet_Transform(s, t.m);
}

void TGF_Contour_Scale(TGF_Signet *s, TGF_Contour *c, float sx, float sy)
{
    Matrix t;
    t.m[0] = sx;
    t.m[4] = sy;
    TGF_Contour_Transform(s, c, t.m);
}

void TGF_Signet_Translate(TGF_Signet *s, float dx, float dy)
{
    Matrix t;
    t.m[2] = dx;
    t.m[5] = dy;
    TGF_Signet_Transform(s, t.m);
}

void TGF_Contour_Translate(TGF_Signet *s, TGF_Contour *c, float dx, float dy)
{
    Matrix t;
    t.m[2] = dx;
    t.m[5] = dy;
    TGF_Contour_Transform(s, c, t.m);
}

namespace {

// For a quarter turn c is 0 and sn is 1, so (1, 0) goes to (0, -1).
Matrix rotation(float a)
{
    Matrix t;
    const float c = float(std::cos(double(a))), sn = float(std::sin(double(a)));
    t.m[0] = t.m[4] = c;
    t.m[1] = sn;
    t.m[3] = -sn;
    return t;
}

Matrix slant(float a)
{
    Matrix t;
    t.m[1] = float(std::tan(double(a)));
    return t;
}

} // namespace

void TGF_Signet_Rotate(TGF_Signet *s, float a)
{
    TGF_Signet_Transform(s, rotation(a).m);
}

void TGF_Contour_Rotate(TGF_Signet *s, TGF_Contour *c, float a)
{
    TGF_Contour_Transform(s, c, rotation(a).m);
}

void TGF_Signet_Slant(TGF_Signet *s, float a)
{
    TGF_Signet_Transform(s, slant(a).m);
}

void TGF_Contour_Slant(TGF_Signet *s, TGF_Contour *c, float a)
{
    TGF_Contour_Transform(s, c, slant(a).m);
}

void TGF_Signet_Mirror_X(TGF_Signet *s)
{
    if (s)
        mirror(s, 0, s->EE.XMin, s->EE.XMax);
}

void TGF_Signet_Mirror_Y(TGF_Signet *s)
{
    if (s)
        mirror(s, 1, s->EE.YMin, s->EE.YMax);
}

void TGF_List_Mirror_X(TGF_Signet_Node *list)
{
    if (!list)
        return;
    TGF_Box b;
    // The box is taken once, before any Signet moves, so that all share one axis. Signets at
    // 0..100 and 120..200 have the box 0..200 and end at 100..200 and 0..80, changing places.
    TGF_List_Bounds(list, &b);
    for (; list; list = list->next)
        mirror(list->signet, 0, b.XMin, b.XMax);
}

void TGF_List_Mirror_Y(TGF_Signet_Node *list)
{
    if (!list)
        return;
    TGF_Box b;
    TGF_List_Bounds(list, &b);
    for (; list; list = list->next)
        mirror(list->signet, 1, b.YMin, b.YMax);
}
