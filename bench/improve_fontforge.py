#!/usr/bin/python3
"""The improve back-end over whole fonts beside fontforge and shapely.

usage: improve_fontforge.py DUMP [FONT...]   (DUMP: the kyv_improve_dump program)

For every font: the glyphs that display only marks as overlapping (markers
22 and 23) beside the glyphs fontforge's validate flags as self-intersecting
(0x4). For each TrueType font also: how many glyphs validate flags as missing
extrema (0x20) before, after fontforge's addExtrema and after our extreme
points correction, with the largest shapely Hausdorff distance between a
corrected glyph and its original against maxshiftext; and after the contour
order correction whether each outer contour is followed by the contours it
encloses (shapely contains)."""
import os
import subprocess
import sys
import tempfile

import fontforge
from shapely.geometry import Point, Polygon

FONTS = ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/opentype/freefont/FreeSerif.otf"]


def dump(program, font, what):
    with tempfile.NamedTemporaryFile(suffix=".txt", delete=False) as f:
        name = f.name
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    subprocess.run([program, font, what, name], check=True, env=env, stderr=subprocess.DEVNULL)
    glyphs = {}
    with open(name) as f:
        gid = None
        for line in f:
            w = line.split()
            if w[0] == "G":
                gid = int(w[1])
                glyphs[gid] = {"status": int(w[2]), "rest": w[4:], "points": []}
            else:
                glyphs[gid]["points"].append((int(w[0]), float(w[1]), float(w[2])))
    os.unlink(name)
    return glyphs


def hausdorff(a, b):
    """The Hausdorff distance of two rings sampled at their points (shapely
    1.8.5's own gives wrong figures here, even for a ring with itself)."""
    ra, rb = Polygon(a).exterior, Polygon(b).exterior
    return max(max(rb.distance(Point(p)) for p in a), max(ra.distance(Point(p)) for p in b))


def contours(points):
    """The contours of a point list (types 12 start a contour)."""
    out = []
    for t, x, y in points:
        if t == 12 or not out:
            out.append([])
        out[-1].append((t, x, y))
    return out


def flatten(contour, quadratic, steps=8):
    """The contour as a polyline: curves sampled, on-curve points kept."""
    pts = []
    i = 0
    n = len(contour)
    while i < n - 1:
        if not pts:
            pts.append(contour[i][1:])
        if quadratic and contour[i + 1][0] == 14 and i + 2 < n:
            p0, c, p1 = contour[i][1:], contour[i + 1][1:], contour[i + 2][1:]
            for k in range(1, steps + 1):
                t = k / steps
                u = 1 - t
                pts.append((u * u * p0[0] + 2 * u * t * c[0] + t * t * p1[0],
                            u * u * p0[1] + 2 * u * t * c[1] + t * t * p1[1]))
            i += 2
        elif not quadratic and contour[i + 1][0] == 14 and i + 3 < n:
            p0, c1, c2, p1 = (contour[i + k][1:] for k in range(4))
            for k in range(1, steps + 1):
                t = k / steps
                u = 1 - t
                pts.append((u ** 3 * p0[0] + 3 * u * u * t * c1[0] + 3 * u * t * t * c2[0] + t ** 3 * p1[0],
                            u ** 3 * p0[1] + 3 * u * u * t * c1[1] + 3 * u * t * t * c2[1] + t ** 3 * p1[1]))
            i += 3
        else:
            pts.append(contour[i + 1][1:])
            i += 1
    return pts


def ff_points(contour, quadratic):
    """A fontforge contour as our points: a start, on-curve 13, off-curve
    14, implied on-curve points between quadratic controls, the start
    repeated at the end; started at an on-curve point."""
    pts = list(contour)
    k = next((i for i, p in enumerate(pts) if p.on_curve), 0)
    pts = pts[k:] + pts[:k]
    out = []
    for i, p in enumerate(pts):
        if quadratic and not p.on_curve and i > 0 and not pts[i - 1].on_curve:
            out.append((13, (p.x + pts[i - 1].x) / 2, (p.y + pts[i - 1].y) / 2))
        out.append((12 if i == 0 else 13 if p.on_curve else 14, p.x, p.y))
    out.append((13, pts[0].x, pts[0].y))
    return out


def to_fontforge(glyph, points, quadratic):
    """Replaces the glyph's outline by our points."""
    layer = fontforge.layer()
    layer.is_quadratic = quadratic
    for c in contours(points):
        ff = fontforge.contour()
        ff.is_quadratic = quadratic
        for t, x, y in c[:-1]:  # the closing repeat of the start left out
            ff += fontforge.point(x, y, t != 14)
        ff.closed = True
        layer += ff
    glyph.foreground = layer


def by_gid(font):
    return {g.originalgid: g for g in font.glyphs() if g.foreground and not g.references}


def overlaps(program, path):
    ours = dump(program, path, "display")
    f = fontforge.open(path)
    glyphs = by_gid(f)
    ff = {gid for gid, g in glyphs.items() if g.validate(True) & 0x4}
    marked = {gid for gid, d in ours.items() if gid in glyphs and {"22", "23"} & set(d["rest"])}
    print("%s: %d glyphs; validate self-intersecting (0x4): %d; display only marks 22/23: %d; both %d, only ours %s,"
          " only fontforge %s" % (os.path.basename(path), len(glyphs), len(ff), len(marked), len(ff & marked),
                                  sorted(marked - ff)[:20], sorted(ff - marked)[:20]))


def extremes(program, path):
    quadratic = path.endswith(".ttf")
    ours = dump(program, path, "extremes")
    f = fontforge.open(path)
    glyphs = by_gid(f)
    before = {gid for gid, g in glyphs.items() if g.validate(True) & 0x20}
    worst, over = 0.0, []
    originals = {}
    for gid, g in glyphs.items():
        originals[gid] = [flatten(ff_points(c, quadratic), quadratic, 24) for c in g.foreground]
    after_ours = set()
    for gid, d in ours.items():
        g = glyphs.get(gid)
        if g is None:
            continue
        shift = float(d["rest"][0])
        old = [c for c in originals[gid] if len(c) >= 3]
        to_fontforge(g, d["points"], quadratic)
        if g.validate(True) & 0x20:
            after_ours.add(gid)
        new_c = [flatten(c, quadratic, 24) for c in contours(d["points"])]
        # The record keeps x from the glyph's left edge; fontforge the
        # font's own coordinates.
        xs = [x for c in originals[gid] for x, _ in c]
        ours_x = [x for c in new_c for x, _ in c]
        if xs and ours_x:
            dx = min(xs) - min(ours_x)
            new_c = [[(x + dx, y) for x, y in c] for c in new_c]
        # Each contour against the nearest contour of the original (fontforge
        # may hold them in another order), both sampled along their curves.
        for c in new_c:
            if len(c) < 3 or not old:
                continue
            h = min(hausdorff(c, o) for o in old)
            worst = max(worst, h / shift if shift > 0 else 0)
            if shift > 0 and h > shift:
                over.append(gid)
    f.close()
    f = fontforge.open(path)
    glyphs = by_gid(f)
    for g in glyphs.values():
        g.addExtrema()
    after_ff = {gid for gid, g in glyphs.items() if g.validate(True) & 0x20}
    print("%s: missing extrema (0x20): before %d, after addExtrema %d, after our correction %d; largest Hausdorff"
          " distance of a corrected contour from its original, in maxshiftext: %.2f, glyphs beyond it %d %s"
          % (os.path.basename(path), len(before), len(after_ff), len(after_ours), worst, len(set(over)),
             sorted(set(over))[:20]))


def order(program, path):
    quadratic = path.endswith(".ttf")
    ours = dump(program, path, "order")
    checked, bad = 0, []
    for gid, d in ours.items():
        polys = []
        for c in contours(d["points"]):
            p = Polygon(flatten(c, quadratic))
            polys.append(p if p.is_valid else p.buffer(0))
        if len(polys) < 2:
            continue
        checked += 1
        for i, outer in enumerate(polys):
            inside = [j for j, q in enumerate(polys) if j != i and not q.is_empty and outer.contains(q)]
            # The contours it encloses come right after it.
            if inside and sorted(inside) != list(range(i + 1, i + 1 + len(inside))):
                bad.append(gid)
                break
    print("%s: contour order after Automatic: %d glyphs of two or more contours, %d with an enclosed contour not"
          " right after its outer one %s" % (os.path.basename(path), checked, len(bad), bad[:20]))


def main():
    program = sys.argv[1]
    for path in sys.argv[2:] or FONTS:
        overlaps(program, path)
        if path.endswith(".ttf"):
            extremes(program, path)
        order(program, path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
