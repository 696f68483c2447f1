#!/usr/bin/env bash
# Makes the fuzz seeds in tests/fuzz/seeds once, from the Debian fonts that
# set-up installs: a few glyphs each, TrueType, TrueType with colour tables,
# CFF, CFF with vertical metrics, and a collection with shared tables. The
# seeds are kept in git; run this only to make them anew.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh"
out="$top/tests/fuzz/seeds"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Debian's python3 holds fontTools, whatever python3 comes first on the path.
subset() {
  /usr/bin/python3 -m fontTools.subset --layout-features='*' --legacy-kern --drop-tables= \
    --name-languages='*' --glyph-names --notdef-outline "$@" 2>/dev/null
}
subset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf --text="Afé" --output-file="$out/dejavu-sans.ttf"
# The same with 'COLR' and 'CPAL' version 1, layers of both versions.
/usr/bin/python3 - "$out/dejavu-sans.ttf" "$out/dejavu-colr.ttf" <<'PY'
import sys
from fontTools.ttLib import TTFont
from fontTools.colorLib.builder import buildCOLR, buildCPAL
from fontTools.ttLib.tables.otTables import PaintFormat
f = TTFont(sys.argv[1])
order = f.getGlyphOrder()
a, g1, g2 = order[1], order[2], order[-1]
f["CPAL"] = buildCPAL([[(1, 0, 0, 1), (0, 0, 1, 0.5)], [(0, 1, 0, 1), (0.5, 0.5, 0.5, 1)]],
                      paletteTypes=[1, 2], paletteLabels=["Light", None],
                      paletteEntryLabels=[None, "Accent"], nameTable=f["name"])
solid = {"Format": PaintFormat.PaintSolid, "PaletteIndex": 1, "Alpha": 1.0}
# Version-0 layers beside the version-1 paints, as fonts keep them for old readers.
f["COLR"] = buildCOLR({g2: [(g1, 0), (a, 1)],
                       a: {"Format": PaintFormat.PaintColrLayers,
                           "Layers": [{"Format": PaintFormat.PaintGlyph, "Paint": solid, "Glyph": g1},
                                      {"Format": PaintFormat.PaintGlyph, "Paint": solid, "Glyph": g2}]}},
                      clipBoxes={a: (0, 0, 500, 700)})
f.save(sys.argv[2])
PY
# The same with damaged glyph entries: a 'loca' offset running backwards,
# one past the 'glyf' table, and a glyph whose last contour end claims more
# points than its bytes hold.
/usr/bin/python3 - "$out/dejavu-sans.ttf" "$out/dejavu-damaged-glyphs.ttf" <<'PY'
import struct, sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable
f = TTFont(sys.argv[1], recalcBBoxes=False, recalcTimestamp=False)
isLong = f['head'].indexToLocFormat == 1
glyf, loca = bytearray(f.reader['glyf']), bytearray(f.reader['loca'])
size = 4 if isLong else 2
def get(i):
    v = struct.unpack_from('>I' if isLong else '>H', loca, i * size)[0]
    return v if isLong else 2 * v
def put(i, v):
    struct.pack_into('>I' if isLong else '>H', loca, i * size, v if isLong else v // 2)
count = len(loca) // size - 1
simple = [g for g in range(count) if get(g + 1) - get(g) > 12 and struct.unpack_from('>h', glyf, get(g))[0] > 0]
at = get(simple[-1]) + 10 + 2 * (struct.unpack_from('>h', glyf, get(simple[-1]))[0] - 1)
struct.pack_into('>H', glyf, at, 0x7FFF)
put(2, get(1) - 2 if get(1) >= 2 else 0)
put(count - 1, len(glyf) + 64 if isLong else min(len(glyf) + 64, 0x1FFFE))
for tag, data in (('glyf', glyf), ('loca', loca)):
    t = DefaultTable(tag)
    t.data = bytes(data)
    f[tag] = t
f.save(sys.argv[2])
PY
# Damaged 'loca' entries of the same font, each as its own file: an entry of
# 2^32 - 1 in long offsets (the next glyph's length wraps to a few bytes), a
# start lowered into another glyph and an end raised above the next entry,
# the last of an even count of short entries falling, and the end of a
# composite's component past 'glyf'.
/usr/bin/python3 - "$out/dejavu-sans.ttf" "$out" <<'PY'
import struct, sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable
def damaged(name, isLong, change):
    f = TTFont(sys.argv[1], recalcBBoxes=False, recalcTimestamp=False)
    glyf, loca = bytes(f.reader['glyf']), bytes(f.reader['loca'])
    short = f['head'].indexToLocFormat == 0
    size = 2 if short else 4
    o = [struct.unpack_from('>H' if short else '>I', loca, i * size)[0] * (2 if short else 1)
         for i in range(len(loca) // size)]
    change(o, len(glyf))
    f['head'].indexToLocFormat = 1 if isLong else 0
    data = b''.join(struct.pack('>I', v) if isLong else struct.pack('>H', (v // 2) & 0xFFFF) for v in o)
    for tag, bytes_ in (('glyf', glyf), ('loca', data)):
        t = DefaultTable(tag)
        t.data = bytes_
        f[tag] = t
    f.save('%s/%s' % (sys.argv[2], name))
def wrapped(o, n):
    o[2] = 0xFFFFFFFF
def outOfOrder(o, n):
    o[3] = o[1] + 10
    o[5] = o[6] + 2
def lastFalls(o, n):
    o[-1] = o[-2] - 2
def componentPast(o, n):
    o[3] = 0x1FFFE
damaged('dejavu-loca-wrapped.ttf', True, wrapped)
damaged('dejavu-loca-out-of-order.ttf', False, outOfOrder)
damaged('dejavu-loca-short-falls.ttf', False, lastFalls)
damaged('dejavu-loca-component-past.ttf', False, componentPast)
PY
subset /usr/share/fonts/opentype/freefont/FreeSerif.otf --text="Afé" --output-file="$out/freeserif.otf"
subset /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc --font-number=0 --text="あ漢" \
  --output-file="$out/noto-sans-cjk.otf"
subset /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf --text="AV" --output-file="$work/a.ttf"
subset /usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf --text="AV" --output-file="$work/b.ttf"
/usr/bin/python3 - "$work/a.ttf" "$work/b.ttf" "$out/liberation-sans.ttc" <<'PY'
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection
c = TTCollection()
c.fonts = [TTFont(sys.argv[1]), TTFont(sys.argv[2])]
c.save(sys.argv[3], shareTables=True)
PY
# The CFF reader's seeds: the 'CFF ' tables of the two CFF seeds. The
# operators*.cff seeds beside them were built once with the tests' CFF
# builder (tests/support/cffcharstrings.h) and are kept as they are.
/usr/bin/python3 - "$out" "$top/tests/fuzz/cff/seeds" <<'PY'
import sys
from fontTools.ttLib import TTFont
for name in ("freeserif", "noto-sans-cjk"):
    f = TTFont("%s/%s.otf" % (sys.argv[1], name))
    open("%s/%s.cff" % (sys.argv[2], name), "wb").write(f.reader["CFF "])
PY
ls -l "$out" "$top/tests/fuzz/cff/seeds"
