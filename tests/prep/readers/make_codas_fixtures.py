#!/usr/bin/python3
"""Writes CODAS (WinDAQ) fixtures with known samples.

basic.wdq: 3 channels at 500 Hz (interval 0.002 s), 5000 frames; channel c
(0-based) holds sample(i, c) below. Range bytes 0x23 (2500 / 10: +/-0.25),
0x00 (5000 / 1: +/-5) and 0x6D (1000000 / 100000: +/-0.01). Units "mV",
"Volts!" (six letters, no NUL) and none. Opening time 1000000000 s
(2001-09-09 01:46:40). The channel word carries a bit above the five channel
bits. Trailer values -500, 0, -5000, 1200, -4999, 7: 0 and -5000 (= minus
the samples per channel) are no markers, so the markers lie at 1, 2.4,
9.998 and 0.014 s. Annotations "Lead II", "Resp" and 520 letters without a
NUL (a block longer than 512 bytes); comments "Start", "Mid<TAB>point",
"Near end" and 600 letters that end with the file.
nomarkers.wdq: one channel (0x00), 4500 frames of sample(i, 0), no trailer,
annotations or comments, opening time 0.
fraction.wdq: one channel, interval 0.0015 s, 200 frames, one marker (3) at
4.5 ms.
short.wdq: one channel, 100 frames.
cut_data.wdq: basic.wdq cut 3 bytes into frame 2001 (2000 whole frames).
cut_header.wdq: the first 150 bytes of basic.wdq (its end mark is at 218).
expected.txt: per file the numbers the reader must give, for the test.
Run once: /usr/bin/python3 make_codas_fixtures.py"""
import os
import struct

import numpy as np

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "codas")
ENTRY = 36
FULL_SCALE = [5000, 10000, 2500, 2048, 1280, 500000, 1000000]
GAIN = [1, 2, 5, 10, 50, 100, 500, 1000, 4, 8, 20, 200, 10000, 100000]


def sample(i, c):
    """Known raw samples: a ramp per channel in steps of 16 plus 3, so that no
    converted value (gain x v / 16 + zero x 40.96) lies on a rounding tie, with
    16384, 0 and -32768 at frames 10, 11 and 12 of channel 0."""
    i = np.asarray(i)
    v = ((i * 13 + c * 1000) % 2000 - 1000) * 16 + 3
    if c == 0:
        v = np.where(i == 10, 16384, np.where(i == 11, 0, np.where(i == 12, -32768, v)))
    return v.astype(np.int16)


def codas(channels, frames, interval, opening, markers=(), annotations=b"", comments=b"",
          channel_bits=0):
    """channels: list of (range byte, units bytes)."""
    n = len(channels)
    h_size = 110 + n * ENTRY + 2
    data = np.stack([sample(np.arange(frames), c) for c in range(n)], axis=1).astype("<i2").tobytes()
    trailer = b"".join(struct.pack("<i", v) for v in markers)
    head = bytearray(h_size)
    struct.pack_into("<HHBBHIIH", head, 0, channel_bits | n, 0, 0, ENTRY, h_size, len(data),
                     len(trailer), len(annotations))
    struct.pack_into("<dI", head, 28, interval, opening)
    for k, (rng, units) in enumerate(channels):
        at = 110 + k * ENTRY
        # Scaling and calibration values: read by nothing, filled anyway.
        struct.pack_into("<ffdd", head, at, 1.5, -2.5, 3.25, 0.125)
        head[at + 24:at + 24 + len(units)] = units
        head[at + 33] = rng
    struct.pack_into("<H", head, h_size - 2, 0x8001)
    return bytes(head) + data + trailer + annotations + comments


def write(name, content):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(content)


def main():
    os.makedirs(HERE, exist_ok=True)
    lines = []
    basic = codas([(0x23, b"mV"), (0x00, b"Volts!"), (0x6D, b"")], 5000, 0.002, 1000000000,
                  markers=(-500, 0, -5000, 1200, -4999, 7),
                  annotations=b"Lead II\0Resp\0" + b"A" * 520,
                  comments=b"Start\0Mid\tpoint\0Near end\0" + b"C" * 600, channel_bits=0x40)
    write("basic.wdq", basic)
    write("nomarkers.wdq", codas([(0x00, b"mV")], 4500, 0.002, 0))
    write("fraction.wdq", codas([(0x00, b"mV")], 200, 0.0015, 0, markers=(3,), comments=b"half\0"))
    write("short.wdq", codas([(0x00, b"mV")], 100, 0.002, 0))
    h_size = 110 + 3 * ENTRY + 2
    write("cut_data.wdq", basic[: h_size + 2000 * 6 + 3])
    write("cut_header.wdq", basic[:150])

    # What the conversion must write for channel c with gain g and zero
    # adjustment z: round(4096 * y / R) with y = F * v / (G * 32768000) * g
    # + z * R / 100 and R = 2 * F / (G * 1000), halves to even: per channel and
    # setting the sum, the sum weighted by the frame number (1-based), the
    # largest magnitude and the first 16 values.
    for c, rng in enumerate((0x23, 0x00, 0x6D)):
        f, g = FULL_SCALE[rng >> 4], GAIN[rng & 15]
        r = 2.0 * f / (g * 1000)
        for gain, zero in ((1.0, 0), (2.5, -30)):
            v = sample(np.arange(5000), c).astype(np.float64)
            y = f * v / (g * 32768000.0) * gain + zero * r / 100.0
            out = np.clip(np.rint(4096.0 * y / r), -32767, 32767).astype(np.int64)
            weighted = int((np.arange(1, 5001) * out).sum())
            lines.append("basic %d %g %d %d %d %d" % (c + 1, gain, zero, out.sum(), weighted,
                                                       int(np.abs(out).max())))
            lines.append("first %d %g %d %s" % (c + 1, gain, zero,
                                                " ".join(str(x) for x in out[:16])))
        lines.append("axis %d %r" % (c + 1, f / (g * 1000.0)))
    with open(os.path.join(HERE, "expected.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
