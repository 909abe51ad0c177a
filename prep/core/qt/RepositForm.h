#pragma once
// The repository's list of entries: opens one, or deletes one or all.
#include <QDialog>
#include <filesystem>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace prep {

class TRepositForm : public QDialog {
  Q_OBJECT

 public:
  explicit TRepositForm(QWidget* parent = nullptr);

  // Lists the entries of `folder`; for Open the "Open" button shows and the
  // delete buttons hide, for Clear the reverse.
  void Prepare(const std::filesystem::path& folder, bool forOpen);
  // The ".rpr" path of the entry chosen; empty when none.
  const std::filesystem::path& RepositorySelection() const { return selection_; }
  void Select(const QString& fileName);

  void DeleteClick();
  void DeleteAllClick();

  QListWidget* FileListBox1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* OpenButton = nullptr;
  QPushButton* DeleteButton = nullptr;
  QPushButton* DeleteAllButton = nullptr;
  QPushButton* CloseButton = nullptr;

 private:
  void Spremeni();
  void Refresh();

  std::filesystem::path folder_;
  std::filesystem::path selection_;
};

}  // namespace prep
