// The built program brings its folder (here the registry's "ProgramDir") to
// its version as it starts, and says where that stopped and what it left
// out: on standard error at once, and in the start's one box, with what the
// lock said, once its window is made.
#include <unistd.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ProgramFolder.h"
#include "platform/Prompt.h"
#include "platform/SystemInfo.h"
#include "prep/core/Startup.h"
#include "prep/core/TestFolder.h"
#include "prep/core/qt/ProgramRun.h"
#include "support/FileSizeLimit.h"

namespace fs = std::filesystem;

namespace {

// What the program says on standard error until `enough` holds for it, it
// ends, or a minute has passed; it is then ended. Whether it still ran.
bool SaidUntil(QProcess& p, QString& said, const std::function<bool()>& enough) {
  QDeadlineTimer deadline(60000);
  while (!enough() && p.state() == QProcess::Running && !deadline.hasExpired()) {
    p.waitForReadyRead(1000);
    said += QString::fromLocal8Bit(p.readAllStandardError());
  }
  const bool running = p.state() == QProcess::Running;
  p.kill();
  p.waitForFinished(30000);
  return running;
}

// The folder "work" in `dir`, which the registry there names as
// "ProgramDir".
fs::path NamedWorkFolder(const prep::test::TestFolder& dir) {
  const fs::path work = dir / "work";
  fs::create_directories(work);
  fs::create_directories(dir / "config" / "Veltrasin");
  std::ofstream(dir / "config" / "Veltrasin" / "Korv.conf")
      << "[General]\nProgramDir=" << work.string() << "/\n";
  return work;
}

}  // namespace

class TstTessinaFolderUpdate : public QObject {
  Q_OBJECT

 private slots:
  void stoppedAndLeftOutAreSaid() {
    prep::test::TestFolder dir;
    const fs::path work = NamedWorkFolder(dir);
    // The record of the folder's version names an older one and is
    // read-only, so it cannot be replaced (not even by root); where the paper
    // belongs a folder stands, so the paper is left out.
    std::ofstream(work / platform::ShippedRecordName) << "0.1\n";
    fs::permissions(work / platform::ShippedRecordName, fs::perms::owner_read);
    fs::create_directories(work / "CZF.pdf");
    // And a folder of the user's at the lock's name, set aside with a notice.
    fs::create_directories(work / prep::WorkFolderLockName);
    const QString lockPlace = QString::fromStdString((work / prep::WorkFolderLockName).string());

    QProcess p;
    prep::test::StartProgramIn(p, dir.path(), BIN_DIR "/tessina-a");
    QVERIFY(p.waitForStarted(30000));

    const std::string version = platform::ProgramVersion();
    const QString stopped =
        QString::fromStdString(platform::DisplayText(platform::FolderUpdateStoppedMessage(
            work, version,
            "Cannot write file " + (work / platform::ShippedRecordName).string() +
                ": it is read-only")));
    const QString leftOut = QString::fromStdString(platform::DisplayText(
        platform::PassedOverMessage(work, version, {{"CZF.pdf", "a folder"}})));
    // All are said before the start's box, which nobody closes offscreen: the
    // lock's notice has no box of its own that would hold the start.
    QString said;
    const bool running = SaidUntil(p, said, [&] {
      return said.contains(lockPlace) && said.contains(stopped) && said.contains(leftOut);
    });
    QVERIFY2(said.contains(lockPlace), qPrintable(said));
    QVERIFY2(said.contains(stopped), qPrintable(said));
    QVERIFY2(said.contains(leftOut), qPrintable(said));
    QVERIFY2(running, "the start went on");
    // The rest of the folder is there.
    QVERIFY(fs::is_regular_file(work / "DIrizuru.cfg"));
  }

  // A file-size limit (ulimit -f) smaller than a shipped file: the first
  // start stops filling the folder at that file, says so, naming the file
  // and why, and goes on, leaving no temporary; the program's own start
  // keeps the limit's signal from ending it. The next start, without the
  // limit, fills the folder.
  void aFileSizeLimitStopsTheFillAtAFileAndTheNextStartFillsIt() {
    prep::test::TestFolder dir;
    const fs::path work = NamedWorkFolder(dir);
    // The largest shipped file, the only one past the limit.
    std::ifstream list(fs::path(BIN_DIR) / platform::ShippedListName);
    std::vector<std::pair<std::uintmax_t, std::string>> shipped;
    for (std::string name; std::getline(list, name);)
      if (fs::is_regular_file(fs::path(BIN_DIR) / name))
        shipped.emplace_back(fs::file_size(fs::path(BIN_DIR) / name), name);
    std::sort(shipped.rbegin(), shipped.rend());
    QVERIFY(shipped.size() >= 2 && shipped[1].first < shipped[0].first - 1);
    const rlim_t limit = shipped[0].first - 1;
    const fs::path stopsAt = work / shipped[0].second;

    QProcess first;
    first.setChildProcessModifier([limit] {
      if (!test_support::LimitFileSizeForProgram(limit)) ::_exit(127);
    });
    prep::test::StartProgramIn(first, dir.path(), BIN_DIR "/tessina-a");
    QVERIFY(first.waitForStarted(30000));
    const QString stopped =
        QString::fromStdString(platform::DisplayText(platform::FolderUpdateStoppedMessage(
            work, platform::ProgramVersion(),
            "Cannot write file " + stopsAt.string() + ": " + std::strerror(EFBIG))));
    QString said;
    const bool running = SaidUntil(first, said, [&] { return said.contains(stopped); });
    QVERIFY2(running, qPrintable(QString("ended %1, having said: %2")
                                     .arg(first.exitStatus() == QProcess::CrashExit
                                              ? "by a signal"
                                              : "with " + QString::number(first.exitCode()),
                                          said)));
    QVERIFY2(said.contains(stopped), qPrintable(said));
    QVERIFY(!fs::exists(stopsAt));
    QVERIFY(!fs::exists(work / platform::ShippedRecordName));
    for (const auto& e : fs::recursive_directory_iterator(work)) {
      const std::string name = e.path().filename().string();
      QVERIFY2(!(name.starts_with('.') && name.ends_with(".tmp")), name.c_str());
    }

    QProcess next;
    prep::test::StartProgramIn(next, dir.path(), BIN_DIR "/tessina-a");
    QVERIFY(next.waitForStarted(30000));
    said.clear();
    const bool nextRunning =
        SaidUntil(next, said, [&] { return fs::exists(work / platform::ShippedRecordName); });
    QVERIFY2(nextRunning, qPrintable(said));
    for (const auto& [size, name] : shipped)
      QVERIFY2(fs::is_regular_file(work / name) && fs::file_size(work / name) == size,
               name.c_str());
  }

  // A "ProgramDir" that names no folder is said once, naming the registry's
  // file, and the program works where the analysis program does then: in its
  // per-user folder (here, as in an install, the program's own folder is not
  // one to work in), never in the folder that is not there.
  void aProgramDirThatNamesNoFolderIsSaidOnce() {
    prep::test::TestFolder dir;
    const fs::path programs = dir / "lib", config = dir / "config" / "Veltrasin";
    fs::create_directories(programs);
    std::error_code linked;
    fs::create_hard_link(BIN_DIR "/tessina-a", programs / "tessina-a", linked);
    if (linked) fs::copy_file(BIN_DIR "/tessina-a", programs / "tessina-a");
    std::ofstream(programs / platform::InstalledMarkName) << "1.0\n";
    fs::create_directories(config);
    const fs::path missing = dir / "korvv";
    std::ofstream(config / "Korv.conf") << "[General]\nProgramDir=" << missing.string() << "/\n";
    const fs::path perUser = dir / "data" / "Veltrasin" / "Korv";
    const QString absent = QString::fromStdString(platform::DisplayText(
        platform::ProgramDirAbsentMessage(missing.string() + "/", config / "Korv.conf", perUser)));
    QVERIFY(absent.contains("is not there"));

    QProcess p;
    prep::test::StartProgramIn(p, dir.path(),
                               QString::fromStdString((programs / "tessina-a").string()));
    QVERIFY(p.waitForStarted(30000));
    QString said;
    bool locked = false;
    const bool running = SaidUntil(p, said, [&] {
      locked = fs::exists(perUser / prep::WorkFolderLockName);
      return said.contains(absent) && locked;
    });
    QVERIFY2(said.count(absent) == 1, qPrintable(said));
    QVERIFY2(locked, "the per-user folder is the one held");
    QVERIFY2(running, "the start went on");
    QVERIFY(!fs::exists(missing));
  }
};

QTEST_MAIN(TstTessinaFolderUpdate)
#include "tst_tessina_folderupdate.moc"
