"""Writes one EPS file of the first COUNT glyphs with outlines of a font (.notdef aside), each
filled on its own cell of a grid, as moveto/lineto/curveto/closepath in font units scaled to
points (quadratic pieces raised to cubics exactly); prints the points and subpaths it drew.
usage: eps_sheet.py FONT OUT [COUNT]"""
import sys

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont


class Pen(BasePen):
    def __init__(self, glyphSet):
        super().__init__(glyphSet)
        self.lines, self.points, self.subpaths = [], 0, 0

    def _moveTo(self, p):
        self.lines.append("%g %g moveto" % p)
        self.points += 1
        self.subpaths += 1

    def _lineTo(self, p):
        self.lines.append("%g %g lineto" % p)
        self.points += 1

    def _curveToOne(self, p1, p2, p3):
        self.lines.append("%g %g %g %g %g %g curveto" % (*p1, *p2, *p3))
        self.points += 3

    def _closePath(self):
        self.lines.append("closepath")


def main():
    font, out = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    f = TTFont(font)
    gs = f.getGlyphSet()
    upem = f["head"].unitsPerEm
    body = []
    taken = points = subpaths = 0
    for name in f.getGlyphOrder()[1:]:
        pen = Pen(gs)
        gs[name].draw(pen)
        if not pen.lines:
            continue
        col, row = taken % 20, taken // 20
        body.append("gsave %d %d translate %g %g scale" % (col * 40, row * 40, 30.0 / upem, 30.0 / upem))
        body += pen.lines
        body.append("fill grestore")
        points += pen.points
        subpaths += pen.subpaths
        taken += 1
        if taken == count:
            break
    with open(out, "w") as o:
        o.write("%%!PS-Adobe-3.0 EPSF-3.0\n%%%%BoundingBox: 0 0 800 %d\n" % (40 * ((taken + 19) // 20)))
        o.write("\n".join(body) + "\nshowpage\n")
    print(points, subpaths)


main()
