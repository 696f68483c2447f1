# Offsets and unions of fitted line-and-arc glyphs beside shapely (GEOS), read from the file that
# the offset oracle test and kyv_bench_offsetunion write:
#   G name                 a glyph
#   a|p|m|u t x y r ...    its input chains, our offsets by +D and -D, our union with the copy
#                          moved by (DX, DY); elements as type, end point and signed radius
#   D d dx dy what         the offset distance and the move, once before the glyphs; what holds
#                          o when the offsets are compared, u when the unions are
# Arcs are sampled so that no chord leaves its arc by more than SAGITTA (the chords stay inside
# convex arcs and outside concave ones); both sides go through the same sampling. The unions are
# compared (untimed) on both sides sampled within UNION_SAGITTA: where two arcs cross at a shallow
# angle, the crossing of their chords lies up to SAGITTA over the sine of the angle from theirs
# (0.07 units at the 1.4 degrees of two arcs of DejaVuSans' U+FEEE and its moved copy). Prints for
# every glyph
#   O name d hmitre hround htips [area]
#                               Hausdorff distances of our offset by d from buffer(d) with mitre
#                               joins (no limit) and with round joins, and from the mitred buffer
#                               away from its tips past twice the distance (see tip_zone); where
#                               one side is empty and the other not, the distances are inf and
#                               area is the other's (two empty sides agree, at 0)
#   W name d w0 w1 ... / w0' ...  widths of the runs of the glyph along one horizontal line,
#                               before and after the offset (for the glyphs named in STEMS)
#   U name ratio h [area]       union: symmetric difference over the area, Hausdorff distance;
#                               area as for O
# and at the end
#   T buffer_s union_s glyphs buffer_cpu_s union_cpu_s
#                               shapely's own time of the buffers by +d and of the unions, wall
#                               clock and processor time
import math
import multiprocessing
import os
import sys
import time

try:
    import numpy as np
    from scipy.spatial import cKDTree
    from shapely.affinity import translate
    from shapely.geometry import LinearRing, LineString, Polygon
    from shapely.ops import polygonize, unary_union
except ImportError as e:
    print('SKIP', e)
    sys.exit(0)

SAGITTA = 0.001
UNION_SAGITTA = 0.0001
STEP = 0.25
# Glyphs whose stems are measured, and the height (share of the glyph's box) of the line that cuts
# them: below the bars of E and T, across the stems of H, I, L and both bowls of o.
# Glyphs without corners, whose offsets are compared with round joins too.
SMOOTH = {'o', 'O', 'zero'}
STEMS = {'E': 0.3, 'H': 0.3, 'I': 0.3, 'L': 0.3, 'T': 0.3, 'o': 0.5, 'n': 0.3}


def centre(p, q, r):
    dx, dy = q[0] - p[0], q[1] - p[1]
    L = dx * dx + dy * dy
    if not L > 0:
        return None
    k = math.sqrt(abs(r * r - 0.25 * L) / L) * (-1 if r < 0 else 1)
    return ((p[0] + q[0]) * 0.5 - dy * k, (p[1] + q[1]) * 0.5 + dx * k)


def sample(els, sagitta=SAGITTA):
    out = [(els[0][1], els[0][2])]
    for (t0, x0, y0, r0), (t, x, y, r) in zip(els, els[1:]):
        c = centre((x0, y0), (x, y), r) if t == 1 and r != 0 else None
        if c is not None:
            a0 = math.atan2(y0 - c[1], x0 - c[0])
            sw = math.atan2(y - c[1], x - c[0]) - a0
            if r > 0 and sw < 0:
                sw += 2 * math.pi
            if r < 0 and sw > 0:
                sw -= 2 * math.pi
            R = abs(r)
            step = 2 * math.acos(1 - sagitta / R) if sagitta < R else math.pi / 2
            n = max(1, int(math.ceil(abs(sw) / step)))
            for k in range(1, n):
                a = a0 + sw * k / n
                out.append((c[0] + R * math.cos(a), c[1] + R * math.sin(a)))
        out.append((x, y))
    return out


def area(chains):
    # Even-odd filling of the rings, as a glyph without self-crossings fills them.
    shape = Polygon()
    for ch in chains:
        if len(ch) >= 4:
            shape = shape.symmetric_difference(Polygon(ch).buffer(0))
            # Rings that lie on each other (an outline and a hole both shrunk onto one line)
            # leave lines and points beside the faces, which no further overlay takes.
            if shape.geom_type == 'GeometryCollection':
                faces = [p for p in parts(shape) if p.geom_type in ('Polygon', 'MultiPolygon')]
                shape = unary_union(faces) if faces else Polygon()
    return shape


def glyph_area(chains):
    # A glyph fills by the non-zero rule: where its contours overlap (components laid over each
    # other), the faces of the noded rings are kept by their winding numbers.
    rings = [LinearRing(ch) for ch in chains if len(ch) >= 4]
    polys = [Polygon(r) for r in rings]
    if not any(polys[i].boundary.intersects(polys[j].boundary)
               for i in range(len(polys)) for j in range(i)):
        return area(chains)
    keep = []
    for face in polygonize(unary_union(rings)):
        p = face.representative_point()
        if sum(1 if r.is_ccw else -1 for r, q in zip(rings, polys) if q.contains(p)) != 0:
            keep.append(face)
    return unary_union(keep)


def segments(shape):
    # The faces' boundaries alone: an empty polygon, or an overlay that left lines or points, has
    # none that GEOS can give.
    ends = []
    faces = [p for p in parts(shape) if p.geom_type in ('Polygon', 'MultiPolygon')]
    for line in (q for f in faces for q in parts(f.boundary)):
        c = np.asarray(line.coords, dtype=float)
        if len(c) >= 2:
            ends.append((c[:-1], c[1:]))
    if not ends:
        return None
    return np.vstack([e[0] for e in ends]), np.vstack([e[1] for e in ends])


def reach(points, segs):
    # The distance of each point from the nearest of the segments. The segments' points every
    # STEP find the candidates; the nearest segment of a point is among them unless another
    # segment passes within STEP / 2 of it, so a distance may come out at most STEP / 2 long.
    a, b = segs
    length = np.hypot(*(b - a).T)
    n = np.maximum(1, np.ceil(length / STEP).astype(int))
    ids = np.repeat(np.arange(len(a)), n)
    f = (np.arange(len(ids)) - np.repeat(np.cumsum(n) - n, n)) / np.repeat(n, n)
    tree = cKDTree(a[ids] + (b - a)[ids] * f[:, None])
    _, near = tree.query(points, k=min(8, len(ids)))
    s = ids[near.reshape(len(points), -1)]
    p = points[:, None, :]
    ab = b[s] - a[s]
    t = np.clip(((p - a[s]) * ab).sum(-1) / np.maximum((ab * ab).sum(-1), 1e-300), 0, 1)
    return np.hypot(*np.moveaxis(a[s] + ab * t[..., None] - p, -1, 0)).min(axis=1)


def hausdorff(a, b):
    # From every vertex of one boundary to the other boundary's segments, both ways, as GEOS's
    # discrete Hausdorff distance measures (which takes the time of every vertex against every
    # segment).
    if a.is_empty and b.is_empty:
        return 0.0
    sa, sb = segments(a), segments(b)
    if sa is None or sb is None:
        return float('inf')
    return max(reach(sa[0], sb).max(), reach(sb[0], sa).max())


def parts(g):
    return [p for p in getattr(g, 'geoms', [g]) if not p.is_empty]


def tip_zone(got, mitre, clipped, d):
    # Where a corner's mitre reaches past twice the distance from its vertex: the tips of the
    # unlimited mitre beyond that (or the notches, when shrinking), and ours that meet them,
    # widened by the distance. At a corner
    # where an arc meets, our mitre follows the arc's end tangent and GEOS the last chord of the
    # sampled arc, so long tips part a little there; slivers of rounding are no tips.
    tips = [p for p in parts(mitre.symmetric_difference(clipped)) if p.area > 0.01]
    if not tips:
        return None
    ours = [p for p in parts(got.symmetric_difference(clipped))
            if p.area > 0.01 and any(p.distance(t) < 1 for t in tips)]
    return unary_union(tips + ours).buffer(abs(d))


def hausdorff_outside(a, b, zone):
    if zone is None:
        return hausdorff(a, b)
    ca, cb = a.difference(zone), b.difference(zone)
    if ca.is_empty != cb.is_empty:
        # One side lies within the tips altogether: the rest of the other is measured against it.
        rest, whole = (cb, a) if ca.is_empty else (ca, b)
        sr, sw = segments(rest), segments(whole)
        return reach(sr[0], sw).max() if sr is not None and sw is not None else math.inf
    return hausdorff(ca, cb)


def lone_area(got, want):
    # The area of the one side that is not empty, where the other is.
    if got.is_empty == want.is_empty:
        return None
    return want.area if got.is_empty else got.area


def widths(shape, frac, box):
    y = box[1] + frac * (box[3] - box[1])
    cut = shape.intersection(LineString([(box[0] - 1000, y), (box[2] + 1000, y)]))
    runs = [g.length for g in getattr(cut, 'geoms', [cut]) if g.length > 0]
    return sorted(runs, key=lambda w: w)


def compare(job):
    # Every figure of one glyph but the times: the workers of the pool run this. A glyph that GEOS
    # cannot take is named (E) rather than stopping the whole run.
    try:
        return compare_glyph(job)
    except Exception as e:
        return ['E %s %s' % (job[0]['name'], str(e).replace('\n', ' '))]


def compare_glyph(job):
    g, d, dx, dy, what = job
    name = g['name']
    shape = glyph_area(g['a'])
    out = []
    if shape.is_empty:
        return out
    box = shape.bounds
    for dist, tag in ((d, 'p'), (-d, 'm')) if 'o' in what else ():
        mitre = shape.buffer(dist, join_style=2, mitre_limit=1e9)
        got = area(g[tag])
        rnd = shape.buffer(dist, join_style=1, resolution=64) if name in SMOOTH else None
        zone = tip_zone(got, mitre, shape.buffer(dist, join_style=2, mitre_limit=2), dist)
        line = 'O %s %g %.9g %.9g %.9g' % (name, dist, hausdorff(got, mitre),
                                           hausdorff(got, rnd) if rnd else math.nan,
                                           hausdorff_outside(got, mitre, zone))
        lone = lone_area(got, mitre)
        out.append(line if lone is None else line + ' %.9g' % lone)
        if name in STEMS:
            w0, w1 = widths(shape, STEMS[name], box), widths(got, STEMS[name], box)
            out.append('W %s %g %s / %s' % (name, dist, ' '.join('%.6g' % w for w in w0),
                                             ' '.join('%.6g' % w for w in w1)))
    if 'u' in what:
        fine = glyph_area([sample(els, UNION_SAGITTA) for els in g['ra']])
        want = unary_union([fine, translate(fine, dx, dy)])
        got = area([sample(els, UNION_SAGITTA) for els in g['u']])
        ratio = got.symmetric_difference(want).area / want.area
        lone = lone_area(got, want)
        line = 'U %s %.9g %.9g' % (name, ratio, hausdorff(got, want))
        out.append(line if lone is None else line + ' %.9g' % lone)
    return out


def main():
    glyphs, cur = [], None
    d, dx, dy, what = 20.0, 0.0, 0.0, 'ou'
    for line in open(sys.argv[1]):
        f = line.split()
        if not f:
            continue
        if f[0] == 'D':
            d, dx, dy = map(float, f[1:4])
            what = f[4]
        elif f[0] == 'G':
            cur = {'name': f[1], 'a': [], 'p': [], 'm': [], 'u': [], 'ra': []}
            glyphs.append(cur)
        elif f[0] in 'apmu':
            v = list(map(float, f[1:]))
            els = [(int(v[i]), v[i + 1], v[i + 2], v[i + 3]) for i in range(0, len(v), 4)]
            # Our unions are sampled by the comparison, more finely.
            cur[f[0]].append(els if f[0] == 'u' else sample(els))
            if f[0] == 'a':
                cur['ra'].append(els)
    # Timed one glyph after another in this process: the buffers by +d and the unions alone.
    buffer_s = union_s = buffer_cpu = union_cpu = 0.0
    for g in glyphs:
        shape = glyph_area(g['a'])
        if shape.is_empty:
            continue
        if 'o' in what:
            t, c = time.perf_counter(), time.process_time()
            shape.buffer(d, join_style=2, mitre_limit=1e9)
            buffer_s += time.perf_counter() - t
            buffer_cpu += time.process_time() - c
        if 'u' in what:
            moved = translate(shape, dx, dy)
            t, c = time.perf_counter(), time.process_time()
            unary_union([shape, moved])
            union_s += time.perf_counter() - t
            union_cpu += time.process_time() - c
    # The comparisons, untimed, spread over JOBS processes (KYV_PEER_JOBS, 1 by default).
    jobs = [(g, d, dx, dy, what) for g in glyphs]
    workers = int(os.environ.get('KYV_PEER_JOBS', '1'))
    if workers > 1 and len(jobs) > 1:
        with multiprocessing.Pool(workers) as pool:
            results = pool.map(compare, jobs, chunksize=8)
    else:
        results = [compare(j) for j in jobs]
    out = [line for r in results for line in r]
    out.append('T %.6f %.6f %d %.6f %.6f' % (buffer_s, union_s, len(glyphs), buffer_cpu, union_cpu))
    print('\n'.join(out))


if __name__ == '__main__':
    main()
