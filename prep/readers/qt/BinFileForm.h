#pragma once
// The one-channel binary reader window: the common window with the typed
// sample offset and sampling rate.
#include "prep/readers/BinFormat.h"
#include "prep/readers/qt/ReaderWindow.h"

namespace prep {

class TBinFileForm : public TReaderWindow {
  Q_OBJECT

 public:
  TBinFileForm(TBinReader& reader, TFormatSettings& settings, QWidget* parent = nullptr);

  void FormCreate() override;
  void PBNumEdit1Change();
  void PBNumEdit2Change();

 protected:
  bool BeforeConversion() override;

 private:
  void TakeEdits();
  TBinReader& bin_;
  TNumEdit* offsetEdit_ = nullptr;  // PBNumEdit1
  TNumEdit* rateEdit_ = nullptr;    // PBNumEdit2
};

}  // namespace prep
