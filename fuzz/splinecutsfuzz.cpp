#include "splinecutsfuzz.h"

#include "tgfbspline.h"
#include "tgfcrossings.h"
#include "tgfdumps.h"
#include "tgfsegmentfit.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Standard output to /dev/null for the listings, so that neither the fuzzer's log nor the replay
// test's is flooded.
struct MutedStdout {
    int saved = -1;
    MutedStdout()
    {
        std::fflush(stdout);
        saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            close(null);
        }
    }
    ~MutedStdout()
    {
        std::fflush(stdout);
        if (saved >= 0) {
            dup2(saved, 1);
            close(saved);
        }
    }
};

void splines(const uint8_t *data, size_t size)
{
    if (size < 3)
        return;
    // Orders up to 23, beyond the 20 the evaluation takes.
    const int32_t k = int32_t(data[0] % 24);
    const bool sorted = data[1] & 1;
    const int32_t n = int32_t(std::min<size_t>(48, size / 2));
    std::vector<double> t(size_t(n) + size_t(std::max(k, 0)));
    std::vector<double> c(static_cast<size_t>(n));
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = double(int8_t(data[(2 + i) % size])) / 8;
    for (size_t i = 0; i < c.size(); ++i)
        c[i] = double(int8_t(data[(3 + 5 * i) % size]));
    if (sorted)
        std::sort(t.begin(), t.end());
    const std::vector<float> tf(t.begin(), t.end()), cf(c.begin(), c.end());
    const double lo = t.empty() ? 0 : t.front() - 1, hi = t.empty() ? 1 : t.back() + 1;
    for (int i = 0; i <= 12; ++i) {
        const double x = lo + (hi - lo) * i / 12;
        for (int32_t j = -1; j <= k; ++j) {
            (void)TGF_BSpline_Eval_D(t.data(), c.data(), n, k, x, j);
            (void)TGF_Drawing_BSpline_Eval(tf.data(), cf.data(), n, k, float(x), j);
        }
        int32_t left = 0, flag = 0;
        TGF_Interv_D(t.data(), int32_t(t.size()) - 1, x, &left, &flag);
        TGF_Find_Interval(tf.data(), int32_t(tf.size()), float(x), &left, &flag);
        // The basis needs the knots of its interval: left from k - 1 to n - 1.
        if (k >= 1 && k <= TGF_BSPLINE_MAX_ORDER && n >= k) {
            double b[TGF_BSPLINE_MAX_ORDER];
            TGF_BSpline_Basis_D(t.data(), k, x, k - 1 + (i % (n - k + 1)), b);
        }
    }
    double *breaks = nullptr, *coef = nullptr;
    int32_t l = 0;
    TGF_BSpline_To_PP_D(t.data(), c.data(), n, k, &breaks, &coef, &l, nullptr);
    for (int i = 0; i <= 12; ++i)
        for (int32_t j = 0; j < k; ++j)
            (void)TGF_PP_Eval_D(breaks, coef, l, k, lo + (hi - lo) * i / 12, j);
    if (breaks)
        VM_Delete(int32_t(sizeof(double)) * (l + 1), &breaks, nullptr);
    if (coef)
        VM_Delete(int32_t(sizeof(double)) * k * l, &coef, nullptr);
    float *fb = nullptr, *fx = nullptr, *fy = nullptr;
    TGF_BSpline_To_PP_XY(tf.data(), cf.data(), cf.data(), n, k, &fb, &fx, &fy, &l, nullptr);
    if (fx)
        VM_Delete(int32_t(sizeof(float)) * k * l, &fx, nullptr);
    if (fy)
        VM_Delete(int32_t(sizeof(float)) * k * l, &fy, nullptr);
    if (fb)
        VM_Delete(int32_t(sizeof(float)) * (l + 1), &fb, nullptr);
}

std::vector<TGF_Segment *> segmentsOf(TGF_Contour *c)
{
    std::vector<TGF_Segment *> out;
    if (c->kind != TGF_KIND_SEGMENTS)
        return out;
    TGF_Segment *head = static_cast<TGF_Segment *>(c->data);
    for (TGF_Segment *s = head; s && out.size() < 400;) {
        out.push_back(s);
        s = s->next;
        if (s == head)
            break;
    }
    return out;
}

void cuts(const TGF_Signet *s)
{
    TGF_Signet *segs = TGF_Signet_Points_To_Segments(s);
    if (!segs)
        return;
    std::vector<TGF_Contour *> contours;
    TGF_For_Each_Contour(segs->contours, [&](TGF_Contour *c) { contours.push_back(c); });
    for (TGF_Contour *c : contours)
        TGF_Contour_Separate_Collinear(c);
    size_t pairs = 0;
    for (size_t a = 0; a < contours.size(); ++a)
        for (size_t b = a; b < contours.size(); ++b) {
            if (!TGF_Contour_Boxes_Meet(contours[a]->box, contours[b]->box))
                continue;
            const std::vector<TGF_Segment *> sa = segmentsOf(contours[a]), sb = segmentsOf(contours[b]);
            for (size_t i = 0; i < sa.size(); ++i)
                for (size_t j = a == b ? i + 1 : 0; j < sb.size() && pairs < 200000; ++j, ++pairs) {
                    if (TGF_Segment_Box_Meets(sa[i]->box, contours[b]->box))
                        TGF_Segment_Cuts(sa[i], sb[j]);
                    double x, y;
                    TGF_Tangents_Meet(sa[i], sb[j], &x, &y);
                    TGF_Points_Coincide(sa[i]->ex, sa[i]->ey, sb[j]->sx, sb[j]->sy);
                }
            TGF_Free_Vertices();
        }
    {
        MutedStdout muted;
        TGF_Drawing_Dump_Signet(segs, 1);
        TGF_Drawing_Dump_Signet(segs, 0);
    }
    TGF_Release_Signet(segs);
}

} // namespace

void fuzzSplinesAndCuts(const TGF_Signet *s, const uint8_t *data, size_t size)
{
    splines(data, size);
    {
        MutedStdout muted;
        TGF_Drawing_Dump_Signet(s, 1);
        TGF_Drawing_Dump_Signet(s, 0);
        for (const TGF_Contour *c = s ? s->contours : nullptr; c; c = c->next)
            for (int32_t w : {-5, 18, 100})
                TGF_Dump_Branch(c, false, w, w & 1);
    }
    cuts(s);
}
