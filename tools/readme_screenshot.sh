#!/usr/bin/env bash
# Redraws docs/screenshot.png: frame 330 of the fixture level with a scripted drag, headless,
# through the same renderer as the window. Run after a build: tools/play.sh (release) or the
# debug preset; LIPCHAIN_BIN picks another binary.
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
# "seconds:x,y" screen positions in the 360x640 frame: hold in the middle, swerve right, back to
# the middle, swerve left, and back.
drag="0.2:180,267;7.5:180,267;8.2:240,267;9.2:240,267;9.8:180,267;14.1:180,267"
drag+=";14.5:127,267;15.0:127,267;15.3:180,267;30:180,267"
SDL_AUDIODRIVER=dummy "$bin" --screenshot docs/screenshot.png --width 360 --height 640 \
  --frames 330 --level 1 --seed 1 --ads off --data-dir "$data" --drag "$drag"
