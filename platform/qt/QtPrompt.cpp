#include "platform/qt/QtPrompt.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTextDocument>
#include <algorithm>

#include "platform/qt/QtStrings.h"

namespace platform {
namespace {

std::string S(const QString& s) { return s.toUtf8().toStdString(); }

QString Caption(const std::string& caption) {
  return caption.empty() ? QApplication::applicationDisplayName() : Q(caption);
}

// A pattern that matches its letters in either case: file names on Linux
// are case-sensitive, while the programs' masks ("*.ACQ") name a format, not
// a spelling.
QString AnyCase(const QString& pattern) {
  QString out;
  for (const QChar c : pattern) {
    const QChar lower = c.toLower(), upper = c.toUpper();
    out += lower == upper ? QString(c) : QString("[%1%2]").arg(lower, upper);
  }
  return out;
}

// Qt's filters of a "Description|*.ext" filter, and beside them the text
// each row shows in the dialog.
struct QtFilterRows {
  QStringList filters, shown;
};

QtFilterRows QtFilters(const std::string& filter) {
  QtFilterRows rows;
  for (const FileFilter& f : ParseFileFilter(filter)) {
    QString patterns;
    QStringList anyCase;
    for (const std::string& p : f.patterns) {
      patterns += (patterns.isEmpty() ? "" : " ") + Q(p);
      if (!anyCase.contains(AnyCase(Q(p)))) anyCase << AnyCase(Q(p));
    }
    QString text = Q(f.description);
    if (!text.contains(QLatin1Char('(')) || !text.trimmed().endsWith(QLatin1Char(')')))
      text += " (" + patterns + ")";
    // Qt reads the patterns from the last parentheses and, with the filter
    // details hidden, shows the text before them: the description as written.
    rows.filters << text + " (" + anyCase.join(' ') + ")";
    rows.shown << text.simplified();
  }
  return rows;
}

// The row (from 1) of the filter a dialog reports as chosen; 0 when none.
// Depending on the Qt version and on whether the dialog is Qt's own or the
// desktop's, the report is the whole filter or only the text the row shows.
int ChosenRow(const QString& selected, const QtFilterRows& rows) {
  if (const auto i = rows.filters.indexOf(selected); i >= 0) return int(i) + 1;
  if (const auto i = rows.shown.indexOf(selected.simplified()); i >= 0) return int(i) + 1;
  return 0;
}

std::optional<std::string> FileResult(const QString& chosen, const QString& selectedFilter,
                                      const QtFilterRows& rows, int* filterIndex) {
  if (chosen.isEmpty()) return std::nullopt;
  if (filterIndex)
    if (const int row = ChosenRow(selectedFilter, rows); row > 0) *filterIndex = row;
  return S(chosen);
}

QString InitialFilter(const QtFilterRows& rows, const int* filterIndex) {
  if (!filterIndex || *filterIndex < 1 || *filterIndex > rows.filters.size()) return {};
  return rows.filters[*filterIndex - 1];
}

// The folder a dialog starts in: the nearest one that exists. Given a folder
// that does not exist, Qt would open its parent and offer the missing
// folder's name as the file name.
QString ExistingFolder(const std::string& folder) {
  QString path = QDir::cleanPath(Q(folder));
  if (path.isEmpty()) return path;
  while (!QFileInfo(path).isDir()) {
    const QString parent = QFileInfo(path).path();
    if (parent == path) return {};
    path = parent;
  }
  return path;
}

// The window a box stands over: the active one, or, while the window system
// has not yet activated any (a message right after start-up), the visible
// main window.
QWidget* DialogParent() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && qobject_cast<QMainWindow*>(w)) return w;
  return nullptr;
}

// The room a box has on its screen; empty when there is no screen.
QRect Available(const QWidget& box) {
  const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// Whether `box` would stand taller than its screen. Its text is measured
// as the box lays it out, at a width it never goes below, with words
// broken where a line cannot hold one; beside it, room for the icon's
// margins, the buttons and the window's title bar.
bool TallerThanScreen(const QMessageBox& box) {
  const QRect available = Available(box);
  if (available.isEmpty()) return false;
  constexpr int kLabelWidth = 400, kIconColumn = 100, kRoomAround = 200;
  QTextDocument document;
  document.setDocumentMargin(0);
  document.setDefaultFont(box.font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  document.setDefaultTextOption(option);
  document.setPlainText(box.text());
  document.setTextWidth(std::min(kLabelWidth, available.width() / 2 - kIconColumn));
  return document.size().height() + kRoomAround > available.height();
}

// The box's text, too tall for it, in a dialog that fits the screen: the
// text scrolls, the icon, title and buttons are the box's own. Returns the
// button pressed, as QMessageBox::exec does; 0 when the dialog was closed.
int ExecScrolling(const QMessageBox& box) {
  QDialog dialog(box.parentWidget());
  dialog.setWindowTitle(box.windowTitle());
  auto* icon = new QLabel(&dialog);
  icon->setPixmap(box.iconPixmap());
  icon->setAlignment(Qt::AlignTop);
  auto* text = new QPlainTextEdit(box.text(), &dialog);
  text->setReadOnly(true);
  text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  auto* buttons =
      new QDialogButtonBox(QDialogButtonBox::StandardButtons(int(box.standardButtons())), &dialog);
  QObject::connect(buttons, &QDialogButtonBox::clicked, &dialog,
                   [&](QAbstractButton* b) { dialog.done(int(buttons->standardButton(b))); });
  // Enter presses the box's default button, else the first.
  QPushButton* enter = buttons->buttons().isEmpty()
                           ? nullptr
                           : qobject_cast<QPushButton*>(buttons->buttons().front());
  if (QPushButton* chosen = box.defaultButton())
    enter = buttons->button(QDialogButtonBox::StandardButton(box.standardButton(chosen)));
  if (enter) {
    enter->setDefault(true);
    enter->setFocus();
  }
  auto* layout = new QGridLayout(&dialog);
  layout->addWidget(icon, 0, 0);
  layout->addWidget(text, 0, 1);
  layout->addWidget(buttons, 1, 0, 1, 2);
  const QRect available = Available(box);
  dialog.resize(std::min(640, available.width()), available.height() * 2 / 3);
  return dialog.exec();
}

}  // namespace

QString QtFilterText(const std::string& filter) { return QtFilters(filter).filters.join(";;"); }

PromptAnswer QtPrompt::Message(PromptKind kind, const std::string& text, PromptButtons buttons,
                               const std::string& caption) {
  QMessageBox box(DialogParent());
  switch (kind) {
    case PromptKind::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case PromptKind::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case PromptKind::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case PromptKind::Confirmation:
      box.setIcon(QMessageBox::Question);
      break;
  }
  box.setWindowTitle(Caption(caption));
  // Messages quote file names and file contents: never taken for markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(Q(DisplayText(text)));
  switch (buttons) {
    case PromptButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case PromptButtons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case PromptButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case PromptButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    case PromptButtons::Retry:
      box.setStandardButtons(QMessageBox::Retry);
      break;
    case PromptButtons::YesNoDefaultNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::No);
      break;
  }
  switch (TallerThanScreen(box) ? ExecScrolling(box) : box.exec()) {
    case QMessageBox::Ok:
      return PromptAnswer::Ok;
    case QMessageBox::Yes:
      return PromptAnswer::Yes;
    case QMessageBox::No:
      return PromptAnswer::No;
    case QMessageBox::Cancel:
      return PromptAnswer::Cancel;
    case QMessageBox::Retry:
      return PromptAnswer::Retry;
    default:
      // Closed by the window's close button or Esc.
      return buttons == PromptButtons::Ok      ? PromptAnswer::Ok
             : buttons == PromptButtons::Retry ? PromptAnswer::Retry
             : buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoDefaultNo
                 ? PromptAnswer::No
                 : PromptAnswer::Cancel;
  }
}

void QtPrompt::Beep() { QApplication::beep(); }

std::optional<std::string> QtPrompt::OpenFileName(const std::string& caption,
                                                  const std::string& folder,
                                                  const std::string& filter, int* filterIndex) {
  const QtFilterRows rows = QtFilters(filter);
  QString selected = InitialFilter(rows, filterIndex);
  const QString chosen = QFileDialog::getOpenFileName(
      DialogParent(), Caption(caption), ExistingFolder(folder), rows.filters.join(";;"), &selected,
      QFileDialog::HideNameFilterDetails);
  return FileResult(chosen, selected, rows, filterIndex);
}

std::optional<std::string> QtPrompt::SaveFileName(const std::string& caption,
                                                  const std::string& folder,
                                                  const std::string& filter, int* filterIndex,
                                                  const std::string& fileName) {
  const QtFilterRows rows = QtFilters(filter);
  QString selected = InitialFilter(rows, filterIndex);
  QString start = ExistingFolder(folder);
  if (!fileName.empty()) start = start.isEmpty() ? Q(fileName) : start + "/" + Q(fileName);
  const QString chosen =
      QFileDialog::getSaveFileName(DialogParent(), Caption(caption), start, rows.filters.join(";;"),
                                   &selected, QFileDialog::HideNameFilterDetails);
  return FileResult(chosen, selected, rows, filterIndex);
}

std::optional<std::string> QtPrompt::FolderName(const std::string& caption,
                                                const std::string& folder) {
  const QString chosen =
      QFileDialog::getExistingDirectory(DialogParent(), Caption(caption), ExistingFolder(folder));
  if (chosen.isEmpty()) return std::nullopt;
  return S(chosen);
}

}  // namespace platform
