#!/usr/bin/python3
# Provenance: histogram, moment and regression references computed with NumPy 1.24
# and SciPy 1.10 from the RR series of MIT-BIH record 100 (tests/analysis/core/
# rr_mitdb100.txt, values rounded to single precision as the program stores them);
# run once, output committed (CI has no Python).
"""Writes reference_mitdb100.txt beside itself: one "key value..." per line.

- skew: scipy.stats.skew(bias=True); kurtosis: scipy.stats.kurtosis(fisher=True, bias=True)
- counts: numpy.histogram with explicit edges HistLow - w/2 + k w, k = 0..K (w = 7.8125,
  range the series' minimum .. maximum; HistLow the largest multiple of w not above the
  minimum, the grid ending at the first multiple of w above the maximum, the last class
  excluded as the program does)
- r2, see: scipy.stats.linregress of RR[i+1] on RR[i]; SEE = sqrt(sum(resid^2) / (n - 2))
"""
import math
import os

import numpy as np
from scipy import stats

here = os.path.dirname(os.path.abspath(__file__))
rr = np.loadtxt(os.path.join(here, "../core/rr_mitdb100.txt")).astype(np.float32).astype(np.float64)

w = 7.8125
lo, hi = rr.min(), rr.max()
low = math.floor(lo / w) * w
high = (math.floor(hi / w) + 1) * w
K = int(round((high - low) / w))
edges = low - w / 2 + w * np.arange(K + 1)
counts, _ = np.histogram(rr, bins=edges)
# numpy closes the last bin on the right; the program's classes are half-open.
counts[-1] -= int(np.sum(rr == edges[-1]))

x, y = rr[:-1], rr[1:]
fit = stats.linregress(x, y)
resid = y - (fit.intercept + fit.slope * x)
see = math.sqrt(np.sum(resid ** 2) / (len(x) - 2))

with open(os.path.join(here, "reference_mitdb100.txt"), "w") as f:
    f.write("n %d\n" % len(rr))
    f.write("range %.17g %.17g\n" % (lo, hi))
    f.write("skew %.17g\n" % stats.skew(rr, bias=True))
    f.write("kurtosis %.17g\n" % stats.kurtosis(rr, fisher=True, bias=True))
    f.write("low %.17g\n" % low)
    f.write("classes %d\n" % K)
    f.write("counts " + " ".join(str(int(c)) for c in counts) + "\n")
    f.write("r2 %.17g\n" % (fit.rvalue ** 2))
    f.write("see %.17g\n" % see)
