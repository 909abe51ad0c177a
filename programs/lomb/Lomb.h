#pragma once
// Lomb periodogram of an RR series: the computation behind the outside program
// `add1` that the Lomb window starts. GUI-free, so the program's main and the
// tests share it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lomb {

// One beat per entry: running time and interval, both in milliseconds.
struct LombSeries {
  std::vector<double> timeMs;
  std::vector<double> rrMs;
};

struct LombOptions {
  bool power = false;   // "-P": power spectral density; clear = amplitude
  bool smooth = false;  // "-s": smoothed with the kernel of SmoothSpectrum
};

// Frequency grid: f[k] = (k + 1) * stepHz for k = 0 .. count - 1.
struct LombGrid {
  double stepHz = 0;
  std::size_t count = 0;
};

struct LombSpectrum {
  bool valid = false;
  std::string status;  // why not valid
  std::vector<double> frequencyHz;
  std::vector<double> densityMs2;  // one-sided power spectral density, ms^2/Hz
  std::vector<double> value;       // what the output file holds (see OutputValue)
};

inline constexpr int kOversampling = 4;
inline constexpr double kMinTopFrequencyHz = 1.0;
inline constexpr std::size_t kMaxLines = 1000000;
inline constexpr std::size_t kMinBeats = 3;

// Parses the input file's text: one "T R" line per beat (CR LF or LF; blank
// lines are passed over). Checks at least kMinBeats beats, T > 0 and
// increasing, R > 0. On failure returns false with a message naming the line.
bool ParseLombInput(std::string_view text, LombSeries* series, std::string* error);

// Grid for n beats spanning spanS seconds: step 1 / (kOversampling * span),
// up to max(kMinTopFrequencyHz, twice the mean Nyquist frequency n / (2 span));
// a wider step when that would exceed kMaxLines.
LombGrid ChooseLombGrid(std::size_t n, double spanS);

// Classic (unnormalised) Lomb-Scargle periodogram of y at times tS (seconds),
// P(w) = 1/2 [ (sum y cos w(t-tau))^2 / sum cos^2 w(t-tau)
//            + (sum y sin w(t-tau))^2 / sum sin^2 w(t-tau) ],
// at f = (k + 1) * grid.stepHz, computed by extirpolating the samples onto a
// regular grid and summing with FFTs. y is used as given (remove the mean
// first). Returns false with a message when the FFT fails.
bool FastLombScargle(const std::vector<double>& tS, const std::vector<double>& y,
                     const LombGrid& grid, std::vector<double>* periodogram, std::string* error);

// Averages adjacent frequencies with the triangular kernel (4 - |d|) / 16,
// d = -3 .. 3, mirroring the ends (about the half sample) so that the sum of
// the values, and thus the total power, is kept exactly.
std::vector<double> SmoothSpectrum(const std::vector<double>& values);

// Output value of a density S (ms^2/Hz): power: S * 1e-9 (so value * 1000 is
// s^2/Hz); amplitude: sqrt(S * 1e-6) / 10 (so value * 10 is s/sqrt(Hz)).
double OutputValue(double densityMs2, bool power);

// The whole computation: mean removed from R, periodogram at the beat times,
// scaled to a one-sided density whose integral up to the mean Nyquist
// frequency is close to the variance of R, optionally smoothed, then turned
// into output values.
LombSpectrum ComputeLomb(const LombSeries& series, const LombOptions& options);

// Text of the output file: "f value" per line, CR LF.
std::string FormatLombOutput(const LombSpectrum& spectrum);
void AppendLombLines(const LombSpectrum& spectrum, std::size_t from, std::size_t to,
                     std::string* text);

// The output file, written whole or not at all.
bool WriteLombOutput(const std::string& path, const LombSpectrum& spectrum, std::string* error);

// The program: arguments as main receives them without the program name.
// Writes kOutputName in the working directory. Messages go to err, --help to out.
inline constexpr const char* kOutputName = "templ.tmp";
int RunAdd1(const std::vector<std::string>& args, std::string* out, std::string* err);

// Exit codes of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadInput = 1;  // input missing, unreadable or invalid
inline constexpr int kExitUsage = 2;     // wrong arguments
inline constexpr int kExitFailed = 3;    // computation or output file failed

}  // namespace lomb
