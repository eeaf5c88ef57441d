#!/usr/bin/env bash
# Builds what is needed and writes screenshots of ovmaker's windows (each
# tab and sub-tab of the main window, a few edit states, System Settings,
# Add catalogue, About, Utilities, the organiser) as PNG files into the
# folder given, on a temporary installation; nothing of the user's is
# touched.
#
#   bash tools/shots.sh shots/
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 <folder for the PNG files>" >&2
  exit 2
fi
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANTA_BUILD_DIR:-$top/build}"
jobs="$(nproc 2>/dev/null || echo 2)"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$jobs" --target orv_shots
mkdir -p "$1"
# A desktop screen, on which every window has its design size (on a
# smaller one a window too large scrolls). ORV_SHOTS_SCREEN=1366x768 shows
# a laptop's.
if [ -z "${QT_QPA_PLATFORM:-}" ]; then
  screen="${ORV_SHOTS_SCREEN:-1920x1200}"
  config="$(mktemp --suffix=.json)"
  trap 'rm -f "$config"' EXIT
  printf '{"screens": [{"name": "shots", "x": 0, "y": 0, "width": %d, "height": %d, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}\n' \
    "${screen%x*}" "${screen#*x}" >"$config"
  export QT_QPA_PLATFORM="offscreen:configfile=$config"
fi
"$build/authoring/app/tools/orv_shots" "$1"
