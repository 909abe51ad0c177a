#!/usr/bin/python3
# Provenance: direct DFT in pure Python (math.cos/math.sin sums, no FFT), on fft_100_input.txt
# (the resampled series of data/RRIsamples/100.RRI from the stretch start, 0.5 s step).
# Writes fft_100_reference.txt: for each case the stored band results of the FFT window
# (band powers in ms^2, core band powers, n.u., peak frequencies, totals, ratios), one
# "key value" per line. Run once: python3 make_fft_reference.py > fft_100_reference.txt
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(HERE, "fft_100_input.txt")) as f:
    n_stretch, points, dt = f.readline().split()
    points, dt = int(points), float(dt)
    rr = [float(next(f)) for _ in range(points)]

LOW = [0.0, 0.003, 0.04, 0.15, 0.4]
HIGH = [0.003, 0.04, 0.15, 0.4, 1.0]
NU_LOW = 0.003
n = points
half = n // 2
x = [v / 100.0 for v in rr]
mean = sum(x) / n
x = [v - mean for v in x]

def dft_magnitudes(signal):
    mags = []
    for k in range(half):
        re = im = 0.0
        for j, v in enumerate(signal):
            a = 2 * math.pi * k * j / n
            re += v * math.cos(a)
            im -= v * math.sin(a)
        mags.append(math.hypot(re, im))
    return mags

WINDOWS = {
    "rectangular": ([1.0] * n, 1.0),
    "hanning": ([0.5 - 0.5 * math.cos(2 * math.pi * j / n) for j in range(n)], 2.0),
}
df = 1.0 / (n * dt)
freq = [k * df for k in range(half)]

# One-sided power per bin with the window's power corrected (the bins add up to
# the variance), as a density in the display unit (s: a tenth of the samples'
# unit) per Hz.
spectra = {}
for name, (w, gain) in WINDOWS.items():
    power = sum(a * a for a in w) / n
    mags = dft_magnitudes([a * b for a, b in zip(x, w)])
    spectra[name] = [(1.0 if k else 0.5) * 2 * m * m / (n * n * power) / 100 / df
                     for k, m in enumerate(mags)]

def smoothed(v, k, m):
    return sum(v[j] * (m - abs(k - j)) / m for j in range(k - m, k + m + 1)) / m

def case(window, kind, source, m, enabled):
    density = spectra[window]
    # The amplitude spectrum shows sqrt(2 x density); its band value is the
    # amplitude of the band's power.
    v = density if kind == "power" else [math.sqrt(2 * d) for d in density]
    total = sum(val for f, val in zip(freq, v) if f > NU_LOW) * df / 100
    first, last = (m, half - 1 - m) if source == "smoothed" else (0, half - 1)
    def band(i):
        ks = [k for k in range(first, last + 1) if LOW[i] <= freq[k] <= HIGH[i]]
        vals = [smoothed(v, k, m) if source == "smoothed" else v[k] for k in ks]
        # Each bin counts whole, half when it lies exactly on a band limit.
        shares = [0.5 if freq[k] in (LOW[i], HIGH[i]) else 1.0 for k in ks]
        area = sum(s * val for s, val in zip(shares, vals)) * df
        squares = sum(s * val * val for s, val in zip(shares, vals)) * df
        peak = 0.0
        best = 0.0
        for k, val in zip(ks, vals):
            if val > best:
                best, peak = val, freq[k]
        return area, peak, (area * 1e6 if kind == "power" else math.sqrt(squares * 1e6))
    out = []
    powers, nus = [], []
    for i in range(5):
        area, peak, value = band(i)
        core = value if 1 <= i <= 3 else 0.0
        p = value if enabled[i] else 0.0
        nu = area / total if enabled[i] else 0.0
        powers.append(p)
        nus.append(nu)
        out += [("power%d" % i, p), ("core%d" % i, core), ("nu%d" % i, nu),
                ("peak%d" % i, peak if enabled[i] else 0.0)]
    out += [("total", sum(powers)), ("totalnu", sum(nus))]
    lf, hf = powers[2], powers[3]
    if lf and hf:
        out += [("lfhf", lf / hf), ("lfshare", lf / (lf + hf))]
    return out

CASES = [
    ("rectangular", "power", "original", 1, [1, 1, 1, 1, 1]),
    ("hanning", "power", "original", 1, [1, 0, 1, 1, 1]),
    ("hanning", "amplitude", "smoothed", 3, [0, 1, 1, 1, 0]),
]
print("df %.17g" % df)
print("bins %d" % half)
for window, kind, source, m, enabled in CASES:
    print("case %s %s %s %d %s" % (window, kind, source, m, "".join(str(e) for e in enabled)))
    for key, value in case(window, kind, source, m, enabled):
        print("%s %.17g" % (key, value))
