#pragma once
// Small helpers for the reader tests: writing a text or binary file and
// reading back a converted sample file with its trailer.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "prep/readers/ReaderFrame.h"

namespace prep::test {

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

inline void WriteWords(const std::filesystem::path& p, const std::vector<std::int16_t>& words) {
  std::string bytes;
  for (std::int16_t w : words) {
    const auto u = static_cast<std::uint16_t>(w);
    bytes += static_cast<char>(u & 0xff);
    bytes += static_cast<char>(u >> 8);
  }
  WriteFile(p, bytes);
}

inline std::vector<std::int16_t> ReadWords(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string s((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::int16_t> w(s.size() / 2);
  for (std::size_t i = 0; i < w.size(); ++i)
    w[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(
        static_cast<unsigned char>(s[2 * i]) | (static_cast<unsigned char>(s[2 * i + 1]) << 8)));
  return w;
}

// Converts a channel of an opened reader; the samples without the trailer,
// whose four words are checked against the rate.
inline std::vector<std::int16_t> Converted(TRecordingReader& r, int channel,
                                           const TViewSettings& view,
                                           const std::filesystem::path& target, int rateHz) {
  const TConversionResult res = ConvertChannel(r, channel, view, target, {});
  EXPECT_TRUE(res.ok) << res.message;
  std::vector<std::int16_t> w = ReadWords(target);
  if (w.size() < 4) {
    ADD_FAILURE() << "no trailer";
    return {};
  }
  const std::vector<std::int16_t> trailer(w.end() - 4, w.end());
  EXPECT_EQ(trailer, (std::vector<std::int16_t>{static_cast<std::int16_t>(rateHz),
                                                static_cast<std::int16_t>(rateHz), 11, 111}));
  w.resize(w.size() - 4);
  return w;
}

}  // namespace prep::test
