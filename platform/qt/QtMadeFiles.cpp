#include "platform/qt/QtMadeFiles.h"

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QPrinter>
#include <QToolButton>
#include <filesystem>
#include <set>

#include "platform/AtomicFile.h"

namespace platform {
namespace fs = std::filesystem;

TPrintedFile::TPrintedFile(const QPrinter& printer) {
  if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty()) return;
  const std::string file = printer.outputFileName().toStdString();
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) made_ = file;
}

TPrintedFile::~TPrintedFile() {
  if (!made_.empty()) ShareMadeWithFolderGroup(made_);
}

namespace {

// The names in `folder`.
std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.insert(it->path().filename().string());
  return names;
}

// Qt's file dialog makes a new folder in the folder it shows, under the
// umask, by its private command. That command runs here between a look
// before and a look after, and what it made gets the rule.
void ShareNewFolders(QFileDialog* dialog) {
  if (dialog->property("belvaroSharesNewFolders").toBool()) return;
  dialog->setProperty("belvaroSharesNewFolders", true);
  const auto makeFolder = [dialog] {
    const fs::path folder = dialog->directory().absolutePath().toStdString();
    const std::set<std::string> before = NamesIn(folder);
    QMetaObject::invokeMethod(dialog, "_q_createDirectory");
    for (const std::string& name : NamesIn(folder))
      if (!before.contains(name)) ShareMadeWithFolderGroup(folder / name);
  };
  if (auto* action = dialog->findChild<QAction*>("qt_new_folder_action");
      action &&
      QObject::disconnect(action, SIGNAL(triggered()), dialog, SLOT(_q_createDirectory())))
    QObject::connect(action, &QAction::triggered, dialog, makeFolder);
  if (auto* button = dialog->findChild<QToolButton*>("newFolderButton");
      button && QObject::disconnect(button, SIGNAL(clicked()), dialog, SLOT(_q_createDirectory())))
    QObject::connect(button, &QToolButton::clicked, dialog, makeFolder);
}

class TFileDialogWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* dialog = qobject_cast<QFileDialog*>(watched)) ShareNewFolders(dialog);
    return false;
  }
};

}  // namespace

void ShareFoldersMadeInFileDialogs() {
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  auto* app = QApplication::instance();
  constexpr const char* kName = "belvaroFileDialogWatch";
  if (!app || app->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)) return;
  auto* watch = new TFileDialogWatch(app);
  watch->setObjectName(kName);
  app->installEventFilter(watch);
}

}  // namespace platform
