/*
 * Handles the work around the beat detector. It names a run's outputs and band-pass filters the
 * ECG sample file under its own name. It judges whether the detected RR series is plausible and
 * explains an implausible one with a suggested gain. It also loads an RR file into the global beat
 * arrays and works out the ECG and RR chart windows, the zoom and the paging limits. Most
 * functions read or write the global state of Variable.h, and the sample and RR files are streamed
 * in blocks or line by line. CheckDetectionRun chains JudgeDetection, SampleFileRobustPeak and
 * ImplausibleDetectionWarning after a run.
 */
#include "prep/core/DetectionRun.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "prep/core/RRIOutput.h"
#include "prep/core/Variable.h"
#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace prep {

void NameRunOutputs(const std::function<std::string(const std::string&)>& jeCD) {
  const std::string name = fs::path(SourceFileName).filename().string();
  // A name with no dot becomes the stem unchanged; a name with a dot is cut by StrBeforeLast.
  OutputStem = name.find('.') == std::string::npos ? name : StrBeforeLast(".", name);
  const std::string rri = (fs::path(RROutputFolder) / (OutputStem + ".rri")).string();
  // jeCD, when given, rewrites the RRI path; otherwise the path is used as built.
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
  // The unfiltered samples move aside so that the filter can read them and write the sample file
  // anew under its old name. If the rename fails, nothing is filtered and the sample file is left
  // as it was.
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
  // The unfiltered copy is deleted only once the filtered file exists. A deletion error is
  // reported only when the filter left no message of its own.
  const std::string e = DeleteHandOverFile(work);
  if (!e.empty() && status.Message.empty()) status.Message = e;
  return status;
}

double RunRateFactor(const SampleFileInfo& info, int inputFormat, double current) {
  // Input format 1 starts from a factor of 1 instead of the current factor.
  return RateFactorFromTrailer(info, inputFormat == 1 ? 1.0 : current);
}

DetectionOptions CurrentDetectionOptions() {
  DetectionOptions o;
  o.settings = ActiveDetector;
  // The system ECG gain applies only for converter mode 0 with input format 2, the same case in
  // which CurrentRescale returns it.
  o.conditioning.applySystemGain = ConverterMode == 0 && InputFormat == 2;
  o.conditioning.systemECGGain = SystemECGGain;
  // A non-positive rate factor falls back to 1, so the derived sample rate never becomes zero.
  o.rateFactor = RateFactor > 0 ? RateFactor : 1.0;
  o.writeHeader = RRIHeaderWanted();
  o.headerDate = RecordingDate;
  o.headerTime = RecordingStartTime;
  o.appliedGain = CurrentRescale();
  return o;
}

DetectionVerdict JudgeDetection(std::size_t beats, std::vector<double> rrMs, double durationS) {
  DetectionVerdict v;
  v.beats = beats;
  v.durationS = durationS;
  // !(rr > 0) drops zero, negative and NaN intervals before the median is taken.
  std::erase_if(rrMs, [](double rr) { return !(rr > 0); });
  if (!rrMs.empty()) {
    const auto mid = rrMs.begin() + static_cast<std::ptrdiff_t>(rrMs.size() / 2);
    // nth_element puts the upper middle value at mid with only smaller or equal values before it.
    // For an even count, the largest of those is the lower middle: 600, 800, 900 and 1000 give
    // (900 + 800) / 2 = 850 ms.
    std::nth_element(rrMs.begin(), mid, rrMs.end());
    v.medianRRMs = *mid;
    if (rrMs.size() % 2 == 0)
      v.medianRRMs = (v.medianRRMs + *std::max_element(rrMs.begin(), mid)) / 2;
  }
  // The tests run in order and the first failing one names the reason. For example, 10 beats in 60
  // s fail the one-per-3-s test because 30 < 60.
  if (beats == 0)
    v.reason = "No beats were found";
  else if (static_cast<double>(beats) * 3 < durationS)
    v.reason = "Fewer beats were found than one per 3 s";
  else if (rrMs.empty())
    v.reason = "No RR interval was found";
  else if (v.medianRRMs < 250 || v.medianRRMs > 2000)
    v.reason = "The median RR interval lies outside 250 to 2000 ms";
  v.plausible = v.reason.empty();
  return v;
}

bool SampleFileRobustPeak(const fs::path& ecgFile, double& peak, std::string& error) {
  peak = 0;
  SampleFileInfo info;
  if (!InspectSampleFile(ecgFile, info, error)) return false;
  SampleFileReader reader;
  if (!reader.Open(ecgFile, error)) return false;
  // A count per 16-bit value: exact percentiles in constant memory, however
  // long the recording.
  std::vector<std::uint64_t> counts(65536, 0);
  std::vector<std::int16_t> block(65536);
  std::uint64_t left = info.SampleCount();
  while (left > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
    const std::size_t got = reader.Read(std::span(block.data(), want));
    if (got == 0) break;
    // Adding 32768 maps the values -32768..32767 onto the indexes 0..65535.
    for (std::size_t i = 0; i < got; ++i) ++counts[static_cast<std::size_t>(block[i] + 32768)];
    left -= got;
  }
  // A short read, seen as samples still left, counts as a failure too.
  if (reader.Failed() || left > 0) {
    error = "Cannot read the ECG sample file " + ecgFile.string() + ".";
    return false;
  }
  const std::uint64_t n = info.SampleCount();
  // An empty file succeeds with a peak of 0.
  if (n == 0) return true;
  // The median, then the distances from it, counted the same way.
  std::uint64_t seen = 0;
  int median = 0;
  for (int v = 0; v < 65536; ++v) {
    seen += counts[static_cast<std::size_t>(v)];
    // The median is the lowest value whose running count reaches half of n: the third smallest for
    // n = 5, the second for n = 4.
    if (2 * seen >= n) {
      median = v - 32768;
      break;
    }
  }
  std::vector<std::uint64_t> distances(65536, 0);
  // Distances from the median are at most 65535, so every distance has an index in the table.
  for (int v = 0; v < 65536; ++v)
    distances[static_cast<std::size_t>(std::abs(v - 32768 - median))] +=
        counts[static_cast<std::size_t>(v)];
  // The peak is the distance at the 99.5th percentile: with n = 1000 it is the 995th smallest
  // distance.
  const auto rank = static_cast<std::uint64_t>(std::ceil(0.995 * static_cast<double>(n)));
  seen = 0;
  for (std::size_t d = 0; d < distances.size(); ++d) {
    seen += distances[d];
    if (seen >= rank) {
      peak = static_cast<double>(d);
      break;
    }
  }
  return true;
}

double SuggestedRescale(double currentGain, double robustPeak, double detectorFactor) {
  // The detector sees the peak times its own factor; the suggestion scales the current gain so
  // that this product would reach DetectorWorkingPeak.
  const double seen = robustPeak * std::abs(detectorFactor);
  if (!(currentGain > 0) || !(seen > 0) || !std::isfinite(seen)) return 0;
  // Three significant digits, as many as the edit's four decimals allow.
  const double exact = currentGain * DetectorWorkingPeak / seen;
  // For exact = 3.2714 the floor of log10 is 0, so two decimals give 3.27. For 0.012345 it is -2,
  // so four decimals give 0.0123. From 1000 up, the clamp to 0 decimals rounds to a whole number.
  const int decimals = std::clamp(2 - static_cast<int>(std::floor(std::log10(exact))), 0, 4);
  const double unit = std::pow(10.0, decimals);
  return std::clamp(std::nearbyint(exact * unit) / unit, 0.0001, 10000.0);
}

double CurrentRescale() {
  FormatSection section{};
  // Converter mode 7 takes the ECG gain of the format section for the input kind, and mode 0 with
  // input 2 takes the system gain. Anything else returns 0, meaning no rescale is known.
  if (ConverterMode == 7 && FormatSectionOfInputKind(InputFormat, section))
    return Format(section).ECGGain;
  if (ConverterMode == 0 && InputFormat == 2) return SystemECGGain;
  return 0;
}

namespace {
std::string Fixed(double x, int decimals) { return FloatStr(x, 0, decimals); }

// A gain as the Rescale edit takes it, without trailing zeros ("3.27", "12").
std::string GainText(double gain) {
  std::string text = Fixed(gain, 4);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}
}  // namespace

std::string ImplausibleDetectionWarning(const DetectionVerdict& verdict, double currentGain,
                                        double robustPeak, double detectorFactor) {
  if (verdict.plausible) return {};
  std::string text = verdict.reason + ": " + std::to_string(verdict.beats) +
                     (verdict.beats == 1 ? " beat in " : " beats in ") +
                     Fixed(verdict.durationS, 1) + " s";
  // The median is added only when one was found, because it stays 0 otherwise.
  if (verdict.medianRRMs > 0) text += ", median RR " + Fixed(verdict.medianRRMs, 0) + " ms";
  text += ".";
  // The detector learns from its first 1000 samples and first beats: in a
  // few seconds no gain helps.
  if (verdict.durationS < ShortestJudgedRecordingS)
    return text +
           "\r\nThe recording is too short for the detector, which learns the signal "
           "from its first seconds.";
  const double seen = robustPeak * std::abs(detectorFactor);
  // When the peak times the factor is not positive, no gain is suggested.
  if (!(seen > 0)) return text + "\r\nThe signal is flat: check the channel.";
  text += std::string("\r\nThe R waves are probably too ") +
          (seen < DetectorWorkingPeak ? "small" : "large") +
          " for the detector: the filtered signal's peak (99.5th percentile) is " + Fixed(seen, 0) +
          ", the detector works at about " + Fixed(DetectorWorkingPeak, 0) + ".";
  const double suggested = SuggestedRescale(currentGain, robustPeak, detectorFactor);
  // SuggestedRescale returns 0 when the current gain is 0 or the peak is unusable; the warning
  // then ends with the amplitude sentence.
  if (suggested <= 0) return text;
  // A suggestion within 0.8 to 1.25 times the current gain would barely change the amplitude, so
  // the channel and settings are named instead. A current gain of 2 with a suggestion of 2.2 lands
  // here.
  if (suggested > currentGain * 0.8 && suggested < currentGain * 1.25)
    return text + "\r\nThe amplitude is close to that already (Rescale " + GainText(currentGain) +
           "): check the channel, the inversion and the detector settings.";
  return text + "\r\nOpen the recording again with Rescale " + GainText(suggested) + " (now " +
         GainText(currentGain) + ") in the reader window.";
}

std::string CheckDetectionRun(const fs::path& ecgFile, const fs::path& rrFile,
                              const DetectionOptions& options) {
  SampleFileInfo info;
  std::string error;
  // The verdict looks at the beats the program can hold, no more: the lines
  // are read one at a time and stop there.
  std::size_t lines = 0;
  std::vector<double> rr;
  const auto visit = [&](const RRLine& line) {
    ++lines;
    // Every line counts toward the beats, but only nonzero intervals are kept. Returning false
    // stops the reading once MaxBeatIndex + 1 intervals are held.
    if (line.rrMs != 0) rr.push_back(line.rrMs);
    return rr.size() <= static_cast<std::size_t>(MaxBeatIndex);
  };
  // A failure to read either file returns an empty text, the same as a plausible run.
  if (!ForEachRRLine(rrFile, options.writeHeader, visit, error) ||
      !InspectSampleFile(ecgFile, info, error))
    return {};
  // The duration assumes 500 samples per second times the rate factor: 30000 samples at factor 1
  // make 60 s.
  const double rateHz = 500.0 * (options.rateFactor > 0 ? options.rateFactor : 1.0);
  const DetectionVerdict verdict =
      JudgeDetection(lines, std::move(rr), static_cast<double>(info.SampleCount()) / rateHz);
  if (verdict.plausible) return {};
  double peak = 0;
  if (!SampleFileRobustPeak(ecgFile, peak, error)) return {};
  // The factor repeats what the detector applies: its scale, times the system gain when the
  // conditioning applies that gain.
  const double factor =
      options.settings.scale *
      (options.conditioning.applySystemGain ? options.conditioning.systemECGGain : 1.0);
  return ImplausibleDetectionWarning(verdict, options.appliedGain, peak, factor);
}

RRLoadResult LoadRRSeries(const fs::path& rrFile, bool skipHeader) {
  RRLoadResult r;
  int i = -1;
  bool full = false;
  // Straight into the beat arrays, a line at a time: the file's size never
  // decides the memory taken, and reading ends with the arrays full.
  const auto visit = [&](const RRLine& line) {
    r.endTimeMs = line.timeMs;
    // A line with a zero interval still moves the end time but adds no beat.
    if (line.rrMs == 0) return true;
    // A beat past MaxBeatIndex marks the series full and stops the reading; the beats already
    // stored stay loaded.
    if (i + 1 > MaxBeatIndex) {
      full = true;
      return false;
    }
    ++i;
    BeatTimes[static_cast<std::size_t>(i)] = line.timeMs / 1000.0;
    RRIntervals[static_cast<std::size_t>(i)] = line.rrMs;
    // rrMin and rrMax are set from the first beat, so their starting values never count.
    if (i == 0 || line.rrMs < r.rrMin) r.rrMin = line.rrMs;
    if (i == 0 || line.rrMs > r.rrMax) r.rrMax = line.rrMs;
    return true;
  };
  if (!ForEachRRLine(rrFile, skipHeader, visit, r.message)) {
    // On failure BeatCount becomes 0, so any beats already written into the arrays are ignored.
    BeatCount = 0;
    return RRLoadResult{false, r.message};
  }
  BeatCount = i + 1;
  r.beatCount = BeatCount;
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
  // The window is centred on the cursor: a cursor at 3 s with 0.5 samples per ms and n = 1000
  // starts at 1500 - 500 = 1000.
  auto start = static_cast<std::int64_t>(std::nearbyint(cursorS * 1000.0 * samplesPerMs)) - n / 2;
  if (start < 0) start = 0;
  const auto total = static_cast<std::int64_t>(realSamples);
  // Near the end, the window starts n + 1 samples before the last sample; a file shorter than that
  // starts at 0.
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
  // At most n + 1 samples are read, fewer when the file ends first.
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
  // The window shrinks to the number of samples the reader delivered.
  window.samples.resize(got);
  if (reader.Failed()) {
    error = "Read error in " + ecgFile.string();
    return false;
  }
  // A gain of 1 leaves the samples as they are. Any other gain rounds and clamps them to 16 bits,
  // so 20000 at gain 2 becomes 32767.
  if (gain != 1.0)
    for (auto& s : window.samples)
      s = static_cast<std::int16_t>(std::clamp(std::nearbyint(s * gain), -32768.0, 32767.0));
  return true;
}

// Chart x is the clock start converted from days to seconds, plus tS.
double AxisX(double tS, double clockStartDays) { return clockStartDays * 86400.0 + tS; }

double SnapCursor(double x, double samplesPerMs, double clockStartDays) {
  // Rounds x to the nearest multiple of samplesPerMs, then takes away the clock start that AxisX
  // added.
  return std::nearbyint(x / samplesPerMs) * samplesPerMs - clockStartDays * 86400.0;
}

double RRExcerptStart(double cursorS, double windowS, double recordDurationS) {
  double e = std::max(0.0, cursorS - windowS / 2);
  // Near the end, the excerpt starts windowS + 1 s before the record's end: a 300 s window in a
  // 1000 s record with the cursor at 900 s starts at 699 s.
  if (e + windowS >= recordDurationS) e = recordDurationS - windowS - 1;
  return e;
}

std::vector<int> RRExcerptBeats(const double* beatTimesS, int beatCount, double startS,
                                double windowS) {
  std::vector<int> beats;
  int i = 0;
  while (i < beatCount && beatTimesS[i] < startS) ++i;
  // Listing starts at the first beat at or after startS and includes the first beat past the
  // window's end before it stops.
  for (; i < beatCount; ++i) {
    beats.push_back(i);
    if (beatTimesS[i] > startS + windowS) break;
  }
  return beats;
}

AxisRange ECGZoomRange(double minX, double maxX, double factorPercent) {
  // At 150 % the two ends meet; a range must keep some width to be drawn.
  const double f = std::min(factorPercent, 149.0);
  // Each end moves in by (factor - 100) % of the width, so the range 0..10 at 120 % gives 2..8.
  // Below 100 % the range widens.
  const double d = (maxX - minX) * (f - 100.0) / 100.0;
  return {minX + d, maxX - d};
}

bool CanPageForward(double visibleMax, double lastBeatX) { return visibleMax < lastBeatX; }
bool CanPageBack(double visibleMin, double firstBeatX) { return visibleMin > firstBeatX; }

bool ValidYScale(double minimum, double maximum) { return minimum < maximum; }

AxisRange PositionLineSpan(bool autoScale, double rrMin, double rrMax) {
  // Without autoscale the span is 0 to 10000. With it, the RR range gains 10 % on each side, so
  // 600..1000 gives 560..1040.
  if (!autoScale) return {0, 10000};
  const double d = (rrMax - rrMin) / 10;
  return {rrMin - d, rrMax + d};
}

}  // namespace prep
