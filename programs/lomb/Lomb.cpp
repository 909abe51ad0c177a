#include "programs/lomb/Lomb.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <future>
#include <new>
#include <stdexcept>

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

std::string LongLineText(std::size_t line) {
  return LineText(line) + "the line is longer than " + std::to_string(kMaxLineBytes) +
         " characters.";
}

std::string FormatMs(double ms) {
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, ms).ptr);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Reads one number at p (after blanks); advances p past it.
bool ReadNumber(const char*& p, const char* end, double* value) {
  while (p < end && IsBlank(*p)) ++p;
  // Whole numbers, as the analysis program writes them, are read digit by
  // digit: below 2^53 the value is exact, the same as from_chars gives.
  const char* q = p;
  std::uint64_t whole = 0;
  while (q < end && q - p < 15 && *q >= '0' && *q <= '9') whole = whole * 10 + (*q++ - '0');
  if (q > p && (q == end || IsBlank(*q))) {
    *value = static_cast<double>(whole);
    p = q;
    return true;
  }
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
void Extirpolate(double* grid, std::size_t n, double x, double value) {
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

LombInputParser::LombInputParser(LombSeries* series) : series_(series) {
  series_->timeMs.clear();
  series_->rrMs.clear();
}

bool LombInputParser::AddLine(std::string_view text, std::string* error) {
  ++line_;
  if (text.size() > kMaxLineBytes) {
    *error = LongLineText(line_);
    return false;
  }
  const char* q = text.data();
  const char* eol = q + text.size();
  while (q < eol && IsBlank(*q)) ++q;
  if (q == eol) return true;  // blank line
  double t = 0, rr = 0;
  if (!ReadNumber(q, eol, &t) || !ReadNumber(q, eol, &rr)) {
    *error = LineText(line_) + "expected a time and an RR interval (two numbers, ms).";
    return false;
  }
  while (q < eol && IsBlank(*q)) ++q;
  if (q != eol) {
    *error = LineText(line_) + "unexpected text after the RR interval.";
    return false;
  }
  if (t <= 0) {
    *error = LineText(line_) + "the time must be positive.";
    return false;
  }
  if (t > kMaxTimeMs) {
    *error = LineText(line_) + "the time lies beyond " + FormatMs(kMaxTimeMs) + " ms.";
    return false;
  }
  if (!series_->timeMs.empty() && t <= series_->timeMs.back()) {
    *error = LineText(line_) + "the time must be later than on the line before.";
    return false;
  }
  if (rr <= 0) {
    *error = LineText(line_) + "the RR interval must be positive.";
    return false;
  }
  // No interval is longer than the time it ends at; a larger one would
  // overflow the sums of squares.
  if (rr > kMaxTimeMs) {
    *error = LineText(line_) + "the RR interval lies beyond " + FormatMs(kMaxTimeMs) + " ms.";
    return false;
  }
  if (series_->timeMs.size() == kMaxBeats) {
    *error = LineText(line_) + "more than " + std::to_string(kMaxBeats) + " beats.";
    return false;
  }
  series_->timeMs.push_back(t);
  series_->rrMs.push_back(rr);
  return true;
}

bool LombInputParser::Finish(std::string* error) const {
  const std::size_t n = series_->timeMs.size();
  if (n < kMinBeats) {
    *error = "At least " + std::to_string(kMinBeats) + " beats are needed, the file holds " +
             std::to_string(n) + ".";
    return false;
  }
  if (!(series_->timeMs.back() - series_->timeMs.front() >= kMinSpanMs)) {
    *error = "the beat times span less than " + FormatMs(kMinSpanMs) + " ms.";
    return false;
  }
  return true;
}

bool ParseLombInput(std::string_view text, LombSeries* series, std::string* error) {
  LombInputParser parser(series);
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    if (!parser.AddLine(text.substr(0, nl), error)) return false;
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return parser.Finish(error);
}

bool ReadLombInputFile(const std::string& path, LombSeries* series, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = "cannot read the beat file \"" + path + "\".";
    return false;
  }
  LombInputParser parser(series);
  // A block and the unfinished line before it; a line longer than
  // kMaxLineBytes is refused before more of it is read. 64 KiB blocks read as
  // fast as larger ones, and a beat file of a few lines does not make the
  // program fill a megabyte.
  std::vector<char> buffer(std::size_t{1} << 16);
  std::size_t kept = 0;
  bool ok = true, readError = false;
  for (;;) {
    const std::size_t got = std::fread(buffer.data() + kept, 1, buffer.size() - kept, f);
    if (got == 0) {
      readError = std::ferror(f) != 0;
      if (!readError && kept > 0) ok = parser.AddLine(std::string_view(buffer.data(), kept), error);
      break;
    }
    const char* p = buffer.data();
    const char* end = p + kept + got;
    while (ok) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
      if (!nl) break;
      ok = parser.AddLine(std::string_view(p, nl - p), error);
      p = nl + 1;
    }
    if (!ok) break;
    kept = static_cast<std::size_t>(end - p);
    if (kept > kMaxLineBytes) {
      *error = LongLineText(parser.LineNumber() + 1);
      ok = false;
      break;
    }
    std::memmove(buffer.data(), p, kept);
  }
  std::fclose(f);
  if (readError) {
    *error = "cannot read the beat file \"" + path + "\".";
    return false;
  }
  if (ok) ok = parser.Finish(error);
  if (!ok) *error = "\"" + path + "\", " + *error;
  return ok;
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

namespace {

// FastLombScargle with the beat times (s) turned into grid positions in
// place, so that a caller that owns them needs no second array of a million.
bool PeriodogramAt(std::vector<double>& pos, const std::vector<double>& y, const LombGrid& grid,
                   std::vector<double>* periodogram, std::string* error) {
  const std::size_t n = pos.size();
  const std::size_t m = grid.count;
  periodogram->assign(m, 0.0);
  if (n == 0 || m == 0) return true;
  // Bins 1..m carry the sums at w (samples at their positions) and at 2w
  // (samples at twice their positions); the grid must hold m well below its
  // Nyquist bin.
  const std::size_t len = FastFftLength(kGridFactor * 2 * (m + 1));
  const double dlen = static_cast<double>(len);
  const double t0 = pos[0];
  for (std::size_t i = 0; i < n; ++i) pos[i] = std::fmod((pos[i] - t0) * grid.stepHz * dlen, dlen);

  // The grids are built in the FFT layer's own buffers: at a million
  // frequencies copies and arrays of their own would cost more than the
  // transforms.
  std::vector<std::complex<double>> sumY;
  if (!platform::RealForwardFftWith(
          len,
          [&](double* grid) {
            std::fill(grid, grid + len, 0.0);
            for (std::size_t i = 0; i < n; ++i) Extirpolate(grid, len, pos[i], y[i]);
          },
          [&](const std::complex<double>* bins) { sumY.assign(bins + 1, bins + m + 1); }, error))
    return false;

  const double half = 0.5 * static_cast<double>(n);
  // The sine sum vanishes with its normaliser where all 2wt coincide (mod 2 pi);
  // there that half carries nothing.
  const double tiny = 1e-9 * static_cast<double>(n);
  auto fillTwice = [&](double* grid) {
    std::fill(grid, grid + len, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      double x2 = 2 * pos[i];
      if (x2 >= dlen) x2 -= dlen;
      Extirpolate(grid, len, x2, 1.0);
    }
  };
  return platform::RealForwardFftWith(
      len, fillTwice,
      [&](const std::complex<double>* bins) {
        for (std::size_t k = 0; k < m; ++k) {
          // The DFT's sign convention gives cos sums as real parts and minus the
          // sine sums as imaginary parts.
          const double cy = sumY[k].real(), sy = -sumY[k].imag();
          const std::complex<double> w2 = bins[k + 1];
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
      },
      error);
}

}  // namespace

bool FastLombScargle(const std::vector<double>& tS, const std::vector<double>& y,
                     const LombGrid& grid, std::vector<double>* periodogram, std::string* error) {
  std::vector<double> pos = tS;
  return PeriodogramAt(pos, y, grid, periodogram, error);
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
  if (!PeriodogramAt(tS, y, grid, &p, &result.status)) return result;
  // A one-sided density: white noise of variance v gives P = v on average, and
  // v spread evenly up to the mean Nyquist frequency n / (2 span) is
  // v * 2 span / n per Hz.
  const double toDensity = 2 * spanS / static_cast<double>(n);
  result.densityMs2 = std::move(p);  // in place: one array of a million fewer
  for (double& d : result.densityMs2) d *= toDensity;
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

namespace {

constexpr int kMaxPow5 = 27;  // 5^27 < 2^63: a significand times it fits 116 bits

constexpr std::array<std::uint64_t, 19> kPow10 = [] {
  std::array<std::uint64_t, 19> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

constexpr std::array<std::uint64_t, kMaxPow5 + 1> kPow5 = [] {
  std::array<std::uint64_t, kMaxPow5 + 1> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
  return p;
}();

// The `precision` leading decimal digits of x > 0, rounded half to even from
// the exact binary value as printf does, and the decimal exponent of the
// first. Exact integer arithmetic: x = m 2^q, x 10^k = m 5^k 2^(q+k). False
// where that does not fit 128 bits (the caller then takes the general route).
bool LeadingDigits(double x, int precision, std::uint64_t* digits, int* exponent) {
  using U128 = unsigned __int128;
  if (precision < 1 || precision > 17) return false;
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  if (biased == 0) return false;  // subnormal
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int q = biased - 1075;  // x = m 2^q
  // floor(log10 x), possibly one too low or high; corrected below.
  int e = static_cast<int>(std::floor((q + 52) * 0.30102999566398120));
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = precision - 1 - e;
    if (k < 0 || k > kMaxPow5) return false;
    const U128 p = static_cast<U128>(m) * kPow5[k];
    const int shift = -(q + k);
    U128 whole = 0, rest = 0, half = 0;
    if (shift <= 0) {
      if (shift < -10) return false;
      whole = p << -shift;
    } else {
      if (shift >= 127) return false;
      whole = p >> shift;
      rest = p & ((U128{1} << shift) - 1);
      half = U128{1} << (shift - 1);
    }
    if (whole < kPow10[precision - 1]) {
      --e;
      continue;
    }
    if (whole >= kPow10[precision]) {
      ++e;
      continue;
    }
    auto n = static_cast<std::uint64_t>(whole);
    if (rest > half || (rest == half && rest != 0 && (n & 1) != 0)) ++n;
    if (n == kPow10[precision]) {
      n /= 10;
      ++e;
    }
    *digits = n;
    *exponent = e;
    return true;
  }
  return false;
}

}  // namespace

char* FormatGeneral(char* out, double x, int precision) {
  std::uint64_t n = 0;
  int e = 0;
  if (!(std::isfinite(x) && x > 0) || !LeadingDigits(x, precision, &n, &e))
    return std::to_chars(out, out + 32, x, std::chars_format::general, precision).ptr;
  char d[20];
  for (int i = precision - 1; i >= 0; --i, n /= 10) d[i] = static_cast<char>('0' + n % 10);
  int last = precision;  // trailing zeros are dropped, as %g does
  while (last > 1 && d[last - 1] == '0') --last;
  char* p = out;
  if (e >= -4 && e < precision) {  // fixed notation
    if (e < 0) {
      *p++ = '0';
      *p++ = '.';
      for (int i = -1; i > e; --i) *p++ = '0';
      for (int i = 0; i < last; ++i) *p++ = d[i];
    } else {
      for (int i = 0; i <= e; ++i) *p++ = d[i];
      if (last > e + 1) {
        *p++ = '.';
        for (int i = e + 1; i < last; ++i) *p++ = d[i];
      }
    }
    return p;
  }
  *p++ = d[0];
  if (last > 1) {
    *p++ = '.';
    for (int i = 1; i < last; ++i) *p++ = d[i];
  }
  *p++ = 'e';
  *p++ = e < 0 ? '-' : '+';
  const int a = e < 0 ? -e : e;
  if (a >= 100) *p++ = static_cast<char>('0' + a / 100);
  *p++ = static_cast<char>('0' + a / 10 % 10);
  *p++ = static_cast<char>('0' + a % 10);
  return p;
}

void AppendLombLines(const LombSpectrum& spectrum, std::size_t from, std::size_t to,
                     std::string* text) {
  // Formatted in place into the text, which grows once per call.
  constexpr std::size_t kLineMax = 2 * 32 + 3;
  const std::size_t start = text->size();
  text->resize(start + (to - from) * kLineMax);
  char* p = text->data() + start;
  for (std::size_t k = from; k < to; ++k) {
    p = FormatGeneral(p, spectrum.frequencyHz[k], 15);
    *p++ = ' ';
    p = FormatGeneral(p, spectrum.value[k], 10);
    *p++ = '\r';
    *p++ = '\n';
  }
  text->resize(static_cast<std::size_t>(p - text->data()));
}

std::string FormatLombOutput(const LombSpectrum& spectrum) {
  std::string text;
  AppendLombLines(spectrum, 0, spectrum.value.size(), &text);
  return text;
}

bool WriteLombOutput(const std::string& path, const LombSpectrum& spectrum, std::string* error) {
  // In slices, so that a million lines never sit in memory as one text.
  constexpr std::size_t kSlice = 4096;
  // Forming the numbers is most of the writing: the slices after the one
  // being written are formed on other threads, a few at a time, each in a
  // text of its own that is used again.
  constexpr std::size_t kAhead = 3;
  // The window that started the program reads the file at once and deletes
  // it: whole-or-absent matters, a disk sync does not.
  platform::AtomicFileWriter writer;
  if (!writer.Open(path, error, false)) return false;
  const std::size_t lines = spectrum.value.size();
  std::vector<std::string> spare(kAhead);
  std::deque<std::future<std::string>> ahead;
  std::size_t next = 0;
  bool ok = true;
  while (ok && (next < lines || !ahead.empty())) {
    while (next < lines && ahead.size() < kAhead) {
      const std::size_t from = next;
      next = std::min(from + kSlice, lines);
      std::string text = std::move(spare.back());
      spare.pop_back();
      // Deferred (formed here when asked for) where no thread is to be had.
      ahead.push_back(std::async(std::launch::async | std::launch::deferred,
                                 [&spectrum, from, to = next, text = std::move(text)]() mutable {
                                   text.clear();
                                   AppendLombLines(spectrum, from, to, &text);
                                   return std::move(text);
                                 }));
    }
    std::string text = ahead.front().get();
    ahead.pop_front();
    ok = writer.Write(text);
    spare.push_back(std::move(text));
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
        R positive; at least 3 and at most 1,000,001 beats, spanning at
        least 1 ms; T at most 1e11 ms; lines at most 4,096 characters.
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

int Fail(int code, const std::string& message, std::string* err) {
  *err += "add1: " + message + "\n";
  // A periodogram from an earlier run must not pass for the result of this one.
  std::error_code ec;
  std::filesystem::remove(kOutputName, ec);
  return code;
}

}  // namespace

int RunGuarded(const std::function<int()>& body, std::string* err) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return Fail(kExitFailed, "not enough memory for the periodogram.", err);
  } catch (const std::exception& e) {
    return Fail(kExitFailed, std::string("the periodogram could not be made (") + e.what() + ").",
                err);
  }
}

int RunAdd1(const std::vector<std::string>& args, std::string* out, std::string* err) {
  return RunGuarded(
      [&] {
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
        LombSeries series;
        std::string error;
        if (!ReadLombInputFile(args.back(), &series, &error))
          return Fail(kExitBadInput, error, err);
        const LombSpectrum spectrum = ComputeLomb(series, options);
        if (!spectrum.valid) return Fail(kExitFailed, spectrum.status, err);
        if (!WriteLombOutput(kOutputName, spectrum, &error)) return Fail(kExitFailed, error, err);
        return kExitOk;
      },
      err);
}

}  // namespace lomb
