// The option dialogs of the holter-export importers and their imports
// through the open command.
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "analysis/core/Variable.h"
#include "analysis/interchange/Burdick.h"
#include "analysis/interchange/Mortara.h"
#include "analysis/interchange/Zymed.h"
#include "analysis/interchange/qt/BurFileDlg.h"
#include "analysis/interchange/qt/EctopicCorrectionBox.h"
#include "analysis/interchange/qt/ImporterWindowFixture.h"
#include "analysis/interchange/qt/MorFileDlg.h"
#include "analysis/interchange/qt/ZymedDlgs.h"
#include "analysis/mainwindow/qt/Screenshot.h"

using namespace belvaro;
namespace fs = std::filesystem;

namespace {

using testing::RunningForm;
using testing::Shot;
using testing::WhenModal;

// FIXTURE_DIR comes from the build. The holter fixtures sit in the sibling "holter" folder.
std::string Fixture(const std::string& name) {
  return std::string(FIXTURE_DIR) + "/../holter/" + name;
}

// A copy of a holter fixture in `folder` (imports write beside their source).
std::string CopyFixture(const std::string& name, const std::string& folder) {
  const std::string target = folder + "/" + name;
  // overwrite_existing lets a test copy the same fixture into the same folder again without an
  // error.
  fs::copy_file(Fixture(name), target, fs::copy_options::overwrite_existing);
  return target;
}

// The comparison is exact and case-sensitive, so only ".RRI" counts.
bool AnyRRIFile(const std::string& folder) {
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".RRI") return true;
  return false;
}

// Every dialog with the correction box: its kind, its dialog, the lowest
// deviation and the message of an invalid one.
struct DialogCase {
  const char* name;
  int kind;
  const char* fixture;
  const char* caption;
  int minimum;
  std::string invalid;
};

// Each case gives a name, a kind, a fixture, the dialog title, the lowest valid deviation and the
// expected refusal text. Only the Zymed refusal adds "%".
const DialogCase kDialogs[] = {
    {"bea", 16, "zymed.bea", "Philips\u2122 Zymed\u2122 holter file", 5,
     "Invalid MAX dRRI entry!\r\n(MAX dRRI must be in the range of 5 to 100 %)"},
    {"burdick", 4, "burdick.txb", "Burdick\u2122 holter file", 1,
     "Invalid MAX dRRI entry!\r\n(MAX dRRI must be in the range of 1 to 100)"},
    {"mortara", 13, "mortara.txt", "Mortara\u2122 holter file", 1,
     "Invalid MAX dRRI entry!\r\n(MAX dRRI must be in the range of 1 to 100)"},
};

// findChild returns the first matching descendant, so each dialog is taken to hold one correction
// box.
TEctopicCorrectionBox* BoxOf(QWidget* dialog) {
  return dialog->findChild<TEctopicCorrectionBox*>();
}

}  // namespace

class TestHolterImporters : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls init before each test function. The globals and all three importers' options are
  // reset so no test sees another test's choices.
  void init() {
    ResetVariables();
    SetZymedOptions({0, false, false, true, false, false, 20});
    SetBurdickOptions({1, 2, 1, 0, false, 20});
    SetMortaraOptions({180, false, 20, 10});
    ImportOptions.TextScale = 1;
  }

  void zymedTxtDialog() {
    QTemporaryDir dir;
    TTXTSDlgForm dialog;
    QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Zymed\u2122 TXT file"));
    // Fill reads the fixture in place, because nothing is written.
    dialog.Fill(Fixture("zymed.txt"), ZymedOptions());
    QCOMPARE(dialog.Memo1->document()->blockCount(), 4);
    QCOMPARE(dialog.Memo1->document()->firstBlock().text(), QString("Holter Study 14046 export"));
    QVERIFY(dialog.Memo1->isReadOnly());
    QCOMPARE(dialog.OKBtn->text(), QString("Continue"));
    QCOMPARE(dialog.CancelBtn->text(), QString("Back"));
    Shot(dialog, "zymed-txt-dialog");
  }

  void beaDialogControls() {
    TBEAFileDlgForm dialog;
    QCOMPARE(dialog.windowTitle(), QString("BEA Files"));
    // Fill shows the options set just before it: CheckBox1 ticked, CheckBox2 clear, and 25 in the
    // deviation edit.
    SetZymedOptions({0, true, false, true, true, true, 25});
    dialog.Fill(Fixture("zymed.bea"), ZymedOptions());
    QCOMPARE(dialog.Label2->text(), QString("zymed.bea"));
    QCOMPARE(dialog.Memo1->document()->blockCount(), 32);
    QCOMPARE(dialog.Memo1->document()->lastBlock().text(), QString("... etc. ..."));
    QVERIFY(dialog.CheckBox1->isChecked() && !dialog.CheckBox2->isChecked());
    QVERIFY(dialog.CheckBox4->isHidden());
    QCOMPARE(dialog.Ectopics->EditEct->text(), QString("25"));
    QVERIFY(dialog.Ectopics->EditEct->isEnabled());
    Shot(dialog, "bea-dialog");
    // Unticking the correction disables the edit and both of its labels.
    dialog.Ectopics->CheckEct->setChecked(false);
    QVERIFY(!dialog.Ectopics->EditEct->isEnabled());
    QVERIFY(!dialog.Ectopics->Label3->isEnabled() && !dialog.Ectopics->Label4->isEnabled());
    // After CheckBox2 is ticked, ApplyTo returns RemoveEct false while keeping MaxDRRI at 25.
    dialog.CheckBox2->setChecked(true);
    TZymedOptions o = ZymedOptions();
    dialog.ApplyTo(o);
    QVERIFY(!o.RemoveEct && o.SUBTYPE && o.APC && o.AESC);
    QCOMPARE(o.MaxDRRI, 25);
  }

  void burdickAndMortaraDialogs() {
    TBurFileDlgForm burdick;
    QCOMPARE(burdick.windowTitle(), QString("Burdick Files"));
    burdick.Fill(Fixture("burdick.txb"), BurdickOptions());
    QCOMPARE(burdick.Label1->text(), QString("burdick.txb"));
    QCOMPARE(burdick.Memo1->document()->blockCount(), 13);
    QVERIFY(burdick.Memo1->document()->firstBlock().text().startsWith("Msec\t   Beat\t   RR"));
    // With the options set in init, the Burdick deviation edit starts disabled.
    QVERIFY(!burdick.Ectopics->EditEct->isEnabled());
    Shot(burdick, "burdick-dialog");

    TMorFileDlgForm mortara;
    QCOMPARE(mortara.windowTitle(), QString("Mortara File"));
    mortara.Fill(Fixture("mortara.txt"), MortaraOptions());
    QCOMPARE(mortara.Memo1->document()->firstBlock().text(), QString("Patient Name:"));
    QCOMPARE(mortara.Memo2->document()->firstBlock().text(), QString("Doe Jane"));
    QCOMPARE(mortara.Memo1->document()->blockCount(), 17);
    Shot(mortara, "mortara-dialog");
  }

  // Through the open command: an invalid deviation keeps the dialog open with
  // its message; a valid one converts and stores the options; Back writes
  // nothing and shows the open dialog again.
  void dialogsInTheImport_data() {
    // There is one data row per kDialogs entry, named by its name.
    QTest::addColumn<int>("index");
    for (int k = 0; k < 3; ++k) QTest::newRow(kDialogs[k].name) << k;
  }
  void dialogsInTheImport() {
    QFETCH(int, index);
    const DialogCase& c = kDialogs[index];
    RunningForm running;
    auto& prompt = running.prompt;
    const std::string source = CopyFixture(c.fixture, running.folder);

    bool stayed = false;
    // One act makes three OK clicks. minimum − 1 fails and 150 fails, each with a message, and 30
    // is accepted. That is why exactly two messages are expected.
    WhenModal([&](QWidget* w) {
      QCOMPARE(w->windowTitle(), QString::fromUtf8(c.caption));
      auto* box = BoxOf(w);
      box->CheckEct->setChecked(true);
      box->EditEct->setText(QString::number(c.minimum - 1));
      w->findChild<QPushButton*>("OKBtn")->click();
      // Visibility is read right after the first refused OK, while the dialog should still be
      // open.
      stayed = w->isVisible();
      box->EditEct->setText("150");
      w->findChild<QPushButton*>("OKBtn")->click();
      box->EditEct->setText("30");
      w->findChild<QPushButton*>("OKBtn")->click();
    });
    prompt.ChooseFile(source, c.kind);
    running.form->FileOpen();
    QVERIFY(stayed);
    QCOMPARE(prompt.Messages().size(), size_t(2));
    QCOMPARE(prompt.Messages()[0].text, c.invalid);
    QVERIFY(AnyRRIFile(running.folder));
    QVERIFY(LastBeatIndex > 5000);
    auto* settings = running.form->StartupState().Settings.get();
    // The settings section follows the case's kind.
    const char* section = c.kind == 16  ? "Zymed Format"
                          : c.kind == 4 ? "Burdick Format"
                                        : "Mortara Format";
    QCOMPARE(settings->ReadInteger(section, "max. dRRI", -1), 30);
    QCOMPARE(settings->ReadBool(section, "remove ect", false), true);
    if (index == 0) Shot(*running.form, "imported-bea-file");

    // Back: nothing written, the open dialog again, the options as they were.
    for (const auto& e : fs::directory_iterator(running.folder))
      if (e.path().extension() == ".RRI" || e.path().extension() == ".rec") fs::remove(e.path());
    // Entering 40 and pressing Back must leave the stored 30 in place.
    WhenModal([](QWidget* w) {
      BoxOf(w)->EditEct->setText("40");
      w->findChild<QPushButton*>("CancelBtn")->click();
    });
    prompt.ChooseFile(source, c.kind);
    // The second answer cancels the open dialog that returns after Back. Three dialogs in all: one
    // from the first import and two from this one.
    prompt.ChooseFile(std::nullopt);
    running.form->FileOpen();
    QVERIFY(!AnyRRIFile(running.folder));
    QCOMPARE(prompt.Dialogs().size(), size_t(3));
    QCOMPARE(settings->ReadInteger(section, "max. dRRI", -1), 30);
  }

  // Pressing Continue on the Zymed TXT dialog loads the file with no other choices made.
  void zymedTxtThroughTheOpenCommand() {
    RunningForm running;
    auto& prompt = running.prompt;
    const std::string source = CopyFixture("zymed.txt", running.folder);
    WhenModal([](QWidget* w) {
      QCOMPARE(w->windowTitle(), QString::fromUtf8("Zymed\u2122 TXT file"));
      w->findChild<QPushButton*>("OKBtn")->click();
    });
    prompt.ChooseFile(source, 17);
    running.form->FileOpen();
    QVERIFY2(prompt.Messages().empty(), prompt.LastText().c_str());
    QCOMPARE(CurrentFileName, running.folder + "/zymed.RRI");
    QVERIFY(LastBeatIndex > 5000);
  }
};

QTEST_MAIN(TestHolterImporters)
#include "tst_holter_importers.moc"
