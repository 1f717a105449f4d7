#!/usr/bin/env bash
# Installs what lipchain needs on Debian 12 (run as root). `setup.sh play` installs only what
# building and playing the game needs; `setup.sh web` what building the web version needs;
# plain `setup.sh` adds what the tests, the benchmarks, the web build and its browser test need.
# Packages already present are skipped, so this is quick on a prepared machine.
set -euo pipefail

play=(
  cmake ninja-build g++ pkg-config
  nlohmann-json3-dev libglm-dev libsqlite3-dev libstb-dev libcpp-httplib-dev
  libsdl2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  fonts-dejavu-core
  clang libclang-rt-14-dev
)
# The release preset builds the benchmarks and the debug preset the tests, so both need these.
build=(libgtest-dev libgmock-dev libbenchmark-dev)
# The web build: emscripten, fonttools to cut the fonts down, flac for the sounds, brotli for the
# site's precompressed copies, terser to minify the loader script.
web=(emscripten python3-fonttools flac brotli terser)
# The checks: the format of every source file and clang-tidy's findings. The analytics path's
# end-to-end test runs a real ClickHouse; tools/bench_startup.sh opens real windows and, on a
# machine without a display, starts Xvfb.
tests=("${web[@]}" chromium clang-format clang-tidy clickhouse-server clickhouse-client curl procps
  python3 xvfb)

case "${1:-all}" in
  play) packages=("${play[@]}" "${build[@]}") ;;
  web) packages=("${play[@]}" "${web[@]}") ;;
  all) packages=("${play[@]}" "${build[@]}" "${tests[@]}") ;;
  *)
    echo "usage: setup.sh [play|web|all]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run this script as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
