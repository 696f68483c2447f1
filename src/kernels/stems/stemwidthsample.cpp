#include "stemwidthsample.h"

#include "edgegeometry.h"
#include "rungeometry.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const int kMaxSegments = 100;
const int kSamples = 11;

// One side's samples from its first end to its second, with its length
// along the curve; ok false for a side the sampler rejects.
struct SideSamples {
    bool ok;
    float sum;
    float x[kSamples], y[kSamples];
};

// The contour around point p, as the sampler takes it.
void spanOf(StemOneBased *c, int p, int *first, int *last)
{
    int flag = 0;
    if (c->spanFirst && p >= 1 && p <= c->n) {
        *first = c->spanFirst[p - 1];
        *last = c->spanLast[p - 1];
    } else {
        contourspan(c->types, &c->n, &p, first, last, &flag);
    }
}

SideSamples sampleSide(StemOneBased *c, int from, int to)
{
    SideSamples s{};
    if (std::abs(to - from) > kMaxSegments)
        return s;
    int first = 0, last = 0, flag = 0;
    spanOf(c, from, &first, &last);
    const int inner = kSamples - 2;
    edgesamples_kept(c->chordArcs, &first, &last, &from, &to, &inner, c->types, c->x, c->y, c->s[0], c->s[1],
                     c->s[2], c->s[3], c->s[4], c->s[5], &s.sum, s.x, s.y, &flag);
    s.ok = !flag;
    return s;
}

// The sample of q nearest (px, py), the first of equal ones, with its
// distance in best; none nearer than 999999 gives the first. The distances
// are taken four at a time, with the same differences, squares and
// correctly rounded roots as one at a time; q has room for a twelfth
// sample, left out.
int nearestSample(float px, float py, const float *qx, const float *qy, float *best)
{
    static_assert(kSamples == 11, "three rows of four, the last one short");
    const float far = 999999.0f;
#if defined(__SSE2__)
    const __m128 x = _mm_set1_ps(px), y = _mm_set1_ps(py), farAway = _mm_set1_ps(far);
    const __m128 inLast = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    __m128 d[3], low = farAway;
    for (int v = 0; v < 3; ++v) {
        const __m128 dx = _mm_sub_ps(x, _mm_loadu_ps(qx + 4 * v)), dy = _mm_sub_ps(y, _mm_loadu_ps(qy + 4 * v));
        d[v] = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)));
        if (v == 2)
            d[v] = _mm_or_ps(_mm_and_ps(inLast, d[v]), _mm_andnot_ps(inLast, farAway));
        // A distance that is no number leaves the lower one.
        low = _mm_min_ps(d[v], low);
    }
    low = _mm_min_ps(low, _mm_shuffle_ps(low, low, _MM_SHUFFLE(2, 3, 0, 1)));
    low = _mm_min_ps(low, _mm_shuffle_ps(low, low, _MM_SHUFFLE(1, 0, 3, 2)));
    const float nearest = _mm_cvtss_f32(low);
    if (!(nearest < far)) {
        *best = far;
        return 0;
    }
    const unsigned at = unsigned(_mm_movemask_ps(_mm_cmpeq_ps(d[0], low)))
        | unsigned(_mm_movemask_ps(_mm_cmpeq_ps(d[1], low))) << 4
        | unsigned(_mm_movemask_ps(_mm_cmpeq_ps(d[2], low))) << 8;
    *best = nearest;
    return std::countr_zero(at);
#else
    *best = far;
    int q = 0;
    for (int m = 0; m < kSamples; ++m) {
        const float d = std::sqrt((px - qx[m]) * (px - qx[m]) + (py - qy[m]) * (py - qy[m]));
        if (d < *best) {
            *best = d;
            q = m;
        }
    }
    return q;
#endif
}

} // namespace

// A direct-mapped table: a side met again is most often met again soon.
struct StemSideCache {
    static const int kSlots = 256;
    int from[kSlots], to[kSlots]; // 0: the slot is empty
    SideSamples samples[kSlots];
};

namespace {

// A cache given back is lent to the next copy of the thread: a copy is taken
// for every curve pass, and the table is large for the allocator.
struct SpareSideCache {
    StemSideCache *cache = nullptr;
    ~SpareSideCache() { std::free(cache); }
};
thread_local SpareSideCache spareSides;

} // namespace

StemSideCache *stemsidecache_new()
{
    // Only the ends are cleared: a slot's samples are read once its ends match.
    StemSideCache *cache = spareSides.cache;
    spareSides.cache = nullptr;
    if (!cache)
        cache = static_cast<StemSideCache *>(std::malloc(sizeof(StemSideCache)));
    if (cache) {
        std::memset(cache->from, 0, sizeof cache->from);
        std::memset(cache->to, 0, sizeof cache->to);
    }
    return cache;
}

void stemsidecache_free(StemSideCache *cache)
{
    if (cache && !spareSides.cache)
        spareSides.cache = cache;
    else
        std::free(cache);
}

namespace {

int slotOf(int from, int to)
{
    return int((unsigned(from) * 2654435761u + unsigned(to)) % unsigned(StemSideCache::kSlots));
}

const SideSamples &side(StemOneBased *c, int from, int to, SideSamples *own)
{
    StemSideCache *cache = c->sides;
    if (!cache) {
        *own = sampleSide(c, from, to);
        return *own;
    }
    const int slot = slotOf(from, to);
    if (cache->from[slot] != from || cache->to[slot] != to) {
        // A side met the other way round has its samples in reverse: the
        // sampler walks every side from its lower end, and its lengths and
        // contour are those of either end.
        const int back = slotOf(to, from);
        int f0 = 0, l0 = 0, f1 = 0, l1 = 0;
        bool reversed = cache->from[back] == to && cache->to[back] == from;
        if (reversed) {
            spanOf(c, from, &f0, &l0);
            spanOf(c, to, &f1, &l1);
            reversed = f0 == f1 && l0 == l1;
        }
        if (reversed) {
            const SideSamples &r = cache->samples[back];
            SideSamples s;
            s.ok = r.ok;
            s.sum = r.sum;
            for (int k = 0; k < kSamples; ++k) {
                s.x[k] = r.x[kSamples - 1 - k];
                s.y[k] = r.y[kSamples - 1 - k];
            }
            cache->samples[slot] = s;
        } else {
            cache->samples[slot] = sampleSide(c, from, to);
        }
        cache->from[slot] = from;
        cache->to[slot] = to;
    }
    return cache->samples[slot];
}

} // namespace

bool stemsidesopposed(float dx1, float dy1, float dx2, float dy2)
{
    // Directions within 80 degrees of each other have angles more than 90
    // apart only across the arc tangent's cut along the negative x axis;
    // directions beyond 100 degrees always have. Near the bound, for a
    // direction of no length and for no numbers, the angles decide.
    const double cos80 = 0.17364817766693033;
    const double dot = double(dx1) * dx2 + double(dy1) * dy2;
    const double lengths = std::sqrt((double(dx1) * dx1 + double(dy1) * dy1) * (double(dx2) * dx2 + double(dy2) * dy2));
    if (dot > cos80 * lengths)
        return dx1 < 0 && dx2 < 0 && std::signbit(dy1) != std::signbit(dy2);
    if (dot < -cos80 * lengths)
        return true;
    const float a1 = std::atan2(dy1, dx1) * 180.0f / 3.1415f;
    const float a2 = std::atan2(dy2, dx2) * 180.0f / 3.1415f;
    return a1 - a2 > 90 || a1 - a2 < -90;
}

int stemwidthsample(StemOneBased *c, int i1, int i2, int i3, int i4, int *crossings, int *width,
                    float (*chords)[4])
{
    *crossings = 0;
    *width = 0;
    const int n = c->n;
    if (i1 < 1 || i2 < 1 || i3 < 1 || i4 < 1 || i1 > n || i2 > n || i3 > n || i4 > n)
        return STEM_SIDE_TOO_LONG;
    const float *x = c->x - 1, *y = c->y - 1;
    if (stemsidesopposed(x[i2] - x[i1], y[i2] - y[i1], x[i4] - x[i3], y[i4] - y[i3])) {
        const int s = i3;
        i3 = i4;
        i4 = s;
    }
    SideSamples ownA, ownB;
    const SideSamples &A = side(c, i1, i2, &ownA);
    if (!A.ok)
        return STEM_SIDE_TOO_LONG;
    // Copied out: B may take A's slot.
    const float sumA = A.sum;
    float xa[kSamples], ya[kSamples];
    for (int k = 0; k < kSamples; ++k) {
        xa[k] = A.x[k];
        ya[k] = A.y[k];
    }
    const SideSamples &B = side(c, i3, i4, &ownB);
    if (!B.ok)
        return STEM_SIDE_TOO_LONG;
    const float sumB = B.sum;
    const float *xb = B.x, *yb = B.y;
    const bool fromB = sumA > sumB;
    const float *px = fromB ? xb : xa, *py = fromB ? yb : ya;
    float qx[kSamples + 1], qy[kSamples + 1];
    for (int m = 0; m < kSamples; ++m) {
        qx[m] = fromB ? xa[m] : xb[m];
        qy[m] = fromB ? ya[m] : yb[m];
    }
    qx[kSamples] = qy[kSamples] = 0;
    double total = 0;
    int match[kSamples];
    for (int k = 0; k < kSamples; ++k) {
        float best = 0;
        const int q = nearestSample(px[k], py[k], qx, qy, &best);
        total += best;
        match[k] = q;
        if (chords) {
            chords[k][0] = px[k];
            chords[k][1] = py[k];
            chords[k][2] = qx[q];
            chords[k][3] = qy[q];
        }
    }
    // One crossing rejects the pair, so the cuts stop there; the middle line
    // goes first, as a counter or a stroke between the sides crosses it most.
    static const int kOrder[kSamples] = {5, 0, 10, 2, 8, 1, 3, 4, 6, 7, 9};
    float ex[kSamples], ey[kSamples];
    for (int k = 0; k < kSamples; ++k) {
        ex[k] = qx[match[k]];
        ey[k] = qy[match[k]];
    }
    // The first line often finds a crossing: the rest gather their segments once.
    for (int j = 0; j < kSamples && !*crossings; ++j) {
        const int k = kOrder[j];
        if (j == 1)
            stemonebased_narrow(c, px, py, ex, ey, kSamples);
        *crossings = stemonebased_crossings(c, px[k], py[k], ex[k], ey[k], true);
    }
    stemonebased_widen(c);
    const float mean = float(total / kSamples);
    *width = int(mean >= 0 ? mean + 0.5f : mean - 0.5f);
    return 0;
}

int stempairwidth(StemOneBased *copy, int a0, int a1, int b0, int b1, int *width, int *crossings,
                  float (*chords)[4])
{
    return stemwidthsample(copy, a0 + 1, a1 + 1, b0 + 1, b1 + 1, crossings, width, chords);
}
