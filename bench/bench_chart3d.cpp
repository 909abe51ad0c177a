// Repaint of the time-frequency window's waterfall, surface and contour
// charts: 24 h of 5-min segments at 50 % (575 segments x 256 bins) and the
// largest store (10,000 segments x 1024 bins), into a 1000 x 600 image. A
// rotation step of the animation repaints the chart once, so at the first
// size one repaint must fit the 16-ms tick. Run by hand; drawn offscreen.
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QImage>
#include <cmath>

#include "analysis/timefreq/Chart3D.h"
#include "analysis/timefreq/qt/Chart3DView.h"

using namespace belvaro;

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_chart3d";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Spectra with a wandering LF peak and an HF peak, 300 s apart at 50 %.
TGrid Spectra(int rows, int cols) {
  TGrid g;
  g.Rows = rows;
  g.Cols = cols;
  for (int r = 0; r < rows; ++r) g.RowPos.push_back(150.0 + 150.0 * r);
  for (int c = 0; c < cols; ++c) g.ColPos.push_back(1.0 * c / cols);
  g.Values.resize(static_cast<std::size_t>(rows) * cols);
  for (int r = 0; r < rows; ++r) {
    const double lf = 0.1 + 0.02 * std::sin(r * 0.05), hf = 0.25 + 0.03 * std::cos(r * 0.03);
    for (int c = 0; c < cols; ++c) {
      const double f = g.ColPos[static_cast<std::size_t>(c)];
      g.Values[static_cast<std::size_t>(r) * cols + c] =
          std::exp(-std::pow((f - lf) / 0.02, 2)) + 0.6 * std::exp(-std::pow((f - hf) / 0.03, 2));
    }
  }
  return g;
}

void Paint3D(benchmark::State& state, T3DChartKind kind) {
  App();
  TChart3D chart(kind);
  chart.resize(1000, 600);
  const TGrid grid = Spectra(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  chart.TimeFrom = grid.RowPos.front();
  chart.TimeTo = grid.RowPos.back();
  chart.SetGrid(grid);
  QImage image(1000, 600, QImage::Format_ARGB32_Premultiplied);
  if (state.range(2) == 0) {
    // The first paint of a new grid cuts and reduces it once; the steps
    // after it only project and draw.
    QCPPainter painter(&image);
    chart.DrawTo(painter, image.rect());
  }
  double rotation = 300;
  for (auto _ : state) {
    // One animation step: the view turns a degree, the chart repaints.
    chart.Style().View.Rotation = rotation;
    rotation = rotation >= 359 ? 300 : rotation + 1;
    if (state.range(2) == 1) chart.SetGrid(grid);
    QCPPainter painter(&image);
    chart.DrawTo(painter, image.rect());
  }
}

void BM_Waterfall(benchmark::State& state) { Paint3D(state, T3DChartKind::Waterfall); }
void BM_Surface(benchmark::State& state) { Paint3D(state, T3DChartKind::Surface); }

// The contour chart: iso-lines at ten automatic levels rebuilt for the plot
// and drawn.
void BM_Contour(benchmark::State& state) {
  App();
  QCustomPlot plot;
  plot.resize(1000, 600);
  auto* layer = new TIsoLineLayer(plot.xAxis, plot.yAxis);
  const TGrid grid = Spectra(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  layer->SetGrid(grid, false);
  plot.xAxis->setRange(0, 1);
  plot.yAxis->setRange(grid.RowPos.front(), grid.RowPos.back());
  QImage image(1000, 600, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    layer->Rebuild();
    QCPPainter painter(&image);
    plot.toPainter(&painter, 1000, 600);
  }
}

}  // namespace

// Third argument 0: a rotation step; 1: a new grid each paint (a recompute).
BENCHMARK(BM_Waterfall)
    ->Args({575, 256, 0})
    ->Args({10000, 1024, 0})
    ->Args({575, 256, 1})
    ->Args({10000, 1024, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Surface)
    ->Args({575, 256, 0})
    ->Args({10000, 1024, 0})
    ->Args({575, 256, 1})
    ->Args({10000, 1024, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Contour)->Args({575, 256})->Args({10000, 1024})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
