#include "prep/core/ECGTextExport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/AtomicFile.h"

namespace prep {

namespace {

void AppendUnsigned(std::string& out, std::uint64_t v, int minDigits) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  for (auto n = r.ptr - buf; n < minDigits; ++n) out.push_back('0');
  out.append(buf, r.ptr);
}

}  // namespace

void AppendECGTextLine(std::string& out, std::uint64_t i, double rateHz, std::int16_t sample) {
  // Whole rates (every trailer's) are formatted in integers: the exact
  // quotient rounds to four decimals as printf rounds the double, except at
  // an exact half, where printf's rounding of the nearest double decides.
  bool done = false;
  if (rateHz >= 1 && rateHz <= 1e9 && std::floor(rateHz) == rateHz) {
    const auto fs = static_cast<std::uint64_t>(rateHz);
    const std::uint64_t num = i * 10000;
    std::uint64_t q = num / fs;
    const std::uint64_t twice = 2 * (num % fs);
    if (twice != fs) {
      if (twice > fs) ++q;
      AppendUnsigned(out, q / 10000, 1);
      out.push_back('.');
      AppendUnsigned(out, q % 10000, 4);
      done = true;
    }
  }
  if (!done) {
    char buf[48];
    const int n = std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(i) / rateHz);
    out.append(buf, static_cast<std::size_t>(std::max(n, 0)));
  }
  out.push_back('\t');
  char buf[8];
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int>(sample));
  out.append(buf, r.ptr);
  out.append("\r\n");
}

double ECGTextExportRate(const SampleFileInfo& info, double rateFactor) {
  if (info.hasTrailer && info.trailerRate > 0) return info.trailerRate;
  return rateFactor * 500.0;
}

bool ExportECGText(const fs::path& ecgFile, const fs::path& target, double rateFactor,
                   std::string& error, const std::function<void(double)>& progress) {
  SampleFileInfo info;
  if (!InspectSampleFile(ecgFile, info, error)) return false;
  const double rate = ECGTextExportRate(info, rateFactor);
  if (!(rate > 0)) {
    error = "The sampling rate of " + ecgFile.string() + " is not known.";
    return false;
  }
  SampleFileReader reader;
  if (!reader.Open(ecgFile, error)) return false;
  platform::AtomicFileWriter out;
  if (!out.Open(target, &error)) return false;
  const std::uint64_t total = info.SampleCount();
  std::vector<std::int16_t> block(65536);
  std::string text;
  text.reserve(block.size() * 20);
  std::uint64_t i = 0;
  while (i < total) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), total - i));
    const std::size_t got = reader.Read(std::span(block.data(), want));
    if (got == 0) break;
    text.clear();
    for (std::size_t k = 0; k < got; ++k) AppendECGTextLine(text, ++i, rate, block[k]);
    if (!out.Write(text)) break;
    if (progress) progress(static_cast<double>(i) / static_cast<double>(total));
  }
  if (reader.Failed() || i < total) {
    error = "Read error in " + ecgFile.string();
    return false;
  }
  return out.Commit(&error);
}

shared::TMarkerListText MarkerListText(const TMarkerList& markers, double clockStartDays,
                                       bool hms) {
  shared::TMarkerListText list;
  list.Heading = shared::MarkerListHeading(hms);
  const int n = std::min<int>(markers.MarkerCount, static_cast<int>(markers.MarkerTimes.size()));
  for (int k = 0; k < n; ++k)
    list.Lines.push_back(shared::MarkerListLine(markers.MarkerTimes[static_cast<std::size_t>(k)],
                                                clockStartDays, hms,
                                                markers.MarkerLabels[static_cast<std::size_t>(k)]));
  return list;
}

}  // namespace prep
