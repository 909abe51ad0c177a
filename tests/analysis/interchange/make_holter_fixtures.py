#!/usr/bin/env python3
"""Writes the holter-export fixtures of the importer tests and the intervals
each import must give, from a real day-long beat list.

Source: MIT-BIH Long-Term ECG Database record 14046 (128 Hz), the beat
annotations ../shared/data/ltdb/14046.atr. A two-hour stretch with many
ventricular beats is written as if the recording had run from 23:00, so that
it passes midnight, in four export formats:

  zymed.bea        beat times in ms of the day with class words; APC,
                   SUBTYPE, RHYTHM, AUX and ARFCT lines inserted
  zymed.txt        one interval per line tagged Q, V or A
  burdick.txb      Msec;Beat;RR;HR with decimal commas, HR -1 at abnormal beats
  mortara.txt      demographics and beat times in samples at 180 Hz, labels
                   0, V and A

For every format and for the correction on and off, <name>.<case>.expected
holds the RR intervals (ms, one a line) that the import must load, computed
here from the rules of each format, independently of the program's code.

Run from the repository root:  python3 tests/analysis/interchange/make_holter_fixtures.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "holter")
ATR = os.path.join(HERE, "..", "..", "..", "..", "shared", "data", "ltdb", "14046.atr")
RATE = 128
DAY = 86400000
BEAT_CODES = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 16, 25, 30, 34, 35, 38, 41}


def read_atr(path):
    """(sample, code) of every annotation of an MIT annotation file."""
    data = open(path, "rb").read()
    i, t, out = 0, 0, []
    while i + 1 < len(data):
        w = data[i] | (data[i + 1] << 8)
        i += 2
        a, v = w >> 10, w & 0x3FF
        if a == 0 and v == 0:
            break
        if a == 59:  # SKIP: a 32-bit interval follows, high word first
            hi = data[i] | (data[i + 1] << 8)
            lo = data[i + 2] | (data[i + 3] << 8)
            i += 4
            n = (hi << 16) | lo
            t += n - (1 << 32) if n >= 1 << 31 else n
            continue
        if a in (60, 61, 62):  # NUM, SUB, CHN
            continue
        if a == 63:  # AUX: v bytes of text, padded to an even count
            i += (v + 1) // 2 * 2
            continue
        t += v
        out.append((t, a))
    return out


def pick_stretch(beats):
    """The two hours (from a normal beat) holding the most ventricular beats."""
    span = 2 * 3600 * RATE
    best, best_i, j, count = -1, 0, 0, 0
    for i in range(len(beats)):
        while j < len(beats) and beats[j][0] < beats[i][0] + span:
            count += beats[j][1] == 5
            j += 1
        if beats[i][1] == 1 and count > best:
            best, best_i = count, i
        count -= beats[i][1] == 5
    start = beats[best_i][0]
    return [b for b in beats[best_i:] if b[0] < start + span]


def classify(stretch):
    """N (normal), V (ventricular) or A (premature supraventricular): fusion,
    junctional and supraventricular beats, and normal beats arriving 20 %
    before the previous interval."""
    kinds, prev_rr = [], None
    for k, (t, code) in enumerate(stretch):
        rr = (t - stretch[k - 1][0]) if k else None
        if code == 5:
            kind = "V"
        elif code in (6, 7, 9) or (prev_rr and rr and code == 1 and rr < 0.8 * prev_rr):
            kind = "A"
        else:
            kind = "N"
        kinds.append(kind)
        if rr and kind == "N":
            prev_rr = rr
    kinds[0] = "N"
    return kinds


def ms(samples):
    return samples * 1000.0 / RATE


def write(name, text):
    with open(os.path.join(OUT, name), "w", newline="") as f:
        f.write(text)


def write_expected(name, values, whole):
    write(name, "".join(("%d\n" % v) if whole else ("%.4f\n" % v) for v in values))


# ---- Zymed BEA -------------------------------------------------------------------------

def bea_lines(stretch, kinds, clock0):
    """Lines of the beat list, ms of the day, with the inserted non-beat and
    artifact lines. Every 97th normal beat is a SUBTYPE beat."""
    t0 = stretch[0][0]
    lines, normals = [], 0
    for k, ((t, _), kind) in enumerate(zip(stretch, kinds)):
        day_ms = int(round(clock0 + ms(t - t0))) % DAY
        if kind == "V":
            word = "VPC"
        elif kind == "A":
            word = "APC"
        else:
            normals += 1
            word = "SUBTYPE" if normals % 97 == 0 else "NORMAL"
        lines.append("%d %s" % (day_ms, word))
        if k + 1 < len(stretch):
            gap = ms(stretch[k + 1][0] - t)
            between = int(round(clock0 + ms(t - t0) + gap / 3)) % DAY
            if k % 301 == 150:
                lines.append("%d RHYTHM SINUS" % between)
            if k % 277 == 200:
                lines.append("%d AUX" % between)
            if k % 149 == 100:
                lines.append("%d ARFCT" % between)
    return lines


def bea_expected(lines, apc, sub, arfct, remove, max_d):
    def words(line):
        w = line.split()
        return w[0], (w[1] if len(w) > 1 else ""), " ".join(w[2:])

    # The first reference: the mean interval of the NORMAL beats of lines 2 to 32.
    normals, day = [], 0
    for line in lines[1:32]:
        t, cls, rest = words(line)
        if cls == "NORMAL" and rest not in ("RHYTHM", "AUX"):
            v = max(float(t), 1.0) + day
            if normals and v < normals[-1] - DAY / 2:
                day += DAY
                v += DAY
            normals.append(v)
    m0 = (normals[-1] - normals[0]) / (len(normals) - 1) if len(normals) >= 2 else 0
    first_ref = round(m0)

    out, window = [], []

    def emit(r):
        r = int(r)
        if r <= 0:
            return
        window.append(r)
        if len(window) <= 10:
            ref = first_ref if first_ref > 0 else 0
        else:
            del window[0]
            ref = round(sum(window) / 10.0)
        if remove and ref > 0 and (r > ref * (100 + max_d) / 100.0 or r < ref * (100 - max_d) / 100.0):
            r = ref
        out.append(r)

    prev = sub_time = 0.0
    day, last = 0, 0.0
    started = apc_pending = sub_pending = False
    for line in lines:
        t, word, _ = words(line)
        v = max(float(t), 1.0) + day
        if last > 0 and v < last - DAY / 2:
            day += DAY
            v += DAY
        last = v
        if apc_pending:
            apc_pending = False
            half = int(v - prev) // 2 if v >= prev else -((int(prev - v)) // 2)
            if started:
                emit(half)
            prev += half
        if word == "APC" and apc:
            apc_pending = True
            continue
        if sub_pending:
            sub_pending = False
            if word != "NORMAL":
                if started:
                    emit(int(sub_time - prev))
                prev, started = sub_time, True
            else:
                if started:
                    emit(int(v - prev))
                prev, started = v, True
                continue
        if word == "SUBTYPE" and sub:
            sub_time, sub_pending = v, True
            continue
        if word in ("RHYTHM", "AUX"):
            continue
        if word == "ARFCT" and arfct:
            continue
        if started:
            emit(int(v - prev))
        prev, started = v, True
    return out


# ---- Zymed TXT -------------------------------------------------------------------------

def zymed_txt(stretch, kinds):
    lines = ["Holter Study 14046 export", "Patient: anonymous", "Interval list (ms)", "Q 0"]
    for k in range(1, len(stretch)):
        rr = int(round(ms(stretch[k][0] - stretch[k - 1][0])))
        lines.append("%s %d" % ({"N": "Q"}.get(kinds[k], kinds[k]), rr))
    return lines


def zymed_txt_expected(lines, scale=1.0):
    out, pending, header = [], 0, True
    for line in lines:
        if header:
            header = not line.startswith("Q")
            continue
        tag = line[:1]
        if tag not in "QVA" or not tag:
            continue
        value = int("".join(c for c in line if not "A" <= c <= "Z"))
        if tag == "V":
            pending = value
        elif tag == "A":
            if pending == 0:
                pending = value
        else:
            x = (pending + value) / 2.0 if pending else float(value)
            if x != 0:
                x = min(abs(x) * scale, 3000.0)
                out += [x, x] if pending else [x]
            pending = 0
    return out


# ---- Burdick ---------------------------------------------------------------------------

def burdick_lines(stretch, kinds, clock0):
    """Msec;Beat;RR;HR with decimal commas; HR is the rate of the last eight
    normal intervals, -1 at an abnormal beat."""
    t0 = stretch[0][0]
    lines, recent = ["Msec;Beat;RR;HR"], []
    for k in range(1, len(stretch)):
        t = stretch[k][0]
        rr = ms(t - stretch[k - 1][0])
        day_ms = int(round(clock0 + ms(t - t0))) % DAY
        if kinds[k] == "N":
            recent = (recent + [rr])[-8:]
            hr = "%d" % round(60000.0 / (sum(recent) / len(recent)))
        else:
            hr = "-1"
        lines.append("%d;%d;%s;%s" % (day_ms, k, ("%.4f" % rr).replace(".", ","), hr))
    return lines


def burdick_expected(lines, remove, max_d, gain=1.0):
    def number(text):
        try:
            return float(text.strip().replace(",", "."))
        except ValueError:
            return None

    prev = number(lines[1].split(";")[2])
    out = []
    for line in lines[1:]:
        f = line.split(";")
        x = number(f[2])
        if x is None:
            continue
        x *= gain
        if x < 0:
            x = 1.0
        if remove and not (prev * (100 - max_d) / 100.0 <= x <= prev * (100 + max_d) / 100.0):
            h = f[3].strip()
            if h == "-1" or number(h) is None or number(h) <= 0:
                continue
            x = float(round(60000.0 / (number(h) * gain)))
        if x <= 0:
            continue
        out.append(x)
        prev = x
    return out


# ---- Mortara ---------------------------------------------------------------------------

MORTARA_HEAD = [
    "H-Scribe export",
    "Version 4.1",
    "",
    "Patient demographics",
    "",
    "Patient Name: Doe Jane",
    "Patient ID: 14046",
    "Unused: x",
    "Sex: M",
    "Date of Birth: 01/02/1950",
    "Physician: Dr. Who",
    "Note one",
    "Note   two",
    "Note three",
    "Note four",
    "Unused: y",
    "Technician: T. One",
    "Analyst: A. Two",
    "Record Date: 03/15/2004",
    "Start Time: 11:00:00 PM",
    "Duration: 2:00:00",
    "Comment: long-term record",
    "",
    "Num Time label Fail",
    "--- ---- ----- ----",
]


def mortara_lines(stretch, kinds, rate):
    t0 = stretch[0][0]
    rows = list(MORTARA_HEAD)
    for k, ((t, _), kind) in enumerate(zip(stretch, kinds)):
        samples = int(round((t - t0) / RATE * rate)) + 1000
        rows.append("%d %d %s 0" % (k + 1, samples, {"N": "0"}.get(kind, kind)))
    return rows


def mortara_expected(lines, rate, nr, remove, max_d):
    rows = lines[lines.index("Num Time label Fail") + 2:]
    parsed = [(float(r.split()[1]), r.split()[2]) for r in rows]
    t0 = parsed[0][0]
    last, total = t0, 0.0
    for t, _ in parsed[1:nr + 1]:
        total += (t - last) * 1000.0 / rate
        last = t
    ref = total / nr
    out, prev_abnormal = [], False
    for t, label in parsed[1:]:
        x = (t - t0) * 1000.0 / rate
        t0 = t
        if prev_abnormal:
            x = ref
        if x >= 2000 or x <= 0:
            continue
        abnormal = label != "0"
        low, high = ref * (100 - max_d) / 100.0, ref * (100 + max_d) / 100.0
        if remove and abnormal and not (low <= x <= high):
            x = ref
            out.append(x)
        elif not remove or low < x < high:
            out.append(x)
        ref, prev_abnormal = x, abnormal
    return out


def main():
    if not os.path.exists(ATR):
        sys.exit("missing " + ATR)
    os.makedirs(OUT, exist_ok=True)
    beats = [b for b in read_atr(ATR) if b[1] in BEAT_CODES]
    stretch = pick_stretch(beats)
    kinds = classify(stretch)
    clock0 = 23 * 3600000.0

    bea = bea_lines(stretch, kinds, clock0)
    write("zymed.bea", "".join(l + "\r\n" for l in bea))
    write_expected("zymed.bea.on.expected", bea_expected(bea, True, True, True, True, 20), True)
    write_expected("zymed.bea.off.expected", bea_expected(bea, False, False, False, False, 20), True)

    txt = zymed_txt(stretch, kinds)
    write("zymed.txt", "".join(l + "\r\n" for l in txt))
    write_expected("zymed.txt.expected", zymed_txt_expected(txt), False)

    bur = burdick_lines(stretch, kinds, clock0)
    write("burdick.txb", "".join(l + "\r\n" for l in bur))
    write_expected("burdick.txb.on.expected", burdick_expected(bur, True, 20), False)
    write_expected("burdick.txb.off.expected", burdick_expected(bur, False, 20), False)

    mor = mortara_lines(stretch, kinds, 180)
    write("mortara.txt", "".join(l + "\r\n" for l in mor))
    write_expected("mortara.txt.on.expected", mortara_expected(mor, 180, 10, True, 20), False)
    write_expected("mortara.txt.off.expected", mortara_expected(mor, 180, 10, False, 20), False)

    print("%d beats from sample %d: %d V, %d A" %
          (len(stretch), stretch[0][0], kinds.count("V"), kinds.count("A")))


if __name__ == "__main__":
    main()
