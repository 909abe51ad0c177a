#!/usr/bin/env python3
# Provenance: expected time-domain statistics computed with NumPy/SciPy from the
# MIT-BIH Arrhythmia Database record 100 beat annotations (../shared/data/mitdb/100.atr)
# and small hand-made series; run once, outputs committed (CI has no Python).
"""Writes rr_mitdb100.txt, stats_expected.txt and student_t_scipy.txt beside itself.

The formulas are written out here independently of the C++ engine:
- stretch: first beat at/after the start, last beat before the end bound;
- heart rate h = 60000 / RR; RMSSD and SDSD of the heart rate take the previous
  heart rate rounded to single precision;
- NN counts |dRR| >= threshold, pNN divides by the number of beats;
- mean HR = 60000 / mean RR; the median is the lower one;
- segment j covers the beats i > 0 with t_i > S_j up to the first beat at or
  after E_j (or the last beat); its differences go back to the beat before each;
- Poincare over the pairs f .. f + count - 1 (clamped to the recording).
"""
import math
import os
import sys

import numpy as np
from scipy import stats

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "..", "..", "shared", "data")

BEAT_CODES = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 16, 25, 30, 34, 35, 38, 41}


def read_atr(path):
    raw = open(path, "rb").read()
    words = np.frombuffer(raw[: len(raw) // 2 * 2], dtype="<u2")
    t = 0
    beats = []
    k = 0
    while k < len(words):
        w = int(words[k])
        code, value = w >> 10, w & 0x3FF
        k += 1
        if code == 0 and value == 0:
            break
        if code == 59:  # SKIP: 32-bit interval, high word first
            t += (int(words[k]) << 16) | int(words[k + 1])
            k += 2
        elif code == 63:  # AUX: value bytes follow, padded to a word
            k += (value + 1) // 2
        elif code in (60, 61, 62):  # NUM, SUB, CHN
            pass
        else:
            t += value
            if code in BEAT_CODES:
                beats.append(t)
    return np.array(beats, dtype=np.int64)


def f32(x):
    return np.float32(x)


def beat_times(rr):
    t = np.zeros(len(rr), dtype=np.float32)
    for i in range(1, len(rr)):
        t[i] = np.float32(np.float64(t[i - 1]) + np.float64(rr[i]) / 1000.0)
    return t


def select_stretch(t, ws, we, record_duration, last_sample, dt):
    last = len(t) - 1
    to_end = we >= record_duration
    end = float(t[last]) if to_end else (last_sample + 1) * dt
    first = int(np.argmax(t >= ws))
    reach = np.nonzero(t >= end)[0]
    lst = last if to_end or len(reach) == 0 else int(reach[0]) - 1
    return first, lst, lst - first + 1


def sd(values):
    v = np.asarray(values, dtype=np.float64)
    return math.sqrt(np.sum((v - v.mean()) ** 2) / (len(v) - 1))


def summary(rr, F, L, thr):
    x = rr[F : L + 1].astype(np.float64)
    N = len(x)
    h = 60000.0 / x
    d = np.diff(x)
    e_full = h[1:] - h[:-1]
    e_single = h[1:] - h[:-1].astype(np.float32).astype(np.float64)
    out = {}
    out[0] = (N, N)
    mx, mn = x.max(), x.min()
    out[1] = (mx, 60000.0 / mn)
    out[2] = (mn, 60000.0 / mx)
    out[5] = (mx / mn, out[1][1] / out[2][1])
    out[6] = (mx - mn, out[1][1] - out[2][1])
    mean = x.mean()
    mean_hr = 60000.0 / mean
    out[3] = (mean, mean_hr)
    out[4] = (np.abs(d).sum() / (N - 1), np.abs(e_full).sum() / (N - 1))
    var_rr = np.sum((x - mean) ** 2) / (N - 1)
    var_hr = np.sum((h - mean_hr) ** 2) / (N - 1)
    out[7] = (var_rr, var_hr)
    out[8] = (math.sqrt(var_rr), math.sqrt(var_hr))
    out[22] = (math.log(var_rr), math.log(var_hr))
    out[9] = (out[8][0] / math.sqrt(N), out[8][1] / math.sqrt(N))
    t95, t99 = student_t(N)
    out[10] = (out[9][0] * t95, out[9][1] * t95)
    out[11] = (out[9][0] * t99, out[9][1] * t99)
    out[12] = (100 * out[8][0] / mean, 100 * out[8][1] / mean_hr)
    out[13] = (math.sqrt(np.sum(d**2) / (N - 1)), math.sqrt(np.sum(e_single**2) / (N - 1)))
    out[16] = (
        math.sqrt(np.sum((d - d.sum() / (N - 1)) ** 2) / (N - 2)),
        math.sqrt(np.sum((e_single - e_single.sum() / (N - 1)) ** 2) / (N - 2)),
    )
    nn = int(np.sum(np.abs(d) >= thr))
    out[14] = (nn, nn)
    out[15] = (nn * 100.0 / N, nn * 100.0 / N)
    med = np.sort(x)[(N + 1) // 2 - 1]
    out[21] = (med, 60000.0 / med)
    return out


T95 = [12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228, 2.201, 2.179,
       2.16, 2.145, 2.131, 2.12, 2.11, 2.101, 2.093, 2.086, 2.08, 2.074, 2.069, 2.064, 2.06,
       2.056, 2.052, 2.048, 2.045, 2.042, 2.04, 2.037, 2.035, 2.032, 2.03, 2.028, 2.026, 2.024,
       2.023, 2.021, 2.018, 2.015, 2.013, 2.011, 2.009, 2.007, 2.005, 2.003, 2.002, 2.0, 1.999,
       1.998, 1.997, 1.995, 1.994, 1.993, 1.993, 1.992, 1.991, 1.99, 1.987, 1.984, 1.98, 1.977,
       1.975, 1.973, 1.972, 1.96]
T99 = [63.657, 9.925, 5.841, 4.604, 4.032, 3.707, 3.499, 3.355, 3.25, 3.169, 3.106, 3.055,
       3.012, 2.977, 2.947, 2.921, 2.898, 2.878, 2.861, 2.845, 2.831, 2.819, 2.807, 2.797,
       2.787, 2.779, 2.771, 2.763, 2.756, 2.75, 2.744, 2.738, 2.733, 2.728, 2.724, 2.719, 2.715,
       2.712, 2.708, 2.704, 2.698, 2.692, 2.687, 2.682, 2.678, 2.674, 2.67, 2.667, 2.663, 2.66,
       2.657, 2.655, 2.652, 2.65, 2.648, 2.646, 2.644, 2.642, 2.64, 2.639, 2.632, 2.626, 2.617,
       2.611, 2.607, 2.603, 2.601, 2.5758]
ROW_DF = list(range(1, 41)) + list(range(42, 81, 2)) + [90, 100, 120, 140, 160, 180, 200, math.inf]


def student_t(N):
    """Table value for the largest tabulated df not above N - 1."""
    df = N - 1
    if df < 1:
        return 0.0, 0.0
    row = max(k for k, rdf in enumerate(ROW_DF) if rdf <= df) if df <= 200 else len(ROW_DF) - 1
    return T95[row], T99[row]


def poincare(rr, first, last):
    last = min(last, len(rr) - 1)
    i = np.arange(first, last)
    m = len(i)
    r0 = rr[i].astype(np.float64)
    r1 = rr[i + 1].astype(np.float64)
    a = (r1 - r0) / math.sqrt(2.0)
    b = (r0 + r1) / math.sqrt(2.0)
    c = r0.mean()
    an, bn = 100 * a / c, 100 * b / c
    return dict(centroid=c, sd1=sd(a), sd2=sd(b), sd1nu=sd(an), sd2nu=sd(bn),
                drrt=a.max() - a.min(), drrr=b.max() - b.min(),
                drrtnu=an.max() - an.min(), drrrnu=bn.max() - bn.min())


def first_segment(step, ws):
    s = 0
    while s * step < ws:
        s += 1
    return s


def count_segments(ws, we, seglen, pct):
    if 2 * seglen > we - ws:
        return 0, pct
    while round(seglen * pct / 100.0) < 1:  # Python rounds halves to even
        pct += 1
    step = seglen * pct / 100.0
    s = first_segment(step, ws)
    n = 0
    while (s + n) * step + seglen <= we:
        n += 1
    return n, pct


def segments(rr, t, ws, we, seglen, pct, thr, n):
    last = len(rr) - 1
    step = seglen * pct / 100.0
    s0 = first_segment(step, ws)
    rows = []
    for j in range(n):
        S = (s0 + j) * step
        E = S + seglen
        reach = np.nonzero(t >= E)[0]
        stop = int(reach[0]) if len(reach) else last
        idx = np.array([i for i in range(1, stop + 1) if t[i] > S])
        x = rr[idx].astype(np.float64)
        xp = rr[idx - 1].astype(np.float64)
        c = len(idx)
        h, hp = 60000.0 / x, 60000.0 / xp
        d = x - xp
        e1 = h - hp.astype(np.float32).astype(np.float64)
        t95, t99 = student_t(c)
        row = {}
        row["count"] = c
        row["mean"] = (x.mean(), h.mean())
        sds = (sd(x), sd(h))
        row["sd"] = sds
        row["se"] = (sds[0] / math.sqrt(c), sds[1] / math.sqrt(c))
        row["ci95"] = (row["se"][0] * t95, row["se"][1] * t95)
        row["ci99"] = (row["se"][0] * t99, row["se"][1] * t99)
        row["rmssd"] = (math.sqrt(np.sum(d**2) / (c - 1)), math.sqrt(np.sum(e1**2) / (c - 1)))
        pnn = np.sum(np.abs(d) >= thr) * 100.0 / c
        row["pnn"] = (pnn, pnn)
        row["msd"] = (np.abs(d).sum() / (c - 1), np.abs(h - hp).sum() / (c - 1))
        row["poincare"] = poincare(rr, int(idx[0]), int(idx[0]) + c)
        rows.append(row)
    sdann = (sd([r["mean"][0] for r in rows]), sd([r["mean"][1] for r in rows]))
    sd_rr = [r["sd"][0] for r in rows]
    sd_hr = [r["sd"][1] for r in rows]
    index = (np.mean(sd_rr), np.mean(sd_hr))
    sdasd = (sd(sd_rr), sd(sd_hr))
    p = [r["poincare"] for r in rows]
    q = [[v["sd1"] for v in p], [v["sd2"] for v in p], [v["sd1nu"] for v in p],
         [v["sd2nu"] for v in p], [v["sd1"] / v["sd2"] for v in p],
         [v["sd2"] / v["sd1"] for v in p], [math.log(16 * v["sd1"] * v["sd2"]) for v in p]]
    seg_summary = [np.mean(v) for v in q] + [sd(v) for v in q]
    return rows, sdann, index, sdasd, seg_summary


def g(x):
    return "%.17g" % float(x)


def write_case(out, name, rr, source, ws, we_mode, seglen, pct, thr_index, dt=0.5):
    """we_mode: None = to the end of the record, else (WindowEnd, StretchLastSample)."""
    thr = [50, 27, 100][thr_index]
    t = beat_times(rr)
    record_duration = float(t[-1])
    if we_mode is None:
        we, last_sample = record_duration, 0
    else:
        we, last_sample = we_mode
    F, L, N = select_stretch(t, ws, we, record_duration, last_sample, dt)
    out.write("case %s\n" % name)
    out.write("source %s\n" % source)
    out.write("window %s %s %s %d %s\n" % (g(ws), g(we), g(record_duration), last_sample, g(dt)))
    out.write("settings %d %d %d\n" % (seglen, pct, thr_index))
    out.write("stretch %d %d %d\n" % (F, L, N))
    s = summary(rr, F, L, thr)
    n, pct = count_segments(ws, we, seglen, pct)
    out.write("segcount %d %d\n" % (n, pct))
    if we - ws >= 2 * seglen and n > 1:
        rows, sdann, index, sdasd, seg_summary = segments(rr, t, ws, we, seglen, pct, thr, n)
        s[17] = (n, n)
        s[18] = sdann
        s[19] = index
        s[20] = sdasd
        names = ["mean", "sd", "se", "ci95", "ci99", "count", "rmssd", "pnn", "msd"]
        for j, row in enumerate(rows):
            for a, key in enumerate(names):
                v = (row["count"], row["count"]) if key == "count" else row[key]
                out.write("seg %d %d %s %s\n" % (a, j, g(v[0]), g(v[1])))
            p = row["poincare"]
            out.write("seg 9 %d %s %s\n" % (j, g(p["sd1"]), g(p["sd2"])))
            out.write("seg 10 %d %s %s\n" % (j, g(p["sd1nu"]), g(p["sd2nu"])))
            out.write("seg 11 %d %s %s\n" % (j, g(p["drrt"]), g(p["drrr"])))
            out.write("seg 12 %d %s %s\n" % (j, g(p["drrtnu"]), g(p["drrrnu"])))
            out.write("centroid %d %s\n" % (j, g(p["centroid"])))
        for k, v in enumerate(seg_summary):
            out.write("segsummary %d %s\n" % (k, g(v)))
    for slot in sorted(s):
        out.write("summary %d %s %s\n" % (slot, g(s[slot][0]), g(s[slot][1])))
    out.write("end\n")


def main():
    atr = os.path.join(DATA, "mitdb", "100.atr")
    beats = read_atr(atr)
    rr_text = ["%.2f" % v for v in np.diff(beats) * 1000.0 / 360.0]
    with open(os.path.join(HERE, "rr_mitdb100.txt"), "w") as f:
        f.write("\n".join(rr_text) + "\n")
    rr100 = np.array([f32(float(v)) for v in rr_text], dtype=np.float32)

    rng = np.random.default_rng(7)
    rr60 = np.array([f32(round(800 + 60 * math.sin(k / 3.0) + rng.normal(0, 25), 2))
                     for k in range(60)], dtype=np.float32)
    rr3 = np.array([800, 850, 780], dtype=np.float32)
    # A series whose successive differences straddle 27 and 50 ms.
    rrnn = np.array([800, 827, 800, 773, 799.5, 850, 800, 826.99, 800, 760], dtype=np.float32)
    # Beats at 1.0, 1.5, 3.0, 4.0, 5.0, 5.75, 7.0, 8.0 s, ...: with 4-s segments and a 2-s step
    # one beat lies exactly on a segment end and others lie past one.
    rr_ends = np.array([1000, 500, 1500, 1000, 1000, 750, 1250, 1000] * 6, dtype=np.float32)

    with open(os.path.join(HERE, "stats_expected.txt"), "w") as out:
        out.write("# " + __doc__.splitlines()[0] + "\n")
        write_case(out, "mitdb100_whole", rr100, "file rr_mitdb100.txt", 0.0, None, 300, 50, 0)
        write_case(out, "mitdb100_nn27_dense", rr100, "file rr_mitdb100.txt", 0.0, None, 60, 10, 1)
        write_case(out, "mitdb100_zoom", rr100, "file rr_mitdb100.txt", 400.0, (1300.0, 2599),
                   120, 25, 2)
        write_case(out, "n3", rr3, "inline " + " ".join(g(v) for v in rr3), 0.0, None, 300, 50, 0)
        write_case(out, "n60", rr60, "inline " + " ".join(g(v) for v in rr60), 0.0, None, 10, 50, 0)
        write_case(out, "nn27", rrnn, "inline " + " ".join(g(v) for v in rrnn), 0.0, None, 300, 50,
                   1)
        write_case(out, "segment_ends", rr_ends, "inline " + " ".join(g(v) for v in rr_ends), 0.0,
                   None, 4, 50, 0)

    with open(os.path.join(HERE, "student_t_scipy.txt"), "w") as out:
        out.write("# df t95 t99 from scipy.stats.t.ppf (df inf: the normal limit)\n")
        for df in ROW_DF:
            d = np.inf if df == math.inf else df
            out.write("%s %s %s\n" % ("inf" if df == math.inf else df,
                                      g(stats.t.ppf(0.975, d)), g(stats.t.ppf(0.995, d))))


if __name__ == "__main__":
    sys.exit(main())
