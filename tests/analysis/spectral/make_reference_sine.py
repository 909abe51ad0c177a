#!/usr/bin/python3
"""The reference sine series and its spectral powers from numpy/scipy.

RR(t) = 800 + 30 sin(2 pi 0.1 t) + 20 sin(2 pi 0.25 t) ms, t the time (s) at which the
interval starts; each beat is placed by adding the interval to the time (integrating
the series). The LF sine carries 30^2/2 = 450 ms^2, the HF sine 20^2/2 = 200 ms^2.

Writes
  reference_sine.RRI         30 min of the series (the tests extend it to 2 h and 24 h
                             with the same recurrence and check it against this file);
  reference_sine_bands.txt   per length: the points the FFT window analyses, the variance
                             of those samples, and LF and HF (ms^2) by scipy's periodogram
                             (Hann window) and by Welch's method (Hann, 512 points), on the
                             series resampled every 0.5 s by a cubic spline.
Run once: python3 make_reference_sine.py; the outputs are committed.
"""
import math
import os

import numpy as np
from scipy import signal
from scipy.interpolate import CubicSpline

HERE = os.path.dirname(os.path.abspath(__file__))
DT = 0.5


def beats(seconds):
    t, times, rrs = 0.0, [], []
    while t < seconds:
        rr = 800 + 30 * math.sin(2 * math.pi * 0.1 * t) + 20 * math.sin(2 * math.pi * 0.25 * t)
        rr = round(rr, 2)  # as the RRI file holds it
        t += rr / 1000
        times.append(t)
        rrs.append(rr)
    return np.array(times), np.array(rrs)


def analysed_points(seconds):
    n = int(seconds / DT)
    p = 1
    while True:
        p *= 2
        if n == p:
            n -= 1
        if n <= p:
            break
    half = n // 2
    return 1 << (half - 1).bit_length()


def band(f, p, lo, hi):
    sel = (f >= lo) & (f <= hi)
    return float(np.sum(p[sel]) * (f[1] - f[0]))


times, rrs = beats(1800.0)
with open(os.path.join(HERE, "reference_sine.RRI"), "w", newline="") as out:
    out.write("".join("%.2f\t%.2f\r\n" % (t * 1000, rr) for t, rr in zip(times, rrs)))

lines = ["# seconds points variance periodogram_lf periodogram_hf welch_lf welch_hf"]
for seconds in (1800, 7200, 86400):
    times, rrs = beats(float(seconds))
    spline = CubicSpline(times, rrs)
    grid = DT * np.arange(1, int(times[-1] / DT) + 1)
    grid = grid[grid >= times[0]]
    x = spline(grid)
    points = analysed_points(seconds)
    x = x[:points]
    f, p = signal.periodogram(x, fs=1 / DT, window="hann", detrend="constant", scaling="density")
    fw, pw = signal.welch(x, fs=1 / DT, window="hann", nperseg=512, detrend="constant")
    lines.append("%d %d %.4f %.4f %.4f %.4f %.4f" % (
        seconds, points, float(np.var(x)), band(f, p, 0.04, 0.15), band(f, p, 0.15, 0.4),
        band(fw, pw, 0.04, 0.15), band(fw, pw, 0.15, 0.4)))
with open(os.path.join(HERE, "reference_sine_bands.txt"), "w") as out:
    out.write("\n".join(lines) + "\n")
