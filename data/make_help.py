#!/usr/bin/env python3
"""Writes the help documents of both programs, each from one template: of the
analysis program Korvhelp_Help.html, SA-Korvhelp_Help.html,
LTKorvhelp_Help.html and SA-LTKorvhelp_Help.html; of the file-preparation
program KorvFPhelp_Help.html, SA-KorvFPhelp_Help.html, LTKorvFThelp_Help.html
and SA-LTKorvFPhelp_Help.html. Every input kind has a section whose anchor
("kind-N" in the analysis program, "format-N" in the file-preparation program,
N the kind's number) the information box of a file not of that kind links to.
Run it after changing the text; the files are committed."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# The analysis program's input kinds 1..21: (caption, what is read).
KINDS = [
    ("Veltrasin&trade; RRI files (*.RRI)",
     "The program's own file: an optional first line with the recording date and start "
     "time, then one line per beat with the beat time and the RR interval in ms, two "
     "decimals, separated by a TAB or a blank. The file-preparation module writes it."),
    ("Biopac&trade; Zephyr BioHarness&trade; files (*.CSV)",
     "The RR export: a CSV file whose second line holds the column titles beginning with "
     "&ldquo;Timestamp&rdquo;; each data row carries a time stamp and the RR interval in ms."),
    ("BMEYE&trade; Nexfin&trade; files (*.CSV)",
     "The beat-by-beat export: a CSV file of quoted values whose first column holds the time "
     "of each beat in ms since midnight. The column of the series and its kind are set in "
     "the dialog."),
    ("Burdick&trade; VP holter files (*.TXB)",
     "The beat table with the columns Msec, Beat, RR and HR separated by &ldquo;;&rdquo; or "
     "&ldquo;,&rdquo;. With the correction on, an interval that strays from the previous one "
     "is replaced by the interval of the line's heart rate."),
    ("Del Mar Reynolds&trade; holter binary files (*.DAT)",
     "The Pathfinder beat file in both layouts (with a &ldquo;Research&rdquo; text header, "
     "and the older one). The dialog chooses which beat classes are removed: aberrant, "
     "inhibited, paced and excluded beats."),
    ("Del Mar Reynolds&trade; holter text files (*.TXT)",
     "The text export of the Pathfinder beat list, with the same choice of removed beat "
     "classes."),
    ("Finometer&trade; Format - Beatscope&trade; files",
     "The beat-to-beat export: fields separated by commas, blanks, TABs or semicolons, the "
     "start time in the first field of the first data line and optionally a column of event "
     "markers. The file extension is set on the System page of the preferences."),
    ("Freeze-Framer&trade; files (*.DAT)",
     "The trend export: inter-beat intervals in ms. No options."),
    ("GE&trade; Marquette&trade; holter files (*.MIB)",
     "The MIB text file: a keyed header with the patient's data, then one beat per line. The "
     "patient's data go into the patient record."),
    ("GE&trade; Marquette&trade; holter files (*.QRS)",
     "The binary QRS file: a 512-byte header, then one interval in units of 8 ms per "
     "two-byte record, closed by the bytes FF FF."),
    ("MiniAnalysis&trade; files (*.ASC)",
     "The beat table with the beat times in ms. No options."),
    ("Mini Mitter&trade; ML2000 series files (*.HR_)",
     "A &ldquo;#&rdquo; header, then one beat per row with fields separated by "
     "&ldquo;,&rdquo; or &ldquo;;&rdquo;. Missing and over-long intervals become event "
     "markers."),
    ("Mortara&trade; (H-Scribe, ver. &gt; 4.0) holter (*.TXT)",
     "The holter text export: the patient's data, then the beat times in samples with a beat "
     "label. The sampling rate of the beat times is the [Mortara Format] &ldquo;sampling "
     "rate&rdquo; of the settings file. The RRI and patient files are named after the patient "
     "and the recording date. With the correction on, an interval after an abnormal beat "
     "that strays from the running reference is replaced by it, and one after a normal beat "
     "is left out."),
    ("MS-Excel&trade; files (*.CSV)",
     "A spreadsheet saved as CSV: one column holds the series as RR intervals (ms), heart "
     "rates (bpm) or running times (ms); the dialog names the column, its kind, a gain and "
     "an offset, and tests them on the first lines before anything is written."),
    ("Nerve-Express&trade; files (*.HRV)",
     "The test record: RR intervals in s with the states of the test as event markers. No "
     "options."),
    ("Philips&trade; Zymed&trade; holter files (*.BEA)",
     "The beat list: beat times in ms of the day with a class word; the dialog chooses which "
     "classes are left out."),
    ("Philips&trade; Zymed&trade; holter files (*.TXT)",
     "The TXT export: one interval per line tagged with a class letter; artefact beats are "
     "skipped, and the dialog sets the correction of intervals that stray from the running "
     "mean."),
    ("Polar&trade; files (*.HRM)",
     "A sectioned text file whose [HRData] section holds one beat per line, as an RR "
     "interval in ms or a heart rate in bpm (chosen in the dialog); lap times become event "
     "markers. A file whose [Params] &ldquo;Interval=&rdquo; is not 238 holds heart-rate "
     "samples taken every few seconds, not beats: it is refused in both readings, and "
     "nothing is written."),
    ("PowerLab&trade; Chart text files (*.TXT)",
     "A text export sampled at a fixed rate: the time in s in the first column and a "
     "beat-to-beat channel (RR interval or heart rate) in another; one interval is written "
     "each time the chosen column changes."),
    ("Suunto&trade; files (*.SDF)",
     "KEY=VALUE header lines with the start of the recording under STARTTIME, then one RR "
     "interval in ms per line. No options."),
    ("Text Files",
     "One beat per line; the series is one column, as RR intervals (ms), heart rates (bpm) "
     "or running times (ms). The file extension is set on the System page of the "
     "preferences."),
]


def kind_sections():
    return "".join(
        f'<h3 id="kind-{n}">{n}. {caption}</h3>\n<p>{text}</p>\n'
        for n, (caption, text) in enumerate(KINDS, start=1))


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
<p>RR intervals of 0 ms or less (the R-wave detector writes them where a run of beats starts
after a gap) make the statistics and spectra meaningless. On opening, a warning says how
many the series holds and at which beat and time the first one lies; every analysis window
and report then carries a red line with the same facts until they are corrected in the data
editor (<b>Data Editor</b>, F11).</p>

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

<h2>Input formats</h2>
<p>Choose the kind under <b>File &gt; Open</b> (the &ldquo;Files of type&rdquo; row) before
choosing the file. Every kind but the first is converted into an RRI file with the same name
in the same folder, which is then opened; the kind's options are set in the dialog that
opens first. A file that is not of the chosen kind is refused with an information box that
names the example file of the kind; its link leads here.</p>
{kinds}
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

# The file-preparation program: (document, edition key, caption, long-term, small-animal).
PREP_EDITIONS = [
    ("KorvFPhelp_Help.html", "Korv", "Korv File Preparation", False, False),
    ("SA-KorvFPhelp_Help.html", "SA-Korv", "Small Animal Korv File Preparation", False, True),
    ("LTKorvFThelp_Help.html", "LT-Korv", "LT-Korv File Preparation", True, False),
    ("SA-LTKorvFPhelp_Help.html", "SA-LTKorv", "Small Animal LTKorv File Preparation", True,
     True),
]

# The recording formats in the order of the open dialog's rows: (input kind, caption, text).
FORMATS = [
    (8, "AcqKnowledge&trade; format (*.ACQ)",
     "Recordings of AcqKnowledge versions before 4.0 (files in little-endian byte order): "
     "every channel with its name, rate and units, and the event markers stored after the "
     "data, which become the recording's markers. Files in the other byte order are not "
     "read. Files of versions 4.0, 4.1 and newer must first be saved from AcqKnowledge in "
     "the older format."),
    (1, "Binary format - multichannel files (*.CHx)",
     "Headerless files of interleaved 16-bit words; the last character of the file name "
     "gives the number of channels (<code>rec.ch3</code> holds three). The file is split into "
     "one file per channel, the ECG channel optionally inverted, and the chosen channel goes "
     "on to the detection without the band-pass filter."),
    (2, "Binary format - single channel files",
     "Headerless 16-bit signed little-endian samples of one channel. The sample offset and "
     "the sampling rate are typed in the reader window; the file extension is set on the "
     "General page of the preferences."),
    (9, "Cardiax&trade; format - CSV files (*.CSV)",
     "Comma- or semicolon-separated lines, one per sampling instant and one column per lead, "
     "without a header; the sampling rate comes from the settings."),
    (11, "CODAS format - WinDAQ&trade; files (*.WDQ)",
     "WinDAQ recordings: one header entry per channel, frames of one 16-bit sample per "
     "channel, then the event markers with their comments. A channel's range gives its full "
     "scale and gain."),
    (23, "Custo med ECG binary format (*.BIN)",
     "The file is recognised, but no description of these recordings is available, so the "
     "samples are not read: the reader window says so and keeps <b>Continue</b> disabled."),
    (7, "Data Translation&trade; format (*.RAW)",
     "Frames of 16-bit signed little-endian samples, channel 1 first, after a header that is "
     "not read. The header size, the number of channels and the sampling rate are typed in "
     "the reader window."),
    (16, "Dataquest A.R.T.&trade; format (*.*)",
     "Telemetry recordings: a header, then data blocks of one channel; the first block gives "
     "the sampling rate and the scale of the values."),
    (20, "DSI-Ponemah&trade; format (*.ASCII)",
     "The text export of the acquisition system: a line with the word "
     "&ldquo;Conversion:&rdquo;, three lines after it, then lines of a time in seconds and "
     "one value per channel in the channel's own unit."),
    (19, "DSI-Ponemah&trade; format (*.RAW)",
     "Binary recordings of the acquisition system in its three header layouts, with blocks "
     "of interleaved 16-bit frames of the enabled channels."),
    (17, "Dyna-Vision&trade; format (*.XML)",
     "The file is recognised, but no description of these exports is available, so the "
     "samples are not read: the reader window says so and keeps <b>Continue</b> disabled."),
    (6, "Embla format (*.EBM)",
     "One signal of 16-bit little-endian samples after a sample offset; the offset and the "
     "sampling rate are typed in the reader window."),
    (4, "European Data Format - EDF/EDF+ (*.EDF)",
     "EDF and EDF+ recordings with their signal labels, transducers, units and sampling "
     "rates. EDF+ annotation signals (&ldquo;EDF Annotations&rdquo;) are not samples: they "
     "cannot be chosen as the ECG channel and are named in the file information. An EDF "
     "file named on the command line opens at once."),
    (10, "European Data Format - EDF90 (*.REC)",
     "The older EDF files with the extension REC, read like EDF."),
    (18, "med-NATIC&trade; Physio-Logger&trade; format (*.TXT)",
     "The text export: a first line whose TABs give the sampling rate, then one line per "
     "second with a time field and the values in volts, separated by TABs. The detection "
     "uses its own detector settings (section &ldquo;medNATIC Format&rdquo;)."),
    (12, "MIT format (*.HEA/*.DAT)",
     "PhysioNet records: choose the header file (*.HEA); the signal file it names must lie "
     "beside it. The storage formats 8, 16, 61, 80 and 212 are read, with up to 32 signals "
     "in one file; a record with more is refused. The shipped Rescale of 4 brings the "
     "records of the MIT-BIH databases to the detector's working amplitude."),
    (22, "Mortara&trade; holter format (*.XML)",
     "Holter recordings exported as annotated-ECG XML text: every lead with its samples."),
    (15, "Poly5/TMS32&trade; format (*.S0*, *.POLY5)",
     "Poly5 files (one 16-bit sample per signal) and TMS32 files (one number per pair of "
     "&ldquo;(Lo)&rdquo;/&ldquo;(Hi)&rdquo; signals), with the signal names and the rate "
     "from the header."),
    (14, "SON&trade; format - CED&trade; files (*.SMR)",
     "Recordings in the SON filing format; only waveform channels are offered."),
    (21, "Stethographics&trade; files (*.WAV)",
     "Heart-sound recordings: the sound is averaged down to 500 Hz and turned into a "
     "smoothed envelope, on which the beats are found; the R-wave detector is not used."),
    (5, "Text format",
     "Optional header lines, then one line per sample with one or more numeric columns "
     "separated by TABs or blanks; the sampling rate is typed in the reader window and the "
     "file extension is set on the General page of the preferences."),
    (13, "VAGUS&trade; format - (*.CVA)",
     "Recordings of a battery of autonomic tests at 256 Hz; an event file beside the "
     "recording names the tests, and every test becomes an event marker at its start. A file "
     "that ends inside a frame is converted up to its last whole frame, with a warning."),
    (3, "Vitaport&trade; format (*.VPD)",
     "Single-signal recordings of 256, 512 or 1024 samples per second, converted at 512 "
     "samples per second."),
]


def format_sections():
    return "".join(f'<h3 id="format-{kind}">{caption}</h3>\n<p>{text}</p>\n'
                   for kind, caption, text in FORMATS)


PREP_TEMPLATE = """<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>{key} File Preparation Help</title>
<style>body {{ font-family: sans-serif; max-width: 50em; margin: 2em auto; line-height: 1.4 }}
code {{ background: #eee; padding: 0 .2em }}</style></head>
<body>
<h1>{key} &mdash; {caption}</h1>
<p>The file-preparation module reads an ECG recording, finds the R waves, lets you check and
correct the beats and writes the series of RR intervals (the times between successive beats)
as an RRI file, which the {key} analysis program analyses. {subject}</p>
<ol>
<li><a href="#opening">Opening a recording</a></li>
<li><a href="#formats">Recording formats</a></li>
<li><a href="#detection">Filtering and R-wave detection</a></li>
<li><a href="#editing">Checking and editing the beats</a></li>
<li><a href="#turbulence">Premature beats and heart-rate turbulence</a></li>
<li><a href="#repository">The repository</a></li>
<li><a href="#saving">Saving the RR file and starting the analysis</a></li>
<li><a href="#settings">Settings</a></li>
</ol>

<h2 id="opening">Opening a recording</h2>
<p><b>File &gt; Open</b> (or <b>Open</b> on the tool bar) shows the open dialog; choose the
recording's format in &ldquo;Files of type&rdquo;, then the file. <b>File &gt; Default Input
Format</b> sets the row the dialog starts with. The formats' example recordings are looked
for in the folder <code>ECGsamples</code> of the program folder.</p>
<p>The format's reader window then shows the first 4000 samples of a channel and the facts of
the recording (channels, sampling rate, channel name, units). Set there:</p>
<ul>
<li><b>ECG is recorded in channel:</b> the channel that holds the ECG;</li>
<li><b>Zero Line Offset</b>: moves the signal up or down, in percent of the scale;</li>
<li><b>Rescale</b>: the gain applied to every sample before detection (see
<a href="#rescale">Rescale</a>);</li>
<li><b>Invert signal</b>: turns the signal upside down, for leads whose R waves point
downwards;</li>
<li><b>Filter*</b>: shows the preview through the band-pass filter;</li>
<li><b>Delete Source File</b>: whether the recording is deleted once it has been converted
(Yes, No, or Ask me!).</li>
</ul>
<p><b>File Info</b> lists the header of the recording, <b>Back</b> returns to the open
dialog, <b>Continue</b> converts the channel and starts the detection. A file that is not of
the chosen format is refused with an information box that names the format's example file;
its link leads to the format's section below.</p>

<h2 id="formats">Recording formats</h2>
{formats}
<h2 id="detection">Filtering and R-wave detection</h2>
<p>After <b>Continue</b> the chosen channel is written to the sample file
<code>Temp1.tmp</code> in the program folder. When the band-pass filter is on (page
<b>ECG Filter</b> of <b>Options &gt; Preferences</b>, 0.5 to 40 Hz as shipped), the whole
file is filtered first (&ldquo;Wait, filtering data ...&rdquo;). The R-wave detector then
passes once over the samples and takes every steep fall after an R peak as a beat when its
amplitude, width and timing pass the detector's tests; the beat's time is the start of that
fall.</p>
<p>The detector's constants are on the page <b>R-Wave Detector</b> of the preferences;
they are meant to stay as they are (<b>Advanced ...</b> unlocks them, <b>Default</b> puts
the shipped values back). {detector} With <b>Show R-Wave Detector Graph</b> checked, the
intervals are drawn as they are found, so that you can watch a long recording being
read.</p>
<h3 id="rescale">Rescale</h3>
<p>The detector's thresholds are fixed numbers of the sample file's scale, so the amplitude
of the converted ECG decides whether the R waves are found. Each format keeps its own
Rescale value. When the R waves are small after conversion (few beats found, or intervals of
several seconds), open the recording again and raise <b>Rescale</b>. After the detection a
result that cannot be a heart rhythm (no beats, fewer than one beat per 3 s, or a median
interval outside 250&ndash;2000 ms) is told in a message that names the Rescale value which
brings the filtered ECG to the detector's working amplitude. A run that finds fewer than 2
beats leaves an empty series, which is never saved over an existing file.</p>
<p>The preview's vertical axis keeps the format's usual range, so with a large Rescale (such as
the one that message names) the preview runs off the top and bottom of its chart although no
sample is lost: the sample file holds values well beyond that range. A converted sample is
clipped only beyond the range of the sample file, and then the program says after the
conversion how many samples were clipped; lower <b>Rescale</b> when it says so, not because of
the preview.</p>
<p>A recording whose file holds fewer samples than its header declares is converted as far
as it goes, and a message names what was converted against what the header declares.</p>

<h2 id="editing">Checking and editing the beats</h2>
<p>After the detection the <b>RR Interval Editor</b> (<b>Edit</b>) shows the RR series above
the ECG around the cursor. A <b>right click</b> on the RR series moves the cursor there and
loads the ECG around it; a left click there does not move it but starts a zoom rectangle
(below). <b>&lt;&lt;</b> and <b>&gt;&gt;</b> page the ECG back and forward. <b>ECG Graph
&gt; ECG Window (Editor)</b> and <b>(Viewer)</b> set how many seconds of ECG are shown.</p>
<p>The beats are corrected on the ECG chart of the RR Interval Editor; the arrows on the ECG
mark the beats:</p>
<ul>
<li>a <b>left click</b> on the ECG inserts a beat the detector missed at the time clicked: the
interval it falls in is split in two;</li>
<li>a <b>right click</b> on the ECG deletes the beat nearest to the click, when that beat lies
within 0.3 s of it; its interval joins the next one. The first and the last beat are not
deleted.</li>
</ul>
<p>Clicks before the first beat or after the last one change nothing. Each change is drawn at
once: the edited series in red over the detected one, with the arrows renewed. Edits stay in
memory until you save the RR file or the repository entry. <b>View</b> (ECG Viewer) shows the
ECG without editing: clicks on its ECG change no beat. To zoom the RR chart, drag a rectangle
around the part to see with the left mouse button; <b>Unzoom</b> shows the whole record
again; <b>Markers</b> shows the recording's event markers, and <b>RRI Graph</b> sets
the Y axis, the time format (elapsed or time of day) and the time axis (seconds or h:m:s).
<b>File &gt; Save ECG As TXT File</b> writes the samples of the ECG as text.</p>

<h2 id="turbulence">Premature beats and heart-rate turbulence</h2>
<p><b>PVC</b> searches the edited series for premature beats followed by a compensatory
pause: an interval of 300 to 2000 ms, at most 200 ms longer than the one before it, and
followed by an interval at least 20&nbsp;% longer. <b>First</b>, <b>Previous</b>,
<b>Next</b> and <b>Last</b> step through them; each shows the ECG around the beat and a
close-up of the four intervals before and fifteen after it, with its turbulence onset (TO,
the change in percent of the mean of the two intervals after the pause against the two
before the premature beat) and its turbulence slope (TS, the steepest regression line over
five successive intervals after the pause, in ms/s against the beat times and in ms/beat
against the beat numbers).</p>
<p><b>HRT</b> averages the intervals around all premature beats and shows TO and TS (in
ms/beat) of the averaged series, the standard heart-rate-turbulence measures.</p>

<h2 id="repository">The repository</h2>
<p>The repository keeps prepared recordings so that you can come back to them without
converting and detecting again. <b>Repository &gt; Save</b> (Ctrl+F2) stores the edited
beats (<code>.rpr</code>), the sample file (<code>.rpd</code>) and the event markers
(<code>.rpe</code>) under the recording's name in the folder <code>Repository</code> of the
program folder; <b>Open</b> (Ctrl+F1) lists the entries and loads one with its ECG;
<b>Clear</b> opens the list for deleting entries: <b>Delete</b> removes the selected one,
<b>Delete All</b> every one.</p>

<h2 id="saving">Saving the RR file and starting the analysis</h2>
<p><b>File &gt; Save RR File</b> (Ctrl+S) writes the edited series as an RRI file named after
the recording (<code>rec.acq</code> gives <code>rec.rri</code>) in the RR folder (or beside the
recording, when the General page of the preferences says so), with the
event markers in a file with the extension <code>.ema</code>; <b>Save RR File As...</b> asks
for the name. An existing file is replaced only after you confirm, and a series without
beats is never saved. Each line of the RRI file holds the beat time and the RR interval in ms; with
&ldquo;Write the start time ... to the RRI file&rdquo; (General page of the preferences) a
first line gives the recording's date and start time.</p>
<p>The buttons <b>Korv</b> and <b>LT-Korv</b> (menu <b>Analysis</b>) save the RRI file and
start the analysis program with it: {handover}</p>

<h2 id="settings">Settings</h2>
<p><b>Options &gt; Preferences</b> (F9) edits the colours of the RR and ECG charts, the
detector, the filter and the general settings (RR folder, the extensions of one-channel
binary and text files, saving the RR file and the settings on exit). <b>Standard</b> and
<b>Custom</b> choose the display preset. Settings are kept in the program folder and written
when the program closes, as the save mode says; each settings file has a default copy with
the extension <code>.dfl</code>.</p>
</body>
</html>
"""


def write(document, text):
    path = os.path.join(HERE, document)
    with open(path + ".tmp", "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(path + ".tmp", path)
    print(document)


def main():
    for document, key, description, long_term, small_animal in EDITIONS:
        text = TEMPLATE.format(
            key=key,
            kinds=kind_sections(),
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
        write(document, text)
    for document, key, caption, long_term, small_animal in PREP_EDITIONS:
        short, long = ("belvaro-f", "belvaro") if small_animal else ("belvaro-a", "belvaro-b")
        write(document, PREP_TEMPLATE.format(
            key=key,
            caption=caption,
            formats=format_sections(),
            subject=("This edition serves small animals: rats and mice." if small_animal else
                     "This edition serves human recordings."),
            detector=("The small-animal edition shortens the detector's time constants for the "
                      "fast heart rates of rats and mice." if small_animal else ""),
            handover=(f"<b>Korv</b> the short-term analysis (<code>{short}</code>), "
                      f"<b>LT-Korv</b> the long-term analysis of recordings of many hours "
                      f"(<code>{long}</code>)."
                      + (" This edition prepares long recordings; the long-term analysis "
                         "suits them." if long_term else ""))))


if __name__ == "__main__":
    main()
