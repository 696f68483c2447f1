#include "improvedriver.h"

#include "channelizedriver.h"

#include "pointarrays.h"

#include "callblocks.h"

#include "corrections.h"
#include "curveroutines.h"
#include "smalloutlineops.h"
#include "stemservices.h"
#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "rwbkernels.h"
#include "rwbbetozr.h"
#include "rwbpointsearch.h"
#include "rwbtangentmark.h"
#include "rwbzrprepare.h"
#include "rwbcharacter.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A block this thread keeps from run to run for a work array that is
// written before it is read: a record's room runs to tens of thousands of
// points, and a fresh block that size on every glyph had the allocator give
// the memory back to the system and fault it in again each time. Taken
// afresh while in use (a nested run) or while the failure hook counts, so
// that the hook reaches every block.
struct KeptBlock {
    void *p = nullptr;
    size_t size = 0;
    bool busy = false;
    ~KeptBlock()
    {
        if (p)
            ASAN_UNPOISON_MEMORY_REGION(p, size);
        std::free(p);
    }
};

// One block for a run or a check, from its kept block when it can be had;
// the part of a kept block past what was asked stays out of reach.
class LentBlock {
    KeptBlock *kept_ = nullptr;
    void *own_ = nullptr;

public:
    void *take(KeptBlock &k, size_t bytes)
    {
        if (k.busy || zovAllocFailArmed()) {
            own_ = zovrealloc(nullptr, bytes);
            return own_;
        }
        if (k.size < bytes || !k.p) {
            if (k.p)
                ASAN_UNPOISON_MEMORY_REGION(k.p, k.size);
            std::free(k.p);
            k.size = 0;
            k.p = zovrealloc(nullptr, bytes);
            if (!k.p)
                return nullptr;
            k.size = bytes;
        }
        ASAN_UNPOISON_MEMORY_REGION(k.p, k.size);
        ASAN_POISON_MEMORY_REGION(static_cast<char *>(k.p) + bytes, k.size - bytes);
        k.busy = true;
        kept_ = &k;
        return k.p;
    }
    LentBlock() = default;
    LentBlock(const LentBlock &) = delete;
    LentBlock &operator=(const LentBlock &) = delete;
    ~LentBlock()
    {
        if (kept_)
            kept_->busy = false;
        std::free(own_);
    }
};

thread_local KeptBlock keptLabels, keptResult, keptMarkers, keptSaved, keptBefore;

const int kMarkerRoom = 1000;
// The status of a check or run that found no memory for its work arrays;
// the outline stays as it was.
const int kNoMemory = 100;
// A split this close to either end of a segment (in its parameter) would
// leave a piece that splits again at the same place.
const double kEndGap = 1e-3;

// The state one run shares between its checks: the caller's arrays (0-based),
// the label of every point (its 1-based number in the input outline) and the
// run's own marker list.
struct Run {
    int *n;
    int16_t *types;
    float *x, *y;
    int *capacity;
    int16_t *table;
    int *tablecap;
    bool correcting;
    int16_t *labels = nullptr; // one entry for every point the arrays can hold
    // The run's own markers, read only as far as they are written.
    std::unique_ptr<float[]> mx, my;
    std::unique_ptr<int32_t[]> mcode;
    MarkerList markers{};
    bool starved = false; // a step found no memory for its work arrays
    bool reordered = false; // contours put in another order or turned to another start
    int startsTurned = 0;   // contours turned to another start when correcting
    // The driver's own label table is filled only as far as the points
    // have reached: beyond, each entry would still hold its own number.
    size_t labelsFilled = SIZE_MAX, labelRoom = 0;

    int type(int i) const { return types[i - 1]; }
    int label(int i) const
    {
        return size_t(i - 1) < labelsFilled ? labels[size_t(i - 1)]
                                            : int(std::min<size_t>(size_t(i), 32767));
    }
    void fillLabels(size_t upTo)
    {
        for (upTo = std::min(upTo, labelRoom); labelsFilled < upTo; ++labelsFilled)
            labels[labelsFilled] = int16_t(std::min<size_t>(labelsFilled + 1, 32767));
    }
    void mark(int i, int code) { markerlist_add(&markers, x[i - 1], y[i - 1], code); }
    int starve()
    {
        starved = true;
        return kNoMemory;
    }
    // The points and the table of the last two good builds: the table
    // follows from the points (and the table's room) alone, so a build over
    // the same points writes the kept table again. Two, as the checks that
    // run on a cubic copy of a QQ outline go back and forth between the two.
    struct Build {
        std::vector<int16_t> types, table;
        std::vector<float> x, y;
        int room = 0;
        bool valid = false;
    };
    Build builds[2]{};
    int lastBuild = 0;
    int rebuild()
    {
        const size_t m = size_t(std::max(*n, 0));
        const auto same = [](const auto &kept, const auto *now, size_t k) {
            return kept.size() == k && (k == 0 || std::memcmp(kept.data(), now, k * sizeof(*now)) == 0);
        };
        for (int k = 0; k < 2; ++k) {
            const Build &b = builds[k];
            if (b.valid && b.room == *tablecap && same(b.types, types, m) && same(b.x, x, m)
                && same(b.y, y, m)) {
                if (!same(b.table, table, b.table.size()))
                    std::copy(b.table.begin(), b.table.end(), table);
                lastBuild = k;
                return 0;
            }
        }
        int st = 0;
        fkhzr_(types, x, y, n, table, tablecap, &st);
        if (st == 0) {
            // The other entry than the last one used makes room.
            lastBuild = 1 - lastBuild;
            Build &b = builds[lastBuild];
            b.types.assign(types, types + m);
            b.x.assign(x, x + m);
            b.y.assign(y, y + m);
            b.table.assign(table, table + 2 + 6 * size_t(rwbContourTotal(table)));
            b.room = *tablecap;
            b.valid = true;
        }
        return st;
    }
    // The last good conversion of the QQ points to BE for the checks that
    // run on a cubic copy: display only gives the checks their QQ points
    // back unchanged, and the next such check would convert them again.
    struct CubicCopy {
        std::vector<int16_t> table, qtypes, btypes;
        std::vector<float> qx, qy, bx, by;
        int capacity = 0;
        bool valid = false;
    } cubicCopy{};
    int contours() const { return rwbContourTotal(table); }
    bool range(int k, int *first, int *last) const
    {
        int sense = 0, nesting = 0, st = 0;
        zr4poi(table, &k, &sense, &nesting, first, last, &st);
        return st == 0 && *first >= 1 && *first <= *last && *last <= *n;
    }
    // Drops the points typed 0 with their labels and rebuilds the table.
    int drop()
    {
        fillLabels(size_t(*n));
        dropdeleted2(n, types, x, y, labels);
        return rebuild();
    }
    // One point, with no label of its own, inserted before 0-based position
    // at; false when the arrays are full.
    bool insert(int at, int type, float px, float py)
    {
        if (*n >= *capacity)
            return false;
        fillLabels(size_t(*n) + 1);
        for (int m = *n; m > at; --m) {
            types[m] = types[m - 1];
            x[m] = x[m - 1];
            y[m] = y[m - 1];
            labels[size_t(m)] = labels[size_t(m - 1)];
        }
        types[at] = int16_t(type);
        x[at] = px;
        y[at] = py;
        labels[size_t(at)] = 0;
        ++*n;
        return true;
    }
};

// The vectors of a run's kept builds and conversion, which this thread
// hands from run to run with their room (taking and freeing them on every
// glyph was a good part of the allocator's work): their contents are
// marked invalid on the way in, so no run reads another's. A nested run
// takes fresh ones.
struct KeptRunVectors {
    Run::Build builds[2]{};
    Run::CubicCopy cubicCopy{};
    bool busy = false;
};

class LentRunVectors {
    Run &r_;
    KeptRunVectors *kept_ = nullptr;

    void swapAll(KeptRunVectors &k)
    {
        for (int i = 0; i < 2; ++i)
            std::swap(r_.builds[i], k.builds[i]);
        std::swap(r_.cubicCopy, k.cubicCopy);
    }

public:
    explicit LentRunVectors(Run &r) : r_(r)
    {
        thread_local KeptRunVectors k;
        if (k.busy)
            return;
        k.busy = true;
        kept_ = &k;
        swapAll(k);
        for (Run::Build &b : r_.builds)
            b.valid = false;
        r_.cubicCopy.valid = false;
    }
    LentRunVectors(const LentRunVectors &) = delete;
    LentRunVectors &operator=(const LentRunVectors &) = delete;
    ~LentRunVectors()
    {
        if (!kept_)
            return;
        swapAll(*kept_);
        kept_->busy = false;
    }
};

void line(const char *text)
{
    std::puts(text);
}

const char *const kOverflow = "correction not possible because of array overflow";

// A first point that does not start a contour is reported (and made one
// when correcting).
void startMissing(Run &r)
{
    if (*r.n > 0 && r.type(1) != 12) {
        line("startpoint missing at dig 1");
        if (r.correcting) {
            r.types[0] = 12;
            line("correctet by setting label to 12 = startpoint");
        }
        r.mark(1, r.correcting ? 12 : 13);
    }
}

// The arrays a check works on: the run's own when correcting, otherwise
// copies, because display only reports and leaves the outline as it was.
// The copies live in vectors this thread keeps from check to check (a
// nested check takes its own).
struct WorkingArrays {
    struct Copies {
        std::vector<int16_t> ct;
        std::vector<float> cx, cy;
        bool busy = false;
    };
    Copies own_;
    Copies *copies_ = nullptr;
    int16_t *types;
    float *x, *y;
    explicit WorkingArrays(const Run &r) : types(r.types), x(r.x), y(r.y)
    {
        if (r.correcting)
            return;
        thread_local Copies kept;
        copies_ = kept.busy ? &own_ : &kept;
        copies_->busy = true;
        const int n = *r.n;
        copies_->ct.assign(r.types, r.types + n);
        copies_->cx.assign(r.x, r.x + n);
        copies_->cy.assign(r.y, r.y + n);
        types = copies_->ct.data();
        x = copies_->cx.data();
        y = copies_->cy.data();
    }
    ~WorkingArrays()
    {
        if (copies_)
            copies_->busy = false;
    }
    WorkingArrays(const WorkingArrays &) = delete;
    WorkingArrays &operator=(const WorkingArrays &) = delete;
};

// Every contour of w handed to turn(first, last, type of its last point);
// each whose start moved is reported and marked at its old start.
template <class Turn>
void reportStarts(Run &r, WorkingArrays &w, Turn turn)
{
    for (int k = 1; k <= r.contours(); ++k) {
        int first = 0, last = 0;
        if (!r.range(k, &first, &last))
            continue;
        const float ox = w.x[first - 1], oy = w.y[first - 1];
        const int lastType = w.types[last - 1];
        turn(&first, &last, lastType);
        if (w.x[first - 1] == ox && w.y[first - 1] == oy && w.types[last - 1] == lastType)
            continue;
        std::printf(r.correcting ? "corrected startpoint at dig %d\n"
                                 : "improper startpoint at dig %d\n",
                    first);
        r.reordered = r.reordered || r.correcting;
        r.startsTurned += r.correcting ? 1 : 0;
        markerlist_add(&r.markers, ox, oy, r.correcting ? 12 : 13);
    }
}

// Extreme points: curve points set on the extremes of their runs, points
// inserted where the tangent turns sharply; only when correcting.
// Six float work arrays of one entry for every point the arrays can hold
// (and two more), from the allocator; ok false when one is missing.
struct CurveWork {
    CallBlocks<8> blocks;
    float *tx, *ty, *work, *cdx, *cdy, *clen;
    bool ok;
    explicit CurveWork(const Run &r)
    {
        const long room = long(std::max({*r.capacity, *r.n, 1})) + 2;
        tx = blocks.get<float>(room);
        ty = blocks.get<float>(room);
        work = blocks.get<float>(room);
        cdx = blocks.get<float>(room);
        cdy = blocks.get<float>(room);
        clen = blocks.get<float>(room);
        ok = !blocks.failed;
    }
};

int extremePoints(Run &r, float tolerance)
{
    if (!r.correcting)
        return 0;
    CurveWork w(r);
    if (!w.ok)
        return r.starve();
    int status = 0;
    for (int k = 1; k <= r.contours(); ++k) {
        int first = 0, last = 0;
        if (!r.range(k, &first, &last))
            continue;
        int st = 0;
        extremefix(&first, &last, r.types, r.x, r.y, w.tx, w.ty, w.work, w.cdx, w.cdy, w.clen,
                   r.n, r.capacity, &tolerance, &st);
        // Inserted points have no label of their own in the input outline.
        if (st == 17)
            line(kOverflow);
        status = st != 0 ? st : status;
        r.rebuild();
    }
    line("improved extreme points if possible");
    return status;
}

// Aligned straight lines: a corner on the straight line between its
// neighbours is removed.
int alignedLines(Run &r, float tolerance, bool be = false)
{
    int start = 1;
    for (int k = 1; k <= *r.n - 2; ++k) {
        const int a = k, b = k + 1;
        if (r.type(a) == 12)
            start = a;
        const bool bLast = b < *r.n && r.type(b + 1) == 12;
        const int c = bLast ? start + 1 : k + 2;
        if (r.type(b) == 12 || r.type(a) == 14 || r.type(b) == 14 || r.type(c) == 14)
            continue;
        float d = 0, ux = 0, uy = 0;
        int flag = 0;
        projectpoint(&r.x[b - 1], &r.y[b - 1], &r.x[a - 1], &r.y[a - 1], &r.x[c - 1], &r.y[c - 1],
                     &d, &ux, &uy, &flag);
        const double ax = r.x[b - 1] - r.x[a - 1], ay = r.y[b - 1] - r.y[a - 1];
        const double bx = r.x[c - 1] - r.x[b - 1], by = r.y[c - 1] - r.y[b - 1];
        const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        if (la <= 0 || lb <= 0)
            continue;
        const double angle
            = std::atan2((ax * by - ay * bx) / (la * lb), (ax * bx + ay * by) / (la * lb));
        if (!(std::fabs(d) <= tolerance) || !(std::fabs(angle) <= 0.17))
            continue;
        std::printf("aligned straight lines at dig  %d\n", r.label(a));
        if (!r.correcting) {
            r.mark(b, 7);
            continue;
        }
        if (!bLast && b != *r.n) {
            char text[80];
            std::snprintf(text, sizeof text,
                          be ? "aligned straights removed deleting dig %d"
                             : "aligned straights removed deleting dig %d \n",
                          r.label(b));
            line(text);
            r.mark(b, 6);
            r.types[b - 1] = 0;
            r.drop();
            k = start - 1;
        } else {
            line(be ? "could NOT be corrected automatically"
                    : "could NOT be corrected automatically \n");
            r.mark(b, 7);
        }
    }
    return 0;
}

// Identical contours: a later contour with the same points (same start,
// same sense, each within tolerance) is removed.
int identicalContours(Run &r, float tolerance)
{
    const double t2 = double(tolerance) * tolerance;
    bool deleted = false;
    const int nc = r.contours();
    for (int k = 1; k < nc; ++k) {
        int kf = 0, kl = 0;
        if (!r.range(k, &kf, &kl) || r.type(kf) == 0)
            continue;
        for (int h = k + 1; h <= nc; ++h) {
            int hf = 0, hl = 0;
            if (!r.range(h, &hf, &hl) || hl - hf != kl - kf)
                continue;
            bool same = true;
            for (int i = 0; same && i <= kl - kf; ++i) {
                const double dx = r.x[kf + i - 1] - r.x[hf + i - 1];
                const double dy = r.y[kf + i - 1] - r.y[hf + i - 1];
                same = r.type(kf + i) == r.type(hf + i) && dx * dx + dy * dy <= t2;
            }
            if (!same)
                continue;
            std::printf("identical contours  dig %d thru %d and dig %d thru %d\n", r.label(kf),
                        r.label(kl), r.label(hf), r.label(hl));
            if (r.correcting)
                line("double contours corrected by deleting one contour");
            for (int i = hf; i <= hl; ++i) {
                r.mark(i, r.correcting ? 16 : 17);
                if (r.correcting) {
                    r.types[i - 1] = 0;
                    deleted = true;
                }
            }
        }
    }
    return deleted ? r.drop() : 0;
}

// Every contour whose last point is not on its first is reported and
// handed to close(first, last); a contour of its start point alone is only
// reported.
template <class Close>
void eachOpenContour(Run &r, bool whole, Close close)
{
    for (int k = 1; k <= r.contours(); ++k) {
        int first = 0, last = 0;
        if (!r.range(k, &first, &last))
            continue;
        if (first == last) {
            std::printf("open single start point contour found at dig %d\n", r.label(first));
            if (r.correcting)
                line("correction possible by single start point option");
            continue;
        }
        const auto same = [whole](float a, float b) {
            return whole ? std::round(a) == std::round(b) : a == b;
        };
        if (same(r.x[last - 1], r.x[first - 1]) && same(r.y[last - 1], r.y[first - 1]))
            continue;
        std::printf("open contour found at dig %d\n", r.label(first));
        close(first, last);
    }
}

// Open contours: the last point moved onto the first.
int openContours(Run &r)
{
    eachOpenContour(r, false, [&](int first, int last) {
        if (r.correcting) {
            r.x[last - 1] = r.x[first - 1];
            r.y[last - 1] = r.y[first - 1];
            line("corrected by shifting the end point onto the start point\n");
            r.mark(first, 14);
        } else {
            r.mark(first, 15);
        }
    });
    return r.rebuild();
}

// Single tangent points: a tangent point between two curve points becomes
// a curve point, one between two other points a corner.
int singleTangents(Run &r)
{
    for (int k = 1; k <= r.contours(); ++k) {
        int first = 0, last = 0;
        if (!r.range(k, &first, &last) || last - first < 2)
            continue;
        for (int p = first + 1; p <= last; ++p) {
            if (r.type(p) != 15)
                continue;
            const int next = p < last ? p + 1 : first + 1;
            const int prev = p > first + 1 ? p - 1 : last;
            const bool cn = r.type(next) == 14, cp = r.type(prev) == 14;
            if (cn != cp) // one curve neighbour: a proper tangent point
                continue;
            std::printf("single tangent point dig %d\n", r.label(p));
            if (r.correcting) {
                r.types[p - 1] = int16_t(cn ? 14 : 13);
                line("corrected by changing label\n");
                r.mark(p, 8);
            } else {
                r.mark(p, 9);
            }
        }
    }
    return 0;
}

int overlaps(Run &r, bool crossings = true, bool self = true)
{
    const int correct = r.correcting ? 1 : 0;
    int st = 0;
    if (crossings)
        intersectcheck(&correct, r.types, r.x, r.y, r.n, r.table, &r.markers, &st);
    if (self)
        selfoverlapcheck(&correct, r.types, r.x, r.y, r.n, r.table, &r.markers, &st);
    return st;
}

// Tiny contours: a contour of less area than the threshold is removed.
int tinyContours(Run &r, float maxarea)
{
    bool deleted = false;
    for (int k = 1; k <= r.contours(); ++k) {
        int first = 0, last = 0, open = 0;
        float area = 0;
        if (!r.range(k, &first, &last))
            continue;
        polyarea(r.x, r.y, &first, &last, &area, &open);
        if (!(area < maxarea))
            continue;
        std::printf("tiny contour at dig %d\n", first);
        r.mark(first, 29);
        if (r.correcting) {
            for (int i = first; i <= last; ++i)
                r.types[i - 1] = 0;
            line("corrected by removing tiny contour");
            deleted = true;
        }
    }
    return deleted ? r.drop() : 0;
}

// Start points: a contour turned so that a better point starts it (ZR:
// restartcontour; QQ: movestart when the contour ends at an off-curve
// point). Display only works on copies.
int startPoints(Run &r, bool qq)
{
    if (qq)
        startMissing(r);
    WorkingArrays w(r);
    reportStarts(r, w, [&](int *first, int *last, int lastType) {
        if (!qq)
            restartcontour(first, last, w.types, w.x, w.y);
        else if (lastType == 14)
            movestart(first, last, w.types, w.x, w.y);
    });
    return r.correcting ? r.rebuild() : 0;
}

// Conic fitting of the curve runs of the contours that hold a selected
// point, or without a selection of the run nearest the click.
int fitConics(Run &r, float tolerance, const int32_t *selection, float clickx, float clicky)
{
    const int before = *r.n;
    CurveWork w(r);
    if (!w.ok) {
        std::printf("fitconic: #digs before %d after %d\n", before, before);
        return r.starve();
    }
    auto fit = [&](int first, int last, int ws, int we) {
        int st = 0;
        fitconic_run(&first, &last, r.types, r.x, r.y, w.tx, w.ty, w.work, w.cdx, w.cdy, w.clen,
                     r.n, &ws, &we, &tolerance, &st);
        r.rebuild();
    };
    bool any = false;
    for (int i = 0; selection && i < before; ++i)
        any = any || selection[i] != 0;
    if (any) {
        // Selection flags belong to the input points: find the contours
        // first, then fit them from the last so earlier ranges stay put.
        std::vector<int> chosen;
        for (int k = 1; k <= r.contours(); ++k) {
            int first = 0, last = 0;
            if (!r.range(k, &first, &last))
                continue;
            for (int i = first; i <= last; ++i)
                if (selection[i - 1] != 0) {
                    chosen.push_back(k);
                    break;
                }
        }
        for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
            int first = 0, last = 0;
            if (r.range(*it, &first, &last))
                fit(first, last, first, last);
        }
    } else {
        float dist = 0;
        const int p = nearestpoint(before, r.types, r.x, r.y, clickx, clicky, &dist) + 1;
        if (p >= 1 && r.type(p) == 14)
            for (int k = 1; k <= r.contours(); ++k) {
                int first = 0, last = 0;
                if (!r.range(k, &first, &last) || p <= first || p > last)
                    continue;
                int a = p, b = p;
                while (a > first && r.type(a) == 14)
                    --a;
                while (b < last && r.type(b) == 14)
                    ++b;
                fit(first, last, a, b);
                break;
            }
    }
    std::printf("fitconic: #digs before %d after %d\n", before, *r.n);
    return 0;
}

// Narrow points of different labels: reported, then merged, until a scan
// finds nothing new.
int narrowPoints(Run &r, float tolerance)
{
    const int markedBefore = r.markers.count;
    // The lists hold an entry for every point, however many there are.
    CurveWork w(r);
    const long room = long(std::max({*r.capacity, *r.n, 1})) + 2;
    int32_t *starts = w.blocks.get<int32_t>(room);
    int16_t *list = w.blocks.get<int16_t>(room);
    if (w.blocks.failed)
        return r.starve();
    const int record = 1;
    int previous = 0, status = 0;
    // Every round that goes on merges a pair, so the points bound the rounds.
    for (int round = 0; round <= *r.n; ++round) {
        int nc = 0, st = 0;
        const int cap = int(room);
        startlist(r.types, r.n, &cap, &nc, starts, &st);
        if (st != 0)
            break;
        int same = 0, different = 0;
        narrowscan(r.types, r.x, r.y, starts, &nc, r.n, &tolerance, &record, &same, &different,
                   list);
        narrowdiff(&r.markers, r.x, r.y, &same, &different, list, &record);
        if (!r.correcting)
            break;
        int entries = same + different;
        narrowfix2(r.types, r.x, r.y, w.tx, w.ty, w.work, w.cdx, w.cdy, w.clen, r.n, starts, &nc,
                   &entries, list, &status);
        if (same == 0 && different == previous)
            break;
        previous = different;
    }
    r.rebuild();
    const int added = r.markers.count - markedBefore;
    if (r.correcting && added > 0)
        line(added == 1 ? "narrow point (different label) corrected"
                        : "narrow points (different label) corrected");
    return status;
}

// Contour order: every outer contour followed by the contours inside it.
// A BE outline is judged by its ZR form, which must keep every contour.
// quiet leaves out the lines of an outline that cannot be judged (for a
// check again that reported them once).
int contourOrder(Run &r, bool be = false, bool quiet = false)
{
    const int nc = r.contours();
    if (nc < 1)
        return 0;
    const int cells = nc * nc;
    // The work arrays, which this thread keeps from check to check (the
    // check runs several times a glyph); a check within a check takes its
    // own.
    struct OrderWork {
        std::vector<int16_t> matrix, order, bt, ztable, zt;
        std::vector<int32_t> depth;
        std::vector<float> bx, by, zx, zy;
        bool busy = false;
    };
    thread_local OrderWork kept;
    OrderWork own;
    OrderWork &w = kept.busy ? own : kept;
    struct Busy {
        bool &b;
        ~Busy() { b = false; }
    } busy{w.busy};
    w.busy = true;
    std::vector<int16_t> &matrix = w.matrix, &order = w.order;
    std::vector<int32_t> &depth = w.depth;
    matrix.assign(static_cast<size_t>(cells), 0);
    order.assign(static_cast<size_t>(nc), 0);
    depth.assign(static_cast<size_t>(nc), 0);
    int status = 0;
    const float *sx = r.x, *sy = r.y;
    const int16_t *stable = r.table;
    if (be) {
        const int n = *r.n;
        w.bt.assign(r.types, r.types + n);
        w.bx.assign(r.x, r.x + n);
        w.by.assign(r.y, r.y + n);
        const int capacity = 10 * std::max(n, 1);
        // The ZR form is read only as far as the conversion writes it: its
        // room is cleared only where it grows.
        if (w.zt.size() < size_t(capacity)) {
            w.zt.resize(size_t(capacity));
            w.zx.resize(size_t(capacity));
            w.zy.resize(size_t(capacity));
        }
        const float scale = 1;
        int count = 0, st = 0;
        betozrcached(r.table, &scale, w.bt.data(), w.bx.data(), w.by.data(), w.zt.data(),
                     w.zx.data(), w.zy.data(), &capacity, &count, &st);
        w.ztable.assign(size_t(6 * nc + 14), 0);
        const int cap = int(w.ztable.size());
        // The sort reads only the contours' point ranges.
        if (st == 0)
            contourranges(w.zt.data(), w.zx.data(), w.zy.data(), &count, w.ztable.data(), &cap,
                          &st);
        if (st != 0 || rwbContourTotal(w.ztable.data()) != nc) {
            if (!quiet)
                line("unable to check sequence of contour (empty contours?)");
            return 0;
        }
        sx = w.zx.data();
        sy = w.zy.data();
        stable = w.ztable.data();
    }
    contoursort(sx, sy, stable, &nc, &cells, matrix.data(), depth.data(), order.data(),
                &status);
    if (status == 0)
        return 0;
    if (status != 4) {
        if (!quiet)
            line("error during sort contours");
        return status;
    }
    line("improper sequence of contours !");
    for (int i = 1; i <= nc; ++i) {
        char text[80];
        std::snprintf(text, sizeof text,
                      be ? "new contour # %d should be old contour # %d"
                         : "new contour # %d should be old contour # %d\n",
                      i, int(order[size_t(i - 1)]));
        line(text);
    }
    if (!r.correcting)
        return 0;
    const int n = *r.n;
    r.fillLabels(size_t(n));
    std::vector<int16_t> ct, cl, word5;
    std::vector<float> cx, cy;
    int end = 0;
    for (int i = 1; i <= nc; ++i) {
        int first = 0, last = 0;
        const int old = order[size_t(i - 1)];
        if (!r.range(old, &first, &last))
            return 1;
        end = std::max(end, last);
        word5.push_back(r.table[2 + 6 * (old - 1) + 4]);
        for (int k = first; k <= last; ++k) {
            ct.push_back(r.types[k - 1]);
            cl.push_back(r.labels[size_t(k - 1)]);
            cx.push_back(r.x[k - 1]);
            cy.push_back(r.y[k - 1]);
        }
    }
    if (int(ct.size()) != end || end > n)
        return 1;
    std::copy(ct.begin(), ct.end(), r.types);
    std::copy(cx.begin(), cx.end(), r.x);
    std::copy(cy.begin(), cy.end(), r.y);
    std::copy(cl.begin(), cl.end(), r.labels);
    r.reordered = true;
    r.rebuild();
    for (int i = 1; i <= nc && i <= r.contours(); ++i)
        r.table[2 + 6 * (i - 1) + 4] = word5[size_t(i - 1)];
    line(be ? "sequence of contours corrected" : "sequence of contours corrected\n");
    return 0;
}

// The cubic segments S, S+1, S+2, S+3 of a BE outline (1-based S), with
// the inflection test and the turn from start to end tangent.
struct Segment {
    int s;
    bool inflection;
    double dphi;
};

// The turn, a hundred atan2 steps, is taken only when asked for.
bool segmentAt(const Run &r, int s, Segment *seg, bool turn = true)
{
    if (s < 1 || s + 3 > *r.n || r.type(s + 1) != 14 || r.type(s + 2) != 14)
        return false;
    int found = 0;
    float t = 0, total = 0;
    bezcoeffs(r.x, r.y, &s, &found, &t);
    if (turn)
        bezstartangle(r.x, r.y, &s, &total);
    *seg = Segment{s, found != 0, total};
    return true;
}

// The segment's turn, for a segment taken without it.
double turnAt(const Run &r, int s)
{
    float total = 0;
    bezstartangle(r.x, r.y, &s, &total);
    return total;
}

// Whether the segment's turn is surely at least, or at most, the limit.
bool surelyTurns(const Run &r, int s, float limit, bool atLeast)
{
    int sure = 0;
    if (atLeast)
        bezturnatleast(r.x, r.y, &s, &limit, &sure);
    else
        bezturnatmost(r.x, r.y, &s, &limit, &sure);
    return sure != 0;
}

double chordDistance(const Run &r, int p, int a, int b)
{
    float d = 0, ux = 0, uy = 0;
    int flag = 0;
    projectpoint(&r.x[p - 1], &r.y[p - 1], &r.x[a - 1], &r.y[a - 1], &r.x[b - 1], &r.y[b - 1], &d,
                 &ux, &uy, &flag);
    return std::fabs(d);
}

// Straight curve sections of a BE outline: a segment that hardly turns
// loses its control points when both lie near the chord.
int straightSections(Run &r, float tolerance, bool quiet = false)
{
    for (int s = 1; s + 3 <= *r.n; ++s) {
        Segment seg{};
        if (!segmentAt(r, s, &seg, false) || seg.inflection || surelyTurns(r, s, 0.1f, true))
            continue;
        seg.dphi = turnAt(r, s);
        if (!(std::fabs(seg.dphi) < 0.1))
            continue;
        const bool nearChord = chordDistance(r, s + 1, s, s + 3) <= tolerance
                               && chordDistance(r, s + 2, s, s + 3) <= tolerance;
        if (quiet && !(r.correcting && nearChord))
            continue;
        std::printf("straight section after dig %d, dphi %f [deg]\n", r.label(s),
                    seg.dphi * 180 / 3.14);
        if (r.correcting && nearChord) {
            std::printf("straight section removed by deleting points %d and %d\n",
                        r.label(s) + 1, r.label(s) + 2);
            r.mark(s + 1, 2);
            r.mark(s + 2, 2);
            r.types[s] = 0;
            r.types[s + 1] = 0;
            r.drop();
            continue;
        }
        if (r.correcting)
            line("straight section could NOT be removed automatically");
        r.mark(s + 1, 3);
        r.mark(s + 2, 3);
    }
    return 0;
}

// Extreme-point violations of a BE outline: a segment turning by more than
// a quarter circle; near-axis handles are set on the axis when correcting.
// quiet reports and marks only the violations it corrects (for a check again
// over segments already reported).
int extremeViolations(Run &r, float tolerance, bool quiet = false)
{
    for (int s = 1; s + 3 <= *r.n; ++s) {
        Segment seg{};
        if (!segmentAt(r, s, &seg, false) || seg.inflection)
            continue;
        const int c1 = s + 1, c2 = s + 2, e = s + 3;
        const float *x = r.x, *y = r.y;
        const bool axisHandles = (x[c1 - 1] == x[s - 1] && y[e - 1] == y[c2 - 1])
                                 || (y[c1 - 1] == y[s - 1] && x[e - 1] == x[c2 - 1]);
        // Axis-parallel handles are let off below 91 degrees.
        if (surelyTurns(r, s, axisHandles ? 1.588f : 1.5708f, false))
            continue;
        seg.dphi = turnAt(r, s);
        const double a = std::fabs(seg.dphi);
        if (!(a > 1.5708 && a < 3.141592))
            continue;
        const double deg = a * 180 / 3.1415;
        if (deg > 90 && deg < 91 && axisHandles)
            continue;
        const auto report = [&] {
            std::printf("extrem point violation at dig %d, dphi %f [deg]\n", r.label(s),
                        seg.dphi * 180 / 3.14);
        };
        if (!quiet)
            report();
        bool adjusted = false;
        if (r.correcting) {
            // A handle that leaves its on-curve point nearly along one axis
            // is set on that axis.
            const auto adjust = [&](int c, int on, int offset) {
                const float dx = std::fabs(r.x[on - 1] - r.x[c - 1]);
                const float dy = std::fabs(r.y[on - 1] - r.y[c - 1]);
                if (dx > 0 && dx <= tolerance && tolerance < dy)
                    r.x[c - 1] = r.x[on - 1];
                else if (dx > tolerance && tolerance >= dy && dy > 0)
                    r.y[c - 1] = r.y[on - 1];
                else
                    return;
                if (quiet && !adjusted)
                    report();
                std::printf("control point adjusted, dig %d\n", r.label(s) + offset);
                r.mark(c, 4);
                adjusted = true;
            };
            adjust(c1, s, 1);
            adjust(c2, e, 2);
            if (!adjusted && !quiet)
                line("could NOT be corrected automatically");
        }
        if (!adjusted && !quiet)
            r.mark(s, 5);
    }
    return 0;
}

// Double points of a BE outline: successive on-curve points within the
// distance in x and in y; the second is removed. With only, just the pairs
// whose second point lies there.
int doublePointsBe(Run &r, float tolerance,
                   const std::vector<std::pair<float, float>> *only = nullptr)
{
    for (int k = 1; k <= r.contours(); ++k) {
        int first = 0, last = 0;
        if (!r.range(k, &first, &last))
            continue;
        bool deleted = false;
        for (int p = first; p <= last - 2; ++p) {
            const int q = p + 1;
            if (r.type(p) == 14 || r.type(q) == 14 || r.type(p) == 0 || r.type(q) == 0)
                continue;
            if (!(std::fabs(r.x[p - 1] - r.x[q - 1]) <= tolerance)
                || !(std::fabs(r.y[p - 1] - r.y[q - 1]) <= tolerance))
                continue;
            if (only
                && std::find(only->begin(), only->end(), std::make_pair(r.x[q - 1], r.y[q - 1]))
                       == only->end())
                continue;
            std::printf("double points after dig %d\n", r.label(p));
            if (r.correcting) {
                line("corrected by deleting one anchor point");
                r.mark(q, 10);
                r.types[q - 1] = 0;
                deleted = true;
                ++p;
            } else {
                r.mark(q, 11);
            }
        }
        if (deleted) {
            r.drop();
            --k; // the same contour again
        }
    }
    return 0;
}

// Open contours of a BE outline: coordinates rounded, an open contour
// closed by a copy of its start point (when the arrays have room).
int openContoursBe(Run &r)
{
    // Ends that meet in whole units close the contour; the points stay as
    // they are, so that the check moves nothing it does not correct.
    eachOpenContour(r, true, [&](int first, int last) {
        if (r.correcting && r.insert(last, 13, r.x[first - 1], r.y[first - 1])) {
            line("corrected by adding another point");
            r.mark(first, 14);
            r.rebuild();
        } else {
            if (r.correcting)
                line(kOverflow);
            r.mark(first, 15);
        }
    });
    return r.rebuild();
}

int overlapsBe(Run &r, bool crossings = true, bool self = true)
{
    const int charno = 0;
    int st = 0, st2 = 0;
    if (crossings)
        intersectcheck_be("", &charno, r.types, r.x, r.y, r.n, r.table, &st, &r.markers);
    if (self)
        selfoverlapcheck_be("", &charno, r.types, r.x, r.y, r.n, r.table, &st2, &r.markers);
    return st != 0 ? st : st2;
}

// Start points of a BE outline (tangent points marked anew, contours
// turned to start at a corner), then the runs of control points between
// on-curve points completed to pairs.
int startPointsBe(Run &r)
{
    startMissing(r);
    {
        WorkingArrays w(r);
        marktangents(w.types, w.x, w.y, r.table);
        reportStarts(r, w, [&](int *first, int *last, int) {
            movestart(first, last, w.types, w.x, w.y);
        });
    }
    const auto refused = [&](int number) {
        std::printf("odd control point at dig %d\n", number);
        line(kOverflow);
        r.mark(number, 13);
    };
    bool inserted = false;
    int w = 0;
    for (int p = 0; p <= *r.n; ++p) {
        const bool end = p == *r.n || r.types[p] == 12;
        if (end) {
            if (w == 1) {
                std::printf("odd control point at dig %d\n", p);
                if (r.correcting) {
                    line("corrected by setting label to cornerpoint");
                    r.types[p - 1] = 13;
                    r.mark(p, 12);
                }
            } else if (w == 2 && r.correcting) {
                if (r.insert(p, 13, r.x[p - 1], r.y[p - 1])) {
                    std::printf("odd control point at dig %d\n", p + 1);
                    line("corrected by inserting one more cornerpoint");
                    r.mark(p + 1, 12);
                    inserted = true;
                    ++p;
                } else {
                    refused(p);
                }
            } else if (w >= 2) {
                if (r.correcting)
                    refused(p);
                else
                    std::printf("odd control point at dig %d\n", p);
            }
            w = 0;
            continue;
        }
        if (r.types[p] == 14) {
            if (w >= 2) {
                if (!r.correcting) {
                    std::printf("odd control point at dig %d\n", p + 1);
                    r.mark(p + 1, 13);
                } else if (w == 2 && r.insert(p, 15, (r.x[p - 1] + r.x[p]) / 2,
                                              (r.y[p - 1] + r.y[p]) / 2)) {
                    std::printf("odd control point at dig %d\n", p + 1);
                    line("corrected by inserting one more anchorpoint");
                    r.mark(p + 1, 12);
                    inserted = true;
                    ++p; // now at the control point again
                    w = 0;
                } else {
                    refused(p + 1);
                }
            }
            ++w;
            continue;
        }
        if (w == 1) {
            if (!r.correcting) {
                std::printf("odd control point at dig %d\n", p + 1);
                r.mark(p + 1, 13);
            } else if (r.insert(p, 14, r.x[p], r.y[p])) {
                std::printf("odd control point at dig %d\n", p + 1);
                line("corrected by inserting one more controlpoint");
                r.mark(p + 1, 12);
                inserted = true;
                ++p;
            } else {
                refused(p + 1);
            }
        }
        w = 0;
    }
    return inserted || r.correcting ? r.rebuild() : 0;
}

// Whether the turns of the cubics at s1 and s2 (bezstartangle's sums) have
// no opposite signs and add up to less than a right angle. Where the legs
// of both give the sums from their end tangents (within 1e-4, see
// bezturnquick) and both answers stand clear of that, the sums are not
// made.
bool bendTogether(const Run &r, int s1, int s2)
{
    double q1 = 0, q2 = 0;
    int sure1 = 0, sure2 = 0;
    bezturnquick(r.x, r.y, &s1, &q1, &sure1);
    if (sure1)
        bezturnquick(r.x, r.y, &s2, &q2, &sure2);
    const double margin = 2e-3, right = 1.5707963;
    if (sure1 && sure2 && std::fabs(q1) > margin && std::fabs(q2) > margin
        && std::fabs(q1 + q2 - right) > 2 * margin)
        return (q1 < 0) == (q2 < 0) && q1 + q2 < right;
    float a1 = 0, a2 = 0;
    bezstartangle(r.x, r.y, &s1, &a1);
    bezstartangle(r.x, r.y, &s2, &a2);
    return a1 * a2 >= 0 && a1 + a2 < 1.5707963f;
}

// Tangent continuity of a BE outline: a joint between two curves bending
// the same way with a small kink gets its outgoing control point turned
// onto the incoming tangent (keeping its distance; the incoming one onto
// the outgoing tangent when only that lies along an axis) and becomes
// smooth. turned, when given, is set once a handle is kept turned.
int tangentContinuity(Run &r, bool *turned = nullptr)
{
    for (int k = 1; k <= r.contours(); ++k) {
        int first = 0, last = 0;
        if (!r.range(k, &first, &last) || last - first < 4)
            continue;
        // A handle turned at one joint changes how its curve bends, and so
        // whether the joint at the curve's other end bends together with
        // its neighbour: the walk goes again until it turns nothing. A
        // joint once smooth is no candidate again, so the walks end.
        for (bool again = true; again;) {
            again = false;
            // The start point is never a candidate, so the walk begins after it.
            for (int p = first + 1; p <= last - 1; ++p) {
                const int in = p - 1, out = p + 1;
                if (r.type(p) == 14 || r.type(in) != 14 || r.type(out) != 14 || p - 3 < first
                    || p + 3 > last)
                    continue;
                const double ix = r.x[p - 1] - r.x[in - 1], iy = r.y[p - 1] - r.y[in - 1];
                const double ox = r.x[out - 1] - r.x[p - 1], oy = r.y[out - 1] - r.y[p - 1];
                const double li = std::hypot(ix, iy), lo = std::hypot(ox, oy);
                if (li < 1 || lo <= 0)
                    continue;
                const double deg
                    = std::fabs(std::atan2(ix * oy - iy * ox, ix * ox + iy * oy)) * 180 / 3.1415;
                if (!(deg > 1 && deg < 15))
                    continue;
                if (!bendTogether(r, p, p - 3))
                    continue;
                // An outgoing handle along an axis marks an extreme (the extreme
                // points correction sets it so): the incoming handle turns onto
                // it instead, so that the joint keeps its extreme.
                const bool keepOut = (ox == 0 || oy == 0) && ix != 0 && iy != 0;
                const int h = keepOut ? in : out;
                const float keepX = r.x[h - 1], keepY = r.y[h - 1];
                const int16_t keepType = r.types[p - 1];
                if (keepOut) {
                    r.x[in - 1] = float(r.x[p - 1] - ox / lo * li);
                    r.y[in - 1] = float(r.y[p - 1] - oy / lo * li);
                } else {
                    r.x[out - 1] = float(r.x[p - 1] + ix / li * lo);
                    r.y[out - 1] = float(r.y[p - 1] + iy / li * lo);
                }
                r.types[p - 1] = 15;
                const bool moved
                    = std::fabs(r.x[h - 1] - keepX) >= 1 || std::fabs(r.y[h - 1] - keepY) >= 1;
                if (moved) {
                    std::printf("bad tangent continuity dig %d angle %f [deg]- intended ?\n",
                                r.label(p), deg);
                }
                if (!moved || !r.correcting) {
                    r.x[h - 1] = keepX;
                    r.y[h - 1] = keepY;
                    r.types[p - 1] = keepType;
                }
                if (moved)
                    r.mark(p, r.correcting ? 27 : 26);
                if (r.x[h - 1] != keepX || r.y[h - 1] != keepY || r.types[p - 1] != keepType) {
                    std::printf("bad tangent continuity at dig %d corrected\n", r.label(p));
                    if (turned)
                        *turned = true;
                    again = true;
                }
            }
        }
    }
    return 0;
}

// Missing extreme points of a BE outline inserted contour by contour.
int insertExtremes(Run &r, float tolerance)
{
    int status = 0;
    for (int k = 1, nc = r.contours(); k <= nc; ++k) {
        int st = 0;
        extremeinsert_be(r.n, r.types, r.x, r.y, r.capacity, &k, r.table, r.tablecap, &tolerance,
                         &st);
        if (st == 17)
            line(kOverflow);
        status = st != 0 ? st : status;
    }
    return status;
}

// The test of a split at an inflection: 1 when the tangent of the cubic,
// sampled at t = i/15, changes its sense of turning exactly once along the
// segment and the samples stray more than the tolerance from the chord,
// else 0.
int beztangentpoint(const float *xs, const float *ys, float tolerance)
{
    double tx[16], ty[16], px[16], py[16];
    for (int i = 0; i <= 15; ++i) {
        const double t = i / 15.0, u = 1 - t;
        px[i]
            = u * u * u * xs[0] + 3 * u * u * t * xs[1] + 3 * u * t * t * xs[2] + t * t * t * xs[3];
        py[i]
            = u * u * u * ys[0] + 3 * u * u * t * ys[1] + 3 * u * t * t * ys[2] + t * t * t * ys[3];
        tx[i]
            = 3 * (u * u * (xs[1] - xs[0]) + 2 * u * t * (xs[2] - xs[1]) + t * t * (xs[3] - xs[2]));
        ty[i]
            = 3 * (u * u * (ys[1] - ys[0]) + 2 * u * t * (ys[2] - ys[1]) + t * t * (ys[3] - ys[2]));
    }
    const double cx = xs[3] - xs[0], cy = ys[3] - ys[0], cl = std::hypot(cx, cy);
    double stray = 0;
    for (int i = 0; i <= 15 && cl > 0; ++i)
        stray = std::max(stray, std::fabs(cx * (py[i] - ys[0]) - cy * (px[i] - xs[0])) / cl);
    int changes = 0, sense = 0;
    for (int i = 0; i < 15; ++i) {
        const double c = tx[i] * ty[i + 1] - ty[i] * tx[i + 1];
        const double scale = std::hypot(tx[i], ty[i]) * std::hypot(tx[i + 1], ty[i + 1]);
        if (scale <= 0 || std::fabs(c) < 1e-9 * scale)
            continue;
        const int sk = c > 0 ? 1 : -1;
        if (sense != 0 && sk != sense)
            ++changes;
        sense = sk;
    }
    return changes == 1 && stray > tolerance ? 1 : 0;
}

// Inflections of a BE outline: a segment that turns both ways is split at
// its inflection, which becomes a corner. quiet reports only the splits
// (for a walk again over segments already reported).
int inflections(Run &r, float tolerance, bool quiet = false)
{
    // A walk starts again only after a split, and every split takes three
    // points of the capacity, so the walks end.
    for (;;) {
        bool split = false;
        for (int s = 1; s + 3 <= *r.n && !split; ++s) {
            Segment seg{};
            if (!segmentAt(r, s, &seg, false) || !seg.inflection)
                continue;
            seg.dphi = turnAt(r, s);
            int found = 0;
            float t = 0;
            bezcoeffs(r.x, r.y, &s, &found, &t);
            // The halves of a split turn at their shared end: no split there.
            if (!(t > kEndGap && t < 1 - kEndGap))
                continue;
            char text[120];
            std::snprintf(text, sizeof text, "infl. dig %d, dphi %6.1f [deg] dx %d dy %d: ",
                          r.label(s), seg.dphi * 180 / 3.14, int(r.x[s + 2] - r.x[s - 1]),
                          int(r.y[s + 2] - r.y[s - 1]));
            if (!quiet)
                line(text);
            if (chordDistance(r, s + 1, s, s + 3) <= tolerance
                && chordDistance(r, s + 2, s, s + 3) <= tolerance) {
                if (!quiet)
                    line("infl. ignored.\n");
                continue;
            }
            if (beztangentpoint(&r.x[s - 1], &r.y[s - 1], tolerance) != 1) {
                if (!quiet)
                    line(" ignored.\n");
                continue;
            }
            if (quiet)
                line(text);
            float h1[3], v1[3];
            float sx[4], sy[4];
            std::copy_n(&r.x[s - 1], 4, sx);
            std::copy_n(&r.y[s - 1], 4, sy);
            // De Casteljau: the split point and the handles beside it.
            const auto lerp = [](float a, float b, float u) { return a + (b - a) * u; };
            for (int k = 0; k < 3; ++k) {
                h1[k] = lerp(sx[k], sx[k + 1], t);
                v1[k] = lerp(sy[k], sy[k + 1], t);
            }
            const float bx = lerp(h1[0], h1[1], t), by = lerp(v1[0], v1[1], t);
            const float cx = lerp(h1[1], h1[2], t), cy = lerp(v1[1], v1[2], t);
            const float px = lerp(bx, cx, t), py = lerp(by, cy, t);
            markerlist_add(&r.markers, px, py, 0);
            if (!r.correcting)
                continue;
            if (*r.n + 3 > *r.capacity) {
                line(kOverflow);
                continue;
            }
            r.fillLabels(size_t(*r.n) + 3);
            for (int k = *r.n; k >= s + 2; --k) {
                r.types[k - 1 + 3] = r.types[k - 1];
                r.x[k - 1 + 3] = r.x[k - 1];
                r.y[k - 1 + 3] = r.y[k - 1];
                r.labels[size_t(k - 1 + 3)] = r.labels[size_t(k - 1)];
            }
            const float fx[5] = {h1[0], bx, px, cx, h1[2]}, fy[5] = {v1[0], by, py, cy, v1[2]};
            const int16_t kinds[5] = {14, 14, 13, 14, 14};
            for (int k = 0; k < 5; ++k) {
                r.types[s + k] = kinds[k];
                r.x[s + k] = fx[k];
                r.y[s + k] = fy[k];
                r.labels[size_t(s + k)] = k == 2 ? 0 : r.labels[size_t(s + k)];
            }
            *r.n += 3;
            r.rebuild();
            line("removed by division\n");
            split = true;
        }
        if (!split)
            break;
    }
    return 0;
}

// Runs checks on the BE form of a QQ outline and brings the result back as
// QQ points; the QQ points stay as they were when the conversion fails.
template <typename Checks> int overBe(Run &r, Checks checks)
{
    const int qn = *r.n, cap = *r.capacity;
    const long room = long(std::max({cap, qn, 1}));
    // The saved QQ set (with its labels) and the BE set before the checks,
    // each as long as what it keeps (a record's capacity runs to tens of
    // thousands of points, and clearing that much on every check was most
    // of a glyph's time), in blocks this thread keeps from check to check:
    // they are copies, written before they are read. The result set is
    // taken for the way back.
    const size_t savedRoom = size_t(std::max(qn, 1));
    LentBlock savedBlock;
    char *saved = savedRoom <= (size_t(1) << 26)
                      ? static_cast<char *>(savedBlock.take(
                            keptSaved, savedRoom * (2 * sizeof(float) + 2 * sizeof(int16_t))))
                      : nullptr;
    if (!saved)
        return r.starve();
    float *savedX = reinterpret_cast<float *>(saved), *savedY = savedX + savedRoom;
    int16_t *savedT = reinterpret_cast<int16_t *>(savedY + savedRoom),
            *savedLabels = savedT + savedRoom;
    std::copy_n(r.types, qn, savedT);
    std::copy_n(r.x, qn, savedX);
    std::copy_n(r.y, qn, savedY);
    r.fillLabels(size_t(qn));
    std::copy_n(r.labels, qn, savedLabels);
    // The QQ points as they came, with their labels and table.
    const auto restore = [&] {
        std::copy_n(savedT, qn, r.types);
        std::copy_n(savedX, qn, r.x);
        std::copy_n(savedY, qn, r.y);
        std::copy_n(savedLabels, qn, r.labels);
        *r.n = qn;
        r.rebuild();
    };
    int count = 0, status = 0;
    // The conversion reads the table's records and the points, nothing else.
    Run::CubicCopy &kept = r.cubicCopy;
    const size_t words = size_t(2 + 6 * std::max(r.contours(), 0)), points = size_t(qn);
    const auto same = [](const auto &v, const auto *now, size_t k) {
        return v.size() == k && (k == 0 || std::memcmp(v.data(), now, k * sizeof(*now)) == 0);
    };
    if (kept.valid && kept.capacity == cap && same(kept.table, r.table, words)
        && same(kept.qtypes, savedT, points) && same(kept.qx, savedX, points)
        && same(kept.qy, savedY, points)) {
        count = int(kept.btypes.size());
        std::copy(kept.btypes.begin(), kept.btypes.end(), r.types);
        std::copy(kept.bx.begin(), kept.bx.end(), r.x);
        std::copy(kept.by.begin(), kept.by.end(), r.y);
    } else {
        qqtobe_contours(r.table, savedT, savedX, savedY, r.types, r.x, r.y, &cap, &count,
                        &status);
        kept.valid = false;
        if (status == 0) {
            const size_t made = size_t(std::max(count, 0));
            kept.table.assign(r.table, r.table + words);
            kept.qtypes.assign(savedT, savedT + points);
            kept.qx.assign(savedX, savedX + points);
            kept.qy.assign(savedY, savedY + points);
            kept.btypes.assign(r.types, r.types + made);
            kept.bx.assign(r.x, r.x + made);
            kept.by.assign(r.y, r.y + made);
            kept.capacity = cap;
            kept.valid = true;
        }
    }
    if (status != 0) {
        restore();
        return status;
    }
    const size_t beforeRoom = size_t(std::max(count, 1));
    LentBlock beforeBlock;
    char *before = beforeRoom <= (size_t(1) << 26)
                       ? static_cast<char *>(beforeBlock.take(
                             keptBefore, beforeRoom * (2 * sizeof(float) + sizeof(int16_t))))
                       : nullptr;
    if (!before) {
        restore();
        return r.starve();
    }
    float *beforeX = reinterpret_cast<float *>(before), *beforeY = beforeX + beforeRoom;
    int16_t *beforeT = reinterpret_cast<int16_t *>(beforeY + beforeRoom);
    std::copy_n(r.types, count, beforeT);
    std::copy_n(r.x, count, beforeX);
    std::copy_n(r.y, count, beforeY);
    *r.n = count;
    r.rebuild();
    status = checks();
    const int nb = count;
    // The way back is no identity (implied on-curve points come back
    // explicit, smooth ones as corners): display only gets its points back
    // unless a step that also changes them there did so.
    if (!r.correcting && *r.n == nb && std::equal(beforeT, beforeT + nb, r.types)
        && std::equal(beforeX, beforeX + nb, r.x) && std::equal(beforeY, beforeY + nb, r.y)) {
        restore();
        return status;
    }
    // The way back only appends to the result set, and only what it
    // appended is read: one kept block, the coordinates first.
    LentBlock resultBlock;
    const size_t resultBytes = size_t(room) * (2 * sizeof(float) + sizeof(int16_t));
    char *result = size_t(room) <= (size_t(1) << 26)
                       ? static_cast<char *>(resultBlock.take(keptResult, resultBytes))
                       : nullptr;
    float *resultX = reinterpret_cast<float *>(result);
    float *resultY = resultX ? resultX + room : nullptr;
    int16_t *resultT = resultY ? reinterpret_cast<int16_t *>(resultY + room) : nullptr;
    int out = 0;
    const int back = !result ? kNoMemory
                                 : backtoqq(r.n, r.types, r.x, r.y, &qn, savedT, savedX, savedY,
                                            &nb, beforeT, beforeX, beforeY, &out, resultT,
                                            resultX, resultY, &cap);
    // Without the way back the BE points must not stay in a QQ outline.
    if (back != 0) {
        restore();
        return back == kNoMemory ? r.starve() : back;
    }
    std::copy_n(resultT, out, r.types);
    std::copy_n(resultX, out, r.x);
    std::copy_n(resultY, out, r.y);
    *r.n = out;
    r.rebuild();
    return status;
}

} // namespace

int extremeinsert_be(int *n, int16_t *types, float *x, float *y, const int *capacity,
                     const int *contour, int16_t *table, const int *tablecapacity,
                     const float *tolerance, int *status)
{
    *status = 0;
    const double tol = std::max(double(*tolerance), 1.0);
    struct P {
        double x, y;
    };
    const auto lerp = [](P a, P b, double t) {
        return P{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    };
    const auto dist = [](P a, P b) { return std::hypot(a.x - b.x, a.y - b.y); };
    const auto lineDist = [](P p, P a, P b) {
        const double l = std::hypot(b.x - a.x, b.y - a.y);
        return l > 0 ? std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / l
                     : std::hypot(p.x - a.x, p.y - a.y);
    };
    // The roots in (0, 1) of the derivative of one coordinate, in the order
    // they are tried.
    struct Roots {
        double t[2];
        int n = 0;
        const double *begin() const { return t; }
        const double *end() const { return t + n; }
    };
    const auto roots = [](double s, double c1, double c2, double e) {
        const double p0 = c1 - s, p1 = c2 - c1, p2 = e - c2;
        const double a = p0 - 2 * p1 + p2, b = 2 * (p1 - p0), c = p0;
        Roots r;
        if (a == 0) {
            if (b != 0)
                r.t[r.n++] = -c / b;
        } else {
            const double d = b * b - 4 * a * c;
            if (d >= 0) {
                r.t[r.n++] = (-b + std::sqrt(d)) / (2 * a);
                r.t[r.n++] = (-b - std::sqrt(d)) / (2 * a);
            }
        }
        return r;
    };
    // Each insertion leaves two segments whose extremes lie at their ends
    // (where no split is made), and a walk starts again only after an
    // insertion, which the capacity bounds.
    for (;;) {
        int sense = 0, nesting = 0, first = 0, last = 0, st = 0;
        zr4poi(table, contour, &sense, &nesting, &first, &last, &st);
        if (st != 0 || first < 1 || last > *n)
            return 0;
        bool inserted = false;
        for (int s = first; s + 3 <= last && !inserted; ++s) {
            if (types[s] != 14 || types[s + 1] != 14 || types[s - 1] == 14 || types[s + 2] == 14)
                continue;
            const P S{x[s - 1], y[s - 1]}, C1{x[s], y[s]}, C2{x[s + 1], y[s + 1]},
                E{x[s + 2], y[s + 2]};
            for (int axis = 0; axis < 2 && !inserted; ++axis) {
                const auto ts
                    = axis == 0 ? roots(S.x, C1.x, C2.x, E.x) : roots(S.y, C1.y, C2.y, E.y);
                for (double t : ts) {
                    if (!(t > kEndGap && t < 1 - kEndGap))
                        continue;
                    const P a = lerp(S, C1, t), m = lerp(C1, C2, t), d = lerp(C2, E, t);
                    const P b = lerp(a, m, t), c = lerp(m, d, t), pt = lerp(b, c, t);
                    if (dist(pt, S) < tol || dist(pt, E) < tol || lineDist(S, b, c) < tol / 2
                        || lineDist(E, b, c) < tol / 2)
                        continue;
                    if (*n + 3 > *capacity) {
                        *status = 17;
                        return 0;
                    }
                    for (int k = *n; k >= s + 2; --k) {
                        types[k - 1 + 3] = types[k - 1];
                        x[k - 1 + 3] = x[k - 1];
                        y[k - 1 + 3] = y[k - 1];
                    }
                    const P fresh[5] = {a, b, pt, c, d};
                    const int16_t kinds[5] = {14, 14, 13, 14, 14};
                    for (int k = 0; k < 5; ++k) {
                        types[s + k] = kinds[k];
                        x[s + k] = float(fresh[k].x);
                        y[s + k] = float(fresh[k].y);
                    }
                    *n += 3;
                    fkhzr_(types, x, y, n, table, tablecapacity, &st);
                    inserted = true;
                    break;
                }
            }
        }
        if (!inserted)
            return 0;
    }
    return 0;
}

int quadtocubic2(const float *sx, const float *sy, const float *qx, const float *qy,
                 const float *ex, const float *ey, float *c1x, float *c1y, float *c2x, float *c2y)
{
    // The point-array kernel holds the same rule: two thirds towards the
    // control, the middle of the chord for a control on it.
    return quadtocubic(sx, sy, qx, qy, ex, ey, c1x, c1y, c2x, c2y);
}

int qqtobe_contours(const int16_t *table, const int16_t *qtypes, const float *qx,
                    const float *qy, int16_t *btypes, float *bx, float *by, const int *capacity,
                    int *count, int *status)
{
    *count = 0;
    *status = 0;
    const float scale = 1;
    const auto put = [&](int type, float px, float py) {
        if (*status == 0)
            appendpoint(capacity, &scale, &type, &px, &py, count, btypes, bx, by, status);
        return *status == 0;
    };
    for (int k = 1, nc = rwbContourTotal(table); k <= nc; ++k) {
        int sense = 0, nesting = 0, first = 0, last = 0, st = 0;
        zr4poi(table, &k, &sense, &nesting, &first, &last, &st);
        if (st != 0 || first < 1 || last < first)
            continue;
        const auto t = [&](int i) { return int(qtypes[i - 1]); };
        const bool closingOff = t(last) == 14;
        // The first point counts as off the curve when its closing repeat is.
        const auto off = [&](int i) { return i == first ? closingOff : t(i) == 14; };
        const auto after = [&](int i) { return i < last ? i + 1 : first + 1; };
        const auto mid = [&](int a, int b, float *px, float *py) {
            *px = (qx[a - 1] + qx[b - 1]) / 2;
            *py = (qy[a - 1] + qy[b - 1]) / 2;
        };
        int from = first + 1;
        if (!closingOff) {
            if (!put(12, qx[first - 1], qy[first - 1]))
                return 0;
        } else if (first < last && t(first + 1) == 14) {
            float px, py;
            mid(first, first + 1, &px, &py);
            if (!put(12, px, py))
                return 0;
        } else if (first < last) {
            if (!put(12, qx[first], qy[first]))
                return 0;
            from = first + 2;
        }
        for (int i = from; i <= last; ++i) {
            if (!off(i)) {
                if (!put(off(i - 1) ? 15 : 13, qx[i - 1], qy[i - 1]))
                    return 0;
                continue;
            }
            float sx = qx[i - 2], sy = qy[i - 2], ex, ey;
            if (off(i - 1))
                mid(i - 1, i, &sx, &sy);
            const int a = after(i);
            if (off(a))
                mid(i, a, &ex, &ey);
            else {
                ex = qx[a - 1];
                ey = qy[a - 1];
            }
            float c1x, c1y, c2x, c2y;
            quadtocubic2(&sx, &sy, &qx[i - 1], &qy[i - 1], &ex, &ey, &c1x, &c1y, &c2x, &c2y);
            if (!put(14, c1x, c1y) || !put(14, c2x, c2y))
                return 0;
            if ((off(a) || i == last) && !put(15, ex, ey))
                return 0;
        }
    }
    return 0;
}

void improve_param_init(ImproveParam *p)
{
    if (!p)
        return;
    *p = ImproveParam{};
    p->maxshiftext = 30;
    p->maxareatiny = 4;
    p->maxdevalign = 1;
    p->maxdistdblp = 1;
    p->maxdistdblc = 10;
    p->chantol = 10;
    p->mindeviflct = 25;
    p->fitctol = 30;
}

int pivra_improver(int format, float *header, int *count, int16_t *types, float *x, float *y,
                   int *capacity, int16_t *table, int *tablecapacity, const int32_t *selection,
                   const ImproveParam *param, float unit, MarkerList *markers)
{
    (void)unit;
    if (!count || !types || !x || !y || !capacity || !table || !tablecapacity || !param)
        return 1;
    Run r{count, types, x, y, capacity, table, tablecapacity, param->mode == 0, {}, {}, {}, {}, {}};
    // One label for every point the arrays can hold, so the labels follow
    // every compaction; a label past them is never read (label() gives a
    // point beyond the filled ones its own number). Nothing reads a label
    // before fillLabels writes it, so the table is taken uncleared (through
    // the same allocation hook): clearing it cost a small glyph more than
    // checking it.
    LentBlock labelBlock;
    r.labelRoom = size_t(std::max({1L, long(*capacity), long(*count)}));
    if (r.labelRoom <= (size_t(1) << 27))
        r.labels = static_cast<int16_t *>(
            labelBlock.take(keptLabels, r.labelRoom * sizeof(int16_t)));
    if (!r.labels)
        return kNoMemory;
    r.labelsFilled = 0;
    // The run's markers, read only as far as they are written.
    LentBlock markerBlock;
    char *markerRoom = static_cast<char *>(
        markerBlock.take(keptMarkers, size_t(kMarkerRoom) * (2 * sizeof(float) + sizeof(int32_t))));
    if (!markerRoom)
        return kNoMemory;
    float *markerX = reinterpret_cast<float *>(markerRoom), *markerY = markerX + kMarkerRoom;
    r.markers = MarkerList{markerX, markerY, reinterpret_cast<int32_t *>(markerY + kMarkerRoom),
                           kMarkerRoom, 0};
    const LentRunVectors runVectors(r);

    int status = 0;
    if (param->tiny_contours)
        status = tinyContours(r, param->maxareatiny);
    // Straight sections go before channelizing: a cubic made straight
    // leaves a line for it to level.
    // Whether straight sections removed a cubic.
    // quiet reports only the sections removed (for a walk again over
    // sections already reported).
    const auto straighten = [&](bool quiet = false) {
        const int before = *r.n;
        if (param->aligned_lines && format == RWB_FORMAT_BE)
            status = straightSections(r, param->maxdevalign, quiet);
        if (param->aligned_lines && format == RWB_FORMAT_QQ)
            status = overBe(r, [&] { return straightSections(r, param->maxdevalign, quiet); });
        return *r.n != before;
    };
    // Curve points that follow their channels can leave a cubic straight,
    // and the line that replaces it frees its ends to be levelled: both go
    // again until neither finds more, so that a second run finds nothing.
    const auto level = [&](bool quiet = false) {
        for (int round = 0; param->channelize && round < 3; ++round) {
            const float angle = 0;
            status = pivra_channelize(format, header, table, count, types, x, y, *capacity,
                                      &param->chantol, &angle, selection);
            r.rebuild();
            if (!straighten(quiet))
                break;
        }
    };
    straighten();
    level();
    if (format == RWB_FORMAT_ZR) {
        if (param->extr_pnt_correction)
            status = extremePoints(r, param->maxshiftext);
        if (param->aligned_lines)
            status = alignedLines(r, param->maxdevalign);
        if (param->double_points)
            status = narrowPoints(r, param->maxdistdblp);
        if (param->double_contours)
            status = identicalContours(r, param->maxdistdblc);
        if (param->sequence_of_contours)
            status = contourOrder(r);
        if (param->overlaps)
            status = overlaps(r);
        if (param->open_contours)
            status = openContours(r);
        if (param->start_point_correction)
            status = startPoints(r, false);
        if (param->single_tangent_points)
            status = singleTangents(r);
        if (param->tangent_continuity)
            line("Correction of tangent_continuity not supported on ZR format");
        if (param->fit_conic)
            status = fitConics(r, param->fitctol, selection, param->clickx, param->clicky);
    } else if (format == RWB_FORMAT_BE) {
        if (param->extr_pnt_correction) {
            status = extremeViolations(r, param->maxshiftext);
            status = insertExtremes(r, param->maxshiftext);
        }
        const auto lineSteps = [&] {
            if (param->aligned_lines)
                status = alignedLines(r, param->maxdevalign, true);
            if (param->double_points) {
                const int doubled = *r.n;
                status = doublePointsBe(r, param->maxdistdblp);
                // A point doubled on a straight line hid it from the aligned
                // lines check: with one of the two gone it finds the line.
                if (*r.n != doubled && param->aligned_lines)
                    status = alignedLines(r, param->maxdevalign, true);
            }
        };
        // Points these steps remove can have held channelizing at a fold it
        // makes without them: it goes again, and these steps after it.
        const auto lineRounds = [&](bool quiet) {
            for (int round = 0; round < 3; ++round) {
                const int before = *r.n;
                lineSteps();
                if (*r.n == before || !param->channelize)
                    break;
                const std::vector<float> x0(r.x, r.x + *r.n), y0(r.y, r.y + *r.n);
                const int removed = *r.n;
                level(quiet);
                if (*r.n == removed && std::equal(x0.begin(), x0.end(), r.x)
                    && std::equal(y0.begin(), y0.end(), r.y))
                    break;
            }
        };
        // After the straight sections: a cubic made straight can leave a
        // corner between aligned lines.
        lineRounds(false);
        if (param->double_contours)
            status = identicalContours(r, param->maxdistdblc);
        // Whether the inflections split a cubic.
        const auto splitInflections = [&](bool quiet) {
            const int before = *r.n;
            status = inflections(r, param->mindeviflct, quiet);
            if (*r.n == before)
                return false;
            // A split can leave a half that is a straight section, and the
            // line steps that ran before find their work on it.
            if (straighten()) {
                level();
                if (param->aligned_lines)
                    status = alignedLines(r, param->maxdevalign, true);
                if (param->double_points)
                    status = doublePointsBe(r, param->maxdistdblp);
            }
            return true;
        };
        if (param->inflections)
            splitInflections(false);
        // The order is judged by points sampled along each contour; where
        // contours cross, the samples that later steps move, insert or turn
        // to another start can tell another order.
        std::vector<float> orderedX, orderedY;
        if (param->sequence_of_contours) {
            status = contourOrder(r, true);
            orderedX.assign(r.x, r.x + *r.n);
            orderedY.assign(r.y, r.y + *r.n);
        }
        if (param->overlaps)
            status = overlapsBe(r);
        if (param->open_contours)
            status = openContoursBe(r);
        // A contour turned to another start makes a pair of points across
        // its old start, which the double points took for the contour's end
        // and passed; with one of them gone, the line steps go again, and
        // after channelizing's last time channelizing too. Whether the start
        // points inserted points.
        const auto starts = [&] {
            std::vector<std::pair<float, float>> at;
            for (int k = 1; k <= r.contours(); ++k) {
                int first = 0, last = 0;
                if (r.range(k, &first, &last))
                    at.emplace_back(r.x[first - 1], r.y[first - 1]);
            }
            return at;
        };
        const auto judgeStarts = [&](bool last) {
            const int turned = r.startsTurned, unpaired = *r.n;
            std::vector<std::pair<float, float>> old;
            if (param->double_points && r.correcting)
                old = starts();
            status = startPointsBe(r);
            const bool inserted = *r.n > unpaired;
            if (r.startsTurned == turned || !param->double_points)
                return inserted;
            // Only the old starts that start no contour now.
            const std::vector<std::pair<float, float>> now = starts();
            std::erase_if(old, [&](const auto &p) {
                return std::find(now.begin(), now.end(), p) != now.end();
            });
            const int before = *r.n;
            status = doublePointsBe(r, param->maxdistdblp, &old);
            if (*r.n != before && last)
                lineRounds(true);
            else if (*r.n != before)
                lineSteps();
            return inserted;
        };
        // A control alone between two on-curve points gets its pair there:
        // channelizing meets those pairs only on a run again.
        bool paired = false;
        if (param->start_point_correction)
            paired = judgeStarts(false);
        if (param->single_tangent_points)
            line("Correction of single tangent points not supported on BE/QQ format");
        // A turned handle can be the one that gives the direction of a
        // zero-length handle beside it, and so the tangent mark there.
        bool again = false;
        if (param->tangent_continuity) {
            status = tangentContinuity(r, &again);
            // A turned handle can leave its cubic turning both ways, and the
            // halves of a split can meet other curves at a small kink.
            for (int round = 0; again && param->inflections && round < 3 && splitInflections(true);
                 ++round) {
                bool turned = false;
                status = tangentContinuity(r, &turned);
                if (!turned)
                    break;
            }
        }
        // A handle turned for continuity can leave its curve turning by more
        // than a quarter circle with the handle near an axis, or pass an
        // extreme: the extreme points go again, and the joints they kink.
        for (int round = 0; param->tangent_continuity && param->extr_pnt_correction && round < 3;
             ++round) {
            const std::vector<int16_t> t0(r.types, r.types + *r.n);
            const std::vector<float> x0(r.x, r.x + *r.n), y0(r.y, r.y + *r.n);
            extremeViolations(r, param->maxshiftext);
            status = insertExtremes(r, param->maxshiftext);
            if (size_t(*r.n) == t0.size() && std::equal(t0.begin(), t0.end(), r.types)
                && std::equal(x0.begin(), x0.end(), r.x) && std::equal(y0.begin(), y0.end(), r.y))
                break;
            again = true;
            status = tangentContinuity(r);
        }
        // The extreme points again after a later step moved points, reporting
        // only what they correct, and the joints they kink.
        const auto extremesAgain = [&] {
            for (int round = 0; round < 3; ++round) {
                const std::vector<int16_t> t0(r.types, r.types + *r.n);
                const std::vector<float> x0(r.x, r.x + *r.n), y0(r.y, r.y + *r.n);
                extremeViolations(r, param->maxshiftext, true);
                status = insertExtremes(r, param->maxshiftext);
                if (size_t(*r.n) == t0.size() && std::equal(t0.begin(), t0.end(), r.types)
                    && std::equal(x0.begin(), x0.end(), r.x) && std::equal(y0.begin(), y0.end(), r.y))
                    break;
                if (!param->tangent_continuity)
                    break;
                status = tangentContinuity(r);
            }
        };
        // The steps after the line steps, once channelizing went again:
        // points it moves can meet or line up, and kink joints. After its
        // last time, the points the line steps remove send it again (before
        // that, its next time meets them).
        const auto afterLevel = [&](bool last) {
            if (last)
                lineRounds(true);
            else
                lineSteps();
            if (param->tangent_continuity)
                status = tangentContinuity(r);
            // Curve points moved off the level of their handles leave
            // near-axis handles for the extreme points to set again.
            if (param->extr_pnt_correction)
                extremesAgain();
        };
        // Handles turned onto the line of their curve leave it straight, a
        // straight section for the step that ran first, and the line that
        // replaces it frees its ends to be levelled.
        if (param->tangent_continuity && param->aligned_lines && straighten()) {
            level();
            afterLevel(false);
            again = true;
        }
        // Points inserted, joints kinked or handles turned since the start
        // points were judged: their tangent marks are set anew. A contour
        // turned to another start then makes its old start a joint that
        // tangent continuity had passed.
        const auto marksAgain = [&](bool last) {
            judgeStarts(last);
            bool turned = false;
            if (param->tangent_continuity)
                status = tangentContinuity(r, &turned);
            if (turned)
                judgeStarts(last);
        };
        if (again && param->start_point_correction)
            marksAgain(false);
        const bool moved = size_t(*r.n) != orderedX.size()
                           || !std::equal(orderedX.begin(), orderedX.end(), r.x)
                           || !std::equal(orderedY.begin(), orderedY.end(), r.y);
        if (param->sequence_of_contours && moved)
            status = contourOrder(r, true, true);
        // Channelizing groups values in the order it meets the points:
        // contours in another order or turned to another start can group
        // them otherwise, and a run on the result would do so. So can the
        // handles turned for continuity and the extremes inserted after it.
        if ((r.reordered || paired || again) && param->channelize) {
            const std::vector<float> x0(r.x, r.x + *r.n), y0(r.y, r.y + *r.n);
            level(true);
            const bool levelled = size_t(*r.n) != x0.size()
                                  || !std::equal(x0.begin(), x0.end(), r.x)
                                  || !std::equal(y0.begin(), y0.end(), r.y);
            // Points it moves also change the angles the tangent marks were
            // set by.
            if (levelled)
                afterLevel(true);
            if (levelled && param->start_point_correction)
                marksAgain(true);
        }
    } else if (format == RWB_FORMAT_QQ) {
        // Some checks work on the quadratic points themselves, the others on
        // their cubic form.
        if (param->extr_pnt_correction)
            status = overBe(r, [&] {
                extremeViolations(r, param->maxshiftext);
                return insertExtremes(r, param->maxshiftext);
            });
        if (param->aligned_lines)
            status = alignedLines(r, param->maxdevalign, true);
        if (param->double_points)
            status = doublePointsBe(r, param->maxdistdblp);
        if (param->double_contours)
            status = identicalContours(r, param->maxdistdblc);
        if (param->sequence_of_contours)
            status = overBe(r, [&] { return contourOrder(r, true); });
        if (param->overlaps)
            status = overBe(r, [&] { return overlapsBe(r); });
        if (param->open_contours)
            status = openContoursBe(r);
        if (param->start_point_correction)
            status = startPoints(r, true);
        if (param->single_tangent_points)
            line("Correction of single tangent points not supported on BE/QQ format");
        if (param->tangent_continuity)
            status = overBe(r, [&] { return tangentContinuity(r); });
    } else {
        line("Unknown Format (no ZR/BE/QQ) .");
    }
    if (markers && markers->capacity > 0) {
        markers->count = std::min(r.markers.count, markers->capacity);
        std::copy_n(r.markers.x, markers->count, markers->x);
        std::copy_n(r.markers.y, markers->count, markers->y);
        std::copy_n(r.markers.code, markers->count, markers->code);
    }
    // A step left out for want of memory is a failure whatever came after.
    return r.starved ? kNoMemory : status;
}

namespace {

// One check of a check call: the caller's arrays, labels and marker list.
template <typename Check>
int checkCall(int *n, int16_t *types, float *x, float *y, int *capacity, int16_t *table,
              int *tablecap, int16_t *labels, float *mx, float *my, int32_t *mcode,
              const int *mcap, int *mcount, const int *displayOnly, Check check)
{
    if (!n || !types || !x || !y || !capacity || !table || !tablecap || !labels || !mcount)
        return 1;
    Run r{n, types, x, y, capacity, table, tablecap, *displayOnly == 0, labels, {}, {}, {}, {}};
    r.markers = MarkerList{mx, my, mcode, mx && my && mcode ? *mcap : 0, *mcount};
    const int status = check(r);
    *mcount = r.markers.count;
    return status;
}

} // namespace

int contourcheck_zr(int32_t *name, int *n, int16_t *types, float *x, float *y, int *capacity,
                    int16_t *table, int *tablecap, int16_t *labels, const float *slots, float *mx,
                    float *my, int32_t *mcode, const int *mcap, int *mcount, const int *cls,
                    const int *code, const int *displayOnly)
{
    (void)name;
    return checkCall(n, types, x, y, capacity, table, tablecap, labels, mx, my, mcode, mcap,
                     mcount, displayOnly, [&](Run &r) {
                         if (*cls == 2 && *code == 8)
                             return tinyContours(r, slots[1]);
                         if (*cls == 2 && *code == 9)
                             return startPoints(r, false);
                         return 0;
                     });
}

int startcheck_qq(int32_t *name, int *n, int16_t *types, float *x, float *y, int *capacity,
                  int16_t *table, int *tablecap, int16_t *labels, const float *slots, float *mx,
                  float *my, int32_t *mcode, const int *mcap, int *mcount, const int *cls,
                  const int *code, const int *displayOnly)
{
    (void)name;
    (void)slots;
    return checkCall(n, types, x, y, capacity, table, tablecap, labels, mx, my, mcode, mcap,
                     mcount, displayOnly, [&](Run &r) {
                         return *cls == 2 && *code == 9 ? startPoints(r, true) : 0;
                     });
}

int outlinecheck_zr(int32_t *name, int *n, int16_t *types, float *x, float *y, int *capacity,
                    int16_t *table, int *tablecap, int16_t *labels, const float *slots, float *mx,
                    float *my, int32_t *mcode, const int *mcap, int *mcount, const int *cls,
                    const int *code, const int *displayOnly)
{
    (void)name;
    return checkCall(n, types, x, y, capacity, table, tablecap, labels, mx, my, mcode, mcap,
                     mcount, displayOnly, [&](Run &r) {
                         const int c = *cls * 100 + *code;
                         switch (c) {
                         case 114: return extremePoints(r, slots[0]);
                         case 108: return alignedLines(r, slots[1]);
                         case 106: return narrowPoints(r, slots[1]);
                         case 104: return identicalContours(r, slots[1]);
                         case 105: return openContours(r);
                         case 113: return singleTangents(r);
                         case 301: return contourOrder(r);
                         case 202: return overlaps(r, true, false);
                         case 203: return overlaps(r, false, true);
                         default: return 0;
                         }
                     });
}

int outlinecheck_be(int32_t *name, int *n, int16_t *types, float *x, float *y, int *capacity,
                    int16_t *table, int *tablecap, int16_t *labels, const float *slots, float *mx,
                    float *my, int32_t *mcode, const int *mcap, int *mcount, const int *cls,
                    const int *code, const int *displayOnly)
{
    (void)name;
    return checkCall(n, types, x, y, capacity, table, tablecap, labels, mx, my, mcode, mcap,
                     mcount, displayOnly, [&](Run &r) {
                         const int c = *cls * 100 + *code;
                         switch (c) {
                         case 112: return inflections(r, slots[3]);
                         case 113: return straightSections(r, slots[2]);
                         case 114: return extremeViolations(r, slots[0]);
                         case 108: return alignedLines(r, slots[1], true);
                         case 106: return doublePointsBe(r, slots[1]);
                         case 105: return openContoursBe(r);
                         case 104: return identicalContours(r, slots[1]);
                         case 301: return contourOrder(r, true);
                         case 202: return overlapsBe(r, true, false);
                         case 203: return overlapsBe(r, false, true);
                         default: return 0;
                         }
                     });
}

int controlcheck_be(int32_t *name, int *n, int16_t *types, float *x, float *y, int *capacity,
                    int16_t *table, int *tablecap, int16_t *labels, const float *slots, float *mx,
                    float *my, int32_t *mcode, const int *mcap, int *mcount, const int *cls,
                    const int *code, const int *displayOnly)
{
    (void)name;
    (void)slots;
    return checkCall(n, types, x, y, capacity, table, tablecap, labels, mx, my, mcode, mcap,
                     mcount, displayOnly, [&](Run &r) {
                         if (*cls == 2 && *code == 9)
                             return startPointsBe(r);
                         if (*cls == 1 && *code == 20)
                             return tangentContinuity(r);
                         return 0;
                     });
}

int fitconic(int *n, int16_t *types, float *x, float *y, int capacity, int tablecap,
             int16_t *table, const float *tolerance, const int32_t *selection, const float *clickx,
             const float *clicky)
{
    if (!n || !types || !x || !y || !table || !tolerance || !clickx || !clicky || *n < 0
        || *n > capacity)
        return 1;
    Run r{n, types, x, y, &capacity, table, &tablecap, true, nullptr, {}, {}, {}, {}};
    return fitConics(r, *tolerance, selection, *clickx, *clicky);
}
