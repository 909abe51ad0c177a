#pragma once
// "Set Time Segment" of the long-term editions: segment length, FFT points
// and overlap, with the segment count and the main window's segment
// read-outs following every change while it is open.
#include <QDialog>
#include <functional>

#include "analysis/core/ViewDialogs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace belvaro {

class TtSegFFTDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TtSegFFTDlgForm(QWidget* parent = nullptr);

  // Fills the controls before a show, in the caller's order: overlap
  // position, length (rules run when its text changes), count, overlap box.
  void Prepare(int32_t length, int32_t stepSetting, bool overlap, int32_t segmentCount);
  int32_t Length() const;
  const TSegFFTState& State() const { return state_; }

  // Called after every change that refreshed the read-outs.
  std::function<void(const TSegFFTState&)> OnRefresh;

  QLineEdit* tSegEdit = nullptr;
  QSpinBox* UpDown1 = nullptr;
  QSpinBox* UpDown2 = nullptr;
  QCheckBox* CheckOL = nullptr;
  QLabel* LabelFFTdp = nullptr;
  QLabel* LabelOL = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* LabelNS = nullptr;

 private:
  void tsegEditChange();
  void tsegEditDone();
  void UpDown1Click(int position);
  void UpDown2Click(int position);
  void CheckOLClick();
  void Show();

  TSegFFTState state_;
  bool updating_ = false;
};

}  // namespace belvaro
