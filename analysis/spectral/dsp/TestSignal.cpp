// Test signals written into a channel's time signal: sums of sines, impulses,
// triangle, square, chirp, products, deltas and noise.
#include <cmath>
#include <numbers>
#include <random>

#include "analysis/spectral/dsp/Dsp.h"
#include "analysis/spectral/dsp/DspErrors.h"
#include "analysis/spectral/dsp/SignalAnalysis.h"

namespace belvaro::dsp {
namespace {

// Seeds below 2000 for the noise generators, from a run-time generator.
unsigned NewSeed() {
  // Seeded once per process from std::random_device, and the modulo keeps seeds in 0..1999.
  static std::mt19937 generator{std::random_device{}()};
  return generator() % 2000;
}

}  // namespace

// Switching between block and real-time mode restarts the running sample offset t0_. dirty_ makes
// the next ProcessData call run Initialize again.
void TSignal::SetRealTime(bool b) {
  if (b != realTime_) t0_ = 0;
  realTime_ = b;
  dirty_ = true;
}

// Prepares the noise generator state before Generate. Equal bounds, or a deviation that is not
// positive, set parameterError_ instead of throwing.
void TSignal::Initialize() {
  if (signalType_ == stRandomNoise) {
    if (dc_[0] != dc_[1])
      platform::nspdRandUniInit(NewSeed(), dc_[0], dc_[1], &uniState_);
    else
      parameterError_ = true;
  } else if (signalType_ == stGaussNoise) {
    if (dc_[1] > 0)
      platform::nspdRandGausInit(NewSeed(), dc_[0], dc_[1], &gausState_);
    else
      parameterError_ = true;
  }
}

void TSignal::Generate(TTimeSignal& x) {
  const int n = x.Length();
  const double total = x.SampleTime(), dt = total / n, pi = std::numbers::pi;
  double* s = x.Samples();
  const double offsets = dc_[0] + dc_[1] + dc_[2];
  // Phase in radians at sample t: frequency times t * dt, divided by fdv_, plus the phase given in
  // degrees.
  auto theta = [&](double f, double phase, double t) {
    return 2 * pi * f * t * dt / fdv_ + phase * pi / 180;
  };
  // Adding t0_ lets the waveform continue across blocks in real-time mode.
  auto timeOf = [&](int m) { return static_cast<double>(m + t0_); };
  // Phase in degrees of the first component for the triangle and square waves.
  auto cycle = [&](double t) {
    // With sf_[0] 1, total 1 s and n 100, sample 25 lies at 90 degrees plus sp_[0]. fmod can
    // return a negative value, which the next line wraps into 0..360.
    double p = std::fmod(sf_[0] * total / n * 360 * t + sp_[0], 360.0);
    return p < 0 ? p + 360 : p;
  };
  switch (signalType_) {
    case stSine: {
      // In harmonic mode the three components sit at the fundamental and at its second and third
      // multiples.
      const std::array<double, 3> f =
          harmonic_ ? std::array<double, 3>{sf_[0], 2 * sf_[0], 3 * sf_[0]} : sf_;
      for (int m = 0; m < n; ++m) {
        double v = offsets;
        for (std::size_t k = 0; k < 3; ++k) v += sa_[k] * std::sin(theta(f[k], sp_[k], timeOf(m)));
        s[m] = v;
      }
      break;
    }
    case stImpuls:
      // A zero frequency would divide by zero below, so it is set to 1.
      for (int k = 1; k <= 3; ++k)
        if (SF(k) == 0) SetSF(k, 1);
      for (int m = 0; m < n; ++m) {
        // Sample 0 is forced to 0 in every block. In block mode t is 0 there, and the quotient
        // would be 0/0.
        if (m == 0) {
          s[0] = 0;
          continue;
        }
        const double t = timeOf(m);
        double v = offsets;
        for (std::size_t k = 0; k < 3; ++k)
          v += sa_[k] * std::sin(theta(sf_[k], sp_[k], t)) / (2 * pi * sf_[k] * t * dt / fdv_);
        s[m] = v;
      }
      break;
    case stTriangle:
      for (int m = 0; m < n; ++m) {
        const double p = cycle(timeOf(m));
        // Rises from 0 to sa_[0] up to 90 degrees, falls to -sa_[0] at 270 and returns to 0 at
        // 360. No DC offset is added.
        s[m] = p < 90    ? sa_[0] * 2 * p / 180
               : p < 270 ? sa_[0] * 2 * (1 - p / 180)
                         : sa_[0] * 2 * (p / 180 - 2);
      }
      break;
    case stSquare:
      for (int m = 0; m < n; ++m)
        s[m] = cycle(timeOf(m)) < 180 ? sa_[0] + dc_[0] : -sa_[0] + dc_[0];
      break;
    case stChirp: {
      // A nonzero sa_[2] sets the sweep length as a fraction of the block, and the sweep repeats
      // every sweep samples. A length that rounds to 0 or below throws.
      const long long sweep = sa_[2] != 0 ? RoundEven(n * sa_[2]) : n;
      const double sweepTime = sa_[2] != 0 ? total * sa_[2] : total;
      if (sweep <= 0) throw EInvalidParameter("Invalid chirp length!");
      const double nn = static_cast<double>(sweep);
      // The phase g*(a + b*g/2) has slope a at g 0 and a + b*nn at the end. So the frequency runs
      // linearly from sf_[0] to sf_[1], while the amplitude fades from sa_[0] to sa_[1].
      const double a = 2 * pi * sf_[0] * sweepTime / nn;
      const double b = 2 * pi * (sf_[1] - sf_[0]) * sweepTime / (nn * nn);
      for (int m = 0; m < n; ++m) {
        const double g = static_cast<double>((m + t0_) % sweep);
        s[m] = std::sin(g * (a + b * g / 2)) * ((nn - g) * sa_[0] + g * sa_[1]) / nn + dc_[0];
      }
      break;
    }
    case stMultiply:
      for (int m = 0; m < n; ++m) {
        const double t = timeOf(m);
        const double s1 = std::sin(theta(sf_[0], sp_[0], t)),
                     s2 = std::sin(theta(sf_[1], sp_[1], t));
        // When both components are set, the output is their product plus each one alone. Otherwise
        // it is only the second component if that one is set, else only the first.
        if (sa_[1] != 0 && sf_[1] != 0 && sa_[0] != 0 && sf_[0] != 0)
          s[m] = sa_[0] * sa_[1] * s1 * s2 + sa_[0] * s1 + sa_[1] * s2;
        else if (sa_[1] != 0 && sf_[1] != 0)
          s[m] = sa_[1] * s2;
        else
          s[m] = sa_[0] * s1;
      }
      break;
    case stDelta:
    case stCenteredDelta:
      std::fill_n(s, n, 0.0);
      // The impulse height is n * sa_[0] / 2, for example 512 for n 1024 and sa_[0] 1.
      s[signalType_ == stDelta ? 0 : n / 2] += n * sa_[0] / 2;
      break;
    case stRandomNoise:
      // Equal bounds give no noise at all; say so instead of writing nothing.
      if (dc_[1] == dc_[0]) throw EInvalidParameter("Noise bounds DC1 and DC2 must differ!");
      // Outside real time, each block restarts the generator with a fresh seed in 0..285, so
      // blocks are independent. In real time the generator state carries on from block to block.
      if (!realTime_) platform::nspdRandUniInit(NewSeed() / 7, dc_[0], dc_[1], &uniState_);
      platform::nspdbRandUni(&uniState_, s, n);
      break;
    case stGaussNoise:
      if (!(dc_[1] > 0)) throw EInvalidParameter("Noise deviation DC2 must be > 0!");
      if (!realTime_) platform::nspdRandGausInit(NewSeed(), dc_[0], dc_[1], &gausState_);
      platform::nspdbRandGaus(&gausState_, s, n);
      break;
  }
}

void TSignal::ProcessData() {
  if (!active_) return;
  TTimeSignal* x = mpoint_ ? mpoint_->TimeSignal() : nullptr;
  if (!x) throw EEntryInvalid("TimeSignal = nil!");
  if (x->SampleTime() == 0) throw EEntryInvalid("Sample time is zero!");
  if (x->Length() == 0) throw EEntryInvalid("Time signal length is zero!");
  if (!mpoint_->Active()) return;
  // There is nothing to generate when the first frequency and the first DC are both zero, and the
  // signal is left as it is.
  if (sf_[0] == 0 && dc_[0] == 0) return;
  try {
    if (dirty_) Initialize();
    Generate(*x);
  } catch (...) {
    parameterError_ = true;
    dirty_ = true;
    valid_ = false;
    throw;
  }
  parameterError_ = false;
  dirty_ = false;
  if (!realTime_) {
    t0_ = 0;
  } else {
    t0_ += x->Length();
    // The sample offset wraps back to 0 once it passes 2000000000.
    if (t0_ > 2000000000) t0_ = 0;
  }
  if (adjustPhase_) x->Samples()[x->Length() / 2] += 0.001;
  valid_ = true;
  statusText_.clear();
}

}  // namespace belvaro::dsp
