#!/bin/sh
# The steps whose tests meet real time (the browser suite, the page by ear with Orca, the
# window and speech tests under Xvfb, the package installed in a chroot) on a slow machine:
# each pinned to two processors while another process keeps two more busy, RUNS times over.
# Prints each step's result and time, and a summary; fails when any run of a step failed.
#   tests/longrun/slow_machine.sh [RUNS [STEP...]]
# RUNS defaults to 5; STEPs are among browser, orca, window and chroot (default: all).
# With four processors or more the load runs beside the steps' two, else on the same ones.
# The chroot step needs root (or sudo) and the Debian mirror; the packages are built once.
set -e
cd "$(dirname "$0")/../.."
. tools/build/setup/packages.sh
runs=${1:-5}
[ $# -gt 0 ] && shift
steps=${*:-browser orca window chroot}

cpus=$(/usr/bin/python3 -c 'import os; print(" ".join(map(str, sorted(os.sched_getaffinity(0)))))')
set -- $cpus
if [ $# -ge 4 ]; then
  pinned="$1,$2" loaded="$3 $4"
elif [ $# -ge 2 ]; then
  pinned="$1,$2" loaded="$1 $2"
else
  pinned="$1" loaded="$1"
fi
echo "Steps on processors $pinned, the load on $loaded; $runs runs of: $steps"

# Everything is built first, unpinned: the runs time the tests, not the builds.
. tools/build/setup/jobs.sh
skarnfeld_install $skarnfeld_packages $skarnfeld_network_packages $skarnfeld_net_client_packages \
  $skarnfeld_test_packages $skarnfeld_shared_engine_packages $skarnfeld_shared_engine_test_packages
[ -f build/test/CMakeCache.txt ] || cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/test -j "$(skarnfeld_jobs)"
export SKARNFELD_HEADLESS="$PWD/build/test/skarnfeld-headless"
export SKARNFELD_GAME="$PWD/build/test/skarnfeld"
case " $steps " in *" browser "* | *" orca "*)
  skarnfeld_install $skarnfeld_orca_packages
  tools/build/web/build > /dev/null ;;
esac
case " $steps " in *" chroot "*)
  skarnfeld_install $skarnfeld_deb_packages
  DEB_BUILD_OPTIONS=nocheck packaging/build_deb.sh build/deb -F > /dev/null
  tests/packaging/build_old_deb.sh build/deb-old ;;
esac
as_root=""
[ "$(id -u)" -eq 0 ] || as_root=sudo

load=""
stop_load() { [ -n "$load" ] && kill $load 2>/dev/null || true; }
trap stop_load EXIT
trap 'exit 1' INT TERM
for cpu in $loaded; do
  taskset -c "$cpu" sh -c 'while :; do :; done' &
  load="$load $!"
done

logs=build/slow-machine
rm -rf "$logs"
mkdir -p "$logs"
summary=""
failed=0
for run in $(seq "$runs"); do
  for step in $steps; do
    case $step in
      browser) command="tests/host/web/run" ;;
      orca) command="tests/host/web/orca/run" ;;
      window) command="ctest --test-dir build/test -R ^e2e_(window|speech|speech_heard)$ --output-on-failure" ;;
      chroot) command="$as_root tests/packaging/chroot_test.sh build/deb/skarnfeld_1.1.0_amd64.deb build/deb-old/skarnfeld_1.0.0_amd64.deb" ;;
      *) echo "unknown step $step" >&2; exit 2 ;;
    esac
    log="$logs/$step-$run.log"
    start=$(date +%s)
    if SKARNFELD_JOBS=2 taskset -c "$pinned" $command > "$log" 2>&1; then
      result=passed
    else
      result=FAILED
      failed=$((failed + 1))
    fi
    line="run $run, $step: $result in $(($(date +%s) - start)) s"
    [ "$result" = passed ] || line="$line (log: $log)"
    echo "$line"
    summary="$summary$line
"
  done
done
echo
printf '%s' "$summary" | awk '{ split($3, s, ":"); step = s[1]; n[step]++; if ($4 == "passed") ok[step]++; t[step] += $6 }
  END { for (step in n) printf "%s: %d of %d passed, %.0f s a run on average\n", step, ok[step], n[step], t[step] / n[step] }'
[ "$failed" -eq 0 ]
