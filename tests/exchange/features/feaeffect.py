"""Oracle for the feature compile by effect, with fontTools.

tables FONT: prints the tags of FONT's tables.
glyphs DIR: writes DIR/font.ttf, a font of empty glyphs (the names below), and DIR/name2gid.txt.
effect DIR OURS FEA [REFERENCE]: builds REFERENCE (FEA when not given) with feaLib into a copy of
  DIR/font.ttf and prints "same" when OURS (our "features.otf") has the same effect, else the
  first differences. Effect: per table, script and language system, each feature's lookups as
  what they do (substitutions, positions, anchors, chain rules with the effects of the lookups
  they call, flags with their glyph sets), lookup order, subtable splits and formats left aside;
  the size feature's parameters with its menu names; GDEF's classes, attachment points and
  ligature carets in their stored order.
"""
import os, sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeatures

NAMES = ['.notdef'] + [chr(c) for c in range(ord('A'), ord('Z') + 1)] + \
        [chr(c) for c in range(ord('a'), ord('z') + 1)] + \
        ['f_i', 'f_l', 'f_f_l', 'f_f_i', 'a.alt', 'b.alt', 'c.alt', 'b.alt1', 'b.alt2', 's.init',
         'period', 'colon', 'acutecomb', 'gravecomb', 'space']

def glyphs(out):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(NAMES)
    fb.setupCharacterMap({})
    empty = TTGlyphPen(None).glyph()
    fb.setupGlyf({n: empty for n in NAMES})
    fb.setupHorizontalMetrics({n: (500, 0) for n in NAMES})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({'familyName': 'Effect', 'styleName': 'Regular'})
    fb.setupOS2()
    fb.setupPost()
    fb.save(os.path.join(out, 'font.ttf'))
    with open(os.path.join(out, 'name2gid.txt'), 'w') as n2g:
        for gid, name in enumerate(NAMES):
            n2g.write('%d;%s\n' % (gid, name))

def anchor(a):
    if a is None:
        return None
    return (a.XCoordinate, a.YCoordinate, getattr(a, 'AnchorPoint', None) if a.Format == 2 else None)

def value(v):
    f = lambda n: (getattr(v, n, 0) or 0) if v is not None else 0
    return (f('XPlacement'), f('YPlacement'), f('XAdvance'), f('YAdvance'))

class Reader:
    def __init__(self, font, tag):
        self.font = font
        self.table = font[tag].table
        self.gsub = tag == 'GSUB'
        self.order = font.getGlyphOrder()
        gdef = font['GDEF'].table if 'GDEF' in font else None
        self.attach = {}
        self.sets = []
        if gdef is not None and getattr(gdef, 'MarkAttachClassDef', None):
            for g, c in gdef.MarkAttachClassDef.classDefs.items():
                self.attach.setdefault(c, set()).add(g)
        if gdef is not None and getattr(gdef, 'MarkGlyphSetsDef', None):
            self.sets = [tuple(sorted(c.glyphs)) for c in gdef.MarkGlyphSetsDef.Coverage]

    def flags(self, l):
        f = l.LookupFlag
        out = [f & 0x0F]
        if f & 0xFF00:
            out.append(('attach', tuple(sorted(self.attach.get(f >> 8, ())))))
        if f & 0x10:
            k = l.MarkFilteringSet
            out.append(('set', self.sets[k] if k < len(self.sets) else None))
        return tuple(out)

    def lookup(self, index, depth=0):
        l = self.table.LookupList.Lookup[index]
        t = l.LookupType
        subs = list(l.SubTable)
        if t == (7 if self.gsub else 9):
            t = subs[0].ExtensionLookupType
            subs = [s.ExtSubTable for s in subs]
        kind = ('GSUB' if self.gsub else 'GPOS', t)
        return (kind, self.flags(l), self.rules(t, subs, depth))

    def rules(self, t, subs, depth):
        d = {}
        if self.gsub and t in (1, 2, 3):
            for s in subs:
                m = s.mapping if t in (1, 2) else s.alternates
                for a, b in m.items():
                    d.setdefault(a, b if t == 1 else tuple(b))
            return tuple(sorted(d.items()))
        if self.gsub and t == 4:
            for s in subs:
                for first, ligs in s.ligatures.items():
                    for lg in ligs:
                        d.setdefault((first,) + tuple(lg.Component), lg.LigGlyph)
            return tuple(sorted(d.items()))
        if (self.gsub and t in (5, 6)) or (not self.gsub and t in (7, 8)):
            return tuple(r for s in subs for r in self.chain(s, depth))
        if self.gsub and t == 8:
            out = []
            for s in subs:
                out.append((tuple(tuple(sorted(c.glyphs)) for c in reversed(s.BacktrackCoverage)),
                            tuple(zip(s.Coverage.glyphs, s.Substitute)),
                            tuple(tuple(sorted(c.glyphs)) for c in s.LookAheadCoverage)))
            return tuple(out)
        if t == 1:
            for s in subs:
                cov = s.Coverage.glyphs
                vals = [s.Value] * len(cov) if s.Format == 1 else s.Value
                for g, v in zip(cov, vals):
                    d.setdefault(g, value(v))
            return tuple(sorted(d.items()))
        if t == 2:
            for s in subs:
                if s.Format == 1:
                    for g, ps in zip(s.Coverage.glyphs, s.PairSet):
                        for pv in ps.PairValueRecord:
                            d.setdefault((g, pv.SecondGlyph), (value(pv.Value1), value(getattr(pv, 'Value2', None))))
                else:
                    c2 = s.ClassDef2.classDefs
                    for g in s.Coverage.glyphs:
                        row = s.Class1Record[s.ClassDef1.classDefs.get(g, 0)].Class2Record
                        for h in self.order:
                            rec = row[c2.get(h, 0)]
                            d.setdefault((g, h), (value(rec.Value1), value(getattr(rec, 'Value2', None))))
            zero = ((0, 0, 0, 0), (0, 0, 0, 0))
            return tuple(sorted((k, v) for k, v in d.items() if v != zero))
        if t == 3:
            for s in subs:
                for g, r in zip(s.Coverage.glyphs, s.EntryExitRecord):
                    d.setdefault(g, (anchor(r.EntryAnchor), anchor(r.ExitAnchor)))
            return tuple(sorted(d.items()))
        if t in (4, 6):
            for s in subs:
                marks = s.MarkCoverage.glyphs if t == 4 else s.Mark1Coverage.glyphs
                array = s.MarkArray if t == 4 else s.Mark1Array
                bases = s.BaseCoverage.glyphs if t == 4 else s.Mark2Coverage.glyphs
                rows = [r.BaseAnchor for r in s.BaseArray.BaseRecord] if t == 4 else \
                       [r.Mark2Anchor for r in s.Mark2Array.Mark2Record]
                for b, anchors in zip(bases, rows):
                    for m, mr in zip(marks, array.MarkRecord):
                        a = anchors[mr.Class]
                        if a is not None:
                            d.setdefault((b, m), (anchor(a), anchor(mr.MarkAnchor)))
            return tuple(sorted(d.items()))
        if t == 5:
            for s in subs:
                for lig, la in zip(s.LigatureCoverage.glyphs, s.LigatureArray.LigatureAttach):
                    for n, cr in enumerate(la.ComponentRecord):
                        for m, mr in zip(s.MarkCoverage.glyphs, s.MarkArray.MarkRecord):
                            a = cr.LigatureAnchor[mr.Class]
                            if a is not None:
                                d.setdefault((lig, n, m), (anchor(a), anchor(mr.MarkAnchor)))
            return tuple(sorted(d.items()))
        return ('type', t)

    def chain(self, s, depth):
        cov = lambda cs: tuple(tuple(sorted(c.glyphs)) for c in cs)
        calls = lambda recs: tuple((r.SequenceIndex, self.lookup(r.LookupListIndex, depth + 1) if depth < 4 else None)
                                   for r in recs)
        if s.Format == 3:
            if hasattr(s, 'InputCoverage'):
                back, inp, ahead = cov(reversed(s.BacktrackCoverage)), cov(s.InputCoverage), cov(s.LookAheadCoverage)
                recs = s.SubstLookupRecord if self.gsub else s.PosLookupRecord
            else:
                back, inp, ahead = (), cov(s.Coverage), ()
                recs = s.SubstLookupRecord if self.gsub else s.PosLookupRecord
            return ((back, inp, ahead, calls(recs)),)
        # Formats 1 and 2 as their rules, glyph by glyph or class by class.
        out = []
        sets = lambda names: tuple(tuple(sorted(x)) for x in names)
        if s.Format == 1:
            chained = hasattr(s, 'ChainSubRuleSet') or hasattr(s, 'ChainPosRuleSet')
            ruleSets = getattr(s, 'ChainSubRuleSet', None) or getattr(s, 'ChainPosRuleSet', None) or \
                getattr(s, 'SubRuleSet', None) or getattr(s, 'PosRuleSet', None) or []
            for g, rs in zip(s.Coverage.glyphs, ruleSets):
                if rs is None:
                    continue
                rules = getattr(rs, 'ChainSubRule', None) or getattr(rs, 'ChainPosRule', None) or \
                    getattr(rs, 'SubRule', None) or getattr(rs, 'PosRule', None) or []
                for r in rules:
                    back = sets([[x] for x in reversed(getattr(r, 'Backtrack', []))])
                    ahead = sets([[x] for x in getattr(r, 'LookAhead', [])])
                    recs = getattr(r, 'SubstLookupRecord', None) or getattr(r, 'PosLookupRecord', None) or []
                    out.append((back, sets([[g]] + [[x] for x in r.Input]), ahead, calls(recs)))
            return tuple(out)
        members = lambda cd, c, glyphs=None: tuple(sorted(g for g in (glyphs or self.order)
                                                          if cd.classDefs.get(g, 0) == c))
        ruleSets = getattr(s, 'ChainSubClassSet', None) or getattr(s, 'ChainPosClassSet', None) or \
            getattr(s, 'SubClassSet', None) or getattr(s, 'PosClassSet', None) or []
        inCd = getattr(s, 'InputClassDef', None) or s.ClassDef
        for c, rs in enumerate(ruleSets):
            if rs is None:
                continue
            rules = getattr(rs, 'ChainSubClassRule', None) or getattr(rs, 'ChainPosClassRule', None) or \
                getattr(rs, 'SubClassRule', None) or getattr(rs, 'PosClassRule', None) or []
            for r in rules:
                back = tuple(members(s.BacktrackClassDef, x) for x in reversed(getattr(r, 'Backtrack', [])))
                ahead = tuple(members(s.LookAheadClassDef, x) for x in getattr(r, 'LookAhead', []))
                first = members(inCd, c, s.Coverage.glyphs)
                recs = getattr(r, 'SubstLookupRecord', None) or getattr(r, 'PosLookupRecord', None) or []
                out.append((back, (first,) + tuple(members(inCd, x) for x in r.Input), ahead, calls(recs)))
        return tuple(out)

def names(font, nameId):
    if 'name' not in font:
        return ()
    return tuple(sorted((r.platformID, r.platEncID, r.langID, r.toUnicode())
                        for r in font['name'].names if r.nameID == nameId))

def effect(font):
    out = {}
    for tag in ('GSUB', 'GPOS'):
        if tag not in font:
            continue
        r = Reader(font, tag)
        t = r.table
        if not t.ScriptList or not t.FeatureList:
            continue
        for sr in t.ScriptList.ScriptRecord:
            langs = [('dflt', sr.Script.DefaultLangSys)] if sr.Script.DefaultLangSys else []
            langs += [(l.LangSysTag, l.LangSys) for l in sr.Script.LangSysRecord]
            for lt, ls in langs:
                feats = {}
                indices = [(i, False) for i in ls.FeatureIndex]
                if ls.ReqFeatureIndex != 0xFFFF:
                    indices.append((ls.ReqFeatureIndex, True))
                for i, required in indices:
                    fr = t.FeatureList.FeatureRecord[i]
                    key = ('required ' if required else '') + fr.FeatureTag
                    feats.setdefault(key, set()).update(repr(r.lookup(n)) for n in fr.Feature.LookupListIndex)
                    p = fr.Feature.FeatureParams
                    if p is not None and fr.FeatureTag == 'size':
                        feats.setdefault('size params', set()).add(repr(
                            (p.DesignSize, p.SubfamilyID, p.RangeStart, p.RangeEnd, names(font, p.SubfamilyNameID))))
                out[(tag, sr.ScriptTag, lt)] = {k: sorted(v) for k, v in sorted(feats.items())}
    if 'GDEF' in font:
        g = font['GDEF'].table
        if g.GlyphClassDef:
            out['GDEF classes'] = sorted(g.GlyphClassDef.classDefs.items())
        if g.AttachList:
            out['GDEF attach'] = [(x, tuple(p.PointIndex)) for x, p in
                                  zip(g.AttachList.Coverage.glyphs, g.AttachList.AttachPoint)]
        if g.LigCaretList:
            carets = []
            for x, lg in zip(g.LigCaretList.Coverage.glyphs, g.LigCaretList.LigGlyph):
                carets.append((x, tuple((c.Format, getattr(c, 'Coordinate', None), getattr(c, 'CaretValuePoint', None))
                                        for c in lg.CaretValue)))
            out['GDEF carets'] = carets
        if getattr(g, 'MarkAttachClassDef', None):
            parts = {}
            for x, c in g.MarkAttachClassDef.classDefs.items():
                parts.setdefault(c, []).append(x)
            out['GDEF attach classes'] = sorted(tuple(sorted(v)) for v in parts.values())
        if getattr(g, 'MarkGlyphSetsDef', None):
            out['GDEF mark sets'] = sorted(tuple(sorted(c.glyphs)) for c in g.MarkGlyphSetsDef.Coverage)
    return out

def compare(out, ours, fea, reference=None):
    base = os.path.join(out, 'font.ttf')
    ref = TTFont(base)
    ref['name'].names = []
    addOpenTypeFeatures(ref, reference or fea, tables=['GSUB', 'GPOS', 'GDEF', 'name'])
    path = os.path.join(out, 'fealib.ttf')
    ref.save(path)
    ref = TTFont(path)
    o = TTFont(ours)
    o.setGlyphOrder(TTFont(base).getGlyphOrder())
    a, b = effect(ref), effect(o)
    os.remove(path)
    if a == b:
        print('same')
        return
    shown = 0
    for k in sorted(set(a) | set(b), key=repr):
        if a.get(k) != b.get(k) and shown < 6:
            shown += 1
            print(k, 'feaLib', a.get(k), 'ours', b.get(k))
    print('differs')

if __name__ == '__main__':
    if sys.argv[1] == 'glyphs':
        glyphs(sys.argv[2])
    elif sys.argv[1] == 'tables':
        print(' '.join(sorted(t for t in TTFont(sys.argv[2]).keys() if t != 'GlyphOrder')))
    elif sys.argv[1] == 'effect':
        compare(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5] if len(sys.argv) > 5 else None)
