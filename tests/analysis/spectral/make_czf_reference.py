#!/usr/bin/python3
# Provenance: the variogram computed afresh in pure Python from its definition (sums of squared
# differences of the single-precision intervals l beats apart, over 2N), on two series: the ramp
# 80, 81, ..., 120 ms (41 beats, mean 100 ms, 0.5 s sampling) and the RR column of
# data/RRIsamples/100.RRI taken whole (0.5 s sampling).
# Writes czf_ramp_variogram.txt, czf_ramp_results.txt, czf_ramp_results_nofft.txt (the text files
# of the ramp as the window writes them) and czf_100_reference.txt ("key value" lines).
# Run once: python3 make_czf_reference.py
import os
import struct
from decimal import ROUND_HALF_UP, Decimal

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "..")


def single(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def variogram(rr, mean, sampling):
    n = len(rr)
    res = 1 / mean
    limit = 1 / (2 * sampling)
    x, v = [0.0], [0.0]
    lag = 0
    while limit > x[-1]:
        lag += 1
        s = 0.0
        for j in range(n - lag):
            d = rr[j + lag] - rr[j]
            s += d * d
        v.append(s / (2 * n))
        x.append(lag * res)
    return x, v, lag, res


def sums(x, v, last):
    out = [0.0, 0.0, 0.0]
    lag = 1
    while lag <= last and x[lag] <= 0.04:
        out[0] += v[lag]
        lag += 1
    while lag <= last and x[lag] <= 0.15:
        out[1] += v[lag]
        lag += 1
    while lag <= last and x[lag] < 0.4:
        out[2] += v[lag]
        lag += 1
    return out


def fixed(value, decimals):
    # Halves away from zero on the exact binary value.
    q = Decimal(1).scaleb(-decimals)
    return str(Decimal(value).quantize(q, rounding=ROUND_HALF_UP))


def write(name, lines):
    with open(os.path.join(HERE, name), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))


# ---- The ramp: text files ----
ramp = [single(80.0 + i) for i in range(41)]
x, v, last, res = variogram(ramp, 100.0, 0.5)
header = [
    "CZF (Conte, Zbilut, Federici) Analysis",
    "of ramp.RRI from 0.0 s to 20.5 s",
    "(%d spectral components,   res.=%s Hz)" % (last, fixed(res, 8)),
]
write("czf_ramp_variogram.txt",
      header + ["  ", "Freq.(Hz)\t\tVariogram-Values (ms*ms)", "  ", "  "] +
      ["%s\t\t%s" % (fixed(x[l], 8), fixed(v[l], 3)) for l in range(1, last + 1)])

vlf, lf, hf = sums(x, v, last)
total = vlf + lf + hf
rows = [
    ("VLF (ms*ms)        = ", vlf, 2),
    ("LF (ms*ms)         = ", lf, 2),
    ("HF (ms*ms)         = ", hf, 2),
    ("Total var. (ms*ms) = ", total, 2),
    ("VLF (%)            = ", vlf / total * 100, 3),
    ("LF (%)             = ", lf / total * 100, 3),
    ("HF (%)             = ", hf / total * 100, 3),
    ("LF (n.u.)          = ", lf / (lf + hf) * 100, 3),
    ("HF (n.u.)          = ", hf / (lf + hf) * 100, 3),
    ("LF/HF              = ", lf / hf, 4),
    ("VLF/(LF+HF)        = ", vlf / (lf + hf), 4),
]
body = header + ["  ", " "] + [label + fixed(value, d) for label, value, d in rows] + [""]
FFT = [0.0, 120.0, 95.5, 300.25]  # core band powers 1..3 of a made-up FFT result
write("czf_ramp_results.txt", body + [
    "VLF(FFT)/VLF(CZF)  = " + fixed(FFT[1] / vlf, 4),
    "LF(FFT)/LF(CZF)    = " + fixed(FFT[2] / lf, 4),
    "HF(FFT)/HF(CZF)    = " + fixed(FFT[3] / hf, 4),
])
write("czf_ramp_results_nofft.txt",
      body + ["FFT/CZF ratios cannot be calculated. FFT Analysis is not performed."])

# ---- 100.RRI taken whole ----
with open(os.path.join(ROOT, "data", "RRIsamples", "100.RRI")) as f:
    rr = [single(float(line.split()[1])) for line in f if line.strip()]
mean = sum(rr) / len(rr)
x, v, last, res = variogram(rr, mean, 0.5)
vlf, lf, hf = sums(x, v, last)
with open(os.path.join(HERE, "czf_100_reference.txt"), "w") as f:
    for key, value in [("N", len(rr)), ("mean", mean), ("points", last), ("resolution", res),
                       ("V1", v[1]), ("V10", v[10]), ("V100", v[100]), ("Vlast", v[last]),
                       ("VLF", vlf), ("LF", lf), ("HF", hf)]:
        f.write("%s %r\n" % (key, value))
