#!/bin/sh
# The window edition's figures under Xvfb (memory, start-up, load at the menu, in a
# strike's flight and in the ignition at 3840 x 2160), for this tree's build and, side
# by side in the same run, for the window as it was before it presented through its own
# surface (BASELINE, a git revision; built once into build/bench-base).
#   bench/window.sh [--game PATH] [--baseline REV | --no-baseline]
set -e
cd "$(dirname "$0")/.."
. tools/build/setup/jobs.sh
game=""
baseline=fed2f0e
while [ $# -gt 0 ]; do
  case "$1" in
    --game) game="$2"; shift 2 ;;
    --baseline) baseline="$2"; shift 2 ;;
    --no-baseline) baseline=""; shift ;;
    *) echo "usage: bench/window.sh [--game PATH] [--baseline REV | --no-baseline]" >&2; exit 2 ;;
  esac
done
jobs=$(skarnfeld_jobs 4)

build() {  # source folder, build folder
  if [ ! -f "$2/CMakeCache.txt" ]; then
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DSKARNFELD_TESTS=OFF -DSKARNFELD_BENCH=OFF >/dev/null
  fi
  cmake --build "$2" --target skarnfeld -j "$jobs" >/dev/null
}

mkdir -p build/bench
cc -O2 -Wall -o build/bench/window_probe bench/window_probe.c -lX11
if [ -z "$game" ]; then
  build . build/bench/this
  game=build/bench/this/skarnfeld
fi
set -- "this=$game"
if [ -n "$baseline" ]; then
  if git rev-parse -q --verify "$baseline^{commit}" >/dev/null; then
    stamp=build/bench-base/revision
    if [ "$(cat "$stamp" 2>/dev/null)" != "$(git rev-parse "$baseline")" ]; then
      rm -rf build/bench-base
      mkdir -p build/bench-base/src
      git archive "$baseline" | tar -x -C build/bench-base/src
      git rev-parse "$baseline" >"$stamp"
    fi
    build build/bench-base/src build/bench-base/build
    set -- "before=build/bench-base/build/skarnfeld" "$@"
  else
    echo "bench/window.sh: the baseline $baseline is not in this clone; measuring this build alone" >&2
  fi
fi
python3 bench/window_bench.py --probe build/bench/window_probe --data data "$@"
