#!/usr/bin/env python3
"""Writes the shipped default settings and preference-set files of Belvaro.

Run from anywhere: python3 data/make_defaults.py
The files are written next to this script (CR LF line ends) and committed;
the build copies them beside the executables and the program folder is
seeded from them. Each file also gets its default copy: the name before the
first "." followed by ".dfl", with identical content. The two settings texts
also go into analysis/core/BelvaroDefaults.cpp: the values the program takes
for a key that neither the settings file nor its default copy holds.
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# Editions, indexed by long-term * 2 + small-animal.
EDITIONS = [
    {"small_animal": False, "prefix": ""},
    {"small_animal": True, "prefix": "sa"},
    {"small_animal": False, "prefix": "ad"},
    {"small_animal": True, "prefix": "saad"},
]
SET_FILES = [  # (standard, presentation, custom, common) per edition
    ("standard.cfg", "presenta.cfg", "custom.cfg", "common.cfg"),
    ("sastand.cfg", "sapres.cfg", "sacust.cfg", "sacomm.cfg"),
    ("adstand.cfg", "adpres.cfg", "adcust.cfg", "adcomm.cfg"),
    ("saadstand.cfg", "saadpres.cfg", "saadcust.cfg", "saadcomm.cfg"),
]
SETTINGS_FILES = {False: "DUDAraziv.cfg", True: "sKorvSys.cfg"}
# The resampling step, s, and the default segment length, s: rat and mouse
# hearts beat 5-10x faster, so a minute holds about as many beats as 5 human
# minutes.
SAMPLING_INTERVAL = {False: 0.5, True: 0.1}
SEGMENT_LENGTH = {False: 300, True: 60}

SLOTS = 320
MAX_SETTINGS_LINES = 200


def default_copy_name(name):
    return name.split(".", 1)[0] + ".dfl"


def write_text(name, lines):
    """Writes the file and its default copy, whole or not at all; returns the text."""
    data = "".join(line + "\r\n" for line in lines).encode("ascii")
    for target in (name, default_copy_name(name)):
        path = os.path.join(HERE, target)
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
    return data.decode("ascii")


def fft_points(seg_length, dt):
    """The segment dialog's FFT points for a segment: the largest power of two
    its samples fill, at most 2048."""
    samples = round(seg_length / dt)
    return min(1 << (samples.bit_length() - 1), 2048)


# ---------------------------------------------------------------- settings

def real(value):
    """Real values with '.' and no trailing zeros (0.04, 1.5, 300)."""
    return "%.15g" % value


def settings_lines(small_animal):
    seg_length = SEGMENT_LENGTH[small_animal]
    if small_animal:
        nn_index, nn_custom = 2, 6
        rr_min, rr_max, hr_min, hr_max = 60, 300, 200, 1000
        bands = [(0.0, 0.02), (0.02, 0.2), (0.2, 0.75), (0.75, 2.5), (2.5, 5.0)]
    else:
        nn_index, nn_custom = 0, 20
        rr_min, rr_max, hr_min, hr_max = 300, 1500, 40, 200
        bands = [(0.0, 0.003), (0.003, 0.04), (0.04, 0.15), (0.15, 0.4), (0.4, 1.0)]
    band_keys = ["ulf", "vlf", "lf", "hf", "vhf"]
    band_enabled = [0, 1, 1, 1, 0]

    export_groups = [("info", 8), ("stat", 24), ("hist", 8), ("scat", 16), ("czf", 16),
                     ("lo", 28), ("ar", 28), ("fft", 28)]

    sections = [
        ("settings", [("savesett.", "0")]),
        ("System", [
            ("Data directory", ""),
            ("Results directory", ""),
            ("where", ""),
        ] + [(key, "1" * length) for key, length in export_groups] + [
            ("export", "1"),
            ("onexit", "0"),
            ("default format", "1"),
            ("screen", "1"),
            ("Report format", "0"),
            ("time format", "0"),
            ("time axis", "0"),
            ("tsegment", str(seg_length)),
            ("ol", "50"),
            ("overlap", "0"),
            ("nu", "0"),
            ("max. segments", "5000"),
        ]),
        ("Statistics", [
            ("NN", str(nn_index)),
            ("NNcustom", str(nn_custom)),
            ("decimals1", "1"),
            ("decimals2", "2"),
        ]),
        ("Lomb", [("Power", "1"), ("Smooth", "0")]),
        ("Markers", [("show", "1")]),
        ("Sequential FFT", [("default screen", "1")]),
        ("Freq. Limits",
         [(f"f-{k}-{end}", real(lim[i]))
          for k, lim in zip(band_keys, bands) for i, end in ((0, "min"), (1, "max"))] +
         [(f"{k}-enable", str(e)) for k, e in zip(band_keys, band_enabled)]),
        ("Scale", [
            ("RRI/HR", "1"),
            ("auto", "1"),
            ("RRImin", str(rr_min)),
            ("RRImax", str(rr_max)),
            ("HRmin", str(hr_min)),
            ("HRmax", str(hr_max)),
        ]),
        ("AR", [("resolution", real(0.001))]),
        ("Edit", [
            ("auto", "0"),
            ("ID", "0"),
            ("corr", "1"),
            ("nr rri", "10"),
            ("proc", "20"),
            ("sd", real(3.0)),
        ]),
        # Importer options: the dialogs start from these.
        ("CSV Format", [("RRI column", "1"), ("offset", "0"), ("gain", "1"),
                        ("ECG format", "0")]),
        ("Burdick Format", [("RRI column", "2"), ("offset", "1"), ("gain", "1"),
                            ("ECG format", "0"), ("remove ect", "0"), ("max. dRRI", "20")]),
        ("Mortara Format", [("sampling rate", "180"), ("remove ect", "0"),
                            ("max. dRRI", "20"), ("nr. RRI", "10")]),
        ("Mini-Logger Format", [("RRI column", "1"), ("offset", "0")]),
        ("Text Format", [("file extension", "TXT"), ("scale", "1"), ("offset", "0"),
                         ("RRI column", "0"), ("ECG format", "0"), ("gain", "1")]),
        ("Zymed Format", [("ECG format (one)", "0"), ("APC", "0"), ("SUBTYPE", "0"),
                          ("ARFCT", "1"), ("AESC", "0"), ("remove ect", "0"),
                          ("max. dRRI", "20")]),
        ("Finometer Format", [("RRI column", "1"), ("Markers column", "1"), ("offset", "0"),
                              ("gain", "1"), ("ECG format", "0"), ("file extension", "OUT"),
                              ("show markers", "0")]),
        ("Reynolds Dat Format", [("aberrant", "1"), ("inhibited", "1"), ("paced", "1"),
                                 ("hrvexc", "1")]),
        ("Chart Format", [("offset", "0"), ("RRI column", "1"), ("ECG format", "0"),
                          ("gain", "1")]),
        ("Nexfin Format", [("RRI column", "1"), ("offset", "0"), ("gain", "1"),
                           ("ECG format", "0")]),
    ]

    lines = []
    for name, entries in sections:
        lines.append(f"[{name}]")
        lines.extend(f"{key}={value}" for key, value in entries)
        lines.append("")
    assert lines[0] == "[settings]" and lines[1] == "savesett.=0"
    assert len(lines) <= MAX_SETTINGS_LINES
    return lines


# ---------------------------------------------------------- preference sets

COLOUR, FLAG, DIRECTION, PATTERN = "colour", "flag", "direction", "pattern"


def rgb(r, g, b):
    return r | (g << 8) | (b << 16)


class Look:
    """The colours and switches one preference set is built from."""

    def __init__(self, **kw):
        self.__dict__.update(kw)


STANDARD = Look(
    back=rgb(255, 255, 255), panel=rgb(240, 240, 240), grad_start=rgb(255, 255, 255),
    grid=rgb(215, 215, 215), axis=rgb(40, 40, 40), title=rgb(0, 0, 0), lines=rgb(64, 64, 64),
    foot=rgb(80, 80, 80),
    trace=rgb(0, 0, 160), trace2=rgb(0, 0, 0), smooth=rgb(200, 0, 0), cursor=rgb(255, 0, 0),
    marker1=rgb(200, 255, 200), marker2=rgb(255, 215, 215), segment=rgb(255, 165, 0),
    event=rgb(0, 150, 0),
    bands=[rgb(192, 192, 192), rgb(255, 190, 110), rgb(140, 210, 140), rgb(130, 180, 255),
           rgb(200, 160, 230)],
    bars=rgb(100, 149, 237), gauss=rgb(200, 0, 0), stat_marks=rgb(255, 255, 200),
    accent=[rgb(200, 0, 0), rgb(0, 130, 0), rgb(160, 0, 160), rgb(0, 130, 130),
            rgb(150, 100, 0)],
    stats_panel=rgb(255, 255, 255), stats_sub=rgb(220, 230, 245), stats_title=rgb(0, 0, 128),
    stats_text=rgb(0, 0, 0),
    zoom_border=rgb(255, 0, 0), zoom_area=rgb(255, 255, 200), original=rgb(150, 150, 150),
    point_fill=rgb(255, 255, 255),
    wf_fill=rgb(200, 220, 255), surface_pen=rgb(64, 64, 64),
    hot=rgb(255, 0, 0), mid=rgb(255, 255, 0), cold=rgb(0, 0, 255),
    gradient=0, wide=0, large_points=0, grid_on=1,
)

PRESENTATION = Look(
    # Dark plot area with bright, wide traces, framed by a light gradient panel that keeps
    # the axis labels and the controls placed on the panel readable.
    back=rgb(16, 24, 48), panel=rgb(176, 196, 222), grad_start=rgb(255, 255, 255),
    grid=rgb(70, 80, 120), axis=rgb(0, 0, 96), title=rgb(0, 0, 96), lines=rgb(255, 255, 255),
    foot=rgb(40, 40, 40), trace=rgb(255, 220, 0), trace2=rgb(255, 255, 255),
    smooth=rgb(255, 80, 80), cursor=rgb(0, 255, 255),
    marker1=rgb(120, 255, 120), marker2=rgb(255, 150, 150), segment=rgb(255, 0, 255),
    event=rgb(0, 255, 0),
    bands=[rgb(128, 128, 128), rgb(255, 140, 0), rgb(0, 200, 80), rgb(0, 160, 255),
           rgb(200, 80, 255)],
    bars=rgb(0, 160, 255), gauss=rgb(255, 80, 80), stat_marks=rgb(255, 255, 160),
    accent=[rgb(255, 80, 80), rgb(0, 255, 120), rgb(255, 0, 255), rgb(0, 255, 255),
            rgb(255, 160, 0)],
    # The statistics window's own background is not themed, so its text stays dark.
    stats_panel=rgb(255, 255, 240), stats_sub=rgb(255, 220, 0), stats_title=rgb(0, 0, 160),
    stats_text=rgb(0, 0, 0),
    zoom_border=rgb(255, 255, 0), zoom_area=rgb(60, 70, 120), original=rgb(160, 160, 160),
    point_fill=rgb(255, 220, 0),
    wf_fill=rgb(0, 90, 160), surface_pen=rgb(220, 220, 220),
    hot=rgb(255, 0, 0), mid=rgb(255, 255, 0), cold=rgb(0, 0, 255),
    gradient=1, wide=1, large_points=1, grid_on=1,
)


def chart_page(s, L, back, panel, grad_start, direction, no_back, gradient, grid=None,
               axis=None, title=None, foot=None, cursor=None):
    """The slots every chart page has: back wall, panel, gradient and pens."""
    s[back] = (COLOUR, L.back)
    s[panel] = (COLOUR, L.panel)
    s[grad_start] = (COLOUR, L.grad_start)
    s[direction] = (DIRECTION, 0)
    s[no_back] = (FLAG, 0)
    s[gradient] = (FLAG, L.gradient)
    for slot, value in ((grid, L.grid), (axis, L.axis), (title, L.title), (foot, L.foot),
                        (cursor, L.cursor)):
        if slot is not None:
            s[slot] = (COLOUR, value)


def band_slots(s, L, colours, patterns):
    for slot, colour in zip(colours, L.bands):
        if slot is not None:
            s[slot] = (COLOUR, colour)
    for slot in patterns:
        if slot is not None:
            s[slot] = (PATTERN, 0)


def preference_set(L):
    """Returns {slot: (kind, value)} for one display set."""
    s = {}
    # Tachogram (main window).
    chart_page(s, L, back=3, panel=2, grad_start=48, direction=46, no_back=10, gradient=11,
               grid=4, axis=5)
    s[1] = (COLOUR, L.trace)
    s[6] = (COLOUR, L.title)
    s[7] = (COLOUR, L.marker1)
    s[8] = (COLOUR, L.marker2)
    s[9] = (COLOUR, L.cursor)
    s[18] = (COLOUR, L.segment)
    s[24] = (COLOUR, L.event)
    s[47] = (FLAG, L.wide)
    # Summary statistics.
    s[20] = (COLOUR, L.stats_panel)
    s[21] = (COLOUR, L.stats_sub)
    s[22] = (COLOUR, L.stats_title)
    s[23] = (COLOUR, L.stats_text)
    # Segmented statistics: Mean + SD bars off; mean, tachogram and segment starts on.
    s[34] = (FLAG, 0)
    s[35] = (FLAG, 1)
    s[36] = (FLAG, 1)
    s[37] = (FLAG, 1)
    s[38] = (FLAG, L.grid_on)
    s[39] = (FLAG, L.wide)
    s[99] = (FLAG, L.large_points)
    chart_page(s, L, back=102, panel=103, grad_start=104, direction=105, no_back=40,
               gradient=41, grid=112, axis=113, title=114, cursor=111)
    s[100] = (COLOUR, L.accent[1])  # rmssd
    s[101] = (COLOUR, L.accent[2])  # pNN
    s[106] = (COLOUR, L.trace)  # mean
    s[107] = (COLOUR, L.bands[3])  # mean + SD bars
    s[108] = (COLOUR, L.accent[0])  # mean +/- SD
    s[109] = (COLOUR, L.original)  # tachogram
    s[110] = (COLOUR, L.segment)
    s[116] = (COLOUR, L.accent[3])  # SD
    # Histogram.
    chart_page(s, L, back=147, panel=148, grad_start=149, direction=158, no_back=159,
               gradient=160, grid=155, axis=156, title=157, cursor=154)
    s[150] = (COLOUR, L.bars)
    s[151] = (COLOUR, L.trace)
    s[152] = (COLOUR, L.gauss)
    s[153] = (COLOUR, L.stat_marks)
    s[161] = (FLAG, L.wide)
    s[162] = (FLAG, 0)
    s[163] = (FLAG, 0)
    s[164] = (FLAG, L.wide)
    s[165] = (PATTERN, 0)
    s[170] = (FLAG, 1)  # bars shown
    # FFT. Slot 16 is also the HF colour of the Lomb window, so it takes the HF colour.
    chart_page(s, L, back=80, panel=79, grad_start=86, direction=96, no_back=93, gradient=94,
               grid=81, axis=82, title=83, foot=92, cursor=84)
    band_slots(s, L, [15, 88, 89, 90, None], [31, 171, 172, 173, 25])
    s[16] = (COLOUR, L.bands[3])
    s[78] = (COLOUR, L.trace)
    s[87] = (COLOUR, L.bars)
    s[95] = (FLAG, L.wide)
    s[97] = (COLOUR, L.smooth)
    s[98] = (FLAG, L.wide)
    # Trend.
    chart_page(s, L, back=117, panel=118, grad_start=119, direction=128, no_back=129,
               gradient=130, grid=125, axis=126, title=127, cursor=124)
    s[120] = (COLOUR, L.accent[0])  # whole file
    s[121] = (COLOUR, L.accent[1])  # segments
    s[122] = (COLOUR, L.trace)  # tachogram
    s[123] = (COLOUR, L.segment)
    s[131] = (FLAG, L.wide)
    s[140] = (COLOUR, L.accent[2])  # zoomed stretch
    # Autoregressive spectrum.
    chart_page(s, L, back=207, panel=208, grad_start=209, direction=216, no_back=210,
               gradient=211, grid=204, axis=205, title=206, foot=199, cursor=203)
    band_slots(s, L, [17, 200, 201, 202, 19], [42, 213, 214, 215, 30])
    s[198] = (COLOUR, L.trace)
    s[212] = (FLAG, L.wide)
    # Poincare plot.
    chart_page(s, L, back=51, panel=52, grad_start=53, direction=59, no_back=60, gradient=61,
               grid=57, axis=58, cursor=56)
    s[54] = (COLOUR, L.bars)  # point fill
    s[55] = (COLOUR, L.trace2)  # identity and perpendicular lines
    s[62] = (FLAG, L.wide)
    s[63] = (COLOUR, L.title)
    s[64] = (COLOUR, L.trace)  # point border
    s[65] = (COLOUR, L.accent[0])  # SD1
    s[66] = (COLOUR, L.accent[1])  # SD2
    s[67] = (FLAG, L.wide)
    s[68] = (COLOUR, L.accent[2])  # ellipse
    s[69] = (FLAG, L.wide)
    # Data editor.
    s[220] = (COLOUR, L.back)
    s[222] = (COLOUR, L.panel)
    s[223] = (DIRECTION, 0)
    s[224] = (FLAG, 0)
    s[225] = (FLAG, L.gradient)
    s[226] = (COLOUR, L.zoom_border)
    s[227] = (COLOUR, L.grid)
    s[228] = (COLOUR, L.axis)
    s[229] = (COLOUR, L.zoom_area)
    s[230] = (COLOUR, L.original)
    s[231] = (COLOUR, L.trace)
    s[232] = (FLAG, L.wide)
    s[233] = (FLAG, L.large_points)
    s[234] = (COLOUR, L.trace)
    s[235] = (COLOUR, L.point_fill)
    # CZF.
    chart_page(s, L, back=179, panel=180, grad_start=181, direction=195, no_back=187,
               gradient=188, grid=177, axis=178, title=166, foot=175, cursor=176)
    band_slots(s, L, [None, 183, 184, 185, None], [None, 191, 192, 193, None])
    s[174] = (COLOUR, L.trace)
    s[189] = (FLAG, L.wide)
    # Lomb periodogram (slot 16, its HF colour, is set with the FFT page).
    chart_page(s, L, back=217, panel=218, grad_start=219, direction=294, no_back=282,
               gradient=293, grid=237, axis=236, title=238, foot=239)
    band_slots(s, L, [12, 13, 14, None, 27], [132, 133, 134, 135, 136])
    s[28] = (COLOUR, L.trace)
    s[29] = (COLOUR, L.cursor)
    s[281] = (FLAG, L.wide)
    s[295] = (FLAG, L.wide)
    s[296] = (COLOUR, L.smooth)
    # Time-frequency window: 3-D graphs, contours, power, stacked, results, Poincare.
    s[275] = (COLOUR, L.wf_fill)
    s[276] = (COLOUR, L.trace)
    s[277] = (COLOUR, L.trace)
    s[245] = (COLOUR, L.wf_fill)
    s[246] = (COLOUR, L.hot)  # highest
    s[247] = (COLOUR, L.cold)  # lowest
    s[274] = (COLOUR, L.surface_pen)
    for start, middle, end in ((242, 243, 244), (248, 249, 250)):
        s[start], s[middle], s[end] = (COLOUR, L.hot), (COLOUR, L.mid), (COLOUR, L.cold)
    for back, grid in ((240, 241), (254, 255)):
        s[back] = (COLOUR, L.back)
        s[grid] = (COLOUR, L.lines)  # also the band-limit lines over the contour
    for slot, colour in zip((70, 251, 252, 253, 71), L.bands):
        s[slot] = (COLOUR, colour)  # peak-frequency lines
    s[256] = (COLOUR, L.trace)  # tachogram overlay
    for slot, colour in zip((72, 257, 258, 259, 73), L.bands):
        s[slot] = (COLOUR, colour)  # band power lines
    s[260] = (COLOUR, L.trace2)  # total power
    for slot, colour in zip((74, 267, 268, 269, 75), L.bands):
        s[slot] = (COLOUR, colour)  # stacked power
    for slot, colour in zip((273, 283, 284, 278, 279), L.accent):
        s[slot] = (COLOUR, colour)  # LF/HF, LF/(LF+HF), HF/(LF+HF), CCVLF, CCVHF
    for slot, colour in zip((288, 289, 290, 291, 292), L.accent):
        s[slot] = (COLOUR, colour)  # SD1, SD2, SD1/SD2, CSI, CVI
    for tacho, back, grid in ((263, 261, 262), (266, 264, 265), (272, 270, 271),
                              (285, 286, 287)):
        s[tacho] = (COLOUR, L.trace)
        s[back] = (COLOUR, L.back)
        s[grid] = (COLOUR, L.grid)
    return s


def check_kinds(table):
    for slot, (kind, value) in table.items():
        assert 1 <= slot <= SLOTS, slot
        if kind == COLOUR:
            assert 0 <= value <= 0xFFFFFF, (slot, value)
        elif kind == FLAG:
            assert value in (0, 1), (slot, value)
        elif kind == DIRECTION:
            assert 0 <= value <= 6, (slot, value)
        elif kind == PATTERN:
            assert 0 <= value <= 7, (slot, value)


def set_values(table):
    check_kinds(table)
    return [table.get(slot, (None, 0))[1] for slot in range(1, SLOTS + 1)]


# ------------------------------------------------------------ common block

def common_block(small_animal):
    """View toggles, axis ranges and options the windows keep between runs."""
    c = {}
    freq_max = 300 if small_animal else 50  # fixed frequency axes, Hz x 100
    nu_low = 20000 if small_animal else 4000  # n.u. total starts at the LF band, Hz x 100000
    # Main window.
    c[1] = 1  # segment bars shown
    c[2] = 0  # no horizontal cursor line
    c[85] = 1  # grid shown
    c[102] = 0  # time axes in seconds
    # FFT points matching the default segment length.
    c[205] = fft_points(SEGMENT_LENGTH[small_animal], SAMPLING_INTERVAL[small_animal])
    c[101] = 0  # Polar data as RR in ms
    c[106] = 1  # data editor grid
    # Segmented statistics: Mean +/- SD on; SD, RMSSD, pNN off; decimals of SDANN & co.
    c[9], c[45], c[4], c[5] = 1, 0, 0, 0
    c[7] = 2 if small_animal else 1
    # Trend: whole file, segments, tachogram, bars, grid, zoomed stretch.
    for slot in range(48, 54):
        c[slot] = 1
    # Histogram: class widths x 10000 (RR ms, HR bpm), line off, fit, statistics, grid on.
    c[59] = 10000 if small_animal else 78125
    c[3] = 50000 if small_animal else 10000
    c[54], c[55], c[56], c[57], c[58] = 0, 1, 1, 1, 0
    c[60] = 100  # bar width percent
    # Poincare plot: point size, points, slope, grid, no cursor line, SD axes, ellipse.
    c[91], c[92], c[93], c[94], c[95], c[97], c[98] = 3, 1, 1, 1, 0, 1, 1
    c[99] = 1  # text-file type
    # Spectral windows shared: grid on, no horizontal cursor line, n.u. low limit.
    c[38], c[39], c[71] = 1, 0, nu_low
    # FFT (and time-frequency): power spectrum, Hanning window, linear scale.
    c[14], c[15], c[16], c[17], c[18], c[19] = 3, 1, 1, 1, 1, 1
    c[20], c[21], c[22] = 0, 1, 1  # line plot with band areas
    c[42], c[43], c[44], c[46] = 0, 3, 0, 1  # no smoothing (index 3), areas from original
    c[10], c[11] = 0, freq_max
    c[12], c[13] = 0, 50000  # amplitude 0..0.5
    c[27], c[28] = 0, 50000  # RMS 0..0.5
    c[29], c[30] = 0, 5000  # power 0..0.05
    for lo, hi in ((62, 63), (64, 65), (66, 67)):
        c[lo], c[hi] = 0, 100 * 100000  # n.u. 0..100
    for slot in (23, 24, 25, 26, 68, 69, 70):
        c[slot] = 1  # automatic axes
    c[87], c[89], c[90] = 1, 80, 40  # text filter, result grid left/top
    # Autoregressive spectrum.
    c[72], c[75], c[78] = 1, 1, 1
    c[73], c[74] = 0, 5000
    c[76], c[77] = 0, 100 * 100000
    c[79], c[80] = 0, freq_max
    c[81] = 16  # model order
    c[82], c[83], c[84], c[86], c[108] = 1, 80, 40, 1, 1
    # CZF.
    c[109], c[47] = 0, 1000 * 100000  # variability 0..1000 ms2
    c[141], c[155] = 0, freq_max
    c[107], c[288], c[204], c[241], c[61], c[289] = 1, 1, 1, 1, 1, 1
    # Lomb periodogram.
    c[298], c[297] = 0, freq_max
    c[294], c[293] = 0, 5000000  # amplitude 0..0.5
    c[296], c[295] = 0, 100
    c[302], c[301] = 0, 500000  # power 0..0.05
    c[304], c[303] = 0, 100
    for slot in (290, 291, 292, 299, 300):
        c[slot] = 1
    c[305], c[306], c[307], c[308], c[309] = 1, 0, 3, 1, 0
    # Time-frequency window control states.
    c.update({
        110: 10, 111: 10, 112: 1, 113: 1, 114: 1, 115: 5, 116: 0, 117: 1,
        118: 5, 119: 345, 120: 330,  # waterfall seen from above the front
        121: 0, 122: 0, 123: 1, 124: 50, 125: 0, 126: 20, 127: 1, 128: 1, 129: 1,
        257: 0, 258: 0, 130: 1, 131: 0,
        132: 1, 133: 1, 134: 1, 135: 1, 136: 1, 259: 0, 260: 0, 137: 0, 138: 0, 139: 0,
        140: 0, 142: 1, 143: 1, 144: 1, 145: 1, 146: 1, 243: 0, 244: 0, 147: 1, 148: 1,
        149: 1, 150: 1, 151: 0, 152: 0, 153: 0, 245: 1, 246: 0, 247: 0, 251: 0, 252: 0,
        154: 0, 156: 345, 157: 330, 158: 100, 159: 90, 160: 0, 161: 100, 162: 90,
        163: 1, 164: 1, 165: 1, 166: 1, 167: 1, 168: 0, 169: 2,
        200: 0, 201: 2, 202: 6, 203: 8,  # grouped view: tachogram, waterfall, power, results
        261: 1, 262: 1, 263: 1, 264: 1, 265: 0, 266: 0, 267: 0, 268: 0, 269: 0, 270: 0,
        6: 1, 280: 1, 311: 1, 312: 1,  # segment bars on the tachogram strips
        310: 1,  # power graph grid (140 is the peak lines' "Thick")
        256: 1,  # text output
    })
    # Time-frequency axis scales (factor 1), all automatic.
    for lo, hi, auto, top in ((173, 174, 175, 1000), (176, 177, 178, 10000),
                              (179, 180, 181, 100), (182, 183, 184, 100),
                              (185, 186, 187, 1000), (188, 189, 190, 10000),
                              (191, 192, 193, 100), (194, 195, 196, 100),
                              (197, 198, 199, 10), (249, 250, 248, 100),
                              (271, 272, 275, 200), (277, 278, 279, 100),
                              (273, 274, 276, 10)):
        c[lo], c[hi], c[auto] = 0, top, 1
    # Time-frequency results table: every column shown, labels on, text output.
    for slot in list(range(206, 239)) + [253, 254] + list(range(281, 288)):
        c[slot] = 1
    c[240], c[255] = 1, 1
    for slot in c:
        assert 1 <= slot <= SLOTS, slot
    return [c.get(slot, 0) for slot in range(1, SLOTS + 1)]


# -------------------------------------------------------------------- main

def write_built_in_settings(texts):
    """The settings texts as the program's built-in copy of them."""
    out = os.path.join(ROOT, "analysis", "core", "BelvaroDefaults.cpp")
    literal = {sa: "R\"DFL(" + text.replace("\r\n", "\n") + ")DFL\"" for sa, text in texts.items()}
    with open(out + ".tmp", "w", newline="\n") as f:
        f.write("// Generated by data/make_defaults.py; edit the script, not this file.\n"
                '#include "analysis/core/BelvaroDefaults.h"\n\nnamespace belvaro {\n\n'
                "std::string_view BuiltInSettingsText(bool smallAnimalEdition) {\n"
                "  static constexpr std::string_view human =\n      %s;\n"
                "  static constexpr std::string_view smallAnimal =\n      %s;\n"
                "  return smallAnimalEdition ? smallAnimal : human;\n}\n\n"
                "}  // namespace belvaro\n" % (literal[False], literal[True]))
    os.replace(out + ".tmp", out)


def main():
    written = []
    texts = {}
    for small_animal, name in SETTINGS_FILES.items():
        texts[small_animal] = write_text(name, settings_lines(small_animal))
        written.append(name)
    write_built_in_settings(texts)
    standard = set_values(preference_set(STANDARD))
    presentation = set_values(preference_set(PRESENTATION))
    for edition, (std_name, pres_name, cust_name, comm_name) in zip(EDITIONS, SET_FILES):
        common = common_block(edition["small_animal"])
        for name, values in ((std_name, standard), (pres_name, presentation),
                             (cust_name, standard), (comm_name, common)):
            assert len(values) == SLOTS
            write_text(name, [str(v) for v in values])
            written.append(name)
    for name in written:
        print(name, "and", default_copy_name(name))


if __name__ == "__main__":
    main()
