/*
 * Connects importers to the main window and supplies the widgets their option dialogs share.
 * RegisterImporterKind stores one command per kind, and that command calls RunImporterInWindow.
 * RunImporterInWindow builds a TImportHost from the window (message box, options step, settings,
 * busy and progress callbacks) and passes it to RunImport for that single call. An options
 * provider set for a kind takes the place of the kind's dialog.
 */
#include "analysis/interchange/qt/ImporterWindow.h"

#include <qcustomplot.h>

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <map>
#include <optional>

#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "platform/Prompt.h"
#include "platform/qt/BusyCursor.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {
std::map<int, std::function<bool(const std::string&)>>& Providers() {
  static std::map<int, std::function<bool(const std::string&)>> table;
  return table;
}
}  // namespace

void SetImportOptionsProvider(int kind, std::function<bool(const std::string& source)> provider) {
  // An empty provider removes the entry, so the kind's own dialog is asked again.
  if (provider)
    Providers()[kind] = std::move(provider);
  else
    Providers().erase(kind);
}

void RegisterImporterKind(TImporter importer, ImportOptionsDialog dialog) {
  const int kind = importer.Kind;
  TMainForm::RegisterImporter(
      kind, [importer = std::move(importer), dialog = std::move(dialog)](TMainForm& form) {
        return RunImporterInWindow(form, importer, dialog);
      });
}

bool RunImporterInWindow(TMainForm& form, const TImporter& importer,
                         const ImportOptionsDialog& dialog) {
  TImportHost host;
  host.ShowExMessage = form.ShowExMessage;
  // A provider set for the kind wins over the dialog. With neither, AskOptions stays empty.
  if (auto it = Providers().find(importer.Kind); it != Providers().end())
    host.AskOptions = it->second;
  else if (dialog)
    host.AskOptions = [&form, &dialog](const std::string& source) { return dialog(form, source); };
  host.Settings = form.StartupState().Settings.get();

  QProgressBar* bar = nullptr;
  // The tachogram, its tool bar and read-out make way for the progress bar
  // and come back as they were.
  std::vector<std::pair<QWidget*, bool>> hidden;
  std::optional<platform::BusyCursor> cursor;
  // These callbacks capture this call's locals by reference, so the host must not be used after
  // RunImport returns.
  host.Busy = [&](bool busy) {
    if (busy) {
      cursor.emplace();
      for (QWidget* w :
           {static_cast<QWidget*>(form.Chart1()),
            static_cast<QWidget*>(form.findChild<QToolBar*>("SpeedBar")), form.Control("Panel5")})
        if (w) {
          // Each widget's visibility is recorded before hiding it. A widget that was already
          // hidden is stored as false and stays hidden afterwards.
          hidden.emplace_back(w, !w->isHidden());
          w->hide();
        }
      bar = new QProgressBar(&form);
      bar->setObjectName("ImportProgress");
      bar->setRange(0, 100);
      // A 24-pixel strip across the bottom of the window: a window 600 pixels high puts it at y
      // 576.
      bar->setGeometry(0, form.height() - 24, form.width(), 24);
      bar->show();
    } else {
      delete bar;
      bar = nullptr;
      for (auto [w, shown] : hidden) w->setVisible(shown);
      hidden.clear();
      cursor.reset();
    }
  };
  host.Progress = [&](int percent) {
    // Progress reported before Busy(true) or after Busy(false) finds no bar and does nothing.
    if (!bar) return;
    bar->setValue(percent);
    // repaint draws at once instead of waiting for the event loop, so the bar advances even when
    // no events are processed between calls.
    bar->repaint();
  };
  return RunImport(importer, host);
}

QString FileTextLine(const std::string& bytes) {
  // An invalid UTF-8 sequence decodes to U+FFFD, and that switches the whole line to Latin-1: a
  // lone byte 0xE9 becomes é. A valid UTF-8 line that holds U+FFFD itself also falls back.
  const QString utf8 = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return utf8.contains(QChar::ReplacementCharacter)
             ? QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()))
             : utf8;
}

QString FileTextLines(const std::vector<std::string>& lines) {
  QStringList shown;
  for (const auto& line : lines) shown << FileTextLine(line);
  return shown.join('\n');
}

TNumericEdit::TNumericEdit(const std::string& name, double minimum, double maximum, int decimals,
                           QWidget* parent)
    : QLineEdit(parent), name_(name), min_(minimum), max_(maximum), decimals_(decimals) {
  // editingFinished fires on Return or on focus loss. The isModified test skips validation when
  // nothing was typed since the last SetValue, which clears that flag.
  connect(this, &QLineEdit::editingFinished, this, [this] {
    if (isModified()) Validate();
  });
}

void TNumericEdit::SetValue(double value) {
  value_ = value;
  setText(QString::fromStdString(FloatStr(value, 0, decimals_)));
  setModified(false);
}

bool TNumericEdit::Validate() {
  // Either decimal separator is taken, as everywhere in the program.
  const std::string entered = text().trimmed().replace(',', '.').toStdString();
  double value = 0;
  // Both bounds are inclusive. Text that does not parse fails the same way as an out-of-range
  // number.
  if (TryStrToFloat(entered, value) && value >= min_ && value <= max_) {
    SetValue(value);
    return true;
  }
  platform::CurrentPrompt().Error(invalidText_.empty() ? InvalidEntryText(name_, min_, max_)
                                                       : invalidText_);
  // On failure the last accepted value is shown again, so a refused entry never reaches Value().
  SetValue(value_);
  setFocus();
  return false;
}

QString DisplayText(const std::string& bytes) {
  const QString utf8 = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return utf8.contains(QChar::ReplacementCharacter)
             ? QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()))
             : utf8;
}

TValueKindGroup ValueKindGroup(QWidget& parent, const std::array<const char*, 3>& captions,
                               std::function<void()> changed) {
  TValueKindGroup g;
  g.Box = new QGroupBox("Select Data Format", &parent);
  g.Box->setObjectName("RadioGroup1");
  auto* layout = new QVBoxLayout(g.Box);
  auto* group = new QButtonGroup(g.Box);
  for (int k = 0; k < 3; ++k) {
    g.Items[static_cast<size_t>(k)] = new QRadioButton(captions[static_cast<size_t>(k)], g.Box);
    group->addButton(g.Items[static_cast<size_t>(k)], k);
    layout->addWidget(g.Items[static_cast<size_t>(k)]);
  }
  // idToggled fires for the button switched off as well as the one switched on. The `on` test runs
  // `changed` once per choice.
  QObject::connect(group, &QButtonGroup::idToggled, g.Box,
                   [changed = std::move(changed)](int, bool on) {
                     if (on) changed();
                   });
  return g;
}

int CheckedItem(const std::array<QRadioButton*, 3>& items) {
  for (int k = 0; k < 3; ++k)
    if (items[static_cast<size_t>(k)]->isChecked()) return k;
  return 0;
}

void CheckItem(const std::array<QRadioButton*, 3>& items, int index) {
  // Out-of-range indexes are clamped: 5 checks item 2, and -1 checks item 0.
  items[static_cast<size_t>(std::clamp(index, 0, 2))]->setChecked(true);
}

std::pair<QPushButton*, QPushButton*> ContinueBackButtons(QDialog& dialog,
                                                          std::function<void()> confirm) {
  auto* ok = new QPushButton("Continue", &dialog);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  auto* back = new QPushButton("Back", &dialog);
  back->setObjectName("CancelBtn");
  // Continue does not accept by itself; `confirm` decides whether to accept. Back rejects, so exec
  // returns Rejected.
  QObject::connect(ok, &QPushButton::clicked, &dialog, std::move(confirm));
  QObject::connect(back, &QPushButton::clicked, &dialog, &QDialog::reject);
  return {ok, back};
}

}  // namespace belvaro
