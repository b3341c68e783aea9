#!/usr/bin/env bash
# Converts the largest shared drawings (releases 13 to 2018) with the converter and reports, per
# drawing, the wall time, the input rate in MB/s (MiB of DWG per second) and the peak resident
# memory (GNU time's maximum resident set size). Each drawing is converted RUNS times; the fastest run is reported.
#
#   bench/convert_bench.sh [PROGRAM] [COUNT]
#
# PROGRAM defaults to build/release/vemla-planex (configure it with -DCMAKE_BUILD_TYPE=Release),
# COUNT (default 6) is the number of drawings. RUNS (default 3) and DREVANTO_THREADS pass
# through the environment, e.g. DREVANTO_THREADS=1 bench/convert_bench.sh.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
program="${1:-$root/build/release/vemla-planex}"
count="${2:-6}"
runs="${RUNS:-3}"
fixtures="$root/../shared/fixtures/dwg"

if [[ ! -x "$program" ]]; then
  echo "convert_bench: no program at $program" >&2
  exit 64
fi
if [[ ! -x /usr/bin/time ]]; then
  echo "convert_bench: GNU time (/usr/bin/time) is needed for the peak resident size" >&2
  exit 64
fi
if [[ ! -d "$fixtures" ]]; then
  echo "convert_bench: no drawings at $fixtures" >&2
  exit 64
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

printf '%-44s %10s %10s %9s %10s %12s  %s\n' drawing "DWG bytes" "DXF bytes" "wall s" "MB/s" "peak RSS MB" "threads=${DREVANTO_THREADS:-all}"
find "$fixtures" -name '*.dwg' -not -path '*/r12/*' -printf '%s %p\n' | sort -rn | head -n "$count" |
while read -r size path; do
  best=""
  rss=0
  for ((i = 0; i < runs; i++)); do
    start="$(date +%s%N)"
    /usr/bin/time -f '%M' -o "$scratch/time" "$program" -o "$scratch/out.dxf" "$path" >"$scratch/line" 2>/dev/null || {
      echo "convert_bench: $path failed: $(cat "$scratch/line")" >&2
      continue 2
    }
    end="$(date +%s%N)"
    wall="$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')"
    read -r kib <"$scratch/time"
    if [[ -z "$best" ]] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then best="$wall"; fi
    if ((kib > rss)); then rss="$kib"; fi
  done
  out_size="$(stat -c %s "$scratch/out.dxf")"
  name="${path#"$fixtures"/}"
  awk -v n="$name" -v s="$size" -v o="$out_size" -v w="$best" -v r="$rss" 'BEGIN {
    rate = (w > 0) ? s / 1048576 / w : 0
    printf "%-44s %10d %10d %9.3f %10.1f %12.1f\n", n, s, o, w, rate, r / 1024
  }'
done
