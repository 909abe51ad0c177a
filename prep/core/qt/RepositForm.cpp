/*
 * Shows the entries of one repository folder so the user can open one or delete one or all of
 * them. Prepare sets the folder and the mode, then Refresh fills the list. Spremeni keeps
 * selection_ and the name box in step with the current row. Each delete, and each listing, runs
 * inside a RepositoryWaitScope, and every delete action ends with a fresh listing.
 */
#include "prep/core/qt/RepositForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Prompt.h"
#include "prep/core/Repository.h"
#include "prep/core/qt/RepositoryWait.h"

namespace prep {

namespace {
platform::Prompt& P() { return platform::CurrentPrompt(); }
}  // namespace

TRepositForm::TRepositForm(QWidget* parent) : QDialog(parent) {
  setObjectName("RepositForm");
  setWindowTitle("Reposirory");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* label = new QLabel("Selected File", this);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Edit1->setReadOnly(true);
  FileListBox1 = new QListWidget(this);
  FileListBox1->setObjectName("FileListBox1");
  FileListBox1->setMinimumSize(260, 220);
  // Auto-default is off for every button, so Enter does not press whichever button has focus. Only
  // Prepare makes Open the default, and only in Open mode.
  auto button = [this](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  };
  OpenButton = button("Open", "Open");
  DeleteButton = button("Delete", "Delete");
  DeleteAllButton = button("DeleteAll", "Delete All");
  CloseButton = button("Close", "Close");
  // With an empty list selection_ is empty, so Open leaves the dialog up instead of accepting with
  // no path.
  connect(OpenButton, &QPushButton::clicked, this, [this] {
    if (!selection_.empty()) accept();
  });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(DeleteAllButton, &QPushButton::clicked, this, [this] { DeleteAllClick(); });
  // Row changes from the user and from Refresh's setCurrentRow both pass through Spremeni.
  connect(FileListBox1, &QListWidget::currentRowChanged, this, [this] { Spremeni(); });
  // In Clear mode Open is hidden, so a double-click there does nothing.
  connect(FileListBox1, &QListWidget::itemDoubleClicked, this, [this] {
    if (OpenButton->isVisible() && !selection_.empty()) accept();
  });

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {OpenButton, DeleteButton, DeleteAllButton}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(CloseButton);
  auto* left = new QVBoxLayout;
  left->addWidget(label);
  left->addWidget(Edit1);
  left->addWidget(FileListBox1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addLayout(buttons);
}

// Call this before showing the dialog: Refresh, Spremeni and DeleteAllClick all read folder_.
void TRepositForm::Prepare(const std::filesystem::path& folder, bool forOpen) {
  folder_ = folder;
  OpenButton->setVisible(forOpen);
  OpenButton->setDefault(forOpen);
  DeleteButton->setVisible(!forOpen);
  DeleteAllButton->setVisible(!forOpen);
  Refresh();
}

// The listing runs under the wait scope. The warning is shown only after the scope has ended, so
// it appears without the busy cursor.
void TRepositForm::Refresh() {
  FileListBox1->clear();
  std::string report;
  std::vector<std::string> names;
  {
    // The listing settles what saves left and may wait for one that runs.
    const RepositoryWaitScope wait;
    names = RepositoryEntryNames(folder_, &report);
  }
  // Names come back as stems and are shown with ".rpr". For example, the stem "run1" is listed as
  // "run1.rpr", selection_ becomes folder_/run1.rpr, and the name box shows "run1".
  for (const auto& stem : names) FileListBox1->addItem(QString::fromStdString(stem + ".rpr"));
  if (FileListBox1->count() > 0) FileListBox1->setCurrentRow(0);
  // Called directly because an empty list may set no current row, and a stale selection_ must
  // still be cleared.
  Spremeni();
  if (!report.empty()) P().Message(platform::PromptKind::Warning, report);
}

// The match is exact on the displayed text, so fileName must include ".rpr". With no match the
// current row stays.
void TRepositForm::Select(const QString& fileName) {
  const auto items = FileListBox1->findItems(fileName, Qt::MatchExactly);
  if (!items.isEmpty()) FileListBox1->setCurrentItem(items.front());
}

void TRepositForm::Spremeni() {
  const QListWidgetItem* item = FileListBox1->currentItem();
  selection_ = item ? folder_ / item->text().toStdString() : std::filesystem::path();
  // The name box shows the entry's name without the mask's extension.
  Edit1->setText(item ? QString::fromStdString(selection_.stem().string()) : QString());
}

void TRepositForm::DeleteClick() {
  std::error_code ec;
  // A failed existence check counts as missing. This return skips the refresh.
  if (selection_.empty() || !std::filesystem::exists(selection_, ec)) return;
  if (P().Message(platform::PromptKind::Confirmation, RepositoryDeleteQuestion(selection_),
                  platform::PromptButtons::YesNo) == platform::PromptAnswer::Yes) {
    std::string error;
    bool ok = false;
    {
      const RepositoryWaitScope wait;
      ok = DeleteRepositoryEntry(RepositoryEntryOf(selection_), error);
    }
    if (!ok) P().Error(error);
  }
  // The list is reread after a No, a failure or a success, so it shows what is on disk.
  Refresh();
}

void TRepositForm::DeleteAllClick() {
  if (P().Message(platform::PromptKind::Confirmation, RepositoryDeleteAllQuestion,
                  platform::PromptButtons::YesNo) == platform::PromptAnswer::Yes) {
    std::string error;
    bool ok = false;
    {
      const RepositoryWaitScope wait;
      ok = DeleteAllRepositoryFiles(folder_, error);
    }
    if (!ok) P().Error(error);
  }
  Refresh();
}

}  // namespace prep
