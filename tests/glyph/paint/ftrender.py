#!/usr/bin/python3
# FreeType's own rendering of one glyph, as the oracle of the painting tests:
#   ftrender.py FONT FACE GLYPH PPEM OUT.pgm
# writes the 8-bit coverage bitmap as a binary PGM and prints its left and
# top bearings in pixels.
import sys

import freetype

path, face_index, glyph, ppem, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
face = freetype.Face(path, index=face_index)
face.set_pixel_sizes(ppem, ppem)
face.load_glyph(glyph, freetype.FT_LOAD_NO_HINTING | freetype.FT_LOAD_NO_BITMAP)
face.glyph.render(freetype.FT_RENDER_MODE_NORMAL)
bitmap = face.glyph.bitmap
rows = bytearray()
for r in range(bitmap.rows):
    rows += bytes(bitmap.buffer[r * bitmap.pitch:r * bitmap.pitch + bitmap.width])
with open(out, 'wb') as f:
    f.write(b'P5\n%d %d\n255\n' % (bitmap.width, bitmap.rows))
    f.write(bytes(rows))
print(face.glyph.bitmap_left, face.glyph.bitmap_top)
