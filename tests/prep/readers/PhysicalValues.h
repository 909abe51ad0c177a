#pragma once
// Every value of one channel of a reader as the window draws it (raw × scale
// + offset), read through the conversion's stream.
#include <gtest/gtest.h>

#include <vector>

#include "prep/readers/ReaderFrame.h"

namespace prep::test {

inline std::vector<double> PhysicalValues(TRecordingReader& r, int channel) {
  std::vector<double> v;
  std::int64_t total = 0;
  std::string error;
  const auto& c = r.Channel(channel);
  EXPECT_TRUE(r.StreamChannel(
      channel, total, [&](double raw) { v.push_back(raw * c.scale + c.offset); }, error))
      << error;
  EXPECT_EQ(total, static_cast<std::int64_t>(v.size()));
  return v;
}

}  // namespace prep::test
