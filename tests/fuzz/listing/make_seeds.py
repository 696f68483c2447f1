"""Writes the seeds of the table listing fuzzer: small subsets of the real
fonts that keep their GSUB, GPOS, GDEF and VORG tables, each under the
fuzzer's 64 KB input limit. Run with /usr/bin/python3 from this folder."""
import os

from fontTools import subset
from fontTools.ttLib import TTFont

SEEDS = [
    ("dejavu-sans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, "fiflffAVTWYo\u00e1\u00e9\u00f1\u0301\u0308"),
    ("liberation-sans.ttf", "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 0, "AVTWYaeoyLP"),
    ("freeserif.otf", "/usr/share/fonts/opentype/freefont/FreeSerif.otf", 0, "fiffflAVTo\u0915\u094d\u0937"),
    ("noto-sans-cjk.otf", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0,
     "\u4e00\u4e01\u4e03\u3001\u3002\u300c\u300d\u30fc\uff08\uff09"),
]
# Seeds that keep their glyph programs, for the listing of every glyph.
HINTED = [
    ("dejavu-sans-hinted.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, "A\u00c5fi%\u01fa"),
]


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")
    os.makedirs(here, exist_ok=True)
    for name, path, number, text in SEEDS + HINTED:
        font = TTFont(path, fontNumber=number)
        options = subset.Options()
        options.layout_features = ["*"]
        options.name_IDs = []
        options.notdef_outline = False
        options.hinting = (name, path, number, text) in HINTED
        options.drop_tables += ["DSIG", "FFTM", "kern"]
        sub = subset.Subsetter(options)
        sub.populate(text=text)
        sub.subset(font)
        out = os.path.join(here, name)
        font.save(out)
        size = os.path.getsize(out)
        print(name, size, sorted(t for t in font.keys() if t in ("GSUB", "GPOS", "GDEF", "VORG")))
        assert size < 65536, name


if __name__ == "__main__":
    main()
