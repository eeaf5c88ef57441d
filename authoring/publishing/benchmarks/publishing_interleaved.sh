#!/usr/bin/env bash
# Two builds of orv_publishing_once by turns on one catalogue: each run
# builds the list pages once in a process of its own (pinned to one core),
# then the tree under Searches is checked to hold the same files with the
# same bytes as after the first run, so both builds did the same work.
# Prints each run, then per build the medians of the processor time (user
# plus system), the wall clock and the peak resident size, each with its
# spread (slowest / fastest), and the second build's medians against the
# first's.
#
#   publishing_interleaved.sh <catalogue folder> <runs> <core> <first> <second>
#
# <first> and <second> are orv_publishing_once programs (say the build
# before and this one); the catalogue is one `orv_publishing_once make` made.
# The load average is printed before every pair.
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: $0 <catalogue folder> <runs> <core> <first> <second>" >&2; exit 2; }
folder="$1" runs="$2" core="$3"
programs=("$4" "$5")
out="$(mktemp)"
trap 'rm -f "$out"' EXIT

treeDigest() {
  (cd "$folder/Searches" && find . -type f -print0 | sort -z | xargs -0 sha256sum | sha256sum | cut -d' ' -f1)
}

first=""
for ((run = 1; run <= runs; ++run)); do
  echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
  for which in 0 1; do
    line="$(taskset -c "$core" "${programs[$which]}" pages "$folder")"
    digest="$(treeDigest)"
    if [ -z "$first" ]; then
      first="$digest"
    elif [ "$digest" != "$first" ]; then
      echo "run $run of ${programs[$which]}: the list pages differ from the first run's" >&2
      exit 1
    fi
    echo "build $((which + 1)) run $run: $line"
    echo "$which $line" >> "$out"
  done
done

python3 - "$out" "${programs[@]}" <<'EOF'
import statistics, sys
rows = {0: [], 1: []}
for line in open(sys.argv[1]):
    f = line.split()
    v = dict(zip(f[1::2], f[2::2]))
    rows[int(f[0])].append((float(v["user"]) + float(v["sys"]), float(v["wall"]), float(v["maxrss_kb"]) / 1024))
med = {}
for b in (0, 1):
    cols = list(zip(*rows[b]))
    med[b] = [statistics.median(c) for c in cols]
    spread = [max(c) / min(c) for c in cols]
    print(f"build {b + 1} ({sys.argv[2 + b]}), {len(rows[b])} runs: processor {med[b][0]:.3f} s ({spread[0]:.2f}), "
          f"wall {med[b][1]:.3f} s ({spread[1]:.2f}), peak {med[b][2]:.1f} MiB ({spread[2]:.3f})")
print("build 2 / build 1: processor %.3f, wall %.3f, peak %.3f" % tuple(med[1][i] / med[0][i] for i in range(3)))
EOF
