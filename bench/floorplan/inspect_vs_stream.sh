#!/usr/bin/env bash
# The floor reader as a user meets it: the whole `egressa-batch inspect` process against stream_floor_inspect
# (the same work on a plain formatted-stream reader of the fixed layout) on one floor of 1,000,000 vertices
# (%f coordinates, CR LF, about 39 MB), best of several runs each, in wall time and in CPU time (user + system).
# Checks that inspect takes at most a quarter of the stream reader's wall time. Also shows inspect's peak memory.
# Usage: inspect_vs_stream.sh [BUILD_DIR] [RUNS]   (BUILD_DIR default build/release; needs egressa-batch and
#        bench/floorplan/stream_floor_inspect built there)
set -euo pipefail
build=$(realpath "${1:-build/release}")
runs=${2:-5}
batch="$build/apps/egressa-batch/egressa-batch"
stream="$build/bench/floorplan/stream_floor_inspect"
for p in "$batch" "$stream"; do [ -x "$p" ] || { echo "inspect_vs_stream: $p is not built" >&2; exit 2; }; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The mesh three models deep, one "x,y,z," line per vertex: the fixed layout both readers take.
awk 'BEGIN {
  n = 1000000; ORS = "\r\n"
  print "xsi 0300txt 0032"; print ""
  print "SI_Model MDL-Scene_Root {"; print "\tSI_Model MDL-Floor0 {"; print "\t\tSI_Model MDL-Floor {"
  print "\t\t\tSI_Mesh MSH-Floor {"; print "\t\t\t\tSI_Shape SHP-Floor-ORG {"; print "\t\t\t\t\t2,"
  print "\t\t\t\t\t\"ORDERED\","; print ""; print "\t\t\t\t\t" n ","; print "\t\t\t\t\t\"POSITION\","
  for (i = 0; i < n; i++) {
    a = i * 6.283185307179586 / n; r = 400 + (i * 7919 % 1000) / 10
    printf "\t\t\t\t\t%f,%f,%f,\r\n", r * cos(a), (i * 104729 % 100) / 50 - 1, r * sin(a)
  }
  print "\t\t\t\t}"; print "\t\t\t}"; print "\t\t}"; print "\t}"; print "}"
}' > "$work/floor.xsi"
bytes=$(stat -c %s "$work/floor.xsi")

# best_of COMMAND...: "wall cpu" in milliseconds, each the smallest of $runs runs (after one warm-up run).
best_of() {
  local wall="" cpu="" t w c
  "$@" >/dev/null 2>&1
  for _ in $(seq "$runs"); do
    t=$( { TIMEFORMAT='%R %U %S'; time "$@" >/dev/null 2>&1; } 2>&1 )
    w=$(awk -v r="${t% * *}" 'BEGIN { printf "%d", r * 1000 }')
    c=$(awk -v t="$t" 'BEGIN { split(t, f, " "); printf "%d", (f[2] + f[3]) * 1000 }')
    if [ -z "$wall" ] || [ "$w" -lt "$wall" ]; then wall=$w; fi
    if [ -z "$cpu" ] || [ "$c" -lt "$cpu" ]; then cpu=$c; fi
  done
  echo "$((wall < 1 ? 1 : wall)) $((cpu < 1 ? 1 : cpu))"
}

"$batch" inspect "$work/floor.xsi" | grep -q '"vertices":1000000,' || { echo "inspect_vs_stream: inspect failed" >&2; exit 1; }
"$stream" "$work/floor.xsi" | grep -q '"vertices":1000000,' || { echo "inspect_vs_stream: stream reader failed" >&2; exit 1; }
read -r inspect_wall inspect_cpu < <(best_of "$batch" inspect "$work/floor.xsi")
read -r stream_wall stream_cpu < <(best_of "$stream" "$work/floor.xsi")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf 'floor of 1,000,000 vertices, %d bytes, best of %d runs\n' "$bytes" "$runs"
printf '  %-22s %6d ms wall %6d ms CPU\n' "egressa-batch inspect" "$inspect_wall" "$inspect_cpu"
printf '  %-22s %6d ms wall %6d ms CPU\n' "stream_floor_inspect" "$stream_wall" "$stream_cpu"
printf '  inspect / stream: %s wall (needs <= 0.25), %s CPU\n' "$(ratio "$inspect_wall" "$stream_wall")" \
  "$(ratio "$inspect_cpu" "$stream_cpu")"
if [ -x /usr/bin/time ]; then
  printf '  inspect peak memory: %s KiB\n' "$(/usr/bin/time -f %M "$batch" inspect "$work/floor.xsi" 2>&1 >/dev/null | tail -1)"
fi
if [ "$((inspect_wall * 4))" -gt "$stream_wall" ]; then
  echo "inspect_vs_stream: egressa-batch inspect is not 4 times as fast as the stream reader" >&2
  exit 1
fi
