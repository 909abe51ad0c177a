// The small dialogs of the main window, driven offscreen.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fstream>

#include "analysis/core/Help.h"
#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/ExForm.h"
#include "analysis/mainwindow/qt/MarkerDlg.h"
#include "analysis/mainwindow/qt/PatientDlg.h"
#include "analysis/mainwindow/qt/Screenshot.h"
#include "analysis/shell/qt/About.h"
#include "platform/Prompt.h"

using namespace belvaro;

namespace {

using testing::Shot;

// Runs `act` on the dialog once its modal loop has started.
template <class Dialog, class Act>
void WhenShown(Dialog& dialog, Act act) {
  // The zero-delay timer fires only once an event loop runs, which is the dialog's own modal loop
  // when this is queued just before the dialog is opened. Using the dialog as context drops the
  // call if the dialog is destroyed first. QTRY_VERIFY keeps processing events until the dialog is
  // visible, so `act` never runs against a dialog that is not yet up.
  QTimer::singleShot(0, &dialog, [&dialog, act] {
    QTRY_VERIFY(dialog.isVisible());
    act();
  });
}

// Binary mode keeps every "\r\n" as written, so the byte-for-byte comparison sees line endings
// too. A file that cannot be opened yields an empty string rather than an error.
std::string ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

class TestDialogs : public QObject {
  Q_OBJECT

 private slots:
  // Runs before every test function, so each one starts from ResetVariables and not from the
  // globals the previous test changed.
  void init() { ResetVariables(); }

  // The globals are set before the box is built, and the checks follow construction directly.
  void aboutBoxShowsIdentityAndMemory() {
    ProgramTitle = "SA-LTKorv";
    ProgramDescription = "Long-term Small Animal HRV Analysis";
    VersionText = "Ver. 1.2";
    TAboutBox box;
    QCOMPARE(box.windowTitle(), QString("About SA-LTKorv"));
    QCOMPARE(box.ProductName()->text(), QString("SA-LTKorv"));
    QCOMPARE(box.Description()->text(), QString("Long-term Small Animal HRV Analysis"));
    QCOMPARE(box.Version()->text(), QString("Ver. 1.2"));
    // Only the shape of the memory lines is checked, because the numbers depend on the machine
    // running the test.
    QVERIFY(box.PhysMem()->text().startsWith("Physical memory available: "));
    QVERIFY(box.PhysMem()->text().endsWith(" kB"));
    QVERIFY(
        QRegularExpression("^Memory in Use: \\d+ %$").match(box.MemoryLoad()->text()).hasMatch());
    QVERIFY(box.Link()->text().contains("https://"));
    Shot(box, "about");

    // ShowAboutBox returns once OK closes it.
    QTimer::singleShot(0, [] {
      // ShowAboutBox runs its own modal loop. This timer fires inside it, waits until that loop's
      // modal widget is an about box, and closes it, which lets ShowAboutBox return.
      QTRY_VERIFY(qobject_cast<TAboutBox*>(QApplication::activeModalWidget()));
      QApplication::activeModalWidget()->close();
    });
    ShowAboutBox();
  }

  void patientRecordWrittenWholeOnOk() {
    QTemporaryDir dir;
    PatientFileName = dir.filePath("rec01.rec").toStdString();
    // Records are indexed from 1 through PatientLines inclusive.
    for (int k = 1; k <= PatientLines; ++k) PatientRecord[k] = "old" + std::to_string(k);
    TPatientDlgForm dialog;
    Shot(dialog, "patient");
    WhenShown(dialog, [&] {
      QCOMPARE(dialog.Field(1)->text(), QString("old1"));
      QCOMPARE(dialog.Field(12)->text(), QString("old12"));
      dialog.Field(1)->setText("Ann Smith");
      dialog.Field(6)->clear();
      dialog.accept();
    });
    // The action queued by WhenShown runs inside the modal loop started here. Its edits reach
    // PatientRecord only because the dialog was accepted.
    QCOMPARE(sbPatientClick(dialog), TPatientResult::Saved);
    QCOMPARE(PatientRecord[1], std::string("Ann Smith"));
    QCOMPARE(PatientRecord[6], std::string());
    std::string expected;
    // The file is expected to hold every record line, each followed by "\r\n", including the
    // emptied field 6. So an empty field still takes a line, and the file has exactly PatientLines
    // lines.
    for (int k = 1; k <= PatientLines; ++k) expected += PatientRecord[k] + "\r\n";
    QCOMPARE(ReadAll(PatientFileName), expected);
  }

  void patientRecordCancelChangesNothing() {
    QTemporaryDir dir;
    PatientFileName = dir.filePath("rec01.rec").toStdString();
    PatientRecord[1] = "kept";
    TPatientDlgForm dialog;
    WhenShown(dialog, [&] {
      dialog.Field(1)->setText("changed");
      dialog.reject();
    });
    QCOMPARE(sbPatientClick(dialog), TPatientResult::Cancelled);
    QCOMPARE(PatientRecord[1], std::string("kept"));
    // Rejecting must neither copy the edited field back nor create the record file.
    QVERIFY(!QFile::exists(QString::fromStdString(PatientFileName)));
  }

  void patientRecordRefusesEmptyFileNameAndReportsWriteErrors() {
    // With this prompt installed for the rest of the test, error boxes are recorded and can be
    // counted instead of being shown.
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    TPatientDlgForm dialog;
    PatientFileName.clear();
    WhenShown(dialog, [&] {
      dialog.Field(2)->setText("17");
      dialog.accept();
    });
    // NotSaved is distinct from Cancelled: the dialog was accepted and its fields were copied, but
    // nothing was written because no file name was set.
    QCOMPARE(sbPatientClick(dialog), TPatientResult::NotSaved);
    QCOMPARE(PatientRecord[2], std::string("17"));  // the fields are kept
    QCOMPARE(prompt.Messages().size(), std::size_t(1));
    QCOMPARE(prompt.Messages()[0].kind, platform::PromptKind::Error);
    QVERIFY(prompt.LastText().find("No data file is loaded") != std::string::npos);

    QTemporaryDir dir;
    // The "missing" subfolder does not exist in the fresh temporary directory, so the write fails.
    // The second message must then name the file.
    PatientFileName = dir.filePath("missing/x.rec").toStdString();
    // The same dialog object is opened a second time, and the prompt's message count continues
    // from the first run.
    WhenShown(dialog, [&] { dialog.accept(); });
    QCOMPARE(sbPatientClick(dialog), TPatientResult::NotSaved);
    QCOMPARE(prompt.Messages().size(), std::size_t(2));
    QVERIFY(prompt.LastText().find("x.rec") != std::string::npos);
    QVERIFY(!QFile::exists(QString::fromStdString(PatientFileName)));
    QVERIFY(prompt.Failures().empty());
  }

  void markerListShowsEveryMarker() {
    TMarkerDlgForm dialog;
    // With no markers loaded, the list is empty but the heading is still set.
    SpeedButton1ClickOnce(dialog);
    QCOMPARE(dialog.Heading()->text(), QString("Time (s)  -  Text"));
    QVERIFY(dialog.List()->toPlainText().isEmpty());

    MarkerCount = 3;
    MarkerTimes[1] = 125.5;
    MarkerTexts[1] = "Tilt";
    MarkerTimes[2] = 300;
    MarkerTexts[2] = "Stand up";
    MarkerTimes[3] = 601.25;
    MarkerTexts[3] = "End";
    // The start time is a fraction of a day, so 10/24 is 10:00:00. Marker 1 at 125.5 s then reads
    // 10:2:5:500, and marker 3 at 601.25 s reads 10:10:1:250. Fields are printed without zero
    // padding.
    RecordStartTime = 10.0 / 24;
    TimeAxisHMS = true;
    SpeedButton1ClickOnce(dialog);
    QCOMPARE(dialog.Heading()->text(), QString("Time (h:m:s:ms)  -  Text"));
    QCOMPARE(dialog.List()->toPlainText(),
             QString("  10:2:5:500\t-  Tilt\n  10:5:0:0\t-  Stand up\n  10:10:1:250\t-  End"));
    Shot(dialog, "markers");
  }

  void informationBoxForAnRriFile() {
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    QTemporaryDir dir;
    ProgramFolder = dir.path().toStdString();
    const TExampleFiles examples{"RRI-Veltrasin_example.RRI",
                                 "RRI-L_Veltrasin_example.RRI",
                                 "SARRI-Veltrasin_example.RRI",
                                 "",
                                 "",
                                 "kind-1"};
    const std::string format = "a Veltrasin\u2122 RRI format";
    TExForm box;

    // With edition 'g', the box shows no help link.
    EditionCode = 'g';
    // The same box is reused for both editions, and each ExMessage call runs it modally until the
    // queued accept.
    WhenShown(box, [&] { box.accept(); });
    ExMessage(box, false, format, "", examples);
    QCOMPARE(prompt.Beeps(), 1);
    QCOMPARE(box.windowTitle(), QString("Information"));
    QCOMPARE(
        box.Line(2)->text(),
        QString::fromUtf8("Selected file is not a Veltrasin\u2122 RRI format compatible file."));
    QCOMPARE(box.Line(4)->text(),
             QString("The example file is not included in the downloaded package."));
    QVERIFY(box.Line(1)->text().isEmpty());
    QVERIFY(box.Link()->isHidden());
    Shot(box, "information-g");

    // With edition 'a', the box links into the help document. The link anchor is the last entry of
    // `examples`.
    EditionCode = 'a';
    WhenShown(box, [&] { box.accept(); });
    ExMessage(box, false, format, "", examples);
    QCOMPARE(box.Line(5)->text(), QString("For this format's description in the Help file, "));
    QVERIFY(!box.Link()->isHidden());
    QVERIFY(box.Link()->text().contains(
        QUrl::fromLocalFile(QString::fromStdString(ProgramFolder + "/" + HelpDocumentName()))
            .toString() +
        "#kind-1"));
    QVERIFY(box.Link()->text().contains("click here."));
    Shot(box, "information-a");
  }

 private:
  // Queues the accept before the click, so the marker dialog that SpeedButton1Click opens is
  // closed as soon as it is shown.
  void SpeedButton1ClickOnce(TMarkerDlgForm& dialog) {
    WhenShown(dialog, [&] { dialog.accept(); });
    SpeedButton1Click(dialog);
  }
};

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
