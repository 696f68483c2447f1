// Format and unit conversion of a record. Each converter keeps a copy of the
// record and puts it back when it fails, so a failed conversion never leaves
// a half-converted, rescaled or emptied outline behind.
#include "rwbconvert.h"

#include "rwbbetozr.h"
#include "rwbcontours.h"
#include "rwbdetail.h"
#include "rwbheader.h"
#include "rwbkernels.h"
#include "rwblines.h"
#include "rwbpath.h"
#include "rwbqq.h"
#include "rwbround.h"
#include "rwbselect.h"
#include "rwbtransform.h"
#include "rwbzrprepare.h"
#include "rwbzrtoconic.h"
#include "zovalloc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// ZR tolerances hold for a body of this many units; also the unit of a
// record that has none.
constexpr int kBody = 15000;
// Standard tolerances of a ZR conversion: merge distance, extremum margin
// in percent, fitting tolerance.
constexpr float kTdo = 1.0f, kTol = 30.0f, kEps = 15.0f;

// The lists a snapshot copies the record into.
struct SnapshotLists {
    std::vector<int16_t> types, table;
    std::vector<float> x, y, header;
    std::vector<int32_t> selection;
};

// The outline of a record as a converter found it: points, header,
// contour table, metrics and flags. Cheaper than a whole record, which
// holds its full capacity.
struct Snapshot {
    std::vector<int16_t> &types, &table;
    std::vector<float> &x, &y, &header;
    std::vector<int32_t> &selection;
    int pointCount = 0, unit = 0, number = 0;
    double width = 0, lsb = 0, height = 0, tsb = 0;
    uint32_t flags = 0;

    Snapshot(const RwbCharacter *rec, SnapshotLists &lists)
        : types(lists.types), table(lists.table), x(lists.x), y(lists.y), header(lists.header),
          selection(lists.selection), pointCount(rec->pointCount), unit(rec->unit), number(rec->number),
          width(rec->width), lsb(rec->lsb), height(rec->height), tsb(rec->tsb), flags(rec->flags)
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
        else
            selection.clear();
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
        // Adopting a converter's arrays frees the selection flags.
        if (!selection.empty() && (rec->selection || rwb_selection(rec, RWB_SELECTION_CREATE)))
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

// The thread's snapshot lists, kept for its next conversion: a viewer
// converts every glyph's outline for painting, and six fresh lists cost
// about as much as a small glyph's conversion. A conversion inside another
// one takes lists of its own.
class KeptSnapshotLists
{
public:
    KeptSnapshotLists() : m_lists(s_inUse ? m_own : s_lists), m_took(!s_inUse) { s_inUse = true; }
    ~KeptSnapshotLists()
    {
        if (!m_took)
            return;
        // A glyph of many thousand points keeps no room after it.
        if (m_lists.x.capacity() > 8192)
            m_lists = SnapshotLists{};
        s_inUse = false;
    }
    KeptSnapshotLists(const KeptSnapshotLists &) = delete;
    KeptSnapshotLists &operator=(const KeptSnapshotLists &) = delete;
    SnapshotLists &lists() { return m_lists; }

private:
    static inline thread_local SnapshotLists s_lists;
    static inline thread_local bool s_inUse = false;
    SnapshotLists m_own;
    SnapshotLists &m_lists;
    bool m_took;
};

// What rwb_qqtobe changes before it can no longer fail: the point types and
// the contour table. The points, which a painting copy of every glyph
// would otherwise copy twice, stay as they are.
struct TypesAndTable {
    std::vector<int16_t> &types, &table;

    TypesAndTable(const RwbCharacter *rec, SnapshotLists &lists) : types(lists.types), table(lists.table)
    {
        types.assign(rec->types, rec->types + rec->pointCount);
        const int words = std::min(6 * rwbContourTotal(rec->contours) + 2, int(rec->contourCapacity));
        table.assign(rec->contours, rec->contours + words);
    }
    void restore(RwbCharacter *rec) const
    {
        std::copy(types.begin(), types.end(), rec->types);
        std::copy(table.begin(), table.end(), rec->contours);
    }
};

// Runs a converter body; on failure the record gets back what Saved keeps
// of it (by default its whole outline) and keeps the body's status.
template <class Saved = Snapshot, class Body> int guarded(RwbCharacter *rec, Body body)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (rwb_allocate(rec))
        return rwb_get_status(rec);
    KeptSnapshotLists lists;
    const Saved saved(rec, lists.lists());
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

// Work and output arrays of the ZR converters, all of one length so that
// the kernels can insert points without reallocating.
struct ZrWork {
    float *work[6] = {};
    int16_t *types = nullptr;
    float *x = nullptr, *y = nullptr;
    int size = 0;

    bool allocate(int n)
    {
        size = n;
        bool ok = true;
        for (float *&w : work)
            ok = (w = ttCallocArray<float>((unsigned long long)n)) && ok;
        types = ttCallocArray<int16_t>((unsigned long long)n);
        x = ttCallocArray<float>((unsigned long long)n);
        y = ttCallocArray<float>((unsigned long long)n);
        return ok && types && x && y;
    }
    float *o() { return work[0]; }
    float *tx() { return work[1]; }
    float *ty() { return work[2]; }
    float *h() { return work[3]; }
    float *ex() { return work[4]; }
    float *ey() { return work[5]; }

    // The output arrays become the record's point arrays, not copied.
    void adopt(RwbCharacter *rec, int count)
    {
        zovfree(&rec->types);
        zovfree(&rec->x);
        zovfree(&rec->y);
        rwb_selection(rec, RWB_SELECTION_FREE);
        rec->types = types;
        rec->x = x;
        rec->y = y;
        types = nullptr;
        x = y = nullptr;
        rec->pointCapacity = size;
        pointBitmapViews(rec);
        rec->pointCount = count;
        rec->header[RWB_H_POINT_COUNT] = float(count);
    }

    ZrWork() = default;
    ZrWork(const ZrWork &) = delete;
    ZrWork &operator=(const ZrWork &) = delete;
    ~ZrWork()
    {
        for (float *&w : work)
            zovfree(&w);
        zovfree(&types);
        zovfree(&x);
        zovfree(&y);
    }
};

// The last point of each contour, numbered from 0, as the QQ kernels take
// them.
std::vector<int> contourEnds(const int16_t *table)
{
    int contours = 0, last = 0;
    contourcount(table, &contours, &last);
    std::vector<int> ends(static_cast<size_t>(contours > 0 ? contours : 0));
    for (int c = 0; c < contours; ++c) {
        int sense = 0, nesting = 0, first = 0;
        zr4poi0(table, c, &sense, &nesting, &first, &ends[size_t(c)]);
    }
    return ends;
}

// What both ZR converters do before fitting: room for twice the points,
// the work arrays, the scale (to the body, or 1), close points merged,
// curve runs prepared, the metrics rounded.
int prepareZr(RwbCharacter *rec, ZrWork &work, float tdo, float tol, float scale)
{
    const int n = rec->pointCount;
    if (rwb_resize_points(rec, 1, 2 * n))
        return rwb_get_status(rec);
    int s = rec->pointCapacity;
    if (n >= s / 2)
        s = 2 * n;
    if (!work.allocate(s))
        return RWB_NO_MEMORY;
    if (scale != 1.0f)
        rwb_scale(rec, 1, scale, scale);
    float *h = rec->header;
    int count = n, status = 0;
    mergeclosepoints(&count, rec->types, rec->x, rec->y, &tdo);
    const auto counted = [&] {
        rec->pointCount = count;
        h[RWB_H_POINT_COUNT] = float(count);
        contourtable(rec->types, &count, rec->contours, &rec->contourCapacity, &status);
        return status;
    };
    if (counted())
        return status;
    const int mode = 2;
    int margin = rwbRoundInt(tol);
    status = zrtobe_prepare(rec->x, rec->y, rec->types, work.tx(), work.ty(), work.o(), work.ex(),
                            work.ey(), work.h(), h, rec->contours, &s, &mode, &count, &margin);
    if (status || counted())
        return status;
    rwb_round_metrics(h);
    return RWB_OK;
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

int rwb_zrtobe(RwbCharacter *rec, int unit)
{
    return rwb_zrtobe_tol(rec, unit, 0, kTdo, kTol, kEps);
}

int rwb_zrtobe_tol(RwbCharacter *rec, int unit, int, float tdo, float tol, float eps)
{
    return guarded(rec, [=]() -> int {
        // A record without a unit has the body's: no scaling, and no
        // division by zero.
        const int U = unit > 0 ? unit : kBody;
        ZrWork work;
        const float toBody = float(kBody) / float(U);
        int status = prepareZr(rec, work, tdo, tol, toBody);
        if (status)
            return status;
        const float scale = 1.0f;
        const int mode = 2;
        int count = 0;
        zrtoconic(rec->header, rec->contours, &scale, rec->types, rec->x, rec->y, work.types, work.x,
                  work.y, &work.size, &count, work.o(), work.tx(), work.ty(), work.h(), work.ex(),
                  work.ey(), &eps, &mode, &status);
        if (status)
            return status;
        work.adopt(rec, count);
        rwb_cntobe(rec);
        rwb_scale(rec, 1, float(U) / float(kBody), float(U) / float(kBody));
        rec->lsb = rec->header[RWB_H_LSB];
        rec->width = rec->header[RWB_H_WIDTH];
        return rwb_rebuild_contours(rec);
    });
}

int rwb_zrtobe_ongrid(RwbCharacter *rec, int grid, int, float tdo, float tol, float eps)
{
    return guarded(rec, [=]() -> int {
        // The fitting works in grid units; tdo stays in record units.
        const int body = rwb_get_unit(rec, kBody);
        const float factor = float(grid > 0 ? grid : kBody) / float(body);
        ZrWork work;
        int status = prepareZr(rec, work, tdo, tol, 1.0f);
        if (status)
            return status;
        const int mode = 2;
        int count = 0;
        zrtoconic(rec->header, rec->contours, &factor, rec->types, rec->x, rec->y, work.types, work.x,
                  work.y, &work.size, &count, work.o(), work.tx(), work.ty(), work.h(), work.ex(),
                  work.ey(), &eps, &mode, &status);
        if (status)
            return status;
        work.adopt(rec, count);
        rwb_cntobe(rec);
        for (int i = 0; i < rec->pointCount; ++i) {
            rec->x[i] = rwbRound(rec->x[i]) / factor;
            rec->y[i] = rwbRound(rec->y[i]) / factor;
        }
        rec->lsb = rec->header[RWB_H_LSB];
        rec->width = rec->header[RWB_H_WIDTH];
        return rwb_rebuild_contours(rec);
    });
}

int rwb_zrtoqq(RwbCharacter *rec)
{
    return rwb_zrtobe_dyn(rec, rwb_get_unit(rec, kBody), 0, kTdo, kTol, kEps);
}

int rwb_zrtobe_dyn(RwbCharacter *rec, int grid, int, float tdo, float tol, float eps)
{
    return guarded(rec, [=]() mutable -> int {
        const int body = rwb_get_unit(rec, kBody);
        const float factor = float(grid > 0 ? grid : kBody) / float(body);
        std::printf("rwb_zrtobe_dyn: body %ld targetgrid %ld eps %f factor %f tol %f tdo %f\n", long(body),
                    long(grid), double(eps), double(factor), double(tol), double(tdo));
        int mode = 0;
        if (eps < 0) {
            eps = -eps;
            mode = 2;
            std::puts("qqtyp is noe 2");
        }
        rec->status = RWB_OK;
        if (rec->pointCount == 0) {
            rwb_set_format(rec, RWB_FORMAT_QQ);
            return RWB_OK;
        }
        ZrWork work;
        int status = prepareZr(rec, work, tdo, tol, 1.0f);
        if (status)
            return status;
        const std::vector<int> ends = contourEnds(rec->contours);
        int contours = int(ends.size());
        int n = rec->pointCount, count = 0;
        status = zrtoqq_contours(rec->types, rec->x, rec->y, &n, &contours, ends.data(), work.o(), work.tx(),
                                 work.ty(), work.h(), work.ex(), work.ey(), &factor, &eps, work.types,
                                 work.x, work.y, nullptr, &count, &work.size, &mode);
        if (status)
            return status;
        work.adopt(rec, count);
        // On the grid: whole in grid units, then back in the record's.
        for (int i = 0; i < count; ++i) {
            rec->x[i] = rwbRound(rec->x[i]) / factor;
            rec->y[i] = rwbRound(rec->y[i]) / factor;
        }
        rec->lsb = rec->header[RWB_H_LSB];
        rec->width = rec->header[RWB_H_WIDTH];
        status = rwb_rebuild_contours(rec);
        rwb_set_format(rec, RWB_FORMAT_QQ);
        return status;
    });
}

int rwb_betozr(RwbCharacter *rec, int)
{
    return guarded(rec, [rec]() -> int {
        KeptSnapshotLists lists;
        Snapshot copy(rec, lists.lists());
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

int rwb_betoqq(RwbCharacter *rec, int unit)
{
    return guarded(rec, [rec, unit]() -> int {
        KeptSnapshotLists lists;
        Snapshot copy(rec, lists.lists());
        const float U = float(unit > 0 ? unit : 1000);
        const float toBody = float(kBody) / U;
        for (int i = 0; i < copy.pointCount; ++i) {
            copy.x[size_t(i)] *= toBody;
            copy.y[size_t(i)] *= toBody;
        }
        rwb_set_format(rec, RWB_FORMAT_QQ);
        if (rwb_set_points(rec, 0, nullptr, nullptr, nullptr))
            return rwb_get_status(rec);
        const int n = copy.pointCount;
        // The capacity is tested, not grown: callers size the record.
        if (rwb_resize_points(rec, 0, 10 * n))
            return rwb_get_status(rec);
        const std::vector<int> ends = contourEnds(copy.table.data());
        const int contours = int(ends.size());
        if (n == 0 || contours == 0)
            return RWB_OK;
        const float scale = U / float(kBody), tolerance = 25.0f;
        const int mode = 2, capacity = rec->pointCapacity;
        int count = 0;
        const int status = betoqq_kernel(copy.types.data(), copy.x.data(), copy.y.data(), &n, &contours,
                                         ends.data(), &scale, &tolerance, rec->types, rec->x, rec->y,
                                         nullptr, &count, &capacity, &mode);
        if (status)
            return status;
        for (int i = 0; i < count; ++i)
            if (rec->types[i] == RWB_TANGENT)
                rec->types[i] = RWB_CORNER;
        return rwb_set_points(rec, count, nullptr, nullptr, nullptr);
    });
}

namespace {

// QQ points to BE in rec: rec's own, or src's where src is not null (rec
// then holds src's header and metadata, with room for the cubic points).
// The types to convert are written to t first (rec's own types in place).
// The kernel writes the points, the header and the count only once it has
// succeeded.
int qqtobeOf(RwbCharacter *rec, const RwbCharacter *src, int16_t *t, int unit)
{
    const RwbCharacter *in = src ? src : rec;
    const int n = in->pointCount;
    const int16_t *types = in->types;
    const float *x = in->x, *y = in->y;
    // On-curve points become smooth; an unclosed contour's last point
    // becomes its end. Two passes: one test per point whose outcome follows
    // the glyph's curves would be guessed wrong half the time.
    for (int i = 0; i < n; ++i)
        t[i] = types[i] == RWB_CORNER ? int16_t(RWB_TANGENT) : types[i];
    for (int first = 0; first < n;) {
        const int next = rwbNextStart(t, first + 1, n);
        const int last = next - 1;
        if (x[last] != x[first] || y[last] != y[first])
            t[last] = RWB_TANGENT;
        first = next;
    }
    int count = n;
    float xmin = 0, xmax = 0;
    minmax(t, x, &count, &xmin, &xmax);
    const int number = rwb_get_number(rec);
    float *h = rec->header;
    const float width = h[RWB_H_WIDTH];
    // Equal units make the kernel's scale 1; a unit beyond 16 bits would
    // turn negative and scale by its defaults instead.
    const int16_t u = int16_t(unit > 0 && unit <= 32767 ? unit : 2048);
    const int capacity = rec->pointCapacity;
    const bool analyse = !(rec->flags & RWB_RANGES_ONLY);
    int status = 0;
    if (src)
        qqtobe_kernel_into(t, x, y, &count, &number, &width, h, rec->types, rec->x, rec->y, rec->contours,
                           &rec->contourCapacity, "be", u, u, &status, &capacity, analyse);
    else
        qqtobe_kernel(t, rec->x, rec->y, &count, &number, &width, h, rec->contours, &rec->contourCapacity, "be", u,
                      u, &status, &capacity, analyse);
    if (status)
        return status;
    rec->pointCount = int(h[RWB_H_POINT_COUNT]);
    rwb_set_format(rec, RWB_FORMAT_BE);
    // The kernel put the left edge at x = 0; the outline goes back where it
    // was.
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
}

} // namespace

int rwb_qqtobe(RwbCharacter *rec, int unit)
{
    return guarded<TypesAndTable>(rec, [rec, unit]() -> int { return qqtobeOf(rec, nullptr, rec->types, unit); });
}

int rwb_qqtobe_from(RwbCharacter *dst, const RwbCharacter *src, int unit, int rangesOnly)
{
    if (!dst)
        return RWB_NO_RECORD;
    const auto copied = [dst, src, rangesOnly]() {
        const int status = rwb_copy(dst, src);
        if (status == 0)
            rwb_change_flags(dst, RWB_RANGES_ONLY, rangesOnly);
        return status;
    };
    if (!src || src == dst || !src->types || !src->x || !src->y || !src->header) {
        const int status = copied();
        return status ? status : rwb_qqtobe(dst, unit);
    }
    // The points are read where they are and the cubic ones written
    // straight into dst: neither the quadratic points nor the converted
    // ones are copied on the way.
    int status = rwb_copy_all_but_points(dst, src);
    if (status)
        return status;
    rwb_change_flags(dst, RWB_RANGES_ONLY, rangesOnly);
    KeptSnapshotLists lists;
    std::vector<int16_t> &types = lists.lists().types;
    if (types.size() < size_t(src->pointCount))
        types.resize(size_t(src->pointCount));
    status = qqtobeOf(dst, src, types.data(), unit);
    if (status != RWB_OK) {
        // What the conversion in place leaves when it fails: the copy.
        copied();
        dst->status = status;
    }
    return status;
}

int rwb_qqtozr(RwbCharacter *rec, int unit)
{
    return guarded(rec, [rec, unit]() -> int {
        const int status = rwb_qqtobe(rec, unit);
        return status ? status : rwb_betozr(rec, unit);
    });
}

int rwb_detail_digitize(RwbCharacter *rec)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (rec->pointCount == 0)
        return RWB_OK;
    const int n = rec->pointCount;
    ZrDetail *detail = zrdetail(&n, rec->contours, rec->types, rec->x, rec->y);
    if (!detail)
        return RWB_NO_MEMORY;
    const int status = guarded(rec, [rec, n, detail]() -> int {
        rwb_update_origin(rec);
        rwb_path_begin(rec);
        // ZR contours carry their closing points already.
        rwb_change_flags(rec, RWB_AUTO_CLOSE, 0);
        const ZrDetail *prev = nullptr;
        for (int k = 0; k < n; ++k) {
            const ZrDetail &d = detail[k];
            // Points outside every contour have no record of their own.
            if (d.ke == 0)
                continue;
            if (!prev || d.ke == RWB_FIRST) {
                rwb_path_moveto(rec, d.X, d.Y);
            } else if (prev->circles == 1) {
                const ZrDetail &p = *prev;
                float c1x, c1y, c2x, c2y;
                arcfit(&p.X, &p.Y, &p.xh, &p.yh, &p.saus, &p.S0, &p.caus, &p.C0, &p.xm1, &p.ym1, &p.r1, &c1x,
                       &c1y, &c2x, &c2y);
                rwb_path_curveto(rec, c1x, c1y, c2x, c2y, p.xh, p.yh);
                arcfit(&p.xh, &p.yh, &d.X, &d.Y, &p.S0, &d.sein, &p.C0, &d.cein, &p.xm2, &p.ym2, &p.r2, &c1x,
                       &c1y, &c2x, &c2y);
                rwb_path_curveto(rec, c1x, c1y, c2x, c2y, d.X, d.Y);
            } else {
                rwb_path_lineto(rec, d.X, d.Y);
            }
            prev = &d;
        }
        rwb_path_end(rec);
        if (rwb_get_status(rec))
            return rwb_get_status(rec);
        rwb_set_format(rec, RWB_FORMAT_BE);
        return rwb_set_bearings_from_origin(rec);
    });
    freeptr(&detail);
    return status;
}
