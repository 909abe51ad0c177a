#!/usr/bin/python3
"""Writes the heart-sound WAV fixtures and the reference envelope.

beats.wav: 4000 Hz, a 60 Hz burst of 50 ms every 0.8 s, 30 times (as
`sox -D -n -r 4000 -b 16 -c 1 beats.wav synth 0.05 sine 60 pad 0 0.75 repeat 29`
writes it, at half scale). beats_envelope.raw: its 500 Hz block means turned
into the triangle-smoothed envelope (S = 10) by the direct sum, 16-bit LE.
The other files each break or stretch one header rule.
Run once: /usr/bin/python3 make_wav_fixtures.py (needs numpy)."""
import os
import struct
import wave

import numpy as np

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wav")


def bursts(rate, count=30):
    t = np.arange(int(0.05 * rate)) / rate
    burst = np.round(16000 * np.sin(2 * np.pi * 60 * t)).astype(np.int16)
    period = np.zeros(int(0.8 * rate), dtype=np.int16)
    period[: burst.size] = burst
    return np.tile(period, count)


def write_wave(name, rate, samples):
    with wave.open(os.path.join(HERE, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(samples.astype("<i2").tobytes())


def riff(name, fmt_chunk, chunks):
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt_chunk)) + fmt_chunk + chunks
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def fmt(rate, tag=1, channels=1, bits=16, extension=None):
    c = struct.pack("<HHIIHH", tag, channels, rate, rate * 2 * channels, 2 * channels, bits)
    if extension is not None:
        c += struct.pack("<H", len(extension)) + extension
    return c


def data(samples, declared=None):
    raw = samples.astype("<i2").tobytes()
    return b"data" + struct.pack("<I", len(raw) if declared is None else declared) + raw


def envelope(x, s):
    a = np.abs(x.astype(np.int64))
    w = s - np.abs(np.arange(-s, s + 1))
    return np.array(
        [np.round(2 * np.sum(a[m - s : m + s + 1] * w) / s / (2 * s)) for m in range(s, a.size - s)]
    ).astype("<i2")


def main():
    os.makedirs(HERE, exist_ok=True)
    x = bursts(4000)
    write_wave("beats.wav", 4000, x)
    means = np.round(x[: x.size // 8 * 8].reshape(-1, 8).mean(axis=1)).astype(np.int64)
    envelope(means, 10).tofile(os.path.join(HERE, "beats_envelope.raw"))

    short = bursts(8000, 3)
    write_wave("rate8000.wav", 8000, short)
    riff("rate44100.wav", fmt(44100), data(np.zeros(100)))
    riff("fmt18.wav", fmt(4000, extension=b""), data(bursts(4000, 3)))
    riff("list_before_data.wav", fmt(4000), b"LIST" + struct.pack("<I", 4) + b"INFO" + data(x[:400]))
    riff("stereo.wav", fmt(4000, channels=2), data(np.zeros(100)))
    riff("float.wav", fmt(4000, tag=3), data(np.zeros(100)))
    riff("bits8.wav", fmt(4000, bits=8), data(np.zeros(100)))
    riff("rate0.wav", fmt(0), data(np.zeros(100)))
    # A data size far beyond the end of the file: the samples present count.
    riff("data_past_end.wav", fmt(4000), data(bursts(4000, 3), declared=0x7FFFFFF0))
    write_wave("silence.wav", 500, np.zeros(500 * 12, dtype=np.int16))
    with open(os.path.join(HERE, "beats.wav"), "rb") as f:
        head = f.read(30)
    with open(os.path.join(HERE, "cut_header.wav"), "wb") as f:
        f.write(head)


if __name__ == "__main__":
    main()
