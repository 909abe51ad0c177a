#pragma once
// The importers inside the main window: registration of a kind with its
// options dialog, and the window's part of an import (busy cursor, progress
// bar, the information box, the settings object). Everything else of an
// import is the core frame's (analysis/interchange/ImportFrame.h).
#include <QDialog>
#include <QLineEdit>
#include <QStringList>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/interchange/ImportFrame.h"
#include "analysis/mainwindow/qt/MainForm.h"

class QDialog;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace belvaro {

// The options step of a kind: fills and shows its dialog for `source`, and
// on "Continue" applies the dialog to the kind's options. False is "Back".
using ImportOptionsDialog = std::function<bool(TMainForm& form, const std::string& source)>;

// Makes `importer` the converter of its kind in the open command.
void RegisterImporterKind(TImporter importer, ImportOptionsDialog dialog = {});

// Stands in for a kind's options dialog (window tests run importers without
// showing it); an empty provider brings the dialog back.
void SetImportOptionsProvider(int kind, std::function<bool(const std::string& source)> provider);

// One import of CurrentFileName in the main window; true shows the open
// dialog again.
bool RunImporterInWindow(TMainForm& form, const TImporter& importer,
                         const ImportOptionsDialog& dialog);

// The main window's auto-created dialog of type T: made on first use, owned
// by the main window and reused, so it keeps its last state.
template <class T>
T& ImportDialog(TMainForm& form) {
  const QString name = T::staticMetaObject.className();
  if (auto* existing = form.findChild<T*>(name, Qt::FindDirectChildrenOnly)) return *existing;
  auto* dialog = new T(&form);
  dialog->setObjectName(name);
  return *dialog;
}

// The options step of a dialog with Fill(source, options) and
// ApplyTo(options): the options go into the dialog and, on "Continue", back.
template <class T, class Options>
bool AskDialogOptions(TMainForm& form, const std::string& source, Options (*read)(),
                      void (*write)(const Options&)) {
  auto& dialog = ImportDialog<T>(form);
  Options options = read();
  dialog.Fill(source, options);
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.ApplyTo(options);
  write(options);
  return true;
}

// Lines of a source file for a preview: UTF-8 when valid, else Latin-1.
QString FileTextLine(const std::string& bytes);
QString FileTextLines(const std::vector<std::string>& lines);

// A numeric entry of an option dialog. An entry that is no number or lies
// outside its range gives a beep, the error box, the last accepted value back
// and the focus back in the field.
class TNumericEdit : public QLineEdit {
  Q_OBJECT

 public:
  TNumericEdit(const std::string& name, double minimum, double maximum, int decimals,
               QWidget* parent = nullptr);
  void SetValue(double value);
  double Value() const { return value_; }
  // Takes the text as the new value when it is valid; otherwise reports it.
  bool Validate();
  // The error text of an invalid entry, when the dialog has its own.
  void SetInvalidText(std::string text) { invalidText_ = std::move(text); }

 private:
  std::string name_, invalidText_;
  double min_, max_;
  int decimals_;
  double value_ = 0;
};

// ---- Pieces the option dialogs share ---------------------------------------------------
// File text for display: UTF-8 when it is valid, else Latin-1.
QString DisplayText(const std::string& bytes);

// The radio group "Select Data Format" of the column importers: three items;
// `changed` runs when another item is chosen.
struct TValueKindGroup {
  QGroupBox* Box = nullptr;
  std::array<QRadioButton*, 3> Items{};
};
TValueKindGroup ValueKindGroup(QWidget& parent, const std::array<const char*, 3>& captions,
                               std::function<void()> changed);
int CheckedItem(const std::array<QRadioButton*, 3>& items);
// Checks item `index` (brought into 0..2).
void CheckItem(const std::array<QRadioButton*, 3>& items, int index);

// "Continue" (the default button; runs `confirm`) and "Back" (rejects).
std::pair<QPushButton*, QPushButton*> ContinueBackButtons(QDialog& dialog,
                                                          std::function<void()> confirm);

}  // namespace belvaro
