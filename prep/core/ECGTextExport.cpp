#include "prep/core/ECGTextExport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/AtomicFile.h"

namespace prep {

namespace {

// Writes v in decimal, at least `minDigits` digits; returns the end.
char* PutUnsigned(char* p, std::uint64_t v, int minDigits) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (n < minDigits) digits[n++] = '0';
  while (n > 0) *p++ = digits[--n];
  return p;
}

constexpr std::size_t kMaxLine = 40;
// Room for the time: the line less a TAB, a sample of six characters and CR LF.
constexpr std::size_t kMaxTime = kMaxLine - 9;

// The lines of the export from line `first` on. Whole rates (every
// trailer's) are formatted from the exact quotient i × 10000 / rate, kept as
// a running quotient and remainder: it rounds to four decimals as printf
// rounds the double i / rate, except at an exact half, where printf's
// rounding of the nearest double decides.
class TLineWriter {
 public:
  TLineWriter(double rateHz, std::uint64_t first) : rate_(rateHz), i_(first) {
    whole_ = rateHz >= 1 && rateHz <= 1e9 && std::floor(rateHz) == rateHz;
    if (!whole_) return;
    fs_ = static_cast<std::uint64_t>(rateHz);
    q_ = first * 10000 / fs_;
    r_ = first * 10000 % fs_;
    stepQ_ = 10000 / fs_;
    stepR_ = 10000 % fs_;
  }

  // Writes one line (at most 40 characters) and moves to the next.
  char* Put(char* p, std::int16_t sample) {
    if (whole_ && 2 * r_ != fs_) {
      const std::uint64_t q = q_ + (2 * r_ > fs_ ? 1 : 0);
      p = PutUnsigned(p, q / 10000, 1);
      *p++ = '.';
      p = PutUnsigned(p, q % 10000, 4);
    } else {
      // printf's "%.4f" in the "C" locale; a time too long for the line (only
      // an absurd rate gives one) in exponent form rather than cut.
      const double t = static_cast<double>(i_) / rate_;
      auto put = std::to_chars(p, p + kMaxTime, t, std::chars_format::fixed, 4);
      if (put.ec != std::errc())
        put = std::to_chars(p, p + kMaxTime, t, std::chars_format::scientific, 4);
      p = put.ptr;
    }
    *p++ = '\t';
    int v = sample;
    if (v < 0) {
      *p++ = '-';
      v = -v;
    }
    p = PutUnsigned(p, static_cast<std::uint64_t>(v), 1);
    *p++ = '\r';
    *p++ = '\n';
    ++i_;
    if (whole_) {
      q_ += stepQ_;
      r_ += stepR_;
      if (r_ >= fs_) {
        r_ -= fs_;
        ++q_;
      }
    }
    return p;
  }

 private:
  double rate_;
  std::uint64_t i_;
  bool whole_ = false;
  std::uint64_t fs_ = 1, q_ = 0, r_ = 0, stepQ_ = 0, stepR_ = 0;
};

}  // namespace

void AppendECGTextLine(std::string& out, std::uint64_t i, double rateHz, std::int16_t sample) {
  char line[kMaxLine];
  TLineWriter writer(rateHz, i);
  out.append(line, writer.Put(line, sample));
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
  std::vector<char> text(block.size() * kMaxLine);
  TLineWriter writer(rate, 1);
  std::uint64_t i = 0;
  while (i < total) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), total - i));
    const std::size_t got = reader.Read(std::span(block.data(), want));
    if (got == 0) break;
    char* p = text.data();
    for (std::size_t k = 0; k < got; ++k) p = writer.Put(p, block[k]);
    i += got;
    if (!out.Write(std::string_view(text.data(), static_cast<std::size_t>(p - text.data())))) break;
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
