#pragma once
// Lomb periodogram of an RR series: the computation behind the outside program
// `add1` that the Lomb window starts. GUI-free, so the program's main and the
// tests share it.
#include <cstddef>
#include <functional>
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
// The analysis program never writes more beats than this.
inline constexpr std::size_t kMaxBeats = 1000001;
// Times are whole milliseconds of a recording: the first and last beat lie at
// least 1 ms apart, and no time exceeds kMaxTimeMs (about three years).
inline constexpr double kMinSpanMs = 1;
inline constexpr double kMaxTimeMs = 1e11;
// No real beat line comes near this; a longer one is refused unread.
inline constexpr std::size_t kMaxLineBytes = 4096;

// Reads the input file's lines one at a time: one "T R" line per beat (blank
// lines are passed over). Checks T > 0 and increasing, R > 0, at most
// kMaxBeats beats and T and R up to kMaxTimeMs; Finish checks at least kMinBeats
// beats spanning at least kMinSpanMs. A failure gives false with a message
// naming the line.
class LombInputParser {
 public:
  explicit LombInputParser(LombSeries* series);
  // One line without its LF (a CR before it is allowed).
  bool AddLine(std::string_view line, std::string* error);
  bool Finish(std::string* error) const;
  std::size_t LineNumber() const { return line_; }

 private:
  LombSeries* series_;
  std::size_t line_ = 0;
};

// Parses the whole text of an input file (CR LF or LF) with LombInputParser.
bool ParseLombInput(std::string_view text, LombSeries* series, std::string* error);
// Reads and parses the input file (a regular file of up to 64 MB whole,
// anything else block by block), in memory bounded by the beats it holds.
// False with a message ("cannot read ..." or the parser's).
bool ReadLombInputFile(const std::string& path, LombSeries* series, std::string* error);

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
// ownProcess: the run of the program itself, which then ends: the memory of
// the transforms goes back while the output is being finished.
inline constexpr const char* kOutputName = "templ.tmp";
int RunAdd1(const std::vector<std::string>& args, std::string* out, std::string* err,
            bool ownProcess = false);

// Runs body and returns its exit code; an exception it throws (out of memory,
// a length error) ends like any failure: kExitFailed, a message in err and no
// output file.
int RunGuarded(const std::function<int()>& body, std::string* err);

// Exit codes of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadInput = 1;  // input missing, unreadable or invalid
inline constexpr int kExitUsage = 2;     // wrong arguments
inline constexpr int kExitFailed = 3;    // computation or output file failed

}  // namespace lomb
