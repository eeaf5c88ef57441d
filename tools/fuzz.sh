#!/usr/bin/env bash
# Fuzzes one parser by hand with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, in its own build folder (build-fuzz/; set
# ORVANTA_FUZZ_BUILD_DIR for another). Needs clang and libclang-rt-14-dev
# (tools/deps.sh).
#
#   tools/fuzz.sh <target> [seconds] [libFuzzer options...]
#   tools/fuzz.sh sql 300
#   tools/fuzz.sh paths 60 -jobs=4 -workers=4
#   tools/fuzz.sh build           (builds every target, runs none)
#
# Targets, one per parser, each in fuzz/<target>/: sql (the SQL dialect
# through the database layer), criteria (FindFirst texts), ini (the settings
# file), paths (path text, containment, wildcards), searchrecords (search
# database records), jpeg (JPEG files through the viewer's loader and image
# pane), listpage (list pages of a published catalogue through the page and
# field readers). Seconds default to 60.
#
# A run starts from the target's committed seed corpus (fuzz/<target>/corpus,
# never written) and keeps the inputs it learns in build-fuzz/corpus/<target>.
# A failing input is written to build-fuzz/crashes/<target>/. Replay one with
#   build-fuzz/fuzz/orv_fuzz_<target> <file>
# Once it is fixed, copy it into fuzz/<target>/regressions/ (the ordinary test
# suite replays corpus/ and regressions/ through the same entry, without
# libFuzzer); an input whose fix is still to come waits in
# fuzz/<target>/pending/, which is not replayed.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANTA_FUZZ_BUILD_DIR:-$top/build-fuzz}"
targets=(sql criteria ini paths searchrecords jpeg listpage)

usage() {
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
  exit 2
}

[ $# -ge 1 ] || usage
target="$1"
shift
if [ "$target" != build ] && [ ! -f "$top/fuzz/$target/target.cpp" ]; then
  echo "fuzz.sh: no target '$target' (targets: ${targets[*]})" >&2
  exit 2
fi

# Optimised, with debug information and with asserts (no NDEBUG).
cmake -S "$top" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DORVANTA_BUILD_FUZZ=ON -DORVANTA_BUILD_TESTS=OFF -DORVANTA_BUILD_BENCHMARKS=OFF >/dev/null

if [ "$target" = build ]; then
  cmake --build "$build" --target "${targets[@]/#/orv_fuzz_}"
  exit 0
fi
cmake --build "$build" --target "orv_fuzz_$target"

seconds=60
if [ $# -ge 1 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  seconds="$1"
  shift
fi
corpus="$build/corpus/$target"
crashes="$build/crashes/$target"
mkdir -p "$corpus" "$crashes"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$build/fuzz/orv_fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
  -artifact_prefix="$crashes/" "$@" "$corpus" "$top/fuzz/$target/corpus"
