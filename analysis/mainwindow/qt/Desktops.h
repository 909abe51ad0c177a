#pragma once
// The preference sets editor: one modal dialog with a page per kind of
// window, built from the slot map. A window fills its page from the current
// set, shows the dialog and, unless it was cancelled, applies the Custom set.
#include <QDialog>
#include <QFrame>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "analysis/core/PreferenceSets.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace belvaro {

// A small field showing a colour; it keeps the colour integer as the set
// holds it, so a system colour is written back unchanged.
class TColorSwatch : public QFrame {
  Q_OBJECT

 public:
  explicit TColorSwatch(QWidget* parent = nullptr);
  void SetValue(uint32_t color);
  uint32_t Value() const { return value_; }

 private:
  uint32_t value_ = 0;
};

class TDesktopForm : public QDialog {
  Q_OBJECT

 public:
  explicit TDesktopForm(QWidget* parent = nullptr);

  // Contract with the windows: fill the page's controls from `set` by the
  // slot map, then Execute.
  void FillPage(int page, const PreferenceTable& set);
  // The page's control values in slot-map order.
  std::vector<int32_t> PageValues(int page) const;
  // Shows the dialog modally for PreferencePage; true unless cancelled.
  bool Execute();

  // A control by its name ("Edit1", "CheckBox2", "ComboBox1", "ResultsDirEdit").
  QWidget* Control(const QString& name) const;
  // The colour button beside a swatch.
  QAbstractButton* ColorButton(const QString& swatch) const;
  QTabWidget* Pages() const { return pages_; }

  // ---- System page (filled and read by the main window) ----
  void SetSystemPage(const TSystemPage& page);
  TSystemPage SystemPage() const;
  // ---- AR resolution entry of page 8 (filled and read by the AR window) ----
  void SetResolution(double hz);
  double Resolution() const;

  // ---- Seams ----
  // The colour dialog; nothing when the user cancels.
  std::function<std::optional<QColor>(const QColor& initial)> ChooseColor;
  // Live preview of page 1 on the main window's tachogram: the Custom set
  // with the page's current controls, and the slot that changed.
  std::function<void(const PreferenceTable& preview, int slot)> PreviewTachogram;
  // The modal run; the default is exec(). Tests replace it.
  std::function<int(TDesktopForm&)> RunModal;

  // Activation (FormCreate): pages, OK state, caption, page-1 gradient.
  void Activate();
  void ButtonOKClick();
  // A swatch's colour button.
  void ColorButtonClick(const QString& swatch);

 public slots:
  void accept() override;

 private:
  QWidget* BuildPage(int page);
  QWidget* BuildSystemPage();
  void Preview(int slot);
  bool CheckNumericEntry(QLineEdit* edit, double minimum, double maximum,
                         std::string (*message)(double, double));

  QTabWidget* pages_ = nullptr;
  QAbstractButton* okButton_ = nullptr;
  std::map<QString, QWidget*> controls_;
  std::map<QString, QAbstractButton*> colorButtons_;
  QButtonGroup* saveGroup_ = nullptr;
  QButtonGroup* reportGroup_ = nullptr;
  bool filling_ = false;
};

}  // namespace belvaro
