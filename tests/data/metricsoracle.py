#!/usr/bin/python3
"""metricsoracle.py MODE FONT [MEMBER]: what the metric exports should give, from fontTools.

  gpos: the kerning pairs of the GPOS pair adjustments, one "first second value" line each (glyph
        ids), expanded the way the AFM export's extraction does: the features in order, each lookup at
        its first reference, pair adjustment lookups only (extension lookups passed over); format 1
        pair sets with their first value record's x-advance, appended as they come; format 2 only with
        value formats 4/0, every class pair with a non-zero x-advance, class 0 of the first class
        definition the covered unclassified glyphs (coverage order), class 0 of the second every
        unclassified glyph id (ascending), each pair dropped when the list has it already.
  kern: the pairs of the version 0 'kern' table's format 0 subtables, in table order.
  zfm:  the lines of the ZFM metrics file (without the notes on the streams).
"""
import struct
import sys

from fontTools.ttLib import TTFont


def open_font(path, member):
    return TTFont(path, fontNumber=member, lazy=False) if path.endswith('.ttc') else TTFont(path)


def gpos_pairs(font):
    num_glyphs = font['maxp'].numGlyphs
    gid = font.getGlyphID
    table = font['GPOS'].table
    out, seen = [], {}
    done = set()
    lookups = table.LookupList.Lookup if table.LookupList else []
    for record in table.FeatureList.FeatureRecord if table.FeatureList else []:
        for index in record.Feature.LookupListIndex:
            if index >= len(lookups) or index in done:
                continue
            done.add(index)
            lookup = lookups[index]
            if lookup.LookupType != 2:
                continue
            for st in lookup.SubTable:
                if st.Format == 1:
                    if not st.ValueFormat1 & 4:
                        continue
                    coverage = st.Coverage.glyphs
                    for j, pair_set in enumerate(st.PairSet[:len(coverage)]):
                        first = gid(coverage[j])
                        for r in pair_set.PairValueRecord:
                            value = getattr(r.Value1, 'XAdvance', 0) or 0
                            key = (first, gid(r.SecondGlyph))
                            out.append((key[0], key[1], value))
                            seen.setdefault(key, value)
                elif st.Format == 2:
                    if st.ValueFormat1 != 4 or st.ValueFormat2 != 0:
                        continue
                    defs1 = {gid(g): c for g, c in st.ClassDef1.classDefs.items() if c}
                    defs2 = {gid(g): c for g, c in st.ClassDef2.classDefs.items() if c}
                    members1, members2 = {}, {}
                    for g, c in defs1.items():
                        members1.setdefault(c, []).append(g)
                    for g, c in defs2.items():
                        members2.setdefault(c, []).append(g)
                    members1[0] = [gid(g) for g in st.Coverage.glyphs if gid(g) not in defs1]
                    members2[0] = [g for g in range(num_glyphs) if g not in defs2]
                    for c1 in range(st.Class1Count):
                        for c2 in range(st.Class2Count):
                            value = getattr(st.Class1Record[c1].Class2Record[c2].Value1, 'XAdvance', 0) or 0
                            if not value:
                                continue
                            for a in members1.get(c1, []):
                                for b in members2.get(c2, []):
                                    if (a, b) not in seen:
                                        seen[(a, b)] = value
                                        out.append((a, b, value))
    return out


def kern_pairs(font):
    if 'kern' not in font or font['kern'].version != 0:
        return []
    gid = font.getGlyphID
    out = []
    for sub in font['kern'].kernTables:
        if getattr(sub, 'format', None) == 0:
            out.extend((gid(a), gid(b), v) for (a, b), v in sub.kernTable.items())
    return out


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def rounded(x):
    return int(x - 0.5) if x < 0 else int(x + 0.5)


def ansi(text):
    out = ''
    for ch in text:
        o = ord(ch)
        if o < 0x80:
            out += ch
        elif o < 0x100:
            out += ' '
        else:
            try:
                ch.encode('cp1252')
                out += ' '
            except UnicodeEncodeError:
                out += '*'
    return out


def mac_file_name(name):
    if name.startswith('ITC-'):
        name = name[4:]
    words, i = [], 0
    while i < len(name):
        j = i + 1
        while j < len(name) and not ('A' <= name[j] <= 'Z') and name[j] != '-':
            j += 1
        words.append(name[i:j])
        i = j
    out = ''
    for k, w in enumerate(words):
        if not w.startswith('-'):
            out += w[:5 if k == 0 else 3]
    return out


def zfm_lines(font, cff):
    head, os2, hhea, post = font['head'], font['OS/2'], font['hhea'], font['post']
    records = [r for r in font['name'].names if (r.platformID, r.platEncID, r.langID) == (3, 1, 0x409)]

    def texts(n):
        return [ansi(r.toUnicode()) for r in records if r.nameID == n]

    def last(n):
        t = texts(n)
        return t[-1][:255] if t else ''

    scale = f32(15000 / head.unitsPerEm) if head.unitsPerEm else 1.0

    def scaled(v):
        return rounded(v * scale)

    num_glyphs = font['maxp'].numGlyphs
    order = font.getGlyphOrder()
    cmap4 = next((t for t in font['cmap'].tables if t.format == 4), None)

    def box(code):
        if cmap4 is None:
            return None
        name = cmap4.cmap.get(code, order[0])
        if font.getGlyphID(name) >= num_glyphs:
            return None
        if cff:
            top = font['CFF '].cff.topDictIndex[0]
            b = top.CharStrings[name].calcBounds(top.CharStrings)
            return (b[0], b[2], b[1], b[3]) if b else (0, 0, 0, 0)
        g = font['glyf'][name]
        if not hasattr(g, 'xMin'):
            return (0, 0, 0, 0)
        return (g.xMin, g.xMax, g.yMin, g.yMax)

    lines = ['StartFontMetrics']
    lines += ['Copyright ' + t for t in texts(0)] + ['Notice ' + t for t in texts(0)]
    lines.append('Version %6.4f' % (struct.unpack('>i', struct.pack('>I', int(round(head.fontRevision * 65536)) & 0xFFFFFFFF))[0] / 65536))
    lines += ['FontName ' + t for t in texts(6)]
    lines.append('FullName %s %s' % (last(1), last(2)))
    lines.append('Weight %s ' % last(2))
    lines.append('IsFixedPitch ' + ('true' if post.isFixedPitch else 'false'))
    h = box(ord('H'))
    lines.append('Ascender %d' % scaled(h[3]) if h else 'Ascender 10000')
    lines.append('Descender %d' % scaled(os2.sTypoDescender))
    lines.append('UnderlinePosition %d' % scaled(post.underlinePosition))
    lines.append('UnderlineThickness %d' % scaled(post.underlineThickness))
    lines.append('Bodysize 15000')
    for code, key in ((ord('H'), 'CapHeight'), (ord('5'), 'FigureSize'), (ord('x'), 'XHeight')):
        b = box(code)
        lines.append('%s %d' % (key, scaled(b[3])) if b else key + ' 10000')
    lines.append('MacFileName ' + mac_file_name(last(6)))
    lines.append('FondName %s%s' % (last(1), last(2)))
    lines.append('MacStyle %d' % head.macStyle)
    lines.append('FondAscender %d' % scaled(os2.sTypoAscender))
    lines.append('FondDescender %d' % scaled(os2.sTypoDescender))
    lines.append('FondLeading %d' % scaled(os2.sTypoLineGap))
    lines += ['FaceName ' + t for t in texts(1)]
    lines.append('PCWeight %d' % (os2.usWeightClass // 100))
    lines.append('PitchAndFamily Dontcare')
    lines.append('SubScript %d' % scaled(os2.ySubscriptYOffset))
    lines.append('SubScriptSize %d' % scaled(os2.ySubscriptYSize))
    lines.append('SubscriptXSize %d' % scaled(os2.ySubscriptXSize))
    lines.append('SuperScript %d' % scaled(os2.ySuperscriptYOffset))
    lines.append('SuperScriptSize %d' % scaled(os2.ySuperscriptYSize))
    lines.append('SuperscriptXSize %d' % scaled(os2.ySuperscriptXSize))
    u = box(ord('_'))
    for kind, key, fallback in ((0, 'UnderlineOffset', 10000), (1, 'UnderlineWidth', 100),
                                (0, 'DoubleUpperUnderlineOffset', -1591), (1, 'DoubleUpperUnderlineWidth', 792),
                                (2, 'DoubleLowerUnderlineOffset', -5103), (1, 'DoubleLowerUnderlineWidth', 100)):
        if u is None:
            lines.append('%s %d' % (key, fallback))
            continue
        s, w = u[3] + u[2], u[3] - u[2]
        v = rounded(s * scale / 2) if kind == 0 else scaled(w) if kind == 1 else scaled(s / 2 - 3 * w)
        lines.append('%s %d' % (key, v))
    lines.append('StrikeOutOffset %d' % scaled(os2.yStrikeoutPosition))
    lines.append('StrikeOutWidth %d' % scaled(os2.yStrikeoutSize))
    lines.append('InternalLeading %d' % scaled(os2.sTypoLineGap))
    lines.append('ExternalLeading %d' % scaled(os2.sTypoLineGap))
    lines.append('Slant %d' % rounded(int(round(post.italicAngle * 65536)) * 10 / 65535))
    lines += ['FontFamilyName ' + t for t in texts(1)] + ['FamilyName ' + t for t in texts(1)]
    lines += ['SubfamilyName ' + t for t in texts(2)] + ['TrueTypeID ' + t for t in texts(3)]
    lines.append('WidthClass %d' % os2.usWidthClass)
    family = os2.sFamilyClass & 0xFFFF
    lines.append('FamilyClass %d %d' % (family >> 8, family & 0xFF))
    p = os2.panose
    panose = [p.bFamilyType, p.bSerifStyle, p.bWeight, p.bProportion, p.bContrast, p.bStrokeVariation,
              p.bArmStyle, p.bLetterForm, p.bMidline, p.bXHeight]
    lines.append('Panose ' + ' '.join(str(b - 256 if b > 127 else b) for b in panose))
    lines.append('VendID ' + os2.achVendID.encode('latin-1').split(b'\0')[0].decode('latin-1'))
    lines.append('TypoAscender %d' % scaled(os2.sTypoAscender))
    lines.append('TypoDescender %d' % scaled(os2.sTypoDescender))
    lines.append('TypoLineGap %d' % scaled(os2.sTypoLineGap))
    lines.append('AscenderHHEA %d' % scaled(hhea.ascent))
    lines.append('DescenderHHEA %d' % scaled(hhea.descent))
    lines.append('LineGapHHEA %d' % scaled(hhea.lineGap))
    lines.append('LowestRecPpem %d' % head.lowestRecPPEM)
    lines.append('XavgCharWidth %d' % scaled(os2.xAvgCharWidth))
    lines.append('WinAscent %d' % scaled(os2.usWinAscent))
    lines.append('WinDescent %d' % scaled(os2.usWinDescent))
    lines.append('FsType %d' % struct.unpack('>h', struct.pack('>H', os2.fsType & 0xFFFF))[0])
    lines.append('EndFontMetrics')
    return lines


def main():
    mode, path = sys.argv[1], sys.argv[2]
    member = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    font = open_font(path, member)
    if mode in ('gpos', 'kern'):
        for a, b, v in (gpos_pairs(font) if mode == 'gpos' else kern_pairs(font)):
            print(a, b, v)
    elif mode == 'zfm':
        print('\n'.join(zfm_lines(font, 'CFF ' in font)))


if __name__ == '__main__':
    main()
