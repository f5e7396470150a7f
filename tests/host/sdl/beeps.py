"""Finds the tones in SDL's disk audio output: signed 16-bit little-endian mono samples."""

import array
import sys

GAP_SECONDS = 0.005  # a square wave never rests this long inside one tone


def find_bursts(raw, rate):
    """Returns (start seconds, length seconds, frequency hertz) of every run of sound."""
    samples = array.array("h")
    samples.frombytes(raw[:len(raw) // 2 * 2])
    if sys.byteorder == "big":
        samples.byteswap()
    gap = int(GAP_SECONDS * rate)
    bursts, start, last, rises = [], None, None, []
    previous = 0
    for k, value in enumerate(samples):
        if value == 0:
            continue
        if start is not None and k - last > gap:
            bursts.append(describe(start, last, rises, rate))
            start, rises, previous = None, [], 0
        if start is None:
            start = k
        if value > 0 and previous < 0:
            rises.append(k)
        previous, last = value, k
    if start is not None:
        bursts.append(describe(start, last, rises, rate))
    return bursts


def describe(start, last, rises, rate):
    """The frequency is counted between the first and the last rising edge."""
    seconds = (last + 1 - start) / rate
    cycles = len(rises) - 1
    hertz = cycles * rate / (rises[-1] - rises[0]) if cycles > 0 else 0
    return (start / rate, seconds, hertz)


def tones_ended(raw, rate, count):
    """Whether COUNT tones have been written whole: the output has gone on past the last of
    them for longer than a tone rests. The game waits for a key as soon as its beep ends."""
    bursts = find_bursts(raw, rate)
    if len(bursts) < count:
        return False
    start, seconds, _ = bursts[count - 1]
    return len(raw) // 2 / rate > start + seconds + GAP_SECONDS
