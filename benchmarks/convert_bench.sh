#!/usr/bin/env bash
# Converts the fixture drawings over 500 KB, and r2018/Line.dwg for the start-up cost, with
# hyperfine and prints one table row per drawing: median wall time with all threads and with
# one (DREVANTO_THREADS=1), peak resident memory (GNU time), and MB/s of DWG read and of DXF
# written (MiB per second of the all-threads median).
#
#   benchmarks/convert_bench.sh [PROGRAM]
#
# PROGRAM defaults to build/release/vemla-planex (-DCMAKE_BUILD_TYPE=Release). RUNS (default 10)
# and WARMUP (default 2) are the timed and untimed runs per drawing and thread setting; RSS_RUNS
# (default 5) the runs whose median peak is shown; THREADS (default: the processor
# count) is the all-threads setting; MIN_KB (default 500) the size floor.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
program="$(realpath "${1:-$root/build/release/vemla-planex}")"
runs="${RUNS:-10}"
warmup="${WARMUP:-2}"
rss_runs="${RSS_RUNS:-5}"
threads="${THREADS:-$(nproc)}"
min_kb="${MIN_KB:-500}"
fixtures="$root/../shared/fixtures/dwg"

for tool in hyperfine jq /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "convert_bench: $tool is needed (apt-get install hyperfine jq time)" >&2; exit 64; }
done
[[ -x "$program" ]] || { echo "convert_bench: no program at $program" >&2; exit 64; }
[[ -d "$fixtures" ]] || { echo "convert_bench: no drawings at $fixtures" >&2; exit 64; }

# The checkout's commit says which program ran only when it is the checkout's own build.
if [[ "$program" == "$(realpath -m "$root/build/release/vemla-planex")" ]]; then
  made="commit $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
else
  made="program $program"
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# A copy, as an installed program is: the file the linker wrote maps up to 4 MB more of its
# read-only data into each run that touches it (the page cache holds it otherwise).
cp "$program" "$scratch/program"
program="$scratch/program"

# Median wall seconds of the program on one drawing with the given thread count.
median() {
  DREVANTO_THREADS="$2" hyperfine -N -w "$warmup" -r "$runs" --export-json "$scratch/h.json" \
    "$program -o $scratch/out.dxf $1" >/dev/null 2>&1 || { echo "nan"; return; }
  jq -r '.results[0].median' "$scratch/h.json"
}

drawings=()
[[ -f "$fixtures/r2018/Line.dwg" ]] && drawings+=("$fixtures/r2018/Line.dwg")
while read -r _ path; do drawings+=("$path"); done < <(find "$fixtures" -name '*.dwg' -size +"${min_kb}"k -printf '%s %p\n' | sort -rn)

echo "$made, $(nproc) processors, threads=$threads, $runs runs, medians"
printf '| %-40s | %8s | %8s | %9s | %9s | %8s | %7s | %8s |\n' drawing "DWG MB" "DXF MB" "wall s" "1 thr s" "RSS MB" "MB/s in" "MB/s out"
printf '|%s|\n' "------------------------------------------|----------|----------|-----------|-----------|----------|---------|----------"
for path in "${drawings[@]}"; do
  name="${path#"$fixtures"/}"
  name="${name%.dwg}"
  # One run's peak moves by a 2 MiB page or more from run to run: the median of a few.
  peaks=()
  for ((i = 0; i < rss_runs; i++)); do
    DREVANTO_THREADS="$threads" /usr/bin/time -f '%M' -o "$scratch/time" "$program" -o "$scratch/out.dxf" "$path" >/dev/null 2>&1 || break
    peaks+=("$(tail -n 1 "$scratch/time")")
  done
  if ((${#peaks[@]} < rss_runs)); then
    echo "convert_bench: $name failed" >&2
    continue
  fi
  kib="$(printf '%s\n' "${peaks[@]}" | sort -n | sed -n "$(((rss_runs + 1) / 2))p")"
  in_size="$(stat -c %s "$path")"
  out_size="$(stat -c %s "$scratch/out.dxf")"
  all="$(median "$path" "$threads")"
  one="$(median "$path" 1)"
  awk -v n="$name" -v s="$in_size" -v o="$out_size" -v a="$all" -v b="$one" -v r="$kib" 'BEGIN {
    mb = 1048576
    printf "| %-40s | %8.2f | %8.2f | %9.4f | %9.4f | %8.1f | %7.1f | %8.1f |\n", n, s / mb, o / mb, a, b, r / 1024, (a > 0) ? s / mb / a : 0, (a > 0) ? o / mb / a : 0
  }'
done
