#!/bin/sh
# Builds the Debian package with dpkg-buildpackage from a copy of the source tree, so that
# nothing is written beside the checkout, and puts the packages into OUT (build/deb).
# Options after OUT go to dpkg-buildpackage instead of -b (-F builds the source package
# too); DEB_BUILD_OPTIONS=nocheck skips the tests.
#   packaging/build_deb.sh [OUT [dpkg-buildpackage options]]
set -e
source_root=$(cd "$(dirname "$0")/.." && pwd)
. "$source_root/tools/build/setup/packages.sh"
skarnfeld_install $skarnfeld_packages $skarnfeld_network_packages $skarnfeld_net_client_packages $skarnfeld_deb_packages $skarnfeld_shared_engine_packages $skarnfeld_shared_engine_test_packages
out=$(realpath -m "${1:-$source_root/build/deb}")
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- -b
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The files git knows, as they are now in the working tree.
(cd "$source_root" && git ls-files -z --cached --others --exclude-standard |
  xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
  tar --null -T - -cf -) | (mkdir "$work/skarnfeld" && tar -xf - -C "$work/skarnfeld")
(cd "$work/skarnfeld" && dpkg-buildpackage -us -uc "$@")
mkdir -p "$out"
rm -f "$out"/skarnfeld_* "$out"/skarnfeld-dbgsym_*
for f in "$work"/*.deb "$work"/*.dsc "$work"/*.tar.* "$work"/*.buildinfo "$work"/*.changes; do
  [ -e "$f" ] && mv "$f" "$out"/
done
ls "$out"
