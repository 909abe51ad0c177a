// Changing the time axis format (seconds or h:m:s, elapsed or actual time)
// only redraws: the edited beats stay in memory, on show and unsaved, and a
// save after the change writes them.
#include <qcustomplot.h>

#include <QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/Prompt.h"
#include "platform/qt/GuardedApplication.h"
#include "prep/core/InputKinds.h"
#include "prep/core/RRIOutput.h"
#include "prep/core/qt/TessinaFixture.h"
#include "prep/readers/qt/ReaderWindow.h"
#include "prep/readers/qt/RegisterReaders.h"

namespace fs = std::filesystem;
using platform::PromptAnswer;
using prep::test::Shot;
using prep::test::Start;

namespace {

const fs::path kMitdb = fs::path(SHARED_DATA_DIR) / "mitdb";
const QString kShots = "/tmp/i51c";

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

QCPGraph* Graph(QCustomPlot* chart, const QString& name) {
  for (int i = 0; i < chart->graphCount(); ++i)
    if (chart->graph(i)->name() == name) return chart->graph(i);
  return nullptr;
}

std::vector<double> Keys(const QCPGraph* g) {
  std::vector<double> keys;
  for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it)
    keys.push_back(it->key);
  return keys;
}

// Axis values agree to well below a sample.
bool Near(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](double x, double y) {
           return std::abs(x - y) < 1e-6;
         });
}

// Where the event markers' lines stand on the RR chart.
std::vector<double> MarkerLines(QCustomPlot* chart) {
  std::vector<double> xs;
  for (int i = 0; i < chart->itemCount(); ++i)
    if (auto* line = qobject_cast<QCPItemStraightLine*>(chart->item(i)); line && line->visible())
      xs.push_back(line->point1->coords().x());
  std::sort(xs.begin(), xs.end());
  return xs;
}

struct Beats {
  std::vector<double> times, rr;
  static Beats Current() {
    return {{prep::BeatTimes.begin(), prep::BeatTimes.begin() + prep::BeatCount},
            {prep::RRIntervals.begin(), prep::RRIntervals.begin() + prep::BeatCount}};
  }
  bool operator==(const Beats&) const = default;
};

}  // namespace

class TstTessinaAxisFormat : public QObject {
  Q_OBJECT

  prep::test::TestPrompt prompt_;

  static QPoint ECGPoint(Start& s, double tS) {
    QCustomPlot* ecg = s.form->Chart2();
    return {static_cast<int>(std::lround(ecg->xAxis->coordToPixel(tS))),
            static_cast<int>(ecg->axisRect()->center().y())};
  }

 private slots:
  void initTestCase() { prep::RegisterReaders(); }
  void init() { prompt_.Install(); }
  void cleanup() {
    const std::string failure = prompt_.Remove();
    QVERIFY2(failure.empty(), failure.c_str());
    prep::SaveSettingsMode = 1;
    prep::AutosaveRRIMode = 1;
  }

  void axisFormatsKeepTheEditedBeats() {
    if (!fs::exists(kMitdb / "100.hea")) QSKIP("shared data missing: mitdb/100");
    Start s('a');
    s.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    prep::RRIPathIsECGPath = false;
    prep::RRFolder = (s.dir / "RRIsamples").string();
    prompt_->ChooseFile((kMitdb / "100.hea").string(), prep::RowOfInputKind(12));
    s.form->ExecDialog = [](QDialog& d) {
      auto* w = qobject_cast<prep::TReaderWindow*>(&d);
      if (!w) return static_cast<int>(QDialog::Rejected);
      w->show();
      w->OKBtnClick();
      const int result = w->result();
      w->hide();
      return result;
    };
    s.form->Open1Click();
    const QString title = "RR Interval Editor - 100.rri";
    QCOMPARE(s.form->windowTitle(), title);
    const Beats detected = Beats::Current();
    QVERIFY(detected.times.size() > 2000);
    // The record's header has no clock time; one known here lets "Actual"
    // move the axis. The detection wrote no header line, and none is wanted.
    prep::StartTimeKnown = true;
    prep::RecordingStartTime = "10:00:00";
    prep::RRIHeaderEnabled = false;
    // Two event markers on show, as a recording with events has them.
    prep::Markers = {{60, 120}, {"Start", "End"}, 2, true};
    prep::ShowMarkers = true;
    s.form->NarisiMarkerje();

    // One beat inserted between the second and third beats on show, another
    // removed further on, by clicks on the ECG chart.
    const double shownUntil = s.form->Chart2()->xAxis->range().upper;
    std::size_t last = 0;
    while (detected.times[last + 1] < shownUntil - 1) ++last;
    QVERIFY2(last >= 4, "too few beats on show");
    const double inserted = (detected.times[1] + detected.times[2]) / 2;
    const double removed = detected.times[last];
    s.form->Chart2MouseDown(Qt::LeftButton, ECGPoint(s, inserted));
    s.form->Chart2MouseDown(Qt::RightButton, ECGPoint(s, removed));
    const Beats edited = Beats::Current();
    QCOMPARE(edited.times.size(), detected.times.size());
    QVERIFY(std::abs(edited.times[2] - inserted) < 0.02);
    QVERIFY(std::find(edited.times.begin(), edited.times.end(), removed) == edited.times.end());
    const std::string expected = prep::CurrentRRIFileText();
    QVERIFY(expected != prep::RRIFileText(detected.times, detected.rr, false, "", ""));
    QCPGraph* series1 = Graph(s.form->Chart1(), "Series1");
    QCPGraph* series3 = Graph(s.form->Chart1(), "Series3");
    QCPGraph* series7 = Graph(s.form->Chart1(), "Series7");
    QVERIFY(series1 && series3 && series7);
    QCOMPARE(static_cast<std::size_t>(series3->dataCount()), edited.times.size());
    Shot(*s.form, kShots, "edited.png");

    struct Change {
      const char* name;
      std::function<void(prep::TMainForm&)> command;
      double clockS;  // where the record starts on the axis
    };
    const std::vector<Change> changes{
        {"hms", [](prep::TMainForm& f) { f.HMS1Click(); }, 0},
        {"actual", [](prep::TMainForm& f) { f.Actual1Click(); }, 36000},
        {"seconds", [](prep::TMainForm& f) { f.Seconds1Click(); }, 36000},
        {"elapsed", [](prep::TMainForm& f) { f.Elapsed1Click(); }, 0},
    };
    for (const Change& c : changes) {
      c.command(*s.form);
      const QByteArray at = c.name;
      QVERIFY2(Beats::Current() == edited, at);
      QCOMPARE(s.form->windowTitle(), title);
      // The red line is the series in memory, the detected one stays under
      // it, and the cursor's line is where the cursor is: all on this axis.
      std::vector<double> shown = edited.times, under = detected.times;
      for (double& t : shown) t += c.clockS;
      for (double& t : under) t += c.clockS;
      QVERIFY2(Near(Keys(series3), shown), at);
      QVERIFY2(Near(Keys(series1), under), at);
      QVERIFY2(Near(Keys(series7), std::vector<double>(2, s.form->CursorTime() + c.clockS)), at);
      QVERIFY2(prep::Markers.MarkerCount == 2 && prep::Markers.MarkerTimes[1] == 120, at);
      QVERIFY2(Near(MarkerLines(s.form->Chart1()), {60 + c.clockS, 120 + c.clockS}), at);
      QVERIFY2(std::abs(s.form->Chart1()->xAxis->range().lower - c.clockS) < 1e-6, at);
      Shot(*s.form, kShots, QString("after_%1.png").arg(c.name));
    }

    // The edits are still unsaved: an opening asks about them first.
    prompt_->Answer(PromptAnswer::Cancel);
    s.form->Open1Click();
    QCOMPARE(QString::fromStdString(prompt_->LastText()), QString("Save RR Interval File?"));
    QVERIFY(Beats::Current() == edited);

    // The saved file holds the edits; nothing is left to ask about.
    QVERIFY(s.form->FileSave());
    QVERIFY(Bytes(s.dir / "RRIsamples" / "100.rri") == expected);
    prompt_->ChooseFile(std::nullopt);
    const std::size_t asked = prompt_->Messages().size();
    s.form->Open1Click();
    QCOMPARE(prompt_->Messages().size(), asked);
  }
};

int main(int argc, char** argv) {
  platform::TGuardedApplication app(argc, argv);
  TstTessinaAxisFormat test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_tessina_axisformat.moc"
