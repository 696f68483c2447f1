# The path data oracle of the SVG import tests: fontTools' own SVG path
# parser, recorded by a RecordingPen. Reads lines of path data from stdin,
# or with a font path draws every glyph of the font through SVGPathPen first;
# writes for each a line "D <d>" and a line "R <steps>", where a step is
# M x y, L x y, C x1 y1 x2 y2 x y, Q x1 y1 x y or Z.
import sys

from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.svgLib.path import parse_path
from fontTools.ttLib import TTFont


def steps(d):
    pen = RecordingPen()
    parse_path(d, pen)
    out = []
    for op, pts in pen.value:
        letter = {"moveTo": "M", "lineTo": "L", "curveTo": "C", "qCurveTo": "Q", "closePath": "Z"}.get(op)
        if letter is None:
            continue
        out.append(letter)
        for x, y in pts:
            out.append(repr(float(x)))
            out.append(repr(float(y)))
    return " ".join(out)


def main():
    if len(sys.argv) > 1:
        font = TTFont(sys.argv[1])
        glyphs = font.getGlyphSet()
        ds = []
        for name in font.getGlyphOrder():
            pen = SVGPathPen(glyphs)
            glyphs[name].draw(pen)
            d = pen.getCommands()
            if d:
                ds.append(d)
    else:
        ds = [line.rstrip("\n") for line in sys.stdin]
    for d in ds:
        print("D " + d)
        print("R " + steps(d))


main()
