#!/usr/bin/env bash
# Peak memory of the structural floor reading on files of many small templates: for each kind of file and each
# size, floor_memory writes the file, then reads it with ReadFloorFile in a process of its own and reports the
# growth of its resident set as a multiple of the file's size, with the wall and CPU time. Fails when a reading
# peaks above its kind's bound (see README.md in this folder for the figures and why the bounds are what they are).
# Usage: memory.sh [BUILD_DIR] [MEGABYTES...]   (BUILD_DIR default build/release, needs
#        bench/floorplan/floor_memory built there; sizes default 30 120)
set -euo pipefail
build=$(realpath "${1:-build/release}")
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(30 120)
tool="$build/bench/floorplan/floor_memory"
[ -x "$tool" ] || { echo "memory.sh: $tool is not built" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The bound of each kind, as a multiple of the file's size: the reading holds the file's bytes (1), and beside
# them what each kind makes it keep.
declare -A bound=([scene]=1.5 [models]=1.5 [meshes]=1.75 [nested]=2.25 [deep]=3 [skipped]=1.5 [dense]=3)
failed=0
for size in "${sizes[@]}"; do
  for kind in scene models meshes nested deep skipped dense; do
    file="$work/$kind-$size.xsi"
    "$tool" generate "$kind" "$size" "$file"
    "$tool" read "$file" "${bound[$kind]}" || failed=1
    rm -f "$file"
  done
done
if [ "$failed" -ne 0 ]; then
  echo "memory.sh: a reading passed its bound" >&2
  exit 1
fi
