#!/usr/bin/env bash
# Installs what is missing, builds the viewer ovview and the sample maker
# (and what they need) and starts ovview on a sample catalogue.
#
# The first run makes the sample (2,000 items entered and published through
# the authoring routines, as ovmaker stores and publishes them) in
# build/sample-catalogue; later runs reuse it until the sample maker is
# rebuilt. The viewer reads
# the catalogue of the folder its program file lies in, so a copy of ovview
# is put into the sample's folder (with its help pages) and started there.
# Arguments are passed on to ovview.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANTA_BUILD_DIR:-$top/build}"

bash "$top/tools/deps.sh"

bash "$top/tools/build.sh" --target ovview --target orv_make_sample
sample="$build/sample-catalogue"
generator="$build/authoring/app/sample/orv_make_sample"
if [ ! -f "$sample/.made" ] || [ "$generator" -nt "$sample/.made" ]; then
  rm -rf "$sample.partial"
  "$generator" "$sample.partial" 2000 >/dev/null
  touch "$sample.partial/.made"
  rm -rf "$sample"
  mv "$sample.partial" "$sample"
fi
cp "$build/viewer/ovview" "$sample/ovview"
# The help pages go with the program.
mkdir -p "$sample/_ovview_"
cp "$build/viewer/_ovview_/"*.htm "$sample/_ovview_/"
# The viewer's browser refuses to run as root with its sandbox on; its pages
# are local files and it fetches nothing from the network.
if [ "$(id -u)" -eq 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]; then
  echo "Running as root: the document browser runs without its sandbox." >&2
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec "$sample/ovview" "$@"
