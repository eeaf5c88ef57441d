#!/usr/bin/env bash
# Configures and builds the project out of tree.
#
#   tools/build.sh                  the build a user runs (RelWithDebInfo) in
#                                   ${ORVANTA_BUILD_DIR:-build}
#   tools/build.sh --test           the build the tests run on: optimised
#                                   lightly, no debug information, the
#                                   database layer's invariants checked, in
#                                   <that folder>-test
#   tools/build.sh --target NAME    builds only NAME and what it needs (may be
#                                   given more than once); without it,
#                                   everything
# Further arguments go to cmake's configure step. The build prints its
# progress, one line per step ([done/total]).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANTA_BUILD_DIR:-$top/build}"
jobs="$(nproc 2>/dev/null || echo 2)"
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--test" ]; then
  shift
  build="$build-test"
  flags=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG"
    -DORVANTA_LAYER_CHECKS=ON)
fi
targets=()
names=()
while [ "${1:-}" = "--target" ]; do
  [ $# -ge 2 ] || { echo "$0: --target needs a name" >&2; exit 2; }
  targets+=(--target "$2")
  names+=("$2")
  shift 2
done
echo "Configuring in $build"
cmake -S "$top" -B "$build" -G Ninja "${flags[@]}" "$@" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
  echo "Building ${names[*]} and what they need ($jobs at a time)"
else
  echo "Building everything ($jobs at a time)"
fi
cmake --build "$build" -j "$jobs" "${targets[@]}"
