#!/usr/bin/env bash
# Builds the font file fuzzer with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in its own folder and runs it for SECONDS
# (default 600) over the kept inputs. A crash stops the run and leaves its
# input in build/fuzz/crashes: keep it in tests/fuzz/regressions once fixed.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
case "$seconds" in ''|*[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;; esac

"$top/scripts/setup.sh"

build="$top/build/fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYV_FUZZ=ON -DKYV_TESTS=OFF -DKYV_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)" --target kyv_fontfile_fuzzer

# The corpus grows in the build folder; the kept inputs seed it every time.
corpus="$build/corpus"
crashes="$build/crashes"
mkdir -p "$corpus" "$crashes"
cp -n "$top"/tests/fuzz/seeds/* "$corpus"/ 2>/dev/null || true
if compgen -G "$top/tests/fuzz/regressions/*" >/dev/null; then
  cp -n "$top"/tests/fuzz/regressions/* "$corpus"/
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
export XDG_CONFIG_HOME="$build/config"
mkdir -p "$XDG_CONFIG_HOME"

"$build/fuzz/kyv_fontfile_fuzzer" "$corpus" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -rss_limit_mb=4096 -artifact_prefix="$crashes/" -print_final_stats=1
