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
// along the curve; ok false for a side the sampler rejects. A twelfth
// sample, nought, lets the matching read the samples four at a time.
struct SideSamples {
    bool ok;
    float sum;
    float x[kSamples + 1], y[kSamples + 1];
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

// Written in place: the samples go straight into the cache's slot.
void sampleSide(StemOneBased *c, int from, int to, SideSamples *s)
{
    s->x[kSamples] = s->y[kSamples] = 0;
    int flag = 1;
    s->sum = 0;
    if (std::abs(to - from) <= kMaxSegments) {
        int first = 0, last = 0;
        spanOf(c, from, &first, &last);
        const int inner = kSamples - 2;
        edgesamples_kept(c->chordArcs, &first, &last, &from, &to, &inner, c->types, c->x, c->y, c->s[0], c->s[1],
                         c->s[2], c->s[3], c->s[4], c->s[5], &s->sum, s->x, s->y, &flag);
    }
    s->ok = !flag;
    if (flag) {
        std::memset(s->x, 0, sizeof s->x);
        std::memset(s->y, 0, sizeof s->y);
    }
}

// For each of the samples p, the sample of q nearest it, the first of equal
// ones, with its distance in best; none nearer than 999999 gives the first
// at 999999. Four samples of p at a time go along q in order, a sample
// taken only when strictly nearer, so that the first of equal ones stays:
// the same differences, squares and correctly rounded roots as one at a
// time, a distance that is no number never taken. p has room for a twelfth
// sample, whose answers are dropped.
void nearestSamples(const float *px, const float *py, const float *qx, const float *qy, float *best, int *match)
{
    static_assert(kSamples == 11, "three rows of four, the last one short");
    const float far = 999999.0f;
#if defined(__SSE2__)
    __m128 bx[kSamples], by[kSamples];
    for (int m = 0; m < kSamples; ++m) {
        bx[m] = _mm_set1_ps(qx[m]);
        by[m] = _mm_set1_ps(qy[m]);
    }
    for (int v = 0; v < 3; ++v) {
        const __m128 x = _mm_loadu_ps(px + 4 * v), y = _mm_loadu_ps(py + 4 * v);
        __m128 low = _mm_set1_ps(far);
        __m128i at = _mm_setzero_si128();
        for (int m = 0; m < kSamples; ++m) {
            const __m128 dx = _mm_sub_ps(x, bx[m]), dy = _mm_sub_ps(y, by[m]);
            const __m128 d = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)));
            const __m128i nearer = _mm_castps_si128(_mm_cmplt_ps(d, low));
            low = _mm_min_ps(d, low);
            at = _mm_or_si128(_mm_and_si128(nearer, _mm_set1_epi32(m)), _mm_andnot_si128(nearer, at));
        }
        float l[4];
        int a[4];
        _mm_storeu_ps(l, low);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(a), at);
        for (int k = 0; k < 4 && 4 * v + k < kSamples; ++k) {
            best[4 * v + k] = l[k];
            match[4 * v + k] = a[k];
        }
    }
#else
    for (int k = 0; k < kSamples; ++k) {
        best[k] = far;
        match[k] = 0;
        for (int m = 0; m < kSamples; ++m) {
            const float d = std::sqrt((px[k] - qx[m]) * (px[k] - qx[m]) + (py[k] - qy[m]) * (py[k] - qy[m]));
            if (d < best[k]) {
                best[k] = d;
                match[k] = m;
            }
        }
    }
#endif
}

} // namespace

// A direct-mapped table: a side met again is most often met again soon.
struct StemSideCache {
    static const int kSlots = 256;
    // A slot holds a side of this copy only when its use is the cache's:
    // a cache lent again takes the next use instead of clearing its slots.
    unsigned use;
    unsigned slotUse[kSlots];
    int from[kSlots], to[kSlots];
    SideSamples samples[kSlots];

    bool holds(int slot, int f, int t) const { return slotUse[slot] == use && from[slot] == f && to[slot] == t; }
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
    // Only the uses are cleared, and only when they start again: a slot's
    // ends and samples are read once its use is the cache's.
    StemSideCache *cache = spareSides.cache;
    spareSides.cache = nullptr;
    if (!cache) {
        cache = static_cast<StemSideCache *>(std::malloc(sizeof(StemSideCache)));
        if (cache)
            cache->use = 0;
    }
    if (cache && ++cache->use <= 1) {
        std::memset(cache->slotUse, 0, sizeof cache->slotUse);
        cache->use = 1;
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
        sampleSide(c, from, to, own);
        return *own;
    }
    const int slot = slotOf(from, to);
    if (!cache->holds(slot, from, to)) {
        // A side met the other way round has its samples in reverse: the
        // sampler walks every side from its lower end, and its lengths and
        // contour are those of either end.
        const int back = slotOf(to, from);
        int f0 = 0, l0 = 0, f1 = 0, l1 = 0;
        bool reversed = cache->holds(back, to, from);
        if (reversed) {
            spanOf(c, from, &f0, &l0);
            spanOf(c, to, &f1, &l1);
            reversed = f0 == f1 && l0 == l1;
        }
        if (reversed) {
            // Through a copy: the two ends may share a slot.
            const SideSamples &r = cache->samples[back];
            SideSamples s;
            s.ok = r.ok;
            s.sum = r.sum;
            for (int k = 0; k < kSamples; ++k) {
                s.x[k] = r.x[kSamples - 1 - k];
                s.y[k] = r.y[kSamples - 1 - k];
            }
            s.x[kSamples] = s.y[kSamples] = 0;
            cache->samples[slot] = s;
        } else {
            sampleSide(c, from, to, &cache->samples[slot]);
        }
        cache->slotUse[slot] = cache->use;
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
    const SideSamples *A = &side(c, i1, i2, &ownA);
    if (!A->ok)
        return STEM_SIDE_TOO_LONG;
    // Kept apart only when B may take A's slot.
    if (c->sides && slotOf(i1, i2) == slotOf(i3, i4) && (i1 != i3 || i2 != i4)) {
        ownA = *A;
        A = &ownA;
    }
    const SideSamples &B = side(c, i3, i4, &ownB);
    if (!B.ok)
        return STEM_SIDE_TOO_LONG;
    const bool fromB = A->sum > B.sum;
    const float *px = fromB ? B.x : A->x, *py = fromB ? B.y : A->y;
    const float *qx = fromB ? A->x : B.x, *qy = fromB ? A->y : B.y;
    float best[kSamples];
    int match[kSamples];
    nearestSamples(px, py, qx, qy, best, match);
    double total = 0;
    for (int k = 0; k < kSamples; ++k) {
        total += best[k];
        if (chords) {
            const int q = match[k];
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
