#!/usr/bin/python3
# How far FreeType's hinting moves the composites built on marked glyphs, in a
# font as it was and as saved with those glyphs autohinted: per composite the
# largest distance of a hinted point from its unhinted place, at 9 to 24 ppem
# under the version 35 and 40 interpreters, and every glyph of the saved font
# loaded hinted at those sizes (errors counted).
#   composite_moves.py ORIGINAL SAVED GLYPH... [--all]
# Prints one line per interpreter and a line per composite that moved past
# 1.5 px where it moved less before.
import os, subprocess, sys

def run(version, original, saved, marked, every):
    os.environ['FREETYPE_PROPERTIES'] = 'truetype:interpreter-version=%d' % version
    import freetype
    from fontTools.ttLib import TTFont
    f = TTFont(saved)
    order = f.getGlyphOrder()
    glyf = f['glyf']
    index = {n: i for i, n in enumerate(order)}
    users = set(marked)
    grew = True
    while grew:
        grew = False
        for n in order:
            g = glyf[n]
            if n not in users and g.isComposite() and any(c.glyphName in users for c in g.components):
                users.add(n)
                grew = True
    composites = sorted(n for n in users if glyf[n].isComposite())

    def moves(path, names, errors):
        face = freetype.Face(path)
        out = {}
        for ppem in range(9, 25):
            face.set_pixel_sizes(0, ppem)
            for n in names:
                gid = index[n]
                try:
                    face.load_glyph(gid, freetype.FT_LOAD_NO_HINTING | freetype.FT_LOAD_NO_BITMAP)
                    plain = list(face.glyph.outline.points)
                    face.load_glyph(gid, freetype.FT_LOAD_NO_AUTOHINT | freetype.FT_LOAD_NO_BITMAP
                                    | freetype.FT_LOAD_PEDANTIC)
                    hinted = list(face.glyph.outline.points)
                except freetype.FT_Exception as e:
                    errors.append((n, ppem, str(e)))
                    continue
                if len(plain) != len(hinted):
                    errors.append((n, ppem, 'points %d/%d' % (len(plain), len(hinted))))
                    continue
                d = max([max(abs(a[0] - b[0]), abs(a[1] - b[1])) / 64.0 for a, b in zip(plain, hinted)] or [0])
                out[n] = max(out.get(n, 0.0), d)
        return out

    errors = []
    before = moves(original, composites, [])
    after = moves(saved, composites, errors)
    load_errors = []
    if every:
        # A glyph whose own program fails in the font as it was fails alike.
        def failures(path):
            face = freetype.Face(path)
            out = set()
            for ppem in range(9, 25):
                face.set_pixel_sizes(0, ppem)
                for gid in range(face.num_glyphs):
                    try:
                        face.load_glyph(gid, freetype.FT_LOAD_NO_AUTOHINT | freetype.FT_LOAD_NO_BITMAP
                                        | freetype.FT_LOAD_PEDANTIC)
                    except freetype.FT_Exception as e:
                        out.add((gid, ppem, str(e)))
            return out
        load_errors = sorted(failures(saved) - failures(original))
    worse = [(n, before.get(n, 0), after[n]) for n in composites
             if n in after and after[n] > 1.5 and before.get(n, 0) <= 1.5]
    excess = max([after[n] - before.get(n, 0) for n in composites if n in after] or [0])
    worst = max(composites, key=lambda n: after.get(n, 0) - before.get(n, 0)) if composites else '-'
    print('v%d composites %d moved past 1.5 px %d; largest move now %.2f before %.2f; largest excess %.2f (%s); '
          'errors %d; every glyph loaded: %s errors beyond the font\'s own' % (
              version, len(composites), len(worse), max(after.values() or [0]), max(before.values() or [0]),
              excess, worst, len(errors) + len(load_errors), 'no' if not every else len(load_errors)))
    for n, b, a in worse:
        print('  %s %.2f -> %.2f' % (n, b, a))
    for e in (errors + load_errors)[:10]:
        print('  error', e)

if __name__ == '__main__':
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    every = '--all' in sys.argv
    original, saved, marked = args[0], args[1], args[2:]
    if os.environ.get('COMPOSITE_MOVES_VERSION'):
        run(int(os.environ['COMPOSITE_MOVES_VERSION']), original, saved, marked, every)
    else:
        for v in (35, 40):
            env = dict(os.environ, COMPOSITE_MOVES_VERSION=str(v))
            sys.stdout.flush()
            subprocess.run([sys.executable] + sys.argv, env=env)
