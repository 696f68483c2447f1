"""The boxes of a Type 1 font converted into OpenType against fontTools' bounds of the source.

usage: type1boxes.py build OUT.pfa
       type1boxes.py check SOURCE CONVERTED.otf
build writes a small font whose extremes lie inside curves, on every side: the top of H (fontTools
bounds it at 0 0 500 750), the bottom of o, the left of x and the right of D.
check prints "ok NAME" or "bad NAME: why" for the head box, each glyph's left side bearing, the
hhea extremes and the x and cap heights of OS/2, each from the source's outlines.
"""
import math
import sys

from fontTools import t1Lib
from fontTools.misc import eexec
from fontTools.misc.psCharStrings import T1CharString
from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont

GLYPHS = {
    '.notdef': [0, 500, 'hsbw', 'endchar'],
    'H': [0, 600, 'hsbw', 0, 0, 'rmoveto', 0, 1000, 500, 0, 0, -1000, 'rrcurveto', 'closepath', 'endchar'],
    'o': [0, 500, 'hsbw', 0, 0, 'rmoveto', 0, -400, 400, 0, 0, 400, 'rrcurveto', 'closepath', 'endchar'],
    'x': [0, 600, 'hsbw', 500, 0, 'rmoveto', -1000, 0, 0, 1000, 1000, 0, 'rrcurveto', 'closepath', 'endchar'],
    'D': [0, 800, 'hsbw', 0, 0, 'rmoveto', 900, 0, 0, 800, -900, 0, 'rrcurveto', 'closepath', 'endchar'],
    'space': [0, 250, 'hsbw', 'endchar'],
}
CODES = {'H': 72, 'o': 111, 'x': 120, 'D': 68, 'space': 32}


def build(path):
    def rd(program):
        c = T1CharString(program=program)
        c.compile()
        data = eexec.encrypt(b'\0\0\0\0' + c.bytecode, 4330)[0]
        return b'%d RD ' % len(data) + data

    private = [b'dup /Private 8 dict dup begin',
               b'/RD {string currentfile exch readstring pop} executeonly def',
               b'/ND {noaccess def} executeonly def', b'/NP {noaccess put} executeonly def',
               b'/BlueValues [] def /MinFeature {16 16} def /password 5839 def',
               b'/Subrs 0 array ND',
               b'2 index /CharStrings %d dict dup begin' % len(GLYPHS)]
    for name, program in GLYPHS.items():
        private.append(b'/' + name.encode() + b' ' + rd(program) + b' ND')
    private += [b'end', b'end', b'readonly put', b'noaccess put', b'dup /FontName get exch definefont pop',
                b'mark currentfile closefile\n']
    cipher = eexec.encrypt(b'abcd' + b'\n'.join(private), 55665)[0].hex()
    clear = ['%!PS-AdobeFont-1.0: KyvBoxes 001.000', '11 dict begin', '/FontName /KyvBoxes def',
             '/FontType 1 def', '/PaintType 0 def', '/FontMatrix [0.001 0 0 0.001 0 0] readonly def',
             '/FontBBox {-250 -300 675 1000} readonly def',
             '/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for']
    clear += ['dup %d /%s put' % (c, n) for n, c in CODES.items()]
    clear += ['readonly def', 'currentdict end', 'currentfile eexec']
    with open(path, 'w') as f:
        f.write('\n'.join(clear) + '\n')
        for i in range(0, len(cipher), 64):
            f.write(cipher[i:i + 64] + '\n')
        f.write(('0' * 64 + '\n') * 8 + 'cleartomark\n')


def report(name, ok, why=""):
    print(("ok %s" % name) if ok else ("bad %s: %s" % (name, why)))


# A bound rounded out to whole units as the box stores it; what separates two exact computations of
# the same extreme is far below a unit.
def floor(v):
    return {math.floor(v - 1e-6), math.floor(v + 1e-6)}


def ceil(v):
    return {math.ceil(v - 1e-6), math.ceil(v + 1e-6)}


def check(source, converted):
    t1 = t1Lib.T1Font(source)
    t1.parse()
    glyphs = t1.getGlyphSet()
    font = TTFont(converted)
    bounds, widths = {}, {}
    for name in glyphs.keys():
        pen = BoundsPen(glyphs)
        glyphs[name].draw(pen)
        widths[name] = math.floor(glyphs[name].width + 0.5)
        if pen.bounds:
            bounds[name] = pen.bounds
    inked = bounds.values()
    head = font['head']
    want = (min(b[0] for b in inked), min(b[1] for b in inked), max(b[2] for b in inked), max(b[3] for b in inked))
    got = (head.xMin, head.yMin, head.xMax, head.yMax)
    report('head box', all(g in r(w) for g, w, r in zip(got, want, (floor, floor, ceil, ceil))),
           '%s, fontTools %s' % (got, want))
    hmtx = font['hmtx']
    wrong = ['%s %d/%s' % (n, hmtx[n][1], b[0]) for n, b in sorted(bounds.items())
             if n in hmtx.metrics and hmtx[n][1] not in floor(b[0])]
    missing = [n for n in bounds if n not in hmtx.metrics]
    report('side bearings', not wrong and not missing, ' '.join(wrong[:10] + missing[:10]))
    hhea = font['hhea']
    lsb = min(b[0] for b in inked)
    extent = max(b[2] for b in inked)
    # The right side bearing is taken from the width as the source states it, which may be a quotient.
    rsb = min(widths[n] - math.ceil(b[2]) for n, b in bounds.items())
    got = (hhea.minLeftSideBearing, hhea.xMaxExtent, hhea.minRightSideBearing)
    report('hhea extremes', got[0] in floor(lsb) and got[1] in ceil(extent) and abs(got[2] - rsb) <= 1,
           '%s, fontTools %s' % (got, (lsb, extent, rsb)))
    os2 = font['OS/2']
    for field, name in (('sCapHeight', 'H'), ('sxHeight', 'x')):
        if name in bounds:
            report(field, getattr(os2, field) in ceil(bounds[name][3]),
                   '%s, fontTools %s' % (getattr(os2, field), bounds[name][3]))


if sys.argv[1] == 'build':
    build(sys.argv[2])
else:
    check(sys.argv[2], sys.argv[3])
