#!/usr/bin/python3
"""hlunioncheck.py FONT DUMP [--sense] [--fontforge] [--list]

Measures the hidden-lines back-end's results (DUMP, as hlRunFont in
hlrecordglyphs.h writes it: "G gid status unchanged" and "R type x y ...")
from outside: each glyph of FONT drawn by fontTools and flattened at 0.5
unit, its filled region (non-zero rule) built with shapely, and the result
drawn and flattened the same way. A glyph is right when its status is 0, its
area is the input's within 0.5 %, it leaves no area covered twice, and no
two contours cross.
--sense: outer contours must run clockwise and holes counter-clockwise.
--fontforge: fontforge's removeOverlap of the same glyph must agree within
0.5 %. Prints one summary line, "key=value" words, and with --list one line
per glyph that is not right.
"""
import math
import sys

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont
from shapely.geometry import LinearRing, LineString, Point, Polygon
from shapely.ops import polygonize, unary_union

TOL = 0.5


class FlatPen(BasePen):
    """Closed polylines of a drawing, every curve within TOL of its chords."""

    def __init__(self, glyphset=None):
        super().__init__(glyphset)
        self.rings = []
        self.cur = None

    def _moveTo(self, p):
        self._flush()
        self.cur = [p]

    def _lineTo(self, p):
        self.cur.append(p)

    def _curveToOne(self, p1, p2, p3):
        p0 = self.cur[-1]
        m = 6 * max(math.hypot(p0[0] - 2 * p1[0] + p2[0], p0[1] - 2 * p1[1] + p2[1]),
                    math.hypot(p1[0] - 2 * p2[0] + p3[0], p1[1] - 2 * p2[1] + p3[1]))
        n = max(1, math.ceil(math.sqrt(m / (8 * TOL))))
        for k in range(1, n + 1):
            t = k / n
            s = 1 - t
            self.cur.append((s * s * s * p0[0] + 3 * s * s * t * p1[0] + 3 * s * t * t * p2[0] + t * t * t * p3[0],
                             s * s * s * p0[1] + 3 * s * s * t * p1[1] + 3 * s * t * t * p2[1] + t * t * t * p3[1]))

    def _qCurveToOne(self, p1, p2):
        p0 = self.cur[-1]
        m = 2 * math.hypot(p0[0] - 2 * p1[0] + p2[0], p0[1] - 2 * p1[1] + p2[1])
        n = max(1, math.ceil(math.sqrt(m / (8 * TOL))))
        for k in range(1, n + 1):
            t = k / n
            s = 1 - t
            self.cur.append((s * s * p0[0] + 2 * s * t * p1[0] + t * t * p2[0],
                             s * s * p0[1] + 2 * s * t * p1[1] + t * t * p2[1]))

    def _closePath(self):
        self._flush()

    def _endPath(self):
        self._flush()

    def _flush(self):
        if self.cur:
            r = self.cur
            while len(r) > 1 and r[-1] == r[0]:
                r = r[:-1]
            if len(r) >= 3:
                self.rings.append(r)
        self.cur = None


def draw_points(pen, pts, cubic):
    """One closed contour of (on, x, y) points, started anywhere."""
    if not pts:
        return
    k = next((i for i, p in enumerate(pts) if p[0]), None)
    if k is None:
        return
    pts = pts[k:] + pts[:k]
    pen.moveTo(pts[0][1:])
    offs = []
    for on, x, y in pts[1:] + [pts[0]]:
        if not on:
            offs.append((x, y))
            continue
        if not offs:
            pen.lineTo((x, y))
        elif cubic and len(offs) == 2:
            pen.curveTo(offs[0], offs[1], (x, y))
        elif cubic:
            pen.lineTo((x, y))
        else:
            pen.qCurveTo(*offs, (x, y))
        offs = []
    pen.closePath()


def record_rings(values, cubic):
    """The result record's points (type x y ...) as flattened rings."""
    pen = FlatPen()
    contours = []
    for i in range(0, len(values) - 2, 3):
        t, x, y = int(values[i]), float(values[i + 1]), float(values[i + 2])
        if t == 12 or not contours:
            contours.append([])
        contours[-1].append((t != 14, x, y))
    for c in contours:
        if len(c) > 1 and c[-1][1:] == c[0][1:] and c[-1][0]:
            c = c[:-1]
        draw_points(pen, c, cubic)
    return pen.rings


def wind(x, y, ring):
    w = 0
    n = len(ring)
    for i in range(n):
        x1, y1 = ring[i]
        x2, y2 = ring[(i + 1) % n]
        if y1 <= y < y2 and (x2 - x1) * (y - y1) - (x - x1) * (y2 - y1) > 0:
            w += 1
        elif y2 <= y < y1 and (x2 - x1) * (y - y1) - (x - x1) * (y2 - y1) < 0:
            w -= 1
    return w


def faces(rings):
    """(face polygon, winding number) of the arrangement of the rings."""
    if not rings:
        return []
    lines = unary_union([LineString(r + [r[0]]) for r in rings])
    out = []
    for f in polygonize(lines):
        p = f.representative_point()
        out.append((f, sum(wind(p.x, p.y, r) for r in rings)))
    return out


def region(rings):
    """The filled region (non-zero rule) and the area covered twice or more."""
    fs = faces(rings)
    filled = [f for f, w in fs if w != 0]
    twice = sum(f.area for f, w in fs if abs(w) >= 2)
    return (unary_union(filled) if filled else Polygon()), twice


def signed_area(r):
    return 0.5 * sum(r[i][0] * r[(i + 1) % len(r)][1] - r[(i + 1) % len(r)][0] * r[i][1] for i in range(len(r)))


def crossing(rings):
    rs = [LinearRing(r) for r in rings]
    if not all(r.is_simple for r in rs):
        return True
    for i in range(len(rs)):
        for j in range(i + 1, len(rs)):
            if rs[i].crosses(rs[j]):
                return True
    return False


def sense_wrong(rings):
    polys = [Polygon(r) for r in rings]
    bounds = [LinearRing(r) for r in rings]
    for i, r in enumerate(rings):
        # Nesting by where the ring itself lies: a vertex on no other ring.
        others = [j for j in range(len(rings)) if j != i]
        v = next((Point(q) for q in r if all(bounds[j].distance(Point(q)) > 0.01 for j in others)), None)
        if v is None:
            continue
        nest = sum(1 for j in others if polys[j].contains(v))
        a = signed_area(r)
        if (nest % 2 == 0 and a > 0) or (nest % 2 == 1 and a < 0):
            return True
    return False


def fontforge_rings(ff, name, cubic):
    if name not in ff:
        return None
    g = ff[name]
    g.unlinkRef()
    g.removeOverlap()
    pen = FlatPen()
    layer = g.foreground
    for c in layer:
        draw_points(pen, [(p.on_curve, p.x, p.y) for p in c], not layer.is_quadratic)
    return pen.rings


def main():
    args = sys.argv[1:]
    font_path, dump = args[0], args[1]
    sense = '--sense' in args
    use_ff = '--fontforge' in args
    listing = '--list' in args
    font = TTFont(font_path, lazy=True)
    cubic = 'CFF ' in font
    order = font.getGlyphOrder()
    gs = font.getGlyphSet()
    ff = None
    if use_ff:
        import fontforge
        ff = fontforge.open(font_path)
    counts = dict(glyphs=0, right=0, status=0, changed=0, area=0, overlap=0, crossing=0, sense=0,
                  ff_compared=0, ff_off=0)
    worst = 0.0
    bad = []
    lines = open(dump).read().split('\n')
    i = 0
    while i < len(lines):
        t = lines[i].split()
        i += 1
        if not t or t[0] != 'G':
            continue
        gid, status, unchanged = int(t[1]), int(t[2]), int(t[3])
        values = lines[i].split()[1:]
        i += 1
        counts['glyphs'] += 1
        name = order[gid]
        if status != 0:
            counts['status'] += 1
            if not unchanged:
                counts['changed'] += 1
            bad.append(f'{gid} {name} status {status}' + ('' if unchanged else ' CHANGED'))
            continue
        pen = FlatPen(gs)
        gs[name].draw(pen)
        want, _ = region(pen.rings)
        out_rings = record_rings(values, cubic)
        got, twice = region(out_rings)
        a_in, a_out = want.area, got.area
        diff = abs(a_out - a_in) / max(a_in, 1.0)
        worst = max(worst, diff)
        why = []
        if diff > 0.005 and abs(a_out - a_in) > 1.0:
            counts['area'] += 1
            why.append(f'area {a_out:.0f} of {a_in:.0f}')
        if twice > max(0.005 * a_in, 1.0):
            counts['overlap'] += 1
            why.append(f'overlap {twice:.0f}')
        if crossing(out_rings):
            counts['crossing'] += 1
            why.append('crossing')
        if sense and sense_wrong(out_rings):
            counts['sense'] += 1
            why.append('sense')
        if ff is not None:
            fr = fontforge_rings(ff, name, cubic)
            if fr is not None:
                counts['ff_compared'] += 1
                a_ff = region(fr)[0].area
                if abs(a_ff - a_out) > max(0.005 * max(a_ff, 1.0), 1.0):
                    counts['ff_off'] += 1
                    why.append(f'fontforge {a_ff:.0f}')
        if why:
            bad.append(f'{gid} {name} ' + ', '.join(why))
        else:
            counts['right'] += 1
    pct = 100.0 * counts['right'] / max(counts['glyphs'], 1)
    print(' '.join(f'{k}={v}' for k, v in counts.items()) + f' percent={pct:.2f} worst={worst:.5f}')
    if listing:
        for b in bad:
            print(b)


if __name__ == '__main__':
    main()
