#!/usr/bin/env bash
# Converts one 50 MB text file (CR LF lines with quotes and backslashes) with strander,
# `xxd -i` and `cp`, side by side, best of several runs each, and checks that strander is at
# least 10 times as fast as xxd -i and within 3 times the time of cp. Also shows strander's
# peak memory on a 5 MB and on the 50 MB file (it must not grow with the input).
# Usage: strander_vs_xxd.sh [path/to/strander] [runs]
set -euo pipefail
strander=$(realpath "${1:-build/release/apps/strander/strander}")
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# About 1 MB of template-like text, then repeated to 50 MB.
awk 'BEGIN { ORS = "\r\n"; for (i = 0; i < 16000; i++)
  printf "\tpath[%d] = \"C:\\\\data\\\\run\" + name;  // \"quoted\" \\ end %d\r\n", i, i * 7 }' > chunk
: > text.pc
while [ "$(stat -c %s text.pc)" -lt 50000000 ]; do cat chunk >> text.pc; done
head -c 50000000 text.pc > text.tmp && mv text.tmp text.pc
head -c 5000000 text.pc > small.pc
bytes=$(stat -c %s text.pc)

now() { date +%s%N; }
# best_of NAME COMMAND...: the shortest wall time of $runs runs, in milliseconds.
best_of() {
  local best="" t0 t1 ms
  "$@" >/dev/null 2>&1  # warm-up
  for _ in $(seq "$runs"); do
    t0=$(now); "$@" >/dev/null 2>&1; t1=$(now)
    ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  [ "$best" -lt 1 ] && best=1
  echo "$best"
}
run_strander() { printf 'text.pc\n' | "$strander"; }
run_xxd() { xxd -i text.pc > text.xxd; }
run_cp() { cp text.pc copy.pc; }

t_strander=$(best_of run_strander)
t_xxd=$(best_of run_xxd)
t_cp=$(best_of run_cp)

div() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", a / b }'; }

printf 'input: %d bytes, best of %d runs\n' "$bytes" "$runs"
printf '  %-10s %6d ms  %7.0f MB/s  output %d bytes\n' strander "$t_strander" \
  "$(div "$bytes" $(( t_strander * 1000 )))" "$(stat -c %s text.txt)"
printf '  %-10s %6d ms  %7.0f MB/s  output %d bytes\n' "xxd -i" "$t_xxd" \
  "$(div "$bytes" $(( t_xxd * 1000 )))" "$(stat -c %s text.xxd)"
printf '  %-10s %6d ms  %7.0f MB/s\n' cp "$t_cp" "$(div "$bytes" $(( t_cp * 1000 )))"
printf '  xxd -i / strander = %.1f (needs >= 10), strander / cp = %.2f (needs <= 3)\n' \
  "$(div "$t_xxd" "$t_strander")" "$(div "$t_strander" "$t_cp")"

if [ -x /usr/bin/time ]; then
  peak() { printf '%s\n' "$1" | /usr/bin/time -f %M "$strander" 2>&1 >/dev/null | tail -1; }
  printf '  strander peak memory: %s KiB on 5 MB, %s KiB on 50 MB\n' "$(peak small.pc)" "$(peak text.pc)"
fi

status=0
if [ $(( t_strander * 10 )) -gt "$t_xxd" ]; then echo "FAIL: strander is not 10x faster than xxd -i"; status=1; fi
if [ "$t_strander" -gt $(( t_cp * 3 )) ]; then echo "FAIL: strander takes more than 3x the time of cp"; status=1; fi
[ "$status" -eq 0 ] && echo "OK"
exit "$status"
