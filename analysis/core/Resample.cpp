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

inline float Piece(const TSplineCoef& Coef, float u) {
  float s = Coef.d;
  s = static_cast<float>(Ext(Coef.c) + Ext(u) * s);
  s = static_cast<float>(Ext(Coef.b) + Ext(u) * s);
  s = static_cast<float>(Ext(Coef.a) + Ext(u) * s);
  return s;
}

// One step of the elimination and of the back substitution of row i.
void EliminateRow(TTridiagonalRow* Rows, int i) {
  const float q = static_cast<float>(Ext(Rows[i + 1].sub) / Rows[i].diag);
  if (std::fabs(q) <= 1e-20f) {
    Rows[i + 1].sub = 0;
  } else {
    Rows[i + 1].sub = q;
    Rows[i + 1].diag = static_cast<float>(Ext(Rows[i + 1].diag) - Ext(q) * Rows[i].super);
    Rows[i + 1].rhs = static_cast<float>(Ext(Rows[i + 1].rhs) - Ext(q) * Rows[i].rhs);
  }
}

float LastUnknown(const TTridiagonalRow& row) {
  return std::fabs(row.diag) <= 1e-20f ? 1e-20f : static_cast<float>(Ext(row.rhs) / row.diag);
}

float BackSubstitute(const TTridiagonalRow& row, float next) {
  return static_cast<float>((Ext(row.rhs) - Ext(row.super) * next) / row.diag);
}

void SolveRows(TTridiagonalRow* Rows, int m, float* C) {
  for (int i = 1; i <= m - 1; ++i) EliminateRow(Rows, i);
  C[m] = LastUnknown(Rows[m]);
  for (int i = m - 1; i >= 1; --i) C[i] = BackSubstitute(Rows[i], C[i + 1]);
}

// The spline of one resampling window and what setting it up needs.
struct TSplineWork {
  std::vector<float> X, Y;  // knots
  std::vector<TSplineCoef> coef;
  std::vector<float> h, c;
  std::vector<TTridiagonalRow> rows;
  int64_t window = 0;
  int Knots() const { return static_cast<int>(X.size()) - 1; }  // n
  int Unknowns() const { return Knots() - 1; }                  // m of the system
};

// The intervals and the rows of the system (n >= 1).
void PrepareRows(const float* X, const float* Y, int n, TSplineWork& work) {
  std::vector<float>& h = work.h;
  h.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    h[i] = static_cast<float>(Ext(X[i + 1]) - X[i]);
    if (h[i] == 0) h[i] = 0.0001f;  // two beats at one time
  }
  std::vector<TTridiagonalRow>& rows = work.rows;
  rows.resize(static_cast<size_t>(n));
  for (int i = 1; i <= n - 1; ++i) {
    rows[i].diag = static_cast<float>(2 * (Ext(h[i - 1]) + h[i]));
    rows[i].super = h[i];
    rows[i].sub = h[i - 1];
    rows[i].rhs =
        static_cast<float>(3 * ((Ext(Y[i + 1]) - Y[i]) / h[i] - (Ext(Y[i]) - Y[i - 1]) / h[i - 1]));
  }
  // c[0] = c[n] = 0 for the natural ends
  work.c.assign(static_cast<size_t>(n) + 1, 0.0f);
}

// The coefficients from the solved second-derivative terms (n >= 1): the
// first piece, then pieces 1 .. n - 1 one step each, then the last d.
void StartCoef(const float* Y, TSplineWork& work) {
  const int n = work.Knots();
  const std::vector<float>& h = work.h;
  std::vector<float>& c = work.c;
  std::vector<TSplineCoef>& Coef = work.coef;
  c[0] = 0;
  c[n] = 0;
  for (int i = 0; i < n; ++i) {
    Coef[i].a = Y[i];
    Coef[i].c = c[i];
  }
  Coef[0].b = static_cast<float>((Ext(Y[1]) - Y[0]) / h[0] - Ext(c[1]) * h[0] / 3);
}

void CoefStep(TSplineWork& work, int i) {
  const std::vector<float>& h = work.h;
  const std::vector<float>& c = work.c;
  std::vector<TSplineCoef>& Coef = work.coef;
  Coef[i].b = static_cast<float>(Ext(Coef[i - 1].b) + (Ext(c[i - 1]) + c[i]) * h[i - 1]);
  Coef[i - 1].d = static_cast<float>((Ext(c[i]) - c[i - 1]) / (3 * Ext(h[i - 1])));
}

void EndCoef(TSplineWork& work) {
  const int n = work.Knots();
  work.coef[n - 1].d = static_cast<float>(-Ext(work.c[n - 1]) / (3 * Ext(work.h[n - 1])));
}

// The splines of several windows at once (each window's knots in X, Y;
// coefficients into coef). Each window's arithmetic is that of one natural
// spline, step for step; only the windows' long chains of dependent steps
// (elimination, back substitution, the b terms) run side by side.
void SetupSplines(TSplineWork* windows, int count) {
  int longest = 0;
  for (int w = 0; w < count; ++w) {
    TSplineWork& win = windows[w];
    const int n = win.Knots();
    win.coef.assign(static_cast<size_t>(std::max(n, 0)) + 1, TSplineCoef{});
    // One knot: the spline is the constant through it.
    if (n == 0) win.coef[0].a = win.Y[0];
    if (n < 1) continue;
    PrepareRows(win.X.data(), win.Y.data(), n, win);
    longest = std::max(longest, n);
  }
  // The system of window w has m = n - 1 unknowns: rows 1 .. m.
  for (int i = 1; i <= longest - 2; ++i)
    for (int w = 0; w < count; ++w)
      if (i <= windows[w].Unknowns() - 1) EliminateRow(windows[w].rows.data(), i);
  for (int w = 0; w < count; ++w) {
    const int m = windows[w].Unknowns();
    if (m >= 1) windows[w].c[m] = LastUnknown(windows[w].rows[m]);
  }
  for (int s = 1; s <= longest - 2; ++s) {
    for (int w = 0; w < count; ++w) {
      TSplineWork& win = windows[w];
      const int i = win.Unknowns() - s;
      if (i >= 1) win.c[i] = BackSubstitute(win.rows[i], win.c[i + 1]);
    }
  }
  for (int w = 0; w < count; ++w)
    if (windows[w].Knots() >= 1) StartCoef(windows[w].Y.data(), windows[w]);
  for (int i = 1; i <= longest - 1; ++i)
    for (int w = 0; w < count; ++w)
      if (i <= windows[w].Knots() - 1) CoefStep(windows[w], i);
  for (int w = 0; w < count; ++w)
    if (windows[w].Knots() >= 1) EndCoef(windows[w]);
}

}  // namespace

float PolyEval(const TSplineCoef& Coef, float u) { return Piece(Coef, u); }

void SolveTridiagonal(std::vector<TTridiagonalRow>& Rows, int m, std::vector<float>& C) {
  C.assign(static_cast<size_t>(std::max(m, 0)) + 1, 0.0f);
  if (m < 1) return;
  SolveRows(Rows.data(), m, C.data());
}

void SplineSetup(const float* X, const float* Y, int n, std::vector<TSplineCoef>& Coef) {
  TSplineWork work;
  if (n >= 0) {
    work.X.assign(X, X + n + 1);
    work.Y.assign(Y, Y + n + 1);
  }
  SetupSplines(&work, 1);
  Coef = std::move(work.coef);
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

  // Windows are set up a batch at a time (their splines solved side by side),
  // then evaluated in order.
  constexpr int Batch = 8;
  std::vector<TSplineWork> windows(Batch);
  std::vector<float> carryX, carryY;
  float firstKnotTime = 0;
  float knotTime = 0, lastGridTime = 0;
  int32_t b = 0;  // last beat taken as a knot

  // Takes further beats into the window until one lies past windowEnd (still
  // taken) or the beats run out; beats past carryFrom go on to the next window.
  // False when the window would exceed its knot capacity.
  auto takeKnots = [&](TSplineWork& w, Ext windowEnd, Ext carryFrom) {
    std::vector<float>& X = w.X;
    std::vector<float>& Y = w.Y;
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

  // Evaluates window w (its spline set up) at the grid points firstPoint .. 50.
  auto evaluate = [&](const TSplineWork& w, int firstPoint) {
    const std::vector<float>& X = w.X;
    const int64_t k = w.window;
    const int n = w.Knots();
    if (n < 0) return true;
    const bool knotsRise = std::is_sorted(X.begin(), X.end());
    int after = 0;  // first knot after t, found by walking: the grid times only grow
    for (int j = firstPoint; j <= 50; ++j) {
      const float t = static_cast<float>(Ext(k) * advance + Ext(j) * dt);
      if (t >= tEnd) continue;
      bool found = false;
      float y = 0;
      if (knotsRise && n > 0) {
        while (after <= n && X[after] <= t) ++after;
        found = after >= 1 && after <= n;
        if (found) y = Piece(w.coef[after - 1], static_cast<float>(Ext(t) - X[after - 1]));
      } else {
        y = EvalOnInterval(X.data(), w.coef, n, t, knotsRise, found);
      }
      if (!found && k > 0 && t < X[0] && t >= firstKnotTime) {
        // A later window whose first beat comes after its first grid time
        // (a long pause): hold the value of that beat.
        y = w.Y[0];
      }
      if (!std::isfinite(y)) y = 0;  // a degenerate window gives no sample
      if (y == 0) continue;
      if (k == 0 && (y < 0 || RRIntervals[b] == 0)) y = w.Y[0];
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

  TSplineWork& first = windows[0];
  if (!takeKnots(first, windowLength, advance)) return stop(knotLimitMessage());
  if (!first.X.empty()) firstKnotTime = first.X[0];
  SetupSplines(&first, 1);
  if (!evaluate(first, 0)) return stop(sampleLimitMessage());

  int64_t k = 1;
  for (bool more = true; more;) {
    int count = 0;
    bool knotLimit = false;
    while (count < Batch) {
      TSplineWork& w = windows[count];
      w.X.swap(carryX);
      w.Y.swap(carryY);
      carryX.clear();
      carryY.clear();
      if (!takeKnots(w, Ext(k) * advance + windowLength, Ext(k + 1) * advance)) {
        knotLimit = true;
        break;
      }
      w.window = k;
      ++count;
      // Go on while beats remain, and once more while the next window's grid
      // still lies before the last beat, so that the series reaches it.
      const bool beatsRemain = b < lastBeat;
      const float nextGrid = static_cast<float>(Ext(k + 1) * advance + Ext(11) * dt);
      ++k;
      if (!beatsRemain && (carryX.empty() || !(nextGrid < tEnd))) {
        more = false;
        break;
      }
    }
    SetupSplines(windows.data(), count);
    for (int w = 0; w < count; ++w)
      if (!evaluate(windows[w], 11)) return stop(sampleLimitMessage());
    if (knotLimit) return stop(knotLimitMessage());
  }
  return status;
}

}  // namespace belvaro
