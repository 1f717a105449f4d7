#!/usr/bin/env bash
# Installs what playing needs (not the test tools), builds the release game and starts it
# (extra arguments go to the game).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh play
cmake --preset release >/dev/null
cmake --build build/release -j"$(nproc)" --target lipchain
exec ./build/release/src/app/lipchain "$@"
