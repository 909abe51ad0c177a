#include "analysis/core/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/core/Variable.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {

// Values are kept in single precision; every intermediate result is formed in
// extended precision and rounded when stored, so the series does not depend on
// the compiler's choice of evaluation order or width.
using Ext = long double;

std::string Seconds(double t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", t);
  return text;
}

}  // namespace

float PolyEval(const TSplineCoef& Coef, float u) {
  float s = Coef.d;
  s = static_cast<float>(Ext(Coef.c) + Ext(u) * s);
  s = static_cast<float>(Ext(Coef.b) + Ext(u) * s);
  s = static_cast<float>(Ext(Coef.a) + Ext(u) * s);
  return s;
}

void SolveTridiagonal(std::vector<TTridiagonalRow>& Rows, int m, std::vector<float>& C) {
  C.assign(static_cast<size_t>(std::max(m, 0)) + 1, 0.0f);
  if (m < 1) return;
  for (int i = 1; i <= m - 1; ++i) {
    const float q = static_cast<float>(Ext(Rows[i + 1].sub) / Rows[i].diag);
    if (std::fabs(q) <= 1e-20f) {
      Rows[i + 1].sub = 0;
    } else {
      Rows[i + 1].sub = q;
      Rows[i + 1].diag = static_cast<float>(Ext(Rows[i + 1].diag) - Ext(q) * Rows[i].super);
      Rows[i + 1].rhs = static_cast<float>(Ext(Rows[i + 1].rhs) - Ext(q) * Rows[i].rhs);
    }
  }
  C[m] = std::fabs(Rows[m].diag) <= 1e-20f ? 1e-20f
                                           : static_cast<float>(Ext(Rows[m].rhs) / Rows[m].diag);
  for (int i = m - 1; i >= 1; --i)
    C[i] = static_cast<float>((Ext(Rows[i].rhs) - Ext(Rows[i].super) * C[i + 1]) / Rows[i].diag);
}

void SplineSetup(const float* X, const float* Y, int n, std::vector<TSplineCoef>& Coef) {
  Coef.assign(static_cast<size_t>(std::max(n, 0)) + 1, TSplineCoef{});
  if (n < 1) {
    // One knot: the spline is the constant through it.
    if (n == 0) Coef[0].a = Y[0];
    return;
  }
  std::vector<float> h(n);
  for (int i = 0; i < n; ++i) {
    h[i] = static_cast<float>(Ext(X[i + 1]) - X[i]);
    if (h[i] == 0) h[i] = 0.0001f;  // two beats at one time
  }
  std::vector<TTridiagonalRow> rows(n);
  for (int i = 1; i <= n - 1; ++i) {
    rows[i].diag = static_cast<float>(2 * (Ext(h[i - 1]) + h[i]));
    rows[i].super = h[i];
    rows[i].sub = h[i - 1];
    rows[i].rhs =
        static_cast<float>(3 * ((Ext(Y[i + 1]) - Y[i]) / h[i] - (Ext(Y[i]) - Y[i - 1]) / h[i - 1]));
  }
  std::vector<float> c;
  SolveTridiagonal(rows, n - 1, c);
  c.resize(n + 1, 0.0f);  // c[0] = c[n] = 0 for the natural ends
  c[0] = 0;
  c[n] = 0;

  for (int i = 0; i < n; ++i) {
    Coef[i].a = Y[i];
    Coef[i].c = c[i];
  }
  Coef[0].b = static_cast<float>((Ext(Y[1]) - Y[0]) / h[0] - Ext(c[1]) * h[0] / 3);
  for (int i = 1; i <= n - 1; ++i) {
    Coef[i].b = static_cast<float>(Ext(Coef[i - 1].b) + (Ext(c[i - 1]) + c[i]) * h[i - 1]);
    Coef[i - 1].d = static_cast<float>((Ext(c[i]) - c[i - 1]) / (3 * Ext(h[i - 1])));
  }
  Coef[n - 1].d = static_cast<float>(-Ext(c[n - 1]) / (3 * Ext(h[n - 1])));
}

namespace {

float EvalOnInterval(const float* X, const std::vector<TSplineCoef>& Coef, int n, float t,
                     bool knotsRise, bool& Found) {
  Found = false;
  if (n < 0) return 0;
  if (n == 0) {
    Found = t == X[0];
    return Found ? Coef[0].a : 0.0f;
  }
  int i = -1;
  if (knotsRise) {
    // The first interval holding t is the one before the first knot after t.
    const int after = static_cast<int>(std::upper_bound(X, X + n + 1, t) - X);
    if (after >= 1 && after <= n) i = after - 1;
  } else {
    for (int k = 0; k < n; ++k) {
      if (X[k] <= t && t < X[k + 1]) {
        i = k;
        break;
      }
    }
  }
  if (i < 0) return 0;
  Found = true;
  return PolyEval(Coef[i], static_cast<float>(Ext(t) - X[i]));
}

}  // namespace

float SplineEval(const float* X, const std::vector<TSplineCoef>& Coef, int n, float t,
                 bool& Found) {
  return EvalOnInterval(X, Coef, n, t, n >= 0 && std::is_sorted(X, X + n + 1), Found);
}

TResampleStatus ResampleRR(double dt) {
  TResampleStatus status;
  ResampledCount = 0;
  const int32_t lastBeat = std::clamp<int32_t>(LastBeatIndex, 0, MaxBeats);
  if (!(dt > 0)) {
    status.Complete = false;
    status.Message = "The resampling step must be greater than 0.";
    return status;
  }
  const int64_t r = std::max<int64_t>(Round(0.5 / dt), 1);
  const double windowLength = 30.0 / r;
  const double advance = 2 * windowLength / 3;
  const float tEnd = BeatTimes[lastBeat];

  std::vector<float> X, Y, carryX, carryY;
  float firstKnotTime = 0;
  std::vector<TSplineCoef> coef;
  float knotTime = 0, lastGridTime = 0;
  int32_t b = 0;  // last beat taken as a knot

  // Takes further beats into the window until one lies past windowEnd (still
  // taken) or the beats run out; beats past carryFrom go on to the next window.
  // False when the window would exceed its knot capacity.
  auto takeKnots = [&](Ext windowEnd, Ext carryFrom) {
    while (b < lastBeat) {
      ++b;
      knotTime = static_cast<float>(Ext(knotTime) + Ext(RRIntervals[b]) / 1000);
      X.push_back(knotTime);
      Y.push_back(RRIntervals[b]);
      if (knotTime > carryFrom) {
        carryX.push_back(knotTime);
        carryY.push_back(RRIntervals[b]);
      }
      if (static_cast<int>(X.size()) > MaxWindowKnots) return false;
      if (knotTime > windowEnd) break;
    }
    return true;
  };

  auto stop = [&](const std::string& message) {
    status.Complete = false;
    status.Message = message;
    return status;
  };

  // Evaluates window k at the grid points firstPoint .. 50.
  auto evaluate = [&](int64_t k, int firstPoint) {
    const int n = static_cast<int>(X.size()) - 1;
    if (n < 0) return true;
    SplineSetup(X.data(), Y.data(), n, coef);
    const bool knotsRise = std::is_sorted(X.begin(), X.end());
    for (int j = firstPoint; j <= 50; ++j) {
      const float t = static_cast<float>(Ext(k) * advance + Ext(j) * dt);
      if (t >= tEnd) continue;
      bool found = false;
      float y = EvalOnInterval(X.data(), coef, n, t, knotsRise, found);
      if (!found && k > 0 && t < X[0] && t >= firstKnotTime) {
        // A later window whose first beat comes after its first grid time
        // (a long pause): hold the value of that beat.
        y = Y[0];
      }
      if (!std::isfinite(y)) y = 0;  // a degenerate window gives no sample
      if (y == 0) continue;
      if (k == 0 && (y < 0 || RRIntervals[b] == 0)) y = Y[0];
      if (ResampledCount > MaxBeats) return false;
      ResampledRR[ResampledCount++] = y;
      lastGridTime = t;
    }
    return true;
  };
  auto knotLimitMessage = [&]() {
    return "More than " + std::to_string(MaxWindowKnots) +
           " beats lie within one resampling window (near " + Seconds(knotTime) +
           " s); the resampled series ends before them.";
  };
  auto sampleLimitMessage = [&]() {
    return "The resampled series is limited to " + std::to_string(MaxBeats + 1) +
           " samples; it ends at " + Seconds(lastGridTime) + " s.";
  };

  if (!takeKnots(windowLength, advance)) return stop(knotLimitMessage());
  if (!X.empty()) firstKnotTime = X[0];
  if (!evaluate(0, 0)) return stop(sampleLimitMessage());

  for (int64_t k = 1;; ++k) {
    X.swap(carryX);
    Y.swap(carryY);
    carryX.clear();
    carryY.clear();
    if (!takeKnots(Ext(k) * advance + windowLength, Ext(k + 1) * advance))
      return stop(knotLimitMessage());
    if (!evaluate(k, 11)) return stop(sampleLimitMessage());
    // Go on while beats remain, and once more while the next window's grid
    // still lies before the last beat, so that the series reaches it.
    const bool beatsRemain = b < lastBeat;
    const float nextGrid = static_cast<float>(Ext(k + 1) * advance + Ext(11) * dt);
    if (!beatsRemain && (carryX.empty() || !(nextGrid < tEnd))) break;
  }
  return status;
}

}  // namespace belvaro
