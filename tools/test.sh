#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANTA_BUILD_DIR:-$top/build}-test"
jobs="$(nproc 2>/dev/null || echo 2)"
bash "$top/tools/deps.sh"
bash "$top/tools/build.sh" --test
# Many tests wait on a server or a second process: two per core keep the
# cores busy.
ctest --test-dir "$build" --output-on-failure -j "$((jobs * 2))" --timeout 600
