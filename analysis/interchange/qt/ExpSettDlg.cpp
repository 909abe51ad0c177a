/*
 * Builds the results-export settings dialog and runs the two export commands. The constructor
 * creates one check box for each export item of each group, names it from the group prefix and
 * item number, lays the groups out in two columns and loads the checks from ExportItems.
 * CheckBox8Click then enables each box through ExportBoxEnabled. OK writes the checks back into
 * ExportItems. ExportResults1Click loads the enable flag, file name and export-on-exit flag from
 * the globals, shows the dialog and saves them on acceptance, then enables the ExportResults2
 * command accordingly. ExportResultsCommand builds the number format from the system locale and
 * exports.
 */
#include "analysis/interchange/qt/ExpSettDlg.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "analysis/interchange/ExportSettings.h"
#include "analysis/interchange/ResultsExport.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "platform/Prompt.h"
#include "platform/qt/NamedLookup.h"
#include "platform/qt/QtStrings.h"

namespace belvaro {

namespace {
// Form-name prefixes of the boxes, by group.
const char* const kBoxPrefix[ExportGroups] = {"t", "t", "h", "p", "c", "l", "a", "f"};
// Indexed by group number, so the order must match the group constants that GroupBox indexes with.
const char* const kGroupCaptions[ExportGroups] = {
    "FILE INFO",    "SUMMARY STATISTICS", "HISTOGRAM",   "POINCARE PLOT",
    "CZF ANALYSIS", "LOMB PERIODOGRAM",   "AR SPECTRUM", "FFT SPECTRUM"};

QLabel* Note(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  return l;
}
}  // namespace

TfrmExpSettDlg::TfrmExpSettDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("frmExpSettDlg");
  setWindowTitle("Export Results Settings");
  setModal(true);

  auto* heading = new QLabel("Select Results for Save/Append to Excel file", this);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  texts_.push_back(heading);
  CheckBox8 = new QCheckBox("ENABLE", this);
  CheckBox8->setObjectName("CheckBox8");
  Label17 = new QLabel("Excel CSV File:", this);
  Edit49 = new QLineEdit(this);
  Edit49->setObjectName("Edit49");
  Edit49->setMinimumWidth(420);
  Button97 = new QPushButton("Modify", this);
  Button97->setObjectName("Button97");
  exex1 = new QCheckBox("Automatic Export on Exit", this);
  exex1->setObjectName("exex1");
  Button1 = new QPushButton("Select All", this);
  Button1->setObjectName("Button1");

  auto* top = new QGridLayout;
  top->addWidget(heading, 0, 0, 1, 4);
  top->addWidget(CheckBox8, 1, 0);
  top->addWidget(Label17, 1, 1);
  top->addWidget(Edit49, 1, 2);
  top->addWidget(Button97, 1, 3);
  top->addWidget(exex1, 2, 0);
  top->setColumnStretch(2, 1);

  // The boxes of every group, named by their form names.
  for (int g = 0; g < ExportGroups; ++g) {
    const auto captions = ExportBoxCaptions(g);
    // Info items are numbered from 0 and the others from 1, e.g. the first AR spectrum box is item
    // 1 and is named "a1".
    const int first = g == GroupInfo ? 0 : 1;
    for (size_t k = 0; k < captions.size(); ++k) {
      auto* box = new QCheckBox(QString::fromStdString(captions[k]), this);
      const int item = first + static_cast<int>(k);
      // The statistics boxes continue the info group's numbering (t6..t29).
      const int number = g == GroupStat ? item + 5 : item;
      box->setObjectName(QString("%1%2").arg(kBoxPrefix[g]).arg(number));
      // The hint is looked up with the same item number that names the box.
      box->setToolTip(QString::fromStdString(ExportBoxHint(g, item)));
      boxes_[static_cast<size_t>(g)].push_back(box);
    }
  }
  auto* labelsRow = new QHBoxLayout;
  // The info group's box 0 sits in the top row beside Select All; GroupBox starts that group at
  // box 1 so it is not placed twice.
  labelsRow->addWidget(boxes_[GroupInfo][0]);
  labelsRow->addStretch();
  labelsRow->addWidget(Button1);
  top->addLayout(labelsRow, 2, 1, 1, 3);

  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  // Groups before GroupLo go in the left column and the spectral groups in the right.
  for (int g = 0; g < ExportGroups; ++g) (g < GroupLo ? left : right)->addWidget(GroupBox(g));
  left->addStretch();
  right->addStretch();
  auto* columns = new QHBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);

  auto* warningTitle = new QLabel("Warning:", this);
  warningTitle->setFont(bold);
  auto* warning = new QLabel(
      "If an analysis is not performed, results of that analysis will not be exported.", this);
  texts_.push_back(warningTitle);
  texts_.push_back(warning);
  ButtonOK = new QPushButton("&OK", this);
  ButtonOK->setObjectName("ButtonOK");
  ButtonOK->setDefault(true);
  ButtonCancel = new QPushButton("&Cancel", this);
  ButtonCancel->setObjectName("ButtonCancel");
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(warningTitle);
  bottom->addWidget(warning);
  bottom->addStretch();
  bottom->addWidget(ButtonOK);
  bottom->addWidget(ButtonCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(columns);
  layout->addLayout(bottom);

  connect(CheckBox8, &QCheckBox::toggled, this, &TfrmExpSettDlg::CheckBox8Click);
  connect(Button97, &QPushButton::clicked, this, &TfrmExpSettDlg::Button97Click);
  connect(Button1, &QPushButton::clicked, this, &TfrmExpSettDlg::Button1Click);
  connect(ButtonOK, &QPushButton::clicked, this, &TfrmExpSettDlg::ButtonOKClick);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  FormCreate();
}

QGroupBox* TfrmExpSettDlg::GroupBox(int g) {
  auto* box = new QGroupBox(kGroupCaptions[g], this);
  groups_.push_back(box);
  auto* grid = new QGridLayout(box);
  const auto& items = boxes_[static_cast<size_t>(g)];
  // In a spectral group, band b takes boxes 4b..4b+3 in rows 1..4 of column b (e.g. b = 2 takes
  // boxes 8..11), and boxes 20..26 fill rows 0..6 of the last column.
  if (g >= GroupLo) {
    // Five band columns under their captions, the totals and ratios beside.
    for (int b = 0; b < BandCount; ++b) {
      auto* caption = new QLabel(QString::fromStdString(ExportBandCaptions[b]), box);
      texts_.push_back(caption);
      grid->addWidget(caption, 0, b);
      for (int k = 0; k < 4; ++k) grid->addWidget(items[static_cast<size_t>(4 * b + k)], k + 1, b);
    }
    for (int k = 20; k < 27; ++k) grid->addWidget(items[static_cast<size_t>(k)], k - 20, BandCount);
    auto* note = Note(
        "Note: If a frequency band is disabled, all check boxes for that band will be disabled.",
        box);
    texts_.push_back(note);
    grid->addWidget(note, 7, 0, 1, BandCount + 1);
    return box;
  }
  // Boxes fill columns top to bottom, at row i % rows and column i / rows; e.g. statistics box 7
  // with 6 rows lands at row 1, column 1.
  const int rows = g == GroupStat ? 6 : g == GroupScat || g == GroupCzf ? 4 : 2;
  const size_t first = g == GroupInfo ? 1 : 0;  // "Column Labels Visible" sits at the top
  for (size_t k = first; k < items.size(); ++k) {
    const int i = static_cast<int>(k - first);
    grid->addWidget(items[k], i % rows, i / rows);
  }
  if (g == GroupCzf) {
    auto* note = Note(
        "(FFT/CZF ratios will be calculated only if the FFT analysis is performed first.)", box);
    texts_.push_back(note);
    grid->addWidget(note, rows, 0, 1, 4);
  }
  return box;
}

QWidget* TfrmExpSettDlg::Control(const QString& name) const {
  // Looks the widget up by object name through platform::Named, passing the name and the kind
  // "control" along with it.
  return platform::Named(findChild<QWidget*>(name), name, "control");
}

void TfrmExpSettDlg::FormCreate() {
  // Resets the toggle, so the next Select All press checks every box.
  SelectAllState = false;
  for (int g = 0; g < ExportGroups; ++g) {
    // Box k of a group is ExportItems[group][k] (info item k, other groups item k + 1).
    const auto& items = boxes_[static_cast<size_t>(g)];
    // Box k maps straight to ExportItems[g][k] in every group.
    for (size_t k = 0; k < items.size(); ++k)
      items[k]->setChecked(ExportItems[static_cast<size_t>(g)][k]);
  }
  CheckBox8Click();
}

void TfrmExpSettDlg::CheckBox8Click() {
  const bool on = CheckBox8->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{Label17, Edit49, Button97, Button1, exex1})
    w->setEnabled(on);
  for (QWidget* w : texts_) w->setEnabled(on);
  // Group boxes stay enabled, because a disabled group box would disable every box inside it
  // regardless of the per-box setting below.
  for (QGroupBox* g : groups_) g->setEnabled(true);  // boxes are enabled one by one
  for (int g = 0; g < ExportGroups; ++g) {
    const auto& items = boxes_[static_cast<size_t>(g)];
    const int first = g == GroupInfo ? 0 : 1;
    for (size_t k = 0; k < items.size(); ++k)
      items[k]->setEnabled(ExportBoxEnabled(g, first + static_cast<int>(k), on));
  }
}

void TfrmExpSettDlg::Button97Click() {
  const std::string current = Edit49->text().toStdString();
  const std::filesystem::path path(current);
  // Opens in the folder and with the name of the current entry; a null or empty answer leaves the
  // entry unchanged.
  auto chosen = platform::CurrentPrompt().SaveFileName(
      "Export/Append to Excel CSV file", path.parent_path().string(),
      "MS Excel\u2122 files (*.CSV)|*.CSV", nullptr, path.filename().string());
  if (!chosen || chosen->empty()) return;
  std::string file = *chosen;
  // A bare name gets ".CSV", e.g. "results" becomes "results.CSV", while "results.txt" is kept as
  // typed.
  if (std::filesystem::path(file).extension().empty()) file += ".CSV";
  Edit49->setText(QString::fromStdString(file));
}

void TfrmExpSettDlg::Button1Click() {
  // Flips between checking and clearing every box; the button text then names the next action.
  SelectAllState = !SelectAllState;
  Button1->setText(SelectAllState ? "Clear All" : "Select All");
  for (const auto& items : boxes_)
    for (QCheckBox* box : items) box->setChecked(SelectAllState);
}

void TfrmExpSettDlg::ButtonOKClick() {
  for (int g = 0; g < ExportGroups; ++g) {
    const auto& items = boxes_[static_cast<size_t>(g)];
    for (size_t k = 0; k < items.size(); ++k)
      ExportItems[static_cast<size_t>(g)][k] = items[k]->isChecked();
  }
  accept();
}

void ExportResults1Click(TMainForm& form) {
  // A new dialog is built for each call; its constructor loads the item checks from ExportItems.
  TfrmExpSettDlg dialog(&form);
  form.Command("ExportResults2")->setEnabled(ExportEnabled);
  dialog.CheckBox8->setChecked(ExportEnabled);
  // Called directly because toggled fires only on a change of state.
  dialog.CheckBox8Click();
  dialog.Edit49->setText(QString::fromStdString(ExportFileName));
  dialog.exex1->setChecked(ExportOnExit);
  if (dialog.exec() == QDialog::Accepted) {
    ExportEnabled = dialog.CheckBox8->isChecked();
    ExportOnExit = dialog.exex1->isChecked();
    ExportFileName = dialog.Edit49->text().toStdString();
  }
  // The texts are rebuilt and the command re-enabled after a cancel as well, using the unchanged
  // globals.
  RebuildExportSelectionTexts();
  form.Command("ExportResults2")
      ->setEnabled(ExportEnabled && !ExportFileName.empty() && !CurrentFileName.empty());
}

void ExportResultsCommand(TMainForm&) {
  const QLocale locale = QLocale::system();
  TExportFormat format;
  format.DecimalPoint = platform::LocaleDecimalPoint();
  // An empty ExportSeparator picks ";" when the decimal point is a comma and "," otherwise, so
  // numbers with a decimal comma are not split into fields.
  format.Separator =
      ExportSeparator.empty() ? (format.DecimalPoint == ',' ? ";" : ",") : ExportSeparator;
  // Today's date in the system locale's short format.
  format.Today = locale.toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
  ExportResultsToExcel(format);
}

}  // namespace belvaro
