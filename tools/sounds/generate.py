#!/usr/bin/env python3
"""Synthesises the warning, confirmation and interface sounds. Every run writes the same bytes."""

import argparse
import math
import random
import struct
import wave
from itertools import accumulate
from pathlib import Path
from typing import NamedTuple

DEFAULT_OUTPUT = Path(__file__).resolve().parents[2] / "resources" / "sounds"

# Throughout, times are in seconds, frequencies in hertz and levels in decibels against full scale.
SAMPLE_RATE = 44_100
FULL_SCALE = 32_767
HIGHEST_PEAK = -3.0
LOUDNESS = -16.0
#: The ear sums up a sound over about this long, so a shorter one needs a higher peak to seem as loud.
LOUDNESS_WINDOW = 0.1
#: The poles of the A-weighting curve, which follows the ear at the modest level these sounds are played at.
WEIGHTING_LOW_CUTS = (20.6, 20.6, 107.7, 737.9)
WEIGHTING_HIGH_CUTS = (12_194.0, 12_194.0)
WEIGHTING_REFERENCE = 1_000.0
#: Takes out the constant part that a sudden onset leaves.
RUMBLE_CUT = 60.0
#: The last part of every sound, over which whatever still rings is brought down to nothing.
FADE_SHARE = 0.2

C5, D5, E5, G5, A5, C6, E6 = 523.25, 587.33, 659.26, 783.99, 880.0, 1046.5, 1318.51


class Mode(NamedTuple):
    """One way in which a body vibrates. All three are relative to its lowest."""

    frequency: float
    amplitude: float
    decay: float


# A dome is never quite round, so its modes come in close pairs, whose beating is the shimmer of a bell.
BELL = (Mode(1, 1, 1), Mode(1.003, 0.3, 0.9), Mode(2.42, 0.3, 0.45), Mode(2.428, 0.12, 0.4), Mode(4.1, 0.06, 0.2))
CHIME = (Mode(1, 1, 1), Mode(2, 0.18, 0.6), Mode(2.76, 0.08, 0.35), Mode(5.4, 0.015, 0.15))
TINE = (Mode(1, 1, 1), Mode(2, 0.25, 0.5), Mode(3, 0.08, 0.3))
# A marimba's bar is carved until its overtones lie near four and ten times its pitch.
MARIMBA_BAR = (Mode(1, 1, 1), Mode(3.98, 0.35, 0.25), Mode(9.8, 0.06, 0.08))
WOOD_BLOCK = (Mode(1, 1, 1), Mode(1.58, 0.5, 0.6), Mode(2.43, 0.25, 0.4), Mode(3.7, 0.08, 0.25))
GLASS = (Mode(1, 1, 1), Mode(1.002, 0.2, 1), Mode(2.32, 0.16, 0.4), Mode(4.25, 0.04, 0.15))

# The amplitudes of a steady tone's harmonics.
ROUND_WAVE = (1, 0.1, 0.05)
SOFT_SQUARE_WAVE = (1, 0, 0.25, 0, 0.08)


def sample_count(seconds):
    return round(seconds * SAMPLE_RATE)


def sine(cycles):
    return math.sin(math.tau * cycles)


def ramp(time, length):
    """Rises from 0 to 1 over `length` without a corner, which would be heard as a click."""
    return math.sin(math.pi / 2 * min(max(time / length, 0), 1)) ** 2


# A voice gives its amplitude at each time since its own start.


def strike(body, pitch, decay, attack):
    """A struck body, whose lowest mode falls to 1/e in `decay`. A longer `attack` is a softer mallet."""
    return lambda time: ramp(time, attack) * sum(
        mode.amplitude * math.exp(-time / (decay * mode.decay)) * sine(pitch * mode.frequency * time) for mode in body)


def beep(harmonics, pitch, length, attack, release):
    return lambda time: ramp(time, attack) * ramp(length - time, release) * sum(
        amplitude * sine(pitch * number * time) for number, amplitude in enumerate(harmonics, start=1))


def bubble(from_pitch, to_pitch, glide, decay, attack):
    """A tone that slides as it dies, like a bubble that reaches the surface."""
    return lambda time: ramp(time, attack) * math.exp(-time / decay) * sine(
        to_pitch * time + (from_pitch - to_pitch) * glide * (1 - math.exp(-time / glide)))


def knock(lowest, highest, decay, attack, mode_count=40):
    """The noise of one thing hitting another: a crowd of unrelated modes."""
    # Of a seeded generator, only random() is promised to stay the same between versions of Python.
    chance = random.Random(0).random
    modes = [(lowest * (highest / lowest) ** chance(), chance()) for _ in range(mode_count)]
    return lambda time: ramp(time, attack) * math.exp(-time / decay) / math.sqrt(mode_count) * sum(
        sine(frequency * time + phase) for frequency, phase in modes)


class Sound(NamedTuple):
    length: float
    #: Of each: its start, its amplitude and its voice.
    notes: list
    loudness: float = LOUDNESS


# Where there is a tune, a warning's falls and a confirmation's rises, so the two are told apart without looking.
SOUNDS = {
    "typewriter": Sound(1.6, [
        (0, 0.6, knock(700, 5_000, decay=0.006, attack=0.001)),
        (0.002, 1, strike(BELL, 1_860, decay=0.28, attack=0.001)),
    ]),
    "chime": Sound(1.2, [
        (0, 1, strike(CHIME, A5, decay=0.2, attack=0.012)),
        (0.17, 1, strike(CHIME, E5, decay=0.2, attack=0.012)),
    ]),
    "double_beep": Sound(0.32, [
        (0, 1, beep(ROUND_WAVE, A5, length=0.1, attack=0.01, release=0.03)),
        (0.16, 1, beep(ROUND_WAVE, A5, length=0.1, attack=0.01, release=0.03)),
    ]),
    "descending": Sound(0.8, [
        (0, 0.85, strike(TINE, A5, decay=0.08, attack=0.006)),
        (0.13, 0.9, strike(TINE, G5, decay=0.08, attack=0.006)),
        (0.26, 1, strike(TINE, D5, decay=0.1, attack=0.006)),
    ]),
    "marimba": Sound(0.55, [
        (0, 0.35, knock(250, 1_400, decay=0.007, attack=0.001)),
        (0, 1, strike(MARIMBA_BAR, C5, decay=0.09, attack=0.002)),
    ]),
    "blip": Sound(0.14, [
        (0, 1, beep(SOFT_SQUARE_WAVE, E6, length=0.045, attack=0.004, release=0.01)),
        (0.04, 1, beep(SOFT_SQUARE_WAVE, A5, length=0.09, attack=0.005, release=0.06)),
    ]),
    "confirmation_chime": Sound(0.8, [
        (0, 0.8, strike(CHIME, G5, decay=0.09, attack=0.005)),
        (0.1, 1, strike(CHIME, C6, decay=0.13, attack=0.005)),
    ]),
    "soft_pop": Sound(0.14, [
        (0, 1, bubble(380, 950, glide=0.018, decay=0.022, attack=0.006)),
    ]),
    "wooden_tick": Sound(0.16, [
        (0, 0.3, knock(600, 3_500, decay=0.004, attack=0.001)),
        (0, 1, strike(WOOD_BLOCK, 1_080, decay=0.018, attack=0.001)),
    ]),
    "glass_ping": Sound(0.8, [
        (0, 1, strike(GLASS, 2_640, decay=0.13, attack=0.0015)),
    ]),
    # It goes with every message in the settings window's status line, and is not meant to draw attention.
    "ui_click": Sound(0.06, [
        (0, 0.8, knock(1_200, 4_500, decay=0.003, attack=0.0007)),
        (0, 1, strike(WOOD_BLOCK, 1_500, decay=0.005, attack=0.0007)),
    ], loudness=LOUDNESS - 10),
}


def low_pass(samples, frequency):
    share = 1 - math.exp(-math.tau * frequency / SAMPLE_RATE)
    return list(accumulate(samples, lambda last, sample: last + share * (sample - last), initial=0))[1:]


def high_pass(samples, frequency):
    return [sample - low for sample, low in zip(samples, low_pass(samples, frequency))]


def loudest_energy(samples):
    """The A-weighted energy of the loudest stretch."""
    for frequency in WEIGHTING_LOW_CUTS:
        samples = high_pass(samples, frequency)
    for frequency in WEIGHTING_HIGH_CUTS:
        samples = low_pass(samples, frequency)
    window = sample_count(LOUDNESS_WINDOW)
    totals = [0] * window + list(accumulate(sample * sample for sample in samples))
    return max(end - start for start, end in zip(totals, totals[window:]))


def loudness(samples):
    """Against a full-scale tone at the reference frequency."""
    reference = [sine(WEIGHTING_REFERENCE * index / SAMPLE_RATE) for index in range(sample_count(LOUDNESS_WINDOW))]
    return 10 * math.log10(loudest_energy(samples) / loudest_energy(reference))


def render(sound):
    mix = [0.0] * sample_count(sound.length)
    for start, amplitude, voice in sound.notes:
        first = sample_count(start)
        for index in range(first, len(mix)):
            mix[index] += amplitude * voice((index - first) / SAMPLE_RATE)
    last = len(mix) - 1
    faded = [sample * ramp(last - index, FADE_SHARE * last) for index, sample in enumerate(high_pass(mix, RUMBLE_CUT))]
    gain = 10 ** ((sound.loudness - loudness(faded)) / 20)
    return [sample * gain for sample in faded]


def write_wave(path, samples):
    with wave.open(str(path), "wb") as file:
        file.setnchannels(1)
        file.setsampwidth(struct.calcsize("h"))
        file.setframerate(SAMPLE_RATE)
        file.writeframes(b"".join(struct.pack("h", round(sample * FULL_SCALE)) for sample in samples))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--output", type=Path, default=DEFAULT_OUTPUT, help="default: resources/sounds")
    output = parser.parse_args().output
    output.mkdir(parents=True, exist_ok=True)
    for name, sound in SOUNDS.items():
        samples = render(sound)
        peak = 20 * math.log10(max(map(abs, samples)))
        if peak > HIGHEST_PEAK:
            raise SystemExit(f"error: {name} peaks at {peak:.1f} dB; let it ring longer or make it quieter")
        write_wave(output / f"{name}.wav", samples)
        print(f"{name}.wav: {sound.length:.2f} s, peak {peak:.1f} dB, loudness {loudness(samples):.1f} dB")


if __name__ == "__main__":
    main()
