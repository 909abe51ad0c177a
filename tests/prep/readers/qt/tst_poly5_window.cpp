// A Poly5 file through the open command: the reader window shows the
// calibrated channel and its facts, and "Continue" writes the sample file
// with the header's rate and sets the recording's start.
#include <qcustomplot.h>

#include <QLabel>
#include <QTest>

#include "platform/Prompt.h"
#include "prep/core/InputKinds.h"
#include "prep/core/qt/TessinaFixture.h"
#include "prep/readers/qt/ReaderWindow.h"
#include "prep/readers/qt/RegisterReaders.h"

namespace fs = std::filesystem;

class TstPoly5Window : public QObject {
  Q_OBJECT

  prep::test::PromptScope prompts_;
  // Set anew by init() for each test from prompts_.Begin(); each test queues its file choices on
  // it before running the open command.
  platform::ScriptedPrompt* prompt_ = nullptr;

 private slots:
  void initTestCase() { prep::RegisterReaders(); }
  void init() { prompt_ = prompts_.Begin(); }
  // prompts_.End() gives a non-empty text when the prompt script reports a failure, and QVERIFY2
  // makes that text the failure message of the test that just ran.
  void cleanup() {
    const std::string failure = prompts_.End();
    QVERIFY2(failure.empty(), failure.c_str());
  }

  void poly5FileShowsItsChannelAndConverts() {
    prep::test::TessinaStart s('g');
    // Scans every row from 1 to InputKindCount for input kind 15. The last matching row wins, and
    // row stays 0 when none matches, which the QVERIFY below rejects.
    int row = 0;
    for (int r = 1; r <= prep::InputKindCount; ++r)
      if (prep::InputKindOfRow(r) == 15) row = r;
    QVERIFY(row > 0);
    const fs::path file = fs::path(FIXTURE_DIR) / "../poly5/v204.S00";
    prompt_->ChooseFile(file.string(), row);
    QString title, rate, comment;
    int points = 0;
    // Replaces the running of modal dialogs. Only a reader window is driven; any other dialog is
    // answered Accepted at once. The labels and point count are read before OKBtnClick converts,
    // and the window's own result is returned so the open command sees the user's answer.
    s.form->ExecDialog = [&](QDialog& d) {
      auto* w = qobject_cast<prep::TReaderWindow*>(&d);
      if (!w) return static_cast<int>(QDialog::Accepted);
      w->resize(1000, 560);
      w->show();
      QTest::qWait(20);
      prep::test::Shot(*w, "/tmp/i25", "poly5.png");
      title = w->windowTitle();
      rate = w->findChild<QLabel*>("LabelSR")->text();
      comment = w->findChild<QLabel*>("LabelCL")->text();
      points = w->Chart()->graph(1)->dataCount();
      w->OKBtnClick();
      const int result = w->result();
      w->hide();
      return result;
    };
    // Runs the whole chain synchronously: the scripted file choice, the reader window through
    // ExecDialog and the conversion. Only after it returns are the captured values compared.
    s.form->Open1Click();
    QCOMPARE(title, QString("Poly5/TMS32 Format - v204.S00"));
    QCOMPARE(rate, QString("250 Hz"));
    QCOMPARE(comment, QString("ECG I"));
    QCOMPARE(points, 475);  // every second of 950 periods
    QCOMPARE(QString::fromStdString(prep::RecordingDate), QString("11-7-2005"));
    QCOMPARE(prep::Format(prep::FormatSection::Poly5TMS).SamplingRate, 250);
    prep::SaveSettingsMode = 1;
  }
};

QTEST_MAIN(TstPoly5Window)
#include "tst_poly5_window.moc"
