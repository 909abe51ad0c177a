// The CZF window on the whole of 100.RRI, with a fake main window, scripted
// prompts and its dialogs answered through its dialog seam.
#include <qcustomplot.h>

#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "analysis/core/Editions.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/mainwindow/qt/FakeLauncher.h"
#include "analysis/mainwindow/qt/MainFormFixture.h"
#include "analysis/spectral/SpectralFixture.h"
#include "analysis/spectral/qt/CZFAn.h"
#include "analysis/spectral/qt/SpectralDialogForms.h"
#include "analysis/spectral/qt/SpectralWindowFixture.h"
#include "platform/Prompt.h"
#include "platform/qt/Report.h"
#include "shared/Numbers.h"

using namespace belvaro;
using namespace belvaro::testing;

namespace {

// Every screenshot in this file goes into this folder, passed to the shared Shot helper by the
// wrapper below.
const QString ShotFolder = "/tmp/i16";

void Shot(QWidget* w, const QString& name) { belvaro::testing::Shot(w, ShotFolder, name); }

// The pure-Python figures of the whole record (make_czf_reference.py).
std::map<std::string, double> Reference() {
  // Reads whitespace-separated key and value pairs until the first read that fails, and a repeated
  // key keeps its last value. If the file is missing the map is empty, and the callers'
  // std::map::at then throws instead of comparing with zero.
  std::map<std::string, double> ref;
  std::ifstream in(SourceRoot + "/tests/analysis/spectral/czf_100_reference.txt");
  std::string key;
  double value = 0;
  while (in >> key >> value) ref[key] = value;
  return ref;
}

void SetStandardSettings() {
  // SetStandardBandsAndTachogram returns the preset table it filled, and the CZF colours below are
  // written into that same table.
  auto& set = SetStandardBandsAndTachogram();
  Slot(set, Preset::CZF::Panel) = 0xFFFFFF;
  Slot(set, Preset::CZF::PlotBack) = 0xF8F8F8;
  Slot(set, Preset::CZF::Grid) = 0xC0C0C0;
  Slot(set, Preset::CZF::LinePlot) = 0x800000;  // variogram line
  Slot(set, Preset::CZF::Cursor) = 0x0000FF;
  Slot(set, Preset::CZF::VLF) = 0x6EBEFF;  // VLF, LF, HF areas
  Slot(set, Preset::CZF::LF) = 0x8CD28C;
  Slot(set, Preset::CZF::HF) = 0xFFB482;
  auto& c = CommonPreferenceTable;
  Slot(c, Common::CZF::VarianceMin) = 0;
  // The slot holds the variance scaled by 100000, so 1000 * 100000 is 1000 ms², the value that the
  // axis scale dialog shows as "1000.00".
  Slot(c, Common::CZF::VarianceMax) = 1000 * 100000;
  Slot(c, Common::CZF::FrequencyMin) = 0;
  // FrequencyMax 50 is 0.50 Hz, which the dialog shows as "0.50" and which axisScaleDialog changes
  // to 45 for 0.45 Hz.
  Slot(c, Common::CZF::FrequencyMax) = 50;
  // All five display flags start on, so each command test can show a flag being switched off.
  for (TCommonSlot s :
       {Common::CZF::ShowArea, Common::CZF::ShowGrid, Common::CZF::LeftAxisAutomatic,
        Common::CZF::BottomAxisAutomatic, Common::CZF::ShowResults})
    Slot(c, s) = 1;
  Slot(c, Common::CZF::FileType) = 1;
  // The flag starts on so that opensWithTheVariogramAndItsResults can show the window turning the
  // horizontal cursor line off.
  Slot(c, Common::Spectral::CrossHorizontalLine) = 1;
}

}  // namespace

class TestCZFWindow : public QObject, TWindowTest<TCZFanForm> {
  Q_OBJECT

  static QString Text(TCZFanForm& form, const char* label) { return form.Label(label)->text(); }

 private slots:
  // QVERIFY fails the test if the fresh start on 100.RRI or the stop after it does not succeed.
  void init() { QVERIFY(StartOnSample100(SetStandardSettings)); }
  void cleanup() { QVERIFY(StopTest()); }

  void opensWithTheVariogramAndItsResults() {
    std::unique_ptr<TCZFanForm> form(NewForm());
    const auto ref = Reference();
    QVERIFY(AnalysisDone[Analysis::Statistics]);
    QVERIFY(AnalysisDone[Analysis::CZF]);
    QVERIFY(CZFResultsValid);
    QVERIFY(form->Panel8()->isHidden());
    QCOMPARE(form->windowTitle(), QString("CZF Analysis"));
    // The point count and band sums are checked against the reference file rather than against
    // numbers written here.
    QCOMPARE(form->Variogram().CZFPointCount, int(ref.at("points")));
    QCOMPARE(form->Series1()->dataCount(), int(ref.at("points")));
    for (std::size_t b = 0; b < 3; ++b) {
      const std::string key = b == 0 ? "VLF" : b == 1 ? "LF" : "HF";
      // The tolerance is relative: each band sum may differ from the reference by at most 1e-11 of
      // its own value.
      QVERIFY(std::abs(CZFResults[b] - ref.at(key)) <= 1e-11 * ref.at(key));
    }
    // Each label is compared with FloatStr applied to the reference, using the same width and
    // precision arguments that the label should show.
    QCOMPARE(Text(*form, "Label15"), QString::fromStdString(FloatStr(ref.at("VLF"), 0, 2)));
    QCOMPARE(Text(*form, "Label19"), QString::fromStdString(FloatStr(ref.at("HF"), 0, 2)));
    // The LF label is the LF share of the sum of all three bands, times 100.
    const double total = ref.at("VLF") + ref.at("LF") + ref.at("HF");
    QCOMPARE(Text(*form, "Label6"),
             QString::fromStdString(FloatStr(ref.at("LF") / total * 100, 0, 3)));
    QCOMPARE(Text(*form, "Label29"),
             QString::fromStdString(FloatStr(ref.at("LF") / ref.at("HF"), 0, 4)));
    // No FFT analysis yet: the two red hints instead of the ratios.
    QVERIFY(!form->Label("LabelV")->isVisible());
    QVERIFY(form->Label("LabelVLH")->isVisible());
    QCOMPARE(Text(*form, "LabelVLH2"), QString("Proceed with FFT analysis first."));
    QCOMPARE(form->ChartTitle(),
             QString("CZF (Conte, Zbilut, Federici) Analysis\nfrom 0.0 s to 1804.0 s"));
    QCOMPARE(form->ChartFoot(), QString("(795 spectral components,   res.=0.00125851 Hz)"));
    QCOMPARE(form->ChartCZF()->yAxis->label(), QString("RR Variability (ms*ms)"));
    QCOMPARE(form->ChartCZF()->xAxis->label(), QString("Frequency (Hz)"));
    QVERIFY(form->Command("sbCZF")->isChecked());
    QCOMPARE(Slot(Common::Spectral::CrossHorizontalLine), 0);  // no horizontal cursor line here
    // The areas follow the settings' limits: VLF from the first lag above
    // 0.003 Hz to the first at or above 0.04 Hz.
    QCPGraph* vlf = form->AreaSeries(0);
    QVERIFY(vlf->visible());
    QVERIFY(vlf->data()->begin()->key > 0.003);
    QVERIFY((vlf->data()->end() - 1)->key >= 0.04);
    QVERIFY((vlf->data()->end() - 2)->key < 0.04);
    Shot(form.get(), "czf_window");
  }

  void ratiosWhenTheFFTWasDone() {
    // Marking the FFT as done, with core band powers, lets the window show the FFT/CZF ratios;
    // index 2 (90000) is used as the FFT's LF.
    AnalysisDone[Analysis::FFT] = true;
    FFTResults.CoreBandPower = {0, 40000, 90000, 200000, 0};
    std::unique_ptr<TCZFanForm> form(NewForm());
    const auto ref = Reference();
    QVERIFY(form->Label("LabelV")->isVisible());
    QVERIFY(!form->Label("LabelVLH")->isVisible());
    // The LF ratio is FFT LF over CZF LF, 90000 divided by the reference LF, shown with four
    // decimals.
    QCOMPARE(Text(*form, "LabelL"), QString::fromStdString(FloatStr(90000 / ref.at("LF"), 0, 4)));
    Shot(form.get(), "czf_window_with_fft");
    QTemporaryDir dir;
    const QString results = dir.filePath("results.txt");
    // Filter index 2 writes the results text, which must carry the same LF ratio line.
    prompt_->ChooseFile(results.toStdString(), 2);
    form->FileSaveAsItemClick();
    const std::string text = ReadFile(results);
    QVERIFY(text.find("\r\nLF(FFT)/LF(CZF)    = " + FloatStr(90000 / ref.at("LF"), 0, 4) +
                      "\r\n") != std::string::npos);
  }

  // Too short for the HF band: the panel, empty results, nothing to print;
  // lowering the HF limit through the band dialog brings the results back.
  void tooShortStretchAndTheBandDialog() {
    // The sums are set to 1, 2, 3 beforehand so the check below can show that an invalid stretch
    // leaves them unchanged.
    CZFResults = {1, 2, 3};
    BandHigh[3] = 2.9;  // 2.9 x 794.6 ms >= 2272 beats
    std::unique_ptr<TCZFanForm> form(NewForm());
    QVERIFY(AnalysisDone[Analysis::CZF]);
    QVERIFY(!CZFResultsValid);
    QVERIFY(form->Panel8()->isVisible());
    // The warning panel is centred across the chart: its centre may be at most one pixel from half
    // the chart width.
    const QRect panel = form->Panel8()->geometry();
    QVERIFY(std::abs(panel.center().x() - form->ChartCZF()->width() / 2) <= 1);
    for (const char* name : {"Label15", "Label21", "Label29"})
      QCOMPARE(Text(*form, name), QString());
    QCOMPARE(CZFResults, (std::array<double, 3>{1, 2, 3}));  // the last valid sums stay
    // With no valid results, every print, preview, image, clipboard and save command is disabled,
    // and so are the two tool-bar buttons.
    for (const char* name : {"FilePrintItem", "PrintPreviewItem", "PrintPreview1", "SaveAsBMP1",
                             "CopytoClipboard1", "FileSaveAsItem"})
      QVERIFY2(!form->Command(name)->isEnabled(), name);
    QVERIFY(!form->Button("SbPrint")->isEnabled());
    QVERIFY(!form->Button("SbSaveAs")->isEnabled());
    Shot(form.get(), "czf_window_too_short");

    // The window's shared area dialog is fetched here so its layout can still be checked after the
    // dialog closes.
    auto& dialog = SharedDialog<TAreaDlgForm>(form.get());
    int shown = 0;
    form->ExecDialog = [&](QDialog& d) -> int {
      auto& area = static_cast<TAreaDlgForm&>(d);
      ++shown;
      // QVERIFY and QCOMPARE return void on failure, so they run inside a lambda that is called at
      // once, because the dialog seam lambda must return an int.
      [&] {
        QVERIFY(area.ThreeBandLayout());
        QVERIFY(area.GroupBox[0]->isHidden());
        QVERIFY(area.CheckInt[1]->isHidden());
      }();
      // On the first pass the HF minimum 0.14 is below the LF maximum, which the window rejects
      // with a Retry prompt before it shows the dialog again.
      if (shown == 1) {
        area.MinEdit[3]->setText("0.14");  // below the LF maximum
        area.MaxEdit[3]->setText("0.4");
        return int(QDialog::Accepted);
      }
      // The second showing keeps the rejected entry, reformatted to four decimals, and a minimum
      // of 0.15 is then accepted.
      [&] { QCOMPARE(area.MinEdit[3]->text(), QString("0.1400")); }();  // as entered
      area.MinEdit[3]->setText("0.15");
      return int(QDialog::Accepted);
    };
    form->Command("AreaLimits")->trigger();
    QCOMPARE(shown, 2);
    QCOMPARE(prompt_->Messages()[0].text,
             std::string("Invalid  HF SCALE entry!   (f_HF_min < f_LF_max)"));
    QCOMPARE(prompt_->Messages()[0].buttons, platform::PromptButtons::Retry);
    // The accepted HF maximum 0.4 replaces 2.9, which is enough to make the stretch valid again
    // and to restore the five-band layout.
    QCOMPARE(BandHigh[3], 0.4);
    QVERIFY(!dialog.ThreeBandLayout());  // the five-band layout is back
    QVERIFY(CZFResultsValid);
    QVERIFY(form->Panel8()->isHidden());
    QVERIFY(!Text(*form, "Label15").isEmpty());
    QVERIFY(form->Command("FileSaveAsItem")->isEnabled());

    // Cancel recomputes too, and the settings' limits leave the sums alone.
    const auto sums = CZFResults;
    // Only the VLF lower limit changes in the settings; after a Cancel the sums stay the same, but
    // the VLF fill now starts above 0.01 Hz.
    BandLow[1] = 0.01;
    form->ExecDialog = [](QDialog&) { return int(QDialog::Rejected); };
    form->AreaLimitsClick();
    QCOMPARE(CZFResults, sums);
    QVERIFY(form->AreaSeries(0)->data()->begin()->key > 0.01);
  }

  void axisScaleDialog() {
    std::unique_ptr<TCZFanForm> form(NewForm());
    int shown = 0;
    form->ExecDialog = [&](QDialog& d) -> int {
      auto& xy = static_cast<TXYscDlgForm&>(d);
      ++shown;
      if (shown == 1) {
        [&] {
          // In this dialog the X fields hold the RR variability and the Y fields hold the
          // frequency, as the labels and values "1000.00" and "0.50" show.
          QCOMPARE(xy.windowTitle(), QString(" Axis Scale"));
          QCOMPARE(xy.Label5->text(), QString("RR Variability"));
          QCOMPARE(xy.Label6->text(), QString("[ms*ms]"));
          QCOMPARE(xy.Label7->text(), QString("Frequency"));
          QCOMPARE(xy.Label11->text(), QString("[Hz]"));
          QCOMPARE(xy.XmaxEdit->text(), QString("1000.00"));
          QCOMPARE(xy.YmaxEdit->text(), QString("0.50"));
        }();
        // The dialog is shown only for the screenshot, because the seam replaces its modal run.
        xy.show();
        Shot(&xy, "czf_axis_scale_dialog");
        xy.hide();
        xy.CheckXAxisAuto->setChecked(false);
        // Equal min and max (3000) are rejected with "(max<min)", and the dialog is shown again.
        xy.XminEdit->setText("3000");
        xy.XmaxEdit->setText("3000");
        return int(QDialog::Accepted);
      }
      // The second pass keeps min 3000 and sets max to 4000.5, stored ×100000 as 400050000 and
      // 300000000; frequency max 0.45 is stored as 45.
      xy.XmaxEdit->setText("4000.5");
      xy.CheckYAxisAuto->setChecked(false);
      xy.YmaxEdit->setText("0.45");
      return int(QDialog::Accepted);
    };
    form->Command("AxisScale1")->trigger();
    QCOMPARE(shown, 2);
    QCOMPARE(prompt_->Messages()[0].text,
             std::string("Invalid RR Variability SCALE entry!   (max<min)"));
    QCOMPARE(prompt_->Messages()[0].buttons, platform::PromptButtons::Retry);
    QCOMPARE(Slot(Common::CZF::LeftAxisAutomatic), 0);
    QCOMPARE(Slot(Common::CZF::BottomAxisAutomatic), 0);
    QCOMPARE(Slot(Common::CZF::VarianceMax), 400050000);
    QCOMPARE(Slot(Common::CZF::VarianceMin), 300000000);
    QCOMPARE(Slot(Common::CZF::FrequencyMax), 45);
    QCOMPARE(Slot(Common::CZF::FrequencyMin), 0);
    QCOMPARE(form->ChartCZF()->yAxis->range().upper, 4000.5);
    QCOMPARE(form->ChartCZF()->xAxis->range().upper, 0.45);
    QVERIFY(!form->CheckYAuto()->isChecked());
    // The tool-bar box switches the left axis back to automatic.
    form->CheckYAuto()->setChecked(true);
    QCOMPARE(Slot(Common::CZF::LeftAxisAutomatic), 1);
    QVERIFY(form->ChartCZF()->yAxis->range().upper < 3000);
    // A value beyond what a slot holds is kept whole in the window and
    // saturated in the slot, never wrapped.
    form->ExecDialog = [](QDialog& d) {
      auto& xy = static_cast<TXYscDlgForm&>(d);
      xy.CheckXAxisAuto->setChecked(false);
      xy.XminEdit->setText("0");
      xy.XmaxEdit->setText("50000");
      return int(QDialog::Accepted);
    };
    form->YAxisScaleClick();
    QCOMPARE(form->Settings.CZFVarMax, 50000.0);
    QCOMPARE(Slot(Common::CZF::VarianceMax), std::numeric_limits<int32_t>::max());
  }

  void areaAndGridCommands() {
    std::unique_ptr<TCZFanForm> form(NewForm());
    // The tool-bar button switches the fill off in Settings, in the slot and in the View2 menu
    // check.
    form->Button("sbAreaPlot")->click();
    QVERIFY(!form->Settings.CZFAreaShown);
    QCOMPARE(Slot(Common::CZF::ShowArea), 0);
    QVERIFY(!form->Command("View2")->isChecked());
    QVERIFY(!form->AreaSeries(1)->visible());
    QVERIFY(form->AreaSeries(1)->dataCount() > 0);  // filled, only hidden
    // The View2 menu command switches the fill back on and checks the tool-bar button again.
    form->Command("View2")->trigger();
    QVERIFY(form->Button("sbAreaPlot")->isChecked());
    QVERIFY(form->AreaSeries(1)->visible());
    form->Command("Grid1")->trigger();
    QCOMPARE(Slot(Common::CZF::ShowGrid), 0);
    QVERIFY(!form->ChartCZF()->xAxis->grid()->visible());
    QVERIFY(!form->Command("Grid1")->isChecked());
    form->Command("Results1")->trigger();
    QCOMPARE(Slot(Common::CZF::ShowResults), 0);
    // The next window opens as this one was left.
    std::unique_ptr<TCZFanForm> second(NewForm());
    QVERIFY(!second->Settings.CZFGridShown);
    QVERIFY(!second->Command("Results1")->isChecked());
  }

  void cursorReadout() {
    std::unique_ptr<TCZFanForm> form(NewForm());
    QCustomPlot* chart = form->ChartCZF();
    const int y = chart->axisRect()->center().y();
    form->ChartCZFMouseMove(QPoint(int(chart->xAxis->coordToPixel(0.25)), y));
    // CrossCursorX stays -1 while the cursor is outside, and holds a position once the cursor is
    // over the plot.
    QVERIFY(CrossCursorX != -1);
    QVERIFY(Text(*form, "freqlabel").startsWith("0.2"));
    // The first lag right of the cursor.
    const TCZFVariogram& v = form->Variogram();
    // The cursor's x is mapped to a pixel and back, so the lag is computed from the coordinate the
    // window really receives. At about 0.25 Hz with a resolution of 0.00125851 Hz, Trunc(198.65) +
    // 1 gives lag 199.
    const double at = chart->xAxis->pixelToCoord(int(chart->xAxis->coordToPixel(0.25)));
    const auto lag = static_cast<std::size_t>(Trunc(at / v.CZFResolution)) + 1;
    QCOMPARE(Text(*form, "spectrumlabel"),
             QString::fromStdString(FloatStr(v.CZFVariogram[lag], 0, 2)));
    // Right of the last point the read-out holds to it.
    Slot(Common::CZF::BottomAxisAutomatic) = 0;
    form->Settings.CZFFreqMax = 2;
    form->GrafAxe();
    chart->replot();
    form->ChartCZFMouseMove(QPoint(int(chart->xAxis->coordToPixel(1.5)), y));
    QVERIFY(std::abs(Text(*form, "freqlabel").toDouble() - 1.5) < 0.01);
    QCOMPARE(Text(*form, "spectrumlabel"),
             QString::fromStdString(FloatStr(v.CZFVariogram.back(), 0, 2)));
    // Outside the axis rectangle both read-outs show "cursor" and the cross cursor is cleared.
    form->ChartCZFMouseMove(QPoint(2, 2));
    QCOMPARE(Text(*form, "freqlabel"), QString("cursor"));
    QCOMPARE(Text(*form, "spectrumlabel"), QString("cursor"));
    QCOMPARE(CrossCursorX, -1);
  }

  void textFiles() {
    std::unique_ptr<TCZFanForm> form(NewForm());
    QTemporaryDir dir;
    // The variogram name has no extension, so ".txt" is appended to it on save.
    const QString variogram = dir.filePath("variogram"), results = dir.filePath("results.txt");
    prompt_->ChooseFile(variogram.toStdString(), 1);
    form->Command("FileSaveAsItem")->trigger();
    // The scripted prompt records each file dialog, including the filter it was given and the
    // index it opened on.
    QCOMPARE(prompt_->Dialogs().back().filter, std::string(CZFExportFilter));
    QCOMPARE(prompt_->Dialogs().back().filterIndex, 1);
    const std::string text = ReadFile(variogram + ".txt");  // the default extension
    QVERIFY(text.rfind("CZF (Conte, Zbilut, Federici) Analysis\r\n"
                       "of 100.RRI from 0.0 s to 1804.0 s\r\n"
                       "(795 spectral components,   res.=0.00125851 Hz)\r\n  \r\n"
                       "Freq.(Hz)\t\tVariogram-Values (ms*ms)\r\n  \r\n  \r\n"
                       "0.00125851\t\t",
                       0) == 0);
    // 7 header line breaks and one row for each of the 795 spectral components.
    QCOMPARE(std::count(text.begin(), text.end(), '\n'), 7L + 795L);

    prompt_->ChooseFile(results.toStdString(), 2);
    form->FileSaveAsItemClick();
    QCOMPARE(Slot(Common::CZF::FileType), 2);
    const std::string rows = ReadFile(results);
    QVERIFY(rows.find("\r\nLF/HF              = ") != std::string::npos);
    QVERIFY(rows.ends_with(
        "\r\n\r\nFFT/CZF ratios cannot be calculated. FFT Analysis is not performed.\r\n"));
    // The dialog opens on the kind last written.
    prompt_->ChooseFile(std::nullopt);
    form->FileSaveAsItemClick();
    QCOMPARE(prompt_->Dialogs().back().filterIndex, 2);
  }

  void reportOnBothPapers() {
    if (QProcess::execute("pdftotext", {"-v"}) < 0) QSKIP("pdftotext is not installed");
    std::unique_ptr<TCZFanForm> form(NewForm());
    QTemporaryDir dir;
    struct Paper {
      int setting;
      const char* name;
    };
    for (const Paper p : {Paper{0, "czf_report_a4"}, Paper{1, "czf_report_letter"}}) {
      ReportPaper = p.setting;
      form->Shell()->NarisiTimeDiagram();
      auto report = form->PrintForm1Click();
      // Setting 0 gives an A4 report and any other setting gives Letter.
      QCOMPARE(report->Paper(),
               p.setting == 0 ? platform::ReportPaperSize::A4 : platform::ReportPaperSize::Letter);
      const QString out =
          ReportText(*report, dir.filePath(QString(p.name) + ".pdf"), ShotFolder, p.name);
      QVERIFY(!out.isEmpty());
      QVERIFY(out.contains("CZF Analysis"));
      QVERIFY(out.contains("100.RRI"));
      QVERIFY(out.contains(QRegularExpression("LF/HF = 0\\.\\d{4}")));
      QVERIFY(out.contains("FFT/CZF ratios cannot be calculated. FFT Analysis is not performed."));
      QVERIFY(out.contains("Range (Hz)"));
      QVERIFY(out.contains("Power (n.u.)"));
      // The VLF row ends after two numbers, while the HF row carries at least three.
      QVERIFY(
          out.contains(QRegularExpression("VLF +0.003 - 0.040 +\\d+\\.\\d{3} +\\d+\\.\\d{3}\\n")));
      QVERIFY(out.contains(
          QRegularExpression("HF +0.150 - 0.400 +\\d+\\.\\d{3} +\\d+\\.\\d{3} +\\d+\\.\\d{3}")));
      QVERIFY(out.contains(QRegularExpression("Total +\\d+\\.\\d{3}")));
    }
    ReportPaper = 0;
    // With FFT results present, the report shows the LF(FFT)/LF(CZF) ratio and not the "cannot be
    // calculated" notice.
    AnalysisDone[Analysis::FFT] = true;
    FFTResults.CoreBandPower = {0, 40000, 90000, 200000, 0};
    auto report = form->PrintForm1Click();
    const QString pdf = dir.filePath("fft.pdf");
    QVERIFY(platform::SaveReportPdf(*report, pdf));
    const QString out = PdfText(pdf);
    QVERIFY(out.contains(QRegularExpression("LF\\(FFT\\)/LF\\(CZF\\) = 0\\.\\d{4}")));
    QVERIFY(!out.contains("cannot be calculated"));
  }

  void methodDocument() {
    QTemporaryDir dir;
    // The program folder is an empty temporary folder, so the method document is missing at first.
    ProgramFolder = dir.path().toStdString();
    std::unique_ptr<TCZFanForm> form(NewForm());
    std::vector<QUrl> opened;
    // The seam records each URL instead of opening it, and returning true reports that a viewer
    // showed it.
    form->Shell()->OpenUrl = [&](const QUrl& url) {
      opened.push_back(url);
      return true;
    };
    const std::string path = ProgramFolder + "/CZF.pdf";
    // With the file missing, nothing is opened: the prompt names the full path and one beep
    // sounds.
    form->mxLinkLabel2Click();
    QVERIFY(opened.empty());
    QCOMPARE(prompt_->LastText(), "File " + path + "\r\nis NOT installed on this computer!");
    QCOMPARE(prompt_->Beeps(), 1);
    QVERIFY(QFile::copy(QString::fromStdString(SourceRoot + "/data/CZF.pdf"),
                        QString::fromStdString(path)));
    // Once the document is copied in, activating the first link label opens the document's local
    // path once.
    emit form->Label("mxLinkLabel1")->linkActivated("czf");
    QCOMPARE(opened.size(), std::size_t(1));
    QCOMPARE(opened[0].toLocalFile().toStdString(), path);
    // A viewer was there and failed: no "none was found".
    form->Shell()->OpenUrl = [](const QUrl&) { return false; };
    form->mxLinkLabel2Click();
    QCOMPARE(prompt_->LastText(),
             "File " + path + "\r\ncannot be shown: no program on this computer could show it!");
  }

  // Opened by the main window's launcher on a recording, with the shipped
  // display presets.
  void mainWindowOpensIt() {
    // The window is launched through the main window's launcher on a recording, and its results
    // must be valid and have HF power.
    CheckOpenedFromMainWindow<TCZFanForm>(
        SourceRoot, ShotFolder, "czf_in_main_window",
        [](TMainForm& main) { main.Launch(AnalysisTarget::CZF); },
        [](TCZFanForm&) {
          QVERIFY(AnalysisDone[Analysis::CZF]);
          QVERIFY(CZFResultsValid);
          QVERIFY(CZFResults[2] > 0);
        });
  }

  // Leaving through the "sbFFT" navigation button must release the window, as checked by the
  // shared helper.
  void navigationLeavesTheWindow() { CheckNavigationReleases(NewForm(), launcher_, "sbFFT"); }
};

QTEST_MAIN(TestCZFWindow)
#include "tst_czfwindow.moc"
