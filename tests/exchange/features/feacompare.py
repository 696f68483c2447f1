"""Oracle for the feature compile, with fontTools and HarfBuzz.

write FONT DIR: writes DIR/name2gid.txt (the font's glyph list) and DIR/font.fea, a feature file
  written from the font's own GSUB and GPOS (substitutions of types 1-4, positionings of types 1
  to 6, with their scripts, languages, features and lookup flags), and prints "lookups rules".
compare FONT OURS FEA DIR [STRINGS]: compiles FEA with feaLib into one copy of FONT, puts the GSUB and GPOS
  of OURS (our "features.otf") into another, shapes strings made from the rules' glyphs (pairs,
  ligature inputs, single glyphs, letter pairs; or the lines of STRINGS) with hb-shape in both and prints "strings differences", then
  the first differences.
langsys FONT OURS FEA: prints, per table, script and language system, where the features' lookups
  of feaLib's build of FEA and of OURS differ, then "same" or the count of differences.
tables FONT OURS FEA DIR NAMES: compiles FEA with feaLib into a copy of FONT and prints, for each
  table of NAMES ("GDEF,BASE"), its ttx line count and whether feaLib's and ours read the same.
"""
import os, subprocess, sys
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeatures

def lookups_of(table, wanted):
    out = []
    for i, l in enumerate(table.LookupList.Lookup):
        t = l.LookupType
        subs = list(l.SubTable)
        if t in (7, 9):
            t = subs[0].ExtensionLookupType
            subs = [s.ExtSubTable for s in subs]
        if t in wanted:
            out.append((i, t, l.LookupFlag & 0x0F, subs))
    return out

def vr(v, fmt):
    f = lambda n: getattr(v, n, 0) or 0 if v is not None else 0
    return "<%d %d %d %d>" % (f('XPlacement'), f('YPlacement'), f('XAdvance'), f('YAdvance'))

def anchor(a):
    return '<anchor NULL>' if a is None else '<anchor %d %d>' % (a.XCoordinate, a.YCoordinate)

def write(font, out):
    f = TTFont(font)
    order = f.getGlyphOrder()
    with open(os.path.join(out, 'name2gid.txt'), 'w') as n2g:
        for gid, name in enumerate(order):
            n2g.write('%d;%s\n' % (gid, name))
    lines, rules, count = [], 0, 0
    systems, features = [], {}
    classes = []
    for tag, wanted in (('GSUB', (1, 2, 3, 4)), ('GPOS', (1, 2, 3, 4, 5, 6))):
        if tag not in f:
            continue
        table = f[tag].table
        kept = {}
        for i, t, flag, subs in lookups_of(table, wanted):
            name = '%s_%d' % (tag, i)
            kept[i] = name
            body = []
            for k, s in enumerate(subs):
                if tag == 'GSUB' and t == 1:
                    body += ['sub %s by %s;' % (a, b) for a, b in s.mapping.items()]
                elif tag == 'GSUB' and t == 2:
                    # A one-glyph sequence would read as a single substitution to both compilers.
                    body += ['sub %s by %s;' % (a, ' '.join(b)) for a, b in s.mapping.items() if len(b) > 1]
                elif tag == 'GSUB' and t == 3:
                    body += ['sub %s from [%s];' % (a, ' '.join(b)) for a, b in s.alternates.items()]
                elif tag == 'GSUB' and t == 4:
                    # A sequence given twice means the first (as the font applies it); feaLib
                    # would keep the last.
                    done = set()
                    for first, ligs in s.ligatures.items():
                        for l in ligs:
                            if (first,) + tuple(l.Component) not in done:
                                done.add((first,) + tuple(l.Component))
                                body.append('sub %s %s by %s;' % (first, ' '.join(l.Component), l.LigGlyph))
                elif t == 1:
                    cov = s.Coverage.glyphs
                    vals = [s.Value] * len(cov) if s.Format == 1 else s.Value
                    body += ['pos %s %s;' % (g, vr(v, s.ValueFormat)) for g, v in zip(cov, vals)]
                elif t == 2 and s.Format == 1:
                    for g, ps in zip(s.Coverage.glyphs, s.PairSet):
                        for pv in ps.PairValueRecord:
                            body.append('pos %s %s %s %s;' % (g, vr(pv.Value1, 1), pv.SecondGlyph, vr(pv.Value2, 1)))
                elif t == 3:
                    for g, r in zip(s.Coverage.glyphs, s.EntryExitRecord):
                        body.append('pos cursive %s %s %s;' % (g, anchor(r.EntryAnchor), anchor(r.ExitAnchor)))
                elif t in (4, 5, 6):
                    # One mark class per class of the subtable, named after both.
                    marks = s.MarkCoverage.glyphs if t != 6 else s.Mark1Coverage.glyphs
                    array = s.MarkArray if t != 6 else s.Mark1Array
                    names = {}
                    for g, mr in zip(marks, array.MarkRecord):
                        n = '@MC_%d_%d_%d' % (i, k, mr.Class)
                        names[mr.Class] = n
                        classes.append('markClass %s %s %s;' % (g, anchor(mr.MarkAnchor), n))
                    if t == 4:
                        rows = zip(s.BaseCoverage.glyphs, [r.BaseAnchor for r in s.BaseArray.BaseRecord])
                    elif t == 6:
                        rows = zip(s.Mark2Coverage.glyphs, [r.Mark2Anchor for r in s.Mark2Array.Mark2Record])
                    if t in (4, 6):
                        for g, anchors in rows:
                            parts = ['%s mark %s' % (anchor(a), names[c]) for c, a in enumerate(anchors)
                                     if a is not None and c in names]
                            if parts:
                                body.append('pos %s %s %s;' % ('base' if t == 4 else 'mark', g, ' '.join(parts)))
                    else:
                        for g, la in zip(s.LigatureCoverage.glyphs, s.LigatureArray.LigatureAttach):
                            comps = []
                            for cr in la.ComponentRecord:
                                parts = ['%s mark %s' % (anchor(a), names[c]) for c, a in enumerate(cr.LigatureAnchor)
                                         if a is not None and c in names]
                                comps.append(' '.join(parts) if parts else '<anchor NULL>')
                            body.append('pos ligature %s %s;' % (g, ' ligComponent '.join(comps)))
                    body.append('subtable;')
                elif t == 2:
                    c1 = {}
                    for g in s.Coverage.glyphs:
                        c1.setdefault(s.ClassDef1.classDefs.get(g, 0), []).append(g)
                    c2 = {}
                    for g, c in s.ClassDef2.classDefs.items():
                        c2.setdefault(c, []).append(g)
                    names2 = {}
                    for c, gs in sorted(c2.items()):
                        if c:
                            n = '@%s_%d_%d_2_%d' % (tag, i, k, c)
                            classes.append('%s = [%s];' % (n, ' '.join(sorted(gs, key=f.getGlyphID))))
                            names2[c] = n
                    for a, gs in sorted(c1.items()):
                        n1 = '@%s_%d_%d_1_%d' % (tag, i, k, a)
                        classes.append('%s = [%s];' % (n1, ' '.join(sorted(gs, key=f.getGlyphID))))
                        for b, rec in enumerate(s.Class1Record[a].Class2Record):
                            if b == 0 or b not in names2:
                                continue
                            v1, v2 = vr(rec.Value1, 1), vr(getattr(rec, 'Value2', None), 1)
                            if v1 == v2 == '<0 0 0 0>':
                                continue
                            body.append('pos %s %s %s %s;' % (n1, v1, names2[b], v2))
                    body.append('subtable;')
            while body and body[-1] == 'subtable;':
                body.pop()
            if not body:
                del kept[i]
                continue
            # feaLib keeps a mark in one class per lookup: a mark lookup's
            # subtables become lookups of their own, applied in their order.
            parts = [body]
            if t in (4, 5, 6):
                parts, cur = [], []
                for b in body + ['subtable;']:
                    if b == 'subtable;':
                        if cur:
                            parts.append(cur)
                        cur = []
                    else:
                        cur.append(b)
            kept[i] = []
            for n, part in enumerate(parts):
                pname = name if len(parts) == 1 else '%s_%d' % (name, n)
                kept[i].append(pname)
                count += 1
                rules += sum(1 for b in part if b != 'subtable;')
                lines.append('lookup %s {\n  lookupflag %d;\n  %s\n} %s;\n' % (pname, flag, '\n  '.join(part), pname))
        for sr in table.ScriptList.ScriptRecord:
            langs = [('dflt', sr.Script.DefaultLangSys)] if sr.Script.DefaultLangSys else []
            langs += [(lr.LangSysTag, lr.LangSys) for lr in sr.Script.LangSysRecord]
            for lang, ls in langs:
                if (sr.ScriptTag.strip(), lang.strip()) not in systems:
                    systems.append((sr.ScriptTag.strip(), lang.strip()))
                for fi in ls.FeatureIndex:
                    fr = table.FeatureList.FeatureRecord[fi]
                    names = [n for x in fr.Feature.LookupListIndex if x in kept for n in kept[x]]
                    if names and fr.FeatureTag not in ('aalt', 'size'):
                        features.setdefault(fr.FeatureTag.strip(), []).append((sr.ScriptTag.strip(), lang.strip(), names))
    text = ['languagesystem %s %s;' % s for s in systems] + classes + lines
    for tag, uses in features.items():
        body = []
        for script, lang, names in uses:
            body.append('  script %s;' % script)
            body.append('  language %s exclude_dflt;' % lang if lang != 'dflt' else '  language dflt;')
            body += ['    lookup %s;' % n for n in names]
        text.append('feature %s {\n%s\n} %s;\n' % (tag, '\n'.join(body), tag))
    with open(os.path.join(out, 'font.fea'), 'w') as fea:
        fea.write('\n'.join(text) + '\n')
    print(count, rules)

def strings(font):
    f = TTFont(font)
    cmap = {}
    for code, name in f.getBestCmap().items():
        cmap.setdefault(name, chr(code))
    out = []
    seen = set()
    def add(names):
        if all(n in cmap for n in names):
            s = ''.join(cmap[n] for n in names)
            if s not in seen and s.strip() and '\n' not in s and '\r' not in s:
                seen.add(s)
                out.append(s)
    for tag in ('GSUB', 'GPOS'):
        if tag not in f:
            continue
        for i, t, flag, subs in lookups_of(f[tag].table, (1, 2, 3, 4, 6) if tag == 'GPOS' else (1, 2, 3, 4)):
            for s in subs:
                if tag == 'GSUB' and t == 4:
                    for first, ligs in s.ligatures.items():
                        for l in ligs:
                            add([first] + l.Component)
                elif tag == 'GSUB' and t in (1, 2, 3):
                    for g in list(getattr(s, 'mapping', getattr(s, 'alternates', {})).keys())[:200]:
                        add([g])
                elif tag == 'GPOS' and t in (4, 6):
                    marks = s.MarkCoverage.glyphs if t == 4 else s.Mark1Coverage.glyphs
                    bases = s.BaseCoverage.glyphs if t == 4 else s.Mark2Coverage.glyphs
                    for b in bases[:120]:
                        for m in marks[:6]:
                            add([b, m])
                elif tag == 'GPOS' and t == 2 and s.Format == 1:
                    for g, ps in list(zip(s.Coverage.glyphs, s.PairSet))[:300]:
                        for pv in ps.PairValueRecord[:10]:
                            add([g, pv.SecondGlyph])
                elif tag == 'GPOS' and t == 2:
                    c2 = {}
                    for g, c in s.ClassDef2.classDefs.items():
                        c2.setdefault(c, g)
                    for g in s.Coverage.glyphs[:600]:
                        for b in list(c2.values())[:12]:
                            add([g, b, 'a'])
    letters = [chr(c) for c in range(ord('A'), ord('Z') + 1)] + [chr(c) for c in range(ord('a'), ord('z') + 1)]
    for x in letters:
        for y in letters:
            if x + y not in seen:
                seen.add(x + y)
                out.append(x + y)
    return out

def shape(font, texts, features):
    path = font + '.txt'
    with open(path, 'w') as t:
        t.write('\n'.join(texts) + '\n')
    r = subprocess.run(['hb-shape', '--features=' + ','.join(features), '--text-file=' + path, font],
                       capture_output=True, text=True)
    os.remove(path)
    return r.stdout.splitlines()

def compare(font, ours, fea, out, given=None):
    fealib = os.path.join(out, 'fealib.ttf')
    mine = os.path.join(out, 'ours.ttf')
    f = TTFont(font)
    for t in ('GSUB', 'GPOS', 'GDEF'):
        if t in f:
            del f[t]
    f.save(fealib)
    f = TTFont(fealib)
    addOpenTypeFeatures(f, fea, tables=['GSUB', 'GPOS'])
    f.save(fealib)
    tags = set()
    for t in ('GSUB', 'GPOS'):
        if t in f:
            tags |= {r.FeatureTag for r in f[t].table.FeatureList.FeatureRecord}
    g = TTFont(fealib)
    o = TTFont(ours)
    o.setGlyphOrder(g.getGlyphOrder())
    for t in ('GSUB', 'GPOS'):
        if t in g:
            del g[t]
        if t in o:
            g[t] = o[t]
    g.save(mine)
    texts = strings(font) if not given else [l.rstrip('\n') for l in open(given, encoding='utf-8') if l.strip()]
    feats = sorted(tags - {'size'})
    a, b = shape(fealib, texts, feats), shape(mine, texts, feats)
    diffs = [(x, y, s) for x, y, s in zip(a, b, texts) if x != y]
    # The strings the layout tables change at all, against the font without them.
    bare = os.path.join(out, 'bare.ttf')
    h = TTFont(fealib)
    for t in ('GSUB', 'GPOS'):
        if t in h:
            del h[t]
    h.save(bare)
    c = shape(bare, texts, feats)
    os.remove(bare)
    print(len(texts), len(diffs) + abs(len(a) - len(b)), sum(1 for x, y in zip(a, c) if x != y))
    for x, y, s in diffs[:5]:
        print(repr(s), x, y)
    r = subprocess.run(['ots-sanitize', mine], capture_output=True, text=True)
    print('ots', r.returncode, (r.stdout + r.stderr).strip()[:300])
    os.remove(fealib)
    os.remove(mine)

def tables(font, ours, fea, out, names):
    import io
    f = TTFont(font)
    for t in ('GSUB', 'GPOS', 'GDEF', 'BASE'):
        if t in f:
            del f[t]
    # feaLib adds its names to the font's: start from none.
    f['name'].names = []
    fealib = os.path.join(out, 'fealib.ttf')
    f.save(fealib)
    f = TTFont(fealib)
    wanted = names.split(',')
    addOpenTypeFeatures(f, fea, tables=wanted + ['GSUB', 'GPOS'])
    f.save(fealib)
    f = TTFont(fealib)
    o = TTFont(ours)
    o.setGlyphOrder(f.getGlyphOrder())
    for t in wanted:
        a, b = io.StringIO(), io.StringIO()
        if t in f:
            f.saveXML(a, tables=[t])
        if t in o:
            o.saveXML(b, tables=[t])
        strip = lambda s: [l for l in s.getvalue().splitlines() if not l.startswith('<ttFont') and 'ttLibVersion' not in l]
        x, y = strip(a), strip(b)
        print(t, len(x), 'same' if x == y else 'differs')
        if x != y:
            import difflib
            print('\n'.join(list(difflib.unified_diff(x, y, lineterm=''))[:30]))
    os.remove(fealib)

def langsys(font, ours, fea):
    """Per table, script and language system, each feature's lookups (as
    lists of lookup indices) in feaLib's build of FEA and in OURS; the
    differences, or "same"."""
    def dump(f, tag):
        out = {}
        if tag not in f:
            return out
        t = f[tag].table
        for sr in t.ScriptList.ScriptRecord:
            langs = [('dflt', sr.Script.DefaultLangSys)] if sr.Script.DefaultLangSys else []
            langs += [(l.LangSysTag, l.LangSys) for l in sr.Script.LangSysRecord]
            for lt, ls in langs:
                feats = {}
                if ls.ReqFeatureIndex != 0xFFFF:
                    fr = t.FeatureList.FeatureRecord[ls.ReqFeatureIndex]
                    feats['required ' + fr.FeatureTag] = list(fr.Feature.LookupListIndex)
                for i in ls.FeatureIndex:
                    fr = t.FeatureList.FeatureRecord[i]
                    feats.setdefault(fr.FeatureTag, []).extend(fr.Feature.LookupListIndex)
                # A lookup a feature lists twice is applied once.
                out[(sr.ScriptTag, lt)] = {k: sorted(set(v)) for k, v in sorted(feats.items())}
        return out
    a = TTFont(font, fontNumber=0) if font.endswith('.ttc') else TTFont(font)
    for t in ('GSUB', 'GPOS', 'GDEF'):
        if t in a:
            del a[t]
    addOpenTypeFeatures(a, fea, tables=['GSUB', 'GPOS'])
    o = TTFont(ours)
    o.setGlyphOrder(a.getGlyphOrder())
    diffs = 0
    for tag in ('GSUB', 'GPOS'):
        da, do = dump(a, tag), dump(o, tag)
        for k in sorted(set(da) | set(do)):
            if da.get(k) != do.get(k):
                diffs += 1
                print(tag, k, 'feaLib', da.get(k), 'ours', do.get(k))
    print('same' if not diffs else '%d differ' % diffs)

def lookuptypes(font, ours):
    f = TTFont(ours)
    f.setGlyphOrder(TTFont(font).getGlyphOrder())
    for t in ('GSUB', 'GPOS'):
        if t in f:
            print(t, ' '.join(str(l.LookupType) for l in f[t].table.LookupList.Lookup))

if __name__ == '__main__':
    if sys.argv[1] == 'write':
        write(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == 'compare':
        compare(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6] if len(sys.argv) > 6 else None)
    elif sys.argv[1] == 'lookuptypes':
        lookuptypes(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == 'langsys':
        langsys(sys.argv[2], sys.argv[3], sys.argv[4])
    elif sys.argv[1] == 'tables':
        tables(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6])
