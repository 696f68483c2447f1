#!/usr/bin/env python3
"""Fonts built by fontTools, and the comparison of a saved copy with its source.

  resavefonts.py build DIR        writes into DIR the fonts below and prints their file names
  resavefonts.py compare A B      prints "same" when every table of A reads in fontTools as in B
                                  (apart from the save's date and checksums), both pass
                                  ots-sanitize and hb-shape gives the same glyphs and positions
                                  at several weights; else one line per difference

feavar.ttf: feature file variable syntax (feaLib): variation devices on value records of single,
pair (glyph and class) and contextual adjustments and on anchors of cursive, mark-to-base,
mark-to-ligature and mark-to-mark attachments, with GDEF's item variation store.
varlib.ttf: two masters merged by varLib: kerning pairs and classes, anchors, ligature carets and
BASE coordinates that differ between the masters become variation indices.
"""
import os
import subprocess
import sys

from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, SourceDescriptor
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

NAMES = [".notdef", "A", "V", "W", "f", "i", "f_i", "acutecomb", "gravecomb", "c1", "c2"]
CODES = {0x41: "A", 0x56: "V", 0x57: "W", 0x66: "f", 0x69: "i", 0x301: "acutecomb", 0x300: "gravecomb",
         0x627: "c1", 0x628: "c2"}
TEXTS = ["AVAWA", "WAV", "A\u0301V\u0301\u0300", "fi\u0301\u0300", "\u0628\u0627\u0628\u0627", "AVWfi"]
WEIGHTS = [100, 250, 400, 650, 900]


def box(x0, x1, top=700):
    p = TTGlyphPen(None)
    p.moveTo((x0, 0)); p.lineTo((x0, top)); p.lineTo((x1, top)); p.lineTo((x1, 0)); p.closePath()
    return p.glyph()


def builder(name, wide=0):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(NAMES)
    fb.setupCharacterMap(CODES)
    glyphs = {n: box(20, 580 + wide) for n in NAMES}
    glyphs["acutecomb"] = box(-200, -100)
    glyphs["gravecomb"] = box(-200, -100)
    fb.setupGlyf(glyphs)
    metrics = {n: (600 + wide, 20) for n in NAMES}
    metrics["acutecomb"] = (0, -200)
    metrics["gravecomb"] = (0, -200)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": name, "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    return fb


FEA_VARIABLE = """
languagesystem DFLT dflt;
languagesystem arab dflt;
markClass acutecomb <anchor 0 700> @TOP;
markClass gravecomb <anchor (wght=100:0 wght=900:20) 650> @TOP;
@L = [A W];
@R = [V W];
lookup SHIFT { pos A (wght=100:-20 wght=900:-60); } SHIFT;
feature kern {
    pos A V (wght=100:-40 wght=400:-60 wght=900:-120);
    pos A <(wght=100:0 wght=900:10) 0 (wght=100:600 wght=900:640) 0> W <0 0 (wght=100:-5 wght=900:-30) 0>;
    pos @L @R (wght=100:-10 wght=900:-50);
} kern;
feature dist {
    pos W <(wght=100:10 wght=900:30) 0 (wght=100:600 wght=900:660) 0>;
    pos [f i] (wght=100:5 wght=900:25);
} dist;
feature cpsp {
    pos A' lookup SHIFT V;
    pos W' (wght=100:-3 wght=900:-15) A;
} cpsp;
feature mark {
    pos base A <anchor (wght=100:280 wght=400:300 wght=900:340) 700> mark @TOP;
    pos base V <anchor 300 (wght=100:700 wght=900:760)> mark @TOP;
    pos ligature f_i <anchor (wght=100:150 wght=900:170) 700> mark @TOP
        ligComponent <anchor 450 (wght=100:700 wght=900:730)> mark @TOP;
} mark;
feature mkmk {
    pos mark acutecomb <anchor 0 (wght=100:900 wght=900:950)> mark @TOP;
} mkmk;
feature liga { sub f i by f_i; } liga;
feature curs {
    pos cursive c1 <anchor (wght=100:0 wght=900:10) 300> <anchor 500 (wght=100:300 wght=900:320)>;
    pos cursive c2 <anchor 0 300> <anchor (wght=100:500 wght=900:540) 300>;
} curs;
table GDEF {
    GlyphClassDef [A V W f i c1 c2], [f_i], [acutecomb gravecomb], ;
    LigatureCaretByPos f_i 300;
} GDEF;
"""


def feature_variable(path):
    fb = builder("Fea Var")
    fb.setupFvar([("wght", 100, 100, 900, "Weight")], [])
    addOpenTypeFeaturesFromString(fb.font, FEA_VARIABLE)
    fb.save(path)


def master_fea(kern, anchor, caret):
    return f"""
languagesystem DFLT dflt;
markClass acutecomb <anchor 0 700> @TOP;
@L = [A W];
@R = [V W];
feature kern {{
    pos A V {kern};
    pos V A {kern // 2};
    pos @L @R {kern // 4};
}} kern;
feature mark {{ pos base A <anchor {anchor} 700> mark @TOP; pos base W <anchor 300 {anchor + 400}> mark @TOP; }} mark;
feature liga {{ sub f i by f_i; }} liga;
table GDEF {{
    GlyphClassDef [A V W f i], [f_i], [acutecomb gravecomb], ;
    LigatureCaretByPos f_i {caret};
}} GDEF;
table BASE {{
    HorizAxis.BaseTagList ideo romn;
    HorizAxis.BaseScriptList latn romn {anchor - 400} 0, DFLT romn -120 0;
}} BASE;
"""


def varlib(path, scratch):
    from fontTools import varLib
    doc = DesignSpaceDocument()
    axis = AxisDescriptor()
    axis.tag, axis.name, axis.minimum, axis.default, axis.maximum = "wght", "Weight", 100, 100, 900
    doc.addAxis(axis)
    for weight, kern, anchor, caret in ((100, -40, 280, 300), (900, -120, 340, 330)):
        fb = builder("VarLib", 0 if weight == 100 else 40)
        addOpenTypeFeaturesFromString(fb.font, master_fea(kern, anchor, caret))
        master = os.path.join(scratch, f"master{weight}.ttf")
        fb.save(master)
        source = SourceDescriptor()
        source.path, source.location = master, {"Weight": weight}
        doc.addSource(source)
    font, _, _ = varLib.build(doc)
    font.save(path)


def build(directory):
    scratch = os.path.join(directory, "masters")
    os.makedirs(scratch, exist_ok=True)
    feature_variable(os.path.join(directory, "feavar.ttf"))
    varlib(os.path.join(directory, "varlib.ttf"), scratch)
    print("feavar.ttf varlib.ttf")


def table_xml(font, tag):
    from io import StringIO
    from fontTools.misc.xmlWriter import XMLWriter
    table = font[tag]
    if tag == "head":
        table.modified = 0
        table.checkSumAdjustment = 0
    if tag == "BASE":
        # Our encoder writes both axes; an axis without scripts says nothing.
        for axis in ("HorizAxis", "VertAxis"):
            a = getattr(table.table, axis, None)
            if a is not None and not a.BaseScriptList.BaseScriptRecord:
                setattr(table.table, axis, None)
    out = StringIO()
    writer = XMLWriter(out)
    table.toXML(writer, font)
    return out.getvalue()


def shaped(path, weight, text):
    run = subprocess.run(["hb-shape", f"--variations=wght={weight}", path, text], capture_output=True, text=True)
    return run.stdout.strip() + run.stderr.strip()


def compare(a, b):
    problems = []
    fa, fb = TTFont(a), TTFont(b)
    tags = sorted(set(fa.keys()) | set(fb.keys()))
    for tag in tags:
        if tag == "GlyphOrder":
            continue
        if tag not in fa or tag not in fb:
            problems.append(f"table {tag} only in {'source' if tag in fa else 'saved'}")
            continue
        if table_xml(fa, tag) != table_xml(fb, tag):
            problems.append(f"table {tag} differs")
    for path in (a, b):
        run = subprocess.run(["ots-sanitize", path], capture_output=True, text=True)
        if run.returncode != 0:
            problems.append(f"ots refuses {os.path.basename(path)}: {run.stdout.strip()} {run.stderr.strip()}")
    for weight in WEIGHTS:
        for text in TEXTS:
            sa, sb = shaped(a, weight, text), shaped(b, weight, text)
            if sa != sb:
                problems.append(f"wght={weight} {text!r}: {sa} != {sb}")
    print("\n".join(problems) if problems else "same")


if __name__ == "__main__":
    if sys.argv[1] == "build":
        build(sys.argv[2])
    else:
        compare(sys.argv[2], sys.argv[3])
