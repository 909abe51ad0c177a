// Opens a real recording in the main window offscreen, zooms, pages and
// returns to the whole record.
#include <qcustomplot.h>

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/TachogramView.h"
#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/EdZoomDlg.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "analysis/mainwindow/qt/MainFormFixture.h"
#include "analysis/mainwindow/qt/YscDlg.h"
#include "analysis/mainwindow/qt/tSegDlg.h"
#include "analysis/mainwindow/qt/tSegFFTDlg.h"
#include "platform/Prompt.h"
#include "platform/Registry.h"
#include "platform/qt/QtColors.h"
#include "platform/qt/Report.h"

using namespace belvaro;
namespace fs = std::filesystem;

class TestTachogram : public QObject {
  Q_OBJECT

  std::string InstalledFolder(const QTemporaryDir& dir) { return testing::InstalledFolder(dir); }
  std::unique_ptr<TMainForm> Start(char edition, const std::string& folder,
                                   std::vector<std::string> args = {}) {
    return testing::StartMainForm(edition, folder, std::move(args));
  }

  static QString Text(TMainForm& f, const char* name) {
    return static_cast<QLabel*>(f.Control(name))->text();
  }

  // Runs `fill` on the dialog once it is shown modally.
  static void WhenShown(QDialog* dialog, std::function<void()> fill) {
    QTimer::singleShot(0, dialog, [dialog, fill] {
      QTRY_VERIFY(dialog->isVisible());
      fill();
    });
  }

  static void Shot(QWidget& w, const QString& name) {
    if (const char* dir = std::getenv("BELVARO_SCREENSHOT_DIR")) {
      QTest::qWait(30);
      w.grab().save(QString("%1/%2.png").arg(dir, name));
    }
  }

  // Clicks inside the plot at elapsed second t.
  static void ClickAt(TMainForm& f, double t, Qt::MouseButton button) {
    QCustomPlot* chart = f.Chart1();
    const int x = int(chart->xAxis->coordToPixel(RecordStartTime * 86400 + t));
    const int y = chart->axisRect()->center().y();
    f.Chart1MouseDown(button, QPoint(x, y));
  }

  // A main window of `edition` with a shipped example loaded, shown at
  // 1280 x 800, its boxes answered by `prompt`.
  struct Session {
    QTemporaryDir dir;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped{prompt};
    std::unique_ptr<TMainForm> form;
  };
  static fs::path Example(const char* name) {
    return testing::ShippedDataFolder / "RRIsamples" / name;
  }
  std::unique_ptr<Session> Shown(char edition, const fs::path& file) {
    auto s = std::make_unique<Session>();
    s->form = Start(edition, InstalledFolder(s->dir), {file.string()});
    s->form->show();
    s->form->setWindowState(Qt::WindowNoState);
    s->form->resize(1280, 800);
    if (!QTest::qWaitForWindowExposed(s->form.get())) return nullptr;
    return s;
  }

 private slots:
  void opensZoomsPagesAndReturns() {
    const fs::path file = testing::ShippedDataFolder / "RRIsamples/100.RRI";
    if (!fs::exists(file)) QSKIP("data/RRIsamples/100.RRI is absent");
    QTemporaryDir dir;
    const std::string folder = InstalledFolder(dir);
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto form = Start('a', folder, {file.string()});
    form->show();
    form->setWindowState(Qt::WindowNoState);
    form->resize(1280, 800);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY2(prompt.Messages().empty(), prompt.LastText().c_str());

    // The whole record is shown and analysed.
    QVERIFY(ResampledCount > 1000);
    QCOMPARE(RecordDuration, ResampledCount * SamplingInterval);
    QCOMPARE(ResampledLastIndex, ResampledCount - 1);
    QCOMPARE(WindowEnd, RecordDuration);
    QVERIFY(form->Chart1()->isVisible());
    QCOMPARE(form->windowTitle(), QString::fromStdString(ProgramDescription + " - 100.RRI"));
    QCOMPARE(form->Chart1()->graph(0)->dataCount(), ResampledCount);
    QVERIFY(form->Command("Zoom1")->isEnabled());
    QCOMPARE(form->RecentFiles().Items().front(), file.string());
    Shot(*form, "tachogram-rr");

    // The chart as a bitmap file and on the clipboard.
    prompt.ChooseFile(folder + "/chart", 2);
    form->SaveAsBMP1Click();
    QVERIFY(QImage(QString::fromStdString(folder + "/chart.png")).width() > 100);
    prompt.ChooseFile(folder + "/chart.bmp", 1);
    form->SaveAsBMP1Click();
    QVERIFY(QImage(QString::fromStdString(folder + "/chart.bmp")).width() > 100);
    form->CopytoClipboard1Click();
    QVERIFY(!QGuiApplication::clipboard()->image().isNull());

    // Zoom without markers explains the three steps.
    form->Zoom1Click();
    QVERIFY(prompt.LastText().rfind("Zoom in 3 steps:", 0) == 0);

    // Markers right to left zoom to the same range as left to right; a
    // click is as exact as one pixel of the chart.
    const double pixel =
        form->Chart1()->xAxis->range().size() / form->Chart1()->axisRect()->width();
    ClickAt(*form, 200, Qt::RightButton);
    ClickAt(*form, 100, Qt::LeftButton);
    QVERIFY(Text(*form, "DTime").toDouble() > 99);
    form->Zoom1Click();
    QVERIFY(ZoomActive);
    QVERIFY(std::abs(WindowStart - 100) <= pixel + SamplingInterval);
    QVERIFY(std::abs(WindowEnd - 200) <= pixel + SamplingInterval);
    QVERIFY(ResampledFirstIndex >= 0);
    QCOMPARE(form->Chart1()->xAxis->range().lower, WindowStart);
    Shot(*form, "tachogram-zoomed");

    // The report of a zoomed view names the zoomed stretch.
    int previews = 0;
    form->ShowReportPreview = [&previews](const platform::TReportLayout& report) {
      ++previews;
      QVERIFY(report.Find("QRLabelZoomed"));
      QCOMPARE(report.PageCount(), 1);
    };
    form->FilePrintItemClick();
    QCOMPARE(previews, 1);

    // The zoom dialog: From = To is refused, then a valid range is taken.
    TEdZoomDlgForm* zoom = form->EdZoomDlgForm();
    WhenShown(zoom, [zoom] {
      zoom->MinEditS->setText("300");
      zoom->MaxEditS->setText("300");
      zoom->accept();
    });
    QTimer::singleShot(200, zoom, [zoom] {
      QTRY_VERIFY(zoom->isVisible());
      zoom->MinEditS->setText("300");
      zoom->MaxEditS->setText("900");
      zoom->accept();
    });
    form->sbEdZoomClick();
    QCOMPARE(prompt.LastText(), std::string("Invalid ZOOM entry!   (Tmax < Tmin)"));
    QCOMPARE(WindowStart, 300.0);
    QCOMPARE(WindowEnd, 900.0);
    QCOMPARE(Text(*form, "LTdT"), QString("600.0"));

    // Paging: pages of one segment length.
    form->Activate1Click();
    QVERIFY(PagingActive);
    QVERIFY(!form->Command("Activate1")->isEnabled());
    QVERIFY(form->Command("Next1")->isEnabled());
    form->Next1Click();
    form->Next1Click();
    const int P = form->Paging().PointsPerPage;
    QCOMPARE(P, int(SegmentLength / SamplingInterval));
    QCOMPARE(ResampledFirstIndex, 2 * P);
    QCOMPARE(ViewStart, 2 * P * SamplingInterval);
    QVERIFY(form->Control("Label30")->isVisible());
    Shot(*form, "tachogram-paging");
    form->Last1Click();
    QVERIFY(ResampledLastIndex <= ResampledCount - 1);
    QCOMPARE(StretchLastSample, ResampledCount - 1);

    // Unzoom returns to the whole record with paging off.
    form->Unzoom1Click();
    QVERIFY(!PagingActive && !ZoomActive);
    QCOMPARE(WindowStart, 0.0);
    QCOMPARE(WindowEnd, RecordDuration);
    QCOMPARE(ResampledLastIndex, ResampledCount - 1);

    // Heart rate in h:m:s.
    form->ShowHRClick();
    QCOMPARE(ViewMode, uint8_t(2));
    QCOMPARE(form->Chart1()->yAxis->label(), QString("Heart Rate (bpm)"));
    form->HMS1Click();
    Shot(*form, "tachogram-hr-hms");

    // The presets switch at once and are written into the settings object.
    const auto& settings = *form->StartupState().Settings;
    for (int set : {2, 3, 1}) {
      if (set == 1) form->Standard1Click();
      if (set == 2) form->Presentation2Click();
      if (set == 3) form->Custom2Click();
      QCOMPARE(int(CurrentPreferenceSet), set);
      QCOMPARE(settings.ReadInteger("System", "screen", 0), set);
      QVERIFY(form->Command(set == 1   ? "Standard1"
                            : set == 2 ? "Presentation2"
                                       : "Custom2")
                  ->isChecked());
      // The line colour is the set's tachogram plot colour.
      QCOMPARE(
          form->Chart1()->graph(1)->pen().color().rgb(),
          platform::ColorToQColor(uint32_t(Slot(PreferenceTables[set], Preset::Tachogram::Plot)))
              .rgb());
    }
    form->Seconds1Click();
    form->ShowRRClick();

    // Launchers refuse a too-short stretch before any window would open.
    ClickAt(*form, 10, Qt::LeftButton);
    ClickAt(*form, 40, Qt::RightButton);
    form->Zoom1Click();
    form->FFT1Click();
    QCOMPARE(prompt.LastText(), std::string("Selected file is too short for FFT Analysis!\r\n\r\n"
                                            "Record Duration must be more than 32 seconds!"));
    form->Timedomainplot1Click();
    QVERIFY(form->Chart1()->isVisible());
    QVERIFY(prompt.Failures().empty());
  }

  // Opening recordings one after another (the same length, then a shorter and
  // a longer one) draws each one's own points, in RR and in heart rate.
  void reopeningDrawsTheNewRecordingsPoints() {
    QTemporaryDir dir;
    const std::string folder = InstalledFolder(dir);
    auto write = [&](const char* name, int beats, double base) {
      const std::string path = folder + "/" + name;
      std::ofstream out(path, std::ios::binary);
      double t = 0;
      for (int i = 0; i < beats; ++i) {
        const double rr = base + 40 * std::sin(i / 7.0);
        t += rr;
        out << t << '\t' << rr << "\r\n";
      }
      return path;
    };
    const std::string first = write("first.RRI", 900, 800);
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto form = Start('a', folder, {first});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto graph = [&](const char* name) -> QCPGraph* {
      for (int i = 0; i < form->Chart1()->graphCount(); ++i)
        if (form->Chart1()->graph(i)->name() == name) return form->Chart1()->graph(i);
      return nullptr;
    };
    QCPGraph* rr = graph("Series1");
    QCPGraph* hr = graph("Series4");
    QVERIFY(rr && hr);
    for (const auto& [name, beats, base] :
         {std::tuple{"same.RRI", 900, 1100.0}, std::tuple{"shorter.RRI", 300, 650.0},
          std::tuple{"longer.RRI", 1500, 900.0}}) {
      CurrentFileName = write(name, beats, base);
      InputKind = 1;
      form->FileNalozi();
      QCOMPARE(FileLinesText, std::to_string(beats));
      QVERIFY2(ResampledCount > 0, name);
      // Only the shown graph holds the points; the other gets them when shown.
      QVERIFY(rr->visible() && !hr->visible());
      QCOMPARE(rr->dataCount(), ResampledCount);
      QCOMPARE(hr->dataCount(), 0);
      auto points = [](QCPGraph* g, bool heartRate) {
        QCOMPARE(g->dataCount(), ResampledCount);
        for (int i = 0; i < ResampledCount; ++i) {
          const double v = ResampledRR[static_cast<size_t>(i)];
          QCOMPARE(g->data()->at(i)->key, AxisSeconds((i + 1) * SamplingInterval));
          QCOMPARE(g->data()->at(i)->value, heartRate ? 60000.0 / v : v);
        }
      };
      form->ShowHRClick();
      QVERIFY(!rr->visible() && hr->visible());
      QCOMPARE(rr->dataCount(), 0);
      points(hr, true);
      form->ShowRRClick();
      QCOMPARE(hr->dataCount(), 0);
      points(rr, false);
    }
  }

  void dialogsRefuseAndKeepTheSettings() {
    const fs::path file = testing::ShippedDataFolder / "RRIsamples/100.RRI";
    if (!fs::exists(file)) QSKIP("data/RRIsamples/100.RRI is absent");
    QTemporaryDir dir;
    const std::string folder = InstalledFolder(dir);
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto form = Start('a', folder, {file.string()});
    form->show();

    // A reversed Y range is refused and, when the dialog is then cancelled, never stored.
    const int rrMin = RRScaleMin, rrMax = RRScaleMax;
    TYscDlgForm* ysc = form->YscDlgForm();
    WhenShown(ysc, [ysc] {
      ysc->CheckYAuto->setChecked(false);
      ysc->minEdit->setText("1500");
      ysc->maxEdit->setText("300");
      ysc->accept();
      QTimer::singleShot(0, ysc, [ysc] {
        QTRY_VERIFY(ysc->isVisible());
        QCOMPARE(ysc->minEdit->text(), QString("1500"));
        ysc->reject();
      });
    });
    form->Yscale1Click();
    QCOMPARE(prompt.LastText(), std::string("Invalid Y SCALE entry!   (max<min)"));
    QCOMPARE(RRScaleMin, rrMin);
    QCOMPARE(RRScaleMax, rrMax);

    // The segment length: 0 is refused in the dialog, 60 is taken.
    TtSegDlgForm* seg = form->tSegDlgForm();
    WhenShown(seg, [seg] {
      seg->tsegEdit->setText("0");
      seg->accept();
      QVERIFY(seg->isVisible());
      seg->tsegEdit->setText("60");
      seg->accept();
    });
    form->TimeSegments1Click();
    QCOMPARE(prompt.LastText(), std::string("Invalid entry!"));
    QCOMPARE(SegmentLength, 60);
    QCOMPARE(SegmentCount, 30);
    QCOMPARE(static_cast<QLabel*>(form->Control("Label29"))->text(), QString("30"));

    // Actual time needs a start time in the file.
    form->Actual1Click();
    QCOMPARE(prompt.LastText(),
             std::string("No information on the start time of the recording is available."));
    QVERIFY(!ActualTimeFormat);
    QVERIFY(form->Command("Elapsed1")->isChecked());
    QVERIFY(prompt.Failures().empty());
  }

  void openDialogComesBackUntilALoadOrCancel() {
    QTemporaryDir dir;
    const std::string folder = InstalledFolder(dir);
    const std::string oneLine = folder + "/one.RRI", twoBeats = folder + "/two.rri",
                      foreign = folder + "/rec.hr_";
    std::ofstream(oneLine) << "800.00\r\n";
    std::ofstream(twoBeats) << "0.00\t800.00\r\n810.00\t810.00\r\n1600.00\t790.00\r\n";
    std::ofstream(foreign) << "1 2 3\r\n";
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto form = Start('a', folder, {});
    form->show();
    std::vector<std::string> boxes;  // formats named by the information box
    form->ShowExMessage = [&boxes](bool, const std::string& format, const std::string&,
                                   const TExampleFiles& examples) {
      boxes.push_back(format + " " + examples.For('a'));
    };

    // A one-line file is no RRI file; a file not of its kind is refused by
    // the kind's importer; both bring the dialog back, and cancel ends it.
    prompt.ChooseFile(oneLine, 1);
    prompt.ChooseFile(foreign, 12);
    prompt.ChooseFile(std::nullopt);
    form->FileOpen();
    QCOMPARE(prompt.Dialogs().size(), size_t(3));
    QCOMPARE(prompt.Dialogs()[0].filterIndex, 1);
    QCOMPARE(prompt.Dialogs()[2].filterIndex, 12);  // the last kind chosen is offered
    QCOMPARE(boxes, (std::vector<std::string>{
                        "a Veltrasin\u2122 RRI format RRI-Veltrasin_example.RRI",
                        "a Mini Mitter\u2122 ML2000 format RRI-MiniMitter_example.HR_"}));
    QCOMPARE(InputKind, uint8_t(12));
    QVERIFY(!form->Chart1()->isVisible());

    // A tiny file loads without trouble; Save As writes the whole record.
    prompt.ChooseFile(twoBeats, 1);
    form->FileOpen();
    QVERIFY(form->Chart1()->isVisible());
    QCOMPARE(InputKind, uint8_t(1));
    QCOMPARE(LastBeatIndex, 2);
    prompt.ChooseFile(folder + "/copy");
    form->FileSaveAs();
    QVERIFY(fs::exists(folder + "/copy.RRI"));
    // The recent-files list reopens it as an RRI file.
    form->HistoryListClick(QString::fromStdString(twoBeats));
    QCOMPARE(form->RecentFiles().Items().front(), twoBeats);
    QVERIFY(prompt.Failures().empty());
    QCOMPARE(prompt.Unused(), size_t(0));
  }

  void longTermSegmentsFollowTheDialog() {
    const fs::path file = testing::ShippedDataFolder / "RRIsamples/100.RRI";
    if (!fs::exists(file)) QSKIP("data/RRIsamples/100.RRI is absent");
    QTemporaryDir dir;
    const std::string folder = InstalledFolder(dir);
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto form = Start('b', folder, {file.string()});
    form->show();
    const int32_t length = SegmentLength, step = SegmentStepSetting;
    const bool overlap = OverlapEnabled;
    TtSegFFTDlgForm* dlg = form->tSegFFTDlgForm();
    auto* pageLabel = static_cast<QLabel*>(form->Control("PageLabel"));
    // While open, the main window's read-outs follow every change; Cancel keeps the settings.
    WhenShown(dlg, [dlg, pageLabel] {
      dlg->CheckOL->setChecked(true);
      dlg->UpDown2->setValue(50);
      dlg->tSegEdit->setText("120");
      QCOMPARE(pageLabel->text(), QString("50% (60 s)"));
      QCOMPARE(dlg->LabelFFTdp->text(), QString("128"));
      dlg->reject();
    });
    form->TimeSegments1Click();
    QCOMPARE(SegmentLength, length);
    QCOMPARE(SegmentStepSetting, step);
    QCOMPARE(OverlapEnabled, overlap);
    // OK takes the length, the overlap and the FFT points.
    WhenShown(dlg, [dlg] {
      dlg->CheckOL->setChecked(true);
      dlg->UpDown2->setValue(50);
      dlg->tSegEdit->setText("120");
      dlg->UpDown1->setValue(5);
      dlg->accept();
    });
    form->TimeSegments1Click();
    QCOMPARE(SegmentLength, 120);
    QVERIFY(OverlapEnabled);
    QCOMPARE(SegmentStepPercent, 50);
    QCOMPARE(FFTPoints, 64);
    QCOMPARE(pageLabel->text(), QString("50% (60 s)"));
    QVERIFY(prompt.Failures().empty());
  }

  // Closing with edited data asks whether to save them: No leaves the file
  // as it was, Yes saves through the Save As dialog.
  void closeAsksAboutEditedData() {
    const fs::path source = testing::ShippedDataFolder / "RRIsamples/100.RRI";
    if (!fs::exists(source)) QSKIP("data/RRIsamples/100.RRI is absent");
    QTemporaryDir dir;
    const std::string folder = InstalledFolder(dir);
    const fs::path file = fs::path(folder) / "rec.RRI";
    fs::copy_file(source, file);
    const auto before = fs::file_size(file);
    const auto written = fs::last_write_time(file);
    const std::string saved = folder + "/saved.RRI";
    for (const auto answer : {platform::PromptAnswer::No, platform::PromptAnswer::Yes}) {
      platform::ScriptedPrompt prompt;
      platform::ScopedPrompt scoped(prompt);
      auto form = Start('a', folder, {file.string()});
      RRIntervals[5] += 100;  // as the data editor would
      DataEdited = true;
      prompt.Answer(answer);
      if (answer == platform::PromptAnswer::Yes) prompt.ChooseFile(saved);
      form->close();
      QCOMPARE(prompt.Messages().front().text,
               std::string("Save changes made by Data Editor to RRI file?"));
      QVERIFY(prompt.Failures().empty());
      QCOMPARE(prompt.Unused(), size_t(0));
    }
    QCOMPARE(fs::file_size(file), before);
    QVERIFY(fs::last_write_time(file) == written);
    QVERIFY(fs::exists(saved));
  }

  // A day of 60-s segments has more bars than the chart has pixels; the trace
  // stays visible over them on the screen and in the report's chart.
  void traceStaysVisibleOverSegmentBars() {
    if (!fs::exists(Example("14046.RRI"))) QSKIP("data/RRIsamples/14046.RRI is absent");
    const auto session = Shown('g', Example("14046.RRI"));
    QVERIFY(session);
    auto& [dir, prompt, scoped, form] = *session;
    QVERIFY2(prompt.Messages().empty(), prompt.LastText().c_str());
    if (!ShowSegments) form->ShowTimeSegments1Click();
    QVERIFY(ShowSegments);
    QCustomPlot* chart = form->Chart1();
    QCPGraph* trace = chart->graph(0);
    QCPGraph* bars = chart->graph(2);
    QVERIFY(bars->visible());
    QVERIFY(bars->dataCount() > chart->axisRect()->width());
    QVERIFY(trace->pen().color() != bars->pen().color());
    Shot(*form, "tachogram-14046-g");

    // The share of plot columns in which the trace's colour shows.
    auto traceColumns = [](const QImage& image, const QRect& plot, const QColor& color) {
      int columns = 0, seen = 0;
      for (int x = plot.left() + 2; x < plot.right() - 1; ++x) {
        ++columns;
        for (int y = plot.top(); y <= plot.bottom(); ++y) {
          const QColor c = image.pixelColor(x, y);
          if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                  std::abs(c.blue() - color.blue()) <
              60) {
            ++seen;
            break;
          }
        }
      }
      return double(seen) / columns;
    };
    const QImage screen = chart->toPixmap().toImage();
    QVERIFY2(traceColumns(screen, chart->axisRect()->rect(), trace->pen().color()) > 0.95,
             "the trace is covered on the screen");

    const auto report = form->TachogramReportForm();
    QVERIFY(report);
    QCustomPlot* whole = form->Chart2();
    QCOMPARE(whole->graph(0)->dataCount(), ResampledCount);
    QVERIFY(whole->plottable(1)->visible());  // the segment bars
    const QImage copy = whole->toPixmap(800, 450).toImage();
    QVERIFY2(traceColumns(copy, whole->axisRect()->rect(), whole->graph(0)->pen().color()) > 0.95,
             "the trace is covered in the report's chart");
    QVERIFY(prompt.Failures().empty());
  }

  // The segment dialog counts the segments of the recording loaded now, not
  // of the one it was last shown for.
  void segmentDialogFollowsTheLoadedRecording() {
    const fs::path first = Example("100.RRI"), second = Example("14046.RRI");
    if (!fs::exists(first) || !fs::exists(second)) QSKIP("data/RRIsamples examples are absent");
    const auto session = Shown('g', first);
    QVERIFY(session);
    auto& [dir, prompt, scoped, form] = *session;
    TtSegFFTDlgForm* dlg = form->tSegFFTDlgForm();
    QString shown, panel;
    auto look = [&] {
      WhenShown(dlg, [&] {
        shown = dlg->LabelNS->text();
        panel = Text(*form, "Label29");
        Shot(*dlg, "segment-dialog-" + QString::number(SegmentCount));
        dlg->reject();
      });
      form->TimeSegments1Click();
    };
    look();
    const QString firstCount = QString::number(SegmentCount);
    QCOMPARE(shown, firstCount);
    QCOMPARE(panel, firstCount);

    form->HistoryListClick(QString::fromStdString(second.string()));
    const QString secondCount = QString::number(SegmentCount);
    QVERIFY(secondCount != firstCount);
    look();
    QCOMPARE(shown, secondCount);
    QCOMPARE(panel, secondCount);
    QCOMPARE(Text(*form, "Label29"), secondCount);
    QVERIFY(prompt.Failures().empty());
  }

  // The cursor read-out belongs to one pointer position in one view: the
  // RR/HR switch, leaving the chart and a redraw clear it.
  void cursorReadoutFollowsTheViewAndThePointer() {
    if (!fs::exists(Example("100.RRI"))) QSKIP("data/RRIsamples/100.RRI is absent");
    const auto session = Shown('a', Example("100.RRI"));
    QVERIFY(session);
    auto& [dir, prompt, scoped, form] = *session;
    QCustomPlot* chart = form->Chart1();
    const QPoint at = chart->axisRect()->center();
    auto cursorShown = [chart] {
      for (int i = 0; i < chart->itemCount(); ++i)
        if (chart->item(i)->layer()->name() == "overlay" && chart->item(i)->visible()) return true;
      return false;
    };

    form->Chart1MouseMove(at);
    const double x = chart->xAxis->pixelToCoord(at.x());
    const double rr = Text(*form, "TempY").toDouble();
    QVERIFY(rr > 300 && rr < 2000);
    QVERIFY(cursorShown());

    form->ShowHRClick();
    QCOMPARE(Text(*form, "Label11"), QString("HR="));
    QCOMPARE(Text(*form, "TempY"), QString("0"));
    QCOMPARE(Text(*form, "tempT"), QString("0"));
    QVERIFY(!cursorShown());
    // Near the same instant (the heart rate's value axis is narrower, so the
    // plot moves): the heart rate of the sample under the pointer.
    const QPoint again(int(std::lround(chart->xAxis->coordToPixel(x))), at.y());
    form->Chart1MouseMove(again);
    const int sample = int(chart->xAxis->pixelToCoord(again.x()) / SamplingInterval);
    QVERIFY(std::abs(sample * SamplingInterval - x) < 2);
    QCOMPARE(Text(*form, "TempY"), QString::number(60000.0 / ResampledRR[sample], 'f', 2));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(chart, &leave);
    QCOMPARE(Text(*form, "TempY"), QString("0"));
    QCOMPARE(CrossCursorX, -1);
    QVERIFY(!cursorShown());

    form->Chart1MouseMove(at);
    QVERIFY(cursorShown());
    ClickAt(*form, 100, Qt::LeftButton);
    ClickAt(*form, 400, Qt::RightButton);
    form->Zoom1Click();
    QCOMPARE(Text(*form, "TempY"), QString("0"));
    QVERIFY(!cursorShown());
    form->ShowRRClick();
    QVERIFY(prompt.Failures().empty());
  }

  // Both shipped examples in the delivered edition and in 'a', with the
  // tachogram report of each on A4 and Letter.
  void examplesLookRight() {
    const char* dirName = std::getenv("BELVARO_SCREENSHOT_DIR");
    if (!dirName) QSKIP("only for screenshots");
    const QString shots = dirName;
    for (const char edition : {'g', 'a'}) {
      for (const char* name : {"100", "14046"}) {
        const auto session = Shown(edition, Example((std::string(name) + ".RRI").c_str()));
        QVERIFY(session);
        auto& form = session->form;
        const QString stem = QString("example-%1-%2").arg(QChar(edition)).arg(name);
        Shot(*form, stem);
        for (int paper : {0, 1}) {
          ReportPaper = paper;
          const auto report = form->TachogramReportForm();
          const QString pdf =
              QString("%1/%2-report-%3.pdf").arg(shots, stem, paper ? "letter" : "a4");
          QFile::remove(pdf);
          QVERIFY(platform::SaveReportPdf(*report, pdf));
          QProcess::execute("pdftoppm", {"-png", "-r", "80", "-singlefile", pdf, pdf.chopped(4)});
        }
        form->close();
      }
    }
  }

  void dialogsLookRight() {
    if (!std::getenv("BELVARO_SCREENSHOT_DIR")) QSKIP("only for screenshots");
    QTemporaryDir dir;
    const std::string folder = InstalledFolder(dir);
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto form = Start('b', folder, {(testing::ShippedDataFolder / "RRIsamples/100.RRI").string()});
    form->show();
    form->setWindowState(Qt::WindowNoState);
    form->resize(1280, 800);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->ShowTimeSegments1Click();
    if (!ShowSegments) form->ShowTimeSegments1Click();
    Shot(*form, "tachogram-longterm");
    form->Presentation2Click();
    form->ShowHRClick();
    Shot(*form, "tachogram-presentation-hr");
    form->Standard1Click();
    for (QDialog* d : std::initializer_list<QDialog*>{form->EdZoomDlgForm(), form->tSegDlgForm(),
                                                      form->tSegFFTDlgForm(), form->YscDlgForm()}) {
      if (d == form->EdZoomDlgForm()) form->EdZoomDlgForm()->Fill(FillZoomDialog());
      if (d == form->YscDlgForm())
        form->YscDlgForm()->Fill({RRScaleMin, RRScaleMax, HRScaleMin, HRScaleMax, false});
      if (d == form->tSegDlgForm()) form->tSegDlgForm()->SetValue(SegmentLength);
      if (d == form->tSegFFTDlgForm())
        form->tSegFFTDlgForm()->Prepare(SegmentLength, SegmentStepSetting, true, SegmentCount);
      d->show();
      QVERIFY(QTest::qWaitForWindowExposed(d));
      Shot(*d, d->objectName());
      d->hide();
    }
    form->close();
  }
};

QTEST_MAIN(TestTachogram)
#include "tst_tachogram.moc"
