#!/usr/bin/env bash
# Runs strander's fuzz targets for the given number of seconds each (default 60), on copies of
# the seed corpora, with the limits CI uses. A failing input is kept in the artifact directory
# (default: the current one) and the script ends with status 1.
# Usage: run.sh [seconds] [fuzz build directory] [artifact directory]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
seconds=${1:-60}
build=${2:-$here/../../build/fuzz-converter}
artifacts=${3:-.}
status=0
for target in convert name; do
  work=$(mktemp -d)
  cp "$here/corpus_$target"/* "$work/"
  echo "== fuzz_strander_$target, ${seconds} s"
  if "$build/fuzz/converter/fuzz_strander_$target" -max_total_time="$seconds" -rss_limit_mb=512 -timeout=5 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" > "$work.log" 2>&1; then
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$work.log"
  else
    tail -n 40 "$work.log"
    status=1
  fi
  rm -rf "$work" "$work.log"
done
exit "$status"
