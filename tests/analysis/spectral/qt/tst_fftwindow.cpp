// The FFT window on the whole of 100.RRI, with a fake main window, scripted
// prompts and its dialogs answered through its dialog seam.
#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/core/Editions.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/mainwindow/qt/FakeLauncher.h"
#include "analysis/mainwindow/qt/MainFormFixture.h"
#include "analysis/spectral/SpectralFixture.h"
#include "analysis/spectral/qt/FFTAn.h"
#include "analysis/spectral/qt/SpectralDialogForms.h"
#include "analysis/spectral/qt/SpectralWindowFixture.h"
#include "analysis/spectral/qt/YscSpect.h"
#include "platform/Prompt.h"
#include "platform/qt/Report.h"

using namespace belvaro;
using namespace belvaro::testing;

namespace {

const QString ShotFolder = "/tmp/i14";

void Shot(QWidget* w, const QString& name) { belvaro::testing::Shot(w, ShotFolder, name); }

// Starts from the shared band and tachogram presets, then sets every FFT colour preset and the
// common FFT choices, so each test opens its window from the same known state; the checks below
// rely on these numbers.
void SetStandardSettings() {
  auto& set = SetStandardBandsAndTachogram();
  Slot(set, Preset::FFT::Panel) = 0xFFFFFF;
  Slot(set, Preset::FFT::PlotBack) = 0xF0F0F0;
  Slot(set, Preset::FFT::LinePlot) = 0x800000;
  Slot(set, Preset::FFT::BarPlot) = 0x000080;
  Slot(set, Preset::FFT::ULF) = 0x808080;
  Slot(set, Preset::FFT::VLF) = 0xC08080;
  Slot(set, Preset::FFT::LF) = 0x80C080;
  Slot(set, Preset::FFT::HF) = 0x8080C0;
  Slot(set, Preset::FFT::VHF) = 0x80C0C0;
  Slot(set, Preset::FFT::Smooth) = 0x0000FF;
  Slot(set, Preset::FFT::Axis) = 0;
  Slot(set, Preset::FFT::Cursor) = 0xFF;
  auto& c = CommonPreferenceTable;
  Slot(c, Common::FFT::SpectrumKind) = 3;
  // WindowKind 1 is what opens the window's combo box on "Hanning", as the first test checks.
  Slot(c, Common::FFT::WindowKind) = 1;
  Slot(c, Common::FFT::LogTypeKind) = 1;
  Slot(c, Common::FFT::LogSpanKind) = 2;
  Slot(c, Common::FFT::ShowLine) = 1;
  Slot(c, Common::FFT::ShowArea) = 1;
  // The frequency axis is fixed rather than automatic, and XMax is kept in hundredths of a hertz:
  // 50 gives the upper limit of 0.5 Hz checked on the chart, just as 40 later gives 0.4.
  Slot(c, Common::FFT::XAutomatic) = 0;
  Slot(c, Common::FFT::XMin) = 0;
  Slot(c, Common::FFT::XMax) = 50;
  // Automatic value scaling for each absolute spectrum kind, so the scale dialog test starts from
  // 1 and sees 0 after unticking.
  for (TCommonSlot s :
       {Common::FFT::AmplitudeYAutomatic, Common::FFT::RmsYAutomatic, Common::FFT::PowerYAutomatic})
    Slot(c, s) = 1;
  // The normalised-unit axes start automatic as well; the autoscale box later switches both groups
  // together.
  for (TCommonSlot s : {Common::FFT::NuAmplitudeYAutomatic, Common::FFT::NuRmsYAutomatic,
                        Common::FFT::NuPowerYAutomatic})
    Slot(c, s) = 1;
  Slot(c, Common::FFT::SmoothIndex) = 3;
  Slot(c, Common::FFT::ShowResults) = 1;
  // The n.u. low limit is kept scaled by 100000: 300 here is 0.003 Hz, and the band dialog's
  // 0.0033 is stored as 330.
  Slot(c, Common::Spectral::NuLowLimit) = 300;
  // The result grid's stored place; its top of 60 is the y the first test expects the grid at.
  Slot(c, Common::FFT::ResultsLeft) = 520;
  Slot(c, Common::FFT::ResultsTop) = 60;
  // File type 1 is the starting choice; saving with filter 3 later must overwrite it with 3.
  Slot(c, Common::FFT::FileType) = 1;
}

}  // namespace

// Each test works on the fixture's globals and its scripted prompt `prompt_`. NewForm builds a
// window from whatever the globals and slots hold at that moment, so any slot a test changes must
// be set before the form is made.
class TestFFTWindow : public QObject, TWindowTest<TFFTAnForm> {
  Q_OBJECT

 private slots:
  // Each test starts on the 100.RRI sample with the standard settings, and a failed stop fails the
  // test that just ran.
  void init() { QVERIFY(StartOnSample100(SetStandardSettings)); }
  void cleanup() { QVERIFY(StopTest()); }

  void opensWithTheSpectrumAndItsResults() {
    std::unique_ptr<TFFTAnForm> form(NewForm());
    QVERIFY(AnalysisDone[Analysis::FFT]);
    QVERIFY(AnalysisDone[Analysis::Statistics]);
    // The stretch holds 3608 resampled points, of which 2048 are analysed; the spectrum keeps half
    // of them, 1024 values.
    QCOMPARE(StretchSampleCount, 3608);
    QCOMPARE(form->Signal().Size.AnalysedPoints, 2048);
    QCOMPARE(form->Spectrum().Length(), 1024);
    QVERIFY(FFTResults.BandPower[3] > 0);
    // Index 0 is the band the standard settings leave switched off, so its power stays exactly
    // zero.
    QCOMPARE(FFTResults.BandPower[0], 0.0);  // ULF off
    QVERIFY(FFTResults.CoreBandPower[1] > 0);
    // One heading row, then VLF, LF and HF, then the total row; the total's share in column 5
    // reads 100.
    QCOMPARE(form->FFTStringGrid()->rowCount(), 5);  // heads, VLF, LF, HF, total
    QCOMPARE(form->FFTStringGrid()->item(2, 0)->text(), QString(" LF"));
    QCOMPARE(form->FFTStringGrid()->item(4, 5)->text(), QString("100"));
    QVERIFY(form->FFTStringGrid()->isVisible());
    QCOMPARE(form->FFTStringGrid()->y(), 60);
    // The grid must end inside the chart's width, or it would hide part of the spectrum.
    QVERIFY(form->FFTStringGrid()->geometry().right() < form->ChartFFT()->width());
    QVERIFY(!form->Label("LabelLFHF")->text().isEmpty());
    QCOMPARE(form->Series2()->dataCount(), 1024);
    // Only the line series is filled, since the standard settings show the line and not the bars.
    QCOMPARE(form->Series1()->dataCount(), 0);
    QCOMPARE(form->AreaSeries(3)->visible(), true);
    QCOMPARE(form->ComboBox1()->currentText(), QString("Hanning"));
    QVERIFY(form->Command("Window1")->isChecked());
    QVERIFY(form->Button("sbP")->isChecked());
    QVERIFY(form->Command("sbFFT")->isChecked());
    // 0.5 follows from XMax 50 in hundredths of a hertz.
    QCOMPARE(form->ChartFFT()->xAxis->range().upper, 0.5);
    Shot(form.get(), "fft_window");
    // Smoothed curve and bars, for the look.
    form->Button("sbSmootPlot")->click();
    form->Command("Both1")->trigger();
    form->Button("sbAreaPlot")->click();
    QVERIFY(form->Series7()->dataCount() > 0);
    Shot(form.get(), "fft_window_smooth_both");
  }

  // At its shipped first place the result grid hides neither the spectrum
  // nor the value axis; a place the user chose that hides nothing is kept.
  void resultGridLeavesTheDataInSight() {
    // These slots are written before NewForm, because the window reads its first place only when
    // it is made.
    Slot(Common::FFT::ResultsLeft) = 80;  // the shipped first place
    Slot(Common::FFT::ResultsTop) = 40;
    std::unique_ptr<TFFTAnForm> form(NewForm());
    QVERIFY(form->FFTStringGrid()->isVisible());
    // GridCovers returns an empty string when the grid hides nothing of the chart, otherwise a
    // description that becomes the failure message.
    const QString hidden = GridCovers(*form->FFTStringGrid(), *form->ChartFFT());
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden));
    Shot(form.get(), "fft_window_grid_first_place");
    // Opening the window may move the grid out of the way, but the stored place stays 80 until the
    // user drops the grid.
    QCOMPARE(Slot(Common::FFT::ResultsLeft), 80);  // only a drop stores a place
    // Dropped where it hides nothing, it stays there.
    const QPoint free = form->FFTStringGrid()->pos();
    Slot(Common::FFT::ResultsLeft) = free.x();
    Slot(Common::FFT::ResultsTop) = free.y();
    form->NarisiFFT();
    QCOMPARE(form->FFTStringGrid()->pos(), free);
  }

  // The reference sine series: the grid shows LF 450 and HF 200 ms² (3 %).
  void referenceSineShowsItsPowers() {
    // The reference sine series replaces 100.RRI, and the standard settings are applied again
    // before the window is made.
    QVERIFY(OpenReferenceSineForWindows(SourceRoot));
    SetStandardSettings();
    std::unique_ptr<TFFTAnForm> form(NewForm());
    QTableWidget* grid = form->FFTStringGrid();
    QCOMPARE(grid->item(2, 0)->text(), QString(" LF"));
    QCOMPARE(grid->item(3, 0)->text(), QString(" HF"));
    // A 3 % tolerance on the ratio: for example, 440 gives |440/450 − 1| ≈ 0.022 and passes.
    QVERIFY(std::abs(grid->item(2, 3)->text().toDouble() / 450 - 1) < 0.03);
    QVERIFY(std::abs(grid->item(3, 3)->text().toDouble() / 200 - 1) < 0.03);
    // 450 / 200 = 2.25, the expected LF to HF ratio, with an allowance of 0.1.
    QVERIFY(std::abs(FFTResults.BandPower[2] / FFTResults.BandPower[3] - 2.25) < 0.1);
    Shot(form.get(), "fft_reference_sine");
  }

  void showMenusFollowTheirRules() {
    std::unique_ptr<TFFTAnForm> form(NewForm());
    // Both1 must write both show slots and check both toolbar buttons.
    form->Command("Both1")->trigger();
    QCOMPARE(Slot(Common::FFT::ShowBars), 1);
    QCOMPARE(Slot(Common::FFT::ShowLine), 1);
    QVERIFY(form->Button("sbBarPlot")->isChecked());
    QVERIFY(form->Button("sbLinePlot")->isChecked());
    // With both shown, Bar1 switches bars off and also clears the line, which leaves the None item
    // checked.
    form->Command("Bar1")->trigger();  // bar toggles off, line is cleared
    QVERIFY(!form->Settings.BarPlotOn);
    QVERIFY(!form->Settings.LinePlotOn);
    QVERIFY(form->Command("None1")->isChecked());
    // Line, then Bar, leaves only bars: Series1 carries the 1024 bars and Series2 none.
    form->Command("Line1")->trigger();
    form->Command("Bar1")->trigger();
    QVERIFY(form->Settings.BarPlotOn);
    QVERIFY(!form->Settings.LinePlotOn);
    QCOMPARE(form->Series1()->dataCount(), 1024);
    QCOMPARE(form->Series2()->dataCount(), 0);
    // A new window opens with both series when both were chosen.
    form->Command("Both1")->trigger();
    std::unique_ptr<TFFTAnForm> second(NewForm());
    QVERIFY(second->Settings.BarPlotOn && second->Settings.LinePlotOn);
  }

  void logarithmicScaleKeepsTheLinearResults() {
    std::unique_ptr<TFFTAnForm> form(NewForm());
    // A copy of the linear results, taken before switching, so the store can be compared after the
    // logarithmic scale is on.
    const TFFTResults linear = FFTResults;
    form->Command("Logarithmic1")->trigger();
    QCOMPARE(FFTResults.BandPower, linear.BandPower);
    QVERIFY(!form->FFTStringGrid()->isVisible());
    // On the log scale, axis scale, n.u. and results are disabled both as menu items and as
    // toolbar buttons, and only the log type item is enabled.
    for (const char* name : {"AxisScale1", "NormalizedUnits1", "Results1"})
      QVERIFY2(!form->Command(name)->isEnabled(), name);
    for (const char* name : {"sbNU", "sbRes", "sbYscale"})
      QVERIFY2(!form->Button(name)->isEnabled(), name);
    QVERIFY(form->Command("LogType1")->isEnabled());
    QVERIFY(form->Label("LabelLFHF")->text().isEmpty());
    // Log values are decibels relative to the maximum, so no bin lies above 0.
    QVERIFY(form->Spectrum().Values[5] <= 0);  // decibels below the maximum
    Shot(form.get(), "fft_window_log");
    form->Command("Linear1")->trigger();
    QVERIFY(form->FFTStringGrid()->isVisible());
    QVERIFY(form->Command("Results1")->isEnabled());
    QVERIFY(!form->Command("LogType1")->isEnabled());
    // The menu's "Absolute" is the component's plain dB scale.
    form->Command("Absolute1")->trigger();
    QCOMPARE(form->Settings.LogTypeKind, 2);
  }

  void normalisedUnitsKeepTheStore() {
    std::unique_ptr<TFFTAnForm> form(NewForm());
    const TFFTResults absolute = FFTResults;
    // The value shown at bin 100 in absolute units, kept for comparison after the switch to
    // normalised units.
    const double shown = form->Pass().Shown[100];
    form->Button("sbNU")->click();
    QVERIFY(NormalizedUnits);
    QVERIFY(form->Command("NormalizedUnits1")->isChecked());
    // The stored band powers must not change with n.u.; the tolerance is 1e-9 of the total power.
    for (std::size_t b = 0; b < BandCount; ++b)
      QVERIFY(std::abs(FFTResults.BandPower[b] - absolute.BandPower[b]) <=
              1e-9 * absolute.TotalPower);
    // The n.u. curve is the absolute one divided by Divisor, so multiplying it back must give the
    // earlier value to within 1e-12.
    QVERIFY(std::abs(form->Pass().Shown[100] * form->Pass().Divisor - shown) <= 1e-12);
    QVERIFY(form->ChartFFT()->yAxis->label().startsWith("Normalized Power"));
  }

  void bandLimitsDialogRetriesAndStores() {
    std::unique_ptr<TFFTAnForm> form(NewForm());
    // SharedDialog hands out one dialog per form: asking twice must return the same object.
    auto& dialog = SharedDialog<TAreaDlgForm>(form.get());
    QCOMPARE(&SharedDialog<TAreaDlgForm>(form.get()), &dialog);
    int shown = 0;
    // ExecDialog stands in for the modal run. The lambda answers each showing by its count: the
    // first is accepted with a bad LF minimum, the second with a correction, and any third would
    // be refused. The check that `shown` is 2 proves the bad entry caused exactly one retry.
    form->ExecDialog = [&](QDialog& d) -> int {
      auto& area = static_cast<TAreaDlgForm&>(d);
      ++shown;
      if (shown == 1) {
        // Greyed edits of a band switched off; the look of the dialog.
        [&] { QVERIFY(!area.MinEdit[0]->isEnabled()); }();
        area.CheckInt[0]->setChecked(true);
        [&] { QVERIFY(area.MinEdit[0]->isEnabled()); }();
        area.CheckInt[0]->setChecked(false);
        area.show();
        Shot(&area, "area_limits_dialog");
        area.hide();
        // 0.039 lies below the VLF maximum of 0.040, which the form refuses with the "f_LF_min <
        // f_VLF_max" message and then shows the dialog again.
        area.MinEdit[2]->setText("0.039");
        return int(QDialog::Accepted);
      }
      if (shown == 2) {
        // On the retry the refused entry comes back written with four decimals.
        [&] { QCOMPARE(area.MinEdit[2]->text(), QString("0.0390")); }();  // shown as entered
        area.MinEdit[2]->setText("0.05");
        // HF is switched off and the n.u. low limit moved to 0.0033, so the store must show 330.
        area.CheckInt[3]->setChecked(false);
        area.VLFEdit->setText("0.0033");
        return int(QDialog::Accepted);
      }
      return int(QDialog::Rejected);
    };
    form->AreaLimitsClick();
    QCOMPARE(shown, 2);
    QCOMPARE(prompt_->LastText(), std::string("Invalid LF SCALE entry!   (f_LF_min < f_VLF_max)"));
    QCOMPARE(BandLow[2], 0.05);
    QVERIFY(!BandEnabled[3]);
    QCOMPARE(Slot(Common::Spectral::NuLowLimit), 330);
    QCOMPARE(form->Settings.NuLowLimit, 0.0033);
    // With HF off, its plain band power reads 0 while the core band power is still computed. The
    // grid loses a row, and the LF/HF label empties while the CCV VLF label stays.
    QCOMPARE(FFTResults.BandPower[3], 0.0);
    QVERIFY(FFTResults.CoreBandPower[3] > 0);
    QCOMPARE(form->FFTStringGrid()->rowCount(), 4);
    QVERIFY(form->Label("LabelLFHF")->text().isEmpty());
    QVERIFY(!form->Label("LabelCCVLF")->text().isEmpty());
  }

  void areaDialogEditsAndThreeBandLayout() {
    // A stand-alone dialog filled from band limits with a VLF low edge of 0.003; no window is
    // involved.
    TAreaDlgForm dialog;
    dialog.Fill(LoadBandLimits(0.003));
    dialog.MaxEdit[3]->setText("abc");
    // Accepting with an unreadable HF maximum leaves the result Rejected and says which field is
    // wrong.
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(prompt_->LastText(), std::string("Invalid HF MAXIMUM entry!"));
    // A decimal comma is taken, since "0,4" comes back as 0.4, while a VLF entry of 1.5 is
    // refused.
    dialog.MaxEdit[3]->setText("0,4");
    dialog.VLFEdit->setText("1.5");
    dialog.accept();
    QCOMPARE(prompt_->LastText(), std::string("Invalid Frequency entry!"));
    dialog.VLFEdit->setText("0.003");
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Entry().High[3], 0.4);

    // The three-band layout hides the ULF and VHF groups and the VLF edit, moves the HF group from
    // y 67 up to y 7, and enables all three remaining bands; switching back restores both the
    // place and the checks.
    dialog.SetThreeBandLayout(true);
    QVERIFY(dialog.GroupBox[0]->isHidden());
    QVERIFY(dialog.GroupBox[4]->isHidden());
    QVERIFY(dialog.VLFEdit->isHidden());
    QCOMPARE(dialog.GroupBox[3]->y(), 7);
    QCOMPARE(dialog.GroupBox[1]->y(), 125);
    for (std::size_t n = 1; n <= 3; ++n) QVERIFY(dialog.MinEdit[n]->isEnabled());
    dialog.show();
    Shot(&dialog, "area_limits_dialog_czf");
    dialog.hide();
    dialog.SetThreeBandLayout(false);
    QCOMPARE(dialog.GroupBox[3]->y(), 67);
    QVERIFY(!dialog.GroupBox[0]->isHidden());
    QVERIFY(dialog.CheckInt[2]->isChecked());
  }

  // The dialog takes no limit that the next start would refuse: none above
  // half the resampling rate of the edition.
  void areaDialogTakesNoLimitAboveWhatTheEditionAnalyses() {
    // The top limit is half the resampling rate: an interval of 0.5 s allows up to 1 Hz, and 0.1 s
    // allows up to 5 Hz. Any entry just above, such as 1.0001, is refused.
    const struct {
      double interval;
      const char* entry;
      bool accepted;
    } cases[] = {{0.5, "1", true}, {0.5, "1.0001", false}, {0.5, "2", false},
                 {0.1, "5", true}, {0.1, "5.0001", false}, {0.1, "2", true}};
    for (const auto& c : cases) {
      SamplingInterval = c.interval;
      TAreaDlgForm dialog;
      dialog.Fill(LoadBandLimits(0.003));
      dialog.CheckInt[4]->setChecked(true);
      dialog.MaxEdit[4]->setText(c.entry);
      // The message count before accepting, so that a refusal is seen to add exactly one message
      // and an acceptance none.
      const std::size_t shown = prompt_->Messages().size();
      dialog.accept();
      QCOMPARE(dialog.result(), int(c.accepted ? QDialog::Accepted : QDialog::Rejected));
      QCOMPARE(prompt_->Messages().size(), shown + (c.accepted ? 0 : 1));
      if (!c.accepted) QCOMPARE(prompt_->LastText(), std::string("Invalid VHF MAXIMUM entry!"));
    }
    // SamplingInterval is a global, so it is put back for the tests that follow.
    SamplingInterval = 0.5;
  }

  void smoothIndexDialog() {
    std::unique_ptr<TFFTAnForm> form(NewForm());
    form->ExecDialog = [&](QDialog& d) -> int {
      auto& sm = static_cast<TSmDlgForm&>(d);
      [&] {
        QCOMPARE(sm.windowTitle(), QString("Smooth Index"));
        QCOMPARE(sm.Label3->text(), QString("Index"));
        QCOMPARE(sm.IndexEdit->text(), QString("3"));
      }();
      // Both 0 and 101 are refused with "Invalid entry!" while the dialog stays open, and 7 is
      // then taken.
      for (const char* bad : {"0", "101"}) {
        sm.IndexEdit->setText(bad);
        sm.accept();
        [&] { QCOMPARE(prompt_->LastText(), std::string("Invalid entry!")); }();
      }
      sm.IndexEdit->setText("7");
      sm.show();
      Shot(&sm, "smooth_index_dialog");
      sm.hide();
      return int(QDialog::Accepted);
    };
    // The accepted index reaches the window's settings, the stored slot and the spin box alike.
    form->Command("SeyIndex1")->trigger();
    QCOMPARE(form->Settings.SmoothIndex, 7);
    QCOMPARE(Slot(Common::FFT::SmoothIndex), 7);
    QCOMPARE(form->SpinEdit1()->value(), 7);
    // A rejected dialog leaves the index at 7.
    form->ExecDialog = [](QDialog&) { return int(QDialog::Rejected); };
    form->Command("SeyIndex1")->trigger();
    QCOMPARE(form->Settings.SmoothIndex, 7);
  }

  void xyScaleDialogGreysAutomaticRows() {
    TXYscDlgForm dialog;
    TXYScaleEntry e;
    e.Caption = "Ratio Axis Scale";
    // X is automatic, so its min and max edits start greyed; Y is manual with a maximum of 80.
    e.X = {"Freq.", "[Hz]", true, 0, 0.5, 2, 500};
    e.Y.Automatic = false;
    e.Y.Max = 80;
    dialog.Fill(e);
    QVERIFY(!dialog.XminEdit->isEnabled());
    QVERIFY(dialog.YminEdit->isEnabled());
    // Each auto check box greys or enables its own row at once, and Entry reads back the boxes'
    // final states.
    dialog.CheckXAxisAuto->setChecked(false);
    QVERIFY(dialog.XmaxEdit->isEnabled());
    dialog.CheckYAxisAuto->setChecked(true);
    QVERIFY(!dialog.YmaxEdit->isEnabled());
    // The X maximum of 0.5 is shown with two decimals.
    QCOMPARE(dialog.XmaxEdit->text(), QString("0.50"));
    QCOMPARE(dialog.Label6->text(), QString("[Hz]"));
    dialog.show();
    Shot(&dialog, "xy_scale_dialog");
    dialog.hide();
    const TXYScaleEntry back = dialog.Entry();
    QVERIFY(!back.X.Automatic);
    QVERIFY(back.Y.Automatic);
    QCOMPARE(back.Y.Max, 80.0);
  }

  // Each density row names the unit of its numbers: the RMS spectrum is an
  // amplitude, and the small-animal editions' spectra are in ms.
  void axisScaleUnitsFollowTheSpectrum() {
    // Runs the window once per edition and rejects the dialog, so only the unit labels are read
    // and nothing changes.
    for (const bool animal : {false, true}) {
      SmallAnimalEdition = animal;
      std::unique_ptr<TFFTAnForm> form(NewForm());
      QStringList units;
      form->ExecDialog = [&](QDialog& d) -> int {
        auto& ysc = static_cast<TYscSpectForm&>(d);
        for (QLabel* l : ysc.UnitLabel) units << l->text();
        if (animal) {
          ysc.show();
          Shot(&ysc, "axis_scale_dialog_small_animal");
          ysc.hide();
        }
        return int(QDialog::Rejected);
      };
      form->YAxisScaleClick();
      // The amplitude rows take unit/sqrt(Hz) and the power row unit*unit/Hz, where the unit is s
      // for the human edition and ms for the small-animal one.
      const QString u = animal ? "ms" : "s";
      QCOMPARE(units, QStringList({"[" + u + "/sqrt(Hz)]", "[" + u + "/sqrt(Hz)]",
                                   "[" + u + "*" + u + "/Hz]"}));
      if (animal) {
        QCOMPARE(form->ChartFFT()->yAxis->label(), QString("Power Spectral Density (ms*ms/Hz)"));
        Shot(form.get(), "fft_window_small_animal");
      }
    }
    // The edition flag is a global, so it is reset for later tests.
    SmallAnimalEdition = false;
  }

  void axisScaleDialog() {
    std::unique_ptr<TFFTAnForm> form(NewForm());
    int shown = 0;
    form->ExecDialog = [&](QDialog& d) -> int {
      auto& ysc = static_cast<TYscSpectForm&>(d);
      ++shown;
      if (shown == 1) {
        ysc.show();
        Shot(&ysc, "axis_scale_dialog");
        ysc.hide();
        // First answer: manual amplitude with min = max = 1. It is refused as "max<min" with a
        // Retry button, and the dialog comes back.
        ysc.CheckAuto[0]->setChecked(false);
        ysc.MinEdit[0]->setText("1");
        ysc.MaxEdit[0]->setText("1");
        ysc.NuMaxEdit[0]->setText("100");
        return int(QDialog::Accepted);
      }
      if (shown == 2) {
        // Second answer: max 2 is valid, but a frequency maximum of 20000 is refused inside the
        // dialog before 0.4 is entered.
        ysc.MaxEdit[0]->setText("2");
        ysc.XmaxEdit->setText("20000");
        ysc.accept();
        [&] { QCOMPARE(prompt_->LastText(), std::string("Invalid Frequency MAXIMUM entry!")); }();
        ysc.XmaxEdit->setText("0.4");
        return int(QDialog::Accepted);
      }
      return int(QDialog::Rejected);
    };
    form->YAxisScaleClick();
    QCOMPARE(shown, 2);
    QCOMPARE(prompt_->Messages()[0].text,
             std::string("Invalid Amplitude Spectrum SCALE entry!   (max<min)"));
    QCOMPARE(prompt_->Messages()[0].buttons, platform::PromptButtons::Retry);
    QCOMPARE(Slot(Common::FFT::AmplitudeYAutomatic), 0);
    QCOMPARE(Slot(Common::FFT::NuAmplitudeYAutomatic), 0);
    // The accepted maximum of 2 is stored scaled by 100000 as 200000, and 0.4 Hz is stored as 40
    // hundredths.
    QCOMPARE(Slot(Common::FFT::AmplitudeYMax), 200000);
    QCOMPARE(Slot(Common::FFT::XMax), 40);
    QCOMPARE(form->ChartFFT()->xAxis->range().upper, 0.4);
    // The autoscale box of a kind switches its absolute and n.u. axes together.
    NormalizedUnits = true;
    form->AutoScaleBox(1)->setChecked(true);
    QCOMPARE(Slot(Common::FFT::AmplitudeYAutomatic), 1);
    QCOMPARE(Slot(Common::FFT::NuAmplitudeYAutomatic), 1);
  }

  void cursorReadout() {
    std::unique_ptr<TFFTAnForm> form(NewForm());
    // Areas are toggled off first, because the readouts show only without them.
    form->Button("sbAreaPlot")->click();  // read-outs show without areas
    QCustomPlot* chart = form->ChartFFT();
    // A point at 0.25 Hz, halfway up the plot area, must set the cursor and the frequency readout.
    const QPoint inside(int(chart->xAxis->coordToPixel(0.25)), chart->axisRect()->center().y());
    form->ChartFFTMouseMove(inside);
    QVERIFY(CrossCursorX != -1);
    QVERIFY(form->Label("freqLabel")->text().startsWith("0.2"));
    QVERIFY(form->Label("SpectrumLabel")->text() != "0");
    // A point at the widget's corner lies outside the plot, and every readout resets to "0".
    form->ChartFFTMouseMove(QPoint(2, 2));
    QCOMPARE(form->Label("freqLabel")->text(), QString("0"));
    QCOMPARE(form->Label("SpectrumLabel")->text(), QString("0"));
    QCOMPARE(form->Label("SmoothLabel")->text(), QString("0"));
  }

  void textFiles() {
    std::unique_ptr<TFFTAnForm> form(NewForm());
    QTemporaryDir dir;
    const QString spectrum = dir.filePath("spectrum.txt"), table = dir.filePath("table.txt");
    // ChooseFile scripts the next save dialog's answer: a path and a filter index, here 1 for the
    // spectrum.
    prompt_->ChooseFile(spectrum.toStdString(), 1);
    form->FileSaveAsItemClick();
    const std::string text = ReadFile(spectrum.toStdString());
    // 2048 points at 0.5 s span 1024 s, hence "0.0 s to 1024.0 s"; the lines end in CRLF.
    QVERIFY(text.rfind("RR Power Spectrum\r\nof 100.RRI from 0.0 s to 1024.0 s\r\n", 0) == 0);
    QVERIFY(text.find("Freq.(Hz)  Absolute units(sec*sec/Hz)\r\n") != std::string::npos);
    QVERIFY(text.find("\r\n0.50000  ") != std::string::npos);
    // The bin step is 1/1024 Hz ≈ 0.00098, so the bin after 0.50000 would be 0.50098; its absence
    // shows the output ends at the axis limit.
    QVERIFY(text.find("\r\n0.50098  ") == std::string::npos);  // the axis ends at 0.5 Hz
    prompt_->ChooseFile(table.toStdString(), 3);
    form->FileSaveAsItemClick();
    // Filter 3 is stored as the file type, while the dialog for this save was offered with filter
    // 1, the type left by the first save.
    QCOMPARE(Slot(Common::FFT::FileType), 3);
    QCOMPARE(prompt_->Dialogs().back().filterIndex, 1);
    const std::string rows = ReadFile(table.toStdString());
    QVERIFY(rows.rfind("0.003  0.040", 0) == 0);
    // The band table holds three lines, the first starting with the VLF range 0.003–0.040.
    QCOMPARE(std::count(rows.begin(), rows.end(), '\n'), 3L);

    // On the log scale the band table is refused and no file is written. The spectrum is still
    // saved, in dB, with the same warning.
    form->Command("Logarithmic1")->trigger();
    const QString logTable = dir.filePath("log-table.txt");
    prompt_->ChooseFile(logTable.toStdString(), 2);
    form->FileSaveAsItemClick();
    QVERIFY(!QFile::exists(logTable));
    QCOMPARE(prompt_->LastText(),
             std::string("Power is NOT calculated (reason: logaritmic scale)!"));
    prompt_->ChooseFile(spectrum.toStdString(), 1);
    form->FileSaveAsItemClick();
    QVERIFY(ReadFile(spectrum.toStdString()).find("Freq.(Hz)     SPD (dB)") != std::string::npos);
    QCOMPARE(prompt_->LastText(),
             std::string("Power is NOT calculated (reason: logaritmic scale)!"));
  }

  void reportOnBothPapers() {
    // QProcess::execute returns a negative value when the program cannot be started, so the test
    // is skipped without pdftotext.
    if (QProcess::execute("pdftotext", {"-v"}) < 0) QSKIP("pdftotext is not installed");
    std::unique_ptr<TFFTAnForm> form(NewForm());
    QTemporaryDir dir;
    struct Paper {
      int setting;
      const char* name;
    };
    // Runs once per ReportPaper value: 0 for A4 and 1 for Letter.
    for (const Paper p : {Paper{0, "fft_report_a4"}, Paper{1, "fft_report_letter"}}) {
      ReportPaper = p.setting;
      auto report = form->PrintForm1Click();
      QCOMPARE(report->Paper(),
               p.setting == 0 ? platform::ReportPaperSize::A4 : platform::ReportPaperSize::Letter);
      const QString pdf = dir.filePath(QString(p.name) + ".pdf");
      const QString out = ReportText(*report, pdf, ShotFolder, p.name);
      QVERIFY(out.contains("FFT SPECTRUM"));
      QVERIFY(out.contains("LF/HF="));
      QVERIFY(out.contains("CCV HF="));
      QVERIFY(out.contains("Power (ms x ms)"));
      QVERIFY(out.contains(QRegularExpression("LF +0.040 - 0.150")));
      QVERIFY(out.contains("100.RRI"));
    }
    // The log-scale report drops the band power lines but still prints CCV LF.
    ReportPaper = 0;
    form->Command("Smoothed1")->trigger();
    form->Command("Logarithmic1")->trigger();
    auto report = form->PrintForm1Click();
    const QString pdf = dir.filePath("log.pdf");
    const QString out = ReportText(*report, pdf, ShotFolder, "fft_report_log");
    QVERIFY(out.contains("Power is NOT calculated (logaritmic scale)"));
    QVERIFY(!out.contains(QRegularExpression("LF +0.040")));
    QVERIFY(out.contains("CCV LF="));
  }

  // Opened by the main window's launcher on a recording, with the shipped
  // display presets.
  void mainWindowOpensIt() {
    // The main window's launcher opens the window through FFT1Click; the second lambda then checks
    // the analysis it performed.
    CheckOpenedFromMainWindow<TFFTAnForm>(
        SourceRoot, ShotFolder, "fft_in_main_window", [](TMainForm& main) { main.FFT1Click(); },
        [](TFFTAnForm&) {
          QVERIFY(AnalysisDone[Analysis::FFT]);
          QVERIFY(FFTResults.TotalPower > 0);
        });
  }

  // The sbLomb navigation must release the FFT window it leaves.
  void navigationLeavesTheWindow() { CheckNavigationReleases(NewForm(), launcher_, "sbLomb"); }
};

// QTEST_MAIN builds the application object and runs every private slot of this class in order.
QTEST_MAIN(TestFFTWindow)
#include "tst_fftwindow.moc"
