#pragma once
// What the tests of the device importers share: their fixture folder, files
// built from lines, and series compared within the two written decimals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devices/expected.h"

namespace belvaro::testing {

inline const std::filesystem::path kDevices = std::filesystem::path(FIXTURE_DIR) / "devices";

// The lines, each ended by CR LF.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

inline std::string FirstLine(const std::string& text) { return text.substr(0, text.find("\r\n")); }

inline void ExpectSeries(const std::vector<float>& rr, const std::vector<double>& expected,
                         const std::string& name) {
  ASSERT_EQ(rr.size(), expected.size()) << name;
  for (size_t k = 0; k < rr.size(); ++k) ASSERT_NEAR(rr[k], expected[k], 0.006) << name << " " << k;
}

}  // namespace belvaro::testing
