#!/usr/bin/env bash
# Redraws the README's pictures, headless through the same renderer as the window: the run frame
# docs/screenshot.png (the fixture-like scripted drag on level 1) and the strip in docs/strip/
# (the start screen, a run past a gate and a hazard, a loss, each finale, a failing finale, the
# win and fail panels and the coin flight), played by the bot. Run after a build: tools/play.sh
# (release) or the debug preset; LIPCHAIN_BIN picks another binary.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${LIPCHAIN_BIN:-}
if [ -z "$bin" ]; then
  for candidate in build/debug/src/app/lipchain build/release/src/app/lipchain; do
    if [ -x "$candidate" ]; then
      bin=$candidate
      break
    fi
  done
fi
if [ -z "$bin" ] || [ ! -x "$bin" ]; then
  echo "no lipchain binary: run tools/play.sh or build a preset first (or set LIPCHAIN_BIN)" >&2
  exit 1
fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

# shot FILE LEVEL FRAMES [options...]: one 390x844 frame (a 9:19.5 phone) of a fresh game
# (FRAMES 0: the start screen), with its own saved data so that every shot starts from the
# same state. The test ad service is on (its consent answered), so the panels offer their ads.
shot() {
  local file=$1 level=$2 frames=$3
  shift 3
  local dir="$data/$(basename "$file" .png)"
  local at=()
  [ "$frames" -gt 0 ] && at=(--frames "$frames")
  SDL_AUDIODRIVER=dummy "$bin" --screenshot "$file" --width 390 --height 844 --level "$level" \
    --seed 1 --ads fill --consent accept --data-dir "$dir" "${at[@]}" "$@" >/dev/null
  echo "$file"
}

# "seconds:x,y" screen positions in the 390x844 frame: hold in the middle, swerve right, back to
# the middle, swerve left, and back.
drag="0.2:195,352;7.5:195,352;8.2:260,352;9.2:260,352;9.8:195,352;14.1:195,352"
drag+=";14.5:138,352;15.0:138,352;15.3:195,352;30:195,352"
shot docs/screenshot.png 1 330 --drag "$drag"

mkdir -p docs/strip
rm -f docs/strip/*.png
shot docs/strip/1-start.png 1 0
shot docs/strip/2-run.png 4 460 --autoplay careless
shot docs/strip/3-loss.png 1 1500 --autoplay careless
shot docs/strip/4-end0-boxes.png 1 2010 --autoplay good
shot docs/strip/5-end0-climb.png 1 2600 --autoplay good
shot docs/strip/6-end1.png 2 2400 --autoplay good
shot docs/strip/7-end2.png 3 2700 --autoplay good
shot docs/strip/8-fail.png 6 4300 --autoplay careless
shot docs/strip/9-win-panel.png 2 0 --panel win
shot docs/strip/10-fail-panel.png 2 0 --panel fail
shot docs/strip/11-coin-flight.png 2 26 --panel flight  # coins landing, the money counting up
