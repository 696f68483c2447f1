// Closing, flattening, finding, removing and detaching contours of a tree, and setting the open
// contours of a Signet apart.
#include "tgfsegmentchains.h"
#include "tgftreeedit.h"
#include "treefixtures.h"

#include <gtest/gtest.h>

namespace {

TGF_Contour *square(float x0, float side, int tag, bool closed = true)
{
    TGF_Contour *c = pointsContour(
        {{1, x0, x0}, {2, x0 + side, x0}, {2, x0 + side, x0 + side}, {2, x0, x0 + side}, {2, x0, x0}}, closed);
    TGF_Contour_Bounds(c);
    return tagged(c, tag);
}

// 1 holds 2 and 3, 3 holds 4; 5 follows 1.
TGF_Contour *sample()
{
    TGF_Contour *root = square(0, 100, 1), *three = square(50, 20, 3);
    root->children = square(10, 10, 2);
    root->children->next = three;
    three->children = square(55, 5, 4);
    root->next = square(200, 10, 5);
    return root;
}

TGF_Contour *byTag(TGF_Contour *root, int tag)
{
    TGF_Contour *hit = nullptr;
    TGF_For_Each_Contour(root, [&](TGF_Contour *c) {
        if (c->colorIndex == tag)
            hit = c;
    });
    return hit;
}

} // namespace

TEST(TreeEdit, ClosingByTheTolerance)
{
    struct Case {
        const char *what;
        std::vector<TGF_Point> pts;
        bool closed;
        float x; // the first point's x afterwards
    };
    const Case cases[] = {
        {"three points, ends within 1e-6", {{1, 1000, 0}, {2, 1010, 5}, {2, 1000.0005f, 0}}, true, 1000.00025f},
        {"two points stay open", {{1, 1000, 0}, {2, 1000.0005f, 0}}, false, 1000},
        {"ends too far apart", {{1, 1000, 0}, {2, 1010, 5}, {2, 1000.01f, 0}}, false, 1000},
    };
    for (const Case &k : cases) {
        TGF_Contour *c = pointsContour(k.pts, !k.closed);
        TGF_Close_Contour_Tree(c);
        EXPECT_EQ(c->closed, k.closed) << k.what;
        EXPECT_FLOAT_EQ(pointsOf(c)[0].x, k.x) << k.what;
        if (k.closed)
            EXPECT_EQ(pointsOf(c)[0].x, pointsOf(c)[c->N - 1].x) << k.what;
        TGF_Delete_Contour(c, nullptr);
    }
    // Chains: one element meets itself; a segment contour ends up open, whatever it was.
    TGF_Contour *one = lcContour({{0, 3, 4, 0}}, false);
    TGF_Contour *lc = lcContour({{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 0, 10, 0}, {0, 0, 0, 0}});
    TGF_Contour *five = TGF_LCx_Contour_To_Segments(lc, nullptr);
    ASSERT_EQ(five->closed, 1);
    one->next = five;
    TGF_Signet *s = signetWith(one);
    TGF_Signet_Close_Contours(s);
    EXPECT_EQ(one->closed, 1);
    EXPECT_EQ(five->closed, 0);
    TGF_Release_Signet(s);
    TGF_Delete_Contour(lc, nullptr);
    // The tolerance is taken by its size.
    TGF_Set_Close_Tolerance(-0.01f);
    EXPECT_EQ(TGF_Get_Close_Tolerance(), 0.01f);
    TGF_Contour *near = pointsContour({{1, 1000, 0}, {2, 1010, 5}, {2, 1000.5f, 0}}, false);
    EXPECT_TRUE(TGF_Close_Contour(near));
    TGF_Set_Close_Tolerance(1e-6f);
    TGF_Delete_Contour(near, nullptr);
    EXPECT_FALSE(TGF_Close_Contour(nullptr));
}

TEST(TreeEdit, FlattenAndFind)
{
    TGF_Contour *root = sample();
    // Links: the root, a first child, a later sibling, a grandchild; not found.
    struct Case {
        int tag;
        int parent;
        int32_t slot;
    };
    for (const Case k : {Case{1, 0, 1}, Case{2, 1, 0}, Case{3, 2, 1}, Case{4, 3, 0}, Case{5, 1, 1}}) {
        const TGF_Contour_Link l = TGF_Tree_Find_Contour(root, byTag(root, k.tag));
        EXPECT_EQ(l.parent ? l.parent->colorIndex : 0, k.parent) << k.tag;
        EXPECT_EQ(l.slot, k.slot) << k.tag;
    }
    TGF_Contour *stranger = square(0, 1, 9);
    const TGF_Contour_Link none = TGF_Tree_Find_Contour(root, stranger);
    EXPECT_EQ(none.parent, nullptr);
    EXPECT_EQ(none.slot, 0);
    EXPECT_EQ(TGF_Signet_Find_Contour(nullptr, stranger).slot, 0);

    // Pre-order with back links, then without.
    TGF_Flatten_Contour_Tree(&root);
    std::string order;
    const TGF_Contour *prev = nullptr;
    for (TGF_Contour *c = root; c; c = c->children) {
        order += std::to_string(c->colorIndex);
        EXPECT_EQ(c->next, prev);
        prev = c;
    }
    EXPECT_EQ(order, "12345");
    TGF_List_Drop_Back_Links(root);
    EXPECT_EQ(shapeOf(root), "1(2(3(4(5))))");
    TGF_Delete_Contour_Tree(root, nullptr);
    TGF_Delete_Contour(stranger, nullptr);

    // A level of 5000 contours flattens without a deep stack.
    TGF_Contour *level = nullptr;
    for (int i = 0; i < 5000; ++i) {
        TGF_Contour *c = square(float(i), 1, i);
        c->next = level;
        level = c;
    }
    TGF_Contour *last = level;
    while (last->next)
        last = last->next;
    EXPECT_EQ(TGF_Tree_Find_Contour(level, last).slot, 1);
    TGF_Flatten_Contour_Tree(&level);
    int n = 0;
    for (TGF_Contour *c = level; c; c = c->children)
        ++n;
    EXPECT_EQ(n, 5000);
    TGF_List_Drop_Back_Links(level);
    TGF_Delete_Contour_Tree(level, nullptr);
}

TEST(TreeEdit, RemovingAndDetaching)
{
    UseDrawingServices services;
    struct Case {
        const char *what;
        int tag;
        const char *shape;
    };
    // Removal deletes the contour and merges its children back by containment; the root's
    // sibling becomes the new root.
    const Case removals[] = {
        {"the root", 1, "5 2 3(4)"},
        {"a child with a child", 3, "1(2 4) 5"},
        {"a leaf", 4, "1(2 3) 5"},
        {"a sibling", 5, "1(2 3(4))"},
    };
    for (const Case &k : removals) {
        TGF_Contour *root = sample();
        TGF_Contour *c = byTag(root, k.tag);
        root = TGF_Tree_Remove_Contour(root, &c, nullptr);
        EXPECT_EQ(c, nullptr) << k.what;
        EXPECT_EQ(shapeOf(root), k.shape) << k.what;
        TGF_Delete_Contour_Tree(root, nullptr);
    }
    // The caller's pointer may be the tree's own field.
    TGF_Contour *root = sample();
    root = TGF_Tree_Remove_Contour(root, &root->children, nullptr);
    EXPECT_EQ(shapeOf(root), "1(3(4)) 5");
    // A contour that is not in the tree changes nothing.
    TGF_Contour *stranger = square(0, 1, 9), *keep = stranger;
    EXPECT_EQ(TGF_Tree_Remove_Contour(root, &stranger, nullptr), root);
    EXPECT_EQ(stranger, keep);
    EXPECT_EQ(shapeOf(root), "1(3(4)) 5");
    // Detaching keeps the record; the branch form keeps its children with it.
    TGF_Contour *three = byTag(root, 3);
    root = TGF_Tree_Detach_Branch(root, three);
    EXPECT_EQ(shapeOf(root), "1 5");
    EXPECT_EQ(shapeOf(three), "3(4)");
    TGF_Contour *five = byTag(root, 5);
    root = TGF_Tree_Detach_Contour(root, five);
    EXPECT_EQ(shapeOf(root), "1");
    EXPECT_EQ(five->next, nullptr);
    TGF_Contour *four = three->children;
    TGF_Contour *after = TGF_Tree_Detach_Contour(three, three);
    EXPECT_EQ(after, four);
    EXPECT_EQ(three->children, nullptr);
    for (TGF_Contour *k : {root, three, four, five, stranger})
        TGF_Delete_Contour_Tree(k, nullptr);
    // Deleting a branch takes its children with it.
    root = sample();
    TGF_Contour *c3 = byTag(root, 3);
    root = TGF_Tree_Delete_Contour_Branch(root, &c3, nullptr);
    EXPECT_EQ(shapeOf(root), "1(2) 5");
    TGF_Delete_Contour_Tree(root, nullptr);
}

TEST(TreeEdit, SignetRemovalAndOpenContours)
{
    UseDrawingServices services;
    TGF_Signet *s = signetWith(sample());
    TGF_Contour *c = byTag(s->contours, 1);
    TGF_Signet_Remove_Contour(s, &c);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(shapeOf(s->contours), "2 5 3(4)");
    EXPECT_EQ(s->EE.XMax, 210);
    EXPECT_EQ(s->EE.XMin, 10);
    TGF_Contour *c3 = byTag(s->contours, 3);
    TGF_Signet_Delete_Contour_Branch(s, &c3);
    EXPECT_EQ(shapeOf(s->contours), "2 5");
    TGF_Release_Signet(s);

    // The open contours 3 and 5 move into "Color"; 3's child 4 stays, behind 3's siblings.
    TGF_Contour *tree = sample();
    byTag(tree, 3)->closed = 0;
    byTag(tree, 5)->closed = 0;
    s = signetWith(tree);
    TGF_Signet *color = TGF_Signet_Extract_Open_Contours(s);
    ASSERT_NE(color, nullptr);
    EXPECT_STREQ(color->name.c_str(), "Color");
    EXPECT_EQ(shapeOf(color->contours), "3 5");
    EXPECT_EQ(color->EE.XMax, 210);
    EXPECT_EQ(shapeOf(s->contours), "1(2 4)");
    EXPECT_EQ(TGF_Signet_Extract_Open_Contours(s), nullptr) << "nothing open is left";
    TGF_Release_Signet(color);
    TGF_Release_Signet(s);
    EXPECT_EQ(TGF_Signet_Extract_Open_Contours(nullptr), nullptr);
}
