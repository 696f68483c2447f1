#include "rwbzrtoconic.h"

#include "rwbcontours.h"
#include "rwbkernels.h"
#include "rwbsplinetangents.h"
#include "rwbzrprepare.h"

#include "biarcsampling.h"

#include <cstdio>

namespace {

constexpr int kCurve = 14;

// The dense samples of one piece, and what the conic covering writes
// before it is appended (at most three points for each sample step), for
// each thread (the conversions run on worker threads).
thread_local float gSx[kZrPieceSamples], gSy[kZrPieceSamples], gSc[kZrPieceSamples],
    gSs[kZrPieceSamples], gSlen[kZrPieceSamples];
constexpr int kCoverCapacity = 3 * kZrPieceSamples + 2;
thread_local int16_t gCoverTypes[kCoverCapacity];
thread_local float gCoverX[kCoverCapacity], gCoverY[kCoverCapacity];

// Appends one point; the scale applies to coordinates only.
bool put(int16_t *otypes, float *ox, float *oy, const int *capacity, int *count, int *status,
         int type, float px, float py)
{
    const float one = 1;
    appendpoint(capacity, &one, &type, &px, &py, count, otypes, ox, oy, status);
    return *status == 0;
}

// Sign of the segment j .. j + 1 by the rule's test.
int segmentSign(int rule, int j, const int16_t *types, const float *tx, const float *ty,
                const float *work, const float *ex, const float *ey, const float *h)
{
    int sense = 0;
    if (rule == 0) {
        float height = 0;
        biarcheight(&j, types, nullptr, nullptr, tx, ty, work, ex, ey, h, &height, &sense);
    } else {
        biarcsense(j, types, nullptr, nullptr, tx, ty, work, ex, ey, h, &sense);
    }
    return sense;
}

} // namespace

int tangentsnap(float *c, float *s)
{
    if (*c > 0.999f || *c < -0.999f) {
        *c = *c > 0 ? 1.0f : -1.0f;
        *s = 0;
    } else if (*s > 0.999f || *s < -0.999f) {
        *s = *s > 0 ? 1.0f : -1.0f;
        *c = 0;
    }
    return 0;
}

int zrpieceend(const int *rule, const int *o, const int *re, const int16_t *types, float *tx,
               float *ty, const float *work, const float *ex, const float *ey, const float *h,
               int *u, int *turned)
{
    // Chord j runs from point j to j + 1 and is stored at index j - 1.
    auto turnsBack = [&](int j) {
        return ex[j - 2] * ex[j - 1] < 0 || ey[j - 2] * ey[j - 1] < 0;
    };
    auto chordTangent = [&](int j) {
        tx[j - 1] = ex[j - 1];
        ty[j - 1] = ey[j - 1];
    };
    *turned = 0;
    int prev = segmentSign(*rule, *o, types, tx, ty, work, ex, ey, h);
    int piece = prev;
    if (*rule == 1 && prev == 0)
        chordTangent(*o);
    for (int j = *o + 1; j < *re; ++j) {
        if (turnsBack(j)) {
            *u = j;
            *turned = 1;
            return 0;
        }
        const int s = segmentSign(*rule, j, types, tx, ty, work, ex, ey, h);
        bool cut;
        if (*rule == 0) {
            cut = s != piece || s == 0;
        } else {
            if (s == 0)
                chordTangent(j);
            cut = (s != 0 && piece != 0 && s != piece && j != *re - 1) || (s == 0 && prev == 0);
            if (piece == 0)
                piece = s;
        }
        if (cut) {
            *u = j;
            return 0;
        }
        prev = s;
    }
    *u = *re;
    return 0;
}

namespace {

// One piece o..u of a run: sampled along its biarcs and covered by conic
// arcs, or its end point alone where it is straight.
bool conicPiece(int o, int u, bool startMark, bool endMark, const float *scale,
                const int16_t *types, const float *x, const float *y, int16_t *otypes, float *ox,
                float *oy, const int *capacity, int *count, const float *work, const float *tx,
                const float *ty, const float *h, const float *ex, const float *ey,
                const float *eps, int *status)
{
    const float S = *scale;
    auto end = [&] { return put(otypes, ox, oy, capacity, count, status, 15, S * x[u - 1], S * y[u - 1]); };
    if (u - o == 1 && segmentSign(0, o, types, tx, ty, work, ex, ey, h) == 0)
        return end();
    const int n = 5 * (u - o) + 1;
    if (n > kZrPieceSamples) {
        *status = RWB_KERNEL_FULL;
        return false;
    }
    biarcsample(x, y, tx, ty, ex, ey, h, &o, &u, gSx, gSy, gSc, gSs, gSlen);
    if (startMark)
        tangentsnap(&gSc[0], &gSs[0]);
    if (endMark)
        tangentsnap(&gSc[n - 1], &gSs[n - 1]);
    if (gSc[0] == gSc[n - 1] && gSs[0] == gSs[n - 1])
        return end();
    int written = 1;
    // The covering writes from its second entry without knowing the
    // output's capacity: it fills a scratch area that is appended after.
    if (conicsegments(&n, scale, gSx, gSy, gSc, gSs, &written, gCoverTypes, gCoverX, gCoverY, eps)
        || written < 2)
        return end();
    for (int k = 1; k < written; ++k) {
        if (!put(otypes, ox, oy, capacity, count, status, gCoverTypes[k], gCoverX[k], gCoverY[k]))
            return false;
    }
    return true;
}

} // namespace

int zrtoconic_contour(const int *, const int *F, const int *L, const float *scale,
                      const int16_t *types, const float *x, const float *y, int16_t *otypes,
                      float *ox, float *oy, const int *capacity, int *count, float *o, float *tx,
                      float *ty, float *h, float *ex, float *ey, const float *eps, int *status)
{
    *status = 0;
    const float S = *scale;
    const int rule = 0;
    for (int i = *F; i <= *L; ++i) {
        if (types[i - 1] != kCurve || i == *F || i == *L) {
            // A lone curve point that ends the contour is taken as a corner.
            const int type = i == *F && types[i - 1] == 12 ? 12 : 15;
            if (!put(otypes, ox, oy, capacity, count, status, type, S * x[i - 1], S * y[i - 1]))
                return 0;
            continue;
        }
        int rs = i - 1, re = i;
        while (re < *L && types[re - 1] == kCurve)
            ++re;
        const int st = splinetangents(&rs, &re, F, L, types, x, y, tx, ty, o, ex, ey, h);
        if (st) {
            *status = st;
            return 0;
        }
        const bool whole = rs == *F && re == *L;
        bool startMark = whole;
        for (int a = rs; a < re;) {
            int u = re, turned = 0;
            zrpieceend(&rule, &a, &re, types, tx, ty, o, ex, ey, h, &u, &turned);
            const bool endMark = turned || (whole && a == rs && u == re);
            if (!conicPiece(a, u, startMark, endMark, scale, types, x, y, otypes, ox, oy, capacity,
                            count, o, tx, ty, h, ex, ey, eps, status))
                return 0;
            startMark = endMark;
            a = u;
        }
        i = re;
    }
    return 0;
}

int zrtoconic(const float *header, int16_t *table, const float *scale, int16_t *types, float *x,
              float *y, int16_t *otypes, float *ox, float *oy, const int *capacity, int *count,
              float *o, float *tx, float *ty, float *h, float *ex, float *ey, const float *eps,
              const int *, int *status)
{
    *count = 0;
    *status = 0;
    const int n = int(header[RWB_H_POINT_COUNT]);
    if (n <= 1) {
        rwbSplitWords(2, table);
        return 0;
    }
    // Restarting keeps every contour's points in place, so the table keeps
    // its length, and the later contours their spans, until it is rebuilt
    // once at the end.
    const int words = rwbJoinWords(table);
    bool restarted = false;
    for (int c = 1;; ++c) {
        int sense, nesting, first, last, found;
        zr4poi(table, &c, &sense, &nesting, &first, &last, &found);
        if (found || last > n)
            break;
        if (last < first)
            continue;
        restartcontour(&first, &last, types, x, y);
        restarted = true;
        zrtoconic_contour(nullptr, &first, &last, scale, types, x, y, otypes, ox, oy, capacity,
                          count, o, tx, ty, h, ex, ey, eps, status);
        if (*status)
            return 0;
    }
    if (restarted)
        contourtable(types, &n, table, &words, status);
    return 0;
}

int conictocubic(const int16_t *, float *x, float *y, int i)
{
    const float k = float(double(x[i + 1]) * 1.3333333333);
    const float cx = x[i], cy = y[i];
    x[i] = x[i - 1] + k * (cx - x[i - 1]);
    y[i] = y[i - 1] + k * (cy - y[i - 1]);
    x[i + 1] = x[i + 2] + k * (cx - x[i + 2]);
    y[i + 1] = y[i + 2] + k * (cy - y[i + 2]);
    return 0;
}

int rwb_cntobe(RwbCharacter *rec)
{
    if (!rec)
        return RWB_NO_RECORD;
    const int n = rec->types ? rec->pointCount : 0;
    for (int i = 0; i < n;) {
        const int type = rec->types[i];
        // A control point needs the on-curve point before it and its slot
        // and end point after it.
        if (type == 13 && i >= 1 && i + 2 < n) {
            conictocubic(rec->types, rec->x, rec->y, i);
            rec->types[i] = 14;
            i += 2;
            continue;
        }
        if (type == 15)
            rec->types[i] = 13;
        else if (type != 12)
            std::printf("[ERROR] rwb_cntobe() : unexpected point type %d at index %ld.", type, long(i));
        ++i;
    }
    rwb_set_format(rec, RWB_FORMAT_BE);
    return rec->status;
}
