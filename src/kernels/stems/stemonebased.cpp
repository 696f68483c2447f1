#include "stemonebased.h"

#include "cutgeometry.h"
#include "lineservices.h"
#include "rungeometry.h"
#include "rwbgeometry.h"
#include "smalloutlineops.h"
#include "stemgeometry.h"
#include "stemwidthsample.h"
#include "stemworklists.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// fmin and fmax (a number wins over no number) without the library call:
// every box here is only compared, so the sign of a zero does not matter.
inline float minOf(float a, float b)
{
    return a < b || b != b ? a : b;
}

inline float maxOf(float a, float b)
{
    return a > b || b != b ? a : b;
}

#if defined(__SSE2__)
// minOf and maxOf lane by lane.
inline __m128 minOf4(__m128 a, __m128 b)
{
    const __m128 keep = _mm_or_ps(_mm_cmplt_ps(a, b), _mm_cmpunord_ps(b, b));
    return _mm_or_ps(_mm_and_ps(keep, a), _mm_andnot_ps(keep, b));
}

inline __m128 maxOf4(__m128 a, __m128 b)
{
    const __m128 keep = _mm_or_ps(_mm_cmpgt_ps(a, b), _mm_cmpunord_ps(b, b));
    return _mm_or_ps(_mm_and_ps(keep, a), _mm_andnot_ps(keep, b));
}
#endif

// Without branches, so that a copy's loop over the points runs in vector
// registers.
inline int16_t typeOf(int32_t flags)
{
    const int t = flags & int32_t(kStemContourStart)  ? 12
                  : flags & int32_t(kStemCornerPoint) ? 13
                  : flags & int32_t(kStemCurvePoint)  ? 14
                  : flags & int32_t(kStemTangentPoint) ? 15
                                                       : 13;
    return int16_t(t);
}

inline uint32_t bitsOf(float v)
{
    return std::bit_cast<uint32_t>(v);
}

inline uint32_t bitsOf(int16_t v)
{
    return uint16_t(v);
}

// tangentcross on values, inline: a copy makes the biarc of every curve
// segment. The same operations in the same order; a biarc that fails leaves
// its joint, radii and centres 0.
struct Biarc {
    float cx = 0, cy = 0, r1 = 0, m1x = 0, m1y = 0, r2 = 0, m2x = 0, m2y = 0;
    int fail = 1;
};

inline Biarc biarcOf(float x1, float y1, float t1x, float t1y, float x2, float y2, float t2x, float t2y)
{
    Biarc a;
    const float dx = x2 - x1, dy = y2 - y1;
    float L = std::sqrt(dx * dx + dy * dy), ux = 1, uy = 0;
    if (!(L >= 0.1f))
        L = 0;
    else {
        ux = dx / L;
        uy = dy / L;
    }
    float c1 = ux * t1y - uy * t1x, c2 = ux * t2y - uy * t2x;
    if (c1 * c2 > 0)
        return a;
    const int flag = c1 > 0 ? -1 : 1;
    c1 = std::fabs(c1);
    c2 = std::fabs(c2);
    if (c1 < 0.0015f || c2 < 0.0015f)
        return a;
    const float d1 = ux * t1x + uy * t1y, d2 = ux * t2x + uy * t2y;
    if (d1 < 0.1f || d2 < 0.1f)
        return a;
    const float q = c1 * (1 - d2) + c2 * (1 - d1);
    if (q == 0)
        return a;
    const float e = (1 - d1) * c2 * L / q;
    if (e == 0)
        return a;
    const float b = L - e;
    if (b == 0)
        return a;
    a.fail = 0;
    a.r1 = flag * b / c1;
    a.r2 = flag * e / c2;
    a.m1x = x1 + a.r1 * -t1y;
    a.m1y = y1 + a.r1 * t1x;
    a.m2x = x2 + a.r2 * -t2y;
    a.m2y = y2 + a.r2 * t2x;
    a.cx = a.m1x + a.r1 * uy;
    a.cy = a.m1y - a.r1 * ux;
    return a;
}

// The box of segment p -> p + 1 as contourlinecuts sees it: a curve's hits
// lie in the boxes of its two arcs, from each point to the joint.
void segmentBox(StemOneBased *c, int first, int last, int p)
{
    const int q = p + 1;
    const int16_t tp = p == first ? c->types[last] : c->types[p], tq = c->types[q];
    float *b = c->segBox + 4 * p;
    b[0] = minOf(c->x[p], c->x[q]);
    b[1] = minOf(c->y[p], c->y[q]);
    b[2] = maxOf(c->x[p], c->x[q]);
    b[3] = maxOf(c->y[p], c->y[q]);
    if (tp != 14 && tq != 14)
        return;
    float ex = c->s[0][q], ey = c->s[1][q];
    // contourlinecuts' 1-based i >= 2: the corner's arrival tangent.
    if (tq == 13 && p + 1 >= 2) {
        ex = c->s[2][p - 1];
        ey = c->s[2][p];
    }
    const Biarc a = biarcOf(c->x[p], c->y[p], c->s[0][p], c->s[1][p], c->x[q], c->y[q], ex, ey);
    const float cx = a.cx, cy = a.cy;
    float *arc = c->arcs + 10 * p;
    arc[0] = 1;
    arc[1] = float(a.fail);
    arc[2] = cx;
    arc[3] = cy;
    arc[4] = a.r1;
    arc[5] = a.m1x;
    arc[6] = a.m1y;
    arc[7] = a.r2;
    arc[8] = a.m2x;
    arc[9] = a.m2y;
    if (a.fail != 0)
        return;
    arcboxfill(c->x[p], c->y[p], cx, cy, c->arcBoxes + 10 * p);
    arcboxfill(cx, cy, c->x[q], c->y[q], c->arcBoxes + 10 * p + 5);
    if (!std::isfinite(cx) || !std::isfinite(cy)) {
        // Every query must then cut it.
        b[0] = b[1] = -HUGE_VALF;
        b[2] = b[3] = HUGE_VALF;
        return;
    }
    b[0] = minOf(b[0], cx);
    b[1] = minOf(b[1], cy);
    b[2] = maxOf(b[2], cx);
    b[3] = maxOf(b[3], cy);
}

#if defined(__SSE2__)
// segmentBox for the segments p to p + 3 of the contour first .. last in
// vector registers: the same operations lane by lane (division and square
// root are correctly rounded there too), a lane's biarc failing where any of
// biarcOf's tests fails.
void segmentBoxes4(StemOneBased *c, int first, int last, int p)
{
    auto pick = [](__m128 m, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); };
    const __m128 x1 = _mm_loadu_ps(c->x + p), x2 = _mm_loadu_ps(c->x + p + 1);
    const __m128 y1 = _mm_loadu_ps(c->y + p), y2 = _mm_loadu_ps(c->y + p + 1);
    __m128 b0 = minOf4(x1, x2), b1 = minOf4(y1, y2), b2 = maxOf4(x1, x2), b3 = maxOf4(y1, y2);
    // The four points' types and their next points', widened to lanes.
    __m128i tp = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(c->types + p));
    if (p == first) // the contour's first segment is typed by its last point
        tp = _mm_insert_epi16(tp, c->types[last], 0);
    const __m128i tq = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(c->types + p + 1));
    const __m128i curve16 = _mm_or_si128(_mm_cmpeq_epi16(tp, _mm_set1_epi16(14)), _mm_cmpeq_epi16(tq, _mm_set1_epi16(14)));
    const __m128 curve = _mm_castsi128_ps(_mm_unpacklo_epi16(curve16, curve16));
    const int curves = _mm_movemask_ps(curve);
    if (curves) {
        // contourlinecuts' 1-based i >= 2: the corner's arrival tangent, from
        // the point before (none before the first point).
        __m128i corner16 = _mm_cmpeq_epi16(tq, _mm_set1_epi16(13));
        __m128 before = p > 0 ? _mm_loadu_ps(c->s[2] + p - 1) : _mm_setzero_ps();
        if (p == 0) {
            corner16 = _mm_insert_epi16(corner16, 0, 0);
            before = _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(_mm_loadu_ps(c->s[2])), 4));
        }
        const __m128 corner = _mm_castsi128_ps(_mm_unpacklo_epi16(corner16, corner16));
        const __m128 t1x = _mm_loadu_ps(c->s[0] + p), t1y = _mm_loadu_ps(c->s[1] + p);
        const __m128 t2x = pick(corner, before, _mm_loadu_ps(c->s[0] + p + 1));
        const __m128 t2y = pick(corner, _mm_loadu_ps(c->s[2] + p), _mm_loadu_ps(c->s[1] + p + 1));
        const __m128 one = _mm_set1_ps(1), zero = _mm_setzero_ps();
        const __m128 dx = _mm_sub_ps(x2, x1), dy = _mm_sub_ps(y2, y1);
        __m128 L = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)));
        const __m128 longer = _mm_cmpge_ps(L, _mm_set1_ps(0.1f));
        const __m128 ux = pick(longer, _mm_div_ps(dx, L), one), uy = _mm_and_ps(longer, _mm_div_ps(dy, L));
        L = _mm_and_ps(longer, L);
        __m128 c1 = _mm_sub_ps(_mm_mul_ps(ux, t1y), _mm_mul_ps(uy, t1x));
        __m128 c2 = _mm_sub_ps(_mm_mul_ps(ux, t2y), _mm_mul_ps(uy, t2x));
        __m128 fail = _mm_cmpgt_ps(_mm_mul_ps(c1, c2), zero);
        const __m128 flag = pick(_mm_cmpgt_ps(c1, zero), _mm_set1_ps(-1), one);
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        c1 = _mm_and_ps(c1, magnitude);
        c2 = _mm_and_ps(c2, magnitude);
        const __m128 least = _mm_set1_ps(0.0015f), tenth = _mm_set1_ps(0.1f);
        fail = _mm_or_ps(fail, _mm_or_ps(_mm_cmplt_ps(c1, least), _mm_cmplt_ps(c2, least)));
        const __m128 d1 = _mm_add_ps(_mm_mul_ps(ux, t1x), _mm_mul_ps(uy, t1y));
        const __m128 d2 = _mm_add_ps(_mm_mul_ps(ux, t2x), _mm_mul_ps(uy, t2y));
        fail = _mm_or_ps(fail, _mm_or_ps(_mm_cmplt_ps(d1, tenth), _mm_cmplt_ps(d2, tenth)));
        const __m128 q = _mm_add_ps(_mm_mul_ps(c1, _mm_sub_ps(one, d2)), _mm_mul_ps(c2, _mm_sub_ps(one, d1)));
        const __m128 e = _mm_div_ps(_mm_mul_ps(_mm_mul_ps(_mm_sub_ps(one, d1), c2), L), q);
        const __m128 b = _mm_sub_ps(L, e);
        fail = _mm_or_ps(fail, _mm_or_ps(_mm_cmpeq_ps(q, zero), _mm_or_ps(_mm_cmpeq_ps(e, zero), _mm_cmpeq_ps(b, zero))));
        // A failed biarc's joint, radii and centres are 0.
        const __m128 r1 = _mm_andnot_ps(fail, _mm_div_ps(_mm_mul_ps(flag, b), c1));
        const __m128 r2 = _mm_andnot_ps(fail, _mm_div_ps(_mm_mul_ps(flag, e), c2));
        const __m128 negate = _mm_set1_ps(-0.0f);
        const __m128 m1x = _mm_andnot_ps(fail, _mm_add_ps(x1, _mm_mul_ps(r1, _mm_xor_ps(t1y, negate))));
        const __m128 m1y = _mm_andnot_ps(fail, _mm_add_ps(y1, _mm_mul_ps(r1, t1x)));
        const __m128 m2x = _mm_andnot_ps(fail, _mm_add_ps(x2, _mm_mul_ps(r2, _mm_xor_ps(t2y, negate))));
        const __m128 m2y = _mm_andnot_ps(fail, _mm_add_ps(y2, _mm_mul_ps(r2, t2x)));
        const __m128 cx = _mm_andnot_ps(fail, _mm_add_ps(m1x, _mm_mul_ps(r1, uy)));
        const __m128 cy = _mm_andnot_ps(fail, _mm_sub_ps(m1y, _mm_mul_ps(r1, ux)));
        // Each lane's ten entries from three transposes, written for the
        // curve lanes alone; the arc boxes of the biarcs made as arcboxfill's
        // (the same operations in double, two lanes at a time).
        __m128 a0 = one, a1 = _mm_and_ps(fail, one), a2 = cx, a3 = cy;
        _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
        __m128 e0 = r1, e1 = m1x, e2 = m1y, e3 = r2;
        _MM_TRANSPOSE4_PS(e0, e1, e2, e3);
        const __m128 tail01 = _mm_unpacklo_ps(m2x, m2y), tail23 = _mm_unpackhi_ps(m2x, m2y);
        const __m128 head[4] = {a0, a1, a2, a3}, middle[4] = {e0, e1, e2, e3};
        const int made = curves & ~_mm_movemask_ps(fail);
        for (int k = 0; k < 4; ++k) {
            if (!(curves >> k & 1))
                continue;
            float *arc = c->arcs + 10 * (p + k);
            _mm_storeu_ps(arc, head[k]);
            _mm_storeu_ps(arc + 4, middle[k]);
            __m64 *tail = reinterpret_cast<__m64 *>(arc + 8);
            if (k & 1)
                _mm_storeh_pi(tail, k < 2 ? tail01 : tail23);
            else
                _mm_storel_pi(tail, k < 2 ? tail01 : tail23);
        }
        if (made) {
            const __m128d half = _mm_set1_pd(0.5), magnitude2 = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
            // The largest magnitude of each arc's ends, in single precision.
            const __m128 ends = maxOf4(_mm_and_ps(cx, magnitude), _mm_and_ps(cy, magnitude));
            const __m128 size[2] = {maxOf4(maxOf4(_mm_and_ps(x1, magnitude), _mm_and_ps(y1, magnitude)), ends),
                                    maxOf4(ends, maxOf4(_mm_and_ps(x2, magnitude), _mm_and_ps(y2, magnitude)))};
            const __m128 px[2] = {x1, cx}, py[2] = {y1, cy}, qx[2] = {cx, x2}, qy[2] = {cy, y2};
            for (int pair = 0; pair < 2; ++pair) {
                const int lanes = made >> (2 * pair) & 3;
                if (!lanes)
                    continue;
                auto widen = [pair](__m128 v) { return _mm_cvtps_pd(pair ? _mm_movehl_ps(v, v) : v); };
                __m128d out[10];
                for (int h = 0; h < 2; ++h) {
                    const __m128d ax = widen(px[h]), ay = widen(py[h]), bx = widen(qx[h]), by = widen(qy[h]);
                    // (a + b) / 2 and |b - a| / 2: a division by two is a product by a half.
                    out[5 * h] = _mm_mul_pd(_mm_add_pd(ax, bx), half);
                    out[5 * h + 1] = _mm_mul_pd(_mm_add_pd(ay, by), half);
                    out[5 * h + 2] = _mm_mul_pd(_mm_and_pd(_mm_sub_pd(bx, ax), magnitude2), half);
                    out[5 * h + 3] = _mm_mul_pd(_mm_and_pd(_mm_sub_pd(by, ay), magnitude2), half);
                    out[5 * h + 4] = widen(size[h]);
                }
                // Each lane's ten entries two at a time.
                for (int j = 0; j < 2; ++j) {
                    if (!(lanes >> j & 1))
                        continue;
                    double *ab = c->arcBoxes + 10 * (p + 2 * pair + j);
                    for (int f = 0; f < 10; f += 2)
                        _mm_storeu_pd(ab + f, j ? _mm_unpackhi_pd(out[f], out[f + 1]) : _mm_unpacklo_pd(out[f], out[f + 1]));
                }
            }
        }
        if (made) {
            // A joint that is no number or infinite: every query must cut it.
            const __m128 grown = _mm_andnot_ps(fail, curve);
            const __m128 finite = _mm_and_ps(_mm_cmplt_ps(_mm_and_ps(cx, magnitude), _mm_set1_ps(HUGE_VALF)),
                                             _mm_cmplt_ps(_mm_and_ps(cy, magnitude), _mm_set1_ps(HUGE_VALF)));
            const __m128 low = _mm_set1_ps(-HUGE_VALF), high = _mm_set1_ps(HUGE_VALF);
            b0 = pick(grown, pick(finite, minOf4(b0, cx), low), b0);
            b1 = pick(grown, pick(finite, minOf4(b1, cy), low), b1);
            b2 = pick(grown, pick(finite, maxOf4(b2, cx), high), b2);
            b3 = pick(grown, pick(finite, maxOf4(b3, cy), high), b3);
        }
    }
    // Four boxes of four.
    __m128 r0 = b0, r1 = b1, r2 = b2, r3 = b3;
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    float *out = c->segBox + 4 * p;
    _mm_storeu_ps(out, r0);
    _mm_storeu_ps(out + 4, r1);
    _mm_storeu_ps(out + 8, r2);
    _mm_storeu_ps(out + 12, r3);
}
#endif

// Not finite boxes fail the test: such segments are always cut.
bool misses(const float *b, float x0, float y0, float x1, float y1)
{
    return b[0] > x1 || b[2] < x0 || b[1] > y1 || b[3] < y0;
}

// The box of the line P, Q where its hits are kept (shrunk by 0.1), and
// (near) where segments are cut, widened by the merging distance.
struct QueryBox {
    float bx1, bx2, by1, by2;
    float x0, x1, y0, y1;
};

QueryBox queryBox(float px, float py, float qx, float qy)
{
    QueryBox q;
    q.bx1 = (px < qx ? px : qx) + 0.1f;
    q.bx2 = (px < qx ? qx : px) - 0.1f;
    q.by1 = (py < qy ? py : qy) + 0.1f;
    q.by2 = (py < qy ? qy : py) - 0.1f;
    q.x0 = minOf(q.bx1, q.bx2) - 1;
    q.x1 = maxOf(q.bx1, q.bx2) + 1;
    q.y0 = minOf(q.by1, q.by2) - 1;
    q.y1 = maxOf(q.by1, q.by2) + 1;
    return q;
}

// The block of the last copy freed on the thread, lent to the next: a copy
// is taken for every curve pass, and a fresh block of that size costs the
// allocator far more than the copy's own work.
// A curve pass often takes the copy of the outline and tangents the last
// pass took: the block then still holds every box and biarc worked out for
// them, laid out for its copy's n points and table contours.
struct SpareBlock {
    char *block = nullptr;
    size_t size = 0;
    int n = -1, tableContours = -1, contours = 0;
    bool boxesMade = false;
    ~SpareBlock()
    {
        if (block)
            ASAN_UNPOISON_MEMORY_REGION(block, size);
        std::free(block);
    }
};
thread_local SpareBlock spareBlock;

// The part of a lent block past the copy's arrays stays out of reach, as
// past a block of their own size.
char *takeBlock(size_t size, size_t *had)
{
    if (spareBlock.block && spareBlock.size >= size) {
        char *b = spareBlock.block;
        *had = spareBlock.size;
        spareBlock.block = nullptr;
        spareBlock.size = 0;
        spareBlock.n = spareBlock.tableContours = -1;
        spareBlock.boxesMade = false;
        ASAN_UNPOISON_MEMORY_REGION(b, *had);
        ASAN_POISON_MEMORY_REGION(b + size, *had - size);
        return b;
    }
    *had = size;
    return static_cast<char *>(std::malloc(size));
}

void releaseBlock(char *block, size_t size)
{
    if (block)
        ASAN_UNPOISON_MEMORY_REGION(block, size);
    std::free(block);
}

// The segment boxes with their biarcs and the block boxes over them. Only
// the block boxes of eight segments of one contour are read (the cuts and
// the narrowing pass a block from a contour's point p = 8b with p + 8 up to
// its last), and only the biarc flag of the segments without one.
void makeBoxes(StemOneBased *copy)
{
    copy->boxesMade = true;
    const int room = copy->n > 0 ? copy->n : 1;
    for (int p = 0; p < room; ++p)
        copy->arcs[10 * p] = 0;
    for (int c = 0; c < copy->contours; ++c) {
        const int first = copy->first[c] - 1, last = copy->last[c] - 1;
        int p = first;
#if defined(__SSE2__)
        // Four at a time while their next points lie in the contour.
        for (; p + 4 <= last; p += 4)
            segmentBoxes4(copy, first, last, p);
#endif
        for (; p < last; ++p)
            segmentBox(copy, first, last, p);
    }
    // A box with a part that is no number would never miss: neither does its
    // block.
    for (int c = 0; c < copy->contours; ++c) {
        const int first = copy->first[c] - 1, last = copy->last[c] - 1;
        for (int p0 = (first + 7) & ~7; p0 + 8 <= last; p0 += 8) {
            float *bb = copy->blockBox + 4 * (p0 >> 3);
#if defined(__SSE2__)
            // The eight boxes at once, the upper bounds negated (exactly) so
            // that one least serves all four; without a part that is no
            // number the least is minOf's and maxOf's (a zero's sign aside,
            // which no comparison sees).
            const __m128 flip = _mm_setr_ps(0.0f, 0.0f, -0.0f, -0.0f);
            __m128 least = _mm_set1_ps(HUGE_VALF), none = _mm_setzero_ps();
            for (int p = p0; p < p0 + 8; ++p) {
                const __m128 sb = _mm_loadu_ps(copy->segBox + 4 * p);
                none = _mm_or_ps(none, _mm_cmpunord_ps(sb, sb));
                least = _mm_min_ps(least, _mm_xor_ps(sb, flip));
            }
            if (_mm_movemask_ps(none)) {
                bb[0] = bb[1] = -HUGE_VALF;
                bb[2] = bb[3] = HUGE_VALF;
            } else {
                _mm_storeu_ps(bb, _mm_xor_ps(least, flip));
            }
#else
            bb[0] = bb[1] = HUGE_VALF;
            bb[2] = bb[3] = -HUGE_VALF;
            for (int p = p0; p < p0 + 8; ++p) {
                const float *sb = copy->segBox + 4 * p;
                if (std::isnan(sb[0]) || std::isnan(sb[1]) || std::isnan(sb[2]) || std::isnan(sb[3])) {
                    bb[0] = bb[1] = -HUGE_VALF;
                    bb[2] = bb[3] = HUGE_VALF;
                    break;
                }
                bb[0] = minOf(bb[0], sb[0]);
                bb[1] = minOf(bb[1], sb[1]);
                bb[2] = maxOf(bb[2], sb[2]);
                bb[3] = maxOf(bb[3], sb[3]);
            }
#endif
        }
    }
}

} // namespace

int stemonebased_make(const StemPointTable *t, const StemScratch *scratch, StemOneBased *copy)
{
    stemonebased_free(copy);
    const int n = t->points.count;
    const int nc = t->contourCount;
    if (n > STEM_COPY_POINTS || nc > STEM_COPY_CONTOURS || n < 0 || nc < 0)
        return STEM_COPY_TOO_BIG;
    const int room = n > 0 ? n : 1;
    const int ncRoom = nc > 0 ? nc : 1;
    const int blocks = (room + 7) / 8;
    // One block for every array, the widest elements first. Only the part
    // read before it is written is cleared: the segment boxes and biarcs of
    // the contours' last points and of points left out stay 0.
    const size_t doubles = size_t(10) * size_t(room);
    const size_t quads = size_t(room + 3) / 4;
    const size_t floats = size_t(room) * (2 + 6 + 4 + 10) + size_t(4) * size_t(ncRoom) + size_t(4) * size_t(blocks)
                          + size_t(16) * quads;
    const size_t ints = size_t(3) * size_t(ncRoom) + size_t(4) * size_t(room) + size_t(nc + 1);
    const size_t shorts = size_t(room);
    const char *lentBlock = spareBlock.block;
    const int lentN = spareBlock.n, lentTableContours = spareBlock.tableContours, lentContours = spareBlock.contours;
    const bool lentBoxesMade = spareBlock.boxesMade;
    char *block = takeBlock(doubles * sizeof(double) + floats * sizeof(float) + ints * sizeof(int)
                                + shorts * sizeof(int16_t),
                            &copy->blockSize);
    if (!block)
        return 1004;
    copy->block = block;
    copy->tableContours = nc;
    // The lent block laid out for the same counts may hold this very copy.
    bool same = n > 0 && block == lentBlock && lentN == n && lentTableContours == nc;
    char *at = block;
    auto take = [&at](auto *&array, size_t count) {
        array = reinterpret_cast<std::remove_reference_t<decltype(array)>>(at);
        at += count * sizeof(*array);
    };
    take(copy->arcBoxes, doubles);
    take(copy->x, size_t(room));
    take(copy->y, size_t(room));
    for (float *&a : copy->s)
        take(a, size_t(room));
    take(copy->candidateBoxes, size_t(16) * quads);
    take(copy->candidates, size_t(room));
    take(copy->candidateContour, size_t(room));
    take(copy->typedAsMade, size_t(ncRoom));
    take(copy->spanFirst, size_t(room));
    take(copy->spanLast, size_t(room));
    take(copy->segBox, size_t(4) * size_t(room));
    take(copy->arcs, size_t(10) * size_t(room));
    take(copy->box, size_t(4) * size_t(ncRoom));
    take(copy->blockBox, size_t(4) * size_t(blocks));
    take(copy->first, size_t(ncRoom));
    take(copy->last, size_t(ncRoom));
    take(copy->candidateStart, size_t(nc + 1));
    take(copy->types, shorts);
    // The boxes and biarcs follow from the types, the points, the first three
    // scratch arrays and the contours alone: the same bits give the same. The
    // lent block's values are compared as they are overwritten (with the same
    // bits where they are the same).
    uint32_t differ = 0;
    auto fill = [&](auto *out, int count, auto value) {
        if (same) {
            for (int p = 0; p < count; ++p) {
                const auto v = value(p);
                differ |= bitsOf(v) ^ bitsOf(out[p]);
                out[p] = v;
            }
        } else {
            for (int p = 0; p < count; ++p)
                out[p] = value(p);
        }
    };
    const int32_t *flags = t->points.flags;
    const double *tx = t->points.x, *ty = t->points.y;
    int typed = 0;
#if defined(__SSE2__)
    // typeOf eight points at a time: 13, one more for a curve point and two
    // for a tangent point that is none, unless a corner; 12 at a start.
    {
        const __m128i bit = _mm_set1_epi32(1), thirteen = _mm_set1_epi32(13), twelve = _mm_set1_epi32(12);
        auto typesOf = [&](const int32_t *f) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(f));
            const __m128i start = _mm_sub_epi32(_mm_setzero_si128(), _mm_and_si128(_mm_srli_epi32(v, 7), bit));
            const __m128i corner = _mm_sub_epi32(_mm_setzero_si128(), _mm_and_si128(_mm_srli_epi32(v, 8), bit));
            const __m128i curve = _mm_and_si128(_mm_srli_epi32(v, 9), bit);
            const __m128i tangent = _mm_and_si128(_mm_srli_epi32(v, 10), bit);
            const __m128i more = _mm_or_si128(curve, _mm_slli_epi32(_mm_andnot_si128(curve, tangent), 1));
            const __m128i t = _mm_add_epi32(thirteen, _mm_andnot_si128(corner, more));
            return _mm_or_si128(_mm_and_si128(start, twelve), _mm_andnot_si128(start, t));
        };
        __m128i changed = _mm_setzero_si128();
        for (; typed + 8 <= n; typed += 8) {
            const __m128i t = _mm_packs_epi32(typesOf(flags + typed), typesOf(flags + typed + 4));
            __m128i *out = reinterpret_cast<__m128i *>(copy->types + typed);
            if (same)
                changed = _mm_or_si128(changed, _mm_xor_si128(t, _mm_loadu_si128(out)));
            _mm_storeu_si128(out, t);
        }
        differ |= uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(changed, _mm_setzero_si128())) ^ 0xffff);
    }
#endif
    fill(copy->types + typed, n - typed, [flags, typed](int p) { return typeOf(flags[typed + p]); });
    fill(copy->x, n, [tx](int p) { return float(tx[p]); });
    fill(copy->y, n, [ty](int p) { return float(ty[p]); });
    // The scratch arrays where they reach, 0 beyond.
    for (int k = 0; k < 6; ++k) {
        const double *a = scratch ? scratch->a[k] : nullptr;
        const int reach = a ? std::min(n, std::max(scratch->size, 0)) : 0;
        fill(copy->s[k], reach, [a](int p) { return float(a[p]); });
        fill(copy->s[k] + reach, n - reach, [](int) { return 0.0f; });
        if (k == 2)
            same = same && differ == 0;
    }
    if (same) {
        int kept = 0;
        for (int c = 0; c < nc && same; ++c) {
            int first = 0, last = 0;
            contour_bounds(t->contourEnds, c, &first, &last);
            if (first < 0 || last >= n || first > last)
                continue;
            same = kept < lentContours && copy->first[kept] == first + 1 && copy->last[kept] == last + 1;
            ++kept;
        }
        same = same && kept == lentContours;
    }
    if (same) {
        copy->n = n;
        copy->contours = lentContours;
        copy->boxesMade = lentBoxesMade;
        copy->sides = stemsidecache_new();
        copy->chordArcs = runarcmemo_new(n);
        return 0;
    }
    // contourspan's scans for contour starts, done once for every point (its
    // test, type % 100 == 12, is type == 12 for the copy's types 12 to 15):
    // each point's span runs from the last start up to it to the point before
    // the next start.
    {
        int start = 0, from = 0, p = 0;
        auto startAt = [&](int at) {
            std::fill(copy->spanFirst + from, copy->spanFirst + at, start);
            std::fill(copy->spanLast + from, copy->spanLast + at, start > 0 ? at : 0);
            start = at + 1;
            from = at;
        };
#if defined(__SSE2__)
        // The starts found eight types at a time (two mask bits a type).
        for (; p + 8 <= n; p += 8) {
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i *>(copy->types + p));
            for (unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(t, _mm_set1_epi16(12)))); m; m &= m - 1) {
                startAt(p + std::countr_zero(m) / 2);
                m &= m - 1;
            }
        }
#endif
        for (; p < n; ++p)
            if (copy->types[p] == 12)
                startAt(p);
        startAt(n);
    }
    int kept = 0;
    for (int c = 0; c < nc; ++c) {
        int first = 0, last = 0;
        contour_bounds(t->contourEnds, c, &first, &last);
        if (first < 0 || last >= n || first > last)
            continue;
        copy->first[kept] = first + 1;
        copy->last[kept] = last + 1;
        // Typed 12 there and nowhere after it up to its last point.
        const bool asMade = copy->types[first] == 12 && copy->spanFirst[last] == first + 1;
        copy->typedAsMade[kept] = asMade ? 1 : 0;
        const float *X = copy->x, *Y = copy->y;
        float b0 = X[first], b1 = Y[first], b2 = b0, b3 = b1, chord = 0;
        int p = first + 1;
#if defined(__SSE2__)
        // Four points at a time, minOf and maxOf lane by lane: the least and
        // greatest of the numbers among them in any order (a zero's sign
        // aside, which the margin below takes away).
        if (p + 3 <= last) {
            const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
            __m128 lx = _mm_set1_ps(b0), ly = _mm_set1_ps(b1), hx = lx, hy = ly, hc = _mm_setzero_ps();
            for (; p + 3 <= last; p += 4) {
                const __m128 vx = _mm_loadu_ps(X + p), vy = _mm_loadu_ps(Y + p);
                const __m128 d = _mm_add_ps(_mm_and_ps(_mm_sub_ps(vx, _mm_loadu_ps(X + p - 1)), magnitude),
                                            _mm_and_ps(_mm_sub_ps(vy, _mm_loadu_ps(Y + p - 1)), magnitude));
                lx = minOf4(lx, vx);
                ly = minOf4(ly, vy);
                hx = maxOf4(hx, vx);
                hy = maxOf4(hy, vy);
                hc = maxOf4(hc, d);
            }
            // The lanes folded two by two (they began at the first point and
            // at 0).
            auto fold = [](__m128 v, auto f) {
                v = f(v, _mm_movehl_ps(v, v));
                return _mm_cvtss_f32(f(v, _mm_shuffle_ps(v, v, 1)));
            };
            b0 = fold(lx, minOf4);
            b1 = fold(ly, minOf4);
            b2 = fold(hx, maxOf4);
            b3 = fold(hy, maxOf4);
            chord = fold(hc, maxOf4);
        }
#endif
        for (; p <= last; ++p) {
            const float px = X[p], py = Y[p];
            b0 = minOf(b0, px);
            b1 = minOf(b1, py);
            b2 = maxOf(b2, px);
            b3 = maxOf(b3, py);
            chord = maxOf(chord, std::fabs(px - X[p - 1]) + std::fabs(py - Y[p - 1]));
        }
        // Hits of neighbouring segments merge within 1 unit: a margin beyond it.
        const float margin = chord + 2;
        float *b = copy->box + 4 * kept;
        b[0] = b0 - margin;
        b[1] = b1 - margin;
        b[2] = b2 + margin;
        b[3] = b3 + margin;
        ++kept;
    }
    copy->n = n;
    copy->contours = kept;
    copy->sides = stemsidecache_new();
    copy->chordArcs = runarcmemo_new(n);
    return 0;
}

void stemonebased_free(StemOneBased *copy)
{
    if (copy->block && (!spareBlock.block || spareBlock.size < copy->blockSize)) {
        releaseBlock(spareBlock.block, spareBlock.size);
        spareBlock.block = copy->block;
        spareBlock.size = copy->blockSize;
        spareBlock.n = copy->n;
        spareBlock.tableContours = copy->tableContours;
        spareBlock.contours = copy->contours;
        spareBlock.boxesMade = copy->boxesMade;
    } else {
        releaseBlock(copy->block, copy->blockSize);
    }
    stemsidecache_free(copy->sides);
    runarcmemo_free(copy->chordArcs);
    *copy = StemOneBased{};
}

namespace {

// Whether a hit the cuts find on segment p (0-based, typed as made) of the
// line P, Q lies in its kept box: their tests, on the biarc and arc boxes of
// the copy. The line's values lie together for the segments it tries.
struct KeptTest {
    const StemOneBased *copy;
    float px, py, qx, qy;
    float kx0, kx1, ky0, ky1;
    const LineCutFrame *frame;
    // The line's own parts of circlecut and linecut, taken once.
    CircleCutLine circle;
    LinecutForm form;

    static bool inBox(float x1, float y1, float x2, float y2, float hx, float hy) // the cuts' own test
    {
        return ((hx >= x1 && hx <= x2) || (hx >= x2 && hx <= x1)) && ((hy >= y1 && hy <= y2) || (hy >= y2 && hy <= y1));
    }
    // A box whose two corners lie on the same far side of the kept box holds
    // none of the kept hits (no number compares as near).
    bool wanted(float ax, float ay, float bx, float by) const
    {
        return !((ax < kx0 && bx < kx0) || (ax > kx1 && bx > kx1) || (ay < ky0 && by < ky0) || (ay > ky1 && by > ky1));
    }
    bool inKept(float hx, float hy) const { return kx0 <= hx && hx <= kx1 && ky0 <= hy && hy <= ky1; } // clipbox's
    // Arc h of segment p from (ax, ay) to (bx, by).
    bool arcKeeps(int p, int h, float ax, float ay, float bx, float by) const
    {
        const float *a = copy->arcs + 10 * p;
        if (!wanted(ax, ay, bx, by) || linecut_arcclear(frame, px, py, copy->arcBoxes + 10 * p + 5 * h))
            return false;
        float hx[2], hy[2];
        int st;
        circlecut_line(circle, a[5 + 3 * h], a[6 + 3 * h], a[4 + 3 * h], &hx[0], &hy[0], &hx[1], &hy[1], &st);
        if (st != 1)
            return false;
        for (int k = 0; k < 2; ++k)
            if (inKept(hx[k], hy[k]) && inBox(ax, ay, bx, by, hx[k], hy[k]))
                return true;
        return false;
    }
    bool mayKeep(int p) const
    {
        const float *X = copy->x, *Y = copy->y;
        const int q = p + 1;
        const float *a = copy->arcs + 10 * p;
        if (a[0] == 1 && a[1] == 0) {
            // The point to the joint, then the joint to the next point.
            const float jx = a[2], jy = a[3];
            return arcKeeps(p, 0, X[p], Y[p], jx, jy) || arcKeeps(p, 1, jx, jy, X[q], Y[q]);
        }
        if (!wanted(X[p], Y[p], X[q], Y[q]))
            return false;
        float hx, hy;
        int st;
        linecut_forms(linecutform(X[p], Y[p], X[q], Y[q]), form, &hx, &hy, &st);
        return st == 0 && inKept(hx, hy) && inBox(X[p], Y[p], X[q], Y[q], hx, hy);
    }
};

// The cuts of a run, or with atMostOne only whether clipbox would keep any
// of them in the kept box (found 1 or 0, that walk stopping as soon as it
// knows). Out of line: inlined, it leaves the query's lambdas built on the
// stack for every query (10 million instructions more on DejaVuSans).
[[gnu::noinline]] void runCuts(int16_t *types, const float *x, const float *y, const float *f1, const float *f2,
                               const float *f3, const int *first, const int *last, const float *x1, const float *y1,
                               const float *x2, const float *y2, int *ids, float *xs, float *ys, const int *room,
                               int *found, int *status, const float *arcs, const double *arcBoxes,
                               const LineCutFrame *frame, const float keptBox[4], bool atMostOne)
{
    if (atMostOne) {
        *status = 0;
        *found = contourlinecuts_keeps(types, x, y, f1, f2, f3, *first, *last, x1, y1, x2, y2, arcs, arcBoxes, frame,
                                       keptBox, *room);
        return;
    }
    contourlinecuts_framed(types, x, y, f1, f2, f3, first, last, x1, y1, x2, y2, ids, xs, ys, room, found, status, arcs,
                           arcBoxes, frame);
}

} // namespace

int stemonebased_crossings(StemOneBased *copy, float px, float py, float qx, float qy, bool atMostOne)
{
    if (!copy->boxesMade)
        makeBoxes(copy);
    const QueryBox box = queryBox(px, py, qx, qy);
    float bx1 = box.bx1, bx2 = box.bx2, by1 = box.by1, by2 = box.by2;
    const float x0 = box.x0, x1 = box.x1, y0 = box.y0, y1 = box.y1;
    int total = 0;
    const int room = 20;
    // clipbox's box.
    const float kx0 = std::min(bx1, bx2), kx1 = std::max(bx1, bx2);
    const float ky0 = std::min(by1, by2), ky1 = std::max(by1, by2);
    const float keptBox[4] = {kx0, kx1, ky0, ky1};
    // Narrowed to at most 64 segments: those whose boxes meet the kept box,
    // bit i for candidate i, four boxes at a time (misses' own comparisons).
    const bool quadsMet = copy->narrowed && copy->candidateCount <= 64;
    uint64_t candidatesMet = 0;
    if (quadsMet) {
        const int used = copy->candidateCount;
        for (int g = 0; 4 * g < used; ++g) {
            const float *quad = copy->candidateBoxes + 16 * g;
            unsigned miss = 0;
#if defined(__SSE2__)
            const __m128 b0 = _mm_loadu_ps(quad), b1 = _mm_loadu_ps(quad + 4), b2 = _mm_loadu_ps(quad + 8),
                         b3 = _mm_loadu_ps(quad + 12);
            miss = unsigned(_mm_movemask_ps(
                _mm_or_ps(_mm_or_ps(_mm_cmpgt_ps(b0, _mm_set1_ps(kx1)), _mm_cmplt_ps(b2, _mm_set1_ps(kx0))),
                          _mm_or_ps(_mm_cmpgt_ps(b1, _mm_set1_ps(ky1)), _mm_cmplt_ps(b3, _mm_set1_ps(ky0))))));
#else
            for (int l = 0; l < 4; ++l)
                if (quad[l] > kx1 || quad[8 + l] < kx0 || quad[4 + l] > ky1 || quad[12 + l] < ky0)
                    miss |= 1u << l;
#endif
            candidatesMet |= uint64_t(~miss & 15u) << (4 * g);
        }
        // The last four's lanes past the candidates hold nothing.
        if (used < 64)
            candidatesMet &= (uint64_t(1) << used) - 1;
    }
    // With every contour that has candidates typed as made, only those with
    // a candidate meeting the kept box can keep a hit: they are found from
    // the bits, in the contours' order. With none the line has no crossing,
    // and its frame and cut parts are not needed.
    const bool byBits = quadsMet && copy->candidatesAsMade;
    if (byBits && !candidatesMet)
        return 0;
    LineCutFrame frame;
    linecutframe(&px, &py, &qx, &qy, &frame);
    int cFirst = 0, cLast = 0; // the contour being cut, 0-based
    // The run's first segment as the cuts type it must be the one its box and
    // biarc were made for (the contour's first is typed like its last); the
    // others always are.
    auto typedAsMade = [&](int from, int to) {
        const int p0 = from - 1;
        const int16_t cutType = copy->types[p0] == 12 ? copy->types[to - 1] : copy->types[p0];
        const int16_t boxType = p0 == cFirst ? copy->types[cLast] : copy->types[p0];
        return cutType == boxType;
    };
    const KeptTest keptTest{copy, px, py, qx, qy, kx0, kx1, ky0, ky1, &frame, circlecutline(px, py, qx, qy),
                            linecutform(px, py, qx, qy)};
    auto mayKeep = [&keptTest](int p) { return keptTest.mayKeep(p); };
    // The first segment of the contour being cut that may keep a hit, when
    // its segments were tried in turn up to it (-1: not tried).
    int keptAt = -1;
    auto cut = [&](int from, int to) { // 1-based points, from < to
        static_assert(std::is_same_v<int, int32_t>, "the hits' segments serve as clipbox's labels");
        // One hit kept answers the query: the contour's later runs add nothing.
        if (atMostOne && total > 0)
            return;
        // Nine in ten runs cut hold only the line's own ends, which the kept
        // box drops: their hits are looked at before any is stored or merged.
        // Every hit lies in its segment's box (for a biarc, in the box of the
        // arc it is on), and the hits left after merging are some of those
        // found: a run none of whose hits lies in the kept box adds nothing.
        if (typedAsMade(from, to)) {
            // The segments before keptAt that meet the kept box were tried
            // and keep none.
            if (keptAt >= 0 && to - 2 < keptAt)
                return;
            bool kept = keptAt >= from - 1 && keptAt <= to - 2;
            for (int p = from - 1; p < to - 1 && !kept; ++p) {
                const float *b = copy->segBox + 4 * p;
                kept = !(b[2] < kx0 || b[0] > kx1 || b[3] < ky0 || b[1] > ky1) && mayKeep(p);
            }
            if (!kept)
                return;
        } else if (!contourlinecuts_inbox(copy->types, copy->x, copy->y, copy->s[0], copy->s[1], copy->s[2], from, to,
                                          &px, &py, &qx, &qy, copy->arcs, copy->arcBoxes, &frame, keptBox)) {
            return;
        }
        int ids[20];
        float xs[20], ys[20];
        int found = 0, status = 0;
        runCuts(copy->types, copy->x, copy->y, copy->s[0], copy->s[1], copy->s[2], &from, &to, &px, &py, &qx, &qy, ids,
                xs, ys, &room, &found, &status, copy->arcs, copy->arcBoxes, &frame, keptBox, atMostOne);
        if (found <= 0)
            return;
        if (!atMostOne)
            clipbox(&bx1, &by1, &bx2, &by2, ids, xs, ys, &found);
        total += found;
    };
    // The candidates of contour c whose boxes meet the kept box, from bit 0.
    auto metOf = [&](int c) {
        const int s = copy->candidateStart[c], m = copy->candidateStart[c + 1] - s;
        uint64_t met = m > 0 ? candidatesMet >> s : 0;
        return m < 64 ? met & ((uint64_t(1) << m) - 1) : met;
    };
    uint64_t rest = candidatesMet;
    for (int next = 0;;) {
        int c = 0;
        uint64_t met = 0;
        if (byBits) {
            if (!rest)
                break;
            c = copy->candidateContour[std::countr_zero(rest)];
            const int s = copy->candidateStart[c], m = copy->candidateStart[c + 1] - s;
            const uint64_t mask = m < 64 ? ((uint64_t(1) << m) - 1) << s : ~uint64_t(0);
            met = (rest & mask) >> s;
            rest &= ~mask;
        } else {
            if (next >= copy->contours)
                break;
            c = next++;
            if (quadsMet && copy->typedAsMade[c]) {
                // Then no run of it keeps a hit (as below).
                met = metOf(c);
                if (!met)
                    continue;
            }
        }
        if (misses(copy->box + 4 * c, x0, y0, x1, y1))
            continue;
        const int first = copy->first[c] - 1, last = copy->last[c] - 1;
        if (last <= first)
            continue;
        cFirst = first;
        cLast = last;
        keptAt = -1;
        if (copy->typedAsMade[c]) {
            // Every run is typed as made: a contour none of whose segments
            // has a hit in the kept box adds nothing, whatever its runs.
            auto mayKeepAt = [&](int p) { return !misses(copy->segBox + 4 * p, kx0, ky0, kx1, ky1) && mayKeep(p); };
            bool kept = false;
            if (quadsMet) {
                const int s = copy->candidateStart[c];
                for (; met && !kept; met &= met - 1) {
                    keptAt = copy->candidates[s + std::countr_zero(met)];
                    kept = mayKeep(keptAt);
                }
            } else if (copy->narrowed) {
                const int *cand = copy->candidates + copy->candidateStart[c];
                const int m = copy->candidateStart[c + 1] - copy->candidateStart[c];
                for (int k = 0; k < m && !kept; ++k) {
                    keptAt = cand[k];
                    kept = mayKeepAt(keptAt);
                }
            } else {
                // The segments before the first block, the blocks of eight
                // that meet the kept box, the segments after the last.
                int p = first;
                for (; p < last && (p & 7) && !kept; ++p)
                    kept = mayKeepAt(keptAt = p);
                for (; p + 8 <= last && !kept; p += 8)
                    if (!misses(copy->blockBox + 4 * (p >> 3), kx0, ky0, kx1, ky1))
                        for (int e = p; e < p + 8 && !kept; ++e)
                            kept = mayKeepAt(keptAt = e);
                for (; p < last && !kept; ++p)
                    kept = mayKeepAt(keptAt = p);
            }
            if (!kept)
                continue;
        }
        auto near = [&](int p) { return !misses(copy->segBox + 4 * p, x0, y0, x1, y1); };
        // The run p .. e as contourlinecuts' range p + 1 .. e + 2; a run from the
        // contour's start types its first segment like the last.
        auto cutRun = [&](int p, int e) {
            const int16_t kept = copy->types[p];
            if (p == first)
                copy->types[p] = copy->types[last];
            cut(p + 1, e + 2);
            copy->types[p] = kept;
        };
        if (copy->narrowed) {
            // Only the gathered segments can be near: the same runs.
            const int *cand = copy->candidates + copy->candidateStart[c];
            const int m = copy->candidateStart[c + 1] - copy->candidateStart[c];
            if (m > 0 && cand[0] == first && cand[m - 1] == last - 1 && near(first) && near(last - 1)) {
                cut(first + 1, last + 1);
            } else {
                for (int k = 0; k < m;) {
                    const int p = cand[k];
                    if (!near(p)) {
                        ++k;
                        continue;
                    }
                    int e = p;
                    ++k;
                    while (k < m && cand[k] == e + 1 && near(e + 1)) {
                        ++e;
                        ++k;
                    }
                    cutRun(p, e);
                }
            }
            if (atMostOne && total > 0)
                return 1;
            continue;
        }
        if (near(first) && near(last - 1)) {
            // Hits of the first and last segment may merge across the start.
            int f = first + 1, l = last + 1;
            cut(f, l);
        } else {
            for (int p = first; p < last;) {
                if ((p & 7) == 0 && p + 8 <= last && misses(copy->blockBox + 4 * (p >> 3), x0, y0, x1, y1)) {
                    p += 8;
                    continue;
                }
                if (!near(p)) {
                    ++p;
                    continue;
                }
                int e = p;
                while (e + 1 < last && near(e + 1))
                    ++e;
                cutRun(p, e);
                p = e + 1;
            }
        }
        if (atMostOne && total > 0)
            return 1;
    }
    return total;
}

void stemonebased_narrow(StemOneBased *copy, const float *px, const float *py, const float *qx, const float *qy,
                         int count)
{
    copy->narrowed = false;
    if (!copy->candidates || !copy->candidateStart || count <= 0)
        return;
    if (!copy->boxesMade)
        makeBoxes(copy);
    // The union of the lines' boxes; a part that is no number leaves all.
    float x0 = HUGE_VALF, y0 = HUGE_VALF, x1 = -HUGE_VALF, y1 = -HUGE_VALF;
#if defined(__SSE2__)
    // queryBox four lines at a time, the same operations lane by lane (the
    // last four padded with the last line, which changes no union).
    {
        const __m128 tenth = _mm_set1_ps(0.1f), one = _mm_set1_ps(1.0f);
        __m128 ux0 = _mm_set1_ps(HUGE_VALF), uy0 = ux0, ux1 = _mm_set1_ps(-HUGE_VALF), uy1 = ux1;
        __m128 bad = _mm_setzero_ps();
        for (int k = 0; k < count; k += 4) {
            __m128 ax, ay, bx, by;
            if (k + 4 <= count) {
                ax = _mm_loadu_ps(px + k);
                ay = _mm_loadu_ps(py + k);
                bx = _mm_loadu_ps(qx + k);
                by = _mm_loadu_ps(qy + k);
            } else {
                int i[4];
                for (int l = 0; l < 4; ++l)
                    i[l] = std::min(k + l, count - 1);
                ax = _mm_setr_ps(px[i[0]], px[i[1]], px[i[2]], px[i[3]]);
                ay = _mm_setr_ps(py[i[0]], py[i[1]], py[i[2]], py[i[3]]);
                bx = _mm_setr_ps(qx[i[0]], qx[i[1]], qx[i[2]], qx[i[3]]);
                by = _mm_setr_ps(qy[i[0]], qy[i[1]], qy[i[2]], qy[i[3]]);
            }
            // (p < q ? p : q) + 0.1 and (p < q ? q : p) - 0.1.
            const __m128 bx1 = _mm_add_ps(_mm_min_ps(ax, bx), tenth), bx2 = _mm_sub_ps(_mm_max_ps(bx, ax), tenth);
            const __m128 by1 = _mm_add_ps(_mm_min_ps(ay, by), tenth), by2 = _mm_sub_ps(_mm_max_ps(by, ay), tenth);
            const __m128 qx0 = _mm_sub_ps(minOf4(bx1, bx2), one), qx1 = _mm_add_ps(maxOf4(bx1, bx2), one);
            const __m128 qy0 = _mm_sub_ps(minOf4(by1, by2), one), qy1 = _mm_add_ps(maxOf4(by1, by2), one);
            bad = _mm_or_ps(bad, _mm_or_ps(_mm_or_ps(_mm_cmpunord_ps(qx0, qx0), _mm_cmpunord_ps(qx1, qx1)),
                                           _mm_or_ps(_mm_cmpunord_ps(qy0, qy0), _mm_cmpunord_ps(qy1, qy1))));
            ux0 = _mm_min_ps(ux0, qx0);
            uy0 = _mm_min_ps(uy0, qy0);
            ux1 = _mm_max_ps(ux1, qx1);
            uy1 = _mm_max_ps(uy1, qy1);
        }
        if (_mm_movemask_ps(bad))
            return;
        // No lane is no number now: the union is the plain least and most
        // (a zero's sign aside, which no comparison sees).
        float l[4][4];
        _mm_storeu_ps(l[0], ux0);
        _mm_storeu_ps(l[1], uy0);
        _mm_storeu_ps(l[2], ux1);
        _mm_storeu_ps(l[3], uy1);
        for (int k = 0; k < 4; ++k) {
            x0 = minOf(x0, l[0][k]);
            y0 = minOf(y0, l[1][k]);
            x1 = maxOf(x1, l[2][k]);
            y1 = maxOf(y1, l[3][k]);
        }
    }
#else
    for (int k = 0; k < count; ++k) {
        const QueryBox q = queryBox(px[k], py[k], qx[k], qy[k]);
        if (std::isnan(q.x0) || std::isnan(q.x1) || std::isnan(q.y0) || std::isnan(q.y1))
            return;
        x0 = minOf(x0, q.x0);
        y0 = minOf(y0, q.y0);
        x1 = maxOf(x1, q.x1);
        y1 = maxOf(y1, q.y1);
    }
#endif
    int used = 0;
    bool asMade = true;
    for (int c = 0; c < copy->contours; ++c) {
        copy->candidateStart[c] = used;
        const int had = used;
        // A contour or a block that misses the union misses every line.
        if (misses(copy->box + 4 * c, x0, y0, x1, y1))
            continue;
        const int first = copy->first[c] - 1, last = copy->last[c] - 1;
        auto gather = [&](int p) {
            const float *b = copy->segBox + 4 * p;
            if (misses(b, x0, y0, x1, y1))
                return;
            float *quad = copy->candidateBoxes + 16 * (used >> 2) + (used & 3);
            for (int f = 0; f < 4; ++f)
                quad[4 * f] = b[f];
            copy->candidateContour[used] = c;
            copy->candidates[used++] = p;
        };
        // The segments before the first block, the blocks of eight that meet
        // the union, the segments after the last.
        int p = first;
        for (; p < last && (p & 7); ++p)
            gather(p);
        for (; p + 8 <= last; p += 8)
            if (!misses(copy->blockBox + 4 * (p >> 3), x0, y0, x1, y1))
                for (int e = p; e < p + 8; ++e)
                    gather(e);
        for (; p < last; ++p)
            gather(p);
        if (used > had && !copy->typedAsMade[c])
            asMade = false;
    }
    copy->candidateStart[copy->contours] = used;
    copy->candidateCount = used;
    copy->candidatesAsMade = asMade;
    // The last four's lanes past the candidates are tested and dropped.
    for (int i = used; i & 3; ++i)
        for (int f = 0; f < 4; ++f)
            copy->candidateBoxes[16 * (i >> 2) + 4 * f + (i & 3)] = 0;
    copy->narrowed = true;
}

void stemonebased_widen(StemOneBased *copy)
{
    copy->narrowed = false;
}
