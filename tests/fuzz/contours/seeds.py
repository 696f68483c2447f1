#!/usr/bin/python3
"""Writes the contour geometry fuzzer's seeds: FreeSerif glyphs with every cubic sampled at
t = k/8 as curve points between corners, and a few hand-made contours of degenerate points."""
import os, struct, sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'seeds')
os.makedirs(out, exist_ok=True)

def q(v):
    return max(-32000, min(32000, int(round(v * 4))))

def point(t, x, y):
    return struct.pack('<Bhh', t, q(x), q(y)) if not isinstance(x, int) or abs(x) < 32000 else b''

def raw(t, xr, yr):
    return struct.pack('<Bhh', t, xr, yr)

def glyph_bytes(font, name):
    pen = RecordingPen()
    font.getGlyphSet()[name].draw(pen)
    data, start, cur = bytearray([0]), None, None
    for op, args in pen.value:
        if op == 'moveTo':
            cur = start = args[0]
            data += point(2, *cur)
        elif op == 'lineTo':
            cur = args[0]
            data += point(2, *cur)
        elif op == 'curveTo':
            (x1, y1), (x2, y2), (x3, y3) = args
            x0, y0 = cur
            for k in range(1, 9):
                t = k / 8
                a, b, c, d = (1 - t) ** 3, 3 * t * (1 - t) ** 2, 3 * t * t * (1 - t), t ** 3
                data += point(3 if k < 8 else 2, a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3)
            cur = args[-1]
        elif op in ('closePath', 'endPath'):
            if op == 'closePath' and start is not None:
                data += point(2, *start)
            data += bytes([255, 1 if op == 'closePath' else 0])
    return bytes(data)

font = TTFont('/usr/share/fonts/opentype/freefont/FreeSerif.otf')
for name in ['O', 'a', 'g', 'S', 'e', 'B', 'at', 'ampersand', 'eight', 'Q', 'o', 'percent']:
    with open(os.path.join(out, 'freeserif-' + name), 'wb') as f:
        f.write(glyph_bytes(font, name))

hand = {
    'coincident': bytes([1]) + raw(3, 8, 8) * 6 + bytes([255, 1]),
    'collinear': bytes([0]) + b''.join(raw(3, 4 * i, 0) for i in range(8)) + bytes([255, 0]),
    'huge-and-nan': bytes([0]) + raw(3, 32767, 0) + raw(3, 0, 32767) + raw(3, -32768, 5) + raw(4, 32766, 1) + bytes([255, 1]),
    'two-points': bytes([0]) + raw(3, 0, 0) + raw(3, 4, 4) + bytes([255, 1]) + raw(3, 1, 1) + bytes([255, 2]),
    'kinds': bytes([0]) + raw(2, 0, 0) + raw(3, 40, 0) + raw(3, 40, 40) + raw(2, 0, 0) + bytes([255, 1, 255, 16 + 2, 255, 12 + 3, 255, 20 + 2, 255, 28 + 3]),
    'tiny-chords': bytes([0]) + b''.join(raw(3, i % 2, i // 2) for i in range(12)) + bytes([255, 1]),
}
for name, data in hand.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
