#!/usr/bin/env python3
"""The hold check against made-up speech: a recording that is the sound with one hold put in passes
wherever the hold falls (also at the edge of a short pause between words, where the recording's
10 ms blocks and the sound's are out of phase), and one that lost or repeated a stretch fails."""
import array
import math
import os
import random
import subprocess
import sys
import tempfile
import wave

RATE = 16000
HERE = os.path.dirname(os.path.abspath(__file__))


def made_up_speech(seed):
    """Syllables of noise whose loudness moves as a voice's does, with short pauses between some
    of them, about 8 s. Also where the longest syllables are."""
    rng = random.Random(seed)
    out, long_ones = array.array("h"), []
    while len(out) < 8 * RATE:
        length = rng.randint(int(0.08 * RATE), int(0.25 * RATE))
        if length > 0.2 * RATE:
            long_ones.append(len(out) + length // 2)
        loudness, wobble, phase = rng.uniform(2000, 9000), rng.uniform(8, 20), rng.uniform(0, 6.3)
        for i in range(length):
            rise = min(1.0, i / 320, (length - i) / 320)
            moving = 0.55 + 0.45 * math.sin(phase + 2 * math.pi * wobble * i / RATE)
            out.append(int(rng.uniform(-1, 1) * loudness * rise * moving))
        pause = rng.choice((0, 0, int(0.03 * RATE), int(0.06 * RATE), int(0.12 * RATE)))
        out.extend(rng.randint(-20, 20) for _ in range(pause))
    return out, long_ones


def quiet_starts(sound):
    """Where a pause of at least 30 ms begins."""
    starts, run = [], 0
    for at, value in enumerate(sound):
        run = run + 1 if abs(value) <= 20 else 0
        if run == 480:
            starts.append(at - 479)
    return starts


def check(sound, recording):
    with tempfile.TemporaryDirectory() as work:
        wav, raw = os.path.join(work, "sound.wav"), os.path.join(work, "heard.raw")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(sound.tobytes())
        with open(raw, "wb") as f:
            f.write(recording.tobytes())
        done = subprocess.run([sys.executable, os.path.join(HERE, "held_sound.py"), raw, wav, "1.0"],
                              capture_output=True, text=True)
        return done.returncode == 0, done.stdout


def heard(sound, held_at, went_on, phase):
    """The sound as recorded with a one-second hold at held_at, going on at went_on."""
    silence = array.array("h", [0]) * (RATE + phase)
    lead = array.array("h", [0]) * (RATE // 2 + phase)
    return lead + sound[:held_at] + silence + sound[went_on:] + array.array("h", [0]) * RATE


def main():
    failures = []
    for seed in (1, 2, 3):
        sound, long_ones = made_up_speech(seed)
        pause = next(at for at in quiet_starts(sound) if at > 3 * RATE)
        middle = next(at for at in long_ones if at > 3 * RATE)
        # Held inside a syllable, just before a pause, and a few samples into one, each out of phase.
        for held_at, phase in ((middle, 0), (middle, 53), (pause - 30, 101), (pause + 40, 7)):
            ok, said = check(sound, heard(sound, held_at, held_at, phase))
            if not ok:
                failures.append("seed %d: a good hold at %d failed:\n%s" % (seed, held_at, said))
        for name, went_on in (("lost", middle + int(0.15 * RATE)), ("repeated", middle - int(0.15 * RATE)),
                              ("lost", middle + int(0.05 * RATE))):
            ok, said = check(sound, heard(sound, middle, went_on, 29))
            if ok:
                failures.append("seed %d: a hold that %s %d samples passed:\n%s"
                                % (seed, name, abs(went_on - middle), said))
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
