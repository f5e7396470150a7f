#!/usr/bin/env python3
"""skarnfeld-server as hostile addresses see it, on this machine's loopback only: starts
the given server on 127.0.0.1 and a free port (under a small open-file limit) and

  1. half-sent requests: a crowd of connections from one address that each send half an
     HTTP request and wait, while bots (skarnfeld_bots) play rooms from another address:
     the connections the server held, its "Too many open files" lines, how long a
     newcomer waits to be seated and the bots' reveal p99 against a run without the crowd;
  2. the same crowd spread over 50 addresses, each within its share of connections, which
     together pass the server's open-file limit;
  3. a create flood: connect, create, close, over and over from one address, then one
     create from another address;
  4. join guesses: random room codes joined from one address, reconnecting after 49
     messages (under the flood limit), and the time they would take to hit one of 10,000
     waiting rooms.

The crowds meet a server that lets the bots create as they like (--creations-per-minute 0),
the floods one with its defaults. Every phase is bounded in time and in connections.
Standard library only.
Usage: bench/attack.py --server BUILD/skarnfeld-server --bots BUILD/skarnfeld_bots
                       [--seconds S] [--crowd N] [--server-files N] [--rooms N]"""

import argparse
import base64
import json
import os
import random
import re
import resource
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

ALPHABET = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ"
HOST = "127.0.0.1"
ATTACKER, NEWCOMER, ELSEWHERE, GUESSER = "127.0.0.2", "127.0.0.4", "127.0.0.5", "127.0.0.6"
ONE_ADDRESS = ["127.0.0.3"]
MANY_ADDRESSES = ["127.0.1.%d" % k for k in range(1, 51)]


class Closed(Exception):
    pass


class WebSocket:
    """A minimal client of the game's WebSocket: text frames, masked as a client's are."""

    def __init__(self, port, source, timeout=10):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.settimeout(timeout)
        self.sock.bind((source, 0))
        self.sock.connect((HOST, port))
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(("GET /ws HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\n"
                           "Connection: Upgrade\r\nSec-WebSocket-Key: %s\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n" % (HOST, port, key)).encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            self._fill()
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        if not head.startswith(b"HTTP/1.1 101"):
            self.close()
            raise Closed(head.split(b"\r\n")[0].decode(errors="replace"))

    def _fill(self):
        try:
            chunk = self.sock.recv(65536)
        except (ConnectionResetError, socket.timeout):
            chunk = b""
        if not chunk:
            raise Closed("closed")
        self.buffer += chunk

    def _take(self, count):
        while len(self.buffer) < count:
            self._fill()
        taken, self.buffer = self.buffer[:count], self.buffer[count:]
        return taken

    def send(self, message):
        payload = json.dumps(dict(message, v=1), separators=(",", ":")).encode()
        mask = os.urandom(4)
        size = len(payload)
        head = struct.pack("!BB", 0x81, 0x80 | size) if size < 126 else \
            struct.pack("!BBH", 0x81, 0x80 | 126, size)
        masked = bytes(b ^ mask[k % 4] for k, b in enumerate(payload))
        try:
            self.sock.sendall(head + mask + masked)
        except (BrokenPipeError, ConnectionResetError):
            raise Closed("closed")

    def receive(self):
        """The next text message, decoded; Closed when the server ends the connection."""
        while True:
            first, second = self._take(2)
            size = second & 0x7F
            if size == 126:
                size = struct.unpack("!H", self._take(2))[0]
            elif size == 127:
                size = struct.unpack("!Q", self._take(8))[0]
            payload = self._take(size)
            opcode = first & 0x0F
            if opcode == 8:
                raise Closed("closed")
            if opcode == 1:
                return json.loads(payload)

    def close(self):
        self.sock.close()


def start_server(program, files, folder, data, options):
    """The server on 127.0.0.1 and a free port, under an open-file limit of `files`, its
    store and standard error in the folder."""
    def limit():
        resource.setrlimit(resource.RLIMIT_NOFILE, (files, files))
    os.makedirs(folder)
    errors = open(os.path.join(folder, "server.err"), "w")
    server = subprocess.Popen(
        [program, "--listen", HOST + ":0", "--store", os.path.join(folder, "rooms.db"),
         "--data", data] + options, stdout=subprocess.PIPE, stderr=errors, text=True,
        preexec_fn=limit)
    line = server.stdout.readline()
    found = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
    if not found:
        server.kill()
        sys.exit("attack.py: the server did not start: " + line)
    return server, int(found.group(1))


def open_descriptors(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


def run_bots(bots, port, rooms, data):
    """The bots' reveal p99 in ms and their errors, from their report."""
    report = subprocess.run(
        [bots, "--server", "%s:%d" % (HOST, port), "--rooms", str(rooms), "--rate", "20",
         "--wars", "2", "--think", "2:4", "--answer", "0.5:1", "--limit", "120", "--data", data],
        capture_output=True, text=True).stdout
    p99 = re.search(r"p99 ([0-9.]+)", report)
    errors = re.search(r"^errors (\d+)", report, re.M)
    return (float(p99.group(1)) if p99 else float("nan"),
            int(errors.group(1)) if errors else -1)


def seat_time(port):
    """Seconds from connecting to `seated` for a newcomer, or None when it is refused."""
    began = time.monotonic()
    try:
        ws = WebSocket(port, NEWCOMER, timeout=30)
        ws.send({"type": "create"})
        answer = ws.receive()
        ws.close()
    except (Closed, OSError):
        return None
    return time.monotonic() - began if answer.get("type") == "seated" else None


def crowd(port, sources, most, per_second, stop, held):
    """Keeps up to `most` half-sent requests open from the addresses in turn, opening at
    most `per_second` a second, and opening again any the server lets go."""
    half = ("GET /ws HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\n" % (HOST, port)).encode()
    sockets = []
    while not stop.is_set():
        began = time.monotonic()
        alive = []
        for sock in sockets:
            # Anything from the server (an answer, its end, a reset) means it let go.
            try:
                sock.recv(1, socket.MSG_DONTWAIT | socket.MSG_PEEK)
            except BlockingIOError:
                alive.append(sock)
                continue
            except OSError:
                pass
            sock.close()
        sockets = alive
        for k in range(min(per_second // 10, most - len(sockets))):
            sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            try:
                sock.bind((sources[k % len(sources)], 0))
                sock.connect((HOST, port))
                sock.sendall(half)
            except OSError:
                sock.close()
                break
            sockets.append(sock)
        held[0] = max(held[0], len(sockets))
        stop.wait(max(0.0, 0.1 - (time.monotonic() - began)))
    for sock in sockets:
        sock.close()


def half_sent(args, server, port, sources, baseline, idle):
    """The crowd from the addresses while bots play, against the bots' baseline run."""
    # What the last phase left is let go first.
    for _ in range(300):
        if open_descriptors(server.pid) <= idle[0]:
            break
        time.sleep(0.1)
    base = open_descriptors(server.pid)
    stop, held, peak, played = threading.Event(), [0], [0], []
    bots = threading.Thread(target=lambda: played.append(
        run_bots(args.bots, port, args.rooms, args.data)))
    bots.start()
    time.sleep(2)  # the rooms are seated and playing before the crowd comes
    gathering = threading.Thread(target=crowd,
                                 args=(port, sources, args.crowd, 2000, stop, held))
    gathering.start()

    def watch():
        while not stop.is_set():
            peak[0] = max(peak[0], open_descriptors(server.pid) - base)
            stop.wait(0.2)
    watcher = threading.Thread(target=watch)
    watcher.start()
    seats = []
    while bots.is_alive():
        seats.append(seat_time(port))
        time.sleep(0.5)
    bots.join()
    stop.set()
    gathering.join()
    watcher.join()
    (attacked, attacked_errors), (alone, alone_errors) = played[0], baseline
    made = [s for s in seats if s is not None]
    return {
        "half-sent requests the server had not let go (most)": held[0],
        "descriptors the server held beyond its own (most)": peak[0],
        "reveal p99 without / with the crowd (ms)": "%.1f / %.1f" % (alone, attacked),
        "bots' errors without / with the crowd": "%d / %d" % (alone_errors, attacked_errors),
        "newcomer seated in (most, s)": "%.2f" % max(made) if made else "never",
        "newcomers not seated": "%d of %d" % (len(seats) - len(made), len(seats)),
    }


def create_flood(args, port):
    made = refused = failed = 0
    began = time.monotonic()
    while time.monotonic() - began < args.seconds:
        try:
            ws = WebSocket(port, ATTACKER)
            ws.send({"type": "create"})
            answer = ws.receive()
            ws.close()
        except (Closed, OSError):
            failed += 1
            continue
        if answer.get("type") == "seated":
            made += 1
        else:
            refused += 1
    seconds = time.monotonic() - began
    try:
        ws = WebSocket(port, ELSEWHERE)
        ws.send({"type": "create"})
        elsewhere = ws.receive().get("type")
        ws.close()
    except (Closed, OSError) as failure:
        elsewhere = str(failure)
    return {
        "rooms made from one address": "%d in %.1f s (%.0f a second)" % (made, seconds,
                                                                        made / seconds),
        "creates refused": refused,
        "connections refused or closed": failed,
        "a create from another address": elsewhere,
    }


def join_guesses(args, port):
    answered = shut = 0
    began = time.monotonic()
    while time.monotonic() - began < args.seconds:
        try:
            ws = WebSocket(port, GUESSER)
            for _ in range(49):
                code = "".join(random.choice(ALPHABET) for _ in range(8))
                ws.send({"type": "join", "room": code[:4] + "-" + code[4:]})
                answer = ws.receive()
                if answer.get("code") == "no_room":
                    answered += 1
                elif answer.get("code") == "flood":
                    shut += 1
                    break
            ws.close()
        except (Closed, OSError):
            continue
    seconds = time.monotonic() - began
    rate = answered / seconds
    # One guess in 32^8 / 10,000 finds one of 10,000 rooms waiting for their guest.
    odds = len(ALPHABET) ** 8 / 10000
    return {
        "guesses answered no_room": "%d in %.1f s (%.0f a second)" % (answered, seconds, rate),
        "guesses refused with flood": shut,
        "expected time to hit one of 10,000 waiting rooms, at this run's rate":
            ("%.0f minutes" % (odds / rate / 60) if rate * 86400 > odds / 60 else
             "%.0f days" % (odds / rate / 86400))
            if rate else "never",
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--server", required=True)
    parser.add_argument("--bots", required=True)
    parser.add_argument("--data", default=os.path.join(os.path.dirname(os.path.abspath(
        __file__)), "..", "data"))
    parser.add_argument("--seconds", type=float, default=10, help="of each flood (10)")
    parser.add_argument("--crowd", type=int, default=3000, help="half-sent requests (3000)")
    parser.add_argument("--server-files", type=int, default=2048,
                        help="the server's open-file limit (2048)")
    parser.add_argument("--rooms", type=int, default=30,
                        help="rooms the bots play (30: 60 connections, within --per-address)")
    args = parser.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if args.crowd + 100 > hard:
        sys.exit("attack.py: --crowd %d needs more than this process's %d files" % (
            args.crowd, hard))
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    phases = []
    with tempfile.TemporaryDirectory() as folder:
        for name, options, run in [
                ("crowds", ["--creations-per-minute", "0"], lambda server, port: [
                    ("half-sent requests from one address",
                     half_sent(args, server, port, ONE_ADDRESS, baseline, idle)),
                    ("half-sent requests from 50 addresses",
                     half_sent(args, server, port, MANY_ADDRESSES, baseline, idle))]),
                ("floods", [], lambda server, port: [
                    ("create flood", create_flood(args, port)),
                    ("join guesses", join_guesses(args, port))])]:
            server, port = start_server(args.server, args.server_files,
                                        os.path.join(folder, name), args.data, options)
            try:
                if name == "crowds":
                    idle = [open_descriptors(server.pid)]
                    baseline = run_bots(args.bots, port, args.rooms, args.data)
                phases += run(server, port)
            finally:
                server.terminate()
                server.wait()
            errors = open(os.path.join(folder, name, "server.err")).read()
            phases.append(("the server's standard error, " + name, {
                "lines": errors.count("\n"),
                "\"Too many open files\" lines": errors.count("Too many open files"),
                "accepting paused / resumed": "%d / %d" % (errors.count("accepting paused"),
                                                          errors.count("accepting resumed")),
                "limit hit lines": errors.count("limit hit"),
            }))
    for name, figures in phases:
        print(name)
        for what, value in figures.items():
            print("  %s: %s" % (what, value))


if __name__ == "__main__":
    main()
