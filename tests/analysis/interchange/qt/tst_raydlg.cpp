// The beat-class dialog of the Pathfinder importers: its description, its
// check boxes and the options it keeps on "Back".
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fstream>

#include "analysis/core/Variable.h"
#include "analysis/interchange/DelMarReynolds.h"
#include "analysis/interchange/qt/ImporterWindowFixture.h"
#include "analysis/interchange/qt/RayDlg.h"
#include "analysis/mainwindow/qt/Screenshot.h"

using namespace belvaro;

namespace {

using testing::RunningForm;
using testing::Shot;

// Writes a header line with runs of spaces, then 30 rows "k.0 0.812 c" where c is 3 on every fifth
// row (k 4, 9, …) and 2 otherwise.
std::string TextExport(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "10   20 30\r\n";
  for (int k = 0; k < 30; ++k) out << k << ".0 0.812 " << (k % 5 == 4 ? 3 : 2) << "\r\n";
  return path;
}

// Acts on the dialog once it is shown.
void WhenShown(TRayDlgForm& dialog, std::function<void(TRayDlgForm&)> act) {
  // A zero timer fires only once the event loop runs, which is inside the dialog's modal loop;
  // QTRY_VERIFY waits until it is visible before act runs, and &dialog as context drops the call
  // if the dialog is destroyed first.
  QTimer::singleShot(0, &dialog, [&dialog, act] {
    QTRY_VERIFY(dialog.isVisible());
    act(dialog);
  });
}

bool Same(const TReynoldsOptions& a, const TReynoldsOptions& b) {
  return a.Aberrant == b.Aberrant && a.Inhibited == b.Inhibited && a.Paced == b.Paced &&
         a.Hrvexc == b.Hrvexc;
}

}  // namespace

class TestRayDlg : public QObject {
  Q_OBJECT

 private slots:
  void continueTakesTheBoxesAndBackKeepsTheOptions() {
    RunningForm run;
    QTemporaryDir dir;
    const std::string source = TextExport(dir.path().toStdString() + "/holter.txt");
    // ImportDialog gives the dialog instance the form uses, so WhenShown can act on the one that
    // ask shows.
    auto& dialog = ImportDialog<TRayDlgForm>(*run.form);
    const auto ask = ReynoldsOptionsDialog(ReynoldsTextKind);
    const TReynoldsOptions start{false, true, false, false};
    SetReynoldsOptions(start);

    WhenShown(dialog, [](TRayDlgForm& d) {
      QVERIFY(d.CheckBox2->isChecked());
      d.CheckBox1->setChecked(true);
      d.CheckBox2->setChecked(false);
      d.CancelBtn->click();
    });
    // Cancel returns false and the stored options stay as set, despite the boxes changed before
    // it.
    QVERIFY(!ask(*run.form, source));
    QVERIFY(Same(ReynoldsOptions(), start));

    WhenShown(dialog, [source](TRayDlgForm& d) {
      QCOMPARE(d.windowTitle(), QString::fromStdString("File: " + source));
      QCOMPARE(d.Label1->text(), QString("Remove:"));
      QCOMPARE(d.CheckBox3->text(), QString("Paced beats"));
      // The shown state is the stored one, not what was clicked before Back.
      QVERIFY(!d.CheckBox1->isChecked());
      QVERIFY(d.CheckBox2->isChecked());
      // The preview collapses runs of spaces ("10   20 30" becomes "10 20 30") and shows 22 lines
      // of the 31-line file.
      const QStringList lines = d.Memo1->toPlainText().split('\n');
      QCOMPARE(lines.size(), 22);
      QCOMPARE(lines[0], QString("10 20 30"));
      QCOMPARE(lines[1], QString("0.0 0.812 2"));
      d.CheckBox1->setChecked(true);
      d.CheckBox4->setChecked(true);
      Shot(d, "raydlg-text");
      d.OKBtn->click();
    });
    QVERIFY(ask(*run.form, source));
    // OK stores the boxes in field order: CheckBox1 as Aberrant, CheckBox4 as Hrvexc, CheckBox2
    // kept as Inhibited.
    QVERIFY(Same(ReynoldsOptions(), TReynoldsOptions{true, true, false, true}));
  }

  void binaryDescription() {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/holter.dat";
    {
      std::string b = "Research export";
      b.resize(64, '\0');
      b += "TAPE0001";
      b += std::string("\x3A\x02\0\0\x10\x04\0\0", 8);  // 9:30 to 17:20
      b.resize(134, '\0');
      b[132] = 0x20;
      b[133] = 0x43;
      std::ofstream(path, std::ios::binary) << b;
    }
    TRayDlgForm dialog;
    dialog.Fill(path, ReynoldsDescription(ReynoldsDatKind, path), {});
    const QString text = dialog.Memo1->toPlainText();
    QVERIFY(text.startsWith(
        "Data format compatible with Pathfinder v8.307 onwards.\n\nResearch export\nTAPE0001"));
    QVERIFY(text.contains("Start time (hour:minute):\t9:30"));
    // The duration is end minus start: 17:20 minus 9:30 gives 7:50.
    QVERIFY(text.contains("Record duration (hour:minute):\t7:50"));
    Shot(dialog, "raydlg-binary");
  }
};

QTEST_MAIN(TestRayDlg)
#include "tst_raydlg.moc"
