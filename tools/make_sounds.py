#!/usr/bin/env python3
"""Writes every sound clip of the game into assets/sounds/ as 16-bit mono WAV.

Each clip is synthesised here from sine, square and noise voices with short envelopes, so the
output is the same on every run and nothing comes from outside. Run from anywhere:
    python3 tools/make_sounds.py
"""
import math
import os
import random
import struct
import wave

RATE = 22050  # plenty for these tones, and half the download of 44.1 kHz
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")


def env(t, attack, length, curve=4.0):
    """Quick attack, exponential-ish decay to silence at `length`."""
    if t < attack:
        return t / attack
    x = (t - attack) / max(1e-6, length - attack)
    return max(0.0, (1.0 - x)) ** curve


def tone(freq, t, shape="sine"):
    phase = (freq * t) % 1.0
    if shape == "sine":
        return math.sin(2 * math.pi * phase)
    if shape == "square":
        return 1.0 if phase < 0.5 else -1.0
    if shape == "tri":
        return 4 * abs(phase - 0.5) - 1
    raise ValueError(shape)


def render(length, voice, rate=RATE):
    return [voice(i / rate) for i in range(int(length * rate))]


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def at(offset, track, rate=RATE):
    return [0.0] * int(offset * rate) + track


def note(freq, length, shape="sine", gain=0.5, attack=0.005, curve=3.0, glide=0.0):
    def voice(t):
        f = freq * (1 + glide * t / length)
        return gain * env(t, attack, length, curve) * tone(f, t, shape)

    return render(length, voice)


def noise(length, gain=0.4, curve=6.0, seed=1, lowpass=0.2):
    rng = random.Random(seed)
    out, last = [], 0.0
    for i in range(int(length * RATE)):
        last += lowpass * (rng.uniform(-1, 1) - last)  # one-pole low-pass: softer than white
        out.append(gain * env(i / RATE, 0.002, length, curve) * last * 3)
    return out


def write(name, samples, rate=RATE, peak=0.85):
    top = max(1e-6, max(abs(s) for s in samples))
    scale = min(1.0, peak / top)
    frames = b"".join(struct.pack("<h", int(max(-1, min(1, s * scale)) * 32767)) for s in samples)
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


def arpeggio(freqs, step, length, shape="tri", gain=0.4):
    return mix(*[at(i * step, note(f, length, shape, gain)) for i, f in enumerate(freqs)])


def music(rate=22050):
    """A gentle four-bar loop (C, Am, F, G) whose end meets its start without a click."""
    bar = 1.0
    chords = [(261.6, 329.6, 392.0), (220.0, 261.6, 329.6), (174.6, 220.0, 261.6),
              (196.0, 246.9, 293.7)]
    length = bar * len(chords)
    out = [0.0] * int(length * rate)
    for c, chord in enumerate(chords):
        for beat in range(4):
            start = c * bar + beat * bar / 4
            f = chord[beat % 3] * (2 if beat == 3 else 1)
            for i in range(int(0.24 * rate)):
                t = i / rate
                out[int(start * rate) + i] += 0.22 * env(t, 0.01, 0.24, 2.0) * tone(f, t, "tri")
        for f in chord:  # a soft pad under the plucks
            for i in range(int(bar * rate)):
                t = i / rate
                fade = min(1.0, t / 0.05, (bar - t) / 0.05)
                out[int(c * bar * rate) + i] += 0.05 * fade * tone(f / 2, t, "sine")
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    # UI
    write("tap", mix(note(1400, 0.05, "sine", 0.6, 0.001, 5), noise(0.015, 0.2, 8, seed=2)))
    write("tab", note(900, 0.07, "tri", 0.5, 0.002, 4))
    write("ticking", mix(*[at(i * 0.25, note(2200 if i % 2 else 1800, 0.03, "square", 0.25,
                                              0.001, 6)) for i in range(4)]))
    write("coin", mix(note(1318.5, 0.08, "square", 0.25, 0.002, 2),
                      at(0.07, note(1975.5, 0.25, "square", 0.25, 0.002, 3))))
    # chain events
    write("pick", note(660, 0.16, "sine", 0.6, 0.003, 3, glide=0.6))      # a lip joins
    write("good", arpeggio([523.3, 659.3, 784.0, 1046.5], 0.06, 0.2))      # good water, gate
    write("gate", arpeggio([392.0, 523.3, 659.3], 0.05, 0.18, "square", 0.2))
    write("bad", mix(note(180, 0.45, "square", 0.3, 0.01, 2, glide=-0.4),  # bad water
                     noise(0.3, 0.25, 3, seed=3, lowpass=0.05)))
    write("hit", mix(note(90, 0.25, "sine", 0.9, 0.001, 4, glide=-0.5),    # board, hand, pit
                     noise(0.12, 0.5, 5, seed=4, lowpass=0.3)))
    write("heart", note(880, 0.12, "sine", 0.5, 0.002, 3, glide=0.25))
    write("cut", mix(noise(0.09, 0.5, 4, seed=5, lowpass=0.9),             # a knife's swish
                     at(0.02, note(1700, 0.12, "sine", 0.3, 0.001, 4, glide=-0.5))))
    write("grab", mix(note(240, 0.18, "tri", 0.6, 0.002, 3, glide=0.5),   # a hand snatches
                      noise(0.06, 0.3, 5, seed=6, lowpass=0.4)))
    write("fall", note(620, 0.5, "sine", 0.5, 0.005, 1.5, glide=-0.7))     # down a pit
    write("lose", mix(note(330, 0.14, "square", 0.25, 0.002, 3, glide=-0.3),  # one member gone
                      at(0.06, note(247, 0.16, "square", 0.22, 0.002, 3, glide=-0.3))))
    write("catch", mix(note(784, 0.1, "tri", 0.45, 0.002, 3),             # a finish box catch
                       at(0.05, note(1175, 0.16, "tri", 0.4, 0.002, 3))))
    # finale moments
    write("cube", note(520, 0.1, "tri", 0.5, 0.002, 3, glide=0.1))
    write("finish", mix(arpeggio([523.3, 659.3, 784.0], 0.1, 0.3, "square", 0.2),
                        at(0.3, note(1046.5, 0.6, "square", 0.22, 0.005, 2))))
    write("win", mix(arpeggio([392.0, 523.3, 659.3, 784.0], 0.09, 0.3, "tri", 0.35),
                     at(0.36, mix(note(1046.5, 0.8, "tri", 0.35, 0.01, 2),
                                  note(784.0, 0.8, "tri", 0.25, 0.01, 2)))))
    write("fail", arpeggio([392.0, 370.0, 349.2, 261.6], 0.18, 0.35, "square", 0.2))
    write("music", music(), rate=22050, peak=0.6)


if __name__ == "__main__":
    main()
