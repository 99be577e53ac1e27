#!/usr/bin/env bash
# The real drawings' import times beside ezdxf's reading of the same files: for each drawing in REAL_DXF_DIR
# (shared/real-dxf beside the repository), the best of RUNS runs of `egressa-batch floor import` with no options
# and with the options a planner gives it (real_roles.txt), wall time and processor time of the whole program, on
# the cores the caller allows (run it under `taskset -c 0,1` for two), and of ezdxf's readfile (Debian's
# python3-ezdxf; it reads the model, nothing more; timed inside Python, without its start). Prints a table with
# each import's exit status and area; changes nothing.
# Usage: real_drawings.sh EGRESSA_BATCH REAL_DXF_DIR [RUNS]
set -euo pipefail
batch=$(realpath "$1")
folder=$(realpath "$2")
runs=${3:-3}
roles=$(dirname "$(realpath "$0")")/real_roles.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# best_of COMMAND...: the shortest wall time (s) of $runs runs with its processor time (user + system, s).
best_of() {
  local best="" cpu="" t u s
  for _ in $(seq "$runs"); do
    /usr/bin/time -o "$work/time" -f '%e %U %S' "$@" >/dev/null 2>&1 || true
    read -r t u s < <(tail -n 1 "$work/time")
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$t
      cpu=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')
    fi
  done
  echo "$best $cpu"
}

# outcome ARGS...: the import's exit status and, when it wrote a floor, its area.
outcome() {
  local status=0 area
  "$batch" floor import "$@" -o "$work/floor.xsi" >"$work/report" 2>/dev/null || status=$?
  area=$(sed -n 's/^area: \([0-9.]*\) m2.*/\1 m2/p' "$work/report")
  echo "$status${area:+ $area}"
}

printf '%-32s %6s | %-28s | %-28s | %s\n' "" "" "no options" "a planner's options" "ezdxf"
printf '%-32s %6s | %6s %5s %-15s | %6s %5s %-15s | %6s %5s\n' drawing KB wall cpu "exit, m2" wall cpu "exit, m2" \
  wall cpu
for drawing in "$folder"/*.dxf; do
  name=$(basename "$drawing" .dxf)
  read -r t_default c_default < <(best_of "$batch" floor import "$drawing" -o "$work/floor.xsi")
  read -r s_default a_default < <(outcome "$drawing")
  t_roles="" c_roles="" s_roles="" a_roles=""
  line=$(grep -P "^\Q$name\E\t" "$roles" || true)
  if [ -n "$line" ]; then
    eval "options=(${line#*$'\t'})"
    read -r t_roles c_roles < <(best_of "$batch" floor import "$drawing" -o "$work/floor.xsi" "${options[@]}")
    read -r s_roles a_roles < <(outcome "$drawing" "${options[@]}")
  fi
  # ezdxf's reading alone, timed inside Python.
  read -r t_ezdxf c_ezdxf < <(/usr/bin/python3 - "$drawing" "$runs" <<'PY'
import sys, time, ezdxf
best = None
for _ in range(int(sys.argv[2])):
    wall, cpu = time.perf_counter(), time.process_time()
    ezdxf.readfile(sys.argv[1])
    run = (time.perf_counter() - wall, time.process_time() - cpu)
    best = run if best is None or run[0] < best[0] else best
print("%.2f %.2f" % best)
PY
  )
  printf '%-32s %6d | %6s %5s %-15s | %6s %5s %-15s | %6s %5s\n' "$name" $(( $(stat -c %s "$drawing") / 1000 )) \
    "$t_default" "$c_default" "$s_default${a_default:+, $a_default}" "$t_roles" "$c_roles" \
    "$s_roles${a_roles:+, $a_roles}" "$t_ezdxf" "$c_ezdxf"
done
echo "(machine load: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores)"
