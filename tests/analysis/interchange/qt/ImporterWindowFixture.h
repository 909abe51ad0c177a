#pragma once
// The main window started in a fresh program folder with a scripted prompt,
// for the window tests of the importers.
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>

#include "analysis/mainwindow/qt/MainForm.h"
#include "analysis/mainwindow/qt/MainFormFixture.h"
#include "platform/Prompt.h"

namespace belvaro::testing {

// Runs `act` on the active modal dialog once its loop has started.
inline void WhenModal(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* modal = nullptr;
    QTRY_VERIFY((modal = QApplication::activeModalWidget()) != nullptr);
    act(modal);
  });
}

struct RunningForm {
  RunningForm() : folder(InstalledFolder(dir)), scoped(prompt) {
    form = StartMainForm('a', folder);
  }
  QTemporaryDir dir;
  std::string folder;
  platform::ScriptedPrompt prompt;
  platform::ScopedPrompt scoped;
  std::unique_ptr<TMainForm> form;
};

}  // namespace belvaro::testing
