/*
 * Turns the segment spectra of a run into a TGrid and supplies the geometry and colour helpers for
 * drawing it in 3-D and as contours. ColumnRange and DecimateMax trim and shrink a grid to the
 * shown frequencies and pixel budget, both returning their input unchanged when nothing needs
 * removing. RobustGridTop and AutoLevels derive a value range and contour levels. IsoLines turns a
 * level into segments in grid-index units, and PaletteColor turns values into colours. TProjection
 * is self-contained: its constructor fits the unit box to a rectangle once, and Map and Distance
 * reuse that fit.
 */
#include "analysis/timefreq/Chart3D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace belvaro {

namespace {

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

// Means of `pos` over consecutive blocks of `per` entries.
std::vector<double> BlockMeans(const std::vector<double>& pos, int per) {
  std::vector<double> out;
  for (std::size_t i = 0; i < pos.size(); i += per) {
    const std::size_t end = std::min(pos.size(), i + per);
    double sum = 0;
    for (std::size_t k = i; k < end; ++k) sum += pos[k];
    out.push_back(sum / static_cast<double>(end - i));
  }
  return out;
}

}  // namespace

TGrid SpectraGrid(const TSeqFFTSpectra& spectra, bool smoothed) {
  TGrid g;
  const auto& values = smoothed ? spectra.Smoothed : spectra.Plain;
  g.Cols = spectra.Bins;
  // Integer division drops a trailing partial row, and zero bins give zero rows.
  g.Rows = g.Cols > 0 ? static_cast<int>(values.size()) / g.Cols : 0;
  g.RowPos.assign(spectra.Centres.begin(),
                  spectra.Centres.begin() + std::min<std::size_t>(g.Rows, spectra.Centres.size()));
  // Rows are capped by the number of centres so RowPos and Values agree. For example, 100 values
  // with 10 bins make 10 rows, but 8 centres leave 8 rows and 80 values.
  g.Rows = static_cast<int>(g.RowPos.size());
  g.ColPos = spectra.Frequencies;
  g.Values.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(g.Rows) * g.Cols);
  return g;
}

TGrid DecimateMax(const TGrid& grid, int maxRows, int maxCols) {
  if (grid.Rows <= 0 || grid.Cols <= 0) return grid;
  // Ceiling division: 1000 rows with maxRows 300 give blocks of 4 and 250 rows. A limit of 0 or
  // less counts as 1.
  const int rowsPer = std::max(1, (grid.Rows + std::max(1, maxRows) - 1) / std::max(1, maxRows));
  const int colsPer = std::max(1, (grid.Cols + std::max(1, maxCols) - 1) / std::max(1, maxCols));
  if (rowsPer == 1 && colsPer == 1) return grid;
  TGrid out;
  out.RowPos = BlockMeans(grid.RowPos, rowsPer);
  out.ColPos = BlockMeans(grid.ColPos, colsPer);
  out.Rows = static_cast<int>(out.RowPos.size());
  out.Cols = static_cast<int>(out.ColPos.size());
  // Cells start at −∞ so the first real value replaces them. A NaN never wins std::max here, so a
  // block of only NaNs stays −∞.
  out.Values.assign(static_cast<std::size_t>(out.Rows) * out.Cols,
                    -std::numeric_limits<double>::infinity());
  for (int r = 0; r < grid.Rows; ++r) {
    const double* row = grid.Row(r);
    // r / rowsPer and c / colsPer choose the same ceiling-sized blocks that BlockMeans averaged,
    // so each value lands in the cell whose position it shares.
    double* dst = out.Values.data() + static_cast<std::size_t>(r / rowsPer) * out.Cols;
    for (int c = 0; c < grid.Cols; ++c) dst[c / colsPer] = std::max(dst[c / colsPer], row[c]);
  }
  return out;
}

TGrid ColumnRange(const TGrid& grid, double lo, double hi) {
  int first = 0, last = grid.Cols - 1;
  while (first < grid.Cols && grid.ColPos[first] < lo) ++first;
  while (last >= first && grid.ColPos[last] > hi) --last;
  if (first == 0 && last == grid.Cols - 1) return grid;
  TGrid out;
  out.Rows = grid.Rows;
  out.Cols = std::max(0, last - first + 1);
  out.RowPos = grid.RowPos;
  out.ColPos.assign(grid.ColPos.begin() + first, grid.ColPos.begin() + first + out.Cols);
  out.Values.reserve(static_cast<std::size_t>(out.Rows) * out.Cols);
  for (int r = 0; r < grid.Rows; ++r)
    out.Values.insert(out.Values.end(), grid.Row(r) + first, grid.Row(r) + first + out.Cols);
  return out;
}

TProjection::TProjection(const T3DView& view, double left, double top, double width, double height)
    : view_(view) {
  // Angles are measured back from 360, so the default 345 turns the box by 15° and 360 gives the
  // front or flat view.
  cosR_ = std::cos(Radians(360 - view.Rotation));
  sinR_ = std::sin(Radians(360 - view.Rotation));
  cosE_ = std::cos(Radians(360 - view.Elevation));
  sinE_ = std::sin(Radians(360 - view.Elevation));
  cosA_ = std::cos(Radians(view.Angle));
  sinA_ = std::sin(Radians(view.Angle));
  // Fit the box's eight corners into the rectangle, then zoom about its centre.
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  for (int k = 0; k < 8; ++k) {
    double sx, sy, d;
    // The three low bits of k pick a corner: k = 5 gives (1, 0, 1).
    Raw(k & 1, (k >> 1) & 1, (k >> 2) & 1, sx, sy, d);
    minX = std::min(minX, sx);
    maxX = std::max(maxX, sx);
    minY = std::min(minY, sy);
    maxY = std::max(maxY, sy);
  }
  // The 1e-9 floor keeps a flat box from dividing by zero. Zoom 100 fills the rectangle exactly,
  // 200 doubles the size, and values below 1 are treated as 1.
  const double bw = std::max(maxX - minX, 1e-9), bh = std::max(maxY - minY, 1e-9);
  scaleX_ = width / bw * std::max(view.Zoom, 1.0) / 100;
  scaleY_ = height / bh * std::max(view.Zoom, 1.0) / 100;
  offX_ = left + width / 2 - (minX + maxX) / 2 * scaleX_;
  // offY adds where offX subtracts because Map flips y for the screen.
  offY_ = top + height / 2 + (minY + maxY) / 2 * scaleY_;
}

void TProjection::Raw(double x, double y, double z, double& sx, double& sy, double& dist) const {
  // Coordinates are centred on the origin. Depth scales z, so 50 halves the box's depth, and a
  // negative Depth flattens it.
  const double X = x - 0.5, Y = y - 0.5, Z = (z - 0.5) * std::max(view_.Depth, 0.0) / 100;
  if (view_.Orthogonal) {
    // The oblique view shears depth along Angle and ignores Rotation and Elevation. Distance is
    // then just Z.
    sx = X + Z * cosA_;
    sy = Y + Z * sinA_;
    dist = Z;
    return;
  }
  const double xr = X * cosR_ + Z * sinR_;
  const double zr = -X * sinR_ + Z * cosR_;
  sx = xr;
  sy = Y * cosE_ + zr * sinE_;  // looking down: the far end rises
  dist = zr * cosE_ - Y * sinE_;
}

TPointF TProjection::Map(double x, double y, double z) const {
  double sx, sy, d;
  Raw(x, y, z, sx, sy, d);
  return {offX_ + sx * scaleX_, offY_ - sy * scaleY_};
}

double TProjection::Distance(double x, double y, double z) const {
  double sx, sy, d;
  Raw(x, y, z, sx, sy, d);
  return d;
}

// The step is the first of 1, 2, 2.5, 5 or 10 times a power of ten that reaches the raw step. For
// example, 0..7 with 5 wanted gives a raw step of 1.4, a step of 2, and ticks 0, 2, 4 and 6.
std::vector<double> NiceTicks(double lo, double hi, int wanted) {
  std::vector<double> ticks;
  if (!(hi > lo) || wanted < 1) return ticks;
  const double raw = (hi - lo) / wanted;
  const double mag = std::pow(10, std::floor(std::log10(raw)));
  double step = mag;
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * mag >= raw) {
      step = m * mag;
      break;
    }
  // Whole multiples of the step, rounded to its decimals.
  const double unit = step / 100;
  // The 1e-9 slack keeps ends that are off by rounding error. Rounding to hundredths of the step
  // turns 3 × 0.1 into exactly 0.3.
  for (auto k = static_cast<long long>(std::ceil(lo / step - 1e-9)); k * step <= hi + step * 1e-9;
       ++k)
    ticks.push_back(std::round(k * step / unit) * unit);
  return ticks;
}

std::vector<TSegment2> IsoLines(const TGrid& grid, double level) {
  // Edges of a cell: 0 bottom (c0-c1), 1 right (c1-c2), 2 top (c2-c3), 3 left
  // (c3-c0); corners c0 (c, r), c1 (c+1, r), c2 (c+1, r+1), c3 (c, r+1).
  static constexpr int kCase[16][4] = {
      {-1, -1, -1, -1}, {3, 0, -1, -1},   {0, 1, -1, -1},   {3, 1, -1, -1},
      {1, 2, -1, -1},   {-1, -1, -1, -1}, {0, 2, -1, -1},   {3, 2, -1, -1},
      {2, 3, -1, -1},   {0, 2, -1, -1},   {-1, -1, -1, -1}, {1, 2, -1, -1},
      {1, 3, -1, -1},   {0, 1, -1, -1},   {3, 0, -1, -1},   {-1, -1, -1, -1}};
  std::vector<TSegment2> out;
  for (int r = 0; r + 1 < grid.Rows; ++r)
    for (int c = 0; c + 1 < grid.Cols; ++c) {
      const double v[4] = {grid.At(r, c), grid.At(r, c + 1), grid.At(r + 1, c + 1),
                           grid.At(r + 1, c)};
      // Cells touching a non-finite corner, such as DecimateMax's −∞ cells, are skipped.
      if (!(std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) &&
            std::isfinite(v[3])))
        continue;
      // Bit k is set when corner k reaches the level. For example, high c0 and c2 only give 5, a
      // saddle.
      const int index =
          (v[0] >= level) | (v[1] >= level) << 1 | (v[2] >= level) << 2 | (v[3] >= level) << 3;
      const double cx[4] = {double(c), double(c + 1), double(c + 1), double(c)};
      const double cy[4] = {double(r), double(r), double(r + 1), double(r + 1)};
      auto edge = [&](int e) {
        const int a = e, b = (e + 1) % 4;
        const double d = v[b] - v[a];
        // t is the fraction of the way from corner a to corner b: values 1 and 3 at level 2 give
        // 0.5, the midpoint. Equal corners also fall back to the midpoint.
        const double t = d != 0 ? (level - v[a]) / d : 0.5;
        return TPointF{cx[a] + t * (cx[b] - cx[a]), cy[a] + t * (cy[b] - cy[a])};
      };
      int pairs[4];
      std::copy(std::begin(kCase[index]), std::end(kCase[index]), pairs);
      if (index == 5 || index == 10) {
        // Saddle: the centre decides whether the high corners join.
        const bool centreHigh = (v[0] + v[1] + v[2] + v[3]) / 4 >= level;
        // Pairs {3,0},{1,2} cut around c0 and c2 separately, and {0,1},{2,3} around c1 and c3. A
        // high centre in case 5 therefore isolates the low corners, so the high ones stay joined.
        const bool isolateC0C2 = (index == 5) != centreHigh;
        const int a[4] = {3, 0, 1, 2}, b[4] = {0, 1, 2, 3};
        std::copy(isolateC0C2 ? a : b, (isolateC0C2 ? a : b) + 4, pairs);
      }
      // The loop stops at the first −1, giving zero, one or two segments per cell.
      for (int k = 0; k < 4 && pairs[k] >= 0; k += 2)
        out.push_back({edge(pairs[k]), edge(pairs[k + 1])});
    }
  return out;
}

double RobustTop(std::vector<double> values) {
  values.erase(
      std::remove_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v); }),
      values.end());
  if (values.empty()) return 0;
  // The maximum is read before nth_element reorders the values.
  const auto top = std::max_element(values.begin(), values.end());
  const double largest = *top;
  auto p90 =
      values.begin() + static_cast<std::ptrdiff_t>(0.9 * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), p90, values.end());
  const double limit = RobustFactor * *p90;
  return limit > 0 && largest > limit ? limit : largest;
}

double RobustGridTop(const TGrid& grid) {
  std::vector<double> rowMax;
  rowMax.reserve(static_cast<std::size_t>(grid.Rows));
  for (int r = 0; r < grid.Rows; ++r) {
    double m = -std::numeric_limits<double>::infinity();
    const double* row = grid.Row(r);
    for (int c = 0; c < grid.Cols; ++c)
      if (std::isfinite(row[c])) m = std::max(m, row[c]);
    // Rows with no finite value are left out of the percentile.
    if (std::isfinite(m)) rowMax.push_back(m);
  }
  return RobustTop(std::move(rowMax));
}

std::vector<double> AutoLevels(double lo, double hi, int count) {
  std::vector<double> levels;
  if (!(hi > lo)) return levels;
  // Both ends are excluded: 0..10 with count 4 gives 2, 4, 6 and 8. A count of 0 or less gives
  // none.
  for (int k = 0; k < count; ++k) levels.push_back(lo + (k + 1) * (hi - lo) / (count + 1));
  return levels;
}

uint32_t PaletteColor(double v, double lo, double hi, const std::array<uint32_t, 3>& colors,
                      bool stepped, int steps) {
  double t = hi > lo ? (v - lo) / (hi - lo) : 0.5;
  // A NaN position counts as 0, and with hi ≤ lo every value takes the mid colour.
  t = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0);
  // With 4 steps, t = 0.6 becomes 2/3 and t = 1 stays 1 through the min, so there are exactly
  // `steps` colours from low to high.
  if (stepped && steps > 1) t = std::min(std::floor(t * steps), steps - 1.0) / (steps - 1);
  const uint32_t from = t < 0.5 ? colors[0] : colors[1], to = t < 0.5 ? colors[1] : colors[2];
  // The lower half blends low into mid and the upper half mid into high, each byte separately.
  const double u = t < 0.5 ? 2 * t : 2 * t - 1;
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
    out |= static_cast<uint32_t>(std::lround(a + u * (b - a))) << shift;
  }
  return out;
}

std::string HmsLabel(double seconds) {
  // Rounding to whole seconds happens first, so 59.6 s reads "0:1:0".
  const long long s = std::llround(seconds);
  return std::to_string(s / 3600) + ":" + std::to_string(s / 60 % 60) + ":" +
         std::to_string(s % 60);
}

}  // namespace belvaro
