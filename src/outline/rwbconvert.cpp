// Format and unit conversion of a record. Each converter keeps a copy of the
// record and puts it back when it fails, so a failed conversion never leaves
// a half-converted, rescaled or emptied outline behind.
#include "rwbconvert.h"

#include "rwbbetozr.h"
#include "rwbcontours.h"
#include "rwbheader.h"
#include "rwbqq.h"
#include "rwbtransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// ZR tolerances hold for a body of this many units; also the unit of a
// record that has none.
constexpr int kBody = 15000;

// The outline of a record as a converter found it: points, header,
// contour table, metrics and flags. Cheaper than a whole record, which
// holds its full capacity.
struct Snapshot {
    std::vector<int16_t> types, table;
    std::vector<float> x, y, header;
    std::vector<int32_t> selection;
    int pointCount = 0, unit = 0, number = 0;
    double width = 0, lsb = 0, height = 0, tsb = 0;
    uint32_t flags = 0;

    explicit Snapshot(const RwbCharacter *rec)
        : pointCount(rec->pointCount), unit(rec->unit), number(rec->number), width(rec->width),
          lsb(rec->lsb), height(rec->height), tsb(rec->tsb), flags(rec->flags)
    {
        const int n = pointCount;
        types.assign(rec->types, rec->types + n);
        x.assign(rec->x, rec->x + n);
        y.assign(rec->y, rec->y + n);
        header.assign(rec->header, rec->header + RWB_HEADER_SIZE);
        const int words = std::min(6 * rwbContourTotal(rec->contours) + 2, int(rec->contourCapacity));
        table.assign(rec->contours, rec->contours + words);
        if (rec->selection)
            selection.assign(rec->selection, rec->selection + n);
    }

    // Puts the outline back; the arrays only ever grew meanwhile.
    void restore(RwbCharacter *rec) const
    {
        if (rwb_resize_points(rec, 1, pointCount)
            || rwb_resize_contours(rec, 1, (int(table.size()) - 2) / 6))
            return;
        std::copy(types.begin(), types.end(), rec->types);
        std::copy(x.begin(), x.end(), rec->x);
        std::copy(y.begin(), y.end(), rec->y);
        std::copy(header.begin(), header.end(), rec->header);
        std::copy(table.begin(), table.end(), rec->contours);
        if (!selection.empty() && rec->selection)
            std::copy(selection.begin(), selection.end(), rec->selection);
        rec->pointCount = pointCount;
        rec->unit = unit;
        rec->number = number;
        rec->width = width;
        rec->lsb = lsb;
        rec->height = height;
        rec->tsb = tsb;
        rec->flags = flags;
    }
};

// Runs a converter body; on failure the record gets its outline back and
// keeps the body's status.
template <class Body> int guarded(RwbCharacter *rec, Body body)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (rwb_allocate(rec))
        return rwb_get_status(rec);
    const Snapshot saved(rec);
    const int status = body();
    if (status != RWB_OK) {
        saved.restore(rec);
        rec->status = status;
    }
    return status;
}

int unsupported(RwbCharacter *rec)
{
    if (!rec)
        return RWB_NO_RECORD;
    rec->status = RWB_BAD_CONVERSION;
    return RWB_BAD_CONVERSION;
}

int zrtoqqAtUnit(RwbCharacter *rec, int)
{
    return rwb_zrtoqq(rec);
}

struct Route {
    int from, to;
    int (*convert)(RwbCharacter *, int);
};

const Route kRoutes[] = {
    {RWB_FORMAT_QQ, RWB_FORMAT_BE, rwb_qqtobe}, {RWB_FORMAT_QQ, RWB_FORMAT_ZR, rwb_qqtozr},
    {RWB_FORMAT_BE, RWB_FORMAT_QQ, rwb_betoqq}, {RWB_FORMAT_BE, RWB_FORMAT_ZR, rwb_betozr},
    {RWB_FORMAT_ZR, RWB_FORMAT_BE, rwb_zrtobe}, {RWB_FORMAT_ZR, RWB_FORMAT_QQ, zrtoqqAtUnit},
};

// Kernels sort and compare coordinates; a NaN or infinity would send them
// astray, so such a record is refused before any of them runs.
bool finitePoints(const RwbCharacter *rec)
{
    for (int i = 0; i < rec->pointCount; ++i)
        if (!std::isfinite(rec->x[i]) || !std::isfinite(rec->y[i]))
            return false;
    return true;
}

// Halves away from zero; values that are not numbers count as 0 and huge
// ones are held where integer sums stay exact.
long long roundMetric(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double limit = 1e12;
    v = v > limit ? limit : v < -limit ? -limit : v;
    return (long long)(v >= 0 ? v + 0.5 : v - 0.5);
}

double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

void rwb_round_metrics(float *header)
{
    if (!header)
        return;
    const double w = finiteOrZero(header[RWB_H_WIDTH]), l = finiteOrZero(header[RWB_H_LSB]),
                 b = finiteOrZero(header[RWB_H_XSIZE]), r = finiteOrZero(header[RWB_H_RSB]);
    const long long W = roundMetric(w);
    long long L = roundMetric(l), B = roundMetric(b), R = roundMetric(r);
    // Each step moves the sum one unit towards the advance, so the walk ends;
    // parts that lie far apart (rounding loses at most two units) are
    // closed on the right bearing instead of being walked there.
    const long long gap = L + B + R - W;
    if (gap > 1000 || gap < -1000)
        R = W - L - B;
    while (L + B + R != W) {
        const double dL = l - double(L), dB = b - double(B), dR = r - double(R);
        if (L + B + R < W) {
            if (dL >= dB && dL >= dR)
                ++L;
            else if (dR >= dB)
                ++R;
            else
                ++B;
        } else {
            if (dB >= dL && dR >= dL)
                --L;
            else if (dB >= dR)
                --R;
            else
                --B;
        }
    }
    header[RWB_H_WIDTH] = float(W);
    header[RWB_H_LSB] = float(L);
    header[RWB_H_XSIZE] = float(B);
    header[RWB_H_RSB] = float(R);
}

int rwb_convert(RwbCharacter *rec, int unit, int format)
{
    if (!rec)
        return RWB_NO_RECORD;
    rec->status = RWB_OK;
    const int c = rwb_get_unit(rec, unit);
    const int d = rwb_kxytype(rec);
    if (d != format) {
        const Route *route = nullptr;
        for (const Route &r : kRoutes)
            if (r.from == d && r.to == format)
                route = &r;
        // The outline stays: a caller asking for a format that does not
        // exist has not asked to lose the glyph.
        if (!route)
            return unsupported(rec);
        if (!finitePoints(rec)) {
            rec->status = RWB_BAD_ARGUMENT;
            return RWB_BAD_ARGUMENT;
        }
        // A record without a unit converted to unit 0 has the body's.
        if (route->convert(rec, c > 0 ? c : kBody) != RWB_OK)
            return rwb_get_status(rec);
    }
    if (c != unit) {
        if (c > 0 && unit > 0) {
            const float e = float(unit) / float(c);
            rwb_set_metrics(rec, rwb_get_number(rec), rwb_get_width(rec) * e, rwb_get_lsb(rec) * e,
                            rwb_get_height(rec) * e, rwb_get_tsb(rec) * e);
            rwb_transform(rec, 1, e, 0, 0, e, 0, 0);
        }
        if (unit > 0)
            rwb_set_unit(rec, unit);
    }
    return rwb_get_status(rec);
}

int rwb_zrtobe(RwbCharacter *rec, int) { return unsupported(rec); }
int rwb_zrtobe_tol(RwbCharacter *rec, int, int, float, float, float) { return unsupported(rec); }
int rwb_zrtoqq(RwbCharacter *rec) { return unsupported(rec); }
int rwb_zrtobe_dyn(RwbCharacter *rec, int, int, float, float, float) { return unsupported(rec); }

int rwb_betozr(RwbCharacter *rec, int)
{
    return guarded(rec, [rec]() -> int {
        Snapshot copy(rec);
        rwb_set_format(rec, RWB_FORMAT_ZR);
        if (rwb_set_points(rec, 0, nullptr, nullptr, nullptr))
            return rwb_get_status(rec);
        const int n = copy.pointCount;
        if (rwb_resize_points(rec, 1, 10 * n))
            return rwb_get_status(rec);
        int contours = 0, last = 0;
        contourcount(copy.table.data(), &contours, &last);
        if (n > 0 && contours > 0) {
            float xmin = 0, xmax = 0;
            minmax(copy.types.data(), copy.x.data(), &n, &xmin, &xmax);
            const double ox = xmin - copy.lsb, right = ox + copy.width;
            const float scale = 1.0f;
            const int capacity = rec->pointCapacity;
            int count = 0, status = 0;
            betozrkernel(copy.table.data(), &scale, copy.types.data(), copy.x.data(), copy.y.data(),
                         rec->types, rec->x, rec->y, &capacity, &count, &status);
            if (status)
                return status;
            if (rwb_set_points(rec, count, nullptr, nullptr, nullptr))
                return rwb_get_status(rec);
            float *h = rec->header;
            rec->lsb = h[RWB_H_XMIN] - ox;
            rec->width = right - ox;
            h[RWB_H_LSB] = float(rec->lsb);
            h[RWB_H_XSIZE] = h[RWB_H_XMAX] - h[RWB_H_XMIN];
            h[RWB_H_RSB] = float(right - h[RWB_H_XMAX]);
            h[RWB_H_WIDTH] = h[RWB_H_LSB] + h[RWB_H_XSIZE] + h[RWB_H_RSB];
        }
        if (rec->pointCount < RWB_INITIAL_POINTS)
            rwb_resize_points(rec, 2, RWB_INITIAL_POINTS);
        rec->status = RWB_OK;
        return RWB_OK;
    });
}

int rwb_betoqq(RwbCharacter *rec, int) { return unsupported(rec); }

int rwb_qqtobe(RwbCharacter *rec, int unit)
{
    return guarded(rec, [rec, unit]() -> int {
        const int n = rec->pointCount;
        int16_t *t = rec->types;
        const float *x = rec->x, *y = rec->y;
        // On-curve points become smooth; an unclosed contour's last point
        // becomes its end.
        for (int i = 0, first = 0; i < n; ++i) {
            if (t[i] == RWB_FIRST)
                first = i;
            else if (t[i] == RWB_CORNER)
                t[i] = RWB_TANGENT;
            const bool last = i + 1 == n || t[i + 1] == RWB_FIRST;
            if (last && (x[i] != x[first] || y[i] != y[first]))
                t[i] = RWB_TANGENT;
        }
        int count = n;
        float xmin = 0, xmax = 0;
        minmax(t, rec->x, &count, &xmin, &xmax);
        const int number = rwb_get_number(rec);
        float *h = rec->header;
        const float width = h[RWB_H_WIDTH];
        // Equal units make the kernel's scale 1; a unit beyond 16 bits
        // would turn negative and scale by its defaults instead.
        const int16_t u = int16_t(unit > 0 && unit <= 32767 ? unit : 2048);
        const int capacity = rec->pointCapacity;
        int status = 0;
        qqtobe_kernel(t, rec->x, rec->y, &count, &number, &width, h, rec->contours, &rec->contourCapacity,
                      "be", u, u, &status, &capacity);
        if (status)
            return status;
        rec->pointCount = int(h[RWB_H_POINT_COUNT]);
        rwb_set_format(rec, RWB_FORMAT_BE);
        // The kernel put the left edge at x = 0; the outline goes back where
        // it was.
        const float shift = h[RWB_H_LSB];
        for (int i = 0; i < rec->pointCount; ++i)
            rec->x[i] += shift;
        h[RWB_H_XMIN] += shift;
        h[RWB_H_XMAX] += shift;
        h[RWB_H_LSB] = float(rec->lsb - xmin + shift);
        h[RWB_H_RSB] = h[RWB_H_WIDTH] - h[RWB_H_LSB] - h[RWB_H_XSIZE];
        rec->lsb = h[RWB_H_LSB];
        rec->width = h[RWB_H_WIDTH];
        rec->status = RWB_OK;
        return RWB_OK;
    });
}

int rwb_qqtozr(RwbCharacter *rec, int unit)
{
    return guarded(rec, [rec, unit]() -> int {
        const int status = rwb_qqtobe(rec, unit);
        return status ? status : rwb_betozr(rec, unit);
    });
}

int rwb_detail_digitize(RwbCharacter *rec) { return unsupported(rec); }
