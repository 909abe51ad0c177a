#pragma once
// Drives Qt's own file dialog as a user would, for tests that run the real
// prompt: once the dialog is up, notes what it shows, picks a row of "Files
// of type", types a file name and accepts (or cancels). The test sets
// Qt::AA_DontUseNativeDialogs so that the dialog is Qt's.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <memory>

namespace platform::test {

// What the dialog showed when it came up.
struct FileDialogSeen {
  bool shown = false;
  QString row;       // the "Files of type" text
  QString fileName;  // the name offered
  QString folder;    // the folder it opened in
};

// Calls `act` with the next modal dialog of type T once it is up, polled
// every 10 ms at most `tries` times (500: about five seconds); nothing
// when none came up.
template <class T, class Act>
void WhenModalUp(Act act, int tries = 500) {
  auto* poll = new QTimer(qApp);
  auto polled = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, poll, [=] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog && ++*polled < tries) return;
    poll->deleteLater();
    if (dialog) act(*dialog);
  });
  poll->start(10);
}

// Waits (up to about five seconds) for the next file dialog, then picks
// filter row `row` (from 1), enters `file` and accepts; an empty `file`
// cancels. `beforeAccept` sees the dialog with the choice made.
inline void ChooseInFileDialog(int row, const QString& file, FileDialogSeen* seen = nullptr,
                               std::function<void(QFileDialog&)> beforeAccept = {}) {
  WhenModalUp<QFileDialog>([=](QFileDialog& d) {
    auto* types = d.findChild<QComboBox*>("fileTypeCombo");
    auto* name = d.findChild<QLineEdit*>("fileNameEdit");
    if (!types || !name) return d.reject();
    if (seen) *seen = {true, types->currentText(), name->text(), d.directory().absolutePath()};
    if (file.isEmpty()) return d.reject();
    types->setCurrentIndex(row - 1);
    emit types->activated(row - 1);
    name->setText(file);
    if (beforeAccept) beforeAccept(d);
    QMetaObject::invokeMethod(&d, "accept");
  });
}

}  // namespace platform::test
