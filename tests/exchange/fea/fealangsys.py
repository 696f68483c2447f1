"""Compiles an exported feature file with fontTools' feaLib and compares, per
table, the language systems of what it builds with the font's own: every
script and language system with the font's lookups of each feature (lookups
named by their index in the font), the lookups of its required feature, and
the alternates of aalt with the language systems that register it. Tags are
compared without blanks (the syntax has no tag with a leading blank).

usage: fealangsys.py FONT NUMBER FEATUREFILE NAMESFILE [OUTDIR TEXT]
With OUTDIR and TEXT, also shapes TEXT with hb-shape --features=aalt in the
font and in a copy holding the rebuilt tables, and prints both.
Prints "ok" and one line per table, or the differences."""
import subprocess
import sys

from fontTools.feaLib.builder import addOpenTypeFeatures
from fontTools.ttLib import TTFont, newTable

font_path, number, fea_path, names_path = sys.argv[1:5]
orig = TTFont(font_path, fontNumber=int(number))
order = orig.getGlyphOrder()
names = open(names_path, encoding="latin-1").read().split("\n")[: len(order)]
built = TTFont()
built.setGlyphOrder(names)
built["name"] = newTable("name")
built["name"].names = []
addOpenTypeFeatures(built, fea_path, tables=["GSUB", "GPOS"], debug=True)
debug = built["Debg"].data.get("com.github.fonttools.feaLib", {}) if "Debg" in built else {}


def font_index(tag):
    """Rebuilt lookup index -> the font's index (from the lookup's name), None for aalt's own."""
    out = {}
    for i, (_, name, _) in debug.get(tag, {}).items():
        name = name or ""
        out[int(i)] = int(name[-5:]) if name[-5:].isdigit() else None
    return out


def systems(font, tag, rename):
    table = font[tag].table
    features = table.FeatureList.FeatureRecord
    out = {}
    for srec in table.ScriptList.ScriptRecord:
        langs = [("dflt", srec.Script.DefaultLangSys)] if srec.Script.DefaultLangSys else []
        langs += [(r.LangSysTag, r.LangSys) for r in srec.Script.LangSysRecord]
        for lang, ls in langs:
            feats = {}
            for fi in ls.FeatureIndex:
                rec = features[fi]
                if rec.FeatureTag == "aalt":
                    feats["aalt"] = None
                    continue
                looks = {rename(i) for i in rec.Feature.LookupListIndex}
                feats.setdefault(rec.FeatureTag.replace(" ", ""), set()).update(looks)
            req = None
            if ls.ReqFeatureIndex != 0xFFFF:
                req = frozenset(rename(i) for i in features[ls.ReqFeatureIndex].Feature.LookupListIndex)
            out[(srec.ScriptTag, lang.replace(" ", ""))] = (feats, req)
    return out


def alternates(font, tag, gid):
    table = font[tag].table
    lookups = table.LookupList.Lookup
    seen, alt = set(), {}
    for rec in table.FeatureList.FeatureRecord:
        if rec.FeatureTag != "aalt":
            continue
        for i in rec.Feature.LookupListIndex:
            if i in seen:
                continue
            seen.add(i)
            lookup = lookups[i]
            for st in lookup.SubTable:
                st = getattr(st, "ExtSubTable", st)
                mapping = getattr(st, "mapping", None) or getattr(st, "alternates", None) or {}
                for g, a in mapping.items():
                    alt.setdefault(gid[g], set()).update(gid[x] for x in (a if isinstance(a, list) else [a]))
    return alt


problems, report = [], []
o_gid = {n: i for i, n in enumerate(order)}
r_gid = {n: i for i, n in enumerate(names)}
for tag in ("GSUB", "GPOS"):
    if tag not in orig:
        continue
    if tag not in built:
        problems.append(f"{tag} is not rebuilt")
        continue
    index = font_index(tag)
    a = systems(orig, tag, lambda i: i)
    b = systems(built, tag, lambda i: index.get(i, i))
    for key in sorted(set(a) | set(b)):
        if key not in b:
            problems.append(f"{tag} {key} is lost")
        elif key not in a:
            problems.append(f"{tag} {key} is new: {sorted(b[key][0])}")
        elif a[key] != b[key]:
            fa, fb = a[key][0], b[key][0]
            diff = {t: (sorted(fa.get(t) or []), sorted(fb.get(t) or [])) for t in set(fa) | set(fb)
                    if fa.get(t) != fb.get(t)}
            problems.append(f"{tag} {key}: features {diff}, required {a[key][1]} vs {b[key][1]}")
    required = sum(1 for v in a.values() if v[1] is not None)
    if tag == "GSUB":
        if alternates(orig, tag, o_gid) != alternates(built, tag, r_gid):
            problems.append("aalt alternates differ")
    report.append(f"{tag} {len(a)} language systems, {required} with a required feature")
if len(sys.argv) > 6:
    out_dir, text = sys.argv[5:7]
    copy = TTFont(font_path, fontNumber=int(number))
    for tag in ("GSUB", "GPOS"):
        table = newTable(tag)
        table.decompile(built[tag].compile(built), copy)
        copy[tag] = table
    paths = [out_dir + "/original.ttf", out_dir + "/rebuilt.ttf"]
    orig.save(paths[0])
    copy.save(paths[1])
    shaped = [subprocess.run(["hb-shape", "--features=aalt", "--no-positions", "--no-clusters", p, text],
                             capture_output=True, text=True).stdout.strip() for p in paths]
    if shaped[0] != shaped[1]:
        problems.append(f"aalt shapes {shaped[1]}, the font {shaped[0]}")
    report.append("aalt " + shaped[1])
print("\n".join(problems) if problems else "ok\n" + "\n".join(report))
