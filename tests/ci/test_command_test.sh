#!/usr/bin/env bash
# scripts/test as a whole, with every tool and script it starts replaced by a stand-in (cmake,
# ctest, the fuzz, package and Windows scripts) that passes or fails as the case asks: a failing
# stage does not stop the later ones, the run exits 1 and its last lines, after the stage times,
# name the stage and what failed with the lines that say why; a run that passes ends with its
# totals and no report. The Windows toolkits' build runs in the background and is waited for.
#   test_command_test.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?usage: test_command_test.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A copy of the two scripts under test, beside stand-ins for everything else.
make_tree() {
  local tree=$1
  mkdir -p "$tree/scripts" "$tree/tests/packaging" "$tree/tests/windows" "$tree/bin"
  cp "$source_dir/scripts/test" "$source_dir/scripts/test-report.sh" "$tree/scripts/"
  local ok='#!/usr/bin/env bash
exit 0'
  for f in scripts/install-deps scripts/check-narrow-paths tests/packaging/deb-in-fresh-root \
    tests/windows/wine-checks tests/windows/dialog-under-wine tests/windows/installer-under-wine; do
    printf '%s\n' "$ok" >"$tree/$f"
  done
  printf 'import sys\nsys.exit(0)\n' >"$tree/tests/windows/check-resources"
  cat >"$tree/scripts/check-format" <<'EOF'
#!/usr/bin/env bash
if [ "${FAKE_FAIL:-}" = format ]; then echo "check-format: 1 file(s) differ"; echo "  core/x.cpp"; exit 1; fi
echo "check-format: all 3 sources in .clang-format's layout"
EOF
  cat >"$tree/scripts/with-display" <<'EOF'
#!/usr/bin/env bash
exec "$@"
EOF
  cat >"$tree/scripts/fuzz" <<'EOF'
#!/usr/bin/env bash
mkdir -p build/fuzz
: >build/fuzz/failed-targets
echo "fuzz: fuzz_floor_reader for 60s"
if [ "${FAKE_FAIL:-}" = fuzz ]; then
  { for i in $(seq 60); do echo "#$i NEW cov: $i"; done
    echo "==9== ERROR: libFuzzer: deadly signal"; echo "SUMMARY: libFuzzer: deadly signal"; } >build/fuzz/fuzz_cad_import.log
  echo fuzz_cad_import >build/fuzz/failed-targets
  echo "fuzz: fuzz_cad_import failed" >&2
  exit 1
fi
EOF
  cat >"$tree/scripts/package-deb" <<'EOF'
#!/usr/bin/env bash
echo "package-deb: lintian:" >&2
echo "$PWD/dist/egressa_1.0.0_amd64.deb"
EOF
  cat >"$tree/scripts/package-windows" <<'EOF'
#!/usr/bin/env bash
if [ "${1:-}" = --toolkits ]; then
  sleep 1; echo "build-wx-windows: built in 1 s" >&2; mkdir -p build; touch build/toolkits-built; exit 0
fi
[ -f build/toolkits-built ] || { echo "package-windows: the toolkits were not built first" >&2; exit 1; }
echo "package-windows: cross build took 1 s" >&2
echo "$PWD/dist/egressa-1.0.0-win64.zip"
echo "$PWD/dist/egressa-1.0.0-win64-setup.exe"
EOF
  cat >"$tree/bin/cmake" <<'EOF'
#!/usr/bin/env bash
if [ "$1" = --build ] && [ "$2" = "build/${FAKE_FAIL_BUILD:-none}" ]; then
  echo "[1/2] Building CXX object core/x.cpp.o"
  echo "FAILED: core/CMakeFiles/x.dir/x.cpp.o"
  echo "core/x.cpp:3:1: error: expected ';' before '}' token"
  echo "ninja: build stopped: subcommand failed."
  exit 1
fi
[ "$1" = --build ] && mkdir -p "$2" && echo "[2/2] Linking CXX executable $2/x"
exit 0
EOF
  # ctest --output-on-failure -j N --test-dir DIR: one test passes; in FAKE_FAIL_TESTS's build a
  # second fails, with its output in LastTest.log as ctest keeps it.
  cat >"$tree/bin/ctest" <<'EOF'
#!/usr/bin/env bash
dir=${*: -1}
mkdir -p "$dir/Testing/Temporary"
if [ "$dir" = "build/${FAKE_FAIL_TESTS:-none}" ]; then
  printf '%s\n' "1/2 Testing: Floor.Reads" "Output:" "----" "[       OK ] Floor.Reads" "<end of output>" \
    "2/2 Testing: Floor.Writes" "Output:" "----" "[ RUN      ] Floor.Writes" "x.cpp:9: Failure" \
    "Value of: written" "[  FAILED  ] Floor.Writes" "<end of output>" >"$dir/Testing/Temporary/LastTest.log"
  printf '%s\n' "50% tests passed, 1 tests failed out of 2" "" "The following tests FAILED:" \
    "	  2 - Floor.Writes (Failed)" "Errors while running CTest"
  exit 8
fi
echo "100% tests passed, 0 tests failed out of 1"
EOF
  # Not root: the package checks go through sudo.
  cat >"$tree/bin/sudo" <<'EOF'
#!/usr/bin/env bash
[ "$1" = -n ] && shift
exec "$@"
EOF
  chmod +x "$tree"/bin/* "$tree"/scripts/* "$tree"/tests/*/*
}

# run CASE VARIABLE=VALUE...: the test command, full, with the stand-ins; sets out and status.
out=""
status=0
run() {
  local name=$1 tree=$work/$1
  shift
  make_tree "$tree"
  status=0
  # Nothing of the run that runs this test: no lock on wine to wait for, no fuzzing time.
  out=$(cd "$tree" && env -u EGRESSA_WINE_LOCK -u FUZZ_SECONDS PATH="$tree/bin:$PATH" JOBS=2 "$@" \
    bash scripts/test 2>&1 </dev/null) || status=$?
}

# expect CASE WANT...: each WANT (a fixed string) is in the output; "!TEXT" must not be;
# "last:TEXT" is the output's last line, "last~:TEXT" in it; "after:A >> B": B comes after A;
# "status:N": the run exited N.
expect() {
  local name=$1 want ok=1
  shift
  for want in "$@"; do
    case "$want" in
      last:*) [ "$(tail -n 1 <<<"$out")" = "${want#last:}" ] || { echo "$name: last line is not '${want#last:}'"; ok=0; } ;;
      last~:*) [[ "$(tail -n 1 <<<"$out")" == *"${want#last~:}"* ]] || { echo "$name: last line lacks '${want#last~:}'"; ok=0; } ;;
      status:*) [ "$status" = "${want#status:}" ] || { echo "$name: exit $status, not ${want#status:}"; ok=0; } ;;
      after:*)
        local rest=${want#after:} a b la lb
        a=${rest%% >> *}
        b=${rest#* >> }
        la=$(grep -nF -- "$a" <<<"$out" | head -n 1 | cut -d: -f1)
        lb=$(grep -nF -- "$b" <<<"$out" | tail -n 1 | cut -d: -f1)
        [ -n "$la" ] && [ -n "$lb" ] && [ "$lb" -gt "$la" ] || { echo "$name: '$b' does not follow '$a'"; ok=0; } ;;
      '!'*) ! grep -qF -- "${want#!}" <<<"$out" || { echo "$name: says '${want#!}'"; ok=0; } ;;
      *) grep -qF -- "$want" <<<"$out" || { echo "$name: does not say '$want'"; ok=0; } ;;
    esac
  done
  if [ "$ok" = 0 ]; then
    failures=$((failures + 1))
    printf '%s: the output ended:\n%s\n\n' "$name" "$(tail -n 40 <<<"$out")"
  fi
}

run passes
expect passes status:0 "last~: passed, 0 failed" '!what failed' '!FAILED' \
  "after:stage times >> (in the background from the start) the Windows toolkits" \
  "after:==== Windows >> build-wx-windows: built in 1 s"

run fuzz_fails FAKE_FAIL=fuzz
expect fuzz_fails status:1 "last:FAILED: fuzzing: fuzz_cad_import" \
  "after:==== fuzzing >> ==== Windows: cross build" "after:stage times >> ERROR: libFuzzer: deadly signal" \
  "after:stage times >> fuzzing: fuzz_cad_import (fuzz target) failed"

run two_stages_fail FAKE_FAIL_BUILD=clang FAKE_FAIL_TESTS=sanitize FAKE_FAIL=format
expect two_stages_fail status:1 \
  "after:stage times >> code checks: check-format failed" "after:stage times >>   |   core/x.cpp" \
  "after:stage times >> core/x.cpp:3:1: error: expected ';'" \
  "after:stage times >> sanitizer build and tests: Floor.Writes (test 2 in build/sanitize): Failed" \
  "after:stage times >>   | x.cpp:9: Failure" \
  "after:FAILED: code checks: check-format >> FAILED: the core built with clang, and its tests: build of build/clang" \
  "last:FAILED: sanitizer build and tests: Floor.Writes" '!Floor.Reads'

[ "$failures" = 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all cases passed"
