/*
 * Takes flagged points out of an outline array and puts the remaining contours back in order, with
 * one routine per format. dropselected chooses by format: ZR and QQ are reworked in the caller's
 * arrays, while BE goes through bedropselected into temporary arrays that are copied back.
 * Contours are found by walking from one start type to the next, so the contour table is not read
 * here but rebuilt by fkhzr_ from the points that remain. A contour counts as closed when its last
 * point repeats its first, and much of the work is keeping that pair in step.
 */
#include "rwbremove.h"

#include "pointarrays.h"
#include "cubicfitting.h"
#include "rwbcontours.h"
#include "rwbtangentmark.h"
#include "rwbzrprepare.h"

#include <cmath>
#include <new>
#include <vector>

namespace {

constexpr int16_t kStart = 12, kCorner = 13, kControl = 14;

struct Pt {
    int16_t type;
    float x, y;
};

bool isControl(int16_t t)
{
    return t == kControl;
}

// Contours of n points (numbered from 0), each as first and last point.
template <typename F> void eachRun(const int16_t *types, int n, F f)
{
    // A run begins at index 0 whatever its type, so points ahead of the first start still form a
    // contour. The end is found before f is called, which lets f clear types inside its own run
    // without disturbing the walk.
    for (int s = 0; s < n;) {
        int e = s + 1;
        while (e < n && types[e] != kStart)
            ++e;
        f(s, e - 1);
        s = e;
    }
}

bool closedRun(const float *x, const float *y, int s, int e)
{
    return e > s && x[s] == x[e] && y[s] == y[e];
}

// ZR: a contour start that goes is replaced by the last point kept, which
// closes the contour again; the starts are then moved to good corners.
void zrDrop(int *n, int16_t *types, float *x, float *y, int16_t *table, const int *tableCapacity,
            const int32_t *flags)
{
    eachRun(types, *n, [&](int f, int l) {
        const bool closed = closedRun(x, y, f, l);
        bool startGone = false;
        int firstKept = -1, lastKept = -1;
        for (int j = f; j <= l; ++j) {
            if (flags[j]) {
                // A run of one or two points cannot lose one and still be a contour, so it goes
                // whole. Type 0 is the mark that dropdeleted takes out.
                if (l - f <= 1) {
                    types[f] = types[l] = 0;
                    return;
                }
                if (j == f) {
                    types[f] = 0;
                    if (closed)
                        types[l] = 0;
                    startGone = true;
                } else if (j == l) {
                    types[l] = 0;
                    if (closed) {
                        types[f] = 0;
                        startGone = true;
                    }
                } else {
                    types[j] = 0;
                }
            } else if (types[j] != 0) {
                lastKept = j;
                if (firstKept < 0)
                    firstKept = j;
            }
        }
        if (!startGone || lastKept < 0)
            return;
        if (closed) {
            // The slot of the old start is used again for a copy of the last kept point. With
            // points A B C D A and the start flagged, slot 0 takes D and the array becomes D B C
            // D, still closed.
            types[f] = kStart;
            x[f] = x[lastKept];
            y[f] = y[lastKept];
        } else {
            types[firstKept] = kStart;
        }
    });
    dropdeleted(n, types, x, y);
    int status = 0;
    fkhzr_(types, x, y, n, table, tableCapacity, &status);
    eachRun(types, *n, [&](int f, int l) {
        const int F = f + 1, L = l + 1;
        restartcontour(&F, &L, types, x, y);
    });
}

// A closed contour as its ring of points (the closing repeat left out); the
// start's own type is read from the closing repeat.
void ringOf(const int16_t *types, const float *x, const float *y, int f, int l, std::vector<Pt> &ring)
{
    ring.clear();
    for (int i = f; i < l; ++i)
        ring.push_back({i == f ? types[l] : types[i], x[i], y[i]});
}

// Writes a ring from position r on, closed by a repeat of its start.
void writeRing(const std::vector<Pt> &ring, size_t r, std::vector<Pt> &out)
{
    // r must be a valid index, so the ring may not be empty. The closing repeat carries the
    // start's own type, since the first point is overwritten with the start type; a ring of A B C
    // written from 1 becomes B C A B.
    const size_t m = ring.size();
    for (size_t k = 0; k < m; ++k) {
        Pt p = ring[(r + k) % m];
        if (k == 0)
            p.type = kStart;
        out.push_back(p);
    }
    Pt close = ring[r];
    if (close.type == kStart)
        close.type = kCorner;
    out.push_back(close);
}

// QQ: on a ring every arrangement of on- and off-curve points is a valid
// contour; an on-curve point between two kept controls merges them at their
// middle, a control whose both neighbours go goes too, and a ring left
// without any point on the curve goes whole.
void qqDrop(int *n, int16_t *types, float *x, float *y, const int32_t *flags)
{
    std::vector<Pt> out, ring;
    std::vector<char> sel, gone;
    // A closed run gives at most its ring plus one closing point and an open run only its kept
    // points, so the result never outgrows the input and can be written back over it.
    out.reserve(size_t(*n));
    eachRun(types, *n, [&](int f, int l) {
        const bool closed = closedRun(x, y, f, l) && l - f >= 2;
        if (!closed) {
            size_t begin = out.size();
            bool anyOn = false;
            for (int j = f; j <= l; ++j)
                if (!flags[j]) {
                    out.push_back({types[j], x[j], y[j]});
                    anyOn = anyOn || types[j] != kControl;
                }
            if (!anyOn || out.size() - begin < 2) {
                out.resize(begin);
                return;
            }
            out[begin].type = kStart;
            return;
        }
        ringOf(types, x, y, f, l, ring);
        const size_t m = ring.size();
        sel.assign(m, 0);
        gone.assign(m, 0);
        for (size_t i = 0; i < m; ++i)
            sel[i] = flags[f + int(i)] != 0 || (i == 0 && flags[l] != 0);
        for (size_t i = 0; i < m; ++i) {
            const size_t p = (i + m - 1) % m, q = (i + 1) % m;
            if (sel[i]) {
                gone[i] = 1;
                // Merging happens only between two controls that both stay. Controls at (0, 0) and
                // (10, 4) become one at (5, 2): the earlier goes and the later is moved. With m at
                // 2 both neighbours would be the same point, which m > 2 rules out.
                if (ring[i].type != kControl && m > 2 && isControl(ring[p].type)
                    && isControl(ring[q].type) && !sel[p] && !sel[q] && !gone[p] && !gone[q]) {
                    gone[p] = 1;
                    ring[q].x = (ring[p].x + ring[q].x) / 2;
                    ring[q].y = (ring[p].y + ring[q].y) / 2;
                }
            } else if (ring[i].type == kControl && sel[p] && sel[q]) {
                gone[i] = 1;
            }
        }
        std::vector<Pt> kept;
        size_t start = 0, lastOn = SIZE_MAX;
        bool startKept = !gone[0];
        for (size_t i = 0; i < m; ++i)
            if (!gone[i]) {
                if (ring[i].type != kControl)
                    lastOn = kept.size();
                kept.push_back(ring[i]);
            }
        if (lastOn == SIZE_MAX || kept.size() < 2)
            return;
        if (!startKept)
            start = lastOn;
        writeRing(kept, start, out);
    });
    for (size_t i = 0; i < out.size(); ++i) {
        types[i] = out[i].type;
        x[i] = out[i].x;
        y[i] = out[i].y;
    }
    *n = int(out.size());
}

// Control runs between two on-curve points of a BE contour must hold two
// points: a lone control goes, of a longer run the outer two stay.
void mendControlRuns(std::vector<Pt> &c)
{
    std::vector<Pt> out;
    out.reserve(c.size());
    for (size_t i = 0; i < c.size();) {
        if (c[i].type != kControl) {
            out.push_back(c[i++]);
            continue;
        }
        size_t j = i;
        while (j < c.size() && c[j].type == kControl)
            ++j;
        if (j - i >= 2) {
            out.push_back(c[i]);
            out.push_back(c[j - 1]);
        }
        i = j;
    }
    c.swap(out);
}

} // namespace

// Works in two passes. The first only widens the flags and tries the refit, the second copies the
// unflagged points contour by contour, mends the control runs and rebuilds the closing points. The
// input points are not changed, but flags is written to, and n goes in as the old count and comes
// out as the new one.
int bedropselected(const int *mode, int *n, const int16_t *types, const float *x, const float *y,
                   int16_t *table, const int *tableCapacity, int32_t *flags, int16_t *otypes,
                   float *ox, float *oy)
{
    const int count = *n;
    int selected = 0;
    for (int i = 0; i < count; ++i)
        selected += flags[i] != 0;
    bool refit = false;
    int refitAt = -1;
    float rx[7], ry[7], cx[4] = {}, cy[4] = {};
    eachRun(types, count, [&](int f, int l) {
        const bool closed = closedRun(x, y, f, l);
        if (closed && (flags[f] || flags[l]))
            flags[f] = flags[l] = 1;
        for (int i = f + 1; i <= l; ++i) {
            if (!flags[i])
                continue;
            if (types[i] == kControl) {
                if (i + 1 <= l && types[i + 1] == kControl)
                    flags[i + 1] = 1;
                if (types[i - 1] == kControl)
                    flags[i - 1] = 1;
                continue;
            }
            const int q = i == l ? (closed ? f + 1 : -1) : i + 1;
            const int p = i - 1;
            const bool both = q >= 0 && isControl(types[p]) && isControl(types[q]);
            // Take point 3 flagged between controls 1, 2 and 4, 5. Controls 2 and 4 go with it,
            // and 1 and 5 remain as the two controls of one curve from point 0 to point 6.
            if (both) {
                flags[p] = flags[q] = 1;
                if (i == l && closed)
                    flags[f] = 1;
            }
            // selected was counted before the flags were widened, so the test is about what the
            // caller flagged. The three points on each side must lie in the same contour, which
            // gives bezfitpair its seven points: two curves that share the middle one.
            if (*mode == 1 && selected == 1 && i != l && i - 3 >= f && i + 3 <= l
                && isControl(types[i - 2]) && isControl(types[i + 2])) {
                for (int k = 0; k < 7; ++k) {
                    rx[k] = x[i - 3 + k];
                    ry[k] = y[i - 3 + k];
                }
                int fail = 0;
                bezfitpair(rx, ry, cx, cy, &fail);
                if (fail == 0 && std::isfinite(cx[1]) && std::isfinite(cy[1])
                    && std::isfinite(cx[2]) && std::isfinite(cy[2])) {
                    refit = true;
                    refitAt = i;
                }
            }
            // The control after the point goes with it, not with its curve.
            if (both && i != l)
                i = q;
        }
    });
    std::vector<Pt> out, contour, ring;
    out.reserve(size_t(count) + 8);
    eachRun(types, count, [&](int f, int l) {
        const bool closed = closedRun(x, y, f, l) && l - f >= 2;
        contour.clear();
        if (!closed) {
            for (int j = f; j <= l; ++j)
                if (!flags[j])
                    contour.push_back({types[j], x[j], y[j]});
            while (!contour.empty() && contour.front().type == kControl)
                contour.erase(contour.begin());
            mendControlRuns(contour);
            if (contour.size() < 2)
                return;
            contour.front().type = kStart;
            out.insert(out.end(), contour.begin(), contour.end());
            return;
        }
        ring.clear();
        for (int j = f; j < l; ++j) {
            if (flags[j])
                continue;
            Pt p{j == f ? types[l] : types[j], x[j], y[j]};
            // With the deleted point and its two inner controls skipped, the last entry of ring is
            // point refitAt - 2 when refitAt + 2 comes up. Only the two inner points of the fit
            // are used, as the curve ends stay where they are.
            if (refit && j == refitAt + 2) {
                // The outer controls of the two merged curves take the fit.
                ring.back() = {kControl, cx[1], cy[1]};
                p = {kControl, cx[2], cy[2]};
            }
            ring.push_back(p);
        }
        // The control runs are mended from an on-curve point on, so that a
        // run that wraps round the start is seen whole.
        size_t r = 0;
        while (r < ring.size() && ring[r].type == kControl)
            ++r;
        if (r == ring.size())
            return;
        // If points 0 to 9 have curves ending at 3, 6 and 9 and the start goes, ring holds 2 3 4 5
        // 6 7. It is turned to 3 4 5 6 7 2, which puts controls 7 and 2 side by side for the curve
        // back to 3.
        std::vector<Pt> turned(ring.begin() + long(r), ring.end());
        turned.insert(turned.end(), ring.begin(), ring.begin() + long(r));
        mendControlRuns(turned);
        if (turned.size() < 2)
            return;
        const bool startKept = !flags[f] && r == 0;
        const size_t at = out.size();
        writeRing(turned, 0, out);
        if (!startKept) {
            std::vector<int16_t> t;
            std::vector<float> px, py;
            for (size_t k = at; k < out.size(); ++k) {
                t.push_back(out[k].type);
                px.push_back(out[k].x);
                py.push_back(out[k].y);
            }
            // movestart gets the contour alone in arrays of its own, numbered from 1 and with its
            // closing point. It is asked only when the old start has gone, so a start that was
            // kept stays where it was.
            const int F = 1, L = int(t.size());
            movestart(&F, &L, t.data(), px.data(), py.data());
            for (size_t k = at; k < out.size(); ++k)
                out[k] = {t[k - at], px[k - at], py[k - at]};
        }
    });
    for (size_t i = 0; i < out.size(); ++i) {
        otypes[i] = out[i].type;
        ox[i] = out[i].x;
        oy[i] = out[i].y;
    }
    *n = int(out.size());
    int status = 0;
    fkhzr_(otypes, ox, oy, n, table, tableCapacity, &status);
    return 0;
}

int dropselected(const int *format, int *n, int16_t *types, float *x, float *y, const int *,
                 int16_t *table, const int *tableCapacity, int32_t *flags)
{
    int status = 0;
    if (*n < 0 || (*n > 0 && (!types || !x || !y || !flags))) {
        return 1;
    }
    try {
        switch (*format) {
        case 1:
            // zrDrop rebuilds the table itself, so this case returns without the call at the end.
            zrDrop(n, types, x, y, table, tableCapacity, flags);
            return 0;
        case 4:
            qqDrop(n, types, x, y, flags);
            break;
        case 2: {
            const size_t room = size_t(*n) * 2 + 8;
            std::vector<int16_t> ot(room);
            std::vector<float> ox(room), oy(room);
            const int mode = 1;
            int m = *n;
            bedropselected(&mode, &m, types, x, y, table, tableCapacity, flags, ot.data(),
                           ox.data(), oy.data());
            int copied = 0;
            copypoints(m, ot.data(), ox.data(), oy.data(), &copied, types, x, y);
            *n = copied;
            break;
        }
        default:
            fkhzr_(types, x, y, n, table, tableCapacity, &status);
            return 1;
        }
    } catch (const std::bad_alloc &) {
        // The QQ and BE passes write to the caller's points only after their vectors are filled,
        // so the points are still as they came and the table is built for them.
        fkhzr_(types, x, y, n, table, tableCapacity, &status);
        return 100;
    }
    fkhzr_(types, x, y, n, table, tableCapacity, &status);
    return 0;
}
