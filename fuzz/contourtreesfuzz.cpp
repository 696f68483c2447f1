// The contour tree operations on the fuzzed Signet of the contours entry (contours of every kind,
// any coordinates): copies into points in both modes with bad tolerances, transforms by regular,
// mirroring and singular matrices, conversions between element and segment chains, Signet
// copies and merges, closing, flattening, removing and setting apart open contours. Each must
// end with a result, never a hang, a crash or a read past an array.
#include "contourtreesfuzz.h"

#include "tgfboxes.h"
#include "tgflcxfit.h"
#include "tgfsegmentchains.h"
#include "tgfsignetcopy.h"
#include "tgftransform.h"
#include "tgftreecopy.h"
#include "tgftreeedit.h"

#include <cmath>
#include <vector>

namespace {

std::vector<TGF_Contour *> contoursOf(TGF_Signet *s)
{
    std::vector<TGF_Contour *> out;
    TGF_For_Each_Contour(s->contours, [&](TGF_Contour *c) { out.push_back(c); });
    return out;
}

} // namespace

void fuzzContourTrees(TGF_Signet *s, uint8_t flags)
{
    if (!s)
        return;
    // Tolerances of 0 and below float precision refine up to the pass limit: one input in four.
    const float tolerances[4] = {0.01f, 0.1f, 5.0f, flags & 64 ? 0.0f : 1e-30f};
    // The deviation is sampled every step along a run: the capture's fine steps (0, 0.1) on the
    // long runs of fuzzed coordinates cost most, so they come in one input in four.
    const float steps[4] = {10.0f, 100.0f, 2.0f, flags & 128 ? 0.0f : 0.1f};
    const float tol = tolerances[flags & 3], a = steps[(flags >> 2) & 3];
    const char mode = flags & 32 ? 'B' : 'A';

    // Copies into points: of the mixed tree itself, then of its line and arc form.
    TGF_Contour *mixed = TGF_Copy_Contour_Tree(s, s->contours, a, tol, mode);
    TGF_Delete_Contour_Tree(mixed, s->heap);
    TGF_Signet *lc = TGF_Signet_To_LCx(s);
    TGF_Signet *points = TGF_Copy_Signet_To_Points(lc, a, tol, mode);

    // Transforms of every kind of contour.
    TGF_Signet *moved = TGF_Copy_Signet(s);
    if (moved) {
        moved->refs = 1;
        const float m[9] = {0.5f, -2, 1e30f, 3, 0.25f, -7, 0, 0, 1};
        TGF_Signet_Transform(moved, m);
        TGF_Signet_Rotate(moved, 0.7f);
        TGF_Signet_Slant(moved, 1.5f);
        TGF_Signet_Mirror_X(moved);
        TGF_Signet_Mirror_Y(moved);
        TGF_Signet_Scale(moved, 0, 0);
    }
    if (lc) {
        TGF_Signet_Translate(lc, 3.5f, -1);
        TGF_Signet_Mirror_X(lc);
        TGF_Signet_Node second{points, nullptr}, first{lc, &second};
        TGF_List_Mirror_Y(&first);
        for (TGF_Contour *c : contoursOf(lc))
            TGF_Contour_Rotate(lc, c, -0.3f);
    }
    if (points)
        for (TGF_Contour *c : contoursOf(points)) {
            c->LC = TGF_Fit_LCx_All(points, static_cast<const TGF_Point *>(c->data), c->N);
            TGF_Contour_Scale(points, c, -1, 2);
        }

    // Element and segment chains, there and back.
    TGF_Signet *segs = TGF_Signet_LCx_To_Segments(lc);
    TGF_Signet *segCopy = TGF_Copy_Segment_Signet(segs);
    TGF_Signet *back = TGF_Signet_Segments_To_LCx(segCopy);

    // Copies by kind, merges and appends.
    TGF_Signet *kinds = TGF_Copy_Signet(s);
    if (kinds)
        kinds->refs = 1;
    TGF_Signet *pointCopy = TGF_Copy_Signet_Points(s);
    TGF_Signet *lcCopy = nullptr;
    TGF_Copy_Signet_LCx(s, &lcCopy);
    TGF_Signet *merged = nullptr;
    TGF_Signet_Merge(merged, s);
    TGF_Signet_Merge(merged, segs);
    TGF_Signet_Append(merged, back);
    TGF_Signet_Sort_Contours(merged);

    // Tree edits on the copies.
    if (kinds) {
        TGF_Signet_Close_Contours(kinds);
        TGF_Signet *open = TGF_Signet_Extract_Open_Contours(kinds);
        TGF_Release_Signet(open);
        std::vector<TGF_Contour *> all = contoursOf(kinds);
        if (!all.empty()) {
            TGF_Contour *victim = all[flags % all.size()];
            if (flags & 64)
                TGF_Signet_Delete_Contour_Branch(kinds, &victim);
            else
                TGF_Signet_Remove_Contour(kinds, &victim);
        }
    }
    if (pointCopy) {
        std::vector<TGF_Contour *> all = contoursOf(pointCopy);
        if (!all.empty()) {
            TGF_Contour *c = all[all.size() / 2];
            TGF_Tree_Find_Contour(pointCopy->contours, c);
            pointCopy->contours = TGF_Tree_Detach_Branch(pointCopy->contours, c);
            pointCopy->contours = TGF_Tree_Remove_Contour(pointCopy->contours, &c, nullptr);
            TGF_Delete_Contour_Tree(c, nullptr);
        }
        TGF_Flatten_Contour_Tree(&pointCopy->contours);
        TGF_List_Drop_Back_Links(pointCopy->contours);
    }
    TGF_Font *font = nullptr;
    TGF_Create_Font(font);
    if (font) {
        font->codes[flags % TGF_FONT_CODES] = merged;
        merged = nullptr;
        TGF_Font_Set_Signet_Flag(font, flags & 1);
        TGF_Font_Set_Closed(font, 1);
        TGF_Sort_All_Contours(font);
        TGF_Delete_Font(font);
    }
    for (TGF_Signet *k : {lc, points, moved, segs, segCopy, back, kinds, pointCopy, lcCopy, merged})
        TGF_Release_Signet(k);
}
