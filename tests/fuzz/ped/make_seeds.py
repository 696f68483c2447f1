#!/usr/bin/python3
"""Writes the feature-file parser's fuzz seeds: the cases of the lexer and
grammar, a few files written back by fontTools' feaLib, and FontForge's
feature file of DejaVu Sans."""
import os, sys
from fontTools.feaLib.parser import Parser
import io

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'seeds')
os.makedirs(here, exist_ok=True)

cases = {
    'lexer_numbers.fea': b'features feature{ OS/2 OSx OS/x -12 - 12 -0 007 08 0x1F 0X1F 1.005 \\123 @c ;\n',
    'tag_mode.fea': b'script abcde; language inclu; languagesystem DFLT dflt;\n',
    'include.fea': b'include(a file.fea);\ninclude (x);\ninclude(unterminated',
    'strings.fea': b'table name { nameid 1 "a\tb"; nameid 3 1 0x409 "x"; } name;\nVendor "open',
    'crlf.fea': b'@a = [a b];\r\n@b = [c - d];\rfeature liga {\r\n sub f i by f_i;\r} liga;\n',
    'classes.fea': b'@x = [a-b c @y \\5 - \\9];\n@e = [];\n@n = [a NULL b];\n',
    'values.fea': (b'feature kern { pos a b -32768; pos a 5; pos a\' 3 b; pos [a b] <1 2 3 4>;\n'
                   b' pos a <1 2 3>; pos a <>; pos a <anchor 1 2 contourpoint 4> mark @m;\n'
                   b' pos cursive a <anchor 1 2> <anchor NULL>; pos base a <anchor 1 2> mark @t <anchor 3 4> mark @b;\n'
                   b' pos lig f_i <anchor 1 1> mark @t ligComponent <anchor 2 2> mark @t;\n'
                   b' enum pos a b 7; pos a lookup L1 b lookup L2; } kern;\n'),
    'subs.fea': (b'feature calt { sub a b c; sub a by b\'; sub a from [b c]; rsub a b\' c by d;\n'
                 b' except x sub a\' by b; ignore sub a b\', c d\'; ignore pos a, b, c; sub a by NULL; } calt;\n'),
    'blocks.fea': (b';\nfeature aalt { } aalt;\nfeature ss01 { ; } ss02;\nlookup L1 { sub a by b; } L9;\n'
                   b'feature liga { lookup L1; lookup L2 useExtension { sub a by b; } L2; language TRK exclude_dflt;\n'
                   b' language DEU; script latn; lookupflag RightToLeft IgnoreMarks MarkAttachmentType @m 3;\n'
                   b' lookupflag 0; markClass a <anchor 1 2> @m; subtable; parameters 1.5 2; sizemenuname 1 2 3 "x";\n'
                   b' lookup N { lookup M { ; } M; } N; } liga;\nmarkClass [a b] <anchor 3 4> @top;\n'),
    'tables.fea': (b'table GDEF { GlyphClassDef @a, , [m], ; Attach a 1 2; LigatureCaretByPos f_i 300; } GDEF;\n'
                   b'table GDEF { } GDEF;\ntable OS/2 { TypoAscender 800; winAscent 900; winDescent 250;\n'
                   b' XHeight 500; Panose 1 2 300; FSType 70000;\n'
                   b' UnicodeRange 1 2 3; Vendor "ABCD"; WeightClass 400; } OS/2;\ntable OS/2 { } OS/2;\n'
                   b'table name { nameid 1 2 "a"; nameid 1 2 3 "b"; nameid 1 2 3 4 "c"; } name;\n'
                   b'table BASE { HorizAxis.BaseTagList ideo romn; HorizAxis.BaseScriptList latn romn -120 0,\n'
                   b' cyrl romn -120 0; VertAxis.BaseTagList romn; VertAxis.BaseScriptList latn romn 0; } BASE;\n'
                   b'table head { FontRevision 1.1; } head;\n'),
    'names.fea': b'@c = [.notdef .x 1a ' + b'g' * 70 + b' \\65536];\nlookup 9x { ; } 9x;\n',
    'deep.fea': b'feature a { ' + b'[' * 300 + b'sub ' + b'{' * 300 + b'\n',
    'nul.fea': b'feature liga {\0 sub a\0 by b; } liga;\0\0@\0\\\0',
    'long_token.fea': b'@a = [' + b'x' * 2500 + b'];\n',
    'empty.fea': b'',
    'huge_token.fea': b'@a = [' + b'y' * 100000 + b'];\ntable name { nameid 1 "' + b'z' * 1000 + b'\n',
    'stray.fea': b'@a = [b]; } @c = [d];\n',
}
for name, data in cases.items():
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)

# Files as feaLib writes them back.
sources = {
    'fealib_kern.fea': 'languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n@L = [a b c];\n'
                       'feature kern { pos a b -50; pos @L [d e] <0 0 -20 0>; enum pos a [b c] 10; } kern;\n',
    'fealib_liga.fea': 'lookup LIG { sub f i by f_i; sub f f i by f_f_i; } LIG;\n'
                       'feature liga { script latn; language DEU; lookup LIG; } liga;\n'
                       'feature salt { sub a from [a.alt1 a.alt2]; } salt;\n',
    'fealib_mark.fea': 'markClass [acute grave] <anchor 150 450> @TOP;\n'
                       'feature mark { pos base [a e] <anchor 250 450> mark @TOP; '
                       'pos mark acute <anchor 150 650> mark @TOP; lookupflag IgnoreMarks; '
                       'pos cursive meem <anchor 1 2> <anchor 3 4>; } mark;\n'
                       'table GDEF { GlyphClassDef [a e], , [acute grave], ; } GDEF;\n',
}
for name, text in sources.items():
    doc = Parser(io.StringIO(text), followIncludes=False).parse()
    with open(os.path.join(here, name), 'w') as f:
        f.write(doc.asFea())

if len(sys.argv) > 1:
    # FontForge's feature file of DejaVu Sans.
    import fontforge
    font = fontforge.open('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf')
    font.generateFeatureFile(os.path.join(here, 'fontforge_dejavu.fea'))
