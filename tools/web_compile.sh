#!/usr/bin/env bash
# Compiles the engine layer and the game code with Debian's emscripten (clang 14, libc++ 13), so
# nothing creeps in that the web build would reject. (Its libc++ only has the experimental
# coroutine header, which clang 14 marks deprecated; platform/coro.h is the one place it is used.) Header-only libraries come in through a
# folder of links; all of /usr/include would shadow emscripten's own headers.
set -euo pipefail
cd "$(dirname "$0")/.."
sys=$(mktemp -d)
trap 'rm -rf "$sys"' EXIT
ln -s /usr/include/glm "$sys/glm"
ln -s /usr/include/nlohmann "$sys/nlohmann"
ln -s /usr/include/stb "$sys/stb"
export NODE_PATH=/usr/share/nodejs
mapfile -t sources < <(ls src/platform/internal/*.cpp src/{core,data,runner,chain,finale,ui,services,shop,game}/*.cpp 2>/dev/null)
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -I{} \
  em++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror -Wno-unused-command-line-argument \
  -Wno-deprecated-experimental-coroutine \
  -DGLM_FORCE_XYZW_ONLY -DGLM_ENABLE_EXPERIMENTAL -DLIPCHAIN_VERSION='"web"' -Isrc -isystem "$sys" {}
echo "web compile: ${#sources[@]} files ok"
