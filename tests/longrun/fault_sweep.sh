#!/bin/sh
# The fault sweep through a whole war: the war of tests/wars/fault_sweep.script, played
# once fault-free and then once for every file operation and every printed line it
# performs, each failed once in turn and answered at the error box. Every run must end
# as the fault-free one does. ./test runs a small sample of the same test.
# Usage: tests/longrun/fault_sweep.sh [RUNS [JOBS]]
#   RUNS  "all" (the default) or how many runs of each kind, evenly spread
#   JOBS  processes side by side, default: $SKARNFELD_JOBS or the number of processors
# Builds the tests in build/test as ./test does, when they are not up to date.
set -e
cd "$(dirname "$0")/../.."
. tools/build/setup/packages.sh
. tools/build/setup/jobs.sh
runs=${1:-all}
jobs=${2:-$(skarnfeld_jobs)}
skarnfeld_install $skarnfeld_packages $skarnfeld_network_packages $skarnfeld_test_packages $skarnfeld_shared_engine_packages $skarnfeld_shared_engine_test_packages
dir=build/test
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$dir" -j "$(skarnfeld_jobs)" --target skarnfeld_tests
SKARNFELD_SWEEP=$runs SKARNFELD_SWEEP_JOBS=$jobs \
  "$dir/skarnfeld_tests" --gtest_filter='FaultSweep.*' --gtest_brief=1
