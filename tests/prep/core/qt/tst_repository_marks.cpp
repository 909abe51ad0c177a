// The repository's swap marks as the user meets them: a mark that records
// anything but its entry's own swap is reported when the entries are listed,
// and the entry opens; a file it names elsewhere stays as it was.
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Prompt.h"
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

  void foreignMarkIsReportedAtTheListing() {
    Start s('g');
    s.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    const fs::path work = s.dir.path(), repository = prep::RepositoryFolder(work);
    std::string error;
    QVERIFY(prep::WriteSampleFile(prep::ECGTempFile(work), std::vector<std::int16_t>(600, 5), 500,
                                  error));
    const std::vector<double> times{0.8, 1.6, 2.4, 3.2}, rr{800, 800, 800, 800};
    QVERIFY(prep::SaveRepositoryEntry(work, prep::RepositoryEntryFiles(repository, "EXAM01"), times,
                                      rr, 1.0, error));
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
                                    " does not record a save of the Repository entry x; it was "
                                    "not followed and was set aside as .x.swap.void. The "
                                    "entry's files may come from two different saves."));
    for (const char* name : {"important.txt", "a.txt", "b.txt"})
      QCOMPARE(QString::fromStdString(prep::test::FileBytes(work / name)), QString(name));
    QVERIFY(fs::exists(repository / ".x.swap.void"));
    QCOMPARE(prep::BeatCount, 4);
    QVERIFY(prep::FromRepository);
  }
};

QTEST_MAIN(TstRepositoryMarks)
#include "tst_repository_marks.moc"
