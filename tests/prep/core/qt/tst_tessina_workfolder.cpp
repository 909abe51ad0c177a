// Copies of the built program on one work folder, as real processes: a
// second copy (of the same edition or another) says which folder and which
// process hold it and does not start, leaving the first copy's files as they
// are; a lock whose copy no longer runs, or a link at the lock's name, is
// taken over. The registry's "ProgramDir" points every edition to the folder.
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Prompt.h"
#include "prep/core/Startup.h"
#include "prep/core/TestFolder.h"
#include "prep/core/qt/TessinaFixture.h"

namespace fs = std::filesystem;
using prep::test::FileBytes;

namespace {

// Waits, with the events running, until `done`; false after a minute (a
// slow start under the sanitizers takes a few seconds).
template <class Done>
bool WaitUntil(Done done) {
  QDeadlineTimer deadline(60000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(20);
  }
  return true;
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& f : fs::directory_iterator(folder))
    files[f.path().filename().string()] =
        fs::is_regular_file(f.symlink_status()) ? FileBytes(f.path()) : std::string("(not a file)");
  return files;
}

// The process a lock file names; 0 when it is no regular file or names none.
qint64 LockHolder(const fs::path& lock) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(lock, ec))) return 0;
  std::ifstream in(lock);
  qint64 pid = 0;
  return in >> pid ? pid : 0;
}

}  // namespace

class TstTessinaWorkFolder : public QObject {
  Q_OBJECT

  prep::test::TestFolder dir_;
  fs::path work_;

  // A copy of the program, started as a user would start it, its registry
  // and per-user folders in the test's folder.
  void StartCopy(QProcess& p, const char* program, const QStringList& arguments = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* sub : {"config", "home", "data", "run"}) {
      fs::create_directories(dir_ / sub);
      fs::permissions(dir_ / sub, fs::perms::owner_all);
    }
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((dir_ / "config").string()));
    env.insert("HOME", QString::fromStdString((dir_ / "home").string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((dir_ / "data").string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString((dir_ / "run").string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QString(BIN_DIR "/") + program, arguments);
    QVERIFY2(p.waitForStarted(30000), program);
  }

  static void Stop(QProcess& p) {
    p.kill();
    p.waitForFinished(30000);
  }

 private slots:
  void initTestCase() {
    work_ = dir_ / "work";
    fs::create_directories(work_);
    // Every edition's key names the folder, with the trailing separator
    // installs write.
    fs::create_directories(dir_ / "config" / "Veltrasin");
    for (const char* key : {"Korv", "LT-Korv", "SA-LTKorv"})
      std::ofstream(dir_ / "config" / "Veltrasin" / (std::string(key) + ".conf"))
          << "[General]\nProgramDir=" << work_.string() << "/\n";
    for (bool smallAnimal : {false, true})
      for (const auto& name :
           {prep::SystemSettingsFileName(smallAnimal), prep::CustomPresetFileName(smallAnimal),
            prep::StandardPresetFileName(smallAnimal)})
        fs::copy_file(prep::test::ShippedDataFolder() / name, work_ / name);
  }

  void oneCopyPerFolder() {
    const fs::path lock = work_ / prep::WorkFolderLockName;
    QProcess first;
    StartCopy(first, "tessina-a");
    QVERIFY2(WaitUntil([&] { return LockHolder(lock) == first.processId(); }),
             "the first copy holds no lock");
    // The first copy's work, as a loaded recording leaves it.
    for (const char* name : {"Temp.tmp", "Temp1.tmp", "Temp4.tmp", "Temp.ema"})
      std::ofstream(work_ / name, std::ios::binary) << "first copy's " << name;
    const auto before = Contents(work_);
    // An EDF file on the command line is opened at once: a copy that started
    // would move the first one's files aside before its reader came up.
    const fs::path edf = dir_ / "rec.edf";
    std::ofstream(edf) << "0       ";
    const std::string refusal =
        platform::DisplayText(prep::FolderInUseMessage(work_.string(), first.processId()));

    for (const char* second : {"tessina-a", "tessina-b"}) {
      QProcess p;
      StartCopy(p, second, {QString::fromStdString(edf.string())});
      QString said;
      const bool ended = WaitUntil([&] {
        said += QString::fromLocal8Bit(p.readAllStandardError());
        return said.contains(QString::fromStdString(refusal)) || p.state() == QProcess::NotRunning;
      });
      // It says so in its box and ends with 1 once that is closed; nobody
      // closes a box offscreen.
      const bool refused = p.state() == QProcess::Running ||
                           (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 1);
      Stop(p);
      QVERIFY2(ended && said.contains(QString::fromStdString(refusal)), qPrintable(second + said));
      QVERIFY2(refused, second);
      QVERIFY2(Contents(work_) == before, second);
    }
    QCOMPARE(first.state(), QProcess::Running);

    // A copy that dies leaves its lock behind; the next copy takes it over,
    // and so it does with a link at the lock's name, whose target stays.
    Stop(first);
    const fs::path elsewhere = dir_ / "elsewhere.txt";
    std::ofstream(elsewhere) << "not a lock";
    struct Leftover {
      const char* name;
      std::function<void()> make;
    };
    const std::vector<Leftover> leftovers{
        {"lock of a copy that died", [] {}},
        {"link at the lock's name",
         [&] {
           fs::remove(lock);
           fs::create_symlink(elsewhere, lock);
         }},
    };
    for (const Leftover& l : leftovers) {
      l.make();
      QProcess next;
      StartCopy(next, "tessina");
      const bool taken = WaitUntil([&] { return LockHolder(lock) == next.processId(); });
      Stop(next);
      QVERIFY2(taken, l.name);
      QCOMPARE(FileBytes(elsewhere), std::string("not a lock"));
    }
  }
};

QTEST_MAIN(TstTessinaWorkFolder)
#include "tst_tessina_workfolder.moc"
