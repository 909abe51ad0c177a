#!/usr/bin/env python3
"""Builds the example RRI files of this folder from public PhysioNet records.

Source: MIT-BIH Arrhythmia Database record 100 and MIT-BIH Long-Term ECG
Database record 14046 (PhysioNet, Open Data Commons Attribution 1.0), read
from their reference beat annotations (.atr) and headers (.hea).

Usage: make_examples.py [DATA_DIR]   (default: ../../../shared/data)

Each RR interval is the time between two successive beat annotations. The
files take the layout the file-preparation program writes: beat time in ms
(running sum of the intervals), a TAB, the RR interval in ms, both with two
decimals, lines ended by CR LF; no header line, as the records carry no
start date and time.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Annotation codes that mark a beat (N, L, R, a, V, F, J, A, S, E, j, /, Q,
# e, n, f, r, B and the other beat codes of the standard code table).
BEAT_CODES = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 16, 25, 30, 34, 35, 38, 41}
SKIP, NUM, SUB, CHN, AUX = 59, 60, 61, 62, 63

# (database folder, record, output name)
RECORDS = [
    ("mitdb", "100", "100.RRI"),
    ("ltdb", "14046", "14046.RRI"),
]


def sampling_rate(hea_path):
    with open(hea_path, encoding="ascii", errors="replace") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                fields = line.split()
                return float(fields[2].split("/")[0])
    raise ValueError(f"{hea_path}: no record line")


def header_comments(hea_path):
    with open(hea_path, encoding="ascii", errors="replace") as f:
        return [l.strip()[1:].strip() for l in f if l.strip().startswith("#")]


def beat_samples(atr_path):
    """Sample numbers of the beat annotations, in file order."""
    data = open(atr_path, "rb").read()
    beats = []
    t = 0
    i = 0
    while i + 1 < len(data):
        word = data[i] | (data[i + 1] << 8)
        i += 2
        code, value = word >> 10, word & 0x3FF
        if code == 0 and value == 0:
            break
        if code == SKIP:
            hi = data[i] | (data[i + 1] << 8)
            lo = data[i + 2] | (data[i + 3] << 8)
            i += 4
            interval = (hi << 16) | lo
            if interval >= 1 << 31:
                interval -= 1 << 32
            t += interval
        elif code in (NUM, SUB, CHN):
            pass
        elif code == AUX:
            i += value + (value & 1)
        else:
            t += value
            if code in BEAT_CODES:
                beats.append(t)
    return beats


def write_rri(path, beats, fs):
    lines = []
    elapsed_ms = 0.0
    for prev, cur in zip(beats, beats[1:]):
        rr_ms = (cur - prev) * 1000.0 / fs
        elapsed_ms += rr_ms
        lines.append(f"{elapsed_ms:.2f}\t{rr_ms:.2f}\r\n")
    with open(path, "w", newline="", encoding="ascii") as f:
        f.writelines(lines)
    return len(lines)


def write_rec(path, db, record, comments):
    # Twelve lines: name, ID, date of birth, weight, height, sex, physician,
    # assistant, four note lines. Only what the record's header tells.
    fields = [""] * 12
    fields[0] = f"{db} record {record}"
    fields[1] = record
    for c in comments:
        m = re.match(r"(\d+) ([MF])\b", c)  # "69 M 1085 1629 x1" (MIT-BIH)
        if m:
            fields[5] = m.group(2)
            fields[8] = f"Age {m.group(1)}"
        m = re.match(r"Age: *(\d+) +Sex: *([MF])", c)  # "Age: 46  Sex: M" (Long-Term)
        if m:
            fields[5] = m.group(2)
            fields[8] = f"Age {m.group(1)}"
    # MIT-BIH puts the medication on the comment line after age and sex.
    for a, b in zip(comments, comments[1:]):
        if re.match(r"\d+ [MF]\b", a):
            fields[9] = "Medication: " + b
    fields[10] = "Source: PhysioNet, beat annotations of the reference (.atr)"
    with open(path, "w", newline="", encoding="ascii") as f:
        f.writelines(line + "\r\n" for line in fields)


def main():
    data_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "..", "shared", "data")
    names = {"mitdb": "MIT-BIH Arrhythmia Database", "ltdb": "MIT-BIH Long-Term ECG Database"}
    for db, record, out in RECORDS:
        base = os.path.join(data_dir, db, record)
        fs = sampling_rate(base + ".hea")
        beats = beat_samples(base + ".atr")
        out_path = os.path.join(HERE, out)
        n = write_rri(out_path, beats, fs)
        write_rec(os.path.splitext(out_path)[0] + ".rec", names[db], record, header_comments(base + ".hea"))
        print(f"{out}: {n} RR intervals from {len(beats)} beats at {fs:g} Hz")


if __name__ == "__main__":
    main()
