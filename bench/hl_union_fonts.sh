#!/usr/bin/env bash
# hl_union_fonts.sh [BUILD]: the hidden-lines back-end's union over every
# glyph of DejaVuSans, DejaVuSans-Bold, FreeSerif and Inter (default
# instance), each measured from outside by tests/support/hlunioncheck.py
# (fontTools drawing, shapely regions; the senses of QQ contours; with
# KYV_FONTFORGE=1 fontforge's removeOverlap as well). BUILD is a build
# folder with bench/kyv_hlunion_dump (default build/bench). One summary
# line per font; the glyphs that are not right go to /tmp/hlunion_FONT.txt.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build/bench}"
ff=""
if [ "${KYV_FONTFORGE:-0}" = 1 ]; then ff=--fontforge; fi
for font in /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
            /usr/share/fonts/opentype/freefont/FreeSerif.otf /usr/share/fonts/truetype/inter-vf/Inter.var.ttf; do
  name=$(basename "$font")
  dump=$(mktemp /tmp/hlunion_dump_XXXXXX)
  "$build/bench/kyv_hlunion_dump" "$font" "$dump" 1 3 > /dev/null
  sense=""
  case "$font" in *.ttf) sense=--sense;; esac
  /usr/bin/python3 "$top/tests/support/hlunioncheck.py" "$font" "$dump" $sense $ff --list 2>/dev/null \
    > "/tmp/hlunion_$name.txt"
  echo "$name $(head -1 "/tmp/hlunion_$name.txt")"
  rm -f "$dump"
done
