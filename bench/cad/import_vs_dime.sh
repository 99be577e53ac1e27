#!/usr/bin/env bash
# Imports the benchmark's office drawing (make_office.py: ten storeys, 100,000 entities, 40,000 desk blocks) with
# `egressa-batch floor import` and reads the same file with libdime alone (bench_dime_read), best of several runs
# each, with peak memory; checks that the floor written is a triangulation of the area the import reported
# (bench_cad_check), and the import's targets: at most 1.5 s and at most 500 MB (the bench_cad_import target runs
# it on two cores, under `taskset -c 0,1`). Prints, beside them, the figures
# recorded (README.md) for two cores before the tiles were ear-clipped by our own clipping (GEOS's clipping of
# every tile) and before the area was tiled (GEOS's constrained Delaunay triangulation, on a busier machine).
# Usage: import_vs_dime.sh EGRESSA_BATCH BENCH_DIME_READ BENCH_CAD_CHECK OFFICE.dxf [runs]
set -euo pipefail
batch=$(realpath "$1")
dime=$(realpath "$2")
check=$(realpath "$3")
drawing=$(realpath "$4")
runs=${5:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# best_of COMMAND...: the shortest wall time (s) of $runs runs with its processor time (user + system, s), and the
# largest peak resident memory (MB). On a busy machine the processor time says more than the wall time.
best_of() {
  local best="" cpu="" most=0 t u s kb
  for _ in $(seq "$runs"); do
    /usr/bin/time -o "$work/time" -f '%e %U %S %M' "$@" >/dev/null 2>&1
    read -r t u s kb <"$work/time"
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$t
      cpu=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')
    fi
    [ "$kb" -gt "$most" ] && most=$kb
  done
  echo "$best $cpu $((most / 1024))"
}

read -r t_import cpu_import mb_import < <(best_of "$batch" floor import "$drawing" -o office.xsi \
  --floor-layers FLOOR --obstacle-layers COLUMNS,WALLS,FURNITURE)
read -r t_dime cpu_dime mb_dime < <(best_of "$dime" "$drawing")
"$batch" floor import "$drawing" -o office.xsi --floor-layers FLOOR --obstacle-layers COLUMNS,WALLS,FURNITURE \
  >report.txt
grep -E '^(area|floor):' report.txt
status=0
"$check" office.xsi "$(sed -n 's/^area: \([0-9.]*\) m2.*/\1/p' report.txt)" || status=1
echo "$("$dime" "$drawing") in the drawing ($(( $(stat -c %s "$drawing") / 1000000 )) MB)"
printf '%-32s %9s %9s %8s\n' "" "wall (s)" "cpu (s)" "peak MB"
printf '%-32s %9s %9s %8s\n' "egressa-batch floor import" "$t_import" "$cpu_import" "$mb_import"
printf '%-32s %9s %9s %8s\n' "libdime: read the model only" "$t_dime" "$cpu_dime" "$mb_dime"
printf '%-32s %9s %9s %8s\n' "before own clipping (recorded)" "1.52" "2.25" "259"
printf '%-32s %9s %9s %8s\n' "import before tiling (recorded)" "6.3" "8.2" "340"
printf '%-32s %9s %9s %8s\n' "target" "1.5" "" "500"
echo "import / libdime: $(awk -v a="$t_import" -v b="$t_dime" 'BEGIN { printf "%.1f", a / b }') times the wall time," \
  "$(awk -v a="$cpu_import" -v b="$cpu_dime" 'BEGIN { printf "%.1f", a / b }') times the processor time"
echo "(machine load: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores)"

awk -v t="$t_import" 'BEGIN { exit !(t <= 1.5) }' || {
  echo "import_vs_dime: the import took $t_import s, $(awk -v t="$t_import" 'BEGIN { printf "%.2f s (%.0f %%)", t - 1.5, (t - 1.5) / 1.5 * 100 }') above 1.5 s" >&2
  status=1
}
[ "$mb_import" -le 500 ] || { echo "import_vs_dime: the import used $mb_import MB, above 500 MB" >&2; status=1; }
exit "$status"
