#pragma once
// The med-NATIC reader window: the common window for one channel without
// file information; its gain reaches 1000000, since the values are volts.
#include <memory>

#include "prep/readers/MedNaticFormat.h"
#include "prep/readers/qt/ReaderWindow.h"

namespace prep {

class TmNFileForm : public TReaderWindow {
  Q_OBJECT

 public:
  static constexpr double kGainMin = 0.0001;
  static constexpr double kGainMax = 1000000;

  TmNFileForm(TMedNaticReader& reader, TFormatSettings& settings, QWidget* parent = nullptr);
  // The factory of the reader table.
  static std::unique_ptr<TReaderWindow> Create(TRecordingReader& reader, TFormatSettings& settings,
                                               QWidget* parent);
};

}  // namespace prep
