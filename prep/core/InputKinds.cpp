/*
 * Keeps the table of input kinds shared by the open dialog, the format menu and the help lookups,
 * and maps between a kind's number and its 1-based row. Two parallel tables in the same row order
 * feed it: kRowTexts gives each row's dialog text and mask, and InputKindRows gives the kind
 * number, names, description and example files, built once on first use. Rows 3 and 21 take their
 * text from the single-channel and text extensions passed in. The remaining functions reach global
 * state: source directories handed out by reference, the ini section writing and the marker file.
 */
#include "prep/core/InputKinds.h"

#include <algorithm>
#include <cctype>

#include "prep/core/Variable.h"
#include "prep/handover/HandOverFiles.h"

namespace prep {

namespace {

struct RowText {
  std::string_view description;  // "" for the two rows built from extensions
  std::string_view mask;
};

// Descriptions and masks of the dialog's rows, in row order.
constexpr std::array<RowText, InputKindCount> kRowTexts = {{
    {"AcqKnowledge\u2122 format (*.ACQ)", "*.ACQ"},
    {"Binary format - multichannel files (*.CHx)", "*.CH*"},
    {"", ""},
    {"Cardiax\u2122 format - CSV files (*.CSV)", "*.CSV"},
    {"CODAS format - WinDAQ\u2122 files (*.WDQ)", "*.WDQ"},
    {"Custo med ECG binary format (*.BIN)", "*.BIN"},
    {"Data Translation\u2122 format (*.RAW)", "*.RAW"},
    {"Dataquest A.R.T.\u2122 format (*.*)", "*.*"},
    {"DSI-Ponemah\u2122 format (*.ASCII)", "*.ASCII"},
    {"DSI-Ponemah\u2122 format (*.RAW)", "*.RAW"},
    {"Dyna-Vision\u2122 format (*.XML)", "*.XML"},
    {"Embla format (*.EBM)", "*.EBM"},
    {"European Data Format - EDF/EDF+ (*.EDF)", "*.EDF"},
    {"European Data Format - EDF90 (*.REC)", "*.REC"},
    {"med-NATIC\u2122 Physio-Logger\u2122 format (*.TXT)", "*.TXT"},
    {"MIT format (*.HEA/*.DAT)", "*.HEA"},
    {"Mortara\u2122 holter format (*.XML)", "*.XML"},
    {"Poly5/TMS32\u2122 format (*.S0*, *.POLY5)", "*.S0*; *.POLY5"},
    {"SON\u2122 format - CED\u2122 files (*.SMR)", "*.SMR"},
    {"Stethographics\u2122 files (*.WAV)", "*.WAV"},
    {"", ""},
    {"VAGUS\u2122 format - (*.CVA)", "*.CVA"},
    {"Vitaport\u2122 format (*.VPD)", "*.VPD"},
}};

// The cast to unsigned char keeps toupper defined for bytes above 127.
std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

}  // namespace

const std::array<TInputKind, InputKindCount>& InputKindRows() {
  using E = shared::TExampleFiles;
  // Built once, on the first call. The returned reference stays valid for the program's life, and
  // FindInputKind's pointers rely on that.
  static const std::array<TInputKind, InputKindCount> rows = [] {
    // Entries must follow kRowTexts' row order: row 1 is kind 8, row 3 kind 2, row 21 kind 5, row
    // 23 kind 3.
    std::array<TInputKind, InputKindCount> r = {{
        {8, "w0", "ACQFormat", "an AcqKnowledge\u2122 (ver.<4.0) format",
         E{"ECG-ACQ_example.acq", "ECG-ACQ_L_example.acq", "SAECG-ACQ_example.acq",
           "SAECG-ACQ_L_example.acq", "", ""}},
        {1, "w1", "SepClick", "a multichannel binary format",
         E{"ECG-ADC_example.ch2", "ECG-ADC_L_example.zip", "", "", "", ""}},
        {2, "w2", "BinFormat", "a single channel binary format",
         E{"ECG-OneCHbinary_example.bfd", "ECG-OneCHbinary_L_example.BFD",
           "SAECG-OneCHbinary_example.bfd", "", "", ""}},
        {9, "w8", "CSVFormat", "a Cardiax\u2122 CSV format",
         E{"ECG-Cardiax_example.CSV", "", "", "", "", ""}},
        {11, "w10", "WDQFormat", "a CODAS\u2122 WinDAQ\u2122 format",
         E{"ECG-CODAS-WDQ_example.wdq", "ECG-CODAS-WDQ_L_example.WDQ", "", "", "", ""}},
        {23, "w22", "CustoMedFormat", "a Custo med\u2122 format",
         E{"ECG-Custo_med_example.zip", "", "", "", "", ""}},
        {7, "w3", "RawF", "a Data Translation\u2122 format",
         E{"ECG-DataTranslation_example.zip", "ECG-DataTranslation_L_example.zip", "", "", "", ""}},
        {16, "w15", "DquestFormat", "a Dataquest\u2122 A.R.T. format",
         E{"", "", "SAECG-DataQuest_example.101", "SAECG-DataQuest_L_example.101", "", ""}},
        {20, "w19", "DSIAFormat", "an DSI-Ponemah\u2122 ASCII format",
         E{"ECG-DSI-PonemahASCII_example.zip", "", "SAECG-DSI-PonemahASCII_example.zip",
           "SAECG-DSI-PonemahASCII_L_example.zip", "", ""}},
        {19, "w18", "DSIFormat", "an DSI-Ponemah\u2122 RAW format",
         E{"ECG-DSI-Ponemah_example.RAW", "ECG-DSI-Ponemah_L_example.zip", "", "", "", ""}},
        {17, "w16", "DynaFormat", "a Dyna-Vision\u2122 XML format",
         E{"ECG-DynaVision_example.zip", "ECG-DynaVision_L_example.zip", "", "", "", ""}},
        {6, "w4", "EMBformat", "an EMBLA\u2122 format",
         E{"ECG-EMBLA_example.ebm", "ECG-EMBLA_L_example.zip", "", "", "", ""}},
        {4, "w5", "EDFEuropedataformat1Click", "an European Data Format (EDF/EDF+)",
         E{"ECG-EDF_example.edf", "ECG-EDF_L_example.edf", "SAECG-EDF_example.edf", "", "", ""}},
        {10, "w9", "EDFEuropedataformat1Click", "an European Data Format (EDF90)", E{}},
        {18, "w17", "medNaticFormat", "a medNATIC\u2122 TXT format",
         E{"ECG-medNATIC_example.zip", "ECG-medNATIC_L_example.zip", "", "", "", ""}},
        {12, "w11", "MITFormat", "an MIT format",
         E{"ECG-MIT_example.hea", "ECG-MIT_L_example.hea", "SAECG-MIT_example.HEA",
           "SAECG-MIT_L_example.hea", "", ""}},
        {22, "w21", "MorFormat", "a Mortara\u2122 holter format",
         E{"ECG-Mortara_example.zip", "ECG-Mortara_example.zip", "", "", "", ""}},
        {15, "w14", "Poly5Format", "a Poly5/TMS32\u2122 format",
         E{"ECG-Poly5_example.S00", "", "", "", "", ""}},
        {14, "w13", "SONFormat", "a SON\u2122 format",
         E{"ECG-SON_example.SMR", "ECG-SON_L_example.SMR", "SAECG-SON_example.SMR",
           "SAECG-SON_L_example.zip", "", ""}},
        {21, "w20", "WAVFormat", "a WAV format", E{"Steth-WAV_example.WAV", "", "", "", "", ""}},
        {5, "w6", "extFormat1Click", "a TEXT format",
         E{"ECG-TXT_example.txt", "ECG-TXT_L_example.txt", "SAECG-TXT_example.txt", "", "", ""}},
        {13, "w12", "CVAFormat", "a VAGUS\u2122 2100 format",
         E{"ECG-VAGUS_example.cva", "ECG-Vagus_L_example.zip", "", "", "", ""}},
        {3, "w7", "Vitaport1Click", "a Vitaport\u2122 format",
         E{"ECG-Vitaport_example.VPD", "ECG-Vitaport_L_example.VPD", "", "", "", ""}},
    }};
    // Help sections follow the kind, not the row: kind 8 gets "format-8".
    for (auto& row : r) row.examples.HelpSection = InputKindHelpSection(row.kind);
    return r;
  }();
  return rows;
}

std::string InputKindHelpSection(int kind) { return "format-" + std::to_string(kind); }

// Linear search returning a 1-based row: kind 2 gives row 3, kind 8 gives row 1. It returns 0 when
// no row has the kind, so 0 always means unknown.
int RowOfInputKind(int kind) {
  const auto& rows = InputKindRows();
  for (int r = 0; r < InputKindCount; ++r)
    if (rows[static_cast<std::size_t>(r)].kind == kind) return r + 1;
  return 0;
}

// Inverse of RowOfInputKind: row 21 gives kind 5, and rows outside 1..InputKindCount give 0.
int InputKindOfRow(int row) {
  if (row < 1 || row > InputKindCount) return 0;
  return InputKindRows()[static_cast<std::size_t>(row - 1)].kind;
}

// Points into the static table, or nullptr for an unknown kind.
const TInputKind* FindInputKind(int kind) {
  const int row = RowOfInputKind(kind);
  return row ? &InputKindRows()[static_cast<std::size_t>(row - 1)] : nullptr;
}

std::string InputKindDescription(int row, std::string_view ecgExtension,
                                 std::string_view textExtension) {
  // Rows 3 and 21 are built before the range check, with the extension upper-cased: "bfd" gives
  // "Binary format - single channel files (*.BFD)".
  if (row == 3) return "Binary format - single channel files (*." + Upper(ecgExtension) + ")";
  if (row == 21) return "Text format (*." + Upper(textExtension) + ")";
  if (row < 1 || row > InputKindCount) return {};
  return std::string(kRowTexts[static_cast<std::size_t>(row - 1)].description);
}

std::string InputKindMask(int row, std::string_view ecgExtension, std::string_view textExtension) {
  // Unlike the description, the mask keeps the extension's case: "bfd" gives "*.bfd".
  if (row == 3) return "*." + std::string(ecgExtension);
  if (row == 21) return "*." + std::string(textExtension);
  if (row < 1 || row > InputKindCount) return {};
  return std::string(kRowTexts[static_cast<std::size_t>(row - 1)].mask);
}

std::string OpenDialogFilter(std::string_view ecgExtension, std::string_view textExtension) {
  std::string filter;
  for (int row = 1; row <= InputKindCount; ++row) {
    // Description and mask alternate, joined by '|' with no trailing bar: "AcqKnowledge™ format
    // (*.ACQ)|*.ACQ|Binary format - multichannel files (*.CHx)|*.CH*|...". Row 18's mask holds two
    // patterns separated by "; ".
    if (row > 1) filter += '|';
    filter += InputKindDescription(row, ecgExtension, textExtension) + '|' +
              InputKindMask(row, ecgExtension, textExtension);
  }
  return filter;
}

std::string InputKindMenuCaption(int row) {
  // Three menu items read differently from their dialog rows.
  switch (row) {
    case 3:
      return "Binary format - single channel  files (*.BFD)";
    case 21:
      return "Text format (*.TXT)";
    case 22:
      return "VAGUS\u2122 format (*.CVA)";
    // Rows 3 and 21 are caught above, so the empty extensions passed here never reach the rows
    // built from them.
    default:
      return InputKindDescription(row, "", "");
  }
}

// Returns a reference so callers can change the directory in place. Kind 1 shares
// SystemFolders[6]; kind 2 shares SystemFolders[0], the same string WriteSourceDirectories writes
// for BIN and for "ECG directory". Other kinds get their format section's field.
std::string& SourceDirectoryOf(int kind) {
  if (kind == 1) return SystemFolders[6];
  if (kind == 2) return SystemFolders[0];
  FormatSection section{};
  if (!FormatSectionOfInputKind(kind, section)) {
    // Unknown kinds share one static string, emptied on each such call, so anything written
    // through it is lost at the next unknown lookup.
    static std::string none;
    none.clear();
    return none;
  }
  return Format(section).SourceDirectory;
}

void WriteSourceDirectories(platform::TBiggerIniFile& ini) {
  ini.WriteString("System", "ADC directory", SystemFolders[6]);
  ini.WriteString("System", "ECG directory", SystemFolders[0]);
  using F = FormatSection;
  static const F order[] = {
      F::BIN,          F::Vitaport,   F::Europe,   F::Text,       F::Embla,       F::RAW,
      F::AcqKnowledge, F::CSV,        F::CODAS,    F::MIT,        F::SON,         F::Poly5TMS,
      F::Dataquest,    F::DynaVision, F::MedNatic, F::DSIPonemah, F::DSIAPonemah, F::WAV,
      F::Mortara,      F::CustoMed,   F::VAGUS};
  // BIN writes SystemFolders[0], the value also stored as "ECG directory", rather than its
  // section's own field.
  for (F s : order) {
    const std::string section(FormatSectionNames[static_cast<std::size_t>(s)]);
    ini.WriteString(section, "source directory",
                    s == F::BIN ? SystemFolders[0] : Format(s).SourceDirectory);
  }
}

// True for the kinds whose rows are EDF/EDF+ (4), CODAS WinDAQ (11), SON (14), Poly5/TMS32 (15),
// Dataquest (16), med-NATIC (18) and DSI-Ponemah RAW (19).
bool InputKindKnowsStartTime(int kind) {
  switch (kind) {
    case 4:
    case 11:
    case 14:
    case 15:
    case 16:
    case 18:
    case 19:
      return true;
    default:
      return false;
  }
}

std::string LoadMarkerFile(std::string_view markerFileName) {
  // The global MarkerFileName takes the new name before the read, so it keeps that name even when
  // reading fails. The markers go into the global Markers, and the reader's warning is returned.
  MarkerFileName = (std::filesystem::path(WorkFolder) / std::string(markerFileName)).string();
  std::string warning;
  ReadMarkerFile(MarkerFileName, Markers, warning);
  return warning;
}

// Keeps the characters of s that appear in set, in their original order: ("12:3a", "0123456789")
// gives "123". An empty set gives an empty string.
std::string KeepCharsInSet(std::string_view s, std::string_view set) {
  std::string out;
  for (char c : s)
    if (set.find(c) != std::string_view::npos) out += c;
  return out;
}

}  // namespace prep
