# Compares the outlines of two fonts glyph by glyph as fontTools reads them
# (every glyph, or every step-th, argv 4, and the glyph named third).
# Prints "glyphs N", "changed NAME,..." (composites as their components),
# "users GID,..." (the glyphs that take the glyph named third as a
# component, at any depth) and, for that glyph, the points that moved:
# "moved COUNT DX DY" with the first moved point's shift.
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen


def contours(value):
    # Contours as point lists with their operators; a closing line back to
    # the start says nothing that closePath does not say.
    out, current = [], []
    for op, args in value:
        if op == "moveTo":
            current = [(op, args[0])]
        elif op in ("closePath", "endPath"):
            if len(current) > 1 and current[-1][0] == "lineTo" and current[-1][1] == current[0][1]:
                current.pop()
            out.append(current)
            current = []
        elif op == "addComponent":
            out.append([(op, args)])
        else:
            current.extend((op, p) for p in args)
    if current:
        out.append(current)
    return out


def outlines(font, step, edited):
    glyphs = font.getGlyphSet()
    out = {}
    for i, name in enumerate(font.getGlyphOrder()):
        if i % step and name != edited:
            continue
        pen = RecordingPen()
        glyphs[name].draw(pen)
        out[name] = (contours(pen.value), glyphs[name].width)
    return out


oldFont, newFont = TTFont(sys.argv[1]), TTFont(sys.argv[2])
edited = sys.argv[3]
step = int(sys.argv[4]) if len(sys.argv) > 4 else 1
old, new = outlines(oldFont, step, edited), outlines(newFont, step, edited)
print("glyphs", len(newFont.getGlyphOrder()))
print("changed", ",".join(n for n in new if old.get(n) != new[n]))
if oldFont.getGlyphOrder() != newFont.getGlyphOrder():
    print("order differs")

order = newFont.getGlyphOrder()
users = set()
if "glyf" in newFont:
    glyf = newFont["glyf"]
    grew = True
    while grew:
        grew = False
        for name in order:
            g = glyf[name]
            if name not in users and g.isComposite() and any(
                    c.glyphName == edited or c.glyphName in users for c in g.components):
                users.add(name)
                grew = True
print("users", ",".join(str(order.index(n)) for n in sorted(users, key=order.index)))

a = [p for c in old[edited][0] for p in c]
b = [p for c in new[edited][0] for p in c]
if len(a) != len(b) or any(x[0] != y[0] for x, y in zip(a, b)):
    print("moved structure", len(a), len(b))
    print("old", old[edited][0])
    print("new", new[edited][0])
else:
    moved = [(q[1][0] - p[1][0], q[1][1] - p[1][1]) for p, q in zip(a, b) if p != q]
    dx, dy = moved[0] if moved else (0, 0)
    print("moved", len(moved), dx, dy)
