#pragma once
// Point geometry: unit directions, the clean-arc test and biarc of two end
// tangents, turn angles, signed distances, and facts of a cubic segment.
// Kernel style: every argument by address, points numbered from 1 (a cubic
// segment at s is points s .. s + 3), angles in radians; each returns 0.
#include <cstdint>
#include <cstring>
#include <vector>

// Distance and unit direction from point 1 to point 2; under 0.1 apart:
// length 0, direction (1, 0).
int dirlen(const float *x1, const float *y1, const float *x2, const float *y2, float *len,
           float *ux, float *uy);

// Clean-arc test of end tangents b and c against the unit chord a: flag +1
// (counterclockwise) or -1 for a clean arc, 0 when it is not one.
int dirtest(const float *ax, const float *ay, const float *bx, const float *by, const float *cx,
            const float *cy, float *c1, float *c2, float *d1, float *d2, int *flag);

// Biarc from point 1 (tangent t1) to point 2 (tangent t2) whose junction
// tangent is parallel to the chord; signed radii, centres and junction;
// fail 1 when there is none.
int tangentcross(const float *x1, const float *y1, const float *t1x, const float *t1y,
                 const float *x2, const float *y2, const float *t2x, const float *t2y, float *xh,
                 float *yh, float *r1, float *xm1, float *ym1, float *r2, float *xm2, float *ym2,
                 int *fail);

// Unsigned angle between the direction arriving at point k and the one
// leaving point m (0 straight on, pi reversal or undefined).
int pointangle(const int16_t *types, const float *x, const float *y, const int *k, const int *m,
               float *angle);

// pointangle(k, m) when every point it may read lies in 1..npoints: 0, else
// 1 with the angle untouched.
int pointanglein(const int16_t *types, const float *x, const float *y, const int *k,
                 const int *m, const int *npoints, float *angle);

// Signed distance of P from the line A -> B (positive to its left) and the
// line's unit direction.
int sidedist(const float *px, const float *py, const float *ax, const float *ay, const float *bx,
             const float *by, float *d, float *ux, float *uy);

// Inflection parameter of the cubic at s; found 1 only for 0.1 <= t <= 0.9.
int bezcoeffs(const float *x, const float *y, const int *s, int *found, float *t);

// Total signed turning of the tangent along the cubic at s, summed over 100
// steps.
int bezstartangle(const float *x, const float *y, const int *s, float *total);

// Tangent angle of the cubic at s at parameter t.
int beztangent(const float *x, const float *y, const int *s, const float *t, float *angle);

// The tangent vector whose atan2 beztangent gives: the derivative at t,
// at an end the leg (the next one when the leg is 0).
int beztangentdir(const float *x, const float *y, const int *s, const float *t, float *dx,
                  float *dy);

// Keeps, in order and in place, the points (with their labels) inside the
// box of the two corners, bounds included; n becomes their number.
int clipbox(const float *x1, const float *y1, const float *x2, const float *y2, int32_t *labels,
            float *xs, float *ys, int *n);

// d = a - b brought into -pi..pi.
int anglediff(const float *a, const float *b, float *d);

// Answers about bezstartangle's sum for the cubic at s without its hundred
// atan2 steps: sure 1 when the sum's size is certainly at least (atleast)
// or at most (atmost) the limit, 0 when only the sum itself can tell.
int bezturnatleast(const float *x, const float *y, const int *s, const float *limit, int *sure);
int bezturnatmost(const float *x, const float *y, const int *s, const float *limit, int *sure);

// bezstartangle's sum for the cubic at s, to within 1e-3, without its steps:
// sure 1 with it in turn where the cubic's legs lie within two radians of
// each other and are long enough to trust, else 0.
int bezturnquick(const float *x, const float *y, const int *s, double *turn, int *sure);

// A float result kept for each of the last cubics asked, under the bits of its
// four points (x and y from index i, zero-based): the kernels ask the same
// cubics again and again. The entry of a table of 4096 per thread and per use
// (Tag), with used set once its value holds for key.
template <class Tag>
struct CubicKept {
    uint32_t key[8];
    float value;
    bool used;

    static CubicKept &at(const float *x, const float *y, int i, bool *hit)
    {
        uint32_t k[8];
        std::memcpy(k, x + i, 4 * sizeof(float));
        std::memcpy(k + 4, y + i, 4 * sizeof(float));
        uint64_t h = 1469598103934665603ULL;
        for (const uint32_t w : k)
            h = (h ^ w) * 1099511628211ULL;
        thread_local std::vector<CubicKept> table;
        if (table.empty())
            table.resize(4096);
        CubicKept &e = table[size_t(h >> 32) % table.size()];
        *hit = e.used && std::memcmp(e.key, k, sizeof k) == 0;
        if (!*hit) {
            std::memcpy(e.key, k, sizeof k);
            e.used = false;
        }
        return e;
    }
};
