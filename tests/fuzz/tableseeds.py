#!/usr/bin/python3
"""Cuts one small font per table family the decoders read from the Debian
fonts, so that every decoder and encoder of the font file entry starts from
real input, and the inputs of the glyph edit entry. Run once by hand with
Debian's python3 (it holds fontTools); the outputs are kept in git:

    /usr/bin/python3 tests/fuzz/tableseeds.py

Beyond the fonts scripts/setup.sh installs, it reads the URW base fonts
(fonts-urw-base35) for a 'PCLT' table.
"""
import io
import os
import struct
import sys

from fontTools import subset
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
from fontTools.ttLib.ttCollection import TTCollection

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "seeds")
EDIT_SEEDS = os.path.join(HERE, "edit", "seeds")
FONTS = "/usr/share/fonts"


def cut(path, text, number=0, features="*", keep_hinting=True):
    """The glyphs of text (and .notdef) of a font, every table kept."""
    options = subset.Options()
    options.layout_features = [features] if features else []
    options.legacy_kern = True
    options.drop_tables = []
    options.name_languages = ["*"]
    options.glyph_names = True
    options.notdef_outline = True
    options.hinting = keep_hinting
    # Tables the subsetter cannot cut ('PCLT', 'BASE') are kept whole.
    options.passthrough_tables = True
    options.font_number = number
    font = subset.load_font(path, options)
    s = subset.Subsetter(options)
    s.populate(text=text)
    s.subset(font)
    # The same seeds from the same fonts, whenever the script runs.
    font.recalcTimestamp = False
    # Tables that nothing here reads, which would only make a seed large.
    for tag in ("BDF ", "DSIG", "FFTM"):
        if tag in font:
            del font[tag]
    return font


def save(font, name, folder=SEEDS):
    out = io.BytesIO()
    font.save(out)
    data = out.getvalue()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
    return data


def renamed_tables(data, renames):
    """The font's bytes with table tags replaced (the directory stays sorted
    only where the new tags sort as the old ones did, which readers do not
    need)."""
    data = bytearray(data)
    count = struct.unpack(">H", data[4:6])[0]
    for i in range(count):
        at = 12 + 16 * i
        tag = bytes(data[at:at + 4])
        if tag in renames:
            data[at:at + 4] = renames[tag]
    return bytes(data)


def with_extension_lookups(font):
    """Every lookup of GSUB and GPOS moved behind an Extension lookup."""
    for tag, ext_type, ext_class in (("GSUB", 7, otTables.ExtensionSubst), ("GPOS", 9, otTables.ExtensionPos)):
        if tag not in font:
            continue
        for lookup in font[tag].table.LookupList.Lookup:
            if lookup.LookupType == ext_type:
                continue
            wrapped = []
            for sub in lookup.SubTable:
                ext = ext_class()
                ext.Format = 1
                ext.ExtensionLookupType = lookup.LookupType
                ext.ExtSubTable = sub
                wrapped.append(ext)
            lookup.LookupType = ext_type
            lookup.SubTable = wrapped


def with_every_cmap_format(font):
    """A 'cmap' with a subtable of each format fontTools writes: 0, 4, 6, 12,
    13 and 14, over the font's codes."""
    best = font.getBestCmap()
    order = font.getGlyphOrder()
    tables = []

    def table(fmt, platform, encoding, mapping):
        t = CmapSubtable.newSubtable(fmt)
        t.platformID, t.platEncID, t.language = platform, encoding, 0
        t.cmap = mapping
        tables.append(t)
        return t

    table(0, 1, 0, {c: g for c, g in best.items() if c < 256})
    table(4, 3, 1, {c: g for c, g in best.items() if c < 0x10000})
    low = min(best)
    table(6, 0, 3, {c: best.get(c, ".notdef") for c in range(low, min(low + 8, 0x10000))})
    table(12, 3, 10, dict(best))
    table(13, 0, 6, {0x10000 + i: order[1] for i in range(4)})
    uvs = table(14, 0, 5, {})
    first = sorted(best)[0]
    # A default variation and one whose glyph is not the code's own.
    last = sorted(best)[-1]
    other = next(g for g in order[1:] if g != best[last])
    uvs.uvsDict = {0xFE00: [(first, None), (last, other)]}
    font["cmap"].tables = tables


def with_device_metrics(font):
    """'hdmx', 'LTSH' and 'VDMX' (two ratios sharing a group), and a 'cmap'
    format 2 subtable beside format 0, which no installed font has."""
    order = font.getGlyphOrder()
    hmtx = font["hmtx"].metrics
    upem = font["head"].unitsPerEm
    hdmx = newTable("hdmx")
    hdmx.hdmx = {ppem: {g: (hmtx[g][0] * ppem + upem // 2) // upem for g in order} for ppem in (9, 12, 16)}
    font["hdmx"] = hdmx
    ltsh = newTable("LTSH")
    ltsh.version = 0
    ltsh.yPels = {g: 1 + i for i, g in enumerate(order)}
    font["LTSH"] = ltsh
    vdmx = newTable("VDMX")
    vdmx.version = 1
    vdmx.ratRanges = [dict(bCharSet=1, xRatio=0, yStartRatio=0, yEndRatio=0, groupIndex=0),
                      dict(bCharSet=1, xRatio=1, yStartRatio=1, yEndRatio=1, groupIndex=0)]
    vdmx.groups = [{8: (7, -2), 9: (8, -2), 10: (9, -3)}]
    vdmx.numRecs, vdmx.numRatios = len(vdmx.groups), len(vdmx.ratRanges)
    font["VDMX"] = vdmx
    best = font.getBestCmap()
    for fmt, platform, encoding in ((0, 1, 0), (2, 3, 2)):
        t = CmapSubtable.newSubtable(fmt)
        t.platformID, t.platEncID, t.language = platform, encoding, 0
        t.cmap = {c: g for c, g in best.items() if c < 256}
        font["cmap"].tables.append(t)


def device_metrics_seed():
    font = cut(FONTS + "/truetype/dejavu/DejaVuSans.ttf", "Ab", features="")
    with_device_metrics(font)
    return save(font, "dejavu-device-metrics.ttf")


def control(glyph, point, dx, dy, steps, metrics):
    """The 8 bytes ahead of the font in a glyph edit input."""
    return struct.pack(">HHbbBb", glyph, point, dx, dy, steps, metrics)


def main():
    os.makedirs(SEEDS, exist_ok=True)
    os.makedirs(EDIT_SEEDS, exist_ok=True)
    made = {}

    # 'PCLT' beside a name-keyed CFF with subroutines.
    made["nimbus-pclt.otf"] = save(cut(FONTS + "/opentype/urw-base35/NimbusSans-Regular.otf", "Ag"),
                                   "nimbus-pclt.otf")
    # Version 0 'COLR' layers and 'CPAL' as a real font holds them, with
    # Arabic joining forms in GSUB and marks in GPOS.
    made["amiri-colr.ttf"] = save(cut(FONTS + "/opentype/fonts-hosny-amiri/AmiriQuranColored.ttf", "بس"),
                                  "amiri-colr.ttf")
    # Embedded bitmap strikes of a real font, vertical metrics and 'VORG'.
    uming = cut(FONTS + "/truetype/arphic/uming.ttc", "漢", features="")
    made["uming-ebdt.ttf"] = save(uming, "uming-ebdt.ttf")
    # The same strikes under Apple's tags.
    apple = renamed_tables(made["uming-ebdt.ttf"], {b"EBLC": b"bloc", b"EBDT": b"bdat"})
    with open(os.path.join(SEEDS, "uming-bloc.ttf"), "wb") as f:
        f.write(apple)
    made["uming-bloc.ttf"] = apple
    # Variation tables beside the outlines ('fvar', 'gvar', 'HVAR', 'STAT').
    made["inter-variable.ttf"] = save(cut(FONTS + "/truetype/inter-vf/Inter.var.ttf", "Ag", features=""),
                                      "inter-variable.ttf")
    # Devanagari conjuncts: chained contextual and ligature lookups, marks.
    made["lohit-devanagari.ttf"] = save(cut(FONTS + "/truetype/lohit-devanagari/Lohit-Devanagari.ttf", "क्षि"),
                                        "lohit-devanagari.ttf")
    # Every lookup behind an Extension lookup.
    ext = cut(FONTS + "/truetype/dejavu/DejaVuSans.ttf", "fifl", features="*")
    with_extension_lookups(ext)
    made["dejavu-extension.ttf"] = save(ext, "dejavu-extension.ttf")
    # Every 'cmap' subtable format, and a 'post' of format 3 (no names).
    cmaps = cut(FONTS + "/truetype/dejavu/DejaVuSans.ttf", "Ab", features="")
    with_every_cmap_format(cmaps)
    cmaps["post"].formatType = 3.0
    made["dejavu-cmap-formats.ttf"] = save(cmaps, "dejavu-cmap-formats.ttf")
    # The device metrics tables and cmap format 2, for their listings.
    made["dejavu-device-metrics.ttf"] = device_metrics_seed()
    # A font whose only outlines are 'CFF2'.
    from fontTools.varLib.cff import convertCFFtoCFF2
    cff2 = cut(FONTS + "/opentype/freefont/FreeSerif.otf", "A", features="")
    convertCFFtoCFF2(cff2)
    made["freeserif-cff2.otf"] = save(cff2, "freeserif-cff2.otf")
    # A collection of two CID-keyed CFF fonts.
    path = FONTS + "/opentype/noto/NotoSansCJK-Regular.ttc"
    collection = TTCollection()
    collection.fonts = [cut(path, "あ", number=n, features="") for n in (0, 1)]
    out = io.BytesIO()
    collection.save(out, shareTables=True)
    made["noto-sans-cjk-cff.ttc"] = out.getvalue()
    with open(os.path.join(SEEDS, "noto-sans-cjk-cff.ttc"), "wb") as f:
        f.write(made["noto-sans-cjk-cff.ttc"])

    # Glyph edit inputs: the control bytes, then the font. Glyph 1 of each
    # seed has points; steps: 1 undo, 2 redo, 4 metrics edit, 8 shift onto
    # the outline, 16 the second font of a collection.
    edits = {
        "dejavu-shift-undo-redo.ttf": (control(1, 0, 40, -20, 1 | 2 | 4, 12), "dejavu-sans.ttf"),
        "freeserif-shift-metrics.otf": (control(1, 3, -30, 25, 4, -8), "freeserif.otf"),
        "noto-cjk-shift-undo.otf": (control(1, 5, 10, 10, 1 | 4, 20), "noto-sans-cjk.otf"),
        "liberation-second-font.ttc": (control(2, 1, 15, 0, 2 | 4 | 16, 6), "liberation-sans.ttc"),
    }
    for name, (head, font) in edits.items():
        with open(os.path.join(SEEDS, font), "rb") as f:
            body = f.read()
        with open(os.path.join(EDIT_SEEDS, name), "wb") as f:
            f.write(head + body)
        made["edit/" + name] = head + body

    for name, data in sorted(made.items()):
        print("%-32s %6d bytes" % (name, len(data)))


if __name__ == "__main__":
    sys.exit(main())
