#include "prep/readers/WavFormat.h"

#include <algorithm>
#include <cstring>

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

std::vector<std::int16_t> WavBlockMeans(const fs::path& file, const TWavHeader& h,
                                        std::int64_t count, std::string& error,
                                        const ProgressFn& progress) {
  std::vector<std::int16_t> means;
  TBlockReader in;
  if (!in.Open(file) || !in.Seek(h.dataStart)) {
    error = "The file " + file.filename().string() + " cannot be read.";
    return means;
  }
  const int k = h.blockLength;
  const std::int64_t blocks = std::min(count, h.samples / k);
  means.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, blocks)));
  std::vector<std::int16_t> block(static_cast<std::size_t>(k));
  int shown = -1;
  for (std::int64_t i = 0; i < blocks; ++i) {
    if (!in.Read(block.data(), block.size() * 2)) break;
    std::int64_t sum = 0;
    for (std::int16_t v : block) sum += v;
    means.push_back(static_cast<std::int16_t>(Round(static_cast<double>(sum) / k)));
    if (progress && blocks > 0) {
      const int p = static_cast<int>(i * 100 / blocks);
      if (p > shown) progress(shown = p);
    }
  }
  return means;
}

std::vector<std::int16_t> WavEnvelope(const std::vector<std::int16_t>& x, int S) {
  std::vector<std::int16_t> e;
  const std::int64_t n = static_cast<std::int64_t>(x.size());
  if (S < 1 || n < 2LL * S + 1) return e;
  e.reserve(static_cast<std::size_t>(n - 2 * S));
  auto a = [&](std::int64_t j) { return static_cast<std::int64_t>(std::abs(int{x[j]})); };
  // T(m) = Σ |x(j)| (S − |m − j|), kept with the sums left (m − S + 1 … m)
  // and right (m + 1 … m + S) of m: moving m by one adds right − left.
  std::int64_t m = S, t = 0, left = 0, right = 0;
  for (std::int64_t j = m - S; j <= m + S; ++j) t += a(j) * (S - std::abs(m - j));
  for (std::int64_t j = m - S + 1; j <= m; ++j) left += a(j);
  for (std::int64_t j = m + 1; j <= m + S; ++j) right += a(j);
  const double norm = static_cast<double>(S) * S;
  for (;;) {
    e.push_back(static_cast<std::int16_t>(std::min<std::int64_t>(32767, Round(t / norm))));
    if (m + S + 1 >= n) break;
    t += right - left;
    left += a(m + 1) - a(m - S + 1);
    right += a(m + S + 1) - a(m + 1);
    ++m;
  }
  return e;
}

namespace {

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
  std::int64_t p = first.position + s.window3, P = p;
  int M = 0;
  while (++p < endPosition) {
    const int v = e(p);
    if (v > M) {
      M = v;
      P = p;
    }
    if (v < M / 2.0) {
      beats.push_back({P, M});
      p += s.window3;
      M = 0;
    }
  }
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
  // The block means stay in memory (two bytes per 2 ms) instead of a scratch file.
  auto stage = [&](int from) {
    return [&progress, from](int p) {
      if (progress) progress(from + p / 2);
    };
  };
  std::vector<std::int16_t> means = WavBlockMeans(file, h, h.samples, r.message, stage(0));
  if (!r.message.empty()) return r;
  const std::vector<std::int16_t> envelope = WavEnvelope(means, s.smooth);
  means = {};
  // The first beat is the one the preview shows: searched within its 11 s.
  const std::int64_t previewLength = std::min<std::int64_t>(envelope.size(), PreviewMeans(h));
  TWavBeat first;
  if (!WavFirstBeat({envelope.begin(), envelope.begin() + previewLength}, s, first)) {
    r.message = "No heartbeat was found in the first 11 seconds of the recording.";
    return r;
  }
  const std::vector<TWavBeat> beats =
      WavFurtherBeats(envelope, s, first, s.smooth + static_cast<std::int64_t>(envelope.size()));
  if (progress) progress(50);

  for (const fs::path& target : {sampleFile, beatFile})
    if (auto e = DeleteHandOverFile(target); !e.empty()) {
      r.message = e;
      return r;
    }
  SampleFileWriter out;
  if (!out.Open(sampleFile, r.message)) return r;
  out.Write(envelope);
  std::int16_t largest = 0;
  for (std::int16_t v : envelope) largest = std::max(largest, v);

  // Two milliseconds per envelope sample from its first sample; the first
  // beat's interval is 0, as the detector writes it.
  std::string text = std::to_string(2 * (first.position - s.smooth)) + " 0\r\n";
  std::int64_t previous = first.position;
  for (const TWavBeat& b : beats) {
    text += std::to_string(2 * (b.position - s.smooth)) + " " +
            std::to_string(2 * (b.position - previous)) + "\r\n";
    previous = b.position;
  }
  std::string error;
  if (!platform::WriteFileAtomically(beatFile, text, &error)) {
    r.message = error;
    return r;
  }
  if (!out.Commit(r.message)) {
    DeleteHandOverFile(beatFile);
    return r;
  }
  r.envelopeSamples = static_cast<std::int64_t>(envelope.size());
  r.beats = 1 + static_cast<std::int64_t>(beats.size());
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
