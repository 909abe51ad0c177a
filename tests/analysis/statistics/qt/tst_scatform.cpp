// The Poincaré window on real recordings, launched from the main window.
#include <qcustomplot.h>

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <vector>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Variable.h"
#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/statistics/qt/ScatForm.h"
#include "analysis/statistics/qt/StatWindowFixture.h"

using namespace belvaro;
using namespace belvaro::testing;

// Each slot opens its own main window through TStatWindowSession and checks the Poincaré form's
// widgets against program-wide values such as StretchFirstIndex, RRIntervals, PoincareResults,
// YAutoScale and the Scatterogram slots, so steps within a slot build on one another.
class TestScatForm : public QObject {
  Q_OBJECT

 private slots:
  // The rows give a half-hour and a day-long recording from the shipped RRIsamples folder.
  void plotValuesAndToggles_data() {
    QTest::addColumn<QString>("sample");
    QTest::newRow("30 min") << "100.RRI";
    QTest::newRow("24 h") << "14046.RRI";
  }

  void plotValuesAndToggles() {
    QFETCH(QString, sample);
    TStatWindowSession s(sample.toLatin1().constData());
    s.main->sbScatClick();
    auto* form = s.Window<TScatForm>();
    QVERIFY(form);
    QVERIFY(AnalysisDone[Analysis::Scatterogram]);
    QCOMPARE(form->windowTitle(), QString("Poincare Plot"));
    // The values are held by reference, so they are read as the form holds them at each check.
    const auto& v = form->Values();
    QVERIFY(v.Defined);
    // SD1 worked out here: the sample deviation of the successive
    // differences over the stretch's pairs, over the square root of 2.
    {
      const int64_t first = StretchFirstIndex;
      // Capping at LastBeatIndex keeps k + 1 within the recorded beats. For example, first 0 and
      // last 5 give five successive differences.
      const int64_t last = std::min<int64_t>(StretchLastIndex, LastBeatIndex);
      // More than two differences are needed so that the sample deviation's divisor, n - 1, is at
      // least 2.
      QVERIFY(last - first > 2);
      std::vector<double> diffs;
      for (int64_t k = first; k < last; ++k)
        diffs.push_back(double(RRIntervals[static_cast<std::size_t>(k + 1)]) -
                        RRIntervals[static_cast<std::size_t>(k)]);
      const double mean = std::accumulate(diffs.begin(), diffs.end(), 0.0) / diffs.size();
      double squares = 0;
      for (const double d : diffs) squares += (d - mean) * (d - mean);
      // The divisor is n - 1, then the result is divided by √2. The tolerance is relative (1e-9 of
      // SD1), so a different summation order still passes.
      const double sd1 = std::sqrt(squares / (diffs.size() - 1)) / std::sqrt(2.0);
      QVERIFY2(
          std::abs(v.SD1 - sd1) <= 1e-9 * sd1,
          qPrintable(QString("SD1 %1, expected %2").arg(v.SD1, 0, 'g', 17).arg(sd1, 0, 'g', 17)));
      // The program-wide result must equal the form's value exactly, not just within the
      // tolerance.
      QCOMPARE(PoincareResults.SD1, v.SD1);
    }
    QVERIFY(v.Regression.RSquaredDefined && v.Regression.SEEDefined);
    // The boxes must show FloatStr with no width and Decimals2, the same formatting the test
    // applies here.
    QCOMPARE(form->ValueBox("SD1 (ms)")->text(),
             QString::fromStdString(FloatStr(v.SD1, 0, Decimals2)));
    QCOMPARE(form->ValueBox("CSI")->text(), QString::fromStdString(FloatStr(v.CSI, 0, Decimals2)));
    QVERIFY(!form->ValueBox("SEE")->text().isEmpty());
    // Fewer points than pairs (thinning), the ellipse drawn.
    QVERIFY(form->Series1->dataCount() > 0);
    // There can be at most one plotted point per pair in the stretch; fewer points are allowed.
    QVERIFY(form->Series1->dataCount() <= StretchLastIndex - StretchFirstIndex);
    // More than ten points on Series5 means the ellipse has been drawn as a curve.
    QVERIFY(form->Series5->dataCount() > 10);
    // A square plot.
    QCOMPARE(form->Chart3->width(), form->Chart3->height());
    SaveLook(form->window(), "scatform-" + sample.section('.', 0, 0));
    form->Shell()->NarisiTimeDiagram();
    QVERIFY(ReportText(*form->PrintForm1Click(), s.TempPath("day.pdf"),
                       "scatreport-" + sample.section('.', 0, 0))
                .contains(sample));

    // Toggles: the menu item inverts, the button takes its state; both go
    // to the common block.
    QAction* ellipse = form->findChild<QAction*>("Ellipse");
    // The starting state is recorded because the menu item inverts it whichever way it starts.
    const bool on = form->Series5->visible();
    ellipse->trigger();
    QCOMPARE(form->Series5->visible(), !on);
    // The slot stores 1 when the ellipse is shown and 0 when it is hidden.
    QCOMPARE(Slot(Common::Scatterogram::ShowEllipse), on ? 0 : 1);
    QCOMPARE(form->findChild<QToolButton*>("sbEll")->isChecked(), !on);
    // The button had taken the inverted state; clicking it flips it back and the ellipse follows.
    form->findChild<QToolButton*>("sbEll")->click();
    QCOMPARE(form->Series5->visible(), on);
    form->SpinEdit1->setValue(7);
    QCOMPARE(Slot(Common::Scatterogram::PointSize), 7);

    // Auto scale off: the RR scale on both axes.
    form->CheckSGAuto->click();
    QCOMPARE(YAutoScale, 0);
    QCOMPARE(form->Chart3->xAxis->range().lower, double(RRScaleMin));
    QCOMPARE(form->Chart3->yAxis->range().upper, double(RRScaleMax));

    // The read-out inside and outside the plot.
    const QRect plot = form->Chart3->axisRect()->rect();
    // The plot centre gives a non-zero read-out and a cross cursor at 0 or above; at (1, 1),
    // outside the axis rect, both labels return to "0".
    form->ChartMouseMove(plot.center());
    QVERIFY(form->CursorX->text() != "0");
    QVERIFY(CrossCursorX >= 0);
    form->ChartMouseMove(QPoint(1, 1));
    QCOMPARE(form->CursorX->text(), QString("0"));
    QCOMPARE(form->CursorY->text(), QString("0"));
    QVERIFY(s.prompt.Failures().empty());
  }

  // The plot takes the room left of the results panel, at any window size
  // and also when the window was opened before the main window showed, and
  // no two tick labels of an axis overlap.
  void plotUsesTheRoomAndLabelsKeepApart_data() {
    // The size of the window, or of the main window when the window is
    // opened while the main window is hidden; none: maximised.
    QTest::addColumn<QSize>("size");
    // A default QSize is invalid, so the maximised row skips the resize and keeps the subwindow as
    // it opens.
    QTest::addColumn<bool>("openedHidden");
    QTest::newRow("maximised") << QSize() << false;
    // In this row the size is applied to the hidden main window, not to the subwindow.
    QTest::newRow("opened hidden") << QSize(1000, 760) << true;
    QTest::newRow("1000 x 760") << QSize(1000, 760) << false;
    QTest::newRow("700 x 560") << QSize(700, 560) << false;
    QTest::newRow("560 x 440") << QSize(560, 440) << false;
    QTest::newRow("440 x 360") << QSize(440, 360) << false;
  }

  void plotUsesTheRoomAndLabelsKeepApart() {
    QFETCH(QSize, size);
    QFETCH(bool, openedHidden);
    TStatWindowSession s("14046.RRI");
    if (openedHidden) {
      // showNormal drops any maximised state before the window is hidden, so the resize to the
      // requested size takes effect.
      s.main->showNormal();
      s.main->hide();
      s.main->resize(size);
      QTest::qWait(20);
    }
    s.main->sbScatClick();
    // The main window is shown again only after the Poincaré window has been opened, which is the
    // case under test.
    if (openedHidden) s.main->show();
    auto* form = s.Window<TScatForm>();
    QVERIFY(form);
    // In the other sized rows, the form's MDI subwindow is restored and resized, not the form
    // itself.
    if (size.isValid() && !openedHidden) {
      auto* sub = qobject_cast<QWidget*>(form->parentWidget());
      QVERIFY(sub);
      sub->showNormal();
      sub->resize(size);
    }
    // The wait, event processing and replot let the layout settle, so the tick vectors reflect the
    // final plot size.
    QTest::qWait(20);
    QCoreApplication::processEvents();
    form->Chart3->replot();
    // The room: the form's client area beside the results panel.
    const QRect client = form->centralWidget()->geometry();
    // The room is the smaller of the client width minus 170 px for the results panel and the
    // client height. For example, 800 x 600 gives min(630, 600) = 600, so the plot must reach 540
    // px.
    const int room = std::min(client.width() - 170, client.height());
    QVERIFY2(form->Chart3->width() >= room * 9 / 10,
             qPrintable(QString("plot %1 px, room %2 px").arg(form->Chart3->width()).arg(room)));
    QCOMPARE(form->Chart3->width(), form->Chart3->height());
    for (QCPAxis* axis : {form->Chart3->xAxis, form->Chart3->yAxis}) {
      const QFontMetrics fm(axis->tickLabelFont());
      const auto ticks = axis->tickVector();
      const auto labels = axis->tickVectorLabels();
      std::vector<std::pair<QRectF, QString>> shown;
      for (int i = 0; i < ticks.size(); ++i) {
        // Ticks outside the axis range are skipped, since their labels are not drawn.
        if (!axis->range().contains(ticks[i])) continue;
        const double at = axis->coordToPixel(ticks[i]);
        // Each label box is centred on its tick along the axis and placed at 0 across it, so only
        // overlap along the axis is tested.
        const QSizeF box(fm.horizontalAdvance(labels[i]), fm.height());
        const QRectF r = axis->orientation() == Qt::Horizontal
                             ? QRectF(at - box.width() / 2, 0, box.width(), box.height())
                             : QRectF(0, at - box.height() / 2, box.width(), box.height());
        // At least two pixels of gap between neighbours.
        shown.emplace_back(r.adjusted(-1, -1, 1, 1), labels[i]);
      }
      // At least two labels must be drawn, or the overlap check would test nothing.
      QVERIFY(shown.size() >= 2);
      // Only neighbours in tick order are compared, because the boxes lie in axis order.
      for (std::size_t i = 1; i < shown.size(); ++i)
        QVERIFY2(
            !shown[i].first.intersects(shown[i - 1].first),
            qPrintable(
                QString("labels %1 and %2 overlap").arg(shown[i - 1].second, shown[i].second)));
    }
    // The spaces and commas are removed from the data tag, so "1000 x 760" becomes
    // scatform-1000x760.
    SaveLook(form->parentWidget(),
             "scatform-" + QString(QTest::currentDataTag()).remove(' ').remove(','));
    QVERIFY(s.prompt.Failures().empty());
  }

  void textFilesRememberTheTypeAndReports() {
    TStatWindowSession s;
    s.main->sbScatClick();
    auto* form = s.Window<TScatForm>();
    QVERIFY(form);
    // The type is set to 1 beforehand, so the dialog must open on filter 1 even though choosing
    // filter 3 stores 3.
    Slot(Common::Scatterogram::FileType) = 1;
    const QString file = s.TempPath("pairs.txt");
    s.prompt.ChooseFile(file.toStdString(), 3);
    form->Shell()->Command("FileSaveAsItem")->trigger();
    QCOMPARE(Slot(Common::Scatterogram::FileType), 3);
    QCOMPARE(s.prompt.Dialogs().back().filterIndex, 1);
    std::ifstream in(file.toStdString());
    std::string first;
    std::getline(in, first);
    // getline stops at '\n' only, so the "\r" of the file's line end stays on the first pair of
    // values.
    QCOMPARE(first, std::string("813.9 811.1\r"));
    // Cancel leaves the type.
    s.prompt.ChooseFile(std::nullopt);
    form->Shell()->Command("FileSaveAsItem")->trigger();
    QCOMPARE(Slot(Common::Scatterogram::FileType), 3);
    QCOMPARE(s.prompt.Dialogs().back().filterIndex, 3);

    for (int paper : {0, 1}) {
      ReportPaper = paper;
      form->Shell()->NarisiTimeDiagram();  // as preview and print do first
      auto report = form->PrintForm1Click();
      const QString text =
          ReportText(*report, s.TempPath("r.pdf"), QString("scatreport-%1").arg(paper));
      for (const char* part :
           {"POINCARE ANALYSIS", "100.RRI", "SD1 abs.", "SD2 norm.", "CSI", "CVI", "dRRt/dRRr",
            "Centroid", "Ellipse Area", "SEE", "RRn (ms)", "RRn+1 (ms)", "from 0.0 s to"})
        QVERIFY2(text.contains(part), part);
      // QRLabel30 holds SD1 formatted to a width of 10 with Decimals2; trimming removes the
      // padding before the comparison.
      QCOMPARE(report->Find("QRLabel30")->text,
               QString::fromStdString(FloatStr(form->Values().SD1, 10, Decimals2)).trimmed());
    }
    // Over the whole slot, the scripted prompt must have recorded no failures.
    QVERIFY(s.prompt.Failures().empty());
  }
};

QTEST_MAIN(TestScatForm)
#include "tst_scatform.moc"
