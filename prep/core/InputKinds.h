#pragma once
// The 23 input kinds of the file-preparation program: the rows of the open
// dialog and of the "Default Input Format" menu, each kind's rejection phrase
// and example files, its source folder, and the bookkeeping every opening
// does before a format-open handler runs. GUI-free; the main window builds
// its dialog and menu from these tables.
#include <array>
#include <string>
#include <string_view>

#include "platform/IniFile.h"
#include "shared/ExMessage.h"

namespace prep {

inline constexpr int InputKindCount = 23;

struct TInputKind {
  int kind = 0;                // 1..23
  std::string_view menuName;   // "w0".."w22", in row order
  std::string_view handler;    // the format-open handler's name
  std::string_view rejection;  // the phrase the information box names
  shared::TExampleFiles examples;
};

// The kinds in the order of the dialog's rows (row 1 first).
const std::array<TInputKind, InputKindCount>& InputKindRows();
// The row (1..23) of a kind, 0 for none; the kind of a row, 0 for none.
int RowOfInputKind(int kind);
int InputKindOfRow(int row);
const TInputKind* FindInputKind(int kind);
// The section of the help document on a kind, which the information box of a
// file not of that kind links to.
std::string InputKindHelpSection(int kind);

// "Description" and "mask" of a row; rows 3 and 21 carry the configured
// extensions (the description in upper case, the mask as configured).
std::string InputKindDescription(int row, std::string_view ecgExtension,
                                 std::string_view textExtension);
std::string InputKindMask(int row, std::string_view ecgExtension, std::string_view textExtension);
// The dialog's filter: every row's description and mask joined with "|".
std::string OpenDialogFilter(std::string_view ecgExtension, std::string_view textExtension);
// The caption of a row's "Default Input Format" menu item.
std::string InputKindMenuCaption(int row);

// The source folder of a kind: [System] "ADC directory" for kind 1, "ECG
// directory" for kind 2, else its format section's source directory.
std::string& SourceDirectoryOf(int kind);
// Writes every kind's source folder into the settings object.
void WriteSourceDirectories(platform::TBiggerIniFile& ini);

// The readers that set the recording's date and start time.
bool InputKindKnowsStartTime(int kind);

// Reads the marker file a reader has just written into the marker list.
// Returns a warning text when lines were left out, else an empty text.
std::string LoadMarkerFile(std::string_view markerFileName = "Temp.ema");

// The characters of `s` that belong to `set`, in their order.
std::string KeepCharsInSet(std::string_view s, std::string_view set);

}  // namespace prep
