#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the authoring
# program ovmaker.
#
# On a machine where Orvanta has no settings yet, it first prepares a ready
# installation in the user's data folder ($XDG_DATA_HOME/orvanta, normally
# ~/.local/share/orvanta): the blank databases, a master catalogue with a
# title, and the settings that point at them. An installation that exists
# is never touched. Arguments are passed on to ovmaker.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANTA_BUILD_DIR:-$top/build}"

bash "$top/tools/deps.sh"

# What the program needs on screen: the window system plugin and a font.
missing=()
for p in qt6-qpa-plugins fonts-dejavu-core; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

bash "$top/tools/build.sh"
if [ ! -x "$build/authoring/app/ovmaker" ]; then
  echo "Built the libraries; the authoring program ovmaker is not part of this build yet."
  exit 0
fi
"$build/authoring/app/orv_prepare_installation"
exec "$build/authoring/app/ovmaker" "$@"
