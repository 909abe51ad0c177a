/*
 * Implements mark lists, time-signal and spectrum buffers, and the channel classes that own one of
 * each. A TSpectrumPoint creates both buffers and sizes them together: the time length is rounded
 * up to a power of two, and the spectrum gets half of it, or all of it in complex mode. Each
 * SetLength allocates replacement arrays before changing anything, keeps the ratio SampleTime /
 * Length, and then recomputes the derived rates through SetSampleTime. Spectrum conversions work
 * in place, so values_ and phases_ hold either real and imaginary parts or amplitude and phase,
 * depending on the last conversion called. Listeners registered with FreeNotification are told
 * when their channel is destroyed.
 */
#include "analysis/spectral/dsp/MeasuringPoint.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <numbers>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "analysis/spectral/dsp/Dsp.h"
#include "analysis/spectral/dsp/DspErrors.h"

namespace belvaro::dsp {
namespace {

// Arrays carry four spare elements past Length.
std::vector<double> NewArray(int n) {
  // The four spare elements are included in the count, and count * 8 reports the size in bytes of
  // a double array; n is never negative here because callers run RefuseNegative first.
  const std::size_t count = static_cast<std::size_t>(n) + 4;
  try {
    return std::vector<double>(count, 0.0);
  } catch (const std::bad_alloc&) {
    // Both allocation failures are turned into the same EOutOfMemory, so callers need to handle
    // only one error type.
    throw EOutOfMemory("Out of memory! Attempted to allocate " + std::to_string(count * 8) +
                       " bytes.");
  } catch (const std::length_error&) {
    throw EOutOfMemory("Out of memory! Attempted to allocate " + std::to_string(count * 8) +
                       " bytes.");
  }
}

// Runs before any allocation, so a negative length never becomes a huge size_t count.
void RefuseNegative(int n) {
  if (n < 0) throw EInvalidParameter("Invalid memory size: " + std::to_string(n));
}

}  // namespace

// ---- TMarkList ---------------------------------------------------------------

void TMarkList::Delete(int i) {
  if (i >= 0 && i < Count()) marks_.erase(marks_.begin() + i);
}

bool TMarkList::GetMark(int i, TSpectrumMark& mark) const {
  if (i < 0 || i >= Count()) return false;
  mark = marks_[static_cast<std::size_t>(i)];
  return true;
}

void TMarkList::ReplaceMark(int i, const TSpectrumMark& mark) {
  if (i >= 0 && i < Count()) marks_[static_cast<std::size_t>(i)] = mark;
}

void TMarkList::SortMarks() {
  // by takes a pointer to a member; stable_sort keeps marks with equal keys in their previous
  // order.
  auto by = [&](auto field) {
    std::stable_sort(
        marks_.begin(), marks_.end(),
        [&](const TSpectrumMark& a, const TSpectrumMark& b) { return a.*field < b.*field; });
  };
  switch (SortKey) {
    case 0:
      by(&TSpectrumMark::Frequency);
      break;
    case 1:
      by(&TSpectrumMark::Amplitude);
      break;
    case 2:
      by(&TSpectrumMark::Phase);
      break;
    case 3:
      by(&TSpectrumMark::Value6);
      break;
    default:
      break;
  }
}

// ---- TTimeSignal -------------------------------------------------------------

void TTimeSignal::SetLength(int n) {
  RefuseNegative(n);
  // New arrays are made before anything changes, so a failure leaves the
  // buffer as it was.
  std::vector<double> samples, imag;
  // The real array is replaced only when it is empty or the length changes; a call with the same
  // length keeps the samples, which is what SetComplex relies on.
  const bool newSamples = samples_.empty() || n != length_;
  if (newSamples) samples = NewArray(n);
  const bool newImag = complex_ && (imag_.empty() || n != length_);
  if (newImag) imag = NewArray(n);
  if (newSamples) samples_ = std::move(samples);
  if (complex_) {
    if (newImag) imag_ = std::move(imag);
  } else {
    // A real signal releases the imaginary storage entirely.
    imag_.clear();
    imag_.shrink_to_fit();
  }
  // Keeps the sampling interval: 1 s over 1024 samples resized to 2048 becomes 2 s. On the first
  // sizing (length_ 0) the stored record time is kept as it is.
  if (length_ != 0) sampleTime_ = sampleTime_ / length_ * n;
  length_ = n;
  // Recomputes the rate and interval for the new length and also resets the display time to the
  // record time.
  SetSampleTime(sampleTime_);
}

void TTimeSignal::SetSampleTime(double t) {
  // !(t > 0) also rejects NaN, not only zero and negative values.
  if (!(t > 0)) return;
  sampleTime_ = t;
  displayTime_ = t;
  if (length_ > 0) {
    // Example: 1024 samples over 0.5 s give a rate of 2048 per second and an interval of 1/2048 s.
    sampleRate_ = length_ / t;
    sampleInterval_ = t / length_;
  } else {
    sampleRate_ = sampleInterval_ = 0;
  }
}

void TTimeSignal::SetComplex(bool b) {
  complex_ = b;
  // Resizing to the current length only allocates or frees the imaginary array; the real samples
  // stay untouched.
  SetLength(length_);
}

void TTimeSignal::CopySamples(const TTimeSignal* src) {
  if (!src) return;
  // Copies only the overlapping prefix; any destination tail beyond m keeps its old values.
  // Imaginary parts are copied only when both signals are complex.
  const int m = std::min(length_, src->length_);
  std::copy_n(src->samples_.data(), m, samples_.data());
  if (complex_ && src->complex_) std::copy_n(src->imag_.data(), m, imag_.data());
}

void TTimeSignal::CopyReversed(const TTimeSignal& src) {
  const int l = length_, m = std::min(length_, src.length_);
  const bool both = complex_ && src.complex_;
  // Example with l = 8 and m = 4: j runs 7 down to 4, writing src[0] to [7] and src[3] to [4].
  for (int j = l - 1; j >= l - m; --j) {
    samples_[j] = src.samples_[l - 1 - j];
    if (both) imag_[j] = src.imag_[l - 1 - j];
  }
}

void TTimeSignal::PackComplex(const TTimeSignal& src) {
  // Interleaves re, im pairs of a complex source into this real buffer; count is limited by half
  // of this length.
  if (!src.complex_ || complex_) return;
  const int count = std::min(length_ / 2, src.length_);
  for (int i = 0; i < count; ++i) {
    samples_[2 * i] = src.samples_[i];
    samples_[2 * i + 1] = src.imag_[i];
  }
}

void TTimeSignal::PackSpectrum(const TSpectrum& s) {
  if (complex_) return;
  // Same interleaving as PackComplex, but taking values and phases from a spectrum.
  const int count = std::min(length_ / 2, s.Length());
  for (int i = 0; i < count; ++i) {
    samples_[2 * i] = s.Values()[i];
    samples_[2 * i + 1] = s.Phases()[i];
  }
}

void TTimeSignal::UnpackComplex(const TTimeSignal& src) {
  // Reverses PackComplex: splits the interleaved pairs of a real source into real and imaginary
  // arrays.
  if (src.complex_ || !complex_) return;
  const int count = std::min(length_, src.length_ / 2);
  for (int i = 0; i < count; ++i) {
    samples_[i] = src.samples_[2 * i];
    imag_[i] = src.samples_[2 * i + 1];
  }
}

void TTimeSignal::ClearSamples() {
  // Clears the whole vectors, including the four spare elements.
  std::fill(samples_.begin(), samples_.end(), 0.0);
  std::fill(imag_.begin(), imag_.end(), 0.0);
}

void TTimeSignal::CalcMean() {
  Mean = ImagMean = 0;
  if (length_ == 0) return;
  double sum = 0, imagSum = 0;
  for (int i = 0; i < length_; ++i) sum += samples_[i];
  if (complex_)
    for (int i = 0; i < length_; ++i) imagSum += imag_[i];
  Mean = sum / length_;
  ImagMean = imagSum / length_;
}

void TTimeSignal::RemoveMean() {
  // Subtracts the Mean and ImagMean stored by the last CalcMean; nothing is recomputed here.
  for (int i = 0; i < length_; ++i) samples_[i] -= Mean;
  if (complex_)
    for (int i = 0; i < length_; ++i) imag_[i] -= ImagMean;
}

void TTimeSignal::FindMaxMin() {
  if (length_ < 1) {
    MaxValue = MinValue = 0;
    return;
  }
  MaxValue = MinValue = samples_[0];
  for (int i = 1; i < length_; ++i) {
    if (samples_[i] > MaxValue) MaxValue = samples_[i];
    if (samples_[i] < MinValue) MinValue = samples_[i];
  }
}

void TTimeSignal::ScaleSamples(double f) {
  if (f == 1) return;
  for (int i = 0; i < length_; ++i) samples_[i] *= f;
  if (complex_)
    for (int i = 0; i < length_; ++i) imag_[i] *= f;
}

namespace {
// Walks backwards so that x[i] is still an original value when x[i + 2] = (x[i + 2] - x[i]) / 2d
// is formed. This is the central difference of point i + 1, stored one place late.
void DifferentiateArray(double* x, int n, double d, std::array<double, 2>* carry) {
  if (n == 0) return;
  const double before2 = carry ? (*carry)[0] : 0, before1 = carry ? (*carry)[1] : 0;
  // Captured before the loop overwrites them. With n == 1, last2 becomes the carried x[-1], so the
  // next block still sees the right pair.
  const double last2 = n >= 2 ? x[n - 2] : before1, last1 = x[n - 1];
  for (int i = n - 3; i >= 0; --i) x[i + 2] = (x[i + 2] - x[i]) / (2 * d);
  if (n >= 2) x[1] = (x[1] - before1) / (2 * d);
  x[0] = (x[0] - before2) / (2 * d);
  if (carry) *carry = {last2, last1};
}

// Each output adds d * (prev + 4 cur + next) / 6 to a running sum. Only x[i] is written at step i,
// so x[i + 1] is still original when it is read as next. Example, d = 1, all ones, no carry: 5/6,
// then 11/6.
void IntegrateArray(double* x, int n, double d, std::array<double, 2>* carry) {
  if (n == 0) return;
  double previous = carry ? (*carry)[0] : 0;  // x[i - 1], original
  double sum = carry ? (*carry)[1] : 0;
  for (int i = 0; i < n; ++i) {
    // next is 0 at the end of a block, so the last step does not use the next block's first
    // sample.
    const double current = x[i], next = i + 1 < n ? x[i + 1] : 0;
    sum += d * (previous + 4 * current + next) / 6;
    previous = current;
    x[i] = sum;
  }
  if (carry) *carry = {previous, sum};
}
}  // namespace

void TTimeSignal::Differentiate(std::array<double, 2>* carry, std::array<double, 2>* imagCarry) {
  if (length_ == 0) return;
  // d is the sampling interval, the record time divided by the sample count.
  const double d = sampleTime_ / length_;
  DifferentiateArray(samples_.data(), length_, d, carry);
  if (complex_) DifferentiateArray(imag_.data(), length_, d, imagCarry);
}

void TTimeSignal::Integrate(std::array<double, 2>* carry, std::array<double, 2>* imagCarry) {
  if (length_ == 0) return;
  const double d = sampleTime_ / length_;
  IntegrateArray(samples_.data(), length_, d, carry);
  if (complex_) IntegrateArray(imag_.data(), length_, d, imagCarry);
}

void TTimeSignal::Assign(const TTimeSignal& src) {
  if (&src == this) return;
  complex_ = src.complex_;
  // complex_ is set first so that SetLength allocates or frees the imaginary array. A changed
  // length leaves zeroed samples, and the samples are never copied here.
  SetLength(src.length_);
  SetSampleTime(src.sampleTime_);
  MaxValue = src.MaxValue;
  MinValue = src.MinValue;
  // Copied after SetSampleTime, which had reset the display time to the record time.
  displayTime_ = src.displayTime_;
  Mean = src.Mean;
  ImagMean = src.ImagMean;
  // Overrides the rate that SetSampleTime has just derived.
  sampleRate_ = src.sampleRate_;
  Spare1 = src.Spare1;
  Spare2 = src.Spare2;
  Texts = src.Texts;
  marks.CopyFrom(src.marks);
}

// ---- TSpectrum ---------------------------------------------------------------

void TSpectrum::SetLength(int n) {
  RefuseNegative(n);
  // With the same length and arrays already present, the contents and the record time are kept.
  if (n == length_ && !values_.empty()) return;
  // Both arrays are allocated before either is assigned, so a failure leaves the old pair intact.
  std::vector<double> values = NewArray(n), phases = NewArray(n);
  values_ = std::move(values);
  phases_ = std::move(phases);
  // Keeps SampleTime / Length, and so the FrequencySpan Length / SampleTime, across the resize.
  if (length_ > 0) sampleTime_ = sampleTime_ / length_ * n;
  length_ = n;
  SetSampleTime(sampleTime_);
}

void TSpectrum::SetSampleTime(double t) {
  // Unlike TTimeSignal, a non-positive t is stored here, and the rates below are cleared to 0.
  sampleTime_ = t;
  startFrequency_ = 0;
  if (t > 0 && length_ > 0) {
    // Example: 512 bins over 0.5 s give a span of 1024 Hz, a rate of 2048 and a step of 2 Hz
    // (always 1 / t).
    frequencySpan_ = length_ / t;
    sampleRate_ = 2.0 * length_ / t;
    frequencyStep_ = (length_ / t) / length_;
  } else {
    frequencySpan_ = sampleRate_ = frequencyStep_ = 0;
  }
}

void TSpectrum::CopyValues(const TSpectrum& src) {
  if (&src == this) return;
  const int m = std::min(length_, src.length_);
  std::copy_n(src.values_.data(), m, values_.data());
  std::copy_n(src.phases_.data(), m, phases_.data());
}

void TSpectrum::Assign(const TSpectrum& src) {
  if (&src == this) return;
  // Values, phases, AverageCount, Flag2, PeakWidth and the measured results are not copied.
  SetLength(src.length_);
  SetSampleTime(src.sampleTime_);
  // Copied after SetSampleTime, because SetSampleTime always resets the start frequency to 0.
  startFrequency_ = src.startFrequency_;
  frequencySpan_ = src.frequencySpan_;
  MaxValue = src.MaxValue;
  MinValue = src.MinValue;
  Spare1 = src.Spare1;
  Spare2 = src.Spare2;
  Spare3 = src.Spare3;
  Flag1 = src.Flag1;
  Texts = src.Texts;
  marks.CopyFrom(src.marks);
}

void TSpectrum::FindMaxMin() {
  if (length_ == 0) {
    MaxValue = MinValue = 0;
    return;
  }
  const double* v = values_.data();
#ifdef __SSE2__
  // Two lanes, each keeping "if (x > max) max = x" over its own values; NaNs
  // are passed over as in one pass. Equal maxima of the lanes have the same
  // bits except for zeros of either sign, where the one pass decides.
  if (!std::isnan(v[0])) {
    __m128d hi = _mm_set1_pd(v[0]), lo = hi;
    int i = 1;
    // Lanes start at index 1 in pairs; an odd leftover is handled by the scalar loop below.
    for (; i + 2 <= length_; i += 2) {
      const __m128d x = _mm_loadu_pd(v + i);
      hi = _mm_max_pd(x, hi);  // x > hi ? x : hi
      lo = _mm_min_pd(x, lo);  // x < lo ? x : lo
    }
    double h[2], l[2];
    _mm_storeu_pd(h, hi);
    _mm_storeu_pd(l, lo);
    // Combines the two lanes with the same comparison as the one-pass loop.
    double maxValue = h[1] > h[0] ? h[1] : h[0], minValue = l[1] < l[0] ? l[1] : l[0];
    for (; i < length_; ++i) {
      if (v[i] > maxValue) maxValue = v[i];
      if (v[i] < minValue) minValue = v[i];
    }
    // When either extreme is zero, the lane result may carry the wrong zero sign, so the scalar
    // pass below decides instead.
    if (maxValue != 0 && minValue != 0) {
      MaxValue = maxValue;
      MinValue = minValue;
      return;
    }
  }
#endif
  // Scalar path: used without SSE2, when v[0] is NaN, or for zero extremes.
  MaxValue = MinValue = v[0];
  for (int i = 1; i < length_; ++i) {
    if (v[i] > MaxValue) MaxValue = v[i];
    if (v[i] < MinValue) MinValue = v[i];
  }
}

void TSpectrum::ScaleValues(double f) {
  if (f == 1) return;
  for (int i = 0; i < length_; ++i) values_[i] *= f;
}

void TSpectrum::ScaleValuesBoth(double f) {
  if (f == 1) return;
  for (int i = 0; i < length_; ++i) {
    values_[i] *= f;
    phases_[i] *= f;
  }
}

void TSpectrum::SqrtValues() { dsp::SqrtValues(static_cast<std::size_t>(length_), values_.data()); }

// Example: 1 becomes 2, and 500 becomes 100.
void TSpectrum::SetPeakWidth(int w) { peakWidth_ = std::clamp(w, 2, 100); }

void TSpectrum::ComplexToPolar(bool power) {
  // i * 360 * FrequencyStep / SampleRate = i * 180 / Length: undoes the
  // reversed order of the transform's work copy, so that the phase refers to
  // the input's own sample order, a sine being 0 degrees.
  const double shift = sampleRate_ != 0 ? 360 * frequencyStep_ / sampleRate_ : 0;
  for (int i = 0; i < length_; ++i) {
    // Both parts are read before being overwritten, because values_ and phases_ hold re and im in
    // place.
    const double re = values_[i], im = phases_[i];
    const double sq = re * re + im * im;
    values_[i] = power ? sq : std::sqrt(sq);
    phases_[i] = Reduce360(450 - AngleDegrees(re, im) + i * shift);
  }
}

void TSpectrum::ComplexToAmplitudeOnly() {
  double* v = values_.data();
  const double* im = phases_.data();
  // The sums of squares as ComplexToPolar writes them, then the square roots,
  // which are most of this work.
  for (int i = 0; i < length_; ++i) {
    const double re = v[i], ii = im[i];
    v[i] = re * re + ii * ii;
  }
  dsp::SqrtValues(static_cast<std::size_t>(length_), v);
  // Clears only the Length phases; the spare elements keep their contents.
  std::fill_n(phases_.data(), length_, 0.0);
}

void TSpectrum::ComplexToAmplitude() { ComplexToPolar(false); }
void TSpectrum::ComplexToPower() { ComplexToPolar(true); }
void TSpectrum::ComplexToRMS() {
  ComplexToAmplitude();
  // 0.70710678 is 1/sqrt(2), the ratio of RMS to peak for a sine; RMSToComplex undoes it with
  // 1.4142136.
  ScaleValues(0.70710678);
}

void TSpectrum::PolarToComplex(double amplitudeFactor, bool fromPower) {
  for (int i = 0; i < length_; ++i) {
    // Converts degrees to radians (pi / 180).
    const double p = phases_[i] * 0.017453292519943295;
    // When converting from power, the square root gives the amplitude and amplitudeFactor is not
    // used.
    const double a = fromPower ? std::sqrt(values_[i]) : values_[i] * amplitudeFactor;
    values_[i] = a * std::cos(p);
    phases_[i] = a * std::sin(p);
  }
}

void TSpectrum::AmplitudeToComplex() { PolarToComplex(1.0, false); }
void TSpectrum::PowerToComplex() { PolarToComplex(1.0, true); }
void TSpectrum::RMSToComplex() { PolarToComplex(1.4142136, false); }

void TSpectrum::Integrate() {
  if (length_ == 0) return;
  for (int i = 0; i < length_; ++i) {
    // With StartFrequency 0, f = i / SampleTime, bin i times the frequency step; 512 bins over 0.5
    // s put bin 3 at 6 Hz. The DC bin is skipped to avoid dividing by zero.
    const double f = i * (frequencySpan_ - startFrequency_) / length_;
    if (f != 0) values_[i] /= 2 * std::numbers::pi * f;
  }
}

void TSpectrum::Differentiate() {
  for (int i = 0; i < length_; ++i) {
    const double f = i * (frequencySpan_ - startFrequency_) / length_;
    // The DC bin is multiplied by 0 and so becomes 0.
    values_[i] *= 2 * std::numbers::pi * f;
  }
}

void TSpectrum::ToDecibel(bool relativeToMax, double spanDb, double base) {
  // Divides by ln(base) to turn natural logs into logs of the given base; base 10 gives 20 log10.
  const double lnBase = std::log(base);
  auto log20 = [&](double v) { return 20 * std::log(v) / lnBase; };
  // In absolute mode a MaxValue of 0 or below makes the floor non-finite, and the spectrum is then
  // left unchanged.
  const double floor = relativeToMax ? -spanDb : log20(MaxValue) - spanDb;
  if (!std::isfinite(floor)) return;
  for (int i = 0; i < length_; ++i) {
    const double v = values_[i];
    double r;
    // Zeros would give minus infinity, so they take the floor directly.
    if (v == 0) {
      r = floor;
    } else {
      // A negative value or a zero maximum has no decibel value: stop here.
      r = relativeToMax ? log20(v / MaxValue) : log20(v);
      if (std::isnan(r) || std::isinf(r)) return;
    }
    values_[i] = r < floor ? floor : r;
  }
}

// ---- TMeasuringPoint, TSpectrumPoint -------------------------------------------

TMeasuringPoint::~TMeasuringPoint() {
  // Listeners unlink themselves in ChannelRemoved; iterate over a copy.
  const auto listeners = listeners_;
  // Each listener receives this channel's pointer while it is still fully alive.
  for (TChannelListener* l : listeners) l->ChannelRemoved(this);
}

void TMeasuringPoint::SetComplex(bool b) {
  complex_ = b;
  // The base class may have no time signal; SetLength is virtual and sizes the spectrum for the
  // new mode.
  if (timeSignal_) timeSignal_->SetComplex(b);
  SetLength(length_);
}

void TMeasuringPoint::CopyData(const TMeasuringPoint& source) {
  // Copies sample data only where both channels own the buffer; Assign, by contrast, copies
  // settings.
  if (timeSignal_ && source.timeSignal_) timeSignal_->CopySamples(source.timeSignal_.get());
  if (spectrum_ && source.spectrum_) spectrum_->CopyValues(*source.spectrum_);
}

void TMeasuringPoint::Assign(const TMeasuringPoint& source) {
  if (&source == this) return;
  SetLength(source.length_);
  SetSampleTime(source.sampleTime_);
  sensorUnits_ = source.sensorUnits_;
  active_ = source.active_;
  dirty_ = source.dirty_;
  complex_ = source.complex_;
  if (spectrum_ && source.spectrum_) spectrum_->Assign(*source.spectrum_);
  if (timeSignal_ && source.timeSignal_) timeSignal_->Assign(*source.timeSignal_);
}

void TMeasuringPoint::FreeNotification(TChannelListener* listener) {
  // Registering the same listener twice has no effect.
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void TMeasuringPoint::RemoveFreeNotification(TChannelListener* listener) {
  // Removes every occurrence; an unknown listener is a no-op.
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

TSpectrumPoint::TSpectrumPoint() {
  spectrum_ = std::make_unique<TSpectrum>();
  timeSignal_ = std::make_unique<TTimeSignal>();
}

TSpectrumPoint::~TSpectrumPoint() = default;

void TSpectrumPoint::SetLength(int value) {
  RefuseNegative(value);
  // The clamp comes before rounding, so the largest length is 2^28 = 268435456.
  if (value > 200000000) value = 200000000;
  if (value == 0) return;
  // Example: 1000 becomes 1024.
  const int length = static_cast<int>(std::bit_ceil(static_cast<unsigned>(value)));
  timeSignal_->SetLength(length);
  // In real mode the spectrum holds half the samples, so 1024 passes 512.1 to RoundEven; in
  // complex mode it holds all of them.
  spectrum_->SetLength(complex_ ? length : static_cast<int>(RoundEven(length / 2.0 + 0.1)));
  // length_ holds the rounded length, not the value that was requested.
  length_ = length;
}

void TSpectrumPoint::SetSampleTime(double value) {
  // Overrides the record times that each buffer's SetLength had rescaled.
  sampleTime_ = value;
  spectrum_->SetSampleTime(value);
  timeSignal_->SetSampleTime(value);
}

}  // namespace belvaro::dsp
