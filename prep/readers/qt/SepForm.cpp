/*
 * Splits a multichannel ADC file into one file per channel, then hands the ECG channel on to RR
 * detection. SepClick checks the file's size and its channel count, shows TSepForm with the file
 * facts and each channel's target path, and, once the user continues, stores the choices in the
 * globals and the ini. It then separates the file under a progress bar, deletes the source as
 * chosen, and copies the ECG channel's file into the temporary ECG file. TSepSetForm edits the
 * per-channel folders and extensions. These are read from ChannelFolders/ChannelExtensions and
 * written to SystemFolders, where channel n's folder sits at n+6 and its extension at n+15.
 */
#include "prep/readers/qt/SepForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "platform/Prompt.h"
#include "platform/qt/BusyCursor.h"
#include "prep/core/InputKinds.h"
#include "prep/core/Variable.h"
#include "prep/core/qt/MainForm.h"
#include "prep/handover/HandOverFiles.h"
#include "prep/readers/AdcSeparator.h"

namespace prep {

namespace {

// The input kind that RegisterReaders routes to SepClick.
constexpr int kAdcKind = 1;

// Channel n's folder joined with the stem and that channel's extension appended directly, with no
// separator added. The arrays are indexed by channel number, starting at 1.
fs::path ChannelFile(int n, const std::string& stem) {
  return fs::path(ChannelFolders[static_cast<std::size_t>(n)]) /
         (stem + ChannelExtensions[static_cast<std::size_t>(n)]);
}

QLabel* Label(const char* name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  return l;
}

}  // namespace

TSepSetForm::TSepSetForm(QWidget* parent) : QDialog(parent) {
  setObjectName("SepSetForm");
  setWindowTitle("ADC Separator - Folders settings");
  auto* v = new QVBoxLayout(this);
  auto* group = new QGroupBox("File Paths and Extensions", this);
  auto* g = new QGridLayout(group);
  // Channels run from 1 to kAdcMaxChannels, so slot 0 of dirs_ and exts_ stays unused. `n` is
  // captured by value so each button opens the chooser for its own channel.
  for (int n = 1; n <= kAdcMaxChannels; ++n) {
    auto* b = new QPushButton(QString("Channel %1").arg(n), group);
    b->setObjectName(QString("bCH%1").arg(n));
    connect(b, &QPushButton::clicked, this, [this, n] { ChooseFolder(n); });
    dirs_[static_cast<std::size_t>(n)] = new QLineEdit(group);
    dirs_[static_cast<std::size_t>(n)]->setObjectName(QString("ech%1dir").arg(n));
    dirs_[static_cast<std::size_t>(n)]->setMinimumWidth(360);
    exts_[static_cast<std::size_t>(n)] = new QLineEdit(group);
    exts_[static_cast<std::size_t>(n)]->setObjectName(QString("ech%1ext").arg(n));
    // Six characters, the same limit to which Store trims the text.
    exts_[static_cast<std::size_t>(n)]->setMaxLength(6);
    exts_[static_cast<std::size_t>(n)]->setMaximumWidth(70);
    g->addWidget(b, n, 0);
    g->addWidget(dirs_[static_cast<std::size_t>(n)], n, 1);
    g->addWidget(exts_[static_cast<std::size_t>(n)], n, 2);
  }
  v->addWidget(group);
  lecg_ = Label("Lecg", this);
  v->addWidget(lecg_);
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  row->addWidget(ok);
  row->addWidget(cancel);
  v->addLayout(row);
}

void TSepSetForm::Fill() {
  for (int n = 1; n <= kAdcMaxChannels; ++n) {
    const auto i = static_cast<std::size_t>(n);
    dirs_[i]->setText(QString::fromStdString(ChannelFolders[i]));
    exts_[i]->setText(QString::fromStdString(ChannelExtensions[i]));
  }
  // ECGChannelIndex is 0-based; the caption shows it 1-based.
  lecg_->setText(QString("ECG is recorded in Channel %1 !").arg(ECGChannelIndex + 1));
}

// The edits are written to SystemFolders before the duplicate check, so the values stay stored
// even when it returns false. False only makes Button1Click show the dialog again.
bool TSepSetForm::Store() {
  for (int n = 1; n <= kAdcMaxChannels; ++n) {
    const auto i = static_cast<std::size_t>(n);
    SystemFolders[i + 6] = dirs_[i]->text().toStdString();
    SystemFolders[i + 15] = exts_[i]->text().toStdString().substr(0, 6);
  }
  RefreshFolderCopies();
  // Compares every pair among all kAdcMaxChannels channels, not only those in the file. Two empty
  // extensions also count as equal.
  for (int n = 1; n <= kAdcMaxChannels; ++n)
    for (int m = n + 1; m <= kAdcMaxChannels; ++m)
      if (ChannelExtensions[static_cast<std::size_t>(n)] ==
          ChannelExtensions[static_cast<std::size_t>(m)]) {
        platform::CurrentPrompt().Error("File extensions must be different!");
        return false;
      }
  return true;
}

void TSepSetForm::ChooseFolder(int channel) {
  QLineEdit* e = dirs_[static_cast<std::size_t>(channel)];
  // A cancelled chooser returns no value and leaves the field as it was.
  if (const auto folder = platform::CurrentPrompt().FolderName("Channel " + std::to_string(channel),
                                                               e->text().toStdString()))
    e->setText(QString::fromStdString(*folder));
}

TSepForm::TSepForm(QWidget* parent) : QDialog(parent) {
  setObjectName("SepForm");
  setWindowTitle("File Separator Settings");
  auto* v = new QVBoxLayout(this);
  auto* facts = new QGridLayout;
  int r = 0;
  // `target` points at the member field that receives each value label.
  for (auto [caption, target, name] : {std::tuple{"ADC File Name:", &lname_, "Lname"},
                                       std::tuple{"Duration (s):", &lsize_, "Lsize"},
                                       std::tuple{"Created:", &lcreated_, "Lcreated"},
                                       std::tuple{"No. of Channels:", &lnch_, "Lnch"}}) {
    facts->addWidget(new QLabel(caption, this), r, 0);
    *target = Label(name, this);
    facts->addWidget(*target, r++, 1);
  }
  facts->setColumnStretch(1, 1);
  v->addLayout(facts);
  v->addWidget(new QLabel("File will be separated to:", this));
  auto* rows = new QGridLayout;
  for (int n = 1; n <= kAdcMaxChannels; ++n) {
    const auto i = static_cast<std::size_t>(n);
    std::string name = "l";
    name += std::to_string(n);
    marks_[i] = Label(name.c_str(), this);
    marks_[i]->setStyleSheet("color: red; font-weight: bold");
    marks_[i]->setMinimumWidth(40);
    rows_[i] = Label(("Lch" + std::to_string(n)).c_str(), this);
    rows->addWidget(marks_[i], n - 1, 0);
    rows->addWidget(rows_[i], n - 1, 1);
  }
  rows->setColumnStretch(1, 1);
  v->addLayout(rows);
  auto* controls = new QHBoxLayout;
  auto* ecgBox = new QVBoxLayout;
  ecgBox->addWidget(new QLabel("ECG is recorded in :", this));
  dropDown_ = new QComboBox(this);
  dropDown_->setObjectName("DropDown");
  for (int n = 1; n <= kAdcMaxChannels; ++n) dropDown_->addItem(QString("Channel %1").arg(n));
  // ECGch writes ECGChannelIndex right away, so the global changes even if the dialog is then left
  // with Back.
  connect(dropDown_, &QComboBox::currentIndexChanged, this, [this] { ECGch(); });
  ecgBox->addWidget(dropDown_);
  invbox_ = new QCheckBox("Invert ECG", this);
  invbox_->setObjectName("invbox");
  // Also writes the global at once, before the dialog is accepted.
  connect(invbox_, &QCheckBox::toggled, this, [](bool on) { SystemInvert = on; });
  ecgBox->addWidget(invbox_);
  controls->addLayout(ecgBox);
  auto* group = new QGroupBox("Delete ADC File:", this);
  group->setObjectName("RadioGroup1");
  auto* gl = new QHBoxLayout(group);
  deleteGroup_ = new QButtonGroup(group);
  int id = 0;
  // Ids 0, 1 and 2 are the DeleteADCSource values SepClick acts on: 0 deletes, 2 asks first.
  for (const char* t : {"Yes", "No", "Ask me!"}) {
    auto* b = new QRadioButton(t, group);
    deleteGroup_->addButton(b, id++);
    gl->addWidget(b);
  }
  controls->addWidget(group);
  controls->addStretch();
  v->addLayout(controls);
  auto* buttons = new QHBoxLayout;
  auto* folders = new QPushButton("Folders", this);
  folders->setObjectName("Button1");
  connect(folders, &QPushButton::clicked, this, [this] { Button1Click(); });
  buttons->addWidget(folders);
  buttons->addStretch();
  auto* back = new QPushButton("Back", this);
  back->setObjectName("CancelBtn");
  auto* ok = new QPushButton("Continue", this);
  ok->setObjectName("OKBtn");
  connect(back, &QPushButton::clicked, this, &QDialog::reject);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(back);
  buttons->addWidget(ok);
  v->addLayout(buttons);
  // SepClick replaces this with the main form's runner, so the Folders dialog goes through it too.
  ExecDialog = [](QDialog& d) { return d.exec(); };
}

void TSepForm::Fill(const std::string& adcFile, int channels, double durationS,
                    const std::string& created) {
  stem_ = AdcStem(adcFile);
  channels_ = channels;
  lname_->setText(QString::fromStdString(adcFile));
  lsize_->setText(QString::number(std::lround(durationS)));
  lcreated_->setText(QString::fromStdString(created));
  lnch_->setText(QString::number(channels));
  // Both stored indexes are clamped, so a value out of range still selects an existing item; for
  // an unknown id, button() would return null.
  dropDown_->setCurrentIndex(std::clamp(ECGChannelIndex, 0, kAdcMaxChannels - 1));
  deleteGroup_->button(std::clamp(DeleteADCSource, 0, 2))->setChecked(true);
  invbox_->setChecked(SystemInvert);
  RebuildRows();
  // setCurrentIndex emits no signal when the index does not change, so ECGch is called here to
  // place the mark in every case.
  ECGch();
}

// Rows past the file's channel count are blanked. For a 3-channel file, rows 1–3 show their target
// paths and the rest are empty.
void TSepForm::RebuildRows() {
  for (int n = 1; n <= kAdcMaxChannels; ++n)
    rows_[static_cast<std::size_t>(n)]->setText(
        n <= channels_ ? QString("Channel %1  ->  %2")
                             .arg(n)
                             .arg(QString::fromStdString(ChannelFile(n, stem_).string()))
                       : QString());
}

// The mark can land on a row beyond the file's channels; SepClick rejects that choice after the
// dialog.
void TSepForm::ECGch() {
  ECGChannelIndex = dropDown_->currentIndex();
  for (int n = 1; n <= kAdcMaxChannels; ++n)
    marks_[static_cast<std::size_t>(n)]->setText(n == ECGChannelIndex + 1 ? "ECG>" : "");
}

// Each round refills the fields from the current values. Cancelling leaves without rebuilding the
// rows, even when a rejected Store already wrote its values.
void TSepForm::Button1Click() {
  TSepSetForm set(this);
  for (;;) {
    set.Fill();
    if (ExecDialog(set) != QDialog::Accepted) return;
    if (set.Store()) break;
  }
  RebuildRows();
}

int TSepForm::EcgIndex() const { return dropDown_->currentIndex(); }
int TSepForm::DeleteIndex() const { return deleteGroup_->checkedId(); }
bool TSepForm::InvertChecked() const { return invbox_->isChecked(); }

bool SepClick(TMainForm& form) {
  auto& prompt = platform::CurrentPrompt();
  const fs::path adc = ADCFileName;
  std::error_code ec;
  const auto bytes = fs::file_size(adc, ec);
  const TInputKind* kind = FindInputKind(kAdcKind);
  // The file must hold at least kAdcMinimumWords two-byte words; an unreadable size is rejected
  // the same way.
  if (ec || bytes / 2 < static_cast<std::uintmax_t>(kAdcMinimumWords)) {
    form.ExMessage(shared::IsExamplePlaceholder(ADCFileName), std::string(kind->rejection), {},
                   kind->examples);
    return true;
  }
  const int channels = AdcChannelCount(adc);
  // A count of 0 means the last character of the name gave no channel count.
  if (channels == 0) {
    prompt.Error("The last character of the file name must give the number of channels (1 to 8).");
    return true;
  }
  form.setWindowTitle(QString::fromStdString("ADC File Separator - " + adc.filename().string()));
  std::int64_t size = 0;
  std::string created;
  GetFileDateAndSize(ADCFileName, size, created);
  SetRateFactor(RateFactorOf(SamplingRate));
  // Assumes two bytes per sample per channel. For example, 1,000,000 bytes with 4 channels at 250
  // Hz gives 1,000,000 / (2·4·250) = 500 s.
  const double duration = SamplingRate > 0 ? size / (2.0 * channels * SamplingRate) : 0;
  TSepForm sep(&form);
  sep.ExecDialog = form.ExecDialog;
  sep.Fill(ADCFileName, channels, duration, created);
  if (form.ExecDialog(sep) != QDialog::Accepted) return true;
  SystemInvert = sep.InvertChecked();
  DeleteADCSource = sep.DeleteIndex();
  ECGChannelIndex = sep.EcgIndex();
  // Checked after the choices are already in the globals but before anything is written to the
  // ini. For example, a 4-channel file with the ECG in channel 6 stops here.
  if (ECGChannelIndex + 1 > channels) {
    prompt.Error("The file has " + std::to_string(channels) + " channels; the ECG cannot be in " +
                 "channel " + std::to_string(ECGChannelIndex + 1) + ".");
    return true;
  }
  const auto ecgSlot = static_cast<std::size_t>(ECGChannelIndex);
  // ECG index 2 (channel 3) takes its folder from SystemFolders[9] and its extension from
  // SystemFolders[18].
  SystemFolders[0] = SystemFolders[ecgSlot + 7];
  ECGFolder = SystemFolders[0];
  const std::string ecgExtension = SystemFolders[ecgSlot + 16].substr(0, 5);
  auto& ini = form.SettingsIni();
  ini.WriteInteger("General", "delete ADC source", DeleteADCSource);
  ini.WriteInteger("System", "ECG index", ECGChannelIndex);
  ini.WriteString("System", "ECG directory", SystemFolders[0]);
  for (int n = 1; n <= kAdcMaxChannels; ++n)
    ini.WriteString("System", "Channel " + std::to_string(n) + " dir.",
                    SystemFolders[static_cast<std::size_t>(n + 6)]);
  for (int n = 1; n <= kAdcMaxChannels; ++n)
    ini.WriteString("System", "Channel " + std::to_string(n) + " ext.",
                    SystemFolders[static_cast<std::size_t>(n + 15)]);
  ini.WriteBool("System", "invert", SystemInvert);

  // The split, with its progress bar at the bottom of the main window.
  const std::string stem = AdcStem(adc);
  // Indexed by channel number; slot 0 and the slots past `channels` stay empty paths.
  std::array<fs::path, kAdcMaxChannels + 1> targets;
  for (int n = 1; n <= channels; ++n) targets[static_cast<std::size_t>(n)] = ChannelFile(n, stem);
  TAdcSplitResult split;
  {
    // The bar and the busy cursor live only inside this block, so both go as soon as the
    // separation returns or throws. Deleting the bar also removes it from the form.
    const auto bar = std::make_unique<QProgressBar>(&form);
    bar->setObjectName("SeparatorProgress");
    bar->setRange(0, 100);
    bar->setGeometry(0, form.height() - 20, form.width(), 20);
    bar->show();
    const platform::BusyCursor busy;
    split =
        SeparateAdcFile(adc, targets, channels, ECGChannelIndex + 1, SystemInvert, [&bar](int p) {
          bar->setValue(p);
          bar->repaint();
        });
  }
  if (!split.ok) {
    prompt.Error(split.message);
    return true;
  }
  // A failed removal is caught in `ec`, and the chain goes on.
  if (DeleteADCSource == 0 ||
      (DeleteADCSource == 2 &&
       prompt.Message(platform::PromptKind::Confirmation, DeleteSourceQuestion(adc),
                      platform::PromptButtons::YesNo) == platform::PromptAnswer::Yes))
    fs::remove(adc, ec);
  CurrentRRFile = (fs::path(RROutputFolder) / (stem + "rri")).string();
  SourceFileName = (fs::path(ECGFolder) / (stem + ecgExtension)).string();
  ECGFileName = ECGTempFile(WorkFolder).string();
  std::string error;
  // A failed copy stops the chain before RR detection starts.
  if (!CopyFileTXT(SourceFileName, ECGFileName, error)) {
    prompt.Error(error);
    return true;
  }
  RRIFileName = form.JeCD((fs::path(RROutputFolder) / (stem + "rri")).string(), true);
  // The separated channel is detected as it is: no band-pass on this road.
  form.RR();
  // False is returned only when the chain reached RR detection; every early stop above returns
  // true.
  return false;
}

}  // namespace prep
