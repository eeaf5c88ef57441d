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

bash "$top/tools/build.sh"
"$build/authoring/app/orv_prepare_installation"
exec "$build/authoring/app/ovmaker" "$@"
