#pragma once
// Correction of ectopic and missed beats in holter beat lists: an interval
// that strays from a reference interval by more than a permitted percentage
// is replaced. The importers differ in their reference (the previous
// interval, a running mean, a running reference) and in what replaces the
// interval; the band and the running mean are shared here.
#include <array>
#include <cstdint>

namespace belvaro {

// The intervals accepted around a reference: from reference × (100 − p) / 100
// to reference × (100 + p) / 100.
struct TDeviationBand {
  double Low = 0, High = 0;
  // The bounds belong to the band.
  bool Holds(double rr) const { return rr >= Low && rr <= High; }
  bool HoldsStrictly(double rr) const { return rr > Low && rr < High; }
};
TDeviationBand DeviationBand(double reference, int maxPercent);

// The check against the rounded mean of the last ten intervals. The window
// keeps the raw intervals, never their replacements. Until it is full the
// reference is the first reference given (the mean interval of the file's
// first beats); without one the first intervals go unchecked.
class TRunningMeanCorrection {
 public:
  static constexpr int Window = 10;
  // firstReference <= 0: no first reference.
  TRunningMeanCorrection(bool enabled, int maxPercent, double firstReference);
  // The interval to write for the raw interval `rr` (whole ms).
  int64_t Correct(int64_t rr);
  // The reference the last interval was checked against (0 when unchecked).
  int64_t Reference() const { return reference_; }

 private:
  bool enabled_;
  int maxPercent_;
  bool exactPercent_;  // a percentage whose band whole numbers can check
  int64_t firstReference_;
  std::array<int64_t, Window> window_{};
  int count_ = 0;
  // Ten intervals of up to the largest whole number (a damaged beat time
  // gives one) overflow 64 bits.
  __int128 sum_ = 0;
  int64_t reference_ = 0;
};

}  // namespace belvaro
