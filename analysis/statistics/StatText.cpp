/*
 * Writes result text files for the statistical windows: lines are joined with CR LF and handed to
 * the platform's atomic write. SaveTextFileAs adds the save dialog and then builds the lines for
 * the chosen type. The padding helpers line up columns in those files.
 */
#include "analysis/statistics/StatText.h"

#include <cmath>
#include <filesystem>

#include "analysis/core/Variable.h"
#include "platform/AtomicFile.h"
#include "platform/Prompt.h"
#include "shared/Numbers.h"

namespace belvaro {

std::string DurationSuffix(const std::string& duration) {
  // Either flag is enough to add the suffix.
  return ActualTimeFormat || ZoomActive ? " (duration= " + duration + ")" : std::string();
}

bool WriteTextLines(const std::string& fileName, const std::vector<std::string>& lines,
                    std::string& error) {
  std::string content;
  // The last line is ended with CR LF too.
  for (const auto& line : lines) content += line + "\r\n";
  return platform::WriteFileAtomically(fileName, content, &error);
}

bool SaveTextFileAs(const std::string& filter, int* filterIndex,
                    const std::function<std::vector<std::string>(int type)>& lines) {
  auto& prompt = platform::CurrentPrompt();
  // With no index, or one not above 0, the dialog starts on type 1.
  int type = filterIndex && *filterIndex > 0 ? *filterIndex : 1;
  auto name = prompt.SaveFileName("Save As", ResultsFolder, filter, &type);
  if (!name || name->empty()) return false;
  // "report" becomes "report.txt"; "a.csv" is kept as it is.
  if (std::filesystem::path(*name).extension().empty()) *name += ".txt";
  // The chosen type is stored back even if the write below fails.
  if (filterIndex) *filterIndex = type;
  std::string error;
  if (!WriteTextLines(*name, lines(type), error)) {
    prompt.Error(error);
    return false;
  }
  return true;
}

std::string PadRight(std::string text, std::size_t width) {
  // A text already at or over the width comes back uncut; PadLeft does the same.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string PadLeft(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace belvaro
