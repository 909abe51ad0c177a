/*
 * Builds the common reader dialog used by the recording formats. It holds a preview chart, spin
 * panels for the ECG channel and zero line, gain, invert and filter controls, up to five
 * header-fact rows, the delete-source choice, a layout for format controls, and File Info, Back
 * and Continue. Showing the dialog runs FormCreate, which opens the file through the reader and
 * reads the preview. Filtriraj builds the selected channel's display buffer and Risi draws it, so
 * data changes call Filtriraj and view-only changes call Risi. Format windows hook in through
 * FormCreate, BeforeConversion and AfterConversion, and share the reader and the TFormatSettings
 * with this class.
 */
#include "prep/readers/qt/ReaderWindow.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Prompt.h"
#include "platform/qt/QtStrings.h"
#include "prep/core/qt/NumEdit.h"
#include "prep/handover/HandOverFiles.h"

namespace prep {

namespace {

platform::Prompt& P() { return platform::CurrentPrompt(); }

using platform::Q;

// Two arrow buttons stacked, as a spin button.
QWidget* SpinButton(QWidget* parent, const char* name, const std::function<void()>& up,
                    const std::function<void()>& down) {
  // The box carries the given name and its buttons get Up or Down appended, for example
  // SpinButton1Up and SpinButton1Down.
  auto* box = new QWidget(parent);
  box->setObjectName(name);
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  for (bool isUp : {true, false}) {
    auto* b = new QToolButton(box);
    b->setObjectName(QString(name) + (isUp ? "Up" : "Down"));
    b->setArrowType(isUp ? Qt::UpArrow : Qt::DownArrow);
    b->setFixedSize(18, 12);
    // The box is the connection's context, so the handler is dropped when the box is destroyed.
    QObject::connect(b, &QToolButton::clicked, box, isUp ? up : down);
    v->addWidget(b);
  }
  return box;
}

QLabel* ValueLabel(QWidget* parent, const char* name, const char* text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Sunken);
  l->setMinimumWidth(34);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

// A panel of a heading, a value shown as a label, and its spin button.
QLabel* SpinPanel(QBoxLayout* into, const char* name, const char* heading, const char* before,
                  const char* valueName, const char* after, const char* spinName,
                  const std::function<void()>& up, const std::function<void()>& down) {
  // Returns only the value label, which starts as "00" until a value is shown. An empty before or
  // after text adds no column. For example, Panel2 has the value in column 0, "%" in column 1 and
  // the spin button in column 2.
  auto* panel = new QGroupBox(into->parentWidget());
  panel->setObjectName(name);
  auto* grid = new QGridLayout(panel);
  grid->addWidget(new QLabel(heading, panel), 0, 0, 1, 4);
  QLabel* value = ValueLabel(panel, valueName, "00");
  int column = 0;
  if (*before) grid->addWidget(new QLabel(before, panel), 1, column++);
  grid->addWidget(value, 1, column++);
  if (*after) grid->addWidget(new QLabel(after, panel), 1, column++);
  grid->addWidget(SpinButton(panel, spinName, up, down), 1, column);
  into->addWidget(panel);
  return value;
}

}  // namespace

void StyleReaderChart(QCustomPlot* chart) {
  // Black background with light gray axes, tick labels and titles, plus a dark dotted grid, so the
  // yellow signal stands out.
  chart->setBackground(QColor(0, 0, 0));
  chart->axisRect()->setBackground(QColor(0, 0, 0));
  for (QCPAxis* a : {chart->xAxis, chart->yAxis}) {
    a->setBasePen(QPen(Qt::lightGray));
    a->setTickPen(QPen(Qt::lightGray));
    a->setSubTickPen(QPen(Qt::lightGray));
    a->setTickLabelColor(Qt::lightGray);
    a->setLabelColor(Qt::lightGray);
    a->grid()->setPen(QPen(QColor(60, 60, 60), 0, Qt::DotLine));
  }
  chart->xAxis->setLabel("Time (s)");
}

// Ids 0 Yes, 1 No and 2 "Ask me!" match the index that DeleteSourceAsChosen takes. No is checked
// until Fill sets the stored choice.
QButtonGroup* AddDeleteSourceGroup(QWidget* parent, QBoxLayout* into) {
  auto* radio = new QGroupBox("Delete Source File", parent);
  radio->setObjectName("RadioGroup1");
  auto* r = new QHBoxLayout(radio);
  auto* group = new QButtonGroup(radio);
  int id = 0;
  for (const char* text : {"Yes", "No", "Ask me!"}) {
    auto* button = new QRadioButton(text, radio);
    group->addButton(button, id++);
    r->addWidget(button);
  }
  group->button(1)->setChecked(true);
  into->addWidget(radio);
  return group;
}

// Index 0 deletes without asking and 2 asks first; any other index keeps the file.
void DeleteSourceAsChosen(int index, const fs::path& source) {
  bool erase = false;
  switch (index) {
    case 0:
      erase = true;
      break;
    case 2:
      erase = P().Message(platform::PromptKind::Confirmation, DeleteSourceQuestion(source),
                          platform::PromptButtons::YesNo) == platform::PromptAnswer::Yes;
      break;
    default:
      break;
  }
  std::error_code ec;
  // Errors go into ec instead of throwing. fs::remove also returns false when the path does not
  // exist, which shows the same error.
  if (erase && !fs::remove(source, ec)) P().Error("Cannot delete " + source.string() + ".");
}

// The bar is added to the given layout and owned by bar_, so it leaves the window when this object
// goes out of scope.
TConversionProgress::TConversionProgress(QWidget* window, QBoxLayout* layout)
    : bar_(std::make_unique<QProgressBar>(window)) {
  bar_->setObjectName("ProgressBar");
  bar_->setRange(0, 100);
  layout->addWidget(bar_.get());
  bar_->show();
}

TConversionProgress::~TConversionProgress() = default;

ProgressFn TConversionProgress::Callback() {
  // The callback holds the raw bar pointer, so it may be called only while this object lives.
  // processEvents without user input repaints the bar during the conversion but keeps clicks out.
  return [bar = bar_.get()](int percent) {
    bar->setValue(percent);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
}

TReaderWindow::TReaderWindow(TRecordingReader& reader, TFormatSettings& settings, QWidget* parent)
    : QDialog(parent), reader_(reader), settings_(settings) {
  setObjectName("ReaderWindow");
  // By default the dialog runs modal through exec. OpenWithReader replaces this with the main
  // form's ExecDialog, and ButtonFIClick runs the information form through it.
  ExecDialog = [](QDialog& d) { return d.exec(); };
  Build();
}

TReaderWindow::~TReaderWindow() = default;

// Creates every widget once; each FormCreate refills them from the file.
void TReaderWindow::Build() {
  main_ = new QVBoxLayout(this);
  chart_ = new QCustomPlot(this);
  chart_->setObjectName("Chart1");
  chart_->setMinimumSize(760, 300);
  chart_->legend->setVisible(false);
  StyleReaderChart(chart_);
  // Series2 is added first, so the gray zero line is drawn under the yellow signal of Series1.
  series2_ = chart_->addGraph();
  series2_->setName("Series2");
  series2_->setPen(QPen(Qt::gray, 1));
  series1_ = chart_->addGraph();
  series1_->setName("Series1");
  series1_->setPen(QPen(Qt::yellow, 1));
  // The vertical range stays at ±2048 until Risi applies the reader's scale for a channel.
  chart_->yAxis->setRange(-2048, 2048);
  main_->addWidget(chart_, 1);

  auto* controls = new QHBoxLayout;
  main_->addLayout(controls);

  channelLabel_ = SpinPanel(
      controls, "Panel3", "ECG is recorded", "in channel:", "FnpEditCh", "", "SpinButton1",
      [this] { SpinButton1UpClick(); }, [this] { SpinButton1DownClick(); });
  zeroLabel_ = SpinPanel(
      controls, "Panel2", "Zero Line Offset:", "", "FnpNumericEdit2", "%", "SpinButton2",
      [this] { SpinButton2UpClick(); }, [this] { SpinButton2DownClick(); });

  auto* gainBox = new QGroupBox(this);
  auto* g = new QGridLayout(gainBox);
  g->addWidget(new QLabel("Rescale:", gainBox), 0, 0);
  // The gain runs from 0.0001 to 10000; the med-NATIC window widens the range.
  gainEdit_ = new TNumEdit("fnpNumericEdit1", 4, 0.0001, 10000,
                           "Invalid GAIN entry!\r\n(GAIN must be > 0 )", gainBox);
  gainEdit_->setMaximumWidth(90);
  connect(gainEdit_, &QLineEdit::editingFinished, this, [this] { GainChange(); });
  g->addWidget(gainEdit_, 1, 0);
  controls->addWidget(gainBox);

  auto* boxes = new QGroupBox(this);
  auto* b = new QVBoxLayout(boxes);
  invbox_ = new QCheckBox("Invert signal:", boxes);
  invbox_->setObjectName("invbox");
  // Right-to-left layout puts the check box after its caption.
  invbox_->setLayoutDirection(Qt::RightToLeft);
  connect(invbox_, &QCheckBox::clicked, this, [this] { invboxClick(); });
  filtbox_ = new QCheckBox("Filter*", boxes);
  filtbox_->setObjectName("filtbox");
  filtbox_->setLayoutDirection(Qt::RightToLeft);
  connect(filtbox_, &QCheckBox::clicked, this, [this] { Filtriraj(); });
  b->addWidget(invbox_);
  b->addWidget(filtbox_);
  controls->addWidget(boxes);

  auto* facts = new QGroupBox(this);
  auto* f = new QGridLayout(facts);
  int row = 0;
  // Each row gets a caption and a named value label. The five targets must keep the order of the
  // labels array in ShowHeaderFacts, which pairs them with the reader's facts by index.
  for (auto [name, target] : {std::pair{"LabelNC", &labelNC_}, std::pair{"LabelSR", &labelSR_},
                              std::pair{"LabelCN", &labelCN_}, std::pair{"LabelCU", &labelCU_},
                              std::pair{"LabelCL", &labelCL_}}) {
    auto* caption = new QLabel(facts);
    factCaptions_.push_back(caption);
    f->addWidget(caption, row, 0);
    *target = new QLabel(facts);
    (*target)->setObjectName(name);
    (*target)->setMinimumWidth(160);
    f->addWidget(*target, row++, 1);
  }
  controls->addWidget(facts, 1);
  // Shows the reader's captions without values before any file is opened.
  ShowHeaderFacts(false);

  auto* lower = new QHBoxLayout;
  main_->addLayout(lower);
  deleteGroup_ = AddDeleteSourceGroup(this, lower);
  // Format windows add their own controls to this layout through OwnControls.
  own_ = new QVBoxLayout;
  lower->addLayout(own_);
  label4_ = new QLabel(this);
  label4_->setObjectName("Label4");
  label4_->setWordWrap(true);
  lower->addWidget(label4_, 1);
  infoBtn_ = new QPushButton("File Info", this);
  infoBtn_->setObjectName("ButtonFI");
  cancelBtn_ = new QPushButton("Back", this);
  cancelBtn_->setObjectName("CancelBtn");
  okBtn_ = new QPushButton("Continue", this);
  okBtn_->setObjectName("OKBtn");
  // None of the three buttons is auto-default, so Enter in an edit does not press Continue, Back
  // or File Info.
  okBtn_->setAutoDefault(false);
  cancelBtn_->setAutoDefault(false);
  infoBtn_->setAutoDefault(false);
  connect(infoBtn_, &QPushButton::clicked, this, [this] { ButtonFIClick(); });
  connect(cancelBtn_, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(okBtn_, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  for (QPushButton* button : {infoBtn_, cancelBtn_, okBtn_}) lower->addWidget(button);
}

// Runs before the dialog is shown. It sets the title from the reader's title and the file name,
// and shows the channel, gain, delete choice and filter state. The preview is read later by
// showEvent. deleteSource is clamped to 0..2, so a stored 5 selects "Ask me!".
void TReaderWindow::Fill(const std::string& fileName, int channel, int deleteSource, bool filter) {
  setWindowTitle(Q(reader_.Title() + std::filesystem::path(fileName).filename().string()));
  selectedChannel_ = channel;
  channelLabel_->setText(QString::number(channel));
  gainEdit_->SetValue(settings_.ECGGain);
  if (QAbstractButton* button = deleteGroup_->button(std::clamp(deleteSource, 0, 2)))
    button->setChecked(true);
  filtbox_->setChecked(filter);
}

void TReaderWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Every showing reruns the virtual FormCreate, so a format window's override runs as well.
  FormCreate();
}

void TReaderWindow::ClearHeaderLabels() { ShowHeaderFacts(false); }

// Rows past the facts the reader names are hidden. For example, three facts leave LabelCU and
// LabelCL hidden. With values false, only the captions show, as before a read or after a failed
// one.
void TReaderWindow::ShowHeaderFacts(bool values) {
  // The format names its facts; rows it does not use are hidden.
  const std::vector<TInfoRow> facts = reader_.HeaderFacts(selectedChannel_);
  QLabel* const labels[] = {labelNC_, labelSR_, labelCN_, labelCU_, labelCL_};
  for (std::size_t i = 0; i < factCaptions_.size(); ++i) {
    QLabel* value = labels[i];
    const bool used = i < facts.size();
    factCaptions_[i]->setVisible(used);
    value->setVisible(used);
    factCaptions_[i]->setText(used ? Q(facts[i].title) : QString());
    value->setText(used && values ? Q(facts[i].value) : QString());
  }
}

// Clears the ready flag, the last conversion result and both series, then opens the file. A failed
// open, or a file the reader finds too short, disables Continue and File Info and reports why;
// otherwise the preview is read.
void TReaderWindow::FormCreate() {
  dataReady_ = false;
  conversion_ = {};
  label4_->setText("*Change filter settings in the Options/Preferences menu");
  okBtn_->setEnabled(false);
  cancelBtn_->setEnabled(true);
  series1_->data()->clear();
  series2_->data()->clear();
  okBtn_->setEnabled(true);
  infoBtn_->setEnabled(true);
  invbox_->setChecked(settings_.Invert);
  std::string error;
  const bool opened = reader_.Open(SourceFileName, error);
  if (!opened || !reader_.LongEnough()) {
    okBtn_->setEnabled(false);
    infoBtn_->setEnabled(false);
    ClearHeaderLabels();
    chart_->replot();
    P().Error(opened ? "Data file is too short." : error);
    return;
  }
  PodatkiVBuf();
}

void TReaderWindow::PodatkiVBuf() {
  std::string error;
  // A failed preview read disables only Continue, and dataReady_ stays false.
  if (!reader_.ReadPreview(preview_, error)) {
    okBtn_->setEnabled(false);
    P().Error(error);
    return;
  }
  // Only a successful read sets dataReady_, which Filtriraj, Risi, GainChange and ReloadPreview
  // check before they touch the preview.
  dataReady_ = true;
  Filtriraj();
}

void TReaderWindow::ReloadPreview() {
  // Before the first preview, a changed format control waits for FormCreate to read with it.
  if (dataReady_) PodatkiVBuf();
}

// Collects the gain, zero line, inversion and filter that the preview curve and the conversion
// both use.
TViewSettings TReaderWindow::View() const {
  TViewSettings v;
  v.gain = settings_.ECGGain;
  v.zeroAdjust = settings_.ZeroAdjust;
  v.invert = settings_.Invert;
  v.filter = settings_.Filter;
  return v;
}

void TReaderWindow::Filtriraj() {
  if (!dataReady_) return;
  // The channel is read from the label, so a value put there by a spin button or a format window
  // is taken up. The reader's ShownChannel settles it, and the label shows the result.
  selectedChannel_ = ShownChannel(channelLabel_->text().toInt());
  channelLabel_->setText(QString::number(selectedChannel_));
  settings_.Filter = filtbox_->isChecked();
  // The preview is indexed from 0 and channels from 1; at() throws when the channel lies beyond
  // the preview.
  const auto& raw = preview_.at(static_cast<std::size_t>(selectedChannel_ - 1));
  display_ = DisplayBuffer(raw, reader_.Channel(selectedChannel_), settings_.Filter,
                           FilterLowCutoff, FilterHighCutoff);
  Risi();
}

void TReaderWindow::Risi() {
  if (!dataReady_) return;
  selectedChannel_ = ShownChannel(selectedChannel_);
  const TPreviewScale scale = reader_.Scale(selectedChannel_);
  zeroLabel_->setText(QString::number(settings_.ZeroAdjust));
  ShowHeaderFacts(true);
  const TPreviewCurve curve = PreviewCurve(reader_, selectedChannel_, display_, View());
  // The zero line spans the shown time, 0 to endS, at value 0.
  series2_->setData(QVector<double>{0, curve.endS}, QVector<double>{0, 0});
  // The final true tells QCustomPlot the keys are already sorted.
  series1_->setData(QVector<double>(curve.x.begin(), curve.x.end()),
                    QVector<double>(curve.y.begin(), curve.y.end()), true);
  chart_->yAxis->setRange(scale.axisMin, scale.axisMax);
  chart_->xAxis->setRange(0, curve.endS);
  chart_->replot();
}

int TReaderWindow::ShownChannel(int channel) const { return reader_.ShownChannel(channel); }

int TReaderWindow::StepChannel(int channel, int step) const {
  return reader_.StepChannel(channel, step);
}

void TReaderWindow::SpinButton1UpClick() {
  channelLabel_->setText(QString::number(StepChannel(channelLabel_->text().toInt(), 1)));
  Filtriraj();
}

void TReaderWindow::SpinButton1DownClick() {
  channelLabel_->setText(QString::number(StepChannel(channelLabel_->text().toInt(), -1)));
  Filtriraj();
}

void TReaderWindow::SpinButton2UpClick() {
  settings_.ZeroAdjust = StepZeroAdjust(settings_.ZeroAdjust, 1);
  zeroLabel_->setText(QString::number(settings_.ZeroAdjust));
  Risi();
}

void TReaderWindow::SpinButton2DownClick() {
  settings_.ZeroAdjust = StepZeroAdjust(settings_.ZeroAdjust, -1);
  zeroLabel_->setText(QString::number(settings_.ZeroAdjust));
  Risi();
}

void TReaderWindow::invboxClick() {
  settings_.Invert = invbox_->isChecked();
  Risi();
}

void TReaderWindow::GainChange() {
  if (!gainEdit_->Commit()) return;
  if (!dataReady_) return;
  // A refused entry or a window without data keeps the previous gain setting.
  settings_.ECGGain = gainEdit_->Value();
  Risi();
}

// checkedId gives -1 when no button is checked; max turns that into 0.
int TReaderWindow::DeleteSourceIndex() const { return std::max(0, deleteGroup_->checkedId()); }

bool TReaderWindow::FilterChecked() const { return filtbox_->isChecked(); }

void TReaderWindow::CancelBtnClick() { reject(); }

// The gain and channel are taken first so BeforeConversion sees them. The progress bar exists only
// within the inner scope. The sampling rate is stored from the conversion before the markers are
// written with it. The source is deleted only after AfterConversion of a successful conversion.
void TReaderWindow::OKBtnClick() {
  if (!gainEdit_->Commit()) return;
  settings_.ECGGain = gainEdit_->Value();
  selectedChannel_ = ShownChannel(channelLabel_->text().toInt());
  if (!BeforeConversion()) return;
  {
    TConversionProgress progress(this, main_);
    conversion_ = ConvertChannel(reader_, selectedChannel_, View(), ECGTempFile(WorkFolder),
                                 progress.Callback());
  }
  if (!conversion_.ok) {
    // The source stays; the user may change the settings or go back.
    P().Error(conversion_.message);
    return;
  }
  settings_.SamplingRate = conversion_.samplingRateHz;
  if (const auto w = conversion_.ClipWarning(); !w.empty())
    P().Message(platform::PromptKind::Warning, w);
  if (!conversion_.streamWarning.empty())
    P().Message(platform::PromptKind::Warning, conversion_.streamWarning);
  // A nonempty result from writing the markers is shown as an error, but the conversion is still
  // accepted.
  if (const auto w = reader_.WriteMarkers(WorkFolder, conversion_.samplingRateHz); !w.empty())
    P().Error(w);
  AfterConversion();
  DeleteSourceAsChosen(DeleteSourceIndex(), reader_.SourceToDelete());
  accept();
}

void TReaderWindow::ButtonFIClick() {
  // The information reflects the reader and the channel selected at the moment of the click.
  TReaderInfoForm info(reader_, selectedChannel_, this);
  ExecDialog(info);
}

// ---- File information ----

TReaderInfoForm::TReaderInfoForm(const TRecordingReader& reader, int channel, QWidget* parent)
    : QDialog(parent) {
  // Builds a file grid, a channel grid when the reader gives channel rows, and a read-only comment
  // memo when there are comments, all filled once from the reader.
  setObjectName("FileInfoForm");
  setWindowTitle(Q(reader.InfoCaption()));
  auto* v = new QVBoxLayout(this);
  auto* grids = new QHBoxLayout;
  auto grid = [this](const char* name, const char* heading, const std::vector<TInfoRow>& rows) {
    auto* box = new QVBoxLayout;
    auto* label = new QLabel(heading, this);
    // The first grid's heading is named Label2, and the channel grid's Label1.
    label->setObjectName(QString(name) == "StringGrid1" ? "Label2" : "Label1");
    box->addWidget(label);
    auto* t = new QTableWidget(static_cast<int>(rows.size()), 2, this);
    t->setObjectName(name);
    t->horizontalHeader()->hide();
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setColumnWidth(0, 130);
    t->setColumnWidth(1, 200);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      t->setRowHeight(r, 18);
      t->setItem(r, 0, new QTableWidgetItem(Q(rows[static_cast<std::size_t>(r)].title)));
      t->setItem(r, 1, new QTableWidgetItem(Q(rows[static_cast<std::size_t>(r)].value)));
    }
    // A long title ("Num. of Event Markers") is shown whole.
    t->resizeColumnToContents(0);
    t->setColumnWidth(0, std::max(130, t->columnWidth(0) + 8));
    t->horizontalHeader()->setStretchLastSection(true);
    // Fixed 18-pixel rows plus 8 give the whole table without vertical scrolling. For example, six
    // rows make 116 pixels.
    t->setFixedHeight(static_cast<int>(rows.size()) * 18 + 8);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The width fits the first column, 200 pixels of values and both frames, but is never below
    // 340.
    t->setMinimumWidth(std::max(340, t->columnWidth(0) + 200 + 2 * t->frameWidth()));
    box->addWidget(t);
    box->addStretch();
    return box;
  };
  grids->addLayout(grid("StringGrid1", reader.InfoName().c_str(), reader.FileInfoRows()));
  // A format that lists its channels in the memo, or has one channel and
  // lists everything in the first grid, has no channel grid.
  if (const auto rows = reader.ChannelInfoRows(channel); !rows.empty())
    grids->addLayout(
        grid("StringGrid2", ("Selected channel  =  " + std::to_string(channel)).c_str(), rows));
  v->addLayout(grids);
  if (const auto comments = reader.InfoComments(); !comments.empty()) {
    v->addWidget(new QLabel(Q(reader.InfoCommentsHeading()), this));
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName("Memo1");
    memo->setReadOnly(true);
    for (const auto& c : comments) memo->appendPlainText(Q(c));
    // Returns the view to the first comment after appending them all.
    memo->moveCursor(QTextCursor::Start);
    memo->setMinimumHeight(120);
    v->addWidget(memo, 1);
  }
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("Button1");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  v->addWidget(ok, 0, Qt::AlignRight);
}

}  // namespace prep
