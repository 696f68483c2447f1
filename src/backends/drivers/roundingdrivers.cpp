#include "roundingdrivers.h"

#include "rwbcharacter.h"
#include "rwbcontours.h"
#include "rwbconvert.h"
#include "rwbheader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRoundCapacity = 30000;

// The point tolerance of the rounding, 10 units of a 15000-unit body, in
// the glyph's own units: at 10 units flat, the arcs of a small font's
// radius would merge into single points.
float mergeTolerance(const RwbCharacter *rec)
{
    return float(rwb_get_unit(rec, 15000)) * 10 / 15000;
}

// The points of a record, copied out, with room for the rounding.
struct Points {
    std::vector<int16_t> types;
    std::vector<float> x, y;
    int n = 0;
    void take(const RwbCharacter *rec, int room)
    {
        n = rwb_get_point_count(rec);
        const size_t m = size_t(std::max(room, n));
        types.assign(rec->types, rec->types + n);
        x.assign(rec->x, rec->x + n);
        y.assign(rec->y, rec->y + n);
        types.resize(m, 0);
        x.resize(m, 0);
        y.resize(m, 0);
    }
    void put(const Points &src, int i)
    {
        types.push_back(src.types[size_t(i)]);
        x.push_back(src.x[size_t(i)]);
        y.push_back(src.y[size_t(i)]);
    }
    // First and last index (0-based) of each contour: a contour runs from
    // a start (12) to the point before the next one.
    std::vector<std::pair<int, int>> contours() const
    {
        std::vector<std::pair<int, int>> c;
        for (int i = 0; i < n; ++i)
            if (types[size_t(i)] % 100 == 12 || c.empty())
                c.push_back({i, i});
            else
                c.back().second = i;
        return c;
    }
};

// An input segment a..b (on-curve points with controls between) that comes
// back in place of the converted points from..to.
struct Reuse {
    int a, b, from, to;
};

// The first point from index from on that lies within tolerance of (x, y)
// (0: exactly on it), on-curve when asked.
int findPoint(const Points &p, std::pair<int, int> c, int from, float x, float y, bool onCurve,
              float tolerance = 0)
{
    for (int i = std::max(from, c.first); i <= c.second; ++i)
        if (std::fabs(p.x[size_t(i)] - x) <= tolerance && std::fabs(p.y[size_t(i)] - y) <= tolerance
            && (!onCurve || p.types[size_t(i)] % 100 != 14))
            return i;
    return -1;
}

// The input segments whose stretch of the ZR outline the rounding did not
// change (the same points between the same end points before and after),
// found again between two on-curve points of the converted contour.
std::vector<Reuse> reusableSegments(const Points &input, std::pair<int, int> ic,
                                    const Points &before, std::pair<int, int> bc,
                                    const Points &rounded, std::pair<int, int> rc,
                                    const Points &converted, std::pair<int, int> oc,
                                    float tolerance)
{
    std::vector<Reuse> reuse;
    std::vector<int> on;
    for (int i = ic.first; i <= ic.second; ++i)
        if (input.types[size_t(i)] % 100 != 14)
            on.push_back(i);
    int after = oc.first;
    for (size_t s = 0; s + 1 < on.size(); ++s) {
        const int a = on[s], b = on[s + 1];
        if (b - a < 2)
            continue;
        const float ax = input.x[size_t(a)], ay = input.y[size_t(a)];
        const float bx = input.x[size_t(b)], by = input.y[size_t(b)];
        const int ia = findPoint(before, bc, bc.first, ax, ay, false);
        const int ib = ia < 0 ? -1 : findPoint(before, bc, ia + 1, bx, by, false);
        const int ja = findPoint(rounded, rc, rc.first, ax, ay, false);
        const int jb = ja < 0 ? -1 : findPoint(rounded, rc, ja + 1, bx, by, false);
        if (ib < 0 || jb < 0 || ib - ia != jb - ja)
            continue;
        bool same = true;
        for (int k = 0; k <= ib - ia && same; ++k)
            same = before.x[size_t(ia + k)] == rounded.x[size_t(ja + k)]
                && before.y[size_t(ia + k)] == rounded.y[size_t(ja + k)];
        // The conversion back may move an on-curve point a little.
        const int from = same ? findPoint(converted, oc, after, ax, ay, true, tolerance) : -1;
        const int to = from < 0 ? -1 : findPoint(converted, oc, from + 1, bx, by, true, tolerance);
        if (to < 0)
            continue;
        reuse.push_back({a, b, from, to});
        after = to;
    }
    return reuse;
}

bool sameContour(const Points &a, std::pair<int, int> ca, const Points &b,
                 std::pair<int, int> cb)
{
    if (ca.second - ca.first != cb.second - cb.first)
        return false;
    for (int k = 0; k <= ca.second - ca.first; ++k)
        if (a.x[size_t(ca.first + k)] != b.x[size_t(cb.first + k)]
            || a.y[size_t(ca.first + k)] != b.y[size_t(cb.first + k)])
            return false;
    return true;
}

std::vector<int32_t> selectionOf(const int32_t *flags, int n)
{
    std::vector<int32_t> sel(size_t(std::max(n, 0)), 0);
    bool any = false;
    for (int i = 0; flags && i < n; ++i) {
        sel[size_t(i)] = flags[i] != 0;
        any = any || flags[i] != 0;
    }
    if (!any)
        std::fill(sel.begin(), sel.end(), 1);
    return sel;
}

// Rounds the ZR points in place; the round_driver status.
int roundPoints(Points &p, const std::vector<int32_t> &selection, const RoundingParam *param,
                float tolerance)
{
    const int capacity = int(p.types.size());
    std::vector<int16_t> ot(static_cast<size_t>(capacity));
    std::vector<float> ox(static_cast<size_t>(capacity)), oy(static_cast<size_t>(capacity));
    std::vector<int32_t> sel = selection;
    sel.resize(size_t(capacity), 0);
    int status = 0;
    round_driver(param, p.types.data(), p.x.data(), p.y.data(), &p.n, sel.data(), &capacity,
                 ot.data(), ox.data(), oy.data(), &tolerance, &status);
    return status;
}

int storePoints(RwbCharacter *rec, const Points &p)
{
    if (rwb_set_points(rec, p.n, p.types.data(), p.x.data(), p.y.data()) != 0)
        return 1;
    rwb_update_header(rec, 0, 1);
    return 0;
}

int roundThroughZr(RwbCharacter *rec, const int32_t *flags, const RoundingParam *param,
                   int format, const char *name, const char *back)
{
    const int n = rwb_get_point_count(rec);
    // Smooth points become corners, so that the rounding may take them.
    for (int i = 1; i < n; ++i)
        if (rec->types[i] == 15)
            rec->types[i] = 13;
    Points input;
    input.take(rec, 0);
    const std::vector<int32_t> selection = selectionOf(flags, n);
    RwbCharacter *zr = rwb_clone(rec);
    if (!zr) {
        std::printf("<%s> malloc failed\n", name);
        return 1;
    }
    const int unit = rwb_get_unit(rec, 15000);
    const float tolerance = float(unit) * 10 / 15000;
    if (rwb_convert(zr, unit, RWB_FORMAT_ZR) != 0) {
        std::printf("<%s> conversion failed\n", name);
        rwb_delete(&zr);
        return 1;
    }
    Points before;
    before.take(zr, kRoundCapacity);
    std::vector<int32_t> zsel(size_t(before.n), 0);
    for (int i = 0; i < n; ++i)
        if (selection[size_t(i)])
            for (int k = 0; k < before.n; ++k)
                if (before.x[size_t(k)] == input.x[size_t(i)]
                    && before.y[size_t(k)] == input.y[size_t(i)])
                    zsel[size_t(k)] = 1;
    Points rounded = before;
    if (roundPoints(rounded, zsel, param, mergeTolerance(rec)) != 0 || storePoints(zr, rounded) != 0
        || rwb_convert(zr, unit, format) != 0) {
        std::printf("<%s> %s failed\n", name, back);
        rwb_delete(&zr);
        return 1;
    }
    Points converted;
    converted.take(zr, 0);
    rwb_delete(&zr);
    // A contour the rounding did not change comes back from the input.
    const auto zb = before.contours(), zr2 = rounded.contours();
    const auto in = input.contours(), out = converted.contours();
    Points result;
    if (zb.size() == zr2.size() && in.size() == zb.size() && out.size() == zb.size()) {
        for (size_t k = 0; k < zb.size(); ++k) {
            if (sameContour(before, zb[k], rounded, zr2[k])) {
                for (int i = in[k].first; i <= in[k].second; ++i)
                    result.put(input, i);
                continue;
            }
            // A changed contour: its curves that the rounding left alone come
            // back from the input, the rest as converted.
            const std::vector<Reuse> reuse = reusableSegments(
                input, in[k], before, zb[k], rounded, zr2[k], converted, out[k], tolerance);
            for (int i = out[k].first; i <= out[k].second; ++i) {
                // The ends of a segment taken back are the input's own points.
                int own = -1;
                for (const Reuse &r : reuse)
                    own = r.from == i ? r.a : r.to == i && own < 0 ? r.b : own;
                if (own >= 0) {
                    result.types.push_back(converted.types[size_t(i)]);
                    result.x.push_back(input.x[size_t(own)]);
                    result.y.push_back(input.y[size_t(own)]);
                } else {
                    result.put(converted, i);
                }
                for (const Reuse &r : reuse)
                    if (r.from == i) {
                        for (int c = r.a + 1; c < r.b; ++c)
                            result.put(input, c);
                        i = r.to - 1;
                        break;
                    }
            }
        }
        result.n = int(result.types.size());
    } else {
        result = converted;
    }
    return storePoints(rec, result);
}

} // namespace

int lgron1be(RwbCharacter *rec, const int32_t *flags, const RoundingParam *param)
{
    return roundThroughZr(rec, flags, param, RWB_FORMAT_BE, "lgron1be", "backbe");
}

int lgron1qq(RwbCharacter *rec, const int32_t *flags, const RoundingParam *param)
{
    return roundThroughZr(rec, flags, param, RWB_FORMAT_QQ, "lgron1qq", "backqq");
}

int rwb_rounding(RwbCharacter *rec, const int32_t *flags, const RoundingParam *param)
{
    if (!rec || !param)
        return 1;
    const int format = rwb_kxytype(rec);
    if (format == RWB_FORMAT_BE)
        return lgron1be(rec, flags, param) ? 1 : 0;
    if (format == RWB_FORMAT_QQ)
        return lgron1qq(rec, flags, param) ? 1 : 0;
    if (format != RWB_FORMAT_ZR) {
        std::printf("Rounding: Up to now only ZR/BE Format supported.\n");
        return 1;
    }
    Points p;
    p.take(rec, kRoundCapacity);
    if (roundPoints(p, selectionOf(flags, p.n), param, mergeTolerance(rec)) != 0)
        return 1;
    return storePoints(rec, p);
}

int pivra_channelize(int format, float *header, const int16_t *table, int *count,
                     int16_t *types, float *x, float *y, int capacity, const float *tolerance,
                     const float *angle, const int32_t *selection)
{
    (void)capacity;
    if (format != RWB_FORMAT_ZR && format != RWB_FORMAT_BE && format != RWB_FORMAT_QQ) {
        std::printf("Unknown format %ld\n", long(format));
        return 2;
    }
    const int n = *count;
    if (n <= 0)
        return 0;
    const float t = std::tan(*angle);
    bool any = false;
    for (int i = 0; selection && i < n; ++i)
        any = any || selection[i] != 0;
    if (any)
        for (int i = 0; i < n; ++i)
            if (!selection[i] && types[i] != 12 && types[i] != 14 && types[i] >= 0)
                types[i] = int16_t(types[i] + 1000);
    if (format != RWB_FORMAT_ZR)
        for (int k = 1, nc = rwbContourTotal(table); k <= nc; ++k) {
            int sense = 0, nesting = 0, first = 0, last = 0, st = 0;
            zr4poi(table, &k, &sense, &nesting, &first, &last, &st);
            if (st != 0 || first < 1 || last > n || last - first < 2)
                continue;
            for (int i = first + 1; i <= last; ++i) {
                const int prev = i - 1;
                const int next = i < last ? i + 1 : first + 1;
                const int t0 = types[i - 1] % 1000;
                if ((t0 == 13 || t0 == 15) && types[i - 1] < 1000 && types[prev - 1] % 100 == 14
                    && types[next - 1] % 100 == 14)
                    types[i - 1] = int16_t(types[i - 1] + 1000);
            }
        }
    std::vector<float> xl(static_cast<size_t>(kChannelGroups)), yl(static_cast<size_t>(kChannelGroups)), wc(static_cast<size_t>(n));
    const int lists = kChannelGroups;
    int status = 0;
    channelize_core(types, x, y, &n, table, header, tolerance, &t, xl.data(), yl.data(), &lists,
                    wc.data(), &status);
    return status == CHANNEL_LISTS_FULL ? 3 : 0;
}
