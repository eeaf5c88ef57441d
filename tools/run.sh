#!/usr/bin/env bash
# Installs what is missing, builds ovmaker and what it needs (the viewer
# that Preview starts, the search-index builder, the help pages, the
# installation tool, the sqlite3 tool's collation extension) and starts
# the authoring program ovmaker.
#
# On a machine where Orvanta has no settings yet, it first prepares a ready
# installation in the user's data folder ($XDG_DATA_HOME/orvanta, normally
# ~/.local/share/orvanta): the blank databases, a master catalogue with a
# title and pricing units, the help pages, the viewer that Preview starts,
# the CAD map folder, and the settings that point at them. An installation
# that exists is never changed; it only gets what a newer build brings (help
# pages, a missing viewer link or map folder). It also installs the session-bus service file that lets
# the CAD-side client start ovmaker (in $XDG_DATA_HOME/dbus-1/services).
# Arguments are passed on to ovmaker.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANTA_BUILD_DIR:-$top/build}"

bash "$top/tools/deps.sh"

bash "$top/tools/build.sh" --target ovmaker --target orv_prepare_installation --target orvtext
"$build/authoring/app/orv_prepare_installation"
services="${XDG_DATA_HOME:-$HOME/.local/share}/dbus-1/services"
mkdir -p "$services"
cp "$build/authoring/app/DataEntry.DataInterface.service" "$services/"
exec "$build/authoring/app/ovmaker" "$@"
