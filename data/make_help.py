#!/usr/bin/env python3
"""Writes the help document of each edition of the analysis program from one
template: Korvhelp_Help.html, SA-Korvhelp_Help.html, LTKorvhelp_Help.html and
SA-LTKorvhelp_Help.html. Run it after changing the text; the files are
committed."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

EDITIONS = [  # (document, edition key, description, long-term, small-animal)
    ("Korvhelp_Help.html", "Korv", "Korv Analysis", False, False),
    ("SA-Korvhelp_Help.html", "SA-Korv", "Small Animal Korv Analysis", False, True),
    ("LTKorvhelp_Help.html", "LT-Korv", "Long-Term Korv Analysis", True, False),
    ("SA-LTKorvhelp_Help.html", "SA-LTKorv", "Small Animal LT-Korv Analysis", True, True),
]

TEMPLATE = """<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>{key} Help</title>
<style>body {{ font-family: sans-serif; max-width: 50em; margin: 2em auto; line-height: 1.4 }}
code {{ background: #eee; padding: 0 .2em }}</style></head>
<body>
<h1>{key} &mdash; {description}</h1>
<p>The program analyses heart-rate variability from a series of RR intervals (the time
between successive heart beats). Raw ECG recordings are first converted into an RR series
by the {key} File Preparation module.</p>

<h2>Opening a recording</h2>
<p><b>File &gt; Open</b> shows the input kinds; the first is the program's own RRI file.
An RRI file is text: an optional first line with the recording date and start time, then
one line per beat with the beat time and the RR interval in milliseconds (two decimals,
separated by a TAB or a blank). Beside it, a file with the extension <code>.ema</code>
holds event markers and one with <code>.rec</code> the patient record.
Example recordings are in the folder <code>RRIsamples</code> of the program folder.</p>
<p>On opening, the series is resampled every {step} s by cubic splines and shown as a
tachogram.</p>

<h2>The tachogram</h2>
<ul>
<li><b>RR</b> / <b>HR</b> switch between RR intervals (ms) and heart rate (bpm).</li>
<li>Click to place marker 1 and marker 2; <b>Zoom</b> shows the stretch between them,
<b>Set Zoom</b> takes start and end in seconds or h:m:s, <b>Unzoom</b> shows the whole
record.</li>
<li><b>Segments</b> sets the length of the time segments{overlap}; <b>Show Seg.</b> shows
their boundaries.</li>
<li><b>Y Scale</b> fixes the value axis or lets it follow the data.</li>
{paging}</ul>
<p>The analysed stretch is what the tachogram shows; every analysis works on it.</p>

<h2>Analyses</h2>
<p>{analyses}</p>

<h2>Reports and files</h2>
<p><b>Print</b> and <b>Preview</b> produce the tachogram report on A4 or Letter paper
(set under Options &gt; Preferences &gt; System). <b>Save</b> writes the series as an RRI
file. Charts can be saved as bitmaps or copied to the clipboard.</p>

<h2>Settings</h2>
<p>Settings are kept in the program folder and written when the program closes, as the
save mode says: always, never (the file stays as it was read), or after asking.
Each settings and preference file has a default copy with the extension
<code>.dfl</code>.</p>
</body>
</html>
"""


def main():
    for document, key, description, long_term, small_animal in EDITIONS:
        text = TEMPLATE.format(
            key=key,
            description=description,
            step="0.1" if small_animal else "0.5",
            overlap=" and, in this edition, their overlap" if long_term else "",
            paging="" if long_term else
            "<li><b>Plot &gt; Paging</b> steps through the record one segment at a time.</li>\n",
            analyses=("The segment-based analyses (segmented statistics, time-frequency "
                      "analysis and its results) open from the Analyse menu and the second "
                      "tool bar." if long_term else
                      "Statistics, segmented statistics, trend, histogram, Poincar&eacute; "
                      "plot, CZF, Lomb, autoregressive and FFT spectra open from the Analyse "
                      "menu and the tool bar."))
        path = os.path.join(HERE, document)
        with open(path + ".tmp", "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        os.replace(path + ".tmp", path)
        print(document)


if __name__ == "__main__":
    main()
