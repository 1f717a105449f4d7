#!/usr/bin/env bash
# clang-tidy with the repository's .clang-tidy over every source file of src/, using the
# compile commands of a configured build (default build/debug). Fails on any finding.
#   bash tools/tidy.sh [build-dir] [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/debug}
jobs=${2:-$(nproc)}
[ -f "$build/compile_commands.json" ] || cmake --preset debug >/dev/null
# -Wno-restrict is g++'s alone; clang would report it as unknown.
run-clang-tidy -quiet -j "$jobs" -p "$build" -extra-arg=-Wno-unknown-warning-option "$PWD/src/" \
  >"$build/tidy.log" 2>&1 || {
  grep -E "(warning|error): " "$build/tidy.log" | sed 's/\x1b\[[0-9;]*m//g' | sort -u >&2
  echo "clang-tidy found the above (full output: $build/tidy.log)" >&2
  exit 1
}
echo "clang-tidy: clean"
