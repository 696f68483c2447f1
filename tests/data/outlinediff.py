# Compares the outlines of two fonts glyph by glyph as fontTools reads them.
# Prints "glyphs N", "changed NAME,..." and, for the glyph named third, the
# points that moved: "moved COUNT DX DY" with the first moved point's shift.
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen


def outlines(path):
    font = TTFont(path)
    glyphs = font.getGlyphSet()
    out = {}
    for name in font.getGlyphOrder():
        pen = RecordingPen()
        glyphs[name].draw(pen)
        out[name] = (pen.value, glyphs[name].width)
    return out


old, new = outlines(sys.argv[1]), outlines(sys.argv[2])
edited = sys.argv[3]
print("glyphs", len(new))
print("changed", ",".join(n for n in new if old.get(n) != new[n]))
if list(old) != list(new):
    print("order differs")


def points(value):
    return [(op, p) for op, args in value for p in args]


a, b = points(old[edited][0]), points(new[edited][0])
if len(a) != len(b) or any(x[0] != y[0] for x, y in zip(a, b)):
    print("moved structure", len(a), len(b))
else:
    moved = [(q[1][0] - p[1][0], q[1][1] - p[1][1]) for p, q in zip(a, b) if p != q]
    dx, dy = moved[0] if moved else (0, 0)
    print("moved", len(moved), dx, dy)
