#!/usr/bin/python3
# Reference magnitudes of 8th-order Butterworth designs from scipy.signal.butter
# (bilinear transform with prewarping); writes filter_response.txt beside it.
import numpy as np
from scipy import signal

cases = [
    # kind, fs, f1, f2 (f2 unused for low/high)
    ("band", 500.0, 0.5, 40.0),
    ("band", 1000.0, 1.0, 100.0),
    ("band", 360.0, 0.5, 40.0),
    ("band", 250.0, 5.0, 15.0),
    ("low", 500.0, 40.0, 0.0),
    ("high", 500.0, 0.5, 0.0),
]

lines = ["# kind fs f1 f2 freq magnitude  (scipy %s)" % __import__("scipy").__version__]
for kind, fs, f1, f2 in cases:
    if kind == "band":
        sos = signal.butter(8, [f1, f2], "band", fs=fs, output="sos")
        centre = np.sqrt(f1 * f2)
        freqs = [f1, f2, centre, f1 / 4, f1 / 2, 2 * f2, 4 * f2, 0.45 * fs]
    else:
        sos = signal.butter(8, f1, kind, fs=fs, output="sos")
        freqs = [f1, f1 / 4, f1 / 2, 2 * f1, 4 * f1, 0.45 * fs]
    freqs = [f for f in freqs if 0 < f < fs / 2]
    _, h = signal.sosfreqz(sos, worN=np.array(freqs), fs=fs)
    for f, v in zip(freqs, h):
        lines.append("%s %.6g %.6g %.6g %.10g %.12e" % (kind, fs, f1, f2, f, abs(v)))

with open(__file__.replace("make_filter_fixture.py", "filter_response.txt"), "w") as out:
    out.write("\n".join(lines) + "\n")
