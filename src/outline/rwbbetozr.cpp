#include "rwbbetozr.h"

#include "cubictangents.h"
#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "rwbkernels.h"
#include "rwbround.h"
#include "rwbzrprepare.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const float kDegree = 0.0174532905f;
const float kTen = 10 * kDegree, kThirty = 30 * kDegree;
const float kFlat = 0.1f;
// Curve parameters of one cubic: one per 30 degrees of a turn below 2 pi
// and the extra ones near ends and in gaps stay far below this.
const int kMaxParams = 96;
// A bisection that ran to an end of its interval found no root inside.
const float kAtEnd = 1e-5f;

struct Params {
    float t[kMaxParams];
    int n = 0;

    void append(float v)
    {
        if (n < kMaxParams)
            t[n++] = v;
    }
    void insert(int at, float v)
    {
        if (n >= kMaxParams)
            return;
        std::copy_backward(t + at, t + n, t + n + 1);
        t[at] = v;
        ++n;
    }
};

// A cubic's turn as the walk needs it: exact, or a stand-in whose sign is
// the exact value's, with the same steps() (at most 2) and a size of 1e-3 or
// more. Only turns of three steps or more place curve points by their
// value; smaller ones are asked only for steps() and their sign.
struct Turn {
    float value;
    bool exact;
};

// A stand-in for bezstartangle's sum of the cubic px, py, found without its
// hundred atan2f calls, or false. Its tangents are made as beztangent makes
// them; while each turns from the one before by less than a right angle,
// the float sum of their atan2f differences lies within 1e-3 of the true
// sum of the turns (each term within a few units in the last place, partial
// sums below 157), which is summed here in double, by the series of atan
// for small steps. A sum clear of 0 and of 2.5 steps by more than that
// decides what the walk asks.
bool quickTurn(const float *px, const float *py, float *proxy)
{
    const double margin = 2e-3;
    const auto decides = [&](double sum) {
        return std::fabs(sum) > margin + 1e-3
               && std::fabs(sum) < 2.5 * double(kThirty) * (1 - 1e-5) - margin;
    };
    // Legs that lie within two radians of each other give the sum from the
    // end tangents alone, to within 1e-3.
    const int one = 1;
    double quick = 0;
    int sure = 0;
    bezturnquick(px, py, &one, &quick, &sure);
    if (sure && decides(quick)) {
        *proxy = float(quick);
        return true;
    }
    // The sum below lies within 1e-3 of the float sum, and that within 1e-4
    // of the quick turn: a quick turn this far past two and a half steps,
    // or this near to none, leaves the sum undecided too.
    if (sure && (std::fabs(quick) > 2.5 * double(kThirty) + 5e-3 || std::fabs(quick) < 1e-3))
        return false;
    double size = 0;
    for (int k = 0; k < 4; ++k) {
        if (!std::isfinite(px[k]) || !std::isfinite(py[k]))
            return false;
        size = std::max({size, std::fabs(double(px[k]) - px[0]), std::fabs(double(py[k]) - py[0])});
    }
    float vx[101], vy[101];
    cubictangentsamples(px, py, vx, vy);
    const double shortest = 1e-3 * size;
    double sum = 0;
    for (int k = 0; k <= 100; ++k) {
        const double x1 = vx[k], y1 = vy[k];
        if (!(std::fabs(x1) + std::fabs(y1) > shortest))
            return false;
        if (k == 0)
            continue;
        const double x0 = vx[k - 1], y0 = vy[k - 1];
        const double d = x0 * x1 + y0 * y1, c = x0 * y1 - y0 * x1;
        if (!(d > 0))
            return false;
        const double z = c / d;
        if (std::fabs(z) <= 0.1) {
            const double z2 = z * z;
            sum += z * (1 - z2 * (1.0 / 3 - z2 * (1.0 / 5 - z2 * (1.0 / 7 - z2 / 9))));
        } else {
            sum += std::atan(z);
        }
    }
    if (!decides(sum))
        return false;
    *proxy = float(sum);
    return true;
}

struct Walk {
    int16_t *T; // 1-based views of the input
    float *X, *Y;
    float *x, *y; // the input as the geometry kernels take it
    const float *scale;
    int16_t *outtypes;
    float *outx, *outy;
    const int *capacity;
    int *count;
    int status = 0;
    int lastType = 0; // type of the last point output
    int f = 0, l = 0; // the contour being walked

    bool out(int type, float px, float py)
    {
        appendpoint(capacity, scale, &type, &px, &py, count, outtypes, outx, outy, &status);
        if (status == 0)
            lastType = type;
        return status == 0;
    }
    bool outPoint(int k, int type) { return out(type, X[k], Y[k]); }

    // A cubic starts at i when its three further points lie in the contour.
    bool cubicAt(int i) const { return i + 3 <= l && T[i + 1] == 14; }

    // The turn at point k between the segment into k and the one out of m;
    // undefined (pi) where the neighbours it would read leave the contour.
    float angleAt(int k, int m) const
    {
        if (k - 1 < f || m + 1 > l || (m + 2 > l && T[m + 1] == 14))
            return 3.1415925f;
        float a;
        pointangle(T + 1, x, y, &k, &m, &a);
        return a;
    }
    float closingAngle() const { return angleAt(l, f); }

    int inflection(int i, float *t) const
    {
        int found;
        bezcoeffs(x, y, &i, &found, t);
        return found;
    }
    // The walk asks for the turn of a cubic up to three times (as itself,
    // as the next cubic and as the one before): the last few are kept,
    // each under its four points' bits, as beztest may move the controls
    // between the asks.
    struct TurnMemo {
        uint32_t key[8];
        Turn turn;
    };
    mutable TurnMemo memo[4] = {};
    mutable int memoCount = 0, memoNext = 0;

    // Fills key with the cubic's points and finds its entry.
    TurnMemo *memoOf(int i, uint32_t *key) const
    {
        std::memcpy(key, x + i - 1, 4 * sizeof(float));
        std::memcpy(key + 4, y + i - 1, 4 * sizeof(float));
        for (int k = 0; k < memoCount; ++k)
            if (std::memcmp(memo[k].key, key, sizeof memo[k].key) == 0)
                return &memo[k];
        return nullptr;
    }
    void remember(const uint32_t *key, Turn t) const
    {
        TurnMemo &m = memo[memoNext];
        std::memcpy(m.key, key, sizeof m.key);
        m.turn = t;
        memoNext = (memoNext + 1) % 4;
        memoCount = std::min(memoCount + 1, 4);
    }
    // bezstartangle's sum of a hundred atan2 steps, as the walk uses it.
    float totalTurn(int i) const
    {
        uint32_t key[8];
        TurnMemo *m = memoOf(i, key);
        if (m && m->turn.exact)
            return m->turn.value;
        float turn;
        bezstartangle(x, y, &i, &turn);
        turn = std::isfinite(turn) ? turn : 0.0f;
        if (m)
            m->turn = {turn, true};
        else
            remember(key, {turn, true});
        return turn;
    }
    // The turn of the cubic at i, exact or a stand-in (see quickTurn).
    Turn turnOf(int i) const
    {
        uint32_t key[8];
        if (TurnMemo *m = memoOf(i, key))
            return m->turn;
        float proxy;
        if (quickTurn(x + i - 1, y + i - 1, &proxy)) {
            remember(key, {proxy, false});
            return {proxy, false};
        }
        return {totalTurn(i), true};
    }
    // Whether the turns of the cubics at ia and ib have opposite signs, as
    // the product of their exact values tells it.
    bool opposite(Turn a, int ia, Turn b, int ib) const
    {
        if (!a.exact && !b.exact)
            return (a.value < 0) != (b.value < 0);
        if (a.exact && b.exact)
            return a.value * b.value < 0;
        const Turn &e = a.exact ? a : b;
        // A stand-in is 1e-3 or more in size: only an exact value too small
        // to be normal can make the product vanish.
        if (std::fabs(e.value) < 1e-30f)
            return e.value * totalTurn(a.exact ? ib : ia) < 0;
        return (a.value < 0) != (b.value < 0) && e.value != 0;
    }

    float tangent(int i, float t) const
    {
        float a;
        beztangent(x, y, &i, &t, &a);
        return a;
    }
    float root(int i, float lo, float hi, float turn, float target) const
    {
        float t;
        bisectroot(x, y, &i, &t, &lo, &hi, &turn, &target);
        return t;
    }

    bool cubic(int i, int *next);
    void parameters(int i, int typeI, int infl, float tinfl, float ainfl, float aout,
                    int inflNext, Params &P) const;
    bool contour();
};

// Steps of 30 degrees in a turn; a cubic turns by less than 2 pi, so
// anything beyond (non-finite input) counts as none.
int steps(float turn)
{
    const float m = std::fabs(turn) / kThirty;
    return m <= 24 ? rwbRoundInt(m) : 0;
}

// Fills the parameters of the cubic at i, in increasing order.
void Walk::parameters(int i, int typeI, int infl, float tinfl, float ainfl, float aout,
                      int inflNext, Params &P) const
{
    const float a0 = tangent(i, 0), a1 = tangent(i, 1);
    if (infl && std::fabs(anglediff2(&a1, &a0)) < kFlat
        && std::fabs(anglediff2(&ainfl, &a0)) < kFlat && std::fabs(anglediff2(&ainfl, &a1)) < kFlat
        && (typeI == 13 || aout > kTen)) {
        P.append(tinfl);
        return;
    }
    const int next = i + 3 < l ? i + 3 : f;
    float turn, tend;
    Turn tt{0, true};
    if (!infl) {
        tt = turnOf(i);
        turn = tt.value;
        tend = 1;
        // An opposite bend of the next cubic is an inflection at the join.
        if (!inflNext && cubicAt(next) && opposite(turnOf(next), next, tt, i))
            inflNext = 1;
    } else {
        turn = anglediff2(&ainfl, &a0);
        tend = tinfl;
    }
    int m = steps(turn);
    if (m > 2) {
        bool atEnd = false;
        for (int k = 1; k < m; ++k) {
            const float t = root(i, 0, tend, turn, a0 + k * turn / m);
            atEnd = atEnd || t <= kAtEnd || t >= tend - kAtEnd;
            P.append(t);
        }
        if (atEnd) {
            P.n = 0;
            for (int k = 1; k < m; ++k)
                P.append(k * tend / m);
        }
    } else {
        m = 2;
        P.append(tend / 2);
    }
    bool prevOther = false;
    if (!infl && i != f && T[i - 1] == 14 && typeI == 14 && i - 3 >= f) {
        float tprev;
        prevOther = !inflection(i - 3, &tprev) && opposite(turnOf(i - 3), i - 3, tt, i);
    }
    if ((typeI == 12 || typeI == 13 || prevOther) && P.t[0] > 0.12f)
        P.insert(0, std::min(P.t[0] / 2, 0.12f));
    if (infl) {
        P.append(tinfl);
        const float turn2 = anglediff2(&a1, &ainfl);
        const int m2 = std::max(steps(turn2), 2);
        for (int k = 1; k < m2; ++k)
            P.append(root(i, tinfl, 1, turn2, ainfl + k * turn2 / m2));
    }
    if ((aout > kTen || inflNext) && P.t[P.n - 1] < 0.88f)
        P.append(std::max((P.t[P.n - 1] + 1) / 2, 0.88f));
    // Split every gap wider than d at its half turn until no piece is wider:
    // where the tangent turns mostly near one end of a gap, the half turn
    // lies there too and leaves the other piece wide.
    const float d = m > 3 ? 1.0f / m : 0.3f;
    // A gap split goes on with its left part: its left end's tangent is
    // asked again, and the ends' at 0 and 1 are a0 and a1.
    float kept[2][2] = {{0, a0}, {1, a1}};
    int slot = 0;
    const auto tangentAt = [&](float t) {
        for (const auto &k : kept)
            if (std::memcmp(&k[0], &t, sizeof t) == 0)
                return k[1];
        const float a = tangent(i, t);
        kept[slot][0] = t;
        kept[slot][1] = a;
        slot = 1 - slot;
        return a;
    };
    for (int g = 0; g <= P.n && P.n < kMaxParams;) {
        const float left = g ? P.t[g - 1] : 0, right = g < P.n ? P.t[g] : 1;
        if (right - left <= d) {
            ++g;
            continue;
        }
        const float ta = tangentAt(left), tb = tangentAt(right);
        const float half = anglediff2(&tb, &ta) / 2;
        float t = root(i, left, right, half, ta + half);
        // A search that ran to a gap end would split nothing.
        if (!(t > left + kAtEnd && t < right - kAtEnd))
            t = (left + right) / 2;
        P.insert(g, t);
    }
}

// The chain of cubics from point i; next receives the point where the walk
// of the contour goes on, or l when the contour is to be closed.
bool Walk::cubic(int i, int *next)
{
    for (;;) {
        beztest(&i, &X[i], &Y[i], &X[i + 1], &Y[i + 1], &X[i + 2], &Y[i + 2], &X[i + 3],
                &Y[i + 3]);
        const int j = i + 3;
        if (X[i] == X[j] && Y[i] == Y[j]) {
            if (i == f) {
                T[j] = 12;
                f = j;
            }
            if (j >= l)
                break;
            if (cubicAt(j)) {
                i = j;
                continue;
            }
            if (!outPoint(j, j == f ? 12 : 13))
                return false;
            *next = j + 1;
            return true;
        }
        float tinfl, ainfl = 0;
        const int infl = inflection(i, &tinfl);
        if (infl)
            ainfl = tangent(i, tinfl);
        const float ain = i == f ? closingAngle() : angleAt(i, i);
        int typeI;
        if (i == f)
            typeI = 12;
        else if ((!infl && ain > kTen) || (infl && ain > 0))
            typeI = 13;
        else
            typeI = lastType == 14 ? 14 : 15;
        if (!outPoint(i, typeI))
            return false;
        float aout, tnext;
        int inflNext = 0;
        if (j < l) {
            aout = angleAt(j, j);
            if (cubicAt(j))
                inflNext = inflection(j, &tnext);
        } else {
            aout = closingAngle();
            if (cubicAt(f))
                inflNext = inflection(f, &tnext);
        }
        Params P;
        parameters(i, typeI, infl, tinfl, ainfl, aout, inflNext, P);
        for (int k = 0; k < P.n; ++k) {
            float px, py;
            bezpoint(x, y, &i, &P.t[k], &px, &py);
            if (!out(14, px, py))
                return false;
        }
        if (j >= l)
            break;
        if (cubicAt(j)) {
            i = j;
            continue;
        }
        if (!outPoint(j, aout > kTen ? 13 : 15))
            return false;
        *next = j + 1;
        return true;
    }
    *next = l;
    return true;
}

bool Walk::contour()
{
    if (l - f <= 4) {
        float area;
        int open;
        polyarea(x, y, &f, &l, &area, &open);
        if (!open && area == 0)
            return true;
    }
    const int start = *count;
    for (int i = f; i < l;) {
        if (!cubicAt(i)) {
            if (!outPoint(i, i == f ? 12 : 13))
                return false;
            ++i;
        } else if (!cubic(i, &i)) {
            return false;
        }
    }
    // Without a point before it the closing point would join the contour
    // before; zero-length cubics all round leave nothing to keep.
    if (*count == start)
        return true;
    int type = 13;
    if ((T[f + 1] == 14 || T[l - 1] == 14) && closingAngle() <= kTen)
        type = T[f + 1] == 14 && T[l - 1] == 14 ? 14 : 15;
    return outPoint(l, type);
}

// Restarts every closed output contour at a corner or a distinct point.
void restartAll(int16_t *types, float *x, float *y, int count)
{
    if (count <= 1)
        return;
    for (int F = 1; F <= count;) {
        int L = F;
        while (L < count && types[L] != 12)
            ++L;
        if (types[F - 1] == 12 && L - F >= 2)
            restartcontour(&F, &L, types, x, y);
        F = L + 1;
    }
}

// What the walk of one contour made, kept for the thread under the bits of
// the contour's points and kinds and the scale: a contour's walk reads only
// its own points (its first one a start point, so that no angle looks back
// past it) and the scale, and writes only its own points and what it
// appends, so the same contour anywhere in any outline gives the same. An
// accented letter repeats its base's contours, and the checks convert
// outline after outline.
// Each entry in two blocks (a block for each of nine arrays was most of
// the allocator's work in a pass): the kinds before, after and appended,
// and the coordinates before (x then y), after and appended.
struct KeptContour {
    bool used = false;
    uint32_t scale = 0;
    uint64_t hash = 0;
    int lastType = 0, points = 0, made = 0;
    std::vector<int16_t> types;
    std::vector<float> xy;
};

const size_t kKeptContours = 4096;
// Longer contours are walked afresh: their copies would cost more room
// than the walks they save.
const int kKeptPoints = 2048;

uint64_t contourHash(const int16_t *T, const float *X, const float *Y, int f, int l, uint32_t scale)
{
    uint64_t h = 1469598103934665603ULL ^ scale;
    for (int k = f; k <= l; ++k) {
        uint32_t bx, by;
        std::memcpy(&bx, &X[k], sizeof bx);
        std::memcpy(&by, &Y[k], sizeof by);
        h = (h ^ uint16_t(T[k])) * 1099511628211ULL;
        h = (h ^ bx) * 1099511628211ULL;
        h = (h ^ by) * 1099511628211ULL;
    }
    return h;
}

// The walk of the contour w.f .. w.l, or what a walk of the same contour
// made before; false when the output is full.
bool walkContour(Walk &w)
{
    const int f = w.f, l = w.l, points = l - f + 1;
    if (f < 1 || points < 1 || points > kKeptPoints || w.T[f] != 12)
        return w.contour();
    thread_local std::vector<KeptContour> table;
    if (table.empty())
        table.resize(kKeptContours);
    uint32_t scale;
    std::memcpy(&scale, w.scale, sizeof scale);
    const uint64_t h = contourHash(w.T, w.X, w.Y, f, l, scale);
    KeptContour &e = table[size_t(h >> 32) % kKeptContours];
    int16_t *T = w.T + f;
    float *X = w.X + f, *Y = w.Y + f;
    const size_t P = size_t(points);
    if (e.used && e.hash == h && e.scale == scale && e.points == points
        && std::memcmp(e.types.data(), T, P * sizeof(int16_t)) == 0
        && std::memcmp(e.xy.data(), X, P * sizeof(float)) == 0
        && std::memcmp(e.xy.data() + P, Y, P * sizeof(float)) == 0) {
        const int made = e.made;
        if (*w.count >= 0 && made <= *w.capacity - *w.count) {
            const size_t M = size_t(made);
            const int16_t *types = e.types.data() + P;
            const float *xy = e.xy.data() + 2 * P;
            std::copy_n(types + P, M, w.outtypes + *w.count);
            std::copy_n(xy + 2 * P, M, w.outx + *w.count);
            std::copy_n(xy + 2 * P + M, M, w.outy + *w.count);
            *w.count += made;
            std::copy_n(types, P, T);
            std::copy_n(xy, P, X);
            std::copy_n(xy + P, P, Y);
            if (made > 0)
                w.lastType = e.lastType;
            return true;
        }
    }
    e.used = false;
    e.types.resize(P);
    e.xy.resize(2 * P);
    std::copy_n(T, P, e.types.data());
    std::copy_n(X, P, e.xy.data());
    std::copy_n(Y, P, e.xy.data() + P);
    const int start = *w.count;
    if (!w.contour())
        return false;
    if (w.status != 0 || *w.count < start)
        return true;
    const size_t M = size_t(*w.count - start);
    e.types.resize(2 * P + M);
    e.xy.resize(4 * P + 2 * M);
    std::copy_n(T, P, e.types.data() + P);
    std::copy_n(w.outtypes + start, M, e.types.data() + 2 * P);
    float *xy = e.xy.data() + 2 * P;
    std::copy_n(X, P, xy);
    std::copy_n(Y, P, xy + P);
    std::copy_n(w.outx + start, M, xy + 2 * P);
    std::copy_n(w.outy + start, M, xy + 2 * P + M);
    e.points = points;
    e.made = int(M);
    e.lastType = w.lastType;
    e.hash = h;
    e.scale = scale;
    e.used = true;
    return true;
}

} // namespace

bool rwb_quick_turn(const float *px, const float *py, float *proxy)
{
    return quickTurn(px, py, proxy);
}

int betozrkernel(const int16_t *table, const float *scale, int16_t *types, float *x, float *y,
                 int16_t *outtypes, float *outx, float *outy, const int *capacity, int *count,
                 int *status)
{
    *count = 0;
    if (!table || !types || !x || !y || !outtypes || !outx || !outy) {
        *status = 101;
        return 0;
    }
    Walk w{types - 1, x - 1, y - 1, x, y, scale, outtypes, outx, outy, capacity, count};
    for (int c = 1;; ++c) {
        int sense, nesting, st;
        zr4poi(table, &c, &sense, &nesting, &w.f, &w.l, &st);
        if (st != 0 || !walkContour(w))
            break;
    }
    restartAll(outtypes, outx, outy, *count);
    *status = w.status;
    return 0;
}

namespace {

struct KeptConversion {
    bool valid = false;
    float scale = 0;
    int capacity = 0, count = 0, status = 0;
    std::vector<int16_t> table, types, typesAfter, outTypes;
    std::vector<float> x, y, xAfter, yAfter, outX, outY;
};

template <class T> bool sameBits(const std::vector<T> &kept, const T *now, size_t n)
{
    return kept.size() == n && (n == 0 || std::memcmp(kept.data(), now, n * sizeof(T)) == 0);
}

} // namespace

int betozrcached(const int16_t *table, const float *scale, int16_t *types, float *x, float *y,
                 int16_t *outtypes, float *outx, float *outy, const int *capacity, int *count,
                 int *status)
{
    if (!table || !scale || !types || !x || !y || !outtypes || !outx || !outy || !capacity)
        return betozrkernel(table, scale, types, x, y, outtypes, outx, outy, capacity, count,
                            status);
    // The conversion reads the table's records and the points of their
    // ranges, nothing else.
    const int contours = rwbContourTotal(table);
    int end = 0;
    for (int c = 1; c <= contours; ++c) {
        int sense, nesting, first, last, st;
        zr4poi(table, &c, &sense, &nesting, &first, &last, &st);
        if (st != 0 || first < 1)
            return betozrkernel(table, scale, types, x, y, outtypes, outx, outy, capacity, count,
                                status);
        end = std::max(end, last);
    }
    const size_t words = size_t(2 + 6 * contours), points = size_t(end);
    thread_local KeptConversion kept;
    if (kept.valid && std::memcmp(&kept.scale, scale, sizeof(float)) == 0
        && kept.capacity == *capacity && sameBits(kept.table, table, words)
        && sameBits(kept.types, types, points) && sameBits(kept.x, x, points)
        && sameBits(kept.y, y, points)) {
        std::copy(kept.typesAfter.begin(), kept.typesAfter.end(), types);
        std::copy(kept.xAfter.begin(), kept.xAfter.end(), x);
        std::copy(kept.yAfter.begin(), kept.yAfter.end(), y);
        std::copy(kept.outTypes.begin(), kept.outTypes.end(), outtypes);
        std::copy(kept.outX.begin(), kept.outX.end(), outx);
        std::copy(kept.outY.begin(), kept.outY.end(), outy);
        *count = kept.count;
        *status = kept.status;
        return 0;
    }
    kept.valid = false;
    kept.table.assign(table, table + words);
    kept.types.assign(types, types + points);
    kept.x.assign(x, x + points);
    kept.y.assign(y, y + points);
    betozrkernel(table, scale, types, x, y, outtypes, outx, outy, capacity, count, status);
    const size_t made = size_t(std::max(*count, 0));
    kept.typesAfter.assign(types, types + points);
    kept.xAfter.assign(x, x + points);
    kept.yAfter.assign(y, y + points);
    kept.outTypes.assign(outtypes, outtypes + made);
    kept.outX.assign(outx, outx + made);
    kept.outY.assign(outy, outy + made);
    kept.scale = *scale;
    kept.capacity = *capacity;
    kept.count = *count;
    kept.status = *status;
    kept.valid = true;
    return 0;
}
