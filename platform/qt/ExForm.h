#pragma once
// The information box that explains why a file was not accepted; both
// programs show it.
#include <QDialog>
#include <QUrl>
#include <array>
#include <string>

#include "shared/ExMessage.h"

class QLabel;
class QPlainTextEdit;

namespace platform {

class TExForm : public QDialog {
  Q_OBJECT

 public:
  explicit TExForm(QWidget* parent = nullptr);

  void Fill(const shared::TExMessageText& text);
  // Where "click here." leads: the help document's section of the format.
  static QUrl LinkUrl(const shared::TExMessageText& text);
  // Line k (1..5).
  QLabel* Line(int k) const { return lines_[static_cast<std::size_t>(k - 1)]; }
  QLabel* Link() const { return link_; }
  QPlainTextEdit* Memo() const { return memo_; }
  // "click here.": opens the link's document as the help command does, with
  // the same messages when it is missing or no viewer can show it.
  void LinkClick();
  // The message when the help document is missing: the program's own.
  std::string HelpMissingText = "The Help file is NOT installed on this computer!";

 private:
  shared::TExMessageText text_;
  std::array<QLabel*, 5> lines_{};
  QLabel* link_;
  QPlainTextEdit* memo_;
};

}  // namespace platform
