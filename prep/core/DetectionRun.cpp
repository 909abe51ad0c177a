#include "prep/core/DetectionRun.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "prep/core/RRIOutput.h"
#include "prep/core/Variable.h"
#include "shared/StrCon.h"

namespace prep {

void NameRunOutputs(const std::function<std::string(const std::string&)>& jeCD) {
  const std::string name = fs::path(SourceFileName).filename().string();
  OutputStem = name.find('.') == std::string::npos ? name : StrBeforeLast(".", name);
  const std::string rri = (fs::path(RROutputFolder) / (OutputStem + ".rri")).string();
  RRIFileName = jeCD ? jeCD(rri) : rri;
  CurrentRRFile = RRTempFile(WorkFolder).string();
  ECGFileName = ECGTempFile(WorkFolder).string();
}

FilterStatus FilterSampleFile(const fs::path& workFolder, double lowCutoff, double highCutoff,
                              int samplingRateSetting) {
  const fs::path sample = ECGTempFile(workFolder);
  const fs::path work = UnfilteredECGFile(workFolder);
  FilterStatus status;
  std::error_code ec;
  fs::rename(sample, work, ec);
  if (ec) {
    status.Filtered = false;
    status.Message = "Cannot rename " + sample.string() + ": " + ec.message();
    return status;
  }
  status = FilterTempFile(FilterType::BandPass, 0, lowCutoff, highCutoff, work, sample,
                          samplingRateSetting);
  // The filter writes the sample file whole or not at all; when it is not
  // there, the unfiltered work copy becomes the sample file again.
  if (!fs::exists(sample, ec)) {
    fs::rename(work, sample, ec);
    return status;
  }
  const std::string e = DeleteHandOverFile(work);
  if (!e.empty() && status.Message.empty()) status.Message = e;
  return status;
}

double RunRateFactor(const SampleFileInfo& info, int inputFormat, double current) {
  if (info.hasTrailer && info.trailerRate > 0) return info.trailerRate / 500.0;
  return inputFormat == 1 ? 1.0 : current;
}

DetectionOptions CurrentDetectionOptions() {
  DetectionOptions o;
  o.settings = ActiveDetector;
  o.conditioning.applySystemGain = ConverterMode == 0 && InputFormat == 2;
  o.conditioning.systemECGGain = SystemECGGain;
  o.rateFactor = RateFactor > 0 ? RateFactor : 1.0;
  o.writeHeader = RRIHeaderWanted();
  o.headerDate = RecordingDate;
  o.headerTime = RecordingStartTime;
  return o;
}

RRLoadResult LoadRRSeries(const fs::path& rrFile, bool skipHeader) {
  RRLoadResult r;
  RRFileContent content;
  if (!ReadRRTempFile(rrFile, skipHeader, content, r.message)) {
    BeatCount = 0;
    return r;
  }
  int i = -1;
  bool full = false;
  for (const auto& line : content.lines) {
    if (line.rrMs == 0) continue;
    if (i + 1 > MaxBeatIndex) {
      full = true;
      break;
    }
    ++i;
    BeatTimes[static_cast<std::size_t>(i)] = line.timeMs / 1000.0;
    RRIntervals[static_cast<std::size_t>(i)] = line.rrMs;
    if (i == 0 || line.rrMs < r.rrMin) r.rrMin = line.rrMs;
    if (i == 0 || line.rrMs > r.rrMax) r.rrMax = line.rrMs;
  }
  BeatCount = i + 1;
  r.beatCount = BeatCount;
  r.endTimeMs = content.endTimeMs;
  r.ok = true;
  if (full)
    r.message = "The RR series holds more than " + std::to_string(MaxBeatIndex + 1) +
                " beats; only the first " + std::to_string(MaxBeatIndex + 1) + " were loaded.";
  return r;
}

int ECGWindowLength(double samplesPerMs, double seconds) {
  const double n = std::nearbyint(samplesPerMs * 1000.0 * seconds);
  // n + 1 samples fill the sample store.
  return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(MaxSampleIndex)));
}

std::int64_t ECGWindowStartFor(double cursorS, double samplesPerMs, int n,
                               std::uint64_t realSamples) {
  auto start = static_cast<std::int64_t>(std::nearbyint(cursorS * 1000.0 * samplesPerMs)) - n / 2;
  if (start < 0) start = 0;
  const auto total = static_cast<std::int64_t>(realSamples);
  if (start + n >= total) start = total - n - 1;
  return std::max<std::int64_t>(start, 0);
}

bool ReadECGWindow(const fs::path& ecgFile, double cursorS, double samplesPerMs, int n, double gain,
                   ECGWindow& window, std::string& error) {
  SampleFileInfo info;
  if (!InspectSampleFile(ecgFile, info, error)) return false;
  window = ECGWindow{};
  window.fileWords = info.words;
  window.realSamples = info.SampleCount();
  window.length = n;
  window.start = ECGWindowStartFor(cursorS, samplesPerMs, n, window.realSamples);
  const auto available = static_cast<std::int64_t>(window.realSamples) - window.start;
  const auto count = static_cast<std::size_t>(std::clamp<std::int64_t>(available, 0, n + 1));
  SampleFileReader reader;
  if (!reader.Open(ecgFile, error)) return false;
  // Skip to the window in blocks; the reader streams.
  std::vector<std::int16_t> skip(65536);
  auto toSkip = static_cast<std::uint64_t>(window.start);
  while (toSkip > 0) {
    const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(toSkip, skip.size()));
    const std::size_t got = reader.Read(std::span(skip.data(), chunk));
    if (got == 0) break;
    toSkip -= got;
  }
  window.samples.resize(count);
  const std::size_t got = reader.Read(window.samples);
  window.samples.resize(got);
  if (reader.Failed()) {
    error = "Read error in " + ecgFile.string();
    return false;
  }
  if (gain != 1.0)
    for (auto& s : window.samples)
      s = static_cast<std::int16_t>(std::clamp(std::nearbyint(s * gain), -32768.0, 32767.0));
  return true;
}

double AxisX(double tS, double clockStartDays) { return clockStartDays * 86400.0 + tS; }

double SnapCursor(double x, double samplesPerMs, double clockStartDays) {
  return std::nearbyint(x / samplesPerMs) * samplesPerMs - clockStartDays * 86400.0;
}

double RRExcerptStart(double cursorS, double windowS, double recordDurationS) {
  double e = std::max(0.0, cursorS - windowS / 2);
  if (e + windowS >= recordDurationS) e = recordDurationS - windowS - 1;
  return e;
}

std::vector<int> RRExcerptBeats(const double* beatTimesS, int beatCount, double startS,
                                double windowS) {
  std::vector<int> beats;
  int i = 0;
  while (i < beatCount && beatTimesS[i] < startS) ++i;
  for (; i < beatCount; ++i) {
    beats.push_back(i);
    if (beatTimesS[i] > startS + windowS) break;
  }
  return beats;
}

AxisRange ECGZoomRange(double minX, double maxX, double factorPercent) {
  // At 150 % the two ends meet; a range must keep some width to be drawn.
  const double f = std::min(factorPercent, 149.0);
  const double d = (maxX - minX) * (f - 100.0) / 100.0;
  return {minX + d, maxX - d};
}

bool CanPageForward(double visibleMax, double lastBeatX) { return visibleMax < lastBeatX; }
bool CanPageBack(double visibleMin, double firstBeatX) { return visibleMin > firstBeatX; }

bool ValidYScale(double minimum, double maximum) { return minimum < maximum; }

AxisRange PositionLineSpan(bool autoScale, double rrMin, double rrMax) {
  if (!autoScale) return {0, 10000};
  const double d = (rrMax - rrMin) / 10;
  return {rrMin - d, rrMax + d};
}

}  // namespace prep
