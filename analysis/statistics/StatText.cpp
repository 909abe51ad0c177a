#include "analysis/statistics/StatText.h"

#include <cmath>
#include <filesystem>

#include "analysis/core/Variable.h"
#include "platform/AtomicFile.h"
#include "platform/Prompt.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {

std::string Two(int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string Hms(int64_t s) {
  return std::to_string(s / 3600) + ":" + Two(s / 60 % 60) + ":" + Two(s % 60);
}

// Whole seconds after rounding to the millisecond, as a clock decodes them.
int64_t WholeSeconds(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) return 0;
  return Trunc(Round(seconds * 1000.0) / 1000.0);
}

}  // namespace

std::string DurationHmsText(double seconds) { return Hms(WholeSeconds(seconds)); }

std::string TimeOfDayText(double days) {
  if (!std::isfinite(days)) return Hms(0);
  const double fraction = days - std::floor(days);
  return Hms(WholeSeconds(fraction * 86400.0) % 86400);
}

TStretchTexts StretchTexts(double from, double to, double duration) {
  TStretchTexts t;
  if (TimeAxisHMS) {
    t.From = TimeOfDayText(RecordStartTime + from / 86400.0);
    t.To = TimeOfDayText(RecordStartTime + to / 86400.0);
    t.Duration = DurationHmsText(duration);
  } else {
    t.From = FloatStr(RecordStartTime * 86400.0 + from, 0, 1) + " s";
    t.To = FloatStr(RecordStartTime * 86400.0 + to, 0, 1) + " s";
    t.Duration = FloatStr(duration, 0, 1) + " s";
  }
  return t;
}

std::string DurationSuffix(const std::string& duration) {
  return ActualTimeFormat || ZoomActive ? " (duration= " + duration + ")" : std::string();
}

bool WriteTextLines(const std::string& fileName, const std::vector<std::string>& lines,
                    std::string& error) {
  std::string content;
  for (const auto& line : lines) content += line + "\r\n";
  return platform::WriteFileAtomically(fileName, content, &error);
}

bool SaveTextFileAs(const std::string& filter, int* filterIndex,
                    const std::function<std::vector<std::string>(int type)>& lines) {
  auto& prompt = platform::CurrentPrompt();
  int type = filterIndex && *filterIndex > 0 ? *filterIndex : 1;
  auto name = prompt.SaveFileName("Save As", ResultsFolder, filter, &type);
  if (!name || name->empty()) return false;
  if (std::filesystem::path(*name).extension().empty()) *name += ".txt";
  if (filterIndex) *filterIndex = type;
  std::string error;
  if (!WriteTextLines(*name, lines(type), error)) {
    prompt.Error(error);
    return false;
  }
  return true;
}

std::string PadRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string PadLeft(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace belvaro
