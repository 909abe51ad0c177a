// The waterfall, surface and contour charts drawn from the spectra of a
// rhythm switching from 0.1 Hz to 0.25 Hz half-way: ink around each half's
// projected peak, background where no spectrum lies, on screen images and
// through a PDF page.
#include <qcustomplot.h>

#include <QElapsedTimer>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <numbers>

#include "analysis/core/Variable.h"
#include "analysis/spectral/SpectralFixture.h"
#include "analysis/timefreq/SeqFFT.h"
#include "analysis/timefreq/TimeFreqFixture.h"
#include "analysis/timefreq/qt/Chart3DView.h"

using namespace belvaro;

namespace {

// Seconds at which the rhythm changes. The series runs for twice this, 3600 s, so each half lasts
// 1800 s.
constexpr double SwitchTime = 1800;

// Builds 3600 s of RR values at 0.5 s steps (7200 samples) and runs the sequential FFT on them,
// using 120 s segments stepped by half and 128 points. An invalid run yields an empty grid, which
// callers catch by checking Rows.
TGrid SwitchSpectra() {
  const double dt = 0.5;
  std::vector<double> rr(static_cast<std::size_t>(2 * SwitchTime / dt));
  double phase = 0;
  for (std::size_t i = 0; i < rr.size(); ++i) {
    rr[i] = 850 + 25 * std::sin(phase);
    // The phase is accumulated step by step rather than computed as 2π·f·t. This keeps the sine
    // continuous when the frequency jumps from 0.1 to 0.25 Hz at 1800 s.
    phase += 2 * std::numbers::pi * (i * dt < SwitchTime ? 0.1 : 0.25) * dt;
  }
  testing::LoadSeries(rr, dt);
  // The segment globals are assigned here, ahead of the ReadSegmentSettings call on s. With 120 s
  // segments stepped by 60 s, 3600 s gives roughly 59 segments.
  SegmentLength = 120;
  SegmentStepPercent = 50;
  FFTPoints = 128;
  TSeqFFTSettings s;
  ReadSegmentSettings(s);
  s.WindowKind = 1;
  s.NuLowLimit = 0.003;
  TSeqFFTSpectra spectra;
  const TSeqFFTRun run = RunSequentialFFT(s, &spectra);
  return run.Valid ? SpectraGrid(spectra, false) : TGrid{};
}

// Scans the square of side 2·radius+1 around `at`, skipping pixels outside the image. It returns
// true at the first pixel that differs from the white fill that Render paints.
bool InkNear(const QImage& image, QPointF at, int radius) {
  const QRgb bg = qRgb(255, 255, 255);
  for (int y = int(at.y()) - radius; y <= int(at.y()) + radius; ++y)
    for (int x = int(at.x()) - radius; x <= int(at.x()) + radius; ++x)
      if (image.rect().contains(x, y) && image.pixel(x, y) != bg) return true;
  return false;
}

// The image is filled white first, so InkNear can treat any other colour as drawn ink.
QImage Render(platform::TChartDrawable& chart, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QCPPainter painter(&image);
  chart.DrawTo(painter, image.rect());
  return image;
}

// The plot rectangle of a 3-D chart drawn into `size`, as the chart lays it out.
TProjection ProjectionOf(const T3DView& view, QSize size) {
  // Margins are 64 left, 16 top, 76 right and 44 bottom. For an 800×500 chart this gives a 660×440
  // rectangle at (64, 16).
  return TProjection(view, 64, 16, size.width() - 64 - 76, size.height() - 16 - 44);
}

}  // namespace

// Qt Test runs each private slot as a test case. A slot ending in _data supplies the rows for the
// slot of the same name.
class TestChart3D : public QObject {
  Q_OBJECT
 private slots:
  void ThreeDChartsShowEachHalfsPeak_data();
  void ThreeDChartsShowEachHalfsPeak();
  void ContourChartsShowEachHalfsPeak_data();
  void ContourChartsShowEachHalfsPeak();
  void PdfPageIsNotBlank();
  void LongRecordingAtEveryView();
};

// Two kinds times three views gives six rows. Kind 0 is the waterfall and kind 1 the surface.
void TestChart3D::ThreeDChartsShowEachHalfsPeak_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<double>("rotation");
  QTest::addColumn<double>("elevation");
  QTest::addColumn<bool>("orthogonal");
  for (int kind : {0, 1}) {
    const char* name = kind == 0 ? "waterfall" : "surface";
    QTest::addRow("%s 345/345", name) << kind << 345.0 << 345.0 << false;
    QTest::addRow("%s 300/300", name) << kind << 300.0 << 300.0 << false;
    QTest::addRow("%s oblique", name) << kind << 345.0 << 345.0 << true;
  }
}

void TestChart3D::ThreeDChartsShowEachHalfsPeak() {
  QFETCH(int, kind);
  QFETCH(double, rotation);
  QFETCH(double, elevation);
  QFETCH(bool, orthogonal);
  const TGrid grid = SwitchSpectra();
  // Guards against the empty grid that SwitchSpectra returns on an invalid run.
  QVERIFY(grid.Rows > 20);
  TChart3D chart(kind == 0 ? T3DChartKind::Waterfall : T3DChartKind::Surface);
  chart.resize(800, 500);
  chart.Style().View.Rotation = rotation;
  chart.Style().View.Elevation = elevation;
  chart.Style().View.Orthogonal = orthogonal;
  chart.FrequencyRange = {false, 0, 0.5};
  chart.TimeFrom = 0;
  chart.TimeTo = 2 * SwitchTime;
  chart.ValueTitle = "PSD (s*s/Hz)";
  double peak = 0;
  for (double v : grid.Values) peak = std::max(peak, v);
  // The value range tops out at the grid's largest value, so peakOf's normalised heights map onto
  // the same 0..1 scale the chart uses.
  chart.ValueRange = {false, 0, peak};
  chart.SetGrid(grid);
  const QImage image = Render(chart, chart.size());
  // Spaces and slashes are replaced in the tag, so "waterfall 345/345" is saved as
  // chart3d_waterfall_345-345.png.
  if (const char* dir = std::getenv("BELVARO_SCREENSHOT_DIR"))
    image.save(QString("%1/chart3d_%2.png")
                   .arg(dir, QString(QTest::currentDataTag()).replace(' ', '_').replace('/', '-')));
  // Rebuilt from the chart's own view and size, so Map lands on the pixels the chart drew.
  const TProjection proj = ProjectionOf(chart.Style().View, chart.size());
  // A segment wholly in each half, at its peak's height (the spectrum's top).
  const double zFirst = 600 / (2 * SwitchTime), zSecond = 3000 / (2 * SwitchTime);
  // Finds the first row whose position reaches t (or the last row) and takes that row's maximum
  // across columns. Dividing by the grid peak gives a height between 0 and 1.
  auto peakOf = [&](double t) {
    int r = 0;
    while (r + 1 < grid.Rows && grid.RowPos[r] < t) ++r;
    double m = 0;
    for (int c = 0; c < grid.Cols; ++c) m = std::max(m, grid.At(r, c));
    return m / peak;
  };
  // The frequency axis spans 0 to 0.5 Hz, so 0.1 Hz maps to x = 0.2 and 0.25 Hz to x = 0.5.
  const TPointF first = proj.Map(0.1 / 0.5, peakOf(600), zFirst);
  const TPointF second = proj.Map(0.25 / 0.5, peakOf(3000), zSecond);
  QVERIFY(InkNear(image, {first.X, first.Y}, 4));
  QVERIFY(InkNear(image, {second.X, second.Y}, 4));
  // The plot's top left, above the value axis, where no spectrum lies.
  QVERIFY(!InkNear(image, {70, 22}, 3));
}

// Two rows: a continuous contour with frequency across, and a stepped one with the axes swapped,
// tagged fsdmax.
void TestChart3D::ContourChartsShowEachHalfsPeak_data() {
  QTest::addColumn<bool>("swapped");
  QTest::addColumn<bool>("stepped");
  QTest::addRow("contour") << false << false;
  QTest::addRow("fsdmax") << true << true;
}

void TestChart3D::ContourChartsShowEachHalfsPeak() {
  QFETCH(bool, swapped);
  QFETCH(bool, stepped);
  const TGrid grid = SwitchSpectra();
  QCustomPlot plot;
  plot.resize(800, 500);
  // The layer is drawn against the top and right axes, so both are made visible.
  QCPAxis* key = plot.xAxis2;
  QCPAxis* value = plot.yAxis2;
  plot.xAxis2->setVisible(true);
  plot.yAxis2->setVisible(true);
  auto* layer = new TIsoLineLayer(key, value);
  layer->Stepped = stepped;
  layer->SetGrid(grid, swapped);
  QVERIFY(!layer->Lines().empty());
  // Frequencies across (contour) or up (FSDmax); times the other way.
  const QCPRange freq(0, 0.5), time(0, 2 * SwitchTime);
  key->setRange(swapped ? time : freq);
  value->setRange(swapped ? freq : time);
  // coordToPixel reflects the new ranges and layout only after a replot.
  plot.replot();
  platform::TPlotDrawable drawable(&plot);
  const QImage image = Render(drawable, plot.size());
  if (const char* dir = std::getenv("BELVARO_SCREENSHOT_DIR"))
    image.save(QString("%1/chart3d_%2.png").arg(dir, QTest::currentDataTag()));
  // Maps a frequency and a time to a screen point, exchanging the axes' roles when swapped.
  auto pixel = [&](double f, double t) {
    return swapped ? QPointF(key->coordToPixel(t), value->coordToPixel(f))
                   : QPointF(key->coordToPixel(f), value->coordToPixel(t));
  };
  QVERIFY(InkNear(image, pixel(0.1, 600), 10));
  QVERIFY(InkNear(image, pixel(0.25, 3000), 10));
  // 0.42 Hz lies far from both rhythms, so no iso-line is expected within 6 pixels of it in either
  // half.
  QVERIFY(!InkNear(image, pixel(0.42, 600), 6));
  QVERIFY(!InkNear(image, pixel(0.42, 3000), 6));
}

void TestChart3D::PdfPageIsNotBlank() {
  // QProcess::execute returns a negative value when the program cannot be started, so the test is
  // skipped instead of failing.
  if (QProcess::execute("pdftoppm", {"-v"}) < 0) QSKIP("pdftoppm is not installed");
  const TGrid grid = SwitchSpectra();
  QTemporaryDir dir;
  for (int kind : {0, 1}) {
    TChart3D chart(kind == 0 ? T3DChartKind::Waterfall : T3DChartKind::Surface);
    chart.resize(800, 500);
    chart.TimeTo = 2 * SwitchTime;
    chart.SetGrid(grid);
    const QString pdf = dir.filePath(QString("c%1.pdf").arg(kind));
    {
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      platform::PaintChartPage(chart, printer);
    }
    const QString png = dir.filePath(QString("c%1").arg(kind));
    // Rasterises at 40 dpi. -singlefile writes the page to the given stem plus ".png", the name
    // read next.
    QCOMPARE(QProcess::execute("pdftoppm", {"-png", "-r", "40", "-singlefile", pdf, png}), 0);
    QImage page(png + ".png");
    QVERIFY(!page.isNull());
    // Counts non-white pixels. The failure message shows the count found.
    int ink = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) ink += page.pixel(x, y) != qRgb(255, 255, 255);
    QVERIFY2(ink > 500, qPrintable(QString::number(ink)));
  }
}

// 14046.RRI (23.5 h) in 5-min segments at 50 %: each chart at the corners of
// its view ranges, drawn within its size (the paint times are printed, for
// the record; the benchmark holds the speed goal).
void TestChart3D::LongRecordingAtEveryView() {
  // A missing sample record skips the test rather than failing it.
  if (!testing::LoadSampleRecord("14046.RRI", std::string(FIXTURE_DIR) + "/../../../.."))
    QSKIP("14046.RRI could not be read");
  // 84 600 s in 150 s steps gives about 563 segments, well under this cap and above the 500 rows
  // checked below.
  MaxSegments = 10000;
  SegmentLength = 300;
  SegmentStepPercent = 50;
  FFTPoints = 512;
  TSeqFFTSettings settings;
  ReadSegmentSettings(settings);
  settings.WindowKind = 1;
  settings.NuLowLimit = 0.003;
  TSeqFFTSpectra spectra;
  QVERIFY(RunSequentialFFT(settings, &spectra).Valid);
  const TGrid grid = SpectraGrid(spectra, false);
  QVERIFY(grid.Rows > 500);
  const char* dir = std::getenv("BELVARO_SCREENSHOT_DIR");
  struct View {
    const char* name;
    double rotation, elevation;
    bool orthogonal;
  };
  const View views[] = {{"345-345", 345, 345, false},
                        {"270-270", 270, 270, false},
                        {"360-360", 360, 360, false},
                        {"270-360", 270, 360, false},
                        {"oblique", 345, 345, true}};
  for (int kind : {0, 1})
    for (const View& v : views) {
      TChart3D chart(kind == 0 ? T3DChartKind::Waterfall : T3DChartKind::Surface);
      chart.resize(1000, 600);
      chart.Style().View.Rotation = v.rotation;
      chart.Style().View.Elevation = v.elevation;
      chart.Style().View.Orthogonal = v.orthogonal;
      chart.FrequencyRange = {false, 0, 0.5};
      // A fixed value range is used here, not the grid's peak, so every view shares one height
      // scale.
      chart.ValueRange = {false, 0, 20000};
      chart.TimeFrom = 0;
      chart.TimeTo = RecordDuration;
      chart.ValueTitle = "PSD (s*s/Hz)";
      chart.TimeTitle = "Time (s)";
      chart.SetGrid(grid);
      QElapsedTimer timer;
      timer.start();
      const QImage image = Render(chart, chart.size());
      qInfo("%s %s: %lld ms", kind == 0 ? "waterfall" : "surface", v.name,
            static_cast<long long>(timer.elapsed()));
      // A radius of 300 around the centre covers x 200 to 800 and the full 600-pixel height.
      QVERIFY(InkNear(image, {500, 300}, 300));
      if (dir)
        image.save(
            QString("%1/long_%2_%3.png").arg(dir, kind == 0 ? "waterfall" : "surface", v.name));
    }
  // Builds both contour orientations from the same grid.
  for (bool swapped : {false, true}) {
    QCustomPlot plot;
    plot.resize(1000, 600);
    plot.xAxis2->setVisible(true);
    plot.yAxis2->setVisible(true);
    plot.xAxis2->setLabel(swapped ? "Time (s)" : "Frequency (Hz)");
    plot.yAxis2->setLabel(swapped ? "Frequency (Hz)" : "Time (s)");
    auto* layer = new TIsoLineLayer(plot.xAxis2, plot.yAxis2);
    const QCPRange freq(0, 0.5), time(0, RecordDuration);
    plot.xAxis2->setRange(swapped ? time : freq);
    plot.yAxis2->setRange(swapped ? freq : time);
    plot.replot();
    QElapsedTimer timer;
    timer.start();
    // SetGrid falls inside the timed span, so the logged time includes building the iso-lines as
    // well as painting. ColumnRange keeps only the columns from 0 to 0.5 Hz.
    layer->SetGrid(ColumnRange(grid, 0, 0.5), swapped);
    platform::TPlotDrawable drawable(&plot);
    const QImage image = Render(drawable, plot.size());
    qInfo("%s: %lld ms", swapped ? "fsdmax" : "contour", static_cast<long long>(timer.elapsed()));
    if (dir) image.save(QString("%1/long_%2.png").arg(dir, swapped ? "fsdmax" : "contour"));
  }
}

// QTEST_MAIN supplies main() and runs the slots. The moc include is needed because Q_OBJECT sits
// in this .cpp file.
QTEST_MAIN(TestChart3D)
#include "tst_chart3d.moc"
