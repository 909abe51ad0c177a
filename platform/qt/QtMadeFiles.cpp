#include "platform/qt/QtMadeFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPrinter>
#include <QToolButton>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/AtomicFile.h"

namespace platform {
namespace fs = std::filesystem;

// Whether `pdf` is a whole PDF file as Qt's engine writes it: its end names
// where its cross-reference table starts, and each object that table lists
// starts where it says. A write that failed partway leaves the end missing
// (the engine stops writing at the first failure) or the offsets wrong.
bool IsWholePdf(const std::string& pdf) {
  std::string_view text(pdf);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  const std::size_t start = text.rfind("startxref");
  if (!pdf.starts_with("%PDF-") || !text.ends_with("%%EOF") || start == std::string_view::npos)
    return false;
  std::istringstream end(std::string(text.substr(start + 9)));
  std::size_t table = 0;
  if (!(end >> table) || table >= pdf.size() || pdf.compare(table, 4, "xref") != 0) return false;
  // Sections of "<first object> <count>", then "<offset> <generation> n|f" each.
  std::istringstream entries(pdf.substr(table + 4));
  std::string first;
  bool listed = false;
  while (entries >> first && first != "trailer") {
    long long number = 0, count = 0;
    const auto [rest, ec] = std::from_chars(first.data(), first.data() + first.size(), number);
    if (ec != std::errc() || rest != first.data() + first.size() || !(entries >> count) ||
        number < 0 || count < 0 || count > std::numeric_limits<long long>::max() - number)
      return false;
    for (long long n = number; n < number + count; ++n) {
      unsigned long long offset = 0;
      int generation = 0;
      std::string kind;
      if (!(entries >> offset >> generation >> kind)) return false;
      if (kind != "n") continue;
      const std::string object = std::to_string(n) + " " + std::to_string(generation) + " obj";
      if (offset >= pdf.size() || pdf.compare(offset, object.size(), object) != 0) return false;
      listed = true;
    }
  }
  return listed && first == "trailer";
}

namespace {

// The print goes to the PDF engine, not to a preview's pages.
bool PrintsToPdfFile(QPrinter& printer) {
  return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty() &&
         printer.paintEngine() && printer.paintEngine()->type() == QPaintEngine::Pdf;
}

}  // namespace

TPrintedFile::TPrintedFile(QPrinter& printer) : printer_(printer) {
  if (!PrintsToPdfFile(printer)) return;
  target_ = printer.outputFileName();
  const fs::path file = target_.toStdString();
  const fs::path resolved = FollowLinks(file);
  struct stat st {};
  printsOver_ = !resolved.empty() && ::lstat(resolved.c_str(), &st) == 0;
  writer_ = std::make_unique<AtomicFileWriter>();
  // The writer makes the temporary with what the file is to have.
  ready_ = writer_->Open(file, &error_);
  if (!ready_) {
    refusedFile_ = !resolved.empty() && !RefusedReplacement(resolved).empty();
    return;
  }
  // The printer's engine opens the pipe by its name under /proc and writes
  // it; where /proc cannot lend it, the engine writes the temporary itself.
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) == 0) {
    const std::string through = "/proc/self/fd/" + std::to_string(ends[1]);
    if (::access(through.c_str(), W_OK) == 0) {
      printerEnd_ = ends[1];
      copier_ = std::thread([this, from = ends[0]] {
        std::vector<char> block(std::size_t{1} << 16);
        for (;;) {
          const ssize_t got = ::read(from, block.data(), block.size());
          if (got < 0 && errno == EINTR) continue;
          if (got <= 0) break;
          // Read to the end whatever happens: the printer's writes must not
          // meet a closed pipe.
          if (!failed_.load() &&
              !writer_->Write(std::string_view(block.data(), static_cast<std::size_t>(got))))
            failed_.store(true);
        }
        ::close(from);
      });
      printer.setOutputFileName(QString::fromStdString(through));
      return;
    }
    ::close(ends[0]);
    ::close(ends[1]);
  }
  printer.setOutputFileName(QString::fromStdString(writer_->TemporaryPath().string()));
}

TPrintedFile::~TPrintedFile() {
  EndCopy();
  if (!target_.isEmpty() && !printer_.paintingActive()) printer_.setOutputFileName(target_);
}

void TPrintedFile::Begun() {
  if (printerEnd_ >= 0) ::close(std::exchange(printerEnd_, -1));
}

void TPrintedFile::EndCopy() {
  Begun();
  if (copier_.joinable()) copier_.join();
}

bool TPrintedFile::Commit() {
  if (!writer_ || !ready_) return ready_;
  printer_.setOutputFileName(target_);
  EndCopy();
  // A failed write, or a failed sync, is said with the system's reason.
  if (!writer_->Finish(&error_)) return false;
  std::string pdf;
  {
    std::ifstream in(writer_->TemporaryPath(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in) pdf = std::move(bytes).str();
  }
  if (!IsWholePdf(pdf)) {
    writer_->Discard();
    error_ = NotWholeText();
    return false;
  }
  // Renamed as every save is; a failure there keeps the old file.
  return writer_->Commit(&error_);
}

void TPrintedFile::Abandon() {
  if (!writer_ || !ready_) return;
  printer_.setOutputFileName(target_);
  EndCopy();
  if (writer_->Finish(&error_)) error_ = NotWholeText();
  writer_->Discard();
}

// Where every write succeeded and Qt's engine still left no whole PDF (a
// failure inside the engine, whose reason it does not tell).
std::string TPrintedFile::NotWholeText() const {
  return "Cannot write file " + target_.toStdString() + ": the PDF could not be made whole";
}

namespace {

// Qt's file dialog makes a new folder under the umask, in the folder it
// shows, and at once opens an editor on its name, "New Folder" selected for
// the member to type over. The folder gets the rule once that editor has
// closed, under the name it then has: changed while the editor is open, the
// dialog's refresh of the changed folder would end that selection, and what
// the member types would be added to "New Folder". The folder is known by
// what it is, not by its name, so that only what this dialog made is given
// anything: whatever else of the member's lies there, and anything that
// takes the name meanwhile (a link, say), is left as it is.
class TNewFolders : public QObject {
 public:
  explicit TNewFolders(QFileDialog* dialog) : QObject(dialog), dialog_(dialog) {
    setObjectName("belvaroNewFolders");
    // Connected after the dialog's own New Folder command, so run once that
    // has made the folder and opened the editor on it.
    if (auto* action = dialog->findChild<QAction*>("qt_new_folder_action"))
      connect(action, &QAction::triggered, this, &TNewFolders::Note);
    if (auto* button = dialog->findChild<QToolButton*>("newFolderButton"))
      connect(button, &QToolButton::clicked, this, &TNewFolders::Note);
    // And whatever is still noted once the dialog shows another folder or
    // ends, which is before the program saves anything.
    connect(dialog, &QFileDialog::directoryEntered, this, &TNewFolders::Share);
    connect(dialog, &QDialog::finished, this, &TNewFolders::Share);
  }
  ~TNewFolders() override { Share(); }
  TNewFolders(const TNewFolders&) = delete;
  TNewFolders& operator=(const TNewFolders&) = delete;

 private:
  struct TMade {
    fs::path in;  // the folder it was made in
    dev_t device;
    ino_t inode;
  };

  // The folder just made: the one whose name the open editor shows.
  void Note() {
    auto* editor = qobject_cast<QLineEdit*>(dialog_->focusWidget());
    if (!editor) return;
    for (auto* view : dialog_->findChildren<QAbstractItemView*>()) {
      if (editor->parentWidget() != view->viewport()) continue;
      const QModelIndex index = view->currentIndex();
      const fs::path made = index.data(QFileSystemModel::FilePathRole).toString().toStdString();
      struct stat st {};
      if (index.data(QFileSystemModel::FileNameRole).toString() != editor->text() || made.empty() ||
          ::lstat(made.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return;
      made_.push_back({made.parent_path(), st.st_dev, st.st_ino});
      connect(view->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, &TNewFolders::Share,
              Qt::UniqueConnection);
      return;
    }
  }

  // Each folder noted, under whatever name it now has in the folder it was
  // made in, gets the rule.
  void Share() {
    for (const TMade& made : std::exchange(made_, {})) {
      DIR* folder = ::opendir(made.in.c_str());
      if (!folder) continue;
      fs::path found;
      while (const dirent* entry = ::readdir(folder)) {
        struct stat st {};
        const fs::path path = made.in / entry->d_name;
        // By what lstat says: a listing's inode numbers differ on some file systems.
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == made.device &&
            st.st_ino == made.inode) {
          found = path;
          break;
        }
      }
      ::closedir(folder);
      // Only while it is still the folder found: a folder renamed onto that
      // name meanwhile (another member's doing) keeps what it has.
      if (!found.empty()) ShareMadeWithFolderGroup(found, made.device, made.inode);
    }
  }

  QFileDialog* dialog_;
  std::vector<TMade> made_;
};

class TFileDialogWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* dialog = qobject_cast<QFileDialog*>(watched);
          dialog && !dialog->findChild<QObject*>("belvaroNewFolders", Qt::FindDirectChildrenOnly))
        new TNewFolders(dialog);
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
