#!/usr/bin/env bash
# Cold start of the game against a bare window that clears once (coldstart_baseline): paired
# runs, alternating which of the two goes first, with Mesa's shader cache warm and then disabled
# (as on a first launch). Prints each side's median wall time and peak memory, and the ratio of
# the medians and the median of the per-pair ratios, and from the game's start-up trace when its
# launch frame and its first game frame were presented. Needs a display; without one it starts
# Xvfb.
#   tools/bench_startup.sh [PAIRS]          (default 20 pairs per cache state)
#   GAME=path BASELINE=path tools/bench_startup.sh   to compare other builds
set -euo pipefail
cd "$(dirname "$0")/.."
pairs=${1:-20}
build=${BUILD:-build/release}
game=${GAME:-$build/src/app/lipchain}
baseline=${BASELINE:-$build/src/app/render/coldstart_baseline}
for binary in "$game" "$baseline"; do
  [ -x "$binary" ] || { echo "missing $binary (build the release preset first)" >&2; exit 1; }
done
if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || { echo "no DISPLAY and no Xvfb (apt-get install xvfb)" >&2; exit 1; }
  display=":$((90 + RANDOM % 100))"
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true' EXIT
  export DISPLAY=$display
  sleep 1
fi
export SDL_AUDIODRIVER=dummy
data=$(mktemp -d)
results=$(mktemp)
trap 'rm -rf "$data" "$results"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true' EXIT

# One run: "<side> <cache> <microseconds> <peak KiB> <launch frame ms> <first game frame ms>"
# appended to the results. The last two come from the game's start-up trace (counted from the
# start of its window code, so without the process start) and are 0 for the baseline.
run() {
  local side=$1 cache=$2
  shift 2
  local start end
  start=$(date +%s%N)
  LIPCHAIN_STARTUP_TRACE=1 /usr/bin/time -f "%M" -o "$data/peak" "$@" >/dev/null 2>"$data/trace"
  end=$(date +%s%N)
  local frames
  frames=$(awk '/^startup: / { total += $(NF-1) }
                /^startup: window and launch frame / { launch = total }
                /^startup: first frame: present / { first = total }
                END { printf "%.1f %.1f", launch, first }' "$data/trace")
  echo "$side $cache $(( (end - start) / 1000 )) $(tail -n 1 "$data/peak") $frames" >>"$results"
}

for cache in warm cold; do
  if [ "$cache" = cold ]; then export MESA_SHADER_CACHE_DISABLE=true; else unset MESA_SHADER_CACHE_DISABLE; fi
  # Warm-up: fills the shader cache for the warm runs and the file cache for both.
  for _ in 1 2 3; do
    "$game" --frames 1 --data-dir "$data" >/dev/null 2>&1 || { echo "the game did not start" >&2; exit 1; }
    "$baseline" >/dev/null 2>&1 || { echo "the baseline did not start" >&2; exit 1; }
  done
  for ((i = 0; i < pairs; i++)); do
    if ((i % 2 == 0)); then
      run baseline "$cache" "$baseline"
      run game "$cache" "$game" --frames 1 --data-dir "$data"
    else
      run game "$cache" "$game" --frames 1 --data-dir "$data"
      run baseline "$cache" "$baseline"
    fi
  done
done

python3 - "$results" <<'EOF'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
for cache in ("warm", "cold"):
    base = [int(r[2]) / 1000 for r in rows if r[0] == "baseline" and r[1] == cache]
    game = [int(r[2]) / 1000 for r in rows if r[0] == "game" and r[1] == cache]
    base_mem = [int(r[3]) for r in rows if r[0] == "baseline" and r[1] == cache]
    game_mem = [int(r[3]) for r in rows if r[0] == "game" and r[1] == cache]
    pair_ratios = [g / b for g, b in zip(game, base)]
    print(f"{cache} shader cache, {len(game)} pairs:")
    print(f"  baseline median {statistics.median(base):7.1f} ms   peak memory {max(base_mem) / 1024:6.1f} MiB")
    print(f"  game     median {statistics.median(game):7.1f} ms   peak memory {max(game_mem) / 1024:6.1f} MiB")
    print(f"  ratio of medians {statistics.median(game) / statistics.median(base):.2f}x, "
          f"median of pair ratios {statistics.median(pair_ratios):.2f}x "
          f"(pairs from {min(pair_ratios):.2f}x to {max(pair_ratios):.2f}x)")
    launch = [float(r[4]) for r in rows if r[0] == "game" and r[1] == cache]
    first = [float(r[5]) for r in rows if r[0] == "game" and r[1] == cache]
    print(f"  game's own trace (from its window code on): launch frame presented at "
          f"{statistics.median(launch):.1f} ms, first game frame at {statistics.median(first):.1f} ms")
EOF
