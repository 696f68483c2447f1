#!/usr/bin/python3
"""SVG drawings imported into glyphs by the glyph editor's File import, the font saved, and each
glyph drawn by FreeType from the saved font beside rsvg-convert's picture of the file at the same
scale (the drawing's viewBox height is the em): the intersection over union of their ink, and of
FreeType's ink turned upside down, which must be far lower for the drawing to stand the right way.

  bench/svg_import_iou.py IMPORT-TOOL [SVG ...]

IMPORT-TOOL is kyv_drawing_import of the build (bench/drawing_import.cpp); without files the
twenty drawings of the Debian icon themes below are taken. Needs python3-freetype, rsvg-convert
and ImageMagick's convert."""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import freetype

# A CFF font keeps the drawing's cubic curves as they are. (Saved into a TrueType font, a glyph
# whose cubic control points stick out beyond its curve moves left by the difference: the
# conversion to quadratic curves narrows the box and the stored left side bearing is kept.)
FONT = "/usr/share/fonts/opentype/freefont/FreeSerif.otf"
PIXELS = 256  # pixels per em, the drawing's viewBox height
FIRST_GID = 100

ICONS = "/usr/share/icons/Adwaita/scalable/"
# Paths alone, groups of them and even-odd fills, from nine folders of the Adwaita theme; no arcs,
# strokes or shapes that the import leaves out. (No drawing under /usr/share without those has
# transforms, definitions, rectangles or polygons: the tests' fixtures have them.)
DRAWINGS = [ICONS + p for p in (
    "places/user-trash-symbolic.svg",
    "places/folder-pictures-symbolic.svg",
    "actions/bookmark-new-symbolic.svg",
    "actions/edit-clear-all-symbolic.svg",
    "actions/font-select-symbolic.svg",
    "actions/tools-check-spelling-symbolic.svg",
    "actions/color-select-symbolic.svg",
    "actions/document-send-symbolic.svg",
    "actions/document-revert-symbolic.svg",
    "actions/document-page-setup-symbolic.svg",
    "actions/edit-undo-symbolic.svg",
    "categories/applications-engineering-symbolic.svg",
    "status/user-trash-full-symbolic.svg",
    "status/starred-symbolic.svg",
    "legacy/preferences-system-network-proxy-symbolic.svg",
    "legacy/preferences-system-notifications-symbolic.svg",
    "legacy/system-users-symbolic.svg",
    "emblems/emblem-favorite-symbolic.svg",
    "mimetypes/image-x-generic-symbolic.svg",
    "devices/camera-photo-symbolic.svg",
)]


def view_box(path):
    root = ET.parse(path).getroot()
    box = root.get("viewBox")
    if box:
        x, y, w, h = (float(v) for v in box.replace(",", " ").split())
        return x, y, w, h
    return 0.0, 0.0, float(root.get("width").rstrip("px")), float(root.get("height").rstrip("px"))


def pgm(data):
    """Width, height and bytes of a binary PGM."""
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    assert fields[0] == b"P5"
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[at + 1:at + 1 + w * h]


def rsvg_ink(path, width, height):
    png = subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), path], check=True,
                         capture_output=True).stdout
    alpha = subprocess.run(["convert", "png:-", "-alpha", "extract", "-depth", "8", "pgm:-"], input=png,
                           check=True, capture_output=True).stdout
    w, h, pixels = pgm(alpha)
    assert (w, h) == (width, height)
    return [[pixels[r * w + c] >= 128 for c in range(w)] for r in range(h)]


def freetype_ink(face, gid, width, height):
    face.set_char_size(0, PIXELS * 64, 72, 72)
    face.load_glyph(gid, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_NO_HINTING)
    g = face.glyph
    b = g.bitmap
    # The property makes a new list at every reading.
    buffer, pitch = b.buffer, b.pitch
    ink = [[False] * width for _ in range(height)]
    outside = 0
    for i in range(b.rows):
        for j in range(b.width):
            if buffer[i * pitch + j] < 128:
                continue
            r, c = height - g.bitmap_top + i, g.bitmap_left + j
            if 0 <= r < height and 0 <= c < width:
                ink[r][c] = True
            else:
                outside += 1
    return ink, outside


def iou(a, b):
    both = either = 0
    for ra, rb in zip(a, b):
        for x, y in zip(ra, rb):
            both += x and y
            either += x or y
    return both / either if either else 0.0


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    tool, files = sys.argv[1], sys.argv[2:] or DRAWINGS
    with tempfile.TemporaryDirectory() as scratch:
        saved = os.path.join(scratch, "saved.ttf")
        args = [tool, FONT, saved, "svg"]
        for k, f in enumerate(files):
            args += [str(FIRST_GID + k), f]
        env = dict(os.environ, XDG_CONFIG_HOME=scratch, QT_QPA_PLATFORM="offscreen")
        run = subprocess.run(args, capture_output=True, text=True, env=env)
        messages = [l for l in run.stdout.splitlines() if l.startswith("  [")]
        if run.returncode != 0:
            print(run.stdout, run.stderr)
            return 1
        face = freetype.Face(saved)
        worst, wrong = 1.0, 0
        print("%-60s %7s %7s %s" % ("drawing", "IoU", "flipped", "pixels"))
        for k, f in enumerate(files):
            _, _, w, h = view_box(f)
            width = round(PIXELS * w / h)
            theirs = rsvg_ink(f, width, PIXELS)
            ours, outside = freetype_ink(face, FIRST_GID + k, width, PIXELS)
            same, flipped = iou(theirs, ours), iou(theirs, ours[::-1])
            # A drawing much like itself upside down cannot show which way up it stands.
            symmetric = iou(theirs, theirs[::-1]) >= 0.98
            worst = min(worst, same)
            ok = same >= 0.98 and outside == 0 and (symmetric or flipped < same - 0.02)
            wrong += not ok
            inked = sum(map(sum, theirs))
            print("%-60s %7.4f %7.4f %d%s%s" % (f.replace(ICONS, ""), same, flipped, inked,
                                                "  (symmetric)" if symmetric else "", "" if ok else "  <-- below"))
        print("messages:", *messages or ["none"], sep="\n  ")
        print("%d drawings, lowest IoU %.4f, %d below 0.98 or upside down" % (len(files), worst, wrong))
        return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
