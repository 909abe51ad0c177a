// Averaging, spectrum marks, peak refinement, peak filtering and the inverse
// transform of the FFT component.
#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "analysis/spectral/dsp/Dsp.h"
#include "analysis/spectral/dsp/DspErrors.h"
#include "analysis/spectral/dsp/SignalAnalysis.h"

namespace belvaro::dsp {

// The n spectra already averaged drive the weight, and the counter rises after each call, so the
// first call only copies.
void TFFTAnalysis::Average() {
  TSpectrum& r = ResultSpectrum;
  TSpectrum& a = AverageSpectrum;
  const int l = r.Length();
  const unsigned n = averaged_;
  // Without averaging the average is just the latest spectrum, and the count is held at 1.
  if (averaging_ == avNone) {
    averaged_ = 1;
    a.CopyValues(r);
    return;
  }
  if (n == 0) {
    a.CopyValues(r);
    std::fill_n(DeviationSpectrum.Values(), l, 0.0);
    std::fill_n(DeviationSpectrum.Phases(), l, 0.0);
  } else {
    switch (averaging_) {
      case avInfiniteLinear:
      case avInfiniteExponential:
      case avFiniteLinear: {
        // Linear averaging weights by n + 1, a running mean: an average of 2 after one spectrum
        // and a new 4 give (1 * 2 + 4) / 2 = 3. Exponential averaging uses the fixed decay for
        // every call instead.
        const double k = averaging_ == avInfiniteExponential ? exponentialDecay_ : n + 1.0;
        const bool deviation = standardDeviation_ && averaging_ != avFiniteLinear;
        // The old average is saved before the update because the deviation recursion needs both
        // the old and the new average.
        if (deviation) {
          PreviousAverage.Assign(a);
          PreviousAverage.CopyValues(a);
        }
        auto update = [&](double* av, const double* rv) {
          for (int i = 0; i < l; ++i) av[i] = ((k - 1) * av[i] + rv[i]) / k;
        };
        update(a.Values(), r.Values());
        update(a.Phases(), r.Phases());
        if (deviation) {
          auto dev = [&](double* d, const double* p, const double* av, const double* rv) {
            for (int i = 0; i < l; ++i) {
              const double pa = p[i] - av[i], ra = rv[i] - av[i];
              // n is at least 1 on this branch, so the division is defined.
              d[i] = std::sqrt((pa * pa * n + d[i] * d[i] * (n - 1.0) + ra * ra) / n);
            }
          };
          dev(DeviationSpectrum.Values(), PreviousAverage.Values(), a.Values(), r.Values());
          dev(DeviationSpectrum.Phases(), PreviousAverage.Phases(), a.Phases(), r.Phases());
        }
        break;
      }
      case avPeakHold:
      case avInfinitePeakHold:
        // Peak hold keeps the largest value ever seen in each bin, for the values and for the
        // phases alike.
        for (int i = 0; i < l; ++i) {
          a.Values()[i] = std::max(a.Values()[i], r.Values()[i]);
          a.Phases()[i] = std::max(a.Phases()[i], r.Phases()[i]);
        }
        break;
      default:
        break;
    }
  }
  ++averaged_;
}

void TFFTAnalysis::ResetAveraging() {
  // Setting the count to 0 makes the next Average copy the fresh spectrum and clear the
  // deviations.
  averaged_ = 0;
  Recalculate();
}

void TFFTAnalysis::AnalyzePeaks() {
  switch (peakTrace_) {
    case ptNone:
      UpdateMarks();
      break;
    case ptCurrent:
      Trace();
      break;
    case ptLargest:
      FindLargestPeaks();
      break;
  }
  int width = 6;
  if (window_ == wtKaiser || window_ == wtChebyshev) {
    static constexpr std::pair<double, int> steps[] = {{55, 8},   {90, 9},   {100, 10}, {115, 12},
                                                       {130, 14}, {145, 16}, {160, 17}, {175, 18},
                                                       {190, 19}, {205, 21}, {230, 23}};
    // The width takes the last threshold exceeded, e.g. an attenuation of 120 dB passes 115 and
    // gives 12; at 55 dB or less it stays 6.
    for (const auto& [above, w] : steps)
      if (sidelobeAtt_ > above) width = w;
  }
  ResultSpectrum.SetPeakWidth(width);
  if (thd_) ResultSpectrum.CalcTHD(thdHarmonics_);
  if (thdNoise_) ResultSpectrum.CalcTHDNoise();
  if (snr_) ResultSpectrum.CalcSNR();
  if (sinad_) ResultSpectrum.CalcSINAD();
  if (sfdr_) ResultSpectrum.CalcSFDR();
  if (nf_) ResultSpectrum.CalcNoiseFloor();
}

// The marks keep their frequencies; only their amplitude and phase are read again.
void TFFTAnalysis::UpdateMarks() {
  for (TMarkList& list : ResultSpectrum.marks.Lists) {
    for (int i = 0; i < list.Count(); ++i) {
      TSpectrumMark mark = list[i];
      mark.Amplitude = Amplt(mark.Frequency);
      mark.Phase = Phase(mark.Frequency);
      list.ReplaceMark(i, mark);
    }
  }
}

void TFFTAnalysis::Trace() {
  for (TMarkList& list : ResultSpectrum.marks.Lists) {
    for (int i = 0; i < list.Count(); ++i) {
      TSpectrumMark mark = list[i];
      double f = mark.Frequency;
      // Each mark moves to the highest bin near its frequency, then its position is refined
      // between bins.
      FindPeak(f);
      f = PeakApproximate(f);
      mark.Frequency = f;
      mark.Amplitude = Amplt(f);
      mark.Phase = Phase(f);
      list.ReplaceMark(i, mark);
    }
  }
}

void TFFTAnalysis::InitPeakAnalysis() {
  // Largest-peak tracing redoes the whole analysis instead of only preparing the Goertzel buffers.
  if (peakTrace_ == ptLargest) {
    AnalyzeData();
    return;
  }
  if (!PrepareWork()) return;
  if (isComplex_) {
    ComplexWork.SetLength(2 * signal_->Length());
    ComplexWork.PackComplex(*signal_);
  } else {
    ComplexWork.SetLength(0);
  }
  // Complex() throws unless these flags are set, so every Goertzel-based Amplt and Phase depends
  // on this call or on AnalyzeData.
  realReady_ = complexReady_ = true;
}

double TFFTAnalysis::BinValue(const double* a, double f) const {
  const int l = ResultSpectrum.Length();
  if (l == 0) return 0;
  const double df = ResultSpectrum.FrequencyStep();
  // Nearest bin, halves to even, then clamped: df = 0.5 and f = 1.25 give 2.5, which rounds to bin
  // 2.
  const long long i = df > 0 ? RoundEven(f / df) : 0;
  return a[std::clamp<long long>(i, 0, l - 1)];
}

void TFFTAnalysis::FindPeak(double& f) {
  if (traceInterval_ <= 0) return;
  const TSpectrum& r = ResultSpectrum;
  const int l = r.Length();
  const double df = r.FrequencyStep();
  if (l == 0 || !(df > 0)) return;
  // traceInterval_ is a percentage of the span, split over both sides: 10 with a span of 100 Hz
  // searches 5 Hz each way.
  const double w = traceInterval_ / 200 * r.FrequencySpan();
  const long long i1 = std::clamp<long long>(RoundEven((f - w) / df), 0, l - 1);
  const long long i2 = std::clamp<long long>(RoundEven((f + w) / df), 0, l - 1);
  long long best = i1;
  for (long long i = i1 + 1; i <= i2; ++i)
    if (r.Values()[i] > r.Values()[best]) best = i;
  f = df * static_cast<double>(best);
}

void TFFTAnalysis::FindLargestPeaks() {
  TSpectrum& r = ResultSpectrum;
  TMarkList& list = r.Marks();
  list.Clear();
  if (largestPeaks_ < 1) return;
  const double* v = r.Values();
  const double df = r.FrequencyStep();
  for (int i = 1; i + 1 < r.Length(); ++i) {
    // The left test allows equality, so a flat top counts once, at its last bin, and the end bins
    // never count.
    if (v[i - 1] <= v[i] && v[i] > v[i + 1]) {
      TSpectrumMark mark;
      mark.Frequency = i * df;
      mark.Amplitude = v[i];
      list.Add(mark);
    }
  }
  list.SetSortKey(1);
  list.SortMarks();
  while (list.Count() > largestPeaks_) list.Delete(0);
  for (int i = 0; i < list.Count(); ++i) {
    TSpectrumMark mark = list[i];
    mark.Frequency = PeakApproximate(mark.Frequency);
    mark.Amplitude = Amplt(mark.Frequency);
    mark.Phase = Phase(mark.Frequency);
    list.ReplaceMark(i, mark);
  }
}

double TFFTAnalysis::PeakApproximate(double f) {
  const TSpectrum& r = ResultSpectrum;
  const int l = r.Length();
  const double df = r.FrequencyStep();
  if (l < 3 || !(df > 0)) return f;
  const double* v = r.Values();
  // Clamping starts the climb at bin 1 or above, so the three-point fits below always have a left
  // neighbour.
  long long k = std::clamp<long long>(RoundEven(f / df), 1, l - 1);
  while (k > 1 && v[k - 1] > v[k]) --k;
  while (k < l - 1 && v[k + 1] > v[k]) ++k;
  // Limiting e to bin l - 2 keeps e + df inside the spectrum.
  const double e = df * static_cast<double>(std::min<long long>(k, l - 2));
  auto at = [&](double fr) { return v[std::clamp<long long>(RoundEven(fr / df), 0, l - 1)]; };
  const double a = at(e - df), b = at(e), c = at(e + df);
  switch (interpolation_) {
    case itNone:
      return df * static_cast<double>(RoundEven(e / df));
    case itNumeric: {
      // The search step starts at an eighth of a bin and halves until it drops below span / (l *
      // 1e8).
      double step = r.FrequencySpan() * 0.125 / l;
      const double limit = r.FrequencySpan() / (l * 1e8);
      double level = Amplt(f);
      // Each move raises the level; the bound only guards against a level
      // that never stops rising.
      for (int guard = 0; step > limit && guard < 200; ++guard) {
        for (int i = 0; i < 100000; ++i) {
          const double up = Amplt(f + step);
          if (!(up > level)) break;
          f += step;
          level = up;
        }
        for (int i = 0; i < 100000; ++i) {
          const double down = Amplt(f - step);
          if (!(down > level)) break;
          f -= step;
          level = down;
        }
        step /= 2;
      }
      return f;
    }
    case itQuadratic:
      // The vertex of the parabola through the three bins: a = 1, b = 3, c = 2 gives (2 - 1) / (6
      // - 1 - 2), which puts the peak df / 3 above e.
      return e + df * (c - a) / (2 * b - a - c);
    case itBarycentric:
      return e + df * (c - a) / (a + b + c);
    case itQuinnFirst:
    case itQuinnSecond: {
      std::complex<double> xm, x0, xp;
      Complex(e - df, xm);
      Complex(e, x0);
      Complex(e + df, xp);
      // The ratios of the neighbouring Goertzel values to the centre value set the offset from e,
      // in bins.
      const double rm = (xm / x0).real(), rp = (xp / x0).real();
      if (interpolation_ == itQuinnFirst) {
        const double dm = rm / (1 - rm), dp = rp / (1 - rp);
        return e + df * ((dp > 0 && dm > 0) ? dp : dm);
      }
      const double dp = -rp / (1 - rp), dm = rm / (1 - rm);
      auto tau = [](double x) {
        const double s = 0.8164965809277260;  // sqrt(2/3)
        return 0.25 * std::log(3 * x * x + 6 * x + 1) -
               0.10206207261596575 * std::log((x + 1 - s) / (x + 1 + s));
      };
      return e + df * ((dp + dm) / 2 + tau(dp * dp) - tau(dm * dm));
    }
    case itJain: {
      const long long kk = std::clamp<long long>(RoundEven(e / df), 1, l - 2);
      const double ja = v[kk - 1], jb = v[kk], jc = v[kk + 1];
      // The side with the larger neighbour decides whether the peak lies between bins kk - 1 and
      // kk or between kk and kk + 1.
      if (ja > jc) {
        const double q = jb / ja;
        return df * (static_cast<double>(kk) - 1 + q / (q + 1));
      }
      const double q = jc / jb;
      return df * (static_cast<double>(kk) + q / (q + 1));
    }
  }
  return f;
}

void TFFTAnalysis::Complex(double f, std::complex<double>& x) {
  const double span = ResultSpectrum.FrequencySpan();
  // The frequency becomes a fraction limited to 0..0.5, which is what the Goertzel initialisation
  // takes.
  const double rel = std::clamp(span > 0 ? f / (2 * span) : 0.0, 0.0, 0.5);
  if (isComplex_ && complexReady_) {
    platform::nspzGoertzInit(rel, &complexGoertz_);
    // The complex work buffer holds interleaved pairs, so its sample count is half its length.
    x = platform::nspzbGoertz(&complexGoertz_, ComplexWork.Samples(), ComplexWork.Length() / 2);
  } else if (!isComplex_ && realReady_) {
    platform::nspdGoertzInit(rel, &realGoertz_);
    x = platform::nspdbGoertz(&realGoertz_, WorkSignal.Samples(), WorkSignal.Length());
  } else {
    throw ENotInitialized("Goertz not initalized!");
  }
}

double TFFTAnalysis::Amplt(double f) {
  // With averaging on or no interpolation, the stored bins answer directly, and the frequency is
  // capped at the span.
  if (averaging_ != avNone || interpolation_ == itNone) {
    f = std::min(f, ResultSpectrum.FrequencySpan());
    return BinValue(ResultSpectrum.Values(), f);
  }
  std::complex<double> x;
  Complex(f, x);
  const double g = WindowGain();
  const int n = WorkSignal.Length();
  if (n == 0) return 0;
  // The Goertzel sum is corrected by the window gain and zero padding and doubled to one-sided
  // amplitude, over the n work samples.
  const double u = g * x.real() * 2 * zeroPadding_ / n, w = g * x.imag() * 2 * zeroPadding_ / n;
  double value;
  switch (spectrumType_) {
    case stAmplt:
      value = std::sqrt(u * u + w * w);
      break;
    case stRMS:
      value = std::sqrt(u * u + w * w) * 0.70710678;
      break;
    case stPower:
      value = u * u + w * w;
      break;
    default:
      value = 0;
      break;
  }
  // At 0 Hz the integration or differentiation step is skipped, so nothing is divided by a zero
  // angular frequency.
  if (f > 0) {
    const double o = 2 * std::numbers::pi * f;
    switch (integration_) {
      case inOnce:
        value /= o;
        break;
      case inTwice:
        value /= o * o;
        break;
      case diffOnce:
        value *= o;
        break;
      case diffTwice:
        value *= o * o;
        break;
      default:
        break;
    }
  }
  if (logarithmic_) {
    const double s = logSpanDb_, m = AverageSpectrum.MaxValue;
    const bool absolute = logType_ == ltAbsolute;
    // Absolute mode reads dB against the average maximum, floored at -span: a value of m / 10
    // gives -20 dB. The other mode floors 20 log10(value) at span dB below 20 log10(m).
    const double floor = absolute ? -s : 20 * std::log10(m) - s;
    if (value == 0) return floor;
    const double db = absolute ? 20 * std::log10(value / m) : 20 * std::log10(value);
    if (!std::isfinite(db) || db < floor) return floor;
    return db;
  }
  return value;
}

double TFFTAnalysis::Phase(double f) {
  if (averaging_ != avNone || interpolation_ == itNone) return BinValue(ResultSpectrum.Phases(), f);
  std::complex<double> x;
  Complex(f, x);
  const double a = AngleDegrees(x.real(), x.imag());
  const double rate = signal_ ? signal_->SampleRate() : 0;
  // The term f * 360 / rate is taken out of the Goertzel angle before the result is reduced into
  // 0..360.
  const double shift = rate > 0 ? f * 360 / rate : 0;
  return Reduce360(360 - (a - shift - 90));
}

void TFFTAnalysis::FilterPeak(int i) {
  TMarkList& list = ResultSpectrum.Marks();
  if (i < 0 || i >= list.Count()) throw std::runtime_error("Mark index out of range!");
  if (!mpoint_) throw EMPointIsNil("MPoint = nil");
  const bool savedLog = logarithmic_;
  const TIntegration savedIntegration = integration_;
  const TSpectrumType savedType = spectrumType_;
  // Linear plain amplitude with no integration makes Amplt return the raw sine amplitude to
  // subtract; the view settings come back on both the normal and the throwing path.
  SetLogarithmic(false);
  integration_ = inNone;
  spectrumType_ = stAmplt;
  auto restore = [&] {
    integration_ = savedIntegration;
    spectrumType_ = savedType;
    SetLogarithmic(savedLog);
  };
  try {
    const double f = list[i].Frequency;
    const double a = Amplt(f), p = Phase(f);
    TTimeSignal* x = signal_;
    // Only a real signal with a positive sample rate is changed, in place; a complex signal is
    // left as it is.
    if (x && !x->Complex() && x->SampleRate() > 0) {
      const double rate = x->SampleRate();
      double* s = x->Samples();
      for (int j = 0; j < x->Length(); ++j)
        s[j] -= a * std::sin(2 * std::numbers::pi * f * j / rate + p * std::numbers::pi / 180);
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TFFTAnalysis::FilterPeaks() {
  // FilterPeak leaves the mark list unchanged, so every mark is removed from the signal before a
  // single new analysis.
  for (int i = 0; i < ResultSpectrum.Marks().Count(); ++i) FilterPeak(i);
  AnalyzeData();
}

void TFFTAnalysis::Inverse() {
  if (!mpoint_) throw EMPointIsNil("MPoint = nil");
  // An inactive component or inactive source returns quietly, while a missing source component
  // throws.
  if (!active_ || !mpoint_->Active()) return;
  const TSpectrum* source = mpoint_->Spectrum();
  TTimeSignal* x = signal_;
  if (!source || source->Length() == 0 || !x) return;
  TSpectrum& r = ResultSpectrum;
  r.SetLength(source->Length());
  r.SetSampleTime(source->SampleTime());
  r.CopyValues(*source);
  // The source holds magnitudes in the chosen spectrum type, and they are turned back into complex
  // bins before the inverse transform.
  switch (spectrumType_) {
    case stAmplt:
      r.AmplitudeToComplex();
      break;
    case stRMS:
      r.RMSToComplex();
      break;
    case stPower:
      r.PowerToComplex();
      break;
    default:
      break;
  }
  const int l = r.Length();
  if (!std::has_single_bit(static_cast<unsigned>(l)))
    throw EInvalidParameter("Spectrum length is not a power of two: " + std::to_string(l));
  if (x->Complex()) {
    x->SetLength(l);
    platform::nspzrFftNip(r.Values(), r.Phases(), x->Samples(), x->ImagSamples(),
                          std::countr_zero(static_cast<unsigned>(l)), platform::NSP_Inv);
    CheckLibrary("Inverse");
    x->ScaleSamples(l);
  } else {
    // A real signal of 2l samples takes the l packed bins, e.g. l = 512 gives 1024 samples and
    // order 10.
    const int n = 2 * l;
    x->SetLength(n);
    x->PackSpectrum(r);
    // The spectrum has no bin at the Nyquist frequency: its packed pair is 0.
    x->Samples()[n] = 0;
    x->Samples()[n + 1] = 0;
    platform::nspdCcsFft(x->Samples(), std::countr_zero(static_cast<unsigned>(n)),
                         platform::NSP_Inv);
    CheckLibrary("Inverse");
    x->ScaleSamples(l);
  }
}

}  // namespace belvaro::dsp
