#pragma once
// The Mortara holter window: the common reader window without file
// information, which reads every lead of the recording behind a
// "Wait, processing data ..." cover before it becomes usable.
#include "prep/readers/MortaraFormat.h"
#include "prep/readers/qt/ReaderWindow.h"

class QLabel;

namespace prep {

class TMORFileForm : public TReaderWindow {
  Q_OBJECT

 public:
  TMORFileForm(TMortaraReader& reader, TFormatSettings& settings, QWidget* parent = nullptr);

  void FormCreate() override;
  // The cover while the leads are read (tests look at it).
  QLabel* Cover() const { return cover_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  TMortaraReader& mortara_;
  QLabel* cover_ = nullptr;
};

// The window of the reader table's Mortara row.
std::unique_ptr<TReaderWindow> MakeMORFileForm(TRecordingReader& reader, TFormatSettings& settings,
                                               QWidget* parent);

}  // namespace prep
