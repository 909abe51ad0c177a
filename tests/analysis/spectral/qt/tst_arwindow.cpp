// The autoregressive window on the whole of 100.RRI, with a fake main window,
// scripted prompts and its dialogs answered through its dialog seam.
#include <qcustomplot.h>

#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <fstream>
#include <sstream>

#include "analysis/core/Editions.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/spectral/SpectralFixture.h"
#include "analysis/spectral/qt/ARAn.h"
#include "analysis/spectral/qt/SpectralDialogForms.h"
#include "analysis/spectral/qt/SpectralWindowFixture.h"
#include "analysis/spectral/qt/SpectrumView.h"
#include "analysis/spectral/qt/YscSpect.h"
#include "platform/Prompt.h"
#include "platform/qt/Report.h"

using namespace belvaro;
using namespace belvaro::testing;

namespace {

// Every screenshot in this file goes into this folder, passed to the shared Shot helper by the
// wrapper below.
const QString ShotFolder = "/tmp/i15";

void Shot(QWidget* w, const QString& name) { belvaro::testing::Shot(w, ShotFolder, name); }

// Absolute units and the window's standard settings.
void SetStandardSettings() {
  // Passed to StartOnSample100 in init, and called again after the reference sine is opened, so
  // every test begins from these slot values.
  NormalizedUnits = false;
  ARResolution = 100;
  // SetStandardBandsAndTachogram returns the preset table it filled, and the AR colours below are
  // written into that same table.
  auto& set = SetStandardBandsAndTachogram();
  Slot(set, Preset::AR::Panel) = 0xFFFFFF;
  Slot(set, Preset::AR::PlotBack) = 0xF0F0F0;
  Slot(set, Preset::AR::LinePlot) = 0x800000;
  Slot(set, Preset::AR::WiderPlotLine) = 1;
  Slot(set, Preset::AR::ULF) = 0x808080;
  Slot(set, Preset::AR::VLF) = 0xC08080;
  Slot(set, Preset::AR::LF) = 0x80C080;
  Slot(set, Preset::AR::HF) = 0x8080C0;
  Slot(set, Preset::AR::VHF) = 0x80C0C0;
  Slot(set, Preset::AR::Grid) = 0xC0C0C0;
  Slot(set, Preset::AR::Cursor) = 0xFF;
  // The common table holds the axis, model order, result grid and file kind that the tests below
  // check.
  auto& c = CommonPreferenceTable;
  Slot(c, Common::Spectral::NuLowLimit) = 300;
  // Both automatic flags start on, so the axis scale test can show that one accepted dialog clears
  // both.
  Slot(c, Common::AR::YAutomatic) = Slot(c, Common::AR::NuYAutomatic) = 1;
  Slot(c, Common::AR::XAutomatic) = 0;
  Slot(c, Common::AR::XMin) = 0;
  // With XAutomatic off, XMax 50 shows as an x range ending at 0.5 Hz in
  // opensWithTheSpectrumAndItsResults, so this slot counts hundredths of a hertz.
  Slot(c, Common::AR::XMax) = 50;
  Slot(c, Common::AR::ModelOrder) = 16;
  Slot(c, Common::AR::ShowResults) = 1;
  // The grid is checked to sit at y = 60, the ResultsTop value set next.
  Slot(c, Common::AR::ResultsLeft) = 480;
  Slot(c, Common::AR::ResultsTop) = 60;
  // Kind 1 is the spectrum export; textFiles checks that choosing kind 2 writes 2 back here.
  Slot(c, Common::AR::FileType) = 1;
  Slot(c, Common::AR::ShowArea) = 1;
}

}  // namespace

class TestARWindow : public QObject, TWindowTest<TARAnForm> {
  Q_OBJECT

 private slots:
  // QVERIFY fails the test if the fresh start on 100.RRI or the stop after it does not succeed.
  void init() { QVERIFY(StartOnSample100(SetStandardSettings)); }
  void cleanup() { QVERIFY(StopTest()); }

  // At its shipped first place the result grid hides neither the spectrum
  // nor the value axis.
  void resultGridLeavesTheDataInSight() {
    Slot(Common::AR::ResultsLeft) = 80;  // the shipped first place
    Slot(Common::AR::ResultsTop) = 40;
    std::unique_ptr<TARAnForm> form(NewForm());
    CheckGridInSight(*form, ShotFolder, "ar_window_grid_first_place");
  }

  // The reference sine series: the grid shows the model's LF 450 and HF 200
  // ms² (3 %), the spectrum stays on its grid of bins.
  void referenceSineShowsItsPowers() {
    // Opening the sine record comes first, then the standard slots are written again and the order
    // is cut to 10 for this series.
    QVERIFY(OpenReferenceSineForWindows(SourceRoot));
    SetStandardSettings();
    Slot(Common::AR::ModelOrder) = 10;
    std::unique_ptr<TARAnForm> form(NewForm());
    QTableWidget* grid = form->View()->Grid();
    QCOMPARE(grid->item(2, 0)->text(), QString(" LF"));
    QCOMPARE(grid->item(3, 0)->text(), QString(" HF"));
    // A relative check: 440 ms² gives |440/450 - 1| = 0.022 and passes, while 430 gives 0.044 and
    // fails.
    QVERIFY(std::abs(grid->item(2, 3)->text().toDouble() / 450 - 1) < 0.03);
    QVERIFY(std::abs(grid->item(3, 3)->text().toDouble() / 200 - 1) < 0.03);
    Shot(form.get(), "ar_reference_sine");
  }

  void opensWithTheSpectrumAndItsResults() {
    // The tachogram or the FFT window may have written another count last.
    StretchSampleCount = 130;
    std::unique_ptr<TARAnForm> form(NewForm());
    QVERIFY(AnalysisDone[Analysis::AR]);
    QCOMPARE(form->Pass().SampleCount, 2048);
    QCOMPARE(form->Pass().Fit.Order, 16);
    // The series has ARResolution points, set to 100 in SetStandardSettings.
    QCOMPARE(form->Series1()->dataCount(), 100);
    // Indices 2 and 3 are LF and HF; index 0 (ULF) has no power on this record.
    QVERIFY(ARResults.BandPower[2] > 0 && ARResults.BandPower[3] > 0);
    QCOMPARE(ARResults.BandPower[0], 0.0);
    QTableWidget* grid = form->View()->Grid();
    QCOMPARE(grid->rowCount(), 5);
    QCOMPARE(grid->item(2, 0)->text(), QString(" LF"));
    QCOMPARE(grid->item(0, 3)->text(), QString(" Power (ms*ms)"));
    QCOMPARE(grid->item(4, 5)->text(), QString("100"));
    QVERIFY(grid->isVisible());
    // The grid's top follows the ResultsTop slot (60).
    QCOMPARE(grid->y(), 60);
    QVERIFY(!form->Label("LabelLFHF")->text().isEmpty());
    QVERIFY(!form->Label("LabelCCVHF")->text().isEmpty());
    QCOMPARE(form->SpinEdit1()->value(), 16);
    QVERIFY(form->Command("SbAR")->isChecked());
    QVERIFY(form->View()->Area(2)->visible());
    QVERIFY(!form->View()->Area(0)->visible());  // ULF off
    QCOMPARE(form->View()->Chart()->xAxis->range().upper, 0.5);
    Shot(form.get(), "ar_window");
    // Normalised units keep the store.
    const TSpectrumResults absolute = ARResults;
    form->Button("sbNU")->click();
    QVERIFY(NormalizedUnits);
    QCOMPARE(form->View()->Chart()->yAxis->label(), QString("Normalized Power Spectral Density"));
    // The tolerance is relative for large powers and absolute near zero: a power of 1000 may move
    // by about 1e-6, and a power of 0 by 1e-9.
    for (std::size_t b = 0; b < BandCount; ++b)
      QVERIFY(std::abs(ARResults.BandPower[b] - absolute.BandPower[b]) <=
              1e-9 * (1 + absolute.BandPower[b]));
    NormalizedUnits = false;
  }

  void modelOrderFromSpinAndDialog() {
    std::unique_ptr<TARAnForm> form(NewForm());
    // Moving the spin box both stores the order in the slot and refits the model, as the next two
    // checks show.
    form->SpinEdit1()->setValue(8);
    QCOMPARE(Slot(Common::AR::ModelOrder), 8);
    QCOMPARE(form->Pass().Fit.Order, 8);
    // The seam replaces the modal run: any dialog whose title is not "Model Order" is rejected, so
    // only the order dialog can change the fit.
    form->ExecDialog = [](QDialog& d) {
      auto& dialog = static_cast<TSmDlgForm&>(d);
      if (d.windowTitle() != "Model Order") return int(QDialog::Rejected);
      dialog.IndexEdit->SetValue(24);
      return int(QDialog::Accepted);
    };
    form->SeyIndex1Click();
    QCOMPARE(form->Pass().Fit.Order, 24);
    QCOMPARE(Slot(Common::AR::ModelOrder), 24);
    QCOMPARE(form->SpinEdit1()->value(), 24);
  }

  void orderAboveTheSamplesIsLowered() {
    // 64 samples of the stretch, order 100.
    ResampledLastIndex = ResampledFirstIndex + 70;
    Slot(Common::AR::ModelOrder) = 100;
    std::unique_ptr<TARAnForm> form(NewForm());
    QCOMPARE(form->Pass().SampleCount, 64);
    // The order is lowered to one below the sample count (64 - 1 = 63), and the prompt reports
    // that number.
    QCOMPARE(form->Pass().Fit.Order, 63);
    QVERIFY(prompt_->LastText().find("lowered to 63") != std::string::npos);
  }

  void axisScaleDialogRetriesAndStores() {
    std::unique_ptr<TARAnForm> form(NewForm());
    int shown = 0;
    form->ExecDialog = [&shown](QDialog& d) {
      auto& dialog = static_cast<TYScARForm&>(d);
      ++shown;
      dialog.CheckAuto[0]->setChecked(false);
      // On the first showing min and max are both 0.02, which the window rejects with "(max<min)"
      // and then shows the dialog again; the second showing sets min 0 and is accepted.
      dialog.MinEdit[0]->SetValue(shown == 1 ? 0.02 : 0);
      dialog.MaxEdit[0]->SetValue(0.02);
      dialog.NuMinEdit[0]->SetValue(0);
      dialog.NuMaxEdit[0]->SetValue(50);
      return int(QDialog::Accepted);
    };
    form->YAxisScaleClick();
    QCOMPARE(shown, 2);
    QCOMPARE(prompt_->Messages().front().text,
             std::string("Invalid Spectrum SCALE entry!   (max<min)"));
    QCOMPARE(Slot(Common::AR::YAutomatic), 0);
    QCOMPARE(Slot(Common::AR::NuYAutomatic), 0);
    // The accepted entries are stored scaled by 100000: max 0.02 becomes 2000, and the normalised
    // max of 50 becomes 5000000.
    QCOMPARE(Slot(Common::AR::YMax), 2000);
    QCOMPARE(Slot(Common::AR::NuYMax), 5000000);
    QCOMPARE(form->View()->Chart()->yAxis->range().upper, 0.02);
    QVERIFY(!form->CheckYAuto()->isChecked());
  }

  void cursorReadoutStaysInsideTheBins() {
    std::unique_ptr<TARAnForm> form(NewForm());
    QCustomPlot* chart = form->View()->Chart();
    // The middle of the axis rectangle keeps the cursor inside the plot vertically, so only x
    // decides the read-out.
    const int y = chart->axisRect()->center().y();
    form->ChartARMouseMove(QPoint(int(chart->xAxis->coordToPixel(0.25)), y));
    QVERIFY(form->Label("freqlabel")->text().startsWith("0.2"));
    QVERIFY(form->Label("spectrumlabel")->text() != "0");
    // Left of the first bin there is no density.
    form->ChartARMouseMove(QPoint(int(chart->xAxis->coordToPixel(0.004)), y));
    QCOMPARE(form->Label("spectrumlabel")->text(), QString("0"));
    // Pixel (2, 2) is outside the axis rectangle, so the frequency read-out is reset to "0".
    form->ChartARMouseMove(QPoint(2, 2));
    QCOMPARE(form->Label("freqlabel")->text(), QString("0"));
  }

  void textFiles() {
    std::unique_ptr<TARAnForm> form(NewForm());
    QTemporaryDir dir;
    const QString spectrum = dir.filePath("ar.txt"), table = dir.filePath("table");
    // The scripted prompt answers the next save dialog with this path and filter index 1, the
    // spectrum kind.
    prompt_->ChooseFile(spectrum.toStdString(), 1);
    form->FileSaveAsItemClick();
    const std::string text = ReadFile(spectrum.toStdString());
    // rfind from position 0 matches only at the start, so this checks that the file begins with
    // the three header lines.
    QVERIFY(text.rfind("RR Autoregressive Spectrum\r\nof 100.RRI from 0.0 s to 1024.0 s\r\n"
                       "(2048 data points,   order = 16   res.=0.0100 Hz)\r\n",
                       0) == 0);
    // 107 line breaks in all: the header lines plus one row per spectrum point.
    QCOMPARE(std::count(text.begin(), text.end(), '\n'), 107L);
    prompt_->ChooseFile(table.toStdString(), 2);
    form->FileSaveAsItemClick();
    QCOMPARE(Slot(Common::AR::FileType), 2);
    // Filter index 2 writes the results table, and ".txt" is appended to the chosen name.
    const std::string rows = ReadFile(table.toStdString() + ".txt");
    QVERIFY(rows.find("LF/HF      = ") != std::string::npos);
    QVERIFY(rows.find("\r\n0.040  0.150") != std::string::npos);
  }

  void reportOnBothPapers() {
    // QProcess::execute returns a negative value when the program cannot be started, so the PDF
    // text checks are skipped.
    if (QProcess::execute("pdftotext", {"-v"}) < 0) QSKIP("pdftotext is not installed");
    std::unique_ptr<TARAnForm> form(NewForm());
    QTemporaryDir dir;
    // Setting 0 is A4 and 1 is Letter; the A4 report spells the power header as "Power (ms xms)"
    // while Letter shows only "Power".
    for (int paper : {0, 1}) {
      ReportPaper = paper;
      auto report = form->PrintForm1Click();
      const QString name = paper == 0 ? "ar_report_a4" : "ar_report_letter";
      const QString out = ReportText(*report, dir.filePath(name + ".pdf"), ShotFolder, name);
      QVERIFY(out.contains("Autoregressive Spectrum"));
      QVERIFY(out.contains("LF/HF="));
      QVERIFY(out.contains("CCV HF="));
      QVERIFY(out.contains(paper == 0 ? "Power (ms xms)" : "Power"));
      QVERIFY(out.contains(QRegularExpression("LF +0.040 - 0.150")));
      QVERIFY(out.contains("100.RRI"));
    }
    // The paper is put back to A4 before the window is opened again on the record's tail.
    ReportPaper = 0;
    // The tachogram of the report ends at the record's end.
    ResampledFirstIndex = ResampledLastIndex - 1100;
    ViewStart = ResampledFirstIndex * SamplingInterval;
    WindowStart = ViewStart;
    std::unique_ptr<TARAnForm> tail(NewForm());
    QCOMPARE(tail->Pass().SampleCount, 1024);
    auto report = tail->PrintForm1Click();
    QVERIFY(report);
  }

  // From the Lomb window the main window first takes down the Lomb wait
  // panel and gives the Lomb and Tachogram buttons back their looks.
  void mainWindowOpensItFromTheLombWindow() {
    // These are filled by the first lambda, before the launch, and checked by the second, after
    // the AR window is open.
    QWidget *wait = nullptr, *lomb = nullptr, *tachogram = nullptr;
    QString normal, current;
    CheckOpenedFromMainWindow<TARAnForm>(
        SourceRoot, ShotFolder, "ar_from_lomb_in_main_window",
        [&](TMainForm& main) {
          wait = main.findChild<QWidget*>("Panel16");
          lomb = main.findChild<QWidget*>("sbLomb");
          tachogram = main.findChild<QWidget*>("sbTD");
          QVERIFY(wait && lomb && tachogram);
          // The tachogram view leaves the Lomb button with the normal style and the tachogram
          // button with the current one, so both style sheets are recorded here.
          main.Timedomainplot1Click();  // the tachogram view's looks
          normal = lomb->styleSheet();
          current = tachogram->styleSheet();
          // As the Lomb launch leaves them.
          wait->show();
          lomb->setStyleSheet(current);
          tachogram->setStyleSheet(normal);
          main.LaunchARFromLomb();
        },
        [&](TARAnForm&) {
          QVERIFY(wait && lomb && tachogram);
          // After the launch the wait panel is hidden and each button has its own style back
          // again.
          QVERIFY(!wait->isVisible());
          QCOMPARE(lomb->styleSheet(), normal);
          QCOMPARE(tachogram->styleSheet(), current);
        });
  }

  // Leaving through the "sbLomb" navigation button must release the window, as checked by the
  // shared helper.
  void navigationLeavesTheWindow() { CheckNavigationReleases(NewForm(), launcher_, "sbLomb"); }
};

QTEST_MAIN(TestARWindow)
#include "tst_arwindow.moc"
