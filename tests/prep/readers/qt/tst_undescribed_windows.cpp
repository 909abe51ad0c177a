// The Dyna-Vision and Custo med handlers through the open command: refused
// files show their box and the dialog again; accepted files open a reader
// window that says why nothing is converted, with "Continue" disabled, and
// "Back" returns to the dialog.
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "platform/Prompt.h"
#include "prep/core/InputKinds.h"
#include "prep/core/qt/TessinaFixture.h"
#include "prep/readers/UndescribedFormats.h"
#include "prep/readers/qt/DriveDialog.h"
#include "prep/readers/qt/ReaderWindow.h"
#include "prep/readers/qt/RegisterReaders.h"

namespace fs = std::filesystem;

namespace {

// Screenshots of each reader window are saved under this folder, one file per test.
const QString kShots = "/tmp/i25";

// The header facts the window shows, "caption value" per visible row.
QStringList Facts(QWidget& w) {
  // Each grid row holds a caption label in column 0 and its value label in column 1. Rows whose
  // caption is hidden are skipped. Trimming drops the trailing space when the value is empty. For
  // example, "Sampling rate:" with "1000 Hz" gives "Sampling rate: 1000 Hz", and "Sampling rate:"
  // with an empty value gives "Sampling rate:".
  QStringList out;
  // The grid is found through "LabelNC": its parent widget is the box whose layout lays out the
  // caption and value pairs.
  auto* box = w.findChild<QLabel*>("LabelNC")->parentWidget();
  auto* grid = qobject_cast<QGridLayout*>(box->layout());
  for (int r = 0; r < grid->rowCount(); ++r) {
    auto* caption = qobject_cast<QLabel*>(grid->itemAtPosition(r, 0)->widget());
    auto* value = qobject_cast<QLabel*>(grid->itemAtPosition(r, 1)->widget());
    if (caption->isVisible()) out << (caption->text() + " " + value->text()).trimmed();
  }
  return out;
}

}  // namespace

class TstUndescribedWindows : public QObject {
  Q_OBJECT

  prep::test::PromptScope prompts_;
  platform::ScriptedPrompt* prompt_ = nullptr;

  // Shows the reader window, checks what the user sees and leaves with "Back".
  static void LookAndGoBack(prep::test::TessinaStart& s, const QString& shot, bool fileInfo,
                            QString* title, QStringList* facts, QString* lead) {
    // The hook takes the place of the modal exec of each dialog the open command raises. It
    // captures by value because it outlives this call; only the copied pointers reach the caller's
    // variables. Dialogs other than the reader window answer Rejected at once.
    s.form->ExecDialog = [=](QDialog& d) {
      auto* w = qobject_cast<prep::TReaderWindow*>(&d);
      if (!w) return static_cast<int>(QDialog::Rejected);
      w->resize(1000, 560);
      w->show();
      // The short wait lets the shown window lay out and paint before the screenshot and the reads
      // below.
      QTest::qWait(20);
      prep::test::Shot(*w, kShots, shot);
      *title = w->windowTitle();
      *facts = Facts(*w);
      // A missing or hidden lead label gives an empty string rather than a null dereference.
      auto* leadName = w->findChild<QLabel*>("LeadName");
      *lead = leadName && leadName->isVisible() ? leadName->text() : QString();
      // QVERIFY and QCOMPARE return from the enclosing function on failure, and this hook must
      // return an int. Wrapping them in a void lambda lets a failed check end only the checks,
      // while the window still goes "Back" below.
      [&] {
        QVERIFY(!w->findChild<QPushButton*>("OKBtn")->isEnabled());
        // Whether "File info" shows depends on the format, given by fileInfo, but it is disabled
        // in every case.
        QCOMPARE(w->findChild<QPushButton*>("ButtonFI")->isVisible(), fileInfo);
        QVERIFY(!w->findChild<QPushButton*>("ButtonFI")->isEnabled());
        QVERIFY(w->findChild<QPushButton*>("CancelBtn")->isEnabled());
        QCOMPARE(w->findChild<QLabel*>("NoticeLabel")->text(),
                 QString(prep::kUndescribedFormatLine));
      }();
      // The "Back" click sets the dialog's result, and that result is handed back to the open
      // command as if exec had returned it.
      w->CancelBtnClick();
      const int result = w->result();
      w->hide();
      return result;
    };
  }

 private slots:
  void initTestCase() { prep::RegisterReaders(); }
  // Each test gets a fresh scripted prompt, into which it queues its chooser answers.
  void init() { prompt_ = prompts_.Begin(); }
  void cleanup() {
    // End returns a failure text. An empty text means the script matched what the test did.
    const std::string failure = prompts_.End();
    QVERIFY2(failure.empty(), failure.c_str());
  }

  // Three Dyna-Vision files are queued in this order. tag.xml has a space before its root tag, and
  // ver.xml declares version 1.012. ok.xml declares 1.01 with CRLF line ends and is the one that
  // opens the window.
  void dynaVisionChecksThenWindowWithoutContinue() {
    prep::test::TessinaStart s('b');
    const int row = prep::test::RowOfKind(17);
    // RowOfKind gives the chooser's row for the kind, and the test needs it to exist.
    QVERIFY(row > 0);
    std::ofstream(s.dir / "tag.xml") << "<?xml version=\"1.0\"?>\n <rstechmedic>\n";
    std::ofstream(s.dir / "ver.xml") << "<?xml?>\n<rstechmedic>\n<format version=\"1.012\">\n";
    std::ofstream(s.dir / "ok.xml") << "<?xml?>\r\n<rstechmedic>\r\n<format version=\"1.01\">\r\n";
    std::vector<std::string> boxes;
    // Each box is recorded as its phrase and the example archive for letter 'b' instead of being
    // shown.
    s.form->ShowExMessage = [&boxes](bool, const std::string& phrase, const std::string&,
                                     const shared::TExampleFiles& ex) {
      boxes.push_back(phrase + "|" + ex.For('b'));
    };
    for (const char* name : {"tag.xml", "ver.xml", "ok.xml"})
      prompt_->ChooseFile((s.dir / name).string(), row);
    // The empty answer cancels the fourth chooser dialog, which ends the open command. That gives
    // the 3 + 1 = 4 dialogs counted below.
    prompt_->ChooseFile(std::nullopt);
    QString title, lead;
    QStringList facts;
    LookAndGoBack(s, "dyna_vision.png", true, &title, &facts, &lead);
    s.form->Open1Click();
    QCOMPARE(boxes.size(), std::size_t(2));
    // The first refusal names only the format, and the second names version 1.01.
    QCOMPARE(QString::fromStdString(boxes[0]),
             QString::fromUtf8("a Dyna-Vision\u2122 XML format|ECG-DynaVision_L_example.zip"));
    QCOMPARE(
        QString::fromStdString(boxes[1]),
        QString::fromUtf8("a Dyna-Vision\u2122 XML ver. 1.01 format|ECG-DynaVision_L_example.zip"));
    QCOMPARE(title, QString("Dyna-Vision Format - ok.xml"));
    // Dyna-Vision leaves every value empty, so only the visible captions remain.
    QCOMPARE(facts, QStringList({"Signal Name:", "Description:", "Unit:", "Sampling rate:",
                                 "Num. of channels:"}));
    QVERIFY(lead.isEmpty());
    QCOMPARE(prompt_->Dialogs().size(), std::size_t(4));
    QVERIFY(prompt_->Messages().empty());
    // No sample file is written, because the reader window never converts.
    QVERIFY(!fs::exists(s.dir / "Temp1.tmp"));
    prep::SaveSettingsMode = 1;
  }

  void custoMedChecksThenWindowWithoutContinue() {
    prep::test::TessinaStart s('a');
    const int row = prep::test::RowOfKind(23);
    QVERIFY(row > 0);
    // Each file is created empty, padded to the given size and queued for the chooser at the Custo
    // med row.
    const auto sized = [&](const char* name, std::uintmax_t bytes) {
      { std::ofstream(s.dir / name, std::ios::binary); }
      fs::resize_file(s.dir / name, bytes);
      prompt_->ChooseFile((s.dir / name).string(), row);
    };
    // Sizes are counted in 4-byte units against kCustoMinUnits (n). odd.bin has n + 1 units and
    // short.bin has n − 9. ok.bin has n whole units plus 3 stray bytes and is still accepted.
    const std::uintmax_t n = prep::kCustoMinUnits;
    sized("odd.bin", 4 * (n + 1));
    sized("short.bin", 4 * (n - 9));
    sized("ok.bin", 4 * n + 3);
    prompt_->ChooseFile(std::nullopt);
    std::vector<std::string> boxes;
    s.form->ShowExMessage = [&boxes](bool, const std::string& phrase, const std::string&,
                                     const shared::TExampleFiles& ex) {
      boxes.push_back(phrase + "|" + ex.For('a'));
    };
    QString title, lead;
    QStringList facts;
    LookAndGoBack(s, "custo_med.png", false, &title, &facts, &lead);
    s.form->Open1Click();
    // Of the two refused files, one raises the example box and the other the "too short" message
    // checked below.
    QCOMPARE(boxes.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(boxes[0]),
             QString::fromUtf8("a Custo med\u2122 format|ECG-Custo_med_example.zip"));
    QCOMPARE(prompt_->Messages().size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(prompt_->Messages()[0].text),
             QString::fromUtf8("The selected Custo med\u2122 record is too short!"));
    QCOMPARE(prompt_->Beeps(), 2);  // one with each box
    QCOMPARE(title, QString::fromUtf8("Custo med\u00ae Format - ok.bin"));
    QCOMPARE(facts, QStringList({"Sampling rate: 1000 Hz", "Num. of chan.: 9"}));
    QCOMPARE(lead, QString("aVR"));
    QCOMPARE(prompt_->Dialogs().size(), std::size_t(4));
    QVERIFY(!fs::exists(s.dir / "Temp1.tmp"));
    prep::SaveSettingsMode = 1;
  }
};

QTEST_MAIN(TstUndescribedWindows)
#include "tst_undescribed_windows.moc"
