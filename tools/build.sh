#!/usr/bin/env bash
# Configures and builds the project out of tree.
#
#   tools/build.sh            the build a user runs (RelWithDebInfo) in
#                             ${ORVANTA_BUILD_DIR:-build}
#   tools/build.sh --test     the build the tests run on: optimised lightly,
#                             no debug information, in <that folder>-test
# Further arguments go to cmake's configure step.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANTA_BUILD_DIR:-$top/build}"
jobs="$(nproc 2>/dev/null || echo 2)"
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--test" ]; then
  shift
  build="$build-test"
  flags=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG")
fi
cmake -S "$top" -B "$build" -G Ninja "${flags[@]}" "$@" >/dev/null
cmake --build "$build" -j "$jobs"
