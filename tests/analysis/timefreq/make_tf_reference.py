#!/usr/bin/python3
# Provenance: numpy (numpy.fft.rfft), on tf_14046_input.txt (the resampled series
# of data/RRIsamples/14046.RRI, 0.5 s step, samples 72000 .. 75699, made from
# MIT-BIH Long-Term ECG Database record 14046).
# Rebuilds the per-segment chain of the sequential FFT: 300-s segments at a 50 %
# step from 36000 s (segments 240 .. 250), 512 points each, samples / 100, mean
# removed, window, |FFT| x gain / (M/2), power squared from the single-precision
# amplitude, as a density with the window's power corrected, bands Low <= f <= High
# (each bin whole, half on a limit; peaks below High), total above the n.u. limit, n.u. in percent, peaks, band powers
# x 1e6 (amplitude bands: the amplitude of their power).
# Run once: /usr/bin/python3 make_tf_reference.py > tf_14046_reference.txt
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(HERE, "tf_14046_input.txt")) as f:
    first_index, count, dt = f.readline().split()
    first_index, count, dt = int(first_index), int(count), float(dt)
    rr = np.array([float(next(f)) for _ in range(count)])

LOW = [0.0, 0.003, 0.04, 0.15, 0.4]
HIGH = [0.003, 0.04, 0.15, 0.4, 1.0]
NU_LOW = 0.003
L, P, M = 300, 50, 512
FIRST, SEGMENTS = 240, 11
n = round(L / dt)
bins = M // 2
df = 1.0 / (M * dt)
freq = np.arange(bins) * df

j = np.arange(M)
WINDOWS = {
    "rectangular": (np.ones(M), 1.0),
    "hanning": (0.5 - 0.5 * np.cos(2 * np.pi * j / M), 2.0),
}


def spectrum(start, window, kind):
    x = rr[start - first_index:start - first_index + M] / 100.0
    x = x - x.mean()
    w, gain = WINDOWS[window]
    amp = np.abs(np.fft.rfft(x * w))[:bins] * gain / bins
    if kind == "power":
        amp = amp.astype(np.float32).astype(np.float64)
    # One-sided power per bin with the window's power corrected, as a density
    # in s^2/Hz (the samples are in tenths of a second); the amplitude
    # spectrum shows sqrt(2 x density).
    density = amp * amp / (2 * gain * gain * np.mean(w * w)) / 100 / df
    density[0] *= 0.5
    return density if kind == "power" else np.sqrt(2 * density)


def smoothed(v, k, m):
    idx = np.arange(k - m, k + m + 1)
    return np.sum(v[idx] * (m - np.abs(k - idx)) / m) / m


def segment(v, m, kind):
    total = v[freq > NU_LOW].sum() * df / 100
    first, last = (m, bins - 1 - m) if m else (0, bins - 1)
    out = []
    for b in range(5):
        area, squares, peak, peak_f = 0.0, 0.0, 0.0, None
        for k in range(first, last + 1):
            f = freq[k]
            if f > HIGH[b]:
                break
            if f < LOW[b]:
                continue
            x = smoothed(v, k, m) if m else v[k]
            if x > peak and f < HIGH[b]:
                peak, peak_f = x, f
            # Each bin counts whole, half when it lies exactly on a band limit.
            share = 0.5 if f in (LOW[b], HIGH[b]) else 1.0
            area += share * x * df
            squares += share * x * x * df
        # An amplitude band holds the amplitude of its power (ms).
        value = area * 1e6 if kind == "power" else np.sqrt(squares * 1e6)
        out.append((value, area / total, peak_f if peak_f is not None else -1))
    return out


print("segments", FIRST, SEGMENTS)
for window, kind, m in [("rectangular", "power", 0), ("hanning", "power", 12),
                        ("hanning", "amplitude", 0)]:
    print("case", window, kind, m)
    for s in range(FIRST, FIRST + SEGMENTS):
        start = round(s * n * P / 100)
        for b, (power, nu, peak) in enumerate(segment(spectrum(start, window, kind), m, kind)):
            print("%d %d %.17g %.17g %.17g" % (s, b, power, nu, peak))
