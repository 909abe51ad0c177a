// Time-domain processing of a channel: window, mean removal, integration or
// differentiation, correlations, cosine transforms, cepstrum, and searches for
// extremes and zero crossings on the result.
#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <numbers>

#include "analysis/spectral/dsp/Dsp.h"
#include "analysis/spectral/dsp/DspErrors.h"
#include "analysis/spectral/dsp/SignalAnalysis.h"

namespace belvaro::dsp {
namespace {

// Clears the first count samples, real and imaginary, which differentiation leaves at the start.
// count is clipped to the signal length.
void ZeroFirst(TTimeSignal& s, int count) {
  count = std::min(count, s.Length());
  std::fill_n(s.Samples(), count, 0.0);
  if (s.ImagSamples()) std::fill_n(s.ImagSamples(), count, 0.0);
}

}  // namespace

// Owns the point and the FFT that only the cepstrum uses, and derives the Kaiser beta from the
// initial attenuation.
TTimeAnalysis::TTimeAnalysis()
    : cepstrumPoint_(std::make_unique<TSpectrumPoint>()),
      cepstrumFft_(std::make_unique<TFFTAnalysis>()) {
  kaiserBeta_ = KaiserBetaFor(sidelobeAtt_);
}

TTimeAnalysis::~TTimeAnalysis() {
  // Unregisters so the channel no longer notifies this object once it is destroyed.
  if (spoint_) spoint_->RemoveFreeNotification(this);
}

// Moves the free notification from the old channel to the new one, so ChannelRemoved can clear
// spoint_ before that channel goes away.
void TTimeAnalysis::SetSPoint(TMeasuringPoint* p) {
  if (spoint_ && spoint_ != p) spoint_->RemoveFreeNotification(this);
  spoint_ = p;
  if (p) p->FreeNotification(this);
}

void TTimeAnalysis::ChannelRemoved(TMeasuringPoint* channel) {
  TAnalysis::ChannelRemoved(channel);
  if (channel == spoint_) spoint_ = nullptr;
}

// Ignored without a main channel. Keeps at least 2 taps and keeps corrTaps2_ strictly below
// corrTaps1_: n 1 gives 2, and a corrTaps2_ of 5 then drops to 1.
void TTimeAnalysis::SetCorrTaps1(int n) {
  if (!mpoint_) return;
  corrTaps1_ = std::max(n, 2);
  if (corrTaps2_ >= corrTaps1_) corrTaps2_ = corrTaps1_ - 1;
}

void TTimeAnalysis::SetCorrTaps2(int n) {
  // Ignored without a second channel. Negative values become 0, and values at or above corrTaps1_
  // become corrTaps1_ - 1.
  if (!spoint_) return;
  n = std::max(n, 0);
  corrTaps2_ = n >= corrTaps1_ ? corrTaps1_ - 1 : n;
}

void TTimeAnalysis::BuildWindow(int n) {
  double gain = 1;
  windowVector_ =
      BuildTimeWindow(window_, n, kaiserBeta_, sidelobeAtt_, gain,
                      "The time window cannot be built for " + std::to_string(n) + " samples.");
  // Records what the vector was built for, so ApplyWindow can tell when it is out of date.
  builtWindow_ = window_;
  builtAtt_ = sidelobeAtt_;
}

void TTimeAnalysis::SetSidelobeAtt(double a) {
  // The early return compares against the unclamped value. The value is clamped to 13..300 before
  // use, and only Kaiser and Chebyshev windows are rebuilt, because only they depend on it.
  if (a == sidelobeAtt_) return;
  a = std::clamp(a, 13.0, 300.0);
  kaiserBeta_ = KaiserBetaFor(a);
  sidelobeAtt_ = a;
  if (mpoint_ && mpoint_->TimeSignal() && (window_ == wtKaiser || window_ == wtChebyshev))
    BuildWindow(mpoint_->TimeSignal()->Length());
}

void TTimeAnalysis::SetAverages(int n) {
  // Only 0 has an effect: it clears the count here and in the cepstrum FFT. Any other value is
  // ignored.
  if (n != 0) return;
  averages_ = 0;
  cepstrumFft_->ResetAveraging();
}

void TTimeAnalysis::SetWindow(TTimeWindow w) {
  const bool changed = w != window_;
  window_ = w;
  if (!mpoint_ || !mpoint_->TimeSignal()) return;
  const int n = mpoint_->TimeSignal()->Length();
  // Rebuilds when the window type is new or the channel length no longer matches the vector.
  if (changed || static_cast<int>(windowVector_.size()) != n) BuildWindow(n);
}

void TTimeAnalysis::ResetAveraging() {
  averages_ = 0;
  cepstrumFft_->ResetAveraging();
}

void TTimeAnalysis::ApplyWindow() {
  if (window_ == wtRectangular || !mpoint_ || !mpoint_->TimeSignal()) return;
  const int m = mpoint_->TimeSignal()->Length();
  const bool dependsOnAtt = window_ == wtKaiser || window_ == wtChebyshev;
  // Rebuilds on demand when the type, the length or, for windows that depend on attenuation, the
  // attenuation differ from the last build.
  if (builtWindow_ != window_ || static_cast<int>(windowVector_.size()) != m ||
      (dependsOnAtt && builtAtt_ != sidelobeAtt_))
    BuildWindow(m);
  // Only the first min(window, result) samples are weighted, and the rest keep their values.
  const int count = std::min(m, resultData_.Length());
  double* s = resultData_.Samples();
  double* im = resultData_.ImagSamples();
  for (int i = 0; i < count; ++i) {
    s[i] *= windowVector_[static_cast<std::size_t>(i)];
    if (im) im[i] *= windowVector_[static_cast<std::size_t>(i)];
  }
}

void TTimeAnalysis::PrepareCopy(const TMeasuringPoint& channel, TTimeSignal& copy) {
  const TTimeSignal& x = *channel.TimeSignal();
  copy.Assign(x);
  copy.CopySamples(&x);
  // When enabled, mean removal runs before and after each integration, because any remaining
  // offset would integrate into a ramp.
  auto removeMean = [&] {
    if (!removeDC_) return;
    copy.CalcMean();
    copy.RemoveMean();
  };
  removeMean();
  switch (integration_) {
    case inOnce:
      copy.Integrate();
      removeMean();
      break;
    case inTwice:
      copy.Integrate();
      removeMean();
      copy.Integrate();
      removeMean();
      break;
    case diffOnce:
      copy.Differentiate();
      // Differentiation gets no mean removal. Its first 2 or 4 samples are zeroed instead.
      ZeroFirst(copy, 2);
      break;
    case diffTwice:
      copy.Differentiate();
      copy.Differentiate();
      ZeroFirst(copy, 4);
      break;
    default:
      break;
  }
}

void TTimeAnalysis::AnalyzeData() {
  if (!mpoint_) throw EMPointIsNil("MPoint = nil");
  if (!active_ || !mpoint_->Active()) return;
  if (!mpoint_->TimeSignal()) throw EInvalidParameter("MPoint.TimeSignal = nil");
  if (mpoint_->TimeSignal()->Length() == 0) throw EDataLengthIsZero("MPoint.TimeSignal.Length = 0");
  // Cleared before the work so that a thrown error leaves the result marked invalid.
  valid_ = false;
  PrepareCopy(*mpoint_, mCopy_);
  TTimeSignal& c = mCopy_;
  TTimeSignal& r = resultData_;
  switch (transform_) {
    case ttWindow:
      r.SetComplex(c.Complex());
      r.SetLength(c.Length());
      r.SetSampleTime(c.SampleTime());
      if (msecs_) r.SetDisplayTime(r.SampleTime() * 1000);
      r.CopySamples(&c);
      r.ScaleSamples(scaleFactor_);
      ApplyWindow();
      break;
    case ttAutoCorr: {
      // Taps are clamped to 2..length, which still gives 2 for a one-sample signal, and the result
      // holds one value per tap.
      corrTaps1_ = std::max(std::min(corrTaps1_, c.Length()), 2);
      if (corrTaps2_ >= corrTaps1_) corrTaps2_ = corrTaps1_ - 1;
      const int taps = corrTaps1_;
      r.SetComplex(c.Complex());
      r.SetLength(taps);
      r.SetSampleTime(taps * c.SampleInterval());
      if (!c.Complex()) {
        platform::nspdAutoCorr(c.Samples(), c.Length(), r.Samples(), taps, autoCorrType_);
        CheckLibrary("AutoCorr");
      } else {
        // Complex data is packed into 2 * length real values for the complex routine and unpacked
        // from 2 * taps afterwards. sCopy_ serves as scratch space here.
        spare1_.SetComplex(false);
        spare1_.SetLength(2 * c.Length());
        spare1_.PackComplex(c);
        TTimeSignal& packed = sCopy_;
        packed.SetComplex(false);
        packed.SetLength(2 * taps);
        platform::nspzAutoCorr(spare1_.Samples(), c.Length(), packed.Samples(), taps,
                               autoCorrType_);
        CheckLibrary("AutoCorr");
        r.UnpackComplex(packed);
      }
      break;
    }
    case ttCrossCorr: {
      if (!spoint_) throw EMPointIsNil("SPoint = nil, no channel is attached!");
      if (!spoint_->TimeSignal()) throw EInvalidParameter("SPoint.TimeSignal = nil");
      if (spoint_->TimeSignal()->Length() == 0)
        throw EDataLengthIsZero("SPoint.TimeSignal.Length = 0");
      // The second channel gets the same mean removal and integration as the first.
      PrepareCopy(*spoint_, sCopy_);
      TTimeSignal& d = sCopy_;
      if (c.Complex() && !d.Complex())
        throw EInvalidParameter("MPoint = Complex, SPoint <> Complex");
      if (!c.Complex() && d.Complex())
        throw EInvalidParameter("MPoint <> Complex, SPoint = Complex");
      if (c.Complex())
        throw EInvalidParameter("Cross-correlation of complex channels is not supported.");
      corrTaps1_ = std::max(std::min(corrTaps1_, c.Length()), 2);
      corrTaps2_ = std::max(std::min(corrTaps2_, d.Length()), 0);
      if (corrTaps2_ >= corrTaps1_) corrTaps2_ = corrTaps1_ - 1;
      // One value per lag from corrTaps2_ to corrTaps1_ inclusive, so 100 and 20 give 81 values.
      const int count = corrTaps1_ - corrTaps2_ + 1;
      r.SetComplex(false);
      r.SetLength(count);
      r.SetSampleTime(count * c.SampleInterval());
      platform::nspdCrossCorr(c.Samples(), c.Length(), d.Samples(), d.Length(), r.Samples(),
                              corrTaps2_, corrTaps1_);
      CheckLibrary("CrossCorr");
      break;
    }
    case ttDct:
    case ttInverseDct: {
      const int flags = transform_ == ttDct ? platform::NSP_Forw : platform::NSP_Inv;
      r.SetComplex(c.Complex());
      r.SetLength(c.Length());
      r.SetSampleTime(c.SampleTime());
      platform::nspdDct(c.Samples(), r.Samples(), c.Length(), flags);
      CheckLibrary("Dct");
      if (c.Complex()) {
        platform::nspdDct(c.ImagSamples(), r.ImagSamples(), c.Length(), flags);
        CheckLibrary("Dct");
      }
      // The forward transform clears its first coefficient in the real part only.
      if (transform_ == ttDct) r.Samples()[0] = 0;
      break;
    }
    case ttCepstrum: {
      TSpectrumPoint& p = *cepstrumPoint_;
      // The point takes the channel's settings first and then the prepared samples, so the FFT
      // sees the mean-removed and integrated signal.
      p.Assign(*mpoint_);
      p.TimeSignal()->CopySamples(&c);
      p.SetSampleTime(c.SampleInterval() * p.TimeSignal()->Length());
      TFFTAnalysis& fft = *cepstrumFft_;
      // Asks for a power spectrum on a linear scale with no extra zero padding, using this
      // object's window, attenuation and averaging.
      fft.SetDCDump(true);
      fft.SetMPoint(&p);
      fft.SetLogarithmic(false);
      fft.SetZeroPadding(1);
      fft.SetSidelobeAtt(sidelobeAtt_);
      fft.SetWindow(window_);
      fft.SetAveraging(averaging_);
      fft.SetLogType(ltRelative);
      fft.SetSpectrumType(stPower);
      fft.AnalyzeData();
      averages_ = static_cast<int>(fft.Averages());
      TSpectrum& s = fft.ResultSpectrum;
      // Natural logarithm of the power, at most 15.2 below that of the maximum.
      s.ToDecibel(false, 304, std::numbers::e);
      // The factor maps the floor of 304 onto 304 * 0.05 = 15.2.
      s.ScaleValues(0.05);
      r.SetComplex(false);
      r.SetLength(c.Length());
      r.SetSampleTime(c.SampleTime());
      // The time axis spans half the sample time, and the length then follows the spectrum length.
      r.SetSampleTime(r.SampleTime() / 2);
      r.SetLength(s.Length());
      platform::nspdDct(s.Values(), r.Samples(), s.Length(), platform::NSP_Forw);
      CheckLibrary("Dct");
      // The first two cepstrum values are cleared.
      ZeroFirst(r, 2);
      break;
    }
  }
  if (transform_ != ttWindow && msecs_) r.SetDisplayTime(r.SampleTime() * 1000);
  r.FindMaxMin();
  dirty_ = false;
  valid_ = true;
  statusText_.clear();
}

void TTimeAnalysis::Extreme(double& t, bool maximum) {
  const TTimeSignal& r = resultData_;
  const int l = r.Length();
  const double dt = r.SampleInterval();
  // Needs at least two samples and a positive interval; otherwise t is left unchanged.
  if (l < 2 || !(dt > 0)) return;
  const double* s = r.Samples();
  auto beyond = [&](double a, double b) { return maximum ? a > b : a < b; };
  // Starts from the nearest sample, never sample 0. It walks left while the left neighbour lies
  // beyond, then right while the right one does, and snaps t to the sample it stops on. With dt
  // 0.001 and t 0.0052 the walk starts at sample 5.
  long long k = std::clamp<long long>(RoundEven(t / dt), 1, l - 1);
  while (k > 0 && beyond(s[k - 1], s[k])) --k;
  while (k < l - 1 && beyond(s[k + 1], s[k])) ++k;
  t = static_cast<double>(k) * dt;
}

void TTimeAnalysis::Maximum(double& t) { Extreme(t, true); }
void TTimeAnalysis::Minimum(double& t) { Extreme(t, false); }

void TTimeAnalysis::ZeroCrossing(double& t, double& v) {
  const TTimeSignal& r = resultData_;
  if (r.Length() == 0) throw EDataLengthIsZero("ResultData.Length = 0");
  if (r.SampleTime() == 0) throw ESampleTimeIsZero("ResultData.SampleTime = 0");
  const int l = r.Length();
  const double dt = r.SampleInterval();
  const double* s = r.Samples();
  // Negative times count as 0.
  if (t < 0) t = 0;
  const long long k = std::clamp<long long>(RoundEven(t / dt), 0, l - 1);
  v = s[k];
  if (v == 0) return;
  // Walk downhill in magnitude towards zero until the sign changes.
  int step = 0;
  // The right side is tried first. If neither neighbour is smaller in magnitude, t stays as it is
  // and v is the sample value.
  if (k + 1 < l && std::abs(s[k + 1]) < std::abs(s[k]))
    step = 1;
  else if (k > 0 && std::abs(s[k - 1]) < std::abs(s[k]))
    step = -1;
  if (step == 0) return;
  // If no sign change occurs before the end of the data, t and v keep their earlier values.
  for (long long j = k; j + step >= 0 && j + step < l; j += step) {
    const double a = s[j], b = s[j + step];
    // b == 0 also catches an exact zero reached from a negative value. Between 2 and -1, fraction
    // is 2/3, t lands 2/3 of a step from j, and v is 2 + (-3)(2/3) = 0.
    if ((a > 0) != (b > 0) || b == 0) {
      const double fraction = a / (a - b);
      const double position = static_cast<double>(j) + step * fraction;
      t = position * dt;
      v = a + (b - a) * fraction;
      return;
    }
  }
}

void TTimeAnalysis::Assign(const TTimeAnalysis& source) {
  // Channels are set first because SetCorrTaps1 and SetCorrTaps2 ignore values without them. Taps1
  // comes before taps2, which is limited by it, and the attenuation before SetWindow, so a rebuilt
  // window uses the new beta.
  if (&source == this) return;
  spare_ = source.spare_;
  SetSPoint(source.spoint_);
  SetMPoint(source.mpoint_);
  resultData_.Assign(source.resultData_);
  removeDC_ = source.removeDC_;
  autoCorrType_ = source.autoCorrType_;
  SetCorrTaps1(source.corrTaps1_);
  SetCorrTaps2(source.corrTaps2_);
  SetSidelobeAtt(source.sidelobeAtt_);
  averaging_ = source.averaging_;
  // The average count is only cleared when the source has none; otherwise this object keeps its
  // own count.
  SetAverages(source.averages_);
  msecs_ = source.msecs_;
  scaleFactor_ = source.scaleFactor_;
  SetWindow(source.window_);
  transform_ = source.transform_;
  integration_ = source.integration_;
  SetWindowSize(source.windowSize_);
}

}  // namespace belvaro::dsp
