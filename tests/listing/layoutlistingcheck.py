"""Checks GSUB, GPOS and VORG listings against fontTools' reading of the font.

usage: layoutlistingcheck.py names FONT NUMBER
       layoutlistingcheck.py check FONT NUMBER TAG LISTING [TAG LISTING ...]

'names' prints the glyph order, one name a line. 'check' prints "OK" and what
was compared, or the first differences.
"""
import re
import sys

from fontTools.ttLib import TTFont

VALUE_BITS = [("XPlacement", "Xplacement"), ("YPlacement", "Yplacement"), ("XAdvance", "Xadvance"),
              ("YAdvance", "Yadvance")]


def main():
    mode, path, number = sys.argv[1], sys.argv[2], int(sys.argv[3])
    font = TTFont(path, fontNumber=number, lazy=False)
    order = font.getGlyphOrder()
    if mode == "names":
        sys.stdout.write("\n".join(order) + "\n")
        return
    gid = {name: i for i, name in enumerate(order)}
    problems, done = [], []

    def shown(name):
        g = gid[name]
        return "%d <%s>" % (g, name if len(name) <= 31 else "GID%d" % g)

    def same(what, listed, expected):
        if listed != expected:
            for i, (a, b) in enumerate(zip(listed + [None] * len(expected), expected + [None] * len(listed))):
                if a != b:
                    problems.append("%s: item %d listed %r, fontTools %r (%d listed, %d expected)"
                                    % (what, i, a, b, len(listed), len(expected)))
                    break
        done.append("%s %d" % (what, len(expected)))

    args = sys.argv[4:]
    for tag, listing in zip(args[0::2], args[1::2]):
        lines = open(listing, encoding="latin-1").read().split("\n")
        if tag == "VORG":
            check_vorg(font["VORG"], lines, gid, same)
        else:
            check_layout(tag, font[tag].table, lines, shown, gid, same)
    if problems:
        print("MISMATCH\n" + "\n".join(problems[:10]))
    else:
        print("OK " + ", ".join(done))


def ints(lines, prefix):
    return [int(l[len(prefix):]) for l in lines if l.startswith(prefix)]


def texts(lines, prefix):
    return [l[len(prefix):] for l in lines if l.startswith(prefix)]


def check_vorg(vorg, lines, gid, same):
    same("VORG count", ints(lines, "    numVertOriginYMetrics "), [len(vorg.VOriginRecords)])
    same("VORG default", ints(lines, "    defaultVertOriginY "), [vorg.defaultVertOriginY])
    expected = ["        #%d GlyphIndex %05d VertOriginY %05d" % (i, gid[name], y)
                for i, (name, y) in enumerate(vorg.VOriginRecords.items())]
    same("VORG records", [l for l in lines if l.startswith("        #")], expected)


def unwrap(lookup, sub):
    """The lookup type, the subtable and whether an extension wraps it."""
    if lookup.LookupType in (7, 9) and hasattr(sub, "ExtSubTable"):
        return sub.ExtensionLookupType, sub.ExtSubTable, True
    return lookup.LookupType, sub, False


def blocks(lines, start):
    """The lines of each subtable listing, in listing order."""
    out, current = [], None
    for l in lines:
        if l.startswith(start):
            current = []
            out.append(current)
        elif l.startswith("        Offset to Lookup Table # ") or l in (
                "        List of the LookupTable", "            List of the LookupTable"):
            current = None
        elif l.startswith("        List of FeatureRecord # "):
            current = None
        elif current is not None:
            current.append(l)
    return out


LIG_COMPONENT = re.compile(r"^ {19}-?\d+ <")


def device(table):
    """fontTools keeps no offsets: 0 for none, else any number."""
    return "0" if table is None else "*"


DEVICE_OFFSET = re.compile(r"(Offset to [XY]DeviceTable )([0-9]+)")


def any_device(line):
    return DEVICE_OFFSET.sub(lambda m: m.group(1) + ("0" if m.group(2) == "0" else "*"), line)


def expected_lines(kind, sub, shown, gid):
    """Lines of a subtable that fontTools gives too, and the predicate that picks them from a listing."""
    if kind == ("GSUB", 1):
        return [("# %d: sub GID %s by GID %s" % (i, shown(a), shown(b))) for i, (a, b) in
                enumerate(sub.mapping.items())], lambda l: l.startswith("                # ")
    if kind == ("GSUB", 4):
        out = []
        for first, ligs in sub.ligatures.items():
            for lig in ligs:
                out.append("Substitute ligature with GlyphID %s by these %d IDs:"
                           % (shown(lig.LigGlyph), len(lig.Component) + 1))
                out.append("   " + shown(first))
                out += ["   " + shown(c) + " " for c in lig.Component]
        return out, lambda l: l.startswith("                Substitute ligature") or LIG_COMPONENT.match(l)
    if kind == ("GPOS", 2) and sub.Format == 1:
        out, n = [], 0
        for s, pairs in enumerate(sub.PairSet):
            left = sub.Coverage.glyphs[s]
            for r in pairs.PairValueRecord:
                n += 1
                out.append("    Pair # %d: Left char. %s / Right char. %s" % (n, shown(left), shown(r.SecondGlyph)))
                for side, value, fmt in (("left", r.Value1, sub.ValueFormat1), ("right", r.Value2, sub.ValueFormat2)):
                    for bit, (attr, word) in enumerate(VALUE_BITS):
                        if fmt & (1 << bit):
                            out.append("        Position %s char:  %s %d" % (side, word, getattr(value, attr, 0)))
        return out, lambda l: (l.startswith("            Pair # ") or l.startswith("                Position ")) \
            and "dev" not in l
    if kind in (("GPOS", 4), ("GPOS", 5), ("GPOS", 6)):
        out = []
        if kind[1] == 4 or kind[1] == 6:
            records = sub.BaseArray.BaseRecord if kind[1] == 4 else sub.Mark2Array.Mark2Record
            coverage = (sub.BaseCoverage if kind[1] == 4 else sub.Mark2Coverage).glyphs
            for b, r in enumerate(records):
                text = "        #%5d GID%5d" % (b, gid[coverage[b]])
                for c, a in enumerate(r.BaseAnchor if kind[1] == 4 else r.Mark2Anchor):
                    text += " Class %d X/Yanc %5d/%5d " % (c, a.XCoordinate if a else 0, a.YCoordinate if a else 0)
                    if a is not None and a.Format == 2:
                        text += " AnchorTableFmt2: Index to glyph contour point %d \n" % a.AnchorPoint
                    if a is not None and a.Format == 3:
                        # The device listings follow on lines of their own.
                        text += " AnchorTableFmt3: Offset to XDeviceTable %s \n" % device(a.XDeviceTable)
                out.append(text + "<%s>" % shown(coverage[b]).split(" <", 1)[1][:-1])
        marks = (sub.MarkArray if kind[1] != 6 else sub.Mark1Array).MarkRecord
        coverage = (sub.MarkCoverage if kind[1] != 6 else sub.Mark1Coverage).glyphs
        for m, r in enumerate(marks):
            a = r.MarkAnchor
            text = "        #%5d GID%5d Class: %d X/Yanc %5d/%5d " % (m, gid[coverage[m]], r.Class, a.XCoordinate,
                                                                     a.YCoordinate)
            end = "\n" if kind[1] == 5 else ""
            if a.Format == 2:
                text += " AnchorTableFmt2: Index to glyph contour point %d " % a.AnchorPoint + end
            if a.Format == 3:
                text += " AnchorTableFmt3: Offset to XDeviceTable %s " % device(a.XDeviceTable) + end
                text += " AnchorTableFmt3: Offset to YDeviceTable %s " % device(a.YDeviceTable) + end
            out.append(text + "<%s>" % shown(coverage[m]).split(" <", 1)[1][:-1])
        out = [l for t in out for l in t.split("\n") if l.startswith("        #")]
        return out, lambda l: l.startswith("        #")
    return None, None


def check_layout(tag, table, lines, shown, gid, same):
    scripts = table.ScriptList.ScriptRecord
    same(tag + " scripts", ints(lines, "    Number of Script Records: "), [len(scripts)])
    same(tag + " script tags", texts(lines, "        ScriptTag: "), [s.ScriptTag for s in scripts])
    same(tag + " language systems", ints(lines, "            Number of LangSysRecords for this script: "),
         [s.Script.LangSysCount for s in scripts])
    same(tag + " language tags", [l.split()[3] for l in lines if l.startswith("            LangSysRec ")],
         [r.LangSysTag.strip() for s in scripts for r in s.Script.LangSysRecord])
    feature_counts = []
    for s in scripts:
        systems = ([s.Script.DefaultLangSys] if s.Script.DefaultLangSys else []) + \
                  [r.LangSys for r in s.Script.LangSysRecord]
        feature_counts += [l.FeatureCount for l in systems]
    same(tag + " feature indices", ints(lines, "                Number of FeatureIndex values for this language system: "),
         feature_counts)
    lookups = table.LookupList.Lookup
    if tag == "GSUB":
        indent, listed = "            ", lookups
        same("GSUB lookups", ints(lines, "    Number of Lookups in this table: "), [len(lookups)])
    else:
        indent = "        "
        features = table.FeatureList.FeatureRecord
        same("GPOS features", ints(lines, "    Number of FeatureRecords in this table: "), [len(features)])
        same("GPOS feature tags", texts(lines, "        FeatureTag: "), [f.FeatureTag for f in features])
        counts = [f.Feature.LookupCount for f in features]
        same("GPOS feature lookups", ints(lines, "            Number of LookupList indices for this feature: "), counts)
        listed = [lookups[i] for f in features for i in f.Feature.LookupListIndex]
        same("GPOS lookups listed", [len([l for l in lines if l == "        List of the LookupTable"])], [sum(counts)])
    same(tag + " lookup types", ints(lines, indent + "LookupType: "), [l.LookupType for l in listed])
    same(tag + " lookup flags", [int(t, 16) for t in texts(lines, indent + "LookupFlag: ")],
         [l.LookupFlag for l in listed])
    same(tag + " subtable counts", ints(lines, indent + "Number of subtables for this lookup: "),
         [l.SubTableCount for l in listed])
    subs = [unwrap(l, s) for l in listed for s in l.SubTable]
    found = blocks(lines, indent + "Offset to SubTable # ")
    same(tag + " subtables", [len(found)], [len(subs)])
    checked = {}
    for (kind, sub, wrapped), block in zip(subs, found):
        key = (tag, kind)
        adds = [l for l in block if l.startswith("                Add to original GlyphID")]
        if key == ("GSUB", 1) and adds:
            delta = int(adds[0].split()[-1])
            wrong = [(a, b) for a, b in sub.mapping.items() if (gid[a] + delta) % 65536 != gid[b]]
            same("GSUB single deltas", wrong[:1], [])
            continue
        expected, pick = expected_lines(key, sub, shown, gid)
        if expected is None:
            continue
        if key == ("GPOS", 6) and not wrapped:
            expected = []  # listed as a line of its own
        checked.setdefault(key, [[], []])
        checked[key][0] += [any_device(l) for l in block if pick(l)]
        checked[key][1] += expected
    for key, (got, expected) in checked.items():
        if key[0] == "GSUB":
            expected = [" " * 16 + e for e in expected]
        elif key[1] == 2:
            expected = [" " * 8 + e for e in expected]
        same("%s type %d lines" % key, got, expected)


if __name__ == "__main__":
    main()
