#!/usr/bin/env python3
"""Writes the shipped default settings and preference tables of Tessina.

Run from anywhere: python3 data/make_tessina_defaults.py
Writes, next to this script, the settings file and the two preference tables
of the human and the small-animal editions, each with its default copy (the
name before the first "." followed by ".dfl"), CR LF line ends; and
prep/core/TessinaDefaults.cpp, which holds the same texts as the built-in
defaults the program falls back to when neither file can be read.
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

SETTINGS_FILES = {False: "DIrizuru.cfg", True: "saRRsys.cfg"}
CUSTOM_FILES = {False: "RRcustom.cfg", True: "saRRcus.cfg"}
STANDARD_FILES = {False: "RRstand.cfg", True: "saRRsta.cfg"}
SLOTS = 350
MAX_SETTINGS_LINES = 300

# Colours are Windows colour values, 0x00BBGGRR.
def rgb(r, g, b):
    return (b << 16) | (g << 8) | r

WHITE = rgb(255, 255, 255)
PANEL = rgb(240, 240, 240)
GRID = rgb(211, 211, 211)
AXIS = rgb(64, 64, 64)
NAVY = rgb(0, 0, 128)
RED = rgb(220, 0, 0)
GREEN = rgb(0, 128, 0)
BLUE = rgb(0, 0, 255)
BLACK = 0
ORANGE = rgb(255, 140, 0)
ZOOM_BORDER = rgb(0, 0, 160)
ZOOM_AREA = rgb(200, 220, 255)


def default_copy_name(name):
    return name.split(".", 1)[0] + ".dfl"


def write_text(name, lines):
    data = "".join(line + "\r\n" for line in lines).encode("ascii")
    for target in (name, default_copy_name(name)):
        path = os.path.join(HERE, target)
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
    return data.decode("ascii")


FORMAT_SECTIONS = [
    # section, fields (S source, D delete, R rate, O offset, C channel, G gain,
    # Z zero adj., I invert, F filter) and extras
    ("Vitaport", "SROGF", {"format": 0}),
    ("BIN Format", "DROGZIF", {}),
    ("Europe", "SDOCGZIF", {"little endian": 1, "RRI format": 0, "RRI first line": 1}),
    ("Text Format", "SDROCGZIF", {"TXT extension": "TXT"}),
    ("Embla", "SROGF", {}),
    ("RAW Format", "SDROCGF", {"no. of channels": 1}),
    ("AcqKnowledge Format", "SDCGZIF", {}),
    ("Poly5/TMS Format", "SDCGZIF", {}),
    ("CSV Format", "SDRCGZIF", {}),
    ("CODAS Format", "SDCGZIF", {}),
    ("MIT Format", "SDCGZIF", {}),
    ("VAGUS Format", "SDCGZIF", {}),
    ("SON Format", "SDCGZIF", {}),
    ("Dataquest Format", "SDGZIF", {}),
    ("DSI Ponemah Format", "SDCGZIF", {}),
    ("DSIA Ponemah Format", "SDCGZIF", {}),
    ("DynaVision Format", "SDCGZIF", {"baseline": 0}),
    ("medNATIC Format", "SDGZIF", {}),
    ("WAV Format", "SD", {"smooth": 10, "time window 1": 1000, "time window 2": 500,
                          "time window 3": 150}),
    ("Mortara Format", "SDCGZIF", {}),
    ("Custo med Format", "SDCGZIF", {}),
]

# Gains that bring a format's usual sample units to the detector's 12-bit
# range: MIT records hold about 200 units per mV, so 4 gives 800 per mV.
GAINS = {"MIT Format": 4}


def format_lines(section, fields, extras, small_animal):
    key_of = {
        "S": ("source directory", ""),
        "D": ("delete source", 1),
        "R": ("sampling rate", 1000 if small_animal else 500),
        "O": ("offset", 0),
        "C": ("ECG channel", 1),
        "G": ("ECG gain", GAINS.get(section, 1)),
        "Z": ("zero adj.", 0),
        "I": ("invert", 0),
        "F": ("filter", 1),
    }
    lines = ["[%s]" % section]
    for f in fields:
        key, value = key_of[f]
        lines.append("%s=%s" % (key, value))
    for key, value in extras.items():
        lines.append("%s=%s" % (key, value))
    return lines


def detector_lines(small_animal, mednatic):
    if mednatic:
        values = [("constevnn", 4), ("convalr", -800), ("zak", 50), ("contime", 50),
                  ("constev", 32), ("scale", 3)]
    else:
        values = [("constevnn", 9), ("convalr", -1800), ("zak", 100 if small_animal else 500),
                  ("contime", 100 if small_animal else 200), ("constev", 64), ("scale", 1)]
    return ["%s=%s" % kv for kv in values]


def settings_lines(small_animal):
    low, high = (1, 100) if small_animal else (0.5, 40)
    lines = [
        "[settings]", "savesett.=0", "",
        "[General]",
        "autosave RRI=2", "screen=1", "time axis format=0", "delete ADC source=1",
        "sampling rate=%d" % (1000 if small_animal else 500), "default format=4",
        "show R-Wave graph=0", "RRIpath is ECGpath=0", "h:m:s leading zero=1", "time=0",
        "RRI first line=1",
        "zoomrob1=%d" % ZOOM_BORDER, "zoomarea1=%d" % ZOOM_AREA,
        "zoomrob2=%d" % ZOOM_BORDER, "zoomarea2=%d" % ZOOM_AREA, "",
        "[System]",
        "ECG directory=", "RR directory=", "ADC directory=",
    ]
    lines += ["Channel %d dir.=" % i for i in range(1, 9)]
    lines += ["ADC extension=ADC"]
    lines += ["Channel %d ext.=CH%d" % (i, i) for i in range(1, 9)]
    lines += ["ECG extension=BFD", "ECG index=0", "invert=0", "ECG gain=1", ""]
    lines += ["[R-wave Detector]"] + detector_lines(small_animal, False) + [""]
    lines += ["[ECG Filter]", "active=1", "low freq.=%s" % low, "high freq.=%s" % high, ""]
    lines += ["[Converter]", "delete source=1", ""]
    lines += ["[Y scale]"]
    lines += (["minimum=60", "maximum=300"] if small_animal else ["minimum=300", "maximum=1500"])
    lines += ["autoscale=1", ""]
    for section, fields, extras in FORMAT_SECTIONS:
        lines += format_lines(section, fields, extras, small_animal)
        if section == "medNATIC Format":
            lines += detector_lines(small_animal, True)
            lines += ["low freq.=0.5", "high freq.=40"]
        lines.append("")
    lines += ["[Markers]", "show=1"]
    assert len(lines) <= MAX_SETTINGS_LINES, len(lines)
    return lines


def preference_table(small_animal):
    t = [0] * (SLOTS + 1)
    t[1] = NAVY       # RR series
    t[2] = PANEL      # RR chart panel, gradient end
    t[3] = WHITE      # RR chart back wall
    t[4] = GRID       # RR chart grid
    t[5] = AXIS       # RR chart labels and titles
    t[6] = RED        # beat marks on the RR series
    t[7] = BLACK      # position line
    t[9] = RED        # cursor field
    t[10] = 0         # back wall not transparent
    t[11] = 0         # no gradient
    t[12] = 1         # grid on
    t[13] = GREEN     # event markers
    t[14] = RED       # ECG cursor line
    t[18] = BLUE      # edited beats
    t[20] = 1         # set on every application of the table
    t[21] = 4 if small_animal else 10  # seconds of ECG in the editor view
    t[23] = 2 if small_animal else 6   # seconds of ECG in the viewer
    t[46] = 0
    t[48] = WHITE     # RR chart gradient start
    t[73] = 0
    t[74] = 1         # ECG grid on
    t[76] = 0
    t[78] = NAVY      # ECG trace
    t[79] = RED       # R-wave marks
    t[80] = ORANGE    # ECG cursor field
    t[81] = GRID
    t[82] = AXIS
    t[83] = WHITE
    t[84] = PANEL
    t[87] = WHITE
    t[96] = 0
    return t[1:]


def cpp_literal(text):
    return "R\"DFL(" + text.replace("\r\n", "\n") + ")DFL\""


def main():
    texts = {}
    for small_animal in (False, True):
        texts[("settings", small_animal)] = write_text(SETTINGS_FILES[small_animal],
                                                       settings_lines(small_animal))
        table = [str(v) for v in preference_table(small_animal)]
        texts[("table", small_animal)] = write_text(STANDARD_FILES[small_animal], table)
        write_text(CUSTOM_FILES[small_animal], table)

    out = os.path.join(ROOT, "prep", "core", "TessinaDefaults.cpp")
    with open(out + ".tmp", "w", newline="\n") as f:
        f.write("// Generated by data/make_tessina_defaults.py; edit the script, not this file.\n")
        f.write('#include "prep/core/TessinaDefaults.h"\n\nnamespace prep {\n\n')
        f.write("std::string_view BuiltInSettingsText(bool smallAnimalEdition) {\n")
        f.write("  static constexpr std::string_view human =\n      %s;\n"
                % cpp_literal(texts[("settings", False)]))
        f.write("  static constexpr std::string_view smallAnimal =\n      %s;\n"
                % cpp_literal(texts[("settings", True)]))
        f.write("  return smallAnimalEdition ? smallAnimal : human;\n}\n\n")
        f.write("std::string_view BuiltInPreferenceTableText(bool smallAnimalEdition) {\n")
        f.write("  static constexpr std::string_view human =\n      %s;\n"
                % cpp_literal(texts[("table", False)]))
        f.write("  static constexpr std::string_view smallAnimal =\n      %s;\n"
                % cpp_literal(texts[("table", True)]))
        f.write("  return smallAnimalEdition ? smallAnimal : human;\n}\n\n}  // namespace prep\n")
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
