# Installs the Debian packages that building, running and testing the game need,
# when any of them is missing. Sourced by ./run, ./test,
# .ci/run and packaging/build_deb.sh.
skarnfeld_packages="build-essential cmake pkg-config libsdl2-dev libspeechd-dev zlib1g-dev console-setup-linux"
# The network war: its protocol (Boost.JSON, from headers), the server (Boost.Beast, SQLite)
# and its tests' wss client (OpenSSL). CI also runs the documented nginx example (skipped
# without nginx), which needs nginx and openssl for a test certificate.
skarnfeld_network_packages="libboost1.81-dev libboost-json1.81-dev libsqlite3-dev libssl-dev"
skarnfeld_proxy_test_packages="nginx openssl"
# The desktop's client of the network war (host/net): Boost.Beast and Boost.Asio, from headers,
# and OpenSSL for wss://, the servers' certificates checked against Debian's ca-certificates.
skarnfeld_net_client_packages="libboost1.81-dev libssl-dev ca-certificates"
# Several servers sharing their rooms (skarnfeld-server --redis): the hiredis client to
# build it, and Debian's redis-server for its tests and bench/server.sh, which start their own.
skarnfeld_shared_engine_packages="libhiredis-dev"
skarnfeld_shared_engine_test_packages="redis-server"
# The window's speech is heard in real time through espeak-ng into a private PulseAudio;
# clang-format checks the code's layout.
skarnfeld_test_packages="libgtest-dev libgmock-dev libbenchmark-dev python3 xvfb xdotool imagemagick
  speech-dispatcher speech-dispatcher-espeak-ng pulseaudio clang-format"
# The Debian package: its build, lintian and the validators, and the chroot test.
skarnfeld_deb_packages="debhelper dpkg-dev fakeroot lintian appstream desktop-file-utils man-db
  libgtest-dev libgmock-dev debootstrap python3 xvfb xdotool imagemagick"
# The web edition (tools/build/web/build) and its tests in a real browser (tests/host/web).
# npm comes with some builds of nodejs; Debian's nodejs needs the package npm beside it.
skarnfeld_web_packages="emscripten node-acorn nodejs chromium gzip brotli terser"
skarnfeld_install_web() {
  skarnfeld_install $skarnfeld_web_packages
  command -v npm >/dev/null || skarnfeld_install npm
}
# The page played by ear with Orca in Chromium on a private X desktop (tests/host/web/orca).
skarnfeld_orca_packages="xvfb dbus-x11 at-spi2-core orca speech-dispatcher speech-dispatcher-espeak-ng
  chromium xdotool openbox"
# The Windows edition (tools/windows/build): the cross compiler, SDL2 from Debian's source
# package, GoogleTest's source, zlib for Windows, the installer, and Wine and Xvfb to run
# the tests.
skarnfeld_windows_packages="g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev googletest
  nsis wine64 xvfb xdotool imagemagick python3"
# The server as a container (container/, tests/container): Debian's podman with runc, its
# network (netavark, aardvark-dns for the compose set's names) and podman-compose, and
# debootstrap for the base image; curl and openssl for the test.
skarnfeld_container_packages="podman runc netavark aardvark-dns podman-compose debootstrap"
skarnfeld_container_test_packages="curl openssl"
# Continuous integration also fuzzes (clang's libFuzzer) and prints to a private CUPS queue.
skarnfeld_ci_packages="clang libclang-rt-14-dev cups printer-driver-cups-pdf poppler-utils"

skarnfeld_install() {
  missing=""
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing="$missing $package"
    fi
  done
  [ -z "$missing" ] && return 0
  echo "Installing:$missing"
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
  else
    sudo apt-get update && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
  fi
}
