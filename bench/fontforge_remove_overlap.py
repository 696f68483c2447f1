#!/usr/bin/python3
"""fontforge_remove_overlap.py FONT: fontforge's removeOverlap on every glyph
of FONT, the references of composite glyphs unlinked beforehand (untimed),
as the hidden-lines benchmark hands KYV the glyphs decomposed. Prints the
wall-clock and the processor milliseconds of the removeOverlap calls and the
number of glyphs with contours."""
import sys
import time

import fontforge


def main():
    font = fontforge.open(sys.argv[1])
    glyphs = [g for g in font.glyphs() if g.references or len(g.foreground) > 0]
    for g in glyphs:
        if g.references:
            g.unlinkRef()
    wall, cpu = time.perf_counter(), time.process_time()
    for g in glyphs:
        g.removeOverlap()
    wall, cpu = time.perf_counter() - wall, time.process_time() - cpu
    print(f'{wall * 1000:.1f} {cpu * 1000:.1f} {len(glyphs)}')


if __name__ == '__main__':
    main()
