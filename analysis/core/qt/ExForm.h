#pragma once
// The information box that explains why a file was not accepted.
#include <QDialog>
#include <array>

#include "analysis/core/ExMessage.h"

class QLabel;

namespace belvaro {

class TExForm : public QDialog {
  Q_OBJECT

 public:
  explicit TExForm(QWidget* parent = nullptr);

  void Fill(const TExMessageText& text);
  // Line k (1..5).
  QLabel* Line(int k) const { return lines_[static_cast<std::size_t>(k - 1)]; }
  QLabel* Link() const { return link_; }

 private:
  std::array<QLabel*, 5> lines_{};
  QLabel* link_;
};

// Fills the box for a file that is not a `formatText` file, for the running
// edition, with the warning sound, and shows it modally.
void ExMessage(TExForm& box, bool isPlaceholder, const std::string& formatText,
               const std::string& note, const TExampleFiles& examples);

}  // namespace belvaro
