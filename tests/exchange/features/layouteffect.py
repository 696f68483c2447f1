"""Oracle for the feature compile by effect, with fontTools and HarfBuzz.

font DIR: writes DIR/font.ttf, a font of empty glyphs that fontTools builds
  (the Latin letters, some punctuation and two combining marks in its cmap;
  per letter the variants .alt1 .alt2 .init .mid .fina .sc; the f ligatures),
  and DIR/name2gid.txt, its glyph list.
tables FONT: prints the tags of FONT's tables.
effect FONT OURS FEA [REFERENCE]: compiles REFERENCE (FEA when not given)
  with feaLib onto FONT and reads OURS (our "features.otf") with FONT's glyph
  order; prints, per table, script, language and feature, what differs
  between the two builds, then "same" or the count of differences. A lookup
  is read as what it does: its type and flag (mark attachment class and mark
  filtering set as glyphs) and every substitution, position, anchor and chain
  rule, the lookups that a chain rule calls read the same way in their place;
  lookup order, subtable splits and formats do not count. Beside the
  lookups: the size feature's parameters with its menu names, and GDEF's
  glyph classes, attachment points, ligature carets (in their stored order),
  mark attachment classes and mark filtering sets; BASE's axes (each one the
  table has: its baseline tags and per script the default baseline and the
  coordinate of each tag).
shape FONT OURS FEA STRINGS: the lines of STRINGS shaped by hb-shape with the
  features of both builds, in feaLib's build and in ours; prints "strings
  differences", then the first differences.
ots FONT OURS: FONT with our layout tables as we wrote them, through
  ots-sanitize; prints "ots ok", or what ots says.
"""
import io
import os
import subprocess
import sys

from fontTools.feaLib.builder import addOpenTypeFeatures
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

LETTERS = [chr(c) for c in range(ord('a'), ord('z') + 1)] + [chr(c) for c in range(ord('A'), ord('Z') + 1)]
PUNCTUATION = {'space': 0x20, 'period': 0x2E, 'comma': 0x2C, 'colon': 0x3A, 'semicolon': 0x3B, 'hyphen': 0x2D,
               'quoteright': 0x2019, 'quoteleft': 0x2018, 'quotedblleft': 0x201C, 'quotedblright': 0x201D,
               'gravecomb': 0x300, 'acutecomb': 0x301}
SUFFIXES = ['alt1', 'alt2', 'init', 'mid', 'fina', 'sc']
LIGATURES = ['f_f', 'f_i', 'f_l', 'f_f_i', 'f_f_l']


def font(out):
    order = ['.notdef'] + LETTERS + list(PUNCTUATION)
    order += ['%s.%s' % (l, s) for l in LETTERS for s in SUFFIXES] + LIGATURES
    cmap = {ord(l): l for l in LETTERS}
    cmap.update({c: n for n, c in PUNCTUATION.items()})
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    empty = TTGlyphPen(None).glyph()
    fb.setupGlyf({g: empty for g in order})
    fb.setupHorizontalMetrics({g: (0 if g.endswith('comb') else 500, 0) for g in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({'familyName': 'Empty', 'styleName': 'Regular'})
    fb.setupOS2()
    fb.setupPost()
    fb.save(os.path.join(out, 'font.ttf'))
    with open(os.path.join(out, 'name2gid.txt'), 'w') as f:
        for gid, name in enumerate(order):
            f.write('%d;%s\n' % (gid, name))


def fealib_build(path, fea):
    # Only the names the feature file gives, as in our build; read back as
    # written, as ours is.
    f = TTFont(path)
    f['name'].names = []
    addOpenTypeFeatures(f, fea, tables=['GSUB', 'GPOS', 'GDEF', 'name', 'BASE'])
    data = io.BytesIO()
    f.save(data)
    data.seek(0)
    return TTFont(data)


def ours_build(path, ours):
    order = TTFont(path).getGlyphOrder()
    o = TTFont(ours)
    o.setGlyphOrder(order)
    return o


class Reader:
    """What a build's lookups do, as sorted texts."""

    def __init__(self, f):
        self.f = f
        self.order = f.getGlyphOrder()
        gdef = f['GDEF'].table if 'GDEF' in f else None
        self.attach = gdef.MarkAttachClassDef.classDefs if gdef and gdef.MarkAttachClassDef else {}
        sets = getattr(gdef, 'MarkGlyphSetsDef', None) if gdef else None
        self.sets = [c.glyphs for c in sets.Coverage] if sets else []

    def flag(self, l):
        text = 'flag %d' % (l.LookupFlag & 0x0F)
        if l.LookupFlag & 0xFF00:
            n = l.LookupFlag >> 8
            text += ' attach [%s]' % ' '.join(sorted(g for g, c in self.attach.items() if c == n))
        if l.LookupFlag & 0x10:
            k = l.MarkFilteringSet
            text += ' set [%s]' % (' '.join(sorted(self.sets[k])) if k < len(self.sets) else 'missing %d' % k)
        return text

    def lookup(self, table, i, depth=0, only=None):
        """ONLY: the glyphs a calling chain rule applies the lookup at; rules
        keyed by another first glyph do nothing there."""
        l = table.LookupList.Lookup[i]
        t, subs = l.LookupType, list(l.SubTable)
        gsub = 'GSUB' in self.f and table is self.f['GSUB'].table
        if t == (7 if gsub else 9):
            t = subs[0].ExtensionLookupType
            subs = [s.ExtSubTable for s in subs]
        rules = []
        seen = set()

        def first(key, text):
            # A later subtable does not change what an earlier one covers.
            lead = key if isinstance(key, str) else key[0]
            if only is not None and lead not in only and t in (1, 2, 3, 4) and (gsub or t != 4):
                return
            if key not in seen:
                seen.add(key)
                rules.append(text)

        def pair(g, h, rec):
            # A zero pair reads as no pair, whatever the format, but keeps a
            # later subtable from the pair all the same.
            v1, v2 = value(rec.Value1), value(getattr(rec, 'Value2', None))
            if (g, h) not in seen and (v1, v2) != ('<0 0 0 0>', '<0 0 0 0>'):
                first((g, h), 'pos %s %s %s %s' % (g, v1, h, v2))
            seen.add((g, h))

        for s in subs:
            if gsub and t == 1:
                for a, b in s.mapping.items():
                    first(a, 'sub %s by %s' % (a, b))
            elif gsub and t == 2:
                for a, b in s.mapping.items():
                    first(a, 'sub %s by %s' % (a, ' '.join(b) or 'NULL'))
            elif gsub and t == 3:
                for a, b in s.alternates.items():
                    first(a, 'sub %s from [%s]' % (a, ' '.join(b)))
            elif gsub and t == 4:
                for a, ligs in s.ligatures.items():
                    for lg in ligs:
                        first((a,) + tuple(lg.Component), 'sub %s %s by %s' % (a, ' '.join(lg.Component), lg.LigGlyph))
            elif gsub and t == 8:
                rules += ['rsub %s [%s] [%s] by %s' % (self.seqs(s.BacktrackCoverage), g, self.seqs(s.LookAheadCoverage),
                                                       r) for g, r in zip(s.Coverage.glyphs, s.Substitute)]
            elif (gsub and t in (5, 6)) or (not gsub and t in (7, 8)):
                rules += self.chain(table, s, depth)
            elif t == 1:
                vals = [s.Value] * len(s.Coverage.glyphs) if s.Format == 1 else s.Value
                for g, v in zip(s.Coverage.glyphs, vals):
                    first(g, 'pos %s %s' % (g, value(v)))
            elif t == 2 and s.Format == 1:
                for g, ps in zip(s.Coverage.glyphs, s.PairSet):
                    for pv in ps.PairValueRecord:
                        pair(g, pv.SecondGlyph, pv)
            elif t == 2:
                c2 = s.ClassDef2.classDefs
                for g in s.Coverage.glyphs:
                    r1 = s.Class1Record[s.ClassDef1.classDefs.get(g, 0)]
                    for h in self.order:
                        pair(g, h, r1.Class2Record[c2.get(h, 0)])
            elif t == 3:
                for g, r in zip(s.Coverage.glyphs, s.EntryExitRecord):
                    first(g, 'pos cursive %s %s %s' % (g, anchor(r.EntryAnchor), anchor(r.ExitAnchor)))
            elif t in (4, 5, 6):
                # Per pair of mark and base (or ligature component, or mark):
                # the first subtable with an anchor for both places the mark.
                marks = s.MarkCoverage.glyphs if t != 6 else s.Mark1Coverage.glyphs
                array = s.MarkArray if t != 6 else s.Mark1Array
                if t == 5:
                    rows = [((g, k), cr.LigatureAnchor) for g, la in zip(s.LigatureCoverage.glyphs,
                                                                         s.LigatureArray.LigatureAttach)
                            for k, cr in enumerate(la.ComponentRecord)]
                elif t == 4:
                    rows = [((g,), r.BaseAnchor) for g, r in zip(s.BaseCoverage.glyphs, s.BaseArray.BaseRecord)]
                else:
                    rows = [((g,), r.Mark2Anchor) for g, r in zip(s.Mark2Coverage.glyphs, s.Mark2Array.Mark2Record)]
                for place, anchors in rows:
                    for m, mr in zip(marks, array.MarkRecord):
                        a = anchors[mr.Class] if mr.Class < len(anchors) else None
                        if a is None:
                            continue
                        at = ('ligature %s component %d' % place if t == 5 else
                              '%s %s' % ('base' if t == 4 else 'mark', place[0]))
                        first(place + (m,), 'pos %s %s mark %s %s' % (at, anchor(a), m, anchor(mr.MarkAnchor)))
        head = '%s %d %s' % ('GSUB' if gsub else 'GPOS', t, self.flag(l))
        return head + ' {' + '; '.join(sorted(rules)) + '}'

    def seqs(self, coverages):
        return ' '.join('[%s]' % ' '.join(sorted(c.glyphs)) for c in coverages)

    def chain(self, table, s, depth):
        """Each rule as its glyph sets and the lookups it calls, read in place."""
        out = []
        sets = lambda gs: ' '.join('[%s]' % ' '.join(sorted(g)) for g in gs)

        def rule(back, inp, ahead, rs):
            # Backtrack sets are stored nearest first.
            calls = ' '.join('@%d %s' % (r.SequenceIndex, self.lookup(
                table, r.LookupListIndex, depth + 1, set(inp[r.SequenceIndex]) if r.SequenceIndex < len(inp) else None)
                if depth < 8 else r.LookupListIndex) for r in rs)
            out.append('context %s | %s | %s calls %s' % (sets(list(back)[::-1]), sets(inp), sets(ahead), calls))

        chained = hasattr(s, 'BacktrackGlyphCount') or hasattr(s, 'BacktrackCoverage') or hasattr(s, 'ChainSubRuleSet') \
            or hasattr(s, 'ChainPosRuleSet') or hasattr(s, 'ChainSubClassSet') or hasattr(s, 'ChainPosClassSet')
        if s.Format == 3:
            rs = getattr(s, 'SubstLookupRecord', None) or getattr(s, 'PosLookupRecord', None) or []
            if chained:
                rule([c.glyphs for c in s.BacktrackCoverage], [c.glyphs for c in s.InputCoverage],
                     [c.glyphs for c in s.LookAheadCoverage], rs)
            else:
                rule([], [c.glyphs for c in s.Coverage], [], rs)
        elif s.Format == 1:
            setname = [n for n in ('ChainSubRuleSet', 'ChainPosRuleSet', 'SubRuleSet', 'PosRuleSet') if hasattr(s, n)][0]
            for g, rset in zip(s.Coverage.glyphs, getattr(s, setname)):
                if rset is None:
                    continue
                for r in [getattr(rset, n) for n in ('ChainSubRule', 'ChainPosRule', 'SubRule', 'PosRule')
                          if hasattr(rset, n)][0]:
                    rs = getattr(r, 'SubstLookupRecord', None) or getattr(r, 'PosLookupRecord', None) or []
                    rule([[x] for x in getattr(r, 'Backtrack', [])], [[g]] + [[x] for x in r.Input],
                         [[x] for x in getattr(r, 'LookAhead', [])], rs)
        else:
            def members(classdef, c, coverage=None):
                d = classdef.classDefs if classdef else {}
                pool = coverage if coverage is not None else self.order
                return [g for g in pool if d.get(g, 0) == c]
            setname = [n for n in ('ChainSubClassSet', 'ChainPosClassSet', 'SubClassSet', 'PosClassSet')
                       if hasattr(s, n)][0]
            inputdef = getattr(s, 'InputClassDef', None) or getattr(s, 'ClassDef', None)
            for c, cset in enumerate(getattr(s, setname)):
                if cset is None:
                    continue
                for r in [getattr(cset, n) for n in ('ChainSubClassRule', 'ChainPosClassRule', 'SubClassRule',
                                                     'PosClassRule') if hasattr(cset, n)][0]:
                    rs = getattr(r, 'SubstLookupRecord', None) or getattr(r, 'PosLookupRecord', None) or []
                    rule([members(s.BacktrackClassDef, x) for x in getattr(r, 'Backtrack', [])],
                         [members(inputdef, c, s.Coverage.glyphs)] + [members(inputdef, x) for x in r.Input],
                         [members(s.LookAheadClassDef, x) for x in getattr(r, 'LookAhead', [])], rs)
        return out

    def effects(self):
        """{(table, script, language, feature): sorted lookup texts}, the size
        feature's parameters and GDEF's definitions beside them."""
        out = {}
        for tag in ('GSUB', 'GPOS'):
            if tag not in self.f:
                continue
            t = self.f[tag].table
            if not t.ScriptList or not t.FeatureList:
                continue
            for sr in t.ScriptList.ScriptRecord:
                langs = [('dflt', sr.Script.DefaultLangSys)] if sr.Script.DefaultLangSys else []
                langs += [(lr.LangSysTag, lr.LangSys) for lr in sr.Script.LangSysRecord]
                for lang, ls in langs:
                    indices = list(ls.FeatureIndex)
                    if ls.ReqFeatureIndex != 0xFFFF:
                        indices.append(ls.ReqFeatureIndex)
                    for fi in indices:
                        fr = t.FeatureList.FeatureRecord[fi]
                        key = (tag, sr.ScriptTag, lang, fr.FeatureTag + (' required' if fi == ls.ReqFeatureIndex
                                                                          else ''))
                        texts = out.setdefault(key, set())
                        texts.update(self.lookup(t, i) for i in fr.Feature.LookupListIndex)
                        p = fr.Feature.FeatureParams
                        if p is not None and fr.FeatureTag == 'size':
                            out.setdefault((tag, sr.ScriptTag, lang, 'size params'), set()).add(
                                'size %s %s %s %s names %s' % (p.DesignSize, p.SubfamilyID, p.RangeStart, p.RangeEnd,
                                                               self.names(p.SubfamilyNameID)))
        out.update(self.gdef())
        out.update(self.base())
        return {k: sorted(v) for k, v in out.items()}

    def names(self, nameId):
        if 'name' not in self.f:
            return '[]'
        return '[%s]' % ' '.join(sorted('%d/%d/%d %r' % (r.platformID, r.platEncID, r.langID, r.toUnicode())
                                        for r in self.f['name'].names if r.nameID == nameId))

    def gdef(self):
        if 'GDEF' not in self.f:
            return {}
        g = self.f['GDEF'].table
        out = {}

        def parts(classdef):
            groups = {}
            for x, c in classdef.classDefs.items():
                if c:
                    groups.setdefault(c, []).append(x)
            return groups

        if g.GlyphClassDef:
            out[('GDEF', 'glyph classes')] = ['class %d [%s]' % (c, ' '.join(sorted(v)))
                                              for c, v in parts(g.GlyphClassDef).items()]
        if g.AttachList:
            out[('GDEF', 'attachment points')] = ['%s %s' % (x, list(p.PointIndex)) for x, p in
                                                  zip(g.AttachList.Coverage.glyphs, g.AttachList.AttachPoint)]
        if g.LigCaretList:
            carets = lambda lg: ' '.join('%d:%s:%s' % (c.Format, getattr(c, 'Coordinate', None),
                                                       getattr(c, 'CaretValuePoint', None)) for c in lg.CaretValue)
            out[('GDEF', 'ligature carets')] = ['%s %s' % (x, carets(lg)) for x, lg in
                                                zip(g.LigCaretList.Coverage.glyphs, g.LigCaretList.LigGlyph)]
        if getattr(g, 'MarkAttachClassDef', None):
            out[('GDEF', 'mark attachment classes')] = ['[%s]' % ' '.join(sorted(v))
                                                        for v in parts(g.MarkAttachClassDef).values()]
        if getattr(g, 'MarkGlyphSetsDef', None):
            out[('GDEF', 'mark filtering sets')] = ['[%s]' % ' '.join(sorted(c.glyphs))
                                                    for c in g.MarkGlyphSetsDef.Coverage]
        return out

    def base(self):
        # An axis is there or not; its tags by name, since a shaper finds
        # them by name.
        if 'BASE' not in self.f:
            return {}
        out = {}
        for name in ('HorizAxis', 'VertAxis'):
            axis = getattr(self.f['BASE'].table, name, None)
            if axis is None:
                continue
            tags = list(axis.BaseTagList.BaselineTag) if axis.BaseTagList else []
            rows = ['tags %s' % ' '.join(sorted(tags))]
            for r in axis.BaseScriptList.BaseScriptRecord if axis.BaseScriptList else []:
                v = r.BaseScript.BaseValues
                if v is None:
                    rows.append('%s without values' % r.BaseScriptTag)
                    continue
                coords = ' '.join(sorted('%s %d' % (t, c.Coordinate) for t, c in zip(tags, v.BaseCoord)))
                rows.append('%s default %s: %s' % (r.BaseScriptTag, tags[v.DefaultIndex] if v.DefaultIndex < len(tags)
                                                   else 'missing %d' % v.DefaultIndex, coords))
            out[('BASE', name)] = rows
        return out


def value(v):
    g = lambda n: (getattr(v, n, 0) or 0) if v is not None else 0
    return '<%d %d %d %d>' % (g('XPlacement'), g('YPlacement'), g('XAdvance'), g('YAdvance'))


def anchor(a):
    if a is None:
        return '<anchor NULL>'
    point = ' contourpoint %d' % a.AnchorPoint if a.Format == 2 else ''
    return '<anchor %d %d%s>' % (a.XCoordinate, a.YCoordinate, point)


def effect(path, ours, fea, reference=None):
    a = Reader(fealib_build(path, reference or fea)).effects()
    b = Reader(ours_build(path, ours)).effects()
    diffs = 0
    for k in sorted(set(a) | set(b)):
        x, y = a.get(k), b.get(k)
        if x != y:
            diffs += 1
            if diffs <= 6:
                print(' '.join(k))
                for text in sorted(set(x or []) - set(y or [])):
                    print('  feaLib only: ' + text[:600])
                for text in sorted(set(y or []) - set(x or [])):
                    print('  ours only:   ' + text[:600])
    print('same' if not diffs else '%d differ' % diffs)


def shape(path, ours, fea, strings):
    out = os.path.dirname(os.path.abspath(ours))
    fealib = os.path.join(out, 'effect-fealib.ttf')
    mine = os.path.join(out, 'effect-ours.ttf')
    f = fealib_build(path, fea)
    f.save(fealib)
    g = TTFont(path)
    o = ours_build(path, ours)
    for t in ('GSUB', 'GPOS', 'GDEF'):
        if t in o:
            g[t] = o[t]
    g.save(mine)
    tags = set()
    for t in ('GSUB', 'GPOS'):
        for x in (f, g):
            if t in x:
                tags |= {r.FeatureTag for r in x[t].table.FeatureList.FeatureRecord}
    texts = [l.rstrip('\n') for l in open(strings, encoding='utf-8') if l.strip()]
    feats = ','.join(sorted(tags - {'size'}))
    run = lambda font: subprocess.run(['hb-shape', '--features=' + feats, '--text-file=' + strings, font],
                                      capture_output=True, text=True).stdout.splitlines()
    x, y = run(fealib), run(mine)
    diffs = [(s, p, q) for s, p, q in zip(texts, x, y) if p != q]
    print(len(texts), len(diffs) + abs(len(x) - len(y)))
    for s, p, q in diffs[:5]:
        print(repr(s), 'feaLib', p, 'ours', q)
    os.remove(fealib)
    os.remove(mine)


def sanitize(path, ours):
    # Our bytes as they are: fontTools would write its own reading of them.
    from fontTools.ttLib.tables.DefaultTable import DefaultTable
    out = os.path.dirname(os.path.abspath(ours))
    mine = os.path.join(out, 'ots-ours.ttf')
    g = TTFont(path)
    o = TTFont(ours)
    for t in ('GSUB', 'GPOS', 'GDEF', 'BASE'):
        if t in o:
            raw = DefaultTable(t)
            raw.data = o.reader[t]
            g[t] = raw
    g.save(mine)
    r = subprocess.run(['ots-sanitize', mine, os.devnull], capture_output=True, text=True)
    os.remove(mine)
    print('ots ok' if r.returncode == 0 else 'ots %d %s' % (r.returncode, (r.stdout + r.stderr).strip()[:600]))


if __name__ == '__main__':
    if sys.argv[1] == 'font':
        font(sys.argv[2])
    elif sys.argv[1] == 'tables':
        print(' '.join(sorted(t for t in TTFont(sys.argv[2]).keys() if t != 'GlyphOrder')))
    elif sys.argv[1] == 'effect':
        effect(*sys.argv[2:6])
    elif sys.argv[1] == 'ots':
        sanitize(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == 'shape':
        shape(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5])
