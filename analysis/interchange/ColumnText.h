#pragma once
// The column-text importer (input kind 21): one beat per line, the series in
// one column, as RR intervals in ms, heart rates in bpm or running times in
// ms.
#include <string>
#include <vector>

#include "analysis/interchange/ImportFrame.h"

namespace belvaro {

// The value kinds of the column importers.
enum TColumnValueKind : int { ValueRRms = 0, ValueHeartRate = 1, ValueRunningTime = 2 };

// Options of the section "Text Format".
struct TColumnTextOptions {
  int Offset = 0;  // lines skipped before the data, 0..255
  int Column = 0;  // counted from 0, 0..31
  double Gain = 1;
  int ValueKind = ValueRRms;
};
// The options held in ImportOptions, and back.
TColumnTextOptions ColumnTextOptions();
void SetColumnTextOptions(const TColumnTextOptions& options);
// Writes the four keys of a column importer's settings section.
void WriteColumnOptions(platform::TBiggerIniFile& settings, const char* section,
                        const TColumnTextOptions& options);

inline constexpr int ColumnTextColumns = 32;
inline constexpr int ColumnTextPreviewLines = 31;

// Refuses files of fewer than 33 lines and the layouts of other kinds' text
// exports.
bool ColumnTextSignature(const std::string& source);

// The option dialog's preview: the first 31 lines, then "... etc. ...".
std::vector<std::string> ColumnTextPreview(const std::string& source);

// The separator of a data line: '\0' (none), ',', ';', ' ' or '\t'.
char ColumnTextSeparator(const std::string& compactedLine);
// A line with inner runs of blanks and then of TABs made one, and neither at
// either end.
std::string CompactLine(const std::string& line);

// Converts `source` with `options` into `out`. The chosen column is moved to
// the last field when the first data line has fewer (options.Column then
// holds the column used). Refuses the file (remark "or the parameters were
// set incorrectly.") when none of the 28 lines after the first data line
// holds a number in the column.
TConversion ConvertColumnText(const std::string& source, TColumnTextOptions& options,
                              TRRIWriter& out, const TProgress& progress);

// The importer of kind 21 over the options in ImportOptions.
TImporter ColumnTextImporter();

// A column importer of `kind`: `convert` runs over the options `get` gives,
// `set` keeps what it changed, and `section` stores them.
using TColumnConversion = TConversion (*)(const std::string& source, TColumnTextOptions& options,
                                          TRRIWriter& out, const TProgress& progress);
TImporter ColumnImporter(int kind, TRRILineForm form,
                         std::function<bool(const std::string&)> signature, const char* section,
                         TColumnTextOptions (*get)(), void (*set)(const TColumnTextOptions&),
                         TColumnConversion convert);

}  // namespace belvaro
