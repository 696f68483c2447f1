#include "contouringdrivers.h"

#include "cnpassbe.h"
#include "cnprepare.h"
#include "cntobe.h"
#include "contouring.h"
#include "pointarrays.h"
#include "rwbbetozr.h"
#include "rwbcharacter.h"
#include "rwbcontourorder.h"
#include "rwbcontours.h"
#include "rwbheader.h"
#include "rwbkernels.h"
#include "rwbtangentmark.h"
#include "stemservices.h"
#include "kernelservices_k22b.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int kWork = 30000;
constexpr int kMaxContours = 300;
// Entries of the start and crossing lists.
const int kList = 1000;
// Room for as many contours as the lists hold: 300 taken in, and the offset
// copies of every slot.
constexpr int kTable = 6 * kList + 2;

// Point storage left unset: the kernels read only the points they or the
// caller have written (every glyph of two whole fonts contours to the same
// floats with this storage filled with other byte patterns), and zeroing
// some two and a half megabytes per glyph cost a tenth of the time.
template <typename T> class Scratch {
public:
    explicit Scratch(size_t n) : p_(new T[n]) {}
    T *data() { return p_.get(); }
    T *begin() { return p_.get(); }
    T &operator[](size_t i) { return p_[i]; }

private:
    std::unique_ptr<T[]> p_;
};

struct Arrays {
    Scratch<int16_t> t;
    Scratch<float> x, y;
    explicit Arrays(size_t n) : t(n + 1), x(n + 1), y(n + 1) {}
};

// A call's work room, one kept per thread and lent to one call at a time.
// Made afresh for every glyph, the rooms' megabytes went back to the
// kernel whenever their free made the top of the heap large enough to
// trim, and the next glyph faulted every page in again: that doubled the
// time of a whole font in some heap layouts. A call made while the
// thread's room is lent gets one of its own.
template <typename R> class Lent {
public:
    Lent()
    {
        thread_local Slot slot;
        if (!slot.busy) {
            if (!slot.room)
                slot.room = std::make_unique<R>();
            slot.busy = true;
            slot_ = &slot;
            room_ = slot.room.get();
        } else {
            own_ = std::make_unique<R>();
            room_ = own_.get();
        }
    }
    ~Lent()
    {
        if (slot_)
            slot_->busy = false;
    }
    Lent(const Lent &) = delete;
    Lent &operator=(const Lent &) = delete;
    R *operator->() { return room_; }

private:
    struct Slot {
        std::unique_ptr<R> room;
        bool busy = false;
    };
    Slot *slot_ = nullptr;
    std::unique_ptr<R> own_;
    R *room_ = nullptr;
};

// The offset's six work arrays, zeroed for a use.
struct WorkArrays {
    std::vector<float> w[6];
    WorkArrays()
    {
        for (auto &v : w)
            v.resize(kWork + 1);
    }
    void clear()
    {
        for (auto &v : w)
            std::fill(v.begin(), v.end(), 0.0f);
    }
    void clearThird() { std::fill(w[2].begin(), w[2].end(), 0.0f); }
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
        // As on ZR outlines: only a negative horizontal distance works
        // inward, so one parameter gives one result in every format.
        const float sign = px == 0 && py == 0 ? 0.0f : (px < 0 ? -1.0f : 1.0f);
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
        // Nothing to offset; a single point the user asked to keep stays.
        if (n == 1 && *keeporiginal) {
            x[0] *= *fx;
            y[0] *= *fy;
            return 0;
        }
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
        struct Room {
            Arrays be{kWork}, saved{kWork}, zr{kWork}, second{kWork}, out{kWork};
            WorkArrays w;
            Scratch<int> tags{kWork + 1};
            // The lists of a call, filled as fresh ones were.
            std::vector<int16_t> btable, ztable, otable, nestedT, matrix;
            std::vector<float> nestedX, nestedY;
            std::vector<int> starts, nesting, list, depth, order, lasts;
        };
        Lent<Room> room;
        Arrays &be = room->be, &saved = room->saved, &zr = room->zr, &second = room->second,
               &out = room->out;
        // Of the offset's work arrays only the third is read where it was
        // not written: a corner ending a run of tangents leaves the run's
        // arriving tangent in the two entries before it, and the loop
        // removal reads those entries at corners where no run left one
        // (results change when they hold other than zero). The other five
        // are written before they are read (every glyph of two whole fonts
        // contours to the same floats, and memory checking finds no read of
        // them before a write), so only the third is zeroed: zeroing all six
        // cost some 700 kB of stores per glyph, more than the cache holds.
        room->w.clearThird();
        std::vector<float> *w = room->w.w;
        std::vector<int16_t> &btable = room->btable, &ztable = room->ztable;
        btable.assign(kTable, 0);
        ztable.assign(kTable, 0);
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
        fkhrefine(be.t.data(), be.x.data(), be.y.data(), &n, btable.data(), &tcap, &st);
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
        // The points the table is made of: when the grouping leaves them as
        // they are, a single pass's table of them is this one.
        std::vector<int16_t> &nestedT = room->nestedT;
        std::vector<float> &nestedX = room->nestedX, &nestedY = room->nestedY;
        nestedT.assign(zr.t.data(), zr.t.data() + zn);
        nestedX.assign(zr.x.data(), zr.x.data() + zn);
        nestedY.assign(zr.y.data(), zr.y.data() + zn);
        cn_table_nesting(zr.t.data(), zr.x.data(), zr.y.data(), &zn, ztable.data(), &tcap, &st);
        if (st != 0) {
            *status = st;
            return 0;
        }
        std::vector<int> &starts = room->starts, &nesting = room->nesting;
        starts.assign(kList, 0);
        nesting.assign(kList, 0);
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
            // The table is a function of the points alone, and nothing has
            // written it since it was made of these very points.
            const bool same = !several && zn > 0
                              && std::memcmp(nestedT.data(), zr.t.data(), sizeof(int16_t) * size_t(zn)) == 0
                              && std::memcmp(nestedX.data(), zr.x.data(), sizeof(float) * size_t(zn)) == 0
                              && std::memcmp(nestedY.data(), zr.y.data(), sizeof(float) * size_t(zn)) == 0;
            if (!same)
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
        // Each outer result contour followed by the ones it encloses.
        if (total > 0) {
            std::vector<int> &list = room->list;
            list.assign(kList, 0);
            int found = 0;
            startlist(zr.t.data(), &total, &kList, &found, list.data(), &st);
            if (st == 1) {
                *status = 1;
                return 0;
            }
            if (st == 0 && found > 1) {
                const int cells = found * found;
                std::vector<int16_t> &matrix = room->matrix;
                std::vector<int> &depth = room->depth, &order = room->order;
                matrix.assign(static_cast<size_t>(cells), 0);
                depth.assign(static_cast<size_t>(found), 0);
                order.assign(static_cast<size_t>(found), 0);
                stemtopoints(zr.x.data(), zr.y.data(), list.data(), &found, &total, &cells,
                             matrix.data(), depth.data(), order.data(), &st);
                if (st == 0)
                    stemtable(zr.t.data(), zr.x.data(), zr.y.data(), list.data(), &found, &total,
                              order.data(), second.t.data(), second.x.data(), second.y.data());
            }
            st = 0;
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
        std::vector<int> &lasts = room->lasts;
        lasts.clear();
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
        Scratch<int> &tags = room->tags;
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
        // The result in the caller's whole units; a point that lands on
        // its neighbour there goes, with the cubic types kept whole.
        const int cubics = 1;
        cn_whole_units(&bn, out.t.data(), out.x.data(), out.y.data(), &s, &cubics);
        if (*keeporiginal) {
            const int kept = int(std::lround(header[7]));
            if (bn + kept > kWork) {
                *status = 17;
                return 0;
            }
            // The original is rounded alone: what the user keeps keeps its
            // points.
            for (int i = 0; i < kept; ++i, ++bn) {
                out.t[size_t(bn)] = saved.t[size_t(i)];
                out.x[size_t(bn)] = std::round(saved.x[size_t(i)] * *fx);
                out.y[size_t(bn)] = std::round(saved.y[size_t(i)] * *fy + shift / s);
            }
        }
        if (bn > *capacity) {
            *status = 17;
            return 0;
        }
        std::vector<int16_t> &otable = room->otable;
        otable.assign(size_t(std::max(*tablecap, 2)), 0);
        const int otcap = *tablecap;
        fkhrefine(out.t.data(), out.x.data(), out.y.data(), &bn, otable.data(), &otcap, &st);
        if (st != 0) {
            *status = st;
            return 0;
        }
        orient(otable.data(), out.t.data(), out.x.data(), out.y.data());
        std::copy(out.t.begin(), out.t.begin() + bn, types);
        std::copy(out.x.begin(), out.x.begin() + bn, x);
        std::copy(out.y.begin(), out.y.begin() + bn, y);
        std::copy(otable.begin(), otable.begin() + otcap, table);
        header[7] = float(bn);
    } catch (const std::bad_alloc &) {
        *status = 1;
    }
    return 0;
}

int cn_param_flags(const CN_PARAM *p)
{
    return (p->keep_original ? 1 : 0) | (p->corners_cut ? 2 : 0) | (p->corners_round ? 4 : 0) |
           (p->remove_overlaps ? 8 : 0) | (p->keep_baseline ? 16 : 0);
}

void cn_param_set_flags(CN_PARAM *p, int flags)
{
    p->keep_original = (flags & 1) ? 1 : 0;
    p->corners_cut = (flags & 2) ? 1 : 0;
    p->corners_round = (flags & 4) ? 1 : 0;
    p->remove_overlaps = (flags & 8) ? 1 : 0;
    p->keep_baseline = (flags & 16) ? 1 : 0;
}

int cn_scale_body(const float *factor, const int *count, float *x, float *y, float *header)
{
    for (int i = 0; i < *count; ++i) {
        x[i] *= *factor;
        y[i] *= *factor;
    }
    if (header)
        for (int k = 8; k <= 15; ++k)
            header[k] *= *factor;
    return 0;
}

int cn_kernel_zr(const int16_t *itypes, const float *ix, const float *iy, int16_t *otypes, float *ox,
                 float *oy, float *w1, float *w2, float *w3, float *w4, float *w5, float *w6,
                 const int *capacity, float *header, const int16_t *itable, int16_t *otable,
                 const int *otablecap, const float *slots, const int *keeporiginal,
                 const int *corner, const int *nomerge, int *status, const int *flags)
{
    *status = 0;
    const int cap = *capacity;
    const float fx = slots[12], fy = slots[13];
    CnCommon &cc = cn_common();
    cc = CnCommon{};
    cc.corner = *corner;
    cc.merge = 1;
    int nc = 0, np = 0;
    contourcount(itable, &nc, &np);
    int m = 0;
    // Appends contour c (1-based) scaled by the factors; the status of the
    // table lookup, or 1 when the output is full.
    auto append = [&](int c, int &first, int &last) {
        int sense, nesting, f, l, st = 0;
        zr4poi(itable, &c, &sense, &nesting, &f, &l, &st);
        if (st != 0)
            return st;
        const int k = l - f + 1;
        if (k <= 0 || m + k > cap)
            return 1;
        for (int i = 0; i < k; ++i) {
            otypes[m + i] = itypes[f - 1 + i];
            ox[m + i] = ix[f - 1 + i] * fx;
            oy[m + i] = iy[f - 1 + i] * fy;
        }
        first = m + 1;
        last = m + k;
        m += k;
        return 0;
    };
    std::vector<int16_t> btable(size_t(std::max(*otablecap, 2)));
    const int btcap = int(btable.size());
    for (int slot = 0; slot < 6; ++slot) {
        const float px = slots[slot], py = slots[6 + slot];
        if (px == 0 && py == 0)
            continue;
        cc.offx = std::fabs(px);
        cc.offy = std::fabs(py);
        cc.sign = px < 0 ? -1.0f : 1.0f;
        const int at = m;
        for (int c = 1; c <= nc; ++c) {
            if (flags[c - 1] == 0)
                continue;
            int first = 0, last = 0;
            const int st = append(c, first, last);
            if (st != 0) {
                *status = st;
                return 0;
            }
            // An open contour is closed by running it back.
            int end = m;
            cn_copy_contours(&first, &last, &end, otypes, ox, oy, &cap, status);
            if (*status != 0)
                return 0;
            m = end;
        }
        int block = m - at, st = 0;
        if (block == 0)
            continue;
        fkhzr_(otypes + at, ox + at, oy + at, &block, btable.data(), &btcap, &st);
        float hdr[100] = {};
        hdr[7] = float(block);
        const int room = cap - at;
        // A block the offset refuses stays as copied; the status is not
        // acted on.
        cn_offset_all(otypes + at, ox + at, oy + at, &room, w1, w2, w3, w4, w5, w6, btable.data(),
                      &btcap, hdr, nomerge, &st);
        m = at + std::clamp(int(std::lround(hdr[7])), 0, room);
        *status = st;
    }
    for (int c = 1; c <= nc; ++c) {
        if (flags[c - 1] != 0 && !*keeporiginal)
            continue;
        int first = 0, last = 0;
        const int st = append(c, first, last);
        if (st != 0) {
            *status = st;
            return 0;
        }
    }
    int st = 0;
    cn_table_nesting(otypes, ox, oy, &m, otable, otablecap, &st);
    if (st == 0)
        orient(otable, otypes, ox, oy);
    header[7] = float(m);
    *status = st;
    return 0;
}

namespace {

// Points in arrays of their own, numbered from 0.
struct Points {
    Scratch<int16_t> t;
    Scratch<float> x, y;
    int n = 0;
    explicit Points(size_t cap) : t(cap + 1), x(cap + 1), y(cap + 1) {}
};

// The record entry's work room: the selected points, the BE points, the
// result and, for a QQ outline, the result converted back.
struct EntryRoom {
    Points sel{kWork}, be{kWork}, res{kWork}, back{kWork};
};

// The ZR kernel's work arrays, apart from the entry's room: BE and QQ
// outlines never need them.
struct ZrRoom {
    WorkArrays w;
};

} // namespace

int rwb_contouring(RwbCharacter *rec, int /*unit*/, const CN_PARAM *param, const int *flags)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (!param || !flags)
        return 1;
    const int format = rwb_get_format(rec);
    if (format != RWB_FORMAT_ZR && format != RWB_FORMAT_BE && format != RWB_FORMAT_QQ)
        return 1;
    const int n = rwb_get_point_count(rec);
    if (n <= 0 || !rec->types || !rec->x || !rec->y)
        return 1;
    int unit = rwb_get_unit(rec, 15000);
    if (unit <= 0)
        unit = 15000;
    const float g = 15000.0f / float(unit);
    try {
        Lent<EntryRoom> room;
        Points &sel = room->sel, other(static_cast<size_t>(n));
        sel.n = 0;
        // Contours are counted by their starts; points before the first
        // start belong to none and stay with the others.
        int c = 0;
        for (int a = 0; a < n;) {
            int b = a + 1;
            while (b < n && rec->types[b] != RWB_FIRST)
                ++b;
            const bool chosen = rec->types[a] == RWB_FIRST && flags[c++] != 0;
            Points &to = chosen ? sel : other;
            if (chosen && to.n + (b - a) > kWork)
                return 1;
            for (int i = a; i < b; ++i, ++to.n) {
                to.t[size_t(to.n)] = rec->types[i];
                // The others are copied as they are: what is not edited is
                // written back as it was read.
                to.x[size_t(to.n)] = chosen ? rec->x[i] * g : rec->x[i];
                to.y[size_t(to.n)] = chosen ? rec->y[i] * g : rec->y[i];
            }
            a = b;
        }
        if (sel.n == 0)
            return 1;
        float slots[16] = {};
        slots[0] = param->contour1x * g;
        slots[1] = param->contour2x * g;
        slots[2] = param->contour3x * g;
        slots[6] = param->contour1y * g;
        slots[7] = param->contour2y * g;
        slots[8] = param->contour3y * g;
        const int corner = param->corners_round ? 0 : param->corners_cut ? 2 : 1;
        const int nomerge = param->remove_overlaps ? 0 : 1;
        const int nobaseline = param->keep_baseline ? 0 : 1;
        const int keep = param->keep_original ? 1 : 0;
        const int cap = kWork, tcap = kTable;
        std::vector<int16_t> table(kTable);
        int st = 0;
        Points *result = &room->res;
        Points &res = room->res;
        res.n = 0;
        if (format == RWB_FORMAT_ZR) {
            // The largest signed vertical distance; unused contours hold 0.
            float shift = 0;
            if (param->keep_baseline) {
                shift = std::max({param->contour1y, param->contour2y, param->contour3y}) * g;
                if (shift < 0 && keep)
                    shift = 0;
            }
            slots[12] = param->factor_x;
            slots[13] = param->factor_y;
            fkhzr_(sel.t.data(), sel.x.data(), sel.y.data(), &sel.n, table.data(), &tcap, &st);
            if (st != 0)
                return 1;
            int nc = 0, np = 0;
            contourcount(table.data(), &nc, &np);
            std::vector<int> all(size_t(std::max(nc, 1)), 1);
            Lent<ZrRoom> zrRoom;
            zrRoom->w.clear();
            std::vector<float> *w = zrRoom->w.w;
            std::vector<int16_t> otable(kTable);
            float header[100] = {};
            cn_kernel_zr(sel.t.data(), sel.x.data(), sel.y.data(), res.t.data(), res.x.data(),
                         res.y.data(), w[0].data(), w[1].data(), w[2].data(), w[3].data(),
                         w[4].data(), w[5].data(), &cap, header, table.data(), otable.data(), &tcap,
                         slots, &keep, &corner, &nomerge, &st, all.data());
            if (st != 0)
                return 1;
            res.n = int(std::lround(header[7]));
            for (int i = 0; i < res.n; ++i)
                res.y[size_t(i)] += shift;
        } else {
            Points &be = room->be;
            be.n = 0;
            if (format == RWB_FORMAT_QQ) {
                if (qqtobe_points(sel.t.data(), sel.x.data(), sel.y.data(), &sel.n, be.t.data(),
                                  be.x.data(), be.y.data(), &be.n, &cap) != 0 ||
                    be.n <= 0)
                    return 1;
            } else {
                std::copy(sel.t.begin(), sel.t.begin() + sel.n, be.t.begin());
                std::copy(sel.x.begin(), sel.x.begin() + sel.n, be.x.begin());
                std::copy(sel.y.begin(), sel.y.begin() + sel.n, be.y.begin());
                be.n = sel.n;
                for (int i = 0; i < be.n; ++i)
                    if (be.t[size_t(i)] == RWB_TANGENT)
                        be.t[size_t(i)] = RWB_CORNER;
            }
            fkhzr_(be.t.data(), be.x.data(), be.y.data(), &be.n, table.data(), &tcap, &st);
            if (st != 0)
                return 1;
            std::copy(be.t.begin(), be.t.begin() + be.n, res.t.begin());
            std::copy(be.x.begin(), be.x.begin() + be.n, res.x.begin());
            std::copy(be.y.begin(), be.y.begin() + be.n, res.y.begin());
            float header[100] = {};
            header[7] = float(be.n);
            const int body = 15000;
            cn_kernel_be(header, table.data(), &tcap, res.t.data(), res.x.data(), res.y.data(),
                         &cap, &body, &param->factor_x, &param->factor_y, slots, &corner, &nomerge,
                         &keep, &nobaseline, &st);
            if (st != 0)
                return 1;
            res.n = int(std::lround(header[7]));
            for (int i = 0; i < res.n; ++i)
                if (res.t[size_t(i)] == RWB_TANGENT)
                    res.t[size_t(i)] = RWB_CORNER;
            if (format == RWB_FORMAT_QQ && res.n > 0) {
                Points &back = room->back;
                back.n = 0;
                const int s = backtoqq(&res.n, res.t.data(), res.x.data(), res.y.data(), &sel.n,
                                       sel.t.data(), sel.x.data(), sel.y.data(), &be.n,
                                       be.t.data(), be.x.data(), be.y.data(), &back.n,
                                       back.t.data(), back.x.data(), back.y.data(), &cap);
                if (s != 0)
                    return 1;
                result = &back;
            }
        }
        Points &done = *result;
        if (done.n < 0 || done.n > kWork)
            return 1;
        // Checked before anything is written: the record stays as it was.
        const int total = done.n + other.n;
        if (total > rwb_get_point_capacity(rec) && (rwb_resize_points(rec, 1, total) != 0 ||
                                                    total > rwb_get_point_capacity(rec)))
            return RWB_POINT_CAPACITY;
        for (int i = 0; i < done.n; ++i) {
            rec->types[i] = done.t[size_t(i)];
            rec->x[i] = done.x[size_t(i)] / g;
            rec->y[i] = done.y[size_t(i)] / g;
        }
        std::copy(other.t.begin(), other.t.begin() + other.n, rec->types + done.n);
        std::copy(other.x.begin(), other.x.begin() + other.n, rec->x + done.n);
        std::copy(other.y.begin(), other.y.begin() + other.n, rec->y + done.n);
        rwb_set_points(rec, total, rec->types, rec->x, rec->y);
        if (format == RWB_FORMAT_BE)
            marktangents(rec->types, rec->x, rec->y, rec->contours);
    } catch (const std::bad_alloc &) {
        return 1;
    }
    return 0;
}
