#pragma once
// The detection run without its window: naming the outputs, filtering the
// sample file, the rate from its trailer, the R-wave detector into the RR
// temp file, loading the beats, and the arithmetic of the ECG window, the
// cursor, paging and zoom that the views draw with.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "prep/detect/IIRFILDelf.h"
#include "prep/detect/RWaveDetector.h"
#include "prep/handover/HandOverFiles.h"

namespace prep {

namespace fs = std::filesystem;

// ---- Naming ----
// OutputStem from SourceFileName, RRIFileName in RROutputFolder (passed
// through `jeCD`, which may redirect it), CurrentRRFile the RR temp file,
// ECGFileName the sample file.
void NameRunOutputs(const std::function<std::string(const std::string&)>& jeCD);

// ---- Filtering ----
// Moves the sample file to its work copy and filters it back with the band
// in force. Whatever fails, the sample file is there afterwards: a failed
// filter puts the work copy back. The status carries the message to show.
FilterStatus FilterSampleFile(const fs::path& workFolder, double lowCutoff, double highCutoff,
                              int samplingRateSetting);

// ---- Rate ----
// RateFactor after a run has inspected the sample file: the trailer's rate /
// 500; without a trailer 1.0 for input kind 1, else `current`.
double RunRateFactor(const SampleFileInfo& info, int inputFormat, double current);

// ---- Detection ----
// The detector options of the current state (ActiveDetector, the rate, the
// header line by the header conditions, the applied gain of CurrentRescale).
DetectionOptions CurrentDetectionOptions();

// ---- Plausibility of a detection ----
// The detector's thresholds are absolute, so a QRS that is too small (or
// clipped too hard) for them yields few beats, and no error: a run whose
// result cannot be a heart rhythm is told to the user with the Rescale value
// that would bring the signal to the amplitude the detector works at.
struct DetectionVerdict {
  bool plausible = true;
  std::size_t beats = 0;  // detected beats (lines of the RR file)
  double durationS = 0;
  double medianRRMs = 0;  // of the intervals that are not 0; 0 when none
  std::string reason;     // why not plausible, in the user's words
};
// Plausible: at least one beat per 3 s and a median RR of 250 to 2000 ms.
DetectionVerdict JudgeDetection(std::size_t beats, std::vector<double> rrMs, double durationS);

// The robust peak of a sample file: the 99.5th percentile of |x - median| of
// its real samples (an R wave is seldom more than that; a spike is). False
// with a message when the file cannot be read.
bool SampleFileRobustPeak(const fs::path& ecgFile, double& peak, std::string& error);

// The robust peak, after the detector's own factors, at which the R waves
// reach the top of the detector's 12-bit range (2047), so that their heights
// pass its ±25 % reference windows alike, while weak beats still clear its
// lowest top (`convalr`). Measured on MIT-BIH 100 (360 Hz), which works from
// about 400 up, and on a 1000 Hz AcqKnowledge ECG, which works from 2250 to
// 2850 only.
inline constexpr double DetectorWorkingPeak = 2500;
// The Rescale value that brings `robustPeak` (sample-file units; the detector
// multiplies it by `detectorFactor`) to DetectorWorkingPeak, rounded to
// two decimals within the Rescale edit's 0.0001..10000; 0 when no gain can
// (flat signal) or there is no current gain.
double SuggestedRescale(double currentGain, double robustPeak, double detectorFactor);

// The gain of the conversion that wrote the sample file: the reader's
// Rescale after a reader, the system gain for raw samples the detector
// scales itself; 0 when the run has none to change.
double CurrentRescale();

// Below this a recording is too short for the detector to be judged by its
// amplitude (the learning alone takes 1000 samples and the first beats).
inline constexpr double ShortestJudgedRecordingS = 10;
// The warning on an implausible verdict; empty when it is plausible.
std::string ImplausibleDetectionWarning(const DetectionVerdict& verdict, double currentGain,
                                        double robustPeak, double detectorFactor);

// After a run: the verdict on the RR file the detector wrote from the sample
// file with `options`, and the warning when it is implausible (empty when it
// is plausible or a file cannot be read, which the run reports itself). The
// Rescale it suggests starts from the options' applied gain.
std::string CheckDetectionRun(const fs::path& ecgFile, const fs::path& rrFile,
                              const DetectionOptions& options);

// ---- Loading ----
struct RRLoadResult {
  bool ok = false;
  std::string message;  // why not, or a warning when beats were left out
  int beatCount = 0;
  // Time of the last line read: the file's last line, or the first beat past
  // the arrays when the series was cut there.
  double endTimeMs = 0;
  double rrMin = 0, rrMax = 0;
};
// Reads CurrentRRFile into BeatTimes (s) and RRIntervals (ms): every line
// with an interval. The beat arrays hold MaxBeatIndex + 1 beats; a longer
// series keeps its first beats and says so.
RRLoadResult LoadRRSeries(const fs::path& rrFile, bool skipHeader);

// ---- ECG window ----
// Samples of a window of `seconds`, rounded; never more than the sample
// store holds.
int ECGWindowLength(double samplesPerMs, double seconds);
// First sample of the window centred on `cursorS`: within 0 ..
// realSamples - n - 1, and 0 when the file is shorter than the window.
std::int64_t ECGWindowStartFor(double cursorS, double samplesPerMs, int n,
                               std::uint64_t realSamples);

struct ECGWindow {
  std::int64_t start = 0;
  int length = 0;                     // n
  std::vector<std::int16_t> samples;  // up to n + 1 real samples, trailer never
  std::uint64_t fileWords = 0;        // ECGFileSamples
  std::uint64_t realSamples = 0;
};
// Reads the window around `cursorS`. `gain` multiplies each sample (the raw
// one-channel binary case) and the result is rounded.
bool ReadECGWindow(const fs::path& ecgFile, double cursorS, double samplesPerMs, int n, double gain,
                   ECGWindow& window, std::string& error);

// ---- Times on the chart axes ----
// A time from the start of the record on the axis: ClockStart (days) × 86400
// + t, in seconds; the h:m:s axis shows the same value as a clock time.
double AxisX(double tS, double clockStartDays);
// The cursor under a right click at axis value x: snapped to multiples of
// SamplesPerMs seconds, back in time from the start of the record.
double SnapCursor(double x, double samplesPerMs, double clockStartDays);

// The ECG Viewer's RR excerpt: the start e of its span (may be negative on a
// short record), then the beat indices from the first beat at or after e up
// to and including the first beat after e + W.
double RRExcerptStart(double cursorS, double windowS, double recordDurationS);
std::vector<int> RRExcerptBeats(const double* beatTimesS, int beatCount, double startS,
                                double windowS);

// ECG zoom by `factorPercent`: min + w(f-100)/100 .. max - w(f-100)/100. A
// factor that would empty or invert the range is held just below 150.
struct AxisRange {
  double lower = 0, upper = 0;
};
AxisRange ECGZoomRange(double minX, double maxX, double factorPercent);

// ECG paging: the visible range moves by `stepS` (5 s) per press; whether
// a press may act, and after the move whether the loaded window must follow.
bool CanPageForward(double visibleMax, double lastBeatX);
bool CanPageBack(double visibleMin, double firstBeatX);

// Y-axis scale: the entries are accepted when min < max.
bool ValidYScale(double minimum, double maximum);

// The position line's vertical span on the RR chart.
AxisRange PositionLineSpan(bool autoScale, double rrMin, double rrMax);

}  // namespace prep
