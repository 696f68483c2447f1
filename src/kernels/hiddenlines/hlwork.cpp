// The work structure of the hidden-lines core, the save, group and load
// steps around it, the combination's spine and both driver modes.
#include "hiddenlines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

HlWork g_work;

// Running counts of the current load: role 1 starts them again.
int g_loadSegments = 0, g_loadContours = 0;

// The truncated point count of a header value; -1 for one that is no count.
int headerCount(float v)
{
    if (!(v > -1.0f) || !(v < 1e9f))
        return -1;
    return int(v);
}

} // namespace

HlWork &hl_work()
{
    return g_work;
}

int hl_frame_from_header(const float *header, int *count, float *frame)
{
    *count = headerCount(header[7]);
    const float xmin = header[12], xmax = header[13];
    frame[0] = xmin;
    frame[1] = xmax;
    frame[2] = xmin - header[9];
    frame[3] = xmax + header[11];
    frame[4] = 0;
    frame[5] = 0;
    return 0;
}

int hl_counts_as_contour(const int16_t *types, int first, int last)
{
    // The start always counts; the rest by type, so that a contour of
    // temporary marks is not mistaken for a shape.
    int a = 1;
    for (int i = first + 1; i <= last && a <= 3; ++i)
        if (types[i - 1] >= 12 && types[i - 1] <= 15)
            ++a;
    return a > 3;
}

int hl_save_outline(int *status)
{
    HlWork &w = g_work;
    *status = 0;
    w.SNC = 0;
    std::memcpy(w.SAVTYPES, w.WTYPES, sizeof w.WTYPES);
    std::memcpy(w.SAVX, w.WX, sizeof w.WX);
    std::memcpy(w.SAVY, w.WY, sizeof w.WY);
    std::memcpy(w.SAVFRAME, w.WFRAME, sizeof w.WFRAME);
    w.SAVN = w.WN;
    if (w.WN <= 1)
        return 0;
    if (w.WN > kHlPoints) {
        *status = 1;
        return 0;
    }
    const int16_t *T = w.WTYPES + 1;
    int start = 1;
    auto record = [&](int first, int last) {
        if (!hl_counts_as_contour(T, first, last))
            return true;
        if (w.SNC >= kHlContours)
            return false;
        ++w.SNC;
        w.SCFIRST[w.SNC] = first;
        w.SCLAST[w.SNC] = last;
        return true;
    };
    for (int i = 2; i <= w.WN; ++i)
        if (T[i - 1] == 12) {
            if (!record(start, i - 1)) {
                *status = 1;
                return 0;
            }
            start = i;
        }
    if (!record(start, w.WN))
        *status = 1;
    return 0;
}

int hl_take_group(const int *g, int *status)
{
    HlWork &w = g_work;
    *status = 0;
    if (*g < 1 || *g > w.NGROUPS) {
        *status = 1;
        return 0;
    }
    const int from = *g == 1 ? 1 : w.GEND[*g - 1] + 1, to = w.GEND[*g];
    int n = 0;
    for (int p = from; p <= to; ++p) {
        const int k = w.GORDER[p];
        if (k < 1 || k > w.SNC) {
            *status = 1;
            return 0;
        }
        n += w.SCLAST[k] - w.SCFIRST[k] + 1;
    }
    if (n > kHlPoints) {
        *status = 1;
        return 0;
    }
    w.WN = 0;
    for (int p = from; p <= to; ++p) {
        const int k = w.GORDER[p];
        for (int i = w.SCFIRST[k]; i <= w.SCLAST[k]; ++i) {
            ++w.WN;
            w.WTYPES[w.WN] = w.SAVTYPES[i];
            w.WX[w.WN] = w.SAVX[i];
            w.WY[w.WN] = w.SAVY[i];
        }
    }
    std::memcpy(w.WFRAME, w.SAVFRAME, sizeof w.WFRAME);
    return 0;
}

int hl_load_operand(int *role, const int *n, const float *frame, int16_t *types, float *x,
                    float *y, float *tx, float *ty, float *tw, float *cdx, float *cdy, float *clen,
                    int *status)
{
    HlWork &w = g_work;
    *status = 0;
    if (*role < 1)
        *role = 1;
    if (*role > 2)
        *role = 2;
    const int r = *role;
    if (r == 1) {
        g_loadSegments = 0;
        g_loadContours = 0;
        w.NC[1] = w.NC[2] = 0;
    }
    w.OPLEFT[r] = frame[2];
    w.OPRIGHT[r] = frame[3];
    w.OPFR5[r] = frame[4];
    w.OPFR6[r] = frame[5];
    if (*n < 0 || *n > kHlPoints) {
        *status = 1;
        return 0;
    }
    const int closing = 1;
    int st = 0;
    hl_load_zr(n, types, x, y, tx, ty, tw, cdx, cdy, clen, &closing, &g_loadSegments,
               &g_loadContours, &st);
    if (st != 0) {
        *status = 1;
        return 0;
    }
    w.NC[r] = g_loadContours;
    if (r == 1)
        w.NC[2] = g_loadContours;
    return 0;
}

namespace {

// Adds d to the x of every segment start and arc centre of operand r.
void shiftOperand(int r, float d)
{
    HlWork &w = g_work;
    const int c0 = r == 1 ? 0 : w.NC[1], c1 = w.NC[r];
    if (c1 <= c0)
        return;
    for (int i = w.KEND[c0] + 1; i <= w.KEND[c1]; ++i) {
        w.SX[i] += d;
        if (w.STYP[i] != 0 && w.STYP[i] != 10)
            w.SCX[i] += d;
    }
}

// Steps 1 and 3 to 6 of a combination; placement comes between 1 and 3.
int combineSteps(int placement, float gap, float *advance, float *shift)
{
    HlWork &w = g_work;
    if (w.NC[1] < 0 || w.NC[1] > kHlContours || w.NC[2] < w.NC[1] || w.NC[2] > kHlContours)
        return 1;
    w.OPEMPTY = 0;
    if (w.NC[1] <= 0)
        w.OPEMPTY += 1;
    if (w.NC[2] <= w.NC[1])
        w.OPEMPTY += 2;
    float d = 0;
    if (advance) {
        d = placement == 1 ? w.OPRIGHT[1] - w.OPLEFT[2] - gap + *advance : -gap;
        *advance = *advance + w.OPRIGHT[2] - w.OPLEFT[2] - gap;
        if (w.BOOLMODE == 2) {
            if (!(w.OPEMPTY & 1))
                shiftOperand(1, -d);
        } else if (!(w.OPEMPTY & 2)) {
            shiftOperand(2, d);
        }
    }
    *shift = d;
    hl_boxes();
    if (w.OPEMPTY == 0)
        hl_areas();
    int st = 0;
    hl_nesting(&st);
    if (st != 0)
        return 1;
    hl_cut_pairs(&st);
    if (st != 0)
        return 1;
    hl_link_step(&st);
    return st != 0 ? 1 : 0;
}

// The written result, held aside until the whole combination succeeded.
std::vector<int16_t> g_outTypes;
std::vector<float> g_outX, g_outY;

// +1 when the loaded contour c turns counter-clockwise, by its segment
// starts (arcs' bulges do not change the sense of a real contour).
int contourTurn(int c)
{
    const HlWork &w = g_work;
    const int f = c == 1 ? 1 : w.KEND[c - 1] + 1, l = w.KEND[c];
    double a = 0;
    for (int i = f; i <= l; ++i) {
        const int j = i < l ? i + 1 : f;
        a += double(w.SX[i]) * w.SY[j] - double(w.SX[j]) * w.SY[i];
    }
    return a < 0 ? -1 : 1;
}

// Written contours turn as the operands' outer contours do, holes the other
// way: built contours follow the kept side and kept ones their own turn,
// which would mix the two and fill counters under the non-zero rule.
void orientContours(int n, int16_t *T, float *X, float *Y)
{
    HlWork &w = g_work;
    int outer = 0;
    for (int c = 1; c <= w.NC[2] && !outer; ++c)
        if (w.CNEST[c] == 0)
            outer = contourTurn(c);
    if (!outer)
        return;
    int k = 0;
    for (int a = 0; a < n;) {
        int b = a + 1;
        while (b < n && T[b] != 12)
            ++b;
        // Points a .. b - 1: the start, the points between, the closing one.
        ++k;
        if (k <= w.NOUT && b - a >= 3) {
            double area = 0;
            for (int i = a; i < b - 1; ++i)
                area += double(X[i]) * Y[i + 1] - double(X[i + 1]) * Y[i];
            const int want = w.RNEST[w.ROUT[k]] % 2 == 0 ? outer : -outer;
            if ((area < 0 ? -1 : 1) != want && area != 0) {
                std::reverse(T + a + 1, T + b - 1);
                std::reverse(X + a + 1, X + b - 1);
                std::reverse(Y + a + 1, Y + b - 1);
            }
        }
        a = b;
    }
}

// Steps 7 to 12: order, frame and writing; the caller's arrays and frame
// change only when every step succeeded.
// A contour that dropping its flat points left as a line out and back is
// no contour to a later load: Hidden Lines drops it from its result, so
// that a second run has nothing to drop.
void dropNonContours(int &n, int16_t *t, float *x, float *y)
{
    int w = 0;
    for (int f = 0; f < n;) {
        int l = f;
        while (l + 1 < n && t[l + 1] != 12)
            ++l;
        if (hl_counts_as_contour(t, f + 1, l + 1))
            for (int i = f; i <= l; ++i, ++w) {
                t[w] = t[i];
                x[w] = x[i];
                y[w] = y[i];
            }
        f = l + 1;
    }
    n = w;
}

int finishCombination(int post, int capacity, float d, int *count, float *frame, int16_t *types,
                      float *x, float *y)
{
    HlWork &w = g_work;
    if (capacity < 0)
        return 1;
    if (w.NOUT > 0) {
        if (post > 0) {
            hl_result_boxes();
            int st = 0;
            hl_output_order(&st);
            if (st != 0)
                return 1;
        } else {
            for (int k = 1; k <= w.NOUT; ++k) {
                w.ROUT[k] = k;
                w.RNEST[k] = 0;
            }
        }
    }
    float fr[6];
    for (int i = 0; i < 6; ++i)
        fr[i] = frame[i];
    const int r = w.BOOLMODE == 2 ? 2 : 1;
    fr[4] = w.OPFR5[r];
    fr[5] = w.OPFR6[r];
    if (w.BOOLMODE == 2) {
        fr[2] = w.OPLEFT[2];
        fr[3] = w.OPRIGHT[2];
    } else if (w.BOOLMODE == 3) {
        fr[2] = std::min(w.OPLEFT[2] + d, w.OPLEFT[1]);
        fr[3] = std::max(w.OPRIGHT[2] + d, w.OPRIGHT[1]);
    } else {
        fr[2] = w.OPLEFT[1];
        fr[3] = w.OPRIGHT[1];
    }
    if (w.NOUT <= 0) {
        fr[0] = fr[1] = 0;
        *count = 0;
        for (int i = 0; i < 6; ++i)
            frame[i] = fr[i];
        return 0;
    }
    // Room for the result beside the caller's arrays; a result never needs
    // more than a few points per segment and cut.
    const int room = std::min(capacity, 4 * (kHlSegments + kHlCuts));
    if (int(g_outTypes.size()) < room + 1) {
        g_outTypes.resize(size_t(room) + 1);
        g_outX.resize(size_t(room) + 1);
        g_outY.resize(size_t(room) + 1);
    }
    int n = 0, st = 0;
    hl_write_result(&room, &n, g_outTypes.data(), g_outX.data(), g_outY.data(), &st);
    if (st != 0 || n > capacity)
        return 1;
    if (post > 0)
        orientContours(n, g_outTypes.data() + 0, g_outX.data(), g_outY.data());
    if (post >= 1)
        hl_drop_flat(&n, g_outTypes.data(), g_outX.data(), g_outY.data());
    if (post >= 2) {
        float lo = 1e20f, hi = -1e20f;
        for (int k = 1; k <= w.NOUT; ++k) {
            lo = std::min(lo, w.RBXMIN[k]);
            hi = std::max(hi, w.RBXMAX[k]);
        }
        fr[0] = lo;
        fr[1] = hi;
    }
    std::memcpy(types, g_outTypes.data(), sizeof(int16_t) * size_t(n));
    std::memcpy(x, g_outX.data(), sizeof(float) * size_t(n));
    std::memcpy(y, g_outY.data(), sizeof(float) * size_t(n));
    *count = n;
    for (int i = 0; i < 6; ++i)
        frame[i] = fr[i];
    return 0;
}

} // namespace

int hl_combine(const int *placement, const int *post, const float *gap, const int *capacity,
               int *count, float *frame, int16_t *types, float *x, float *y, float *advance,
               int *status)
{
    float shift = 0;
    const float advance0 = *advance;
    *status = combineSteps(*placement, *gap, advance, &shift);
    if (*status == 0)
        *status = finishCombination(*post, *capacity, shift, count, frame, types, x, y);
    if (*status != 0)
        *advance = advance0;
    return 0;
}

int hl_merge(const int *post, const int *capacity, int *count, float *frame, int16_t *types,
             float *x, float *y, int *status)
{
    float shift = 0;
    *status = combineSteps(0, 0, nullptr, &shift);
    if (*status == 0)
        *status = finishCombination(*post, *capacity, 0, count, frame, types, x, y);
    return 0;
}

namespace {

// Loads the working outline as operand role.
int loadWorking(int role, float *s1, float *s2, float *s3)
{
    HlWork &w = g_work;
    int st = 0;
    hl_load_operand(&role, &w.WN, w.WFRAME + 1, w.WTYPES + 1, w.WX + 1, w.WY + 1, w.WAUX1 + 1,
                    w.WAUX2 + 1, w.WAUX3 + 1, s1, s2, s3, &st);
    return st;
}

int combineWorking()
{
    HlWork &w = g_work;
    const int placement = 0, post = 1, capacity = kHlPoints;
    const float gap = 0;
    float advance = 0;
    int count = 0, st = 0;
    hl_combine(&placement, &post, &gap, &capacity, &count, w.WFRAME + 1, w.WTYPES + 1, w.WX + 1,
               w.WY + 1, &advance, &st);
    if (st == 0)
        w.WN = count;
    return st;
}

// The caller's outline (the header's count of points) as working outline.
int takeCallerOutline(const int16_t *types, const float *x, const float *y, const float *header)
{
    HlWork &w = g_work;
    int n = 0;
    float frame[6];
    hl_frame_from_header(header, &n, frame);
    if (n < 0 || n > kHlPoints)
        return 1;
    std::memcpy(w.WTYPES + 1, types, sizeof(int16_t) * size_t(n));
    std::memcpy(w.WX + 1, x, sizeof(float) * size_t(n));
    std::memcpy(w.WY + 1, y, sizeof(float) * size_t(n));
    w.WN = n;
    std::memcpy(w.WFRAME + 1, frame, sizeof frame);
    return 0;
}

void giveCallerOutline(int16_t *types, float *x, float *y)
{
    HlWork &w = g_work;
    std::memcpy(types, w.WTYPES + 1, sizeof(int16_t) * size_t(w.WN));
    std::memcpy(x, w.WX + 1, sizeof(float) * size_t(w.WN));
    std::memcpy(y, w.WY + 1, sizeof(float) * size_t(w.WN));
}

// The merge groups put their results one after the other, so the working
// outline lists its contours in group order, which depends on the order in
// which the caller listed them. Each contour is moved back to the place of
// the saved contour it shares most (rounded) points with, so that a result
// run once more comes out as it went in; contours made of new points only
// keep their order behind the others.
int orderLikeSaved()
{
    HlWork &w = g_work;
    struct Key {
        long long at;
        int contour;
        bool operator<(const Key &o) const { return at < o.at || (at == o.at && contour < o.contour); }
    };
    auto key = [](float x, float y) {
        return (static_cast<long long>(std::lround(x)) << 32) ^ (std::lround(y) & 0xffffffffLL);
    };
    std::vector<Key> saved;
    for (int k = 1; k <= w.SNC; ++k)
        for (int i = w.SCFIRST[k]; i <= w.SCLAST[k]; ++i)
            saved.push_back({key(w.SAVX[i], w.SAVY[i]), k});
    std::sort(saved.begin(), saved.end());
    struct Range {
        int first, last, origin, order;
    };
    std::vector<Range> ranges;
    for (int i = 1; i <= w.WN; ++i)
        if (i == 1 || w.WTYPES[i] == 12)
            ranges.push_back({i, i, 0, int(ranges.size())});
        else
            ranges.back().last = i;
    std::vector<int> shared(size_t(w.SNC) + 1);
    for (Range &r : ranges) {
        std::fill(shared.begin(), shared.end(), 0);
        // The closing repeat counts once.
        for (int i = r.first; i < r.last || (i == r.last && r.last == r.first); ++i) {
            const long long at = key(w.WX[i], w.WY[i]);
            auto it = std::lower_bound(saved.begin(), saved.end(), Key{at, 0});
            int last = 0;
            for (; it != saved.end() && it->at == at; ++it)
                if (it->contour != last) {
                    ++shared[size_t(it->contour)];
                    last = it->contour;
                }
        }
        int best = 0;
        for (int k = 1; k <= w.SNC; ++k)
            if (shared[size_t(k)] > (best ? shared[size_t(best)] : 0))
                best = k;
        r.origin = best ? best : kHlContours + 1;
    }
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const Range &a, const Range &b) { return a.origin < b.origin; });
    std::vector<int16_t> t(size_t(w.WN) + 1);
    std::vector<float> x(size_t(w.WN) + 1), y(size_t(w.WN) + 1);
    int n = 0;
    for (const Range &r : ranges)
        for (int i = r.first; i <= r.last; ++i) {
            ++n;
            t[size_t(n)] = w.WTYPES[i];
            x[size_t(n)] = w.WX[i];
            y[size_t(n)] = w.WY[i];
        }
    std::copy(t.begin() + 1, t.begin() + 1 + n, w.WTYPES + 1);
    std::copy(x.begin() + 1, x.begin() + 1 + n, w.WX + 1);
    std::copy(y.begin() + 1, y.begin() + 1 + n, w.WY + 1);
    return 0;
}

// Which fold steps loaded their operand since the last combination: step 3
// combines only operands that steps 1 and 2 loaded, never stale tables.
int g_foldLoads = 0;

// The scratch arrays the driver is given hold a whole outline.
float g_chordx[kHlPoints + 1], g_chordy[kHlPoints + 1], g_chordl[kHlPoints + 1];

} // namespace

int hl_driver(const int *mode, const int *step, const int *boolmode, int16_t *types, float *x,
              float *y, float *s1, float *s2, float *s3, float *header, int *status)
{
    HlWork &w = g_work;
    *status = 0;
    w.BOOLMODE = *boolmode;
    w.PERIOD = 1;
    // The caller's scratch arrays hold its outline's points, which may be
    // fewer than a working outline needs; the module's own always suffice.
    (void)s1, (void)s2, (void)s3;
    float *c1 = g_chordx + 1, *c2 = g_chordy + 1, *c3 = g_chordl + 1;
    if (*mode == 1) {
        g_foldLoads = 0;
        if (takeCallerOutline(types, x, y, header) != 0) {
            *status = 1;
            return 0;
        }
        int st = 0;
        hl_save_outline(&st);
        if (st != 0) {
            *status = 1;
            return 0;
        }
        hl_plan_groups(&st);
        if (st != 0) {
            w.NGROUPS = 0;
            *status = 1;
            return 0;
        }
        if (w.NGROUPS > 1) {
            int g = 1;
            hl_take_group(&g, &st);
            for (g = 2; g <= w.NGROUPS && st == 0; ++g) {
                st = loadWorking(1, c1, c2, c3);
                if (st == 0)
                    hl_take_group(&g, &st);
                if (st == 0)
                    st = loadWorking(2, c1, c2, c3);
                if (st == 0)
                    st = combineWorking();
            }
            if (st != 0) {
                *status = st;
                return 0;
            }
            orderLikeSaved();
        }
        const int kept = w.BOOLMODE;
        w.BOOLMODE = 1;
        st = loadWorking(1, c1, c2, c3);
        if (st == 0) {
            const int saved = w.WN;
            w.WN = 0;
            st = loadWorking(2, c1, c2, c3);
            w.WN = saved;
        }
        if (st == 0)
            st = combineWorking();
        w.BOOLMODE = kept;
        if (st != 0) {
            *status = st;
            return 0;
        }
        dropNonContours(w.WN, w.WTYPES + 1, w.WX + 1, w.WY + 1);
        header[7] = float(w.WN);
        giveCallerOutline(types, x, y);
        return 0;
    }
    if (*mode == 2) {
        if (*step == 1 || *step == 2) {
            if (*step == 1)
                g_foldLoads = 0;
            if (takeCallerOutline(types, x, y, header) != 0 || loadWorking(*step, c1, c2, c3) != 0) {
                g_foldLoads = 0;
                *status = 1;
                return 0;
            }
            if (*step == 1 || g_foldLoads == 1)
                g_foldLoads |= *step;
            return 0;
        }
        if (*step == 3) {
            const bool loaded = g_foldLoads == 3;
            g_foldLoads = 0;
            if (!loaded || combineWorking() != 0) {
                *status = 1;
                return 0;
            }
            header[7] = float(w.WN);
            giveCallerOutline(types, x, y);
            return 0;
        }
    }
    *status = 1;
    return 0;
}
