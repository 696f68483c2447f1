// Format and unit conversion of a record. Each converter keeps a copy of the
// record and puts it back when it fails, so a failed conversion never leaves
// a half-converted, rescaled or emptied outline behind.
#include "rwbconvert.h"

#include "rwbheader.h"
#include "rwbtransform.h"

#include <cmath>

namespace {

// ZR tolerances hold for a body of this many units; also the unit of a
// record that has none.
constexpr int kBody = 15000;

// A copy of the record taken before a converter touches it.
struct Saved {
    RwbCharacter *copy = nullptr;
    explicit Saved(const RwbCharacter *rec) : copy(rwb_clone(rec))
    {
        if (copy && rwb_get_status(copy) != RWB_OK)
            rwb_delete(&copy);
    }
    ~Saved() { rwb_delete(&copy); }
    Saved(const Saved &) = delete;
    Saved &operator=(const Saved &) = delete;
};

// Runs a converter body; on failure the record gets its outline back and
// keeps the body's status.
template <class Body> int guarded(RwbCharacter *rec, Body body)
{
    if (!rec)
        return RWB_NO_RECORD;
    Saved saved(rec);
    if (!saved.copy) {
        rec->status = RWB_NO_MEMORY;
        return RWB_NO_MEMORY;
    }
    const int status = body();
    if (status != RWB_OK) {
        const double ox = rec->originX, oy = rec->originY;
        rwb_copy(rec, saved.copy);
        rec->originX = ox;
        rec->originY = oy;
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
int rwb_betozr(RwbCharacter *rec, int) { return unsupported(rec); }
int rwb_betoqq(RwbCharacter *rec, int) { return unsupported(rec); }
int rwb_qqtobe(RwbCharacter *rec, int) { return unsupported(rec); }
int rwb_qqtozr(RwbCharacter *rec, int) { return unsupported(rec); }
int rwb_detail_digitize(RwbCharacter *rec) { return unsupported(rec); }
