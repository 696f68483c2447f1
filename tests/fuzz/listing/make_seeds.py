"""Writes the seeds of the table listing fuzzer: small subsets of the real
fonts that keep their GSUB, GPOS, GDEF and VORG tables, each under the
fuzzer's 64 KB input limit, a subset of Inter that keeps fvar and gvar, and
the AAT and variation tables of the listing tests, built byte by byte, each
in a small font of its own and all of them in one. Run with /usr/bin/python3
from this folder."""
import os
import struct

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


def p(fmt, *values):
    return struct.pack(">" + fmt, *values)


def bsln():
    return p("IHH", 0x10000, 0, 16) + p("32h", *[-120 if i == 3 else i * 10 for i in range(32)])


def fdsc():
    return p("II", 0x10000, 2) + b"wght" + p("I", 0x10000) + b"wdth" + p("I", 0xCCCD)


def feat():
    t = p("IHHI", 0x10000, 2, 2, 60)
    t += p("HHIHh", 1, 2, 36, 0xC000, 260) + p("HHIHh", 3, 0, 0, 0x4000, 255)
    t += p("HhHh", 2, 261, 4, -1) + bytes(16)
    t += p("HhI", 1, 256, 84) + p("HhII", 1, 0, 0x80000000, 88) + bytes(4)
    return t + p("HHHH", 3, 5, 22, 1)


def just():
    t = p("IHHH", 0x10000, 0, 0, 10) + p("HHHH", 0, 30, 58, 0) + bytes(12)
    t += p("IIiiiiHH", 1, 7, 0x18000, 0x8000, 0x20000, 0x10000, 1, 3)
    t += p("HI", 0, 3)
    t += p("HHIiiHHHH", 1, 0, 24, 0x8000, 0x10000, 1, 2, 11, 12)
    t += p("HHI", 2, 3, 16) + bytes(8)
    t += p("HHIH", 3, 1, 20, 5) + bytes(10)
    return t


def cvar():
    # Published layout over fvar's two axes: one tuple of every CVT entry, one
    # of three entries with an intermediate region (as fontTools writes them).
    return bytes.fromhex("00010000000200200012a00040000000000ce0002000c0000000c00040000000000101fe40012c80000540fda8030708000a030201020642ff38012c0004")


def cvt():
    return p("10h", *range(10, 110, 10))


def gvar():
    t = p("HHHHIHHI", 1, 0, 2, 1, 26, 2, 0, 30) + p("HHH", 0, 0, 12) + p("hh", 0x4000, -0x4000)
    return t + p("HHHHHH", 2, 20, 4, 0, 6, 0xC000) + p("hhhhhh", 0x2000, 0, 0, 0, 0x4000, 0)


def fvar():
    t = p("IHHHHHH", 0x10000, 16, 2, 2, 20, 1, 8)
    t += b"wght" + p("iiiHH", 0x10000, 0x40000, 0x90000, 0, 256)
    t += b"wdth" + p("iiiHH", 0x10000, 0x40000, 0x90000, 0, 257)
    return t + p("HHhh", 258, 0, 0x4000, -0x4000)


def lcar(fmt, records):
    t = p("IHH", 0x10000, fmt, 6) + p("HHHHH", 4, len(records), 4, 0, 0)
    at = 18 + 4 * len(records)
    for i, r in enumerate(records):
        t += p("HH", 10 + i, at)
        at += 2 + 2 * len(r)
    for r in records:
        t += p("H", len(r)) + p("%dh" % len(r), *r)
    return t


def prop():
    return p("IHHH", 0x10000, 1, 0x8000, 2) + p("HHHHH", 6, 1, 6, 0, 0) + p("HHH", 20, 10, 0x1003)


def trak():
    t = p("IHHHH", 0x10000, 0, 12, 0, 0) + p("HHI", 1, 3, 28) + p("iHH", 0, 256, 40)
    return t + p("iii", 9 << 16, 12 << 16, 24 << 16) + p("hhh", -10, 0, 15)


def mort():
    sub4 = p("HHIHHHHHHHH", 24, 0x8004, 1, 6, 4, 1, 4, 0, 0, 3, 9)
    sub2 = p("HHI", 8, 2, 2)
    body = p("HHHHH", 4, 0, 10, 18, 22) + bytes([0, 1, 0, 1, 1, 1, 0, 0]) + p("HH", 8, 0x8000) + p("HHHH", 8, 0, 0, 0)
    sub1 = p("HHI", 8 + len(body), 1, 4) + body
    subs = sub4 + sub2 + sub1
    chain = p("IIHH", 1, 12 + 12 + len(subs), 1, 3) + p("HHII", 3, 5, 0x10, 0x20) + subs
    return p("II", 0x10000, 1) + chain


def vertical():
    vhea = p("I15hH", 0x00011000, 880, -120, 0, 1000, -50, 3, 990, 0, 1, 0, 0, 0, 0, 0, 0, 2)
    return vhea, p("HhHhh", 1000, -50, 900, 10, -50)


def names():
    records = [(256, "Weight"), (258, "Bold"), (260, "Ligatures"), (261, "Common")]
    t = p("HHH", 0, len(records), 6 + 12 * len(records))
    offset = 0
    for i, text in records:
        t += p("HHHHHH", 3, 1, 0x409, i, 2 * len(text), offset)
        offset += 2 * len(text)
    return t + b"".join(text.encode("utf-16-be") for _, text in records)


def aat_seeds(here):
    from fontTools.ttLib import newTable
    from fontTools.ttLib.tables.DefaultTable import DefaultTable
    vhea, vmtx = vertical()
    tables = {
        "bsln": bsln(), "fdsc": fdsc(), "feat": feat(), "just": just(), "cvar": cvar(), "gvar": gvar(),
        "fvar": fvar(), "lcar": lcar(0, [[100, -20], [300]]), "opbd": lcar(1, [[-5, 6, 7], [1, 2, 3]]),
        "prop": prop(), "trak": trak(), "mort": mort(), "vhea": vhea, "vmtx": vmtx, "cvt ": cvt(),
    }
    # cvar reads its axes from fvar and its entries from cvt.
    groups = [[tag] + (["fvar", "cvt "] if tag == "cvar" else []) for tag in tables
              if tag not in ("vhea", "vmtx", "cvt ")] + [["vhea", "vmtx"], list(tables)]
    for group in groups:
        font = TTFont()
        font.setGlyphOrder([".notdef", "g1", "g2"])
        maxp = DefaultTable("maxp")
        maxp.data = p("IH", 0x5000, 3)
        font["maxp"] = maxp
        for tag in group + ["name"]:
            t = DefaultTable(tag)
            t.data = names() if tag == "name" else tables[tag]
            font[tag] = t
        name = "aat-%s.ttf" % ("all" if len(group) > 3 else group[0] if group[0] == "cvar" else "-".join(group))
        out = os.path.join(here, name)
        font.save(out)
        print(name, os.path.getsize(out))


def inter_seed(here):
    font = TTFont("/usr/share/fonts/truetype/inter-vf/Inter.var.ttf")
    options = subset.Options()
    options.name_IDs = ["*"]
    options.notdef_outline = False
    options.layout_features = []
    sub = subset.Subsetter(options)
    sub.populate(text="Ag")
    sub.subset(font)
    out = os.path.join(here, "inter-var.ttf")
    font.save(out)
    size = os.path.getsize(out)
    print("inter-var.ttf", size, sorted(t for t in font.keys() if t in ("fvar", "gvar")))
    assert size < 65536


if __name__ == "__main__":
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")
    aat_seeds(here)
    inter_seed(here)
    main()
