#!/usr/bin/env python3
"""Fixtures and expected values of the Polar, Suunto, Mini Mitter and
PowerLab Chart importer tests.

Run once from the project root:  python3 tests/analysis/interchange/make_device_fixtures.py
It reads the public files in ../shared/data (hrm/ and rr/), writes the
synthetic device files into tests/analysis/interchange/devices/ and the
expected values, worked out here from the format descriptions alone, into
tests/analysis/interchange/devices/expected.h. The tests need no Python.
"""
import os
import re

ROOT = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.normpath(os.path.join(ROOT, "..", "..", "..", "..", "..", "shared", "data"))
if not os.path.isdir(DATA):
    DATA = os.path.normpath(os.path.join(ROOT, "..", "..", "..", "..", "shared", "data"))
OUT = os.path.join(ROOT, "devices")


def series(name):
    with open(os.path.join(DATA, "rr", name)) as f:
        return [float(x) for x in f.read().split()]


def write(name, lines, end="\r\n"):
    with open(os.path.join(OUT, name), "w", newline="") as f:
        f.write(end.join(lines) + end)


def c_array(values):
    return "{" + ", ".join(repr(round(v, 2)) for v in values) + "}"


# ---- Polar HRM: read from the published layout -------------------------------------------
def polar(name, heart_rate):
    sections, current = {}, None
    with open(os.path.join(DATA, "hrm", name), newline="") as f:
        for raw in f.read().splitlines():
            m = re.fullmatch(r"\[(.+)\]", raw)
            if m:
                current = m.group(1)
                sections[current] = []
            elif current is not None:
                sections[current].append(raw)
    params = dict(l.split("=", 1) for l in sections["Params"] if "=" in l)
    date = params["Date"]
    date = f"{date[0:4]}/{date[4:6]}/{date[6:8]}" if date.isdigit() and len(date) == 8 else date
    start = params["StartTime"].split(".")[0]
    delay = float(params.get("StartDelay", "0"))
    laps = []
    for line in sections.get("IntTimes", []):
        if not line:
            break
        t = line.split("\t")[0]
        if ":" in t:
            h, m, s = t.split(":")
            laps.append(round((int(h) * 3600 + int(m) * 60 + float(s)) * 1000 - delay))
    rr = []
    for line in sections["HRData"]:
        if not line.strip():
            continue
        x = float(line.split()[0])
        if x == 0:
            continue
        rr.append(60000 / x if heart_rate else x)
    return {"header": f"{date}\\t{start}", "rr": rr, "laps": laps,
            "length": params.get("Length", ""), "interval": params.get("Interval", "")}


# ---- Suunto SDF ------------------------------------------------------------------------------
def suunto(name, start_value, values):
    lines = ["[HEADER]", "VERSION=1", f"STARTTIME={start_value}", "SAMPLERATE=1", "", "[DATA]", "0"]
    lines += [("%g" % v) for v in values]
    write(name, lines)
    return [v for v in values if 100 <= v <= 3000]


# ---- Mini Mitter ML2000 -----------------------------------------------------------------------
def mini_mitter(name, separator, quote, values):
    q = (lambda s: f'"{s}"') if quote else (lambda s: s)
    lines = ["# Mini-Logger data file", "# ID: 0042", "# ON time: 03/15/2004 10:15:30",
             "# Channels: time, HR, RRI", "#------------------------------------"]
    rr, markers, total, t = [], [], 0.0, 0
    for v in values:
        t += 1
        if v is None:
            lines.append("")
            markers.append(f"{total:.2f} {len(markers) + 1}")
            continue
        hr = round(60000 / v)
        lines.append(separator.join([q(f"{t // 3600:02d}:{t // 60 % 60:02d}:{t % 60:02d}"), q(str(hr)),
                                     q("%g" % v)]))
        if v >= 3000:
            markers.append(f"{total:.2f}\t{len(markers) + 1}")
        else:
            total += v
            rr.append(v)
    write(name, lines)
    return rr, markers


# ---- PowerLab Chart: a beat-to-beat channel sampled at a fixed rate ----------------------------
def powerlab(name, rate, beats, titles):
    decimals = 3 if rate >= 1000 else 2
    times = []
    total = 0.0
    for v in beats:
        total += v
        times.append(total / 1000)
    lines = list(titles)
    shown_rr, shown_hr = [], []
    k = 0
    beat = 0
    while True:
        t = times[0] + k / rate
        while beat + 1 < len(times) and times[beat + 1] <= t + 1e-9:
            beat += 1
        if t > times[-1] + 1e-9:
            break
        rr_text = "%g" % beats[beat]
        hr_text = "%.2f" % (60000 / beats[beat])
        lines.append(f"{t:.{decimals}f}\t{rr_text}\t{hr_text}")
        shown_rr.append(rr_text)
        shown_hr.append(hr_text)
        k += 1
    write(name, lines)

    def changes(texts, convert):
        out, previous = [], None
        for s in texts:
            if s != previous:
                out.append(convert(float(s)))
            previous = s
        return out

    return changes(shown_rr, lambda x: x), changes(shown_hr, lambda x: 60000 / x)


def main():
    os.makedirs(OUT, exist_ok=True)
    out = ["// Written by make_device_fixtures.py from the public data in ../shared/data;",
           "// expected values worked out from the format descriptions. Do not edit.", "#pragma once",
           "#include <vector>", "namespace belvaro::device_expected {"]

    ex = polar("exercise_rri.hrm", False)
    out.append(f'inline const char* const kExerciseHeader = "{ex["header"]}";')
    out.append(f"inline const std::vector<double> kExerciseRR = {c_array(ex['rr'])};")
    out.append(f"inline const std::vector<long> kExerciseLaps = {{{', '.join(map(str, ex['laps']))}}};")
    out.append(f"inline constexpr double kExerciseSum = {sum(ex['rr'])!r};")
    h, m, s = ex["length"].split(":")
    out.append(f"inline constexpr double kExerciseLengthMs = {(int(h) * 3600 + int(m) * 60 + float(s)) * 1000!r};")
    # s610-sample.hrm and s710-running-metric.hrm hold heart-rate samples, not
    # beats: the importer refuses them, so they have no expected series.

    rest = series("rest_rri.txt")
    real = series("real_rri.txt")
    stretch = real[40:100]
    mixed = stretch[:10] + [99.9, 3000.1, 100, 3000, 50, 3500] + stretch[10:]
    out.append("inline const std::vector<double> kSuuntoDmyRR = "
               + c_array(suunto("suunto_dmy.sdf", "15.03.2004 10:15:30", mixed)) + ";")
    out.append("inline const std::vector<double> kSuuntoMdyRR = "
               + c_array(suunto("suunto_mdy_pm.sdf", "3/15/2004 02:05:09 PM", rest[:120])) + ";")

    with_timeouts = list(rest[200:260])
    with_timeouts[5] = None
    with_timeouts[17] = 3200
    with_timeouts[30] = None
    with_timeouts[31] = None
    for name, sep, quote, key in (("ml2000_comma.hr_", ",", True, "Comma"),
                                  ("ml2000_semicolon.hr_", ";", False, "Semicolon")):
        rr, markers = mini_mitter(name, sep, quote, with_timeouts)
        out.append(f"inline const std::vector<double> kMiniMitter{key}RR = {c_array(rr)};")
    out.append("inline const char* const kMiniMitterMarkers = \""
               + "".join(m.replace("\t", "\\t") + "\\r\\n" for m in markers) + "\";")

    titles100 = ["Interval=\t0.01 s", "ExcelDateTime=\t3.8062E+04", "TimeFormat=\tStartOfBlock",
                 "ChannelTitle=\tRR\tHR"]
    rr, hr = powerlab("powerlab_100hz.txt", 100, real[85:145], titles100)
    out.append(f"inline const std::vector<double> kPowerLab100RR = {c_array(rr)};")
    out.append(f"inline const std::vector<double> kPowerLab100HR = {c_array(hr)};")
    rr, hr = powerlab("powerlab_1000hz.txt", 1000, real[45:56], ["Time\tRR\tHR"])
    out.append(f"inline const std::vector<double> kPowerLab1000RR = {c_array(rr)};")
    out.append(f"inline const std::vector<double> kPowerLab1000HR = {c_array(hr)};")
    out.append("}  // namespace belvaro::device_expected")
    with open(os.path.join(OUT, "expected.h"), "w") as f:
        f.write("\n".join(out) + "\n")

    # Figures for the record.
    print("exercise_rri.hrm:", len(ex["rr"]), "intervals, first", ex["rr"][0], "sum", sum(ex["rr"]),
          "Length", ex["length"], "laps", ex["laps"])
    for name in ("s610-sample.hrm", "s710-running-metric.hrm"):
        p = polar(name, True)
        h, m, s = p["length"].split(":")
        print(name, "Interval=%s," % p["interval"], len(p["rr"]), "samples, Length", p["length"],
              "(%.1f s); one beat per sample would span %.1f s, laps up to %.1f s"
              % (int(h) * 3600 + int(m) * 60 + float(s), sum(p["rr"]) / 1000,
                 max(p["laps"], default=0) / 1000))


if __name__ == "__main__":
    main()
