// A Repository command that waits for another program to leave the
// Repository folder keeps the main window drawn, under the busy cursor,
// and lets nothing the user does start a second command meanwhile.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "platform/Prompt.h"
#include "prep/core/Repository.h"
#include "prep/core/Variable.h"
#include "prep/core/qt/TessinaFixture.h"
#include "prep/handover/HandOverFiles.h"

namespace fs = std::filesystem;
using prep::test::Start;

namespace {

// Counts the paintings of the widgets of one window.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* window) : window_(window) {}
  int paints = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == window_) ++paints;
    return false;
  }

 private:
  QWidget* window_;
};

// The number of colours in an image: one for a window never drawn.
std::size_t Colours(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y));
  return colours.size();
}

}  // namespace

class TstRepositoryWait : public QObject {
  Q_OBJECT

  prep::test::TestPrompt prompt_;

 private slots:
  void init() { prompt_.Install(); }
  void cleanup() {
    const std::string failure = prep::test::EndWindowTest(prompt_);
    QVERIFY2(failure.empty(), failure.c_str());
  }

  // Repository > Save while another program holds the Repository: the
  // window, shown just before, is drawn during the wait, the busy cursor
  // shows, a close of the window is refused and Ctrl+F2 starts no second
  // save. The other program lets go from inside the wait, and the save ends
  // as any other.
  void theWindowIsDrawnWhileASaveWaits() {
    Start s('g');
    const fs::path work = s.dir.path(), repository = prep::RepositoryFolder(work);
    std::string error;
    QVERIFY(prep::WriteSampleFile(prep::ECGTempFile(work), std::vector<std::int16_t>(600, 5), 500,
                                  error));
    prep::BeatCount = 3;
    for (std::size_t i = 0; i < 3; ++i) {
      prep::BeatTimes[i] = 0.5 * static_cast<double>(i + 1);
      prep::RRIntervals[i] = 500;
    }
    prep::SourceFileName = (work / "EXAM01.ACQ").string();
    prep::RepositoryName.clear();
    auto* save = s.form->findChild<QAction*>("Save1");
    QVERIFY(save);
    save->setEnabled(true);

    fs::create_directories(repository);
    int held =
        ::open(prep::RepositoryLockFile(repository).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
    // Only a bound, should the wait never let the window be drawn.
    const auto wait = prep::RepositoryLockWait;
    prep::RepositoryLockWait = std::chrono::seconds(20);

    PaintCounter counter(s.form.get());
    qApp->installEventFilter(&counter);
    bool inWait = false, closed = true;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    std::size_t colours = 0;
    std::size_t shownInWait = 0;
    // Runs at each pause of the wait until the window has been drawn.
    std::function<void()> look = [&] {
      if (counter.paints == 0) {
        QMetaObject::invokeMethod(qApp, look, Qt::QueuedConnection);
        return;
      }
      inWait = prep::RepositoryLockPause != nullptr;
      if (const QCursor* c = QApplication::overrideCursor()) cursor = c->shape();
      const QImage image = s.form->screen()->grabWindow(s.form->winId()).toImage();
      colours = Colours(image);
      if (const char* root = std::getenv("BELVARO_SCREENSHOT_DIR")) {
        fs::create_directories(fs::path(root) / "repository");
        image.save(QString::fromStdString(
            (fs::path(root) / "repository" / "window_during_wait.png").string()));
      }
      closed = s.form->close();
      QTest::keyClick(s.form.get(), Qt::Key_F2, Qt::ControlModifier);
      shownInWait = prompt_->Messages().size();
      ::close(held);
      held = -1;
    };
    QMetaObject::invokeMethod(qApp, look, Qt::QueuedConnection);
    s.form->show();
    s.form->Save1Click();
    qApp->removeEventFilter(&counter);
    prep::RepositoryLockWait = wait;
    if (held >= 0) ::close(held);

    QVERIFY(inWait);
    QVERIFY(counter.paints > 0);
    QVERIFY2(colours > 10, "the window was not drawn");
    QCOMPARE(cursor, Qt::BusyCursor);
    QVERIFY(!closed);
    QVERIFY(s.form->isVisible());
    QCOMPARE(shownInWait, std::size_t{0});
    const auto& shown = prompt_->Messages();
    QCOMPARE(shown.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(shown[0].text), QString(prep::RepositorySavedMessage));
    QVERIFY(fs::exists(repository / "EXAM01.rpr"));
    // Once the command has ended, the key does start a save: it asks
    // whether to replace the entry.
    prompt_->Answer(platform::PromptAnswer::No);
    QTest::keyClick(s.form.get(), Qt::Key_F2, Qt::ControlModifier);
    QCOMPARE(shown.size(), std::size_t{2});
    QCOMPARE(QString::fromStdString(shown[1].text),
             QString::fromStdString(prep::RepositoryReplaceQuestion(repository / "EXAM01.rpr")));
  }
};

QTEST_MAIN(TstRepositoryWait)
#include "tst_repository_wait.moc"
