#!/usr/bin/python3
"""Reference premature-beat counts and averaged turbulence of two long-term records.

Provenance: MIT-BIH Long-Term ECG Database beat annotations (../shared/data/ltdb,
PhysioNet, ODC-By 1.0), read here with an annotation decoder of our own; the
rules follow the search and averaging of the preparation program, written again
in numpy. Run from the project root: /usr/bin/python3 tests/prep/core/make_turbulence_ltdb_fixture.py
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "..", "..", "shared", "data", "ltdb")
BEAT_CODES = set(range(1, 12)) | {13, 16, 25, 30, 34, 35, 38, 41}
V_CODE = 5


def read_annotations(path):
    raw = np.fromfile(path, dtype="<u2")
    t = 0
    times, codes = [], []
    i = 0
    while i < len(raw):
        w = int(raw[i]); i += 1
        code, value = w >> 10, w & 0x3FF
        if code == 0 and value == 0:
            break
        if code == 59:  # SKIP
            hi, lo = int(raw[i]), int(raw[i + 1]); i += 2
            skip = (hi << 16) | lo
            if skip >= 1 << 31:
                skip -= 1 << 32
            t += skip
        elif code == 63:  # AUX
            i += (value + 1) // 2
        elif code in (60, 61, 62):
            pass
        else:
            t += value
            if code in BEAT_CODES:
                times.append(t)
                codes.append(code)
    return np.array(times, dtype=np.int64), np.array(codes)


def round_half_even(x):
    return np.rint(x)  # numpy rounds halves to even


def analyse(record, rate=128.0):
    samples, codes = read_annotations(os.path.join(DATA, record + ".atr"))
    rr = np.diff(samples) * 1000.0 / rate  # rr[0]: the first interval
    beat_codes = codes[1:]                 # the code of the beat that ends each interval
    n = len(rr)
    i = np.arange(5, n - 1)
    ok = (rr[i] >= 300) & (rr[i] <= 2000) & (rr[i] <= rr[i - 1] + 200) & (rr[i + 1] >= 1.2 * rr[i])
    found = i[ok]
    annotated_v = int(np.sum(beat_codes == V_CODE))
    true_v = int(np.sum(beat_codes[found] == V_CODE))
    used = found[(found - 4 >= 0) & (found + 15 <= n - 1)]
    ks = np.arange(-4, 16)
    mean = round_half_even(rr[used[:, None] + ks[None, :]]).mean(axis=0)
    m = dict(zip(ks, mean))
    pre = m[-2] + m[-1]
    post = m[2] + m[3]
    to = (post - pre) * 100.0 / pre
    best = -100000.0
    for s in range(2, 11):
        x = np.arange(s, s + 5, dtype=float)
        y = np.array([m[k] for k in range(s, s + 5)])
        slope = np.polyfit(x, y, 1)[0]
        if slope > best:
            best = slope
    return {
        "intervals": n,
        "premature": len(found),
        "annotated_v": annotated_v,
        "premature_annotated_v": true_v,
        "averaged": len(used),
        "to": to,
        "ts": best,
    }


def main():
    out = os.path.join(HERE, "turbulence_ltdb.txt")
    lines = ["# record intervals premature averaged to_percent ts_ms_per_beat"
             " annotated_v premature_annotated_v (make_turbulence_ltdb_fixture.py)"]
    for rec in ("14046", "14134"):
        r = analyse(rec)
        lines.append("%s %d %d %d %.10f %.10f %d %d" % (
            rec, r["intervals"], r["premature"], r["averaged"], r["to"], r["ts"],
            r["annotated_v"], r["premature_annotated_v"]))
        print(rec, r, "precision %.2f %%" % (100.0 * r["premature_annotated_v"] / r["premature"]),
              file=sys.stderr)
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
