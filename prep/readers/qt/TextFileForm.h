#pragma once
// The two windows of text recordings: the first shows the file's first
// lines and takes the header lines and the column; the second is the common
// reader window with the typed sampling rate.
#include <QDialog>

#include "prep/readers/TextFormat.h"
#include "prep/readers/qt/ReaderWindow.h"

class QLabel;
class QPlainTextEdit;

namespace prep {

class TMainForm;

class TTXTFileDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TTXTFileDlgForm(QWidget* parent = nullptr);

  void Fill(const std::vector<std::string>& firstLines, int headerLines, int channel);
  void SpinButton1UpClick();
  void SpinButton1DownClick();
  int HeaderLines() const;
  int Channel() const { return channel_; }

 private:
  QPlainTextEdit* memo_ = nullptr;  // Memo1
  TNumEdit* headerEdit_ = nullptr;  // HeaderEdit
  QLabel* channelLabel_ = nullptr;  // FnpEditCh
  int channel_ = 1;
};

class TTXTFileForm : public TReaderWindow {
  Q_OBJECT

 public:
  TTXTFileForm(TTextReader& reader, TFormatSettings& settings, QWidget* parent = nullptr);

  void FormCreate() override;
  void PBNumEdit2Change();

 protected:
  bool BeforeConversion() override;

 private:
  TTextReader& text_;
  TNumEdit* rateEdit_ = nullptr;  // PBNumEdit2
};

// The format-open handler of text recordings: the first window, the checks,
// then the reader window; "Back" in the reader window returns to the first.
bool OpenTextRecording(TMainForm& form);

}  // namespace prep
