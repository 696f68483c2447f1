#!/usr/bin/env bash
# Sets up, builds a release build and starts the program with the given fonts.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"

"$top/scripts/setup.sh"

build="$top/build/release"
# The compiler the tests check, which also optimises across the libraries.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Release -DKYV_TESTS=OFF
cmake --build "$build" --parallel "$(nproc)"

exec "$build/src/pivra" "$@"
