# Sourced by scripts/test: what a run keeps of its failures, and the report that ends its output.
#
# A run's output is long and is often read from its end (a CI page shows the last lines, a log is
# cut from the top). So every step that fails records an entry: the stage it failed in, what failed
# (the test, the fuzz target, the check, the build) and the lines of its log that say why. The run
# prints the entries last, after the stage times, and ends with one line per failed stage naming
# what failed in it: the last lines of a failed run always explain the failure.
#
#   report_init DIR                       keep entries (and the steps' logs) in DIR
#   report_failure STAGE ITEM WHAT [LOG]  ITEM failed in STAGE; WHAT says how and where its log
#                                         is; the entry shows LOG's lines that say why (log_excerpt)
#   report_ctest_failures STAGE BUILD CTEST_OUTPUT
#                                         an entry per test that the ctest run whose output is in
#                                         CTEST_OUTPUT lists as failed, with its own output
#   report_fuzz_failures STAGE FUZZ_DIR   an entry per target scripts/fuzz listed as failed
#   report_has_entries STAGE              whether STAGE has an entry
#   report_print                          the entries, then the FAILED lines (nothing if none)

report_dir=""

report_init() {
  report_dir=$1
  rm -rf "$report_dir"
  mkdir -p "$report_dir/entries"
  : >"$report_dir/failed"
}

# The lines of a log that say why it failed: all of a short log; of a longer one, the lines that
# start a failure (a test's assertion, a sanitizer's or libFuzzer's report, a build's failed
# command and compiler error) with a few after each, those that come before its last 20 lines,
# then those last lines. Long lines are cut.
log_excerpt() {
  local log=$1 lines
  [ -s "$log" ] || { echo "(the log is empty)"; return 0; }
  lines=$(wc -l <"$log")
  if [ "$lines" -le 40 ]; then
    cut -c1-400 "$log"
    return 0
  fi
  awk -v before=$((lines - 20)) '
    shown >= 24 || NR > before { exit }
    /: Failure$|^==[0-9]+== ?ERROR|ERROR: libFuzzer|^SUMMARY: |^FAILED: |: (fatal )?error: |^CMake Error|^\[  FAILED  \]/ {
      left = 6
    }
    left > 0 { print substr($0, 1, 400); shown++; left-- }
  ' "$log"
  echo "-- the last 20 of its $lines lines:"
  tail -n 20 "$log" | cut -c1-400
}

report_failure() {
  local stage=$1 item=$2 what=$3 log=${4:-}
  local n
  n=$(find "$report_dir/entries" -type f | wc -l)
  {
    printf '%s: %s %s\n' "$stage" "$item" "$what"
    if [ -n "$log" ]; then log_excerpt "$log" | sed 's/^/  | /'; fi
  } >"$report_dir/entries/$(printf '%04d' "$n")"
  printf '%s\t%s\n' "$stage" "$item" >>"$report_dir/failed"
}

report_has_entries() {
  [ -n "$report_dir" ] && cut -f1 "$report_dir/failed" | grep -qxF -- "$1"
}

# The output ctest printed for one test, from the build's LastTest.log.
ctest_test_output() {
  local log=$1 name=$2
  awk -v name="$name" '
    !found && /^[0-9]+\/[0-9]+ Testing: / {
      if (substr($0, index($0, "Testing: ") + 9) == name) found = 1
      next
    }
    found && !out && /^Output:$/ { out = 1; getline; next }
    out && /^<end of output>$/ { exit }
    out { print }
  ' "$log"
}

report_ctest_failures() {
  local stage=$1 build=$2 output=$3
  local last="$build/Testing/Temporary/LastTest.log"
  local listed=0 line number name reason excerpt
  local pattern='^[[:space:]]*([0-9]+) - (.+) \(([^)]*)\)$'
  excerpt=$(mktemp)
  # ctest ends with "The following tests FAILED:" and a line "  N - NAME (REASON)" for each.
  while IFS= read -r line; do
    [[ "$line" =~ $pattern ]] || continue
    number=${BASH_REMATCH[1]}
    name=${BASH_REMATCH[2]}
    reason=${BASH_REMATCH[3]}
    listed=$((listed + 1))
    if [ "$listed" -le 10 ] && [ -f "$last" ]; then
      ctest_test_output "$last" "$name" >"$excerpt"
      report_failure "$stage" "$name" "(test $number in $build): $reason; its output:" "$excerpt"
    else
      report_failure "$stage" "$name" "(test $number in $build): $reason; output in $last"
    fi
  done < <(sed -n '/^The following tests FAILED:/,$p' "$output")
  rm -f "$excerpt"
  # No list (ctest itself failed, or found no tests): what it said.
  if [ "$listed" = 0 ]; then
    report_failure "$stage" "ctest in $build" "failed; its last lines:" "$output"
  fi
}

report_fuzz_failures() {
  local stage=$1 dir=$2 t listed=0
  if [ -f "$dir/failed-targets" ]; then
    while IFS= read -r t; do
      [ -n "$t" ] || continue
      listed=$((listed + 1))
      report_failure "$stage" "$t" "(fuzz target) failed: its log $dir/$t.log, inputs in $dir/artifacts/:" \
        "$dir/$t.log"
    done <"$dir/failed-targets"
  fi
  [ "$listed" -gt 0 ]
}

report_print() {
  [ -n "$report_dir" ] && [ -s "$report_dir/failed" ] || return 0
  local entry stage
  printf '\n==== what failed ====\n'
  for entry in "$report_dir"/entries/*; do
    printf '\n'
    cat "$entry"
  done
  printf '\n'
  # One line per failed stage, in the order they failed, naming what failed in it.
  while IFS= read -r stage; do
    printf 'FAILED: %s: %s\n' "$stage" \
      "$(awk -F '\t' -v s="$stage" '$1 == s { printf "%s%s", sep, $2; sep = ", " }' "$report_dir/failed")"
  done < <(cut -f1 "$report_dir/failed" | awk '!seen[$0]++')
}
