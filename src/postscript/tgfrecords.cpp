/*
 * Creates, resizes, copies and frees the records behind a drawing, and moves the start point of
 * closed point contours. Memory comes from VM_New and goes back through VM_Delete, which must be
 * told the size and heap again, so the counts and degrees stored in the records have to keep
 * matching their arrays. Signets are counted references: creation hands out one, and the release
 * that drops the last frees the contour tree too when the Signet has no private heap. Deletion
 * walks lists and trees in loops and dispatches on a contour's kind to free its geometry.
 */
#include "tgfrecords.h"

#include <cstring>

// Indexed directly by the type value. Entries 5 to 8 repeat 1 to 4 with an S- prefix, so type 6 is
// the S- form of type 2.
const char *const TGF_Point_Type_Names[9] = {"???????", "Start",    "Corner",   "Curve",    "Tangent",
                                             "S-Start", "S-Corner", "S-Curve", "S-Tangent"};

namespace {

// The count is 64 bits wide so that sums such as n + k are formed without overflow before the size
// is narrowed. The resize functions take a negative result as a refusal.
template <typename T> int32_t bytesOf(int64_t n)
{
    return VM_Array_Size(n, sizeof(T));
}

// n must be the element count the array was allocated with, since the size is worked out again
// from it. A null array is skipped.
template <typename T> void freeArray(T *&array, int64_t n, VM_Heap heap)
{
    if (array)
        VM_Delete(bytesOf<T>(n), &array, heap);
    array = nullptr;
}

} // namespace

void TGF_Box_Init(TGF_Box *box)
{
    // The box starts inverted, so a plain minimum and maximum update needs no first-point case:
    // adding x = 5 makes both XMin and XMax 5.
    box->XMin = box->YMin = 1e35f;
    box->XMax = box->YMax = -1e35f;
}

void TGF_Box_Init_D(TGF_Box_D *box)
{
    // 1e35 has no exact float form. Converting from the float constant makes an unset double box
    // compare equal to an unset float box that has been widened.
    box->XMin = box->YMin = double(1e35f);
    box->XMax = box->YMax = double(-1e35f);
}

void TGF_Create_Signet(TGF_Signet *&signet, const char *name)
{
    // The record comes from the default heap. Fields not assigned below, contours and heap among
    // them, rest on VM_New delivering cleared memory.
    VM_New(int32_t(sizeof(TGF_Signet)), &signet, nullptr);
    if (!signet)
        return;
    signet->name = name;
    signet->copyOnRef = 1;
    // The creator holds this first reference and gives it back through TGF_Release_Signet.
    signet->refs = 1;
    TGF_Box_Init(&signet->EE);
    signet->BB = signet->EE;
    signet->attribute = -1;
    signet->LSB = 1e35f;
    signet->RSB = -1e35f;
}

void TGF_Create_Contour(TGF_Contour *&contour, int32_t kind, VM_Heap heap)
{
    VM_New(int32_t(sizeof(TGF_Contour)), &contour, heap);
    if (!contour)
        return;
    TGF_Box_Init(&contour->box);
    contour->colorIndex = -1;
    // The kind decides how TGF_Delete_Contour casts data, so whatever is attached later must be of
    // the matching type.
    contour->kind = kind;
}

void TGF_Contour_Alloc_Points(TGF_Signet *signet, TGF_Contour *contour, int32_t n)
{
    if (!contour)
        return;
    // For a contour without points: an array already in data would be dropped here, not freed. N
    // is set only after the allocation succeeds, so a failure leaves an empty contour.
    contour->data = nullptr;
    contour->N = 0;
    if (n <= 0)
        return;
    TGF_Point *points = nullptr;
    VM_New(bytesOf<TGF_Point>(n), &points, signet ? signet->heap : nullptr);
    if (!points)
        return;
    contour->data = points;
    contour->N = n;
}

TGF_Contour *TGF_Contour_Resize_Points(TGF_Signet *signet, TGF_Contour *contour, int32_t n)
{
    if (!contour)
        return nullptr;
    if (n < 0)
        n = 0;
    const int32_t bytes = bytesOf<TGF_Point>(n);
    // A size that cannot be represented leaves both array and count as they were.
    if (bytes < 0)
        return contour;
    TGF_Point *points = static_cast<TGF_Point *>(contour->data);
    VM_Resize(bytesOf<TGF_Point>(contour->N), bytes, &points, signet ? signet->heap : nullptr);
    contour->data = points;
    // The array may have moved, so pointers taken into it earlier are stale. Without an array the
    // count falls to 0.
    contour->N = points ? n : 0;
    return contour;
}

void TGF_Contour_Alloc_Polygon(TGF_Contour *contour, int32_t n, VM_Heap heap)
{
    if (!contour)
        return;
    TGF_Polygon *p = nullptr;
    VM_New(int32_t(sizeof(TGF_Polygon)), &p, heap);
    // The record is attached even if its coordinate arrays fail later; N = 0 then marks it as
    // empty.
    contour->data = p;
    contour->N = 0;
    if (!p || n <= 0)
        return;
    VM_New(bytesOf<float>(n), &p->X, heap);
    VM_New(bytesOf<float>(n), &p->Y, heap);
    // X and Y exist together or not at all. The survivor is freed with n because contour->N is
    // still 0 here.
    if (!p->X || !p->Y) {
        freeArray(p->X, n, heap);
        freeArray(p->Y, n, heap);
        return;
    }
    contour->N = n;
}

void TGF_Contour_Resize_Polygon(TGF_Contour *contour, int32_t n, VM_Heap heap)
{
    if (!contour || !contour->data)
        return;
    TGF_Polygon *p = static_cast<TGF_Polygon *>(contour->data);
    if (n < 0)
        n = 0;
    const int32_t bytes = bytesOf<float>(n);
    if (bytes < 0)
        return;
    const int32_t old = bytesOf<float>(contour->N);
    VM_Resize(old, bytes, &p->X, heap);
    VM_Resize(old, bytes, &p->Y, heap);
    if (!p->X || !p->Y) {
        // A survivor has already been resized, so it is freed at the new count n and not at
        // contour->N.
        freeArray(p->X, n, heap);
        freeArray(p->Y, n, heap);
        contour->N = 0;
        return;
    }
    contour->N = n;
}

void TGF_Create_BSpline_Segment(VM_Heap heap, TGF_BSpline_Segment *&segment, int32_t n, int32_t k)
{
    VM_New(int32_t(sizeof(TGF_BSpline_Segment)), &segment, heap);
    if (!segment)
        return;
    // Both values are stored before the arrays are requested, because TGF_Delete_BSpline_Segment
    // derives the array sizes from them.
    segment->k = k;
    segment->n = n;
    if (n <= 0)
        return;
    // A negative k counts as 0 here and in the deletion, which must stay in step. With n = 4 and k
    // = 4 there are 8 knots and 4 values in each other array.
    const int32_t knots = bytesOf<float>(int64_t(n) + (k > 0 ? k : 0));
    VM_New(knots, &segment->knots, heap);
    VM_New(bytesOf<float>(n), &segment->X, heap);
    VM_New(bytesOf<float>(n), &segment->Y, heap);
    VM_New(bytesOf<float>(n), &segment->Z, heap);
    VM_New(bytesOf<float>(n), &segment->W, heap);
}

void TGF_Contour_Alloc_BSpline(VM_Heap heap, TGF_Contour *contour, int32_t n, int32_t k)
{
    if (!contour)
        return;
    TGF_BSpline_Segment *s = nullptr;
    TGF_Create_BSpline_Segment(heap, s, n, k);
    // N is not touched: B-spline data is a list followed through next, and its deletion does not
    // use N.
    contour->data = s;
}

void TGF_Create_Poly_Segment(VM_Heap heap, TGF_Poly_Segment *&segment, int32_t degreeX, int32_t degreeY,
                             int32_t degreeZ, int32_t degreeW)
{
    VM_New(int32_t(sizeof(TGF_Poly_Segment)), &segment, heap);
    if (!segment)
        return;
    const int32_t degrees[4] = {degreeX, degreeY, degreeZ, degreeW};
    // Degree d needs d + 1 coefficients, so a constant has one and a cubic four. Negative degrees
    // are folded to -1, which the deletion turns into a count of 0.
    for (int i = 0; i < 4; ++i) {
        segment->degree[i] = degrees[i] < 0 ? -1 : degrees[i];
        if (degrees[i] >= 0)
            VM_New(bytesOf<float>(int64_t(degrees[i]) + 1), &segment->coeff[i], heap);
        // An array that could not be had leaves no polynomial behind.
        if (!segment->coeff[i])
            segment->degree[i] = -1;
    }
}

void TGF_Create_Font(TGF_Font *&font)
{
    VM_New(int32_t(sizeof(TGF_Font)), &font, nullptr);
    if (font)
        TGF_Box_Init(&font->box);
}

TGF_Element *TGF_Add_Element(TGF_Element *&chain, int32_t type, float x, float y, float radius, VM_Heap heap)
{
    TGF_Element *e = nullptr;
    VM_New(int32_t(sizeof(TGF_Element)), &e, heap);
    if (!e)
        return nullptr;
    e->type = type;
    e->x = x;
    e->y = y;
    e->radius = radius;
    // Walking the links themselves, not the elements, makes an empty chain no special case.
    // Appending keeps insertion order but costs a full walk per call. The new element's next is
    // not written here and rests on cleared memory.
    TGF_Element **place = &chain;
    while (*place)
        place = &(*place)->next;
    *place = e;
    return e;
}

void TGF_Delete_Point_Array(TGF_Point *&points, int32_t n, VM_Heap heap)
{
    freeArray(points, n, heap);
}

void TGF_Delete_Element_List(TGF_Element *&elements, VM_Heap heap)
{
    while (elements) {
        // The successor is read before the element holding it is freed. The caller's own pointer
        // serves as the cursor and ends up null.
        TGF_Element *next = elements->next;
        VM_Delete(int32_t(sizeof(TGF_Element)), &elements, heap);
        elements = next;
    }
}

void TGF_Delete_Polygon(TGF_Polygon *&polygon, int32_t n, VM_Heap heap)
{
    if (!polygon)
        return;
    freeArray(polygon->X, n, heap);
    freeArray(polygon->Y, n, heap);
    VM_Delete(int32_t(sizeof(TGF_Polygon)), &polygon, heap);
}

void TGF_Delete_Poly_Segment(TGF_Poly_Segment *&segment, VM_Heap heap)
{
    if (!segment)
        return;
    for (int i = 0; i < 4; ++i)
        freeArray(segment->coeff[i], int64_t(segment->degree[i]) + 1, heap);
    VM_Delete(int32_t(sizeof(TGF_Poly_Segment)), &segment, heap);
}

void TGF_Delete_Poly_List(TGF_Poly_Segment *&segments, VM_Heap heap)
{
    while (segments) {
        TGF_Poly_Segment *next = segments->next;
        TGF_Delete_Poly_Segment(segments, heap);
        segments = next;
    }
}

void TGF_Delete_BSpline_Segment(TGF_BSpline_Segment *&segment, VM_Heap heap)
{
    if (!segment)
        return;
    const int64_t n = segment->n;
    freeArray(segment->knots, n + (segment->k > 0 ? segment->k : 0), heap);
    freeArray(segment->X, n, heap);
    freeArray(segment->Y, n, heap);
    freeArray(segment->Z, n, heap);
    freeArray(segment->W, n, heap);
    VM_Delete(int32_t(sizeof(TGF_BSpline_Segment)), &segment, heap);
}

void TGF_Delete_BSpline_List(TGF_BSpline_Segment *&segments, VM_Heap heap)
{
    while (segments) {
        TGF_BSpline_Segment *next = segments->next;
        TGF_Delete_BSpline_Segment(segments, heap);
        segments = next;
    }
}

// Stops when next leads back to the head or is null, so a closed ring and an open chain both work.
// After the first pass head serves only for comparison.
void TGF_Delete_Segment_Ring(TGF_Segment *&ring, VM_Heap heap)
{
    TGF_Segment *head = ring;
    TGF_Segment *s = head;
    while (s) {
        TGF_Segment *next = s->next;
        VM_Delete(int32_t(sizeof(TGF_Segment)), &s, heap);
        if (next == head)
            break;
        s = next;
    }
    ring = nullptr;
}

// Frees the geometry and the record but not children or next, so the caller must have saved or
// freed those beforehand. An unknown kind loses only its record.
void TGF_Delete_Contour(TGF_Contour *&contour, VM_Heap heap)
{
    if (!contour)
        return;
    switch (contour->kind) {
    case TGF_KIND_POINTS: {
        TGF_Point *points = static_cast<TGF_Point *>(contour->data);
        TGF_Delete_Point_Array(points, contour->N, heap);
        // LC elements are freed for this kind only; TGF_KIND_LC keeps its chain in data.
        TGF_Delete_Element_List(contour->LC, heap);
        break;
    }
    case TGF_KIND_LC: {
        TGF_Element *e = static_cast<TGF_Element *>(contour->data);
        TGF_Delete_Element_List(e, heap);
        break;
    }
    case TGF_KIND_POLYGON: {
        TGF_Polygon *p = static_cast<TGF_Polygon *>(contour->data);
        TGF_Delete_Polygon(p, contour->N, heap);
        break;
    }
    case TGF_KIND_POLY: {
        TGF_Poly_Segment *p = static_cast<TGF_Poly_Segment *>(contour->data);
        TGF_Delete_Poly_List(p, heap);
        break;
    }
    case TGF_KIND_BSPLINE: {
        TGF_BSpline_Segment *b = static_cast<TGF_BSpline_Segment *>(contour->data);
        TGF_Delete_BSpline_List(b, heap);
        break;
    }
    case TGF_KIND_SEGMENTS: {
        TGF_Segment *r = static_cast<TGF_Segment *>(contour->data);
        TGF_Delete_Segment_Ring(r, heap);
        break;
    }
    default:
        break;
    }
    contour->data = nullptr;
    VM_Delete(int32_t(sizeof(TGF_Contour)), &contour, heap);
}

void TGF_Delete_Contour_Tree(TGF_Contour *&contours, VM_Heap heap)
{
    // Children are spliced in front of the rest of the level, so the whole tree is freed in one
    // loop whatever its depth.
    TGF_Contour *level = contours;
    while (level) {
        TGF_Contour *c = level;
        level = c->next;
        if (c->children) {
            TGF_Contour *tail = c->children;
            while (tail->next)
                tail = tail->next;
            // The splice must precede the deletion of c, which holds the only link to its
            // children. For A with children B and C, followed by D, C is linked to D and the order
            // becomes A, B, C, D.
            tail->next = level;
            level = c->children;
        }
        TGF_Delete_Contour(c, heap);
    }
    contours = nullptr;
}

void TGF_Delete_Contour_Root(TGF_Contour *&root, VM_Heap heap)
{
    if (!root)
        return;
    // Siblings reachable through root->next are left alone.
    TGF_Delete_Contour_Tree(root->children, heap);
    TGF_Delete_Contour(root, heap);
}

void TGF_Release_Signet(TGF_Signet *&signet)
{
    if (!signet)
        return;
    // While other references remain, the caller's pointer keeps its value; only the last release
    // sets it to null.
    if (--signet->refs > 0)
        return;
    if (!signet->heap) {
        TGF_Delete_Contour_Tree(signet->contours, nullptr);
        // The name is cleared while the record still exists, as VM_Delete is told only a byte
        // count.
        signet->name.clear();
        VM_Delete(int32_t(sizeof(TGF_Signet)), &signet, nullptr);
    }
    // A Signet of a private heap goes with that heap.
    signet = nullptr;
}

void TGF_Delete_Signet_List(TGF_Signet_Node *&list, VM_Heap heap)
{
    while (list) {
        TGF_Signet_Node *next = list->next;
        // A node owns one reference, so a Signet also held elsewhere outlives the list. The heap
        // argument applies to the nodes alone.
        TGF_Release_Signet(list->signet);
        VM_Delete(int32_t(sizeof(TGF_Signet_Node)), &list, heap);
        list = next;
    }
}

void TGF_Delete_Font(TGF_Font *&font)
{
    if (!font)
        return;
    // The code table and the list each give back their own references, so a Signet entered in both
    // must have been counted twice. Empty codes are null and pass through.
    for (TGF_Signet *&s : font->codes)
        TGF_Release_Signet(s);
    TGF_Delete_Signet_List(font->list, nullptr);
    if (font->aux)
        VM_Delete(TGF_FONT_AUX_SIZE, &font->aux, nullptr);
    VM_Delete(int32_t(sizeof(TGF_Font)), &font, nullptr);
}

void TGF_Rotate_Points(TGF_Point *points, int32_t n, int32_t k)
{
    // k counts from 1: point k becomes the first by a left rotation of k - 1 places, in place with
    // one saved point. k = 1 and k beyond n change nothing.
    const int32_t s = k - 1;
    if (!points || s <= 0 || s >= n)
        return;
    // Cycle leader exchange: the first cycle's smallest index after 0 gives the cycle count.
    int32_t cycles = n;
    // Follows the cycle through index 0. With n = 6 and s = 2 it visits 2 and 4, so there are two
    // cycles; with n = 5 and s = 2 it reaches 1, so a single cycle covers all points.
    for (int32_t d = s % n; d != 0; d = (d + s) % n)
        if (d < cycles)
            cycles = d;
    for (int32_t i = 0; i < cycles; ++i) {
        const TGF_Point saved = points[i];
        int32_t d = i;
        for (;;) {
            const int32_t from = (d + s) % n;
            if (from == i)
                break;
            points[d] = points[from];
            d = from;
        }
        points[d] = saved;
    }
}

void TGF_Move_Start_Point(TGF_Point *points, int32_t n, int32_t k)
{
    if (!points || k <= 1 || k >= n)
        return;
    // Overwrites the old start and leaves point k twice in a row. S A B C E with k = 3 becomes A B
    // B C E, and the rotation then gives B C E A B, with the first B typed as start. The count
    // stays the same, and nothing is lost only where the last point E repeats the old start S.
    for (int32_t i = 0; i < k - 1; ++i)
        points[i] = points[i + 1];
    points[k - 1].type = TGF_POINT_START;
    TGF_Rotate_Points(points, n, k);
}

void TGF_Contour_Best_Start(TGF_Contour *contour)
{
    if (!contour || contour->kind != TGF_KIND_POINTS || !contour->data || contour->N <= 2 || !contour->closed)
        return;
    TGF_Point *p = static_cast<TGF_Point *>(contour->data);
    const int32_t n = contour->N;
    if (p[n - 1].type != TGF_POINT_CURVE)
        return;
    int32_t b = 0;
    float minX = 1e35f;
    bool corner = false, tangent = false;
    // The last point is not a candidate, which keeps b at most n - 1, the largest k that
    // TGF_Move_Start_Point accepts. The first corner wins, then the first tangent, then the
    // leftmost point.
    for (int32_t i = 0; i <= n - 2; ++i) {
        if (p[i].type == TGF_POINT_CORNER) {
            b = i + 1;
            corner = true;
            break;
        }
        if (p[i].type == TGF_POINT_TANGENT) {
            if (!tangent) {
                b = i + 1;
                tangent = true;
            }
            // The scan goes on because a later corner still overrides the tangent.
            continue;
        }
        // The strict comparison keeps the earliest of equally far left points. If that is the
        // present start, b is 1 and nothing moves.
        if (!tangent && p[i].x < minX) {
            minX = p[i].x;
            b = i + 1;
        }
    }
    if (corner || tangent || b > 1)
        TGF_Move_Start_Point(p, n, b);
}

void TGF_Tree_Best_Start(TGF_Contour *contours)
{
    TGF_For_Each_Contour(contours, [](TGF_Contour *c) { TGF_Contour_Best_Start(c); });
}

void TGF_Signet_Best_Start(TGF_Signet *signet)
{
    if (signet)
        TGF_Tree_Best_Start(signet->contours);
}

void TGF_Copy_Signet_Attributes(const TGF_Signet *source, TGF_Signet *target)
{
    if (!source || !target)
        return;
    // Heap, name, reference count and contours stay the target's own, so copying never affects
    // ownership.
    target->copyOnRef = source->copyOnRef;
    target->EE = source->EE;
    target->BB = source->BB;
    target->attribute = source->attribute;
    target->LSB = source->LSB;
    target->RSB = source->RSB;
    target->LMin = source->LMin;
    target->RMax = source->RMax;
    target->attributes[0] = source->attributes[0];
    target->attributes[1] = source->attributes[1];
}

void TGF_Copy_Contour_Attributes(const TGF_Contour *source, TGF_Contour *target)
{
    if (!source || !target)
        return;
    // The links, kind, N, data, LC and flag are left out. The box is taken over as it stands, so
    // it fits the target only if the geometry is the same.
    target->closed = source->closed;
    target->box = source->box;
    target->colorIndex = source->colorIndex;
    target->paintNumber = source->paintNumber;
    target->attribute = source->attribute;
    target->orientation = source->orientation;
}
