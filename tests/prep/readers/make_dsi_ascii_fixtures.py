#!/usr/bin/python3
"""Writes the DSI Ponemah ASCII fixtures: a two-channel export at 500 Hz with
known values (channel 1 = i mod 200 - 100 scaled by 0.5, channel 2 = -i/100),
its twin with decimal commas and TABs, and files that break one rule each.
Line 3000's channel-1 value is 10000, which is no sample.
Run once: /usr/bin/python3 make_dsi_ascii_fixtures.py"""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "dsi")
FRAMES = 5000


def value1(i):
    return 10000.0 if i == 3000 else (i % 200 - 100) * 0.5


def header(extra_lines=0):
    lines = ["Ponemah export", "12345"]  # a numeric header line is no sample
    lines += ["note %d" % k for k in range(extra_lines)]
    lines += ["Data Conversion: ASCII", "Time  Ch1  Ch2", "(s)  (mV)  (mV)", "------"]
    return lines


def data(comma=False, frames=FRAMES):
    out = []
    for i in range(frames):
        row = "%.3f  %.2f %.2f" % (i * 0.002, value1(i), -i / 100.0)
        if comma:
            row = row.replace(".", ",").replace("  ", "\t")
        out.append(row)
    return out


def write(name, lines):
    with open(os.path.join(HERE, name), "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    os.makedirs(HERE, exist_ok=True)
    write("export.ascii", header() + data())
    write("comma.ascii", header() + data(comma=True))
    write("marker101.ascii", header(extra_lines=98) + data(frames=10))
    write("marker100.ascii", header(extra_lines=97) + data(frames=10))
    write("same_time.ascii", header() + ["0.000 1 2", "0.002 1 2", "0.002 1 2", "0.004 1 2"])
    write("no_data.ascii", header() + ["end of file, no numbers here at all"] * 3)
    with open(os.path.join(HERE, "tiny.ascii"), "w") as f:
        f.write("Conversion: x\n0 1\n0.002 1\n0.004 1\n")


if __name__ == "__main__":
    main()
