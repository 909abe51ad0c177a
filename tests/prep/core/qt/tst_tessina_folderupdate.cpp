// The built program brings its folder (here the registry's "ProgramDir") to
// its version as it starts, and says where that stopped and what it left
// out: on standard error at once, and in the start's one box, with what the
// lock said, once its window is made.
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ProgramFolder.h"
#include "platform/Prompt.h"
#include "platform/SystemInfo.h"
#include "prep/core/Startup.h"
#include "prep/core/TestFolder.h"

namespace fs = std::filesystem;

class TstTessinaFolderUpdate : public QObject {
  Q_OBJECT

 private slots:
  void stoppedAndLeftOutAreSaid() {
    prep::test::TestFolder dir;
    const fs::path work = dir / "work";
    fs::create_directories(work);
    fs::create_directories(dir / "config" / "Veltrasin");
    std::ofstream(dir / "config" / "Veltrasin" / "Korv.conf")
        << "[General]\nProgramDir=" << work.string() << "/\n";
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* sub : {"config", "home", "data", "run"}) {
      fs::create_directories(dir / sub);
      fs::permissions(dir / sub, fs::perms::owner_all);
    }
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((dir / "config").string()));
    env.insert("HOME", QString::fromStdString((dir / "home").string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((dir / "data").string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString((dir / "run").string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(BIN_DIR "/tessina-a", {});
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
    QDeadlineTimer deadline(60000);
    const auto allSaid = [&] {
      return said.contains(lockPlace) && said.contains(stopped) && said.contains(leftOut);
    };
    while (!allSaid() && p.state() == QProcess::Running && !deadline.hasExpired()) {
      p.waitForReadyRead(1000);
      said += QString::fromLocal8Bit(p.readAllStandardError());
    }
    const bool running = p.state() == QProcess::Running;
    p.kill();
    p.waitForFinished(30000);
    QVERIFY2(said.contains(lockPlace), qPrintable(said));
    QVERIFY2(said.contains(stopped), qPrintable(said));
    QVERIFY2(said.contains(leftOut), qPrintable(said));
    QVERIFY2(running, "the start went on");
    // The rest of the folder is there.
    QVERIFY(fs::is_regular_file(work / "DIrizuru.cfg"));
  }
};

QTEST_MAIN(TstTessinaFolderUpdate)
#include "tst_tessina_folderupdate.moc"
