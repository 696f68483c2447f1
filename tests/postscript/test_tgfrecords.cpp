// Contour records: Signets and their release, contours of every kind, fonts, and the start
// point of closed point contours.
#include "psfixtures.h"
#include "tgffixtures.h"

#include <vector>

TEST(TgfRecords, SignetReleaseCounts)
{
    VmBalance balance;
    TGF_Signet *s = nullptr;
    TGF_Create_Signet(s, "A");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(text(s->name), "A");
    EXPECT_EQ(s->refs, 1);
    EXPECT_EQ(s->copyOnRef, 1);
    EXPECT_EQ(s->attribute, -1);
    // The minimum starts far above the maximum, so an empty box can be told from a real one, and
    // taking the minimum and maximum with a first coordinate replaces both ends.
    EXPECT_EQ(s->EE.XMin, 1e35f);
    EXPECT_EQ(s->BB.YMax, -1e35f);
    // Two siblings and a child below the first, so the final release has to follow both next and
    // children.
    s->contours = level({square(0, 0, 10, 1), square(20, 0, 10, 2)});
    s->contours->children = square(2, 2, 2, 3);
    // Raising the count to 2 by hand stands in for a second owner. The first release brings it to
    // 1 and leaves s as it was, which keep shows; the second gives up the last reference and
    // clears s.
    ++s->refs;
    TGF_Signet *keep = s;
    TGF_Release_Signet(s);
    EXPECT_EQ(s, keep);
    EXPECT_EQ(s->refs, 1);
    TGF_Release_Signet(s);
    EXPECT_EQ(s, nullptr);

    // A Signet of a private heap is only forgotten; the heap frees it.
    VM_Heap heap = nullptr;
    ASSERT_TRUE(VM_Create_Heap(&heap, 1024));
    TGF_Signet *p = nullptr;
    VM_New(int32_t(sizeof(TGF_Signet)), &p, heap);
    // The Signet carries its heap itself, since TGF_Release_Signet gets no heap argument from its
    // caller.
    p->heap = heap;
    p->refs = 1;
    TGF_Contour *c = nullptr;
    TGF_Create_Contour(c, TGF_KIND_POINTS, heap);
    p->contours = c;
    TGF_Release_Signet(p);
    EXPECT_EQ(p, nullptr);
    // The contour is read after its Signet was released, which works because its memory belongs to
    // the heap. The read has to come before VM_Destroy_Heap.
    EXPECT_EQ(c->kind, TGF_KIND_POINTS); // still there
    VM_Destroy_Heap(&heap);
}

// Each kind hangs something different on data, yet one call, TGF_Delete_Contour, has to release
// them all by looking at kind. Kind 9 has no case in the switch, so it is deleted without contents
// and must not be taken for one of the others.
TEST(TgfRecords, ContoursOfEveryKindAreReleased)
{
    VmBalance balance;
    struct Case {
        int32_t kind;
    } cases[] = {{TGF_KIND_POINTS}, {TGF_KIND_LC}, {TGF_KIND_POLYGON}, {TGF_KIND_POLY}, {TGF_KIND_BSPLINE},
                 {TGF_KIND_SEGMENTS}, {9}};
    for (const Case &k : cases) {
        TGF_Contour *c = nullptr;
        TGF_Create_Contour(c, k.kind, nullptr);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->colorIndex, -1);
        EXPECT_EQ(c->box.XMin, 1e35f);
        EXPECT_EQ(c->kind, k.kind);
        switch (k.kind) {
        case TGF_KIND_POINTS:
            TGF_Contour_Alloc_Points(nullptr, c, 4);
            // A point contour can own an element list in LC beside the array in data, so both are
            // filled before the deletion.
            TGF_Add_Element(c->LC, 0, 1, 2, 0, nullptr);
            break;
        case TGF_KIND_LC: {
            TGF_Element *e = nullptr;
            TGF_Add_Element(e, 0, 0, 0, 0, nullptr);
            TGF_Add_Element(e, 1, 1, 1, 1, nullptr);
            c->data = e;
            break;
        }
        case TGF_KIND_POLYGON:
            TGF_Contour_Alloc_Polygon(c, 6, nullptr);
            TGF_Contour_Resize_Polygon(c, 9, nullptr);
            EXPECT_EQ(c->N, 9);
            break;
        case TGF_KIND_POLY: {
            TGF_Poly_Segment *a = nullptr, *b = nullptr;
            // The four numbers are degrees, and -1 means no polynomial: coeff[2] stays null while
            // coeff[3], of degree 2, gets its array.
            TGF_Create_Poly_Segment(nullptr, a, 3, 3, -1, 2);
            TGF_Create_Poly_Segment(nullptr, b, 1, -1, -1, -1);
            EXPECT_EQ(a->coeff[2], nullptr);
            EXPECT_NE(a->coeff[3], nullptr);
            a->next = b;
            c->data = a;
            break;
        }
        case TGF_KIND_BSPLINE: {
            TGF_Contour_Alloc_BSpline(nullptr, c, 5, 4);
            auto *s = static_cast<TGF_BSpline_Segment *>(c->data);
            // A second segment without knots releases only its other arrays.
            TGF_Create_BSpline_Segment(nullptr, s->next, 3, 3);
            // VM_Delete is told the block's size by its caller, so it must equal what creation
            // asked for: 3 + 3 = 6 knots.
            VM_Delete(VM_Array_Size(6, sizeof(float)), &s->next->knots, nullptr);
            break;
        }
        case TGF_KIND_SEGMENTS: {
            TGF_Segment *r[3] = {};
            for (TGF_Segment *&x : r)
                VM_New(int32_t(sizeof(TGF_Segment)), &x, nullptr);
            // The segments form a ring with no null end: r[0] gets r[1] as next and r[2] as prev,
            // since (0 + 2) % 3 is 2. Deletion has to notice when it is back where it began.
            for (int i = 0; i < 3; ++i) {
                r[i]->next = r[(i + 1) % 3];
                r[i]->prev = r[(i + 2) % 3];
            }
            c->data = r[0];
            break;
        }
        default:
            break;
        }
        TGF_Delete_Contour(c, nullptr);
        EXPECT_EQ(c, nullptr);
    }
    TGF_Contour *none = nullptr;
    TGF_Delete_Contour(none, nullptr);

    TGF_Contour *c = nullptr;
    TGF_Create_Contour(c, TGF_KIND_POINTS, nullptr);
    TGF_Contour_Alloc_Points(nullptr, c, 3);
    // The mark at index 1 shows that growing from 3 to 6 carries the old points over. A size of -4
    // then acts like 0 and leaves neither count nor array.
    static_cast<TGF_Point *>(c->data)[1].x = 7;
    TGF_Contour_Resize_Points(nullptr, c, 6);
    EXPECT_EQ(c->N, 6);
    EXPECT_EQ(static_cast<TGF_Point *>(c->data)[1].x, 7);
    TGF_Contour_Resize_Points(nullptr, c, -4);
    EXPECT_EQ(c->N, 0);
    EXPECT_EQ(c->data, nullptr);
    TGF_Contour_Alloc_Points(nullptr, c, 0);
    EXPECT_EQ(c->data, nullptr);
    TGF_Delete_Contour(c, nullptr);
}

// A font owns Signets in two places, the codes table and the linked nodes, and an aux block
// besides. Here one Signet sits in codes[5] and three in the list, so a deletion that went through
// the table alone would miss most of them.
TEST(TgfRecords, FontsReleaseEverySignet)
{
    VmBalance balance;
    TGF_Font *font = nullptr;
    TGF_Create_Font(font);
    ASSERT_NE(font, nullptr);
    for (TGF_Signet *s : font->codes)
        EXPECT_EQ(s, nullptr);
    // Glyphs only in the further list.
    for (int i = 0; i < 3; ++i) {
        TGF_Signet_Node *node = nullptr;
        VM_New(int32_t(sizeof(TGF_Signet_Node)), &node, nullptr);
        TGF_Create_Signet(node->signet, "g");
        node->signet->contours = square(0, 0, 1, i);
        node->next = font->list;
        font->list = node;
    }
    TGF_Create_Signet(font->codes[5], "A");
    VM_New(TGF_FONT_AUX_SIZE, &font->aux, nullptr);
    TGF_Delete_Font(font);
    EXPECT_EQ(font, nullptr);
}

// k counts points from 1, so k = 3 of 6 brings old index 2 to the front. k = 1 is there already
// and k = 5 of 4 is out of range; both leave the order alone.
TEST(TgfRecords, RotateAndMoveStart)
{
    struct Rotate {
        int32_t n, k;
        std::vector<int> order;
    } rotations[] = {
        {6, 3, {2, 3, 4, 5, 0, 1}}, {5, 3, {2, 3, 4, 0, 1}}, {6, 5, {4, 5, 0, 1, 2, 3}},
        {4, 1, {0, 1, 2, 3}},       {4, 5, {0, 1, 2, 3}},    {9, 4, {3, 4, 5, 6, 7, 8, 0, 1, 2}},
    };
    for (const Rotate &r : rotations) {
        // x holds each point's old index, so the new order can be read straight from the points.
        std::vector<TGF_Point> p(size_t(r.n));
        for (int i = 0; i < r.n; ++i)
            p[size_t(i)] = {0, float(i), 0};
        TGF_Rotate_Points(p.data(), r.n, r.k);
        for (int i = 0; i < r.n; ++i)
            EXPECT_EQ(p[size_t(i)].x, r.order[size_t(i)]) << r.n << " " << r.k << " at " << i;
    }
    // Start, Curve, Corner, Curve, Curve (the last on the first): restarted at the Corner.
    std::vector<TGF_Point> p = {{1, 0, 0}, {3, 1, 0}, {2, 2, 0}, {3, 3, 0}, {3, 0, 0}};
    // The closing point repeats the first, so four distinct points turn and the copy is made anew:
    // x runs 2, 3, 0, 1 and closes with 2. The new first point becomes a Start, the old Start
    // takes the Curve type of the old closing point, and the Corner type moves to the new closing
    // point.
    TGF_Move_Start_Point(p.data(), 5, 3);
    const int types[5] = {1, 3, 3, 3, 2};
    const float xs[5] = {2, 3, 0, 1, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p[size_t(i)].type, types[i]) << i;
        EXPECT_EQ(p[size_t(i)].x, xs[i]) << i;
    }
    // 1 is the present start and 5 its closing copy, so both name the place where the contour
    // already starts.
    for (int32_t k : {1, 5}) {
        std::vector<TGF_Point> q = {{1, 0, 0}, {3, 1, 0}, {2, 2, 0}, {3, 3, 0}, {3, 0, 0}};
        TGF_Move_Start_Point(q.data(), 5, k);
        EXPECT_EQ(q[0].x, 0) << k;
        EXPECT_EQ(q[0].type, 1) << k;
    }
}

// A Corner or Tangent wins over position; without one the smallest x decides. On a tie the order
// of the x values tells the candidates apart: starting at the later point would give 1, 4, 5, 1, 1
// instead of 1, 1, 4, 5, 1.
TEST(TgfRecords, BestStart)
{
    VmBalance balance;
    struct Case {
        const char *what;
        std::vector<TGF_Point> points;
        bool closed;
        std::vector<float> xs; // expected x of the points afterwards
        int firstType;
    } cases[] = {
        {"restarts at the Corner", {{1, 5, 0}, {3, 1, 0}, {2, 2, 0}, {3, 0, 0}, {3, 5, 0}}, true, {2, 0, 5, 1, 2}, 1},
        {"restarts at the smallest x", {{1, 5, 0}, {3, 1, 0}, {3, 0, 0}, {3, 4, 0}, {3, 5, 0}}, true, {0, 4, 5, 1, 0}, 1},
        {"of equal x the earlier", {{1, 5, 0}, {3, 1, 0}, {3, 1, 1}, {3, 4, 0}, {3, 5, 0}}, true, {1, 1, 4, 5, 1}, 1},
        {"the first Tangent beats any x", {{1, 5, 0}, {4, 3, 0}, {3, 0, 0}, {3, 4, 0}, {3, 5, 0}}, true, {3, 0, 4, 5, 3}, 1},
        {"not when the last point is a Corner", {{1, 5, 0}, {3, 1, 0}, {2, 2, 0}, {3, 0, 0}, {2, 5, 0}}, true, {5, 1, 2, 0, 5}, 1},
        {"not when open", {{1, 5, 0}, {3, 1, 0}, {2, 2, 0}, {3, 0, 0}, {3, 5, 0}}, false, {5, 1, 2, 0, 5}, 1},
    };
    for (const Case &c : cases) {
        TGF_Contour *k = nullptr;
        TGF_Create_Contour(k, TGF_KIND_POINTS, nullptr);
        TGF_Contour_Alloc_Points(nullptr, k, int32_t(c.points.size()));
        std::copy(c.points.begin(), c.points.end(), static_cast<TGF_Point *>(k->data));
        k->closed = c.closed;
        TGF_Signet *s = nullptr;
        TGF_Create_Signet(s, "s");
        // The Signet takes over the contour, so releasing it ends the life of the points that p
        // reads below.
        s->contours = k;
        TGF_Signet_Best_Start(s);
        const auto *p = static_cast<const TGF_Point *>(k->data);
        for (size_t i = 0; i < c.xs.size(); ++i)
            EXPECT_EQ(p[i].x, c.xs[i]) << c.what << " at " << i;
        EXPECT_EQ(p[0].type, c.firstType) << c.what;
        TGF_Release_Signet(s);
    }
}

TEST(TgfRecords, DeepAndWideTreesAreReleasedWithoutRecursion)
{
    VmBalance balance;
    TGF_Signet *s = nullptr;
    TGF_Create_Signet(s, "deep");
    TGF_Contour **place = &s->contours;
    // Square i runs from -i to i + 1 and so encloses the one before; the last, 29999, sets the
    // bounds. The links alternate between next and children, which makes the tree about 15000
    // levels deep.
    for (int i = 0; i < 30000; ++i) {
        *place = square(-float(i), -float(i), 1 + 2 * float(i), i);
        place = i % 2 ? &(*place)->children : &(*place)->next;
    }
    TGF_Signet_Best_Start(s);
    TGF_Signet_Bounds(s);
    EXPECT_EQ(s->EE.XMin, -29999);
    TGF_Release_Signet(s);
}

TEST(TgfRecords, BadSizesAndFailingAllocations)
{
    VmBalance balance;
    // -1, 0 and 2^31 - 1 for every array of the records: no array where it cannot be held, its
    // count 0, and the record releases cleanly.
    for (int32_t n : {-1, 0, INT32_MAX}) {
        TGF_Contour *points = nullptr, *polygon = nullptr, *spline = nullptr;
        TGF_Create_Contour(points, TGF_KIND_POINTS, nullptr);
        TGF_Contour_Alloc_Points(nullptr, points, n);
        EXPECT_EQ(points->N, 0) << n;
        EXPECT_EQ(points->data, nullptr) << n;
        TGF_Contour_Resize_Points(nullptr, points, n);
        EXPECT_EQ(points->N, 0) << n;
        TGF_Create_Contour(polygon, TGF_KIND_POLYGON, nullptr);
        TGF_Contour_Alloc_Polygon(polygon, n, nullptr);
        EXPECT_EQ(polygon->N, 0) << n;
        TGF_Contour_Resize_Polygon(polygon, n, nullptr);
        EXPECT_EQ(polygon->N, 0) << n;
        TGF_Create_Contour(spline, TGF_KIND_BSPLINE, nullptr);
        TGF_Contour_Alloc_BSpline(nullptr, spline, n, 4);
        TGF_Contour_Bounds(spline);
        TGF_Poly_Segment *poly = nullptr;
        TGF_Create_Poly_Segment(nullptr, poly, n, n, -1, n);
        // Degree n needs n + 1 coefficients: 0 is a constant with one of them, while INT32_MAX
        // would need 2^31 and falls back to -1.
        EXPECT_EQ(poly->degree[0], n >= 0 && n < INT32_MAX ? n : -1) << n;
        TGF_Delete_Poly_Segment(poly, nullptr);
        for (TGF_Contour *c : {points, polygon, spline})
            TGF_Delete_Contour(c, nullptr);
    }
    // Each allocation of a Signet with contours of several kinds failing in turn.
    for (int32_t n = 1; n <= 200; ++n) {
        VmBalance inner;
        VM_Set_Fail_After(n);
        testing::internal::CaptureStdout();
        TGF_Signet *s = nullptr;
        TGF_Create_Signet(s, "failing");
        if (s) {
            TGF_Contour *a = nullptr, *b = nullptr, *c = nullptr;
            TGF_Create_Contour(a, TGF_KIND_POINTS, nullptr);
            TGF_Contour_Alloc_Points(s, a, 8);
            TGF_Contour_Resize_Points(s, a, 12);
            TGF_Create_Contour(b, TGF_KIND_POLYGON, nullptr);
            TGF_Contour_Alloc_Polygon(b, 6, nullptr);
            TGF_Contour_Resize_Polygon(b, 3, nullptr);
            TGF_Create_Contour(c, TGF_KIND_BSPLINE, nullptr);
            TGF_Contour_Alloc_BSpline(nullptr, c, 5, 3);
            std::vector<TGF_Contour *> made;
            // A contour whose creation failed is null, and level would write through it, so the
            // null ones are left out.
            for (TGF_Contour *k : {a, b, c})
                if (k)
                    made.push_back(k);
            s->contours = level(made);
            TGF_Signet_Bounds(s);
            TGF_Release_Signet(s);
        }
        testing::internal::GetCapturedStdout();
        const bool failed = VM_Failures() > 0;
        VM_Set_Fail_After(0);
        if (!failed)
            break;
    }
}
