#pragma once
// The T-Disconnector kernel: a ZR outline is cut along the straight line
// between two on-curve points A and B, and each side is closed by an
// extension that continues its own outline across the cut by the overlap,
// shortened until it runs into no other contour. A and B on one contour
// make two contours; on two contours, one that crosses over at A and B.
// Points are numbered from 1 here; arrays are passed by their first
// element. Statuses: 0 done, -1 A and B are one point, -2 neighbours on one
// contour, -3 the output or the scratch is full. Not reentrant.
#include <cstdint>

inline constexpr int kTdiscMode = 0x1148;
inline constexpr int kTdiscHits = 100;

// The outline, its curve data and per-contour facts, and the result.
struct TdiscWork {
    int16_t *types; // source; room behind its n points for the scratch
    float *x, *y;
    float *f[6];    // curve data per point (tangent x, y, corner tangents, chords)
    int capacity;   // points the source, curve and output arrays hold
    int n;          // source points
    int ncontours;
    const int *ends; // last point of each contour
    float (*box)[4]; // per contour: x min, x max, y min, y max
    const int *active;
    int16_t *otypes; // output
    float *ox, *oy;
    int on;
    int sstart, slen; // scratch from point n + 1 on
};

// One point with its neighbours and directions in a walking direction.
struct TdiscPoint {
    int index, type, before, after;
    float x, y;
    float inx, iny, outx, outy; // arriving and leaving unit directions
    bool curveBefore, curveAfter;
    float dot, cross;           // of its tangent with u
};

struct TdiscCall {
    TdiscWork *w;
    int mode;
    int overlap;
    int equalSenses, nested;
    int a, ca, af, al; // A: index, contour (from 1), contour range
    int b, cb, bf, bl;
    TdiscPoint ga, gb;
    float ux, uy, dist;
    int curves; // the curve kernel closes the sides (discosub_curves)
};

// Fills the rest of the call (senses, nesting, ranges) from A and B and
// runs the kernel; on a negative status the output is the whole source.
int discosub_(TdiscCall *call, int *status);

int discosub_lines(TdiscCall *call);
// The curve kernel: the same cut, each side closed by a cubic that leaves
// A along its arriving tangent and meets B along its leaving one, reaching
// the overlap across the cut, sampled into curve points with a smooth
// point at its middle where it turns round; its depth is limited by the
// nearest outline crossing of a ray from each cut end along that tangent,
// of which it may take the share mode / 1000 (mode 1..999; a half
// otherwise).
int discosub_curves(TdiscCall *call);
int tdisc_extension(TdiscCall *call);
int tdisc_curveextension(TdiscCall *call);
// The distance along (dx, dy) from (x, y) to the nearest crossing with an
// edge of an active contour, 0.1 unit and nearer left out; -1 for none.
float tdisc_raycast(const TdiscWork *w, float x, float y, float dx, float dy);
int tdisc_pointgeom(const TdiscWork *w, int index, int first, int last, int dir, TdiscPoint *p);
int tdisc_localframe(TdiscPoint *p, float tx, float ty, float ux, float uy);
int tdisc_straightext(TdiscWork *w, const TdiscPoint *a, const TdiscPoint *b, float ux, float uy,
                      float h);
int tdisc_curvedext(TdiscWork *w, const TdiscPoint *a, const TdiscPoint *b, float ux, float uy,
                    float h);
// Crossings of the scratch with contour k (0 when the boxes are apart, 100
// when the hit list overflows).
int tdisc_crosstest(TdiscCall *call, int k, const float *sbox);
// Every crossing of the segments of range f1..l1 with those of f2..l2;
// count -1 when more than capacity.
int tdisc_segcross(const int16_t *types, const float *x, const float *y, float *const *f,
                   int f1, int l1, int f2, int l2, float *hx, float *hy, int *hseg, int capacity,
                   int *count);
int tdisc_scratchfit(TdiscWork *w, int index);
int tangentmeet(const float *ax, const float *ay, const float *adx, const float *ady,
                const float *bx, const float *by, const float *bdx, const float *bdy, float *px,
                float *py, int *status);
int tdisc_quadpoint(const float *ax, const float *ay, const float *bx, const float *by,
                    const float *cx, const float *cy, float *px, float *py, const float *t);
int tdisc_outadd(TdiscWork *w, int type, float x, float y);
int discosub_range(TdiscWork *w, int from, int to);
int tdisc_walk(TdiscWork *w, int first, int last, int from, int to, int dir);
int tdisc_scratchadd(TdiscWork *w, int type, float x, float y);
int tdisc_scratchcopy(TdiscWork *w, int index, int type);
int pointsbox(int n, const float *x, const float *y, float *xmin, float *xmax, float *ymin,
              float *ymax);
inline float dot2(float x1, float y1, float x2, float y2) { return x1 * x2 + y1 * y2; }
inline float cross2(float x1, float y1, float x2, float y2) { return x1 * y2 - y1 * x2; }
