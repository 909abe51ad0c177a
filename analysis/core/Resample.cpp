#include "analysis/core/Resample.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "analysis/core/Variable.h"
#include "platform/Parallel.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {

// Values are kept in single precision; every intermediate result is formed in
// extended precision and rounded when stored, so the series does not depend on
// the compiler's choice of evaluation order or width.
using Ext = long double;

std::string Seconds(double t) { return FloatStr(t, 0, 1); }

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

namespace {

// Where a window's own beats begin: the last beat taken before them and the
// running knot time at that beat.
struct TWindowStart {
  int32_t beat = 0;
  float knotTime = 0;
};

// The windows' layout is that of one pass over the beats: each window takes
// further beats until one lies past its end (still taken) or the beats run out,
// and the beats it takes past the next window's start are also the next
// window's first knots. The knot times are one running sum, always formed in
// this order.
class TWindowLayout {
 public:
  TWindowLayout(int32_t lastBeat, double windowLength, double advance)
      : lastBeat_(lastBeat), windowLength_(windowLength), advance_(advance) {}

  // Takes the beats of window k after `beat` (whose running time is `time`),
  // calling take(beat, time, carried) for each. `knots` counts the window's
  // knots; false when they exceed the capacity (the beat that did is taken).
  template <class Take>
  bool TakeBeats(int64_t k, int32_t& beat, float& time, int& knots, Take&& take) const {
    const Ext windowEnd = Ext(k) * advance_ + windowLength_;
    const Ext carryFrom = Ext(k + 1) * advance_;
    while (beat < lastBeat_) {
      ++beat;
      time = static_cast<float>(Ext(time) + Ext(RRIntervals[beat]) / 1000);
      take(beat, time, time > carryFrom);
      if (++knots > MaxWindowKnots) return false;
      if (time > windowEnd) break;
    }
    return true;
  }

 private:
  int32_t lastBeat_;
  double windowLength_, advance_;
};

// What the grid and the rules of evaluation need to know of the series.
struct TGrid {
  double dt = 0, advance = 0;
  float tEnd = 0;              // time of the last beat: no sample at or after it
  float firstKnotTime = 0;     // time of the first beat taken
  float firstWindowEndRR = 0;  // RR of the first window's last beat
};

// Evaluates window w (its spline set up) at the grid points firstPoint .. 50;
// put(sample, grid time) takes each sample.
template <class Put>
void EvaluateWindow(const TSplineWork& w, int firstPoint, const TGrid& grid, Put&& put) {
  const std::vector<float>& X = w.X;
  const int64_t k = w.window;
  const int n = w.Knots();
  if (n < 0) return;
  const bool knotsRise = std::is_sorted(X.begin(), X.end());
  int after = 0;  // first knot after t, found by walking: the grid times only grow
  for (int j = firstPoint; j <= 50; ++j) {
    const float t = static_cast<float>(Ext(k) * grid.advance + Ext(j) * grid.dt);
    if (t >= grid.tEnd) continue;
    bool found = false;
    float y = 0;
    if (knotsRise && n > 0) {
      while (after <= n && X[after] <= t) ++after;
      found = after >= 1 && after <= n;
      if (found) y = Piece(w.coef[after - 1], static_cast<float>(Ext(t) - X[after - 1]));
    } else {
      y = EvalOnInterval(X.data(), w.coef, n, t, knotsRise, found);
    }
    if (!found && k > 0 && t < X[0] && t >= grid.firstKnotTime) {
      // A later window whose first beat comes after its first grid time
      // (a long pause): hold the value of that beat.
      y = w.Y[0];
    }
    if (!std::isfinite(y)) y = 0;  // a degenerate window gives no sample
    if (y == 0) continue;
    if (k == 0 && (y < 0 || grid.firstWindowEndRR == 0)) y = w.Y[0];
    put(y, t);
  }
}

// One part's share of a round of windows. Its samples go straight into the
// resampled series from the place they would take if every window before them
// in the round gave all its grid points (the part then cannot reach into the
// next part's place); once the round is done they move down to join the
// series. Samples past the end of the series' array wait in spill.
struct TResamplePart {
  int64_t at = 0;      // index in ResampledRR of its first sample
  int64_t stored = 0;  // samples stored from there
  std::vector<float> spill;
  std::vector<uint8_t> counts;  // samples of each of its windows
  float lastTime = 0;           // grid time of its last sample
};

// What a worker sets its windows up in, kept from part to part.
struct TResampleWorker {
  std::vector<TSplineWork> batch;
  std::vector<float> carryX, carryY;
  // Room for windows of up to `knots` knots.
  void Reserve(int knots);
};

// Windows are set up a batch at a time (their splines solved side by side).
constexpr int Batch = 8;

void TResampleWorker::Reserve(int knots) {
  const size_t n = static_cast<size_t>(knots);
  batch.resize(Batch);
  for (TSplineWork& w : batch) {
    w.X.reserve(n);
    w.Y.reserve(n);
    w.h.reserve(n);
    w.c.reserve(n);
    w.coef.reserve(n);
    w.rows.reserve(n);
  }
  carryX.reserve(n);
  carryY.reserve(n);
}
// Windows of one part: small parts keep every worker busy to the end; each
// part forms its first window's handed-on knots again (one window's beats).
constexpr int64_t WindowsPerPart = 64;
// Fewest windows worth a worker of their own (a window is a few microseconds;
// a day of beats then runs on every processor).
constexpr long long MinWindowsPerWorker = 256;
// Most windows of one round: bounds the starts a round holds.
constexpr int64_t MaxRoundWindows = 1 << 15;
// Most samples one window gives: the first from grid point 0, the others from 11.
constexpr int64_t FirstWindowPoints = 51, WindowPoints = 40;

// The series' capacity in samples.
constexpr int64_t Capacity = int64_t(MaxBeats) + 1;
// Added to the windows laid out of a round once its layout is done.
constexpr int64_t LayoutEnded = int64_t(1) << 62;

// One round of windows: laid out in order (only the running sum and the
// window ends: cheap), then set up and evaluated in parts side by side, the
// parts' samples joined in window order. A round holds no more windows than
// the samples still free could need.
struct TResampleRound {
  int64_t base = 0;   // samples of the series before the round
  int64_t size = 0;   // windows the round may hold
  int64_t first = 0;  // its first window
  size_t kept = 0;    // starts kept from the rounds before
  // Windows of the round laid out so far, with LayoutEnded added once the
  // round's layout is done.
  std::atomic<int64_t> laidOut{0};
  int64_t bound = 0;  // windows of the round at most
  int count = 0;      // parts
  int workerCount = 0;
};

// One resampling of the series: the layout's place, kept from round to round,
// and what the parts and workers of a round evaluate in.
class TResampleRun {
 public:
  TResampleRun(double dt, int parts, int32_t lastBeat, double windowLength, double advance)
      : layout_(lastBeat, windowLength, advance),
        lastBeat_(lastBeat),
        parts_(parts),
        alongside_(parts <= 0) {
    grid_.dt = dt;
    grid_.advance = advance;
    grid_.tEnd = BeatTimes[lastBeat];
    expectedWindows_ = static_cast<int64_t>(std::max(grid_.tEnd, 0.0f) / advance) + 1;
  }

  TResampleStatus Run();

 private:
  bool LayOut(int64_t k, TWindowStart& slot);
  template <class Put>
  void Evaluate(int64_t first, int64_t last, TResampleWorker& worker, Put&& put) const;
  float SampleTime(int64_t k, int index) const;

  void StartRound(TResampleRound& round);
  void LayOutRound(TResampleRound& round, int64_t upTo);
  platform::PartRange PartOf(const TResampleRound& round, int p) const;
  int64_t Room(const TResampleRound& round, int64_t windowsBefore) const;
  void PrepareParts(const TResampleRound& round);
  void EvaluateRound(TResampleRound& round);
  void EvaluatePart(TResampleRound& round, int p, int w);
  bool JoinParts(const TResampleRound& round, TResampleStatus& status);
  void KeepLastStart();

  const TWindowLayout layout_;
  const int32_t lastBeat_;
  const int parts_;
  // Without parts asked for, the windows are laid out as one more part, taken
  // first, while the others already evaluate those laid out: the layout is one
  // chain of dependent steps, as long as the evaluation's share of a worker.
  // Parts then hold WindowsPerPart windows each.
  const bool alongside_;
  TGrid grid_;
  int64_t expectedWindows_ = 0;

  std::vector<TWindowStart> starts_;  // of the windows laid out from window startsBase_ on
  int64_t startsBase_ = 0;
  int64_t k_ = 0;  // next window to lay out
  int32_t b_ = 0;  // last beat laid out
  float knotTime_ = 0, lastGridTime_ = 0;
  int carriedOut_ = 0;  // knots the last window laid out hands on to the next
  int mostKnots_ = 1;   // of any window laid out
  bool knotLimit_ = false, allLaidOut_ = false;

  std::vector<TResamplePart> partWork_;
  std::vector<TResampleWorker> workers_;
};

// Lays out window k (the next one) into `slot`; false when it exceeds the
// knot capacity.
bool TResampleRun::LayOut(int64_t k, TWindowStart& slot) {
  const TWindowStart start{b_, knotTime_};
  int knots = carriedOut_, carried = 0;
  const bool fits =
      layout_.TakeBeats(k, b_, knotTime_, knots, [&](int32_t beat, float time, bool carry) {
        if (k == 0 && beat == 1) grid_.firstKnotTime = time;
        carried += carry ? 1 : 0;
      });
  if (!fits) return false;
  mostKnots_ = std::max(mostKnots_, knots);
  slot = start;
  carriedOut_ = carried;
  if (k == 0) {
    grid_.firstWindowEndRR = RRIntervals[b_];
  } else {
    // Go on while beats remain, and once more while the next window's grid
    // still lies before the last beat, so that the series reaches it.
    const float nextGrid = static_cast<float>(Ext(k + 1) * grid_.advance + Ext(11) * grid_.dt);
    if (b_ >= lastBeat_ && (carriedOut_ == 0 || !(nextGrid < grid_.tEnd))) allLaidOut_ = true;
  }
  return true;
}

// Sets up and evaluates windows [first, last), each sample going to
// put(window, sample, grid time).
template <class Put>
void TResampleRun::Evaluate(int64_t first, int64_t last, TResampleWorker& worker, Put&& put) const {
  if (first >= last) return;
  std::vector<float>& carryX = worker.carryX;
  std::vector<float>& carryY = worker.carryY;
  carryX.clear();
  carryY.clear();
  const TWindowStart& start = starts_[static_cast<size_t>(first - startsBase_)];
  int32_t beat = start.beat;
  float time = start.knotTime;
  int knots = 0;
  if (first > 0) {
    // The knots the window before hands on to the first one.
    const TWindowStart& before = starts_[static_cast<size_t>(first - 1 - startsBase_)];
    beat = before.beat;
    time = before.knotTime;
    layout_.TakeBeats(first - 1, beat, time, knots, [&](int32_t at, float t, bool carry) {
      if (!carry) return;
      carryX.push_back(t);
      carryY.push_back(RRIntervals[at]);
    });
  }
  worker.batch.resize(Batch);
  for (int64_t k = first; k < last;) {
    int count = 0;
    for (; count < Batch && k < last; ++count, ++k) {
      TSplineWork& w = worker.batch[count];
      w.X.swap(carryX);
      w.Y.swap(carryY);
      carryX.clear();
      carryY.clear();
      w.window = k;
      knots = 0;
      layout_.TakeBeats(k, beat, time, knots, [&](int32_t at, float t, bool carry) {
        w.X.push_back(t);
        w.Y.push_back(RRIntervals[at]);
        if (!carry) return;
        carryX.push_back(t);
        carryY.push_back(RRIntervals[at]);
      });
    }
    SetupSplines(worker.batch.data(), count);
    for (int w = 0; w < count; ++w) {
      const TSplineWork& win = worker.batch[w];
      EvaluateWindow(win, win.window == 0 ? 0 : 11, grid_,
                     [&](float y, float t) { put(win.window, y, t); });
    }
  }
}

// Grid time of sample `index` of window k.
float TResampleRun::SampleTime(int64_t k, int index) const {
  TResampleWorker scratch;
  float found = 0;
  int i = 0;
  Evaluate(k, k + 1, scratch, [&](int64_t, float, float t) {
    if (i++ == index) found = t;
  });
  return found;
}

TResampleStatus TResampleRun::Run() {
  TResampleStatus status;
  while (!allLaidOut_ && !knotLimit_) {
    TResampleRound round;
    StartRound(round);
    PrepareParts(round);
    EvaluateRound(round);
    if (!JoinParts(round, status)) return status;
    KeepLastStart();
  }
  if (knotLimit_) {
    status.Complete = false;
    status.Message = "More than " + std::to_string(MaxWindowKnots) +
                     " beats lie within one resampling window (near " + Seconds(knotTime_) +
                     " s); the resampled series ends before them.";
  }
  return status;
}

// Sizes the round, lays out its first windows and shares it out into parts.
void TResampleRun::StartRound(TResampleRound& round) {
  round.base = ResampledCount;
  round.size =
      std::clamp<int64_t>((Capacity - round.base) / WindowPoints + 1, Batch, MaxRoundWindows);
  round.first = k_;
  // The round's starts are written in place, never moved, while parts read
  // those laid out before.
  round.kept = starts_.size();
  starts_.resize(round.kept + static_cast<size_t>(round.size));
  // Laid out alongside, the round's first part is laid out here: its knots
  // tell the room the workers get (a quarter more, so that a later window
  // seldom needs more and a worker then seldom allocates).
  LayOutRound(round, alongside_ ? std::min(round.size, WindowsPerPart) : round.size);
  round.bound = alongside_ ? round.size : k_ - round.first;
  round.count =
      alongside_
          ? static_cast<int>((round.size + WindowsPerPart - 1) / WindowsPerPart)
          : static_cast<int>(std::clamp<int64_t>(parts_, 1, std::max<int64_t>(round.bound, 1)));
  // Parts asked for run on as many workers as the processors allow.
  round.workerCount =
      alongside_
          ? std::min(round.count + 1, platform::PartsFor(std::min(expectedWindows_, round.size),
                                                         MinWindowsPerWorker))
          : std::min(round.count, platform::PartsFor(round.count, 1));
}

// Lays out the round's windows up to window `upTo` of the round.
void TResampleRun::LayOutRound(TResampleRound& round, int64_t upTo) {
  const int64_t first = round.first;
  while (k_ - first < upTo && !allLaidOut_ && !knotLimit_) {
    if (!LayOut(k_, starts_[round.kept + static_cast<size_t>(k_ - first)])) {
      knotLimit_ = true;
      break;
    }
    ++k_;
    if ((k_ - first) % WindowsPerPart == 0) {
      round.laidOut.store(k_ - first, std::memory_order_release);
      round.laidOut.notify_all();
    }
  }
  const bool ended = k_ - first == round.size || allLaidOut_ || knotLimit_;
  round.laidOut.store((k_ - first) | (ended ? LayoutEnded : 0), std::memory_order_release);
  round.laidOut.notify_all();
}

// The windows of part p (those past the round's end are left out later).
platform::PartRange TResampleRun::PartOf(const TResampleRound& round, int p) const {
  if (!alongside_) return platform::RangeOfPart(round.bound, round.count, p);
  return platform::PartRange{p * WindowsPerPart, (p + 1) * WindowsPerPart};
}

// Room for every grid point of the windows of the round before a part's first.
int64_t TResampleRun::Room(const TResampleRound& round, int64_t windowsBefore) const {
  return windowsBefore * WindowPoints +
         (round.first == 0 && windowsBefore > 0 ? FirstWindowPoints - WindowPoints : 0);
}

// Everything the parts write into is made here, to the size the largest
// window needs: the workers then allocate nothing, and the memory returns
// to this thread's heap for whatever runs after.
void TResampleRun::PrepareParts(const TResampleRound& round) {
  partWork_.resize(static_cast<size_t>(round.count));
  for (int p = 0; p < round.count; ++p) {
    const platform::PartRange r = PartOf(round, p);
    partWork_[static_cast<size_t>(p)].counts.assign(static_cast<size_t>(r.end - r.begin), 0);
  }
  if (static_cast<int>(workers_.size()) < round.workerCount)
    workers_.resize(static_cast<size_t>(round.workerCount));
  for (TResampleWorker& worker : workers_)
    worker.Reserve(alongside_ ? mostKnots_ + mostKnots_ / 4 : mostKnots_);
}

// The parts side by side; laid out alongside, the rest of the round's layout
// is one more part, taken first.
void TResampleRun::EvaluateRound(TResampleRound& round) {
  platform::ForEachPartOn(round.count + (alongside_ ? 1 : 0), round.workerCount, [&](int p, int w) {
    if (alongside_) {
      if (p == 0) {
        LayOutRound(round, round.size);
        return;
      }
      --p;
    }
    EvaluatePart(round, p, w);
  });
  starts_.resize(round.kept + static_cast<size_t>(k_ - round.first));
}

// Part p of the round on worker w, once the layout has passed its windows.
void TResampleRun::EvaluatePart(TResampleRound& round, int p, int w) {
  TResamplePart& part = partWork_[static_cast<size_t>(p)];
  platform::PartRange r = PartOf(round, p);
  part.at = round.base + Room(round, r.begin);
  part.stored = 0;
  part.spill.clear();
  // Waits until the layout has passed the part's windows or ended.
  int64_t ready = round.laidOut.load(std::memory_order_acquire);
  while (ready < r.end && !(ready & LayoutEnded)) {
    round.laidOut.wait(ready, std::memory_order_acquire);
    ready = round.laidOut.load(std::memory_order_acquire);
  }
  r.end = std::min<long long>(r.end, ready & ~LayoutEnded);
  const int64_t partFirst = round.first + r.begin;
  Evaluate(partFirst, round.first + r.end, workers_[static_cast<size_t>(w)],
           [&](int64_t window, float y, float t) {
             if (part.at + part.stored < Capacity)
               ResampledRR[static_cast<size_t>(part.at + part.stored++)] = y;
             else
               part.spill.push_back(y);
             ++part.counts[static_cast<size_t>(window - partFirst)];
             part.lastTime = t;
           });
}

// Joins the parts' samples in order, up to the capacity of the series; false
// (with the status saying where the series ends) when they do not all fit.
bool TResampleRun::JoinParts(const TResampleRound& round, TResampleStatus& status) {
  for (int p = 0; p < round.count; ++p) {
    const TResamplePart& part = partWork_[static_cast<size_t>(p)];
    const int64_t given = part.stored + static_cast<int64_t>(part.spill.size());
    const int64_t taken = std::min(given, Capacity - ResampledCount);
    const int64_t inPlace = std::min(part.stored, taken);
    float* to = ResampledRR.data() + ResampledCount;
    if (part.at != ResampledCount && inPlace > 0)
      std::memmove(to, ResampledRR.data() + part.at, static_cast<size_t>(inPlace) * sizeof(float));
    std::copy_n(part.spill.begin(), taken - inPlace, to + inPlace);
    ResampledCount += static_cast<int32_t>(taken);
    if (taken == given) {
      if (given > 0) lastGridTime_ = part.lastTime;
      continue;
    }
    if (taken > 0) {
      // The last sample taken: find its window.
      int64_t before = 0;
      size_t w = 0;
      while (before + part.counts[w] < taken) before += part.counts[w++];
      lastGridTime_ = SampleTime(round.first + PartOf(round, p).begin + static_cast<int64_t>(w),
                                 static_cast<int>(taken - 1 - before));
    }
    status.Complete = false;
    status.Message = "The resampled series is limited to " + std::to_string(MaxBeats + 1) +
                     " samples; it ends at " + Seconds(lastGridTime_) + " s.";
    return false;
  }
  return true;
}

// Of a round only the last window is needed again: its knots hand on.
void TResampleRun::KeepLastStart() {
  if (starts_.size() > 1) {
    startsBase_ += static_cast<int64_t>(starts_.size()) - 1;
    starts_.erase(starts_.begin(), starts_.end() - 1);
  }
}

}  // namespace

TResampleStatus ResampleRR(double dt) { return ResampleRR(dt, 0); }

TResampleStatus ResampleRR(double dt, int parts) {
  ResampledCount = 0;
  const int32_t lastBeat = std::clamp<int32_t>(LastBeatIndex, 0, MaxBeats);
  if (!(dt > 0)) {
    TResampleStatus status;
    status.Complete = false;
    status.Message = "The resampling step must be greater than 0.";
    return status;
  }
  const int64_t r = std::max<int64_t>(Round(0.5 / dt), 1);
  const double windowLength = 30.0 / r;
  const double advance = 2 * windowLength / 3;
  return TResampleRun(dt, parts, lastBeat, windowLength, advance).Run();
}

}  // namespace belvaro
