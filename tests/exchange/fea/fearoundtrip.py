"""Compiles an exported feature file with fontTools' feaLib against the
exported glyph names and compares what it builds with the font's own tables,
glyph id by glyph id: GPOS lookups (type, flag, single and pair values,
cursive and mark anchors), GDEF classes, attachment points and carets, BASE
tags and coordinates, and the name records of platforms 1 and 3.

usage: fearoundtrip.py FONT NUMBER FEATUREFILE NAMESFILE TABLES
Prints "ok" and one line per table compared, or the differences."""
import sys

from fontTools.feaLib.builder import addOpenTypeFeatures
from fontTools.ttLib import TTFont, newTable

font_path, number, fea_path, names_path, tables = sys.argv[1:6]
tables = tables.split(",")
orig = TTFont(font_path, fontNumber=int(number))
orig_order = orig.getGlyphOrder()
names = open(names_path, encoding="latin-1").read().split("\n")[: len(orig_order)]

rebuilt = TTFont()
rebuilt.setGlyphOrder(names)
rebuilt["name"] = newTable("name")
rebuilt["name"].names = []
# Read from its path as a user compiles it (feaLib reads UTF-8).
addOpenTypeFeatures(rebuilt, fea_path, tables=tables, debug=True)
# The compiler numbers lookups in the order of the file; their names carry the font's index.
debug = rebuilt["Debg"].data.get("com.github.fonttools.feaLib", {}) if "Debg" in rebuilt else {}


def font_order(tag, lookups):
    names = debug.get(tag, {})
    order = [None] * len(lookups)
    for i, lookup in enumerate(lookups):
        name = names.get(str(i), [None, None])[1] or ""
        if name[-5:].isdigit() and int(name[-5:]) < len(order):
            order[int(name[-5:])] = lookup
    return order

o_gid = {n: i for i, n in enumerate(orig_order)}
r_gid = {n: i for i, n in enumerate(names)}
problems = []
report = []


def vr(v):
    return tuple(getattr(v, f, 0) or 0 for f in ("XPlacement", "YPlacement", "XAdvance", "YAdvance")) if v else (0, 0, 0, 0)


def anchor(a):
    return None if a is None else (a.XCoordinate, a.YCoordinate)


def unwrap(lookup):
    subs = []
    kind = lookup.LookupType
    for st in lookup.SubTable:
        if kind in (9, 7) and hasattr(st, "ExtSubTable"):
            subs.append(st.ExtSubTable)
        else:
            subs.append(st)
    if subs and hasattr(lookup.SubTable[0], "ExtSubTable"):
        kind = lookup.SubTable[0].ExtensionLookupType
    return kind, subs


def single_map(subs, gid):
    out = {}
    for st in subs:
        cov = st.Coverage.glyphs
        for i, g in enumerate(cov):
            v = st.Value if st.Format == 1 else st.Value[i]
            out.setdefault(gid[g], vr(v))
    return out


class PairRows:
    """First-match pair semantics of one lookup, row by first glyph."""

    def __init__(self, subs, gid):
        self.subs = subs
        self.gid = gid
        self._build()

    def _build(self):
        self.rows = {}
        for st in self.subs:
            if st.Format == 1:
                for i, g1 in enumerate(st.Coverage.glyphs):
                    row = self.rows.setdefault(self.gid[g1], [{}, None])
                    if row[1] is not None:
                        continue
                    for pvr in st.PairSet[i].PairValueRecord:
                        row[0].setdefault(self.gid[pvr.SecondGlyph], (vr(pvr.Value1), vr(pvr.Value2)))
            else:
                for g1 in st.Coverage.glyphs:
                    row = self.rows.setdefault(self.gid[g1], [{}, None])
                    if row[1] is not None:
                        continue
                    c1 = st.ClassDef1.classDefs.get(g1, 0)
                    cd2 = {self.gid[g]: c for g, c in st.ClassDef2.classDefs.items()}
                    rec = st.Class1Record[c1].Class2Record
                    row[1] = (cd2, [(vr(r.Value1), vr(r.Value2)) for r in rec])

    def keys(self, g1):
        row = self.rows.get(g1)
        if not row:
            return set()
        k = set(row[0])
        if row[1]:
            k |= set(row[1][0])
        return k

    def value(self, g1, g2):
        zero = ((0, 0, 0, 0), (0, 0, 0, 0))
        row = self.rows.get(g1)
        if not row:
            return zero
        if g2 in row[0]:
            return row[0][g2]
        if row[1]:
            cd2, vals = row[1]
            c = cd2.get(g2, 0)
            return vals[c] if c < len(vals) else zero
        return zero


# Where the mark lands on its base: a lookup of several subtables comes back as
# one, whose anchors may differ by the same amount on both sides.
def offset(mark, base):
    return (base[0] - mark[0], base[1] - mark[1])


def cursive_map(subs, gid):
    out = {}
    for st in subs:
        for i, g in enumerate(st.Coverage.glyphs):
            r = st.EntryExitRecord[i]
            out.setdefault(gid[g], (anchor(r.EntryAnchor), anchor(r.ExitAnchor)))
    return out


def mark_map(subs, gid, kind):
    out = {}
    for st in subs:
        cov, arr = (st.Mark1Coverage, st.Mark1Array) if kind == 6 else (st.MarkCoverage, st.MarkArray)
        marks = [(gid[g], arr.MarkRecord[i].Class, anchor(arr.MarkRecord[i].MarkAnchor))
                 for i, g in enumerate(cov.glyphs)]
        if kind == 6:
            bases, arr = st.Mark2Coverage.glyphs, [r.Mark2Anchor for r in st.Mark2Array.Mark2Record]
        else:
            bases, arr = st.BaseCoverage.glyphs, [r.BaseAnchor for r in st.BaseArray.BaseRecord]
        for b, anchors in zip(bases, arr):
            for m, c, ma in marks:
                if c < len(anchors) and anchors[c] is not None:
                    out.setdefault((m, gid[b]), offset(ma, anchor(anchors[c])))
    return out


def lig_map(subs, gid):
    out = {}
    for st in subs:
        marks = [(gid[g], st.MarkArray.MarkRecord[i].Class, anchor(st.MarkArray.MarkRecord[i].MarkAnchor))
                 for i, g in enumerate(st.MarkCoverage.glyphs)]
        for g, attach in zip(st.LigatureCoverage.glyphs, st.LigatureArray.LigatureAttach):
            for k, comp in enumerate(attach.ComponentRecord):
                for m, c, ma in marks:
                    a = comp.LigatureAnchor[c] if c < len(comp.LigatureAnchor) else None
                    if a is not None:
                        out.setdefault((m, gid[g], k), offset(ma, anchor(a)))
    return out


def compare_gpos():
    ol = orig["GPOS"].table.LookupList.Lookup
    rl = font_order("GPOS", rebuilt["GPOS"].table.LookupList.Lookup)
    # The placeholder that keeps language systems without features has no number.
    kept = [n for n in debug.get("GPOS", {}).values() if (n[1] or "").endswith("KEEP_LANGSYS")]
    rl = rl[: len(rl) - len(kept)] if kept else rl
    if len(ol) != len(rl):
        problems.append(f"GPOS lookup count {len(rl)} != {len(ol)}")
        return
    facts = 0
    for i, (a, b) in enumerate(zip(ol, rl)):
        if b is None:
            problems.append(f"GPOS lookup {i} is not rebuilt")
            continue
        ka, sa = unwrap(a)
        kb, sb = unwrap(b)
        if ka != kb or a.LookupFlag != b.LookupFlag:
            problems.append(f"GPOS lookup {i}: type/flag {kb}/{b.LookupFlag} != {ka}/{a.LookupFlag}")
            continue
        if ka == 1:
            x, y = single_map(sa, o_gid), single_map(sb, r_gid)
        elif ka == 2:
            pa, pb = PairRows(sa, o_gid), PairRows(sb, r_gid)
            x, y = {}, {}
            for g1 in set(pa.rows) | set(pb.rows):
                for g2 in pa.keys(g1) | pb.keys(g1) | {-1}:
                    va, vb = pa.value(g1, g2), pb.value(g1, g2)
                    facts += 1
                    if va != vb:
                        x[(g1, g2)], y[(g1, g2)] = va, vb
        elif ka == 3:
            x, y = cursive_map(sa, o_gid), cursive_map(sb, r_gid)
        elif ka in (4, 6):
            x, y = mark_map(sa, o_gid, ka), mark_map(sb, r_gid, ka)
        elif ka == 5:
            x, y = lig_map(sa, o_gid), lig_map(sb, r_gid)
        else:
            continue
        facts += len(x)
        if x != y:
            diff = sorted(set(x) ^ set(y))[:3] + [k for k in x if k in y and x[k] != y[k]][:3]
            problems.append(f"GPOS lookup {i} type {ka}: {len(x)} vs {len(y)} facts, e.g. "
                            + "; ".join(f"{k}: {x.get(k)} vs {y.get(k)}" for k in diff))
    report.append(f"GPOS {len(ol)} lookups {facts} facts")


def classes(cd, gid):
    return {gid[g]: c for g, c in (cd.classDefs.items() if cd else []) if c}


def compare_gdef():
    a, b = orig["GDEF"].table, rebuilt["GDEF"].table
    ca, cb = classes(a.GlyphClassDef, o_gid), classes(b.GlyphClassDef, r_gid)
    ca = {g: c for g, c in ca.items() if 1 <= c <= 4}
    if ca != cb:
        problems.append(f"GDEF classes differ: {len(ca)} vs {len(cb)}")

    def attach(t, gid):
        if not t.AttachList:
            return {}
        return {gid[g]: tuple(p.PointIndex) for g, p in zip(t.AttachList.Coverage.glyphs, t.AttachList.AttachPoint)
                if p.PointIndex}

    def carets(t, gid):
        if not t.LigCaretList:
            return {}
        out = {}
        for g, lg in zip(t.LigCaretList.Coverage.glyphs, t.LigCaretList.LigGlyph):
            vals = lg.CaretValue
            if not vals:
                continue
            if vals[0].Format == 2:
                out[gid[g]] = ("index", tuple(v.CaretValuePoint for v in vals))
            else:
                out[gid[g]] = ("pos", tuple(sorted(v.Coordinate for v in vals)))
        return out

    if attach(a, o_gid) != attach(b, r_gid):
        problems.append("GDEF attachment points differ")
    if carets(a, o_gid) != carets(b, r_gid):
        x, y = carets(a, o_gid), carets(b, r_gid)
        problems.append(f"GDEF carets differ: {len(x)} vs {len(y)} "
                        + str([(k, x.get(k), y.get(k)) for k in sorted(set(x) | set(y)) if x.get(k) != y.get(k)][:3]))
    report.append(f"GDEF {len(ca)} classes")


def compare_base():
    def axes(t):
        out = {}
        for name in ("HorizAxis", "VertAxis"):
            axis = getattr(t, name)
            if not axis:
                continue
            tags = list(axis.BaseTagList.BaselineTag) if axis.BaseTagList else []
            scripts = {}
            for rec in axis.BaseScriptList.BaseScriptRecord if axis.BaseScriptList else []:
                bv = rec.BaseScript.BaseValues
                if bv:
                    scripts[rec.BaseScriptTag] = (tags[bv.DefaultIndex] if bv.DefaultIndex < len(tags) else None,
                                                  tuple(c.Coordinate for c in bv.BaseCoord))
            out[name] = (tags, scripts)
        return out

    if axes(orig["BASE"].table) != axes(rebuilt["BASE"].table):
        problems.append(f"BASE differs: {axes(rebuilt['BASE'].table)} vs {axes(orig['BASE'].table)}")
    report.append("BASE " + str(sorted(axes(orig["BASE"].table))))


def compare_name():
    def recs(t):
        return sorted((r.nameID, r.platformID, r.platEncID, r.langID, r.toUnicode()) for r in t.names
                      if r.platformID in (1, 3))

    a, b = recs(orig["name"]), recs(rebuilt["name"])
    if a != b:
        diff = sorted(set(a) ^ set(b))[:4]
        problems.append(f"name records {len(b)} vs {len(a)}: {diff}")
    report.append(f"name {len(a)} records")


for tag in tables:
    if tag in orig and tag != "GSUB":
        {"GPOS": compare_gpos, "GDEF": compare_gdef, "BASE": compare_base, "name": compare_name}[tag]()
print("\n".join(problems) if problems else "ok\n" + "\n".join(report))
