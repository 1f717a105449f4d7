#!/usr/bin/env bash
# Starts or stops a local analytics path: a ClickHouse server with its own configuration and data
# folder, listening on loopback only, and a lipchain-collector storing into it.
#   bash tools/analytics.sh up     # prints the collector's and ClickHouse's addresses
#   bash tools/analytics.sh down
# Settings (environment): LIPCHAIN_ANALYTICS_DIR (default build/analytics), LIPCHAIN_CLICKHOUSE_PORT
# (HTTP, default 8123; the native port is the next one), LIPCHAIN_COLLECTOR_PORT (default 8088),
# LIPCHAIN_ANALYTICS_DB (default lipchain), LIPCHAIN_COLLECTOR (the collector binary; default
# the release build's, else the debug build's).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${LIPCHAIN_ANALYTICS_DIR:-build/analytics}
ch_port=${LIPCHAIN_CLICKHOUSE_PORT:-8123}
collector_port=${LIPCHAIN_COLLECTOR_PORT:-8088}
db=${LIPCHAIN_ANALYTICS_DB:-lipchain}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

find_collector() {
  for c in "${LIPCHAIN_COLLECTOR:-}" build/release/src/collector/lipchain-collector \
    build/debug/src/collector/lipchain-collector; do
    if [ -n "$c" ] && [ -x "$c" ]; then
      echo "$c"
      return
    fi
  done
  echo "no lipchain-collector built: cmake --preset release && cmake --build build/release" >&2
  exit 1
}

write_config() {
  mkdir -p "$dir/clickhouse/data" "$dir/clickhouse/tmp" "$dir/clickhouse/user_files" \
    "$dir/clickhouse/format_schemas"
  cat >"$dir/clickhouse/config.xml" <<XML
<?xml version="1.0"?>
<yandex>
  <logger><level>warning</level><log>$dir/clickhouse/server.log</log>
    <errorlog>$dir/clickhouse/server.err.log</errorlog><size>20M</size><count>2</count></logger>
  <http_port>$ch_port</http_port>
  <tcp_port>$((ch_port + 1))</tcp_port>
  <listen_host>127.0.0.1</listen_host>
  <max_connections>512</max_connections>
  <keep_alive_timeout>10</keep_alive_timeout>
  <max_concurrent_queries>100</max_concurrent_queries>
  <uncompressed_cache_size>134217728</uncompressed_cache_size>
  <mark_cache_size>134217728</mark_cache_size>
  <path>$dir/clickhouse/data/</path>
  <tmp_path>$dir/clickhouse/tmp/</tmp_path>
  <user_files_path>$dir/clickhouse/user_files/</user_files_path>
  <format_schema_path>$dir/clickhouse/format_schemas/</format_schema_path>
  <users_config>$dir/clickhouse/users.xml</users_config>
  <default_profile>default</default_profile>
  <default_database>default</default_database>
  <timezone>UTC</timezone>
  <mlock_executable>false</mlock_executable>
</yandex>
XML
  # Loopback only, no password: this server is for one machine's development and tests.
  cat >"$dir/clickhouse/users.xml" <<'XML'
<?xml version="1.0"?>
<yandex>
  <profiles><default><max_memory_usage>4000000000</max_memory_usage><max_threads>4</max_threads>
  </default></profiles>
  <users><default><password></password><networks><ip>127.0.0.1</ip><ip>::1</ip></networks>
    <profile>default</profile><quota>default</quota></default></users>
  <quotas><default><interval><duration>3600</duration><queries>0</queries><errors>0</errors>
    <result_rows>0</result_rows><read_rows>0</read_rows><execution_time>0</execution_time>
  </interval></default></quotas>
</yandex>
XML
}

wait_for() { # URL SECONDS
  for _ in $(seq $((${2} * 10))); do
    curl -sf --max-time 2 "$1" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# A killed server whose parent has gone may linger as a zombie until it is reaped: that is not
# running.
running() {
  [ -f "$1" ] || return 1
  local state
  state=$(ps -o stat= -p "$(cat "$1")" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "${state:0:1}" != Z ]
}

stop_pid() { # PIDFILE NAME
  if running "$1"; then
    local pid
    pid=$(cat "$1")
    kill "$pid"
    for _ in $(seq 100); do
      running "$1" || break
      sleep 0.1
    done
    running "$1" && kill -9 "$pid"
    echo "$2 stopped"
  fi
  rm -f "$1"
}

case "${1:-}" in
  up)
    command -v clickhouse-server >/dev/null || {
      echo "clickhouse-server missing: bash tools/setup.sh" >&2
      exit 1
    }
    collector=$(find_collector)
    if ! running "$dir/clickhouse.pid"; then
      write_config
      clickhouse-server --config-file="$dir/clickhouse/config.xml" \
        >"$dir/clickhouse/stdout.log" 2>&1 &
      echo $! >"$dir/clickhouse.pid"
    fi
    if ! wait_for "http://127.0.0.1:$ch_port/ping" 30; then
      echo "ClickHouse did not start; see $dir/clickhouse/" >&2
      tail -5 "$dir/clickhouse/server.err.log" >&2 || true
      exit 1
    fi
    if ! running "$dir/collector.pid"; then
      "$collector" --listen "127.0.0.1:$collector_port" \
        --clickhouse "http://127.0.0.1:$ch_port" --database "$db" >>"$dir/collector.log" 2>&1 &
      echo $! >"$dir/collector.pid"
    fi
    if ! wait_for "http://127.0.0.1:$collector_port/health" 30; then
      echo "the collector did not start; see $dir/collector.log" >&2
      exit 1
    fi
    echo "clickhouse http://127.0.0.1:$ch_port (database $db)"
    echo "collector  http://127.0.0.1:$collector_port"
    ;;
  down)
    stop_pid "$dir/collector.pid" collector
    stop_pid "$dir/clickhouse.pid" clickhouse
    ;;
  *)
    echo "usage: tools/analytics.sh up|down" >&2
    exit 2
    ;;
esac
