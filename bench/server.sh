#!/bin/sh
# skarnfeld-server under a load of bot players (bench/bots): ROOMS rooms at once, each a
# pair of bots that plays two wars as players do, first on one server instance, then
# split over two instances sharing their rooms through one redis-server, every room with
# one player on each. Prints the servers' peak resident memory (VmHWM), the time from a
# round's second plan to both reveals at the bots (99th percentile), errors and lost
# messages, against the targets: 300 MB, 50 ms, none.
#   bench/server.sh [--rooms N] [--think MIN:MAX] [--answer MIN:MAX] [--rate ROOMS_PER_SECOND]
#                   [--build DIR] [--sample]
# --sample: 200 rooms with quick players (about 25 s), which must see no error and lose no
# message; the targets of memory and time are for the whole load. --build DIR takes the
# programs from a build that has them (build/test has). Everything runs on 127.0.0.1 on
# free ports and is stopped by its process id.
set -e
cd "$(dirname "$0")/.."
rooms=10000
think=5:30
answer=1:5
rate=500
build=""
targets=1
while [ $# -gt 0 ]; do
  case "$1" in
    --rooms) rooms="$2"; shift 2 ;;
    --think) think="$2"; shift 2 ;;
    --answer) answer="$2"; shift 2 ;;
    --rate) rate="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --sample) rooms=200; think=1:3; answer=0.2:1; targets=0; shift ;;
    *) echo "usage: bench/server.sh [--rooms N] [--think MIN:MAX] [--answer MIN:MAX]" \
         "[--rate ROOMS_PER_SECOND] [--build DIR] [--sample]" >&2; exit 2 ;;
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
# machine allows. A server holds its rooms' two connections each and a few files.
ulimit -Hn 65536 2>/dev/null || true
ulimit -n "$(ulimit -Hn)"
limit=$(ulimit -n)
fits=$(((limit - 40) / 2))
if [ "$rooms" -gt "$fits" ]; then
  echo "The open-file limit here is $limit (hard), which holds $fits rooms on one server;" \
    "measuring one instance with $fits rooms."
  single=$fits
else
  single=$rooms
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

# start_server NAME OPTION...: starts it on a free port; sets $port and $pid.
start_server() {
  name=$1
  shift
  "$server" --listen 127.0.0.1:0 --data data --per-address 0 --max-rooms 1000000 \
    --creations-per-minute 0 "$@" \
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

peak_mb() {  # PID: the peak resident memory in MB
  awk '/^VmHWM/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"
}

cpu_seconds() {  # PID: user and system time so far
  awk -v tick="$(getconf CLK_TCK)" '{ printf "%.1f", ($14 + $15) / tick }' "/proc/$1/stat"
}

# run_bots ROOMS NAME SERVER...: the bots against the servers; their report in $work/NAME.
run_bots() {
  count=$1
  name=$2
  shift 2
  processes=$(((2 * count + per_process - 1) / per_process))
  set --
  for port in $servers; do set -- "$@" --server "127.0.0.1:$port"; done
  "$bots" "$@" --rooms "$count" --processes "$processes" --rate "$rate" --think "$think" \
    --answer "$answer" --data data >"$work/$name" 2>"$work/$name.err" || true
}

verdict=0
# judge NAME MEMORY_MB...: the report's figures against the targets.
judge() {
  name=$1
  shift
  p99=$(sed -n 's/.*p99 \([0-9.]*\).*/\1/p' "$work/$name")
  errors=$(sed -n 's/^errors \([0-9]*\)/\1/p' "$work/$name")
  lost=$(sed -n 's/^lost messages \([0-9]*\)/\1/p' "$work/$name")
  sed 's/^/  /' "$work/$name"
  [ "${errors:-1}" -eq 0 ] && [ "${lost:-1}" -eq 0 ] ||
    { echo "  MISSED: errors $errors, lost $lost"; verdict=1; }
  [ $targets -eq 1 ] || return 0
  for memory in "$@"; do
    [ "$memory" -le 300 ] || { echo "  MISSED: memory $memory MB > 300 MB"; verdict=1; }
  done
  awk -v p="$p99" 'BEGIN { exit !(p <= 50) }' || { echo "  MISSED: p99 $p99 ms > 50 ms"; verdict=1; }
}

echo "Load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"

echo "One instance, embedded SQLite store: $single rooms ($((2 * single)) connections)"
start_server single --store "$work/rooms.db"
single_pid=$pid
servers=$port
run_bots "$single" single.report
memory=$(peak_mb "$single_pid")
echo "  server: peak resident memory $memory MB, $(cpu_seconds "$single_pid") s of processor"
judge single.report "$memory"
stop_all

echo "Two instances sharing their rooms through Redis: $rooms rooms ($((2 * rooms)) connections," \
  "each room's players on different instances)"
redis_port=$(free_port)
redis-server --bind 127.0.0.1 --port "$redis_port" --save "" --appendonly no --dir "$work" \
  --maxclients 1000 >"$work/redis.out" 2>&1 &
redis_pid=$!
pids="$pids $redis_pid"
until redis-cli -p "$redis_port" ping >/dev/null 2>&1; do sleep 0.1; done
start_server east --redis "127.0.0.1:$redis_port" --instance east
east_pid=$pid
servers=$port
start_server west --redis "127.0.0.1:$redis_port" --instance west
west_pid=$pid
servers="$servers $port"
run_bots "$rooms" split.report
east=$(peak_mb "$east_pid")
west=$(peak_mb "$west_pid")
echo "  servers: peak resident memory $east MB and $west MB," \
  "$(cpu_seconds "$east_pid") s and $(cpu_seconds "$west_pid") s of processor;" \
  "redis-server $(peak_mb "$redis_pid") MB, $(cpu_seconds "$redis_pid") s"
judge split.report "$east" "$west"
stop_all

echo "Load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $verdict
