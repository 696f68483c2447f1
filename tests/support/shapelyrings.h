#pragma once
// The start of the python scripts that measure outlines with shapely: rings
// written as "x y;x y;…" and joined by "|" become one shape, each ring
// cleaned by a zero buffer and the rings combined by symmetric difference,
// so that counters come out as holes whatever their direction.
inline const char *kShapelyRings = R"PY(
import sys
from shapely.geometry import Polygon, LineString
def rings(s):
    out = []
    for ring in s.split("|"):
        pts = [tuple(map(float, p.split())) for p in ring.split(";") if p.strip()]
        if len(pts) >= 3:
            out.append(pts)
    return out
def geom(s):
    g = None
    for pts in rings(s):
        p = Polygon(pts).buffer(0)
        g = p if g is None else g.symmetric_difference(p)
    return g
)PY";
