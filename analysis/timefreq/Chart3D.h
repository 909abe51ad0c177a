#pragma once
// The GUI-free half of the 3-D and contour charts: the view projection of the
// waterfall and surface charts, the reduction of a spectra matrix to the
// pixels a chart shows, the iso-lines of the contour charts (marching
// squares) and their level colours.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/timefreq/SeqFFT.h"

namespace belvaro {

// A matrix of values over two coordinates: Rows along the time (one row per
// segment), Cols along the frequency (one column per bin).
struct TGrid {
  int Rows = 0, Cols = 0;
  std::vector<double> RowPos;  // per row (times, s)
  std::vector<double> ColPos;  // per column (frequencies, Hz)
  std::vector<double> Values;  // Rows x Cols, row by row
  double At(int r, int c) const { return Values[static_cast<std::size_t>(r) * Cols + c]; }
  const double* Row(int r) const { return Values.data() + static_cast<std::size_t>(r) * Cols; }
};

// The segment spectra of a run as a grid: plain or smoothed values, rows at
// the segment centres (s from the record start), columns at the bin frequencies.
TGrid SpectraGrid(const TSeqFFTSpectra& spectra, bool smoothed);

// Keeps the grid within maxRows x maxCols: blocks of neighbouring rows and
// columns become one cell holding the block's largest value (peaks survive),
// placed at the block's mean position. A grid that fits is returned as it is.
TGrid DecimateMax(const TGrid& grid, int maxRows, int maxCols);

// Only the columns with lo <= ColPos <= hi (the shown frequency range).
TGrid ColumnRange(const TGrid& grid, double lo, double hi);

// View of a waterfall or surface chart, as the chart's 3-D panel sets it.
struct T3DView {
  double Rotation = 345;    // degrees about the vertical axis, 270..360; 360 = front
  double Elevation = 345;   // degrees about the horizontal axis, 270..360; 360 = flat
  double Zoom = 100;        // percent
  double Depth = 100;       // depth of the box, percent of its width
  bool Orthogonal = false;  // an oblique projection at Angle instead of the rotation
  double Angle = 45;        // degrees, direction of the depth axis in the oblique projection
};

struct TPointF {
  double X = 0, Y = 0;
};

// Projects the unit box (x across, y up, z into the depth; each 0..1) into a
// rectangle of the screen, stretched to fill it and then zoomed about
// the rectangle's centre. Screen y grows downwards.
class TProjection {
 public:
  TProjection(const T3DView& view, double left, double top, double width, double height);
  TPointF Map(double x, double y, double z) const;
  // Distance of a point from the viewer along the view direction: larger is
  // farther, so drawing in falling order paints back to front.
  double Distance(double x, double y, double z) const;

 private:
  void Raw(double x, double y, double z, double& sx, double& sy, double& dist) const;
  T3DView view_;
  double cosR_ = 1, sinR_ = 0, cosE_ = 1, sinE_ = 0, cosA_ = 1, sinA_ = 0;
  double scaleX_ = 1, scaleY_ = 1, offX_ = 0, offY_ = 0;
};

// Linear axis ticks: about `wanted` round steps between lo and hi.
std::vector<double> NiceTicks(double lo, double hi, int wanted);

// One iso-line piece in grid index units (x = column, y = row).
struct TSegment2 {
  TPointF A, B;
};
// Marching squares over the grid at `level`, linear interpolation along the
// cell edges; a saddle cell is resolved by the mean of its four corners.
std::vector<TSegment2> IsoLines(const TGrid& grid, double level);

// The top of an automatic value range that a few outlying values (an
// artefact segment) do not set: the largest value, unless it exceeds
// RobustFactor times the 90th percentile of the values, which is then the top.
// `values` holds one value per segment (its maximum) or per point; NaNs are
// left out.
inline constexpr double RobustFactor = 3.0;
double RobustTop(std::vector<double> values);
// RobustTop of the row maxima of a grid.
double RobustGridTop(const TGrid& grid);

// N automatic levels evenly inside the value range (neither end).
std::vector<double> AutoLevels(double lo, double hi, int count);

// Colour of a value between lo and hi from a three-colour palette (low, mid,
// high as 0xRRGGBB): continuous, or in `steps` equal steps when stepped.
uint32_t PaletteColor(double v, double lo, double hi, const std::array<uint32_t, 3>& colors,
                      bool stepped, int steps);

// h:m:s text of a time in seconds without leading zeros ("1:20:0").
std::string HmsLabel(double seconds);

}  // namespace belvaro
