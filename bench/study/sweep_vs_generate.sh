#!/usr/bin/env bash
# A study as a planner runs it: 1,000 variants (seeds) of the example scenario written by one
# `egressa-batch sweep`, against the same 1,000 projects written by 1,000 separate
# `egressa-batch generate` runs one after another (each in a work folder of its own, the templates
# given, as the command lines of `sweep --list` run them), measured here, one after the other, on
# the same machine. Then the sweep with --jobs 1, 2, 4, ... up to the processors this process may
# use (nproc: its affinity), and the sweep's peak memory for 250, 1,000 and 4,000 variants.
# Checks that the sweep at its default --jobs takes at most a third of the separate runs' wall time,
# and that its peak memory for 4,000 variants is within 10 % (and 8 MB) of that for 250.
# Usage: sweep_vs_generate.sh [BUILD_DIR] [VARIANTS]   (BUILD_DIR default build/release, with egressa-batch
#        built there; VARIANTS default 1000)
set -euo pipefail
build=$(realpath "${1:-build/release}")
variants=${2:-1000}
root=$(cd "$(dirname "$0")/../.." && pwd)
batch="$build/apps/egressa-batch/egressa-batch"
[ -x "$batch" ] || { echo "sweep_vs_generate: $batch is not built" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/unchanged" "$work/"
cp "$root/examples/scatter-on-floor.json" "$work/office.json"
study() { printf '{"base": "office.json", "seeds": {"from": 1, "count": %d}}\n' "$1" >"$work/study-$1.json"; }
study "$variants"

seconds() { awk -v s="$1" -v e="$2" 'BEGIN { printf "%.2f", (e - s) / 1e9 }'; }

# 1. The separate runs: the command lines the sweep lists, one after another.
"$batch" sweep "$work/study-$variants.json" --out "$work/separate" --list >"$work/commands.txt"
start=$(date +%s%N)
while IFS= read -r line; do eval "$line" >/dev/null 2>&1; done <"$work/commands.txt"
separate=$(seconds "$start" "$(date +%s%N)")

# 2. One sweep, at its default --jobs, into a fresh folder.
start=$(date +%s%N)
"$batch" sweep "$work/study-$variants.json" --out "$work/sweep" >/dev/null
swept=$(seconds "$start" "$(date +%s%N)")
processors=$(nproc)
# The projects are the same, variant by variant.
"$batch" sweep "$work/study-$variants.json" --out "$work/separate" >/dev/null
if ! diff <(cut -d, -f1-7 "$work/separate/manifest.csv") <(cut -d, -f1-7 "$work/sweep/manifest.csv") >/dev/null; then
  echo "sweep_vs_generate: the sweep's projects differ from the separate runs'" >&2
  exit 1
fi

echo "$variants variants of examples/scatter-on-floor.json on $processors processors:"
printf '  %-44s %8s s\n' "$variants separate egressa-batch generate runs" "$separate"
printf '  %-44s %8s s  (%s of the separate runs)\n' "egressa-batch sweep (--jobs $processors)" "$swept" \
  "$(awk -v a="$swept" -v b="$separate" 'BEGIN { printf "%.2f", a / b }')"

# 3. Scaling with --jobs.
# Each into a folder of its own: removing the trees of one run would load the disk during the next.
jobs=1
while :; do
  start=$(date +%s%N)
  "$batch" sweep "$work/study-$variants.json" --out "$work/scale-$jobs" --jobs "$jobs" >/dev/null
  printf '  %-44s %8s s\n' "egressa-batch sweep --jobs $jobs" "$(seconds "$start" "$(date +%s%N)")"
  [ "$jobs" -ge "$processors" ] && break
  jobs=$((jobs * 2))
  [ "$jobs" -gt "$processors" ] && jobs=$processors
done

# 4. Peak memory against the number of variants (one job, so threads do not blur it).
declare -A peak
for n in 250 1000 4000; do
  study "$n"
  peak[$n]=$( { /usr/bin/time -f '%M' "$batch" sweep "$work/study-$n.json" --out "$work/memory-$n" --jobs 1 >/dev/null; } 2>&1 | tail -n 1)
  printf '  %-44s %8s MB\n' "peak memory, $n variants" "$(awk -v k="${peak[$n]}" 'BEGIN { printf "%.1f", k / 1024 }')"
done

status=0
if awk -v a="$swept" -v b="$separate" 'BEGIN { exit !(a > b / 3) }'; then
  echo "sweep_vs_generate: the sweep took more than a third of the separate runs' time" >&2
  status=1
fi
if awk -v small="${peak[250]}" -v large="${peak[4000]}" 'BEGIN { exit !(large > small * 1.1 && large - small > 8192) }'; then
  echo "sweep_vs_generate: the sweep's memory grows with the number of variants" >&2
  status=1
fi
exit "$status"
