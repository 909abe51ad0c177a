// The repository's swap marks as the user meets them: a mark that records
// anything but its entry's own swap is reported when the entries are listed,
// and the entry opens; a file it names elsewhere stays as it was.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Prompt.h"
#include "platform/qt/QtPrompt.h"
#include "prep/core/Repository.h"
#include "prep/core/qt/RepositForm.h"
#include "prep/core/qt/TessinaFixture.h"
#include "prep/handover/HandOverFiles.h"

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
