#include "programs/lomb/Lomb.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <complex>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>

#include "platform/AtomicFile.h"
#include "platform/Fft.h"
#include "platform/Parallel.h"
#include "platform/TextLines.h"

namespace lomb {
namespace {

// Extirpolation: each sample is spread over this many grid points with
// Lagrange weights, and the grid is this many times finer than the highest
// frequency needs. Together they keep the periodogram within about 2e-8
// (relative) of the direct sums on real RR series.
constexpr int kSpread = 48;
constexpr std::size_t kGridFactor = 2;
// Values of the periodogram between reports of progress.
constexpr std::size_t kProgressStep = 16384;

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

namespace {

// Files up to this size are read in one piece: the beats are then counted
// before they are parsed, which sizes the arrays and lets the plan of the
// periodogram's transform be made while the parsing goes on. A million beats
// take about 15 MB.
constexpr std::size_t kWholeReadBytes = std::size_t{64} << 20;

// The periodogram's FFT length on a grid (see PeriodogramAt).
std::size_t GridFftLength(const LombGrid& grid) {
  return FastFftLength(kGridFactor * 2 * (grid.count + 1));
}

// Guesses the beats of a whole input text from its line count and its first
// and last times, and has the FFT layer plan the periodogram's transform for
// them ahead. A wrong guess (blank lines, a bad line) costs only the planning.
void PlanAheadFor(std::string_view text, std::size_t lines) {
  const auto firstNumber = [](std::string_view line, double* value) {
    const char* p = line.data();
    return ReadNumber(p, p + line.size(), value);
  };
  std::string_view last = text;
  while (!last.empty() && (last.back() == '\n' || IsBlank(last.back()))) last.remove_suffix(1);
  const std::size_t lastStart = last.rfind('\n');
  if (lastStart != std::string_view::npos) last.remove_prefix(lastStart + 1);
  double first = 0, end = 0;
  if (!firstNumber(text.substr(0, text.find('\n')), &first) || !firstNumber(last, &end)) return;
  // Only a series the reader will accept: a shorter span would ask for a
  // grid beyond every bound.
  if (!(end - first >= kMinSpanMs)) return;
  const double spanS = end / 1000.0 - first / 1000.0;  // as DensityOf forms it
  if (lines < kMinBeats || lines > kMaxBeats || !(spanS > 0) || !std::isfinite(spanS)) return;
  platform::PlanRealForwardFftAhead(GridFftLength(ChooseLombGrid(lines, spanS)));
}

// The text of a whole input file, in pages brought in by one call rather
// than by a fault each.
class WholeFile {
 public:
  WholeFile() = default;
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;
  ~WholeFile() {
    if (data_) ::munmap(data_, capacity_);
  }
  void Allocate(std::size_t bytes) {
    capacity_ = std::max<std::size_t>(bytes, 1);
    void* at = ::mmap(nullptr, capacity_, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<char*>(at);
  }
  char* data() { return data_; }
  std::size_t size = 0;

 private:
  char* data_ = nullptr;
  std::size_t capacity_ = 0;
};

// Reads a regular file of at most kWholeReadBytes whole; false when it is not
// one (the caller then reads it in blocks). *failed on a read error.
bool ReadWhole(std::FILE* f, WholeFile* file, bool* failed) {
  struct stat st {};
  if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      static_cast<std::uint64_t>(st.st_size) > kWholeReadBytes)
    return false;
  // What the file holds when it is opened; anything written to it later is
  // not part of this run's input.
  const auto size = static_cast<std::size_t>(st.st_size);
  file->Allocate(size);
  while (file->size < size) {
    const ::ssize_t r = ::read(::fileno(f), file->data() + file->size, size - file->size);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      *failed = true;
      return true;
    }
    if (r == 0) break;
    file->size += static_cast<std::size_t>(r);
  }
  return true;
}

bool ReadInput(const std::string& path, LombSeries* series, std::string* error, bool planAhead) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = "cannot read the beat file \"" + path + "\".";
    return false;
  }
  WholeFile file;
  bool readError = false;
  if (ReadWhole(f, &file, &readError)) {
    std::fclose(f);
    if (readError) {
      *error = "cannot read the beat file \"" + path + "\".";
      return false;
    }
    const std::string_view whole(file.data(), file.size);
    // One line per beat, apart from blank lines: the arrays are sized once.
    std::size_t lines = platform::CountLineEnds(whole.data(), whole.size());
    if (!whole.empty() && whole.back() != '\n') ++lines;
    if (planAhead) PlanAheadFor(whole, lines);
    series->timeMs.reserve(std::min(lines, kMaxBeats));
    series->rrMs.reserve(std::min(lines, kMaxBeats));
    if (ParseLombInput(whole, series, error)) return true;
    *error = "\"" + path + "\", " + *error;
    return false;
  }
  LombInputParser parser(series);
  // A block and the unfinished line before it; a line longer than
  // kMaxLineBytes is refused before more of it is read. 64 KiB blocks read as
  // fast as larger ones, and a beat file of a few lines does not make the
  // program fill a megabyte.
  std::vector<char> buffer(std::size_t{1} << 16);
  std::size_t kept = 0;
  bool ok = true;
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

}  // namespace

bool ReadLombInputFile(const std::string& path, LombSeries* series, std::string* error) {
  return ReadInput(path, series, error, false);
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
// progress, when given, is called from time to time while the periodogram is
// formed, with its array and how many of its values are done; the caller may
// change those values.
using Progress = std::function<void(double* values, std::size_t done)>;

bool PeriodogramAt(std::vector<double>& pos, const std::vector<double>& y, const LombGrid& grid,
                   std::vector<double>* periodogram, std::string* error,
                   const Progress& progress = {}) {
  const std::size_t n = pos.size();
  const std::size_t m = grid.count;
  if (n == 0 || m == 0) {
    periodogram->assign(m, 0.0);
    return true;
  }
  // Bins 1..m carry the sums at w (samples at their positions) and at 2w
  // (samples at twice their positions); the grid must hold m well below its
  // Nyquist bin.
  const std::size_t len = GridFftLength(grid);
  const double dlen = static_cast<double>(len);
  const double t0 = pos[0];
  for (std::size_t i = 0; i < n; ++i) pos[i] = std::fmod((pos[i] - t0) * grid.stepHz * dlen, dlen);

  // The grids are built in the FFT layer's own buffers: at a million
  // frequencies copies and arrays of their own would cost more than the
  // transforms. The first grid holds the samples at their positions, the
  // second unit weights at twice their positions; the sums of the first at
  // bins 1..m, as (real, imaginary) pairs, wait in the layer's spare array
  // while the second is read.
  const double half = 0.5 * static_cast<double>(n);
  // The sine sum vanishes with its normaliser where all 2wt coincide (mod 2 pi);
  // there that half carries nothing.
  const double tiny = 1e-9 * static_cast<double>(n);
  std::vector<double>& out = *periodogram;
  out.clear();
  out.reserve(m);
  return platform::RealForwardFftPairWith(
      len,
      [&](int which, double* grid) {
        if (which == 0) {
          for (std::size_t i = 0; i < n; ++i) Extirpolate(grid, len, pos[i], y[i]);
          return;
        }
        for (std::size_t i = 0; i < n; ++i) {
          double x2 = 2 * pos[i];
          if (x2 >= dlen) x2 -= dlen;
          Extirpolate(grid, len, x2, 1.0);
        }
      },
      [&](const std::complex<double>* bins, double* spare) {
        std::memcpy(spare, bins + 1, sizeof(double) * 2 * m);
      },
      [&](const std::complex<double>* bins, const double* sums) {
        for (std::size_t k = 0; k < m; ++k) {
          // The DFT's sign convention gives cos sums as real parts and minus the
          // sine sums as imaginary parts.
          const double cy = sums[2 * k], sy = -sums[2 * k + 1];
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
          out.push_back(0.5 * p);
          if (progress && (k + 1) % kProgressStep == 0) progress(out.data(), k + 1);
        }
        if (progress) progress(out.data(), m);
      },
      error);
}

}  // namespace

bool FastLombScargle(const std::vector<double>& tS, const std::vector<double>& y,
                     const LombGrid& grid, std::vector<double>* periodogram, std::string* error) {
  std::vector<double> pos = tS;
  return PeriodogramAt(pos, y, grid, periodogram, error);
}

namespace {

// SmoothSpectrum in place: the originals a point still needs after its
// neighbours were overwritten are kept in a ring of three. Advance smooths
// the points before `upTo`, which needs the originals up to upTo + 2, so that
// a spectrum can be smoothed while its later values are still being formed.
class InPlaceSmoother {
 public:
  static constexpr int kHalf = 3;
  explicit InPlaceSmoother(std::size_t n) : n_(static_cast<long long>(n)) {}
  void Advance(double* values, std::size_t upTo) {
    static constexpr double kWeight[kHalf + 1] = {4.0 / 16, 3.0 / 16, 2.0 / 16, 1.0 / 16};
    const long long n = n_;
    // Half-sample mirror: index -1 reads 0, -2 reads 1, n reads n-1, ...; each
    // input then gives away weights summing to 1. Beyond kHalf values a point
    // reads no original further back than kHalf; shorter spectra, where the
    // mirror wraps repeatedly, are smoothed from a copy (all at once).
    const std::vector<double> small =
        n <= kHalf ? std::vector<double>(values, values + n) : std::vector<double>();
    auto at = [&](long long i, long long k) {
      const long long period = 2 * n;
      i %= period;
      if (i < 0) i += period;
      const long long j = i < n ? i : period - 1 - i;
      if (!small.empty()) return small[static_cast<std::size_t>(j)];
      return j < k ? ring_[j % kHalf] : values[static_cast<std::size_t>(j)];
    };
    for (long long k = next_; k < static_cast<long long>(upTo); ++k) {
      const double original =
          !small.empty() ? small[static_cast<std::size_t>(k)] : values[static_cast<std::size_t>(k)];
      double s = kWeight[0] * original;
      for (int d = 1; d <= kHalf; ++d) s += kWeight[d] * (at(k - d, k) + at(k + d, k));
      ring_[k % kHalf] = original;
      values[static_cast<std::size_t>(k)] = s;
    }
    next_ = std::max(next_, static_cast<long long>(upTo));
  }

 private:
  long long n_;
  long long next_ = 0;
  double ring_[kHalf] = {};  // originals of k - 1, k - 2, k - 3 at ring_[(k - d) % kHalf]
};

void SmoothInPlace(std::vector<double>& values) {
  InPlaceSmoother(values.size()).Advance(values.data(), values.size());
}

}  // namespace

std::vector<double> SmoothSpectrum(const std::vector<double>& values) {
  std::vector<double> out = values;
  SmoothInPlace(out);
  return out;
}

double OutputValue(double densityMs2, bool power) {
  return power ? densityMs2 * 1e-9 : std::sqrt(std::max(0.0, densityMs2) * 1e-6) / 10;
}

namespace {

// The density of a series on its grid, before the conversion to output values.
struct LombDensity {
  bool valid = false;
  std::string status;  // why not valid
  LombGrid grid;
  std::vector<double> densityMs2;
  double Frequency(std::size_t k) const { return static_cast<double>(k + 1) * grid.stepHz; }
};

// The computation of ComputeLomb up to the (smoothed) density, in the series'
// own arrays, which it uses up: the times become grid positions and the
// intervals lose their mean. A million beats then need no second pair of
// arrays.
// final, when given, is told the grid and how many values of the density are
// final (scaled and, when asked, smoothed) while the rest is still formed.
using FinalValues = std::function<void(const LombGrid& grid, const double* values, std::size_t)>;

LombDensity DensityOf(std::vector<double>& tS, std::vector<double>& y, bool smooth,
                      const FinalValues& final = {}) {
  LombDensity result;
  const std::size_t n = tS.size();
  if (n < kMinBeats || y.size() != n) {
    result.status = "Too few beats for a periodogram.";
    return result;
  }
  double mean = 0;
  for (double r : y) mean += r;
  mean /= static_cast<double>(n);
  for (std::size_t i = 0; i < n; ++i) {
    tS[i] = tS[i] / 1000.0;
    y[i] = y[i] - mean;
  }
  const double spanS = tS.back() - tS.front();
  if (!(spanS > 0)) {
    result.status = "The beat times do not span any time.";
    return result;
  }
  result.grid = ChooseLombGrid(n, spanS);
  std::vector<double>& p = result.densityMs2;
  // A one-sided density: white noise of variance v gives P = v on average, and
  // v spread evenly up to the mean Nyquist frequency n / (2 span) is
  // v * 2 span / n per Hz.
  const double toDensity = 2 * spanS / static_cast<double>(n);
  if (!final) {
    if (!PeriodogramAt(tS, y, result.grid, &p, &result.status)) return result;
    for (double& d : p) d *= toDensity;
    if (smooth) SmoothInPlace(p);
    result.valid = true;
    return result;
  }
  // The same steps on each stretch of values as it is done.
  const std::size_t m = result.grid.count;
  std::size_t scaled = 0;
  InPlaceSmoother smoother(m);
  const auto progress = [&](double* values, std::size_t done) {
    for (; scaled < done; ++scaled) values[scaled] *= toDensity;
    std::size_t ready = done;
    if (smooth) {
      // A point is smoothed once the originals it reads are all there.
      ready = done == m ? m : done - std::min<std::size_t>(done, InPlaceSmoother::kHalf);
      smoother.Advance(values, ready);
    }
    final(result.grid, values, ready);
  };
  if (!PeriodogramAt(tS, y, result.grid, &p, &result.status, progress)) return result;
  result.valid = true;
  return result;
}

}  // namespace

LombSpectrum ComputeLomb(const LombSeries& series, const LombOptions& options) {
  std::vector<double> tS = series.timeMs, y = series.rrMs;
  LombDensity density = DensityOf(tS, y, options.smooth);
  LombSpectrum result;
  result.status = std::move(density.status);
  if (!density.valid) return result;
  const std::size_t count = density.grid.count;
  result.frequencyHz.resize(count);
  result.value.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    result.frequencyHz[k] = density.Frequency(k);
    result.value[k] = OutputValue(density.densityMs2[k], options.power);
  }
  result.densityMs2 = std::move(density.densityMs2);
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
  // 78913 / 2^18 is log10(2) to six digits.
  int e = ((q + 52) * 78913) >> 18;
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

namespace {

// Two decimal digits per entry, "00" to "99".
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    t[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

// The eight decimal digits of v < 10^8, leading zeros included. Four
// independent pairs, not a chain of divisions: most of the formatting time
// went to that chain.
void WriteEightDigits(char* out, std::uint32_t v) {
  const std::uint32_t high = v / 10000, low = v % 10000;
  std::memcpy(out, &kDigitPairs[2 * (high / 100)], 2);
  std::memcpy(out + 2, &kDigitPairs[2 * (high % 100)], 2);
  std::memcpy(out + 4, &kDigitPairs[2 * (low / 100)], 2);
  std::memcpy(out + 6, &kDigitPairs[2 * (low % 100)], 2);
}

}  // namespace

char* FormatGeneral(char* out, double x, int precision) {
  std::uint64_t n = 0;
  int e = 0;
  if (!(std::isfinite(x) && x > 0) || !LeadingDigits(x, precision, &n, &e))
    return std::to_chars(out, out + 32, x, std::chars_format::general, precision).ptr;
  // n < 10^17 as 24 digits; its `precision` digits are the last ones.
  char all[24];
  const std::uint64_t top = n / 100000000;
  WriteEightDigits(all, static_cast<std::uint32_t>(top / 100000000));
  WriteEightDigits(all + 8, static_cast<std::uint32_t>(top % 100000000));
  WriteEightDigits(all + 16, static_cast<std::uint32_t>(n % 100000000));
  const char* d = all + 24 - precision;
  int last = precision;  // trailing zeros are dropped, as %g does
  while (last > 1 && d[last - 1] == '0') --last;
  char* p = out;
  if (e >= -4 && e < precision) {  // fixed notation
    if (e < 0) {
      std::memcpy(p, "0.0000", static_cast<std::size_t>(1 - e));  // "0." and -e-1 zeros
      p += 1 - e;
      std::memcpy(p, d, static_cast<std::size_t>(last));
      return p + last;
    }
    std::memcpy(p, d, static_cast<std::size_t>(e + 1));
    p += e + 1;
    if (last > e + 1) {
      *p++ = '.';
      std::memcpy(p, d + e + 1, static_cast<std::size_t>(last - e - 1));
      p += last - e - 1;
    }
    return p;
  }
  *p++ = d[0];
  if (last > 1) {
    *p++ = '.';
    std::memcpy(p, d + 1, static_cast<std::size_t>(last - 1));
    p += last - 1;
  }
  *p++ = 'e';
  *p++ = e < 0 ? '-' : '+';
  const int a = e < 0 ? -e : e;
  if (a >= 100) *p++ = static_cast<char>('0' + a / 100);
  std::memcpy(p, &kDigitPairs[static_cast<std::size_t>(2 * (a % 100))], 2);
  return p + 2;
}

namespace {

// One output line: frequency and value.
struct LombLine {
  double frequencyHz;
  double value;
};

// The longest line: two numbers of FormatGeneral, a blank, CR LF.
constexpr std::size_t kLineMax = 2 * 32 + 3;

// Lines [from, to) of `line(k)` at p (room for kLineMax per line); returns the end.
template <class Line>
char* FormLines(std::size_t from, std::size_t to, const Line& line, char* p) {
  for (std::size_t k = from; k < to; ++k) {
    const LombLine l = line(k);
    p = FormatGeneral(p, l.frequencyHz, 15);
    *p++ = ' ';
    p = FormatGeneral(p, l.value, 10);
    *p++ = '\r';
    *p++ = '\n';
  }
  return p;
}

// The same at the end of a text, which grows once per call.
template <class Line>
void AppendLines(std::size_t from, std::size_t to, const Line& line, std::string* text) {
  const std::size_t start = text->size();
  text->resize(start + (to - from) * kLineMax);
  char* end = FormLines(from, to, line, text->data() + start);
  text->resize(static_cast<std::size_t>(end - text->data()));
}

// For WriteLines: every line can be formed at once.
struct AllLinesReady {
  bool operator()(std::size_t) const { return true; }
};

// Thrown out of WriteLines when lines it waits for will never be ready.
struct LinesAbandoned {};

// The output file of `lines` lines, written whole or not at all. ready(end)
// waits until the lines before `end` can be formed, false when they never
// will be (nothing is written then).
template <class Line, class Ready = AllLinesReady>
bool WriteLines(const std::string& path, std::size_t lines, const Line& line, std::string* error,
                const Ready& ready = {}) {
  // In slices, so that a million lines never sit in memory as one text.
  constexpr std::size_t kSlice = 16384;
  // Forming the numbers is most of the writing: helper threads form the
  // slices after the one being written, each in a buffer of a small ring that
  // is used again (never cleared: only the part written to is touched). The
  // writing thread forms a slice itself whenever no helper has taken it yet,
  // so that on a busy machine it never waits for a helper to be scheduled.
  constexpr std::size_t kHelpers = 3;
  // The window that started the program reads the file at once and deletes
  // it: whole-or-absent matters, a disk sync does not.
  platform::AtomicFileWriter writer;
  if (!writer.Open(path, error, false)) return false;
  const std::size_t slices = (lines + kSlice - 1) / kSlice;
  const std::size_t ring = std::min(kHelpers + 1, slices);
  struct Slot {
    std::unique_ptr<char[]> text;
    std::size_t size = 0;
    std::size_t slice = SIZE_MAX;  // the slice the text holds
  };
  std::vector<Slot> slots(ring);
  for (Slot& slot : slots) slot.text.reset(new char[kSlice * kLineMax]);
  // Under the lock: the next slice to be taken, the next to be written, and
  // whether the helpers are to stop (the end, a failed write, an exception).
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t taken = 0, written = 0;
  bool stop = false;
  std::exception_ptr failure;
  const auto canTake = [&] { return !stop && taken < slices && taken < written + ring; };
  // Forms slice s into its slot (outside the lock) and marks it formed.
  const auto form = [&](std::unique_lock<std::mutex>& lock, std::size_t s) {
    Slot& slot = slots[s % ring];
    lock.unlock();
    const std::size_t from = s * kSlice, to = std::min(from + kSlice, lines);
    if (!ready(to)) throw LinesAbandoned();
    char* end = FormLines(from, to, line, slot.text.get());
    lock.lock();
    slot.size = static_cast<std::size_t>(end - slot.text.get());
    slot.slice = s;
    changed.notify_all();
  };
  const auto help = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    try {
      for (;;) {
        changed.wait(lock, [&] { return stop || taken == slices || canTake(); });
        if (!canTake()) return;
        form(lock, taken++);
      }
    } catch (...) {
      if (!lock.owns_lock()) lock.lock();
      failure = std::current_exception();
      stop = true;
      changed.notify_all();
    }
  };
  std::vector<platform::Task> helpers;
  // The helpers stop and are waited for however this function is left.
  struct Join {
    std::vector<platform::Task>& tasks;
    std::mutex& mutex;
    std::condition_variable& changed;
    bool& stop;
    ~Join() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
      }
      changed.notify_all();
      for (platform::Task& t : tasks) t.Wait();
    }
  } join{helpers, mutex, changed, stop};
  helpers.resize(ring > 0 ? ring - 1 : 0);
  for (platform::Task& helper : helpers)
    if (!helper.Start(help)) break;  // fewer helpers; this thread forms what they do not
  bool ok = true;
  for (std::size_t w = 0; ok && w < slices; ++w) {
    std::unique_lock<std::mutex> lock(mutex);
    Slot& slot = slots[w % ring];
    while (slot.slice != w && !failure) {
      if (taken == w && canTake())
        form(lock, taken++);
      else
        changed.wait(lock);
    }
    if (failure) std::rethrow_exception(failure);
    lock.unlock();
    ok = writer.Write(std::string_view(slot.text.get(), slot.size));
    lock.lock();
    ++written;
    changed.notify_all();
  }
  return writer.Commit(error);
}

// The lines of a spectrum.
auto SpectrumLines(const LombSpectrum& spectrum) {
  return [&spectrum](std::size_t k) {
    return LombLine{spectrum.frequencyHz[k], spectrum.value[k]};
  };
}

}  // namespace

void AppendLombLines(const LombSpectrum& spectrum, std::size_t from, std::size_t to,
                     std::string* text) {
  AppendLines(from, to, SpectrumLines(spectrum), text);
}

std::string FormatLombOutput(const LombSpectrum& spectrum) {
  std::string text;
  AppendLombLines(spectrum, 0, spectrum.value.size(), &text);
  return text;
}

bool WriteLombOutput(const std::string& path, const LombSpectrum& spectrum, std::string* error) {
  return WriteLines(path, spectrum.value.size(), SpectrumLines(spectrum), error);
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

// Removes the output of an earlier run on another thread while this run reads
// and computes; joined before the output is written or a failure is handled.
// Renaming the new file over an old one would make the file system write the
// new content out at once, which costs more than the rest of the writing.
// Only a plain file the user may write goes: a link or a read-only file is
// left to the output writer, which keeps or refuses them.
class OldOutputRemoval {
 public:
  OldOutputRemoval() {
    if (!task_.Start(RemoveOldOutput)) RemoveOldOutput();
  }
  ~OldOutputRemoval() { Wait(); }
  OldOutputRemoval(const OldOutputRemoval&) = delete;
  OldOutputRemoval& operator=(const OldOutputRemoval&) = delete;
  void Wait() { task_.Wait(); }

 private:
  static void RemoveOldOutput() {
    struct stat st {};
    if (::lstat(kOutputName, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0 &&
        ::access(kOutputName, W_OK) == 0)
      ::unlink(kOutputName);
  }
  platform::Task task_;
};

// Writes the output file on another thread from the density's values as
// they become final (DensityOf's FinalValues): the writing overlaps the end
// of the computation. The thread begins with the first values, after the
// old output is gone.
class StreamedOutput {
 public:
  StreamedOutput(bool power, OldOutputRemoval& removal) : power_(power), removal_(removal) {}
  StreamedOutput(const StreamedOutput&) = delete;
  StreamedOutput& operator=(const StreamedOutput&) = delete;
  ~StreamedOutput() {
    Abandon();
    writer_.Wait();
  }

  // The values stay where they are from the first call on.
  void Publish(const LombGrid& grid, const double* values, std::size_t ready) {
    if (!started_) {
      started_ = true;
      removal_.Wait();
      grid_ = grid;
      values_ = values;
      // Without a thread to be had, Finish writes once all values are there.
      writer_.Start([this] { Write(); });
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ready_ = ready;
    changed_.notify_all();
  }

  // The computation ended without a density: nothing is written.
  void Abandon() {
    std::lock_guard<std::mutex> lock(mutex_);
    abandoned_ = true;
    changed_.notify_all();
  }

  // Waits for the file, all values published; false with a message when it
  // could not be written. What the writing threw is thrown here.
  bool Finish(std::string* error) {
    if (!started_) {
      *error = "the periodogram has no values.";
      return false;
    }
    if (writer_.Started())
      writer_.Wait();
    else
      Write();
    if (failure_) std::rethrow_exception(failure_);
    *error = error_;
    return written_;
  }

 private:
  void Write() {
    const auto line = [this](std::size_t k) {
      return LombLine{static_cast<double>(k + 1) * grid_.stepHz, OutputValue(values_[k], power_)};
    };
    const auto ready = [this](std::size_t end) {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return ready_ >= end || abandoned_; });
      return ready_ >= end;
    };
    try {
      written_ = WriteLines(kOutputName, grid_.count, line, &error_, ready);
    } catch (const LinesAbandoned&) {
      written_ = false;
    } catch (...) {
      failure_ = std::current_exception();
    }
  }

  const bool power_;
  OldOutputRemoval& removal_;
  LombGrid grid_;
  bool started_ = false;
  platform::Task writer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const double* values_ = nullptr;
  std::size_t ready_ = 0;
  bool abandoned_ = false;
  bool written_ = false;
  std::string error_;
  std::exception_ptr failure_;
};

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

int RunAdd1(const std::vector<std::string>& args, std::string* out, std::string* err,
            bool ownProcess) {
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
        OldOutputRemoval removal;
        LombSeries series;
        std::string error;
        if (!ReadInput(args.back(), &series, &error, true)) {
          removal.Wait();
          return Fail(kExitBadInput, error, err);
        }
        // The lines of ComputeLomb's spectrum, each formed from the density
        // as it is written, while its later values are still being computed:
        // no arrays of frequencies and values.
        StreamedOutput output(options.power, removal);
        // Values are final only after both grids are filled: the beats are
        // not needed any more, and their memory makes room for the output's.
        const LombDensity density = DensityOf(
            series.timeMs, series.rrMs, options.smooth,
            [&output, &series](const LombGrid& grid, const double* values, std::size_t ready) {
              if (series.timeMs.capacity() > 0) series = LombSeries();
              output.Publish(grid, values, ready);
            });
        removal.Wait();
        if (!density.valid) {
          output.Abandon();
          return Fail(kExitFailed, density.status, err);
        }
        // Unmapping the transforms' tens of megabytes would otherwise hold up
        // the exit that the window waits for.
        bool written = false;
        platform::ForEachPart(ownProcess ? 2 : 1, [&](int part) {
          if (part == 0)
            written = output.Finish(&error);
          else
            platform::ReleaseFftMemory();
        });
        if (!written) return Fail(kExitFailed, error, err);
        return kExitOk;
      },
      err);
}

}  // namespace lomb
