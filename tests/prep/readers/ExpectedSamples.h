#pragma once
// The expected-values files of the reader fixtures: lines of a file name,
// the count of converted samples, their sum and every 64th of them, written
// by the fixtures' generator; '#' starts a comment line.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace prep::test {

struct ExpectedSamples {
  std::int64_t count = 0, sum = 0;
  std::vector<std::int64_t> every64;
};

// By file name; a line of a name and one number gives only `count`.
inline std::map<std::string, ExpectedSamples> ReadExpectedSamples(
    const std::filesystem::path& file) {
  std::map<std::string, ExpectedSamples> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string name;
    ExpectedSamples e;
    s >> name >> e.count >> e.sum;
    for (std::int64_t v; s >> v;) e.every64.push_back(v);
    out[name] = e;
  }
  return out;
}

// The converted samples against their expected count, sum and picks.
inline void ExpectSamples(const std::vector<std::int16_t>& w, const ExpectedSamples& e) {
  ASSERT_EQ(static_cast<std::int64_t>(w.size()), e.count);
  std::int64_t sum = 0;
  for (auto v : w) sum += v;
  EXPECT_EQ(sum, e.sum);
  for (std::size_t i = 0; i < e.every64.size(); ++i)
    ASSERT_EQ(w[i * 64], e.every64[i]) << "sample " << i * 64;
}

}  // namespace prep::test
