#pragma once
// Digital Butterworth filters of four cascaded sections, designed by the
// bilinear transform with prewarping. The ECG is filtered once, forward, from
// a zero state; outputs are 16-bit.
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace prep {

enum class FilterType : int { LowPass = 0, BandPass = 1, HighPass = 2, BandStop = 3 };

inline constexpr int FilterSectionCount = 4;

// A, B, C for the second-order sections (low- and high-pass); A..E for the
// fourth-order sections (band-pass and band-stop).
struct FilterSection {
  double A = 0, B = 0, C = 0, D = 0, E = 0;
};

struct FilterDesign {
  FilterType type = FilterType::BandPass;
  std::array<FilterSection, FilterSectionCount> sections{};
  double Z = 0;  // band-stop only, common to all sections
};

// n sections (always 4 here); fc, f1 < f2 in Hz; T the sampling interval in s.
FilterDesign DesignLowPass(int n, double fc, double T);
FilterDesign DesignHighPass(int n, double fc, double T);
FilterDesign DesignBandPass(int n, double f1, double f2, double T);
FilterDesign DesignBandStop(int n, double f1, double f2, double T);

// Runs a design over the signal; five delay lines (the input and the output
// of each section, four past values each), cleared at construction.
class ButterworthFilter {
 public:
  explicit ButterworthFilter(const FilterDesign& design);
  double Step(double x);
  // Filters a block in place, continuing from the state of the last call.
  // T is double, or std::int16_t with each output rounded by
  // FilterOutputSample.
  template <typename T>
  void Run(std::span<T> x);

 private:
  template <FilterType type, typename T>
  void RunTyped(std::span<T> x);

  FilterDesign design_;
  // past_[j][i]: line j, i + 1 steps back.
  double past_[FilterSectionCount + 1][4] = {};
};

// The filter runs in 256-bit vectors where the processor has them, otherwise
// in portable code with the same results to the last bit; false forces the
// portable code (tests compare the two), true goes back to the processor's.
void UseWideFilterLanes(bool on);

// Clamps as the filter always has (beyond +-32768 to +-32767), rounds halves
// to even, and saturates at the 16-bit limits so nothing wraps.
std::int16_t FilterOutputSample(double y);

struct FilterStatus {
  int Error = 0;         // 0, or 1 when a cut-off is at or above half the sampling rate
  bool Filtered = true;  // false: the data were passed through unfiltered
  std::string Message;   // why, for the caller to show; empty when all went well
};

// Checks the cut-offs the type uses against half the sampling rate 1/(2T).
FilterStatus CheckFilterParameters(FilterType type, double cutoff, double lowCutoff,
                                   double highCutoff, double sampleTime);

FilterDesign DesignFilter(FilterType type, double cutoff, double lowCutoff, double highCutoff,
                          double sampleTime);

// Filters `input` into `output` (same length). When the parameters are refused
// the output is the input, rounded and saturated, and the status says why.
FilterStatus FilterBuffer(FilterType type, std::span<const double> input, std::span<double> output,
                          double cutoff, double lowCutoff, double highCutoff, double sampleTime);

// Filters the work copy of the sample file into `output`. The sampling interval
// is 1 / the trailer's rate, or 1 / samplingRateSetting without a trailer.
// Only real samples are filtered; a trailer is copied unchanged. When the
// parameters are refused the output is an unchanged copy of the work copy.
// The output is written whole or not at all; an I/O failure leaves it untouched
// and returns Filtered false with the message.
FilterStatus FilterTempFile(FilterType type, double cutoff, double lowCutoff, double highCutoff,
                            const std::filesystem::path& workCopy,
                            const std::filesystem::path& output, int samplingRateSetting);

}  // namespace prep
