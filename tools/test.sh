#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANTA_BUILD_DIR:-$top/build}-test"
jobs="$(nproc 2>/dev/null || echo 2)"
bash "$top/tools/deps.sh"
bash "$top/tools/build.sh" --test
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
