// The file-preparation main window's corrections and extras offscreen: a
// recording saved to the repository and opened from it, beats inserted and
// removed on the ECG chart, premature beats browsed and turbulence averaged,
// event markers shown and listed, and the ECG written as text.
#include <qcustomplot.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/Prompt.h"
#include "platform/qt/MarkerDlg.h"
#include "prep/core/Repository.h"
#include "prep/core/qt/RepositForm.h"
#include "prep/core/qt/TessinaFixture.h"
#include "prep/detect/Turbulence.h"
#include "prep/handover/HandOverFiles.h"

namespace fs = std::filesystem;
using platform::PromptAnswer;
using prep::test::Shot;
using prep::test::Start;

namespace {

// Samples per second of the ECG written below; the save sets RateFactor to 250 / 500 = 0.5, and
// the opened entry must report 0.25 samples per ms, that is 250 / 1000.
constexpr double kRate = 250;

// Five minutes of beats around 800 ms with a premature beat every 25 beats,
// its pause and a recovery; the ECG a spike at each beat; two markers.
void WriteRecording(const fs::path& work) {
  // The RR series is built first, then beat times as its running sum, then the ECG from those
  // times, so the three agree by construction.
  std::vector<double> rr;
  for (int i = 0; i < 370; ++i) {
    double r = 800 + 40 * std::sin(i / 9.0);
    // i % 25 runs 0..24, so k runs -12..12 and is 0 at i = 12, 37, 62, …, 362: fifteen premature
    // beats among the 370, of which the test later asks the search to find at least ten.
    const int k = i % 25 - 12;  // k = 0 at the premature beat
    if (k == 0) r = 560;
    if (k == 1) r = 1080;
    // The recovery after the 1080 ms pause climbs from 740 to 812 ms over k = 2..8, plus the same
    // slow sine as the other beats.
    if (k >= 2 && k <= 8) r = 740 + 12 * (k - 2) + 40 * std::sin(i / 9.0);
    rr.push_back(r);
  }
  double t = 0;
  prep::BeatCount = static_cast<int>(rr.size());
  // Each beat time is the end of its interval: the first beat falls at rr[0] / 1000 seconds, not
  // at zero, and RRIntervals[i] is the gap from beat i-1 to beat i.
  for (std::size_t i = 0; i < rr.size(); ++i) {
    t += rr[i] / 1000;
    prep::BeatTimes[i] = t;
    prep::RRIntervals[i] = rr[i];
  }
  // One second of samples past the last beat keeps the spike and its dip at c + 8 inside the
  // vector for every beat.
  std::vector<std::int16_t> samples(static_cast<std::size_t>((t + 1) * kRate), 0);
  for (int i = 0; i < prep::BeatCount; ++i) {
    // Truncation picks the sample at or just before the beat time, e.g. a beat at 0.8123 s gives
    // sample 203.
    const auto c = static_cast<std::size_t>(prep::BeatTimes[static_cast<std::size_t>(i)] * kRate);
    for (int d = -4; d <= 4; ++d)
      samples[c + static_cast<std::size_t>(d + 4) - 4] =
          static_cast<std::int16_t>(1200 - 280 * std::abs(d));
    samples[c + 8] = -300;
  }
  // A slow baseline wave over every sample; sample 0 lies far before the first spike, so it holds
  // just 40·sin(0), which the text export check relies on.
  for (std::size_t k = 0; k < samples.size(); ++k)
    samples[k] = static_cast<std::int16_t>(samples[k] + 40 * std::sin(k / 40.0));
  std::string error;
  QVERIFY(prep::WriteSampleFile(prep::ECGTempFile(work), samples, kRate, error));
  // Marker times in milliseconds: the list at the end of the test must show them as 30.0 and 200.5
  // seconds.
  std::ofstream(prep::EventMarkerFile(work), std::ios::binary)
      << "30000\tTilt up\r\n200500\tStand, back\r\n";
}

}  // namespace

class TstTessinaEditing : public QObject {
  Q_OBJECT

  prep::test::TestPrompt prompt_;

  // Opens entry `name` of the repository through the dialog.
  void OpenEntry(Start& s, const QString& name) {
    // The form runs its dialogs through ExecDialog; this one answers only the repository dialog,
    // selecting the entry and accepting it, and rejects any other.
    s.form->ExecDialog = [name](QDialog& d) {
      auto* r = qobject_cast<prep::TRepositForm*>(&d);
      if (!r) return int(QDialog::Rejected);
      r->Select(name);
      return int(QDialog::Accepted);
    };
    s.form->Open2Click();
  }

  // Callers pass only names of labels; the result is the text as drawn.
  QString Text(Start& s, const char* label) {
    return static_cast<QLabel*>(s.form->Control(label))->text();
  }

  // The premature-beat panel as drawn: every read-out on one line and whole,
  // and no two of its visible parts on top of each other.
  static QString PanelOverlap(Start& s, std::initializer_list<const char*> readouts) {
    // Returns an empty string when all is well, otherwise a description of the first fault found,
    // so a QCOMPARE against QString() prints it on failure.
    QWidget* panel = s.form->Control("Panel8");
    for (const char* name : readouts) {
      auto* l = static_cast<QLabel*>(s.form->Control(name));
      const QFontMetrics fm = l->fontMetrics();
      if (l->width() < fm.horizontalAdvance(l->text()))
        return QString("%1 is cut: \"%2\"").arg(name, l->text());
      // A label at least two line spacings high is taken as wrapped.
      if (l->height() >= 2 * fm.lineSpacing())
        return QString("%1 takes more than one line").arg(name);
    }
    std::vector<QWidget*> parts;
    // Only the panel's direct, visible children are compared, pair by pair, for lying inside the
    // panel and for overlapping.
    for (QWidget* w : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (w->isVisible()) parts.push_back(w);
    for (std::size_t a = 0; a < parts.size(); ++a) {
      if (!panel->rect().contains(parts[a]->geometry()))
        return parts[a]->objectName() + " lies outside the panel";
      for (std::size_t b = a + 1; b < parts.size(); ++b)
        if (parts[a]->geometry().intersects(parts[b]->geometry()))
          return parts[a]->objectName() + " overlaps " + parts[b]->objectName();
    }
    return {};
  }

 private slots:
  void init() { prompt_.Install(); }
  void cleanup() {
    const std::string failure = prep::test::EndWindowTest(prompt_);
    QVERIFY2(failure.empty(), failure.c_str());
  }

  void repositoryEditingAndTurbulence() {
    Start s('l');
    s.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    prep::SaveSettingsMode = 1;
    prep::AutosaveRRIMode = 1;
    WriteRecording(s.dir.path());
    // The beat count, RR series and sample bytes are kept before the save so that what the entry
    // loads back can be compared with them.
    const int beats = prep::BeatCount;
    const std::vector<double> rr(prep::RRIntervals.begin(), prep::RRIntervals.begin() + beats);
    const std::string sampleBytes = prep::test::FileBytes(prep::ECGTempFile(s.dir.path()));

    // Save: named after the recording; a second save asks and No keeps it.
    prep::SourceFileName = (s.dir / "EXAM01.ACQ").string();
    prep::RateFactor = kRate / 500;
    s.form->Save1Click();
    QCOMPARE(QString::fromStdString(prompt_->LastText()),
             QString("Data successfully saved to the Repository."));
    const fs::path repo = s.dir / "Repository";
    QVERIFY(fs::exists(repo / "EXAM01.rpr") && fs::exists(repo / "EXAM01.rpd") &&
            fs::exists(repo / "EXAM01.rpe"));
    // The write time proves that answering No to the replace question leaves the saved entry
    // untouched.
    const auto saved = fs::last_write_time(repo / "EXAM01.rpr");
    prompt_->Answer(PromptAnswer::No);
    s.form->Save1Click();
    QVERIFY(prompt_->LastText().find((repo / "EXAM01.rpr").string() + " already exists!") !=
            std::string::npos);
    QCOMPARE(fs::last_write_time(repo / "EXAM01.rpr"), saved);

    // Open replaces the hand-over files and loads the entry at its rate.
    for (const fs::path& f : {prep::ECGTempFile(s.dir.path()), prep::RRTempFile(s.dir.path()),
                              prep::EventMarkerFile(s.dir.path())})
      fs::remove(f);
    // These values are reset or set to something else before opening, so that the checks after the
    // open show what the entry itself restored: its rate factor, no clock time and no RRI header.
    prep::BeatCount = 0;
    prep::RateFactor = 1;
    prep::RRIHeaderEnabled = true;
    prep::StartTimeKnown = true;
    prep::RecordingDate = "12.03.2024";
    prep::RecordingStartTime = "10:00:00";
    OpenEntry(s, "EXAM01.rpr");
    QCOMPARE(prep::BeatCount, beats);
    // Every 37th beat is compared, i = 0, 37, …, 333: ten beats.
    for (int i = 0; i < beats; i += 37) QVERIFY(std::abs(prep::RRIntervals[i] - rr[i]) < 0.006);
    QCOMPARE(prep::RateFactor, 0.5);
    QCOMPARE(prep::SamplesPerMs, 0.25);
    QVERIFY(prep::FromRepository);
    QVERIFY(prep::Markers.MarkersPresent);
    QCOMPARE(prep::Markers.MarkerCount, 2);
    QCOMPARE(s.form->CurrentView(), prep::TMainForm::View::Editor);
    QVERIFY(!s.form->Command("ime1")->isEnabled());  // no clock time from an entry
    QVERIFY(s.form->Control("sbPVC")->isEnabled());
    QVERIFY(prep::test::FileBytes(prep::ECGTempFile(s.dir.path())) == sampleBytes);

    // Left click inserts a beat between two beats; right click near it
    // removes it again.
    const double a = prep::BeatTimes[3], b = prep::BeatTimes[4];
    const double mid = (a + b) / 2;
    s.form->Chart2MouseDown(Qt::LeftButton, prep::test::ECGPoint(*s.form, mid));
    QCOMPARE(prep::BeatCount, beats + 1);
    QVERIFY(std::abs(prep::BeatTimes[4] - mid) < 0.01);
    // The inserted beat takes index 4 and splits the old interval rr[4], from beat 3 to beat 4,
    // into two that must add back up to it.
    QVERIFY(std::abs(prep::RRIntervals[4] + prep::RRIntervals[5] - rr[4]) < 0.02);
    QCOMPARE(s.form->Chart1()->graph(1)->dataCount(), beats + 1);  // Series3, the edited series
    s.form->Chart2MouseMove(prep::test::ECGPoint(*s.form, mid));
    // The read-out shows the cursor time to a tenth of a second, e.g. 2.53 s gives "2.5".
    QCOMPARE(Text(s, "Marker2Time"), QString::number(std::round(mid * 10) / 10, 'f', 1));
    QTest::qWait(30);
    Shot(*s.form, "i21", "editing.png");
    // A right click 50 ms from the inserted beat removes it, while the click midway between beats
    // 5 and 6, about 0.4 s from each, must remove nothing.
    s.form->Chart2MouseDown(Qt::RightButton, prep::test::ECGPoint(*s.form, mid + 0.05));
    QCOMPARE(prep::BeatCount, beats);
    QVERIFY(std::abs(prep::RRIntervals[4] - rr[4]) < 0.02);
    // A click far from any beat removes nothing.
    s.form->Chart2MouseDown(
        Qt::RightButton,
        prep::test::ECGPoint(*s.form, (prep::BeatTimes[5] + prep::BeatTimes[6]) / 2));
    QCOMPARE(prep::BeatCount, beats);

    // The RRI file of an entry: in RRFolder under the entry's name, no header.
    prep::RRFolder = (s.dir / "RRIsamples").string();
    s.form->FileSave();
    const fs::path rri = s.dir / "RRIsamples" / "EXAM01.rri";
    QVERIFY(fs::exists(rri));
    {
      std::ifstream in(rri);
      std::string first;
      std::getline(in, first);
      // RRIHeaderEnabled is true here, yet the first line of an entry's file carries no clock
      // time.
      QVERIFY2(first.find(':') == std::string::npos, first.c_str());
    }

    // Premature beats: the close-up of each, browsed with the four buttons.
    const auto found = prep::PoisciPVC(prep::RRIntervals.data(), beats);
    QVERIFY(found.size() >= 10);
    s.form->sbPVCClick();
    QCOMPARE(s.form->ViewLayout(), 2);
    QCOMPARE(s.form->PVCCount(), static_cast<int>(found.size()));
    QCOMPARE(Text(s, "Label5"), QString("1 / %1").arg(found.size()));
    // PVCCurrent counts from one, as the "1 / N" read-out does; Prev on the first beat stays
    // there.
    QVERIFY(!s.form->Control("Prevbt")->isEnabled());
    s.form->PrevbtClick();
    QCOMPARE(s.form->PVCCurrent(), 1);
    s.form->NextbtClick();
    s.form->NextbtClick();
    QCOMPARE(Text(s, "Label5"), QString("3 / %1").arg(found.size()));
    // found is zero-based, so the third beat browsed is found[2].
    const int i = found[2];
    QCOMPARE(s.form->CursorTime(), prep::BeatTimes[i]);
    // The onset text is recomputed from the same series and index to compare with the view's
    // read-out.
    const auto c = prep::NarisiZoomRRI(prep::RRIntervals.data(), prep::BeatTimes.data(), beats, i);
    QCOMPARE(Text(s, "LabelTO"), QString::fromStdString(prep::CloseUpOnsetText(3, c.onset)));
    QVERIFY(Text(s, "LabelTS").endsWith(" ms/s"));
    QVERIFY(Text(s, "LabelTS1").endsWith(" ms/beat"));
    QCOMPARE(s.form->Chart4()->graph(0)->dataCount(), 20);
    QTest::qWait(30);
    Shot(*s.form, "i21", "pvc_closeup.png");
    QCOMPARE(PanelOverlap(s, {"Label5", "LabelTO", "LabelTS", "LabelTS1"}), QString());
    s.form->LastbtClick();
    QVERIFY(!s.form->Control("Nextbt")->isEnabled());
    // Next on the last beat keeps the count, as Prev did on the first.
    s.form->NextbtClick();
    QCOMPARE(s.form->PVCCurrent(), s.form->PVCCount());

    // The averaged turbulence.
    s.form->sbHRTClick();
    QCOMPARE(s.form->ViewLayout(), 3);
    prep::THRTAverage avg;
    // The average is recomputed from the same found beats to compare with both read-outs; the
    // written recording must give a negative onset.
    QVERIFY(prep::HRTAverage(prep::RRIntervals.data(), beats, found, avg));
    QCOMPARE(Text(s, "LabelTOA"), QString::fromStdString(prep::AverageOnsetText(avg.onset)));
    QCOMPARE(Text(s, "LabelTSa"), QString::fromStdString(prep::AverageSlopeText(avg.slope)));
    QVERIFY(avg.onset < 0);
    QCOMPARE(s.form->Chart5()->graph(0)->dataCount(), prep::TurbulenceSpan);
    QTest::qWait(30);
    Shot(*s.form, "i21", "turbulence.png");
    QCOMPARE(PanelOverlap(s, {"LabelTOA", "LabelTSa"}), QString());

    // Event markers: shown at once with the key written; the list in seconds.
    s.form->EDIClick();
    QCOMPARE(s.form->ViewLayout(), 1);
    const bool before = prep::ShowMarkers;
    s.form->sbShowMarClick();
    QCOMPARE(prep::ShowMarkers, !before);
    // The flag is written to the settings at the moment of the click, not on exit.
    QCOMPARE(s.form->SettingsIni().ReadBool("Markers", "show", before), !before);
    // If that click turned the markers off, a second click turns them back on so both lines can be
    // counted.
    if (!prep::ShowMarkers) s.form->sbShowMarClick();
    QCOMPARE(s.form->MarkerLineCount(), 2);
    QVERIFY(s.form->Control("SpeedBarMar")->isVisible());
    QString list;
    s.form->ExecDialog = [&](QDialog& d) {
      if (auto* m = qobject_cast<platform::TMarkerDlgForm*>(&d)) {
        list = m->Heading()->text() + "\n" + m->List()->toPlainText();
        Shot(*m, "i21", "marker_list.png");
      }
      return int(QDialog::Accepted);
    };
    s.form->SpeedButton3Click();
    QCOMPARE(list, QString("Time (s)  -  Text\n  30.0\t-  Tilt up\n  200.5\t-  Stand, back"));
    Shot(*s.form, "i21", "markers.png");

    // The ECG as text: every sample, CR LF lines.
    prompt_->ChooseFile((s.dir / "ecg").string());
    s.form->FileSaveECGItemClick();
    {
      std::ifstream in(s.dir / "ecg.TXT", std::ios::binary);
      std::string line;
      std::getline(in, line);
      // The first sample is written at 1 / 250 = 0.0040 s, and getline leaves the CR of the CR LF
      // line end.
      QCOMPARE(QString::fromStdString(line),
               QString("0.0040\t%1\r").arg(static_cast<int>(std::lround(40 * std::sin(0 / 40.0)))));
      int lines = 1;
      while (std::getline(in, line)) ++lines;
      // One line per sample: the sample file's size less 8 bytes, at two bytes a sample.
      QCOMPARE(static_cast<std::uintmax_t>(lines), (sampleBytes.size() - 8) / 2);
    }

    // The repository dialog for deleting: Delete removes the entry's files only.
    std::ofstream(repo / "EXAM01.txt") << "keep";
    QString title, name;
    bool deleteShown = false, openShown = true;
    int left = -1;
    // The dialog is inspected from inside ExecDialog, since it is gone once Clear1Click returns;
    // the Yes answer is queued before DeleteClick asks.
    s.form->ExecDialog = [&](QDialog& d) -> int {
      auto* r = qobject_cast<prep::TRepositForm*>(&d);
      if (!r) return QDialog::Rejected;
      r->Select("EXAM01.rpr");
      r->resize(r->sizeHint());
      Shot(*r, "i21", "repository.png");
      title = r->windowTitle();
      deleteShown = r->DeleteButton->isVisibleTo(r);
      openShown = r->OpenButton->isVisibleTo(r);
      name = r->Edit1->text();
      prompt_->Answer(PromptAnswer::Yes);
      r->DeleteClick();
      left = r->FileListBox1->count();
      return QDialog::Rejected;
    };
    s.form->Clear1Click();
    QCOMPARE(title, QString("Reposirory"));
    QVERIFY(deleteShown && !openShown);
    QCOMPARE(name, QString("EXAM01"));
    QCOMPARE(left, 0);
    QCOMPARE(QString::fromStdString(prompt_->LastText()),
             QString("Are you sure you want to delete EXAM01.rpr in the Repository?"));
    QVERIFY(!fs::exists(repo / "EXAM01.rpr") && !fs::exists(repo / "EXAM01.rpd") &&
            !fs::exists(repo / "EXAM01.rpe"));
    QVERIFY(fs::exists(repo / "EXAM01.txt"));
  }

  // A steady series with no premature beats and no marker file: each command must only say so and
  // leave the view as it was.
  void nothingToFindOrShow() {
    Start s('l');
    // A series without premature beats, opened from an entry without markers.
    prep::BeatCount = 40;
    for (int i = 0; i < 40; ++i) {
      prep::BeatTimes[i] = 0.8 * (i + 1);
      prep::RRIntervals[i] = 800;
    }
    std::string error;
    // 8500 samples at 250 Hz is 34 s, enough for the last beat at 40 · 0.8 = 32 s.
    QVERIFY(prep::WriteSampleFile(prep::ECGTempFile(s.dir.path()),
                                  std::vector<std::int16_t>(8500, 0), 250, error));
    // A source name without extension still names the entry plain.rpr.
    prep::SourceFileName = (s.dir / "plain").string();
    s.form->Save1Click();
    QVERIFY(fs::exists(s.dir / "Repository" / "plain.rpr"));
    OpenEntry(s, "plain.rpr");
    QCOMPARE(prep::BeatCount, 40);
    QVERIFY(!prep::Markers.MarkersPresent);

    s.form->sbPVCClick();
    QCOMPARE(QString::fromStdString(prompt_->LastText()),
             QString("No Postamature Ventricular Contractions in this file!"));
    QCOMPARE(s.form->ViewLayout(), 1);
    // The refused command also leaves its button unchecked.
    QVERIFY(!s.form->Command("sbPVC")->isChecked());

    const bool show = prep::ShowMarkers;
    s.form->sbShowMarClick();
    QCOMPARE(QString::fromStdString(prompt_->LastText()),
             QString("No Event Markers in this file!"));
    QCOMPARE(prep::ShowMarkers, show);
    QVERIFY(!s.form->Command("ShowMarkers1")->isChecked());

    // Cancelling the repository dialog changes nothing.
    s.form->ExecDialog = [](QDialog&) { return int(QDialog::Rejected); };
    s.form->Open2Click();
    QCOMPARE(prep::BeatCount, 40);
  }
};

QTEST_MAIN(TstTessinaEditing)
#include "tst_tessina_editing.moc"
