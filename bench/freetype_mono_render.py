# Renders every glyph of a font face hinted at one bit per pixel with
# python3-freetype, as a New Strike renders them; prints the milliseconds of
# the loop (the face opened and sized before the clock starts).
import sys
import time

import freetype

path, face_index, ppem = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
face = freetype.Face(path, face_index)
face.set_pixel_sizes(ppem, ppem)
flags = freetype.FT_LOAD_RENDER | freetype.FT_LOAD_TARGET_MONO | freetype.FT_LOAD_NO_BITMAP | freetype.FT_LOAD_NO_AUTOHINT
start = time.perf_counter()
for g in range(face.num_glyphs):
    face.load_glyph(g, flags)
    bitmap = face.glyph.bitmap
    bitmap.buffer
print((time.perf_counter() - start) * 1000.0)
