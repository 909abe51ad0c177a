// Copies of the built program on one work folder, as real processes: a
// second copy (of the same edition or another, or of the earlier version
// that held the folder with QLockFile) says which folder and which process
// hold it and does not start, leaving the first copy's files as they are;
// whatever else stands at the lock's name never keeps a copy out for good.
// The registry's "ProgramDir" points every edition to the folder.
#include <QDeadlineTimer>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/ProgramFolder.h"
#include "platform/Prompt.h"
#include "prep/core/Startup.h"
#include "prep/core/TestFolder.h"
#include "prep/core/qt/ProgramRun.h"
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

// Set to a lock file's name, it makes this test's program stand in for a copy
// of the earlier version (initMain).
constexpr const char* kEarlierVersionLock = "TST_EARLIER_VERSION_LOCK";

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

 public:
  // Started with kEarlierVersionLock, this program is a copy of the earlier
  // version, which held the folder with QLockFile: it holds that lock file,
  // says "held", and ends, running no test, once its input is closed.
  static void initMain() {
    const QString lockName = qEnvironmentVariable(kEarlierVersionLock);
    if (lockName.isEmpty()) return;
    {
      QLockFile lock(lockName);
      lock.setStaleLockTime(0);
      std::cout << (lock.tryLock(0) ? "held" : "refused") << std::endl;
      std::string rest;
      while (std::getline(std::cin, rest)) {
      }
    }
    ::_exit(0);
  }

 private:
  prep::test::TestFolder dir_;
  fs::path work_;

  // A copy of the program, started as a user would start it, its registry
  // and per-user folders in the test's folder.
  void StartCopy(QProcess& p, const char* program, const QStringList& arguments = {}) {
    prep::test::StartProgramIn(p, dir_.path(), QString(BIN_DIR "/") + program, arguments);
    QVERIFY2(p.waitForStarted(30000), program);
  }

  static void Stop(QProcess& p) {
    p.kill();
    p.waitForFinished(30000);
  }

  // Starts `program` and waits until it has said `text` on standard error
  // and, with `holds`, holds the lock, or until it has ended; what it said.
  QString StartAndListen(QProcess& p, const char* program, const std::string& text,
                         bool holds = false, const QStringList& arguments = {}) {
    StartCopy(p, program, arguments);
    const fs::path lock = work_ / prep::WorkFolderLockName;
    QString said;
    const QString wanted = QString::fromStdString(platform::DisplayText(text));
    WaitUntil([&] {
      said += QString::fromLocal8Bit(p.readAllStandardError());
      return (said.contains(wanted) && (!holds || LockHolder(lock) == p.processId())) ||
             p.state() == QProcess::NotRunning;
    });
    return said;
  }

  // What is wrong, if anything, with a start of `program` that `refusal`
  // should refuse. A refused copy says why and ends with 1 once its box is
  // closed; nobody closes a box offscreen.
  QString RefusalFault(const char* program, const std::string& refusal,
                       const QStringList& arguments = {}) {
    QProcess p;
    const QString said = StartAndListen(p, program, refusal, false, arguments);
    const bool refused = p.state() == QProcess::Running ||
                         (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 1);
    Stop(p);
    if (!said.contains(QString::fromStdString(platform::DisplayText(refusal))))
      return program + QString(" said: ") + said;
    return refused ? QString() : program + QString(" ended otherwise than with 1");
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
    // Once it holds the folder, the copy brings it to its version, the
    // record of that written last.
    QVERIFY2(WaitUntil([&] {
               return LockHolder(lock) == first.processId() &&
                      fs::exists(work_ / platform::ShippedRecordName);
             }),
             "the first copy holds no lock");
    // The first copy's work, as a loaded recording leaves it.
    for (const char* name : {"Temp.tmp", "Temp1.tmp", "Temp4.tmp", "Temp.ema"})
      std::ofstream(work_ / name, std::ios::binary) << "first copy's " << name;
    const auto before = Contents(work_);
    // An EDF file on the command line is opened at once: a copy that started
    // would move the first one's files aside before its reader came up.
    const fs::path edf = dir_ / "rec.edf";
    std::ofstream(edf) << "0       ";
    const std::string refusal = prep::FolderInUseMessage(work_.string(), first.processId());

    for (const char* second : {"tessina-a", "tessina-b"}) {
      const QString fault = RefusalFault(second, refusal, {QString::fromStdString(edf.string())});
      QVERIFY2(fault.isEmpty(), qPrintable(fault));
      QVERIFY2(Contents(work_) == before, second);
    }
    QCOMPARE(first.state(), QProcess::Running);

    // A copy that dies leaves its lock behind; the next copy takes it over,
    // and so it does with whatever else no copy holds (a file that is no
    // lock is set aside), and it writes its lock as QLockFile does. A link at
    // the lock's name goes, its target stays.
    Stop(first);
    const fs::path elsewhere = dir_ / "elsewhere.txt";
    std::ofstream(elsewhere) << "not a lock";
    const auto write = [&](const std::string& bytes) {
      fs::remove_all(lock);
      std::ofstream(lock, std::ios::binary) << bytes;
    };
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
        {"empty lock (a copy killed before it wrote)", [&] { write(""); }},
        {"damaged lock", [&] { write(std::string("\0\xff\x01\n", 4)); }},
        {"other text", [&] { write("shopping list\n"); }},
    };
    for (const Leftover& l : leftovers) {
      l.make();
      QProcess next;
      StartCopy(next, "tessina");
      const qint64 pid = next.processId();
      const bool taken = WaitUntil([&] { return LockHolder(lock) == pid; });
      Stop(next);
      QVERIFY2(taken, l.name);
      QCOMPARE(FileBytes(elsewhere), std::string("not a lock"));
      // The lines QLockFile writes, so that a copy of the earlier version
      // sees this one run.
      const QByteArray text = QByteArray::number(pid) + "\ntessina\n" +
                              QSysInfo::machineHostName().toUtf8() + "\n" +
                              QSysInfo::machineUniqueId() + "\n" + QSysInfo::bootUniqueId() + "\n";
      QCOMPARE(QByteArray::fromStdString(FileBytes(lock)), text);
    }
    QCOMPARE(FileBytes(work_ / (std::string(prep::WorkFolderLockName) + ".2.void")),
             std::string("shopping list\n"));
    for (int n : {1, 2})
      fs::remove(work_ /
                 (std::string(prep::WorkFolderLockName) + "." + std::to_string(n) + ".void"));
    fs::remove(lock);
  }

  // A folder at the lock's name is renamed, never deleted, and the user is
  // told where it went.
  void aFolderAtTheLocksNameIsSetAside() {
    const fs::path lock = work_ / prep::WorkFolderLockName;
    const fs::path aside = work_ / (std::string(prep::WorkFolderLockName) + ".1.void");
    fs::remove_all(lock);
    fs::create_directories(lock);
    std::ofstream(lock / "notes.txt") << "the user's";
    QProcess p;
    const std::string notice =
        prep::LockPlaceSetAsideMessage("folder", lock.string(), aside.string());
    const QString said = StartAndListen(p, "tessina", notice, true);
    const bool held = LockHolder(lock) == p.processId();
    Stop(p);
    QVERIFY2(said.contains(QString::fromStdString(platform::DisplayText(notice))),
             qPrintable(said));
    QVERIFY(held);
    QCOMPARE(FileBytes(aside / "notes.txt"), std::string("the user's"));
    fs::remove_all(aside);
    fs::remove(lock);
  }

  // A lock another computer wrote (the program folder on a network share) is
  // neither taken over nor left unexplained.
  void aLockOfAnotherComputerIsReported() {
    const fs::path lock = work_ / prep::WorkFolderLockName;
    const std::string text =
        "4242\ntessina\nanother-computer.example\n0f1e2d3c4b5a69788796a5b4c3d2e1f0\n"
        "2b7e1516-28ae-4d2a-abf7-158809cf4f3c\n";
    std::ofstream(lock, std::ios::binary) << text;
    const QString fault = RefusalFault(
        "tessina-b", prep::FolderHeldElsewhereMessage(work_.string(), 4242,
                                                      "another-computer.example", lock.string()));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(FileBytes(lock), text);
    fs::remove(lock);
  }

  // A copy of the earlier version, which held the folder with QLockFile, and
  // a copy of this one keep each other out, each naming the other.
  void theEarlierVersionAndThisOneKeepEachOtherOut() {
    const QString lockName = QString::fromStdString((work_ / prep::WorkFolderLockName).string());
    {
      // QLockFile names the holder by its program's file name: the earlier
      // version is this test's program under the name of an edition.
      const fs::path program = dir_ / "earlier" / "tessina";
      fs::create_directories(program.parent_path());
      fs::copy_file(QCoreApplication::applicationFilePath().toStdString(), program,
                    fs::copy_options::overwrite_existing);
      QProcess earlier;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(kEarlierVersionLock, lockName);
      earlier.setProcessEnvironment(env);
      earlier.start(QString::fromStdString(program.string()), {});
      QString said;
      WaitUntil([&] {
        said += QString::fromLocal8Bit(earlier.readAllStandardOutput());
        return said.contains('\n') || earlier.state() == QProcess::NotRunning;
      });
      QCOMPARE(said, QString("held\n"));
      const QString fault =
          RefusalFault("tessina-a", prep::FolderInUseMessage(work_.string(), earlier.processId()));
      earlier.closeWriteChannel();
      earlier.waitForFinished(30000);
      QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    QProcess p;
    StartAndListen(p, "tessina", "", true);
    QLockFile earlier(lockName);
    earlier.setStaleLockTime(0);
    const bool locked = earlier.tryLock(0);
    qint64 pid = 0;
    QString host, program;
    earlier.getLockInfo(&pid, &host, &program);
    const qint64 holder = p.processId();
    Stop(p);
    QVERIFY(!locked);
    QCOMPARE(earlier.error(), QLockFile::LockFailedError);
    QCOMPARE(pid, holder);
    QCOMPARE(host, QSysInfo::machineHostName());
    QCOMPARE(program, QString("tessina"));
    fs::remove(work_ / prep::WorkFolderLockName);
  }
};

QTEST_MAIN(TstTessinaWorkFolder)
#include "tst_tessina_workfolder.moc"
