/*
 * Evaluates a segment at parameter t, by adding t times a line's vector or by turning an arc's
 * start about its centre, and measures sweeps in degrees.
 */
#include "tgfsegmentpoints.h"

#include "tgfprimitives.h"

#include <cmath>
#include <cstdio>

void TGF_Segment_Point(const TGF_Segment *s, double t, double *x, double *y)
{
    if (!s)
        return;
    if (s->type == 0) {
        *x = s->sx + t * s->ax;
        *y = s->sy + t * s->ay;
    } else if (s->type == 1) {
        // A negative radius turns the other way: start (1, 0) about (0, 0) with sweep 90 ends at
        // (0, 1) for radius 1 and at (0, -1) for radius -1.
        const double phi = t * s->sweep * TGF_PI / 180.0, sigma = s->radius < 0 ? -1.0 : 1.0;
        const double ux = s->sx - s->ax, uy = s->sy - s->ay, c = std::cos(phi), sn = std::sin(phi);
        *x = s->ax + c * ux - sigma * sn * uy;
        *y = s->ay + sigma * sn * ux + c * uy;
    }
}

void TGF_Segment_Tangent(const TGF_Segment *s, double t, double *dx, double *dy)
{
    if (!s)
        return;
    if (s->type == 0) {
        *dx = s->ax;
        *dy = s->ay;
    } else if (s->type == 1) {
        double px = 0, py = 0;
        TGF_Segment_Point(s, t, &px, &py);
        if (s->radius == 0) {
            *dx = 0;
            *dy = 0;
        } else {
            *dx = (s->ay - py) / s->radius;
            *dy = (px - s->ax) / s->radius;
        }
    } else
        std::printf("LCx^.L_C : CIRCLE\n");
}

double TGF_Sweep_Angle(double ux, double uy, double vx, double vy, double s)
{
    double a = ux == 0 && uy == 0 ? 0 : std::atan2(uy, ux) * 180.0 / TGF_PI;
    if (a < 0)
        a += 360;
    double b = vx == 0 && vy == 0 ? 0 : std::atan2(vy, vx) * 180.0 / TGF_PI;
    if (b < 0)
        b += 360;
    // Equal directions give 0, not 360. From 270 to 0 degrees the sweep is 90 for positive s and
    // 270 for negative s.
    double d = s < 0 ? a - b : b - a;
    if (d < 0)
        d += 360;
    return d;
}
