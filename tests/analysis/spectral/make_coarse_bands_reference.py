#!/usr/bin/python3
# Provenance: scipy.signal.periodogram (Hann, density, constant detrend) on the series
# 150 + 4 sin(2 pi 0.4 t) + 3 sin(2 pi 1.2 t) ms every 0.1 s, stored as single precision
# as the resampled series is. For 64, 128, 512 and 2048 points and the segments starting
# at samples 0 and 10240 (1,024-s segments at a 100 % step), the sum of the periodogram's
# bins x df in the small-animal LF band (0.2-0.75 Hz) and HF band (0.75-2.5 Hz): a bin
# inside a band counts whole, one exactly on a limit half. The sines carry 8 and 4.5 ms^2.
# Writes coarse_bands_reference.txt, "points start lf_ms2 hf_ms2" per line.
# Run once: /usr/bin/python3 make_coarse_bands_reference.py
import os

import numpy as np
from scipy import signal

HERE = os.path.dirname(os.path.abspath(__file__))
DT = 0.1
t = DT * np.arange(20480 + 2048)
rr = (150 + 4 * np.sin(2 * np.pi * 0.4 * t) + 3 * np.sin(2 * np.pi * 1.2 * t)).astype(np.float32)


def band(f, p, lo, hi):
    share = np.where((f == lo) | (f == hi), 0.5, 1.0)
    inside = (f >= lo) & (f <= hi)
    return float(np.sum(p[inside] * share[inside]) * (f[1] - f[0]))


lines = ["# points start lf_ms2 hf_ms2 (scipy periodogram, Hann, bins in the band)"]
for points in (64, 128, 512, 2048):
    for start in (0, 10240):
        x = rr[start:start + points].astype(np.float64)
        f, p = signal.periodogram(x, fs=1 / DT, window="hann", detrend="constant",
                                  scaling="density")
        lines.append("%d %d %.6f %.6f" % (points, start, band(f, p, 0.2, 0.75),
                                          band(f, p, 0.75, 2.5)))
with open(os.path.join(HERE, "coarse_bands_reference.txt"), "w") as out:
    out.write("\n".join(lines) + "\n")
