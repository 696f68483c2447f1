# Writes a small Type 1 font (PFA) with flex, nested Subrs, hint replacement and accented
# glyphs, encrypted by fontTools: the charstrings with T1CharString and key 4330, the private
# part with eexec.
import sys
from fontTools.misc import eexec
from fontTools.misc.psCharStrings import T1CharString

def cs(program):
    c = T1CharString(program=program)
    c.compile()
    return eexec.encrypt(b'\0\0\0\0' + c.bytecode, 4330)[0]

flex = [100, 100, 'rmoveto', 1, 'callsubr',
        50, 0, 'rmoveto', 2, 'callsubr', -50, 20, 'rmoveto', 2, 'callsubr', 20, 10, 'rmoveto', 2, 'callsubr',
        30, 0, 'rmoveto', 2, 'callsubr', 30, 0, 'rmoveto', 2, 'callsubr', 20, -10, 'rmoveto', 2, 'callsubr',
        50, -20, 'rmoveto', 2, 'callsubr', 50, 250, 100, 0, 'callsubr']
subrs = [
    [3, 0, 'callothersubr', 'pop', 'pop', 'setcurrentpoint', 'return'],
    [0, 1, 'callothersubr', 'return'],
    [0, 2, 'callothersubr', 'return'],
    ['return'],
    [5, 'callsubr', 0, 100, 'rlineto', 'return'],
    [100, 0, 'rlineto', 'return'],
    [10, 20, 'hstem', 'return'],
]
glyphs = {
    '.notdef': [0, 500, 'hsbw', 'endchar'],
    'A': [20, 600, 'hsbw', 0, 0, 'rmoveto', 500, 0, 'rlineto', -250, 600, 'rlineto', 'closepath',
          150, 100, 'rmoveto', 100, 0, 'rlineto', -50, 120, 'rlineto', 'closepath', 'endchar'],
    'O': [40, 700, 'hsbw', 300, 0, 'rmoveto', 150, 0, 100, 150, 'hvcurveto', 150, -100, 150, -150, 'vhcurveto',
          -150, 0, -100, -150, 'hvcurveto', -150, 100, -150, 150, 'vhcurveto', 'closepath',
          0, 50, 'rmoveto', 10, 20, 30, 40, 50, 60, 'rrcurveto', 30, 'vlineto', -40, 'hlineto', 'closepath',
          'endchar'],
    'F': [20, 600, 'hsbw'] + flex + [0, -100, 'rlineto', -250, 0, 'rlineto', 'closepath', 'endchar'],
    'N': [40, 500, 'hsbw', 0, 0, 'rmoveto', 4, 'callsubr', -100, 0, 'rlineto', 'closepath',
          6, 1, 3, 'callothersubr', 'pop', 'callsubr', 50, 50, 'rmoveto', 10, 'hlineto', 10, 'vlineto', 'closepath',
          'endchar'],
    'acute': [15, 300, 'hsbw', 0, 0, 'rmoveto', 50, 0, 'rlineto', 0, 50, 'rlineto', 'closepath', 'endchar'],
    'Aacute': [30, 600, 'hsbw', 5, 200, 700, 65, 194, 'seac'],
    'Adieresis': [20, 600, 'hsbw', 15, 250, 650, 65, 194, 'seac'],
}
codes = {'A': 65, 'F': 70, 'N': 78, 'O': 79, 'acute': 194, 'Aacute': 128, 'Adieresis': 131}

def rd(data):
    return b'%d RD ' % len(data) + data

private = [b'dup /Private 8 dict dup begin',
           b'/RD {string currentfile exch readstring pop} executeonly def',
           b'/ND {noaccess def} executeonly def', b'/NP {noaccess put} executeonly def',
           b'/BlueValues [] def /MinFeature {16 16} def /password 5839 def',
           b'/OtherSubrs [ {} {} {} { systemdict /internaldict known not { pop 3 } { 1183615869 systemdict '
           b'/internaldict get exec dup /startlock known { /startlock get exec } { dup /strtlck known '
           b'{ /strtlck get exec } { pop 3 } ifelse } ifelse } ifelse } executeonly ] ND',
           b'/Subrs %d array' % len(subrs)]
for i, s in enumerate(subrs):
    private.append(b'dup %d ' % i + rd(cs(s)) + b' NP')
private.append(b'ND')
private.append(b'2 index /CharStrings %d dict dup begin' % len(glyphs))
for name, program in glyphs.items():
    private.append(b'/' + name.encode() + b' ' + rd(cs(program)) + b' ND')
private += [b'end', b'end', b'readonly put', b'noaccess put', b'dup /FontName get exch definefont pop',
            b'mark currentfile closefile\n']
cipher = eexec.encrypt(b'abcd' + b'\n'.join(private), 55665)[0].hex()

clear = ['%!PS-AdobeFont-1.0: KyvType1Test 001.000', '11 dict begin', '/FontName /KyvType1Test def',
         '/FontType 1 def', '/PaintType 0 def', '/FontMatrix [0.001 0 0 0.001 0 0] readonly def',
         '/FontBBox {0 -200 1000 900} readonly def',
         '/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for']
clear += ['dup %d /%s put' % (c, n) for n, c in codes.items()]
clear += ['readonly def', 'currentdict end', 'currentfile eexec']
with open(sys.argv[1], 'w') as f:
    f.write('\n'.join(clear) + '\n')
    for i in range(0, len(cipher), 64):
        f.write(cipher[i:i + 64] + '\n')
    f.write(('0' * 64 + '\n') * 8 + 'cleartomark\n')
