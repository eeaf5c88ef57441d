#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the programs need,
# skipping those already installed. Works as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache lld
  qt6-base-dev qt6-qpa-plugins qt6-multimedia-dev fonts-dejavu-core fonts-dejavu-extra
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libsqlite3-dev libssl-dev libsodium-dev libturbojpeg0-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libjpeg62-turbo-dev libxapian-dev dbus-daemon libdbus-1-dev
  libcurl4-openssl-dev python3-pyftpdlib python3-openssl curl vsftpd openssl
  qt6-webengine-dev gstreamer1.0-libav xdg-utils file poppler-utils xvfb xauth openbox xdotool x11-utils
  sqlite3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
