#!/usr/bin/env python3
"""Writes export_all_columns.csv: the results row that the export must write
for the store of results_export_test.cpp (FillStore) with every column
selected, computed here independently from the column rules, then reads the
file back with the csv module and checks that every row has one cell per
label. Run once by hand: python3 make_export_fixture.py"""
import csv
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
D1, D2 = 1, 2
stat = {slot: (100.0 + slot + 0.25, 50.0 + slot + 0.5) for slot in range(23)}
stat[0] = (742, 742)
stat[3] = (800, 75)
hist = [(10.0 + k, 20.0 + k) for k in range(7)]
sd1, sd2, sd1nu, sd2nu, drrt, drrr, drrtnu, drrrnu = 30, 60, 0.3, 0.6, 90, 180, 0.9, 1.8
centroid, r2, see = 812.5, 0.75, 12.5
V, L, H = 100.0, 200.0, 300.0
fft = [[1000.0 * (b + 1) for b in range(5)], [50.0 * (b + 1) for b in range(5)],
       [10.0 * (b + 1) for b in range(5)], [0.01 * (b + 1) for b in range(5)]]
ar = [[400.0 * (b + 1) for b in range(5)], [4.0 * (b + 1) for b in range(5)],
      [0.02 * (b + 1) for b in range(5)]]
lo = [[100.0 * (b + 1) for b in range(5)], [1.0 * (b + 1) for b in range(5)],
      [0.03 * (b + 1) for b in range(5)]]
totals = {"lo": (1500.0, 15.0), "ar": (6000.0, 60.0), "fft": (15000.0, 150.0)}
mean_rr = 800.0

def f(x, d):
    return "%.*f" % (d, x)

def w2(x):
    return "%10.*f" % (D2, x)

labels = ["File", "Duration", "Range", "Recorded", "Analysed"]
cells = ["rec01.RRI", "600.0 s", "0.0 s to 600.0 s", "1/1/00", "12/12/2026"]

stat_cols = [("Samples", 0, 0), ("Maximum", 1, D1), ("Minimum", 2, D1), ("Max./Min.", 5, D2),
             ("Range", 6, D1), ("Mean", 3, D1), ("MSD", 4, D2), ("Median", 21, D1),
             ("95 % C.I.", 10, D2), ("99 % C.I.", 11, D2), ("lnHRV", 22, D2), ("C. Var.", 12, D2),
             ("Variance", 7, D2), ("SDNN", 8, D2), ("SE", 9, D2), ("SDSD", 16, D2),
             ("RMSSD", 13, D2), ("NN50", 14, 0), ("pNN50", 15, D2)]
for label, slot, d in stat_cols:
    labels.append(label)
    cells.append(f(stat[slot][0], d))
labels.append("Seg. Len.")
cells.append("300")
for label, slot, d in [("Seg. No.", 17, 0), ("SDANN", 18, D2), ("SDNN Ind.", 19, D2),
                       ("SDASD", 20, D2)]:
    labels.append(label)
    cells.append(f(stat[slot][0], d))

for label, k in [("Var. Index", 3), ("Dispersion", 5), ("Skeweness", 2), ("Kurtosis", 1),
                 ("Uncert.", 4), ("Mode", 0)]:
    labels.append(label)
    cells.append(f(hist[k][0], D2))

scat = [("SD1", sd1), ("SD2", sd2), ("SD1 nu", sd1nu), ("SD2 nu", sd2nu), ("SD1/SD2", sd1 / sd2),
        ("CSI", sd2 / sd1), ("CVI", math.log10(16 * sd1 * sd2)), ("dRRt", drrt), ("dRRr", drrr),
        ("dRRt nu", drrtnu), ("dRRr nu", drrrnu), ("dRRt/dRRr", drrt / drrr),
        ("Centroid", centroid), ("Ellipse", math.pi * sd1 * sd2), ("R^2", r2), ("SEE", see)]
for label, x in scat:
    labels.append(label)
    cells.append(w2(x))

T = V + L + H
czf = [("VLF", V), ("LF", L), ("HF", H), ("Total", T), ("VLF %", 100 * V / T),
       ("LF %", 100 * L / T), ("HF %", 100 * H / T), ("LF nu", 100 * L / (L + H)),
       ("HFnu", 100 * H / (L + H)), ("LF/HF", L / H), ("VLF/LF+HF", V / (L + H))]
for label, x in czf:
    labels.append("czf " + label)
    cells.append(w2(x))
# The FFT power over the CZF power, as the CZF window shows it: four decimals.
for label, x in [("VLF(FFT)/VLF(CZF)", fft[1][1] / V), ("LF(FFT)/LF(CZF)", fft[1][2] / L),
                 ("HF(FFT)/HF(CZF)", fft[1][3] / H)]:
    labels.append("czf " + label)
    cells.append("%10.4f" % x)

for prefix, power, nu, peak in [("lo", lo[0], lo[1], lo[2]), ("ar", ar[0], ar[1], ar[2]),
                                ("fft", fft[0], fft[2], fft[3])]:
    total, total_nu = totals[prefix]
    for b, name in enumerate(["ULF", "VLF", "LF", "HF", "VHF"]):
        labels += [f"{prefix} {name} fm", f"{prefix} {name}", f"{prefix} {name} nu",
                   f"{prefix} {name} %"]
        cells += [f(peak[b], 3), f(power[b], 3), f(nu[b], 3), f(100 * power[b] / total, 2)]
    lf, hf = power[2], power[3]
    labels += [f"{prefix} Total", f"{prefix} Total nu", f"{prefix} LF/HF", f"{prefix} lf/(lf+hf)",
               f"{prefix} hf/(lf+hf)", f"{prefix} CCVLF", f"{prefix} CCVHF"]
    cells += [f(total, 3), f(total_nu, 3), f(lf / hf, 4), f(lf / (lf + hf), 4),
              f(hf / (lf + hf), 4), f(math.sqrt(lf) * 100 / mean_rr, 4),
              f(math.sqrt(hf) * 100 / mean_rr, 4)]

text = "".join(x + "," for x in labels) + "\r\n" + "".join(x + "," for x in cells)
path = os.path.join(HERE, "export_all_columns.csv")
with open(path, "w", newline="") as out:
    out.write(text)

with open(path, newline="") as back:
    rows = list(csv.reader(back))
# Every line ends with the separator, so each row carries one empty last cell.
assert len(rows) == 2, rows
assert len(rows[0]) == len(rows[1]) == len(labels) + 1, (len(rows[0]), len(rows[1]))
assert rows[0][:-1] == labels and rows[1][:-1] == cells
print(f"{path}: {len(labels)} labels, {len(rows[1]) - 1} cells")
