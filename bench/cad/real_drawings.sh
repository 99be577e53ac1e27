#!/usr/bin/env bash
# The real drawings' import times beside ezdxf's reading of the same files: for each drawing in REAL_DXF_DIR
# (shared/real-dxf beside the repository), the best of RUNS runs of `egressa-batch floor import` with no options
# (wall time and processor time, on the cores the caller allows: run it under `taskset -c 0,1` for two) and of
# ezdxf's readfile (Debian's python3-ezdxf; it reads the model, nothing more). Prints a table; changes nothing.
# Usage: real_drawings.sh EGRESSA_BATCH REAL_DXF_DIR [RUNS]
set -euo pipefail
batch=$(realpath "$1")
folder=$(realpath "$2")
runs=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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

printf '%-36s %8s %9s %8s %9s %8s\n' drawing KB "import s" "cpu s" "ezdxf s" "cpu s"
for drawing in "$folder"/*.dxf; do
  name=$(basename "$drawing" .dxf)
  read -r t_import c_import < <(best_of "$batch" floor import "$drawing" -o "$work/floor.xsi")
  read -r t_ezdxf c_ezdxf < <(best_of /usr/bin/python3 -c 'import sys, ezdxf; ezdxf.readfile(sys.argv[1])' "$drawing")
  printf '%-36s %8d %9s %8s %9s %8s\n' "$name" $(( $(stat -c %s "$drawing") / 1000 )) "$t_import" "$c_import" \
    "$t_ezdxf" "$c_ezdxf"
done
echo "(machine load: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores)"
