#pragma once
// The "Zoom" dialog: start and end of the shown range in seconds or in
// hours, minutes and seconds.
#include <QDialog>

#include "analysis/core/ViewDialogs.h"

class QCheckBox;
class QFrame;
class QLineEdit;

namespace belvaro {

class TEdZoomDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TEdZoomDlgForm(QWidget* parent = nullptr);

  // Shows the panel of the current axis units and fills the fields.
  void Fill(const TZoomFields& fields);
  TZoomFields Fields() const;
  bool AutoScale() const;

  QLineEdit* MinEditS = nullptr;
  QLineEdit* MaxEditS = nullptr;
  QLineEdit *MinEditHH = nullptr, *MinEditMM = nullptr, *MinEditSS = nullptr;
  QLineEdit *MaxEditHH = nullptr, *MaxEditMM = nullptr, *MaxEditSS = nullptr;
  QCheckBox* CheckAuto = nullptr;
  QFrame* PanelS = nullptr;
  QFrame* PanelHMS = nullptr;

 public slots:
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AutoScaleClick(bool checked);
};

}  // namespace belvaro
