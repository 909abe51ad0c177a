// A second opening that ends without a new recording (Back, a conversion
// that fails, a rejected file, then Cancel) leaves the recording on show
// whole, edited beats included; edits no file holds are offered for saving
// before anything can replace them; no save command is silent; and an
// exception that escapes a command stops that command only; Exit with a
// series that cannot be saved leaves the window open unless the user chooses
// to close without saving it; the analysis program
// is never started on a file that holds other beats. A change of
// the time axis format (seconds or h:m:s, elapsed or actual time) only
// redraws: the edited beats stay in memory, on show and unsaved.
#include <qcustomplot.h>

#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Prompt.h"
#include "platform/WithoutPermissionOverride.h"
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
using prep::test::ECGPoint;
using prep::test::FileBytes;
using prep::test::Shot;
using prep::test::Start;

namespace {

const fs::path kMitdb = prep::test::MitdbFolder();
const QString kShots = "/tmp/i51a";
const QString kAxisShots = "/tmp/i51c";

int Lines(const fs::path& file) {
  const std::string text = FileBytes(file);
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The beats of the current series whose interval reaches an RRI file.
int BeatsWithInterval() {
  int n = 0;
  for (int i = 0; i < prep::BeatCount; ++i) n += prep::RRIntervals[i] != 0;
  return n;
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

class TstTessinaReopen : public QObject {
  Q_OBJECT

  prep::test::TestPrompt prompt_;

  // Inserts a beat with a left click on the ECG chart, as the user does:
  // halfway between the `k`-th pair of beats on show (from 0).
  static void InsertBeat(Start& s, int k) {
    const QCPRange shown = s.form->Chart2()->xAxis->range();
    for (int i = 0; i + 1 < prep::BeatCount; ++i)
      if (prep::BeatTimes[i] > shown.lower && prep::BeatTimes[i + 1] < shown.upper && k-- == 0) {
        const double mid = (prep::BeatTimes[i] + prep::BeatTimes[i + 1]) / 2;
        s.form->Chart2MouseDown(Qt::LeftButton, ECGPoint(*s.form, mid));
        return;
      }
    QFAIL("no two beats on show");
  }

 private slots:
  void initTestCase() { prep::RegisterReaders(); }
  void init() { prompt_.Install(); }
  void cleanup() {
    const std::string failure = prep::test::EndWindowTest(prompt_);
    QVERIFY2(failure.empty(), failure.c_str());
  }

  // Before anything was read, each way of saving says that there is nothing
  // yet, and nothing of a detection.
  void nothingLoadedIsSaidInTrueWords() {
    Start s('g');
    prep::test::WriteStandInProgram(s, "belvaro");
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
    prep::test::OpenRecord100(s, *prompt_.get());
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
    const std::string sampleBytes = FileBytes(prep::ECGTempFile(s.dir.path()));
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
      prep::test::DriveDialog<prep::TReaderWindow>(s, {}, QSize(), {}, e.reader);
      s.form->Open1Click();
      const QByteArray at = e.name;

      // The window shows what the program holds: the recording whole.
      QCOMPARE(s.form->windowTitle(), title);
      QCOMPARE(QString::fromStdString(prep::RRIFileName), QString::fromStdString(rri.string()));
      QCOMPARE(prep::BeatCount, detected + 1);
      QVERIFY2(std::equal(edited.begin(), edited.end(), prep::BeatTimes.begin()), at);
      QVERIFY2(FileBytes(prep::ECGTempFile(s.dir.path())) == sampleBytes, at);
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

  // Exit with a series that cannot be saved, or whose file may not be
  // replaced, and No to closing without saving it: the window stays open
  // with the edited series, its temporaries, its settings file and its
  // placement as they were; Cancel on the question does the same without
  // saving. Once the folder can be written again,
  // Exit saves and closes.
  void aSaveThatFailsAtExitKeepsTheWindowOpen() {
    if (!fs::exists(kMitdb / "100.hea")) QSKIP("shared data missing: mitdb/100");
    Start s('a');
    prep::test::OpenRecord100(s, *prompt_.get());
    const fs::path folder = s.dir / "RRIsamples";
    const fs::path rri = folder / "100.rri";
    QCOMPARE(QString::fromStdString(prep::RRIFileName), QString::fromStdString(rri.string()));
    if (fs::exists(rri)) prompt_->Answer(PromptAnswer::Yes);
    QVERIFY(s.form->FileSave());
    InsertBeat(s, 1);
    const std::vector<double> edited(prep::BeatTimes.begin(),
                                     prep::BeatTimes.begin() + prep::BeatCount);
    const fs::path cfg = s.dir / prep::SystemSettingsFileName(prep::SmallAnimalEdition);
    const std::vector<fs::path> temporaries = {prep::ECGTempFile(s.dir.path()),
                                               prep::RRTempFile(s.dir.path())};
    std::vector<std::string> kept;
    for (const auto& f : std::vector<fs::path>{cfg, rri, temporaries[0], temporaries[1]})
      kept.push_back(FileBytes(f));
    for (const auto& k : kept) QVERIFY(!k.empty());
    const platform::MemoryRegistry& placement = *s.stores.at(prep::RRWindowStateKey());
    const auto Placed = [&] { return placement.Get(prep::RRWindowStateSubKey, "Geometry"); };
    const auto placed = Placed();
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec;

    // Each way the save ends unsaved, and the question that then offers to
    // close without saving answered No: its default, and the program stays.
    enum Asked { NotAsked, AfterFailure, AfterRefusal };
    struct Case {
      const char* name;
      int autosave;
      std::vector<PromptAnswer> answers;
      fs::path locked;   // made read-only for the exit (none when empty)
      std::string told;  // a message shown on the way
      Asked asked;       // the last message: whether to close without saving
    };
    const std::string noFolder = "No RRI file can be written until";
    const std::string replace = prep::ReplaceRRIQuestion(rri.string());
    const PromptAnswer Yes = PromptAnswer::Yes, No = PromptAnswer::No;
    const std::vector<Case> cases{
        {"question, cancelled", 2, {PromptAnswer::Cancel}, {}, "Save RR Interval File?", NotAsked},
        {"question, folder read-only", 2, {Yes, No}, folder, noFolder, AfterFailure},
        {"autosave, folder read-only", 0, {No}, folder, noFolder, AfterFailure},
        {"question, file read-only",
         2,
         {Yes, Yes, No},
         rri,
         "Cannot write file " + rri.string() + ": it is read-only",
         AfterFailure},
        {"question, replacement refused", 2, {Yes, No, No}, {}, replace, AfterRefusal},
        {"autosave, replacement refused", 0, {No, No}, {}, replace, AfterRefusal},
    };
    prep::SaveSettingsMode = 0;
    for (const Case& c : cases) {
      const QByteArray at = c.name;
      prep::AutosaveRRIMode = c.autosave;
      for (PromptAnswer a : c.answers) prompt_->Answer(a);
      const std::size_t before = prompt_->Messages().size();
      if (!c.locked.empty())
        fs::permissions(c.locked, fs::is_directory(c.locked) ? readOnly : fs::perms::owner_read);
      bool closed = true;
      {
        WithoutPermissionOverride asUser;
        QVERIFY(asUser.Active() || geteuid() != 0);
        closed = s.form->close();
      }
      if (!c.locked.empty()) fs::permissions(c.locked, fs::perms::owner_all);
      QVERIFY2(!closed, at);
      QVERIFY2(s.form->isVisible(), at);
      QVERIFY2(prompt_->Messages().size() > before, at);
      const auto& shown = prompt_->Messages();
      QVERIFY2(
          std::any_of(shown.begin() + static_cast<std::ptrdiff_t>(before), shown.end(),
                      [&c](const auto& m) { return m.text.find(c.told) != std::string::npos; }),
          at);
      if (c.asked == NotAsked) {
        QVERIFY2(prompt_->LastText().find(c.told) != std::string::npos,
                 prompt_->LastText().c_str());
      } else {
        QCOMPARE(QString::fromStdString(prompt_->LastText()),
                 QString::fromStdString(prep::CloseWithoutSavingQuestion(
                     rri.string(), c.asked == AfterRefusal, true)));
        QVERIFY2(shown.back().buttons == platform::PromptButtons::YesNoDefaultNo, at);
      }
      const auto& first = shown[before];
      if (c.autosave == 2)
        QVERIFY2(first.text == "Save RR Interval File?" &&
                     first.buttons == platform::PromptButtons::YesNoCancel,
                 at);
      QCOMPARE(prep::BeatCount, static_cast<int>(edited.size()));
      QVERIFY2(std::equal(edited.begin(), edited.end(), prep::BeatTimes.begin()), at);
      QCOMPARE(QString::fromStdString(prep::RRIFileName), QString::fromStdString(rri.string()));
      std::size_t k = 0;
      for (const auto& f : std::vector<fs::path>{cfg, rri, temporaries[0], temporaries[1]})
        QVERIFY2(FileBytes(f) == kept[k++], at + " " + f.filename().c_str());
      QVERIFY2(Placed() == placed, at);
    }

    // A second Exit, with the folder writable again, saves and closes.
    prep::AutosaveRRIMode = 2;
    prompt_->Answer(PromptAnswer::Yes);
    prompt_->Answer(PromptAnswer::Yes);
    QVERIFY(s.form->close());
    QVERIFY(!s.form->isVisible());
    QCOMPARE(Lines(rri), BeatsWithInterval());
    for (const auto& f : temporaries) QVERIFY2(!fs::exists(f), f.c_str());
    QVERIFY(Placed() && Placed() != placed);
  }

  // Whatever the Autosave preference, a save that ends unsaved at Exit leaves
  // a way out: Yes to the question that follows closes without saving the
  // edited beats. The file there stays as it was, and the close goes on as
  // any other: settings as the save mode says, placement, temporaries.
  void exitCanCloseWithoutSavingTheEditedBeats() {
    if (!fs::exists(kMitdb / "100.hea")) QSKIP("shared data missing: mitdb/100");
    struct Case {
      const char* name;
      int autosave;
      bool refused;  // else the folder cannot be written
    };
    const Case cases[] = {{"autosave, replacement refused", 0, true},
                          {"autosave, folder read-only", 0, false},
                          {"question, replacement refused", 2, true}};
    for (const Case& c : cases) {
      const QByteArray at = c.name;
      Start s('a');
      prep::test::OpenRecord100(s, *prompt_.get());
      const fs::path folder = s.dir / "RRIsamples";
      const fs::path rri = folder / "100.rri";
      if (fs::exists(rri)) prompt_->Answer(PromptAnswer::Yes);
      QVERIFY2(s.form->FileSave(), at);
      const std::string saved = FileBytes(rri);
      InsertBeat(s, 1);
      const fs::path cfg = s.dir / prep::SystemSettingsFileName(prep::SmallAnimalEdition);
      // Kept as read: the file as at start, but for the save mode in line 2.
      std::string settings = FileBytes(cfg);
      const std::size_t mode = settings.find("savesett.=") + 10;
      QVERIFY(mode >= 10);
      settings.replace(mode, settings.find_first_of("\r\n", mode) - mode, "1");
      const std::vector<fs::path> temporaries = {prep::ECGTempFile(s.dir.path()),
                                                 prep::RRTempFile(s.dir.path())};
      for (const auto& f : temporaries) QVERIFY2(fs::exists(f), f.c_str());

      prep::SaveSettingsMode = 1;
      prep::AutosaveRRIMode = c.autosave;
      if (c.autosave == 2) prompt_->Answer(PromptAnswer::Yes);  // save the RR file
      if (c.refused) prompt_->Answer(PromptAnswer::No);         // do not replace it
      prompt_->Answer(PromptAnswer::Yes);                       // close without saving
      if (!c.refused) fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
      bool closed = false;
      {
        WithoutPermissionOverride asUser;
        QVERIFY(asUser.Active() || geteuid() != 0);
        closed = s.form->close();
      }
      fs::permissions(folder, fs::perms::owner_all);
      QVERIFY2(closed, at);
      QVERIFY2(!s.form->isVisible(), at);
      const auto& asked = prompt_->Messages().back();
      QCOMPARE(
          QString::fromStdString(asked.text),
          QString::fromStdString(prep::CloseWithoutSavingQuestion(rri.string(), c.refused, true)));
      QVERIFY2(asked.buttons == platform::PromptButtons::YesNoDefaultNo, at);
      QVERIFY2(asked.kind == platform::PromptKind::Warning, at);
      QVERIFY2(FileBytes(rri) == saved, at);
      QVERIFY2(FileBytes(cfg) == settings, at);
      for (const auto& f : temporaries) QVERIFY2(!fs::exists(f), f.c_str());
    }
  }

  // Korv and LT-Korv hand over only a file that holds the series on show.
  // After a refused replacement with edited beats nothing is started, and the
  // edits and the file stay; Exit then asks whether to close without saving
  // them and, answered No, keeps the window open, in either Autosave mode. A file saved from the
  // series and unchanged since is handed over after a refusal; one from an earlier run is not.
  void aRefusedReplacementStartsNoAnalysisOfOtherBeats() {
    if (!fs::exists(kMitdb / "100.hea")) QSKIP("shared data missing: mitdb/100");
    Start s('a');
    prep::test::OpenRecord100(s, *prompt_.get());
    const fs::path rri = s.dir / "RRIsamples" / "100.rri";
    for (const char* program : {"belvaro-a", "belvaro-b"})
      prep::test::WriteStandInProgram(s, program);
    std::vector<std::string> started;
    s.form->StartProgram = [&started, &rri](const std::string& program,
                                            const std::vector<std::string>& args) {
      if (args == std::vector<std::string>{rri.string()})
        started.push_back(fs::path(program).filename().string());
      else
        started.push_back("wrong arguments");
      return true;
    };
    struct Button {
      const char* name;
      const char* program;
    };
    const std::vector<Button> buttons{{"SpeedButton1", "belvaro-a"}, {"SpeedButton4", "belvaro-b"}};
    const auto press = [&s](const char* button) {
      QTest::mouseClick(s.form->Control(button), Qt::LeftButton);
    };
    const std::string question = prep::ReplaceRRIQuestion(rri.string());
    const std::string refused = prep::ReplaceRefusedLaunchMessage(rri.string());

    QVERIFY(s.form->FileSave());
    const std::string saved = FileBytes(rri);
    for (const Button& b : buttons) {
      prompt_->Answer(PromptAnswer::No);
      press(b.name);
      QCOMPARE(QString::fromStdString(prompt_->LastText()), QString::fromStdString(question));
      QCOMPARE(QString::fromStdString(started.back()), QString(b.program));
    }
    QCOMPARE(started.size(), buttons.size());

    InsertBeat(s, 1);
    const Beats edited = Beats::Current();
    struct Case {
      const Button& button;
      int autosave;
      std::vector<PromptAnswer> atExit;
    };
    // At Exit: No to the replacement, then No to closing without saving.
    const std::vector<Case> cases{
        {buttons[0], 0, {PromptAnswer::No, PromptAnswer::No}},
        {buttons[1], 0, {PromptAnswer::No, PromptAnswer::No}},
        {buttons[0], 2, {PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::No}},
        {buttons[1], 2, {PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::No}},
    };
    prep::SaveSettingsMode = 1;
    for (const Case& c : cases) {
      const QByteArray at =
          QByteArray(c.button.name) + ", autosave " + QByteArray::number(c.autosave);
      prep::AutosaveRRIMode = c.autosave;
      const std::size_t before = prompt_->Messages().size();
      prompt_->Answer(PromptAnswer::No);
      press(c.button.name);
      QCOMPARE(started.size(), buttons.size());
      QVERIFY2(prompt_->Messages().size() == before + 2, at);
      QVERIFY2(prompt_->Messages()[before].text == question, at);
      QVERIFY2(prompt_->LastText() == refused, prompt_->LastText().c_str());
      QVERIFY2(Beats::Current() == edited, at);
      QVERIFY2(FileBytes(rri) == saved, at);

      for (PromptAnswer a : c.atExit) prompt_->Answer(a);
      QVERIFY2(!s.form->close(), at);
      QVERIFY2(s.form->isVisible(), at);
      QVERIFY2(prompt_->LastText() == prep::CloseWithoutSavingQuestion(rri.string(), true, true),
               prompt_->LastText().c_str());
      QVERIFY2(Beats::Current() == edited, at);
      QVERIFY2(FileBytes(rri) == saved, at);
    }

    // A new run of the recording, while the file there is from an earlier
    // run with other beats: no edits, and still nothing is started.
    std::string earlier = saved;
    earlier.erase(earlier.rfind('\n', earlier.size() - 2) + 1);
    std::ofstream(rri, std::ios::binary | std::ios::trunc) << earlier;
    prompt_->Answer(PromptAnswer::No);  // the edits may go
    prep::test::OpenRecord100(s, *prompt_.get());
    QVERIFY(Beats::Current() != edited);
    for (const Button& b : buttons) {
      prompt_->Answer(PromptAnswer::No);
      press(b.name);
      QCOMPARE(QString::fromStdString(prompt_->LastText()), QString::fromStdString(refused));
    }
    QCOMPARE(started.size(), buttons.size());
    QVERIFY(FileBytes(rri) == earlier);
  }

  // A command that stops on an exception (here a reader handler asking for a
  // name its window never gave) says so, and the edited series stays on
  // show and savable.
  void anExceptionInACommandKeepsTheEditedSeries() {
    if (!fs::exists(kMitdb / "100.hea")) QSKIP("shared data missing: mitdb/100");
    Start s('a');
    prep::test::OpenRecord100(s, *prompt_.get());
    InsertBeat(s, 2);
    const int beats = prep::BeatCount;
    const std::string sampleBytes = FileBytes(prep::ECGTempFile(s.dir.path()));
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
    QVERIFY(FileBytes(prep::ECGTempFile(s.dir.path())) == sampleBytes);
    QVERIFY(s.form->FileSave());
    QCOMPARE(Lines(s.dir / "RRIsamples" / "100.rri"), BeatsWithInterval());
  }

  // Each format in turn after one beat was inserted and another removed.
  void axisFormatsKeepTheEditedBeats() {
    if (!fs::exists(kMitdb / "100.hea")) QSKIP("shared data missing: mitdb/100");
    Start s('a');
    prep::test::OpenRecord100(s, *prompt_.get());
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
    s.form->Chart2MouseDown(Qt::LeftButton, ECGPoint(*s.form, inserted));
    s.form->Chart2MouseDown(Qt::RightButton, ECGPoint(*s.form, removed));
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
    Shot(*s.form, kAxisShots, "edited.png");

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
      Shot(*s.form, kAxisShots, QString("after_%1.png").arg(c.name));
    }

    // The edits are still unsaved: an opening asks about them first.
    prompt_->Answer(PromptAnswer::Cancel);
    s.form->Open1Click();
    QCOMPARE(QString::fromStdString(prompt_->LastText()), QString("Save RR Interval File?"));
    QVERIFY(Beats::Current() == edited);

    // The saved file holds the edits; nothing is left to ask about.
    QVERIFY(s.form->FileSave());
    QVERIFY(FileBytes(s.dir / "RRIsamples" / "100.rri") == expected);
    prompt_->ChooseFile(std::nullopt);
    const std::size_t asked = prompt_->Messages().size();
    s.form->Open1Click();
    QCOMPARE(prompt_->Messages().size(), asked);
  }
};

int main(int argc, char** argv) {
  platform::TGuardedApplication app(argc, argv);
  TstTessinaReopen test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_tessina_reopen.moc"
