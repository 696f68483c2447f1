#pragma once
// Small helpers that the link, output and planning steps of the core share.
#include "hiddenlines.h"

#include <cmath>

namespace hl {

inline bool isArc(int kind)
{
    return kind != 0 && kind != 10;
}

inline int firstSeg(int c)
{
    return c <= 1 ? 1 : hl_work().KEND[c - 1] + 1;
}

inline int nextSeg(int c, int i)
{
    return i < hl_work().KEND[c] ? i + 1 : firstSeg(c);
}

inline int prevSeg(int c, int i)
{
    return i > firstSeg(c) ? i - 1 : hl_work().KEND[c];
}

inline int segCount(int c)
{
    return hl_work().KEND[c] - firstSeg(c) + 1;
}

inline float dist2(float ax, float ay, float bx, float by)
{
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

inline int sgn(int v)
{
    return v < 0 ? -1 : 1;
}

inline int iabs(int v)
{
    return v < 0 ? -v : v;
}

// The record at position p of side s's order, 0 outside the order.
inline int recordAt(int p, int s)
{
    const HlWork &w = hl_work();
    return p >= 1 && p <= w.NCUT ? w.CORD[s][p] : 0;
}

// Zone z's opening (k 1) or closing (k 2) record on side s, 0 for none.
inline int zoneRecord(int z, int k, int s)
{
    if (z < 1 || z > kHlZones)
        return 0;
    return recordAt(hl_work().POS[s][k][z], s);
}

// Snapped-to-start and snapped-to-end of a record's sit value, before
// (10 h + l) and after (+-1, +-2, +-3) the direction step.
inline bool snappedStart(int v)
{
    const int a = iabs(v);
    return a < 10 ? a == 1 : a / 10 == 1;
}
inline bool snappedEnd(int v)
{
    const int a = iabs(v);
    return a < 10 ? a == 2 : a / 10 == 2;
}

// Operand of contour c: 1 or 2.
inline int operandOf(int c)
{
    return c <= hl_work().NC[1] ? 1 : 2;
}

// The contour point-in test as a value: 1 outside, -1 inside, 0 on it.
inline int pointIn(float x, float y, int c)
{
    int r = 1;
    hl_point_in_contour(&x, &y, &c, &r);
    return r;
}

inline void midpoint(float x1, float y1, float x2, float y2, float radius, int kind, float &mx,
                     float &my)
{
    hl_midpoint(&x1, &y1, &x2, &y2, &radius, &kind, &mx, &my);
}

} // namespace hl
