#pragma once
// The biarc rule shared by both fittings: every span of a run of curve points becomes two
// circular arcs meeting at a junction with the chord's direction, or a line where no arc pair
// fits (an inflection, a tangent almost along the chord, a radius out of range).
#include "tgfrecords.h"

void TGF_Chord(double ax, double ay, double bx, double by, double *L, double *ux, double *uy);

// What one span gives: a line to its end point, or two arcs (junction, radius r1; end, r2).
struct TGF_Biarc_Sink {
    void (*line)(void *context, int32_t k, double x, double y);
    void (*arcs)(void *context, int32_t k, double jx, double jy, double r1, double x, double y, double r2);
    void *context;
};

// Spans of points a..b (numbered 1..N, b >= a + 2) with the tangents tx, ty at the points (not
// written); k passed to the sink is the number of the span's end point.
void TGF_Biarc_Walk(const TGF_Point *points, int32_t a, int32_t b, const double *tx, const double *ty,
                    const TGF_Biarc_Sink &sink);
