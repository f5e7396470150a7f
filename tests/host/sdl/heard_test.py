#!/usr/bin/env python3
"""`skarnfeld --speech` as a player hears it: speech played in real time, so that speech
cut short shows. A private PulseAudio with a null sink, a private speech-dispatcher whose
espeak-ng voice plays through it, and the window under Xvfb playing a war as NATO (the plan
of tests/wars/nato.script, with the mistakes of MISTAKES) up to its first strike's totals.
From speech-dispatcher's log, where each message handed to the voice ends with END or, cut
short, with STOP: every line of the menu and every hit report (in short, with its side; those
printed together in one message) and total of the strike must be said whole, in order, the
last hit within 5 s of being printed, each refused answer said, the countdown's seconds
heard, the help for the key that ends the totals heard whole only after them, and nothing
silent for over 4 s from the plan's last key to the totals but while the strike's missiles
fly (the game prints nothing then). The menu is answered once it has been said; the plan is
typed at once, a mistake waiting until its refusal has been said, and Ctrl+Down before its
last Enter drops what the keys left waiting. No other answer is said to be refused (the
countdown's pauses after the last target await none).

Exit codes: 0 passed, 1 failed, 77 skipped (a tool the test needs is missing)."""

import argparse
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from speech_test import start_game, wait_for  # noqa: E402
from window_test import Desktop, Failure  # noqa: E402

SKIP = 77
ESPEAK_MODULE = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng"
# Speech is slow; every wait for it is generous.
SPEECH_DEADLINE = 240
# Answers the game does not take, typed before the plan's first line of each screen: an
# unknown city and one of the other side at the launch sites, an own city as a target.
MISTAKES = {"Enter cities to launch from": ["Xyzzy", "Kiev"], "Target Select": ["Paris"]}
# The help of a wait for a key, said behind what the screen said.
KEY_HELP = "Press a key, or click, to go on"
# The longest a hit report may wait, from the game's print to the end of its words.
HIT_DELAY = 5
# The longest the voice may be silent at a wait or a pause of the game.
LONGEST_SILENCE = 4
# A hit report as said: its city's side, its city, "again", its dead rounded; the reports
# printed together said as one message, a stop between them.
ONE_HIT = r"(NATO |WTO |Neutral )[A-Z][A-Za-z .-]*( again)?, \d+( thousand| million|\.\d million)?"
SHORT_HITS = re.compile(r"^%s(\. %s)*$" % (ONE_HIT, ONE_HIT))


def start_pulseaudio(work):
    """A PulseAudio of the test's own: a null sink, a socket, a runtime folder."""
    runtime = os.path.join(work, "pulse-runtime")
    os.makedirs(runtime)
    socket = os.path.join(work, "pulse.sock")
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, HOME=work, PULSE_RUNTIME_PATH=runtime)
    with open(os.path.join(work, "pulseaudio.log"), "w") as log:
        server = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "-L", "module-null-sink", "-L", "module-native-protocol-unix socket=" + socket],
            env=env, stdout=log, stderr=subprocess.STDOUT)
    deadline = time.monotonic() + 60
    while not os.path.exists(socket):
        if server.poll() is not None or time.monotonic() > deadline:
            raise Failure("pulseaudio did not start")
        time.sleep(0.05)
    return server, "unix:" + socket


def start_speechd(work, pulse):
    """speech-dispatcher with espeak-ng playing through the private PulseAudio, fast but in
    real time, its log at the most detailed level."""
    config = os.path.join(work, "speechd")
    logs = os.path.join(work, "speechd-log")
    os.makedirs(config)
    os.makedirs(logs)
    with open(os.path.join(config, "speechd.conf"), "w") as conf:
        conf.write('LogLevel 5\nAddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
                   'DefaultModule espeak-ng\nDefaultRate 100\nAudioOutputMethod "pulse"\n'
                   'AudioPulseServer "%s"\n' % pulse)
    socket = os.path.join(work, "speechd.sock")
    server = subprocess.Popen(
        ["speech-dispatcher", "-s", "-t", "600", "-C", config, "-L", logs, "-c", "unix_socket",
         "-S", socket], env=dict(os.environ, XDG_RUNTIME_DIR=work, HOME=work, PULSE_SERVER=pulse),
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 60
    while not os.path.exists(socket):
        if server.poll() is not None or time.monotonic() > deadline:
            raise Failure("speech-dispatcher did not start")
        time.sleep(0.05)
    return server, socket, os.path.join(logs, "speech-dispatcher.log")


def plain(text):
    """A message's words, without the voice's markup and with blanks collapsed."""
    return " ".join(html.unescape(re.sub(r"<[^>]*>", "", text)).split())


STAMP = re.compile(r"^\[(\w+ \w+ +\d+ [\d:]+ \d+) : (\d+)\]", re.M)
LOG_ITEM = re.compile(r"Queueing message \|(.*?)\| with priority (\d)"
                      r"|Command sent to output module: \|<speak>(.*?)</speak>\|"
                      r"|from output module[^|]*\|70([23]) (END|STOP)", re.S)


def stamp_seconds(match):
    when = time.mktime(time.strptime(" ".join(match.group(1).split()), "%a %b %d %H:%M:%S %Y"))
    return when + int(match.group(2)) / 1e6


class Log:
    """What the server queued (text, priority) and what the voice said (text, outcome:
    END, STOP or None while it is said), in order, and when each was queued and ended."""

    def __init__(self, log_file):
        with open(log_file, errors="replace") as log:
            text = log.read()
        stamps = [(m.start(), stamp_seconds(m)) for m in STAMP.finditer(text)]
        self.queued, self.said, self.queued_at, self.said_at, self.ended_at = [], [], [], [], []
        at = 0
        for item in LOG_ITEM.finditer(text):
            while at + 1 < len(stamps) and stamps[at + 1][0] < item.start():
                at += 1
            when = stamps[at][1] if stamps else 0
            if item.group(1) is not None:
                self.queued.append((plain(item.group(1)), int(item.group(2))))
                self.queued_at.append(when)
            elif item.group(3) is not None:
                self.said.append([plain(item.group(3)), None])
                self.said_at.append(when)
                self.ended_at.append(None)
            elif self.said and self.said[-1][1] is None:
                self.said[-1][1] = item.group(5)
                self.ended_at[-1] = when

    def heard_whole(self, part):
        return any(part in text and outcome == "END" for text, outcome in self.said)

    def delay(self, text):
        """Seconds from the last queueing of TEXT to the end of its saying it whole."""
        queued = max(t for (q, _), t in zip(self.queued, self.queued_at) if q == text)
        ended = [t for (s, outcome), t in zip(self.said, self.ended_at)
                 if s == text and outcome == "END" and t >= queued]
        return min(ended) - queued if ended else None

    def silences(self, since, last, longest=LONGEST_SILENCE):
        """The stretches longer than LONGEST_SILENCE with nothing said that end after the
        time SINCE, up to the saying of the last message holding LAST, but for those that
        end in a hit report (the missiles' flight): (seconds, the words before, the words
        after)."""
        end = max(i for i, (text, _) in enumerate(self.said) if last in text)
        gaps = []
        for k in range(1, end + 1):
            before = self.ended_at[k - 1] or self.said_at[k - 1]
            if self.said_at[k] < since or SHORT_HITS.match(self.said[k][0]):
                continue
            if self.said_at[k] - before > longest:
                gaps.append((self.said_at[k] - before, self.said[k - 1][0][-50:],
                             self.said[k][0][:50]))
        return gaps

    def has_queued(self, part):
        return any(part in text for text, _ in self.queued)

    def quiet(self):
        """Nothing is being said and the newest message has been handed to the voice."""
        if not self.said or self.said[-1][1] is None:
            return False
        return self.queued[-1][0] in [text for text, _ in self.said]

    def heard(self, first, last):
        """The lines queued from the one holding FIRST to the one holding LAST, each with
        whether it was said whole, in the order queued; keys' echoes left out."""
        lines = [text for text, priority in self.queued if priority != 1]
        start = next(i for i, text in enumerate(lines) if first in text)
        end = max(i for i, text in enumerate(lines) if last in text)
        result, at = [], 0
        for text in lines[start:end + 1]:
            found = next((i for i in range(at, len(self.said)) if self.said[i][0] == text), None)
            whole = found is not None and self.said[found][1] == "END"
            if found is not None:
                at = found + 1
            result.append((text, whole))
        return result


def plan(script_file):
    """The lines of the first strike's plan from a headless script, each group after the
    text it waits for: [(expected text, [lines])]."""
    groups = []
    with open(script_file) as script:
        for line in script:
            line = line.rstrip("\n")
            if line.startswith("expect Total"):
                break
            if line.startswith("expect "):
                groups.append((line[len("expect "):], []))
            elif line.startswith("line ") and groups:
                groups[-1][1].append(line[len("line "):])
    return groups[2:]  # after the welcome and the menu, which are answered by ear


def report(name, lines):
    whole = sum(1 for _, w in lines if w)
    print("%s: %d of %d heard whole" % (name, whole, len(lines)))
    return [text for text, w in lines if not w]


def play(game, folder, work, script_file):
    pulse, pulse_address = start_pulseaudio(work)
    server, socket, log_file = start_speechd(work, pulse_address)
    desktop = Desktop(work)
    failures = []
    try:
        start_game(desktop, game, folder, {"SPEECHD_ADDRESS": "unix_socket:" + socket})
        log = lambda: Log(log_file)
        desktop.press("enter")
        wait_for(lambda: log().has_queued("Enter number of option") and log().quiet(),
                 "the menu said to its end", SPEECH_DEADLINE)
        cut = report("the menu", log().heard("Main Menu", "Enter number of option"))
        if cut:
            failures.append("the menu's lines not heard whole: %r" % cut)
        desktop.type("1")
        desktop.press("enter")
        groups = plan(script_file)
        for number, (expected, lines) in enumerate(groups):
            wait_for(lambda: log().has_queued(expected), repr(expected), SPEECH_DEADLINE)
            for mistake in MISTAKES.get(expected, []):
                desktop.type(mistake)
                desktop.press("enter")
                refusal = "Not taken: %s, not in the list." % mistake
                wait_for(lambda: log().heard_whole(refusal), repr(refusal), SPEECH_DEADLINE)
            for place, city in enumerate(lines):
                desktop.type(city)
                if number == len(groups) - 1 and place == len(lines) - 1:
                    # What the keys left waiting is dropped; all of it stays in the history.
                    desktop.tool("xdotool", "key", "--window", desktop.current_window(),
                                 "ctrl+Down")
                    planned = time.time()
                desktop.press("enter")
        wait_for(lambda: log().has_queued("Total Neatral Deaths are") and log().quiet(),
                 "the strike's totals said to their end", SPEECH_DEADLINE)
        heard = log()
        strike = heard.heard("IGNITION", "Total Neatral Deaths are")
        hits = [(text, whole) for text, whole in strike if SHORT_HITS.match(text)]
        reports = sum(len(re.findall(r", \d", text)) for text, _ in hits)
        if reports < 10:
            failures.append("only %d hit reports were queued: %r" % (reports, strike))
        report("the strike's hit reports", hits)
        cut = report("the strike's hit reports and totals", strike)
        if cut:
            failures.append("the strike's lines not heard whole: %r" % cut)
        refused = [text for text, _ in heard.queued if text.startswith("Not taken")]
        wanted = ["Not taken: %s, not in the list." % m for ms in MISTAKES.values() for m in ms]
        if refused != wanted:
            failures.append("the refusals said: %r, not %r" % (refused, wanted))
        totals = [text for text, _ in strike if text.startswith("Total ")]
        if len(totals) != 3:
            failures.append("the totals queued: %r" % totals)
        gaps = heard.silences(planned, "Total Neatral Deaths are", 0)
        if gaps:
            print("the longest silence from the plan's last key to the totals: %.1f s before %r"
                  % max(gaps)[::2])
        for gap, before, after in heard.silences(planned, "Total Neatral Deaths are"):
            print("%.1f s of silence between %r and %r" % (gap, before, after))
            failures.append("%.1f s of silence before %r" % (gap, after))
        if hits:
            delay = heard.delay(hits[-1][0])
            print("the last hit, %r, heard whole %s s after it was printed" % (
                hits[-1][0], "never" if delay is None else "%.1f" % delay))
            if delay is None or delay > HIT_DELAY:
                failures.append("the last hit was not heard whole within %d s" % HIT_DELAY)
        # The countdown's seconds heard whole before the ignition; the help for the key that
        # ends the totals heard whole after them.
        said = heard.said
        ignition = next(i for i, (text, _) in enumerate(said) if "IGNITION" in text)
        # (the last eleven numbers: the menu's typed "1" was echoed before)
        counted = [text for text, outcome in said[:ignition] if outcome == "END" and text.isdigit()]
        if counted[-11:] != [str(n) for n in range(10, -1, -1)]:
            failures.append("the countdown heard: %r" % counted)
        last_total = max(i for i, (text, _) in enumerate(said)
                         if "Total Neatral Deaths are" in text)
        helps = [outcome for text, outcome in said[last_total + 1:] if text.startswith(KEY_HELP)]
        print("after the totals the help was heard: %r" % helps)
        early = [text for text, _ in said[ignition:last_total] if text.startswith(KEY_HELP)]
        if helps[:1] != ["END"] or early:
            failures.append("the help was not heard whole after the totals: %r" % said[ignition:])
        if failures:
            raise Failure("; ".join(failures))
    finally:
        desktop.close()
        for process in (server, pulse):
            process.kill()
            process.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--script", required=True, help="the headless script of the plan")
    args = parser.parse_args()
    missing = [t for t in ("Xvfb", "xdotool", "speech-dispatcher", "pulseaudio")
               if shutil.which(t) is None]
    if not os.path.exists(ESPEAK_MODULE):
        missing.append("speech-dispatcher's espeak-ng module")
    if missing:
        print("SKIPPED: the heard test needs %s (Debian xvfb, xdotool, speech-dispatcher, "
              "speech-dispatcher-espeak-ng, pulseaudio)" % ", ".join(missing))
        return SKIP
    work = tempfile.mkdtemp(prefix="skarnfeld-heard-")
    try:
        folder = os.path.join(work, "game")
        shutil.copytree(os.path.abspath(args.data), folder)
        play(os.path.abspath(args.game), folder, work, args.script)
    except (Failure, OSError, subprocess.SubprocessError) as error:
        print("FAILED:", error)
        print("the run's files are kept in", work)
        return 1
    shutil.rmtree(work)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
