#!/usr/bin/python3
"""Writes the seeds of the back-end fuzz entry: real glyphs (quadratic from
DejaVuSans, cubic from FreeSerif) and small hand-made contours, in the byte
form fuzz/backendsfuzz.cpp reads. Run once; the seeds are kept in git."""
import os
import struct
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import DecomposingRecordingPen

HERE = os.path.dirname(os.path.abspath(__file__))


def record(fmt_index, points, modes=(5, 3, 4, 4, 6, 5, 200, 12, 40, 40, 40, 40, 0, 25, 25)):
    """points: (type index, x, y); type index into 12 13 14 15 13 14 0."""
    out = bytes([fmt_index, 0, len(points)])
    for t, x, y in points:
        out += bytes([t]) + bytes([0]) + struct.pack('>h', int(x)) + bytes([0]) + struct.pack('>h', int(y))
    out += bytes([0, 0])  # first point a start; everything selected
    return out + bytes(modes)


def coordinate(v):
    return bytes([0]) + struct.pack('>h', int(v))


def merge_tail(points, lsb, width, target_lsb, target_width, mode=6, centroid=True, tight=False):
    """The merge block's bytes after the other blocks' 32: a cubic source at
    1000 units, its metrics and the target's, the switch and its numbers, and
    whether the target keeps no room to spare."""
    out = bytes([1, 0, len(points)])
    for t, x, y in points:
        out += bytes([t]) + coordinate(x) + coordinate(y)
    out += bytes([0]) + coordinate(lsb) + coordinate(width) + coordinate(target_lsb) + coordinate(target_width)
    out += bytes([mode, 0 if centroid else 30])
    if not centroid:
        out += coordinate(100) + coordinate(50)
    return out + bytes([0]) + coordinate(100) + bytes([0, 1 if tight else 0])


# What the blocks before the merge read, one value each: fold mode, hidden
# lines, sequence, a star from 0,0 to 300,300, rounding, contouring and
# channelize.
OTHER_BLOCKS = (bytes([5, 3, 0, 4, 4, 6, 5]) + coordinate(0) + coordinate(0) + coordinate(300) + coordinate(300)
                + bytes([0, 10, 10, 0, 10, 10, 5, 5, 64, 64, 0, 20, 10]))


def tdiscon_tail(x, y, overlap, pick):
    """The T-disconnector block's bytes: the click, the overlap in steps of 8
    and the selection switch (below 64 none, from 192 the record's)."""
    return coordinate(x) + coordinate(y) + bytes([overlap & 255, pick])


MERGE_SQUARE = merge_tail([(0, 10, 10), (1, 60, 10), (1, 10, 80), (1, 10, 10)], 10, 100, 0, 200, mode=1)


def idiscon_tail(mode, overlap, x1, y1, x2, y2, guide=0, vertical=True):
    """The I-cut block's bytes after the merge block: the mode pick (0 a
    guideline cut, 1 a point cut, 2 a line cut), the overlap, the line, the
    offset 0 and a guideline."""
    return (bytes([mode]) + struct.pack('>h', overlap) + coordinate(x1) + coordinate(y1) + coordinate(x2)
            + coordinate(y2) + coordinate(0) + coordinate(guide) + bytes([1 if vertical else 0]))


SMALL_MERGE = merge_tail([(0, 10, 10), (1, 60, 10), (1, 10, 80), (1, 10, 10)], 10, 100, 0, 200, mode=6, centroid=False)


def guideline_tail(lines, overfull=False, font_lines=(), mode=3, include=0, rigid=0, ref=None, pair=(1, 2)):
    """The guideline block's bytes after the merge block: the guidelines as
    (kind, numbers), the 30 by 30 grid of crossings when overfull, the eight
    font lines (None unset), the adjust switches and two point indices."""
    out = bytes([len(lines)])
    for kind, *numbers in lines:
        out += bytes([kind]) + coordinate(numbers[0]) + coordinate(numbers[1])
        if kind == 2:
            out += coordinate(numbers[2]) + coordinate(numbers[3])
        elif kind == 3:
            out += struct.pack('>bb', *numbers[2:4]) + coordinate(numbers[4]) + coordinate(numbers[5])
            out += struct.pack('>bb', *numbers[6:8])
    out += bytes([255 if overfull else 0])
    for n in range(8):
        v = font_lines[n] if n < len(font_lines) else None
        out += bytes([0]) if v is None else bytes([200]) + struct.pack('>h', v)
    out += bytes([mode, include, rigid])
    out += bytes([0]) if ref is None else bytes([1]) + coordinate(ref[0]) + coordinate(ref[1])
    return out + bytes([pair[0] + 8, pair[1] + 8])


def digitize_tail(clicks):
    """The digitize block's bytes after the merge block: the clicks as
    (code, x, y, snap pick); a pick below 240 snaps within pick / 2 units,
    255 is a snap that is no number."""
    out = bytes([len(clicks)])
    for kind, x, y, pick in clicks:
        out += bytes([kind]) + coordinate(x) + coordinate(y) + bytes([pick])
    return out


def glyph_points(path, char, cubic):
    font = TTFont(path)
    gs = font.getGlyphSet()
    pen = DecomposingRecordingPen(gs)
    gs[font.getBestCmap()[ord(char)]].draw(pen)
    pts = []
    start = None
    for op, args in pen.value:
        if op == 'moveTo':
            start = args[0]
            pts.append((0, *start))
        elif op == 'lineTo':
            pts.append((1, *args[0]))
        elif op in ('qCurveTo', 'curveTo'):
            for p in args[:-1]:
                pts.append((2, *p))
            pts.append((1, *args[-1]))
        elif op in ('closePath', 'endPath') and start is not None:
            pts.append((1, *start))
    return pts[:160]

def improve_tail(switches, display=False, thresholds=None, click=(0, 0), tight=False):
    """The improve block's bytes after the merge block: the switch mask (bit
    n the n-th switch of the parameter record), the mode, the eight
    thresholds or none (the defaults), the right-click and whether the
    arrays keep no room to spare."""
    out = struct.pack('<H', switches) + bytes([1 if display else 0])
    if thresholds is None:
        out += bytes([0])
    else:
        out += bytes([128]) + b''.join(bytes([0, round(v * 4)]) for v in thresholds)
    return out + coordinate(click[0]) + coordinate(click[1]) + bytes([1 if tight else 0])


# A merge block without source points, so that the X-disconnector's bytes
# follow it: format, unit, no points, four metrics, the switch, no numbers,
# keep, the offset, the angle and the room.
EMPTY_MERGE = bytes([0, 0, 0]) + coordinate(0) * 4 + bytes([0, 0, 0]) + coordinate(0) + bytes([0, 0])


def main():
    seeds = {
        'dejavu-o-qq': record(2, glyph_points('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 'o', False)),
        'dejavu-ohorn-qq': record(2, glyph_points('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', '\u01a1', False)),
        'freeserif-r-be': record(1, glyph_points('/usr/share/fonts/opentype/freefont/FreeSerif.otf', 'R', True)),
        'two-squares-zr': record(0, [(0, 0, 0), (1, 100, 0), (1, 100, 100), (1, 0, 100), (1, 0, 0),
                                     (0, 50, 50), (1, 150, 50), (1, 150, 150), (1, 50, 150), (1, 50, 50)]),
        'one-point-zr': record(0, [(0, 10, 10)]),
        'open-triangle-zr': record(0, [(0, 0, 0), (1, 300, 0), (1, 0, 300)]),
        'merge-freeserif-o-into-dejavu-l': record(
            2, glyph_points('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 'l', False), modes=OTHER_BLOCKS)
        + merge_tail(glyph_points('/usr/share/fonts/opentype/freefont/FreeSerif.otf', 'o', True), 15, 491, 193, 569),
        'merge-square-numeric': record(0, [(0, 0, 0), (1, 100, 0), (1, 100, 100), (1, 0, 100), (1, 0, 0)],
                                       modes=OTHER_BLOCKS)
        + merge_tail([(0, 10, 10), (1, 60, 10), (1, 10, 80), (1, 10, 10)], 10, 100, 0, 200, mode=6, centroid=False),
        'merge-square-no-room': record(0, [(0, 0, 0), (1, 100, 0), (1, 100, 100), (1, 0, 100), (1, 0, 0)],
                                       modes=OTHER_BLOCKS)
        + merge_tail([(0, 10, 10), (1, 60, 10), (1, 10, 80), (1, 10, 10)], 10, 100, 0, 200, mode=1, tight=True),
        # Nothing selected: the cut between the two points nearest to the
        # click, the inner corners of the left stem at the bar.
        'tdiscon-freeserif-h-be': record(1, glyph_points('/usr/share/fonts/opentype/freefont/FreeSerif.otf', 'H', True),
                                         modes=OTHER_BLOCKS)
        + MERGE_SQUARE + tdiscon_tail(200, 337, 3, 0),
        'tdiscon-dejavu-h-qq': record(2, glyph_points('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 'H', False),
                                      modes=OTHER_BLOCKS)
        + MERGE_SQUARE + tdiscon_tail(400, 796, 3, 0),
        'idiscon-line-zr': record(0, [(0, 0, 0), (1, 100, 0), (1, 100, 100), (1, 0, 100), (1, 0, 0)],
                                  modes=OTHER_BLOCKS) + SMALL_MERGE + idiscon_tail(2, 20, 50, -10, 50, 110),
        'idiscon-guideline-be': record(1, glyph_points('/usr/share/fonts/opentype/freefont/FreeSerif.otf', 'H', True),
                                       modes=OTHER_BLOCKS) + SMALL_MERGE + idiscon_tail(0, 20, 100, 150, 100, 150, 120),
        'idiscon-line-qq': record(2, glyph_points('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 'O', False),
                                  modes=OTHER_BLOCKS) + SMALL_MERGE + idiscon_tail(2, 40, 50, 700, 700, 700),
        'xdiscon-dejavu-x-qq': record(
            2, glyph_points('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 'X', False), modes=OTHER_BLOCKS)
        + EMPTY_MERGE + coordinate(718) + coordinate(746) + bytes([0, 0]),
        'xdiscon-freeserif-x-be-no-room': record(
            1, glyph_points('/usr/share/fonts/opentype/freefont/FreeSerif.otf', 'x', True), modes=OTHER_BLOCKS)
        + EMPTY_MERGE + coordinate(229) + coordinate(251) + bytes([0, 1]),
        'xdiscon-freeserif-x-be': record(
            1, glyph_points('/usr/share/fonts/opentype/freefont/FreeSerif.otf', 'x', True), modes=OTHER_BLOCKS)
        + EMPTY_MERGE + coordinate(229) + coordinate(251) + bytes([0, 0]),
        'guidelines-square-crossings': record(0, [(0, 0, 0), (1, 100, 0), (1, 100, 100), (1, 0, 100), (1, 0, 0)],
                                              modes=OTHER_BLOCKS)
        + merge_tail([(0, 10, 10), (1, 60, 10), (1, 10, 80), (1, 10, 10)], 10, 100, 0, 200, mode=1)
        + guideline_tail([(0, 0, 50), (1, 80, 0), (2, 0, 0, 100, 90)], overfull=True, font_lines=(120, None, -30),
                         mode=4, include=1),
        'guidelines-freeserif-r-rigid': record(1, glyph_points('/usr/share/fonts/opentype/freefont/FreeSerif.otf',
                                                               'R', True), modes=OTHER_BLOCKS)
        + merge_tail([(0, 10, 10), (1, 60, 10), (1, 10, 80), (1, 10, 10)], 10, 100, 0, 200, mode=1)
        + guideline_tail([(3, 0, 0, 0, 64, 400, 400, 64, 0), (0, 0, 300)], mode=3, rigid=2, ref=(100, 100),
                         pair=(1, 5)),
        # A new contour after the glyph's: lines, a curve by its three
        # clicks, a corner smoothed by Control+left, closed by Control+middle.
        'digitize-freeserif-o-be': record(1, glyph_points('/usr/share/fonts/opentype/freefont/FreeSerif.otf', 'o',
                                                          True), modes=OTHER_BLOCKS)
        + EMPTY_MERGE + digitize_tail([(2, 10, 10, 10), (1, 600, 0, 10), (2, 900, 0, 10), (3, 1000, 200, 10),
                                       (2, 1000, 400, 10), (2, 900, 600, 10), (4, 700, 600, 10), (5, 0, 0, 10)]),
        # After a lone start point: a square whose fourth point snaps onto the start,
        # then clicks after it with a snap that is no number.
        'digitize-square-snap-zr': record(0, [(0, -500, -500)], modes=OTHER_BLOCKS)
        + EMPTY_MERGE + digitize_tail([(1, 0, 0, 20), (2, 100, 0, 20), (3, 100, 100, 20), (2, 3, 4, 20),
                                       (5, 0, 0, 20), (2, 50, 50, 255), (1, 200, 0, 255), (2, 300, 0, 255),
                                       (6, 0, 0, 20), (7, 0, 0, 20)]),
        # Quadratic: the last contour is closed, a new one takes on- and
        # off-curve points, a tangent click is refused, closing adds the
        # implied point.
        'digitize-dejavu-o-qq': record(2, glyph_points('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 'o',
                                                       False), modes=OTHER_BLOCKS)
        + EMPTY_MERGE + digitize_tail([(2, 5, 5, 10), (1, 1200, 0, 10), (2, 1500, 0, 10), (3, 1500, 300, 10),
                                       (3, 1200, 300, 10), (4, 1300, 100, 10), (5, 0, 0, 10)]),
        # Every check on, correcting, on a cubic glyph with room to spare;
        # display only on a quadratic one; a square with a tiny contour
        # and an open one whose arrays are full.
        'improve-freeserif-r-be-all': record(
            1, glyph_points('/usr/share/fonts/opentype/freefont/FreeSerif.otf', 'R', True), modes=OTHER_BLOCKS)
        + EMPTY_MERGE + improve_tail(0x3fff),
        'improve-dejavu-o-qq-display': record(
            2, glyph_points('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 'o', False), modes=OTHER_BLOCKS)
        + EMPTY_MERGE + improve_tail(0x3fff, display=True, click=(300, 500)),
        'improve-squares-zr-full': record(0, [(0, 0, 0), (1, 100, 0), (1, 100, 100), (1, 0, 100), (1, 0, 0),
                                              (0, 50, 50), (1, 51, 50), (1, 51, 51), (1, 50, 51), (1, 50, 50),
                                              (0, 200, 0), (1, 300, 0), (1, 300, 90)], modes=OTHER_BLOCKS)
        + EMPTY_MERGE + improve_tail(0x3fff, thresholds=(30, 4, 1, 1, 10, 10, 25, 30), tight=True),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, 'seeds', name), 'wb') as f:
            f.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main())
