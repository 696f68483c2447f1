# The glyph statistics of the checker's Statistics page as fontTools
# recomputes them: bounding boxes of every glyph, 'maxp' and 'hhea' recalc,
# and for TrueType the longest glyph program beside 'fpgm' and 'prep'.
# Prints the milliseconds from opening the font to the last value.
import sys
import time

from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont

start = time.perf_counter()
f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]))
order = f.getGlyphOrder()
if 'glyf' in f:
    g = f['glyf']
    for n in order:
        if g[n].numberOfContours != 0:
            g[n].recalcBounds(g)
    f['maxp'].recalc(f)
    ins = [len(g[n].program.getBytecode()) if hasattr(g[n], 'program') else 0 for n in order]
    for t in ('fpgm', 'prep'):
        if t in f:
            ins.append(len(f[t].program.getBytecode()))
    longest = max(ins)
else:
    gs = f.getGlyphSet()
    for n in order:
        gs[n].draw(BoundsPen(gs))
f['hhea'].recalc(f)
if 'vhea' in f:
    f['vhea'].recalc(f)
print((time.perf_counter() - start) * 1000)
