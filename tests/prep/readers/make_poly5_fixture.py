#!/usr/bin/python3
# Writes small Poly5 (versions 2.03 and 2.04) and TMS32 files with known
# samples into poly5/, and poly5/expected.txt: for each file and channel the
# number of samples, their physical sum and every 50th physical value,
# computed here from the calibration with numpy.
import os
import struct

import numpy as np

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "poly5")
PERIODS, PER_BLOCK, BLOCKS, RATE = 950, 100, 10, 250


def short_string(text, width):
    raw = text.encode("latin-1")
    return bytes([len(raw)]) + raw.ljust(width, b"\0")


def write(name, ident, signals, data, sample_fmt):
    """signals: (name, unit, unit_lo, unit_hi, adc_lo, adc_hi, index);
    data: periods x values-per-period array."""
    shift = 1 if "".join(c for c in ident if c.isdigit()) == "204" else 0
    head = bytearray(217 + shift)
    head[0:31] = ident.encode("latin-1").ljust(31, b" ")[:31]
    o = 31 + shift
    head[o] = 3
    m = short_string("test measurement", 80)
    head[33 + shift:33 + shift + len(m)] = m
    struct.pack_into("<H", head, 114 + shift, RATE)
    struct.pack_into("<HB", head, 116 + shift, RATE, 0)
    struct.pack_into("<H", head, 119 + shift, len(signals))
    struct.pack_into("<i", head, 121 + shift, PERIODS)
    struct.pack_into("<7h", head, 129 + shift, 2005, 11, 7, 1, 8, 3, 0)
    bytes_per_block = PER_BLOCK * len(signals) * 2
    struct.pack_into("<iHHH", head, 143 + shift, BLOCKS, PER_BLOCK, bytes_per_block, 0)
    out = bytes(head)
    for s in signals:
        d = bytearray(136)
        d[0:41] = short_string(s[0], 40)
        d[45:56] = short_string(s[1], 10)
        struct.pack_into("<4fh", d, 56, s[2], s[3], s[4], s[5], s[6])
        out += bytes(d)
    for b in range(BLOCKS):
        rows = data[b * PER_BLOCK:(b + 1) * PER_BLOCK]
        body = b"".join(struct.pack("<" + sample_fmt * len(r), *r) for r in rows)
        out += bytes(86) + body.ljust(bytes_per_block, b"\0")
    with open(os.path.join(here, name), "wb") as f:
        f.write(out)


def physical(a, s):
    a = np.asarray(a, dtype=np.float64)
    lo, hi, alo, ahi = (np.float64(np.float32(v)) for v in s[2:6])
    return (a - alo) / (ahi - alo) * (hi - lo) + lo


i = np.arange(PERIODS)
ints = np.stack([np.round(20000 * np.sin(2 * np.pi * i * (c + 1) / 97)) + c for c in range(3)],
                axis=1).astype(np.int16)
int_signals = [("ECG I", "uV", -1000, 1000, -32768, 32767, 1),
               ("ECG II", "mV", 0, 5, -2048, 2047, 2),
               ("Resp", "a.u.", -3, 7, 0, 1000, 3)]
floats = np.stack([(500 * np.sin(2 * np.pi * i / 53) + 0.25 * c).astype(np.float32)
                   for c in range(2)], axis=1)
float_signals = [("(Lo) ECG", "uV", -1, 1, -1, 1, 0), ("(Hi) ECG", "uV", -1, 1, -1, 1, 0),
                 ("(Lo) Resp", "mV", 0, 2, 0, 1, 1), ("(Hi) Resp", "mV", 0, 4, 0, 2, 1)]

os.makedirs(here, exist_ok=True)
write("v203.S00", "POLY SAMPLE FILEversion 2.03\r\n\x1a", int_signals, ints, "h")
write("v204.S00", "POLY SAMPLE FILEversion 2.04\r\n\x1a", int_signals, ints, "h")
write("tms32.S00", "POLY SAMPLE FILEversion 2.03\r\n\x1a", float_signals, floats, "f")

with open(os.path.join(here, "expected.txt"), "w") as f:
    f.write("# file channel count sum then every 50th physical value\n")
    for name, sig, data, mode in (("v203.S00", int_signals, ints, 1),
                                  ("v204.S00", int_signals, ints, 1),
                                  ("tms32.S00", float_signals, floats, 2)):
        for c in range(data.shape[1]):
            v = physical(data[:, c], sig[(c + 1) * mode - 1])
            f.write(f"{name} {c + 1} {len(v)} {v.sum():.9f} " +
                    " ".join(f"{x:.9f}" for x in v[::50]) + "\n")
