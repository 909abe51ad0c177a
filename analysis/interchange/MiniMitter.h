#pragma once
// The Mini Mitter ML2000 importer (input kind 12): a "#" header up to a line
// whose second character is "-", then rows of fields separated by "," or ";",
// one beat per row. Missing and over-long intervals (timeouts) become event
// markers.
#include <string>
#include <vector>

#include "analysis/interchange/ImportFrame.h"

namespace belvaro {

// Options of the section "Mini-Logger Format".
struct TMiniMitterOptions {
  int Offset = 0;  // lines before the first data row, 0..1000
  int Column = 0;  // counted from 0
};
TMiniMitterOptions MiniMitterOptions();
void SetMiniMitterOptions(const TMiniMitterOptions& options);

inline constexpr int MiniMitterMaxOffset = 1000;
inline constexpr int MiniMitterListedColumns = 8;

// What the head of the file says and proposes.
struct TMiniMitterHead {
  bool Valid = false;              // line 1 begins with "#" and a "-" line ends the header
  std::string DateText, TimeText;  // from "# ON time"
  int Offset = 0;                  // proposed: the header's lines
  char Separator = ',';
  int Fields = 0;                    // of the first data row (0 when there is none)
  int Column = -1;                   // proposed: the last numeric field of that row, or -1
  std::vector<std::string> Preview;  // the dialog's lines, "... etc. ..." last
};
TMiniMitterHead ReadMiniMitterHead(const std::string& source);

// The row's field `column` (counted from 0; beyond the row's fields, its
// last), double quotes removed.
std::string MiniMitterField(const std::string& row, char separator, int column);

TConversion ConvertMiniMitter(const std::string& source, const TMiniMitterOptions& options,
                              TRRIWriter& out, const TProgress& progress);

TImporter MiniMitterImporter();

}  // namespace belvaro
