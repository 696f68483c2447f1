#include "rwbheader.h"

#include "rwbround.h"
#include "rwbselect.h"

#include "rwbcontours.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void updateRightBearing(float *h)
{
    h[RWB_H_RSB] = h[RWB_H_WIDTH] - h[RWB_H_LSB] - h[RWB_H_XSIZE];
}

float headerOrZero(const RwbCharacter *rec, int i)
{
    return rec && rec->header ? rec->header[i] : 0.0f;
}

// Both roundings end by taking the metric fields from the rounded header.
void metricsFromHeader(RwbCharacter *rec)
{
    rec->width = rec->header[RWB_H_WIDTH];
    rec->lsb = rec->header[RWB_H_LSB];
    rec->height = rwbRound(float(rec->height));
    rec->tsb = rwbRound(float(rec->tsb));
}

// The points move by whole units so that the bearing less the offset is
// the left edge.
void roundToIntegers(RwbCharacter *rec, float offset = 0.0f)
{
    float *h = rec->header;
    const float d = rwbRound(h[RWB_H_LSB]) - rwbRound(h[RWB_H_XMIN]) - rwbRound(offset);
    h[RWB_H_WIDTH] = rwbRound(h[RWB_H_WIDTH]);
    h[RWB_H_LSB] = rwbRound(h[RWB_H_LSB]);
    h[RWB_H_XMIN] = rwbRound(h[RWB_H_XMIN] + d);
    h[RWB_H_XMAX] = rwbRound(h[RWB_H_XMAX] + d);
    h[RWB_H_YMIN] = rwbRound(h[RWB_H_YMIN]);
    h[RWB_H_YMAX] = rwbRound(h[RWB_H_YMAX]);
    h[RWB_H_XSIZE] = h[RWB_H_XMAX] - h[RWB_H_XMIN];
    updateRightBearing(h);
    metricsFromHeader(rec);
    for (int i = 0; i < rec->pointCount; ++i) {
        rec->x[i] = rwbRound(rec->x[i] + d);
        rec->y[i] = rwbRound(rec->y[i]);
    }
}

void roundToGrid16(RwbCharacter *rec)
{
    float *h = rec->header;
    const float extents[] = {h[RWB_H_WIDTH], h[RWB_H_LSB], h[RWB_H_XSIZE], h[RWB_H_RSB],
                             h[RWB_H_XMAX] - h[RWB_H_XMIN], h[RWB_H_YMIN], h[RWB_H_YMAX]};
    float m = 32767.0f;
    for (float v : extents)
        m = std::fmax(m, std::fabs(v));
    m = std::fmax(m, h[RWB_H_XMAX] - h[RWB_H_XMIN] + 1.0f);
    m = std::fmax(m, h[RWB_H_YMAX] - h[RWB_H_YMIN] + 1.0f);
    const float f = m > 32767.0f ? std::ceil(m / 32767.0f) : 1.0f;
    const auto grid = [f](float v) { return rwbRound(v / f) * f; };
    const float x0 = h[RWB_H_XMIN];
    h[RWB_H_WIDTH] = grid(h[RWB_H_WIDTH]);
    h[RWB_H_LSB] = grid(h[RWB_H_LSB]);
    h[RWB_H_XMIN] = 0.0f;
    h[RWB_H_XMAX] = grid(h[RWB_H_XMAX] - x0);
    h[RWB_H_YMIN] = grid(h[RWB_H_YMIN]);
    h[RWB_H_YMAX] = grid(h[RWB_H_YMAX]);
    h[RWB_H_XSIZE] = grid(h[RWB_H_XSIZE]);
    h[RWB_H_RSB] = grid(h[RWB_H_RSB]);
    metricsFromHeader(rec);
    const float y0 = h[RWB_H_YMIN];
    for (int i = 0; i < rec->pointCount; ++i) {
        rec->x[i] = (rwbRound((rec->x[i] - x0) / f + 1.0f) - 1.0f) * f;
        rec->y[i] = y0 + (rwbRound((rec->y[i] - y0) / f + 1.0f) - 1.0f) * f;
    }
}

#if defined(__SSE2__)
// The extremes of points k.. four at a time while four remain, none of them
// skipped, merged into x0 .. y1 as the loops after it would take them;
// kCopy copies the points to dx and dy on the way. Returns the first point
// left. _mm_min_ps(v, m) is v < m ? v : m, which is std::min(m, v), and
// _mm_max_ps(v, m) is std::max(m, v): a NaN start stays NaN and a later NaN
// is passed over in every lane as in the loops, and the lanes merge the
// same way.
template <bool kCopy>
int boxLanes(const float *x, const float *y, int k, int n, float *dx, float *dy, float *x0, float *x1, float *y0,
             float *y1)
{
    __m128 ax0 = _mm_set1_ps(*x0), ax1 = _mm_set1_ps(*x1), ay0 = _mm_set1_ps(*y0), ay1 = _mm_set1_ps(*y1);
    for (; k + 4 <= n; k += 4) {
        const __m128 vx = _mm_loadu_ps(x + k), vy = _mm_loadu_ps(y + k);
        if constexpr (kCopy) {
            _mm_storeu_ps(dx + k, vx);
            _mm_storeu_ps(dy + k, vy);
        }
        ax0 = _mm_min_ps(vx, ax0);
        ax1 = _mm_max_ps(vx, ax1);
        ay0 = _mm_min_ps(vy, ay0);
        ay1 = _mm_max_ps(vy, ay1);
    }
    float lanes[4][4];
    rwbMergeLanes(ax0, ax1, ay0, ay1, lanes, x0, x1, y0, y1);
    // Zeros of both signs among a register's lanes: rare, and looked into
    // only then.
    const __m128 acc[4] = {ax0, ax1, ay0, ay1};
    float *extremes[4] = {x0, x1, y0, y1};
    for (int i = 0; i < 4; ++i) {
        const unsigned zeros = unsigned(_mm_movemask_ps(_mm_cmpeq_ps(acc[i], _mm_setzero_ps())));
        const unsigned signs = unsigned(_mm_movemask_ps(acc[i]));
        if ((zeros & signs) && (zeros & ~signs))
            rwbSettleZero(extremes[i], lanes[i], i < 2 ? x : y);
    }
    return k;
}
#endif

// The points' box into the header, both axes in one pass, each as minmax
// takes it (points of negative type skipped; the first point, or 0 when it
// is skipped, to start from).
void boxOf(const int16_t *types, const float *x, const float *y, int n, float *h)
{
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (n > 0 && types[0] >= 0) {
        x0 = x1 = x[0];
        y0 = y1 = y[0];
    }
    int k = 1;
#if defined(__SSE2__)
    // Without skipped points, four at a time. The types' sign bits
    // together, in a loop the compiler vectorises.
    unsigned bits = 0;
    for (int i = 1; i < n; ++i)
        bits |= uint16_t(types[i]);
    const bool skipped = bits & 0x8000u;
    if (!skipped && n >= 5)
        k = boxLanes<false>(x, y, k, n, nullptr, nullptr, &x0, &x1, &y0, &y1);
#endif
    for (; k < n; ++k) {
        if (types[k] < 0)
            continue;
        x0 = std::min(x0, x[k]);
        x1 = std::max(x1, x[k]);
        y0 = std::min(y0, y[k]);
        y1 = std::max(y1, y[k]);
    }
    h[RWB_H_XMIN] = x0;
    h[RWB_H_XMAX] = x1;
    h[RWB_H_YMIN] = y0;
    h[RWB_H_YMAX] = y1;
}

// box: x min, x max, y min, y max of the points as minmax takes them, or
// null to take them here.
int rebuildContours(RwbCharacter *rec, const float *box)
{
    // A single point still makes one contour of its own. A table with room
    // for a contour per point needs no count.
    const bool roomy = rec->header && 6LL * rec->pointCount + 2 <= rec->contourCapacity;
    const int starts = roomy ? 1 : rwb_count_contour_starts(rec);
    if (rwb_resize_contours(rec, 1, starts > 0 ? starts : 1))
        return rwb_get_status(rec);
    int n = rec->pointCount;
    int status = 0;
    if (rec->flags & RWB_RANGES_ONLY) {
        contourranges(rec->types, rec->x, rec->y, &n, rec->contours, &rec->contourCapacity, &status);
    } else if (box) {
        const float range[4] = {box[0], box[1], box[2], box[3]};
        fkhzrInRange(rec->types, rec->x, rec->y, &n, rec->contours, &rec->contourCapacity, &status, range);
    } else {
        fkhzr_(rec->types, rec->x, rec->y, &n, rec->contours, &rec->contourCapacity, &status);
    }
    rec->status = status;
    return status;
}

// The header's fields that do not come from the points' box.
void headerFields(const RwbCharacter *rec, float *h)
{
    static const float fixed[] = {0, 0, 3, 0, 0, 12, 1};
    std::memcpy(h, fixed, sizeof fixed);
    h[RWB_H_NUMBER] = float(rec->number);
    h[RWB_H_POINT_COUNT] = float(rec->pointCount);
    h[RWB_H_WIDTH] = float(rec->width);
    h[RWB_H_LSB] = float(rec->lsb);
    h[RWB_H_SCALE] = 1.0f;
}

// The bearings once the box and x size are in the header.
void bearingFields(const RwbCharacter *rec, float *h)
{
    updateRightBearing(h);
    if (rec->pointCount == 0) {
        h[RWB_H_LSB] = h[RWB_H_WIDTH] / 2.0f;
        h[RWB_H_RSB] = h[RWB_H_LSB];
    }
}

bool overlaps(const void *a, const void *b, size_t bytes)
{
    const auto p = reinterpret_cast<uintptr_t>(a), q = reinterpret_cast<uintptr_t>(b);
    return p < q + bytes && q < p + bytes;
}

// The header once n points and their box are in the record.
void pointsTaken(RwbCharacter *rec, int n)
{
    float *h = rec->header;
    rec->pointCount = n;
    headerFields(rec, h);
    h[RWB_H_XSIZE] = h[RWB_H_XMAX] - h[RWB_H_XMIN];
    bearingFields(rec, h);
    rec->status = RWB_OK;
}

// rwb_set_points on a ranges-only point record with room for a contour per
// point, from arrays apart from its own: the types are copied while their
// contour starts are taken, the coordinates while their box is, where the
// general path copies and then reads everything twice more. Header, table
// and status come out as rwb_update_header(rec, 0, 1) leaves them.
void takePoints(RwbCharacter *rec, int n, const int16_t *types, const float *x, const float *y)
{
    int16_t *dt = rec->types;
    float *dx = rec->x, *dy = rec->y;
    int16_t *table = rec->contours;
    float *h = rec->header;
    // The types' sign bits from the second point on, as boxOf takes them.
    bool skipped = false;
    if (n == 1) {
        dt[0] = types[0];
        // A single point still makes one contour of its own.
        const int16_t one[8] = {0, 8, 0, 3, 0, 0, 0, 1};
        std::copy(one, one + 8, table);
    } else if (n > 1) {
        int contours = 0, open = -1;
        const auto start = [&](int s) {
            if (open >= 0)
                rwbSetRangeRecord(table, contours, open, s - open);
            ++contours;
            open = s;
        };
        dt[0] = types[0];
        if (types[0] == RWB_FIRST)
            start(0);
        int k = 1;
        unsigned bits = 0;
#if defined(__SSE2__)
        const __m128i first = _mm_set1_epi16(RWB_FIRST);
        __m128i any = _mm_setzero_si128();
        for (; k + 8 <= n; k += 8) {
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i *>(types + k));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dt + k), t);
            any = _mm_or_si128(any, t);
            // One bit per type, the low one of its two bytes.
            for (unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(t, first))) & 0x5555u; m; m &= m - 1)
                start(k + (__builtin_ctz(m) >> 1));
        }
        bits = unsigned(_mm_movemask_epi8(any)) & 0xAAAAu;
#endif
        for (; k < n; ++k) {
            dt[k] = types[k];
            bits |= uint16_t(types[k]) & 0x8000u;
            if (types[k] == RWB_FIRST)
                start(k);
        }
        skipped = bits != 0;
        if (open >= 0)
            rwbSetRangeRecord(table, contours, open, n - open);
        // No contour start: the table is empty, its words past the length
        // untouched.
        rwbSplitWords(6 * contours + 2, table);
    } else {
        rwbSplitWords(2, table);
    }
    bool boxed = false;
#if defined(__SSE2__)
    // boxOf's four lanes, the same points in each and merged the same way.
    if (!skipped && n >= 5) {
        dx[0] = x[0];
        dy[0] = y[0];
        float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        if (types[0] >= 0) {
            x0 = x1 = x[0];
            y0 = y1 = y[0];
        }
        const int k0 = boxLanes<true>(x, y, 1, n, dx, dy, &x0, &x1, &y0, &y1);
        // No skipped point among the rest either.
        for (int k = k0; k < n; ++k) {
            dx[k] = x[k];
            dy[k] = y[k];
            x0 = std::min(x0, x[k]);
            x1 = std::max(x1, x[k]);
            y0 = std::min(y0, y[k]);
            y1 = std::max(y1, y[k]);
        }
        h[RWB_H_XMIN] = x0;
        h[RWB_H_XMAX] = x1;
        h[RWB_H_YMIN] = y0;
        h[RWB_H_YMAX] = y1;
        boxed = true;
    }
#endif
    if (!boxed) {
        // The record's own arrays are taken where they are.
        if (dx != x)
            std::memcpy(dx, x, size_t(n) * sizeof *x);
        if (dy != y)
            std::memcpy(dy, y, size_t(n) * sizeof *y);
        boxOf(dt, dx, dy, n, h);
    }
    pointsTaken(rec, n);
}

} // namespace

int rwb_update_header(RwbCharacter *rec, int shift, int rebuild)
{
    if (rwb_allocate(rec))
        return rwb_get_status(rec);
    float *h = rec->header;
    headerFields(rec, h);
    const bool bitmap = rwb_kxytype(rec) == RWB_FORMAT_BITMAP;
    if (bitmap) {
        h[RWB_H_XSIZE] = h[RWB_H_XMAX] - h[RWB_H_XMIN] + 1.0f;
        if (rebuild && rec->contourCapacity >= 2) {
            rec->contours[0] = 0;
            rec->contours[1] = 2;
        }
    } else {
        boxOf(rec->types, rec->x, rec->y, rec->pointCount, h);
        h[RWB_H_XSIZE] = h[RWB_H_XMAX] - h[RWB_H_XMIN];
    }
    bearingFields(rec, h);
    if (bitmap)
        return rec->status;
    // The box just taken is the one the contour table starts from, unless
    // the points move.
    bool boxed = true;
    if (shift && h[RWB_H_XMIN] != 0.0f) {
        boxed = false;
        const float dx = h[RWB_H_XMIN];
        for (int i = 0; i < rec->pointCount; ++i)
            rec->x[i] -= dx;
        h[RWB_H_XMAX] -= dx;
        h[RWB_H_XMIN] = 0.0f;
    }
    if (rebuild)
        rebuildContours(rec, boxed ? &h[RWB_H_XMIN] : nullptr);
    return rec->status;
}

int rwb_count_contour_starts(const RwbCharacter *rec)
{
    if (!rec || !rec->types)
        return 0;
    int starts = 0;
    for (int i = 0; i < rec->pointCount; ++i)
        starts += rec->types[i] == RWB_FIRST;
    return starts;
}

int rwb_rebuild_contours(RwbCharacter *rec)
{
    return rebuildContours(rec, nullptr);
}

int rwb_set_points(RwbCharacter *rec, int n, const int16_t *types, const float *x, const float *y)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (n < 0) {
        rec->status = RWB_BAD_ARGUMENT;
        return rec->status;
    }
    if (rwb_resize_points(rec, 1, n))
        return rwb_get_status(rec);
    const size_t count = size_t(n);
    // Each point is read before it is written: the record's own arrays, or
    // arrays apart from them.
    const auto apart = [count](const void *a, const void *b, size_t size) {
        return a == b || !overlaps(a, b, count * size);
    };
    if ((rec->flags & RWB_RANGES_ONLY) && rwb_kxytype(rec) != RWB_FORMAT_BITMAP && types && x && y
        && 6LL * std::max(n, 1) + 2 <= rec->contourCapacity && apart(types, rec->types, sizeof *types)
        && apart(x, rec->x, sizeof *x) && apart(y, rec->y, sizeof *y)) {
        takePoints(rec, n, types, x, y);
        return rec->status;
    }
    if (types && types != rec->types)
        std::memmove(rec->types, types, count * sizeof *types);
    if (x && x != rec->x)
        std::memmove(rec->x, x, count * sizeof *x);
    if (y && y != rec->y)
        std::memmove(rec->y, y, count * sizeof *y);
    rec->pointCount = n;
    return rwb_update_header(rec, 0, 1);
}

int rwb_set_contour_points(RwbCharacter *rec, int n, const int32_t *starts, int contours, const float *box)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (n < 0 || contours < 0 || (contours > 0 && !starts) || (n > 0 && contours == 0) || (n == 0 && contours > 0)) {
        rec->status = RWB_BAD_ARGUMENT;
        return rec->status;
    }
    if (rwb_allocate(rec))
        return rwb_get_status(rec);
    if (n > rec->pointCapacity) {
        rec->status = RWB_BAD_ARGUMENT;
        return rec->status;
    }
    // A single point makes a contour of its own, which the general path
    // builds; so does a table without room for the ranges, and it refuses a
    // contour longer than a range's count word holds.
    if (!(rec->flags & RWB_RANGES_ONLY) || rwb_kxytype(rec) == RWB_FORMAT_BITMAP || n == 1
        || n > kMaxContourPoints || 6LL * std::max(contours, 1) + 2 > rec->contourCapacity) {
        rec->pointCount = n;
        return rwb_update_header(rec, 0, 1);
    }
    int16_t *table = rec->contours;
    for (int c = 0; c < contours; ++c) {
        const int next = c + 1 < contours ? starts[c + 1] : n;
        rwbSetRangeRecord(table, c + 1, starts[c], next - starts[c]);
    }
    rwbSplitWords(6 * contours + 2, table);
    float *h = rec->header;
    if (box) {
        h[RWB_H_XMIN] = box[0];
        h[RWB_H_XMAX] = box[1];
        h[RWB_H_YMIN] = box[2];
        h[RWB_H_YMAX] = box[3];
    } else {
        boxOf(rec->types, rec->x, rec->y, n, h);
    }
    pointsTaken(rec, n);
    return rec->status;
}

int rwb_set_point_count(RwbCharacter *rec, int n)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (n == rec->pointCount)
        return RWB_OK;
    return rwb_set_points(rec, n, rec->types, rec->x, rec->y);
}

int rwb_set_width(RwbCharacter *rec, double w)
{
    if (rwb_resize_points(rec, 0, 0))
        return rwb_get_status(rec);
    rec->width = w;
    rec->header[RWB_H_WIDTH] = float(w);
    updateRightBearing(rec->header);
    return rec->status;
}

int rwb_set_lsb(RwbCharacter *rec, double l)
{
    if (rwb_resize_points(rec, 0, 0))
        return rwb_get_status(rec);
    rec->lsb = l;
    rec->header[RWB_H_LSB] = float(l);
    updateRightBearing(rec->header);
    return rec->status;
}

int rwb_set_number_and_widths(RwbCharacter *rec, int number, double width, double lsb)
{
    if (rwb_allocate(rec))
        return rwb_get_status(rec);
    rec->number = number;
    rec->width = width;
    rec->lsb = lsb;
    rec->header[RWB_H_NUMBER] = float(number);
    rec->header[RWB_H_WIDTH] = float(width);
    rec->header[RWB_H_LSB] = float(lsb);
    updateRightBearing(rec->header);
    return rec->status;
}

int rwb_set_metrics(RwbCharacter *rec, int number, double width, double lsb, double height, double tsb)
{
    int status = rwb_set_number_and_widths(rec, number, width, lsb);
    if (!status)
        status = rwb_set_height(rec, height);
    if (!status)
        status = rwb_set_tsb(rec, tsb);
    return status;
}

int rwb_clear(RwbCharacter *rec)
{
    if (!rec)
        return RWB_NO_RECORD;
    int failed = RWB_OK;
    const auto step = [&failed](int status) {
        if (status)
            failed = status;
    };
    step(rwb_set_points(rec, 0, nullptr, nullptr, nullptr));
    step(rwb_set_metrics(rec, -1, 0, 0, 0, 0));
    step(rwb_set_unit(rec, 0));
    step(rwb_set_extra(rec, nullptr));
    step(rwb_set_selection(rec, nullptr, 0));
    step(rwb_set_flags(rec, 0));
    rec->status = failed;
    return failed;
}

void rwb_header_values(RwbCharacter *rec, int mode, int *number, int *value4, int *value6, int *points,
                       double *width, double *lsb, double *xsize, double *rsb, double *xmin, double *xmax,
                       double *ymin, double *ymax, int *value16)
{
    if (rwb_allocate(rec))
        return;
    float *h = rec->header;
    struct IntSlot {
        int *value;
        int index;
        bool countField; // number and point count: written in mode 2 only
    };
    const IntSlot ints[] = {{number, RWB_H_NUMBER, true}, {value4, 4, false}, {value6, 6, false},
                            {points, RWB_H_POINT_COUNT, true}, {value16, RWB_H_SCALE, false}};
    double *const reals[] = {width, lsb, xsize, rsb, xmin, xmax, ymin, ymax};
    for (const IntSlot &slot : ints) {
        if (!slot.value)
            continue;
        if (mode == 0)
            *slot.value = rwbRoundInt(h[slot.index]);
        else if (!slot.countField || mode == 2)
            h[slot.index] = float(*slot.value);
    }
    for (int i = 0; i < 8; ++i) {
        if (!reals[i])
            continue;
        if (mode == 0)
            *reals[i] = h[RWB_H_WIDTH + i];
        else
            h[RWB_H_WIDTH + i] = float(*reals[i]);
    }
}

int rwb_round(RwbCharacter *rec, int mode)
{
    if (rwb_update_header(rec, 0, 0))
        return rwb_get_status(rec);
    if (mode == 1 || mode == 2)
        roundToIntegers(rec);
    else if (mode == 0)
        roundToGrid16(rec);
    return rec->status;
}

namespace {

// An on-curve point lying between its two control points, and those two.
struct Midpoint {
    int at, before, after, closing; // closing: the repeat of a contour's first point, or -1
};

bool halfway(float p, float a, float b)
{
    return std::fabs(2.0f * p - (a + b)) <= 1e-4f + 1e-6f * (std::fabs(a) + std::fabs(b));
}

// The on-curve points of a TrueType record that sit half way between the
// control points on either side: the points a glyph leaves implied.
std::vector<Midpoint> midpointsOf(const RwbCharacter *rec)
{
    std::vector<Midpoint> out;
    const int n = rec->pointCount;
    std::vector<int> contour;
    const auto take = [&] {
        int closing = -1;
        const size_t m0 = contour.size();
        if (m0 > 1 && rec->x[contour.back()] == rec->x[contour.front()]
            && rec->y[contour.back()] == rec->y[contour.front()]) {
            closing = contour.back();
            contour.pop_back();
        }
        const size_t m = contour.size();
        // The first point is on-curve unless its closing repeat is a control point.
        const auto control = [&](size_t k) {
            const int i = contour[k];
            if (k == 0)
                return closing >= 0 && rec->types[closing] == RWB_CURVE;
            return rec->types[i] == RWB_CURVE;
        };
        for (size_t k = 0; m > 2 && k < m; ++k) {
            const size_t kb = (k + m - 1) % m, ka = (k + 1) % m;
            const int i = contour[k], b = contour[kb], a = contour[ka];
            if (!control(k) && control(kb) && control(ka) && halfway(rec->x[i], rec->x[b], rec->x[a])
                && halfway(rec->y[i], rec->y[b], rec->y[a]))
                out.push_back(Midpoint{i, b, a, k == 0 ? closing : -1});
        }
        contour.clear();
    };
    for (int i = 0; i < n; ++i) {
        const int16_t t = rec->types[i];
        if (t != RWB_FIRST && t != RWB_CORNER && t != RWB_CURVE && t != RWB_TANGENT)
            continue;
        if (t == RWB_FIRST)
            take();
        contour.push_back(i);
    }
    take();
    return out;
}

} // namespace

int rwb_round_truetype(RwbCharacter *rec, double offset)
{
    if (rwb_update_header(rec, 0, 0))
        return rwb_get_status(rec);
    const std::vector<Midpoint> midpoints = midpointsOf(rec);
    roundToIntegers(rec, float(offset));
    for (const Midpoint &p : midpoints) {
        rec->x[p.at] = (rec->x[p.before] + rec->x[p.after]) / 2.0f;
        rec->y[p.at] = (rec->y[p.before] + rec->y[p.after]) / 2.0f;
        if (p.closing >= 0) {
            rec->x[p.closing] = rec->x[p.at];
            rec->y[p.closing] = rec->y[p.at];
        }
    }
    return rec->status;
}

int rwb_set_origin_from(RwbCharacter *dst, const RwbCharacter *src)
{
    if (!dst || !src)
        return RWB_NO_RECORD;
    dst->originX = headerOrZero(src, RWB_H_XMIN) - float(src->lsb);
    dst->originY = headerOrZero(src, RWB_H_YMAX) + float(src->tsb);
    return RWB_OK;
}

int rwb_update_origin(RwbCharacter *rec)
{
    return rwb_set_origin_from(rec, rec);
}

int rwb_set_bearings_from_origin(RwbCharacter *rec)
{
    if (!rec)
        return RWB_NO_RECORD;
    const int status = rwb_set_lsb(rec, headerOrZero(rec, RWB_H_XMIN) - rec->originX);
    if (status)
        return status;
    return rwb_set_tsb(rec, rec->originY - headerOrZero(rec, RWB_H_YMAX));
}
