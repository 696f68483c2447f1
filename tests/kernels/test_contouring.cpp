/*
 * Runs the contouring pass on a square with each of three corner settings and then on a circle of
 * radius 1000, and prints status, point count and points for reading by eye.
 */
#include "cnfixtures.h"

#include <gtest/gtest.h>

TEST(CnScratch, Square)
{
    ZrOutline sq;
    sq.polygon({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}});
    for (int corner : {1, 0, 2}) {
        CnRun r = cnPass(sq, 300, 300, corner);
        printf("corner %d status %d n %d\n", corner, r.status, r.out.count());
        for (int i = 0; i < r.out.count(); ++i)
            printf("  %d %.1f %.1f\n", r.out.types[i], r.out.x[i], r.out.y[i]);
    }
    ZrOutline c;
    c.circle(0, 0, 1000, 16, false);
    CnRun r = cnPass(c, 200, 200, 1);
    printf("circle status %d n %d\n", r.status, r.out.count());
    // r is the distance from the origin, the circle's centre.
    for (int i = 0; i < r.out.count(); ++i)
        printf("  %d %.1f %.1f r=%.1f\n", r.out.types[i], r.out.x[i], r.out.y[i], std::hypot(r.out.x[i], r.out.y[i]));
}
