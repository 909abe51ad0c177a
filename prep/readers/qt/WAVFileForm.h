#pragma once
// The heart-sound WAV window: the 11-second preview of the 500 Hz means, its
// envelope with the beats found, the smoothing width and "Continue", which
// writes the envelope and the beat list itself.
#include <QDialog>
#include <functional>
#include <string>

#include "prep/core/Variable.h"
#include "prep/readers/WavFormat.h"

class QCustomPlot;
class QCPGraph;
class QLabel;
class QButtonGroup;
class QPushButton;
class QVBoxLayout;

namespace prep {

class TMainForm;
class TNumEdit;

class TWAVFileForm : public QDialog {
  Q_OBJECT

 public:
  explicit TWAVFileForm(TFormatSettings& settings, QWidget* parent = nullptr);
  ~TWAVFileForm() override;

  // What the format-open handler sets before it shows the window.
  void Fill(const fs::path& file, int deleteSource);

  void FormCreate();
  void PodatkivBuf();
  void Risi();
  void FnpNumericEdit1Change();
  void OKBtnClick();

  int DeleteSourceIndex() const;
  const TWavPreview& Preview() const { return preview_; }
  const TWavConversion& Conversion() const { return conversion_; }
  QPushButton* ContinueButton() const { return okBtn_; }
  TNumEdit* SmoothEdit() const { return smoothEdit_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TWavSearch Search() const;

  TFormatSettings& settings_;
  fs::path file_;
  TWavHeader header_;
  TWavPreview preview_;
  TWavConversion conversion_;
  bool headerLoaded_ = false;

  QCustomPlot* chart1_ = nullptr;
  QCustomPlot* chart2_ = nullptr;
  QCPGraph* series1_ = nullptr;  // the means
  QCPGraph* series3_ = nullptr;  // the zero line
  QCPGraph* series2_ = nullptr;  // the envelope
  QCPGraph* series4_ = nullptr;  // the beats
  QLabel* label2_ = nullptr;
  QLabel* label7_ = nullptr;
  QLabel* label4_ = nullptr;
  QLabel* label6_ = nullptr;
  QLabel* note_ = nullptr;
  TNumEdit* smoothEdit_ = nullptr;
  QButtonGroup* deleteGroup_ = nullptr;
  QPushButton* okBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  QVBoxLayout* main_ = nullptr;
};

// The format-open handler of the WAV kind (true: show the open dialog again).
bool WAVFormat(TMainForm& form);

}  // namespace prep
