#!/usr/bin/env bash
# Redraws docs/panels/*.png: the win, unlock, fail and settings panels and a coin flight in
# mid-air, headless, through the same renderer as the window, each on a fresh data folder.
# Run after a build (tools/play.sh or the debug preset).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${LIPCHAIN_BIN:-build/debug/src/app/lipchain}
mkdir -p docs/panels
shot() {  # name, panel, frames
  local data
  data=$(mktemp -d)
  SDL_AUDIODRIVER=dummy "$bin" --screenshot "docs/panels/$1.png" --width 360 --height 640 \
    --panel "$2" --frames "$3" --seed 1 --consent accept --data-dir "$data"
  rm -rf "$data"
}
shot win win 260          # 4 s on: the no-thanks choice has faded in
shot unlock unlock 40
shot fail fail 160        # the panel opens 2 s after the failure
shot settings settings 40
shot coin_flight flight 14  # the reward taken at once: coins half-way to the money
