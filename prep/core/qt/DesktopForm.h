#pragma once
// The preferences dialog: chart colours of the active preset table, the
// R-wave detector, the general preferences and the ECG filter band. Colour
// changes show on the main window at once; OK hands the values back.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <map>

#include "prep/core/Preferences.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QButtonGroup;
class QTabWidget;
class QToolButton;

namespace prep {

class TNumEdit;

class TDesktopForm : public QDialog {
  Q_OBJECT

 public:
  // Shows the preset being edited on the main window's charts.
  using PresetPreview =
      std::function<void(const PresetTable& table, std::int32_t zoomBorder, std::int32_t zoomArea)>;
  TDesktopForm(QWidget* parent, PresetPreview showOnCharts);

  void Fill(const TPreferenceValues& values);
  TPreferenceValues Values() const { return values_; }

  QTabWidget* PageControl1 = nullptr;
  QLineEdit* Swatch(const QString& edit) const;
  QToolButton* SpeedButton1 = nullptr;  // "Advanced ..."
  std::array<TNumEdit*, 6> NEdit{};
  TNumEdit* fBPlEdit = nullptr;
  TNumEdit* fBPhEdit = nullptr;
  QLineEdit* RRDirEdit = nullptr;
  QLineEdit* eecgext = nullptr;
  QLineEdit* TXTextEdit = nullptr;
  QCheckBox* RRIGraphBox = nullptr;
  QCheckBox* CheckBoxRRIpath = nullptr;
  QCheckBox* CheckBoxLzero = nullptr;
  QCheckBox* CheckBoxRriline = nullptr;
  QButtonGroup* RadioGroup2 = nullptr;
  QButtonGroup* RadioGroup3 = nullptr;
  std::array<QCheckBox*, 5> CheckBox{};  // [1..4]
  QComboBox* ComboBox1 = nullptr;
  QComboBox* ComboBox2 = nullptr;

  // A colour button: the swatch takes `colour` and the charts show it.
  void SetSwatchColour(const QString& edit, std::int32_t colour);
  void ButtonDefClick();
  void SpeedButton1Click();
  void CheckBoxRRIpathClick();

 public slots:
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* ColourPage(int page);
  void ShowOnCharts();
  void InicializirajCl();

  PresetPreview showOnCharts_;
  TPreferenceValues values_;
  std::map<QString, QLineEdit*> swatches_;
};

}  // namespace prep
