#include "prep/readers/WavFormat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/AtomicFile.h"
#include "prep/handover/HandOverFiles.h"
#include "shared/Numbers.h"

namespace prep {

namespace {

std::uint32_t U32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The preview covers 11 s of resampled samples.
std::int64_t PreviewMeans(const TWavHeader& h) { return 11LL * h.resampledRate; }

}  // namespace

int ReadWavHeader(const fs::path& file, TWavHeader& h) {
  h = {};
  TBlockReader in;
  if (!in.Open(file)) return 1;
  unsigned char b[36];
  if (!in.Read(b, sizeof b) || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    return 1;
  const std::uint32_t f = U32(b + 16);
  if (U16(b + 20) != 1) return 2;
  if (U16(b + 22) != 1) return 3;
  const std::uint32_t fs = U32(b + 24);
  // A rate of 0 is a multiple of 500 too, but gives no samples per block.
  if (fs == 0 || fs % 500 != 0) return 4;
  if (U16(b + 34) != 16) return 5;
  if (f != 16) {
    unsigned char c[2];
    if (!in.Read(c, 2) || !in.Skip(U16(c))) return 6;
  }
  unsigned char d[8];
  if (!in.Read(d, 8) || std::memcmp(d, "data", 4) != 0) return 6;
  h.dataStart = in.Position();
  // The data start is counted in 16-bit samples that must fit in 16 bits.
  if (h.dataStart / 2 > 65535) return 6;
  h.rateHz = static_cast<int>(std::min<std::uint32_t>(fs, 1u << 30));
  h.blockLength = h.rateHz / 500;
  h.resampledRate = h.rateHz / h.blockLength;
  // A data size past the end of the file: the samples present.
  h.declared = U32(d + 4) / 2;
  h.samples = std::min<std::int64_t>(U32(d + 4), in.Size() - h.dataStart) / 2;
  return 0;
}

TWavSearch TWavSearch::FromSettings(int smooth, int w1, int w2, int w3) {
  TWavSearch s;
  if (smooth >= 1) s.smooth = std::min(smooth, 200);
  if (w1 >= 1) s.window1 = w1;
  if (w2 >= 1) s.window2 = w2;
  if (w3 >= 1) s.window3 = w3;
  return s;
}

namespace {

// The block means of k samples from the data start, a piece at a time: a
// piece holds at most 32,768 samples, or one block when a block is longer, so
// the memory taken does not grow with the file. A partial last block, and
// whatever follows a failed read, is dropped.
class TBlockMeans {
 public:
  bool Open(const fs::path& file, const TWavHeader& h, std::int64_t count) {
    if (h.blockLength < 1 || !in_.Open(file) || !in_.Seek(h.dataStart)) return false;
    k_ = h.blockLength;
    // The blocks the file holds now, should it have shrunk since its header
    // was read: a piece is read whole or not at all.
    const std::int64_t held = (in_.Size() - h.dataStart) / 2 / k_;
    total_ = left_ = std::max<std::int64_t>(0, std::min({count, h.samples / k_, held}));
    perPiece_ = std::max(1, 32768 / k_);
    return true;
  }
  // The next means; empty at the end.
  std::span<const std::int16_t> Next() {
    const std::int64_t blocks = std::min<std::int64_t>(left_, perPiece_);
    if (blocks == 0) return {};
    samples_.resize(static_cast<std::size_t>(blocks * k_));
    const std::int64_t from = in_.Position();
    std::int64_t got = blocks;
    if (!in_.Read(samples_.data(), samples_.size() * 2)) {
      got = (in_.Position() - from) / (2LL * k_);
      left_ = 0;
    } else {
      left_ -= blocks;
    }
    means_.resize(static_cast<std::size_t>(got));
    const std::int16_t* x = samples_.data();
    for (std::int16_t& mean : means_) {
      std::int64_t sum = 0;
      for (const std::int16_t* end = x + k_; x != end; ++x) sum += *x;
      mean = static_cast<std::int16_t>(Round(static_cast<double>(sum) / k_));
    }
    return means_;
  }
  // Blocks still to read against all blocks, for the progress.
  int Percent() const { return total_ > 0 ? static_cast<int>((total_ - left_) * 100 / total_) : 0; }

 private:
  TBlockReader in_;
  int k_ = 1, perPiece_ = 1;
  std::int64_t total_ = 0, left_ = 0;
  std::vector<std::int16_t> samples_, means_;
};

// The envelope e(m) of a stream of block means x(0), x(1), …: once x(m + S)
// is pushed, Push gives e(m), from e(S) on. It keeps the last 2S + 2 values
// at most (a ring of a power of two), whatever the length of the stream.
class TEnvelopeStream {
 public:
  explicit TEnvelopeStream(int smooth) : S_(smooth) {
    if (S_ < 1) return;
    std::size_t size = 1;
    while (size < 2 * static_cast<std::size_t>(S_) + 2) size *= 2;
    ring_.resize(size);
    mask_ = static_cast<std::int64_t>(size) - 1;
  }
  // True with e(m) in `e` when the push completes one.
  bool Push(std::int16_t x, std::int16_t& e) {
    if (ring_.empty()) return false;
    const std::int64_t n = pushed_++;
    ring_[static_cast<std::size_t>(n & mask_)] = std::abs(int{x});
    auto a = [this](std::int64_t j) {
      return std::int64_t{ring_[static_cast<std::size_t>(j & mask_)]};
    };
    // T(m) = Σ |x(j)| (S − |m − j|), kept with the sums left (m − S + 1 … m)
    // and right (m + 1 … m + S) of m: moving m by one adds right − left.
    if (n < 2LL * S_) return false;
    if (n == 2LL * S_) {
      m_ = S_;
      for (std::int64_t j = m_ - S_; j <= m_ + S_; ++j) t_ += a(j) * (S_ - std::abs(m_ - j));
      for (std::int64_t j = m_ - S_ + 1; j <= m_; ++j) left_ += a(j);
      for (std::int64_t j = m_ + 1; j <= m_ + S_; ++j) right_ += a(j);
    } else {
      t_ += right_ - left_;
      left_ += a(m_ + 1) - a(m_ - S_ + 1);
      right_ += a(n) - a(m_ + 1);
      ++m_;
    }
    const double norm = static_cast<double>(S_) * S_;
    e = static_cast<std::int16_t>(std::min<std::int64_t>(32767, Round(t_ / norm)));
    return true;
  }

 private:
  int S_;
  std::vector<int> ring_;  // |x(j)| at j & mask_
  std::int64_t mask_ = 0;
  std::int64_t pushed_ = 0, m_ = 0, t_ = 0, left_ = 0, right_ = 0;
};

std::string CannotRead(const fs::path& file) {
  return "The file " + file.filename().string() + " cannot be read.";
}

}  // namespace

std::vector<std::int16_t> WavBlockMeans(const fs::path& file, const TWavHeader& h,
                                        std::int64_t count, std::string& error) {
  std::vector<std::int16_t> means;
  TBlockMeans in;
  if (!in.Open(file, h, count)) {
    error = CannotRead(file);
    return means;
  }
  for (auto piece = in.Next(); !piece.empty(); piece = in.Next())
    means.insert(means.end(), piece.begin(), piece.end());
  return means;
}

std::vector<std::int16_t> WavEnvelope(const std::vector<std::int16_t>& x, int S) {
  std::vector<std::int16_t> e;
  TEnvelopeStream stream(S);
  std::int16_t v = 0;
  for (std::int16_t value : x)
    if (stream.Push(value, v)) e.push_back(v);
  return e;
}

namespace {

// The search for the beats after `first`, fed the envelope one position at a
// time in increasing order. Positions before the envelope's first may be left
// out: e is 0 there, and zeros before any peak change nothing.
class TBeatFollower {
 public:
  TBeatFollower(const TWavSearch& s, const TWavBeat& first)
      : window3_(s.window3), next_(first.position + s.window3 + 1), peak_(next_ - 1) {}
  // Takes e(m); true with the beat it completes.
  bool Take(std::int64_t m, int v, TWavBeat& beat) {
    if (m < next_) return false;
    if (v > M_) {
      M_ = v;
      peak_ = m;
    }
    if (v < M_ / 2.0) {
      beat = {peak_, M_};
      next_ = m + window3_ + 1;
      M_ = 0;
      return true;
    }
    next_ = m + 1;
    return false;
  }

 private:
  int window3_;
  std::int64_t next_;  // the next position the search looks at
  std::int64_t peak_;
  int M_ = 0;
};

// e(m) of an envelope whose element i is e(S + i); 0 outside it.
struct TEnvelopeAt {
  const std::vector<std::int16_t>& e;
  int S;
  std::int64_t End() const { return S + static_cast<std::int64_t>(e.size()); }
  int operator()(std::int64_t m) const { return m >= S && m < End() ? e[m - S] : 0; }
};

}  // namespace

bool WavFirstBeat(const std::vector<std::int16_t>& envelope, const TWavSearch& s, TWavBeat& first) {
  const TEnvelopeAt e{envelope, s.smooth};
  std::int64_t p = 0;
  // The search stays within the envelope: silence ends it without a beat.
  while (p + 1 < e.End()) {
    std::int64_t P = p + 1;
    int M = e(P);
    for (std::int64_t m = p + 2; m <= p + s.window1 && m < e.End(); ++m)
      if (e(m) > M) {
        M = e(m);
        P = m;
      }
    int previous = M;
    for (std::int64_t m = P + 1; m <= P + s.window2; ++m) {
      const int v = e(m);
      if (v > previous && v > M / 3.0) {
        first = {P, M};
        return true;
      }
      previous = v;
    }
    p = P + s.window2;
  }
  return false;
}

std::vector<TWavBeat> WavFurtherBeats(const std::vector<std::int16_t>& envelope,
                                      const TWavSearch& s, const TWavBeat& first,
                                      std::int64_t endPosition) {
  const TEnvelopeAt e{envelope, s.smooth};
  endPosition = std::min(endPosition, e.End());
  std::vector<TWavBeat> beats;
  TBeatFollower follower(s, first);
  TWavBeat beat;
  for (std::int64_t m = s.smooth; m < endPosition; ++m)
    if (follower.Take(m, e(m), beat)) beats.push_back(beat);
  return beats;
}

bool ReadWavPreview(const fs::path& file, const TWavHeader& h, const TWavSearch& s,
                    TWavPreview& preview, std::string& error) {
  preview = {};
  const std::int64_t shown = PreviewMeans(h);
  // The envelope at the end of the 11 s needs S samples beyond them.
  std::vector<std::int16_t> means = WavBlockMeans(file, h, shown + 2 * s.smooth, error);
  if (!error.empty()) return false;
  preview.envelope = WavEnvelope(means, s.smooth);
  if (static_cast<std::int64_t>(preview.envelope.size()) > shown) preview.envelope.resize(shown);
  if (static_cast<std::int64_t>(means.size()) > shown) means.resize(shown);
  for (std::int16_t v : means) {
    preview.largestPositive = std::max(preview.largestPositive, int{v});
    preview.largestNegative = std::max(preview.largestNegative, -int{v});
  }
  preview.means = std::move(means);
  preview.beatFound = WavFirstBeat(preview.envelope, s, preview.first);
  if (preview.beatFound)
    preview.beats = WavFurtherBeats(preview.envelope, s, preview.first,
                                    s.smooth + static_cast<std::int64_t>(preview.envelope.size()));
  return true;
}

TWavConversion ConvertWav(const fs::path& file, const TWavHeader& h, const TWavSearch& s,
                          const fs::path& sampleFile, const fs::path& beatFile,
                          const ProgressFn& progress) {
  TWavConversion r;
  // The first beat is the one the preview shows: searched within its 11 s.
  TWavPreview preview;
  if (!ReadWavPreview(file, h, s, preview, r.message)) return r;
  if (!preview.beatFound) {
    r.message = "No heartbeat was found in the first 11 seconds of the recording.";
    return r;
  }
  // One pass: each piece of block means goes through the envelope into the
  // sample file and through the beat search into the beat list, so the memory
  // taken does not grow with the recording.
  TBlockMeans in;
  if (!in.Open(file, h, h.samples)) {
    r.message = CannotRead(file);
    return r;
  }
  for (const fs::path& target : {sampleFile, beatFile})
    if (auto e = DeleteHandOverFile(target); !e.empty()) {
      r.message = e;
      return r;
    }
  SampleFileWriter out;
  if (!out.Open(sampleFile, r.message)) return r;
  platform::AtomicFileWriter beatOut;
  if (!beatOut.Open(beatFile, &r.message)) return r;

  // Two milliseconds per envelope sample from its first sample; the first
  // beat's interval is 0, as the detector writes it.
  std::string text = std::to_string(2 * (preview.first.position - s.smooth)) + " 0\r\n";
  std::int64_t previous = preview.first.position, beats = 1;
  TBeatFollower follower(s, preview.first);
  TWavBeat beat;
  TEnvelopeStream envelope(s.smooth);
  std::vector<std::int16_t> values;
  std::int64_t m = s.smooth;
  std::int16_t largest = 0;
  for (;;) {
    if (progress) progress(in.Percent());
    const auto piece = in.Next();
    if (piece.empty()) break;
    values.clear();
    std::int16_t e = 0;
    for (std::int16_t x : piece) {
      if (!envelope.Push(x, e)) continue;
      values.push_back(e);
      largest = std::max(largest, e);
      if (follower.Take(m, e, beat)) {
        text += std::to_string(2 * (beat.position - s.smooth)) + " " +
                std::to_string(2 * (beat.position - previous)) + "\r\n";
        previous = beat.position;
        ++beats;
      }
      ++m;
    }
    out.Write(values);
    if (text.size() >= 65536) {
      beatOut.Write(text);
      text.clear();
    }
  }
  beatOut.Write(text);
  if (!beatOut.Commit(&r.message)) return r;
  if (!out.Commit(r.message)) {
    DeleteHandOverFile(beatFile);
    return r;
  }
  r.envelopeSamples = m - s.smooth;
  r.beats = beats;
  r.displayDivisor = static_cast<double>(Round(largest / 2048.0) + 1);
  if (h.declared > h.samples) r.warning = CutDataWarning(file, h.samples, h.declared);
  if (progress) progress(100);
  r.ok = true;
  return r;
}

std::string WavDurationText(std::int64_t seconds) {
  return std::to_string(seconds / 3600) + ":" + std::to_string(seconds / 60 % 60) + ":" +
         std::to_string(seconds % 60);
}

}  // namespace prep
