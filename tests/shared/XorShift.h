#pragma once
// A small generator for tables of test values: the same numbers on every run
// and every machine, unlike the standard distributions.
#include <cstdint>

namespace belvaro::testing {

class XorShift64 {
 public:
  explicit XorShift64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // Uniform in [0, 1), 53 bits.
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

 private:
  std::uint64_t state_;
};

}  // namespace belvaro::testing
