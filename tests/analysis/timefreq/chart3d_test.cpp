// The 3-D and contour charts' arithmetic: projection, reduction to pixels,
// iso-lines and palettes.
#include "analysis/timefreq/Chart3D.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace belvaro;

namespace {

TGrid Field(int rows, int cols, auto f) {
  TGrid g;
  g.Rows = rows;
  g.Cols = cols;
  for (int r = 0; r < rows; ++r) g.RowPos.push_back(r);
  for (int c = 0; c < cols; ++c) g.ColPos.push_back(c);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) g.Values.push_back(f(r, c));
  return g;
}

}  // namespace

TEST(Projection, FlatFrontViewShowsTheFrontFaceFillingTheRectangle) {
  T3DView view;
  view.Rotation = 360;
  view.Elevation = 360;
  const TProjection p(view, 10, 20, 200, 100);
  // Depth collapses onto the front face; x runs right, y up, both fitted.
  for (double z : {0.0, 0.5, 1.0}) {
    EXPECT_NEAR(p.Map(0, 0, z).X, 10, 1e-9);
    EXPECT_NEAR(p.Map(0, 0, z).Y, 120, 1e-9);
    EXPECT_NEAR(p.Map(1, 1, z).X, 210, 1e-9);
    EXPECT_NEAR(p.Map(1, 1, z).Y, 20, 1e-9);
  }
}

TEST(Projection, RotationElevationZoomAndObliqueView) {
  T3DView view;  // 345 / 345: turned and seen from above
  const TProjection p(view, 0, 0, 400, 400);
  // Seen from above, the back of the floor lies higher on screen than its front.
  EXPECT_LT(p.Map(0.5, 0, 1).Y, p.Map(0.5, 0, 0).Y);
  // The back is farther from the viewer: drawn first.
  EXPECT_GT(p.Distance(0.5, 0, 1), p.Distance(0.5, 0, 0));
  // Every corner stays inside the rectangle at 100 %.
  for (int k = 0; k < 8; ++k) {
    const TPointF q = p.Map(k & 1, (k >> 1) & 1, (k >> 2) & 1);
    EXPECT_GE(q.X, -1e-9);
    EXPECT_LE(q.X, 400 + 1e-9);
    EXPECT_GE(q.Y, -1e-9);
    EXPECT_LE(q.Y, 400 + 1e-9);
  }
  // Zoom scales distances about the centre.
  view.Zoom = 50;
  const TProjection half(view, 0, 0, 400, 400);
  const double full =
      std::hypot(p.Map(1, 1, 1).X - p.Map(0, 0, 0).X, p.Map(1, 1, 1).Y - p.Map(0, 0, 0).Y);
  const double zoomed = std::hypot(half.Map(1, 1, 1).X - half.Map(0, 0, 0).X,
                                   half.Map(1, 1, 1).Y - half.Map(0, 0, 0).Y);
  EXPECT_NEAR(zoomed, full / 2, 1e-9);
  // Oblique: the depth axis leaves the front face at the angle (up and right at 45 degrees).
  T3DView oblique;
  oblique.Orthogonal = true;
  oblique.Angle = 45;
  const TProjection o(oblique, 0, 0, 400, 400);
  const TPointF front = o.Map(0, 0, 0), back = o.Map(0, 0, 1);
  EXPECT_GT(back.X - front.X, 0);
  EXPECT_GT(front.Y - back.Y, 0);
  EXPECT_NEAR(o.Map(1, 0, 0).Y, front.Y, 1e-9);  // the front face is not turned
}

TEST(IsoLines, LieOnTheCirclesOfARadialField) {
  const double cx = 20.3, cy = 18.7;
  const TGrid g = Field(41, 43, [&](int r, int c) { return std::hypot(c - cx, r - cy); });
  for (double radius : {3.5, 7.0, 12.25, 17.0}) {
    const auto segs = IsoLines(g, radius);
    ASSERT_GT(segs.size(), static_cast<std::size_t>(radius * 4)) << radius;
    double angleCover = 0;
    for (const TSegment2& s : segs) {
      for (const TPointF& q : {s.A, s.B}) EXPECT_NEAR(std::hypot(q.X - cx, q.Y - cy), radius, 0.04);
      angleCover += std::hypot(s.B.X - s.A.X, s.B.Y - s.A.Y);
    }
    // The pieces together go once round the circle.
    EXPECT_NEAR(angleCover, 2 * 3.14159265 * radius, 0.02 * 2 * 3.14159265 * radius);
  }
  EXPECT_TRUE(IsoLines(g, 100).empty());
  EXPECT_TRUE(IsoLines(g, -1).empty());
}

TEST(IsoLines, SaddleIsResolvedByTheCentre) {
  TGrid g = Field(2, 2, [](int r, int c) { return (r == c) ? 1.0 : 0.0; });  // c0, c2 high
  // Which corner a piece cuts off: its midpoint lies near (1, 0) or (0, 1)
  // for the low corners, near (0, 0) or (1, 1) for the high ones.
  auto offDiagonal = [](const TSegment2& s) {
    return std::abs((s.A.X + s.B.X) / 2 - (s.A.Y + s.B.Y) / 2) > 0.5;
  };
  auto segs = IsoLines(g, 0.4);  // centre 0.5 high: the two low corners are cut off
  ASSERT_EQ(segs.size(), 2u);
  for (const auto& s : segs) EXPECT_TRUE(offDiagonal(s));
  segs = IsoLines(g, 0.6);  // centre low: the high corners are cut off
  ASSERT_EQ(segs.size(), 2u);
  for (const auto& s : segs) EXPECT_FALSE(offDiagonal(s));
}

TEST(DecimateMax, KeepsEveryPeakAndTheMeanPositions) {
  TGrid g = Field(575, 256, [](int, int) { return 0.0; });
  g.Values[100 * 256 + 77] = 9;  // a single sharp peak
  g.Values[574 * 256 + 255] = 5;
  const TGrid d = DecimateMax(g, 100, 64);
  EXPECT_LE(d.Rows, 100);
  EXPECT_LE(d.Cols, 64);
  double sum = 0, peak = 0;
  for (double v : d.Values) {
    sum += v;
    peak = std::max(peak, v);
  }
  EXPECT_EQ(peak, 9);
  EXPECT_EQ(sum, 14);
  EXPECT_NEAR(d.ColPos[0], 1.5, 1e-12);  // four columns per block
  EXPECT_NEAR(d.RowPos[0], 2.5, 1e-12);  // six rows per block
  const TGrid same = DecimateMax(g, 1000, 1000);
  EXPECT_EQ(same.Rows, 575);
  const TGrid band = ColumnRange(g, 10, 19.5);
  EXPECT_EQ(band.Cols, 10);
  EXPECT_EQ(band.ColPos.front(), 10);
}

TEST(Palette, ContinuousAndStepped) {
  const std::array<uint32_t, 3> colors{0x0000FF, 0x00FF00, 0xFF0000};
  EXPECT_EQ(PaletteColor(0, 0, 10, colors, false, 0), 0x0000FFu);
  EXPECT_EQ(PaletteColor(5, 0, 10, colors, false, 0), 0x00FF00u);
  EXPECT_EQ(PaletteColor(10, 0, 10, colors, false, 0), 0xFF0000u);
  EXPECT_EQ(PaletteColor(20, 0, 10, colors, false, 0), 0xFF0000u);
  EXPECT_EQ(PaletteColor(2.5, 0, 10, colors, false, 0), 0x008080u);
  // Three steps: low, mid and high only.
  EXPECT_EQ(PaletteColor(2, 0, 10, colors, true, 3), 0x0000FFu);
  EXPECT_EQ(PaletteColor(5, 0, 10, colors, true, 3), 0x00FF00u);
  EXPECT_EQ(PaletteColor(9.9, 0, 10, colors, true, 3), 0xFF0000u);
  EXPECT_EQ(AutoLevels(0, 10, 4), (std::vector<double>{2, 4, 6, 8}));
  EXPECT_TRUE(AutoLevels(1, 1, 4).empty());
}

TEST(Labels, HmsWithoutLeadingZerosAndNiceTicks) {
  EXPECT_EQ(HmsLabel(1200), "0:20:0");
  EXPECT_EQ(HmsLabel(4800), "1:20:0");
  EXPECT_EQ(HmsLabel(7265), "2:1:5");
  const auto ticks = NiceTicks(0, 0.5, 5);
  ASSERT_EQ(ticks.size(), 6u);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(ticks[k], 0.1 * k, 1e-12);
  EXPECT_TRUE(NiceTicks(1, 1, 5).empty());
}

// One artefact segment a hundred times higher than the rest does not set the
// automatic top; data without outliers keep their largest value; NaN rows
// are left out.
TEST(RobustTop, OneOutlierDoesNotSetTheRange) {
  std::vector<double> rows(100);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = 1.0 + 0.01 * static_cast<double>(i);
  EXPECT_DOUBLE_EQ(RobustTop(rows), 1.99);
  rows[37] = 199;
  const double top = RobustTop(rows);
  EXPECT_LT(top, 6.0);
  EXPECT_GT(top, 1.99);
  rows.push_back(std::nan(""));
  EXPECT_DOUBLE_EQ(RobustTop(rows), top);
  EXPECT_EQ(RobustTop({}), 0);
  EXPECT_EQ(RobustTop({0, 0, 5}), 5);

  TGrid g;
  g.Rows = 3;
  g.Cols = 2;
  g.RowPos = {0, 1, 2};
  g.ColPos = {0, 1};
  g.Values = {1, 2, 3, 1, 0.5, 2.5};
  EXPECT_DOUBLE_EQ(RobustGridTop(g), 3);
}
