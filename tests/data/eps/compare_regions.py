"""Compares painted areas, colour by colour, in the order of first paint.
usage: compare_regions.py REFERENCE OURS [pieces]
Both files: "FILE name" lines, then per paint "PAINT r g b" and M/L/C/Z lines (pathprinter.ps).
A paint's area is what its subpaths cover by the nonzero rule; with "pieces" each subpath of the
reference is an area of its own (ghostscript's strokepath paints a piece a subpath, thousands of
them along a curve) and the paint covers their union. A colour's area is the union (shapely's
unary_union) of its paints' areas. Curves are flattened to 0.001 pt. For every colour
prints "FILE COLOUR-INDEX symmetric-difference/area hausdorff-pt", the Hausdorff distance taken
between the two areas' boundaries with a point every 0.01 pt; then "worst SYMDIFF HAUSDORFF GROUPS
BAD", BAD counting the colours present on one side only."""
import sys

import numpy as np
from scipy.spatial import cKDTree
from shapely.geometry import LinearRing, LineString, Polygon
from shapely.ops import polygonize, unary_union

# The shared reader sits beside this script; no bytecode cache is left in the test data.
sys.dont_write_bytecode = True
from pathtext import flatten_cubic, num  # noqa: E402


def read(path):
    """{file: [(colour, [ring, ...]) per paint]}"""
    files, cur, paint = {}, None, None
    for line in open(path):
        f = line.split()
        if not f:
            continue
        if f[0] == "FILE":
            cur = f[1]
            files[cur] = []
        elif f[0] == "PAINT":
            paint = (tuple(f[1:4]), [])
            files[cur].append(paint)
        elif f[0] == "M":
            paint[1].append([(num(f[1]), num(f[2]))])
        elif f[0] == "L":
            paint[1][-1].append((num(f[1]), num(f[2])))
        elif f[0] == "C":
            v = [num(t) for t in f[1:]]
            ring = paint[1][-1]
            ring += flatten_cubic(ring[-1], (v[0], v[1]), (v[2], v[3]), (v[4], v[5]), 0.001)
    return files


def nonzero(rings):
    rings = [r for r in rings if len(r) >= 3]
    if not rings:
        return Polygon()
    arrays = [np.asarray(r) for r in rings]
    lines = unary_union([LineString(r + [r[0]]) for r in rings])
    keep = []
    for face in polygonize(lines):
        p = face.representative_point()
        w = 0
        for a in arrays:
            b = np.roll(a, -1, axis=0)
            up = (a[:, 1] <= p.y) & (b[:, 1] > p.y)
            down = (a[:, 1] > p.y) & (b[:, 1] <= p.y)
            cr = (b[:, 0] - a[:, 0]) * (p.y - a[:, 1]) - (p.x - a[:, 0]) * (b[:, 1] - a[:, 1])
            w += int(np.sum(up & (cr > 0))) - int(np.sum(down & (cr < 0)))
        if w != 0:
            keep.append(face)
    return unary_union(keep)


def pieces(rings):
    return unary_union([Polygon(r) if LinearRing(r).is_simple else nonzero([r]) for r in rings if len(r) >= 3])


def groups(paints, cover=nonzero):
    order, by = [], {}
    for colour, rings in paints:
        if colour not in by:
            by[colour] = []
            order.append(colour)
        area = cover(rings)
        if not area.is_empty:
            by[colour].append(area)
    return [closed(unary_union(by[c])) for c in order]


def segments(geom):
    lines = [geom] if geom.geom_type in ("LineString", "LinearRing") else list(getattr(geom, "geoms", []))
    a, b = [], []
    for line in lines:
        c = np.asarray(line.coords)
        a.append(c[:-1])
        b.append(c[1:])
    return (np.concatenate(a), np.concatenate(b)) if a else (np.zeros((0, 2)), np.zeros((0, 2)))


def samples(geom, step):
    a, b = segments(geom)
    if not len(a):
        return a
    n = np.maximum(1, np.ceil(np.hypot(*(b - a).T) / step)).astype(int)
    at = np.repeat(np.arange(len(a)), n)
    k = np.arange(n.sum()) - np.repeat(np.cumsum(n) - n, n) + 1
    t = (k / np.repeat(n, n))[:, None]
    return np.concatenate([a[:1], a[at] + t * (b[at] - a[at])])


def hausdorff(x, y):
    """Between the boundaries: a point every 0.01 pt of one, to the nearest of points every 0.002 pt
    of the other (at most 0.001 pt over the true distance)."""
    out = 0.0
    for p, q in ((x, y), (y, x)):
        pts, other = samples(p.boundary, 0.01), samples(q.boundary, 0.002)
        if not len(pts) or not len(other):
            return 0.0 if len(pts) == len(other) else float("inf")
        out = max(out, float(cKDTree(other).query(pts)[0].max()))
    return out


def closed(area):
    """Slits narrower than 2e-4 pt closed: ghostscript's pieces along a curve meet with such gaps,
    which paint nothing."""
    return area.buffer(1e-4).buffer(-1e-4)


ref, ours = read(sys.argv[1]), read(sys.argv[2])
cover = pieces if len(sys.argv) > 3 and sys.argv[3] == "pieces" else nonzero
worst_sym, worst_h, count, bad = 0.0, 0.0, 0, 0
for name, paints in ref.items():
    want, got = groups(paints, cover), groups(ours.get(name, []))
    if len(want) != len(got):
        print(name, "colours", len(got), "reference", len(want))
        bad += 1
    for i, (w, g) in enumerate(zip(want, got)):
        sym = w.symmetric_difference(g).area / max(w.area, 1e-9)
        h = hausdorff(w, g)
        worst_sym, worst_h = max(worst_sym, sym), max(worst_h, h)
        count += 1
        print(name, i, "%.3e" % sym, "%.5f" % h)
print("worst %.3e %.5f %d %d" % (worst_sym, worst_h, count, bad))
