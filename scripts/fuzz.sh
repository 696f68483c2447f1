#!/usr/bin/env bash
# Builds a fuzzer with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in its own folder and runs it for SECONDS
# (default 600) over the kept inputs. FUZZER is "fontfile" (the default: the
# font file node, inputs in tests/fuzz), "glyphedit" (a glyph edited and saved
# through the character function, inputs in tests/fuzz/edit), "cffreader"
# (the CFF reader, inputs in tests/fuzz/cff), "unihantext" (the Unihan text
# reader and database writer, inputs in tests/fuzz/unihan), "backends" (the
# glyph function back-ends, inputs in tests/fuzz/backends) or "stems" (the
# stem recognition fronts, inputs in tests/fuzz/stems), "listing" (the
# table listers, inputs in tests/fuzz/listing), "ped" (the feature-file
# parser, inputs in tests/fuzz/ped), "postscript" (the EPS conversion,
# inputs in tests/fuzz/postscript), "utfconvert" (the Unicode encoding
# conversions, inputs in tests/fuzz/utf), "features" (the feature compile against
# DejaVu Sans's glyph list, inputs in tests/fuzz/features), "svg" (the SVG
# import, inputs in tests/fuzz/svg), "contours" (the contour geometry on
# point contours, inputs in tests/fuzz/contours), "eps" (the EPS import into a
# record, inputs in tests/fuzz/eps) or "charstring" (the Type 1
# charstring interpreter under a fixture font, inputs in tests/fuzz/charstring). A crash stops the
# run and leaves its input in build/fuzz/crashes (crashes-glyphedit,
# crashes-cffreader, ...): keep it in the regressions folder beside the seeds
# once fixed.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
fuzzer="${2:-fontfile}"
usage() { echo "usage: $0 [SECONDS] [fontfile|glyphedit|cffreader|unihantext|backends|stems|listing|ped|postscript|utfconvert|features|svg|contours|eps|charstring]" >&2; exit 2; }
case "$seconds" in ''|*[!0-9]*) usage ;; esac
case "$fuzzer" in
  fontfile) inputs="$top/tests/fuzz"; suffix="" ;;
  glyphedit) inputs="$top/tests/fuzz/edit"; suffix="-glyphedit" ;;
  cffreader) inputs="$top/tests/fuzz/cff"; suffix="-cffreader" ;;
  unihantext) inputs="$top/tests/fuzz/unihan"; suffix="-unihantext" ;;
  backends) inputs="$top/tests/fuzz/backends"; suffix="-backends" ;;
  stems) inputs="$top/tests/fuzz/stems"; suffix="-stems" ;;
  listing) inputs="$top/tests/fuzz/listing"; suffix="-listing" ;;
  ped) inputs="$top/tests/fuzz/ped"; suffix="-ped" ;;
  postscript) inputs="$top/tests/fuzz/postscript"; suffix="-postscript" ;;
  utfconvert) inputs="$top/tests/fuzz/utf"; suffix="-utfconvert" ;;
  features) inputs="$top/tests/fuzz/features"; suffix="-features" ;;
  # The reader's messages on standard error would flood the log; libFuzzer's own
  # output and crash reports go on.
  svg) inputs="$top/tests/fuzz/svg"; suffix="-svg"; extra="-close_fd_mask=2" ;;
  contours) inputs="$top/tests/fuzz/contours"; suffix="-contours" ;;
  eps) inputs="$top/tests/fuzz/eps"; suffix="-eps" ;;
  charstring) inputs="$top/tests/fuzz/charstring"; suffix="-charstring" ;;
  *) usage ;;
esac

"$top/scripts/setup.sh"

build="$top/build/fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYV_FUZZ=ON -DKYV_TESTS=OFF -DKYV_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)" --target "kyv_${fuzzer}_fuzzer"

# The corpus grows in the build folder; the kept inputs seed it every time.
corpus="$build/corpus$suffix"
crashes="$build/crashes$suffix"
mkdir -p "$corpus" "$crashes"
cp -n "$inputs"/seeds/* "$corpus"/ 2>/dev/null || true
if compgen -G "$inputs/regressions/*" >/dev/null; then
  cp -n "$inputs"/regressions/* "$corpus"/
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The record pools poison the records they keep, arrays listed within:
# libFuzzer's check after each input, unlike the one at exit, runs while they
# are kept, and would take the arrays for lost.
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0:use_poisoned=1"
export XDG_CONFIG_HOME="$build/config"
mkdir -p "$XDG_CONFIG_HOME"

"$build/fuzz/kyv_${fuzzer}_fuzzer" "$corpus" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -rss_limit_mb=4096 -artifact_prefix="$crashes/" -print_final_stats=1 ${extra:-}
