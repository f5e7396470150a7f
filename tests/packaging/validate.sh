#!/bin/sh
# Checks the built package as Debian and software centres would: lintian on the .changes
# (no errors, no warnings; informational and pedantic tags are listed), and the installed
# AppStream metadata, desktop entry and manual page, on which the validators must report
# nothing beyond information.   tests/packaging/validate.sh DIR-WITH-THE-.changes
set -eu
dir=$(realpath "${1:-build/deb}")
changes=$(ls "$dir"/skarnfeld_*.changes)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=""

echo "== lintian $(basename "$changes")"
# Lintian warns of itself when it runs as root, as CI does.
if ! lintian --fail-on error,warning --info --pedantic "$changes" > "$work/lintian" 2>&1; then
  failed="$failed lintian"
fi
grep -v '^running with root privileges is not recommended!$' "$work/lintian" || true

deb=$(ls "$dir"/skarnfeld_*_amd64.deb)
dpkg-deb -x "$deb" "$work/root"

echo "== appstreamcli validate --no-net"
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml ||
  failed="$failed appstreamcli"

echo "== desktop-file-validate"
desktop-file-validate "$work/root/usr/share/applications/skarnfeld.desktop" > "$work/desktop" 2>&1 ||
  true
cat "$work/desktop"
[ -s "$work/desktop" ] && failed="$failed desktop-file-validate"
# A skarnfeld: link opened on the desktop starts the game with the link as its argument:
# the cache the desktop reads names the entry for the scheme, whose Exec line passes %u.
mkdir "$work/applications"
cp "$work/root/usr/share/applications/skarnfeld.desktop" "$work/applications"
update-desktop-database "$work/applications"
if ! grep -qx 'x-scheme-handler/skarnfeld=skarnfeld.desktop;' "$work/applications/mimeinfo.cache" ||
  ! grep -qx 'Exec=skarnfeld %u' "$work/applications/skarnfeld.desktop"; then
  echo "the desktop entry does not open skarnfeld: links with the game"
  failed="$failed desktop-links"
fi

echo "== man --warnings"
for page in skarnfeld skarnfeld-server; do
  man --warnings -l "$work/root/usr/share/man/man6/$page.6.gz" 2>> "$work/man" > /dev/null ||
    echo "man failed on $page.6" >> "$work/man"
done
cat "$work/man"
[ -s "$work/man" ] && failed="$failed man"

if [ -n "$failed" ]; then
  echo "FAILED:$failed" >&2
  exit 1
fi
echo "The package passed lintian and the validators"
