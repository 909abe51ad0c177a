#!/usr/bin/python3
# Provenance: scipy.signal.get_window 1.10.1 (Debian python3-scipy), run once; writes window_fixture.txt.
# Reference weights of the time windows. Periodic (DFT-even) forms for the
# cosine-sum and triangle windows, the symmetric form for Kaiser, and the
# exponential window decaying from 1 to 0.01. The cosine-tapered and Chebyshev
# windows have no scipy counterpart of the same definition; they are written
# out here with numpy from their definitions.
# Line format: window-index N attenuation-dB gain w(0) .. w(N-1)
# (gain is N / sum(w) for the windows whose gain is derived, else 0).
import math
import numpy as np
from scipy.signal import get_window

def kaiser_beta(a):
    if a < 13.26:
        return 0.0
    if a <= 60:
        return 0.76609 * (a - 13.26) ** 0.4 + 0.09834 * (a - 13.26)
    return 0.12438 * (a + 6.3)

def cosine_tapered(n):
    e = int(round(n / 10))  # Python rounds halves to even, like the program
    j = np.arange(n)
    w = np.ones(n)
    taper = (j < e) | (j >= n - e)
    w[taper] = 0.5 * (1 - np.cos(2 * np.pi * j[taper] / n))
    return w

def chebyshev(n, x):
    b = 1 / math.cos(math.pi * x / 2)
    b2 = b * b; d = b2 - 1; h = b2 / 2
    m = (n - 1) // 2; mm = m + 1
    p = np.zeros(n + 2); q = np.zeros(n + 2); c = np.zeros(n + 2)
    q[mm] = 1; c[mm - 1] = h; c[mm + 1] = h; c[mm] = d
    for _ in range(m - 1):
        for i in range(1, n + 1):
            p[i] = 2 * d * c[i] + b2 * (c[i - 1] + c[i + 1]) - q[i]
        q = c.copy(); c = p.copy()
    return p[1:n + 1] / p[mm]

def cosine(a):
    return ('general_cosine', a)

rows = []
for n in (16, 17, 64):
    for att in (40.0, 80.0):
        beta = kaiser_beta(att)
        specs = {
            1: get_window('hann', n),
            2: get_window(('general_hamming', 0.54), n),
            3: get_window(cosine([0.2810639, 0.5208972, 0.1980399]), n),
            4: get_window('bartlett', n),
            5: get_window('blackman', n),
            6: get_window(cosine([0.42323, 0.49755, 0.07922]), n),
            7: get_window(cosine([0.42659071, 0.49656062, 0.07684867]), n),
            8: cosine_tapered(n),
            9: get_window(('kaiser', beta), n, fftbins=False),
            10: chebyshev(n, att / (12 * n)),
            11: get_window(('exponential', 0, -(n - 1) / math.log(0.01)), n),
        }
        for index, w in specs.items():
            if att != 40.0 and index not in (9, 10):
                continue
            gain = n / w.sum() if index in (8, 9, 10) else 0.0
            rows.append(f"{index} {n} {att:g} {gain:.17g} " + " ".join(f"{v:.17g}" for v in w))

with open(__file__.replace('make_window_fixture.py', 'window_fixture.txt'), 'w') as f:
    f.write("\n".join(rows) + "\n")
