#!/usr/bin/env bash
# The analytics path end to end on real parts: a ClickHouse server and a collector (through
# tools/analytics.sh), two dozen headless players posting to it, a quarter of them killed with -9
# mid-run and started again, the collector and then ClickHouse killed with -9 and started again
# in the middle of their uploads, three of them buying skins in the shop; then every event in
# every player's local log must be in ClickHouse exactly once, and the report over ClickHouse must
# list the sales the logs hold.
#   bash tests/analytics/end_to_end.sh [BUILD_DIR]   (default build/debug)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/debug}
game=$build/src/app/lipchain
export LIPCHAIN_COLLECTOR=$build/src/collector/lipchain-collector
work=$build/analytics-e2e
rm -rf "$work"
mkdir -p "$work"
export LIPCHAIN_ANALYTICS_DIR=$work/services LIPCHAIN_ANALYTICS_DB=e2e
# Ports of its own, so a developer's running ClickHouse or another checkout's test is not hit.
base=$((20000 + ($$ % 20000)))
export LIPCHAIN_CLICKHOUSE_PORT=$base LIPCHAIN_COLLECTOR_PORT=$((base + 2))
collector=http://127.0.0.1:$LIPCHAIN_COLLECTOR_PORT
clickhouse=http://127.0.0.1:$LIPCHAIN_CLICKHOUSE_PORT
trap 'bash tools/analytics.sh down >/dev/null 2>&1 || true' EXIT
bash tools/analytics.sh up

players=24
killed=6 # players 1..6 are killed with -9 mid-run
play() { # PLAYER FRAMES; run as `play ... &`: the background job is the game itself
  exec "$game" --headless --data-dir "$work/player$1" --consent accept --collector "$collector" \
    --autoplay good --take reward --seed "$1" --frames "$2" >>"$work/player$1.out" 2>&1
}

declare -A pids
for p in $(seq 1 $players); do
  if [ "$p" -le "$killed" ]; then frames=2000000; else frames=40000; fi
  play "$p" "$frames" &
  pids[$p]=$!
done
sleep 2
for p in $(seq 1 $killed); do kill -9 "${pids[$p]}" 2>/dev/null || true; done
# The collector dies in the middle of uploads and comes back.
kill -9 "$(cat "$LIPCHAIN_ANALYTICS_DIR/collector.pid")"
sleep 1
bash tools/analytics.sh up >/dev/null
for p in $(seq 1 $killed); do
  wait "${pids[$p]}" 2>/dev/null || true
  play "$p" 100000 &
  pids[$p]=$!
done
# And ClickHouse itself goes down under the restarted players' uploads and comes back.
sleep 1
kill -9 "$(cat "$LIPCHAIN_ANALYTICS_DIR/clickhouse.pid")"
sleep 1
bash tools/analytics.sh up >/dev/null
for p in $(seq 1 $players); do wait "${pids[$p]}"; done

# Three players spend what they won in the shop; the sales go up with the rest of their events.
for p in 7 8 9; do
  "$game" --shop buy:berry --shop buy:mint --headless --data-dir "$work/player$p" --consent accept \
    --collector "$collector" --frames 300 >>"$work/player$p.out" 2>&1 &
done
wait

# A player whose last upload did not get through sends the rest at its next start.
python3 - "$work" "$players" <<'PY'
import sqlite3, sys
work, players = sys.argv[1], int(sys.argv[2])
left = [p for p in range(1, players + 1)
        if sqlite3.connect(f"{work}/player{p}/analytics_queue.db").execute(
            "SELECT count(*) FROM queue").fetchone()[0]]
open(f"{work}/left", "w").write(" ".join(map(str, left)))
PY
for round in 1 2 3; do
  left=$(cat "$work/left")
  [ -z "$left" ] && break
  echo "queued events left on players $left; starting them again (round $round)"
  for p in $left; do play "$p" 30 & done
  wait
  python3 - "$work" "$left" <<'PY'
import sqlite3, sys
work = sys.argv[1]
left = [p for p in sys.argv[2].split()
        if sqlite3.connect(f"{work}/player{p}/analytics_queue.db").execute(
            "SELECT count(*) FROM queue").fetchone()[0]]
open(f"{work}/left", "w").write(" ".join(left))
PY
done

# A device whose acknowledgement was lost sends its batch again: post one of player 2's stored
# batches a second time, as its uploader would.
python3 - "$work" "$collector" <<'PY'
import datetime, json, sys, urllib.request
work, collector = sys.argv[1], sys.argv[2]
events = []
with open(f"{work}/player2/analytics.jsonl") as f:
    for line in list(f)[:20]:
        e = json.loads(line)
        when = datetime.datetime.strptime(e.pop("time"), "%Y-%m-%dT%H:%M:%S.%fZ")
        e["time_ms"] = int(when.replace(tzinfo=datetime.timezone.utc).timestamp() * 1000)
        player = e.pop("player")
        events.append(e)
body = json.dumps({"player_id": player, "events": events}).encode()
with urllib.request.urlopen(urllib.request.Request(collector + "/v1/events", data=body)) as r:
    assert r.status == 200, r.status
print(f"{len(events)} events of player 2 sent a second time")
PY

python3 - "$work" "$players" "$clickhouse" "$killed" <<'PY'
import json, sys, urllib.request
from collections import Counter
work, players, clickhouse, killed = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])

def query(sql):
    with urllib.request.urlopen(urllib.request.Request(clickhouse + "/", data=sql.encode())) as r:
        return r.read().decode()

local = Counter()
for p in range(1, players + 1):
    with open(f"{work}/player{p}/analytics.jsonl") as f:
        for line in f:
            local[json.loads(line)["event_id"]] += 1
assert all(n == 1 for n in local.values()), "an event id repeats in the local logs"
raw = int(query("SELECT count() FROM e2e.events").strip())
stored = Counter()
for line in query("SELECT event_id, count() FROM e2e.events FINAL GROUP BY event_id").split("\n"):
    if line:
        event_id, n = line.split("\t")
        stored[event_id] = int(n)
missing = [e for e in local if e not in stored]
twice = [e for e, n in stored.items() if n > 1]
extra = [e for e in stored if e not in local]
print(f"{len(local)} events in {players} local logs; {len(stored)} stored "
      f"({raw} rows before the merge folds re-sent batches)")
assert not missing, f"{len(missing)} events never stored, e.g. {missing[:3]}"
assert not twice, f"{len(twice)} events stored twice, e.g. {twice[:3]}"
# A player killed between queueing an event and writing its log line sends an event its log
# lacks: at most one per kill.
assert len(extra) <= killed, f"{len(extra)} stored events are in no local log"
print("every local event stored exactly once")
open(f"{work}/count", "w").write(str(len(stored)))
PY
# The report over every player counts each event once, duplicates on disk or not.
"$game" --report --clickhouse "$clickhouse" --database e2e >"$work/report.txt"
grep -q "^$(cat "$work/count") events in " "$work/report.txt" || {
  echo "the ClickHouse report counts other than $(cat "$work/count") events:" >&2
  cat "$work/report.txt" >&2
  exit 1
}
grep -E "^funnel|^ +level |^ +all " "$work/report.txt"  # the killed players' levels show as quit
# It lists the shop's sales by skin as the players' own logs have them.
python3 - "$work" "$players" <<'PY'
import json, sys
from collections import defaultdict
work, players = sys.argv[1], int(sys.argv[2])
local = defaultdict(lambda: [0, 0])
for p in range(1, players + 1):
    with open(f"{work}/player{p}/analytics.jsonl") as f:
        for line in f:
            e = json.loads(line)
            if e["kind"] == "purchase":
                local[e["item"]][0] += 1
                local[e["item"]][1] += e["price"]
assert local, "no player bought anything: the shop's part of the test did not run"
report = open(f"{work}/report.txt").read().split("\n")
head = "shop sales by skin (sold, coins spent)"
assert head in report, f"the report over ClickHouse lists no shop sales; the logs hold {dict(local)}"
start = report.index(head) + 1
listed = {}
for line in report[start:]:
    if not line.strip():
        break
    item, sold, coins = line.split()
    listed[item] = [int(sold), int(coins)]
assert listed == dict(local), f"the report lists sales {listed}, the logs hold {dict(local)}"
print("shop sales in the report: " + ", ".join(f"{i} {n[0]} for {n[1]}" for i, n in sorted(listed.items())))
PY
bash tools/analytics.sh down >/dev/null
tail -n 1 "$LIPCHAIN_ANALYTICS_DIR/collector.log"  # what the collector stored and turned away
echo "analytics end to end: ok"
