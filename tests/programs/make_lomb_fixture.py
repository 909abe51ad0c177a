#!/usr/bin/python3
# Provenance: scipy.signal.lombscargle (SciPy 1.10.1, Debian 12 python3-scipy), direct sums, on rr/real_rri.txt of the shared test data.
# Writes lomb_real_input.txt (the beat file the analysis program would write for
# that series) and lomb_real_scipy.txt ("f P" per line: frequency in Hz and the
# unnormalised periodogram of the RR values, mean removed, in ms^2) on the grid
# of the Lomb program: step 1 / (4 span), up to max(1 Hz, beats / span).
# Run once from this folder: /usr/bin/python3 make_lomb_fixture.py [path/to/real_rri.txt]
import math
import os
import sys

import numpy as np
from scipy.signal import lombscargle

here = os.path.dirname(os.path.abspath(__file__))
src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '../../../shared/data/rr/real_rri.txt')
rr = np.loadtxt(src)
rr = rr[rr > 0]  # the file ends with a 0 that is no interval

# Times as the analysis program writes them: running sum of the intervals,
# both rounded to whole milliseconds (halves away from zero).
def round_half_away(x):
    return np.sign(x) * np.floor(np.abs(x) + 0.5)

t_ms = round_half_away(np.cumsum(rr))
r_ms = round_half_away(rr)
with open(os.path.join(here, 'lomb_real_input.txt'), 'w', newline='') as f:
    for t, r in zip(t_ms, r_ms):
        f.write('%d %d\r\n' % (t, r))

t = t_ms / 1000.0
y = r_ms - r_ms.mean()
n = len(t)
span = t[-1] - t[0]
step = 1.0 / (4 * span)
count = int(math.ceil(max(1.0, n / span) / step * (1 - 1e-12)))
freqs = np.arange(1, count + 1) * step
p = lombscargle(t, y, 2 * np.pi * freqs)
with open(os.path.join(here, 'lomb_real_scipy.txt'), 'w', newline='') as f:
    for fr, v in zip(freqs, p):
        f.write('%.17g %.17g\n' % (fr, v))
