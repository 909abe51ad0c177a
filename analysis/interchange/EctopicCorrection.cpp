#include "analysis/interchange/EctopicCorrection.h"

#include <cstdint>

#include "shared/Numbers.h"

namespace belvaro {

TDeviationBand DeviationBand(double reference, int maxPercent) {
  return {reference * (100 - maxPercent) / 100, reference * (100 + maxPercent) / 100};
}

namespace {
// Round for a mean of intervals, without a call per interval: below 2^52 a
// positive x is rounded to a whole number by adding and taking away 2^52,
// which rounds as the current rounding mode does, as nearbyint does.
int64_t RoundMean(double x) {
  if (x >= 0 && x < 0x1p52) return static_cast<int64_t>((x + 0x1p52) - 0x1p52);
  return Round(x);
}
}  // namespace

TRunningMeanCorrection::TRunningMeanCorrection(bool enabled, int maxPercent, double firstReference)
    : enabled_(enabled), maxPercent_(maxPercent), firstReference_(Round(firstReference)) {}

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
    // A sum within 64 bits converts to the same double by the short way.
    const double sum = sum_ >= INT64_MIN && sum_ <= INT64_MAX
                           ? static_cast<double>(static_cast<int64_t>(sum_))
                           : static_cast<double>(sum_);
    reference_ = RoundMean(sum / Window);
  }
  if (!enabled_ || reference_ <= 0) return rr;
  // Neighbouring intervals mostly share their reference: its band is made
  // once for them.
  if (reference_ != bandReference_) {
    // A whole reference makes whole products; the division is exact.
    band_ = DeviationBand(static_cast<double>(reference_), maxPercent_);
    bandReference_ = reference_;
  }
  return band_.Holds(static_cast<double>(rr)) ? rr : reference_;
}

}  // namespace belvaro
