#pragma once
// The axis-scale dialogs of the spectral windows: the spectral-density axis
// of each spectrum kind in absolute and normalised units, and the frequency
// axis. The FFT window has three kinds, the autoregressive one its density,
// the Lomb window amplitude and power.
#include <QDialog>
#include <array>
#include <vector>

#include "analysis/spectral/FFTScale.h"
#include "platform/qt/NumericEdit.h"

class QCheckBox;
class QLabel;

namespace belvaro {

// One density row of the dialog.
struct TScaleRowSpec {
  const char* Title;     // "AMPLITUDE"
  const char* Subtitle;  // "SPECTRUM"
  int UnitKind;          // the spectrum kind (1..3) whose unit the row's numbers are in
  const char* Key;       // object names: Check<Key>Auto, <Key>MinEdit, Nu<Key>MinEdit, ...
  int Decimals;
};

class TYscSpectForm : public QDialog {
  Q_OBJECT

 public:
  explicit TYscSpectForm(QWidget* parent = nullptr);
  // A dialog of up to three rows; the entry's rows beyond them are unused.
  TYscSpectForm(QWidget* parent, const char* name, const std::vector<TScaleRowSpec>& rows);
  void Fill(const TFFTScaleEntry& e);
  TFFTScaleEntry Entry() const;
  // Each row's edits are editable exactly when its Automatic box is clear.
  void FormCreate();

  std::array<QCheckBox*, 3> CheckAuto{};  // amplitude, RMS, power
  std::array<platform::TNumericEdit*, 3> MinEdit{}, MaxEdit{}, NuMinEdit{}, NuMaxEdit{};
  std::array<QLabel*, 3> UnitLabel{};  // "[s/sqrt(Hz)]", "[ms*ms/Hz]", ...
  QCheckBox* CheckXAuto = nullptr;
  platform::TNumericEdit *XminEdit = nullptr, *XmaxEdit = nullptr;

 public slots:
  void accept() override;

 private:
  // The units follow the edition, which tests change under a shared dialog.
  void ShowUnits();

  std::size_t rows_ = 0;
  std::array<int, 3> unitKinds_{};
};

// The autoregressive window's dialog (one density row).
class TYScARForm : public TYscSpectForm {
  Q_OBJECT

 public:
  explicit TYScARForm(QWidget* parent = nullptr);
};

// The Lomb window's dialog (amplitude and power rows).
class TYscLOSpectForm : public TYscSpectForm {
  Q_OBJECT

 public:
  explicit TYscLOSpectForm(QWidget* parent = nullptr);
};

}  // namespace belvaro
