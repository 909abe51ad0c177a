/*
 * Opens a text recording in two steps. OpenTextRecording first checks the file's size, proposes a
 * header line count from its first lines, and shows TTXTFileDlgForm, where the user sets the
 * header lines and the ECG column. CheckTextFile then validates those choices, and any failure
 * returns to that window. Accepted choices are written to the settings file and passed to
 * OpenWithReader with a TTXTFileForm factory. The sampling-rate edit in that form feeds the
 * TTextReader it shares with the reader. Both windows read and write the Text format settings.
 */
#include "prep/readers/qt/TextFileForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Prompt.h"
#include "prep/core/InputKinds.h"
#include "prep/core/Settings.h"
#include "prep/core/qt/MainForm.h"
#include "prep/core/qt/NumEdit.h"
#include "prep/handover/HandOverFiles.h"
#include "prep/readers/qt/OpenWithReader.h"

namespace prep {

namespace {
// This input kind is used to look up the rejection text and examples, and also as the kind in the
// reader row built below.
constexpr int kTextKind = 5;
}

TTXTFileDlgForm::TTXTFileDlgForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TXTFileDlgForm");
  setWindowTitle("TXT Files");
  resize(640, 520);
  auto* v = new QVBoxLayout(this);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("Memo1");
  memo_->setReadOnly(true);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  v->addWidget(memo_);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Offset (lines):", this));
  headerEdit_ = new TNumEdit("HeaderEdit", 0, 0, kTextMaxHeaderLines,
                             "Invalid OFFSET entry!\r\n(OFFSET must be: 0 to 10000)", this);
  headerEdit_->setMaximumWidth(80);
  row->addWidget(headerEdit_);
  row->addSpacing(24);
  row->addWidget(new QLabel("ECG is recorded\nin channel:", this));
  channelLabel_ = new QLabel("00", this);
  channelLabel_->setObjectName("FnpEditCh");
  channelLabel_->setMinimumWidth(28);
  row->addWidget(channelLabel_);
  auto* spin = new QVBoxLayout;
  // One loop builds both arrow buttons, and the captured flag picks the step direction, so each
  // click goes through the wrap-around handlers.
  for (const bool up : {true, false}) {
    auto* b = new QToolButton(this);
    b->setObjectName(up ? "SpinButton1Up" : "SpinButton1Down");
    b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
    connect(b, &QToolButton::clicked, this,
            [this, up] { up ? SpinButton1UpClick() : SpinButton1DownClick(); });
    spin->addWidget(b);
  }
  row->addLayout(spin);
  row->addStretch();
  auto* ok = new QPushButton("Continue", this);
  ok->setObjectName("OKBtn");
  auto* back = new QPushButton("Back", this);
  back->setObjectName("CancelBtn");
  connect(ok, &QPushButton::clicked, this, [this] {
    // Continue closes the window only when the header edit accepts its text; an invalid entry
    // leaves the window open.
    if (headerEdit_->Commit()) accept();
  });
  connect(back, &QPushButton::clicked, this, &QDialog::reject);
  row->addWidget(back);
  row->addWidget(ok);
  v->addLayout(row);
}

void TTXTFileDlgForm::Fill(const std::vector<std::string>& firstLines, int headerLines,
                           int channel) {
  QString text;
  for (const auto& l : firstLines) text += QString::fromLocal8Bit(l.c_str()) + "\n";
  // The trailing marker shows that only the first lines of the file are listed.
  memo_->setPlainText(text + "... etc. ...");
  headerEdit_->SetValue(headerLines);
  // A stored channel outside 1..kTextMaxColumns is moved to the nearest end, so a stored 0 shows
  // as 1.
  channel_ = std::clamp(channel, 1, kTextMaxColumns);
  channelLabel_->setText(QString::number(channel_));
}

void TTXTFileDlgForm::SpinButton1UpClick() {
  // Stepping wraps: up from kTextMaxColumns goes to 1, and down from 1 goes to kTextMaxColumns.
  channel_ = channel_ >= kTextMaxColumns ? 1 : channel_ + 1;
  channelLabel_->setText(QString::number(channel_));
}

void TTXTFileDlgForm::SpinButton1DownClick() {
  channel_ = channel_ <= 1 ? kTextMaxColumns : channel_ - 1;
  channelLabel_->setText(QString::number(channel_));
}

int TTXTFileDlgForm::HeaderLines() const { return static_cast<int>(headerEdit_->Value()); }

TTXTFileForm::TTXTFileForm(TTextReader& reader, TFormatSettings& settings, QWidget* parent)
    : TReaderWindow(reader, settings, parent), text_(reader) {
  setObjectName("TXTFileForm");
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Smpl. rate (Hz):", this));
  rateEdit_ =
      new TNumEdit("PBNumEdit2", 0, 0, 100000,
                   "Invalid SAMPLING RATE entry!\r\n(SAMPLING RATE must be: 0 to 100000)", this);
  rateEdit_->setMaximumWidth(90);
  // Each finished edit of the rate goes through PBNumEdit2Change, which decides whether the
  // preview is reloaded.
  connect(rateEdit_, &QLineEdit::editingFinished, this, [this] { PBNumEdit2Change(); });
  row->addWidget(rateEdit_);
  row->addStretch();
  OwnControls()->addLayout(row);
  // Text recordings have no information window.
  if (auto* info = findChild<QPushButton*>("ButtonFI")) info->hide();
}

void TTXTFileForm::FormCreate() {
  // The edit and the shared reader take the stored rate and header lines before the common
  // FormCreate runs.
  rateEdit_->SetValue(Settings().SamplingRate);
  text_.rateHz = Settings().SamplingRate;
  text_.headerLines = static_cast<int>(Settings().Offset);
  TReaderWindow::FormCreate();
}

void TTXTFileForm::PBNumEdit2Change() {
  if (!rateEdit_->Commit()) return;
  const int rate = static_cast<int>(rateEdit_->Value());
  // An unchanged rate returns before the reader is touched, so leaving the edit without a change
  // does not reload the preview.
  if (rate == Settings().SamplingRate) return;
  Settings().SamplingRate = rate;
  // A rate of 0 is not drawn; the conversion refuses it.
  if (rate != 0) {
    text_.SetRate(rate);
    ReloadPreview();
  }
}

bool TTXTFileForm::BeforeConversion() {
  // A rate that fails the edit's check stops the conversion. Otherwise the typed rate is stored
  // and given to the reader, even if PBNumEdit2Change never applied it.
  if (!rateEdit_->Commit()) return false;
  Settings().SamplingRate = static_cast<int>(rateEdit_->Value());
  text_.SetRate(Settings().SamplingRate);
  return true;
}

bool OpenTextRecording(TMainForm& form) {
  ConverterMode = 3;
  TFormatSettings& settings = Format(FormatSection::Text);
  const TInputKind* kind = FindInputKind(kTextKind);
  // This is worked out once and passed to every ExMessage call below.
  const bool placeholder = shared::IsExamplePlaceholder(SourceFileName);
  TTextReader sizeCheck;
  // A file that fails the reader's Check ends the open with the kind's rejection text before any
  // window is shown.
  if (!sizeCheck.Check(SourceFileName).ok) {
    form.ExMessage(placeholder, std::string(kind->rejection), {}, kind->examples);
    form.ClearOpenFromCommandLine();
    return true;
  }
  auto& prompt = platform::CurrentPrompt();
  std::vector<std::string> firstLines;
  std::string error;
  // A negative result means the first lines could not be read, and the returned error is shown.
  // Zero means no header count was proposed, so Fill below falls back to the stored offset.
  const int proposed = ProposedTextHeaderLines(SourceFileName, firstLines, error);
  if (proposed < 0) {
    prompt.Beep();
    prompt.Error(error);
    form.ClearOpenFromCommandLine();
    return true;
  }
  for (;;) {
    // Each pass of the loop rebuilds the first window from the current settings, including a pass
    // that follows a return from the reader window.
    ECGFileName = ECGTempFile(WorkFolder).string();
    TTXTFileDlgForm first(&form);
    first.setWindowTitle(
        QString::fromStdString("Text Data File - " + fs::path(SourceFileName).filename().string()));
    first.Fill(firstLines, proposed > 0 ? proposed : static_cast<int>(settings.Offset),
               settings.ECGChannel);
    if (form.ExecDialog(first) != QDialog::Accepted) {
      form.ClearOpenFromCommandLine();
      return true;
    }
    // These are stored before the check, so a failed check reopens the window with the values the
    // user just entered.
    settings.Offset = first.HeaderLines();
    settings.ECGChannel = first.Channel();
    TTextLayout layout;
    switch (
        CheckTextFile(SourceFileName, first.HeaderLines(), settings.ECGChannel, layout, &error)) {
      case TextCheck::Ok:
        break;
      case TextCheck::Unreadable:
        prompt.Beep();
        prompt.Error(error);
        // Each failing check continues the loop, so the first window is shown again rather than
        // the open ending.
        continue;
      case TextCheck::TooSmall:
      case TextCheck::TooFewLines:
        prompt.Beep();
        prompt.Error("Selected file is too short!");
        continue;
      case TextCheck::NotANumber:
        form.ExMessage(placeholder, std::string(kind->rejection),
                       "or the parameters were set incorrectly.", kind->examples);
        continue;
    }
    {
      // The header lines and the (lowered) channel are kept at once.
      std::vector<SettingKey> keys;
      // Only these two keys of the Text section are written here; the other keys stay as they are
      // in the settings file.
      for (const SettingKey& k : FormatHandlerKeys(FormatSection::Text))
        if (k.key == "offset" || k.key == "ECG channel") keys.push_back(k);
      WriteSettingKeys(form.SettingsIni(), keys);
    }
    const TReaderKindRow row{
        kTextKind, [] { return std::make_unique<TTextReader>(); },
        [](TRecordingReader& r, TFormatSettings& s, QWidget* p) -> std::unique_ptr<TReaderWindow> {
          return std::make_unique<TTXTFileForm>(static_cast<TTextReader&>(r), s, p);
        }};
    // "Back" in the reader window shows the first window again.
    if (!OpenWithReader(form, row)) return false;
  }
}

}  // namespace prep
