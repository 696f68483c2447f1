#!/usr/bin/python3
"""The contour sequence tool's Automatic order over every glyph of whole fonts, judged by shapely.

usage: contour_order_fonts.py DUMP [FONT...]   (DUMP: the kyv_improve_dump program)

Each glyph's points after the order correction (`kyv_improve_dump FONT order`) are cut into
contours, their curves flattened with fontTools' Bezier tools, and every pair compared with
shapely: A encloses B when A contains B. Two contours that contain each other (a dot doubled by a
composite) count the earlier as enclosing the later. A glyph is at fault when an enclosed contour
comes before a contour that encloses it, or when another contour lies between two such doubles.
The contour count of each glyph is checked against fontTools' own reading of the font."""
import os
import subprocess
import sys
import tempfile

from fontTools.misc.bezierTools import splitCubicAtT, splitQuadraticAtT
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont
from shapely.geometry import Polygon

FONTS = ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/opentype/freefont/FreeSerif.otf",
         "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf", "/usr/share/fonts/truetype/arphic/uming.ttc"]
STEPS = 16


def dump(program, font):
    with tempfile.NamedTemporaryFile(suffix=".txt", delete=False) as f:
        name = f.name
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    subprocess.run([program, font, "order", name], check=True, env=env, stderr=subprocess.DEVNULL)
    glyphs, gid = {}, None
    with open(name) as f:
        for line in f:
            w = line.split()
            if w[0] == "G":
                gid = int(w[1])
                glyphs[gid] = []
            else:
                glyphs[gid].append((int(w[0]), float(w[1]), float(w[2])))
    os.unlink(name)
    return glyphs


def contours(points):
    out = []
    for t, x, y in points:
        if t == 12 or not out:
            out.append([])
        out[-1].append((t, x, y))
    return out


def flatten(contour, quadratic):
    """On-curve points kept, each curve cut into STEPS pieces by fontTools."""
    pts = [contour[0][1:]]
    i, n = 0, len(contour)
    ts = [k / STEPS for k in range(1, STEPS)]
    while i < n - 1:
        if quadratic and contour[i + 1][0] == 14 and i + 2 < n:
            p = [contour[i + k][1:] for k in range(3)]
            pts += [s[-1] for s in splitQuadraticAtT(*p, *ts)]
            i += 2
        elif not quadratic and contour[i + 1][0] == 14 and i + 3 < n:
            p = [contour[i + k][1:] for k in range(4)]
            pts += [s[-1] for s in splitCubicAtT(*p, *ts)]
            i += 3
        else:
            pts.append(contour[i + 1][1:])
            i += 1
    return pts


def font_contours(path):
    """fontTools' contour count of every glyph, composites decomposed."""
    font = TTFont(path, fontNumber=0, lazy=True)
    glyphs = font.getGlyphSet()
    counts = {}
    for gid, name in enumerate(font.getGlyphOrder()):
        pen = DecomposingRecordingPen(glyphs)
        glyphs[name].draw(pen)
        counts[gid] = sum(op == "closePath" or op == "endPath" for op, _ in pen.value)
    return counts


def faults(polys):
    n = len(polys)
    for i in range(n):
        for j in range(n):
            if i == j or polys[i].is_empty or polys[j].is_empty or not polys[i].contains(polys[j]):
                continue
            if polys[j].contains(polys[i]):
                # A double: the earlier encloses the later, and nothing comes between them.
                if i < j and j != i + 1 and any(not (polys[k].equals(polys[i])) for k in range(i + 1, j)):
                    return "double %d and %d apart" % (i, j)
                continue
            if j < i:
                return "contour %d before %d that encloses it" % (j, i)
    return None


def order(program, path):
    quadratic = not path.endswith(".otf")
    ours = dump(program, path)
    theirs = font_contours(path)
    checked, bad, miscounted = 0, [], []
    for gid, points in ours.items():
        cs = contours(points)
        if gid in theirs and theirs[gid] != len(cs):
            miscounted.append(gid)
        polys = []
        for c in cs:
            p = Polygon(flatten(c, quadratic)) if len(c) >= 3 else Polygon()
            polys.append(p if p.is_valid else p.buffer(0))
        if len(polys) < 2:
            continue
        checked += 1
        why = faults(polys)
        if why:
            bad.append((gid, why))
    print("%s: %d glyphs, %d of two or more contours, %d with an enclosed contour before its outer one %s;"
          " contour counts unlike fontTools' %d %s" % (os.path.basename(path), len(ours), checked, len(bad),
                                                      bad[:10], len(miscounted), miscounted[:10]))
    return not bad


def main():
    program = sys.argv[1]
    ok = True
    for path in sys.argv[2:] or FONTS:
        ok = order(program, path) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
