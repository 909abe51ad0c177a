#!/usr/bin/python3
# Times the Lomb program (add1, whole run: read, periodogram, write) against
# scipy.signal.lombscargle (direct sums) on the 24-hour series of bench_lomb.cpp
# and the frequency grid add1 writes; also reports how far the two agree.
# Usage: /usr/bin/python3 bench/bench_lomb_scipy.py build/rel/bin/add1
import math
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from scipy.signal import lombscargle

add1 = os.path.abspath(sys.argv[1])
work = tempfile.mkdtemp(prefix='lomb_bench_')
t = 0.0
i = 0
times, rrs = [], []
while t < 86400000.0:
    ts = t / 1000
    rr = (860 + 45 * math.sin(2 * math.pi * 0.25 * ts) + 30 * math.sin(2 * math.pi * 0.09 * ts) +
          60 * math.sin(2 * math.pi * ts / 5400) + 15 * math.sin(0.7 * i))
    t += rr
    i += 1
    times.append(math.floor(t + 0.5))
    rrs.append(math.floor(rr + 0.5))
beats = os.path.join(work, 'templ.$$$')
with open(beats, 'w', newline='') as f:
    f.writelines('%d %d\r\n' % (a, b) for a, b in zip(times, rrs))

start = time.perf_counter()
subprocess.run([add1, '-P', beats], cwd=work, check=True)
fast_s = time.perf_counter() - start
out = np.loadtxt(os.path.join(work, 'templ.tmp'))
freqs, values = out[:, 0], out[:, 1]

tt = np.array(times, dtype=float) / 1000
y = np.array(rrs, dtype=float)
y -= y.mean()
start = time.perf_counter()
p = lombscargle(tt, y, 2 * np.pi * freqs)
scipy_s = time.perf_counter() - start

span = tt[-1] - tt[0]
direct = p * 2 * span / len(tt) * 1e-9  # the same units as add1 -P
rel = np.abs(values - direct) / direct
print('beats %d, frequencies %d' % (len(tt), len(freqs)))
print('add1 whole run %.3f s, scipy.signal.lombscargle %.1f s, ratio %.0f' %
      (fast_s, scipy_s, scipy_s / fast_s))
print('relative difference: median %.2e, 99.9%% %.2e, max %.2e' %
      (np.median(rel), np.quantile(rel, 0.999), rel.max()))
