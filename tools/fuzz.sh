#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset) and runs each for a while on a corpus seeded
# from the shipped assets. Fails when any target crashes; the crashing input is kept under
# build/fuzz/crashes/.
#   bash tools/fuzz.sh                 # every target, 30 s each
#   bash tools/fuzz.sh 600 fuzz_scene  # one target for ten minutes
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(fuzz_scene fuzz_track fuzz_save_record fuzz_shop fuzz_font fuzz_collector_batch)

cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j"${FUZZ_BUILD_JOBS:-8}" --target "${targets[@]}"

seed() {
  case "$1" in
    fuzz_scene) ls assets/scenes/*.json assets/*.json assets/food/*.json assets/lip/*.json \
                   assets/materials/*.json ;;
    fuzz_track) ls assets/level/*.json ;;
    fuzz_save_record) ls assets/game_data.json ;;
    fuzz_shop) ls assets/shop/skins.json ;;
    fuzz_font) ls assets/fonts/*.ttf ;;
    fuzz_collector_batch) ;;
  esac
}

status=0
for target in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$target
  crashes=build/fuzz/crashes
  mkdir -p "$corpus" "$crashes"
  seed "$target" | while read -r file; do cp "$file" "$corpus/seed_$(basename "$file")"; done
  if [ "$target" = fuzz_save_record ]; then
    printf '{"keys":["Money"],"values":[250]}' >"$corpus/seed_record"
    printf '{"keys":["Money","Gem"],"values":[2147483647,-3]}' >"$corpus/seed_record2"
  fi
  if [ "$target" = fuzz_collector_batch ]; then
    printf '%s' '{"player_id":"0123456789abcdef0123456789abcdef","events":[{"event_id":"00000000000000000000000000000001","session":"00112233aabbccdd","time_ms":1798192700000,"level":3,"kind":"ad","action":"show","adType":"interstitial","adNetwork":"3","placement":"Interstitial"},{"event_id":"00000000000000000000000000000002","session":"00112233aabbccdd","time_ms":1798192700001,"level":0,"kind":"init","build":["0.1.0(1)",""]},{"event_id":"00000000000000000000000000000003","session":"00112233aabbccdd","time_ms":1798192700002,"level":3,"kind":"level","result":"won"}]}' >"$corpus/seed_batch"
  fi
  echo "== $target for ${seconds}s"
  if ! "build/fuzz/fuzz/$target" "$corpus" -max_total_time="$seconds" -timeout=20 \
      -rss_limit_mb=2048 -max_len=1048576 -print_final_stats=1 \
      -artifact_prefix="$crashes/$target-" 2>&1 | tee "build/fuzz/$target.log" | grep -E \
      "^#[0-9]+ *(DONE|INITED)|ERROR|SUMMARY|stat::number_of_executed_units|Test unit written"; then
    :
  fi
  if grep -qE "ERROR: (libFuzzer|AddressSanitizer|UndefinedBehaviorSanitizer)|runtime error|Test unit written" \
      "build/fuzz/$target.log"; then
    echo "$target: crashed (see build/fuzz/$target.log)" >&2
    status=1
  fi
done
exit $status
