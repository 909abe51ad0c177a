#!/usr/bin/env python3
"""Writes CZF.pdf, the method document that the CZF window's link opens: one A4 page of
plain text in the PDF base fonts (no fonts embedded, standard library only). Run it after
changing the text; the file is committed."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# (font, size, text); an empty text is a blank line of that size.
B, R, I = "F2", "F1", "F3"
LINES = [
    (B, 16, "CZF (Conte, Zbilut, Federici) Analysis"),
    (I, 10, "Method note for the CZF window of the analysis program"),
    (R, 8, ""),
    (B, 11, "What it shows"),
    (R, 10, "The CZF analysis describes the variability of the RR intervals of the analysed stretch"),
    (R, 10, "by a variogram: for every lag l (in beats) the mean squared difference of intervals"),
    (R, 10, "l beats apart. It works on the beat series itself, without resampling or windowing."),
    (R, 8, ""),
    (B, 11, "Variogram"),
    (R, 10, "For the N intervals RR(0) ... RR(N-1) of the stretch and every lag l = 1, 2, ...:"),
    (I, 10, "    V(l) = [ sum over j = 0 ... N-1-l of ( RR(j+l) - RR(j) )^2 ] / (2 N)      (ms*ms)"),
    (R, 10, "Lags of N beats or more have no terms: the curve runs along zero from there on."),
    (R, 8, ""),
    (B, 11, "Frequency axis"),
    (R, 10, "Each lag is placed at X(l) = l / mean RR (mean in ms), read as a frequency in Hz."),
    (R, 10, "The step between neighbouring lags, 1 / mean RR, is shown as the resolution (res.)."),
    (R, 10, "The curve is computed up to the first lag at or above half the resampling rate:"),
    (R, 10, "1 Hz for the 0.5 s resampling, 5 Hz for the 0.1 s resampling of the small-animal edition."),
    (R, 8, ""),
    (B, 11, "Band sums"),
    (R, 10, "The variogram is summed in three bands with fixed limits:"),
    (R, 10, "    VLF: X <= 0.04        LF: 0.04 < X <= 0.15        HF: 0.15 < X < 0.4"),
    (R, 10, "The band limits of the settings (Area / Set Limits) shade the areas of the chart, decide"),
    (R, 10, "whether the stretch is long enough and are printed in the report; the sums keep the"),
    (R, 10, "fixed limits, so results stay comparable between recordings."),
    (R, 8, ""),
    (B, 11, "Results"),
    (R, 10, "Total = VLF + LF + HF; VLF, LF and HF in % of the total; LF and HF in normalised units,"),
    (R, 10, "100 x LF / (LF + HF) and 100 x HF / (LF + HF); LF/HF and VLF/(LF+HF). A value whose"),
    (R, 10, "divisor is zero is left blank. When the FFT analysis of the same stretch was done, the"),
    (R, 10, "FFT band powers are related to the CZF sums: VLF(FFT)/VLF(CZF), LF(FFT)/LF(CZF) and"),
    (R, 10, "HF(FFT)/HF(CZF)."),
    (R, 8, ""),
    (B, 11, "Length of the stretch"),
    (R, 10, "The lag at which X reaches the upper limit of the HF band (HF max x mean RR) must lie"),
    (R, 10, "below the number of intervals N. Otherwise the window says that the number of R-R"),
    (R, 10, "intervals is not sufficient: select a longer stretch or lower the HF upper limit."),
    (R, 8, ""),
    (B, 11, "Files and report"),
    (R, 10, "File / Save As writes the variogram (frequency and value per lag) or the results as"),
    (R, 10, "text; Print and Print Preview give a one-page report with the tachogram of the stretch,"),
    (R, 10, "the variogram chart, the ratios and the band table, on A4 or Letter paper."),
]


def escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def content():
    ops = ["BT", "72 770 Td"]
    first = True
    for font, size, text in LINES:
        lead = size * 1.45
        ops.append("0 %.1f Td" % (0 if first else -lead))
        first = False
        if text:
            ops.append("/%s %d Tf (%s) Tj" % (font, size, escape(text)))
    ops.append("ET")
    return "\n".join(ops).encode("latin-1")


def main():
    stream = content()
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
        b" /Resources << /Font << /F1 5 0 R /F2 6 0 R /F3 7 0 R >> >> >>",
        b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream",
    ]
    for name in (b"Helvetica", b"Helvetica-Bold", b"Helvetica-Oblique"):
        objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /" + name +
                       b" /Encoding /WinAnsiEncoding >>")
    objects.append(b"<< /Title (CZF \\(Conte, Zbilut, Federici\\) Analysis) >>")
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, len(objects), xref)
    with open(os.path.join(HERE, "CZF.pdf"), "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
