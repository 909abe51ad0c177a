#!/usr/bin/python3
"""Writes lomb_synthetic.RRI: 30 min of RR = 800 + 30 sin(2 pi 0.1 t) + 20 sin(2 pi 0.25 t) ms,
t the time (s) at which the interval starts. Its LF and HF sines carry 30^2/2 = 450 and
20^2/2 = 200 ms^2. Run once; the output is committed."""
import math

t = 0.0
lines = []
while t < 1800.0:
    rr = 800 + 30 * math.sin(2 * math.pi * 0.1 * t) + 20 * math.sin(2 * math.pi * 0.25 * t)
    t += rr / 1000
    lines.append("%.2f\t%.2f" % (t * 1000, rr))
with open("lomb_synthetic.RRI", "w", newline="") as f:
    f.write("\r\n".join(lines) + "\r\n")
