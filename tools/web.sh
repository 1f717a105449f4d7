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
# What a first visit brings, as the server sends it (the brotli copy where there is one).
total=0
for f in "$site"/index.html "$site"/lipchain.*.js "$site"/lipchain.*.wasm "$site"/lipchain.*.data; do
  sent=$f
  [ -f "$f.br" ] && sent=$f.br
  printf '  %-30s %8d bytes, %7d sent\n' "$(basename "$f")" "$(stat -c %s "$f")" "$(stat -c %s "$sent")"
  total=$((total + $(stat -c %s "$sent")))
done
echo "  before the first frame: $total bytes sent; the sounds and the end-of-level pictures follow it"
((serve)) || exit 0
exec python3 tools/web_serve.py "$site" "$port"
