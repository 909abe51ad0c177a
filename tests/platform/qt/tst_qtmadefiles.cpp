// What Qt makes by itself in a lab's program folder at a member's command is
// the group's, as every save there is, whatever the member's umask and with
// or without the folder's setgid bit: a report printed to a file, and a
// folder made with a save dialog's New Folder (its button or the view's
// menu), named as the member types it, into which the other member then
// saves; what the member had there keeps its own. The member's part runs as
// that user in a copy of this program (only root can become another user:
// skipped without it).
#include <grp.h>
#include <qcustomplot.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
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

// The editor the file dialog opened on a name in its view, which has the
// keyboard; null while there is none.
QLineEdit* NameEditor() {
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  auto* view = editor && editor->parentWidget()
                   ? qobject_cast<QAbstractItemView*>(editor->parentWidget()->parentWidget())
                   : nullptr;
  return view && (view->objectName() == "listView" || view->objectName() == "treeView") ? editor
                                                                                        : nullptr;
}

// Whether the dialog shows the folder at `index` as it is on disk: its
// group's permissions there match what lstat says.
bool ShownAsOnDisk(const QModelIndex& index) {
  struct stat st {};
  const std::string path = index.data(QFileSystemModel::FilePathRole).toString().toStdString();
  const int groupShown = (index.data(QFileSystemModel::FilePermissions).toInt() >> 4) & 7;
  return index.isValid() && ::lstat(path.c_str(), &st) == 0 &&
         groupShown == static_cast<int>((st.st_mode >> 3) & 7);
}

// New Folder chosen in the menu that a right click on the empty part of the
// dialog's view opens: false when there was none.
bool NewFolderFromMenu(QFileDialog& dialog) {
  QAbstractItemView* view = nullptr;
  for (const char* name : {"listView", "treeView"})
    if (auto* v = dialog.findChild<QAbstractItemView*>(name); v && v->isVisible()) view = v;
  if (!view) return false;
  const QPoint spot = view->viewport()->rect().bottomRight() - QPoint(5, 5);  // below the rows
  if (view->indexAt(spot).isValid()) return false;
  QAction* chosen = nullptr;
  bool looked = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || looked) return;
    looked = true;
    for (QAction* action : menu->actions())
      if (action->text().remove('&') == "New Folder" && action->isEnabled()) chosen = action;
    menu->close();
  });
  poll.start(10);
  QContextMenuEvent click(QContextMenuEvent::Mouse, spot, view->viewport()->mapToGlobal(spot));
  QApplication::sendEvent(view->viewport(), &click);
  if (!WaitFor([&] { return looked && !QApplication::activePopupWidget(); }) || !chosen)
    return false;
  // A menu closes before it carries out what was chosen, and a desktop then
  // gives the dialog the keyboard back; the offscreen platform leaves no
  // window active, so the dialog is made active before the choice is
  // carried out, as a click in the menu would, whatever the machine's load.
  dialog.activateWindow();
  if (!WaitFor([&] { return QApplication::activeWindow() == &dialog; })) return false;
  chosen->trigger();
  return true;
}

// The names in `folder`, as "a", "b".
std::string NamesIn(const fs::path& folder) {
  std::string names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names += (names.empty() ? "\"" : ", \"") + it->path().filename().string() + "\"";
  return names;
}

// In the save dialog: New Folder (its button, or the view's menu), the name
// typed over the one offered in the editor that opens on it, Enter, and into
// it; again for each of `folders`, one inside the other; then the file is
// named as `file`. With `linkTo`, the folder made is replaced by a link to
// it while its name is typed, and not entered. What went wrong into
// `problem`, and the dialog is cancelled.
void SaveIntoNewFolders(const QStringList& folders, const QString& file, const QString& how,
                        const QString& linkTo, std::string& problem) {
  platform::test::ChooseInFileDialog(1, file, nullptr, [=, &problem](QFileDialog& dialog) {
    const auto fail = [&](const std::string& why) {
      problem = why;
      dialog.reject();
    };
    auto* button = dialog.findChild<QToolButton*>("newFolderButton");
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (!button || !name) return fail("no New Folder button or file name");
    for (const QString& folder : folders) {
      if (!WaitFor([button] { return button->isEnabled(); }))
        return fail("New Folder disabled in " + dialog.directory().absolutePath().toStdString());
      // The user acts in the dialog once it has come up: its window active and
      // the keyboard given to it, which a busy machine may deliver late and
      // which would then close a name editor already open.
      if (!WaitFor([&] { return QApplication::activeWindow() == &dialog; }))
        return fail("the dialog never became active");
      if (how == "menu") {
        if (!NewFolderFromMenu(dialog)) return fail("no New Folder in the menu");
      } else {
        button->click();
      }
      if (!WaitFor([] { return NameEditor() != nullptr; }))
        return fail(std::string("no name editor opened; the keyboard is at ") +
                    (QApplication::focusWidget()
                         ? QApplication::focusWidget()->metaObject()->className()
                         : "nothing"));
      QLineEdit* editor = NameEditor();
      // A user types once the dialog shows the folder as it is on disk (at
      // once, unless something changed it after it was made).
      auto* view = qobject_cast<QAbstractItemView*>(editor->parentWidget()->parentWidget());
      const QPersistentModelIndex shown = view->currentIndex();
      if (!WaitFor([&] { return ShownAsOnDisk(shown); }))
        return fail("the dialog never showed the new folder as it is on disk");
      if (NameEditor() != editor) return fail("the name editor closed before a key was pressed");
      const QString offered = editor->text();
      if (!offered.startsWith("New Folder") || editor->selectedText() != offered)
        return fail("offered \"" + offered.toStdString() + "\", selected \"" +
                    editor->selectedText().toStdString() + "\"");
      const fs::path made = dialog.directory().absoluteFilePath(offered).toStdString();
      if (!linkTo.isEmpty() &&
          !(fs::remove(made) && ::symlink(linkTo.toLocal8Bit(), made.c_str()) == 0))
        return fail("no link at " + made.string());
      // As a user types, into whatever has the keyboard. The editor hands the
      // name over before it closes.
      QTest::keyClicks(QApplication::focusWidget(), folder);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      if (!WaitFor([] { return NameEditor() == nullptr; })) return fail("the editor stays open");
      const fs::path renamed = made.parent_path() / folder.toStdString();
      struct stat st {};
      if (::lstat(renamed.c_str(), &st) != 0)
        return fail("no \"" + folder.toStdString() + "\" but " + NamesIn(made.parent_path()));
      // As the user sees it, when pictures are asked for.
      if (const char* shots = std::getenv("BELVARO_SCREENSHOT_DIR"))
        dialog.grab().save(QString("%1/save-dialog-new-folder.png").arg(shots));
      // The user enters it once the dialog shows it under its name, as it is
      // on disk; a link, they leave unselected where it is.
      auto* model = qobject_cast<QFileSystemModel*>(view->model());
      if (!model) return fail("the dialog's view shows no file system");
      if (linkTo.isEmpty() && !WaitFor([&] {
            const QModelIndex listed = model->index(QString::fromStdString(renamed.string()));
            return listed.data().toString() == folder && ShownAsOnDisk(listed);
          }))
        return fail("the dialog never showed \"" + folder.toStdString() + "\" as it is on disk");
      dialog.setDirectory(
          QString::fromStdString((linkTo.isEmpty() ? renamed : made.parent_path()).string()));
    }
    // The file's name typed where it goes.
    name->setFocus();
    name->clear();
    QTest::keyClicks(name, QFileInfo(file).fileName());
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
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt shown(prompt);
    if (platform::PrintReportWithDialog(layout)) return "";
    return prompt.Messages().empty() ? "not printed" : "not printed: " + prompt.Messages()[0].text;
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
  // "new folder": each folder between the samples folder and the file made
  // in the dialog.
  const fs::path samples = lab / "RRIsamples";
  QStringList folders;
  for (const fs::path& folder : target.parent_path().lexically_relative(samples))
    if (folder != ".") folders << QString::fromStdString(folder.string());
  // A link left where a folder was made is not entered: the file is saved
  // beside it.
  const QString linkTo = qEnvironmentVariable("TST_LINK_TO");
  const fs::path saved = linkTo.isEmpty() ? target : samples / target.filename();
  std::string problem;
  platform::QtPrompt prompt;
  SaveIntoNewFolders(folders, file, qEnvironmentVariable("TST_HOW"), linkTo, problem);
  const auto chosen =
      prompt.SaveFileName("Save RR File As", samples.string(), "RRI files (*.rri)|*.rri");
  if (!problem.empty()) return problem;
  if (!chosen) return "no file chosen";
  if (fs::path(*chosen) != saved) return "chose " + *chosen;
  std::string error;
  return platform::WriteFileAtomically(saved, "saved by the first member", &error) ? "" : error;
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
  // Runs this program's `scenario` as `member` under the umask `mask`, with
  // the `more` settings in its environment; what it found wrong, or why it
  // did not run.
  static QString AsMember(const test_support::TMember& member, const char* scenario,
                          const fs::path& lab, const fs::path& target, const fs::path& home,
                          mode_t mask = 077, const QList<QPair<QString, QString>>& more = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : more) env.insert(name, value);
    env.insert(kScenario, scenario);
    env.insert("TST_LAB", QString::fromStdString(lab.string()));
    env.insert("TST_TARGET", QString::fromStdString(target.string()));
    env.insert("HOME", QString::fromStdString(home.string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([member, mask] {
      std::vector<gid_t> groups = member.groups;
      groups.push_back(member.own);
      if (::setgroups(groups.size(), groups.data()) != 0 ||
          ::setresgid(member.own, member.own, member.own) != 0 ||
          ::setresuid(member.uid, member.uid, member.uid) != 0)
        ::_exit(3);
      ::umask(mask);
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

  // Printed by one member, then over by the other, who may: the group's
  // still, with its permissions, and now the other member's, as a file saved
  // over is.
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
    QCOMPARE(st.st_uid, kLabMembers[1].uid);
    // Outside the program folder the umask decides.
    const fs::path outside = lab.home / "fft.pdf";
    QCOMPARE(AsMember(kLabMembers[0], scenario, named, outside, lab.home), QString());
    QCOMPARE(test_support::ModeAndGroup(outside), "0600 " + std::to_string(kLabMembers[0].own));
  }

  // In a folder with the sticky bit (the lab's 3770, or one like /tmp) the
  // other member's print over the first's PDF is refused before any page,
  // with whose the file is: it stays as it was, and nothing is left beside it.
  void aPrintOverAnotherMembersPdfInAStickyFolderIsRefusedAtOnce_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("3770") << 03770;
    QTest::newRow("1777") << 01777;
  }
  void aPrintOverAnotherMembersPdfInAStickyFolderIsRefusedAtOnce() {
    QFETCH(int, mode);
    const TLab lab(static_cast<mode_t>(mode));
    const fs::path pdf = lab.lab / "RRIsamples" / "fft report.pdf";
    QCOMPARE(AsMember(kLabMembers[0], "report", lab.lab, pdf, lab.home), QString());
    ::chmod(pdf.c_str(), 0664);
    const std::string before = TempFolder::Read(pdf);
    QVERIFY(before.starts_with("%PDF"));
    QCOMPARE(AsMember(kLabMembers[1], "report", lab.lab, pdf, lab.home),
             QString::fromStdString("not printed: The report could not be printed. Cannot write "
                                    "file " +
                                    pdf.string() + ": it belongs to the user " +
                                    std::to_string(kLabMembers[0].uid) +
                                    ", and in this folder only its owner (or the folder's owner) "
                                    "may replace it. Print it under another name."));
    QCOMPARE(TempFolder::Read(pdf), before);
    QCOMPARE(QDir(QString::fromStdString(pdf.parent_path().string()))
                 .entryList(QDir::Files | QDir::Hidden),
             QStringList{"fft report.pdf"});
  }

  // The first member's own file, shut to others, where they print over it.
  void printingOverOnesOwnFileKeepsItsMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("printed");
    QTest::newRow("report, setgid") << 02770 << "report";
    QTest::newRow("report, no setgid") << 0770 << "report";
    QTest::newRow("chart, setgid") << 02770 << "chart";
  }
  void printingOverOnesOwnFileKeepsItsMode() {
    QFETCH(int, mode);
    QFETCH(QString, printed);
    const TLab lab(static_cast<mode_t>(mode));
    const fs::path pdf = lab.lab / "RRIsamples" / "own.pdf";
    TempFolder::Write(pdf, "the member's own");
    ::chown(pdf.c_str(), kLabMembers[0].uid, kLabMembers[0].own);
    ::chmod(pdf.c_str(), 0600);
    QCOMPARE(AsMember(kLabMembers[0], printed.toUtf8(), lab.lab, pdf, lab.home), QString());
    QVERIFY(TempFolder::Read(pdf).starts_with("%PDF"));
    QCOMPARE(test_support::ModeAndGroup(pdf), "0600 " + std::to_string(kLabMembers[0].own));
  }

  // New Folder, by the button or the view's menu, twice, the second inside
  // the first, each named by typing over the name offered; then a file is
  // saved in the inner one, and the other member saves there too.
  void aFolderMadeInASaveDialogIsTheGroups_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("umask");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("linked");  // the folder named through a link
    QTest::newRow("button, setgid, 077") << 02770 << 077 << "button" << false;
    QTest::newRow("button, setgid, 022") << 02770 << 022 << "button" << false;
    QTest::newRow("button, no setgid, 077") << 0770 << 077 << "button" << false;
    QTest::newRow("button, no setgid, 022") << 0770 << 022 << "button" << false;
    QTest::newRow("button, no setgid, through a link") << 0770 << 077 << "button" << true;
    QTest::newRow("menu, setgid, 077") << 02770 << 077 << "menu" << false;
    QTest::newRow("menu, no setgid, 022") << 0770 << 022 << "menu" << false;
  }
  void aFolderMadeInASaveDialogIsTheGroups() {
    QFETCH(int, mode);
    QFETCH(int, umask);
    QFETCH(QString, how);
    QFETCH(bool, linked);
    const TLab lab(static_cast<mode_t>(mode));
    const fs::path named = linked ? lab.link : lab.lab;
    const fs::path samples = lab.lab / "RRIsamples";
    // The member's own file and folder there, shut to others, stay so.
    const std::string own = std::to_string(kLabMembers[0].own);
    TempFolder::Write(samples / "own.rri", "the member's own");
    fs::create_directory(samples / "own folder");
    for (const auto& [name, shut] : {std::pair{"own.rri", 0600}, {"own folder", 0700}}) {
      ::chown((samples / name).c_str(), kLabMembers[0].uid, kLabMembers[0].own);
      ::chmod((samples / name).c_str(), static_cast<mode_t>(shut));
    }
    const fs::path folder = samples / "u1 sub";
    const fs::path inner = folder / "inner";
    QCOMPARE(AsMember(kLabMembers[0], "new folder", named,
                      named / "RRIsamples" / "u1 sub" / "inner" / "sub.rri", lab.home,
                      static_cast<mode_t>(umask), {{"TST_HOW", how}}),
             QString());
    const std::string group = " " + std::to_string(kGroup);
    const std::string others = umask == 022 ? "5" : "0";
    const std::string shared = (mode & S_ISGID ? "277" : "077") + others + group;
    // Exactly the names typed, and no "New Folder" left.
    QCOMPARE(QDir(QString::fromStdString(samples.string()))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"own folder", "own.rri", "u1 sub"}));
    QCOMPARE(QDir(QString::fromStdString(folder.string()))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"inner"});
    QCOMPARE(test_support::ModeAndGroup(folder), shared);
    QCOMPARE(test_support::ModeAndGroup(inner), shared);
    const std::string saved = (umask == 022 ? "0664" : "0660") + group;
    QCOMPARE(test_support::ModeAndGroup(inner / "sub.rri"), saved);
    QCOMPARE(test_support::ModeAndGroup(samples / "own.rri"), "0600 " + own);
    QCOMPARE(test_support::ModeAndGroup(samples / "own folder"), "0700 " + own);
    // The other member saves there too, and over the first one's file.
    const std::string second = test_support::RunAsMember(kLabMembers[1], 077, [&] {
      platform::SetSharedWorkFolder(named);
      std::string error;
      return platform::WriteFileAtomically(inner / "second.rri", "second", &error) &&
                     platform::WriteFileAtomically(inner / "sub.rri", "saved again", &error)
                 ? ""
                 : error;
    });
    QCOMPARE(QString::fromStdString(second), QString());
    QCOMPARE(test_support::ModeAndGroup(inner / "second.rri"), "0660" + group);
    QCOMPARE(test_support::ModeAndGroup(inner / "sub.rri"), saved);
    QCOMPARE(TempFolder::Read(inner / "sub.rri"), std::string("saved again"));
  }

  // A link to the member's own folder elsewhere takes the name of the folder
  // New Folder made while the member types its name: the link is renamed as
  // typed and the folder it points to keeps what it had.
  void aLinkAtTheNameMadeIsLeftAsItIs() {
    const TLab lab(02770);
    const fs::path elsewhere = lab.home / "u1 private";
    fs::create_directory(elsewhere);
    ::chown(elsewhere.c_str(), kLabMembers[0].uid, kLabMembers[0].own);
    ::chmod(elsewhere.c_str(), 0700);
    const fs::path samples = lab.lab / "RRIsamples";
    QCOMPARE(
        AsMember(
            kLabMembers[0], "new folder", lab.lab, samples / "u1 link" / "plain.rri", lab.home, 077,
            {{"TST_HOW", "button"}, {"TST_LINK_TO", QString::fromStdString(elsewhere.string())}}),
        QString());
    QVERIFY(fs::is_symlink(samples / "u1 link"));
    QCOMPARE(fs::read_symlink(samples / "u1 link"), elsewhere);
    QCOMPARE(test_support::ModeAndGroup(elsewhere), "0700 " + std::to_string(kLabMembers[0].own));
  }
};

QTEST_MAIN(TestQtMadeFiles)
#include "tst_qtmadefiles.moc"
