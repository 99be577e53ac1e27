#!/usr/bin/env bash
# Imports each hostile drawing (make_attacks.py) with `egressa-batch floor import` held to two cores and shows
# the time, the peak memory, the exit status and the first line of what it said; fails when one takes more than
# 5 s or 1 GB, or does not do what the list says (write a floor, or refuse with exit status 2).
# Usage: attacks.sh EGRESSA_BATCH DIR   (DIR holds the drawings and attacks.tsv)
set -uo pipefail
batch=$(realpath "$1")
dir=$(realpath "$2")
limit_s=${ATTACK_SECONDS:-5}
limit_mb=1024
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
printf '%-30s %8s %8s %5s  %s\n' "drawing" "wall (s)" "peak MB" "exit" "said"
while IFS=$'\t' read -r name options expect; do
  [ "$options" = "-" ] && options=""
  # A run that outlasts four times the limit is stopped: it has failed anyway.
  # shellcheck disable=SC2086
  /usr/bin/time -o "$work/time" -f '%e %M' timeout $((limit_s * 4)) taskset -c 0,1 \
    "$batch" floor import "$dir/$name.dxf" -o "$work/out.xsi" $options >"$work/out" 2>"$work/err"
  code=$?
  read -r wall kb < <(tail -n 1 "$work/time")
  [ "$code" = 124 ] && wall=">$((limit_s * 4))"
  mb=$((kb / 1024))
  said=$(head -n 1 "$work/err" "$work/out" 2>/dev/null | grep -v '^==>' | grep -v '^$' | head -n 1 | cut -c1-150 | cat -v)
  printf '%-30s %8s %8s %5s  %s\n' "$name" "$wall" "$mb" "$code" "$said"
  want=2
  [ "$expect" = "floor" ] && want=0
  if [ "$code" != "$want" ]; then
    echo "attacks: $name exited $code, expected $want" >&2
    status=1
  fi
  if ! awk -v t="$wall" -v l="$limit_s" 'BEGIN { exit !(t + 0 == t && t <= l) }'; then
    echo "attacks: $name took $wall s, above $limit_s s" >&2
    status=1
  fi
  if [ "$mb" -gt "$limit_mb" ]; then
    echo "attacks: $name used $mb MB, above $limit_mb MB" >&2
    status=1
  fi
done <"$dir/attacks.tsv"
echo "(machine load: $(cut -d' ' -f1-3 /proc/loadavg))"
exit "$status"
