#include "programs/lomb/Lomb.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Fft.h"

namespace lomb {
namespace {

// Extirpolation: each sample is spread over this many grid points with
// Lagrange weights, and the grid is this many times finer than the highest
// frequency needs. Together they keep the periodogram within about 2e-8
// (relative) of the direct sums on real RR series.
constexpr int kSpread = 48;
constexpr std::size_t kGridFactor = 2;

std::string LineText(std::size_t line) { return "line " + std::to_string(line) + ": "; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Reads one number at p (after blanks); advances p past it.
bool ReadNumber(const char*& p, const char* end, double* value) {
  while (p < end && IsBlank(*p)) ++p;
  auto [next, ec] = std::from_chars(p, end, *value);
  if (ec != std::errc() || next == p || !std::isfinite(*value)) return false;
  p = next;
  return true;
}

// Smallest 2^a 3^b 5^c not below n: lengths FFTW transforms fast.
std::size_t FastFftLength(std::size_t n) {
  for (std::size_t m = std::max<std::size_t>(n, 2);; ++m) {
    std::size_t r = m;
    for (std::size_t f : {2, 3, 5})
      while (r % f == 0) r /= f;
    if (r == 1 && m % 2 == 0) return m;
  }
}

// Adds value * Lagrange weights of position x (0 <= x < n) to kSpread grid
// points around it, wrapping at n: the grid's DFT then holds value * exp(-2 pi
// i k x / n) for the low k to high accuracy.
void Extirpolate(std::vector<double>& grid, double x, double value) {
  const std::size_t n = grid.size();
  const double base = std::floor(x) - (kSpread / 2 - 1);
  const double u = x - base;  // position inside the stencil, in [kSpread/2 - 1, kSpread/2)
  double prefix[kSpread + 1], suffix[kSpread + 1];
  prefix[0] = 1;
  for (int s = 0; s < kSpread; ++s) prefix[s + 1] = prefix[s] * (u - s);
  suffix[kSpread] = 1;
  for (int s = kSpread - 1; s >= 0; --s) suffix[s] = suffix[s + 1] * (u - s);
  // Denominator of weight r: prod_{s != r} (r - s) = (-1)^(kSpread-1-r) r! (kSpread-1-r)!
  static const auto factorials = [] {
    std::array<double, kSpread> f{};
    f[0] = 1;
    for (int i = 1; i < kSpread; ++i) f[i] = f[i - 1] * i;
    return f;
  }();
  long long start = static_cast<long long>(base) % static_cast<long long>(n);
  if (start < 0) start += static_cast<long long>(n);
  std::size_t j = static_cast<std::size_t>(start);
  for (int r = 0; r < kSpread; ++r) {
    double w = prefix[r] * suffix[r + 1] / (factorials[r] * factorials[kSpread - 1 - r]);
    if ((kSpread - 1 - r) % 2) w = -w;
    grid[j] += value * w;
    if (++j == n) j = 0;
  }
}

}  // namespace

bool ParseLombInput(std::string_view text, LombSeries* series, std::string* error) {
  series->timeMs.clear();
  series->rrMs.clear();
  const char* p = text.data();
  const char* end = p + text.size();
  std::size_t line = 0;
  while (p < end) {
    const char* eol = std::find(p, end, '\n');
    ++line;
    const char* q = p;
    while (q < eol && IsBlank(*q)) ++q;
    if (q == eol) {  // blank line
      p = eol == end ? end : eol + 1;
      continue;
    }
    double t = 0, rr = 0;
    if (!ReadNumber(q, eol, &t) || !ReadNumber(q, eol, &rr)) {
      *error = LineText(line) + "expected a time and an RR interval (two numbers, ms).";
      return false;
    }
    while (q < eol && IsBlank(*q)) ++q;
    if (q != eol) {
      *error = LineText(line) + "unexpected text after the RR interval.";
      return false;
    }
    if (t <= 0) {
      *error = LineText(line) + "the time must be positive.";
      return false;
    }
    if (!series->timeMs.empty() && t <= series->timeMs.back()) {
      *error = LineText(line) + "the time must be later than on the line before.";
      return false;
    }
    if (rr <= 0) {
      *error = LineText(line) + "the RR interval must be positive.";
      return false;
    }
    series->timeMs.push_back(t);
    series->rrMs.push_back(rr);
    p = eol == end ? end : eol + 1;
  }
  if (series->timeMs.size() < kMinBeats) {
    *error = "At least " + std::to_string(kMinBeats) + " beats are needed, the file holds " +
             std::to_string(series->timeMs.size()) + ".";
    return false;
  }
  return true;
}

LombGrid ChooseLombGrid(std::size_t n, double spanS) {
  LombGrid grid;
  const double top = std::max(kMinTopFrequencyHz, static_cast<double>(n) / spanS);
  grid.stepHz = 1.0 / (kOversampling * spanS);
  const double count = std::ceil(top / grid.stepHz * (1 - 1e-12));
  if (count > static_cast<double>(kMaxLines)) {
    grid.count = kMaxLines;
    grid.stepHz = top / static_cast<double>(kMaxLines);
  } else {
    grid.count = std::max<std::size_t>(2, static_cast<std::size_t>(count));
  }
  return grid;
}

bool FastLombScargle(const std::vector<double>& tS, const std::vector<double>& y,
                     const LombGrid& grid, std::vector<double>* periodogram, std::string* error) {
  const std::size_t n = tS.size();
  const std::size_t m = grid.count;
  periodogram->assign(m, 0.0);
  if (n == 0 || m == 0) return true;
  // Bins 1..m carry the sums at w (samples at their positions) and at 2w
  // (samples at twice their positions); the grid must hold m well below its
  // Nyquist bin.
  const std::size_t len = FastFftLength(kGridFactor * 2 * (m + 1));
  const double dlen = static_cast<double>(len);
  const double t0 = tS[0];
  std::vector<double> pos(n);
  for (std::size_t i = 0; i < n; ++i) pos[i] = std::fmod((tS[i] - t0) * grid.stepHz * dlen, dlen);

  std::vector<double> grid1(len, 0.0);
  std::vector<std::complex<double>> spectrum(len / 2 + 1);
  for (std::size_t i = 0; i < n; ++i) Extirpolate(grid1, pos[i], y[i]);
  if (!platform::RealForwardFft(grid1.data(), spectrum.data(), len, error)) return false;
  std::vector<std::complex<double>> sumY(spectrum.begin() + 1, spectrum.begin() + m + 1);

  std::fill(grid1.begin(), grid1.end(), 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    double x2 = 2 * pos[i];
    if (x2 >= dlen) x2 -= dlen;
    Extirpolate(grid1, x2, 1.0);
  }
  if (!platform::RealForwardFft(grid1.data(), spectrum.data(), len, error)) return false;

  const double half = 0.5 * static_cast<double>(n);
  // The sine sum vanishes with its normaliser where all 2wt coincide (mod 2 pi);
  // there that half carries nothing.
  const double tiny = 1e-9 * static_cast<double>(n);
  for (std::size_t k = 0; k < m; ++k) {
    // The DFT's sign convention gives cos sums as real parts and minus the
    // sine sums as imaginary parts.
    const double cy = sumY[k].real(), sy = -sumY[k].imag();
    const std::complex<double> w2 = spectrum[k + 1];
    const double c2 = w2.real(), s2 = -w2.imag();
    const double h = std::hypot(c2, s2);
    const double cos2 = h > 0 ? c2 / h : 1.0;
    const double cwt = std::sqrt(std::max(0.0, 0.5 * (1 + cos2)));
    const double swt = std::copysign(std::sqrt(std::max(0.0, 0.5 * (1 - cos2))), s2);
    const double yc = cwt * cy + swt * sy;
    const double ys = cwt * sy - swt * cy;
    const double dc = half + 0.5 * h, ds = half - 0.5 * h;
    double p = dc > tiny ? yc * yc / dc : 0.0;
    if (ds > tiny) p += ys * ys / ds;
    (*periodogram)[k] = 0.5 * p;
  }
  return true;
}

std::vector<double> SmoothSpectrum(const std::vector<double>& values) {
  static constexpr int kHalf = 3;
  static constexpr double kWeight[kHalf + 1] = {4.0 / 16, 3.0 / 16, 2.0 / 16, 1.0 / 16};
  const long long n = static_cast<long long>(values.size());
  std::vector<double> out(values.size(), 0.0);
  if (n == 0) return out;
  // Half-sample mirror: index -1 reads 0, -2 reads 1, n reads n-1, ...; repeated
  // for very short spectra. Each input then gives away weights summing to 1.
  auto at = [&](long long i) {
    const long long period = 2 * n;
    i %= period;
    if (i < 0) i += period;
    return values[static_cast<std::size_t>(i < n ? i : period - 1 - i)];
  };
  for (long long k = 0; k < n; ++k) {
    double s = kWeight[0] * values[static_cast<std::size_t>(k)];
    for (int d = 1; d <= kHalf; ++d) s += kWeight[d] * (at(k - d) + at(k + d));
    out[static_cast<std::size_t>(k)] = s;
  }
  return out;
}

double OutputValue(double densityMs2, bool power) {
  return power ? densityMs2 * 1e-9 : std::sqrt(std::max(0.0, densityMs2) * 1e-6) / 10;
}

LombSpectrum ComputeLomb(const LombSeries& series, const LombOptions& options) {
  LombSpectrum result;
  const std::size_t n = series.timeMs.size();
  if (n < kMinBeats || series.rrMs.size() != n) {
    result.status = "Too few beats for a periodogram.";
    return result;
  }
  std::vector<double> tS(n), y(n);
  double mean = 0;
  for (double r : series.rrMs) mean += r;
  mean /= static_cast<double>(n);
  for (std::size_t i = 0; i < n; ++i) {
    tS[i] = series.timeMs[i] / 1000.0;
    y[i] = series.rrMs[i] - mean;
  }
  const double spanS = tS.back() - tS.front();
  if (!(spanS > 0)) {
    result.status = "The beat times do not span any time.";
    return result;
  }
  const LombGrid grid = ChooseLombGrid(n, spanS);
  std::vector<double> p;
  if (!FastLombScargle(tS, y, grid, &p, &result.status)) return result;
  // A one-sided density: white noise of variance v gives P = v on average, and
  // v spread evenly up to the mean Nyquist frequency n / (2 span) is
  // v * 2 span / n per Hz.
  const double toDensity = 2 * spanS / static_cast<double>(n);
  result.densityMs2.resize(grid.count);
  for (std::size_t k = 0; k < grid.count; ++k) result.densityMs2[k] = p[k] * toDensity;
  if (options.smooth) result.densityMs2 = SmoothSpectrum(result.densityMs2);
  result.frequencyHz.resize(grid.count);
  result.value.resize(grid.count);
  for (std::size_t k = 0; k < grid.count; ++k) {
    result.frequencyHz[k] = static_cast<double>(k + 1) * grid.stepHz;
    result.value[k] = OutputValue(result.densityMs2[k], options.power);
  }
  result.valid = true;
  return result;
}

void AppendLombLines(const LombSpectrum& spectrum, std::size_t from, std::size_t to,
                     std::string* text) {
  char buf[64];
  for (std::size_t k = from; k < to; ++k) {
    auto r = std::to_chars(buf, buf + sizeof buf, spectrum.frequencyHz[k],
                           std::chars_format::general, 15);
    *r.ptr++ = ' ';
    r = std::to_chars(r.ptr, buf + sizeof buf, spectrum.value[k], std::chars_format::general, 10);
    *r.ptr++ = '\r';
    *r.ptr++ = '\n';
    text->append(buf, r.ptr);
  }
}

std::string FormatLombOutput(const LombSpectrum& spectrum) {
  std::string text;
  AppendLombLines(spectrum, 0, spectrum.value.size(), &text);
  return text;
}

bool WriteLombOutput(const std::string& path, const LombSpectrum& spectrum, std::string* error) {
  // In slices, so that a million lines never sit in memory as one text.
  constexpr std::size_t kSlice = 16384;
  platform::AtomicFileWriter writer;
  if (!writer.Open(path, error)) return false;
  std::string text;
  for (std::size_t from = 0; from < spectrum.value.size(); from += kSlice) {
    text.clear();
    AppendLombLines(spectrum, from, std::min(from + kSlice, spectrum.value.size()), &text);
    if (!writer.Write(text)) break;
  }
  return writer.Commit(error);
}

namespace {

const char* const kHelp =
    R"(Usage: add1 [-P] [-s] INPUT

Lomb periodogram of an RR interval series. Reads INPUT (always the last
argument) and writes the periodogram to "templ.tmp" in the working directory.

INPUT   one line per beat, "T R": T the running time and R the RR interval,
        both in milliseconds (whole numbers as written by the analysis
        program; CR LF or LF line ends). T must be positive and increasing,
        R positive; at least 3 beats.
-P      power: each value times 1000 is the one-sided power spectral density
        in s*s/Hz. Without -P, amplitude: each value times 10 is the square
        root of that density, in s/sqrt(Hz).
-s      smooth: adjacent frequencies are averaged with the triangular weights
        1 2 3 4 3 2 1 (/16), mirrored at both ends, which keeps the total power.
Empty arguments before INPUT are ignored.

Output: one line per frequency, "f value", CR LF; f in Hz on a uniform grid
f = step, 2 step, ... with step = 1 / (4 x span of T), up to 1 Hz or twice the
mean Nyquist frequency (beats / (2 x span)), whichever is higher; at most
1,000,000 lines (the step is widened for longer series). The periodogram is
that of Lomb and Scargle for the RR values with their mean removed, computed
with the fast method of Press and Rybicki. Integrated up to the mean Nyquist
frequency, the density gives close to the variance of the RR values. The
file is written whole or not at all.

Exit status: 0 done; 1 input missing, unreadable or invalid; 2 wrong
arguments; 3 the periodogram or the output file could not be made. On any
error a message goes to standard error and no "templ.tmp" is left behind.
)";

bool ReadWholeFile(const std::string& path, std::string* text) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec) text->reserve(static_cast<std::size_t>(size));
  char buf[1 << 16];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, got);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

int Fail(int code, const std::string& message, std::string* err) {
  *err += "add1: " + message + "\n";
  // A periodogram from an earlier run must not pass for the result of this one.
  std::error_code ec;
  std::filesystem::remove(kOutputName, ec);
  return code;
}

}  // namespace

int RunAdd1(const std::vector<std::string>& args, std::string* out, std::string* err) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      *out += kHelp;
      return kExitOk;
    }
  }
  if (args.empty() || args.back().empty())
    return Fail(kExitUsage, "no input file given (try --help).", err);
  LombOptions options;
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "-P")
      options.power = true;
    else if (args[i] == "-s")
      options.smooth = true;
    else if (!args[i].empty())
      return Fail(kExitUsage, "unknown option \"" + args[i] + "\" (try --help).", err);
  }
  const std::string& path = args.back();
  std::string text;
  if (!ReadWholeFile(path, &text))
    return Fail(kExitBadInput, "cannot read the beat file \"" + path + "\".", err);
  LombSeries series;
  std::string error;
  if (!ParseLombInput(text, &series, &error))
    return Fail(kExitBadInput, "\"" + path + "\", " + error, err);
  const LombSpectrum spectrum = ComputeLomb(series, options);
  if (!spectrum.valid) return Fail(kExitFailed, spectrum.status, err);
  if (!WriteLombOutput(kOutputName, spectrum, &error)) return Fail(kExitFailed, error, err);
  return kExitOk;
}

}  // namespace lomb
