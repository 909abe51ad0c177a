#pragma once
// The reader window of the Dyna-Vision and Custo med recordings: the common
// window's layout with a line in place of the preview saying why their
// samples are not read, "Continue" and "File Info" disabled; "Back" returns
// to the open dialog.
#include "prep/readers/qt/ReaderWindow.h"

class QLabel;

namespace prep {

class TUndescribedFormatForm : public TReaderWindow {
  Q_OBJECT

 public:
  // `fileInfo`: whether the format's window has a "File Info" button.
  TUndescribedFormatForm(TRecordingReader& reader, TFormatSettings& settings, bool fileInfo,
                         QWidget* parent = nullptr);

  void FormCreate() override;

 private:
  void ShowLeadPanel();

  QLabel* notice_ = nullptr;
  bool custoMed_ = false;
};

}  // namespace prep
