#include "contouringdrivers.h"

#include "cnpassbe.h"
#include "cnprepare.h"
#include "cntobe.h"
#include "contouring.h"
#include "pointarrays.h"
#include "rwbbetozr.h"
#include "rwbcontours.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

constexpr int kWork = 30000;
constexpr int kMaxContours = 300;
// Entries of the start and crossing lists.
constexpr int kList = 1000;
// Room for as many contours as the lists hold: 300 taken in, and the offset
// copies of every slot.
constexpr int kTable = 6 * kList + 2;

struct Arrays {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    explicit Arrays(size_t n) : t(n + 1), x(n + 1), y(n + 1) {}
};

// Every contour turns as its nesting asks: outer ones -1, holes +1.
void orient(int16_t *table, int16_t *types, float *x, float *y)
{
    for (int c = 1;; ++c) {
        int sense, nesting, f, l, st;
        zr4poi(table, &c, &sense, &nesting, &f, &l, &st);
        if (st != 0)
            break;
        if (sense == 0)
            continue;
        const int want = nesting % 2 == 0 ? -1 : 1;
        if (sense != want) {
            reversecontour(&f, &l, types, x, y);
            // The sense word is the third of the contour's six.
            table[2 + 6 * (c - 1) + 2] = int16_t(want);
        }
    }
}

} // namespace

int cn_kernel_be(float *header, int16_t *table, const int *tablecap, int16_t *types, float *x,
                 float *y, const int *capacity, const int *unit, const float *fx, const float *fy,
                 const float *slots, const int *corner, const int *nomerge, const int *keeporiginal,
                 const int *nobaseline, int *status)
{
    *status = 0;
    int n = int(std::lround(header[7]));
    if (n < 0 || n > *capacity || n > kWork) {
        *status = n > kWork ? 17 : 1;
        return 0;
    }
    const float s = 15000.0f / float(*unit == 0 ? 15000 : *unit);
    // The corner choice goes to the offset as it is: "cut sharp corners"
    // cuts, "round corners" rounds.
    CnCommon &cc = cn_common();
    cc = CnCommon{};
    cc.corner = *corner;
    cc.merge = 1;
    cc.fx = *fx;
    cc.fy = *fy;
    struct Pass {
        float sign, ox, oy;
    };
    std::vector<Pass> passes;
    for (int k = 0; k < 6; ++k) {
        const float px = slots[k], py = slots[6 + k];
        const float sign = px == 0 && py == 0 ? 0.0f : (px > 0 ? 1.0f : -1.0f);
        cc.passes[3 * k] = sign;
        cc.passes[3 * k + 1] = std::fabs(px) * s;
        cc.passes[3 * k + 2] = std::fabs(py) * s;
        if (sign != 0)
            passes.push_back({sign, std::fabs(px) * s, std::fabs(py) * s});
    }
    int nc = 0, np = 0;
    contourcount(table, &nc, &np);
    if (nc > kMaxContours) {
        *status = 1;
        return 0;
    }
    if (n <= 1) {
        header[7] = 0;
        if (*tablecap >= 2) {
            table[0] = 0;
            table[1] = 2;
        }
        return 0;
    }
    if (passes.empty()) {
        *status = 11;
        return 0;
    }
    try {
        Arrays be(kWork), saved(static_cast<size_t>(n)), zr(kWork), second(kWork), out(kWork);
        std::vector<float> w[6];
        for (auto &v : w)
            v.assign(kWork + 1, 0);
        std::vector<int16_t> btable(kTable), ztable(kTable);
        const int tcap = kTable, zcap = kWork;
        std::copy(types, types + n, saved.t.begin());
        std::copy(x, x + n, saved.x.begin());
        std::copy(y, y + n, saved.y.begin());
        for (int i = 0; i < n; ++i) {
            be.t[size_t(i)] = types[i];
            be.x[size_t(i)] = x[i] * s;
            be.y[size_t(i)] = y[i] * s;
        }
        int st = 0;
        cn_drop_collinear(&n, be.t.data(), be.x.data(), be.y.data());
        fkhzr_(be.t.data(), be.x.data(), be.y.data(), &n, btable.data(), &tcap, &st);
        if (st != 0) {
            *status = st;
            return 0;
        }
        cn_rotate_start(btable.data(), be.t.data(), be.x.data(), be.y.data());
        int zn = 0;
        const float one = 1;
        betozrkernel(btable.data(), &one, be.t.data(), be.x.data(), be.y.data(), zr.t.data(),
                     zr.x.data(), zr.y.data(), &zcap, &zn, &st);
        if (st == 17 || st == 19) {
            *status = st;
            return 0;
        }
        // The nodes are marked where the input has them, before the
        // factors move the points off the input's positions.
        cn_mark_controls(&zn, zr.t.data(), zr.x.data(), zr.y.data(), &n, be.t.data(), be.x.data(),
                         be.y.data());
        for (int i = 0; i < zn; ++i) {
            zr.x[size_t(i)] *= *fx;
            zr.y[size_t(i)] *= *fy;
        }
        cn_table_nesting(zr.t.data(), zr.x.data(), zr.y.data(), &zn, ztable.data(), &tcap, &st);
        if (st != 0) {
            *status = st;
            return 0;
        }
        std::vector<int> starts(kList), nesting(kList);
        const int lcap = kList;
        int ncont = 0, hmax = 0;
        cn_group_contours(&zcap, &zn, zr.x.data(), zr.y.data(), zr.t.data(), &zcap,
                          second.x.data(), second.y.data(), second.t.data(), &lcap, &ncont,
                          starts.data(), &hmax, nesting.data(), ztable.data(), &st);
        if (st != 0) {
            *status = st;
            return 0;
        }
        cn_nodes_reset();
        const bool several = passes.size() > 1;
        int total = several ? zn : 0;
        for (const Pass &pass : passes) {
            cc.offx = pass.ox;
            cc.offy = pass.oy;
            cc.sign = pass.sign;
            const int at = several ? total : 0;
            if (several) {
                if (total + zn > kWork) {
                    *status = 17;
                    return 0;
                }
                std::copy(zr.t.begin(), zr.t.begin() + zn, zr.t.begin() + at);
                std::copy(zr.x.begin(), zr.x.begin() + zn, zr.x.begin() + at);
                std::copy(zr.y.begin(), zr.y.begin() + zn, zr.y.begin() + at);
            }
            int m = zn;
            cn_table_nesting(zr.t.data() + at, zr.x.data() + at, zr.y.data() + at, &m,
                             ztable.data(), &tcap, &st);
            if (st != 0) {
                *status = st;
                return 0;
            }
            float hdr[100] = {};
            hdr[7] = float(zn);
            const int room = kWork - at;
            cn_offset_all_be(zr.t.data() + at, zr.x.data() + at, zr.y.data() + at, &room,
                             w[0].data(), w[1].data(), w[2].data(), w[3].data(), w[4].data(),
                             w[5].data(), ztable.data(), &tcap, hdr, nomerge, &st);
            if (st != 0) {
                *status = st;
                return 0;
            }
            total = at + int(hdr[7]);
        }
        if (several) {
            std::copy(zr.t.begin() + zn, zr.t.begin() + total, zr.t.begin());
            std::copy(zr.x.begin() + zn, zr.x.begin() + total, zr.x.begin());
            std::copy(zr.y.begin() + zn, zr.y.begin() + total, zr.y.begin());
            total -= zn;
        }
        float shift = 0;
        if (*nobaseline == 0) {
            shift = -200000;
            for (const Pass &pass : passes)
                shift = std::max(shift, pass.sign * pass.oy);
            if (shift < 0 && *keeporiginal)
                shift = 0;
            for (int i = 0; i < total; ++i)
                zr.y[size_t(i)] += shift;
            CnNodes &nodes = cn_nodes();
            for (int i = 0; i < nodes.n; ++i)
                nodes.y[i] += shift;
        }
        cn_table_nesting(zr.t.data(), zr.x.data(), zr.y.data(), &total, ztable.data(), &tcap, &st);
        if (st != 0) {
            *status = st;
            return 0;
        }
        std::vector<int> lasts;
        for (int c = 1;; ++c) {
            int sense, nest, f, l, s2;
            zr4poi(ztable.data(), &c, &sense, &nest, &f, &l, &s2);
            if (s2 != 0)
                break;
            cn_restart(&f, &l, zr.t.data(), zr.x.data(), zr.y.data());
            lasts.push_back(l - 2);
        }
        orient(ztable.data(), zr.t.data(), zr.x.data(), zr.y.data());
        cn_remark_nodes(&total, zr.t.data(), zr.x.data(), zr.y.data());
        std::vector<int> tags(kWork + 1);
        int bn = 0, ncs = int(lasts.size());
        const float tol = 25;
        st = cn_to_be(zr.t.data(), zr.x.data(), zr.y.data(), &total, &ncs, lasts.data(),
                      w[0].data(), w[1].data(), w[2].data(), w[3].data(), w[4].data(), w[5].data(),
                      &one, &tol, out.t.data(), out.x.data(), out.y.data(), tags.data(), &bn,
                      &zcap);
        if (st != 0) {
            *status = st;
            return 0;
        }
        if (*keeporiginal) {
            const int kept = int(std::lround(header[7]));
            if (bn + kept > kWork) {
                *status = 17;
                return 0;
            }
            for (int i = 0; i < kept; ++i, ++bn) {
                out.t[size_t(bn)] = saved.t[size_t(i)];
                out.x[size_t(bn)] = saved.x[size_t(i)] * s * *fx;
                out.y[size_t(bn)] = saved.y[size_t(i)] * s * *fy + shift;
            }
        }
        if (bn > *capacity) {
            *status = 17;
            return 0;
        }
        std::vector<int16_t> otable(size_t(std::max(*tablecap, 2)));
        const int otcap = *tablecap;
        fkhzr_(out.t.data(), out.x.data(), out.y.data(), &bn, otable.data(), &otcap, &st);
        if (st != 0) {
            *status = st;
            return 0;
        }
        orient(otable.data(), out.t.data(), out.x.data(), out.y.data());
        for (int i = 0; i < bn; ++i) {
            types[i] = out.t[size_t(i)];
            x[i] = std::round(out.x[size_t(i)] / s);
            y[i] = std::round(out.y[size_t(i)] / s);
        }
        std::copy(otable.begin(), otable.begin() + otcap, table);
        header[7] = float(bn);
    } catch (const std::bad_alloc &) {
        *status = 1;
    }
    return 0;
}
