#!/usr/bin/env python3
# Provenance: least-squares lines by scipy.stats.linregress and Welch t values by
# scipy.stats.ttest_ind(equal_var=False) over a deterministic synthetic RR
# series and samples made here; run once, outputs committed (CI has no Python).
"""Writes trend_series.txt, trend_expected.txt and ttest_expected.txt beside itself.

Data sets, written out here independently of the C++ code:
- beat k at time t_k (float32 sums of RR / 1000 from t_0 = 0);
- whole record: beats 0 .. last - 1;
- stretch [ws, we): first beat at or after ws, last beat before we (the last
  beat itself when the stretch runs to the record end);
- segment j of length L: beats with t > j*L up to and including the first beat
  at or after (j+1)*L, or the last beat; rows j = 0 .. round(we - L) // L.
"""
import os

import numpy as np
from scipy import stats

HERE = os.path.dirname(os.path.abspath(__file__))


def series():
    rng = np.random.default_rng(20260512)
    n = 1500
    k = np.arange(n)
    rr = 850 + 60 * np.sin(k / 90.0) + 0.05 * k + rng.normal(0, 25, n)
    return np.round(rr, 2).astype(np.float32)


def times(rr):
    t = np.zeros(len(rr), dtype=np.float32)
    for i in range(1, len(rr)):
        t[i] = np.float32(np.float64(t[i - 1]) + np.float64(rr[i]) / 1000.0)
    return t


def fit(t, y):
    if len(t) < 3 or np.all(t == t[0]):
        return None
    r = stats.linregress(t.astype(np.float64), y.astype(np.float64))
    n = len(t)
    resid = y - (r.intercept + r.slope * t)
    see = np.sqrt(np.sum(resid ** 2) / (n - 2))
    return r.intercept, r.slope, r.rvalue ** 2, see


def main():
    rr = series()
    t = times(rr)
    last = len(rr) - 1
    with open(os.path.join(HERE, "trend_series.txt"), "w") as f:
        for v in rr:
            f.write("%.2f\n" % v)
    L = 60
    cases = [(0.0, float(t[last])), (125.0, 731.5)]
    out = []
    for view in (1, 2):
        y = rr.astype(np.float64) if view == 1 else 60000.0 / rr.astype(np.float64)
        for ws, we in cases:
            rows = [("whole", fit(t[:last], y[:last]))]
            sel = np.nonzero((t >= ws) & ((t < we) | (we >= t[last])))[0]
            rows.append(("stretch", fit(t[sel], y[sel])))
            D = int(np.round(we - L)) // L
            for j in range(D + 1):
                s, e = j * L, (j + 1) * L
                idx = []
                for i in range(last + 1):
                    if t[i] > s:
                        idx.append(i)
                        if t[i] >= e:
                            break
                idx = np.array(idx, dtype=int)
                rows.append(("seg%d" % j, fit(t[idx], y[idx])))
            for name, r in rows:
                vals = "blank" if r is None else " ".join("%.12e" % v for v in r)
                out.append("%d %.3f %.3f %s %s" % (view, ws, we, name, vals))
    with open(os.path.join(HERE, "trend_expected.txt"), "w") as f:
        f.write("\n".join(out) + "\n")

    rng = np.random.default_rng(7)
    lines = []
    for m1, s1, n1, m2, s2, n2 in [(800, 40, 100, 780, 30, 100), (780, 30, 100, 800, 40, 100),
                                   (912.5, 55.2, 37, 901.25, 12.8, 61), (60.1, 3.2, 5, 72.4, 9.9, 8)]:
        tv = stats.ttest_ind_from_stats(m1, s1, n1, m2, s2, n2, equal_var=False).statistic
        lines.append("stats %r %r %r %r %r %r %.12e" % (m1, s1, n1, m2, s2, n2, tv))
    a = rng.normal(820, 35, 73)
    b = rng.normal(805, 48, 91)
    tv = stats.ttest_ind(a, b, equal_var=False).statistic
    lines.append("sampleA " + " ".join("%.10f" % v for v in a))
    lines.append("sampleB " + " ".join("%.10f" % v for v in b))
    lines.append("samples %.12e" % tv)
    with open(os.path.join(HERE, "ttest_expected.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
