# How many jobs builds and tests run side by side: $SKARNFELD_JOBS when it is set, else the
# processors this process may use (nproc follows taskset). skarnfeld_jobs MAX caps it.
# Sourced by ./run, ./test, .ci/run and the build and test scripts.
skarnfeld_jobs() {
  skarnfeld_n=${SKARNFELD_JOBS:-$(nproc)}
  case $skarnfeld_n in
    '' | *[!0-9]* | 0) echo "SKARNFELD_JOBS must be a whole number above 0" >&2; exit 2 ;;
  esac
  if [ -n "$1" ] && [ "$skarnfeld_n" -gt "$1" ]; then skarnfeld_n=$1; fi
  echo "$skarnfeld_n"
}
