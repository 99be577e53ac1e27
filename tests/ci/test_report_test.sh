#!/usr/bin/env bash
# The failure report that ends a run of scripts/test (scripts/test-report.sh): for each kind of
# failure (a test of a ctest run, a fuzz target, a check or build step, a ctest run that listed
# nothing) the report's last lines name the stage and what failed in it, and its entry shows the
# lines of the log that say why, and nothing of what passed. Each case builds the logs a real run
# leaves, in a folder of its own; a failing case is named with the report it gave.
#   test_report_test.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?usage: test_report_test.sh SOURCE_DIR}
# shellcheck source=../../scripts/test-report.sh
source "$source_dir/scripts/test-report.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect CASE REPORT WANT...: each WANT (a fixed string) is in REPORT; "!TEXT" must not be;
# "last:TEXT" is REPORT's last line.
expect() {
  local name=$1 report=$2 want ok=1
  shift 2
  for want in "$@"; do
    case "$want" in
      last:*) [ "$(tail -n 1 <<<"$report")" = "${want#last:}" ] || { echo "$name: last line is not '${want#last:}'"; ok=0; } ;;
      '!'*) ! grep -qF -- "${want#!}" <<<"$report" || { echo "$name: says '${want#!}'"; ok=0; } ;;
      *) grep -qF -- "$want" <<<"$report" || { echo "$name: does not say '$want'"; ok=0; } ;;
    esac
  done
  if [ "$ok" = 0 ]; then
    failures=$((failures + 1))
    printf '%s: the report was:\n%s\n\n' "$name" "$report"
  fi
}

# A ctest run in which one test passed and one failed: the failure's message sits among 80 lines
# of other output, a long report's head and tail alone would miss it.
case_ctest() {
  local dir=$work/ctest
  mkdir -p "$dir/build/Testing/Temporary"
  {
    echo "Start testing: Jan 04 17:14 UTC"
    echo "----------------------------------------------------------"
    for t in Suite.Passes Suite.Fails; do
      echo "1/2 Testing: $t"
      echo "1/2 Test: $t"
      echo "Output:"
      echo "----------------------------------------------------------"
      echo "[ RUN      ] $t"
      if [ "$t" = Suite.Fails ]; then
        for i in $(seq 30); do echo "reading floor $i"; done
        echo "/src/tests/core/FloorTest.cpp:42: Failure"
        echo "Expected equality of these values:"
        echo "  area"
        echo "    Which is: 12.5"
        for i in $(seq 50); do echo "writing scenario $i"; done
        echo "[  FAILED  ] $t (3 ms)"
      else
        echo "output of the passing test"
        echo "[       OK ] $t (1 ms)"
      fi
      echo "<end of output>"
      echo "Test time =   0.01 sec"
      echo "----------------------------------------------------------"
    done
  } >"$dir/build/Testing/Temporary/LastTest.log"
  printf '%s\n' "50% tests passed, 1 tests failed out of 2" "" "The following tests FAILED:" \
    "	  2 - Suite.Fails (Failed)" "Errors while running CTest" >"$dir/ctest.log"
  report_init "$dir/report"
  report_ctest_failures "sanitizer build and tests" "$dir/build" "$dir/ctest.log"
  expect ctest "$(report_print)" \
    "sanitizer build and tests: Suite.Fails (test 2 in $dir/build): Failed" \
    "FloorTest.cpp:42: Failure" "Which is: 12.5" "[  FAILED  ] Suite.Fails" \
    '!output of the passing test' \
    "last:FAILED: sanitizer build and tests: Suite.Fails"
}

# A fuzz target that crashed beside one that passed (scripts/fuzz lists the failed ones).
case_fuzz() {
  local dir=$work/fuzz
  mkdir -p "$dir"
  {
    for i in $(seq 100); do echo "#$i	NEW    cov: $i ft: $i corp: $i"; done
    echo "==77== ERROR: libFuzzer: out-of-memory (malloc(196608))"
    echo "    #0 0x56 in operator new(unsigned long)"
    for i in $(seq 1 30); do echo "    #$i 0x56 in frame$i"; done
    echo "SUMMARY: libFuzzer: out-of-memory"
    echo "stat::peak_rss_mb:              657"
  } >"$dir/fuzz_cad_import.log"
  echo "all fine" >"$dir/fuzz_floor_reader.log"
  echo fuzz_cad_import >"$dir/failed-targets"
  report_init "$dir/report"
  report_fuzz_failures fuzzing "$dir"
  expect fuzz "$(report_print)" \
    "fuzzing: fuzz_cad_import (fuzz target) failed: its log $dir/fuzz_cad_import.log" \
    "ERROR: libFuzzer: out-of-memory" "SUMMARY: libFuzzer: out-of-memory" "stat::peak_rss_mb" \
    '!fuzz_floor_reader' "last:FAILED: fuzzing: fuzz_cad_import"
}

# Two stages failed, two checks in the first: the last lines name both stages in order, each with
# what failed in it; a short log is shown whole.
case_stages() {
  local dir=$work/stages
  mkdir -p "$dir"
  printf '%s\n' "check-format: 1 file(s) differ" "  core/x.cpp" >"$dir/format.log"
  printf '%s\n' "FAILED: core/CMakeFiles/x.dir/x.cpp.o" "core/x.cpp:3:1: error: expected ';'" >"$dir/build.log"
  report_init "$dir/report"
  report_failure "code checks" check-narrow-paths "failed (exit 1)" "$dir/format.log"
  report_failure "code checks" check-format "failed (exit 1)" "$dir/format.log"
  report_failure "the core built with clang" "build of build/clang" "failed (exit 1)" "$dir/build.log"
  local report
  report=$(report_print)
  expect stages "$report" "  | core/x.cpp" "  | core/x.cpp:3:1: error: expected ';'"
  expect stages "$(tail -n 2 <<<"$report")" "FAILED: code checks: check-narrow-paths, check-format" \
    "last:FAILED: the core built with clang: build of build/clang"
}

# ctest that failed before listing any test: its own last lines.
case_ctest_without_list() {
  local dir=$work/nolist
  mkdir -p "$dir/build"
  printf '%s\n' "Test project $dir/build" "No tests were found!!!" >"$dir/ctest.log"
  report_init "$dir/report"
  report_ctest_failures "Windows" "$dir/build" "$dir/ctest.log"
  expect ctest_without_list "$(report_print)" "No tests were found" "last:FAILED: Windows: ctest in $dir/build"
}

# Nothing failed: no report at all.
case_nothing() {
  report_init "$work/nothing"
  expect nothing "[$(report_print)]" "[]"
}

case_ctest
case_fuzz
case_stages
case_ctest_without_list
case_nothing
[ "$failures" = 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all cases passed"
