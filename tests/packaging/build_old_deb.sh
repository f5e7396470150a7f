#!/bin/sh
# Builds the 1.0.0 package, made with CPack from the tree of commit fed2f0e, into OUT, so
# that the upgrade from it can be tried.   tests/packaging/build_old_deb.sh OUT
set -e
source_root=$(cd "$(dirname "$0")/../.." && pwd)
. "$source_root/tools/build/setup/jobs.sh"
out=$(realpath -m "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$source_root" && git archive fed2f0e) | tar -x -C "$work"
cmake -S "$work" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DSKARNFELD_TESTS=OFF \
  -DSKARNFELD_BENCH=OFF > "$work/configure.log"
cmake --build "$work/build" --target skarnfeld -j "$(skarnfeld_jobs)" > "$work/build.log"
(cd "$work/build" && cpack > cpack.log 2>&1) || { cat "$work/build/cpack.log"; exit 1; }
mkdir -p "$out"
mv "$work/build/skarnfeld_1.0.0_amd64.deb" "$out"/
