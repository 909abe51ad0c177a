#!/usr/bin/python3
# Writes the annotated-ECG XML and VAGUS fixtures with known samples, and for
# each an expected.txt computed here with numpy:
#   mortara/twelve_leads.xml: 12 leads at 500 Hz (interval 0.002 s), 10 values
#     a line, 1005 lines a lead; expected.txt: per lead its label, value
#     count, sum and the values at a few places.
#   vagus/example.cva (+ example.evn): 5 channels, tests 110 and 130 with the
#     sizes 76800 and 153600, 5000 frames and half a frame; event runs
#     1,1,1,2,2,3; channel 1 ECG-like beats; expected.txt: per channel the count, sum and a few values.
import os
import struct

import numpy as np

here = os.path.dirname(os.path.abspath(__file__))
rng = np.random.default_rng(2026)

# ---- annotated-ECG XML ----
LEADS = ["MDC_ECG_LEAD_I", "MDC_ECG_LEAD_II", "MDC_ECG_LEAD_III", "MDC_ECG_LEAD_AVR",
         "MDC_ECG_LEAD_AVL", "MDC_ECG_LEAD_AVF", "MDC_ECG_LEAD_V1", "MDC_ECG_LEAD_V2",
         "MDC_ECG_LEAD_V3", "MDC_ECG_LEAD_V4", "MDC_ECG_LEAD_V5", "MDC_ECG_LEAD_V6"]
PER_LINE, LINES, RATE = 10, 1005, 500
n = PER_LINE * LINES
t = np.arange(n) / RATE
data = []
for i, _ in enumerate(LEADS):
    # A 1.2 Hz "beat" of sharp peaks on a slow wave, different per lead.
    beat = 900 * np.exp(-((t * 1.2) % 1 - 0.3) ** 2 / 0.0004) * (1 if i % 3 else -1)
    wave = 120 * np.sin(2 * np.pi * 0.25 * t + i)
    noise = rng.integers(-5, 6, n)
    data.append(np.round(beat + wave).astype(np.int64) + noise + 10 * i)

lines = ['<?xml version="1.0" encoding="UTF-8"?>',
         '<AnnotatedECG xmlns="urn:hl7-org:v3" type="Observation">',
         '  <id root="2.16.840.1.113883.3.1"/>',
         '  <effectiveTime><low value="20240301081500"/></effectiveTime>',
         '  <component>',
         '    <series>',
         '      <sequence>',
         '        <value xsi:type="GLIST_TS">',
         '          <increment value="0.002" unit="s"/>',
         '        </value>',
         '      </sequence>']
for name, values in zip(LEADS, data):
    lines += ['      <sequence>',
              '        <code code="%s" codeSystem="2.16.840.1.113883.6.24"/>' % name,
              '        <value xsi:type="SLIST_PQ">',
              '          <origin value="0" unit="uV"/>',
              '          <scale value="1" unit="uV"/>',
              '          <digits>']
    for k in range(LINES):
        lines.append(" ".join(str(v) for v in values[k * PER_LINE:(k + 1) * PER_LINE]))
    lines += ['          </digits>', '        </value>', '      </sequence>']
lines += ['    </series>', '  </component>', '</AnnotatedECG>']
with open(os.path.join(here, "mortara", "twelve_leads.xml"), "w", newline="\r\n") as f:
    f.write("\n".join(lines) + "\n")

PLACES = [0, 1, 999, 5000, 9999, n - 1]
with open(os.path.join(here, "mortara", "expected.txt"), "w") as f:
    for name, values in zip(LEADS, data):
        f.write("%s %d %d %s\n" % (name, len(values), int(values.sum()),
                                   " ".join(str(int(values[p])) for p in PLACES)))

# ---- VAGUS ----
C, FRAMES = 5, 5000
samples = rng.integers(-3000, 3001, (FRAMES, C)).astype(np.int16)
# Channel 1 an ECG-like run of beats at 70 per minute.
tv = np.arange(FRAMES) / 256
ecg = 1500 * np.exp(-((tv * 70 / 60) % 1 - 0.4) ** 2 / 0.0003) - 200 * np.exp(
    -((tv * 70 / 60) % 1 - 0.7) ** 2 / 0.004) * -1
samples[:, 0] = np.round(ecg).astype(np.int16) + rng.integers(-20, 21, FRAMES).astype(np.int16)
samples[0, 0] = -1234
samples[1, 0] = 32767
samples[2, 0] = -32768
head = bytearray(629)
head[1:13] = b"VAGMS210DEMO"
head[18:44] = b"Doe|John\0\0".ljust(26, b"\0")
head[114] = C
head[123:173] = b"Autonomic battery".ljust(50, b"\0")
struct.pack_into("<i", head, 173, 2)
struct.pack_into("<ii", head, 177, 110, 130)
struct.pack_into("<ii", head, 241, 76800, 153600)
for c, name in enumerate([b"EKG", b"RESP", b"BP", b"SSR", b"PPG"]):
    head[320 + 39 * c:320 + 39 * c + 8] = name.ljust(8, b"\0")
with open(os.path.join(here, "vagus", "example.cva"), "wb") as f:
    f.write(bytes(head) + samples.astype("<i2").tobytes() + b"\x01\x00\x02")
with open(os.path.join(here, "vagus", "example.evn"), "wb") as f:
    for test in [1, 1, 1, 2, 2, 3]:
        f.write(struct.pack("<hhi10s", test, 7, 1000, b"event"))

with open(os.path.join(here, "vagus", "expected.txt"), "w") as f:
    for c in range(C):
        col = samples[:, c].astype(np.int64)
        f.write("%d %d %d %s\n" % (c + 1, len(col), int(col.sum()),
                                   " ".join(str(int(col[p])) for p in [0, 1, 2, 3999, FRAMES - 1])))
