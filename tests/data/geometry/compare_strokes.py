# Compares stroke outlines with ghostscript's strokepath and shapely's LineString.buffer.
# argv[1]: the cases, each "C name width cap join limit", a line "P" with the stroked path and
# lines "O" with the contours of our outline, every chain as "type x y radius" quadruples (type 1
# an arc of signed radius from the previous point, positive counterclockwise).
# Standard input (or argv[2]): ghostscript's output, "CASE name" and then the flattened
# strokepath as "M x y", "L x y" and "Z" lines, numbers as "integer:millionths".
# Prints per case "R name gsH gsGap shH shGap mode pieces": Hausdorff distances between the
# boundaries and the symmetric difference over the boundary length, against ghostscript and
# shapely, how shapely's joins were matched, and the number of ghostscript's pieces.
import sys, math, os, multiprocessing
from collections import deque
try:
    import numpy as np
    from scipy.spatial import cKDTree
    from shapely.geometry import Point, Polygon, LineString
    from shapely.ops import unary_union
    from shapely.validation import make_valid
except ImportError as e:
    print('SKIP', e); sys.exit(0)

SAGITTA = 1e-4   # arcs of ours and of the path sampled this close
SPACING = 0.02   # boundary samples for the Hausdorff distance
CLOSING = 2e-4
CORNER = math.radians(2)  # smaller turns mitre and bevel alike within 1.5e-4 of the half width

def centre(p, q, r):
    dx, dy = q[0] - p[0], q[1] - p[1]; L = dx * dx + dy * dy
    if not L > 0: return None
    k = math.sqrt(abs(r * r - 0.25 * L) / L) * (-1 if r < 0 else 1)
    return ((p[0] + q[0]) * 0.5 - dy * k, (p[1] + q[1]) * 0.5 + dx * k)

def sweep(c, p, q, r):
    sw = math.atan2(q[1] - c[1], q[0] - c[0]) - math.atan2(p[1] - c[1], p[0] - c[0])
    if r > 0 and sw < 0: sw += 2 * math.pi
    if r < 0 and sw > 0: sw -= 2 * math.pi
    return sw

def sample(els):
    out = [np.array([els[0][1:3]], dtype=float)]
    for (t0, x0, y0, r0), (t, x, y, r) in zip(els, els[1:]):
        c = centre((x0, y0), (x, y), r) if t == 1 else None
        if c is not None:
            sw = sweep(c, (x0, y0), (x, y), r)
            R = abs(r)
            da = 2 * math.acos(max(-1.0, 1 - SAGITTA / R)) if R > SAGITTA else math.pi
            n = max(1, int(math.ceil(abs(sw) / da)))
            a0 = math.atan2(y0 - c[1], x0 - c[0])
            a = a0 + sw * np.arange(1, n) / n
            out.append(np.column_stack([c[0] + R * np.cos(a), c[1] + R * np.sin(a)]))
        out.append(np.array([[x, y]], dtype=float))
    return np.vstack(out)

def tangents(els):
    # Unit tangents at the start and the end of each element after the first.
    out = []
    for (t0, x0, y0, r0), (t, x, y, r) in zip(els, els[1:]):
        c = centre((x0, y0), (x, y), r) if t == 1 else None
        if c is None:
            d = math.hypot(x - x0, y - y0)
            if d == 0: continue
            u = ((x - x0) / d, (y - y0) / d); out.append((u, u))
        else:
            s = 1 if r > 0 else -1
            def at(px, py):
                vx, vy = px - c[0], py - c[1]; n = math.hypot(vx, vy)
                return (-s * vy / n, s * vx / n)
            out.append((at(x0, y0), at(x, y)))
    return out

def long_mitres(els, limit, h):
    # The tips of mitres, kept by the limit, longer than twice the half width at a corner next to
    # an arc, with their lengths: GEOS simplifies the line it buffers within 1 % of the distance,
    # which turns the sampled arc's last chord at the corner, and a long mitre swings with it (by
    # 0.1 at 40 points wide).
    out = []
    ts = tangents(els)
    for k, (a, b) in enumerate(zip(ts, ts[1:])):
        if els[k + 1][0] != 1 and els[k + 2][0] != 1: continue
        t1, t2 = a[1], b[0]
        th = abs(math.atan2(t1[0] * t2[1] - t1[1] * t2[0], t1[0] * t2[0] + t1[1] * t2[1]))
        ratio = 1 / math.cos(th / 2) if th < math.pi else float('inf')
        if not 2 < ratio <= limit: continue
        nx, ny = t1[0] - t2[0], t1[1] - t2[1]; n = math.hypot(nx, ny)
        x, y = els[k + 1][1:3]
        out.append(((x + nx / n * ratio * h, y + ny / n * ratio * h), ratio * h))
    return out

def geos_ends(els, cap, h):
    # Ends whose butt or square cap GEOS draws otherwise than PostScript, with ghostscript (and
    # ours) agreeing: where the last element is shorter than the half width, GEOS cuts the stroke
    # of the element before it off at the cap's line or notches it there (4.2 at 40 points wide);
    # where it is an arc, the cap follows the last chord of the sampled arc, which GEOS has also
    # simplified within 1 % of the half width, and the cap's edge meets the rest of the outline
    # turned (0.1 where they meet at a shallow angle). Within twice the half width of such an end
    # ghostscript alone judges.
    out = []
    if cap == 1 or len(els) < 2: return out
    for end, (t, x0, y0, x1, y1) in ((els[0], (els[1][0], els[0][1], els[0][2], els[1][1], els[1][2])),
                                     (els[-1], (els[-1][0], els[-2][1], els[-2][2], els[-1][1], els[-1][2]))):
        if t == 1 or math.hypot(x1 - x0, y1 - y0) < h: out.append(end[1:3])
    return out

def corner_mode(els, limit):
    # PostScript bevels a corner whose 1/sin of half its angle exceeds the limit; GEOS instead cuts
    # the mitre square at limit times the half width from the vertex. Only where no corner is cut
    # (mitre) or every corner is (bevel) does a single shapely join give PostScript's shape.
    cut = kept = 0
    ts = tangents(els)
    for (a, b) in zip(ts, ts[1:]):
        t1, t2 = a[1], b[0]
        th = abs(math.atan2(t1[0] * t2[1] - t1[1] * t2[0], t1[0] * t2[0] + t1[1] * t2[1]))
        if th <= CORNER: continue
        ratio = 1 / math.cos(th / 2) if th < math.pi else float('inf')
        if ratio > limit: cut += 1
        else: kept += 1
    if cut and kept: return 'bounds'
    return 'bevel' if cut else 'mitre'

def num(s):
    a, b = s.split(':')
    return int(a) + int(b) / 1e6

def polys(g):
    if g.geom_type == 'Polygon': return [g]
    return [p for p in getattr(g, 'geoms', []) for p in polys(p)]

def rings(g):
    # Rings of a mean width below 1e-4, which the unions leave where pieces meet, bound nothing.
    out = []
    for p in polys(g):
        if p.is_empty: continue
        for r in [p.exterior] + list(p.interiors):
            if Polygon(r).area > 1e-4 * r.length: out.append(np.asarray(r.coords))
    return out

def valid(p):
    return p if p.is_valid else make_valid(p)

def areal(g):
    # The polygons of a geometry: what make_valid leaves of a ring without area is lines.
    return unary_union(polys(g)) if g.geom_type != 'Polygon' else g

def union_in_order(pieces):
    # ghostscript's pieces come in the order of the path, and each overlaps its neighbours there:
    # united a few neighbours at a time, the pieces of a nearly straight run, thousands of slivers
    # across the stroke lying almost on each other, never meet all at once (that one union took
    # minutes).
    while len(pieces) > 1:
        pieces = [unary_union(pieces[i:i + 32]) for i in range(0, len(pieces), 32)]
    return pieces[0] if pieces else Polygon()

def even_odd(chains):
    shape = Polygon()
    for ch in chains:
        if len(ch) >= 4: shape = areal(shape.symmetric_difference(areal(valid(Polygon(ch)))))
    return shape

def segments(rs):
    return np.vstack([np.hstack([r[:-1], r[1:]]) for r in rs if len(r) >= 2])

def dense(seg):
    L = np.hypot(seg[:, 2] - seg[:, 0], seg[:, 3] - seg[:, 1])
    n = np.maximum(1, np.ceil(L / SPACING).astype(int))
    idx = np.repeat(np.arange(len(seg)), n)
    start = np.cumsum(n) - n
    f = (np.arange(idx.size) - np.repeat(start, n)) / np.repeat(n, n)
    s = seg[idx]
    pts = np.column_stack([s[:, 0] + (s[:, 2] - s[:, 0]) * f, s[:, 1] + (s[:, 3] - s[:, 1]) * f])
    return np.vstack([pts, seg[:, 2:]]), np.concatenate([idx, np.arange(len(seg))])

def directed(pa, segb, pb, ib):
    # Greatest distance from the points pa to the segments segb: each point against the segments
    # of its nearest samples of b.
    k = min(4, len(pb))
    _, nb = cKDTree(pb).query(pa, k=k)
    nb = nb.reshape(len(pa), k)
    s = segb[ib[nb]]
    px, py = pa[:, 0:1], pa[:, 1:2]
    dx, dy = s[..., 2] - s[..., 0], s[..., 3] - s[..., 1]
    L = dx * dx + dy * dy
    t = np.clip(np.where(L > 0, ((px - s[..., 0]) * dx + (py - s[..., 1]) * dy) / np.where(L > 0, L, 1), 0), 0, 1)
    d = np.hypot(px - (s[..., 0] + t * dx), py - (s[..., 1] + t * dy)).min(axis=1)
    return float(d.max())

def hausdorff(a, b):
    ra, rb = rings(a), rings(b)
    if not ra or not rb: return float('inf') if (ra or rb) else 0.0
    sa, sb = segments(ra), segments(rb)
    pa, ia = dense(sa)
    pb, ib = dense(sb)
    return max(directed(pa, sb, pb, ib), directed(pb, sa, pa, ia))

def gap(a, b):
    length = max(a.boundary.length, 1e-9)
    return a.symmetric_difference(b).area / length

cases, cur = [], None
for line in open(sys.argv[1]):
    f = line.split()
    if not f: continue
    if f[0] == 'C':
        cur = {'name': f[1], 'w': float(f[2]), 'cap': int(f[3]), 'join': int(f[4]), 'limit': float(f[5]),
               'P': None, 'O': []}
        cases.append(cur)
    elif f[0] in 'PO':
        v = list(map(float, f[1:]))
        els = [(int(v[i]), v[i + 1], v[i + 2], v[i + 3]) for i in range(0, len(v), 4)]
        if f[0] == 'P': cur['P'] = els
        else: cur['O'].append(sample(els))

CAP = {0: 2, 1: 1, 2: 3}    # butt, round, projecting square: flat, round, square
JOIN = {0: 2, 1: 1, 2: 3}   # miter, round, bevel

def compare(c, subpaths):
    ours = even_odd(c['O'])
    pieces = [areal(valid(Polygon(s))) for s in subpaths if len(s) >= 3]
    gs = union_in_order(pieces)
    # The pieces of a flattened curve meet ghostscript's join pieces with cracks of about 1e-4
    # open to the outside; a closing by 2e-4 fills them and moves nothing else.
    gs = areal(gs.buffer(CLOSING, join_style=2, mitre_limit=10).buffer(-CLOSING, join_style=2, mitre_limit=10))
    h = c['w'] / 2
    ours_gs = ours
    if c['join'] == 1 and c['cap'] != 1:
        # ghostscript paints a round join as a whole disc, as PostScript describes it; where an
        # end segment is shorter than the half width the disc shows beyond its butt or square
        # cap. Ours, as shapely's, fills the wedge outside the turn only. Near the ends shapely
        # alone judges.
        ends = unary_union([Point(c['P'][0][1:3]).buffer(2 * h), Point(c['P'][-1][1:3]).buffer(2 * h)])
        ours_gs, gs = areal(ours.difference(ends)), areal(gs.difference(ends))
    gsH, gsGap = hausdorff(ours_gs, gs), gap(gs, ours_gs)
    line = LineString(sample(c['P']))
    mode = corner_mode(c['P'], c['limit']) if c['join'] == 0 else 'join'
    # The outer parts of long mitres next to arcs, and the ends GEOS caps otherwise, ghostscript
    # alone judges.
    spots = [(p, 0.75 * length) for p, length in long_mitres(c['P'], c['limit'], h)] if c['join'] == 0 else []
    spots += [(p, 2 * h) for p in geos_ends(c['P'], c['cap'], h)]
    if spots:
        cut = unary_union([Point(p).buffer(r) for p, r in spots])
        ours = areal(ours.difference(cut))
    def buf(join, limit=c['limit']):
        b = line.buffer(h, resolution=64, cap_style=CAP[c['cap']], join_style=join, mitre_limit=limit)
        return areal(b.difference(cut)) if spots else b
    if mode == 'bounds':
        # Between the two: the bevelled outline inside ours, ours inside the cut mitres.
        lo, hi = buf(3), buf(2)
        shH = max(hausdorff(unary_union([ours, lo]), ours), hausdorff(unary_union([ours, hi]), hi))
        shGap = max(gap(ours, unary_union([ours, lo])), gap(hi, unary_union([ours, hi])))
    else:
        sh = buf(3) if mode == 'bevel' else buf(JOIN[c['join']])
        shH, shGap = hausdorff(ours, sh), gap(sh, ours)
    return 'R %s %.6g %.6g %.6g %.6g %s %d' % (c['name'], gsH, gsGap, shH, shGap, mode, len(pieces))

def guarded(c, subpaths):
    try:
        return compare(c, subpaths)
    except Exception as e:
        return 'R %s inf inf inf inf error:%s 0' % (c['name'], type(e).__name__)

def measure(job):
    name, text = job
    subpaths, sub = [], None
    for line in text.splitlines():
        f = line.split()
        if not f: continue
        if f[0] == 'M': sub = [(num(f[1]), num(f[2]))]; subpaths.append(sub)
        elif f[0] == 'L': sub.append((num(f[1]), num(f[2])))
    return guarded(byName[name], subpaths)

def jobs(source):
    # ghostscript's output arrives on standard input (or from the file named by argv[2]) and is
    # handed on case by case, never held whole.
    name, lines = None, []
    for line in source:
        if line.startswith('CASE'):
            if name in byName: yield name, ''.join(lines)
            name, lines = line.split()[1], []
        else: lines.append(line)
    if name in byName: yield name, ''.join(lines)

byName = {c['name']: c for c in cases}
source = sys.stdin if len(sys.argv) < 3 or sys.argv[2] == '-' else open(sys.argv[2])
# The cases are measured side by side, a few at a time so that ghostscript's output waits in the
# pipe rather than in memory, and reported in their order.
workers = max(1, min(8, len(os.sched_getaffinity(0))))
with multiprocessing.get_context('fork').Pool(workers) as pool:
    pending = deque()
    for job in jobs(source):
        pending.append(pool.apply_async(measure, (job,)))
        while len(pending) > 2 * workers or (pending and pending[0].ready()):
            print(pending.popleft().get()); sys.stdout.flush()
    while pending:
        print(pending.popleft().get()); sys.stdout.flush()
