#!/usr/bin/python3
"""Writes DSI Ponemah binary fixtures of the three header layouts with known
samples: channel c (of the enabled ones) holds sample i = (i * 7 + c * 100)
mod 4000 - 2000, except frame 5, whose first channel holds -32768 (80 00).
Blocks of 100 frames; kind 2/3 trailers give the duration 1:5:9.
Run once: /usr/bin/python3 make_dsi_fixtures.py"""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "dsi")
FRAMES = 1000


def sample(i, c):
    return -32768 if (i == 5 and c == 0) else (i * 7 + c * 100) % 4000 - 2000


def frames_bytes(e, big, start, count):
    fmt = (">" if big else "<") + "h" * e
    return b"".join(struct.pack(fmt, *[sample(i, c) for c in range(e)]) for i in range(start, start + count))


def kind1(enabled=(1, 0, 1, 0, 0, 0, 0, 0), cut_last_block=False):
    h = b"\x55\xaa\xaa\x51" + struct.pack(">HBBBBBB", 2004, 3, 5, 9, 5, 7, 0) + b"\0" * 4
    h += b"User 1".ljust(40, b"\0") + b"Key (one)".ljust(128, b"\0")
    h += struct.pack(">HHHB", 20, 0, 0, 0)  # 10000 / 20 = 500 Hz
    for ch in range(8):
        h += struct.pack(">BbHff", enabled[ch], 1 if ch == 0 else 0, 1, 0, 0)
    for ch in range(8):
        h += struct.pack(">hhf", 0, 0, 2.5) + ("ECG%d" % (ch + 1)).encode().ljust(9, b"\0")
    assert len(h) == 423
    e = sum(1 for x in enabled if x)
    data = b""
    for start in range(0, FRAMES, 100):
        n = 100 * 2 * e
        data += struct.pack(">III", 0, 0, n) + b"\0" * 18 + frames_bytes(e, True, start, 100)
    if cut_last_block:
        data = data[: -(2 * e * 10 + 1)]
    return h + data


def extended(kind, n=3, enabled=(1, 1, 0), divisors=(1, 1, 1), key=b"K" * 120, trailer_extra=0,
             count=None):
    sk = 116 if kind == 2 else 124
    sig = b"\xa5\x55\x55\xaa" if kind == 2 else b"\xaa\x55\x55\xaa"
    h = sig + struct.pack("<BBHBBBB", 5, 3, 2004, 0, 7, 5, 9) + b"\0" * 4
    h += b"User 2".ljust(40, b"\0") + b"\0" * 8  # data end patched below
    h += key[:sk].ljust(sk, b"\0")
    h += struct.pack("<f", 1000.0) + b"\0" * 4 + b"\0" * 2 + b"\0" * 2 + b"\0"
    h += struct.pack("<H", n if count is None else count)
    for ch in range(n):
        h += struct.pack("<BbHff", enabled[ch], 0, divisors[ch], 0, 0)
    for ch in range(n):
        h += struct.pack("<hhf", 0, 0, 1.0) + ("CH%d" % (ch + 1)).encode().ljust(9, b"\0")
    e = sum(1 for x in enabled if x)
    data = b""
    for start in range(0, FRAMES, 100):
        data += struct.pack("<IIQI", 0, 0, 0, 100 * 2 * e) + b"\0" * (2 * n) + b"\0\0"
        data += frames_bytes(e, False, start, 100)
    end = len(h) + len(data)
    h = h[:56] + struct.pack("<Q", end) + h[64:]
    ns = (3600 + 5 * 60 + 9) * 10**9
    trailer = b"".join(struct.pack("<B8sQ8s", 0, b"", t, b"") for t in (10**9, ns))
    return h + data + trailer + b"\0" * trailer_extra


def write(name, content):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(content)


def main():
    os.makedirs(HERE, exist_ok=True)
    write("kind1.raw", kind1())
    write("kind1_cut.raw", kind1(cut_last_block=True))
    write("kind2.raw", extended(2))
    write("kind3.raw", extended(3, trailer_extra=7))
    write("divisors.raw", extended(2, divisors=(1, 2, 1)))
    write("huge_count.raw", extended(2, count=60000)[:400])
    write("none_enabled.raw", extended(2, enabled=(0, 0, 0)))
    write("cut_header.raw", kind1()[:300])


if __name__ == "__main__":
    main()
