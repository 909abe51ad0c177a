#!/usr/bin/env python3
"""Writes the beat-file fixtures of the device importers from a real RR series
and, beside each, the intervals an import must give ("<name>.rr", one per
line, two decimals), computed here from the format's own units.

Run once from this folder:
    python3 make_beat_fixtures.py [path/to/real_rri.txt]
The default series is ../shared/data/rr/real_rri.txt beside the repository.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
DEFAULT_SERIES = os.path.join(REPO, "..", "shared", "data", "rr", "real_rri.txt")
DEFAULT_ATR = os.path.join(REPO, "..", "shared", "data", "ltdb", "14134.atr")
ATR_RATE = 128.0
BEAT_CODES = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 16, 25, 30, 34, 35, 38, 41}
OUT = os.path.join(HERE, "beats")


def read_series(path):
    with open(path) as f:
        return [int(line) for line in f if line.strip()]


def write(name, text, mode="w"):
    with open(os.path.join(OUT, name), mode, **({} if "b" in mode else {"newline": ""})) as f:
        f.write(text)


def write_expected(name, intervals):
    write(name + ".rr", "".join("%.6f\n" % x for x in intervals))


def read_beat_samples(path, limit):
    """Sample numbers of the beats of an MIT annotation file."""
    data = open(path, "rb").read()
    beats, t, i = [], 0, 0
    while i + 1 < len(data) and len(beats) < limit:
        word = data[i] | (data[i + 1] << 8)
        i += 2
        code, value = word >> 10, word & 0x3FF
        if code == 0 and value == 0:
            break
        if code == 59:  # SKIP: a 32-bit interval follows
            hi = data[i] | (data[i + 1] << 8)
            lo = data[i + 2] | (data[i + 3] << 8)
            t += (hi << 16) | lo
            i += 4
        elif code == 63:  # AUX: text of `value` bytes, padded to even
            i += value + (value & 1)
        elif code in (60, 61, 62):  # NUM, SUB, CHN
            pass
        else:
            t += value
            if code in BEAT_CODES:
                beats.append(t)
    return beats


def zephyr(series):
    """BioHarness RR export: the sign flips at each beat; the first data row
    gives the time stamp and is not converted; an interval is the magnitude."""
    lines = ["BioHarness RR export", "Timestamp,RtoR"]
    lines.append("03.05.2012 13:45:30.120,0")
    sign = 1
    for rr in series:
        lines.append("03.05.2012 13:45:31.000,%d" % (sign * rr))
        sign = -sign
    write("zephyr_rr.csv", "\r\n".join(lines) + "\r\n")
    write_expected("zephyr_rr", [abs(float(rr)) for rr in series if rr != 0])


def nerve_express(series):
    """RR in s with a decimal comma between tags; test states between them
    become markers at the running time written so far (first 0, first non-0,
    first neither 0 nor 1, first none of 0, 1, 2)."""
    lines = ["<RECORDS>", "<RECORD>", "<name>fixture</name>", "<date>12.05.2003</date>",
             "<DATA>"]
    states = {0: "0", 100: "1", 300: "2", 500: "3", 600: "3", 650: "1"}
    markers, seen, total = [], [], 0.0
    sum_text = "0"
    for k, rr in enumerate(series):
        if k in states:
            s = states[k]
            lines.append("<s>%s</s>" % s)
            for flag, applies in (("zero", s == "0"), ("nonzero", s != "0"),
                                  ("not01", s not in ("0", "1")),
                                  ("not012", s not in ("0", "1", "2"))):
                if applies and flag not in seen:
                    seen.append(flag)
                    markers.append("%s\t%s\r\n" % (sum_text, s))
        lines.append("<d>%d,%03d</d>" % (rr // 1000, rr % 1000))
        total += rr
        sum_text = "%.2f" % total
    lines += ["</DATA>", "</RECORD>", "</RECORDS>"]
    write("nerve_express.hrv", "\r\n".join(lines) + "\r\n")
    write("nerve_express.ema", "".join(markers))
    write_expected("nerve_express", [float(rr) for rr in series if rr > 0])


def freeze_framer(series):
    """The IBI trend in ms with a decimal comma, closed by the trigger trend."""
    lines = ["Freeze-Framer export", "faTrendIBI"]
    lines += ["%d,%d" % (rr, k % 10) for k, rr in enumerate(series)]
    lines += ["faTrendTRG", "0", "1"]
    write("freeze_framer.dat", "\r\n".join(lines) + "\r\n")
    write_expected("freeze_framer", [rr + (k % 10) / 10.0 for k, rr in enumerate(series)])


def mini_analysis(beats):
    """Beat times in ms (TAB-separated, title row of 18 fields); an interval
    of at most half the one before is not written but kept in the sum."""
    titles = ["Index", "Time (ms)", "Amplitude"] + ["Col%d" % k for k in range(4, 19)]
    lines = ["\t".join(titles)]
    times = [b * 1000.0 / ATR_RATE for b in beats]
    for k, t in enumerate(times):
        lines.append("%d\t%.3f\t0.5\t1" % (k + 1, t))
    write("mini_analysis.asc", "\r\n".join(lines) + "\r\n")
    expected, previous = [], 0.0
    for t0, t in zip(times, times[1:]):
        d = t - t0
        if d > 0 and d > previous / 2:
            expected.append(d)
        previous = d
    write_expected("mini_analysis", expected)


def reynolds_classes(n):
    """Beat class codes: mostly 2, with 3..7 scattered (7 is never written)."""
    return [(3, 4, 5, 6, 7)[(k // 37) % 5] if k % 37 == 36 else 2 for k in range(n)]


def reynolds_new(series):
    """Version 8.307 onwards: a 132-byte header, one little-endian word per
    beat (bits 0..12 RR in ms, 13..15 class), here with an odd last byte."""
    import struct
    head = b"Research export of fixture".ljust(64, b"\0") + b"TAPE0001"
    head += struct.pack("<ii", 9 * 60 + 30, 23 * 60 + 45) + bytes(52)
    classes = reynolds_classes(len(series))
    words = b"".join(struct.pack("<H", (c << 13) | min(rr, 0x1FFF))
                     for rr, c in zip(series, classes))
    write("reynolds_new.dat", head + words + b"\x07", "wb")
    write_expected("reynolds_new", [float(rr) for rr, c in zip(series, classes) if c != 7 and rr > 0])


def reynolds_old(series):
    """Version 8.25 and earlier: a 128-byte header (byte 0 16, BCD start
    hour and minute), then 128-byte blocks of up to 62 records (flag byte with
    class, inhibited and paced bits and the interval's high bits, then its low
    byte; intervals in 1/128 s), ended by a block with code 19."""
    head = bytes([16, 0, 0x09, 0x30]) + bytes(124)
    ticks = [round(rr * 128 / 1000) for rr in series]
    blocks = b""
    for start in range(0, len(ticks), 62):
        chunk = ticks[start:start + 62]
        body = b""
        for t in chunk:
            body += bytes([((t >> 8) << 6) | 2, t & 0xFF])
        block = bytes([1, 4 + 2 * len(chunk), 0, 0]) + body
        blocks += block.ljust(128, b"\0")
    blocks += bytes([19]) + bytes(127)
    write("reynolds_old.dat", head + blocks, "wb")
    write_expected("reynolds_old", [t * 1000 / 128 for t in ticks if t > 0])


def reynolds_text(series):
    """The text export: a line of three numbers, then time, RR in s and class."""
    classes = reynolds_classes(len(series))
    lines = ["1 2 3"]
    total = 0
    for rr, c in zip(series, classes):
        total += rr
        lines.append("%.3f %.4f %d" % (total / 1000.0, rr / 1000.0, c))
    write("reynolds_text.txt", "\r\n".join(lines) + "\r\n")
    write_expected("reynolds_text", [min(float(rr), 3000.0)
                                     for rr, c in zip(series, classes) if c != 7 and rr > 0])


def marquette_qrs(beats):
    """QRS: a 512-byte header, one record per beat (byte 0 the interval in
    units of 8 ms, byte 1 unused), closed by 0xFF 0xFF, which is no beat."""
    units = []
    for b0, b1 in zip(beats, beats[1:]):
        ms = (b1 - b0) * 1000.0 / ATR_RATE
        units.append(min(255, int(ms / 8 + 0.5)))
    body = b"".join(bytes([u, 0x4E]) for u in units)
    write("marquette.qrs", bytes(range(256)) * 2 + body + b"\xff\xff", "wb")
    write_expected("marquette", [u * 8.0 for u in units if u > 0])


def marquette_mib(series):
    """MIB: keyed header lines, then one beat per line; the first beat line
    carries "Q" and is only a test; the digits of a line are the interval,
    at most 3000 ms."""
    lines = ["MARS export", "MIB header", "Patient Name=Fixture, A", "Patient ID=123-45",
             "Start date=12 25 2003", "Start time=9:05 PM", "Samples per second=128",
             "Software revision=7.1", "End header", "700 Q"]
    lines += ["%5d %s" % (rr, "N" if k % 50 else "V") for k, rr in enumerate(series)]
    write("marquette.mib", "\r\n".join(lines) + "\r\n")
    write_expected("marquette_mib", [float(min(rr, 3000)) for rr in series if rr > 0])


def main():
    series = read_series(sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SERIES)
    os.makedirs(OUT, exist_ok=True)
    zephyr(series)
    nerve_express(series)
    freeze_framer(series)
    reynolds_new(series)
    reynolds_old(series)
    reynolds_text(series)
    beats = read_beat_samples(DEFAULT_ATR, 3000)
    mini_analysis(beats)
    marquette_qrs(beats)
    marquette_mib(series)


if __name__ == "__main__":
    main()
