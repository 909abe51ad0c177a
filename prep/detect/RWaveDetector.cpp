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

int ConditionInteger(std::int16_t s, int scale) {
  return std::clamp(s * scale, -2047, 2047) - 2048;
}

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
  if (integerScale_ == 1) {
    // The usual scale: clipped in 16 bits, which the vector units do directly.
    FeedWith(
        samples,
        [](std::int16_t s) {
          return std::min<std::int16_t>(std::max<std::int16_t>(s, -2047), 2047) - 2048;
        },
        peaks);
    return;
  }
  if (integerScale_) {
    const int k = *integerScale_;
    FeedWith(
        samples, [k](std::int16_t s) { return ConditionInteger(s, k); }, peaks);
    return;
  }
  FeedWith(
      samples, [this](std::int16_t s) { return Condition(s); }, peaks);
}

void RWaveDetector::StepConditioned(int u, std::vector<double>& peaks) {
  FeedWith(
      std::span<const int>(&u, 1), [](int v) { return v; }, peaks);
}

template <typename Sample, typename Conditioner>
void RWaveDetector::FeedWith(std::span<const Sample> samples, Conditioner condition,
                             std::vector<double>& peaks) {
  std::size_t i = 0;
  for (; i < samples.size() && !learned_; ++i) {
    const int u = condition(samples[i]);
    position_ += 2;
    sinceBeat_ += 2;
    sampleRing_[ringWrite_] = u;
    if (++ringWrite_ == 20) ringWrite_ = 0;
    Learn(u);
  }
  if (i == samples.size()) return;

  // Once learned, the steep-fall test looks back kLag samples and the
  // previous sample is always the one before: the samples are conditioned a
  // block at a time into `c`, behind the last kLag ones, and the ring is
  // brought up to date at the end.
  constexpr int kLag = 5;
  constexpr std::size_t kBlock = 2048;
  int c[kLag + kBlock];
  for (int k = 0; k < kLag; ++k) c[k] = sampleRing_[(ringWrite_ + 20 - kLag + k) % 20];

  // The state that changes with every sample lives in locals, so that it
  // stays in registers; it goes back to the members before the rare steps
  // that run out of line (evaluating a candidate, the end of a confirmation
  // window) and is read again after them.
  const double position0 = position_;
  const std::size_t first = i;
  int sinceBeat, refractory, fallCount, fallTop, fallStart, fallWindow;
  bool dropHit, confirming, firstPhase;
  // Each local with its member, to be copied one way or the other.
  auto pairs = [&](auto copy) {
    copy(sinceBeat, sinceBeat_);
    copy(refractory, refractory_);
    copy(fallCount, fallCount_);
    copy(fallTop, fallTop_);
    copy(fallStart, fallStart_);
    copy(fallWindow, fallWindow_);
    copy(dropHit, dropHit_);
  };
  auto load = [&] {
    pairs([](auto& local, const auto& member) { local = member; });
    confirming = confirming_;
    firstPhase = firstPhase_;
  };
  // `next`: the samples taken so far; `prev`: the last of them.
  auto save = [&](std::size_t next, int prev) {
    pairs([](const auto& local, auto& member) { member = local; });
    position_ = position0 + 2.0 * static_cast<double>(next - first);
    prevSample_ = prev;
  };
  load();
  const int constevnn = set_.constevnn, constev = set_.constev, convalr = set_.convalr,
            zak = set_.zak, dropThreshold = dropThreshold_;
  while (i < samples.size()) {
    const std::size_t m = std::min(kBlock, samples.size() - i);
    for (std::size_t j = 0; j < m; ++j) c[kLag + j] = condition(samples[i + j]);
    for (std::size_t j = 0; j < m; ++j) {
      const int u = c[kLag + j], prev = c[kLag + j - 1];
      sinceBeat += 2;
      if (refractory > 0) --refractory;
      if (confirming) {
        if (--fallWindow == 0) {
          save(i + j + 1, prev);
          EndConfirmation();
          load();
        }
      } else if (u < prev && fallCount <= constevnn) {
        if (fallCount == 0) {
          // A new fall replaces the candidate held from an earlier one.
          fallTop = prev;
          fallStart = sinceBeat;
          fallWindow = constev;
        }
        ++fallCount;
        if (c[j] - u >= dropThreshold) dropHit = true;
        --fallWindow;
      } else {
        // Evaluate the held candidate; a rejected one stays held for the next
        // step. The quick rejections change nothing.
        fallCount = 0;
        if (fallTop >= convalr && refractory < fallWindow &&
            (dropHit || (!firstPhase && sinceBeat >= zak))) {
          save(i + j + 1, prev);
          Evaluate(peaks);
          load();
        }
      }
    }
    std::copy(c + m, c + m + kLag, c);
    i += m;
  }
  save(i, c[kLag - 1]);
  ringWrite_ = static_cast<int>((ringWrite_ + (i - first)) % 20);
  for (int k = 0; k < kLag; ++k) sampleRing_[(ringWrite_ + 20 - kLag + k) % 20] = c[k];
  ringRead_ = (ringWrite_ + 20 - kLag) % 20;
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

void RWaveDetector::Evaluate(std::vector<double>& peaks) {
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

void RWaveDetector::EndConfirmation() {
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
