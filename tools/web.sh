#!/usr/bin/env bash
# Builds the web version (the `web` preset, through emcmake) and serves it on
# http://127.0.0.1:8080/ until interrupted. `--build-only` stops after the build;
# `--port N` serves elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."
serve=1
port=8080
while (($#)); do
  case "$1" in
    --build-only) serve=0 ;;
    --port) port="$2"; shift ;;
    *) echo "usage: tools/web.sh [--build-only] [--port N]" >&2; exit 2 ;;
  esac
  shift
done
if [ "$(id -u)" -eq 0 ]; then bash tools/setup.sh web; fi
# em++ links through node, which finds its modules only here on Debian.
export NODE_PATH=/usr/share/nodejs
emcmake cmake --preset web >/dev/null
cmake --build build/web -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))"
site=build/web/site
for f in lipchain.html lipchain.js lipchain.wasm lipchain.data; do
  printf '  %-14s %8d bytes, %7d gzipped\n' "$f" "$(stat -c %s "$site/$f")" "$(gzip -9c "$site/$f" | wc -c)"
done
((serve)) || exit 0
exec python3 tools/web_serve.py "$site" "$port"
