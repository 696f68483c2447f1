// Copies of contours, trees and Signets by kind, merging and appending Signets, and the
// operations over every Signet of a font.
#include "tgflcxfit.h"
#include "tgfsegmentchains.h"
#include "tgfsignetcopy.h"
#include "treefixtures.h"

#include <gtest/gtest.h>

namespace {

TGF_Contour *box(float x0, float y0, float side, int tag, int kind = TGF_KIND_POINTS)
{
    TGF_Contour *c = nullptr;
    if (kind == TGF_KIND_LC)
        c = lcContour({{0, x0, y0, 0}, {0, x0 + side, y0, 0}, {0, x0 + side, y0 + side, 0}, {0, x0, y0 + side, 0},
                       {0, x0, y0, 0}});
    else if (kind == TGF_KIND_POINTS)
        c = pointsContour({{1, x0, y0}, {2, x0 + side, y0}, {2, x0 + side, y0 + side}, {2, x0, y0 + side}, {2, x0, y0}});
    else {
        TGF_Create_Contour(c, kind, nullptr);
        c->closed = 1;
        // A count that a reader of points would trust, and no such data.
        c->N = 1000;
    }
    TGF_Contour_Bounds(c);
    return tagged(c, tag);
}

} // namespace

TEST(SignetCopy, ContoursByKind)
{
    // Kinds 2 to 4 give no copy; kind 5 the segment copy; points and chains element for element.
    for (int kind : {TGF_KIND_POLYGON, TGF_KIND_POLY, TGF_KIND_BSPLINE}) {
        TGF_Contour *c = nullptr;
        TGF_Create_Contour(c, kind, nullptr);
        EXPECT_EQ(TGF_Copy_Contour_Kind(nullptr, c), nullptr) << kind;
        TGF_Delete_Contour(c, nullptr);
    }
    EXPECT_EQ(TGF_Copy_Contour_Kind(nullptr, nullptr), nullptr);
    TGF_Contour *lc = box(0, 0, 10, 1, TGF_KIND_LC);
    TGF_Contour *five = TGF_LCx_Contour_To_Segments(lc, nullptr);
    TGF_Contour *fiveCopy = TGF_Copy_Contour_Kind(nullptr, five);
    ASSERT_NE(fiveCopy, nullptr);
    EXPECT_EQ(fiveCopy->kind, TGF_KIND_SEGMENTS);
    EXPECT_NE(fiveCopy->data, five->data);
    EXPECT_EQ(fiveCopy->N, five->N);

    TGF_Contour *lcCopy = TGF_Copy_Contour_Kind(nullptr, lc);
    const std::vector<El> a = elementsOf(elementsOfContour(lc)), b = elementsOf(elementsOfContour(lcCopy));
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(a[i].x == b[i].x && a[i].y == b[i].y && a[i].type == b[i].type);
    EXPECT_EQ(lcCopy->N, lc->N);

    // A point copy has the points in order and no LC chain, even when the source had one.
    TGF_Contour *pc = box(0, 0, 10, 2);
    pc->LC = TGF_Fit_LCx_All(nullptr, pointsOf(pc), pc->N);
    TGF_Contour *pcCopy = TGF_Copy_Contour_Kind(nullptr, pc);
    ASSERT_EQ(pcCopy->N, 5);
    EXPECT_EQ(pcCopy->LC, nullptr);
    EXPECT_NE(pcCopy->data, pc->data);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(pointsOf(pcCopy)[i].x == pointsOf(pc)[i].x && pointsOf(pcCopy)[i].type == pointsOf(pc)[i].type);
    EXPECT_EQ(pcCopy->colorIndex, 2);
    for (TGF_Contour *k : {lc, five, fiveCopy, lcCopy, pc, pcCopy})
        TGF_Delete_Contour(k, nullptr);
}

TEST(SignetCopy, TreesSkipWhatTheyCannotCopy)
{
    // 1 holds 2 (a polygon holding 3) and 4; 5 is a spline contour, 6 follows it. The copy by
    // kind leaves the polygon and the spline out and keeps 3 and 6; the point copy also leaves
    // the chain 4 out, the chain copy every point contour.
    TGF_Contour *root = box(0, 0, 100, 1);
    TGF_Contour *two = box(10, 10, 50, 2, TGF_KIND_POLYGON);
    two->children = box(20, 20, 5, 3);
    two->next = box(70, 70, 5, 4, TGF_KIND_LC);
    root->children = two;
    root->next = box(200, 0, 10, 5, TGF_KIND_BSPLINE);
    root->next->next = box(300, 0, 10, 6);
    TGF_Signet *s = signetWith(root, "src");
    s->BB = {1, 2, 3, 4};
    s->LSB = 7;
    TGF_Signet *kinds = TGF_Copy_Signet(s);
    EXPECT_EQ(shapeOf(kinds->contours), "1(3 4) 6");
    EXPECT_EQ(kinds->refs, 0);
    EXPECT_EQ(kinds->BB.XMin, 1e35f) << "the BB box is the constructor's";
    EXPECT_EQ(kinds->LSB, 7);
    EXPECT_EQ(kinds->EE.XMax, s->EE.XMax);
    EXPECT_STREQ(kinds->name.c_str(), "src");
    TGF_Release_Signet(kinds);
    EXPECT_EQ(kinds, nullptr) << "a single release frees the copy";

    TGF_Signet *points = TGF_Copy_Signet_Points(s);
    EXPECT_EQ(shapeOf(points->contours), "1(3) 6");
    EXPECT_EQ(points->refs, 1);
    EXPECT_EQ(points->BB.XMin, 1);
    TGF_Signet *chains = nullptr;
    TGF_Copy_Signet_LCx(s, &chains);
    ASSERT_NE(chains, nullptr);
    EXPECT_STREQ(chains->name.c_str(), "Temporaer");
    EXPECT_EQ(shapeOf(chains->contours), "4");
    EXPECT_EQ(shapeOf(TGF_Copy_Branch_Kind(nullptr, nullptr)), "");
    TGF_Contour *branch = TGF_Copy_Point_Branch(nullptr, root);
    EXPECT_EQ(shapeOf(branch), "1(3)");
    TGF_Delete_Contour_Tree(branch, nullptr);
    for (TGF_Signet *k : {s, points, chains})
        TGF_Release_Signet(k);
    EXPECT_EQ(TGF_Copy_Signet(nullptr), nullptr);
    EXPECT_EQ(TGF_Copy_Signet_Points(nullptr), nullptr);
}

TEST(SignetCopy, MergeAndAppend)
{
    UseDrawingServices services;
    TGF_Signet *src = signetWith(box(10, 10, 20, 2), "b");
    src->LSB = 5;
    src->RSB = 40;
    src->LMin = 5;
    src->RMax = 40;
    // Into a null target: a Signet of the source's name, LMin at most 0, RMax at least 0.
    TGF_Signet *t = nullptr;
    TGF_Signet_Merge(t, src);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name.c_str(), "b");
    EXPECT_EQ(t->LSB, 5);
    EXPECT_EQ(t->RSB, 40);
    EXPECT_LE(t->LMin, 0);
    EXPECT_GE(t->RMax, 40);
    EXPECT_EQ(shapeOf(t->contours), "2");
    // Merging a larger square puts the first one inside it, by containment.
    TGF_Signet *big = signetWith(box(0, 0, 100, 1), "a");
    TGF_Signet_Merge(t, big);
    EXPECT_EQ(shapeOf(t->contours), "1(2)");
    EXPECT_EQ(t->EE.XMax, 100);
    EXPECT_EQ(shapeOf(big->contours), "1") << "the source keeps its contours";
    // Appending links copies below the last contour along children, unsorted; the box grows.
    TGF_Signet *far = signetWith(box(500, 0, 10, 3), "c");
    TGF_Signet_Append(t, far);
    EXPECT_EQ(shapeOf(t->contours), "1(2(3))");
    EXPECT_EQ(t->EE.XMax, 510);
    TGF_Signet_Merge(t, nullptr);
    TGF_Signet *fresh = nullptr;
    TGF_Signet_Append(fresh, far);
    EXPECT_EQ(shapeOf(fresh->contours), "3");
    for (TGF_Signet *k : {src, t, big, far, fresh})
        TGF_Release_Signet(k);
}

TEST(SignetCopy, FontWideOperations)
{
    UseDrawingServices services;
    TGF_Font *font = nullptr;
    TGF_Create_Font(font);
    // Code 32 and code 254 in their slots, one Signet in the extra list with an unsorted tree.
    font->codes[0] = signetWith(box(0, 0, 10, 1));
    font->codes[TGF_FONT_CODES - 1] = signetWith(box(0, 0, 10, 2));
    TGF_Contour *outer = box(0, 0, 100, 3), *inner = box(10, 10, 10, 4);
    inner->next = outer;
    TGF_Signet_Node *node = nullptr;
    VM_New(int32_t(sizeof(TGF_Signet_Node)), &node, nullptr);
    node->signet = signetWith(inner);
    font->list = node;
    TGF_Font_Set_Signet_Flag(font, 0);
    EXPECT_EQ(font->codes[0]->copyOnRef, 0);
    EXPECT_EQ(font->codes[TGF_FONT_CODES - 1]->copyOnRef, 0);
    EXPECT_EQ(node->signet->copyOnRef, 0);
    TGF_Sort_All_Contours(font);
    EXPECT_EQ(shapeOf(node->signet->contours), "3(4)");
    TGF_Font_Set_Closed(font, 0);
    EXPECT_EQ(font->codes[0]->contours->closed, 0);
    EXPECT_EQ(node->signet->contours->children->closed, 0);
    TGF_Signet_Set_Closed(node->signet, 1);
    EXPECT_EQ(node->signet->contours->children->closed, 1);
    TGF_Font_Set_Signet_Flag(nullptr, 1);
    TGF_Sort_All_Contours(nullptr);
    TGF_Font_Set_Closed(nullptr, 1);
    TGF_Delete_Font(font);
}
