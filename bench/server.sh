#!/bin/sh
# skarnfeld-server under a load of bot players (bench/bots): ROOMS rooms on each server
# instance, each room a pair of bots that plays two wars as players do. First one instance
# with its embedded SQLite store, then 1, 2 and 4 instances (or the --instances list)
# sharing their rooms through one redis-server, every room with its two players on
# different instances where there are several. Prints a table: each server's peak resident
# memory (VmHWM) and the memory a room takes, Redis's, the time from a round's second plan
# to both reveals at the bots (p50, p99, max), errors and lost messages, against the
# targets: at most 300 MB a server, p99 at most 50 ms, memory a room flat as instances are
# added (within a fifth of the fewest instances' figure), no error, no lost message.
#   bench/server.sh [--rooms N] [--instances 1,2,4] [--think MIN:MAX] [--answer MIN:MAX]
#                   [--rate ROOMS_PER_SECOND] [--build DIR] [--sample] [--watchers N]
# --watchers N: N more connections watch each room from its seating on (on the host's and
# the guest's instances in turn), each checked to see the seats' reveals and decisions; the
# single instance is then measured without and with them, and the difference is given as
# the server's memory and processor time a watcher.
# --rate is rooms a second opened on each instance. --sample: 100 rooms an instance with
# quick players, which must see no error and lose no message; the targets of memory and
# time are for the whole load. --build DIR takes the programs from a build that has them
# (build/test has). Everything runs on 127.0.0.1 on free ports and is stopped by its
# process id.
set -e
cd "$(dirname "$0")/.."
rooms=9980
instances=1,2,4
think=5:30
answer=1:5
rate=500
build=""
targets=1
watchers=0
usage="usage: bench/server.sh [--rooms N] [--instances LIST] [--think MIN:MAX]"
usage="$usage [--answer MIN:MAX] [--rate ROOMS_PER_SECOND] [--build DIR] [--sample] [--watchers N]"
while [ $# -gt 0 ]; do
  case "$1" in
    --rooms) rooms="$2"; shift 2 ;;
    --instances) instances="$2"; shift 2 ;;
    --think) think="$2"; shift 2 ;;
    --answer) answer="$2"; shift 2 ;;
    --rate) rate="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --sample) rooms=100; think=1:3; answer=0.2:1; targets=0; shift ;;
    --watchers) watchers="$2"; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
instances=$(echo "$instances" | tr ',' ' ')
case "$watchers" in
  '' | *[!0-9]*) echo "bench/server.sh: --watchers wants a count" >&2; exit 2 ;;
esac
for count in $instances; do
  case "$count" in
    '' | *[!0-9]* | 0) echo "bench/server.sh: --instances wants a list of counts, as 1,2,4" >&2
      exit 2 ;;
  esac
done
. tools/build/setup/packages.sh
. tools/build/setup/jobs.sh
skarnfeld_install $skarnfeld_packages $skarnfeld_network_packages $skarnfeld_test_packages \
  $skarnfeld_shared_engine_packages $skarnfeld_shared_engine_test_packages
if [ -z "$build" ]; then
  build=build/bench/server
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSKARNFELD_TESTS=OFF >/dev/null
  fi
  jobs=$(skarnfeld_jobs 2)
  mkdir -p "$build"
  cmake --build "$build" --target skarnfeld-server skarnfeld_bots -j "$jobs" >"$build/bench-build.log" 2>&1 ||
    { cat "$build/bench-build.log" >&2; exit 1; }
fi
server="$build/skarnfeld-server"
bots="$build/skarnfeld_bots"

# Every connection is a descriptor, at the server and at the bots: as many as this
# machine allows. A server holds two connections (and the watchers) for each of its rooms'
# share and a few files: its rooms' players are spread so that each instance holds
# 2 x ROOMS of them.
ulimit -Hn 65536 2>/dev/null || true
ulimit -n "$(ulimit -Hn)"
limit=$(ulimit -n)
room_connections=$((2 + watchers))
fits=$(((limit - 40) / room_connections))
if [ "$rooms" -gt "$fits" ]; then
  echo "The open-file limit here is $limit (hard), which holds $fits rooms on one server;" \
    "measuring $fits rooms an instance."
  rooms=$fits
fi
# Each process of bots holds at most half its limit in connections.
per_process=$(((limit - 40) / 2))

work=$(mktemp -d)
pids=""
stop_all() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  for pid in $pids; do wait "$pid" 2>/dev/null || true; done
  pids=""
}
trap 'stop_all; rm -rf "$work"' EXIT INT TERM

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# start_server NAME OPTION...: starts it on a free port; sets $port and $pid. The bots come
# from a few loopback addresses, thousands of connections each, and open rooms faster than
# players would: no limit of connections an address or of rooms created a minute.
start_server() {
  name=$1
  shift
  "$server" --listen 127.0.0.1:0 --data data --per-address 0 --max-rooms 1000000 \
    --creations-per-minute 0 --watches-per-address 0 "$@" \
    >"$work/$name.out" 2>"$work/$name.err" &
  pid=$!
  pids="$pids $pid"
  tries=0
  until grep -q "listening on" "$work/$name.out" 2>/dev/null; do
    tries=$((tries + 1))
    if [ $tries -gt 600 ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "bench/server.sh: $name did not start:" >&2
      cat "$work/$name.err" >&2
      exit 1
    fi
    sleep 0.1
  done
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/$name.out")
}

peak_kb() {  # PID: the peak resident memory in KB
  awk '/^VmHWM/ { print $2 }' "/proc/$1/status"
}

cpu_seconds() {  # PID: user and system time so far
  awk -v tick="$(getconf CLK_TCK)" '{ printf "%.1f", ($14 + $15) / tick }' "/proc/$1/stat"
}

cpu_ticks() {  # PID: user and system time so far, in clock ticks
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# run_bots ROOMS NAME [WATCHERS]: the bots against $servers (ports), spread over processes
# that each connect from an address of their own, 127.0.0.2 on, with WATCHERS a room
# (--watchers unless given); their report in $work/NAME.
run_bots() {
  bot_rooms=$1
  name=$2
  bot_watchers=${3:-$watchers}
  processes=$((((2 + bot_watchers) * bot_rooms + per_process - 1) / per_process))
  [ "$processes" -ge 2 ] || processes=2
  set --
  for port in $servers; do set -- "$@" --server "127.0.0.1:$port"; done
  k=1
  while [ $k -le "$processes" ]; do
    set -- "$@" --source "127.0.0.$((k + 1))"
    k=$((k + 1))
  done
  echo "  bots: $processes processes from 127.0.0.2 to 127.0.0.$((processes + 1))"
  "$bots" "$@" --rooms "$bot_rooms" --processes "$processes" --rate "$((rate * $(echo $servers | wc -w)))" \
    --think "$think" --answer "$answer" --watchers "$bot_watchers" --data data \
    >"$work/$name" 2>"$work/$name.err" || true
}

verdict=0
table="$work/table"
base_per_room=""
# measure LABEL COUNT NAME: reads the run's report and the servers' memory ($server_pids,
# $redis_pid when there is one), prints them, adds a row to the table and judges it.
measure() {
  label=$1
  count=$2
  name=$3
  total=$((count * rooms))
  p50=$(sed -n 's/.*p50 \([0-9.]*\).*/\1/p' "$work/$name")
  p99=$(sed -n 's/.*p99 \([0-9.]*\).*/\1/p' "$work/$name")
  max=$(sed -n 's/.*max \([0-9.]*\).*/\1/p' "$work/$name")
  errors=$(sed -n 's/^errors \([0-9]*\)/\1/p' "$work/$name")
  lost=$(sed -n 's/^lost messages \([0-9]*\)/\1/p' "$work/$name")
  sed 's/^/  /' "$work/$name"
  memories="" sum=0 cpu="" ticks=0
  for pid in $server_pids; do
    kb=$(peak_kb "$pid")
    sum=$((sum + kb))
    ticks=$((ticks + $(cpu_ticks "$pid")))
    memories="$memories${memories:+ + }$((kb / 1024))"
    cpu="$cpu${cpu:+, }$(cpu_seconds "$pid") s"
    if [ $targets -eq 1 ] && [ $((kb / 1024)) -gt 300 ]; then
      echo "  MISSED: memory $((kb / 1024)) MB > 300 MB"; verdict=1
    fi
  done
  per_room=$(awk -v kb="$sum" -v n="$total" 'BEGIN { printf "%.1f", kb / n }')
  redis="-"
  if [ -n "$redis_pid" ]; then
    used=$(redis-cli -p "$redis_port" info memory | tr -d '\r' |
      sed -n 's/^used_memory_peak:\([0-9]*\)/\1/p')
    redis="$(($(peak_kb "$redis_pid") / 1024)) MB ($((used / 1048576)) MB of data)"
  fi
  echo "  servers: peak resident memory $memories MB ($per_room KB a room), processor $cpu;" \
    "redis-server $redis"
  [ "${errors:-1}" -eq 0 ] && [ "${lost:-1}" -eq 0 ] ||
    { echo "  MISSED: errors $errors, lost $lost"; verdict=1; }
  mark=""
  if [ $targets -eq 1 ]; then
    awk -v p="$p99" 'BEGIN { exit !(p <= 50) }' ||
      { echo "  MISSED: p99 $p99 ms > 50 ms"; verdict=1; mark=" (missed)"; }
    if [ -n "$redis_pid" ]; then
      if [ -z "$base_per_room" ]; then
        base_per_room=$per_room
      elif ! awk -v a="$per_room" -v b="$base_per_room" 'BEGIN { exit !(a <= 1.2 * b) }'; then
        echo "  MISSED: $per_room KB a room, more than a fifth above $base_per_room KB"
        verdict=1
      fi
    fi
  fi
  printf '| %s | %s | %s | %s | %s | %s | %s / %s / %s ms%s | %s, %s |\n' "$label" "$count" \
    "$total" "$memories MB" "$per_room KB" "$redis" "$p50" "$p99" "$max" "$mark" \
    "${errors:-?}" "${lost:-?}" >>"$table"
}

echo "Load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
redis_pid=""
for count in $instances; do
  if [ "$count" -eq 1 ]; then
    echo "One instance, embedded SQLite store: $rooms rooms ($((2 * rooms)) connections)"
    start_server single --store "$work/rooms.db"
    server_pids=$pid
    servers=$port
    run_bots "$rooms" single.report 0
    measure "SQLite" 1 single.report
    stop_all
    if [ "$watchers" -gt 0 ]; then
      alone_kb=$sum alone_ticks=$ticks
      echo "One instance, embedded SQLite store: $rooms rooms, $watchers watchers each" \
        "($((room_connections * rooms)) connections)"
      start_server watched --store "$work/watched.db"
      server_pids=$pid
      servers=$port
      run_bots "$rooms" watched.report
      measure "SQLite, $watchers watchers a room" 1 watched.report
      stop_all
      watcher_line=$(awk -v kb=$((sum - alone_kb)) -v ticks=$((ticks - alone_ticks)) \
        -v tick="$(getconf CLK_TCK)" -v n=$((rooms * watchers)) \
        'BEGIN { printf "A watcher costs the server %.1f KB of peak memory and %.2f ms of processor" \
          " time over the whole run (%d watchers).", kb / n, 1000 * ticks / tick / n, n }')
      echo "  $watcher_line"
    fi
  fi
  echo "$count instances sharing their rooms through Redis: $((count * rooms)) rooms" \
    "($((2 * count * rooms)) connections, $((2 * rooms)) an instance)"
  redis_port=$(free_port)
  redis-server --bind 127.0.0.1 --port "$redis_port" --save "" --appendonly no --dir "$work" \
    --maxclients 1000 >"$work/redis.out" 2>&1 &
  redis_pid=$!
  pids="$pids $redis_pid"
  until redis-cli -p "$redis_port" ping >/dev/null 2>&1; do sleep 0.1; done
  server_pids="" servers=""
  k=1
  while [ $k -le "$count" ]; do
    start_server "instance$k" --redis "127.0.0.1:$redis_port" --instance "instance$k"
    server_pids="$server_pids $pid"
    servers="$servers $port"
    k=$((k + 1))
  done
  run_bots "$((count * rooms))" "redis$count.report"
  measure "Redis" "$count" "redis$count.report"
  stop_all
  redis_pid=""
done
echo "Load after: $(cut -d' ' -f1-3 /proc/loadavg)"
[ -z "${watcher_line:-}" ] || echo "$watcher_line"
echo
echo "| Store | Instances | Rooms | Peak memory (each server) | Memory a room | Redis | Reveal p50 / p99 / max | Errors, lost |"
echo "|---|---|---|---|---|---|---|---|"
cat "$table"
if [ $targets -eq 1 ]; then
  [ $verdict -eq 0 ] && outcome="all met" || outcome="MISSED, as said above"
  echo "Targets: at most 300 MB a server, reveal p99 at most 50 ms, the memory a room within" \
    "a fifth of the first Redis row's, no error, no lost message: $outcome."
fi
exit $verdict
