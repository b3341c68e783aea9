#!/usr/bin/env bash
# Converts every fixture drawing with a reference program and with a candidate one, at several
# thread counts, and reports every drawing whose DXF bytes, result line or standard error
# differ. Exit status 1 when any differs.
#
#   benchmarks/compare_outputs.sh REFERENCE CANDIDATE [THREAD COUNTS...]   (default 1 2 8)
set -uo pipefail
reference="$(realpath "$1")"
candidate="$(realpath "$2")"
shift 2
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(1 2 8)
here="$(cd "$(dirname "$0")" && pwd)"
fixtures="$here/../../shared/fixtures/dwg"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
differ=0
total=0
while read -r path; do
  total=$((total + 1))
  (cd "$scratch" && "$reference" -o ref.dxf "$path" >ref.out 2>ref.err)
  for n in "${counts[@]}"; do
    (cd "$scratch" && DREVANTO_THREADS="$n" "$candidate" -o new.dxf "$path" >new.out 2>new.err)
    same_dxf=1
    if [[ -e "$scratch/ref.dxf" || -e "$scratch/new.dxf" ]]; then cmp -s "$scratch/ref.dxf" "$scratch/new.dxf" || same_dxf=0; fi
    if ((same_dxf == 0)) || ! cmp -s "$scratch/ref.out" "$scratch/new.out" ||
       ! cmp -s "$scratch/ref.err" "$scratch/new.err"; then
      echo "DIFFERS threads=$n: ${path#"$fixtures"/}"
      differ=$((differ + 1))
    fi
    rm -f "$scratch/new.dxf"
  done
  rm -f "$scratch/ref.dxf"
done < <(find "$fixtures" -name '*.dwg' | sort)
echo "compared $total drawings x ${#counts[@]} thread counts: $differ differ"
[[ $differ -eq 0 ]]
