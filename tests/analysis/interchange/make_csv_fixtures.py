#!/usr/bin/env python3
"""Writes the spreadsheet, Nexfin and Finometer fixtures from a real RR series
and, for every test case, the intervals an import must give, computed here
from the files as Python's csv module reads them back.

Run once from this folder:
    python3 make_csv_fixtures.py [path/to/rest_rri.txt]
The default series is ../shared/data/rr/rest_rri.txt beside the repository.
One fixture is saved by LibreOffice headless (soffice) from a spreadsheet
written here; without soffice that fixture is kept as it is.

Rules applied to the column values (value kinds 0 RR ms, 1 heart rate bpm,
2 running time ms):
  RR and running time are multiplied by the gain, heart rate is not;
  a value below 0 becomes 1.0;
  RR and heart rate: above 3000 becomes 3000; heart rate becomes 60000 / value;
  running time: the interval is the difference to the previous value,
  truncated toward zero, at most 3000; the first value gives none;
  an interval of 0 ms or less is not written.
"""
import csv
import os
import shutil
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
DEFAULT_SERIES = os.path.join(REPO, "..", "shared", "data", "rr", "rest_rri.txt")
OUT = os.path.join(HERE, "csv")


def read_series(path):
    with open(path) as f:
        return [int(line) for line in f if line.strip()]


def write_csv(name, rows, **dialect):
    with open(os.path.join(OUT, name), "w", newline="", encoding="utf-8") as f:
        csv.writer(f, lineterminator="\r\n", **dialect).writerows(rows)


def read_rows(name, delimiter):
    with open(os.path.join(OUT, name), newline="", encoding="utf-8") as f:
        return list(csv.reader(f, delimiter=delimiter))


def number(text):
    try:
        return float(text.strip().replace(",", "."))
    except ValueError:
        return None


def expected_intervals(rows, offset, column, gain, kind):
    out = []
    previous = None
    for row in rows[offset:]:
        value = number(row[column - 1]) if column - 1 < len(row) else None
        if value is None:
            continue
        if kind != 1:
            value *= gain
        if value < 0:
            value = 1.0
        rr = None
        if kind == 2:
            if previous is not None:
                rr = min(int(value - previous), 3000)
        else:
            if value > 3000:
                value = 3000
            if kind == 1:
                value = 60000 / value if value != 0 else None
            rr = value
        if rr is not None and rr > 0:
            out.append(rr)
        previous = value
    return out


def write_expected(name, intervals):
    with open(os.path.join(OUT, name), "w") as f:
        for rr in intervals:
            f.write("%.6f\n" % rr)


def clock(ms):
    s, ms = divmod(int(ms), 1000)
    m, s = divmod(s, 60)
    h, m = divmod(m, 60)
    return "%02d:%02d:%02d.%03d" % (h % 24, m, s, ms)


def spreadsheet_xml(rows):
    """A flat OpenDocument spreadsheet; numbers carry a German number style so
    that the CSV export writes them with decimal commas."""
    cells = []
    for row in rows:
        out = []
        for v in row:
            if isinstance(v, str):
                out.append('<table:table-cell office:value-type="string"><text:p>%s</text:p>'
                           "</table:table-cell>" % escape(v))
            else:
                out.append('<table:table-cell table:style-name="ce1" office:value-type="float" '
                           'office:value="%r"/>' % v)
        cells.append("<table:table-row>%s</table:table-row>" % "".join(out))
    return """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" \
xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" \
xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" \
xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" \
xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" office:version="1.2" \
office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:styles>
<number:number-style style:name="N1" number:language="de" number:country="DE">\
<number:number number:decimal-places="2" number:min-integer-digits="1"/></number:number-style>
<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
</office:styles>
<office:body><office:spreadsheet><table:table table:name="RR">
%s
</table:table></office:spreadsheet></office:body></office:document>
""" % "\n".join(cells)


def main():
    series = read_series(sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SERIES)
    os.makedirs(OUT, exist_ok=True)
    cases = []  # (case, file, delimiter, offset, column, gain, kind)

    # Comma dialect, every value quoted: title lines, then beat, running time
    # with a fraction that truncation drops, RR and heart rate.
    rows = [["RR series exported for a test"], ["Subject", "rest", "supine"], [],
            ["Beat", "Time (ms)", "RR (ms)", "HR (bpm)"]]
    t = 250.0
    for k, rr in enumerate(series):
        t += rr
        rows.append([str(k + 1), "%.1f" % (t + (k % 3) * 0.4), str(rr), "%.3f" % (60000 / rr)])
    write_csv("comma_quoted.csv", rows, quoting=csv.QUOTE_ALL)
    cases += [("comma_rr", "comma_quoted.csv", ",", 4, 3, 1, 0),
              ("comma_hr", "comma_quoted.csv", ",", 4, 4, 1, 1),
              ("comma_running", "comma_quoted.csv", ",", 4, 2, 1, 2)]

    # Semicolon dialect with decimal commas: times in s (gain 1000), RR with
    # quarter milliseconds, heart rate with two decimals.
    rows = [["Messung", "Ruhe"], ["Proband 7"], ["Zeit (s)", "RR (ms)", "HF (1/min)"]]
    t = 3.5
    for k, rr in enumerate(series):
        t += rr / 1000
        frac = 0.25 if k % 2 else 0.0
        rows.append([("%.3f" % t).replace(".", ","), ("%.2f" % (rr + frac)).replace(".", ","),
                     ("%.2f" % (60000 / rr)).replace(".", ",")])
    write_csv("semicolon_decimal_comma.csv", rows, delimiter=";")
    cases += [("semicolon_rr", "semicolon_decimal_comma.csv", ";", 3, 2, 1, 0),
              ("semicolon_hr", "semicolon_decimal_comma.csv", ";", 3, 3, 1, 1),
              ("semicolon_running_s", "semicolon_decimal_comma.csv", ";", 3, 1, 1000, 2)]

    # Saved by LibreOffice: semicolons, decimal commas, text quoted.
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    lo_name = "libreoffice_semicolon.csv"
    if soffice:
        rows = [["Heart period series"], ["Beat", "RR (ms)", "HR (bpm)"]]
        for k, rr in enumerate(series):
            rows.append([float(k + 1), float(rr), 60000 / rr])
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, "libreoffice_semicolon.fods")
            with open(src, "w", encoding="utf-8") as f:
                f.write(spreadsheet_xml(rows))
            subprocess.run([soffice, "--headless", "--convert-to",
                            "csv:Text - txt - csv (StarCalc):59,34,76,1", "--outdir", tmp, src],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(os.path.join(tmp, "libreoffice_semicolon.csv"), "rb") as f:
                data = f.read()
        # LibreOffice ends lines with LF; the file is kept as it was saved.
        with open(os.path.join(OUT, lo_name), "wb") as f:
            f.write(data)
    if os.path.exists(os.path.join(OUT, lo_name)):
        cases += [("libreoffice_rr", lo_name, ";", 2, 2, 1, 0),
                  ("libreoffice_hr", lo_name, ";", 2, 3, 1, 1)]

    # Nexfin: quoted values, the time of each beat in ms since midnight.
    rows = [["Nexfin beat-to-beat data"], ["Time", "IBI", "HR"]]
    t = 32700000
    for rr in series:
        rows.append([str(t), str(rr), "%.1f" % (60000 / rr)])
        t += rr
    write_csv("nexfin_beats.csv", rows, quoting=csv.QUOTE_ALL)
    cases += [("nexfin_rr", "nexfin_beats.csv", ",", 2, 2, 1, 0)]

    # Finometer: semicolons, clock times, IBI in s (gain 1000), three markers.
    rows = [["Time", "Sys", "Dia", "MAP", "HR", "IBI", "Marker"]]
    t = (9 * 3600 + 5 * 60 + 7) * 1000 + 600
    markers = {100: "cuff check", 400: "stand up", 700: "cough"}
    ema = []
    cumulative = 0.0
    for k, rr in enumerate(series):
        ibi = rr / 1000
        rows.append([clock(t), "120", "80", "93", "%.0f" % (60000 / rr), "%.3f" % ibi,
                     markers.get(k, "")])
        t += rr
    write_csv("finometer_beats.csv", rows, delimiter=";")
    cases += [("finometer_ibi", "finometer_beats.csv", ";", 1, 6, 1000, 0)]
    # The markers at the cumulative times of their beats.
    for k, rr in enumerate(expected_intervals(read_rows("finometer_beats.csv", ";"), 1, 6, 1000, 0)):
        cumulative += rr
        if k in markers:
            ema.append("%d\t%s" % (round(cumulative), markers[k]))
    with open(os.path.join(OUT, "finometer_ibi.ema"), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in ema))

    with open(os.path.join(OUT, "cases.txt"), "w") as f:
        for case, name, delimiter, offset, column, gain, kind in cases:
            intervals = expected_intervals(read_rows(name, delimiter), offset, column, gain, kind)
            write_expected(case + ".rr", intervals)
            f.write("%s %s %d %d %g %d %d\n" % (case, name, offset, column, gain, kind,
                                                 len(intervals)))
            print("%-22s %-30s %4d intervals, first %s" % (case, name, len(intervals),
                                                          ["%.2f" % x for x in intervals[:3]]))


if __name__ == "__main__":
    main()
