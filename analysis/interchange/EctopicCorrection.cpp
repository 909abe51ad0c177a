#include "analysis/interchange/EctopicCorrection.h"

#include <cstdint>

#include "shared/Numbers.h"

namespace belvaro {

TDeviationBand DeviationBand(double reference, int maxPercent) {
  return {reference * (100 - maxPercent) / 100, reference * (100 + maxPercent) / 100};
}

namespace {
// Up to here the sum of the window, the reference and 100 times an interval
// are small enough for whole-number arithmetic to give what the rule's
// doubles give: the tenth of a sum below 2^50 and a band bound below 2^41 are
// never closer to a half or a whole number than the doubles' spacing, so
// rounding the exact quotient is rounding the double quotient, and comparing
// 100 rr with 100 bound is comparing rr with the bound.
constexpr int64_t kExactSum = int64_t{1} << 50;
constexpr int64_t kExactInterval = int64_t{1} << 40;
}  // namespace

TRunningMeanCorrection::TRunningMeanCorrection(bool enabled, int maxPercent, double firstReference)
    : enabled_(enabled),
      maxPercent_(maxPercent),
      exactPercent_(maxPercent >= 0 && maxPercent <= 100),
      firstReference_(Round(firstReference)) {}

int64_t TRunningMeanCorrection::Correct(int64_t rr) {
  if (count_ < Window) {
    window_[static_cast<size_t>(count_++)] = rr;
    sum_ += rr;
    reference_ = firstReference_ > 0 ? firstReference_ : 0;
  } else {
    // The oldest interval leaves, this one enters: a ring over the window.
    const size_t slot = static_cast<size_t>(count_++ % Window);
    sum_ += rr;
    sum_ -= window_[slot];
    window_[slot] = rr;
    if (sum_ >= 0 && sum_ < kExactSum) {
      // The tenth rounded, halves to the even neighbour, without a division.
      const auto sum = static_cast<int64_t>(sum_);
      const int64_t tenth = sum / Window, rest = sum % Window;
      reference_ = tenth + (rest + (tenth & 1) > Window / 2 ? 1 : 0);
    } else {
      reference_ = Round(static_cast<double>(sum_) / Window);
    }
  }
  if (!enabled_ || reference_ <= 0) return rr;
  if (exactPercent_ && reference_ < kExactInterval && rr > 0 && rr < kExactInterval) {
    const int64_t rr100 = rr * 100;
    return rr100 >= reference_ * (100 - maxPercent_) && rr100 <= reference_ * (100 + maxPercent_)
               ? rr
               : reference_;
  }
  // Beyond the whole numbers' range (a damaged beat time) the band the rule's way.
  return DeviationBand(static_cast<double>(reference_), maxPercent_).Holds(static_cast<double>(rr))
             ? rr
             : reference_;
}

}  // namespace belvaro
