// The repository's swap marks as the user meets them: a mark that records
// anything but its entry's own swap is reported when the entries are listed,
// and the entry opens; a file it names elsewhere stays as it was. A save
// whose swap is left to do says what becomes of the entry.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Prompt.h"
#include "platform/qt/QtPrompt.h"
#include "prep/core/Repository.h"
#include "prep/core/Variable.h"
#include "prep/core/qt/RepositForm.h"
#include "prep/core/qt/TessinaFixture.h"
#include "prep/handover/HandOverFiles.h"
#include "support/InjectedRenameFailure.h"

namespace fs = std::filesystem;
using prep::test::Start;

class TstRepositoryMarks : public QObject {
  Q_OBJECT

  prep::test::TestPrompt prompt_;

 private slots:
  void init() { prompt_.Install(); }
  void cleanup() {
    const std::string failure = prep::test::EndWindowTest(prompt_);
    QVERIFY2(failure.empty(), failure.c_str());
  }

  // Saves an entry EXAM01 in the repository of the started program's work
  // folder.
  static bool SaveEntry(const fs::path& work) {
    std::string error;
    const std::vector<double> times{0.8, 1.6, 2.4, 3.2}, rr{800, 800, 800, 800};
    return prep::WriteSampleFile(prep::ECGTempFile(work), std::vector<std::int16_t>(600, 5), 500,
                                 error) &&
           prep::SaveRepositoryEntry(
               work, prep::RepositoryEntryFiles(prep::RepositoryFolder(work), "EXAM01"), times, rr,
               1.0, error);
  }

  void foreignMarkIsReportedAtTheListing() {
    Start s('g');
    s.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    const fs::path work = s.dir.path(), repository = prep::RepositoryFolder(work);
    QVERIFY(SaveEntry(work));
    for (const char* name : {"important.txt", "a.txt", "b.txt"})
      std::ofstream(work / name, std::ios::binary) << name;
    using namespace std::string_literals;
    const std::string d = work.string() + "/";
    std::ofstream(repository / ".x.swap", std::ios::binary)
        << "999999\0\0"s + d + "important.txt\0"s + d + "a.txt\0"s + d + "b.txt\0"s;

    prep::test::DriveDialog<prep::TRepositForm>(s, "", QSize(), "", [](prep::TRepositForm& w) {
      w.Select("EXAM01.rpr");
      w.OpenButton->click();
    });
    s.form->Open2Click();
    const auto& shown = prompt_->Messages();
    QCOMPARE(shown.size(), std::size_t{1});
    QCOMPARE(shown[0].kind, platform::PromptKind::Warning);
    QCOMPARE(QString::fromStdString(shown[0].text),
             QString::fromStdString("The swap mark " + (repository / ".x.swap").string() +
                                    " is a leftover that names no Repository entry (there is "
                                    "no entry x); it was set aside as .x.swap.void."));
    for (const char* name : {"important.txt", "a.txt", "b.txt"})
      QCOMPARE(QString::fromStdString(prep::test::FileBytes(work / name)), QString(name));
    QVERIFY(fs::exists(repository / ".x.swap.void"));
    QCOMPARE(prep::BeatCount, 4);
    QVERIFY(prep::FromRepository);
  }

  // Shows `text` in the program's own box, as `name` in the screenshots; the
  // box's height.
  static int ShowBox(platform::PromptKind kind, const std::string& text, const QString& name) {
    int height = 0;
    QTimer look;
    connect(&look, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        look.stop();
        prep::test::Shot(*box, "repository", name);
        height = box->frameGeometry().height();
        box->accept();
      }
    });
    look.start(10);
    platform::QtPrompt().Message(kind, text);
    return height;
  }

  // Repository > Save over an entry, each move of the new samples into place
  // refused: the error box names the file and says that the next look at
  // the Repository completes the save, and the Repository dialog's listing
  // then shows the new entry whole, with nothing to report.
  void aSaveLeftToCompleteSaysSo() {
    Start s('g');
    s.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    const fs::path work = s.dir.path(), repository = prep::RepositoryFolder(work);
    QVERIFY(SaveEntry(work));
    prep::BeatCount = 3;
    for (int i = 0; i < 3; ++i) {
      prep::BeatTimes[static_cast<std::size_t>(i)] = 0.5 * (i + 1);
      prep::RRIntervals[static_cast<std::size_t>(i)] = 500;
    }
    prep::SourceFileName = (work / "EXAM01.ACQ").string();
    prep::RepositoryName.clear();
    const fs::path samples = repository / "EXAM01.rpd";
    {
      const test_support::InjectedRenameFailure failure(
          [&samples](const fs::path& target) { return target == samples ? EIO : 0; });
      prompt_->Answer(platform::PromptAnswer::Yes);
      s.form->Save1Click();
    }
    const auto& shown = prompt_->Messages();
    QCOMPARE(shown.size(), std::size_t{2});
    QCOMPARE(shown[1].kind, platform::PromptKind::Error);
    QCOMPARE(
        QString::fromStdString(shown[1].text),
        QString::fromStdString("Cannot write file " + samples.string() + ": " + std::strerror(EIO) +
                               "\r\n\r\nThe new files of the Repository entry EXAM01 are "
                               "all written: the next look at the Repository (a listing, "
                               "an opening or a save) completes the save from them."));
    QVERIFY(ShowBox(platform::PromptKind::Error, shown[1].text, "save_left_to_complete.png") > 0);

    prep::test::DriveDialog<prep::TRepositForm>(s, "", QSize(), "", [](prep::TRepositForm& w) {
      QCOMPARE(w.FileListBox1->count(), 1);
      w.CloseButton->click();
    });
    s.form->Clear1Click();
    QCOMPARE(shown.size(), std::size_t{2});
    QVERIFY(!fs::exists(repository / ".EXAM01.swap"));
    QCOMPARE(QString::fromStdString(prep::test::FileBytes(repository / "EXAM01.rpr")),
             QString("500.00\t500.00\r\n1000.00\t500.00\r\n1500.00\t500.00\r\n"));
  }

  // Many void marks at once (60 marks that would remove their entries'
  // files): each is set aside, and the report names the first few and counts the rest, so that
  // its box, OK included, stays on the screen.
  void manyVoidMarksGiveABoxOnTheScreen() {
    Start s('g');
    s.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    const fs::path work = s.dir.path(), repository = prep::RepositoryFolder(work);
    QVERIFY(SaveEntry(work));
    constexpr int kMarks = 60;
    // The hidden name of entry k's mark, with `tail` after ".swap".
    auto mark = [](int k, const char* tail) {
      return QString(".record%1.swap%2").arg(k, 2, 10, QChar('0')).arg(tail).toStdString();
    };
    for (int k = 1; k <= kMarks; ++k)
      std::ofstream(repository / mark(k, ""), std::ios::binary)
          << "saver 999999 1\nremove rpr\nremove rpd\nremove rpe\n";

    prep::test::DriveDialog<prep::TRepositForm>(s, "", QSize(), "", [](prep::TRepositForm& w) {
      QCOMPARE(w.FileListBox1->count(), 1);
      w.CloseButton->click();
    });
    s.form->Clear1Click();
    const auto& shown = prompt_->Messages();
    QCOMPARE(shown.size(), std::size_t{1});
    const std::string& report = shown[0].text;
    for (int k = 1; k <= kMarks; ++k) QVERIFY(fs::exists(repository / mark(k, ".void")));
    const std::string first = "The swap mark " + (repository / ".record01.swap").string() +
                              " is a leftover that names no Repository entry (there is no "
                              "entry record01);";
    QVERIFY2(report.starts_with(first), report.c_str());
    QVERIFY2(report.ends_with("\r\n\r\nAnd 57 more swap marks in " + repository.string() +
                              " were not followed or could not be completed."),
             report.c_str());

    // The box as the program shows it.
    int boxHeight = 0, okBottom = 0;
    QTimer look;
    connect(&look, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        look.stop();
        prep::test::Shot(*box, "repository", "void_marks_report.png");
        boxHeight = box->frameGeometry().height();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
          okBottom = ok->mapTo(box, QPoint(0, ok->height())).y();
        box->accept();
      }
    });
    look.start(10);
    platform::QtPrompt().Message(platform::PromptKind::Warning, report);
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().height();
    qInfo("60 void marks: a box %d px tall, OK ends at %d px; screen %d px", boxHeight, okBottom,
          screen);
    QVERIFY(boxHeight > 0);
    QVERIFY(boxHeight <= std::min(screen, 600));
    QVERIFY(okBottom > 0 && okBottom <= boxHeight);
  }
};

QTEST_MAIN(TstRepositoryMarks)
#include "tst_repository_marks.moc"
