// What Qt makes by itself in a lab's program folder at a member's command is
// the group's, as every save there is, whatever the member's umask and with
// or without the folder's setgid bit: a report printed to a file, and a
// folder made with a save dialog's New Folder button, into which the other
// member then saves. The member's part runs as that user in a copy of this
// program (only root can become another user: skipped without it).
#include <grp.h>
#include <qcustomplot.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/TempFolder.h"
#include "platform/qt/FileDialogDriver.h"
#include "platform/qt/GuardedApplication.h"
#include "platform/qt/QtPrompt.h"
#include "platform/qt/Report.h"
#include "support/RunAsMember.h"

namespace fs = std::filesystem;

namespace {

constexpr gid_t kGroup = 64100;
const test_support::TMember kLabMembers[] = {{64101, 64111, {kGroup}}, {64102, 64112, {kGroup}}};

// Set in a copy of this program started as a member: what it does there
// ("report" or "chart" printed, or "new folder"), in the folder it names
// (TST_LAB), to the file TST_TARGET.
constexpr const char* kScenario = "TST_MEMBER_SCENARIO";

// A minute's polls for a dialog: a slow start under the sanitizers takes a
// few seconds.
constexpr int kMinute = 6000;

// The print dialog: "Print to File (PDF)" into `file`, then Print; a file
// that is there is printed over (Yes to the dialog's question).
void PrintToFile(const QString& file) {
  platform::test::WhenModalUp<QPrintDialog>(
      [file](QPrintDialog& dialog) {
        if (QFileInfo::exists(file))
          platform::test::WhenModalUp<QMessageBox>(
              [](QMessageBox& box) {
                if (auto* yes = box.button(QMessageBox::Yes)) return yes->click();
                // A file the dialog says is not writable: not printed.
                box.reject();
                QTimer::singleShot(0, [] {
                  if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
                    d->reject();
                });
              },
              kMinute);
        auto* printers = dialog.findChild<QComboBox*>("printers");
        auto* name = dialog.findChild<QLineEdit*>("filename");
        if (!printers || !name) return dialog.reject();
        printers->setCurrentIndex(printers->count() - 1);  // the last row prints to a file
        name->setText(file);
        if (const char* shots = std::getenv("BELVARO_SCREENSHOT_DIR"))
          dialog.grab().save(QString("%1/print-dialog-to-file.png").arg(shots));
        dialog.accept();
      },
      kMinute);
}

// Waits with the events running until `done` (a minute at most).
template <class Done>
bool WaitFor(Done done) {
  for (int tries = 0; tries < kMinute && !done(); ++tries) QTest::qWait(10);
  return done();
}

// In the save dialog: New Folder, named `folder` in the editor that opens
// on it (in whichever view the dialog shows), then into it, and the file
// named as `file` is saved there.
void SaveIntoANewFolder(const QString& folder, const QString& file) {
  platform::test::ChooseInFileDialog(1, file, nullptr, [folder, file](QFileDialog& dialog) {
    auto* button = dialog.findChild<QToolButton*>("newFolderButton");
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (!button || !name || !WaitFor([button] { return button->isEnabled(); })) return;
    button->click();
    QLineEdit* editor = nullptr;
    const auto opened = [&] {
      for (const char* view : {"listView", "treeView"})
        if (auto* v = dialog.findChild<QAbstractItemView*>(view))
          if ((editor = v->findChild<QLineEdit*>())) return true;
      return false;
    };
    if (!WaitFor(opened)) return;
    editor->setText(folder);
    // The editor hands its name over once the events run.
    const QString renamed = dialog.directory().absoluteFilePath(folder);
    QTest::keyClick(editor, Qt::Key_Return);
    if (!WaitFor([&] { return QFileInfo(renamed).isDir(); })) return;
    // As the user sees it, when pictures are asked for.
    if (const char* shots = std::getenv("BELVARO_SCREENSHOT_DIR"))
      dialog.grab().save(QString("%1/save-dialog-new-folder.png").arg(shots));
    // The user enters it and names the file.
    dialog.setDirectory(renamed);
    name->setText(QFileInfo(file).fileName());
  });
}

// The member's part, in the copy of this program: what went wrong, or "".
std::string MemberScenario(const std::string& scenario, const fs::path& lab,
                           const fs::path& target) {
  platform::SetSharedWorkFolder(lab);
  const QString file = QString::fromStdString(target.string());
  if (scenario == "report") {
    platform::TReportLayout layout;
    layout.Text("QRLabel1", 20, 20, "Printed by a member");
    PrintToFile(file);
    return platform::PrintReportWithDialog(layout) ? "" : "not printed";
  }
  if (scenario == "chart") {
    // Printed from its preview, whose Print command asks the print dialog.
    QCustomPlot chart;
    chart.addGraph()->setData({0, 1, 2}, {1, 3, 2});
    platform::test::WhenModalUp<QPrintPreviewDialog>(
        [file](QPrintPreviewDialog& preview) {
          for (QAction* action : preview.findChildren<QAction*>())
            if (action->text() == "Print") {
              PrintToFile(file);
              return action->trigger();
            }
          preview.reject();
        },
        kMinute);
    platform::ChartPrintPreview(&chart, "Print Preview");
    return "";
  }
  platform::QtPrompt prompt;
  SaveIntoANewFolder(QString::fromStdString(target.parent_path().filename().string()),
                     QString::fromStdString(target.string()));
  const auto chosen = prompt.SaveFileName(
      "Save RR File As", target.parent_path().parent_path().string(), "RRI files (*.rri)|*.rri");
  if (!chosen) return "no file chosen";
  if (fs::path(*chosen) != target) return "chose " + *chosen;
  std::string error;
  return platform::WriteFileAtomically(target, "saved by the first member", &error) ? "" : error;
}

}  // namespace

class TestQtMadeFiles : public QObject {
  Q_OBJECT

 public:
  // In the copy started as a member: its part, what went wrong on standard
  // output, and the end, running no test.
  static void initMain() {
    const QByteArray scenario = qgetenv(kScenario);
    if (scenario.isEmpty()) return;
    int argc = 1;
    char name[] = "tst_qtmadefiles";
    char* argv[] = {name, nullptr};
    platform::TGuardedApplication app(argc, argv);  // the programs' own
    std::cout << MemberScenario(scenario.toStdString(),
                                qEnvironmentVariable("TST_LAB").toStdString(),
                                qEnvironmentVariable("TST_TARGET").toStdString())
              << std::flush;
    ::_exit(0);
  }

 private:
  // Runs this program's `scenario` as `member` under the umask 077; what it
  // found wrong, or why it did not run.
  static QString AsMember(const test_support::TMember& member, const char* scenario,
                          const fs::path& lab, const fs::path& target, const fs::path& home) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kScenario, scenario);
    env.insert("TST_LAB", QString::fromStdString(lab.string()));
    env.insert("TST_TARGET", QString::fromStdString(target.string()));
    env.insert("HOME", QString::fromStdString(home.string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([member] {
      std::vector<gid_t> groups = member.groups;
      groups.push_back(member.own);
      if (::setgroups(groups.size(), groups.data()) != 0 ||
          ::setresgid(member.own, member.own, member.own) != 0 ||
          ::setresuid(member.uid, member.uid, member.uid) != 0)
        ::_exit(3);
      ::umask(077);
    });
    p.start(QCoreApplication::applicationFilePath(), {});
    if (!p.waitForFinished(300000)) {
      p.kill();
      p.waitForFinished();
      return "the member's copy did not end";
    }
    const QString said = QString::fromLocal8Bit(p.readAllStandardOutput());
    return p.exitCode() == 0 ? said : said + " (exit " + QString::number(p.exitCode()) + ")";
  }

  // A lab's folder of `mode`, the group's, a link to it, and a home for each
  // member.
  struct TLab {
    TempFolder t;
    fs::path lab = t / "lab";
    fs::path link = t / "link";
    fs::path home = t / "home";
    explicit TLab(mode_t mode) {
      fs::create_directory_symlink("lab", link);
      fs::permissions(t.Path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
      fs::create_directories(lab / "RRIsamples");
      fs::create_directories(home);
      ::chmod(home.c_str(), 01777);
      for (const fs::path& folder : {lab, lab / "RRIsamples"}) {
        ::chown(folder.c_str(), 0, kGroup);
        ::chmod(folder.c_str(), mode);
      }
    }
  };

 private slots:
  void initTestCase() {
    if (::geteuid() != 0) QSKIP("needs root to act as the members of a group");
  }

  // Printed by one member, then over by the other, who may: the first
  // member's file still, the group's.
  void aReportOrChartPrintedToAFileIsTheGroups_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<bool>("linked");  // the folder named through a link
    QTest::newRow("report, setgid") << 02770 << "report" << false;
    QTest::newRow("report, no setgid") << 0770 << "report" << false;
    QTest::newRow("report, no setgid, through a link") << 0770 << "report" << true;
    QTest::newRow("chart, setgid") << 02770 << "chart" << false;
    QTest::newRow("chart, no setgid") << 0770 << "chart" << false;
  }
  void aReportOrChartPrintedToAFileIsTheGroups() {
    QFETCH(int, mode);
    QFETCH(QString, printed);
    QFETCH(bool, linked);
    const TLab lab(static_cast<mode_t>(mode));
    const QByteArray scenario = printed.toUtf8();
    const fs::path named = linked ? lab.link : lab.lab;
    const fs::path pdf = named / "RRIsamples" / "fft report.pdf";
    const std::string shared = "0660 " + std::to_string(kGroup);
    QCOMPARE(AsMember(kLabMembers[0], scenario, named, pdf, lab.home), QString());
    QCOMPARE(test_support::ModeAndGroup(pdf), shared);
    QVERIFY(fs::file_size(pdf) > 0);
    const auto first = fs::last_write_time(pdf);
    QCOMPARE(AsMember(kLabMembers[1], "report", named, pdf, lab.home), QString());
    QVERIFY(fs::last_write_time(pdf) != first);
    QCOMPARE(test_support::ModeAndGroup(pdf), shared);
    struct stat st {};
    QCOMPARE(::stat(pdf.c_str(), &st), 0);
    QCOMPARE(st.st_uid, kLabMembers[0].uid);
    // Outside the program folder the umask decides.
    const fs::path outside = lab.home / "fft.pdf";
    QCOMPARE(AsMember(kLabMembers[0], scenario, named, outside, lab.home), QString());
    QCOMPARE(test_support::ModeAndGroup(outside), "0600 " + std::to_string(kLabMembers[0].own));
  }

  void aFolderMadeInASaveDialogIsTheGroups_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("linked");  // the folder named through a link
    QTest::newRow("setgid") << 02770 << false;
    QTest::newRow("no setgid") << 0770 << false;
    QTest::newRow("no setgid, through a link") << 0770 << true;
  }
  void aFolderMadeInASaveDialogIsTheGroups() {
    QFETCH(int, mode);
    QFETCH(bool, linked);
    const TLab lab(static_cast<mode_t>(mode));
    const fs::path named = linked ? lab.link : lab.lab;
    const fs::path folder = lab.lab / "RRIsamples" / "u1 sub";
    QCOMPARE(AsMember(kLabMembers[0], "new folder", named,
                      named / "RRIsamples" / "u1 sub" / "sub.rri", lab.home),
             QString());
    const std::string group = " " + std::to_string(kGroup);
    QCOMPARE(test_support::ModeAndGroup(folder), (mode & S_ISGID ? "2770" : "0770") + group);
    QCOMPARE(test_support::ModeAndGroup(folder / "sub.rri"), "0660" + group);
    // The other member saves there too, and over the first one's file.
    const std::string second = test_support::RunAsMember(kLabMembers[1], 077, [&] {
      platform::SetSharedWorkFolder(named);
      std::string error;
      return platform::WriteFileAtomically(folder / "second.rri", "second", &error) &&
                     platform::WriteFileAtomically(folder / "sub.rri", "saved again", &error)
                 ? ""
                 : error;
    });
    QCOMPARE(QString::fromStdString(second), QString());
    QCOMPARE(test_support::ModeAndGroup(folder / "second.rri"), "0660" + group);
    QCOMPARE(test_support::ModeAndGroup(folder / "sub.rri"), "0660" + group);
    QCOMPARE(TempFolder::Read(folder / "sub.rri"), std::string("saved again"));
  }
};

QTEST_MAIN(TestQtMadeFiles)
#include "tst_qtmadefiles.moc"
