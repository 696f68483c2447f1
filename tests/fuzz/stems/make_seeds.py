#!/usr/bin/python3
"""Writes the seeds of the stem recognition fuzz entry: real glyphs
(quadratic from DejaVuSans, cubic from FreeSerif) and small hand-made
outlines, in the byte form fuzz/stemsfuzz.cpp reads. Run once; the seeds are
kept in git."""
import os
import struct
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import DecomposingRecordingPen

HERE = os.path.dirname(os.path.abspath(__file__))
TYPE_INDEX = {12: 0, 13: 1, 14: 2, 15: 3, 0: 6, 99: 7}


def seed(points, words, unit=1000, mode=1, limit_byte=1, room_byte=1, damage=0):
    """points: (type, x, y); words: (first, second) per contour."""
    out = bytes([(mode & 1) | 2, limit_byte])
    if limit_byte % 4 == 0:
        out += bytes([0])
    out += bytes([room_byte]) + struct.pack('>h', unit) + struct.pack('>h', len(points))
    for t, x, y in points:
        out += bytes([TYPE_INDEX[t], 0]) + struct.pack('>h', int(x)) + bytes([0]) + struct.pack('>h', int(y))
    out += bytes([len(words)])
    for a, b in words:
        out += struct.pack('>h', a) + struct.pack('>h', b)
    return out + bytes([damage])


def quadratic(font, name):
    glyf = font['glyf']
    g = glyf[name]
    coords, ends, flags = g.getCoordinates(glyf)
    points, words, start = [], [], 0
    for c, end in enumerate(ends):
        for i in range(start, end + 1):
            t = 12 if i == start else (13 if flags[i] & 1 else 14)
            points.append((t, coords[i][0], coords[i][1]))
        points.append((13, coords[start][0], coords[start][1]))
        words.append((c % 2, 0))
        start = end + 1
    return points, words


def cubic(font, name):
    pen = DecomposingRecordingPen(font.getGlyphSet())
    font.getGlyphSet()[name].draw(pen)
    points, words, first = [], [], None
    for op, args in pen.value:
        if op == 'moveTo':
            first = args[0]
            points.append((12,) + tuple(args[0]))
        elif op == 'lineTo':
            points.append((13,) + tuple(args[0]))
        elif op == 'curveTo':
            points += [(14,) + tuple(args[0]), (14,) + tuple(args[1]), (13,) + tuple(args[2])]
        elif op in ('closePath', 'endPath'):
            if tuple(points[-1][1:]) != tuple(first):
                points.append((13,) + tuple(first))
            words.append((len(words) % 2, 0))
    return points, words


def write(name, data):
    with open(os.path.join(HERE, 'seeds', name), 'wb') as f:
        f.write(data)


def main():
    os.makedirs(os.path.join(HERE, 'seeds'), exist_ok=True)
    dejavu = TTFont('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf')
    cmap = dejavu.getBestCmap()
    for ch in 'oHegS':
        points, words = quadratic(dejavu, cmap[ord(ch)])
        write('dejavu-%s' % ch, seed(points, words, unit=2048, mode=ord(ch) & 1))
    serif = TTFont('/usr/share/fonts/opentype/freefont/FreeSerif.otf')
    cmap = serif.getBestCmap()
    for ch in 'ORa&W':
        points, words = cubic(serif, cmap[ord(ch)])
        write('freeserif-%s' % ('amp' if ch == '&' else ch), seed(points, words, mode=1))
    square = [(12, 0, 0), (13, 400, 0), (13, 400, 300), (13, 0, 300), (13, 0, 0)]
    write('square', seed(square, [(0, 0)]))
    write('square-limit0', seed(square, [(0, 0)], limit_byte=4))
    write('square-table-claims-more', seed(square, [(0, 0)], damage=255))
    write('no-start-few-words', seed([(13, 0, 0), (14, 5, 5), (99, 9, 0), (0, 1, 1)], []))


if __name__ == '__main__':
    main()
