#!/usr/bin/python3
"""Reads series_2x4.xls with Debian's python3-xlrd (an independent BIFF
reader) and writes its cells as the series text export would:
TAB-separated, empty fields for blank cells, CR LF line ends, numbers with at
most 15 significant digits. The result, series_2x4_xlrd.txt, is committed;
the test compares it with the text export of the same chart.

Run once after changing the fixture: /usr/bin/python3 make_series_xls_check.py
"""
import os
import xlrd

HERE = os.path.dirname(os.path.abspath(__file__))


def cell_text(cell):
    if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
        return ""
    text = "%.15g" % cell.value
    return text


def main():
    book = xlrd.open_workbook(os.path.join(HERE, "series_2x4.xls"))
    sheet = book.sheet_by_index(0)
    lines = []
    for r in range(sheet.nrows):
        lines.append("\t".join(cell_text(sheet.cell(r, c)) for c in range(sheet.ncols)))
    with open(os.path.join(HERE, "series_2x4_xlrd.txt"), "w", newline="") as out:
        out.write("".join(line + "\r\n" for line in lines))


if __name__ == "__main__":
    main()
