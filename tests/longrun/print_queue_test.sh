#!/bin/bash
# The city list printed through menu option 4 of the SDL host into a real print queue: a
# private CUPS server on a socket of its own with a PDF queue as the default. The queue is
# stopped for the first printout, so the next one shows the error box; once the queue is
# started again a key retries, and the PDF's pages are rendered and looked at.
# Usage: print_queue_test.sh DRIVER DATA_DIR. Exits 77 (skipped) where it cannot run.
set -u
PATH=$PATH:/usr/sbin:/sbin  # cupsd and lpadmin live there
driver=$1
data=$2
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

for tool in cupsd lpadmin lpstat lp cupsreject cupsaccept cupsdisable cupsenable pdfinfo \
  pdftoppm; do
  command -v "$tool" >/dev/null || skip "$tool missing (Debian cups, printer-driver-cups-pdf, poppler-utils)"
done
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
[ -x /usr/lib/cups/backend/cups-pdf ] && [ -f $ppd ] || skip "the cups-pdf backend is missing (Debian printer-driver-cups-pdf)"
# cupsd runs the cups-pdf backend as root only when it was started by root itself.
[ "$(id -u)" = 0 ] || skip "a private CUPS server with the cups-pdf backend needs root"
getent passwd lp >/dev/null || skip "no lp user for cupsd to run its filters as"
# cups-pdf writes into the PDF folder of the job's owner, under a name made of the title.
pdf="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF/stdin.pdf"
# That file is shared by every run of this test on the machine: one run at a time.
exec 9>/tmp/skarnfeld-print-queue.lock
flock 9

work=$(mktemp -d /tmp/skarnfeld-print-queue.XXXXXX)
chmod 755 "$work"
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  [ -e "$work"/kept.pdf ] && mv "$work"/kept.pdf "$pdf"
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work"/conf "$work"/spool "$work"/cache "$work"/state "$work"/log "$work"/game
chown lp "$work"/spool "$work"/cache "$work"/state
cat >"$work"/conf/cupsd.conf <<CONF
Listen $work/cups.sock
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$work"/conf/cups-files.conf <<CONF
ServerRoot $work/conf
RequestRoot $work/spool
CacheDir $work/cache
StateDir $work/state
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
User lp
Group lp
CONF
cupsd -f -c "$work"/conf/cupsd.conf -s "$work"/conf/cups-files.conf &
server_pid=$!
export CUPS_SERVER=$work/cups.sock
for _ in $(seq 600); do [ -S "$CUPS_SERVER" ] && break; sleep 0.1; done
lpstat -r >/dev/null 2>&1 || skip "the private CUPS server did not start: $(cat "$work"/log/error_log 2>/dev/null)"

queue=skarnfeld_pdf
lpadmin -p $queue -E -v cups-pdf:/ -P $ppd 2>/dev/null || fail "lpadmin could not add the PDF queue"
lpadmin -d $queue || fail "lpadmin could not make the queue the default"
[ "$(lpstat -d)" = "system default destination: $queue" ] || fail "lpstat -d: $(lpstat -d)"
# Stopped: jobs neither taken nor printed.
cupsdisable $queue && cupsreject $queue || fail "the queue could not be stopped"

# A PDF of that name from before is put back afterwards.
[ -e "$pdf" ] && mv "$pdf" "$work"/kept.pdf
cp "$data"/* "$work"/game/
cd "$work"/game || exit 1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# Under the sanitizers, allocations that system libraries leave at exit are not the game's.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
"$driver" 2 >"$work"/driver.log 2>&1 &
game_pid=$!
for _ in $(seq 600); do [ -e box-shown ] && break; sleep 0.1; done
[ -e box-shown ] || { kill $game_pid; fail "no error box while the queue was stopped: $(cat "$work"/driver.log)"; }
[ -e "$pdf" ] && fail "a PDF was printed while the queue was stopped"
cupsenable $queue && cupsaccept $queue || fail "the queue could not be started again"
touch mended
wait $game_pid || fail "the game ended with $?: $(cat "$work"/driver.log)"
grep -q "error boxes: 1" "$work"/driver.log || fail "$(cat "$work"/driver.log)"

for _ in $(seq 300); do
  [ -z "$(lpstat -o $queue)" ] && [ -s "$pdf" ] && break
  sleep 0.1
done
[ -s "$pdf" ] || fail "no PDF from the queue: $(lpstat -o; tail "$work"/log/error_log)"
mv "$pdf" "$work"/list.pdf

pages=$(pdfinfo "$work"/list.pdf | awk '/^Pages:/ {print $2}')
pdftoppm -mono -r 36 "$work"/list.pdf "$work"/page 2>/dev/null || fail "pdftoppm could not render the PDF"
rendered=$(ls "$work"/page*.pbm | wc -l)
[ "$rendered" = "$pages" ] || fail "$pages pages, $rendered rendered"
[ "$pages" -ge 2 ] || fail "the city list fits on $pages page"
for page in "$work"/page*.pbm; do
  # A P4 bitmap: two header lines, then set bits are black.
  black=$({ head -n 2 >/dev/null; tr -d '\000' | wc -c; } <"$page")
  [ "$black" -gt 0 ] || fail "$(basename "$page") is blank"
done
echo "PASSED: $pages pages printed, all with ink, after one error box and its retry"
