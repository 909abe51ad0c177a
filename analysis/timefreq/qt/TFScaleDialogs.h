#pragma once
// The axis-scale dialogs of the time-frequency window: the 3-D scale dialog
// (waterfall, surface, power, stacked power and Poincaré graphs) and the
// frequency-scale dialog (the two contour graphs); the spectral-results graph
// uses the shared XY dialog. Each run sets every caption, label, visibility
// and decimal count it relies on (analysis/timefreq/TFScale.h).
#include <QDialog>
#include <functional>

#include "analysis/timefreq/TFScale.h"
#include "platform/qt/NumericEdit.h"

class QCheckBox;
class QFrame;
class QLabel;

namespace belvaro {

class TYScale3dForm : public QDialog {
  Q_OBJECT
 public:
  explicit TYScale3dForm(QWidget* parent = nullptr);
  void Setup(const TFScaleSetup& s);
  void Fill(const TFScaleEntry& e);
  TFScaleEntry Entry() const;
  // Each row's edits enabled exactly when its Automatic box is clear.
  void FormCreate();
  void FminEditInvalidEntry();
  void FmaxEditInvalidEntry();

  QFrame* pANELfREQ = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
         *Label5 = nullptr, *Label6 = nullptr, *Label11 = nullptr, *Label14 = nullptr,
         *Label20 = nullptr, *Label21 = nullptr, *Label23 = nullptr;
  QCheckBox *CheckFXAuto = nullptr, *CheckAYAuto = nullptr, *CheckAYAutoNU = nullptr,
            *CheckPYAuto = nullptr, *CheckPYAutoNU = nullptr;
  platform::TNumericEdit *FminEdit = nullptr, *FmaxEdit = nullptr, *AminEdit = nullptr,
                         *AmaxEdit = nullptr, *NUAminEdit = nullptr, *NUAmaxEdit = nullptr,
                         *PminEdit = nullptr, *PmaxEdit = nullptr, *NUPminEdit = nullptr,
                         *NUPmaxEdit = nullptr;
  QFrame* PnuRow = nullptr;

 private:
  QCheckBox* Check(int row) const;
  platform::TNumericEdit* Edit(int row, bool max) const;
};

class TYScale2dForm : public QDialog {
  Q_OBJECT
 public:
  explicit TYScale2dForm(QWidget* parent = nullptr);
  void Setup(const TFScaleSetup& s);
  void Fill(const TFScaleEntry& e);
  TFScaleEntry Entry() const;
  void FormCreate();

  QLabel *Label5 = nullptr, *Label6 = nullptr;
  QCheckBox* CheckAuto = nullptr;
  platform::TNumericEdit *minEdit = nullptr, *maxEdit = nullptr;
};

// The "Axis Scales" button of a graph kind: the kind's dialog (the window's
// shared instances under `parent`) through the scale loop. `exec` shows a
// dialog modally (tests script it). True when a dialog was confirmed.
bool RunTFScaleDialog(int kind, QWidget* parent, const std::function<int(QDialog&)>& exec);

}  // namespace belvaro
