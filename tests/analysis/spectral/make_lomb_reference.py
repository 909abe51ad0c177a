#!/usr/bin/python3
"""Reference band powers of the Lomb window for ../shared/data/rr/real_rri.txt (the whole
series as the analysed stretch), from scipy.signal.lombscargle by direct sums.

The input is what the window hands to the Lomb program: running time and RR, whole ms. The
frequencies are the program's grid (step 1 / (4 span), up to max(1 Hz, beats / span)); the
periodogram becomes the one-sided density S = P * 2 span / beats (ms^2/Hz). The bands are
walked as the window does (every point from the low limit up to and including the first point
above the high limit, never above the mean Nyquist frequency); the area counts a point inside
the band whole and one exactly on a limit half. The n.u. total sums S from the n.u. low limit
up to the mean Nyquist frequency beats / (2 span). Writes lomb_real_reference.txt: one line per band,
"band power_ms2 nu peak_hz". Run once with scipy installed; the output is committed."""
import math
import sys

import numpy as np
from scipy.signal import lombscargle

source = sys.argv[1] if len(sys.argv) > 1 else "../../../../shared/data/rr/real_rri.txt"
rr = np.array([float(x) for x in open(source).read().split() if float(x) > 0])  # ends with a 0
t = np.cumsum(rr)
t_ms = np.floor(t + 0.5)
rr_ms = np.floor(rr + 0.5)
n = len(rr_ms)
span = (t_ms[-1] - t_ms[0]) / 1000
top = max(1.0, n / span)
step = 1 / (4 * span)
count = max(2, int(math.ceil(top / step * (1 - 1e-12))))
f = step * np.arange(1, count + 1)
y = rr_ms - rr_ms.mean()
p = lombscargle(t_ms / 1000, y, 2 * math.pi * f, precenter=False, normalize=False)
s = p * 2 * span / n

low = [0.0, 0.003, 0.04, 0.15, 0.4]
high = [0.003, 0.04, 0.15, 0.4, 1.0]
names = ["ULF", "VLF", "LF", "HF", "VHF"]
nu_low = 0.003
nyquist = n / (2 * span)
total = s[(f >= nu_low) & (f <= nyquist)].sum() * step / 100

with open("lomb_real_reference.txt", "w") as out:
    out.write("# beats %d span_s %.6f step_hz %.12g points %d nu_low %.3f total %.12g\n"
              % (n, span, step, count, nu_low, total))
    for b in range(5):
        area, peak, peak_f = 0.0, 0.0, 0.0
        for k in range(count):
            if f[k] > nyquist or low[b] >= nyquist:
                break  # every band ends at the mean Nyquist frequency
            if f[k] >= low[b]:
                v = s[k]
                if v > peak:
                    peak, peak_f = v, f[k]
                # Each point counts whole, half exactly on a band limit, and
                # the first point above the band (drawn with it) not at all.
                if f[k] <= high[b]:
                    area += (0.5 if f[k] in (low[b], high[b]) else 1.0) * v * step
            if f[k] > high[b] or k == count - 1:
                break
        out.write("%s %.12g %.12g %.12g\n" % (names[b], area, area / total, peak_f))
