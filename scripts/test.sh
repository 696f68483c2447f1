#!/usr/bin/env bash
# Sets up, builds the test build under AddressSanitizer and UndefinedBehaviorSanitizer
# in its own folder, and runs every test with ctest. Line tables (-g1) are all
# that sanitizer reports need, and compile faster than full debug information;
# -O1 keeps the reports exact and runs the code under test several times
# faster than -O0 (the tests' own sources stay unoptimised, tests/CMakeLists.txt).
#
# --gcc builds instead with g++ in build/gcc, and --clang-release with clang in
# build/clang-release, both RelWithDebInfo without sanitizers (line tables only):
# the code must mean the same whatever compiles it and however it is optimised,
# and only such builds show a fault that the sanitized clang build hides (an
# order of evaluation, an uninitialised value, a float result that depends on
# the optimiser).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

kind=test
case "${1:-}" in
  "") ;;
  --gcc) kind=gcc ;;
  --clang-release) kind=clang-release ;;
  *)
    echo "usage: scripts/test.sh [--gcc | --clang-release]" >&2
    exit 2
    ;;
esac

started=$(date +%s)
./scripts/setup.sh
set_up=$(date +%s)

build="$top/build/$kind"
# A full disk shows up only as a linker's bus error; say so before building.
mkdir -p "$top/build"
free_mb=$(df -Pm "$top/build" | awk 'NR==2 {print $4}')
# A clean build takes about 2.5 GB; what an earlier build left counts towards it.
have_mb=0
[ -d "$build" ] && have_mb=$(du -sm "$build" | awk '{print $1}')
need_mb=$((2600 - have_mb))
[ "$need_mb" -lt 300 ] && need_mb=300
echo "test.sh: ${free_mb} MB free for the build, ${need_mb} MB needed"
if [ "${free_mb:-0}" -lt "$need_mb" ]; then
  echo "test.sh: not enough disk space for the test build" >&2
  exit 1
fi
# clang compiles the sanitized tests in half the time of g++ (the cost is in
# templates and code generation, not in parsing headers).
if [ "$kind" = test ]; then
  cmake -S "$top" -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DKYV_SANITIZE=ON -DKYV_TESTS=ON -DKYV_BENCH=ON \
    "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" "-DCMAKE_C_FLAGS_DEBUG=-g1 -O1"
else
  cc=gcc cxx=g++
  [ "$kind" = clang-release ] && cc=clang cxx=clang++
  cmake -S "$top" -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$cxx \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYV_SANITIZE=OFF -DKYV_TESTS=ON -DKYV_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
fi
configured=$(date +%s)
if command -v ccache >/dev/null; then ccache --zero-stats >/dev/null; fi
# CMake's and ctest's own variables, CMAKE_BUILD_PARALLEL_LEVEL and
# CTEST_PARALLEL_LEVEL, hold the jobs down on a shared machine.
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
built=$(date +%s)

# The cost of each step shows in every CI log; ctest prints its own total.
echo "test.sh: set-up $((set_up - started)) s, configure $((configured - set_up)) s, build $((built - configured)) s"
if command -v ccache >/dev/null; then
  ccache --show-stats | grep -E '^ *(Hits|Misses):' | sed 's/^ */test.sh: ccache /' || true
fi

export QT_QPA_PLATFORM=offscreen
export TZ=UTC
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Only what the system libraries keep by design is suppressed, never a
# whole toolkit library: that would hide our own leaked QObjects too.
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
export XDG_CONFIG_HOME="$build/config"
mkdir -p "$XDG_CONFIG_HOME"

ctest --test-dir "$build" --output-on-failure --parallel "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
