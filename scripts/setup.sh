#!/usr/bin/env bash
# Installs, with apt-get, every package that building, running and testing need.
# Safe to run again: only missing packages are installed.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache lld
  qt6-base-dev qt6-5compat-dev qt6-svg-dev qt6-l10n-tools qt6-tools-dev-tools libgl-dev
  libfreetype-dev zlib1g-dev libxml2-dev libbz2-dev
  # The icons: the theme's SVGs and the renderer that makes them PNGs at build time.
  adwaita-icon-theme librsvg2-bin
  # The Unihan files the build turns into the program's "unihan.db".
  unicode-data
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation fonts-freefont-otf fonts-noto-cjk fonts-arphic-uming fonts-inter-variable opentype-sanitizer
  # Scripts whose glyphs overlap and join in ways Latin does not: Arabic (Amiri) and Devanagari (Lohit).
  fonts-hosny-amiri fonts-lohit-deva
  # Fonts whose feature exports must compile back: mark filtering sets (Noto Sans and Serif, Roboto,
  # Cantarell), Arabic ligature anchors, Devanagari lookups on one glyph, contextual lookups (Gentium).
  fonts-noto-core fonts-roboto-unhinted fonts-cantarell fonts-sil-gentiumplus
  # Type 1 fonts (.pfb) for the charstring interpreter and the font conversion: Latin Modern
  # and the URW base 35 (which ghostscript brings as well).
  lmodern fonts-urw-base35
  # Test tools and oracles; the program never calls them.
  python3-fonttools python3-compreffor libharfbuzz-bin ttfautohint psautohint python3-shapely python3-scipy python3-sympy python3-freetype python3-fontforge imagemagick poppler-utils
  # Bench tools: FontForge beside the feature-file export.
  fontforge-nox
  ghostscript libxml2-utils
  # scripts/fuzz.sh: libFuzzer comes with clang's runtime.
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
