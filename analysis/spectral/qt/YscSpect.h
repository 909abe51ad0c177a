#pragma once
// The FFT window's axis-scale dialog: the spectral-density axis of each
// spectrum kind in absolute and normalised units, and the frequency axis.
#include <QDialog>
#include <array>

#include "analysis/spectral/FFTScale.h"
#include "platform/qt/NumericEdit.h"

class QCheckBox;

namespace belvaro {

class TYscSpectForm : public QDialog {
  Q_OBJECT

 public:
  explicit TYscSpectForm(QWidget* parent = nullptr);
  void Fill(const TFFTScaleEntry& e);
  TFFTScaleEntry Entry() const;
  // Each row's edits are editable exactly when its Automatic box is clear.
  void FormCreate();

  std::array<QCheckBox*, 3> CheckAuto{};  // amplitude, RMS, power
  std::array<platform::TNumericEdit*, 3> MinEdit{}, MaxEdit{}, NuMinEdit{}, NuMaxEdit{};
  QCheckBox* CheckXAuto = nullptr;
  platform::TNumericEdit *XminEdit = nullptr, *XmaxEdit = nullptr;

 public slots:
  void accept() override;
};

}  // namespace belvaro
