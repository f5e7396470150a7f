#!/bin/sh
# The Google benchmarks of this tree beside those of another revision, in one run, so
# that the shared machine's noise falls on both alike:
#   bench/compare.sh [REV]   (default HEAD~1)
# Both are built in Release into build/bench-compare/; each benchmark program then runs
# three times, the two revisions alternating, and the median CPU time of every benchmark
# is printed for both with the ratio this/before.
set -e
cd "$(dirname "$0")/.."
rev=${1:-HEAD~1}
work=build/bench-compare
. tools/build/setup/jobs.sh
jobs=$(skarnfeld_jobs 4)

build() {  # source folder, build folder
  if [ ! -f "$2/CMakeCache.txt" ]; then
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DSKARNFELD_TESTS=OFF >/dev/null
  fi
  cmake --build "$2" --target skarnfeld_bench skarnfeld_sdl_bench -j "$jobs" >/dev/null
}

mkdir -p "$work"
build . "$work/this"
if [ "$(cat "$work/before.revision" 2>/dev/null)" != "$(git rev-parse "$rev")" ]; then
  rm -rf "$work/before-src" "$work/before"
  mkdir -p "$work/before-src"
  git archive "$rev" | tar -x -C "$work/before-src"
  git rev-parse "$rev" >"$work/before.revision"
fi
build "$work/before-src" "$work/before"

rm -f "$work"/*.json
for round in 1 2 3; do
  for side in before this; do
    for program in skarnfeld_bench skarnfeld_sdl_bench; do
      "$work/$side/$program" \
        --benchmark_format=json --benchmark_out_format=json \
        --benchmark_out="$work/$side-$program-$round.json" >/dev/null
    done
  done
done
python3 - "$work" <<'PY'
import glob, json, statistics, sys
work = sys.argv[1]
times = {}
for side in ("before", "this"):
    for path in glob.glob(f"{work}/{side}-*.json"):
        for b in json.load(open(path))["benchmarks"]:
            times.setdefault(b["name"], {}).setdefault(side, []).append(b["cpu_time"])
            unit = b["time_unit"]
print(f"{'benchmark (median CPU time of 3)':44} {'before':>12} {'this':>12} {'this/before':>12}")
for name, sides in times.items():
    before, this = statistics.median(sides["before"]), statistics.median(sides["this"])
    print(f"{name:44} {before:12.1f} {this:12.1f} {this / before:12.2f}")
PY
