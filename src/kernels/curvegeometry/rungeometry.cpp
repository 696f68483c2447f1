#include "rungeometry.h"

#include "kernelservices_k22b.h"
#include "rwbgeometry.h"
#include "rwbkernels.h"
#include "smalloutlineops.h"

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <numbers>

namespace {

enum { kCorner = 13, kCurve = 14 };

// The most chords of one sampled side and the most samples inside it, as
// edgeresample_one takes them.
const int kSideChords = 100;
const int kSideSamples = 9;

// The biarc of one chord, as both kernels read it from the run arrays;
// ChordArc{} is a chord without one. No member initialisers: the row of
// arcs a side keeps for chords beyond the memo is written before it is
// read, and clearing such a row took a fifth of the side's sampling.
struct ChordArc {
    int sense;
    float ax, ay; // start tangent
    float ex, ey; // end tangent
    float s1, s2, c1, c2;
    float rp, rq; // unsigned radii at the start and at the end
    float alpha, beta;
};

// The arc tangents met last on the thread, under their arguments' bits: a
// font's chords often run in the same directions and meet their tangents
// at the same angles (a third of the biarcs' and half the chords' arc
// tangents over DejaVuSans), and atan2f answers the same bits with the same
// bits. All zero at first, which holds, as it should, atan2(+0, +0) = +0.
struct KeptAtan {
    uint32_t y, x;
    float angle;
};
const int kKeptAtanBits = 10;
thread_local KeptAtan keptAtan[1 << kKeptAtanBits];

float atan2Kept(float y, float x)
{
    uint32_t by, bx;
    std::memcpy(&by, &y, sizeof by);
    std::memcpy(&bx, &x, sizeof bx);
    KeptAtan &e = keptAtan[((by * 0x9E3779B1u) ^ (bx * 0x85EBCA77u)) >> (32 - kKeptAtanBits)];
    if (e.y == by && e.x == bx)
        return e.angle;
    const float a = std::atan2(y, x);
    e = {by, bx, a};
    return a;
}

float folded(float a)
{
    return angfold(&a);
}

// Sense 0 when the chord carries no biarc with both radii of at least 1.
ChordArc chordArc(int i, const int16_t *types, const float *tx, const float *ty,
                  const float *work, const float *cdx, const float *cdy, const float *clen)
{
    ChordArc arc{};
    arc.ax = tx[i - 1];
    arc.ay = ty[i - 1];
    if (types[i] == kCorner) {
        // The arrival tangent of a corner is kept in the two work entries
        // before it; at the first chord there is none before entry 1.
        arc.ex = i > 1 ? work[i - 2] : 0;
        arc.ey = work[i - 1];
    } else {
        arc.ex = tx[i];
        arc.ey = ty[i];
    }
    int flag = 0;
    dirtest(&cdx[i - 1], &cdy[i - 1], &arc.ax, &arc.ay, &arc.ex, &arc.ey, &arc.s1, &arc.s2,
            &arc.c1, &arc.c2, &flag);
    if (flag == 0)
        return arc;
    const float r = (1 - arc.c2) / (1 - arc.c1);
    arc.rq = clen[i - 1] / (arc.s2 + arc.s1 * r);
    arc.rp = arc.rq * r;
    // Written so that a NaN radius fails as well.
    if (!(arc.rp >= 1 && arc.rq >= 1 && std::isfinite(arc.rp) && std::isfinite(arc.rq)))
        return arc;
    arc.sense = flag;
    arc.alpha = folded(atan2Kept(arc.s1, arc.c1));
    arc.beta = folded(atan2Kept(arc.s2, arc.c2));
    return arc;
}

bool isCurve(const int16_t *types, int k)
{
    return types[k - 1] == kCurve;
}

} // namespace

// Per chord k (entry k - 1) its biarc and the raw arc tangents of its start
// tangent and of its direction, each worked out on first use.
struct RunArcMemo {
    int n, capacity;
    unsigned char *state; // 1 the biarc, 2 the start's angle, 4 the chord's angle
    ChordArc *arcs;
    float *startAngle, *chordAngle;
};

namespace {

enum { kHaveArc = 1, kHaveStart = 2, kHaveChord = 4 };

bool memoHolds(const RunArcMemo *m, int k)
{
    return m && k >= 1 && k <= m->n;
}

// The biarc of chord k where the memo keeps it, else worked out into own.
const ChordArc *arcAt(RunArcMemo *m, int k, const int16_t *types, const float *tx, const float *ty, const float *work,
                      const float *cdx, const float *cdy, const float *clen, ChordArc *own)
{
    if (!memoHolds(m, k)) {
        *own = chordArc(k, types, tx, ty, work, cdx, cdy, clen);
        return own;
    }
    if (!(m->state[k - 1] & kHaveArc)) {
        m->arcs[k - 1] = chordArc(k, types, tx, ty, work, cdx, cdy, clen);
        m->state[k - 1] |= kHaveArc;
    }
    return &m->arcs[k - 1];
}

ChordArc arcOf(RunArcMemo *m, int k, const int16_t *types, const float *tx, const float *ty, const float *work,
               const float *cdx, const float *cdy, const float *clen)
{
    if (!memoHolds(m, k))
        return chordArc(k, types, tx, ty, work, cdx, cdy, clen);
    if (!(m->state[k - 1] & kHaveArc)) {
        m->arcs[k - 1] = chordArc(k, types, tx, ty, work, cdx, cdy, clen);
        m->state[k - 1] |= kHaveArc;
    }
    return m->arcs[k - 1];
}

// The arc tangent of the end tangent last asked for: a smooth chord ends
// on the tangent the next chord starts with, and the segment lists ask for
// the chords of a run in turn. Kept under the tangent's bits.
struct LastEnd {
    float x = 0, y = 0, angle = 0;
    bool valid = false;
};
thread_local LastEnd lastEnd;

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

float tangentAngle(float ty, float tx)
{
    if (lastEnd.valid && sameBits(lastEnd.x, tx) && sameBits(lastEnd.y, ty))
        return lastEnd.angle;
    return atan2Kept(ty, tx);
}

float endAngle(float ey, float ex)
{
    if (!(lastEnd.valid && sameBits(lastEnd.x, ex) && sameBits(lastEnd.y, ey)))
        lastEnd = {ex, ey, atan2Kept(ey, ex), true};
    return lastEnd.angle;
}

float startAngleOf(RunArcMemo *m, int k, const ChordArc &arc)
{
    if (!memoHolds(m, k))
        return tangentAngle(arc.ay, arc.ax);
    if (!(m->state[k - 1] & kHaveStart)) {
        m->startAngle[k - 1] = tangentAngle(arc.ay, arc.ax);
        m->state[k - 1] |= kHaveStart;
    }
    return m->startAngle[k - 1];
}

float chordAngleOf(RunArcMemo *m, int k, const float *cdx, const float *cdy)
{
    if (!memoHolds(m, k))
        return atan2Kept(cdy[k - 1], cdx[k - 1]);
    if (!(m->state[k - 1] & kHaveChord)) {
        m->chordAngle[k - 1] = atan2Kept(cdy[k - 1], cdx[k - 1]);
        m->state[k - 1] |= kHaveChord;
    }
    return m->chordAngle[k - 1];
}

int segdirectionsWith(RunArcMemo *m, const int *i, const int16_t *types, const float *tx, const float *ty,
                      const float *work, const float *cdx, const float *cdy, const float *clen, float *angle,
                      float *turn, float *length, float *radius, int *sense)
{
    const int k = *i;
    const ChordArc arc = arcOf(m, k, types, tx, ty, work, cdx, cdy, clen);
    *sense = arc.sense;
    *length = clen[k - 1];
    if (arc.sense == 0) {
        *turn = 0;
        *radius = 0;
        *angle = folded(chordAngleOf(m, k, cdx, cdy));
        return 0;
    }
    *angle = folded(startAngleOf(m, k, arc));
    const float end = folded(endAngle(arc.ey, arc.ex));
    *turn = anglediff2(&end, angle);
    *length = arc.beta * arc.rq + arc.alpha * arc.rp;
    *radius = float(arc.sense) * (arc.rp > arc.rq ? arc.rq : arc.rp);
    return 0;
}

// What the points of one chord share: its arc (the chord's biarc or, for a
// chord taken as straight, one of sense 0), the biarc's arc lengths and
// signed radii, and the arc tangents of its direction and start tangent
// once a point needs them.
struct ChordPoints {
    int k;
    const ChordArc *arc;
    float lp, lq, total, s, rp, rq;
    float chordAngle, startAngle;
    bool haveChord, haveStart;
};

inline void chordPoints(ChordPoints *c, int k, const ChordArc *arc)
{
    c->k = k;
    c->arc = arc;
    c->haveChord = c->haveStart = false;
    c->chordAngle = c->startAngle = 0;
    // Worked out for a chord of sense 0 too, where nothing reads them.
    c->lp = arc->alpha * arc->rp;
    c->lq = arc->beta * arc->rq;
    c->total = c->lp + c->lq;
    c->s = float(arc->sense);
    c->rp = c->s * arc->rp;
    c->rq = c->s * arc->rq;
}

// Where the point at fraction frac (at least 0) of a chord with a biarc
// lies: the centre and signed radius of its arc and its angle there.
inline void arcPlace(RunArcMemo *m, ChordPoints *c, float frac, const float *x, const float *y, const float *cdx,
                     const float *cdy, float *centreX, float *centreY, float *radius, float *theta)
{
    const ChordArc &arc = *c->arc;
    const int k = c->k;
    const float s = c->s, rp = c->rp, rq = c->rq;
    if (c->lp < c->total * frac) {
        const float phi = arc.beta * (c->total * frac - c->lp) / c->lq;
        if (!c->haveChord) {
            c->chordAngle = chordAngleOf(m, k, cdx, cdy);
            c->haveChord = true;
        }
        *theta = folded(c->chordAngle + s * phi);
        *centreX = x[k] - rq * arc.ey;
        *centreY = y[k] + rq * arc.ex;
        *radius = rq;
    } else {
        const float phi = arc.alpha * c->total * frac / c->lp;
        if (!c->haveStart) {
            c->startAngle = startAngleOf(m, k, arc);
            c->haveStart = true;
        }
        *theta = folded(c->startAngle + s * phi);
        *centreX = x[k - 1] - rp * arc.ay;
        *centreY = y[k - 1] + rp * arc.ax;
        *radius = rp;
    }
}

// The point at fraction frac (at least 0) of the chord and its unit tangent.
inline void pointOnChord(RunArcMemo *m, ChordPoints *c, float frac, const float *x, const float *y,
                         const float *cdx, const float *cdy, float *px, float *py, float *outty, float *outtx)
{
    const int k = c->k;
    if (c->arc->sense == 0) {
        *px = x[k - 1] + frac * (x[k] - x[k - 1]);
        *py = y[k - 1] + frac * (y[k] - y[k - 1]);
        *outtx = cdx[k - 1];
        *outty = cdy[k - 1];
        return;
    }
    float centreX, centreY, radius, theta;
    arcPlace(m, c, frac, x, y, cdx, cdy, &centreX, &centreY, &radius, &theta);
    *px = centreX + radius * std::sin(theta);
    *py = centreY - radius * std::cos(theta);
    *outtx = std::cos(theta);
    *outty = std::sin(theta);
}

bool isStraight(const int16_t *types, int k, int a, int b)
{
    return (a < k && !isCurve(types, k) && !isCurve(types, k + 1))
        || (a == k && !isCurve(types, b) && !isCurve(types, k + 1));
}

int arcpointsWith(RunArcMemo *m, const int *i, const int *a, const int *b, const float *f, const int16_t *types,
                  const float *x, const float *y, const float *tx, const float *ty, const float *work,
                  const float *cdx, const float *cdy, const float *clen, float *px, float *py, float *outty,
                  float *outtx)
{
    const int k = *i;
    const float frac = *f < 0 ? 0 : *f;
    ChordArc arc{};
    if (!isStraight(types, k, *a, *b))
        arc = arcOf(m, k, types, tx, ty, work, cdx, cdy, clen);
    ChordPoints on;
    chordPoints(&on, k, &arc);
    pointOnChord(m, &on, frac, x, y, cdx, cdy, px, py, outty, outtx);
    return 0;
}

} // namespace

int segdirections(const int *i, const int16_t *types, const float *, const float *,
                  const float *tx, const float *ty, const float *work, const float *cdx,
                  const float *cdy, const float *clen, float *angle, float *turn, float *length,
                  float *radius, int *sense)
{
    return segdirectionsWith(nullptr, i, types, tx, ty, work, cdx, cdy, clen, angle, turn, length, radius, sense);
}

int arcpoints(const int *i, const int *a, const int *b, const float *f, const int16_t *types,
              const float *x, const float *y, const float *tx, const float *ty, const float *work,
              const float *cdx, const float *cdy, const float *clen, float *px, float *py,
              float *outty, float *outtx)
{
    return arcpointsWith(nullptr, i, a, b, f, types, x, y, tx, ty, work, cdx, cdy, clen, px, py, outty, outtx);
}

namespace {

void releaseMemo(RunArcMemo *m)
{
    std::free(m->state);
    std::free(m->arcs);
    std::free(m->startAngle);
    std::free(m->chordAngle);
    std::free(m);
}

// The memo given back last on the thread, lent to the next that fits: one
// is taken for every curve pass.
struct SpareMemo {
    RunArcMemo *memo = nullptr;
    ~SpareMemo()
    {
        if (memo)
            releaseMemo(memo);
    }
};
thread_local SpareMemo spareMemo;

} // namespace

RunArcMemo *runarcmemo_new(int n)
{
    const size_t count = size_t(n > 0 ? n : 1);
    if (RunArcMemo *m = spareMemo.memo; m && size_t(m->capacity) >= count) {
        spareMemo.memo = nullptr;
        m->n = n > 0 ? n : 0;
        std::memset(m->state, 0, count);
        return m;
    }
    RunArcMemo *m = static_cast<RunArcMemo *>(std::calloc(1, sizeof(RunArcMemo)));
    if (!m)
        return nullptr;
    m->n = n > 0 ? n : 0;
    m->capacity = int(count);
    m->state = static_cast<unsigned char *>(std::calloc(count, 1));
    m->arcs = static_cast<ChordArc *>(std::malloc(count * sizeof(ChordArc)));
    m->startAngle = static_cast<float *>(std::malloc(count * sizeof(float)));
    m->chordAngle = static_cast<float *>(std::malloc(count * sizeof(float)));
    if (!m->state || !m->arcs || !m->startAngle || !m->chordAngle) {
        releaseMemo(m);
        return nullptr;
    }
    return m;
}

void runarcmemo_free(RunArcMemo *m)
{
    if (!m)
        return;
    if (!spareMemo.memo || spareMemo.memo->capacity < m->capacity) {
        if (spareMemo.memo)
            releaseMemo(spareMemo.memo);
        spareMemo.memo = m;
        return;
    }
    releaseMemo(m);
}

int segdirections_kept(RunArcMemo *memo, const int *i, const int16_t *types, const float *tx, const float *ty,
                       const float *work, const float *cdx, const float *cdy, const float *clen, float *angle,
                       float *turn, float *length, float *radius, int *sense)
{
    return segdirectionsWith(memo, i, types, tx, ty, work, cdx, cdy, clen, angle, turn, length, radius, sense);
}

int arcpoints_kept(RunArcMemo *memo, const int *i, const int *a, const int *b, const float *f,
                   const int16_t *types, const float *x, const float *y, const float *tx, const float *ty,
                   const float *work, const float *cdx, const float *cdy, const float *clen, float *px,
                   float *py, float *outty, float *outtx)
{
    return arcpointsWith(memo, i, a, b, f, types, x, y, tx, ty, work, cdx, cdy, clen, px, py, outty, outtx);
}

int shiftrun(int16_t *types, float *x, float *y, float *tx, float *ty, float *work, float *cdx,
             float *cdy, float *clen, const int *from, const int *n, const int *to)
{
    if (*n == 0 || *from == *to)
        return 0;
    // Moving up, the copy runs last first so that it reads every entry
    // before it overwrites it.
    const int count = *to > *from ? -*n : *n;
    const int s = *from - 1, d = *to - 1;
    zr_wordcopy(types + s, &count, types + d);
    for (float *a : {x, y, tx, ty, work, cdx, cdy, clen})
        icopy(a + s, &count, a + d);
    return 0;
}

int insertrunpoint(const int *i, const int *type, const float *px, const float *py,
                   const float *ptx, const float *pty, const void *, const int *last,
                   int16_t *types, float *x, float *y, float *tx, float *ty, float *work,
                   float *cdx, float *cdy, float *clen)
{
    const int k = *i;
    if (k < 1 || k > *last)
        return 0;
    const int from = k + 1, moved = *last - k, to = k + 2;
    if (moved > 0)
        shiftrun(types, x, y, tx, ty, work, cdx, cdy, clen, &from, &moved, &to);
    x[k] = *px;
    y[k] = *py;
    tx[k] = *ptx;
    ty[k] = *pty;
    types[k] = int16_t(*type);
    if (k + 1 != 2) {
        work[k - 2] = *ptx;
        work[k - 1] = *pty;
    }
    dirlen(&x[k - 1], &y[k - 1], &x[k], &y[k], &clen[k - 1], &cdx[k - 1], &cdy[k - 1]);
    // After the last point there is no chord to follow the new one.
    if (k < *last)
        dirlen(&x[k], &y[k], &x[k + 1], &y[k + 1], &clen[k], &cdx[k], &cdy[k]);
    return 0;
}

int rotaterange(const int *first, const int *last, const int *mid, float *a)
{
    const int lo = *first, hi = *last, m = *mid;
    if (!(lo < m && m <= hi))
        return 0;
    const int n = hi - lo + 1, shift = m - lo;
    // Cycles of the rotation, each started at the next index until every
    // entry has been placed once.
    int placed = 0;
    for (int start = lo; placed < n; ++start) {
        const float saved = a[start - 1];
        int k = start;
        for (;;) {
            int source = k + shift;
            if (source > hi)
                source -= n;
            if (source == start)
                break;
            a[k - 1] = a[source - 1];
            k = source;
            ++placed;
        }
        a[k - 1] = saved;
        ++placed;
    }
    return 0;
}

int polymoments(const int *n, float *x, float *y, float *area, float *cx, float *cy,
                float *angle, float *i1, float *i2, int *flag)
{
    const int count = *n;
    if (count < 1) {
        *flag = 1;
        return 0;
    }
    x[count] = x[0];
    y[count] = y[0];
    double a = 0, sx = 0, sy = 0, jxx = 0, jyy = 0, jxy = 0;
    for (int k = 0; k < count; ++k) {
        const double x0 = x[k], y0 = y[k], x1 = x[k + 1], y1 = y[k + 1];
        const double c = x0 * y1 - x1 * y0;
        a += c / 2;
        sx += (x0 + x1) * c / 6;
        sy += (y0 + y1) * c / 6;
        jxx += c * (y0 * y0 + y0 * y1 + y1 * y1) / 12;
        jyy += c * (x0 * x0 + x0 * x1 + x1 * x1) / 12;
        jxy -= c * ((x0 + x1) * (y0 + y1) - (x0 * y1 + x1 * y0) / 2) / 12;
    }
    if (a == 0) {
        *flag = 1;
        return 0;
    }
    const double mx = sx / a, my = sy / a;
    const double kxy = jxy + mx * my * a, kxx = jxx - a * my * my, kyy = jyy - a * mx * mx;
    const double twice = kxx == kyy ? std::numbers::pi / 2 : std::atan2(2 * kxy, kxx - kyy);
    const double mean = (kxx + kyy) / 2;
    const double r = std::sin(twice) * kxy + std::cos(twice) * (kxx - kyy) / 2;
    *area = float(a);
    *cx = float(mx);
    *cy = float(my);
    *angle = float(twice / 2);
    *i1 = float(mean + r);
    *i2 = float(mean - r);
    return 0;
}

int edgesamples_kept(RunArcMemo *memo, const int *a, const int *b, const int *i1, const int *i2, const int *nsub,
                     const int16_t *types, const float *x, const float *y, const float *tx, const float *ty,
                     const float *work, const float *cdx, const float *cdy, const float *clen, float *length,
                     float *xo, float *yo, int *flag)
{
    const int from = *i1, to = *i2, n = *nsub;
    const int chords = to > from ? to - from : from - to;
    const int low = from < to ? from : to;
    *length = 0;
    if (chords > kSideChords || n < 0 || n > kSideSamples) {
        *flag = 1;
        return 0;
    }
    *flag = 0;
    // Each chord's biarc is looked up once: its length (segdirections') and
    // then every sample on it.
    const ChordArc *arcs[kSideChords];
    ChordArc own[kSideChords]; // for chords the memo does not keep
    float len[kSideChords];
    float total = 0;
    for (int j = 0; j < chords; ++j) {
        const int k = low + j;
        const ChordArc *arc = arcs[j] = arcAt(memo, k, types, tx, ty, work, cdx, cdy, clen, &own[j]);
        len[j] = arc->sense == 0 ? clen[k - 1] : arc->beta * arc->rq + arc->alpha * arc->rp;
        total += len[j];
    }
    *length = total;
    // From here on edgeresample_one's walk over those lengths.
    xo[0] = x[from - 1];
    yo[0] = y[from - 1];
    xo[n + 1] = x[to - 1];
    yo[n + 1] = y[to - 1];
    if (chords == 0) {
        for (int k = 1; k <= n; ++k) {
            xo[k] = xo[0];
            yo[k] = yo[0];
        }
        return 0;
    }
    float fractions[kSideChords];
    const bool even = chordfractions(len, chords, total, fractions);
    const float step = 1.0f / float(n + 1);
    const ChordArc straight{};
    // What the chord of the samples being taken shares, from the first chord on.
    ChordPoints on;
    chordPoints(&on, low, isStraight(types, low, *a, *b) ? &straight : arcs[0]);
    int onChord = 0;
    float share = even ? 1.0f / float(chords) : len[0] / total;
    // The samples on arcs are placed first, the arc tangents they start
    // from taken next and their sines and cosines last, each in a loop of
    // its own: around a library call the walk saved every value it held in
    // registers.
    float centreX[kSideSamples], centreY[kSideSamples], radius[kSideSamples], turn[kSideSamples];
    int arcSlot[kSideSamples], angleOf[kSideSamples];
    // The arc tangents asked for, each once per chord: chord k's direction
    // (start false) or start tangent.
    struct Asked {
        int k;
        bool start;
        const ChordArc *arc;
    } asked[2 * kSideSamples];
    int onArcs = 0, askedCount = 0, chordAsked = -1, startAsked = -1;
    float f = 0;
    int j = 0;
    for (int k = 1; k <= n; ++k) {
        f += step;
        // Every fraction passed for the last sample lies below its f, and so
        // below this one: the search goes on from the last sample's chord.
        while (j < chords - 1 && !(fractions[j] >= f))
            ++j;
        if (j != onChord) {
            const int chord = low + j;
            chordPoints(&on, chord, isStraight(types, chord, *a, *b) ? &straight : arcs[j]);
            onChord = j;
            share = even ? 1.0f / float(chords) : len[j] / total;
            chordAsked = startAsked = -1;
        }
        const float t = 1 - (fractions[j] - f) / share;
        const float frac = t < 0 ? 0 : t;
        const int slot = from < to ? k : n + 1 - k;
        const ChordArc &arc = *on.arc;
        const int c = on.k;
        if (arc.sense == 0) {
            xo[slot] = x[c - 1] + frac * (x[c] - x[c - 1]);
            yo[slot] = y[c - 1] + frac * (y[c] - y[c - 1]);
            continue;
        }
        // arcPlace's operations, the arc tangent left for later.
        if (on.lp < on.total * frac) {
            const float phi = arc.beta * (on.total * frac - on.lp) / on.lq;
            if (chordAsked < 0) {
                chordAsked = askedCount;
                asked[askedCount++] = {c, false, &arc};
            }
            angleOf[onArcs] = chordAsked;
            turn[onArcs] = on.s * phi;
            centreX[onArcs] = x[c] - on.rq * arc.ey;
            centreY[onArcs] = y[c] + on.rq * arc.ex;
            radius[onArcs] = on.rq;
        } else {
            const float phi = arc.alpha * on.total * frac / on.lp;
            if (startAsked < 0) {
                startAsked = askedCount;
                asked[askedCount++] = {c, true, &arc};
            }
            angleOf[onArcs] = startAsked;
            turn[onArcs] = on.s * phi;
            centreX[onArcs] = x[c - 1] - on.rp * arc.ay;
            centreY[onArcs] = y[c - 1] + on.rp * arc.ax;
            radius[onArcs] = on.rp;
        }
        arcSlot[onArcs++] = slot;
    }
    float angle[2 * kSideSamples];
    for (int i = 0; i < askedCount; ++i)
        angle[i] = asked[i].start ? startAngleOf(memo, asked[i].k, *asked[i].arc)
                                  : chordAngleOf(memo, asked[i].k, cdx, cdy);
    for (int i = 0; i < onArcs; ++i) {
        const float theta = folded(angle[angleOf[i]] + turn[i]);
        xo[arcSlot[i]] = centreX[i] + radius[i] * std::sin(theta);
        yo[arcSlot[i]] = centreY[i] - radius[i] * std::cos(theta);
    }
    return 0;
}

bool chordfractions(const float *len, int chords, float total, float *fractions)
{
    const bool even = !(total > 0) || !std::isfinite(total);
    float sum = 0;
    for (int j = 0; j < chords; ++j) {
        sum += even ? 1 : len[j];
        fractions[j] = even ? float(j + 1) / float(chords) : sum / total;
    }
    fractions[chords - 1] = 1;
    return even;
}
