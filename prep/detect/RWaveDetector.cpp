#include "prep/detect/RWaveDetector.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/AtomicFile.h"

namespace prep {

DetectorSettings DefaultStandardDetector(bool smallAnimalEdition) {
  DetectorSettings s;
  s.constevnn = 9;
  s.convalr = -1800;
  s.zak = smallAnimalEdition ? 100 : 500;
  s.contime = smallAnimalEdition ? 100 : 200;
  s.constev = 64;
  s.scale = 1;
  return s;
}

DetectorSettings DefaultMedNaticDetector() {
  DetectorSettings s;
  s.constevnn = 4;
  s.convalr = -800;
  s.zak = 50;
  s.contime = 50;
  s.constev = 32;
  s.scale = 3;
  return s;
}

namespace {

int ConditionInteger(std::int16_t s, int scale) { return std::clamp(s * scale, -2047, 2047) - 2048; }

}  // namespace

RWaveDetector::RWaveDetector(const DetectorSettings& settings,
                             const DetectorConditioning& conditioning)
    : set_(settings), cond_(conditioning) {
  // Without the system gain and with a whole-number scale, every 16-bit
  // sample times the scale is exact in integers: no rounding, no NaN.
  if (!cond_.applySystemGain && std::trunc(set_.scale) == set_.scale &&
      std::fabs(set_.scale) <= 65535)
    integerScale_ = static_cast<int>(set_.scale);
}

int RWaveDetector::Condition(std::int16_t s) const {
  if (integerScale_) return ConditionInteger(s, *integerScale_);
  double value = s;
  if (cond_.applySystemGain) value = std::nearbyint(value * cond_.systemECGGain);
  double v = value * set_.scale;
  if (v > 2047) v = 2047;
  if (v < -2047) v = -2047;
  if (std::isnan(v)) v = 0;
  return static_cast<int>(v) - 2048;  // the conversion truncates toward zero
}

void RWaveDetector::Feed(std::span<const std::int16_t> samples, std::vector<double>& peaks) {
  if (integerScale_) {
    const int k = *integerScale_;
    for (std::int16_t s : samples) StepConditioned(ConditionInteger(s, k), peaks);
    return;
  }
  for (std::int16_t s : samples) StepConditioned(Condition(s), peaks);
}

void RWaveDetector::StepConditioned(int u, std::vector<double>& peaks) {
  position_ += 2;
  sinceBeat_ += 2;
  sampleRing_[ringWrite_] = u;
  if (++ringWrite_ == 20) ringWrite_ = 0;
  if (!learned_) {
    Learn(u);
    return;
  }
  if (refractory_ > 0) --refractory_;
  if (confirming_)
    Confirm();
  else
    Search(u, peaks);
  prevSample_ = u;
  if (++ringRead_ == 20) ringRead_ = 0;
}

void RWaveDetector::Learn(int u) {
  --learnCountdown_;
  // The read index stays put for the first five samples: that sets the lag.
  if (learnCountdown_ >= 995) return;
  const int d = sampleRing_[ringRead_] - u;
  if (d > dropThreshold_) dropThreshold_ = d;
  if (++ringRead_ == 20) ringRead_ = 0;
  if (learnCountdown_ == 0) {
    learned_ = true;
    dropThreshold_ /= 2;
    prevSample_ = u;
    sinceBeat_ = 0;
  }
}

int RWaveDetector::WindowTest(int v, int ref) {
  int t = ref / 4;
  int e = t;
  if (narrowOnce_ != 0) {
    narrowOnce_ = 0;
    e = 0;
    t = t / 2 + t / 4 + t / 16;
  } else if (firstPhase_) {
    e = 0;
  }
  if (v > ref + t + e) return 1;
  if (v < ref - t - e) return -1;
  return 0;
}

void RWaveDetector::ResetReferences() {
  refWidth_ = width_;
  refHeight_ = height_;
  sumWidth_ = sumHeight_ = meanFill_ = 0;
  consistentBeats_ = 0;
}

void RWaveDetector::UpdateReferences() {
  sumWidth_ += width_;
  sumHeight_ += height_;
  ++meanFill_;
  if (meanFill_ == meanSize_) {
    refWidth_ = sumWidth_ / meanSize_;
    refHeight_ = sumHeight_ / meanSize_;
    sumWidth_ = sumHeight_ = meanFill_ = 0;
  }
}

void RWaveDetector::Search(int u, std::vector<double>& peaks) {
  if (u < prevSample_ && fallCount_ <= set_.constevnn) {
    if (fallCount_ == 0) {
      // A new fall replaces the candidate held from an earlier one.
      fallTop_ = prevSample_;
      fallStart_ = sinceBeat_;
      fallWindow_ = set_.constev;
    }
    ++fallCount_;
    if (sampleRing_[ringRead_] - u >= dropThreshold_) dropHit_ = true;
    --fallWindow_;
    return;
  }

  // Evaluate the held candidate; a rejected one stays held for the next step.
  fallCount_ = 0;
  if (fallTop_ < set_.convalr) return;
  if (refractory_ >= fallWindow_) return;
  if (!dropHit_ && (firstPhase_ || sinceBeat_ < set_.zak)) return;
  dropHit_ = false;
  width_ = sinceBeat_ - fallStart_;
  height_ = fallTop_ - prevSample_;
  if (firstPhase_) {
    if (refHeight_ == 0) refHeight_ = height_;
    if (WindowTest(height_, refHeight_) != 0) {
      ResetReferences();
      return;
    }
    if (refWidth_ == 0) refWidth_ = width_;
    if (WindowTest(width_, refWidth_) != 0) {
      ResetReferences();
      return;
    }
    if (fallStart_ < set_.contime + 2) {
      ResetReferences();
      return;
    }
  } else {
    const int r = sinceBeat_ >= set_.contime ? refHeight_ / 2 + refHeight_ / 4 : refHeight_;
    if (WindowTest(height_, r) < 0 || WindowTest(width_, refWidth_) < 0) return;
  }
  // Accept: the beat sits at the first falling sample.
  confirming_ = true;
  sinceBeat_ -= fallStart_;
  peaks.push_back(position_ - sinceBeat_);
  if (!firstPhase_) UpdateReferences();
}

void RWaveDetector::Confirm() {
  --fallWindow_;
  if (fallWindow_ != 0) return;
  const int b = fallStart_;
  if (firstPhase_) {
    if (consistentBeats_ > 1) {
      if (WindowTest(b, firstInterval_) == 0) {
        meanInterval_ = (b + meanInterval_) / 2;
        UpdateReferences();
        ++consistentBeats_;
        refractory_ = 86;
      } else {
        ResetReferences();
      }
    } else {
      if (consistentBeats_ == 1) {
        firstInterval_ = b;
        meanInterval_ = b;
      }
      UpdateReferences();
      ++consistentBeats_;
      refractory_ = 86;
    }
    if (consistentBeats_ == 4) {
      firstPhase_ = false;
      meanSize_ = 16;
    }
  } else {
    narrowOnce_ = 1;
    const int r = WindowTest(b, meanInterval_);
    if (r == 0) {
      intervalAcc_ = intervalAcc_ == 0 ? b : (intervalAcc_ + b) / 2;
      if (++intervalFill_ == 4) {
        meanInterval_ = intervalAcc_;
        intervalAcc_ = intervalFill_ = 0;
      }
      refractory_ = 86;
    } else if (r > 0) {
      refractory_ = 86;
    }
  }
  confirming_ = false;
}

RRLine BeatLineWriter::Next(double position) {
  double d = position - previous_;
  if (first_ || d > 32767 * std::max(1.0, rateFactor_)) d = 0;
  first_ = false;
  previous_ = position;
  const double r = std::nearbyint(d);
  return {position / rateFactor_, r / rateFactor_};
}

std::vector<RRLine> DetectBeats(std::span<const std::int16_t> samples,
                                const DetectorSettings& settings,
                                const DetectorConditioning& conditioning, double rateFactor) {
  RWaveDetector detector(settings, conditioning);
  std::vector<double> peaks;
  detector.Feed(samples, peaks);
  BeatLineWriter writer(rateFactor);
  std::vector<RRLine> lines;
  lines.reserve(peaks.size());
  for (double p : peaks) lines.push_back(writer.Next(p));
  return lines;
}

bool RunDetectorPrePass(const std::filesystem::path& ecgFile, std::string& error) {
  constexpr std::size_t headerBytes = 269, blockBytes = 4015, blockHead = 15;
  SampleFileInfo info;
  if (!InspectSampleFile(ecgFile, info, error)) return false;
  if (info.hasTrailer) return false;
  // The layout test needs five bytes of the header: only a recognised file is
  // read further, block by block.
  std::ifstream in(ecgFile, std::ios::binary);
  unsigned char header[headerBytes];
  if (!in.read(reinterpret_cast<char*>(header), headerBytes)) return false;
  int sum = 0;
  for (int i = 55; i <= 59; ++i) sum += header[i];
  if (sum != 536) return false;

  // A rewrite of the work-folder sample file that the detection reads at once:
  // whole, but not forced to the disk (see FilterTempFile).
  platform::AtomicFileWriter writer;
  if (!writer.Open(ecgFile, &error, false)) return false;
  std::vector<unsigned char> block(blockBytes);
  std::string out;
  for (;;) {
    in.read(reinterpret_cast<char*>(block.data()), blockBytes);
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got <= blockHead) break;
    out.clear();
    for (std::size_t i = blockHead; i + 1 < got; i += 2) {
      const std::int16_t s = WordFromBytes(&block[i]);
      unsigned char w[2];
      WordToBytes(static_cast<std::int16_t>(s / 16), w);
      out.push_back(static_cast<char>(w[0]));
      out.push_back(static_cast<char>(w[1]));
    }
    writer.Write(out);
    if (got < blockBytes) break;
  }
  if (in.bad()) {
    writer.Discard();
    error = "Cannot read the ECG sample file " + ecgFile.string() + ".";
    return false;
  }
  return writer.Commit(&error);
}

DetectionResult Data2RR(const std::filesystem::path& ecgFile, const std::filesystem::path& rrFile,
                        const DetectionOptions& options, const DetectionProgressFn& progress) {
  DetectionResult result;
  std::string error;
  // The pre-pass rewrites the file only when it recognises the layout; an
  // error while rewriting ends the run.
  const bool rewrote = RunDetectorPrePass(ecgFile, error);
  if (!error.empty()) {
    result.message = error;
    return result;
  }
  result.prePassApplied = rewrote;

  SampleFileInfo info;
  if (!InspectSampleFile(ecgFile, info, error)) {
    result.message = error;
    return result;
  }
  const double rateFactor = options.rateFactor > 0 ? options.rateFactor : 1.0;
  SampleFileReader reader;
  platform::AtomicFileWriter out;
  if (!reader.Open(ecgFile, error) || !out.Open(rrFile, &error)) {
    result.message = error;
    return result;
  }
  if (options.writeHeader) {
    const std::string header = FormatRRHeader(options.headerDate, options.headerTime);
    out.Write(header);
  }

  RWaveDetector detector(options.settings, options.conditioning);
  BeatLineWriter lineWriter(rateFactor);
  // Read in large pieces; detect and report in blocks of 2048 samples.
  constexpr std::size_t blockSize = 2048, readSize = 32 * blockSize;
  std::vector<std::int16_t> block(readSize);
  std::vector<double> peaks;
  std::vector<RRLine> lines;
  std::string text;
  const std::uint64_t total = info.SampleCount();
  std::uint64_t done = 0;
  while (done < total) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(readSize, total - done));
    const std::size_t got = reader.Read(std::span(block.data(), want));
    if (got == 0) break;
    for (std::size_t at = 0; at < got; at += blockSize) {
      const std::size_t n = std::min(blockSize, got - at);
      peaks.clear();
      detector.Feed(std::span<const std::int16_t>(block.data() + at, n), peaks);
      lines.clear();
      text.clear();
      for (double p : peaks) {
        lines.push_back(lineWriter.Next(p));
        text += FormatRRLine(lines.back());
      }
      out.Write(text);
      done += n;
      result.lines += lines.size();
      if (progress) progress({done, total, lines});
    }
  }
  if (reader.Failed() || done < total) {
    result.message = "Cannot read the ECG sample file " + ecgFile.string() + ".";
    return result;
  }
  if (!out.Commit(&error)) {
    result.message = error;
    return result;
  }
  result.samples = done;
  result.ok = true;
  return result;
}

}  // namespace prep
