// An exception thrown while a reader window converts (a read that fails in a
// way the reader did not foresee) is reported by the application's guard and
// leaves the window as it was before "Continue": the normal cursor, no
// progress bar, and "Continue" converts once the recording reads again.
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Prompt.h"
#include "platform/qt/GuardedApplication.h"
#include "platform/qt/UnwoundEventLeaks.h"
#include "prep/core/TestFolder.h"
#include "prep/core/Variable.h"
#include "prep/core/qt/TessinaFixture.h"
#include "prep/handover/HandOverFiles.h"
#include "prep/readers/MemoryReader.h"
#include "prep/readers/ReaderFrame.h"
#include "prep/readers/qt/ReaderWindow.h"

namespace fs = std::filesystem;

namespace {

const QString kShots = "/tmp/i60";

// One channel of a sine wave held in memory.
struct SineReader : prep::test::MemoryReader {
  SineReader() {
    channel().id = "ECG";
    channel().rateHz = 250;
    for (int i = 0; i < 5000; ++i) values.push_back(500 * std::sin(i * 0.05));
  }
};

}  // namespace

class TstReaderWindowException : public QObject {
  Q_OBJECT

 private slots:
  void aThrownConversionLeavesTheWindowAsItWas() {
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scope(prompt);
    prep::test::TestFolder dir;
    prep::WorkFolder = dir.path().string();
    prep::SourceFileName = (dir / "memory.dat").string();
    SineReader reader;
    reader.atHalf = [] { throw std::runtime_error("the disk went away"); };
    prep::TFormatSettings settings;
    settings.ECGGain = 1;
    prep::TReaderWindow window(reader, settings);
    window.Fill(prep::SourceFileName, 1, 1, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.DataReady());
    auto* ok = window.findChild<QPushButton*>("OKBtn");
    QVERIFY(ok && ok->isEnabled());

    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(prompt.Messages().size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(prompt.LastText()),
             QString::fromStdString(platform::EscapedExceptionMessage("the disk went away")));
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(window.findChildren<QProgressBar*>().isEmpty());
    QVERIFY(window.isVisible());
    QVERIFY(window.result() != QDialog::Accepted);

    prep::test::Shot(window, kShots, "reader_after_thrown_conversion.png");

    // The recording reads again: the same window converts it, with one bar.
    int barsShown = 0;
    reader.atHalf = [&] {
      for (const QProgressBar* bar : window.findChildren<QProgressBar*>())
        barsShown += bar->isVisible() ? 1 : 0;
      prep::test::Shot(window, kShots, "reader_converting.png");
    };
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(barsShown, 1);
    QCOMPARE(prompt.Messages().size(), std::size_t(1));
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(window.Conversion().ok);
    QCOMPARE(window.Conversion().samples, std::int64_t(5000));
    QVERIFY(fs::exists(prep::ECGTempFile(dir.path())));
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(window.findChildren<QProgressBar*>().isEmpty());
  }
};

int main(int argc, char** argv) {
  platform::TGuardedApplication app(argc, argv);
  TstReaderWindowException test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_reader_window_exception.moc"
