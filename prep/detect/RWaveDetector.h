#pragma once
// The R-wave detector: one forward pass over the samples that learns a slope
// threshold from the first 1000 samples, then takes every steep fall as a
// candidate R wave and accepts it by amplitude, width, time and refractory
// tests against running references. Time is counted in position units, two per
// sample; the thresholds are not scaled with the sampling rate, only the
// output is (divided by RateFactor = rate / 500, which gives milliseconds).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "prep/handover/HandOverFiles.h"

namespace prep {

struct DetectorSettings {
  int constevnn = 9;     // falling samples after which a fall is evaluated anyway
  int convalr = -1800;   // lowest conditioned value allowed at the top of a fall
  int zak = 500;         // position units since the last beat after which no slope hit is needed
  int contime = 200;     // shortest first-phase interval (+2); later the time after
                         // which the amplitude reference drops to three quarters
  int constev = 64;      // confirmation window in samples from the first falling sample
  double scale = 1.0;    // factor on every sample before clipping
  double lowCutoff = 0;  // band-pass cut-offs that go with the set, Hz
  double highCutoff = 0;
};

// The values of the preferences dialog's "Default" command.
DetectorSettings DefaultStandardDetector(bool smallAnimalEdition);
DetectorSettings DefaultMedNaticDetector();

// How raw samples are conditioned before detection.
struct DetectorConditioning {
  // Raw one-channel binary samples that no reader converted get the system gain.
  bool applySystemGain = false;
  double systemECGGain = 1.0;
};

// Sample-by-sample detector; accepted beats are appended as positions (the
// position of the first falling sample after the R peak, in position units).
class RWaveDetector {
 public:
  RWaveDetector(const DetectorSettings& settings, const DetectorConditioning& conditioning);

  // Conditioned sample u in -4095..-1 from a 16-bit sample.
  int Condition(std::int16_t s) const;
  // Runs the per-sample step on one conditioned sample.
  void StepConditioned(int u, std::vector<double>& peaks);
  void Feed(std::span<const std::int16_t> samples, std::vector<double>& peaks);

  int DropThreshold() const { return dropThreshold_; }
  bool FirstPhase() const { return firstPhase_; }

 private:
  template <typename Sample, typename Conditioner>
  void FeedWith(std::span<const Sample> samples, Conditioner condition, std::vector<double>& peaks);
  void Learn(int u);
  // A held candidate past the quick rejections: the amplitude, width and
  // time tests, and the beat when it passes.
  void Evaluate(std::vector<double>& peaks);
  // The confirmation window of the last beat has run out.
  void EndConfirmation();
  int WindowTest(int v, int ref);
  void ResetReferences();
  void UpdateReferences();

  DetectorSettings set_;
  DetectorConditioning cond_;
  std::optional<int> integerScale_;  // the scale, when conditioning needs integers only

  int sampleRing_[20] = {};
  int ringWrite_ = 0, ringRead_ = 0;
  int learnCountdown_ = 1000;
  int dropThreshold_ = 0;
  bool learned_ = false;
  double position_ = 0;
  int sinceBeat_ = 0;
  int prevSample_ = 0;
  int fallCount_ = 0;
  int fallTop_ = 0, fallStart_ = 0, fallWindow_ = 0;
  bool dropHit_ = false;
  int refractory_ = 0;
  bool confirming_ = false;
  bool firstPhase_ = true;
  int consistentBeats_ = 0;
  int meanSize_ = 4;
  int refHeight_ = 0, refWidth_ = 0;
  int sumHeight_ = 0, sumWidth_ = 0, meanFill_ = 0;
  int height_ = 0, width_ = 0;
  int firstInterval_ = 0, meanInterval_ = 0;
  int intervalAcc_ = 0, intervalFill_ = 0;
  int narrowOnce_ = 0;
};

// Turns detected positions into RR-file lines: time p / RateFactor ms, and the
// interval to the previous position rounded, / RateFactor; the first beat and
// intervals beyond 32767 position units carry 0. Above 500 samples per second
// the limit is 32767 ms instead: counted in position units it would shrink
// with the rate (to 1.6 s at 10 kHz) and turn real intervals into 0.
class BeatLineWriter {
 public:
  explicit BeatLineWriter(double rateFactor) : rateFactor_(rateFactor) {}
  RRLine Next(double position);

 private:
  double rateFactor_;
  double previous_ = 0;
  bool first_ = true;
};

struct DetectionProgress {
  std::uint64_t samplesDone = 0;
  std::uint64_t samplesTotal = 0;
  std::span<const RRLine> newLines;  // lines written since the last call
};
using DetectionProgressFn = std::function<void(const DetectionProgress&)>;

// Runs the detector over samples in memory; returns the RR lines.
std::vector<RRLine> DetectBeats(std::span<const std::int16_t> samples,
                                const DetectorSettings& settings,
                                const DetectorConditioning& conditioning, double rateFactor);

struct DetectionOptions {
  DetectorSettings settings;
  DetectorConditioning conditioning;
  double rateFactor = 1.0;
  // First line of the RR file (date TAB start time) when non-empty; the caller
  // decides by the header conditions.
  std::string headerDate, headerTime;
  bool writeHeader = false;
  // The gain of the conversion that wrote the sample file (a reader's
  // Rescale, or the system gain of raw samples); 0 when the run has none to
  // change. The detector does not use it: the check after the run starts
  // its suggested Rescale from it.
  double appliedGain = 0;
};

struct DetectionResult {
  bool ok = false;
  std::string message;  // why not, when !ok
  std::uint64_t samples = 0;
  std::size_t lines = 0;
  bool prePassApplied = false;
};

// The 536-byte pre-pass: a file without a valid trailer whose bytes 55..59 sum
// to 536 holds a 269-byte header and blocks of 15 head bytes and 4000 sample
// bytes; it is rewritten (whole or not at all) as the bare samples divided by 16.
// Returns true when it rewrote the file.
bool RunDetectorPrePass(const std::filesystem::path& ecgFile, std::string& error);

// Reads the sample file, writes the RR file (whole or not at all). Only real
// samples are examined: the trailer words never, the tail after the last full
// block always. `progress` is called after every block of 2048 samples.
DetectionResult Data2RR(const std::filesystem::path& ecgFile, const std::filesystem::path& rrFile,
                        const DetectionOptions& options, const DetectionProgressFn& progress = {});

}  // namespace prep
