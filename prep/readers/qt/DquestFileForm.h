#pragma once
// The Dataquest reader window: the common window for one channel, its axis
// titled with the recording's data type and unit.
#include <memory>

#include "prep/readers/DataquestFormat.h"
#include "prep/readers/qt/ReaderWindow.h"

namespace prep {

class TDquestFileForm : public TReaderWindow {
  Q_OBJECT

 public:
  TDquestFileForm(TDquestReader& reader, TFormatSettings& settings, QWidget* parent = nullptr);
  // The factory of the reader table.
  static std::unique_ptr<TReaderWindow> Create(TRecordingReader& reader, TFormatSettings& settings,
                                               QWidget* parent);

  void FormCreate() override;

 private:
  TDquestReader& dquest_;
};

}  // namespace prep
