#!/bin/sh
# The server as a container: the images of container/ built with podman from the base
# container/make-base makes, the compose set started (nginx ending TLS in front of two
# instances sharing Redis), its health checks waited for, the page fetched through nginx
# and a network war played through it by two skarnfeld-headless runners, whose totals
# must be the server's (ContainerWar in the test suite). Everything it started is removed
# by its id at the end. Needs root, podman, podman-compose and runc.
#   tests/container/compose_test.sh [BUILD]    (BUILD: build/test, with the runner and tests)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build/test}" && pwd)
# This machine's podman settings, kept out of the Containerfiles.
export CONTAINERS_CONF="$here/containers.conf"
# Images in docker's format, which keeps their health checks.
export BUILDAH_FORMAT=docker
project=skarnfeld-test-$$
work=$(mktemp -d /tmp/skarnfeld-container.XXXXXX)
compose() { podman-compose -p "$project" -f "$root/container/compose.yaml" "$@"; }

step() { echo "== $*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }
passed=""
cleanup() {
  ids=$(podman ps -aq --filter "label=io.podman.compose.project=$project")
  if [ -n "$ids" ]; then
    [ -n "$passed" ] || for id in $ids; do
      echo "-- the end of $(podman inspect -f '{{.Name}}' "$id")'s log:"
      podman logs "$id" 2>&1 | tail -15
    done
    # Without systemd, podman says it has no timers of the health checks to remove (and
    # runs them only when asked).
    podman rm -f -v -t 5 $ids 2>&1 > /dev/null | grep -v "systemd connection" >&2 || true
  fi
  podman network exists "${project}_default" && podman network rm "${project}_default" > /dev/null
  for volume in "${project}_redis-data" "${project}_rooms"; do
    podman volume exists "$volume" && podman volume rm "$volume" > /dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
# Runs until the command succeeds, for at most SECONDS.
wait_for() {
  seconds=$1; shift
  deadline=$(($(date +%s) + seconds))
  until "$@" > /dev/null 2>&1; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}
container_of() { podman ps -q --filter "label=io.podman.compose.project=$project" \
  --filter "label=com.docker.compose.service=$1"; }

[ -x "$build/skarnfeld-headless" ] && [ -x "$build/skarnfeld_tests" ] ||
  fail "$build has no skarnfeld-headless or skarnfeld_tests (./test builds them)"
[ -f "$root/build/web/site/index.html" ] || "$root/tools/build/web/build"

step "the base image"
"$root/container/make-base"

step "building the images"
start=$(date +%s)
(cd "$root" && compose build) > "$work/build.log" 2>&1 || { tail -40 "$work/build.log"; fail "build"; }
echo "built in $(($(date +%s) - start)) s"

step "a certificate for 127.0.0.1 from an authority of the test's own"
mkdir -p "$work/tls"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Skarnfeld container test" \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
  -keyout "$work/ca.key" -out "$work/ca.pem" > /dev/null 2>&1
openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout "$work/tls/key.pem" \
  -out "$work/request.pem" > /dev/null 2>&1
echo "subjectAltName=IP:127.0.0.1" > "$work/names.cnf"
openssl x509 -req -days 1 -set_serial 2 -in "$work/request.pem" -CA "$work/ca.pem" \
  -CAkey "$work/ca.key" -extfile "$work/names.cnf" -out "$work/tls/cert.pem" > /dev/null 2>&1
chmod 644 "$work/tls/key.pem"

step "starting the set"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
export SKARNFELD_HTTPS="127.0.0.1:$port" SKARNFELD_TLS="$work/tls"
(cd "$root" && compose up -d) > "$work/up.log" 2>&1 || { cat "$work/up.log"; fail "up"; }
start=$(date +%s)
for service in redis east west nginx; do
  id=$(container_of $service)
  [ -n "$id" ] || { cat "$work/up.log"; fail "$service did not start"; }
  wait_for 120 podman healthcheck run "$id" ||
    { podman logs "$id" | tail -20; fail "$service's health check did not pass in 120 s"; }
done
echo "healthy in $(($(date +%s) - start)) s"

step "the page through nginx"
curl -fsS --cacert "$work/ca.pem" -o "$work/index.html" "https://127.0.0.1:$port/" || fail "no page"
cmp -s "$work/index.html" "$root/build/web/site/index.html" || fail "the page is not the site's"
status=$(curl -s -o /dev/null -w '%{http_code}' --cacert "$work/ca.pem" "https://127.0.0.1:$port/healthz")
[ "$status" = 404 ] || fail "/healthz answered $status through nginx, not 404"

step "a network war through nginx"
start=$(date +%s)
SKARNFELD_CONTAINER_SERVER="https://127.0.0.1:$port" SKARNFELD_CONTAINER_CA="$work/ca.pem" \
  "$build/skarnfeld_tests" --gtest_filter='ContainerWar.*' \
  > "$work/war.log" 2>&1 || { cat "$work/war.log"; fail "the war"; }
grep -q '^\[  PASSED  \] 1 test' "$work/war.log" && ! grep -q SKIPPED "$work/war.log" ||
  { cat "$work/war.log"; fail "the war was not played"; }
echo "played in $(($(date +%s) - start)) s"
# nginx's turns seated the two players on different instances.
instances=$(podman logs "$(container_of nginx)" 2>/dev/null | grep '"GET /ws ' |
  sed -n 's/.*upstream=//p' | sort -u | wc -l)
[ "$instances" -eq 2 ] || fail "the war's connections went to $instances instances, not 2"

step "stopping the set"
for service in nginx west east redis; do
  podman stop -t 10 "$(container_of $service)" 2>&1 > /dev/null | grep -v "systemd connection" >&2 ||
    true
done

step "one instance alone, its rooms in its volume"
volume="${project}_rooms"
podman volume create "$volume" > /dev/null
free_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
alone() {
  podman run -d --label "io.podman.compose.project=$project" -e "SKARNFELD_LISTEN=127.0.0.1:$free_port" \
    -v "$volume:/var/lib/skarnfeld" localhost/skarnfeld-server 2> /dev/null
}
first=$(alone)
wait_for 60 podman healthcheck run "$first" || fail "the instance alone is not healthy"
mkdir -p "$work/host/game"
cp "$root"/data/*.CTY "$root"/data/*.SGF "$work/host/game/"
printf '%s\n' "expect Version" "key enter" "expect Enter number of option" "line 3" \
  "expect Enter cities to launch from" > "$work/host.script"
XDG_STATE_HOME="$work/host/state" "$build/skarnfeld-headless" --dir "$work/host/game" \
  --script "$work/host.script" --out "$work/host" --seed 1 --limit 600 \
  --server "ws://127.0.0.1:$free_port/ws" --host > "$work/host/stdout.txt" 2>&1 || true
grep -q "^Room " "$work/host/stdout.txt" || { cat "$work/host/stdout.txt"; fail "no room made"; }
podman stop -t 10 "$first" 2>&1 > /dev/null | grep -v "systemd connection" >&2 || true
second=$(alone)
wait_for 60 podman healthcheck run "$second" || fail "the second instance alone is not healthy"
podman logs "$second" 2>&1 | grep -q "with 1 rooms" ||
  { podman logs "$second"; fail "the room was not kept in the volume"; }
podman stop -t 10 "$second" 2>&1 > /dev/null | grep -v "systemd connection" >&2 || true
passed=yes
echo "PASSED"
