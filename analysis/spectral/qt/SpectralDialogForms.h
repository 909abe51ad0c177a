#pragma once
// The dialogs the spectral and time-frequency windows share: band limits
// ("Area Limits"), model order / smoothing index and the XY axis scale. Each
// exists once per main window (SharedDialog) and is filled by its caller
// before it is shown; the rules are in analysis/spectral.
#include <QDialog>
#include <array>

#include "analysis/spectral/BandLimits.h"
#include "analysis/spectral/SpectralDialogs.h"
#include "platform/qt/NumericEdit.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QFrame;
class QGridLayout;
class QHBoxLayout;

namespace belvaro {

// The one instance of dialog T of the main window that `any` belongs to,
// created on first use.
template <typename T>
T& SharedDialog(QWidget* any) {
  QWidget* top = any->window();
  if (auto* d = top->findChild<T*>(QString(), Qt::FindDirectChildrenOnly)) return *d;
  return *new T(top);
}

// Every edit of the dialog checked in its order; the first one that is no
// acceptable number gets a beep, its message and the focus. True when all pass.
bool CheckNumericEdits(const std::vector<std::pair<platform::TNumericEdit*, std::string>>& edits);

// The OK (default) and Cancel buttons of a dialog, wired to accept and
// reject, in a row aligned to the right.
QHBoxLayout* OkCancelRow(QDialog* dialog);
// The column heads of a scale dialog ("Automatic", "Minimum", "Maximum") after
// `first` (may be null), with the automatic column at 1 and the edits at
// `minColumn`, `minColumn` + 1.
QGridLayout* ScaleDialogHeads(QWidget* parent, QLabel* first, int minColumn);
// One row of a scale dialog in its own panel: title over unit, the Automatic
// box, the minimum and maximum edits.
QFrame* ScaleRow(QWidget* parent, const char* name, QLabel*& title, QLabel*& unit,
                 QCheckBox*& check, platform::TNumericEdit*& min, platform::TNumericEdit*& max,
                 const char* minName, const char* maxName);

class TAreaDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAreaDlgForm(QWidget* parent = nullptr);

  void Fill(const TBandLimitsEntry& e);
  TBandLimitsEntry Entry() const;
  // The CZF window's three-band layout (HF, LF, VLF, no switches, no n.u.
  // limit); false restores the five bands.
  void SetThreeBandLayout(bool three);
  bool ThreeBandLayout() const { return three_; }
  // Greys the edits of bands that are switched off.
  void FormCreate();

  std::array<QGroupBox*, BandCount> GroupBox{};
  std::array<QCheckBox*, BandCount> CheckInt{};
  std::array<platform::TNumericEdit*, BandCount> MinEdit{}, MaxEdit{};
  platform::TNumericEdit* VLFEdit = nullptr;
  QLabel* Label15 = nullptr;
  QLabel* Label16 = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 public slots:
  void accept() override;

 private:
  void Place(bool three);
  bool three_ = false;
};

class TSmDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TSmDlgForm(QWidget* parent = nullptr);
  void Setup(TSmDlgCaller caller, int value);
  int Value() const;

  platform::TNumericEdit* IndexEdit = nullptr;
  QLabel* Label3 = nullptr;

 public slots:
  void accept() override;
};

class TXYscDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TXYscDlgForm(QWidget* parent = nullptr);
  void Fill(const TXYScaleEntry& e);
  TXYScaleEntry Entry() const;
  void FormCreate();

  QFrame* pANELfREQ = nullptr;
  QFrame* Panel1 = nullptr;
  QLabel *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label11 = nullptr;
  QCheckBox *CheckXAxisAuto = nullptr, *CheckYAxisAuto = nullptr;
  platform::TNumericEdit *XminEdit = nullptr, *XmaxEdit = nullptr, *YminEdit = nullptr,
                         *YmaxEdit = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TXYScaleEntry shown_;
};

}  // namespace belvaro
