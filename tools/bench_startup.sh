#!/usr/bin/env bash
# Start-up of the game against its floor (startup_floor: the game's window settings, its two GL
# programs built from the renderer's own shader sources, one triangle drawn with each, one frame
# presented), from launch to a complete start screen (every program it needs built and drawn,
# every texture and glyph of it uploaded: `--until-start-screen`). Paired runs, alternating which
# of the two goes first, with Mesa's shader cache warm and then disabled (as on a first launch).
# Prints each side's median wall time and peak memory, the median of the per-pair ratios (the
# goal's measure) and the ratio of the medians, and from the game's start-up trace where its
# time went. Needs a display; without one it starts Xvfb. Both sides are pinned to the same CPUs
# (CPUS, default 2-3) so that other work on the machine disturbs them alike.
#   tools/bench_startup.sh [PAIRS]          (default 20 pairs per cache state; at least 12)
#   GAME=path FLOOR=path GAME_ARGS="--frames 3" tools/bench_startup.sh   other builds
set -euo pipefail
cd "$(dirname "$0")/.."
pairs=${1:-20}
build=${BUILD:-build/release}
game=${GAME:-$build/src/app/lipchain}
floor=${FLOOR:-$build/src/app/render/startup_floor}
read -r -a game_args <<<"${GAME_ARGS:---until-start-screen}"
cpus=${CPUS:-2-3}
for binary in "$game" "$floor"; do
  [ -x "$binary" ] || { echo "missing $binary (build the release preset first)" >&2; exit 1; }
done
command -v taskset >/dev/null || { echo "taskset is missing (util-linux)" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || { echo "no DISPLAY and no Xvfb (apt-get install xvfb)" >&2; exit 1; }
  display=":$((90 + RANDOM % 100))"
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=$display
  sleep 1
fi
export SDL_AUDIODRIVER=dummy
data=$(mktemp -d)
results=$(mktemp)
trap 'rm -rf "$data" "$results"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true' EXIT

# One run: "<side> <cache> <microseconds> <peak KiB> <start screen ms>" appended to the results.
# The last comes from the game's start-up trace (counted from the start of its window code, so
# without the process start and its end) and is 0 for the floor.
run() {
  local side=$1 cache=$2
  shift 2
  local start end
  start=$(date +%s%N)
  LIPCHAIN_STARTUP_TRACE=1 taskset -c "$cpus" /usr/bin/time -f "%M" -o "$data/peak" "$@" \
    >/dev/null 2>"$data/trace"
  end=$(date +%s%N)
  local steps
  steps=$(awk '/^startup: / { total += $(NF-1) }
               /^startup: .*present / { shown = total }
               END { printf "%.1f", shown }' "$data/trace")
  echo "$side $cache $(( (end - start) / 1000 )) $(tail -n 1 "$data/peak") $steps" >>"$results"
}

for cache in warm cold; do
  if [ "$cache" = cold ]; then export MESA_SHADER_CACHE_DISABLE=true; else unset MESA_SHADER_CACHE_DISABLE; fi
  # Warm-up: fills the shader cache for the warm runs and the file cache for both.
  for _ in 1 2 3; do
    "$game" "${game_args[@]}" --data-dir "$data" >/dev/null 2>&1 || { echo "the game did not start" >&2; exit 1; }
    "$floor" >/dev/null 2>&1 || { echo "the floor did not start" >&2; exit 1; }
  done
  for ((i = 0; i < pairs; i++)); do
    if ((i % 2 == 0)); then
      run floor "$cache" "$floor"
      run game "$cache" "$game" "${game_args[@]}" --data-dir "$data"
    else
      run game "$cache" "$game" "${game_args[@]}" --data-dir "$data"
      run floor "$cache" "$floor"
    fi
  done
done

python3 - "$results" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
for cache in ("warm", "cold"):
    floor = [int(r[2]) / 1000 for r in rows if r[0] == "floor" and r[1] == cache]
    game = [int(r[2]) / 1000 for r in rows if r[0] == "game" and r[1] == cache]
    floor_mem = [int(r[3]) / 1024 for r in rows if r[0] == "floor" and r[1] == cache]
    game_mem = [int(r[3]) / 1024 for r in rows if r[0] == "game" and r[1] == cache]
    pairs = [g / f for g, f in zip(game, floor)]
    mem_pairs = [g / f for g, f in zip(game_mem, floor_mem)]
    print(f"{cache} shader cache, {len(game)} pairs:")
    print(f"  floor median {statistics.median(floor):7.1f} ms   peak memory median "
          f"{statistics.median(floor_mem):6.1f} MiB (max {max(floor_mem):6.1f})")
    print(f"  game  median {statistics.median(game):7.1f} ms   peak memory median "
          f"{statistics.median(game_mem):6.1f} MiB (max {max(game_mem):6.1f})")
    print(f"  median of pair ratios {statistics.median(pairs):.3f}x "
          f"(pairs from {min(pairs):.2f}x to {max(pairs):.2f}x), ratio of medians "
          f"{statistics.median(game) / statistics.median(floor):.3f}x; "
          f"peak memory {statistics.median(mem_pairs):.3f}x")
    shown = [float(r[4]) for r in rows if r[0] == "game" and r[1] == cache]
    print(f"  game's own trace (from its window code on): start screen presented at "
          f"{statistics.median(shown):.1f} ms")
PY
