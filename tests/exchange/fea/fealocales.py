"""The feature-file round trip on real text: each font is exported by the
program (bench's kyv_fearoundtrip_dump), then rebuilt twice from the file
onto a copy without GSUB, GPOS and GDEF: (a) by fontTools' feaLib, (b) by the
program's own import. Words of Debian's locale data (/usr/share/i18n/locales,
every quoted text of a locale, split at blanks) are shaped with hb-shape in
the locale's language in the original and in each rebuilt font; a word
counts as alike when glyphs, clusters and positions agree. Every rebuilt
font goes through ots-sanitize.

usage: fealocales.py [--stand-ins] DUMP OUTDIR FONT:MEMBER[:ttb] ...
  ttb: shape vertically as well.
  --stand-ins: the import reads a copy of the file in which the statements
  that the compiler does not take yet have stand-ins (mark classes moved out
  of the lookup blocks, glyph names with a leading period left out of the
  GDEF classes, "required" dropped), to measure the rest of the import.
Prints per font and rebuild "words alike/total (percent)", ots's verdict and
the first differing words with their language."""
import collections
import os
import re
import shutil
import subprocess
import sys

from fontTools.feaLib.builder import addOpenTypeFeatures
from fontTools.ttLib import TTFont, newTable

LOCALES = "/usr/share/i18n/locales"
LOCALE_NAME = re.compile(r"^([a-z]{2,3})(_[A-Z]{2})?(@.*)?$")
CODE = re.compile(r"<U([0-9A-Fa-f]{4,8})>")
QUOTED = re.compile(r'"((?:[^"\\/]|[\\/].)*)"')


def locale_words():
    """{language: sorted words} from every locale file."""
    words = collections.defaultdict(set)
    for name in sorted(os.listdir(LOCALES)):
        m = LOCALE_NAME.match(name)
        if not m:
            continue
        language = m.group(1)
        text = open(os.path.join(LOCALES, name), encoding="utf-8", errors="replace").read()
        if "LC_" not in text:
            continue
        for line in text.splitlines():
            if line.lstrip().startswith("%"):
                continue
            for quoted in QUOTED.findall(line):
                decoded = CODE.sub(lambda c: chr(int(c.group(1), 16)), quoted)
                for token in decoded.split():
                    token = token.strip(".,;:()[]\"'")
                    if "%" in token or "<" in token or "/" in token and "\\" in token:
                        continue
                    if any(ch.isalnum() for ch in token):
                        words[language].add(token)
    return {k: sorted(v) for k, v in words.items()}


def hb(font, language, direction, words, scratch):
    with open(scratch, "w", encoding="utf-8") as f:
        f.write("\n".join(words) + "\n")
    out = subprocess.run(["hb-shape", "--no-glyph-names", "--language=" + language, "--direction=" + direction,
                          "--text-file=" + scratch, font], capture_output=True, text=True).stdout
    lines = out.split("\n")
    return lines[: len(words)]


def build_fealib(font_path, member, fea, names_path, stripped, out):
    order = TTFont(font_path, fontNumber=member, lazy=True).getGlyphOrder()
    names = open(names_path, encoding="latin-1").read().split("\n")[: len(order)]
    built = TTFont()
    built.setGlyphOrder(names)
    built["name"] = newTable("name")
    built["name"].names = []
    addOpenTypeFeatures(built, fea, tables=["GSUB", "GPOS", "GDEF"])
    copy = TTFont(stripped)
    # Glyph ids are what both fonts share: the tables move over as bytes.
    for tag in ("GSUB", "GPOS", "GDEF"):
        if tag in built:
            table = newTable(tag)
            table.decompile(built[tag].compile(built), copy)
            copy[tag] = table
    copy.save(out)


def stand_ins(src, dst):
    lines = open(src, encoding="utf-8").read().split("\n")
    marks = [l.strip() for l in lines if re.match(r"^\s*markClass ", l)]
    out, placed = [], False
    for l in lines:
        if re.match(r"^\s*markClass ", l):
            continue
        if not placed and out and out[-1].startswith(("languagesystem", "# languagesystem")) \
                and not l.startswith(("languagesystem", "# languagesystem")):
            out += marks
            placed = True
        l = l.replace(" required ;", " ;")
        out.append(re.sub(r"\\\.(?!notdef)[A-Za-z0-9_.]+ ?", "", l) if l.startswith("@") or l.startswith("        ") else l)
    open(dst, "w", encoding="utf-8").write("\n".join(out))


def ots(path):
    r = subprocess.run(["ots-sanitize", path, os.devnull], capture_output=True, text=True)
    return "ots ok" if r.returncode == 0 else "ots REFUSED: " + (r.stderr or r.stdout).strip()[:300]


def main():
    args = sys.argv[1:]
    use_stand_ins = args[:1] == ["--stand-ins"]
    if use_stand_ins:
        args = args[1:]
    dump, out_dir = args[:2]
    specs = args[2:]
    words = locale_words()
    os.makedirs(out_dir, exist_ok=True)
    scratch = os.path.join(out_dir, "words.txt")
    worst = 100.0
    for spec in specs:
        parts = spec.split(":")
        font_path, member = parts[0], int(parts[1]) if len(parts) > 1 else 0
        directions = ["ltr"] + (["ttb"] if "ttb" in parts[2:] else [])
        base = os.path.join(out_dir, os.path.splitext(os.path.basename(font_path))[0] + "-%d" % member)
        fea, names = base + ".fea", base + ".names"
        r = subprocess.run([dump, "export", font_path, str(member), fea, names], capture_output=True, text=True)
        if r.returncode:
            print(f"{font_path}: export failed: {r.stderr.strip()}")
            worst = 0
            continue
        original = base + "-original.ttf"
        stripped = base + "-stripped.ttf"
        f = TTFont(font_path, fontNumber=member)
        f.save(original)
        cmap = f.getBestCmap() or {}
        for tag in ("GSUB", "GPOS", "GDEF"):
            if tag in f:
                del f[tag]
        f.save(stripped)
        rebuilt = {}
        try:
            build_fealib(font_path, member, fea, names, stripped, base + "-fealib.ttf")
            rebuilt["fealib"] = base + "-fealib.ttf"
        except Exception as e:  # noqa: BLE001 - the reason is the figure
            print(f"{font_path}: feaLib refused the file: {str(e)[:400]}")
            worst = 0
        imported = base + "-imported.ttf"
        shutil.copy(stripped, imported)
        imported_fea = fea
        if use_stand_ins:
            imported_fea = base + "-stand-ins.fea"
            stand_ins(fea, imported_fea)
        r = subprocess.run([dump, "import", imported, imported_fea], capture_output=True, text=True)
        if r.returncode == 0:
            rebuilt["import"] = imported
        else:
            lines = [l for l in (r.stdout + r.stderr).splitlines() if "ERROR" in l or "failed" in l]
            seen = []
            for l in lines:
                if l not in seen:
                    seen.append(l)
            print(f"{font_path}: the import failed: " + " | ".join(seen[:4])[:600])
        for kind, path in rebuilt.items():
            verdict = ots(path)
            for direction in directions:
                total = alike = 0
                examples = []
                for language, ws in words.items():
                    ws = [w for w in ws if all(ord(c) in cmap for c in w)]
                    if not ws:
                        continue
                    a = hb(original, language, direction, ws, scratch)
                    b = hb(path, language, direction, ws, scratch)
                    for w, x, y in zip(ws, a, b):
                        total += 1
                        if x == y:
                            alike += 1
                        elif len(examples) < 6:
                            examples.append(f"{language} {w!r}: {x} vs {y}")
                pct = 100.0 * alike / total if total else 0.0
                worst = min(worst, pct)
                print(f"{os.path.basename(font_path)}:{member} {kind} {direction}: {alike}/{total} words alike "
                      f"({pct:.3f} %), {verdict}")
                for e in examples:
                    print("    " + e[:400])
    print(f"worst {worst:.3f} %")


if __name__ == "__main__":
    main()
