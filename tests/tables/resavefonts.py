#!/usr/bin/env python3
"""Fonts built by fontTools, and the comparison of a saved copy with its source.

  resavefonts.py build DIR        writes into DIR the fonts below and prints their file names
  resavefonts.py compare A B      prints "same" when every table of A reads in fontTools as in B
                                  (apart from the save's date and checksums, extension lookups
                                  read as the lookups they hold, an empty BASE axis as none), both pass
                                  ots-sanitize and hb-shape gives the same glyphs and positions
                                  at several weights; else one line per difference

feavar.ttf: feature file variable syntax (feaLib): variation devices on value records of single,
pair (glyph and class) and contextual adjustments and on anchors of cursive, mark-to-base,
mark-to-ligature and mark-to-mark attachments, with GDEF's item variation store.
varlib.ttf: two masters merged by varLib: kerning pairs and classes, anchors, ligature carets and
BASE coordinates that differ between the masters become variation indices.
emptyparts.ttf: behind an ordinary lookup of each table, a lookup of every GSUB and GPOS type and
format whose coverages and class definitions are empty (a pair subtable of format 2 among them with
Class1Count 9 and Class2Count 7, as some tools write it), and GDEF with empty class definitions,
attachment and caret coverages and an empty mark glyph set.
"""
import os
import subprocess
import sys

from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, SourceDescriptor
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import otTables as ot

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


def coverage(glyphs=()):
    c = ot.Coverage()
    c.glyphs = list(glyphs)
    return c


def classes(mapping=None):
    c = ot.ClassDef()
    c.classDefs = dict(mapping or {})
    return c


def make(cls, format=None, **fields):
    t = cls()
    if format is not None:
        t.Format = format
    for k, v in fields.items():
        setattr(t, k, v)
    return t


def empty_contexts(kind):
    """Context and chaining context subtables of formats 1 to 3 with empty coverages and classes."""
    sub = kind == "Subst"
    rule, lookups = ("Sub", "SubstLookupRecord") if sub else ("Pos", "PosLookupRecord")
    count = "SubstCount" if sub else "PosCount"
    context = getattr(ot, "Context" + kind)
    chain = getattr(ot, "ChainContext" + kind)
    return [
        make(context, 1, Coverage=coverage(), **{rule + "RuleSet": [], rule + "RuleSetCount": 0}),
        make(context, 2, Coverage=coverage(), ClassDef=classes(), **{rule + "ClassSet": [], rule + "ClassSetCount": 0}),
        make(context, 3, Coverage=[coverage()], GlyphCount=1, **{lookups: [], count: 0}),
    ], [
        make(chain, 1, Coverage=coverage(), **{"Chain" + rule + "RuleSet": [], "Chain" + rule + "RuleSetCount": 0}),
        make(chain, 2, Coverage=coverage(), BacktrackClassDef=classes(), InputClassDef=classes(),
             LookAheadClassDef=classes(), **{"Chain" + rule + "ClassSet": [], "Chain" + rule + "ClassSetCount": 0}),
        make(chain, 3, BacktrackCoverage=[coverage()], BacktrackGlyphCount=1, InputCoverage=[coverage()],
             InputGlyphCount=1, LookAheadCoverage=[coverage()], LookAheadGlyphCount=1, **{lookups: [], count: 0}),
    ]


def value(x_advance):
    v = ot.ValueRecord()
    v.XAdvance = x_advance
    return v


def empty_gpos():
    class1 = []
    for i in range(9):
        row = make(ot.Class1Record, Class2Record=[make(ot.Class2Record, Value1=value(-10 * j)) for j in range(7)])
        class1.append(row)
    marks = dict(MarkCoverage=coverage(), ClassCount=1, MarkArray=make(ot.MarkArray, MarkRecord=[], MarkCount=0))
    context, chain = empty_contexts("Pos")
    return {
        1: [make(ot.SinglePos, 1, Coverage=coverage(), ValueFormat=4, Value=value(-20)),
            make(ot.SinglePos, 2, Coverage=coverage(), ValueFormat=4, Value=[], ValueCount=0)],
        2: [make(ot.PairPos, 1, Coverage=coverage(), ValueFormat1=4, ValueFormat2=0, PairSet=[], PairSetCount=0),
            make(ot.PairPos, 2, Coverage=coverage(), ValueFormat1=4, ValueFormat2=0, ClassDef1=classes(),
                 ClassDef2=classes({"A": 1, "V": 2, "W": 6}), Class1Count=9, Class2Count=7, Class1Record=class1)],
        3: [make(ot.CursivePos, 1, Coverage=coverage(), EntryExitRecord=[], EntryExitCount=0)],
        4: [make(ot.MarkBasePos, 1, BaseCoverage=coverage(), BaseArray=make(ot.BaseArray, BaseRecord=[], BaseCount=0),
                 **marks)],
        5: [make(ot.MarkLigPos, 1, LigatureCoverage=coverage(),
                 LigatureArray=make(ot.LigatureArray, LigatureAttach=[], LigatureCount=0), **marks)],
        6: [make(ot.MarkMarkPos, 1, Mark2Coverage=coverage(),
                 Mark2Array=make(ot.Mark2Array, Mark2Record=[], Mark2Count=0),
                 Mark1Coverage=coverage(), ClassCount=1, Mark1Array=make(ot.MarkArray, MarkRecord=[], MarkCount=0))],
        7: context,
        8: chain,
    }


def empty_gsub():
    context, chain = empty_contexts("Subst")
    return {
        1: [make(ot.SingleSubst, mapping={})],
        2: [make(ot.MultipleSubst, mapping={})],
        3: [make(ot.AlternateSubst, alternates={})],
        4: [make(ot.LigatureSubst, ligatures={})],
        5: context,
        6: chain,
        8: [make(ot.ReverseChainSingleSubst, 1, Coverage=coverage(), BacktrackCoverage=[coverage()],
                 BacktrackGlyphCount=1, LookAheadCoverage=[], LookAheadGlyphCount=0, Substitute=[], GlyphCount=0)],
    }


def empty_parts(path):
    fb = builder("Empty Parts")
    addOpenTypeFeaturesFromString(fb.font, """
languagesystem DFLT dflt;
feature liga { sub f i by f_i; } liga;
feature kern { pos A V -80; } kern;
""")
    for tag, lookups in (("GSUB", empty_gsub()), ("GPOS", empty_gpos())):
        table = fb.font[tag].table
        for lookup_type, subtables in lookups.items():
            table.LookupList.Lookup.append(make(ot.Lookup, LookupType=lookup_type, LookupFlag=0, SubTable=subtables,
                                                SubTableCount=len(subtables)))
        table.LookupList.LookupCount = len(table.LookupList.Lookup)
    gdef = make(ot.GDEF, Version=0x00010002, GlyphClassDef=classes(), MarkAttachClassDef=classes(),
                AttachList=make(ot.AttachList, Coverage=coverage(), AttachPoint=[], GlyphCount=0),
                LigCaretList=make(ot.LigCaretList, Coverage=coverage(), LigGlyph=[], LigGlyphCount=0),
                MarkGlyphSetsDef=make(ot.MarkGlyphSetsDef, MarkSetTableFormat=1, Coverage=[coverage()],
                                      MarkSetCount=1))
    fb.font["GDEF"] = newTable("GDEF")
    fb.font["GDEF"].table = gdef
    fb.save(path)


def build(directory):
    scratch = os.path.join(directory, "masters")
    os.makedirs(scratch, exist_ok=True)
    feature_variable(os.path.join(directory, "feavar.ttf"))
    varlib(os.path.join(directory, "varlib.ttf"), scratch)
    empty_parts(os.path.join(directory, "emptyparts.ttf"))
    print("feavar.ttf varlib.ttf emptyparts.ttf")


def table_xml(font, tag):
    from io import StringIO
    from fontTools.misc.xmlWriter import XMLWriter
    table = font[tag]
    if tag == "head":
        table.modified = 0
        table.checkSumAdjustment = 0
    if tag in ("GPOS", "GSUB"):
        # Our save may write a lookup as an extension lookup: it says the same.
        extension = 9 if tag == "GPOS" else 7
        for lookup in table.table.LookupList.Lookup if table.table.LookupList else []:
            if lookup.LookupType == extension and lookup.SubTable:
                lookup.LookupType = lookup.SubTable[0].ExtensionLookupType
                lookup.SubTable = [sub.ExtSubTable for sub in lookup.SubTable]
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
