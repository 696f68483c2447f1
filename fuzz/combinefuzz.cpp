// The combination, offsetting and stroking on the fuzzed Signet of the contours entry: its line
// and arc form united with itself (every edge on an edge) and with a shifted copy, the
// Signet-level overlays and overlap removals, offsets out, in and by more than the shape is
// wide, and strokes of its contours with caps, joins and widths in and out of range. Each
// must end with a result and leave the vertex and work lists empty, never a hang or a crash.
#include "combinefuzz.h"

#include "tgfcombine.h"
#include "tgfcrossings.h"
#include "tgflcxfit.h"
#include "tgfoffset.h"
#include "tgfstroke.h"
#include "tgftransform.h"

#include <cstdlib>
#include <vector>

namespace {

void requireEmptyLists()
{
    if (TGF_Vertices() || TGF_Work_List())
        std::abort();
}

} // namespace

void fuzzCombineAndOffset(TGF_Signet *s, uint8_t flags)
{
    if (!s)
        return;
    TGF_Signet *lc = TGF_Signet_To_LCx(s);
    if (!lc)
        return;
    TGF_Signet *shifted = TGF_Signet_To_LCx(s);
    if (shifted)
        TGF_Signet_Translate(shifted, 0.1f * float(flags & 15), 0.073f * float(flags >> 4));

    TGF_Contour *u = nullptr;
    TGF_Union_Trees(lc->contours, lc->contours, u, nullptr);
    requireEmptyLists();
    TGF_Delete_Contour_Tree(u, nullptr);
    TGF_Union_Trees(lc->contours, shifted ? shifted->contours : nullptr, u, nullptr);
    requireEmptyLists();
    TGF_Delete_Contour_Tree(u, nullptr);

    TGF_Signet *out = nullptr;
    TGF_Combine_Signets(lc, shifted, flags % 3, out);
    TGF_Release_Signet(out);
    TGF_Overlay_Signets(lc, shifted, out);
    TGF_Release_Signet(out);
    void (*const removals[3])(const TGF_Signet *, TGF_Signet *&) = {
        TGF_Signet_Fill_Overlaps, TGF_Signet_Remove_Overlaps, TGF_Signet_Fill_Overlaps_Prune};
    removals[flags % 3](lc, out);
    requireEmptyLists();
    TGF_Release_Signet(out);

    // Out, in, and further in than most fuzzed shapes are wide.
    const float distances[4] = {2.0f, -1.5f, 1e4f, -0.001f};
    TGF_Offset_Signet(lc, out, distances[(flags >> 2) & 3]);
    requireEmptyLists();
    TGF_Release_Signet(out);

    // Every contour stroked, with caps, joins and widths in and outside their ranges.
    std::vector<TGF_Contour *> all;
    TGF_For_Each_Contour(lc->contours, [&](TGF_Contour *c) { all.push_back(c); });
    const float widths[4] = {1.0f, 0.0f, 40.0f, 1e5f};
    for (size_t i = 0; i < all.size() && i < 8; ++i) {
        TGF_Contour *st = TGF_Stroke_Contour(all[i], widths[(flags + i) & 3], int32_t(flags % 5) - 1,
                                             int32_t((flags >> 3) % 5) - 1, flags & 128 ? 0.5f : 10.0f, nullptr);
        requireEmptyLists();
        TGF_Delete_Contour_Tree(st, nullptr);
    }
    TGF_Release_Signet(shifted);
    TGF_Release_Signet(lc);
}
