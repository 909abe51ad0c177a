/*
 * Computes windowed FFT spectra of a measuring channel's signal, with the window, scaling,
 * integration, averaging and logarithmic view that TFFTAnalysis's options select. The setters
 * store options, mark the analysis dirty and call Recalculate, which runs AnalyzeData only when
 * auto-calculation is on. AnalyzeData runs PrepareWork (copy, zero padding, DC removal, window),
 * the library FFT, scaling, Average and then the log view. The window vector is cached together
 * with the window, length and attenuation it was built for, so it is rebuilt only when one of
 * these changes.
 */
#include "analysis/spectral/dsp/SignalAnalysis.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <new>
#include <numbers>
#include <stdexcept>

#include "analysis/spectral/dsp/Dsp.h"
#include "analysis/spectral/dsp/DspErrors.h"
#include "platform/SignalLib.h"

namespace belvaro::dsp {

// ---- Time windows ------------------------------------------------------------------

double FixedWindowGain(TTimeWindow window) {
  // Except for the exponential window, each gain here is the reciprocal of the constant term used
  // in ComputeTimeWindow, for example Hamming 1/0.54 = 1.85185185 and Hanning 1/0.5 = 2.
  switch (window) {
    case wtHanning:
      return 2;
    case wtHamming:
      return 1.85185185;
    case wtFlatTop:
      return 3.55790978;
    case wtBartlet:
      return 2;
    case wtBlackman:
      return 2.38095238;
    case wtBlackmanHarris:
      return 2.362782;
    case wtBlackmanExact:
      return 2.344168;
    case wtExponent:
      return 2.55832615;
    default:
      return 1;
  }
}

// Below 13.26 dB the beta is 0, so the Kaiser window is flat. For a = 40 the middle branch gives
// about 0.766·26.74^0.4 + 0.0983·26.74 ≈ 2.85 + 2.63 ≈ 5.48.
double KaiserBetaFor(double a) {
  if (a < 13.26) return 0;
  if (a <= 60) return 0.76609 * std::pow(a - 13.26, 0.4) + 0.09834 * (a - 13.26);
  return 0.12438 * (a + 6.3);
}

bool ComputeTimeWindow(TTimeWindow window, int n, double kaiserBeta, double sidelobeAtt,
                       std::vector<double>& w, double& gain) {
  // The fixed gain is set first; only the cosine-tapered, Kaiser and Chebyshev branches replace
  // it.
  gain = FixedWindowGain(window);
  w.assign(static_cast<std::size_t>(std::max(n, 0)), 1.0);
  // For n ≤ 0 the result is an empty vector with the fixed gain, reported as success.
  if (n <= 0) return true;
  const double pi = std::numbers::pi;
  auto cosine3 = [&](double a0, double a1, double a2) {
    // The cosine windows are periodic: the angle step is 2π/n, not 2π/(n−1), so w[0] is the
    // minimum and the point w[n] is never stored.
    for (int j = 0; j < n; ++j)
      w[j] = a0 - a1 * std::cos(2 * pi * j / n) + a2 * std::cos(4 * pi * j / n);
  };
  auto sumGain = [&] {
    double sum = 0;
    for (double v : w) sum += v;
    // The gain is the reciprocal of the mean weight. A window averaging 0.5 gives a gain of 2.
    gain = n / sum;
  };
  switch (window) {
    case wtRectangular:
      break;
    case wtHanning:
      cosine3(0.5, 0.5, 0);
      break;
    case wtHamming:
      cosine3(0.54, 0.46, 0);
      break;
    case wtFlatTop:
      cosine3(0.2810639, 0.5208972, 0.1980399);
      break;
    case wtBartlet:
      // The triangle is 0 at j = 0 and reaches 1 at j = n/2.
      for (int j = 0; j < n; ++j) w[j] = 1 - std::abs((2.0 * j - n) / n);
      break;
    case wtBlackman:
      cosine3(0.42, 0.5, 0.08);
      break;
    case wtBlackmanHarris:
      cosine3(0.42323, 0.49755, 0.07922);
      break;
    case wtBlackmanExact:
      cosine3(0.42659071, 0.49656062, 0.07684867);
      break;
    case wtCosineTappered: {
      // The taper uses the full length in the cosine, so it rises only to
      // about 0.095 before the flat part.
      const long long e = RoundEven(n / 10.0);
      for (int j = 0; j < n; ++j)
        w[j] = (j < e || j >= n - e) ? 0.5 * (1 - std::cos(2 * pi * j / n)) : 1.0;
      sumGain();
      break;
    }
    case wtKaiser: {
      const double m = (n - 1) / 2.0, i0 = BesselI0(kaiserBeta);
      for (int j = 0; j < n; ++j) {
        const double r = (j - m) / m;
        // For n = 1, m is 0, so r is 0/0; the NaN weight makes the finiteness check below return
        // false.
        w[j] = BesselI0(kaiserBeta * std::sqrt(1 - r * r)) / i0;
      }
      sumGain();
      break;
    }
    case wtChebyshev:
      // Success and the gain are left to ChebyshevWindow.
      if (!ChebyshevWindow(n, gain, w.data(), sidelobeAtt / (12.0 * n))) return false;
      break;
    case wtExponent:
      // The weights fall from 1 at j = 0 to 0.01 at j = n−1. For n = 1 the exponent is 0/0, and
      // the call fails the finiteness check.
      for (int j = 0; j < n; ++j) w[j] = std::exp(std::log(0.01) * j / (n - 1));
      break;
  }
  // Every weight and the gain must be finite, so NaN and infinity from any branch become a false
  // return.
  for (double v : w)
    if (!std::isfinite(v)) return false;
  return std::isfinite(gain);
}

// ---- TAnalysis ---------------------------------------------------------------------

TAnalysis::~TAnalysis() {
  // Unregisters from the channel so it does not notify an analysis that no longer exists.
  if (mpoint_) mpoint_->RemoveFreeNotification(this);
}

void TAnalysis::SetMPoint(TMeasuringPoint* value) {
  // Unregisters only from a different previous channel, then registers with the new one. The
  // cached signal pointer always follows the channel.
  if (mpoint_ && mpoint_ != value) mpoint_->RemoveFreeNotification(this);
  mpoint_ = value;
  signal_ = value ? value->TimeSignal() : nullptr;
  if (value) value->FreeNotification(this);
}

void TAnalysis::ChannelRemoved(TMeasuringPoint* channel) {
  // Both pointers are cleared so that no later call reaches the freed channel or its signal.
  if (channel == mpoint_) {
    mpoint_ = nullptr;
    signal_ = nullptr;
  }
}

bool TAnalysis::TryAnalyzeData() {
  try {
    // On success valid_ is whatever AnalyzeData left, which is unchanged when it returned early.
    AnalyzeData();
  } catch (const std::exception& e) {
    valid_ = false;
    statusText_ = e.what();
  }
  return valid_;
}

// ---- TFFTAnalysis: options ---------------------------------------------------------

TFFTAnalysis::TFFTAnalysis() {
  // The beta must match the default attenuation from the start: setting the
  // same attenuation again changes nothing.
  kaiserBeta_ = KaiserBetaFor(sidelobeAtt_);
}

TFFTAnalysis::~TFFTAnalysis() = default;

void TFFTAnalysis::SetTraceInterval(double p) { traceInterval_ = std::clamp(p, 0.0, 100.0); }

void TFFTAnalysis::SetZeroPadding(int z) {
  // Zero is taken as 1, large values are capped at 2^30, and the rest round up to a power of two,
  // so 3 becomes 4 and 5 becomes 8.
  if (z < 0) throw EInvalidParameter("Invalid zero padding: " + std::to_string(z));
  if (z == 0) z = 1;
  if (z > (1 << 30)) z = 1 << 30;
  zeroPadding_ = static_cast<int>(std::bit_ceil(static_cast<unsigned>(z)));
  Recalculate();
}

void TFFTAnalysis::SetAveraged(unsigned n) {
  if (n == averaged_) return;
  averaged_ = n;
  dirty_ = true;
}

void TFFTAnalysis::SetAveraging(TAveraging a) {
  if (a == averaging_) return;
  averaging_ = a;
  averaged_ = 0;
  dirty_ = true;
}

void TFFTAnalysis::SetExponentialDecay(int k) {
  if (k == exponentialDecay_) return;
  // The comparison uses the raw value, so setting 0 while 1 is stored still marks the analysis
  // dirty.
  exponentialDecay_ = k < 1 ? 1 : k;
  dirty_ = true;
}

void TFFTAnalysis::SetSpectrumType(TSpectrumType t) {
  if (t == spectrumType_) return;
  spectrumType_ = t;
  averaged_ = 0;
  dirty_ = true;
  Recalculate();
}

void TFFTAnalysis::SetLogType(TLogType t) {
  if (t == logType_) return;
  logType_ = t;
  dirty_ = true;
  Recalculate();
}

void TFFTAnalysis::SetLogSpan(TLogSpan s) {
  if (s == logSpan_) return;
  logSpan_ = s;
  // The span in dB comes from the table, for example ls90 gives 90.
  logSpanDb_ = TLogSpanDb[static_cast<std::size_t>(s)];
  dirty_ = true;
  Recalculate();
}

void TFFTAnalysis::SetDCDump(bool b) {
  if (b == dcDump_) return;
  dcDump_ = b;
  dirty_ = true;
  Recalculate();
}

void TFFTAnalysis::SetScaleFactor(double f) {
  if (f == scaleFactor_) return;
  scaleFactor_ = f;
  dirty_ = true;
  Recalculate();
}

void TFFTAnalysis::SetIntegration(TIntegration i) {
  // There is no equality test and no dirty flag here; only a recalculation is requested.
  integration_ = i;
  Recalculate();
}

void TFFTAnalysis::SetGetStandardDeviation(bool b) {
  getStandardDeviation_ = b;
  // With averages present and the deviation option on, the deviation spectrum is shown at once,
  // without a new transform.
  if (averaged_ != 0 && standardDeviation_) {
    ResultSpectrum.Assign(DeviationSpectrum);
    ResultSpectrum.CopyValues(DeviationSpectrum);
  }
}

double TFFTAnalysis::WindowGain() const {
  // The three length-dependent windows return the gains cached by the last BuildWindow. The others
  // use the fixed table.
  switch (window_) {
    case wtCosineTappered:
      return taperGain_;
    case wtKaiser:
      return kaiserGain_;
    case wtChebyshev:
      return chebyshevGain_;
    default:
      return FixedWindowGain(window_);
  }
}

std::vector<double> BuildTimeWindow(TTimeWindow window, int n, double kaiserBeta,
                                    double sidelobeAtt, double& gain, const std::string& failText) {
  std::vector<double> w;
  gain = 1;
  bool built = false;
  try {
    built = ComputeTimeWindow(window, n, kaiserBeta, sidelobeAtt, w, gain);
  } catch (const std::bad_alloc&) {
    // The size reported is 8 bytes per weight, so n = 1024 reports 8192.
    throw EOutOfMemory("Out of memory! Attempted to allocate " + std::to_string(8LL * n) +
                       " bytes.");
  }
  if (!built) throw EFloatingPointErr(failText);
  return w;
}

void CheckLibrary(const char* what) {
  const int status = platform::nspGetErrStatus();
  if (status != platform::NSP_StsOk)
    throw std::runtime_error(std::string(what) + ": " + platform::nspErrorStr(status));
}

void TFFTAnalysis::BuildWindow(int n) {
  double gain = 1;
  windowVector_ =
      BuildTimeWindow(window_, n, kaiserBeta_, sidelobeAtt_, gain, "AmpltAnalysis.SetTimeWindow");
  // A new vector invalidates the cached mean square, and the record of what was built is what
  // WindowCurrent compares against.
  windowPowerKnown_ = false;
  builtWindow_ = window_;
  builtAtt_ = sidelobeAtt_;
  // For n = 0 the cached gains keep their earlier values instead of taking the fixed fallback.
  if (n > 0) {
    if (window_ == wtKaiser) kaiserGain_ = gain;
    if (window_ == wtChebyshev) chebyshevGain_ = gain;
    if (window_ == wtCosineTappered) taperGain_ = gain;
  }
}

double WindowPower(const std::vector<double>& w) {
  if (w.empty()) return 1.0;
  double sum = 0;
  // This is the mean square of the weights; a periodic Hann window gives 0.375.
  for (double v : w) sum += v * v;
  return sum / static_cast<double>(w.size());
}

double TFFTAnalysis::WindowVectorPower() const {
  // The cache is computed lazily and is mutable, so the const accessor can fill it.
  if (!windowPowerKnown_) {
    windowPower_ = WindowPower(windowVector_);
    windowPowerKnown_ = true;
  }
  return windowPower_;
}

bool TFFTAnalysis::WindowCurrent(int n) const {
  if (builtWindow_ != window_ || static_cast<int>(windowVector_.size()) != n) return false;
  // Only Kaiser and Chebyshev weights depend on the attenuation, so for the other windows a
  // changed attenuation does not force a rebuild.
  const bool dependsOnAtt = window_ == wtKaiser || window_ == wtChebyshev;
  return !dependsOnAtt || builtAtt_ == sidelobeAtt_;
}

void TFFTAnalysis::SetWindow(TTimeWindow w) {
  // The choice is kept even before a channel is linked; the vector follows the
  // channel's length when the spectrum is computed.
  const bool changed = w != window_;
  window_ = w;
  if (!mpoint_) return;
  const int n = signal_ ? signal_->Length() : 0;
  // The vector is rebuilt when the window changed or the channel's length no longer matches.
  if (changed || static_cast<int>(windowVector_.size()) != n) BuildWindow(n);
  Recalculate();
}

void TFFTAnalysis::SetSidelobeAtt(double a) {
  // The comparison happens before clamping, and the attenuation is limited to 13 to 300 dB. A
  // request of 10 stores 13, which gives beta 0.
  if (a == sidelobeAtt_) return;
  dirty_ = true;
  a = std::clamp(a, 13.0, 300.0);
  kaiserBeta_ = KaiserBetaFor(a);
  sidelobeAtt_ = a;
  if (mpoint_ && (window_ == wtKaiser || window_ == wtChebyshev)) {
    try {
      BuildWindow(signal_ ? signal_->Length() : 0);
    } catch (const EFloatingPointErr&) {
      // A build failure is rethrown with this setter's text, so the caller sees which option
      // failed.
      throw EFloatingPointErr("AmpltAnalysis.SetSidelobeAtt");
    }
  }
  Recalculate();
}

void TFFTAnalysis::SetLogarithmic(bool b) {
  logarithmic_ = b;
  // The view is rebuilt from AverageSpectrum. A power spectrum is square-rooted first, so its
  // decibels are those of the amplitude. Decibels apply only to magnitude types, never to real,
  // imaginary or complex ones.
  ResultSpectrum.CopyValues(AverageSpectrum);
  if (logarithmic_ && spectrumType_ == stPower) ResultSpectrum.SqrtValues();
  ResultSpectrum.FindMaxMin();
  if (logarithmic_ && spectrumType_ != stReal && spectrumType_ != stComplex &&
      spectrumType_ != stImaginary) {
    ResultSpectrum.ToDecibel(logType_ == ltAbsolute, logSpanDb_, 10);
    ResultSpectrum.FindMaxMin();
  }
  dirty_ = true;
  UpdateMarks();
}

void TFFTAnalysis::ApplyOptions(const TFFTOptions& o) {
  const bool saved = autoCalculate_;
  // With auto-calculation off, the setters below only store their options. Setting the attenuation
  // before the window means that a rebuild inside SetWindow already uses the new beta.
  autoCalculate_ = false;  // one computation at most, by the caller
  SetSidelobeAtt(o.SidelobeAtt);
  SetZeroPadding(o.ZeroPadding);
  SetSpectrumType(o.SpectrumType);
  SetLogType(o.LogType);
  SetLogSpan(o.LogSpan);
  SetDCDump(o.DCDump);
  SetScaleFactor(o.ScaleFactor);
  SetIntegration(o.Integration);
  SetWindow(o.Window);
  // These two are stored directly, so the log view is not re-derived until the next AnalyzeData.
  logarithmic_ = o.Logarithmic;
  phases_ = o.Phases;
  dirty_ = true;
  autoCalculate_ = saved;
}

void TFFTAnalysis::SetMPoint(TMeasuringPoint* value) { TAnalysis::SetMPoint(value); }

void TFFTAnalysis::Assign(const TFFTAnalysis& source) {
  // A self-assignment guard is needed because the setters compare against the fields they would
  // copy.
  if (&source == this) return;
  active_ = source.active_;
  // Options are copied through the setters so that derived values follow them, such as beta, span
  // in dB and power-of-two padding.
  SetMPoint(source.mpoint_);
  ResultSpectrum.Assign(source.ResultSpectrum);
  SetSidelobeAtt(source.sidelobeAtt_);
  SetZeroPadding(source.zeroPadding_);
  SetSpectrumType(source.spectrumType_);
  SetLogType(source.logType_);
  logarithmic_ = source.logarithmic_;
  SetLogSpan(source.logSpan_);
  SetDCDump(source.dcDump_);
  SetScaleFactor(source.scaleFactor_);
  SetAveraging(source.averaging_);
  SetAverages(source.averages_);
  SetIntegration(source.integration_);
  SetExponentialDecay(source.exponentialDecay_);
  SetWindow(source.window_);
  SetTraceInterval(source.traceInterval_);
  SetPeakTrace(source.peakTrace_);
  SetTHDHarmonics(source.thdHarmonics_);
  SetTHD(source.thd_);
  SetTHDNoise(source.thdNoise_);
  SetLargestPeaks(source.largestPeaks_);
  SetInterpolation(source.interpolation_);
  SetPhases(source.phases_);
}

// ---- TFFTAnalysis: the spectrum ------------------------------------------------------

void TFFTAnalysis::ApplyWindow(int m) {
  if (window_ == wtRectangular) return;
  // Rebuilt whenever it does not fit: a spectrum is never silently left
  // unwindowed because the window was chosen before the channel was sized.
  if (!WindowCurrent(m)) BuildWindow(m);
  const int n = WorkSignal.Length();
  // Only the last m samples of the n-long buffer are weighted; the padding before them is left
  // untouched.
  double* s = WorkSignal.Samples() + n - 1;  // sample n - 1 - k takes weight k
  const double* w = windowVector_.data();
  for (int k = 0; k < m; ++k) s[-k] *= w[k];
  // The imaginary part, when the buffer has one, gets the same weights.
  if (double* im = WorkSignal.ImagSamples()) {
    im += n - 1;
    for (int k = 0; k < m; ++k) im[-k] *= w[k];
  }
}

bool TFFTAnalysis::PrepareWork() {
  if (!mpoint_) throw EMPointIsNil("MPoint = nil");
  // An inactive analysis or channel, or an empty signal, is not an error: the caller keeps its
  // previous result.
  if (!active_ || !mpoint_->Active() || !signal_ || signal_->Length() == 0) return false;
  TTimeSignal& x = *signal_;
  const int m = x.Length();
  const long long n = static_cast<long long>(m) * zeroPadding_;
  // Example: m = 2^20 with padding 2^11 gives 2^31, which is over the limit and throws.
  if (n > INT_MAX / 2) throw EInvalidParameter("Transform length too large: " + std::to_string(n));
  isComplex_ = x.Complex();
  // The transform works on powers of two; the channel always delivers them.
  if (!std::has_single_bit(static_cast<unsigned long long>(n)))
    throw EInvalidParameter("Transform length is not a power of two: " + std::to_string(n));
  if (!isComplex_ && n < 2)
    throw EInvalidParameter("At least 2 samples are needed for a spectrum.");
  workLength_ = static_cast<int>(n);
  workDuration_ = zeroPadding_ * x.SampleTime();
  if (dcDump_) x.CalcMean();
  WorkSignal.Assign(x);
  WorkSignal.SetLength(workLength_);
  WorkSignal.SetSampleTime(workDuration_);
  if (zeroPadding_ > 1) WorkSignal.ClearSamples();
  WorkSignal.CopyReversed(x);
  if (dcDump_) {
    double* s = WorkSignal.Samples();
    // DC is removed only from the m signal samples at the end, so the padding is not shifted.
    for (int j = workLength_ - m; j < workLength_; ++j) s[j] -= WorkSignal.Mean;
  }
  ApplyWindow(m);
  // A real transform keeps n/2 bins and a complex one keeps n. For m = 1024 and padding 2, a real
  // signal gives 1024 bins.
  ResultSpectrum.SetLength(isComplex_ ? workLength_ : workLength_ / 2);
  ResultSpectrum.SetSampleTime(workDuration_);
  return true;
}

void TFFTAnalysis::ApplyIntegration() {
  // This runs after the amplitude scaling and, for power spectra, before squaring, so the square
  // is taken of the integrated amplitude.
  switch (integration_) {
    case inOnce:
      ResultSpectrum.Integrate();
      break;
    case inTwice:
      ResultSpectrum.Integrate();
      ResultSpectrum.Integrate();
      break;
    case diffOnce:
      ResultSpectrum.Differentiate();
      break;
    case diffTwice:
      ResultSpectrum.Differentiate();
      ResultSpectrum.Differentiate();
      break;
    default:
      break;
  }
}

void TFFTAnalysis::ApplyLogView() {
  if (!logarithmic_) return;
  // These are the same steps as SetLogarithmic, but they act on the freshly computed result.
  if (spectrumType_ == stPower) {
    ResultSpectrum.SqrtValues();
    ResultSpectrum.FindMaxMin();
  }
  if (spectrumType_ != stReal && spectrumType_ != stComplex && spectrumType_ != stImaginary) {
    ResultSpectrum.ToDecibel(logType_ == ltAbsolute, logSpanDb_, 10);
    ResultSpectrum.FindMaxMin();
  }
}

void TFFTAnalysis::AnalyzeData() {
  if (!mpoint_) throw EMPointIsNil("MPoint = nil");
  // These two modes stop once the count reaches the target; with Averages 0 the test is met at
  // once.
  if ((averaging_ == avFiniteLinear || averaging_ == avPeakHold) && averaged_ >= averages_) return;
  const bool wasValid = valid_;
  valid_ = false;
  if (!PrepareWork()) {
    valid_ = wasValid;  // nothing to do: the previous result stands
    return;
  }
  const int n = workLength_;
  // The order is log2 of the power-of-two length, so 2048 gives 11.
  const int order = std::countr_zero(static_cast<unsigned>(n));
  TSpectrum& r = ResultSpectrum;
  // A change in bin count restarts averaging, because old averages no longer line up with the
  // bins.
  if (AverageSpectrum.Length() != r.Length()) averaged_ = 0;
  AverageSpectrum.Assign(r);
  DeviationSpectrum.Assign(r);

  // When the length changes, the real path makes an extra call with the Init flag before the
  // transform, and both paths count it in tablePreparations_.
  const int flags = n != lastFftLength_ ? platform::NSP_Forw + platform::NSP_Init : 0;
  if (!isComplex_) {
    FftOutput.SetLength(n);
    platform::nspdGoertzReset(&realGoertz_);
    if (flags) {
      platform::nspdRealFftNip(WorkSignal.Samples(), FftOutput.Samples(), order, flags);
      lastFftLength_ = n;
      ++tablePreparations_;
    }
    platform::nspdRealFftNip(WorkSignal.Samples(), FftOutput.Samples(), order, platform::NSP_Forw);
  } else {
    platform::nspzGoertzReset(&complexGoertz_);
    if (flags) {
      lastFftLength_ = n;
      ++tablePreparations_;
    }
    platform::nspzrFftNip(WorkSignal.Samples(), WorkSignal.ImagSamples(), r.Values(), r.Phases(),
                          order, platform::NSP_Forw);
  }
  // One status check covers both paths, and both report under the RealFFTNip text.
  errorStatus_ = platform::nspGetErrStatus();
  if (errorStatus_ != platform::NSP_StsOk) {
    errorText_ = platform::nspErrorStr(errorStatus_);
    throw std::runtime_error("RealFFTNip: " + errorText_);
  }
  const int l = r.Length();
  if (!isComplex_) SplitComplex(l, FftOutput.Samples(), r.Values(), r.Phases());

  // Amplitude scaling: G Z S / L, the DC bin included (it is divided by L
  // like every other bin).
  const double scale = WindowGain() * zeroPadding_ * scaleFactor_ / l;
  const auto toAmplitude = [&] {
    // Phase angles are computed only when they are requested or are the output itself.
    if (phases_ || spectrumType_ == stPhase)
      r.ComplexToAmplitude();
    else
      r.ComplexToAmplitudeOnly();
  };
  switch (spectrumType_) {
    case stAmplt:
    case stPhase:
      toAmplitude();
      r.ScaleValues(scale);
      ApplyIntegration();
      break;
    case stRMS:
      toAmplitude();
      // RMS is the scaled amplitude times 1/√2.
      r.ScaleValues(scale * 0.707106781);
      ApplyIntegration();
      break;
    case stPower:
      toAmplitude();
      r.ScaleValues(scale);
      ApplyIntegration();
      SquareValues(l, r.Values());
      break;
    default:
      // For complex, real and imaginary spectra, both parts are scaled.
      r.ScaleValuesBoth(scale);
      ApplyIntegration();
      break;
  }

  Average();

  AverageSpectrum.FindMaxMin();
  r.Assign(AverageSpectrum);
  // Deviation takes precedence: when it is requested, it overwrites any averaged values copied
  // first.
  if (averaging_ != avNone && !getStandardDeviation_) r.CopyValues(AverageSpectrum);
  if (getStandardDeviation_) r.CopyValues(DeviationSpectrum);

  ApplyLogView();

  r.AverageCount = averaged_;
  dirty_ = false;
  realReady_ = complexReady_ = true;
  AnalyzePeaks();
  // valid_ becomes true only after every step has succeeded; any throw leaves it false.
  valid_ = true;
  statusText_.clear();
}

void TFFTAnalysis::AnalyzeData1() {
  if (!signal_) return;
  // The FFT output buffer is resized to the signal length, so it is not padded.
  FftOutput.SetLength(signal_->Length());
  // At most half the length plus one bins are split, and never more than the result holds; a
  // 1024-sample signal with a 512-bin result splits 512.
  const int l = std::min(ResultSpectrum.Length(), FftOutput.Length() / 2 + 1);
  SplitComplex(l, FftOutput.Samples(), ResultSpectrum.Values(), ResultSpectrum.Phases());
}

}  // namespace belvaro::dsp
