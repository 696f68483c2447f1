// Feeds any bytes to the contour geometry as point contours: zero-length chords, coincident and
// collinear runs, huge and non-finite coordinates, one or two points and contours of kinds that
// hold no points must give empty or straight results, never a crash, a division by zero or a
// read past an array.
//
// Layout: a first byte of flags, then points of five bytes (a type byte, x and y as 16-bit
// integers in quarter units; 32767 stands for 1e30, 32766 for infinity, -32768 for NaN). A type
// byte of 255 ends a contour; its next byte says whether the contour is closed, a child of the
// one before, and of which kind it is.
#include "contoursfuzz.h"
#include "splinecutsfuzz.h"
#include "contourtreesfuzz.h"
#include "contourcleanfuzz.h"
#include "combinefuzz.h"

#include "tgfboxes.h"
#include "tgfcorners.h"
#include "tgflcxfit.h"
#include "tgforientation.h"
#include "tgfsegmentfit.h"
#include "tgftangents.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

float coordinate(const uint8_t *p)
{
    const int16_t v = int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8);
    if (v == 32767)
        return 1e30f;
    if (v == 32766)
        return std::numeric_limits<float>::infinity();
    if (v == -32768)
        return std::numeric_limits<float>::quiet_NaN();
    return float(v) / 4;
}

TGF_Contour *makeContour(const std::vector<TGF_Point> &pts, uint8_t how)
{
    TGF_Contour *c = nullptr;
    const int32_t pick = (how >> 2) % 8, kind = pick < 3 ? TGF_KIND_POINTS : pick - 2;
    TGF_Create_Contour(c, kind, nullptr);
    if (!c)
        return nullptr;
    c->closed = how & 1;
    if (kind == TGF_KIND_POINTS) {
        TGF_Contour_Alloc_Points(nullptr, c, int32_t(pts.size()));
        if (auto *p = static_cast<TGF_Point *>(c->data))
            for (size_t i = 0; i < pts.size(); ++i)
                p[i] = pts[i];
        else
            c->N = 0;
    } else if (kind == TGF_KIND_LC) {
        TGF_Element *first = nullptr;
        for (const TGF_Point &p : pts)
            TGF_Add_Element(first, p.type & 1, p.x, p.y, p.x - p.y, nullptr);
        c->data = first;
        c->N = int32_t(pts.size());
    } else {
        // No data at all, but a count that a reader of points would trust.
        c->N = int32_t(pts.size()) * 1000 + 7;
    }
    return c;
}

void exercise(TGF_Contour *c)
{
    if (c->kind == TGF_KIND_POINTS && c->data && c->N > 0) {
        const TGF_Point *p = static_cast<const TGF_Point *>(c->data);
        std::vector<double> tx(size_t(c->N) + 1), ty(size_t(c->N) + 1);
        TGF_Curve_Tangents(p, 1, c->N, c->N, tx.data(), ty.data());
        TGF_Tangents_Periodic(p, c->N, tx.data(), ty.data());
        TGF_Element *w = TGF_Fit_LCx_Window(nullptr, p, c->N, 1 + c->N / 3, c->N - 1);
        TGF_Delete_Element_List(w, nullptr);
    }
    if (c->kind == TGF_KIND_LC) {
        const TGF_Element *first = static_cast<const TGF_Element *>(c->data);
        bool found;
        float cx, cy;
        for (const TGF_Element *e = first; e; e = e->next) {
            TGF_Corner_Angle(first, e, &found, &cx, &cy, 0.01f);
            TGF_Turn_Angle(first, e);
        }
    }
}

} // namespace

int fuzzContours(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    TGF_Signet *s = nullptr;
    TGF_Create_Signet(s, "fuzz");
    if (!s)
        return 0;
    std::vector<TGF_Point> pts;
    TGF_Contour *last = nullptr, **tail = &s->contours;
    int made = 0;
    auto finish = [&](uint8_t how) {
        TGF_Contour *c = makeContour(pts, how);
        pts.clear();
        if (!c)
            return;
        ++made;
        exercise(c);
        if (last && (how & 2)) {
            // A child of the contour before, in front of its other children.
            c->next = last->children;
            last->children = c;
        } else {
            *tail = c;
            tail = &c->next;
            last = c;
        }
    };
    size_t i = 1;
    while (i < size) {
        if (data[i] == 255) {
            finish(i + 1 < size ? data[i + 1] : 0);
            i += 2;
            continue;
        }
        if (i + 5 > size)
            break;
        pts.push_back({int32_t(data[i] % 5), coordinate(data + i + 1), coordinate(data + i + 3)});
        i += 5;
    }
    if (!pts.empty())
        finish(data[0]);

    const int32_t outer = data[0] & 16 ? TGF_CW_ORIENTED : TGF_CCW_ORIENTED;
    TGF_Signet *lc = TGF_Signet_To_LCx(s);
    if (lc) {
        TGF_Signet_Update_Orientation(lc);
        TGF_Signet_Set_Orientation(lc, outer, 3 - outer);
        TGF_For_Each_Contour(lc->contours, [&](TGF_Contour *c) {
            exercise(c);
            TGF_Is_Outer_Contour(lc, c);
        });
        TGF_Release_Signet(lc);
    }
    fuzzContourTrees(s, data[0]);
    fuzzCombineAndOffset(s, data[0]);
    TGF_Signet *segs = TGF_Signet_Points_To_Segments(s);
    if (segs) {
        TGF_Signet_Set_Orientation(segs, outer, outer);
        TGF_Signet_Set_Orientation(segs, 3 - outer, outer);
        TGF_Release_Signet(segs);
    }
    fuzzSplinesAndCuts(s, data, size);
    fuzzContourCleanup(s, data[0]);
    TGF_Release_Signet(s);
    return made;
}

#ifdef KYV_CONTOURS_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzContours(data, size);
    return 0;
}
#endif
