#!/usr/bin/env python3
"""Network wars of the Windows runner under Wine over wss://, through Debian's nginx ending
TLS as docs/server.md's example sets it up, in front of the Linux server: with a certificate
authority made for the test and trusted with --ca, two Windows runners play a first strike
with the server's totals; a self-signed certificate and one for another host are refused
with the host and the reason.

Usage: wine_tls_war_test.py --runner SKARNFELD-HEADLESS.EXE --wine WINE-RUN
         --server SKARNFELD-SERVER --source TREE
Exit codes: 0 passed, 1 failed, 77 skipped (nginx, openssl or the Linux server missing)."""

import argparse
import json
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "host", "sdl"))
from server import start_server  # noqa: E402

SKIP = 77
NGINX = "/usr/sbin/nginx"

NATO_SITES = ["Amsterdam", "Anchorage", "Ankara", "Athens", "Atlanta", "Barcelona", "Bergen",
              "Birmingham", "Bonn", "Boston"]
WTO_SITES = ["Alma-Ata", "Ashkhabad", "Baku", "Berlin", "Bucharest", "Budapest", "Cluj-Napoca",
             "Dnepropetrovsk", "Donetsk", "Dresden"]
NATO_TARGETS = ["Moscow", "Leningrad", "Kiev", "Minsk", "Berlin", "Warsaw", "Prague", "Budapest",
                "Sofia", "Bucharest", "Omsk", "Tashkent", "Baku", "Riga", "Odessa"]
WTO_TARGETS = ["Washington", "New York", "London", "Paris", "Bonn", "Rome", "Chicago",
               "Los Angeles", "Madrid", "Ottawa", "Brussels", "Oslo", "Houston", "Munich",
               "Toronto"]

TO_THE_WAR = "expect Version\nkey enter\nexpect Enter number of option\nline 3\n"
STRIKE = "expect Total Neatral Deaths are\nshot first\nkey enter\nafter 30\nkey enter\n"
END_AT_QUESTION = "expect Proceed with second strike ?\nline n\nexpect Are you sure\nline y\n"
ENDED_BY_NATO = ("expect The NATO player has ended the war.\nexpect Press any key to continue.\n"
                 "key enter\n")
QUIT = "expect Enter number of option\nline 6\nexpect Do you really\nline y\n"


class Failure(Exception):
    pass


def plan(sites, targets):
    return ("expect Enter cities to launch from\n" + "".join("line %s\n" % c for c in sites) +
            "expect Target Select\n" + "".join("line %s\n" % c for c in targets))


def openssl(*arguments):
    subprocess.run(["openssl"] + list(arguments), check=True, capture_output=True, timeout=60)


def make_authority(folder):
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
            "/CN=Skarnfeld test authority", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign",
            "-keyout", os.path.join(folder, "ca.key"), "-out", os.path.join(folder, "ca.pem"))


def make_site(folder, names, authority):
    """A site's folder for nginx with its certificate for NAMES (a subjectAltName), signed by
    the authority in AUTHORITY or by itself when that is None, and its key."""
    os.makedirs(os.path.join(folder, "site"))
    key, cert = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
    if authority is None:
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                "/CN=skarnfeld", "-addext", "subjectAltName=" + names, "-keyout", key, "-out", cert)
        return folder
    request, extensions = os.path.join(folder, "request.pem"), os.path.join(folder, "names.cnf")
    with open(extensions, "w") as out:
        out.write("subjectAltName=%s\n" % names)
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=skarnfeld", "-keyout", key,
            "-out", request)
    openssl("x509", "-req", "-days", "1", "-set_serial", "2", "-in", request, "-CA",
            os.path.join(authority, "ca.pem"), "-CAkey", os.path.join(authority, "ca.key"),
            "-extfile", extensions, "-out", cert)
    return folder


def free_port():
    """A free port of 127.0.0.1 below the kernel's ephemeral range, which outgoing
    connections keep taking ports from."""
    while True:
        port = random.randint(20000, 32767)
        with socket.socket() as probe:
            try:
                probe.bind(("127.0.0.1", port))
                return port
            except OSError:
                continue


def example_block(source, folder, port, server_port):
    """docs/server.md's nginx example on PORT with FOLDER's certificate and site, passing
    /ws on to SERVER_PORT."""
    with open(os.path.join(source, "docs", "server.md")) as doc:
        found = re.search(r"```nginx\n(.*?)\n```", doc.read(), re.S)
    if not found:
        raise Failure("docs/server.md holds no nginx example")
    block = found.group(1)
    for old, new in (("listen 443 ssl;", "listen 127.0.0.1:%d ssl;" % port),
                     ("listen [::]:443 ssl;", ""),
                     ("/etc/ssl/certs/skarnfeld.pem", os.path.join(folder, "cert.pem")),
                     ("/etc/ssl/private/skarnfeld.key", os.path.join(folder, "key.pem")),
                     ("/var/www/skarnfeld", os.path.join(folder, "site")),
                     ("http://127.0.0.1:8765", "http://127.0.0.1:%s" % server_port)):
        if old not in block:
            raise Failure("docs/server.md's example no longer has %r" % old)
        block = block.replace(old, new)
    return block


def start_nginx(folder, block, port):
    """Debian's nginx in the foreground with the server block, once it takes connections."""
    temp = os.path.join(folder, "temp")
    os.makedirs(temp)
    conf = os.path.join(folder, "nginx.conf")
    with open(conf, "w") as out:
        out.write(("user root;\n" if os.geteuid() == 0 else "") +
                  "daemon off;\nworker_processes 1;\npid %s/nginx.pid;\nerror_log %s/error.log;\n"
                  "events {}\nhttp {\n  access_log off;\n  include /etc/nginx/mime.types;\n"
                  "  default_type application/octet-stream;\n" % (folder, folder) +
                  "".join("  %s_temp_path %s;\n" % (kind, temp)
                          for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi")) +
                  block + "\n}\n")
    process = subprocess.Popen([NGINX, "-p", folder + "/", "-c", conf, "-e",
                                os.path.join(folder, "error.log")],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and process.poll() is None:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=5).close()
            return process
        except OSError:
            time.sleep(0.05)
    process.kill()
    process.wait()
    raise Failure("nginx did not listen on %d" % port)


def windows_path(path):
    return "Z:" + path


class Runner:
    """The Windows runner under Wine as one player, with its game folder, script and output
    in FOLDER."""

    def __init__(self, args, folder, server, seat, script):
        self.out = os.path.join(folder, "out")
        game = os.path.join(folder, "game")
        os.makedirs(self.out)
        os.makedirs(game)
        for name in os.listdir(os.path.join(args.source, "data")):
            if name.endswith((".CTY", ".SGF")):
                shutil.copy(os.path.join(args.source, "data", name), game)
        script_file = os.path.join(folder, "war.script")
        with open(script_file, "w") as out:
            out.write(script)
        # Both players are the Wine prefix's one account, whose seats are in its
        # %LOCALAPPDATA% (Wine sets it): the WTO's explicit --join takes the free seat.
        command = [args.wine, args.runner, "--dir", windows_path(game), "--script",
                   windows_path(script_file), "--out", windows_path(self.out), "--seed", "1",
                   "--limit", "600", "--server", server] + seat
        with open(self.path("stdout.txt"), "w") as stdout, \
                open(self.path("stderr.txt"), "w") as stderr:
            self.process = subprocess.Popen(command, stdout=stdout, stderr=stderr)

    def path(self, name):
        return os.path.join(self.out, name)

    def file(self, name):
        try:
            with open(self.path(name), encoding="latin-1") as text:
                return text.read()
        except FileNotFoundError:
            return ""

    def room_code(self, seconds=120):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and self.process.poll() is None:
            found = re.search(r"Room (\S+)", self.file("stdout.txt"))
            if found:
                return found.group(1)
            time.sleep(0.05)
        raise Failure("no room code; standard error: %r" % self.file("stderr.txt"))

    def finish(self, seconds=240):
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.stop()
            raise Failure("the runner did not end in %d s; standard error: %r"
                          % (seconds, self.file("stderr.txt")))

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def shown_totals(screen):
    return [int("".join(c for c in line[line.find("Deaths"):] if c.isdigit()))
            for line in screen.splitlines() if "Deaths" in line]


def revealed_totals(link_log, round_number):
    for line in link_log.splitlines():
        if line.startswith("received "):
            message = json.loads(line[len("received "):])
            if message.get("type") == "reveal" and message.get("round") == round_number:
                return message["deaths"]
    return None


def check_war(args, work, server_port, port):
    site = make_site(os.path.join(work, "war"), "IP:127.0.0.1,DNS:localhost", work)
    nginx = start_nginx(site, example_block(args.source, site, port, server_port), port)
    runners = []
    try:
        ca = ["--ca", windows_path(os.path.join(work, "ca.pem"))]
        # NATO by the page's https:// address under a host name, the WTO by the page's link.
        runners.append(Runner(args, os.path.join(work, "nato"), "https://localhost:%d" % port,
                              ["--host"] + ca, TO_THE_WAR + plan(NATO_SITES, NATO_TARGETS) +
                              STRIKE + END_AT_QUESTION + QUIT))
        code = runners[0].room_code()
        link = "https://127.0.0.1:%d/?room=%s" % (port, code)
        runners.append(Runner(args, os.path.join(work, "wto"), "wss://127.0.0.1:%d/ws" % port,
                              ["--join", link] + ca, TO_THE_WAR + plan(WTO_SITES, WTO_TARGETS) +
                              STRIKE + ENDED_BY_NATO + QUIT))
        for side, runner in zip(("NATO", "the WTO"), runners):
            status = runner.finish()
            if status != 0:
                raise Failure("%s's runner ended with %d: %r" % (side, status,
                                                                 runner.file("stderr.txt")))
        nato, wto = (runner.file("first.txt") for runner in runners)
        if not nato or nato != wto:
            raise Failure("the two strikes differ:\n%s\n---\n%s" % (nato, wto))
        shown = shown_totals(nato)
        for side, runner in zip(("NATO", "the WTO"), runners):
            revealed = revealed_totals(runner.file("link.log"), 1)
            if len(shown) != 3 or revealed != shown:
                raise Failure("%s was shown %s, the server revealed %s" % (side, shown, revealed))
        print("room %s played over wss:// under Wine: totals %s" % (code, shown))
    finally:
        for runner in runners:
            runner.stop()
        nginx.terminate()
        nginx.wait()


REFUSALS = [
    # name (also its folders'), the certificate's names, signed by the authority, the host
    # dialled, the reason
    ("self-signed", "IP:127.0.0.1", False, "127.0.0.1", "self-signed certificate"),
    ("another-host", "DNS:elsewhere.example", True, "localhost", "hostname mismatch"),
]


def check_refusals(args, work, server_port, port):
    for name, names, signed, host, reason in REFUSALS:
        site = make_site(os.path.join(work, name), names, work if signed else None)
        nginx = start_nginx(site, example_block(args.source, site, port, server_port), port)
        try:
            runner = Runner(args, os.path.join(work, "player-" + name),
                            "wss://%s:%d/ws" % (host, port),
                            ["--host", "--ca", windows_path(os.path.join(work, "ca.pem"))],
                            TO_THE_WAR + QUIT)
            status = runner.finish(120)
            expected = "skarnfeld-headless: the certificate of %s is refused: %s\n" % (host, reason)
            said = runner.file("stderr.txt").replace("\r\n", "\n")
            if status != 5 or said != expected:
                raise Failure("%s: status %d and %r, not 5 and %r" % (name, status, said, expected))
            if runner.file("stdout.txt"):
                raise Failure("%s: a room was made: %r" % (name, runner.file("stdout.txt")))
            print("%s refused: %s" % (name, said.strip()))
        finally:
            nginx.terminate()
            nginx.wait()


def main():
    parser = argparse.ArgumentParser()
    for name in ("runner", "wine", "server", "source"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()
    for program in (NGINX, args.server):
        if not os.path.exists(program):
            print("SKIPPED: %s is missing" % program)
            return SKIP
    if not shutil.which("openssl"):
        print("SKIPPED: openssl is missing")
        return SKIP
    work = tempfile.mkdtemp(prefix="skarnfeld-wine-tls-")
    server = None
    try:
        make_authority(work)
        server, server_port = start_server(args.server, os.path.join(args.source, "data"), work)
        port = free_port()
        check_war(args, work, server_port, port)
        check_refusals(args, work, server_port, port)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    finally:
        if server is not None:
            server.send_signal(signal.SIGTERM)
            server.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
