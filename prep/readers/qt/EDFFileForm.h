#pragma once
// The EDF reader window: the common reader window with the byte-order choice
// and the offset into the recording, the low-rate warning and the start
// time moved by the offset.
#include "prep/readers/EdfFormat.h"
#include "prep/readers/qt/ReaderWindow.h"

class QButtonGroup;

namespace prep {

class TEDFFileForm : public TReaderWindow {
  Q_OBJECT

 public:
  TEDFFileForm(TEdfReader& reader, TFormatSettings& settings, QWidget* parent = nullptr);

  void FormCreate() override;
  void LEBoxClick();
  void OffsetEditChange();

 protected:
  bool BeforeConversion() override;
  void AfterConversion() override;

 private:
  TEdfReader& edf_;
  QButtonGroup* endian_ = nullptr;  // RadioGroup2
  TNumEdit* offsetEdit_ = nullptr;  // PBNumEdit1
};

}  // namespace prep
