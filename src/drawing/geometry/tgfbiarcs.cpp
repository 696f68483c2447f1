/*
 * Turns a run of curve points with tangents into lines and arc pairs, one sink call per span, in
 * order. The walk looks one span ahead: the tangent shared by the current and the next span is
 * settled before the current one is emitted. A span keeps its chord together with the result of
 * its last test, so whenever a tangent turns, the spans it touches are tested again before radii
 * are taken from them.
 */
#include "tgfbiarcs.h"

#include "tgfprimitives.h"

#include <cmath>
#include <vector>

void TGF_Chord(double ax, double ay, double bx, double by, double *L, double *ux, double *uy)
{
    const double dx = bx - ax, dy = by - ay;
    *L = std::sqrt(dx * dx + dy * dy);
    // A chord too short or not finite gets the direction (1, 0) instead of a division by its
    // length; L keeps the measured value.
    if (*L > 0.0001 && std::isfinite(*L)) {
        *ux = dx / *L;
        *uy = dy / *L;
    } else {
        *ux = 1;
        *uy = 0;
    }
}

namespace {

struct Span {
    double L, ux, uy;
    double s0, s1, c0, c1;
    int32_t sense;
};

void test(Span &s, double ax, double ay, double bx, double by)
{
    TGF_Arc_Sense(s.ux, s.uy, ax, ay, bx, by, &s.s0, &s.s1, &s.c0, &s.c1, &s.sense);
}

} // namespace

void TGF_Biarc_Walk(const TGF_Point *points, int32_t a, int32_t b, const double *tx, const double *ty,
                    const TGF_Biarc_Sink &sink)
{
    if (!points || !tx || !ty || a < 1 || b - a < 2)
        return;
    const int32_t n = b - a; // spans
    // The run's own copy of its tangents: the joint rule turns them, the caller's stay.
    std::vector<double> X(tx + a, tx + b + 1), Y(ty + a, ty + b + 1);
    auto P = [&](int32_t i) { return points[a + i - 1]; };
    auto chord = [&](int32_t k, Span &s) {
        TGF_Chord(P(k).x, P(k).y, P(k + 1).x, P(k + 1).y, &s.L, &s.ux, &s.uy);
    };
    Span cur{}, next{};
    chord(0, cur);
    test(cur, X[0], Y[0], X[1], Y[1]);
    for (int32_t k = 0; k < n; ++k) {
        if (k < n - 1) {
            const size_t e = size_t(k + 1);
            chord(k + 1, next);
            test(next, X[e], Y[e], X[e + 1], Y[e + 1]);
            if (cur.sense * next.sense < 0 || cur.sense == 0) {
                // Emitted as it stands.
            } else if (next.sense == 0) {
                // A straight next span sets its own direction at both its ends, so the span after
                // it is later tested with the turned tangent too.
                X[e] = X[e + 1] = next.ux;
                Y[e] = Y[e + 1] = next.uy;
                test(cur, X[e - 1], Y[e - 1], X[e], Y[e]);
            } else if (TGF_Adjust_Tangent(cur.sense, cur.s0, cur.s1, next.s0, next.s1, &X[e], &Y[e])) {
                test(next, X[e], Y[e], X[e + 1], Y[e + 1]);
                test(cur, X[e - 1], Y[e - 1], X[e], Y[e]);
            }
        }
        const TGF_Point q = P(k + 1);
        bool arcs = false;
        if (cur.sense != 0 && 1 - cur.c0 != 0) {
            // With L = 12, s0 = s1 = 0.6 and c0 = c1 = 0.8, Q is 1, r2 is 12 / 1.2 = 10 and r1 is
            // 10.
            const double Q = (1 - cur.c1) / (1 - cur.c0), r2 = cur.L / (cur.s0 * Q + cur.s1), r1 = Q * r2;
            // Written so that a NaN radius gives a line.
            if (r1 >= 0.00001 && r1 <= 500000 && r2 >= 0.00001 && r2 <= 500000) {
                // The radii take the turn's sign first: the junction lies on the side they say.
                const double s1 = cur.sense * r1, s2 = cur.sense * r2, t0x = X[size_t(k)], t0y = Y[size_t(k)];
                // From (0, 0) with chord direction (1, 0), tangent (0.8, 0.6) and s1 = -10, the
                // junction is (6, 2).
                const double jx = P(k).x + s1 * (cur.uy - t0y), jy = P(k).y + s1 * (t0x - cur.ux);
                sink.arcs(sink.context, a + k + 1, jx, jy, s1, q.x, q.y, s2);
                arcs = true;
            }
        }
        if (!arcs)
            sink.line(sink.context, a + k + 1, q.x, q.y);
        cur = next;
    }
}
