/*
 * Shows a WAV recording in a dialog and then converts it into the ECG and RR temporary files.
 * WAVFormat reads the header, fills TWAVFileForm and runs it modally. Each show calls FormCreate,
 * which reads the header and a preview through PodatkivBuf; Risi then draws the raw means, the
 * smoothed envelope and the found beats over the first 11 seconds. Continue stays disabled until a
 * beat is found. OKBtnClick runs the conversion with progress, deletes the source as chosen and
 * accepts. After acceptance WAVFormat stores the settings, sets the rate factor and starts the RR
 * run without filtering.
 */
#include "prep/readers/qt/WAVFileForm.h"

#include <qcustomplot.h>

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Prompt.h"
#include "platform/qt/QtStrings.h"
#include "prep/core/InputKinds.h"
#include "prep/core/Settings.h"
#include "prep/core/qt/MainForm.h"
#include "prep/core/qt/NumEdit.h"
#include "prep/handover/HandOverFiles.h"
#include "prep/readers/qt/ReaderWindow.h"

namespace prep {

namespace {

using platform::Q;

QCustomPlot* WavChart(QWidget* parent, const char* name, const char* title) {
  auto* chart = new QCustomPlot(parent);
  chart->setObjectName(name);
  chart->setMinimumSize(760, 200);
  StyleReaderChart(chart);
  chart->yAxis->setLabel(title);
  return chart;
}

QLabel* Fact(QGridLayout* grid, int row, const char* caption, const char* name) {
  grid->addWidget(new QLabel(caption), row, 0);
  auto* value = new QLabel;
  value->setObjectName(name);
  value->setMinimumWidth(120);
  grid->addWidget(value, row, 1);
  return value;
}

}  // namespace

TWAVFileForm::TWAVFileForm(TFormatSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setWindowTitle("One Channel Binary Source");
  main_ = new QVBoxLayout(this);
  chart1_ = WavChart(this, "Chart1", "Original data");
  // Series3 is added before Series1, so the gray zero line set in Risi is drawn under the yellow
  // signal.
  series3_ = chart1_->addGraph();
  series3_->setName("Series3");
  series3_->setPen(QPen(Qt::gray, 1));
  series1_ = chart1_->addGraph();
  series1_->setName("Series1");
  series1_->setPen(QPen(Qt::yellow, 1));
  main_->addWidget(chart1_, 1);
  chart2_ = WavChart(this, "Chart2", "Processed data");
  series2_ = chart2_->addGraph();
  series2_->setName("Series2");
  series2_->setPen(QPen(Qt::green, 1));
  series4_ = chart2_->addGraph();
  series4_->setName("Series4");
  // Beat markers are drawn as points only: no line joins them, and each is a red inverted
  // triangle.
  series4_->setLineStyle(QCPGraph::lsNone);
  series4_->setScatterStyle(
      QCPScatterStyle(QCPScatterStyle::ssTriangleInverted, QPen(Qt::red), QBrush(Qt::red), 9));
  main_->addWidget(chart2_, 1);
  // The note spans the window under the charts: beside the controls it would
  // get only the width they leave, a word a line.
  note_ = new QLabel(this);
  note_->setObjectName("NoBeatNote");
  note_->setWordWrap(true);
  note_->hide();
  main_->addWidget(note_);

  auto* lower = new QHBoxLayout;
  main_->addLayout(lower);
  auto* facts = new QGroupBox(this);
  auto* grid = new QGridLayout(facts);
  label2_ = Fact(grid, 0, "Sampling rate:", "Label2");
  label7_ = Fact(grid, 1, "Resampling rate:", "Label7");
  label4_ = Fact(grid, 2, "Duration (h:m:s):", "Label4");
  label6_ = Fact(grid, 3, "Created (date):", "Label6");
  lower->addWidget(facts);

  auto* smoothBox = new QGroupBox(this);
  auto* s = new QGridLayout(smoothBox);
  s->addWidget(new QLabel("Triangular smooth:", smoothBox), 0, 0);
  smoothEdit_ = new TNumEdit("FnpNumericEdit1", 0, 4, 200,
                             "Invalid smoothing entry!\r\n(4 ... 200)", smoothBox);
  smoothEdit_->setMaximumWidth(70);
  connect(smoothEdit_, &QLineEdit::editingFinished, this, [this] { FnpNumericEdit1Change(); });
  s->addWidget(smoothEdit_, 1, 0);
  auto* modify = new QPushButton("Modify", smoothBox);
  modify->setObjectName("Button1");
  // With auto-default off on these buttons, pressing Enter in the smoothing edit does not press
  // Modify, Back or Continue.
  modify->setAutoDefault(false);
  connect(modify, &QPushButton::clicked, this, [this] { FnpNumericEdit1Change(); });
  s->addWidget(modify, 1, 1);
  lower->addWidget(smoothBox);

  deleteGroup_ = AddDeleteSourceGroup(this, lower);
  lower->addStretch(1);
  cancelBtn_ = new QPushButton("Back", this);
  cancelBtn_->setObjectName("CancelBtn");
  okBtn_ = new QPushButton("Continue", this);
  okBtn_->setObjectName("OKBtn");
  for (QPushButton* b : {cancelBtn_, okBtn_}) {
    b->setAutoDefault(false);
    lower->addWidget(b);
  }
  connect(cancelBtn_, &QPushButton::clicked, this, [this] { reject(); });
  connect(okBtn_, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

TWAVFileForm::~TWAVFileForm() = default;

void TWAVFileForm::Fill(const fs::path& file, int deleteSource) {
  file_ = file;
  setWindowTitle(Q("WAV Format - " + file.filename().string()));
  // Out-of-range values are clamped, so a stored 5 checks button 2; if the button is missing, the
  // group stays unchecked.
  if (QAbstractButton* button = deleteGroup_->button(std::clamp(deleteSource, 0, 2)))
    button->setChecked(true);
  // A stored smoothing of 0 is replaced by 10, which lies inside the edit's 4..200 range.
  if (settings_.Smooth == 0) settings_.Smooth = 10;
  smoothEdit_->SetValue(settings_.Smooth);
}

void TWAVFileForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Reading runs on every show, after Fill has set file_.
  FormCreate();
}

int TWAVFileForm::DeleteSourceIndex() const { return std::max(0, deleteGroup_->checkedId()); }

TWavSearch TWAVFileForm::Search() const {
  const auto& w = settings_.TimeWindows;
  return TWavSearch::FromSettings(settings_.Smooth, w[0], w[1], w[2]);
}

void TWAVFileForm::FormCreate() {
  // Continue is disabled and the previous result cleared until PodatkivBuf succeeds and finds a
  // beat.
  okBtn_->setEnabled(false);
  cancelBtn_->setEnabled(true);
  headerLoaded_ = false;
  conversion_ = {};
  PodatkivBuf();
}

void TWAVFileForm::PodatkivBuf() {
  std::string error;
  if (const int code = ReadWavHeader(file_, header_); code != 0) {
    platform::CurrentPrompt().Error("The file " + file_.filename().string() +
                                    " is not a readable WAV file (Code=" + std::to_string(code) +
                                    ").");
    return;
  }
  // The resampled rate is published from the header before the preview is read, and WAVFormat
  // later derives the rate factor from it.
  WAVResampledRate = header_.resampledRate;
  if (!ReadWavPreview(file_, header_, Search(), preview_, error)) {
    platform::CurrentPrompt().Error(error);
    return;
  }
  // Only a successful header and preview read marks the header as loaded and redraws; a failure
  // returns without redrawing.
  headerLoaded_ = true;
  Risi();
}

void TWAVFileForm::Risi() {
  const double r = header_.resampledRate;
  label2_->setText(QString::number(header_.rateHz) + " Hz");
  label7_->setText(QString::number(header_.resampledRate) + " Hz");
  label4_->setText(Q(WavDurationText(header_.DurationS())));
  std::string date, time;
  label6_->setText(FileStampText(file_, date, time) ? Q(date) : QString());

  // Both charts span 0 to 11 seconds, and series3 is a flat line at zero across that span.
  const double end = 11.0;
  series3_->setData({0, end}, {0, 0});
  QVector<double> x, y;
  for (std::size_t i = 1; i < preview_.means.size(); ++i) {
    // Sample indices become seconds by division by the resampled rate: index 250 at 500 Hz plots
    // at 0.5 s. Index 0 of the means is skipped.
    x.push_back(static_cast<double>(i) / r);
    y.push_back(preview_.means[i]);
  }
  series1_->setData(x, y, true);
  // Each range is 1.2 times the largest swing, with a floor of 1, so a flat signal still gets a
  // range of -1.2..1.2.
  chart1_->yAxis->setRange(-1.2 * std::max(1, preview_.largestNegative),
                           1.2 * std::max(1, preview_.largestPositive));
  chart1_->xAxis->setRange(0, end);
  chart1_->replot();

  const int S = Search().smooth;
  x.clear();
  y.clear();
  int top = 1;
  for (std::size_t i = 0; i < preview_.envelope.size(); ++i) {
    // The envelope is shifted right by the smoothing width S: with S = 10 at 500 Hz, its first
    // point plots at 0.02 s.
    x.push_back(static_cast<double>(S + static_cast<std::int64_t>(i)) / r);
    y.push_back(preview_.envelope[i]);
    top = std::max(top, int{preview_.envelope[i]});
  }
  series2_->setData(x, y, true);
  x.clear();
  y.clear();
  if (preview_.beatFound) {
    // The first beat is plotted ahead of the rest of the beat list.
    x.push_back(static_cast<double>(preview_.first.position) / r);
    y.push_back(preview_.first.amplitude);
    for (const TWavBeat& b : preview_.beats) {
      x.push_back(static_cast<double>(b.position) / r);
      y.push_back(b.amplitude);
    }
  }
  series4_->setData(x, y, true);
  chart2_->yAxis->setRange(0, 1.2 * top);
  chart2_->xAxis->setRange(0, end);
  chart2_->replot();
  // Without a first beat there is nothing to start the beat list from.
  okBtn_->setEnabled(headerLoaded_ && preview_.beatFound);
  note_->setText(preview_.beatFound
                     ? QString()
                     : "No heartbeat was found in the first 11 seconds of the recording.");
  note_->setVisible(!preview_.beatFound);
}

void TWAVFileForm::FnpNumericEdit1Change() {
  // Changes are ignored until a header is loaded, and also when the edit refuses its text.
  if (!headerLoaded_ || !smoothEdit_->Commit()) return;
  settings_.Smooth = static_cast<int>(smoothEdit_->Value());
  // Any accepted entry is stored, but the preview is re-read only above 5, so 4 and 5 are saved
  // without a redraw.
  if (settings_.Smooth > 5 && settings_.Smooth <= 200) PodatkivBuf();
}

void TWAVFileForm::OKBtnClick() {
  if (!headerLoaded_ || !preview_.beatFound) return;
  {
    // The progress object lives only for the conversion, so it is gone before any message appears
    // or the window accepts.
    TConversionProgress progress(this, main_);
    conversion_ = ConvertWav(file_, header_, Search(), ECGTempFile(WorkFolder),
                             RRTempFile(WorkFolder), progress.Callback());
  }
  if (!conversion_.ok) {
    platform::CurrentPrompt().Error(conversion_.message);
    return;
  }
  // The divisor is published only after a successful conversion; a warning does not stop the
  // window from accepting.
  WAVDisplayDivisor = conversion_.displayDivisor;
  if (!conversion_.warning.empty())
    platform::CurrentPrompt().Message(platform::PromptKind::Warning, conversion_.warning);
  // The source is deleted only after the conversion has succeeded, just before the window accepts.
  DeleteSourceAsChosen(DeleteSourceIndex(), file_);
  accept();
}

bool WAVFormat(TMainForm& form) {
  TFormatSettings& settings = Format(FormatSection::WAV);
  TWavHeader header;
  // An unreadable header ends the open with the rejection message and its code, before any window
  // is shown.
  if (const int code = ReadWavHeader(SourceFileName, header); code != 0) {
    if (const TInputKind* k = FindInputKind(21))
      form.ExMessage(shared::IsExamplePlaceholder(SourceFileName), std::string(k->rejection),
                     "Code=" + std::to_string(code), k->examples);
    form.ClearOpenFromCommandLine();
    return true;
  }
  ECGFileName = ECGTempFile(WorkFolder).string();
  TWAVFileForm window(settings, &form);
  window.Fill(SourceFileName, settings.DeleteSource);
  const auto keys = FormatHandlerKeys(FormatSection::WAV);
  if (form.ExecDialog(window) != QDialog::Accepted) {
    // On Back, the format's keys are read again from the settings file, which replaces values the
    // window may have written into the settings.
    ReadSettingKeys(form.SettingsIni(), keys);
    form.ClearOpenFromCommandLine();
    return true;
  }
  settings.DeleteSource = window.DeleteSourceIndex();
  // The rate factor follows the resampled rate published by the last preview read.
  SetRateFactor(RateFactorOf(WAVResampledRate));
  WriteSettingKeys(form.SettingsIni(), keys);
  // The beat list is in the RR temp file; the run loads it from there.
  CurrentRRFile = RRTempFile(WorkFolder).string();
  ECGFileName = ECGTempFile(WorkFolder).string();
  // RRDClick loads the beat list with filtering off. False is returned only on this path; every
  // early exit returns true.
  ConverterMode = 7;
  FilterEnabled = false;
  form.ClearOpenFromCommandLine();
  form.RRDClick();
  return false;
}

}  // namespace prep
