#pragma once
// The DSI Ponemah binary window: the common reader window that hands the
// header's start time on after the conversion.
#include "prep/readers/DsiFormat.h"
#include "prep/readers/qt/ReaderWindow.h"

namespace prep {

class TDSIFileForm : public TReaderWindow {
  Q_OBJECT

 public:
  TDSIFileForm(TDsiReader& reader, TFormatSettings& settings, QWidget* parent = nullptr)
      : TReaderWindow(reader, settings, parent), dsi_(reader) {}

 protected:
  void AfterConversion() override;

 private:
  TDsiReader& dsi_;
};

}  // namespace prep
