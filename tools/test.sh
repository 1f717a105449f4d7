#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the format check, the debug build,
# the address+undefined sanitizer build, the thread sanitizer build, the analytics path end to
# end on a real ClickHouse, clang-tidy over src/, a compile of the engine and game code with the
# web toolchain, a short run of each fuzz target, and the web build played in a headless phone
# browser.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)
export LP_NUM_THREADS=1 SDL_AUDIODRIVER=dummy

echo "== format"
bash tools/format_check.sh

for preset in debug asan tsan; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build "build/$preset" -j"$jobs"
  ctest --test-dir "build/$preset" -j"$jobs" --output-on-failure
done

echo "== analytics end to end (ClickHouse, collector, two dozen players)"
bash tests/analytics/end_to_end.sh build/debug

echo "== clang-tidy"
bash tools/tidy.sh build/debug "$jobs"

echo "== web toolchain compile"
bash tools/web_compile.sh

echo "== fuzz targets, ${LIPCHAIN_FUZZ_SECONDS:-30} s each"
# LIPCHAIN_FUZZ_TARGETS may name fewer targets (all five by default).
# shellcheck disable=SC2086
FUZZ_BUILD_JOBS=$jobs bash tools/fuzz.sh "${LIPCHAIN_FUZZ_SECONDS:-30}" ${LIPCHAIN_FUZZ_TARGETS:-}

echo "== web build in the browser"
bash tools/web.sh --build-only
# playwright-core only drives a browser (Debian's chromium); it never downloads one.
npm ci --prefix tests/web --no-audit --no-fund --loglevel=error >/dev/null
node tests/web/play.test.mjs build/web/site build/web/test-output
echo "all tests passed"
