#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the authoring program.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANTA_BUILD_DIR:-$top/build}"
bash "$top/tools/deps.sh"
bash "$top/tools/build.sh"
if [ ! -x "$build/authoring/app/ovmaker" ]; then
  echo "Built the libraries; the authoring program ovmaker is not part of this build yet."
  exit 0
fi
exec "$build/authoring/app/ovmaker" "$@"
