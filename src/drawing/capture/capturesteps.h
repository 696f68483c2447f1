#pragma once
// The steps of the path capture that both readings of a painted path share (the BE one, where a
// curveto keeps its control points, and the ZR one, where curves become points on the outline):
// the geometry of arcs, the end points of segments, the pruning of segments that draw nothing,
// and the point list a contour is built in.
#include "pspath.h"
#include "tgfrecords.h"

#include <cmath>
#include <vector>

namespace ps_capture {

constexpr double kRad = PS_PI / 180;

// |a - b| < (|b| + 1) * 0.00001, b the earlier value.
bool coincide(double a, double b);

struct Arc {
    double cx, cy, m00, m01, m10, m11;
    bool ccw;
    void at(double deg, double &x, double &y) const
    {
        const double f = deg * kRad;
        x = cx + m00 * std::cos(f) + m01 * std::sin(f);
        y = cy + m10 * std::cos(f) + m11 * std::sin(f);
    }
    // Along the sweep: negated for a clockwise arc.
    void tangent(double deg, double &x, double &y) const
    {
        const double f = deg * kRad;
        x = -m00 * std::sin(f) + m01 * std::cos(f);
        y = -m10 * std::sin(f) + m11 * std::cos(f);
        if (!ccw) {
            x = -x;
            y = -y;
        }
    }
};
Arc arcOf(const PS_Segment *s);
// An arc's sweep from a0 (both ends finite) in its own sense, at most one turn, cut into steps
// + 1 equal parts of at most 30 degrees.
struct Sweep {
    double end;
    int steps;
    double step;
};
Sweep sweepOf(const Arc &arc, double a0, double a1);

void endPoint(const PS_Segment *s, const PS_Segment *first, double &x, double &y);
// Unlinks and frees every line or curve that ends where the segment before it ended.
void prune(PS_Environment *env, PS_Segment *first);
// C'(0) of a curveto, taken at t = 0.00001 when it is zero.
void curveStart(const PS_Segment *s, double &x, double &y);

// The points of the contour being converted: built here and handed to the contour once, not
// grown by one allocation a point.
using Pts = std::vector<TGF_Point>;
// Corner or tangent: a point on the outline reached by a line.
bool onCurve(int32_t t);
// Removes point n - 1 (n counts from 1); on a closed contour the ends stay equal.
void removePoint(Pts &c, int32_t n, bool closed);
Pts load(const TGF_Contour *c);
void store(TGF_Signet *signet, TGF_Contour *c, const Pts &pts);

// The angle between two directions in degrees, 0 to 180, with the message flag of the reading
// that asks: each reading prints its line for a huge vector once.
double angle(double x1, double y1, double x2, double y2, bool &printed);
// At most 10 degrees apart.
bool nearlySame(double x1, double y1, double x2, double y2, bool &printed);

// The directions a reading follows through one subpath.
struct Directions {
    double dx0 = 0, dy0 = 0; // the direction leaving the start point
    double dx = 0, dy = 0;   // the direction at the last point
};
// Two lines meeting at 2 degrees or less become one: the middle point moves to the far end.
void addPoint(Pts &c, int32_t type, double x, double y, bool &printed);
void addLine(Pts &c, const PS_Segment *s, Directions &d, bool &printed);
void addClose(Pts &c, const Directions &d, bool &printed);
// The two steps above on a stored contour, for the readings' point calls.
void addPointTo(TGF_Signet *signet, TGF_Contour *c, int32_t type, double x, double y, bool &printed);
void removePointFrom(TGF_Signet *signet, TGF_Contour *c, int32_t n);

// What a reading makes its own way: curves and arcs, and its state at the start of a subpath.
// Moves, lines and closing, and the contour around the points, are the same in both.
struct Reading {
    Directions *directions;
    bool *printed;
    void (*start)();
    void (*curveto)(Pts &c, const PS_Segment *s);
    // Called only once the contour has its start point.
    void (*arc)(Pts &c, const PS_Segment *s);
};
// One subpath as a point contour (null for fewer than two points), not linked into a tree. The
// Signet gives the heap. Lines and curves that end where they start are taken out of the path
// first.
void convertSubpath(PS_Environment *env, PS_Segment *first, TGF_Signet *signet, TGF_Contour **out,
                    const Reading &reading);

// Every point of a point contour is a number.
bool finitePoints(const TGF_Contour *c);
// Ends the run with a status of the capture's own; the first status set stays.
void endRun(PS_Environment *env, int32_t status);
// The contours of one level, their children not counted.
int64_t levelCount(const TGF_Contour *level);
// The Signet's box, side bearings and width attributes from its extent EE.
void boxesFromExtent(TGF_Signet *signet);
// The same after the extent is measured anew over the Signet's whole tree.
void boxesFromTree(TGF_Signet *signet);

} // namespace ps_capture
