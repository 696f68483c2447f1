#include "rwbqq.h"

#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "rwbheader.h"
#include "rwbkernels.h"
#include "rwbround.h"
#include "rwbtangentmark.h"
#include "rwbzrtoconic.h"

#include "pointarrays.h"
#include "raycut.h"
#include "biarcsampling.h"
#include "conicfits.h"
#include "curvetangents.h"
#include "sfntimplied.h"
#include "zovalloc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The QQ to BE work: the cubic points and a table built beside the
// caller's until both are known to fit. The arrays stay with the thread for
// the next conversion: taking them from the heap for every glyph, at the
// size of a whole record, costs more than the conversion.
struct BeArrays {
    int16_t *types = nullptr;
    float *x = nullptr, *y = nullptr;
    int16_t *table = nullptr;
    size_t points = 0;
    size_t tableWords = 0;

    void release()
    {
        zovfree(&types);
        zovfree(&x);
        zovfree(&y);
        zovfree(&table);
        points = tableWords = 0;
    }
    bool reserve(size_t room, size_t words)
    {
        if (types && x && y && table && points >= room && tableWords >= words)
            return true;
        release();
        // The points are written before they are read: no clearing, which
        // would take half the time of a conversion.
        types = static_cast<int16_t *>(zovrealloc(nullptr, room * sizeof(int16_t)));
        x = static_cast<float *>(zovrealloc(nullptr, room * sizeof(float)));
        y = static_cast<float *>(zovrealloc(nullptr, room * sizeof(float)));
        table = static_cast<int16_t *>(zovmalloc(int(words) * int(sizeof(int16_t))));
        if (!types || !x || !y || !table) {
            release();
            return false;
        }
        points = room;
        tableWords = words;
        return true;
    }
    BeArrays() = default;
    BeArrays(const BeArrays &) = delete;
    BeArrays &operator=(const BeArrays &) = delete;
    ~BeArrays() { release(); }
};

struct BeWork {
    int16_t *types = nullptr;
    float *x = nullptr, *y = nullptr;
    int16_t *table = nullptr;

    bool allocate(int points, int tableWords)
    {
        static thread_local BeArrays kept;
        const size_t room = size_t(std::max(points, 1));
        const size_t words = size_t(std::max(tableWords, 1));
        // While the allocation failure hook counts, every conversion
        // allocates as it always did.
        BeArrays &a = zovAllocFailArmed() ? m_own : kept;
        if (!a.reserve(room, words))
            return false;
        types = a.types;
        x = a.x;
        y = a.y;
        table = a.table;
        return true;
    }

private:
    BeArrays m_own;
};

void fillBeHeader(float *header, int number, float width, const int16_t *types, float *x,
                  const float *y, int n)
{
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    rwbBoxOfPoints(types, x, y, n, &xmin, &xmax, &ymin, &ymax);
    header[2] = 3;
    header[3] = float(number);
    header[5] = 12;
    header[7] = float(n);
    header[8] = width;
    header[9] = xmin;
    header[10] = xmax - xmin;
    header[11] = header[8] - header[9] - header[10];
    header[12] = 0;
    header[13] = header[10];
    header[14] = ymin;
    header[15] = ymax;
    if (n <= 0) {
        header[9] = header[8] / 2;
        header[11] = header[9];
        if (header[8] > header[9] + header[11])
            header[11] += 1;
    }
    for (int k = 0; k < n; ++k)
        x[k] -= xmin;
}

// The output of the QQ kernels, appended point by point.
struct QqOut {
    int16_t *types;
    float *x, *y;
    int *origins;
    int *count;
    const int *capacity;
    int *status;

    bool put(int type, float px, float py, int origin)
    {
        if (*status)
            return false;
        if (*count < 0 || *count >= *capacity) {
            *status = RWB_KERNEL_FULL;
            return false;
        }
        const int at = (*count)++;
        types[at] = int16_t(type);
        x[at] = px;
        y[at] = py;
        if (origins)
            origins[at] = origin;
        return true;
    }
};

// The largest distance of samples 0..n from the chord from sample 0 to n.
float chordDeviation(int n, const float *sx, const float *sy)
{
    float len = 0, ux = 1, uy = 0;
    dirlen(&sx[0], &sy[0], &sx[n], &sy[n], &len, &ux, &uy);
    float worst = 0;
    for (int j = 1; j < n; ++j) {
        const float px = sx[j] - sx[0], py = sy[j] - sy[0];
        const float d = len > 0 ? std::fabs(ux * py - uy * px) : std::sqrt(px * px + py * py);
        // A NaN sample never passes as straight.
        worst = std::isnan(d) ? HUGE_VALF : std::max(worst, d);
    }
    return worst;
}

// The quadratic piece over samples 0..n: off-curve points in (k1, k2), their
// number and the deviation of the samples from the piece.
struct QqPiece {
    int controls = 0;
    float k1x = 0, k1y = 0, k2x = 0, k2y = 0, err = 0;
};

QqPiece fitPiece(int n, float tol, const float *sx, const float *sy, const float *sc,
                 const float *ss, int mode, int flag)
{
    QqPiece p;
    if (raycut2(n, sx, sy, &sc[0], &ss[0], &sc[n], &ss[n], &p.k1x, &p.k1y, &p.controls)) {
        const float cx = p.k1x - sx[0], cy = p.k1y - sy[0];
        parabdev(&n, sx, sy, &cx, &cy, &p.err);
        if (p.err > tol) {
            float a1x = 0, a1y = 0, a2x = 0, a2y = 0, err = p.err;
            int kind = p.controls;
            const bool tryFree = mode == 1 || (mode == 2 && flag == 0);
            if (!tryFree
                || !bezfit_b(&n, sx, sy, &sc[0], &ss[0], &sc[n], &ss[n], &a1x, &a1y, &a2x, &a2y,
                             &tol, &err, &kind))
                bezfit_a(&n, sx, sy, &sc[0], &ss[0], &sc[n], &ss[n], &a1x, &a1y, &a2x, &a2y, &tol,
                         &err, &kind);
            if (kind == 0) {
                p.controls = 0;
            } else if (err <= tol) {
                p = {kind, a1x, a1y, a2x, a2y, err};
            }
        }
    }
    if (p.controls == 0)
        p.err = chordDeviation(n, sx, sy);
    return p;
}

int finish(int *status, int value)
{
    *status = value;
    return value;
}

} // namespace

namespace {

bool isBeTarget(const char *target)
{
    // Compared by hand: a library call costs more than a small glyph's
    // conversion step.
    return target && target[0] == 'b' && target[1] == 'e' && target[2] == '\0';
}

} // namespace

int qqtobe_kernel_into(const int16_t *types, const float *x, const float *y, int *n, const int *number,
                       const float *width, float *header, int16_t *otypes, float *ox, float *oy, int16_t *table,
                       const int *tableCapacity, const char *target, int16_t unit, int16_t unit2, int *status,
                       const int *capacity, bool analyse)
{
    if (!isBeTarget(target))
        return finish(status, RWB_BAD_ARGUMENT);
    if (*n < 2) {
        // Too few points to convert: taken over as they are.
        if (*n > *capacity)
            return finish(status, 17);
        for (int k = 0; k < *n; ++k) {
            otypes[k] = types[k];
            ox[k] = x[k];
            oy[k] = y[k];
        }
        return qqtobe_kernel(otypes, ox, oy, n, number, width, header, table, tableCapacity, target, unit, unit2,
                             status, capacity, analyse);
    }
    // The cubic form has more points than the quadratic one; the output
    // must hold them all, so no more work than it takes is needed.
    const int room = std::min(*capacity, kQqToBeWork);
    const float scale = float(unit > 0 ? unit : 15000) / float(unit2 > 0 ? unit2 : 2048);
    // The contours are found from the types and their ranges written as
    // they are converted; the analysis, when asked for, replaces that table.
    int count = 0;
    contourorderofstarts(types, x, y, n, otypes, ox, oy, &room, &count, table, tableCapacity, status);
    if (!*status && analyse)
        fkhzr_(otypes, ox, oy, &count, table, tableCapacity, status);
    if (*status)
        return *status;
    // Equal units, as for a painting copy: the points as they are.
    if (scale != 1.0f) {
        for (int k = 0; k < count; ++k) {
            ox[k] *= scale;
            oy[k] *= scale;
        }
    }
    *n = count;
    fillBeHeader(header, *number, *width * scale, otypes, ox, oy, *n);
    return finish(status, 0);
}

int qqtobe_kernel(int16_t *types, float *x, float *y, int *n, const int *number,
                  const float *width, float *header, int16_t *table, const int *tableCapacity,
                  const char *target, int16_t unit, int16_t unit2, int *status,
                  const int *capacity, bool analyse)
{
    if (!isBeTarget(target))
        return finish(status, RWB_BAD_ARGUMENT);
    const int room = std::min(*capacity, kQqToBeWork);
    BeWork work;
    if (!work.allocate(room, std::max(*tableCapacity, 1)))
        return finish(status, RWB_NO_MEMORY);
    if (*n >= 2) {
        // Converted apart, and taken back only once it has succeeded.
        int count = *n;
        if (qqtobe_kernel_into(types, x, y, &count, number, width, header, work.types, work.x, work.y, work.table,
                               tableCapacity, target, unit, unit2, status, &room, analyse))
            return *status;
        std::copy(work.table, work.table + rwbJoinWords(work.table), table);
        std::memcpy(types, work.types, size_t(count) * sizeof(int16_t));
        std::memcpy(x, work.x, size_t(count) * sizeof(float));
        std::memcpy(y, work.y, size_t(count) * sizeof(float));
        *n = count;
        return finish(status, 0);
    }
    const float scale = float(unit > 0 ? unit : 15000) / float(unit2 > 0 ? unit2 : 2048);
    if (analyse)
        fkhzr_(types, x, y, n, table, tableCapacity, status);
    else
        contourranges(types, x, y, n, table, tableCapacity, status);
    if (*status)
        return *status;
    for (int k = 0; k < *n; ++k) {
        x[k] *= scale;
        y[k] *= scale;
    }
    fillBeHeader(header, *number, *width * scale, types, x, y, *n);
    return finish(status, 0);
}

int betoqq_segments(int n, const float *scale, const float *tolerance, const float *sx,
                    const float *sy, const float *sc, const float *ss, const int *sorigins,
                    int *count, int16_t *otypes, float *ox, float *oy, int *origins, int mode,
                    int flag, const int *capacity, int *status)
{
    *status = 0;
    QqOut out{otypes, ox, oy, origins, count, capacity, status};
    const float S = *scale;
    for (int a = 0; a < n;) {
        int b = n;
        QqPiece p;
        for (int k = 1;; ++k) {
            p = fitPiece(b - a, *tolerance, sx + a, sy + a, sc + a, ss + a, mode, flag);
            if (!(p.err > *tolerance) || b - a <= 1)
                break;
            // Shorter pieces until one fits; a single interval is taken as
            // it is.
            const int shorter = a + rwbRoundInt(float(n - a) / float(k + 1));
            b = std::max(a + 1, std::min(shorter, b - 1));
        }
        if (p.controls >= 1 && !out.put(14, S * p.k1x, S * p.k1y, -1))
            return 0;
        if (p.controls >= 2 && !out.put(14, S * p.k2x, S * p.k2y, -1))
            return 0;
        if (!out.put(15, S * sx[b], S * sy[b], sorigins[b]))
            return 0;
        a = b;
    }
    return 0;
}

namespace {

// The samples of one run, shared by the BE and ZR to QQ kernels, for each
// thread (the conversions run on worker threads).
thread_local float gSx[kQqSamples], gSy[kQqSamples], gSc[kQqSamples], gSs[kQqSamples],
    gSlen[kQqSamples];
thread_local int gSorigin[kQqSamples];

// The start (12) or an on-curve point (15) of the input.
bool putOnCurve(QqOut &out, int type, float scale, const float *x, const float *y, int e)
{
    return out.put(type == 12 ? 12 : 15, scale * x[e], scale * y[e], e);
}

} // namespace

int betoqq_contour(const int *mode, const int *start, const int *end, const float *scale,
                   const int16_t *types, const float *x, const float *y, int16_t *otypes, float *ox,
                   float *oy, int *count, const int *capacity, const float *tolerance, int *status,
                   int *origins)
{
    (void)mode;
    *status = 0;
    QqOut out{otypes, ox, oy, origins, count, capacity, status};
    constexpr int kSteps = 15;
    for (int e = *start; e <= *end; ++e) {
        const int type = types[e];
        if (type == 12 || type == 13 || type == 15) {
            if (!putOnCurve(out, type, *scale, x, y, e))
                return 0;
            continue;
        }
        // A control point without its cubic inside the contour is skipped.
        if (type != 14 || e - 1 < *start || e + 2 > *end)
            continue;
        const int s = e; // the cubic e - 1 .. e + 2, numbered from 1
        for (int j = 0; j <= kSteps; ++j) {
            const float t = float(j) / kSteps;
            float angle = 0;
            bezpoint(x, y, &s, &t, &gSx[j], &gSy[j]);
            beztangent(x, y, &s, &t, &angle);
            gSc[j] = std::cos(angle);
            gSs[j] = std::sin(angle);
            gSorigin[j] = -1;
        }
        gSorigin[0] = e - 1;
        gSorigin[kSteps] = e + 2;
        // Equal end tangents alone also describe a symmetric S bend.
        if (gSc[0] == gSc[kSteps] && gSs[0] == gSs[kSteps]
            && !(chordDeviation(kSteps, gSx, gSy) > *tolerance)) {
            if (!out.put(15, *scale * x[e + 2], *scale * y[e + 2], e + 2))
                return 0;
        } else {
            betoqq_segments(kSteps, scale, tolerance, gSx, gSy, gSc, gSs, gSorigin, count, otypes,
                            ox, oy, origins, 2, 1, capacity, status);
            if (*status)
                return 0;
        }
        e += 2;
    }
    return 0;
}

namespace {

// The walk over the contours that the BE and ZR to QQ kernels share: n <= 0
// gives one start at (0, 0), one point is scaled, and every contour of at
// least minPoints points goes to convert(first, last).
template <class Convert>
int qqContours(const int16_t *types, const float *x, const float *y, int n, int contours,
               const int *ends, float scale, QqOut &out, int minPoints, Convert convert)
{
    *out.count = 0;
    *out.status = 0;
    if (n <= 0) {
        out.put(12, 0, 0, -1);
        return *out.status;
    }
    if (n == 1) {
        out.put(types[0], scale * x[0], scale * y[0], 0);
        return *out.status;
    }
    int first = 0;
    for (int c = 0; c < contours && first < n; ++c) {
        int last = std::min(ends[c], n - 1);
        if (last - first + 1 >= minPoints) {
            convert(first, last);
            if (*out.status)
                return *out.status;
        }
        first = std::max(first, last + 1);
    }
    return 0;
}

} // namespace

int betoqq_kernel(const int16_t *types, const float *x, const float *y, const int *n,
                  const int *contours, const int *ends, const float *scale, const float *tolerance,
                  int16_t *otypes, float *ox, float *oy, int *origins, int *count,
                  const int *capacity, const int *mode)
{
    int status = 0;
    QqOut out{otypes, ox, oy, origins, count, capacity, &status};
    return qqContours(types, x, y, *n, *contours, ends, *scale, out, 4, [&](int first, int last) {
        betoqq_contour(mode, &first, &last, scale, types, x, y, otypes, ox, oy, count, capacity,
                       tolerance, &status, origins);
    });
}

namespace {

// One piece o..u (numbered from 1) of a ZR curve run in the contour F..L.
bool zrQqPiece(int o, int u, int L, bool startMark, bool endMark, int mode, const float *factor,
               const float *eps, const int16_t *types, const float *x, const float *y,
               const float *work, const float *tx, const float *ty, const float *h,
               const float *ex, const float *ey, QqOut &out)
{
    auto end = [&] { return out.put(15, *factor * x[u - 1], *factor * y[u - 1], u - 1); };
    int sense = 0;
    if (u - o == 1) {
        biarcsense(o, types, x, y, tx, ty, work, ex, ey, h, &sense);
        if (sense == 0)
            return end();
    }
    const int n = 5 * (u - o);
    if (n > kQqSamples - 1) {
        *out.status = RWB_KERNEL_FULL;
        return false;
    }
    biarcsample2(x, y, tx, ty, ex, ey, h, o, u, gSx, gSy, gSc, gSs, gSlen, 4);
    for (int j = 0; j <= n; ++j)
        gSorigin[j] = j % 5 ? -1 : o + j / 5 - 1;
    // A corner that ends the contour is reached with the tangent the run
    // arrives with.
    if (u == L && types[L - 1] != 14 && L - 2 >= 1) {
        gSc[n] = work[L - 3];
        gSs[n] = work[L - 2];
    }
    if (startMark)
        tangentsnap(&gSc[0], &gSs[0]);
    if (endMark)
        tangentsnap(&gSc[n], &gSs[n]);
    if (gSc[0] == gSc[n] && gSs[0] == gSs[n])
        return end();
    const int flag = mode == 2 && (startMark || endMark) ? 1 : 0;
    betoqq_segments(n, factor, eps, gSx, gSy, gSc, gSs, gSorigin, out.count, out.types, out.x,
                    out.y, out.origins, mode, flag, out.capacity, out.status);
    return *out.status == 0;
}

} // namespace

int zrtoqq_kernel(const int *mode, const int *start, const int *end, const float *factor,
                  const int16_t *types, const float *x, const float *y, int16_t *otypes, float *ox,
                  float *oy, const int *capacity, int *count, float *o, float *tx, float *ty,
                  float *h, float *ex, float *ey, const float *eps, int *status, int *origins)
{
    *status = 0;
    QqOut out{otypes, ox, oy, origins, count, capacity, status};
    const int F = *start + 1, L = *end + 1, rule = 1;
    for (int i = F; i <= L; ++i) {
        if (types[i - 1] != 14 || i == F) {
            if (!putOnCurve(out, i == F ? types[i - 1] : 13, *factor, x, y, i - 1))
                return 0;
            continue;
        }
        int rs = i - 1, re = i;
        while (re < L && types[re - 1] == 14)
            ++re;
        if (splinetangents2(rs, re, F, L, types, x, y, tx, ty, o, ex, ey, h)) {
            *status = RWB_KERNEL_FULL;
            return 0;
        }
        bool startMark = rs == F && re == L;
        for (int a = rs; a < re;) {
            int u = re, turned = 0;
            zrpieceend(&rule, &a, &re, types, tx, ty, o, ex, ey, h, &u, &turned);
            if (!zrQqPiece(a, u, L, startMark, turned, *mode, factor, eps, types, x, y, o, tx, ty,
                           h, ex, ey, out))
                return 0;
            startMark = turned;
            a = u;
        }
        i = re;
    }
    return 0;
}

int zrtoqq_contours(const int16_t *types, const float *x, const float *y, const int *n,
                    const int *contours, const int *ends, float *o, float *tx, float *ty, float *h,
                    float *ex, float *ey, const float *factor, const float *eps, int16_t *otypes,
                    float *ox, float *oy, int *origins, int *count, const int *capacity,
                    const int *mode)
{
    int status = 0;
    QqOut out{otypes, ox, oy, origins, count, capacity, &status};
    return qqContours(types, x, y, *n, *contours, ends, *factor, out, 2, [&](int first, int last) {
        zrtoqq_kernel(mode, &first, &last, factor, types, x, y, otypes, ox, oy, capacity, count, o,
                      tx, ty, h, ex, ey, eps, &status, origins);
    });
}

int qq_merge_midpoints(int *n, int16_t *types, float *x, float *y)
{
    bool marked = false;
    for (int i = 1; i <= *n - 3; ++i) {
        if (types[i] != 13 || types[i - 1] != 14 || types[i + 1] != 14)
            continue;
        const float mx = (x[i - 1] + x[i + 1]) / 2, my = (y[i - 1] + y[i + 1]) / 2;
        if (std::fabs(mx - x[i]) < 1 && std::fabs(my - y[i]) < 1) {
            types[i] = 0;
            marked = true;
        }
    }
    if (marked)
        dropdeleted(n, types, x, y);
    return 0;
}

namespace {

// The guards of the QQ record operations: the record's status reset, and
// whether it has points of the given format.
bool hasPoints(RwbCharacter *rec, int format)
{
    rec->status = 0;
    return rec->pointCount > 0 && rec->types && rwb_kxytype(rec) == format;
}

} // namespace

int rwb_qq_reduce(RwbCharacter *rec)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (hasPoints(rec, RWB_FORMAT_QQ)) {
        const int s = ttInsertImpliedPoints(&rec->pointCount, rec->types, rec->x, rec->y,
                                            &rec->pointCapacity);
        if (s == 0)
            rwb_update_header(rec, 0, 1);
        else
            rec->status = s == 1 ? RWB_NO_MEMORY : RWB_POINT_CAPACITY;
    }
    return rec->status;
}

int rwb_qq_prepare_hints(RwbCharacter *rec)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (hasPoints(rec, RWB_FORMAT_QQ)) {
        qq_merge_midpoints(&rec->pointCount, rec->types, rec->x, rec->y);
        rwb_update_header(rec, 0, 1);
    }
    return rec->status;
}

int rwb_be_mark_tangents(RwbCharacter *rec)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (hasPoints(rec, RWB_FORMAT_BE) && rec->contours)
        marktangents(rec->types, rec->x, rec->y, rec->contours);
    return rec->status;
}
