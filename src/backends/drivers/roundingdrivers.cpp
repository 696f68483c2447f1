#include "roundingdrivers.h"

#include "backconversion.h"
#include "rwbbetozr.h"
#include "rwbcharacter.h"
#include "rwbcontours.h"
#include "rwbheader.h"
#include "sfntimplied.h"
#include "testwrites.h"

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
    // n points and room for the capacity, all cleared.
    void clear(int capacity)
    {
        types.assign(size_t(capacity), 0);
        x.assign(size_t(capacity), 0);
        y.assign(size_t(capacity), 0);
        n = 0;
    }
};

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

// A contour table for the n points, with room for one contour a point.
std::vector<int16_t> tableOf(const Points &p, int *status)
{
    std::vector<int16_t> table(size_t(2 + 6 * (p.n + 1)), 0);
    const int capacity = int(table.size());
    fkhzr_(p.types.data(), p.x.data(), p.y.data(), &p.n, table.data(), &capacity, status);
    return table;
}

// The BE or QQ record through ZR: converted, rounded, and converted back
// with the input's own segments wherever the rounding left them alone.
int roundThroughZr(RwbCharacter *rec, const int32_t *flags, const RoundingParam *param,
                   bool quadratic, const char *name, const char *back, int debugLevel)
{
    const int n = rwb_get_point_count(rec);
    const int number = rwb_get_number(rec);
    const float width = float(rwb_get_width(rec)), lsb = float(rwb_get_lsb(rec));
    // Debug level 99 leaves each step's points in a test font file.
    const auto testWrite = [&](const char *file, const Points &p) {
        if (debugLevel == 99)
            testwritec(file, &number, &p.n, p.types.data(), p.x.data(), p.y.data(), &width, &lsb);
    };
    // Smooth points become corners, so that the rounding may take them.
    for (int i = 1; i < n; ++i)
        if (rec->types[i] == 15)
            rec->types[i] = 13;
    Points input;
    input.take(rec, 0);
    // The quadratic segments are matched with their on-curve points
    // explicit.
    if (quadratic) {
        const int room = 2 * n + 2;
        input.types.resize(size_t(room), 0);
        input.x.resize(size_t(room), 0);
        input.y.resize(size_t(room), 0);
        if (ttInsertImpliedPoints(&input.n, input.types.data(), input.x.data(), input.y.data(),
                                  &room)
            != 0) {
            std::printf("<%s> malloc failed\n", name);
            return 1;
        }
    }
    testWrite(quadratic ? "qqold.qq" : "beold.be", input);
    const std::vector<int32_t> selection = selectionOf(flags, n);
    int st = 0;
    const std::vector<int16_t> itable = tableOf(input, &st);
    Points zr;
    zr.clear(kRoundCapacity);
    bool converted = st == 0 && input.n > 0;
    if (converted && quadratic) {
        converted = qqtozr_round(input.types.data(), input.x.data(), input.y.data(), &input.n,
                                 itable.data(), zr.types.data(), zr.x.data(), zr.y.data(), &zr.n,
                                 &kRoundCapacity)
            == 0;
    } else if (converted) {
        // The kernel cleans the cubics it reads: it gets a copy, and the
        // input stays as it was for the way back.
        Points copy = input;
        const float one = 1;
        betozrkernel(itable.data(), &one, copy.types.data(), copy.x.data(), copy.y.data(),
                     zr.types.data(), zr.x.data(), zr.y.data(), &kRoundCapacity, &zr.n, &st);
        converted = st == 0;
    }
    std::vector<int16_t> ztable;
    if (converted) {
        ztable = tableOf(zr, &st);
        converted = st == 0 && zr.n > 0;
    }
    if (!converted) {
        std::printf("<%s> conversion failed\n", name);
        return 1;
    }
    testWrite("zrold.zr", zr);
    std::vector<int32_t> zsel(size_t(zr.n), 0);
    for (int i = 0; i < n; ++i)
        if (selection[size_t(i)])
            for (int k = 0; k < zr.n; ++k)
                if (zr.x[size_t(k)] == rec->x[i] && zr.y[size_t(k)] == rec->y[i])
                    zsel[size_t(k)] = 1;
    RwbSnapshot *snap = rwbsnap_new(&number, &zr.n, zr.types.data(), zr.x.data(), zr.y.data(),
                                    ztable.data(), rwb_get_header(rec));
    if (!snap) {
        std::printf("<%s> malloc failed\n", name);
        return 1;
    }
    const int unit = rwb_get_unit(rec, 15000);
    const float tolerance = float(unit) * 10 / 15000;
    Points result;
    result.clear(kRoundCapacity);
    bool ok = roundPoints(zr, zsel, param, mergeTolerance(rec)) == 0;
    if (ok)
        testWrite("zrnew.zr", zr);
    if (ok) {
        ztable = tableOf(zr, &st);
        ok = st == 0;
    }
    if (ok) {
        auto convertBack = quadratic ? backqq : backbe;
        convertBack(&number, &snap->count, snap->table, snap->types, snap->x, snap->y, &zr.n,
                    ztable.data(), zr.types.data(), zr.x.data(), zr.y.data(), &input.n, itable.data(),
                    input.types.data(), input.x.data(), input.y.data(), &result.n,
                    result.types.data(), result.x.data(), result.y.data(), &kRoundCapacity,
                    &tolerance, &st);
        ok = st == 0 && result.n > 0;
    }
    rwbsnap_free(&snap);
    if (!ok) {
        std::printf("<%s> %s failed\n", name, back);
        return 1;
    }
    testWrite(quadratic ? "qqnew.qq" : "benew.be", result);
    return storePoints(rec, result);
}

} // namespace

int lgron1be(RwbCharacter *rec, const int32_t *flags, const RoundingParam *param, int debugLevel)
{
    return roundThroughZr(rec, flags, param, false, "lgron1be", "backbe", debugLevel);
}

int lgron1qq(RwbCharacter *rec, const int32_t *flags, const RoundingParam *param, int debugLevel)
{
    return roundThroughZr(rec, flags, param, true, "lgron1qq", "backqq", debugLevel);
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
