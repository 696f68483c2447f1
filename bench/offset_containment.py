#!/usr/bin/python3
"""Outward offsets contain their input, inward ones lie inside it: random line and arc contours
offset by the contour geometry (`kyv_offset_dump`) and judged by shapely.

usage: offset_containment.py DUMP [COUNT [SEED]]   (DUMP: the kyv_offset_dump program)

Each contour is a star-shaped polygon of 4 to 12 corners whose sides are lines or arcs of random
radius and side (some tight, down to 1.02 times half the chord), kept when its densely sampled
ring is valid; each is offset by one distance from +3 to +20 and one from -3 to -20. The arcs are
sampled with a sagitta of SAG on both sides. A result fails when shapely finds part of the input
outside an outward offset (or of an inward offset outside the input) deeper than the sampling can
explain, and, since GEOS's overlay of rings this dense is not exact, only when the exact distance
of the result's outline from the input's arcs also falls short of the offset distance. The contour
of the issue that showed the fault (an outward offset by 7) goes first."""
import math
import os
import random
import subprocess
import sys

from shapely.geometry import Point, Polygon
from shapely.ops import unary_union

SAG = 1e-4
ISSUE = [(0, 13.788, 99.045, 0), (0, 9.137, 99.582, 0), (1, -46.559, 88.5, 73.189), (1, -95.092, 30.943, 95.142),
         (1, 7.853, -99.691, -108.929), (1, 14.652, -98.921, -6.07), (0, 13.788, 99.045, 0)]


def arc_of(p, e, r):
    """Centre, start angle and signed sweep of the arc from p to e of signed radius r (positive:
    counter-clockwise, the centre left of the chord, the shorter arc)."""
    mx, my = (p[0] + e[0]) / 2, (p[1] + e[1]) / 2
    dx, dy = e[0] - p[0], e[1] - p[1]
    c = math.hypot(dx, dy)
    h = c / 2
    if c == 0 or abs(r) < h:
        return None
    k = math.sqrt(max(r * r - h * h, 0)) / c
    s = 1 if r > 0 else -1
    cx, cy = mx - s * k * dy, my + s * k * dx
    a0 = math.atan2(p[1] - cy, p[0] - cx)
    sweep = math.atan2(e[1] - cy, e[0] - cx) - a0
    if r > 0 and sweep < 0:
        sweep += 2 * math.pi
    if r < 0 and sweep > 0:
        sweep -= 2 * math.pi
    return cx, cy, a0, sweep


def ring(elements):
    pts = [elements[0][1:3]]
    for (_, px, py, _), (t, x, y, r) in zip(elements, elements[1:]):
        a = arc_of((px, py), (x, y), r) if t == 1 and r != 0 else None
        if a:
            cx, cy, a0, sweep = a
            R = abs(r)
            step = 2 * math.acos(max(1 - SAG / R, -1)) if R > SAG else math.pi
            n = max(1, int(math.ceil(abs(sweep) / step)))
            for i in range(1, n):
                t_ = a0 + sweep * i / n
                pts.append((cx + R * math.cos(t_), cy + R * math.sin(t_)))
        pts.append((x, y))
    return pts


def distance_to_chain(elements, x, y):
    best = float("inf")
    for (_, px, py, _), (t, ex, ey, r) in zip(elements, elements[1:]):
        a = arc_of((px, py), (ex, ey), r) if t == 1 and r != 0 else None
        if a:
            cx, cy, a0, sweep = a
            ang = math.atan2(y - cy, x - cx) - a0
            # Within the sweep: the radial distance; else the nearer end.
            if sweep > 0:
                ang %= 2 * math.pi
                inside = ang <= sweep
            else:
                ang = -((-ang) % (2 * math.pi))
                inside = ang >= sweep
            if inside:
                best = min(best, abs(math.hypot(x - cx, y - cy) - abs(r)))
                continue
            best = min(best, math.hypot(x - px, y - py), math.hypot(x - ex, y - ey))
        else:
            dx, dy = ex - px, ey - py
            L = dx * dx + dy * dy
            u = 0 if L == 0 else max(0, min(1, ((x - px) * dx + (y - py) * dy) / L))
            best = min(best, math.hypot(x - px - u * dx, y - py - u * dy))
    return best


def dense(pts, step):
    """The ring's points with points every step along its longer chords."""
    out = []
    for p, e in zip(pts, pts[1:]):
        n = max(1, int(math.dist(p, e) / step))
        out += [(p[0] + (e[0] - p[0]) * i / n, p[1] + (e[1] - p[1]) * i / n) for i in range(n)]
    return out + pts[-1:]


def random_contour(rng):
    while True:
        n = rng.randint(4, 12)
        angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(n))
        pts = [(r * math.cos(a), r * math.sin(a)) for a in angles for r in [rng.uniform(30, 100)]]
        els = [(0, pts[0][0], pts[0][1], 0)]
        for p, e in zip(pts, pts[1:] + pts[:1]):
            h = math.dist(p, e) / 2
            if rng.random() < 0.3 or h < 1:
                els.append((0, e[0], e[1], 0))
                continue
            kind = rng.random()
            R = h * (1.02 + rng.random() * 0.3) if kind < 0.3 else h * (1.05 + rng.expovariate(0.5))
            els.append((1, e[0], e[1], R if rng.random() < 0.5 else -R))
        poly = Polygon(ring(els))
        if poly.is_valid and poly.area > 100:
            return els


def run(program, jobs):
    text = []
    for els, ds in jobs:
        text.append("C " + " ".join("%.9g" % d for d in ds))
        text += ["%d %.9g %.9g %.9g" % e for e in els]
        text.append("E")
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    out = subprocess.run([program], input="\n".join(text) + "\n", capture_output=True, text=True, check=True,
                         env=env).stdout.split("\n")
    results, cur, i = [], None, 0
    while i < len(out):
        w = out[i].split()
        i += 1
        if not w:
            continue
        if w[0] == "R":
            cur = []
        elif w[0] == "K":
            k = int(w[1])
            cur.append([(int(v[0]), float(v[1]), float(v[2]), float(v[3])) for v in (out[i + j].split() for j in range(k))])
            i += k
        elif w[0] == "E":
            results.append(cur)
    return results


def region(contours):
    """The filled area of a result tree: its rings taken even-odd."""
    area = None
    for c in contours:
        p = Polygon(ring(c))
        p = p if p.is_valid else p.buffer(0)
        area = p if area is None else area.symmetric_difference(p)
    return area if area is not None else Polygon()


def judge(els, d, out):
    P = Polygon(ring(els))
    Q = region(out)
    tol = 4 * SAG
    if d > 0:
        missing = P.difference(Q)
    else:
        missing = Q.difference(P)
    if missing.is_empty or missing.area < 1e-9:
        return None
    # How deep the part outside goes.
    boundary = (Q if d > 0 else P).boundary
    depth = max((boundary.distance(Point(x, y)) for g in getattr(missing, "geoms", [missing])
                 for x, y in g.exterior.coords), default=0)
    if depth <= tol:
        return None
    # GEOS may be wrong on rings this dense: the exact distance of the result's outline from the
    # input's arcs must fall short as well.
    nearest = min((distance_to_chain(els, x, y) for c in out for x, y in dense(ring(c), 0.05)), default=float("inf"))
    if nearest >= abs(d) - 1e-3:
        return None
    return "area %.4g outside, %.4g deep, the outline %.4g from the input" % (missing.area, depth, nearest)


def main():
    program = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 141)
    jobs = [(ISSUE, [7.0, 5.0, 6.0, 8.0, 9.0, -7.0])]
    for _ in range(count):
        jobs.append((random_contour(rng), [rng.uniform(3, 20), -rng.uniform(3, 20)]))
    results = run(program, jobs)
    k, bad, offsets = 0, [], 0
    for n, (els, ds) in enumerate(jobs):
        for d in ds:
            why = judge(els, d, results[k])
            k += 1
            offsets += 1
            if why:
                bad.append((n, d, why))
    print("%d contours, %d offsets: %d leave their input outside (outward) or reach outside it (inward)"
          % (len(jobs), offsets, len(bad)))
    for n, d, why in bad[:20]:
        print("  contour %d by %.4g: %s" % (n, d, why))
        if n:
            print("   ", jobs[n][0])
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
