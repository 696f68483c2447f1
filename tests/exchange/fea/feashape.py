"""Compiles a whole exported feature file with fontTools' feaLib into a copy
of the font without GSUB, GPOS, GDEF and BASE (the tables built against the
exported glyph names), then shapes sample texts with HarfBuzz's hb-shape in
the original and the copy and prints each text whose glyph ids, clusters or
positions differ.

usage: feashape.py FONT NUMBER FEATUREFILE NAMESFILE OUTDIR [[differs:]DIRECTION:TEXT ...]
A text marked "differs:" is expected to shape differently (it reaches rules
the export leaves out). Prints "ok N" with the number of texts shaped, or
the texts that do not shape as expected, and ots-sanitize's complaint when it
refuses the rebuilt font."""
import subprocess
import sys

from fontTools.feaLib.builder import addOpenTypeFeatures
from fontTools.ttLib import TTFont, newTable

font_path, number, fea_path, names_path, out_dir = sys.argv[1:6]
texts = sys.argv[6:]
orig = TTFont(font_path, fontNumber=int(number))
order = orig.getGlyphOrder()
names = open(names_path, encoding="latin-1").read().split("\n")[: len(order)]

built = TTFont()
built.setGlyphOrder(names)
built["name"] = newTable("name")
built["name"].names = []
addOpenTypeFeatures(built, fea_path, tables=["GSUB", "GPOS", "GDEF"])

copy = TTFont(font_path, fontNumber=int(number))
for tag in ("GSUB", "GPOS", "GDEF", "BASE"):
    if tag in copy:
        del copy[tag]
# Glyph ids are what both fonts share: the tables move over as bytes.
for tag in ("GSUB", "GPOS", "GDEF"):
    if tag in built:
        table = newTable(tag)
        table.decompile(built[tag].compile(built), copy)
        copy[tag] = table
single = out_dir + "/original.ttf"
rebuilt = out_dir + "/rebuilt.ttf"
orig.save(single)
copy.save(rebuilt)


def shape(path, direction, text):
    return subprocess.run(["hb-shape", "--no-glyph-names", "--direction=" + direction, path, text],
                          capture_output=True, text=True).stdout.strip()


differ = []
for item in texts:
    expected_same = not item.startswith("differs:")
    direction, _, text = item.removeprefix("differs:").partition(":")
    a, b = shape(single, direction, text), shape(rebuilt, direction, text)
    if (a == b) != expected_same or not a:
        differ.append(f"{text}: {a} vs {b}" if expected_same else f"{text} shapes alike: {a}")
ots = subprocess.run(["ots-sanitize", rebuilt, out_dir + "/sanitized.ttf"], capture_output=True, text=True)
if ots.returncode:
    differ.append("ots refuses the rebuilt font: " + (ots.stderr or ots.stdout).strip()[:300])
print("\n".join(differ) if differ else f"ok {len(texts)}")
