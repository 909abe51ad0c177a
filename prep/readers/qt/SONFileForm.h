#pragma once
// The SON window: the common reader window (whose channel spin steps over the
// channels that hold no waveform) that hands the header's date and start time
// on after the conversion.
#include "prep/readers/SonFormat.h"
#include "prep/readers/qt/ReaderWindow.h"

namespace prep {

class TSONFileForm : public TReaderWindow {
  Q_OBJECT

 public:
  TSONFileForm(TSonReader& reader, TFormatSettings& settings, QWidget* parent = nullptr)
      : TReaderWindow(reader, settings, parent), son_(reader) {
    setObjectName("SONFileForm");
  }

 protected:
  void AfterConversion() override;

 private:
  TSonReader& son_;
};

// The window's factory for the reader table.
std::unique_ptr<TReaderWindow> MakeSONFileForm(TRecordingReader& reader, TFormatSettings& settings,
                                               QWidget* parent);

}  // namespace prep
