"""Writes the first COUNT non-empty glyphs of a TrueType font, .notdef aside, as EPS files of
moveto/lineto/curveto/closepath/fill in font units (quadratic pieces raised to cubics exactly).
usage: glyph_eps.py FONT OUTDIR [COUNT]"""
import os
import sys

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont


class EpsPen(BasePen):
    def __init__(self, glyphSet):
        super().__init__(glyphSet)
        self.lines = []

    @staticmethod
    def n(v):
        return ("%.4f" % v).rstrip("0").rstrip(".")

    def _moveTo(self, p):
        self.lines.append("%s %s moveto" % (self.n(p[0]), self.n(p[1])))

    def _lineTo(self, p):
        self.lines.append("%s %s lineto" % (self.n(p[0]), self.n(p[1])))

    def _curveToOne(self, p1, p2, p3):
        self.lines.append(" ".join(self.n(v) for v in (*p1, *p2, *p3)) + " curveto")

    def _qCurveToOne(self, q, p):
        p0 = self._getCurrentPoint()
        c1 = (p0[0] + 2 / 3 * (q[0] - p0[0]), p0[1] + 2 / 3 * (q[1] - p0[1]))
        c2 = (p[0] + 2 / 3 * (q[0] - p[0]), p[1] + 2 / 3 * (q[1] - p[1]))
        self._curveToOne(c1, c2, p)

    def _closePath(self):
        self.lines.append("closepath")


def main():
    font = TTFont(sys.argv[1])
    out = sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    gs = font.getGlyphSet()
    glyf = font["glyf"]
    taken = 0
    for name in font.getGlyphOrder():
        if taken >= count:
            break
        g = glyf[name]
        if g.numberOfContours == 0:
            continue
        taken += 1
        if name == ".notdef":
            continue
        pen = EpsPen(gs)
        gs[name].draw(pen)
        g.recalcBounds(glyf)
        with open(os.path.join(out, "%04d_%s.eps" % (taken, name)), "w") as f:
            f.write("%!PS-Adobe-3.0 EPSF-3.0\n")
            f.write("%%%%BoundingBox: %d %d %d %d\n" % (g.xMin, g.yMin, g.xMax, g.yMax))
            f.write("%%EndComments\nnewpath\n")
            f.write("\n".join(pen.lines) + "\nfill\nshowpage\n%%EOF\n")


main()
