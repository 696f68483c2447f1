"""Compares imported contours with the paths ghostscript painted.
usage: compare_paths.py GS_OUTPUT OURS SCALE
GS_OUTPUT: "FILE name" lines, then per paint "PAINT r g b" and M/L/C/Z lines (pathprinter.ps).
OURS: "FILE name" lines, then one "type x y" line per imported point (BE codes 12 start,
13 corner, 14 control, 15 tangent), in record units.
Both sides are flattened to 0.01 pt, ghostscript's moved to the origin and scaled by SCALE as the
import moves and scales, and compared per colour (in the order of first paint) by Hausdorff
distance: at most 0.02 pt, or the length of a line merged by the 2-degree rule times sin 2
degrees. Prints "files contours bad" and the first disagreements."""
import math
import sys

from shapely.geometry import LineString, MultiLineString

# The shared reader sits beside this script; no bytecode cache is left in the test data.
sys.dont_write_bytecode = True
from pathtext import flatten_cubic, num  # noqa: E402

scale = float(sys.argv[3])


def densify(pts, step):
    out = [pts[0]]
    for a, b in zip(pts, pts[1:]):
        d = math.hypot(b[0] - a[0], b[1] - a[1])
        k = max(1, int(math.ceil(d / step)))
        for i in range(1, k + 1):
            out.append((a[0] + (b[0] - a[0]) * i / k, a[1] + (b[1] - a[1]) * i / k))
    return out


def read_gs(path):
    files, cur, colour = {}, None, None
    for line in open(path):
        f = line.split()
        if not f:
            continue
        if f[0] == "FILE":
            cur = f[1]
            files[cur] = []
        elif f[0] == "PAINT":
            colour = tuple(round(num(v) * 255) for v in f[1:4])
        elif f[0] == "M":
            files[cur].append((colour, [("M", (num(f[1]), num(f[2])))]))
        elif f[0] in ("L", "C"):
            v = [num(t) for t in f[1:]]
            files[cur][-1][1].append((f[0], [(v[i], v[i + 1]) for i in range(0, len(v), 2)]))
        elif f[0] == "Z":
            files[cur][-1][1].append(("Z", None))
    return files


def read_ours(path):
    files, cur = {}, None
    for line in open(path):
        f = line.split()
        if f[0] == "FILE":
            cur = f[1]
            files[cur] = []
        else:
            t, x, y = int(f[0]), float(f[1]), float(f[2])
            if t == 12 or not files[cur]:
                files[cur].append([])
            files[cur][-1].append((t, x, y))
    return files


tol_flat = 0.01 * scale
bad, total, report = 0, 0, []
gs, ours = read_gs(sys.argv[1]), read_ours(sys.argv[2])
for name, paths in gs.items():
    # Contours of a lone moveto, or of lines that go nowhere, paint nothing in either.
    points = [p for _, segs in paths for op, a in segs if op != "Z" for p in ([a] if op == "M" else a)]
    if not points:
        continue
    x0, y0 = min(p[0] for p in points), min(p[1] for p in points)
    tr = lambda p: ((p[0] - x0) * scale, (p[1] - y0) * scale)
    groups, order, merged = {}, [], 0.0
    for colour, segs in paths:
        start = cur = tr(segs[0][1])
        ring, prev_dir = [start], None
        for op, a in segs[1:]:
            if op == "L" or op == "Z":
                end = tr(a[0]) if op == "L" else start
                d = (end[0] - cur[0], end[1] - cur[1])
                if math.hypot(*d) == 0:
                    continue
                if prev_dir is not None:
                    ang = abs(math.degrees(math.atan2(prev_dir[0] * d[1] - prev_dir[1] * d[0],
                                                      prev_dir[0] * d[0] + prev_dir[1] * d[1])))
                    if ang <= 2.0001:
                        merged = max(merged, math.hypot(*d), math.hypot(*prev_dir))
                ring.append(end)
                prev_dir, cur = d, end
            else:
                ps = [tr(p) for p in a]
                ring += flatten_cubic(cur, ps[0], ps[1], ps[2], tol_flat)
                prev_dir, cur = None, ps[2]
        if len(ring) < 2 or max(math.hypot(p[0] - start[0], p[1] - start[1]) for p in ring) == 0:
            continue
        if colour not in groups:
            groups[colour] = []
            order.append(colour)
        groups[colour].append(densify(ring, 10 * scale))
    have = ours.get(name, [])
    mine = []
    for c in have:
        ring = [(c[0][1], c[0][2])]
        i = 1
        while i < len(c):
            if c[i][0] == 14 and i + 2 < len(c):
                ring += flatten_cubic(ring[-1], c[i][1:], c[i + 1][1:], c[i + 2][1:], tol_flat)
                i += 3
            else:
                ring.append(c[i][1:])
                i += 1
        mine.append(densify(ring, 10 * scale))
    tol = 0.02 * scale + merged * math.sin(math.radians(2))
    at = 0
    for colour in order:
        want = groups[colour]
        got = mine[at:at + len(want)]
        at += len(want)
        total += len(want)
        if len(got) != len(want):
            bad += 1
            report.append("%s colour %s: %d contours, ghostscript %d" % (name, colour, len(got), len(want)))
            continue
        d = MultiLineString(got).hausdorff_distance(MultiLineString(want))
        if d > tol:
            bad += 1
            report.append("%s colour %s: distance %.4f pt over %.4f" % (name, colour, d / scale, tol / scale))
    if at != len(mine):
        bad += 1
        report.append("%s: %d contours, ghostscript %d" % (name, len(mine), at))
print(len(gs), total, bad)
for r in report[:20]:
    print(r)
