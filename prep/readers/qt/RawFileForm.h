#pragma once
// The Data Translation reader window: the header size, channel count, rate,
// ECG channel and gain are typed and take effect with "Apply"; no zero line,
// inversion or information window.
#include "prep/readers/RawFormat.h"
#include "prep/readers/qt/ReaderWindow.h"

namespace prep {

class TRawFileForm : public TReaderWindow {
  Q_OBJECT

 public:
  TRawFileForm(TRawReader& reader, TFormatSettings& settings, QWidget* parent = nullptr);

  void FormCreate() override;
  void ApplyClick();

 protected:
  bool BeforeConversion() override;

 private:
  // Takes the edits over as the applied values; false when one is refused.
  bool TakeEdits();
  void ShowChannel(int channel);
  TRawReader& raw_;
  TNumEdit* headerEdit_ = nullptr;  // HeaderEdit
  TNumEdit* nchEdit_ = nullptr;
  TNumEdit* srEdit_ = nullptr;
  TNumEdit* ecgChEdit_ = nullptr;  // ECGchEdit
};

}  // namespace prep
