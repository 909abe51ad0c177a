#!/usr/bin/env python3
"""Reference values of the AcqKnowledge files in ../shared/data/acq, written
from each file's own header arithmetic (biosig's save2gdf refuses these files:
"invalid channel type" and, for the Mac file, "format not supported").

Independent of the C++ reader: its own parse of the graph and channel headers
(the rate divider at byte 250 of a channel header from version 38 on), the
interleave of one sample per channel and divided tick, and the markers after
the data. Writes acq_reference.txt beside this script:
  file <name> channels <n> rate <Hz>
  channel <c> count <n> rate <Hz> sum <sum of physical values>
  sample <c> <index> <physical value>        (a spread of indices)
  marker <time ms> <text>
Run: python3 make_acq_reference.py <folder of the .acq files>
"""
import math
import os
import struct
import sys

FILES = ["nojournal-3.8.1.acq", "physio-3.8.1.acq"]


def read(path):
    d = open(path, "rb").read()
    _, version, ehl, nch = struct.unpack_from("<hiih", d, 0)
    interval = struct.unpack_from("<d", d, 16)[0]
    p = ehl
    chans = []
    for _ in range(nch):
        length = struct.unpack_from("<i", d, p)[0]
        buf = struct.unpack_from("<i", d, p + 88)[0]
        ascale, aoff = struct.unpack_from("<dd", d, p + 92)
        div = struct.unpack_from("<h", d, p + 250)[0] if version >= 38 and length >= 252 else 1
        chans.append({"len": buf, "ascale": ascale, "aoff": aoff, "div": max(1, div)})
        p += length
    p += struct.unpack_from("<h", d, p)[0]
    for c in chans:
        c["size"], c["type"] = struct.unpack_from("<hh", d, p)
        p += 4
    cycle = 1
    for c in chans:
        cycle = cycle * c["div"] // math.gcd(cycle, c["div"])
    pattern = [i for t in range(cycle) for i, c in enumerate(chans) if t % c["div"] == 0]
    values = [[] for _ in chans]
    left = [c["len"] for c in chans]
    remaining = sum(left)
    while remaining:
        for i in pattern:
            if not left[i]:
                continue
            c = chans[i]
            if c["size"] == 2:
                v = struct.unpack_from("<h", d, p)[0] * c["ascale"] + c["aoff"]
            else:
                v = struct.unpack_from("<d", d, p)[0]
            p += c["size"]
            values[i].append(v)
            left[i] -= 1
            remaining -= 1
            if not remaining:
                break
    markers = []
    _, count = struct.unpack_from("<ii", d, p)
    q = p + 8
    rate = 1000.0 / interval
    for _ in range(count):
        sample, _, _, _, n = struct.unpack_from("<ihhhH", d, q)
        q += 12
        text = d[q:q + min(n, 256)].split(b"\0")[0].decode("latin-1")
        q += n + 1
        markers.append((round(sample / round(rate) * 1000), text))
    return rate, chans, values, markers


def main():
    folder = sys.argv[1]
    out = []
    for name in FILES:
        rate, chans, values, markers = read(os.path.join(folder, name))
        out.append("file %s channels %d rate %.17g" % (name, len(chans), rate))
        for i, (c, v) in enumerate(zip(chans, values)):
            out.append("channel %d count %d rate %.17g sum %.17g" % (i + 1, len(v), rate / c["div"], sum(v)))
            for k in sorted(set(list(range(0, min(len(v), 20))) + list(range(0, len(v), 997)) + [len(v) - 1])):
                out.append("sample %d %d %.17g" % (i + 1, k, v[k]))
        for t, text in markers:
            out.append("marker %d %s" % (t, text))
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "acq_reference.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
