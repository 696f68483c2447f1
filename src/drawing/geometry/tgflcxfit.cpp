/*
 * Turns point contours into chains of line and arc elements, for a range of points, a contour, a
 * tree, a signet or a font's list. The fit walks the points by 1-based number, sends a straight
 * span to the list as a line, and gives a run through curve points to TGF_Curve_Tangents and then
 * to the biarc walk, whose callbacks append to the list. The tangent arrays are shared module
 * state: a run can be emitted only between allocTangents and freeTangents, and after its own
 * tangents are computed.
 */
#include "tgflcxfit.h"

#include "tgfbiarcs.h"
#include "tgfboxes.h"
#include "tgfcopywalk.h"
#include "tgftangents.h"

namespace {

double *TGF_Tangent_X = nullptr;
double *TGF_Tangent_Y = nullptr;
int32_t tangentSize = 0;

bool allocTangents(int32_t N)
{
    tangentSize = int32_t(sizeof(double)) * (N + 1);
    VM_New(tangentSize, &TGF_Tangent_X, nullptr);
    VM_New(tangentSize, &TGF_Tangent_Y, nullptr);
    return TGF_Tangent_X && TGF_Tangent_Y;
}

void freeTangents()
{
    if (TGF_Tangent_X)
        VM_Delete(tangentSize, &TGF_Tangent_X, nullptr);
    if (TGF_Tangent_Y)
        VM_Delete(tangentSize, &TGF_Tangent_Y, nullptr);
}

// On failure the list and its count stay as they were; count includes the start point.
TGF_Element *append(TGF_LCx_List &list, int32_t type, double x, double y, double r)
{
    TGF_Element *e = nullptr;
    VM_New(int32_t(sizeof(TGF_Element)), &e, list.heap);
    if (!e)
        return nullptr;
    e->type = type;
    e->x = float(x);
    e->y = float(y);
    e->radius = float(r);
    if (list.last)
        list.last->next = e;
    else
        list.first = e;
    list.last = e;
    ++list.count;
    return e;
}

// Selects spans by the number of their end point. lo is excluded because it is the start point
// already in the list: with lo 3 and hi 5, the spans ending at 4 and 5 pass.
struct Window {
    TGF_LCx_List *list;
    int32_t lo, hi;
};

void windowLine(void *context, int32_t k, double x, double y)
{
    Window &w = *static_cast<Window *>(context);
    if (w.lo < k && k <= w.hi)
        TGF_LCx_List_Line(*w.list, x, y);
}

void windowArcs(void *context, int32_t k, double jx, double jy, double r1, double x, double y, double r2)
{
    Window &w = *static_cast<Window *>(context);
    // Both arcs of a biarc pass or fail together, so a curve span adds two elements, the joint and
    // the end point.
    if (w.lo < k && k <= w.hi) {
        TGF_LCx_List_Circle(*w.list, jx, jy, r1);
        TGF_LCx_List_Circle(*w.list, x, y, r2);
    }
}

} // namespace

// count is not reset and earlier elements are not freed, so the list must come in empty with count
// 0.
void TGF_LCx_List_Start(TGF_LCx_List &list, double x, double y)
{
    list.first = list.last = nullptr;
    append(list, 0, x, y, 0);
}

void TGF_LCx_List_Line(TGF_LCx_List &list, double x, double y)
{
    if (!list.first)
        TGF_LCx_List_Start(list, x, y);
    else
        append(list, 0, x, y, 0);
}

void TGF_LCx_List_Circle(TGF_LCx_List &list, double x, double y, double r)
{
    // An arc needs a point to start from; on an empty list its end becomes the start point and r
    // is dropped.
    if (!list.first)
        TGF_LCx_List_Start(list, x, y);
    else
        append(list, 1, x, y, r);
}

void TGF_LCx_Biarc_Run_Window(const TGF_Point *points, int32_t a, int32_t b, int32_t lo, int32_t hi,
                              TGF_LCx_List &list)
{
    Window w{&list, lo, hi};
    TGF_Biarc_Walk(points, a, b, TGF_Tangent_X, TGF_Tangent_Y, TGF_Biarc_Sink{windowLine, windowArcs, &w});
}

void TGF_LCx_Biarc_Run(const TGF_Point *points, int32_t a, int32_t b, TGF_LCx_List &list)
{
    TGF_LCx_Biarc_Run_Window(points, a, b, INT32_MIN, INT32_MAX, list);
}

TGF_Element *TGF_Fit_LCx(TGF_Signet *s, const TGF_Point *points, int32_t N, int32_t start, int32_t end,
                         int32_t *count)
{
    if (count)
        *count = 0;
    if (!points || start < 1 || start > end || end > N)
        return nullptr;
    TGF_LCx_List list{s ? s->heap : nullptr, 0, nullptr, nullptr};
    if (!allocTangents(N)) {
        freeTangents();
        return nullptr;
    }
    TGF_LCx_List_Start(list, points[start - 1].x, points[start - 1].y);
    const int32_t M = end < N ? end : N;
    for (int32_t e = start, i = start + 1; i <= M; e = i, ++i) {
        // A run goes from e to the next point that is not a curve point, or to M. If points 2 and
        // 3 of 5 are curve points, i stops at 4 and the run 1 to 4 becomes biarcs; then e is 4, i
        // is 5, and the single step gives a line.
        while (i < M && points[i - 1].type == TGF_POINT_CURVE)
            ++i;
        if (i - e > 1) {
            TGF_Curve_Tangents(points, e, i, N, TGF_Tangent_X, TGF_Tangent_Y);
            TGF_LCx_Biarc_Run(points, e, i, list);
        } else
            TGF_LCx_List_Line(list, points[i - 1].x, points[i - 1].y);
    }
    freeTangents();
    if (count)
        *count = list.count;
    return list.first;
}

TGF_Element *TGF_Fit_LCx_All(TGF_Signet *s, const TGF_Point *points, int32_t N)
{
    return TGF_Fit_LCx(s, points, N, 1, N, nullptr);
}

TGF_Element *TGF_Fit_LCx_Window(VM_Heap heap, const TGF_Point *points, int32_t N, int32_t lo, int32_t hi)
{
    if (!points || lo <= 0 || lo > N)
        return nullptr;
    TGF_LCx_List list{heap, 0, nullptr, nullptr};
    TGF_LCx_List_Start(list, points[lo - 1].x, points[lo - 1].y);
    if (lo >= hi)
        return list.first;
    if (!allocTangents(N)) {
        freeTangents();
        return list.first;
    }
    // Runs and tangents are those of the whole contour; the window only picks the spans.
    const int32_t H = hi < N ? hi : N;
    for (int32_t e = 1, i = 2; i <= H; e = i, ++i) {
        // The scan goes up to N, not H, so a run that crosses hi keeps its full length. With
        // points 4 to 7 curved and hi 5, the run is still 3 to 8, and the window keeps the spans
        // up to 5.
        while (i < N && points[i - 1].type == TGF_POINT_CURVE)
            ++i;
        if (i - e > 1) {
            TGF_Curve_Tangents(points, e, i, N, TGF_Tangent_X, TGF_Tangent_Y);
            TGF_LCx_Biarc_Run_Window(points, e, i, lo, hi, list);
        } else if (lo < i && i <= hi)
            TGF_LCx_List_Line(list, points[i - 1].x, points[i - 1].y);
    }
    freeTangents();
    return list.first;
}

TGF_Contour *TGF_Point_Contour_To_LCx(TGF_Signet *s, const TGF_Contour *c)
{
    if (!c)
        return nullptr;
    TGF_Contour *out = nullptr;
    TGF_Create_Contour(out, TGF_KIND_LC, s ? s->heap : nullptr);
    if (!out)
        return nullptr;
    int32_t n = 0;
    out->data = TGF_Fit_LCx(s, static_cast<const TGF_Point *>(c->data), c->N, 1, c->N, &n);
    TGF_Copy_Contour_Attributes(c, out);
    // Set after the attribute copy, so that the fitted element count stands and not the number of
    // points.
    out->N = n;
    TGF_Points_Bounds(&out->box, static_cast<const TGF_Element *>(out->data));
    return out;
}

namespace {

// A kind-1 contour copied element by element; other kinds than points and elements are no
// point arrays and are left out.
TGF_Contour *convertOne(TGF_Signet *s, const TGF_Contour *c)
{
    if (c->kind == TGF_KIND_POINTS)
        return TGF_Point_Contour_To_LCx(s, c);
    if (c->kind != TGF_KIND_LC)
        return nullptr;
    TGF_Contour *out = nullptr;
    TGF_Create_Contour(out, TGF_KIND_LC, s ? s->heap : nullptr);
    if (!out)
        return nullptr;
    TGF_Copy_Contour_Attributes(c, out);
    TGF_LCx_List list{s ? s->heap : nullptr, 0, nullptr, nullptr};
    // Appending directly keeps the type and radius of the first element too, which
    // TGF_LCx_List_Start would set to 0. If an allocation fails, N counts just the elements
    // copied.
    for (const TGF_Element *e = static_cast<const TGF_Element *>(c->data); e; e = e->next)
        if (append(list, e->type, e->x, e->y, e->radius) == nullptr)
            break;
    out->data = list.first;
    out->N = list.count;
    return out;
}

} // namespace

TGF_Contour *TGF_Tree_To_LCx(TGF_Signet *s, const TGF_Contour *root)
{
    return TGF_Copy_Tree_With(root, true, [s](const TGF_Contour *c) { return convertOne(s, c); });
}

TGF_Contour *TGF_Branch_To_LCx(TGF_Signet *s, const TGF_Contour *c)
{
    return TGF_Copy_Tree_With(c, false, [s](const TGF_Contour *one) { return convertOne(s, one); });
}

TGF_Signet *TGF_Signet_To_LCx(const TGF_Signet *s)
{
    if (!s)
        return nullptr;
    TGF_Signet *out = nullptr;
    TGF_Create_Signet(out, s->name.c_str() ? s->name.c_str() : "");
    if (!out)
        return nullptr;
    TGF_Copy_Signet_Attributes(s, out);
    // out is passed, not s, so the new contours are allocated from out's heap.
    out->contours = TGF_Tree_To_LCx(out, s->contours);
    TGF_Signet_Box_From_Tree(out, out->contours);
    return out;
}

TGF_Font *TGF_Font_List_To_LCx(TGF_Font *font)
{
    if (!font)
        return nullptr;
    for (TGF_Signet_Node *n = font->list; n; n = n->next) {
        // Converted before the release, as the conversion reads the old signet.
        TGF_Signet *converted = TGF_Signet_To_LCx(n->signet);
        TGF_Release_Signet(n->signet);
        n->signet = converted;
    }
    return font;
}
