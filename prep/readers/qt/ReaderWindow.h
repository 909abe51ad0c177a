#pragma once
// The one reader window of every recording format: preview chart, channel,
// zero-line offset, gain, inversion, filter preview, header facts, file
// information, source deletion and the conversion into the temporary sample
// file. A format supplies its reader (prep/readers/ReaderFrame.h); a format
// with controls of its own derives from this window and adds them to
// OwnControls().
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/BusyCursor.h"
#include "prep/core/Variable.h"
#include "prep/readers/ReaderFrame.h"

class QCustomPlot;
class QCPGraph;
class QLabel;
class QCheckBox;
class QButtonGroup;
class QPushButton;
class QVBoxLayout;
class QBoxLayout;
class QProgressBar;

namespace prep {

class TNumEdit;

// The dark preview chart of the reader windows.
void StyleReaderChart(QCustomPlot* chart);
// The "Delete Source File" group ("Yes", "No", "Ask me!" = ids 0..2, "No"
// checked), added to `into`.
QButtonGroup* AddDeleteSourceGroup(QWidget* parent, QBoxLayout* into);
// Applies that choice to `source` once the conversion is complete.
void DeleteSourceAsChosen(int index, const fs::path& source);

// The busy cursor and a progress bar at the foot of a reader window's
// layout while it converts; both go however the conversion ends, so a
// window whose conversion threw is left as it was.
class TConversionProgress {
 public:
  TConversionProgress(QWidget* window, QBoxLayout* layout);
  ~TConversionProgress();
  TConversionProgress(const TConversionProgress&) = delete;
  TConversionProgress& operator=(const TConversionProgress&) = delete;
  // What the conversion reports to: the bar moves and the window is
  // painted, user input waits.
  ProgressFn Callback();

 private:
  platform::BusyCursor busy_;
  std::unique_ptr<QProgressBar> bar_;
};

class TReaderWindow : public QDialog {
  Q_OBJECT

 public:
  TReaderWindow(TRecordingReader& reader, TFormatSettings& settings, QWidget* parent = nullptr);
  ~TReaderWindow() override;

  // What the format-open handler sets before it shows the window.
  void Fill(const std::string& fileName, int channel, int deleteSource, bool filter);

  // Activation: header, preview, drawing. Runs each time the window is shown.
  virtual void FormCreate();
  void PodatkiVBuf();
  void Filtriraj();
  void Risi();

  // Control handlers.
  void SpinButton1UpClick();
  void SpinButton1DownClick();
  void SpinButton2UpClick();
  void SpinButton2DownClick();
  void invboxClick();
  void GainChange();
  void OKBtnClick();
  void CancelBtnClick();
  void ButtonFIClick();

  int SelectedChannel() const { return selectedChannel_; }
  int DeleteSourceIndex() const;
  bool FilterChecked() const;
  bool DataReady() const { return dataReady_; }
  const TConversionResult& Conversion() const { return conversion_; }
  const std::vector<double>& DisplayValues() const { return display_; }
  QCustomPlot* Chart() const { return chart_; }
  TRecordingReader& Reader() { return reader_; }

  // Modal dialogs (the file information) run through this, so tests answer them.
  std::function<int(QDialog&)> ExecDialog;

 protected:
  void showEvent(QShowEvent* event) override;
  // The panel where a format adds its own controls.
  QVBoxLayout* OwnControls() const { return own_; }
  // Steps of "Continue" around the conversion; false stops it.
  virtual bool BeforeConversion() { return true; }
  virtual void AfterConversion() {}
  // Reads the preview again after a setting that changes what is read.
  void ReloadPreview();
  // The channel shown for a number and the channel one spin step away: the
  // spin passes over the channels the reader does not offer for conversion.
  int ShownChannel(int channel) const;
  int StepChannel(int channel, int step) const;
  TFormatSettings& Settings() { return settings_; }
  // The reader's header facts; captions only unless `values`.
  void ShowHeaderFacts(bool values);

 private:
  void Build();
  void ClearHeaderLabels();
  TViewSettings View() const;

  TRecordingReader& reader_;
  TFormatSettings& settings_;
  std::vector<std::vector<double>> preview_;  // PreviewBuffer
  std::vector<double> display_;               // DisplayBuffer
  int selectedChannel_ = 1;
  bool dataReady_ = false;
  TConversionResult conversion_;

  QCustomPlot* chart_ = nullptr;
  QCPGraph* series1_ = nullptr;     // the signal
  QCPGraph* series2_ = nullptr;     // the zero line
  QLabel* channelLabel_ = nullptr;  // FnpEditCh
  QLabel* zeroLabel_ = nullptr;     // FnpNumericEdit2
  TNumEdit* gainEdit_ = nullptr;
  QCheckBox* invbox_ = nullptr;
  QCheckBox* filtbox_ = nullptr;
  QButtonGroup* deleteGroup_ = nullptr;
  QLabel* labelNC_ = nullptr;
  QLabel* labelSR_ = nullptr;
  QLabel* labelCN_ = nullptr;
  QLabel* labelCU_ = nullptr;
  QLabel* labelCL_ = nullptr;
  std::vector<QLabel*> factCaptions_;
  QLabel* label4_ = nullptr;
  QPushButton* infoBtn_ = nullptr;
  QPushButton* okBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  QVBoxLayout* own_ = nullptr;
  QVBoxLayout* main_ = nullptr;
};

// The file-information window of every reader: two grids and, where the
// format has them, comment lines.
class TReaderInfoForm : public QDialog {
  Q_OBJECT

 public:
  TReaderInfoForm(const TRecordingReader& reader, int channel, QWidget* parent = nullptr);
};

}  // namespace prep
