"""Reads a Type 1 font and the OpenType font converted from it with independent readers and
prints one line per check: "ok NAME" or "bad NAME: why".

usage: type1oracle.py SOURCE.pfb CONVERTED.otf GLYPH...
       type1oracle.py --every SOURCE.pfb CONVERTED.otf
The glyphs' outlines are compared three ways: FreeType's unscaled outline of the source against
FreeType's of the conversion (points, tags and contour ends, within one unit), and fontTools'
drawing of the source's charstring against its drawing of the converted CFF glyph (segment by
segment, within one unit). Then ots-sanitize, the tables a reader needs, the character map,
a FreeType rendering, and the feature file's liga (f i) and kern (T o) lookups.
With --every, each glyph of the source is compared exactly (FreeType's unscaled points, tags,
contour ends and advance), then ots-sanitize runs: a font converted without a feature file.
"""
import math
import subprocess
import sys

import freetype
from fontTools import t1Lib
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont

every = sys.argv[1] == "--every"
if every:
    del sys.argv[1]
source, converted, glyphs = sys.argv[1], sys.argv[2], sys.argv[3:]


def report(name, ok, why=""):
    print(("ok %s" % name) if ok else ("bad %s: %s" % (name, why)))


def outline(face, name):
    face.load_glyph(face.get_name_index(name.encode()), freetype.FT_LOAD_NO_SCALE)
    o = face.glyph.outline
    return o.points, [t & 1 for t in o.tags], list(o.contours), face.glyph.advance.x


def flat(recording):
    """Drawing operations as (op, points), closePath dropped (a CFF contour closes itself) and
    a final lineTo back to the contour's start dropped too (Type 1 draws it, CFF implies it)."""
    out, start = [], None
    for op, pts in recording:
        if op == "moveTo":
            start = pts[0]
        if op in ("closePath", "endPath"):
            if out and out[-1][0] == "lineTo" and out[-1][1][-1] == start:
                out.pop()
            continue
        out.append((op, pts))
    return out


src_face, otf_face = freetype.Face(source), freetype.Face(converted)
if every:
    names = [src_face.get_glyph_name(g).decode() for g in range(src_face.num_glyphs)]
    differ = []
    for name in names:
        a = outline(src_face, name)
        b = outline(otf_face, name) if otf_face.get_name_index(name.encode()) or name == ".notdef" else None
        if b is None or a[1:] != b[1:] or list(a[0]) != list(b[0]):
            differ.append(name)
    report("every glyph (%d)" % len(names), not differ and len(names) > 1,
           "%d of %d differ: %s" % (len(differ), len(names), " ".join(differ[:10])))
    ots = subprocess.run(["ots-sanitize", converted], capture_output=True, text=True)
    report("ots", ots.returncode == 0, (ots.stdout + ots.stderr).strip().replace("\n", " | "))
    sys.exit(0)
t1 = t1Lib.T1Font(source)
t1.parse()
t1_glyphs = t1.getGlyphSet()
font = TTFont(converted)
cff_glyphs = font.getGlyphSet()
for name in glyphs:
    a, b = outline(src_face, name), outline(otf_face, name)
    same = (len(a[0]) == len(b[0]) and a[1] == b[1] and a[2] == b[2] and a[3] == b[3] and
            all(abs(p[0] - q[0]) <= 1 and abs(p[1] - q[1]) <= 1 for p, q in zip(a[0], b[0])))
    report("freetype " + name, same, "%d/%d points, advances %d/%d" % (len(a[0]), len(b[0]), a[3], b[3]))
    p, q = DecomposingRecordingPen(t1_glyphs), DecomposingRecordingPen(cff_glyphs)
    t1_glyphs[name].draw(p)
    cff_glyphs[name].draw(q)
    fa, fb = flat(p.value), flat(q.value)
    same = len(fa) == len(fb) and all(
        x[0] == y[0] and len(x[1]) == len(y[1]) and
        all(abs(u[0] - v[0]) <= 1 and abs(u[1] - v[1]) <= 1 for u, v in zip(x[1], y[1]))
        for x, y in zip(fa, fb))
    report("fonttools " + name, same, "%d/%d segments" % (len(fa), len(fb)))
    # Type 1 widths are often quotients (5000 9 div): the conversion rounds them half up, as
    # FreeType does.
    report("width " + name, math.floor(t1_glyphs[name].width + 0.5) == cff_glyphs[name].width,
           "%s/%s" % (t1_glyphs[name].width, cff_glyphs[name].width))

ots = subprocess.run(["ots-sanitize", converted], capture_output=True, text=True)
report("ots", ots.returncode == 0, (ots.stdout + ots.stderr).strip().replace("\n", " | "))
for tag in ("CFF ", "head", "hhea", "hmtx", "maxp", "name", "OS/2", "post", "cmap"):
    report("table " + tag, tag in font)
report("maxp 0.5", font["maxp"].tableVersion == 0x5000, hex(font["maxp"].tableVersion))
report("post 3", font["post"].formatType == 3.0, str(font["post"].formatType))
report("glyph count", len(font.getGlyphOrder()) == len(t1_glyphs.keys()) or
       len(font.getGlyphOrder()) == len(t1_glyphs.keys()) + 1,
       "%d/%d" % (len(font.getGlyphOrder()), len(t1_glyphs.keys())))
cmap = font.getBestCmap()
expect = {0x41: "A", 0x61: "a", 0xE9: "eacute", 0xFB01: "fi", 0x2014: "emdash", 0x141: "Lslash"}
report("cmap", all(cmap.get(k) == v for k, v in expect.items()),
       str({hex(k): cmap.get(k) for k in expect}))
report("names", font["name"].getDebugName(6) == t1["FontName"] and
       font["name"].getDebugName(1) == t1["FontInfo"]["FamilyName"] and
       font["name"].getDebugName(9) == "A Designer",
       "%s %s %s" % tuple(font["name"].getDebugName(i) for i in (1, 6, 9)))

otf_face.set_char_size(48 * 64)
otf_face.load_char("g", freetype.FT_LOAD_RENDER)
bitmap = otf_face.glyph.bitmap
report("render", bitmap.width > 10 and bitmap.rows > 10 and any(bitmap.buffer), "%dx%d" % (bitmap.width, bitmap.rows))

liga = False
if "GSUB" in font:
    for lookup in font["GSUB"].table.LookupList.Lookup:
        for st in lookup.SubTable:
            if lookup.LookupType == 4:
                liga = liga or any(l.LigGlyph == "fi" and l.Component == ["i"] for l in st.ligatures.get("f", []))
report("gsub liga", liga)
kern = None
if "GPOS" in font:
    for lookup in font["GPOS"].table.LookupList.Lookup:
        for st in lookup.SubTable:
            if lookup.LookupType == 2 and st.Format == 1 and "T" in st.Coverage.glyphs:
                ps = st.PairSet[st.Coverage.glyphs.index("T")]
                for r in ps.PairValueRecord:
                    if r.SecondGlyph == "o":
                        kern = r.Value1.XAdvance
report("gpos kern", kern == -80, str(kern))
