"""The locale words of fealocales.py shaped in a font and in fonts rebuilt
from its exported feature file onto a copy without GSUB, GPOS and GDEF: by
fontTools' feaLib here, and by the program's own import (done by the
caller). Words whose shaping in the original reaches a glyph the export
leaves out are not counted.

usage: fealocalewords.py SCRIPTDIR strip FONT OUT
       fealocalewords.py SCRIPTDIR compare FONT FEA NAMES STRIPPED IMPORTED OUTDIR [LEFTOUT ...]
SCRIPTDIR holds fealocales.py. strip writes the copy. compare prints, per
rebuild, "KIND alike/total" and then every word that differs as
"KIND LANGUAGE WORD", and last "ots ok" or what ots-sanitize said."""
import os
import sys

sys.path.insert(0, sys.argv[1])
import fealocales  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402

command = sys.argv[2]
if command == "strip":
    font = TTFont(sys.argv[3])
    for tag in ("GSUB", "GPOS", "GDEF"):
        if tag in font:
            del font[tag]
    font.save(sys.argv[4])
    sys.exit(0)

font_path, fea, names, stripped, imported, out_dir = sys.argv[3:9]
left_out = sys.argv[9:]
original = TTFont(font_path)
order = original.getGlyphOrder()
left_ids = {str(order.index(n)) for n in left_out}
cmap = original.getBestCmap() or {}
single = os.path.join(out_dir, "original.ttf")
original.save(single)
rebuilt = os.path.join(out_dir, "fealib.ttf")
fealocales.build_fealib(font_path, 0, fea, names, stripped, rebuilt)
scratch = os.path.join(out_dir, "words.txt")
verdicts = []
for kind, path in (("fealib", rebuilt), ("import", imported)):
    total = alike = 0
    differing = []
    for language, words in fealocales.locale_words().items():
        words = [w for w in words if all(ord(c) in cmap for c in w)]
        if not words:
            continue
        a = fealocales.hb(single, language, "ltr", words, scratch)
        b = fealocales.hb(path, language, "ltr", words, scratch)
        for w, x, y in zip(words, a, b):
            if any(g.split("=")[0] in left_ids for g in x.strip("[]").split("|")):
                continue
            total += 1
            if x == y:
                alike += 1
            else:
                differing.append(f"{kind} {language} {w}")
    print(f"{kind} {alike}/{total}")
    for d in differing:
        print(d)
    verdicts.append(f"{kind} {fealocales.ots(path)}")
print("\n".join(verdicts))
