#!/usr/bin/python3
"""Writes Dataquest A.R.T. and med-NATIC recordings with known samples into
dataquest/ and mednatic/, and expected.txt in each folder with what numpy
computes from the written samples: the converted sample-file values (gain 1,
zero line 0) as count, sum and every 64th value.

Dataquest: raw sample i = ((i * 37) mod 8001) - 4000, except samples 5 and 6,
which hold 32767 and -32768; blocks of 1024 samples, scale 16, 1000 Hz.
med-NATIC: microvolt value i = ((i * 53) mod 3001) - 1500, written in volts
with six decimals, '.' on even lines and ',' on odd ones; R = 250.

Run once: /usr/bin/python3 make_dataquest_mednatic_fixtures.py"""
import os
import struct

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
DQ = os.path.join(HERE, "dataquest")
MN = os.path.join(HERE, "mednatic")

# ---- Dataquest ----
N, BLOCKS, RATE, SCALE = 1024, 5, 1000, 16.0
HEADER_LENGTH = 40  # H: the fields start at H + 1


def dq_samples(count):
    i = np.arange(count)
    raw = (i * 37) % 8001 - 4000
    raw[5], raw[6] = 32767, -32768
    return raw.astype(np.int16)


def text(s):
    raw = s.encode("latin-1")
    return bytes([len(raw)]) + raw


def dq_block(samples, block_type=31, n=N, scale=SCALE, rate=RATE):
    head = bytes(8) + bytes([block_type])
    head += bytes(10) + struct.pack("<BHiiBf", 1, rate, 3000, n, 0, scale)
    assert len(head) == 35
    return head + struct.pack("<%dh" % len(samples), *samples)


def dq_header(signature=b"WD", start_seconds=3725):
    h = signature + struct.pack("<HHi", 3, 7, HEADER_LENGTH)
    h = h.ljust(HEADER_LENGTH + 1, b"\0")
    h += struct.pack("<iHiI", 512, 0, start_seconds, 0)
    h += text("\0Rat\0\0 12\0") + text("Lab B") + bytes([4]) + struct.pack("<I", 1)
    h += text("ECG") + text("mV")
    return h


def dq_file(raw, blocks=BLOCKS, **kw):
    out = dq_header()
    for b in range(blocks):
        out += dq_block(raw[b * N:(b + 1) * N], **kw)
    return out


def write(folder, name, content):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(content)


def expected_line(name, values):
    v = np.asarray(values, dtype=np.int64)
    picks = " ".join(str(x) for x in v[::64])
    return "%s %d %d %s\n" % (name, len(v), int(v.sum()), picks)


def dataquest():
    os.makedirs(DQ, exist_ok=True)
    raw = dq_samples(N * BLOCKS)
    whole = dq_file(raw)
    write(DQ, "rat.101", whole)
    # The last block cut 100 bytes short: four whole blocks remain.
    write(DQ, "cut.101", whole[:-100])
    # A block of another type ends the data, whatever follows it.
    other = dq_header()
    for b in range(2):
        other += dq_block(raw[b * N:(b + 1) * N])
    other += dq_block(raw[2 * N:3 * N], block_type=7) + dq_block(raw[3 * N:4 * N])
    write(DQ, "typeend.101", other)
    # A short recording of one block of 100 samples.
    write(DQ, "short.101", dq_header() + dq_block(raw[:100], n=100))
    write(DQ, "lower.101", b"wd" + whole[2:])
    data_start = len(dq_header())
    # The converted value: round(2048 * (r / s) / (32768 / s)), halves to even.
    converted = np.round(raw.astype(np.float64) * 2048.0 / 32768.0).astype(np.int64)
    with open(os.path.join(DQ, "expected.txt"), "w") as f:
        f.write("# file count sum then every 64th converted value (gain 1, zero 0)\n")
        f.write("datastart %d\n" % data_start)
        f.write(expected_line("rat.101", converted))
        f.write(expected_line("cut.101", converted[:4 * N]))
        f.write(expected_line("typeend.101", converted[:2 * N]))


# ---- med-NATIC ----
R = 250
LINES = 20


def mn_values(count):
    i = np.arange(count)
    return (i * 53) % 3001 - 1500


def volts(uv, comma):
    s = "%.6f" % (uv / 1e6)
    return s.replace(".", ",") if comma else s


def mn_first_line(head="Start 08:15:30", rate=R):
    return head + "\t" * rate


def mn_file(rate=R, lines=LINES, first=None, short=None, ending="\r\n"):
    """short: {line index: number of values written}."""
    uv = mn_values(rate * lines)
    out = [first if first is not None else mn_first_line(rate=rate)]
    for j in range(lines):
        count = rate if not short or j not in short else short[j]
        vals = [volts(x, j % 2 == 1) for x in uv[j * rate:j * rate + count]]
        t = 8 * 3600 + 15 * 60 + 30 + j
        out.append("%02d:%02d:%02d\t" % (t // 3600, t // 60 % 60, t % 60) + "\t".join(vals))
    return ending.join(out) + ending, uv


def mednatic():
    os.makedirs(MN, exist_ok=True)
    content, uv = mn_file()
    write(MN, "rec250.txt", content.encode())
    content300, uv300 = mn_file(rate=300, lines=5, ending="\n")
    write(MN, "rec300.txt", content300.encode())
    content1200, uv1200 = mn_file(rate=1200, lines=3)
    write(MN, "rec1200.txt", content1200.encode())
    # Line 3 holds 100 values and the last line, cut, 50 without a line end.
    short = {3: 100, LINES - 1: 50}
    cut, _ = mn_file(short=short)
    write(MN, "short.txt", cut.rstrip("\r\n").encode())
    filled = []
    for j in range(LINES):
        line = list(uv[j * R:(j + 1) * R])
        if j in short:
            line = line[:short[j]] + [line[short[j] - 1]] * (R - short[j])
        filled += line
    with open(os.path.join(MN, "expected.txt"), "w") as f:
        f.write("# file count sum then every 64th converted value (gain 1, zero 0)\n")
        f.write(expected_line("rec250.txt", uv))
        f.write(expected_line("rec300.txt", uv300))
        f.write(expected_line("rec1200.txt", uv1200))
        f.write(expected_line("short.txt", filled))


if __name__ == "__main__":
    dataquest()
    mednatic()
