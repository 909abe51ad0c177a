#pragma once
// Scoring a beat detector against the reference beat annotations of an MIT
// record: the annotation reader and the matching within a window.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace prep::test {

// Reference beats of an MIT annotation file, as sample numbers.
inline std::vector<std::int64_t> ReadBeatAnnotations(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::int64_t> beats;
  std::int64_t t = 0;
  auto word = [&](std::size_t i) { return static_cast<unsigned>(b[i] | (b[i + 1] << 8)); };
  for (std::size_t i = 0; i + 1 < b.size();) {
    const unsigned w = word(i);
    i += 2;
    const unsigned code = w >> 10, value = w & 0x3FF;
    if (code == 0 && value == 0) break;
    if (code == 59) {  // SKIP: a 32-bit interval follows, high word first
      if (i + 3 >= b.size()) break;
      const std::int32_t skip = static_cast<std::int32_t>((word(i) << 16) | word(i + 2));
      t += skip;
      i += 4;
    } else if (code == 63) {  // AUX: value bytes, padded to an even count
      i += value + (value & 1);
    } else if (code == 60 || code == 61 || code == 62) {
      // NUM, SUB, CHN: no time
    } else {
      t += value;
      static const bool beat[64] = {false, true, true, true,  true, true,  true,  true, true,
                                    true,  true, true, false, true, false, false, true};
      const bool isBeat = (code < 17 && beat[code]) || code == 25 || code == 30 || code == 34 ||
                          code == 35 || code == 38 || code == 41;
      if (isBeat) beats.push_back(t);
    }
  }
  return beats;
}

struct Score {
  int tp = 0, fn = 0, fp = 0;
  double offsetSum = 0;  // detection minus reference, s, over the matches
  double MeanOffsetMs() const { return tp ? 1000 * offsetSum / tp : 0; }
  double Se() const { return 100.0 * tp / std::max(1, tp + fn); }
  double PP() const { return 100.0 * tp / std::max(1, tp + fp); }
};

// Matches each reference beat to the nearest unused detection within the window.
inline Score ScoreBeats(const std::vector<double>& refS, const std::vector<double>& detS,
                        double windowS, double fromS) {
  Score s;
  std::vector<bool> used(detS.size(), false);
  std::size_t j0 = 0;
  for (double r : refS) {
    if (r < fromS) continue;
    while (j0 < detS.size() && detS[j0] < r - windowS) ++j0;
    int best = -1;
    for (std::size_t j = j0; j < detS.size() && detS[j] <= r + windowS; ++j)
      if (!used[j] && (best < 0 || std::abs(detS[j] - r) < std::abs(detS[best] - r)))
        best = static_cast<int>(j);
    if (best >= 0) {
      used[best] = true;
      ++s.tp;
      s.offsetSum += detS[best] - r;
    } else {
      ++s.fn;
    }
  }
  for (std::size_t j = 0; j < detS.size(); ++j)
    if (!used[j] && detS[j] >= fromS) ++s.fp;
  return s;
}

}  // namespace prep::test
