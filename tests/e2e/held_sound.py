#!/usr/bin/env python3
"""Checks a recording of a sound held once in its middle against the sound itself.

    held_sound.py RECORDING.raw SOUND.wav HOLD_SECONDS

The recording (16-bit mono 16000 Hz raw) must be the sound with one silence of about HOLD_SECONDS
put in: what comes before the silence is the sound's start, what follows it goes on from exactly
there, and nothing is missing or heard twice. Compared on 10 ms loudness envelopes; prints the
figures and exits non-zero when the recording is not that.
"""
import array
import math
import sys
import wave

BLOCK = 160  # 10 ms at 16000 Hz


def envelope(samples):
    out = []
    for at in range(0, len(samples) - BLOCK + 1, BLOCK):
        block = samples[at:at + BLOCK]
        out.append(math.sqrt(sum(v * v for v in block) / BLOCK))
    return out


def correlation(a, b):
    n = min(len(a), len(b))
    if n < 20:
        return 0.0
    a, b = a[:n], b[:n]
    ma, mb = sum(a) / n, sum(b) / n
    va = sum((x - ma) ** 2 for x in a)
    vb = sum((y - mb) ** 2 for y in b)
    if va == 0 or vb == 0:
        return 0.0
    return sum((x - ma) * (y - mb) for x, y in zip(a, b)) / math.sqrt(va * vb)


def loud_span(env, floor):
    loud = [i for i, v in enumerate(env) if v > floor]
    return (loud[0], loud[-1] + 1) if loud else (0, 0)


def main():
    recording_file, sound_file, hold = sys.argv[1], sys.argv[2], float(sys.argv[3])
    recorded = array.array("h")
    with open(recording_file, "rb") as f:
        recorded.frombytes(f.read())
    with wave.open(sound_file, "rb") as w:
        if w.getframerate() != 16000 or w.getnchannels() != 1 or w.getsampwidth() != 2:
            sys.exit("the sound is not 16-bit mono 16000 Hz")
        sound = array.array("h")
        sound.frombytes(w.readframes(w.getnframes()))
    rec, snd = envelope(recorded), envelope(sound)
    floor = 0.05 * max(snd)
    s0, s1 = loud_span(snd, floor)
    r0, r1 = loud_span(rec, floor)
    if r1 - r0 < 50:
        sys.exit("FAIL: nothing heard")
    # The hold: the longest quiet stretch inside what was heard.
    g0, g1, start = 0, 0, None
    for i in range(r0, r1):
        if rec[i] <= floor:
            start = i if start is None else start
            if i + 1 - start > g1 - g0:
                g0, g1 = start, i + 1
        else:
            start = None
    # The sound's place where the quiet began. A hold that fell into a pause between words makes
    # one silence with it, so where the sound went on is found by matching what followed the hold
    # against the sound from there on.
    held_at = s0 + (g0 - r0)
    after = rec[g1:r1]

    def match_from(at):
        return correlation(after, snd[at:at + len(after)]) if at >= 0 else 0.0

    own_quiet = 0
    while held_at + own_quiet < s1 and snd[held_at + own_quiet] <= floor:
        own_quiet += 1
    went_on = max(range(max(s0, held_at - 40), held_at + own_quiet + 41), key=match_from)
    own = max(0, went_on - held_at)
    heard, spoken = (r1 - r0) / 100, (s1 - s0) / 100
    gap, hold_heard = (g1 - g0) / 100, (g1 - g0 - own) / 100
    before = correlation(rec[r0:g0], snd[s0:held_at])
    # What follows the hold against the sound from where it went on, and from a little before
    # and after: one stretch of speech matches closely there and not 0.15 s away.
    matches = {shift: match_from(went_on + shift) for shift in (-30, -15, 0, 15, 30)}
    print("sound %.2f s, heard %.2f s; silence %.2f s at %.2f s into the sound, %.2f s of it the sound's own"
          % (spoken, heard, gap, (held_at - s0) / 100, own / 100))
    print("hold heard %.2f s (asked %.2f s); envelope match before it %.3f, after it at -0.3/-0.15/0/+0.15/+0.3 s: %s"
          % (hold_heard, hold, before, " ".join("%.3f" % matches[k] for k in sorted(matches))))
    failures = []
    if not (hold - 0.3 <= hold_heard <= hold + 0.6):
        failures.append("the hold was not heard as a silence of about its length")
    if abs(heard - spoken - hold_heard) > 0.1:
        failures.append("heard %.2f s, but the sound and the hold make %.2f s" % (heard, spoken + hold_heard))
    if before < 0.8:
        failures.append("what came before the hold is not the sound's start")
    if matches[0] < 0.8 or matches[0] < max(v for k, v in matches.items() if k) + 0.2:
        failures.append("what followed the hold does not go on from the sound")
    # Nothing spoken lost in the hold (what it passed over is quiet), and nothing heard twice. Out of
    # phase, the edges are known to two blocks; a skip of 20 ms is not heard.
    if sum(1 for v in snd[held_at:went_on] if v > floor) > 2:
        failures.append("%.2f s of the sound was lost in the hold" % ((went_on - held_at) / 100))
    if went_on < held_at - 2:
        failures.append("%.2f s of the sound was heard twice" % ((held_at - went_on) / 100))
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
