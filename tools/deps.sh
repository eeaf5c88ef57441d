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
  # window-system input queued as a real display queues it, for the window tests;
  # the X event stream and server time a box reads its keys by
  qt6-base-private-dev libxcb1-dev
  clang libclang-rt-14-dev
  libjpeg62-turbo-dev libxapian-dev dbus-daemon libdbus-1-dev
  libcurl4-openssl-dev python3-pyftpdlib python3-openssl curl vsftpd openssl
  qt6-webengine-dev gstreamer1.0-libav xdg-utils file poppler-utils xvfb xauth openbox xdotool x11-utils
  sqlite3
  # copies of a catalogue and its journal as a backup or sync makes them, for the database layer's tests
  rsync
  # a file system without a lock service for the database layer's tests (FUSE)
  fuse3 libfuse3-dev
  # the libraries of pure-ftpd and proftpd (below)
  libhiredis0.14 libmemcached11 libmemcachedutil2 libpcre2-posix3 libsodium23 libcap2 libacl1 libidn2-0
)

# pure-ftpd and proftpd, for the FTP-over-TLS tests and the upload benchmark.
# Their packages cannot be installed beside vsftpd's (each conflicts with
# any other FTP server), and installed they would register a system daemon
# for port 21. Their programs are unpacked from the Debian packages below
# this folder instead: nothing is started, registered or listening.
ftpd_dir=/opt/orvanta-ftpd
ftpd_debs=(pure-ftpd proftpd-core proftpd-mod-crypto)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
updated=
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  updated=1
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -x "$ftpd_dir/usr/sbin/pure-ftpd" ] || [ ! -x "$ftpd_dir/usr/bin/pure-pw" ] ||
   [ ! -x "$ftpd_dir/usr/sbin/proftpd" ] || [ ! -e "$ftpd_dir/usr/lib/proftpd/mod_tls.so" ]; then
  echo "Unpacking into $ftpd_dir: ${ftpd_debs[*]}"
  debs=$(mktemp -d)
  chmod 0777 "$debs"  # apt fetches as its own user
  [ -n "$updated" ] || "${as_root[@]}" apt-get update -qq
  (cd "$debs" && "${as_root[@]}" apt-get download -qq "${ftpd_debs[@]}")
  "${as_root[@]}" mkdir -p "$ftpd_dir"
  for deb in "$debs"/*.deb; do
    "${as_root[@]}" dpkg-deb -x "$deb" "$ftpd_dir"
  done
  "${as_root[@]}" rm -rf "$debs"
fi
