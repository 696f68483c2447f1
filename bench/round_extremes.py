#!/usr/bin/python3
# The share of round glyphs' tops and bottoms that a hinted font puts on whole
# pixels: o n e s c O C G S 0 3 6 8 9 at 10 to 20 ppem, FreeType's version 40
# interpreter (35 with --v35), the glyph's highest and lowest hinted point.
#   round_extremes.py FONT...
import os, sys
v35 = '--v35' in sys.argv
os.environ['FREETYPE_PROPERTIES'] = 'truetype:interpreter-version=%d' % (35 if v35 else 40)
import freetype
from fontTools.ttLib import TTFont

letters = 'onescOCGS03689'
for path in [a for a in sys.argv[1:] if not a.startswith('--')]:
    font = TTFont(path)
    cmap, order = font.getBestCmap(), font.getGlyphOrder()
    face = freetype.Face(path)
    whole = total = 0
    off = []
    for ppem in range(10, 21):
        face.set_pixel_sizes(0, ppem)
        for ch in letters:
            if ord(ch) not in cmap:
                continue
            face.load_glyph(order.index(cmap[ord(ch)]), freetype.FT_LOAD_NO_AUTOHINT | freetype.FT_LOAD_NO_BITMAP)
            ys = [p[1] for p in face.glyph.outline.points]
            for name, y in (('top', max(ys)), ('bottom', min(ys))):
                total += 1
                if y % 64 == 0:
                    whole += 1
                elif len(off) < 8:
                    off.append('%s@%d %s %.2f' % (ch, ppem, name, y / 64.0))
    print('%s: %d of %d extremes on whole pixels (%.0f %%); e.g. %s' % (
        os.path.basename(path), whole, total, 100.0 * whole / max(total, 1), ', '.join(off)))
