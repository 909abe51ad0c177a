// A second opening that ends without a new recording (Back, a conversion
// that fails, a rejected file, then Cancel) leaves the recording on show
// whole, edited beats included; edits no file holds are offered for saving
// before anything can replace them; no save command is silent; and an
// exception that escapes a command stops that command only.
#include <qcustomplot.h>

#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "platform/Prompt.h"
#include "platform/qt/GuardedApplication.h"
#include "platform/qt/UnwoundEventLeaks.h"
#include "prep/core/InputKinds.h"
#include "prep/core/RRIOutput.h"
#include "prep/core/qt/TessinaFixture.h"
#include "prep/handover/HandOverFiles.h"
#include "prep/readers/qt/ReaderWindow.h"
#include "prep/readers/qt/RegisterReaders.h"

namespace fs = std::filesystem;
using platform::PromptAnswer;
using prep::test::Shot;
using prep::test::Start;

namespace {

const fs::path kMitdb = fs::path(SHARED_DATA_DIR) / "mitdb";
const QString kShots = "/tmp/i51a";

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

int Lines(const fs::path& file) {
  const std::string text = Bytes(file);
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The beats of the current series whose interval reaches an RRI file.
int BeatsWithInterval() {
  int n = 0;
  for (int i = 0; i < prep::BeatCount; ++i) n += prep::RRIntervals[i] != 0;
  return n;
}

}  // namespace

class TstTessinaReopen : public QObject {
  Q_OBJECT

  prep::test::TestPrompt prompt_;

  // Every reader window the form shows is handed to `act`.
  static void Reader(Start& s, const std::function<void(prep::TReaderWindow&)>& act) {
    s.form->ExecDialog = [act](QDialog& d) {
      auto* w = qobject_cast<prep::TReaderWindow*>(&d);
      if (!w) return static_cast<int>(QDialog::Rejected);
      w->show();
      act(*w);
      const int result = w->result();
      w->hide();
      return result;
    };
  }

  static QPoint ECGPoint(Start& s, double tS) {
    QCustomPlot* ecg = s.form->Chart2();
    return {static_cast<int>(std::lround(ecg->xAxis->coordToPixel(tS))),
            static_cast<int>(ecg->axisRect()->center().y())};
  }

  // Inserts a beat with a left click on the ECG chart, as the user does:
  // halfway between the `k`-th pair of beats on show (from 0).
  static void InsertBeat(Start& s, int k) {
    const QCPRange shown = s.form->Chart2()->xAxis->range();
    for (int i = 0; i + 1 < prep::BeatCount; ++i)
      if (prep::BeatTimes[i] > shown.lower && prep::BeatTimes[i + 1] < shown.upper && k-- == 0) {
        const double mid = (prep::BeatTimes[i] + prep::BeatTimes[i + 1]) / 2;
        s.form->Chart2MouseDown(Qt::LeftButton, ECGPoint(s, mid));
        return;
      }
    QFAIL("no two beats on show");
  }

  // Shows the window and loads MIT record 100 through the open dialog's MIT
  // row and its reader.
  void OpenRecord100(Start& s) {
    s.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    prep::RRIPathIsECGPath = false;
    prep::RRFolder = (s.dir / "RRIsamples").string();
    prompt_->ChooseFile((kMitdb / "100.hea").string(), prep::RowOfInputKind(12));
    Reader(s, [](prep::TReaderWindow& w) { w.OKBtnClick(); });
    s.form->Open1Click();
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

  // Before anything was read, each way of saving says that there is nothing
  // yet, and nothing of a detection.
  void nothingLoadedIsSaidInTrueWords() {
    Start s('g');
    fs::create_directories(s.dir / "bin");
    std::ofstream(s.dir / "bin" / "belvaro") << "#";
    bool started = false;
    s.form->StartProgram = [&started](const std::string&, const std::vector<std::string>&) {
      return started = true;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> commands{
        {prep::NoRRSeriesMessage, [&] { QVERIFY(!s.form->FileSave()); }},
        {prep::NoRRSeriesMessage, [&] { s.form->FileSaveAs(); }},
        {prep::NoRRSeriesMessage, [&] { s.form->Save1Click(); }},
        {prep::NoRRSeriesLaunchMessage, [&] { s.form->SpeedButton4Click(); }},
    };
    for (const auto& [told, command] : commands) {
      const std::size_t shown = prompt_->Messages().size();
      command();
      QCOMPARE(prompt_->Messages().size(), shown + 1);
      QCOMPARE(QString::fromStdString(prompt_->LastText()), QString(told));
      QVERIFY(prompt_->LastText().find("detected") == std::string::npos);
    }
    QVERIFY(prompt_->Dialogs().empty());
    QVERIFY(!started);
    QVERIFY(!fs::exists(s.dir / "Repository"));
  }

  void editedRecordingOutlivesAnOpeningWithoutARun() {
    if (!fs::exists(kMitdb / "100.hea")) QSKIP("shared data missing: mitdb/100");
    Start s('a');
    OpenRecord100(s);
    const fs::path rri = s.dir / "RRIsamples" / "100.rri";
    const QString title = "RR Interval Editor - 100.rri";
    QCOMPARE(s.form->windowTitle(), title);
    QCOMPARE(QString::fromStdString(prep::RRIFileName), QString::fromStdString(rri.string()));
    const int detected = prep::BeatCount;
    QVERIFY(detected > 2000);
    InsertBeat(s, 1);
    QCOMPARE(prep::BeatCount, detected + 1);
    const std::vector<double> edited(prep::BeatTimes.begin(),
                                     prep::BeatTimes.begin() + prep::BeatCount);
    const std::string sampleBytes = Bytes(prep::ECGTempFile(s.dir.path()));
    QVERIFY(sampleBytes.size() > 1000000);
    Shot(*s.form, kShots, "edited.png");

    // Cancel on the question keeps everything and shows no open dialog.
    const std::size_t dialogs = prompt_->Dialogs().size();
    prompt_->Answer(PromptAnswer::Cancel);
    s.form->Open1Click();
    QCOMPARE(QString::fromStdString(prompt_->LastText()), QString("Save RR Interval File?"));
    QVERIFY(prompt_->Messages().back().buttons == platform::PromptButtons::YesNoCancel);
    QCOMPARE(prompt_->Dialogs().size(), dialogs);
    QCOMPARE(prep::BeatCount, detected + 1);

    // Three ways an opening ends without a new recording, each after No (the
    // edits may go) and ending with Cancel in the open dialog.
    const fs::path emptyData = s.dir / "empty", notMit = s.dir / "notmit";
    fs::create_directories(emptyData);
    fs::create_directories(notMit);
    fs::copy_file(kMitdb / "100.hea", emptyData / "100.hea");
    std::ofstream(emptyData / "100.dat", std::ios::binary).flush();
    std::ofstream(notMit / "100.hea") << "this is no header\r\n";
    int rejected = 0;
    s.form->ShowExMessage = [&rejected](bool, const std::string&, const std::string&,
                                        const shared::TExampleFiles&) { ++rejected; };
    struct Ending {
      const char* name;
      fs::path file;
      std::function<void(prep::TReaderWindow&)> reader;
    };
    const std::vector<Ending> endings{
        {"back", kMitdb / "100.hea", [](prep::TReaderWindow& w) { w.CancelBtnClick(); }},
        {"conversion_fails", emptyData / "100.hea",
         [](prep::TReaderWindow& w) {
           w.OKBtnClick();
           w.CancelBtnClick();
         }},
        {"file_rejected", notMit / "100.hea", [](prep::TReaderWindow&) {}},
    };
    for (const Ending& e : endings) {
      const std::size_t errors = prompt_->Messages().size();
      prompt_->Answer(PromptAnswer::No);
      prompt_->ChooseFile(e.file.string(), prep::RowOfInputKind(12));
      prompt_->ChooseFile(std::nullopt);
      Reader(s, e.reader);
      s.form->Open1Click();
      const QByteArray at = e.name;

      // The window shows what the program holds: the recording whole.
      QCOMPARE(s.form->windowTitle(), title);
      QCOMPARE(QString::fromStdString(prep::RRIFileName), QString::fromStdString(rri.string()));
      QCOMPARE(prep::BeatCount, detected + 1);
      QVERIFY2(std::equal(edited.begin(), edited.end(), prep::BeatTimes.begin()), at);
      QVERIFY2(Bytes(prep::ECGTempFile(s.dir.path())) == sampleBytes, at);
      QCOMPARE(prep::InputFormat, 12);
      for (const char* c : {"sbShowMar", "ShowMarkers1", "SbZoom", "SbUnzoom", "FileSaveItem"})
        QVERIFY2(s.form->HasCommand(c) ? s.form->Command(c)->isEnabled()
                                       : s.form->Control(c)->isEnabled(),
                 at + " " + c);
      for (const auto& f : fs::directory_iterator(s.dir.path()))
        QVERIFY2(f.path().extension() != ".kept", f.path().c_str());
      // A right click on the RR chart moves the ECG window.
      QCustomPlot* rr = s.form->Chart1();
      const double to = e.name == std::string("back") ? 600 : 900;
      const QPoint p(static_cast<int>(rr->xAxis->coordToPixel(to)), rr->axisRect()->center().y());
      s.form->Chart1MouseDown(Qt::RightButton, p);
      QVERIFY2(std::abs(s.form->CursorTime() - to) < 5, at);
      QVERIFY2(std::abs(s.form->LoadedECGWindow().start / 360.0 - to) < 10, at);
      Shot(*s.form, kShots, QString("after_%1.png").arg(e.name));
      // What was said on the way: only what the reader or the check found.
      for (std::size_t m = errors; m < prompt_->Messages().size(); ++m)
        QVERIFY2(prompt_->Messages()[m].text.find("detected") == std::string::npos,
                 prompt_->Messages()[m].text.c_str());
    }
    QCOMPARE(rejected, 1);

    // Save writes the edited series; then nothing is left to ask about.
    QVERIFY(s.form->FileSave());
    QCOMPARE(Lines(rri), BeatsWithInterval());
    prompt_->ChooseFile(std::nullopt);
    const std::size_t asked = prompt_->Messages().size();
    s.form->Open1Click();
    QCOMPARE(prompt_->Messages().size(), asked);

    // Yes saves before the opening goes ahead (replacing the file asks first).
    InsertBeat(s, 3);
    prompt_->Answer(PromptAnswer::Yes);
    prompt_->Answer(PromptAnswer::Yes);
    prompt_->ChooseFile(std::nullopt);
    s.form->Open1Click();
    QCOMPARE(Lines(rri), BeatsWithInterval());
    QCOMPARE(prep::BeatCount, detected + 2);

    // Exit still asks about the RR file of the recording on show.
    prep::SaveSettingsMode = 1;
    prep::AutosaveRRIMode = 2;
    prompt_->Answer(PromptAnswer::No);
    s.form->close();
    QCOMPARE(QString::fromStdString(prompt_->LastText()), QString("Save RR Interval File?"));
  }

  // A command that stops on an exception (here a reader handler asking for a
  // name its window never gave) says so, and the edited series stays on
  // show and savable.
  void anExceptionInACommandKeepsTheEditedSeries() {
    if (!fs::exists(kMitdb / "100.hea")) QSKIP("shared data missing: mitdb/100");
    Start s('a');
    OpenRecord100(s);
    InsertBeat(s, 2);
    const int beats = prep::BeatCount;
    const std::string sampleBytes = Bytes(prep::ECGTempFile(s.dir.path()));
    prep::TMainForm::RegisterFormatOpenHandler(12, [](prep::TMainForm& form) -> bool {
      form.Control("Panel55");
      return false;
    });
    prompt_->Answer(PromptAnswer::No);
    prompt_->ChooseFile((kMitdb / "100.hea").string(), prep::RowOfInputKind(12));
    // Through the tool bar, as an event: the application object catches.
    QTest::mouseClick(s.form->Control("SbOpen"), Qt::LeftButton);
    prep::RegisterReaders();
    QCOMPARE(
        QString::fromStdString(prompt_->LastText()),
        QString::fromStdString(platform::EscapedExceptionMessage("no control named \"Panel55\"")));
    QVERIFY(prompt_->Messages().back().kind == platform::PromptKind::Error);
    QCOMPARE(prep::BeatCount, beats);
    QCOMPARE(s.form->windowTitle(), QString("RR Interval Editor - 100.rri"));
    QVERIFY(Bytes(prep::ECGTempFile(s.dir.path())) == sampleBytes);
    QVERIFY(s.form->FileSave());
    QCOMPARE(Lines(s.dir / "RRIsamples" / "100.rri"), BeatsWithInterval());
  }
};

int main(int argc, char** argv) {
  platform::TGuardedApplication app(argc, argv);
  TstTessinaReopen test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_tessina_reopen.moc"
