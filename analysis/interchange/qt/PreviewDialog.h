#pragma once
// The shape the Polar, Mini Mitter and PowerLab option dialogs share: a
// read-only preview of the file's first lines across the top, the controls
// below it, and "Continue" / "Back" at the right.
#include <QDialog>
#include <QString>
#include <string>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QLayout;
class QPlainTextEdit;
class QPushButton;

namespace belvaro {

class TPreviewDialog : public QDialog {
  Q_OBJECT

 public:
  QPlainTextEdit* Memo1;
  QPushButton *OKBtn, *CancelBtn;

 protected:
  explicit TPreviewDialog(const QString& caption, QWidget* parent = nullptr);
  // Puts `controls` between the preview and the buttons.
  void SetControls(QLayout* controls);
  // The preview lines, shown as UTF-8 when they are valid UTF-8, else Latin-1.
  void ShowPreview(const std::vector<std::string>& lines);
  // A radio group of `items` whose buttons `buttons` numbers from 0.
  QGroupBox* RadioGroup(const QString& title, const std::vector<QString>& items,
                        QButtonGroup*& buttons);
  // "Continue": runs `valid` first and closes only when it holds.
  virtual bool ControlsValid() { return true; }
};

// The checked item of a radio group (0 when none is).
int CheckedIndex(const QButtonGroup& buttons);

}  // namespace belvaro
