/*
 * Shows the time-frequency results window: an info grid of the run's settings, check boxes that
 * choose the result columns, and a table of those columns that can be copied, saved as text or
 * CSV, or printed. The constructor builds the panel and menus with ready_ false. It reads the
 * settings and selections, runs the sequential FFT and fills the info grid, then sets ready_ and
 * builds the table once through p0Click. Later, each box toggle calls p0Click, which stores the
 * selection in the preference slots and rebuilds the model; ready_ holds these rebuilds back while
 * boxes are set in code. Commands and buttons not created here come from the TAnalysisShell, which
 * also does the navigation.
 */
#include "analysis/timefreq/qt/FFTres.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Statistics.h"
#include "platform/AtomicFile.h"
#include "platform/Prompt.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/NamedLookup.h"
#include "platform/qt/QtStrings.h"

namespace belvaro {

namespace {

// The report preview's re-entry flag, shared with the autoregressive window.
constexpr int ReportBusyIndex = 6;
// Header rows: $BEDEDE when the labels go into the exported table, else $DADADA.
const QColor ExportedHeader(0xDE, 0xDE, 0xBE);
// Either header colour covers only the first two table rows (see data's BackgroundRole).
const QColor PlainHeader(0xDA, 0xDA, 0xDA);

using platform::Q;

using platform::BusyCursor;

// The shell gets Save As but no chart export, chart editor, preset menu or navigation group, and
// the display kind is reset when the user returns.
TAnalysisShellOptions ShellOptions() {
  TAnalysisShellOptions o;
  o.Own = AnalysisTarget::TimeFrequencyResults;
  o.PreviewBusyIndex = ReportBusyIndex;
  o.SaveAs = true;
  o.ChartExport = false;
  o.ChartEditor = false;
  o.PresetMenu = false;
  o.NavigationGroup = false;
  o.ResetDisplayKindOnReturn = true;
  return o;
}

// The graph buttons of the long-term panel and the display kind of each.
struct GraphButton {
  const char* button;
  const char* caption;
  const char* menu;
  const char* menuCaption;
  int kind;
};
// Each entry becomes one toolbar button and one Graphs menu action that clicks it. Its kind goes
// to sbSurClick as the display kind to launch.
constexpr GraphButton GraphButtons[] = {
    {"sbWF", "Waterfall", "Waterfall1", "Waterfall", 1},
    {"sbSur", "Surface", "Surface1", "Surface", 2},
    {"sbCon1", "Contour", "Contour1", "Contour", 3},
    {"sbCon2", "F SDmax", "Fmax1", "F SDmax.", 4},
    {"sbPower", "Power", "Poer1", "Power", 5},
    {"sbArea", "St. Power", "StackedPower1", "Stacked Power", 6},
    {"sbLFHF", "LF/HF", "LFHF1", "LF/HF", 7},
    {"sb4gr", "Grouped", "Group1", "Grouped Graphs", 8},
    {"sbPC", "Poincare", "PoincareAnalysis1", "Poincare Analysis", 9},
};

}  // namespace

// ---- Model ------------------------------------------------------------------------------

void TResTableModel::SetTable(TResTable table, QColor header) {
  // Resetting the whole model makes attached views drop their old row and column counts.
  beginResetModel();
  table_ = std::move(table);
  header_ = header;
  endResetModel();
}

int TResTableModel::rowCount(const QModelIndex& parent) const {
  // A flat table: no index has children.
  return parent.isValid() ? 0 : table_.RowCount();
}

int TResTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : table_.ColumnCount();
}

QVariant TResTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const auto r = static_cast<std::size_t>(index.row()),
             c = static_cast<std::size_t>(index.column());
  switch (role) {
    case Qt::DisplayRole:
      // Cells past the end of a short row show as empty text.
      return r < table_.Cells.size() && c < table_.Cells[r].size() ? Q(table_.Cells[r][c])
                                                                   : QString();
    case Qt::TextAlignmentRole:
      return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
      // Rows 0 and 1 are the header rows and take the header colour.
      return r < 2 ? QVariant(header_) : QVariant();
    default:
      return {};
  }
}

// ---- Window -----------------------------------------------------------------------------

TFFTresForm::TFFTresForm(TLauncher& launcher, QWidget* parent) : QMainWindow(parent) {
  setObjectName("FFTresForm");
  setWindowTitle("Results");
  shell_ = new TAnalysisShell(this, launcher, ShellOptions());
  shell_->PrintForm1Click = [this] { return PrintForm1Click(); };
  BuildPanel();
  BuildMenus();

  // Keeps sbRRClick, Opcija and the box toggles below from rebuilding the table before the FFT has
  // run.
  ready_ = false;
  Button("sbRes")->setChecked(true);
  SetDefaultFormat(Slot(Common::TimeFrequency::ResultsFileFormat));
  {
    BusyCursor busy;
    // ViewMode decides which of RR and HR starts checked. sbRRClick then reads it back into
    // ViewMode and relabels the time-domain boxes, returning before any rebuild.
    Button("sbRR")->setChecked(ViewMode != 2);
    Button("sbHR")->setChecked(ViewMode == 2);
    sbRRClick();
    CalcAllStatistics();
    Opcija();
    // Runs after Opcija because settings_ is read there.
    run_ = RunSequentialFFT(settings_);
    KeepSequentialFFTRun(run_);
    FillInfo();
    shell_->NarisiTimeDiagram();
  }
  // Any status text is reported after the busy cursor has gone.
  if (!run_.Status.empty()) platform::CurrentPrompt().Error(run_.Status);
  ready_ = true;
  // The table is built once, now that the run and the selection are in place.
  p0Click();
}

TFFTresForm::~TFFTresForm() = default;

// The window's own actions are looked up first, then the shell's.
QAction* TFFTresForm::Command(const QString& name) const {
  const auto it = commands_.find(name);
  return it != commands_.end() ? it->second : shell_->Command(name);
}

QToolButton* TFFTresForm::Button(const QString& name) const {
  const auto it = buttons_.find(name);
  return it != buttons_.end() ? it->second : shell_->Button(name);
}

QCheckBox* TFFTresForm::Box(const QString& name) const {
  return platform::Named(boxes_, name, "check box");
}

QLabel* TFFTresForm::Label(const QString& name) const {
  return platform::Named(labels_, name, "label");
}

void TFFTresForm::BuildPanel() {
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(4, 4, 4, 4);

  // An 8x6 read-only info grid whose fixed height fits its eight 18 px rows.
  grid2_ = new QTableWidget(8, 6, central);
  grid2_->setObjectName("SGrid2");
  grid2_->horizontalHeader()->hide();
  grid2_->verticalHeader()->hide();
  grid2_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid2_->setSelectionMode(QAbstractItemView::NoSelection);
  grid2_->setFocusPolicy(Qt::NoFocus);
  grid2_->setTextElideMode(Qt::ElideNone);
  grid2_->setWordWrap(false);
  for (int r = 0; r < 8; ++r) grid2_->setRowHeight(r, 18);
  QFont mono("Courier New");
  mono.setStyleHint(QFont::TypeWriter);
  mono.setPointSize(8);
  grid2_->setFont(mono);
  grid2_->setFixedHeight(8 * 18 + 4);
  column->addWidget(grid2_);

  auto* group = new QGroupBox("Select Results for Save/Copy/Print", central);
  group->setObjectName("GroupBox1");
  auto* boxes = new QGridLayout(group);
  boxes->setHorizontalSpacing(10);
  boxes->setVerticalSpacing(1);
  // k is the 1-based result column. Each box is stored by object name and at index k-1 in
  // columnBoxes_, which Opcija and Selected walk.
  auto addBox = [&](int k, int row, int col) {
    const auto& def = ResColumns[static_cast<std::size_t>(k - 1)];
    auto* b = new QCheckBox(Q(ResBoxCaption(k, ViewMode)), group);
    b->setObjectName(def.Box);
    if (k == 39 || k == 41) b->setToolTip("Coefficient of Component Variance for LF");
    if (k == 40 || k == 42) b->setToolTip("Coefficient of Component Variance for HF");
    boxes->addWidget(b, row, col);
    boxes_[def.Box] = b;
    columnBoxes_[static_cast<std::size_t>(k - 1)] = b;
    connect(b, &QCheckBox::toggled, this, [this] { p0Click(); });
  };
  auto addHead = [&](const char* name, const QString& text, int row, int col) {
    auto* l = new QLabel(text, group);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    boxes->addWidget(l, row, col);
    labels_[name] = l;
  };
  // Time domain, Poincaré, one column per band, totals and ratios.
  addHead("LabelTD", "Time Domain", 0, 0);
  for (int k = 1; k <= 8; ++k) addBox(k, k, 0);
  addHead("LabelPC", "Poincare", 0, 1);
  // Columns 9-15 fill rows 1-7 under the Poincare heading.
  for (int k = 9; k <= 15; ++k) addBox(k, k - 8, 1);
  constexpr const char* bandLabels[BandCount] = {"Label7", "Label3", "Label4", "Label5", "Label6"};
  for (int b = 0; b < BandCount; ++b) {
    addHead(bandLabels[b], Q(ResBandCaption(b)), 0, 2 + b);
    // Band b takes columns 16+4b to 19+4b in rows 1-4 of grid column 2+b; the five bands cover 16
    // to 35.
    for (int i = 0; i < 4; ++i) addBox(16 + 4 * b + i, 1 + i, 2 + b);
  }
  addHead("LabelTot", "Totals and Ratios", 5, 2);
  // Columns 36-42 fill two rows of four grid columns: k=41 goes to row 7, column 3.
  for (int k = 36; k <= 42; ++k) addBox(k, 6 + (k - 36) / 4, 2 + (k - 36) % 4);
  ct0_ = new QCheckBox("Add column labels\nin the exported table", group);
  ct0_->setObjectName("ct0");
  boxes_["ct0"] = ct0_;
  // The label box spans rows 6 and 7 in the last grid column.
  boxes->addWidget(ct0_, 6, 6, 2, 1);
  connect(ct0_, &QCheckBox::toggled, this, [this] { p0Click(); });
  column->addWidget(group);

  model_ = new TResTableModel(this);
  grid1_ = new QTableView(central);
  grid1_->setObjectName("SGrid1");
  grid1_->setModel(model_);
  grid1_->horizontalHeader()->hide();
  grid1_->verticalHeader()->hide();
  grid1_->verticalHeader()->setDefaultSectionSize(20);
  grid1_->horizontalHeader()->setDefaultSectionSize(56);
  grid1_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  column->addWidget(grid1_, 1);
  setCentralWidget(central);

  // The long-term panel: graphs of the time-frequency window and RR / HR.
  auto* speedLT = addToolBar("SpeedLT");
  speedLT->setObjectName("SpeedLT");
  speedLT->setMovable(false);
  auto addButton = [&](const char* name, const QString& caption) {
    auto* b = new QToolButton(speedLT);
    b->setObjectName(name);
    b->setText(caption);
    b->setAutoRaise(true);
    speedLT->addWidget(b);
    buttons_[name] = b;
    return b;
  };
  connect(addButton("sb27", "Tachogram"), &QToolButton::clicked, this,
          [this] { shell_->Navigate(AnalysisTarget::Tachogram); });
  // Segmented statistics starts with display kind 0.
  connect(addButton("sbStat", "Seg. Stat."), &QToolButton::clicked, this, [this] {
    SequentialDisplayKind = 0;
    shell_->Navigate(AnalysisTarget::SegmentedStatistics);
  });
  for (const GraphButton& g : GraphButtons) {
    const int kind = g.kind;
    connect(addButton(g.button, g.caption), &QToolButton::clicked, this,
            [this, kind] { sbSurClick(kind); });
  }
  auto* res = addButton("sbRes", "Results");
  res->setCheckable(true);
  // The window's own button stays down and does nothing.
  connect(res, &QToolButton::clicked, res, [res] { res->setChecked(true); });
  speedLT->addSeparator();
  // RR and HR exclude each other, and either click recomputes ViewMode from the RR button.
  for (const char* name : {"sbRR", "sbHR"}) {
    auto* b = addButton(name, name == std::string("sbRR") ? "RR" : "HR");
    b->setCheckable(true);
    b->setAutoExclusive(true);
    connect(b, &QToolButton::clicked, this, [this] { sbRRClick(); });
  }
  // Copy goes on the shell's speed bar next to the shared commands.
  auto* copy = new QToolButton(shell_->SpeedBar());
  copy->setObjectName("sbCopy");
  copy->setText("Copy");
  copy->setToolTip("Copy");
  copy->setAutoRaise(true);
  shell_->SpeedBar()->addWidget(copy);
  buttons_["sbCopy"] = copy;
  connect(copy, &QToolButton::clicked, this, &TFFTresForm::sbCopyClick);
}

void TFFTresForm::BuildMenus() {
  QMenu* file = shell_->FileMenu();
  // Another file starts the graphs afresh.
  QAction* open = shell_->Command("FileOpenItem");
  // The shell's own Open handler is detached so that the display kind is reset before the shell
  // opens the file.
  disconnect(open, &QAction::triggered, shell_, nullptr);
  connect(open, &QAction::triggered, this, [this] {
    SequentialDisplayKind = 0;
    shell_->SbOpenClick();
  });
  QAction* saveAs = shell_->Command("FileSaveAsItem");
  saveAs->setText("Save As ...");
  connect(saveAs, &QAction::triggered, this, &TFFTresForm::SbSaveAsClick);
  auto* copy = new QAction("Copy", this);
  copy->setObjectName("Copy1");
  copy->setShortcut(QKeySequence("Ctrl+C"));
  // Copy and the format submenu go just before SaveAsBMP1 in the File menu.
  file->insertAction(shell_->Command("SaveAsBMP1"), copy);
  commands_["Copy1"] = copy;
  connect(copy, &QAction::triggered, this, &TFFTresForm::sbCopyClick);
  auto* format = new QMenu("Default Output File Format", file);
  format->setObjectName("DefaultOutputFileFormat1");
  file->insertMenu(shell_->Command("SaveAsBMP1"), format);
  // Kind 1 is TXT and kind 2 is CSV, matching the values SetDefaultFormat stores.
  for (int kind : {1, 2}) {
    auto* a = format->addAction(kind == 1 ? "Text Files (*.TXT)" : "Excel Files (*.CSV)");
    a->setObjectName(kind == 1 ? "extTableTXT1" : "ExcelTableCSV1");
    a->setCheckable(true);
    commands_[a->objectName()] = a;
    connect(a, &QAction::triggered, this, [this, kind] { SetDefaultFormat(kind); });
  }
  shell_->Command("PrintPreviewItem")->setText("Print Preview");
  shell_->Command("FilePrintSetupItem")->setText("Printer Setup");
  shell_->Command("FilePrintSetupItem")->setVisible(true);

  QMenu* graphs = shell_->AddMenu("Analyse", "Graphs1");
  auto add = [&](const char* name, const QString& caption) {
    auto* a = graphs->addAction(caption);
    a->setObjectName(name);
    commands_[name] = a;
    return a;
  };
  // The menu actions click the toolbar buttons, so both share one handler; BuildPanel must
  // therefore run first.
  connect(add("Tachogram1", "Tachogram"), &QAction::triggered, Button("sb27"), &QToolButton::click);
  connect(add("SegmentedStatistics1", "Segmented Statistics"), &QAction::triggered,
          Button("sbStat"), &QToolButton::click);
  graphs->addSeparator();
  for (const GraphButton& g : GraphButtons)
    connect(add(g.menu, g.menuCaption), &QAction::triggered, Button(g.button), &QToolButton::click);
  graphs->addSeparator();
  auto* results = add("Results1", "Results");
  results->setCheckable(true);
  results->setChecked(true);
  // The Results entry stays checked however it is triggered.
  connect(results, &QAction::triggered, results, [results] { results->setChecked(true); });
}

// A box is enabled only when it belongs to no band or its band is enabled.
void TFFTresForm::Opcija() {
  settings_ = ReadSeqFFTSettings();
  const auto selected = ReadResColumnSlots();
  const bool wasReady = ready_;
  ready_ = false;  // one rebuild afterwards, not one per box
  for (int k = 1; k <= ResColumnCount; ++k) {
    QCheckBox* b = columnBoxes_[static_cast<std::size_t>(k - 1)];
    const int band = ResColumnBand(k);
    b->setEnabled(band < 0 || BandEnabled[static_cast<std::size_t>(band)]);
    b->setChecked(selected[static_cast<std::size_t>(k - 1)]);
  }
  ct0_->setChecked(Slot(Common::TimeFrequency::ResultsColumnLabels) == 1);
  ready_ = wasReady;
}

// A disabled box counts as unselected even when it is checked.
std::array<bool, ResColumnCount> TFFTresForm::Selected() const {
  std::array<bool, ResColumnCount> selected{};
  for (std::size_t i = 0; i < selected.size(); ++i)
    selected[i] = columnBoxes_[i]->isChecked() && columnBoxes_[i]->isEnabled();
  return selected;
}

// The even columns hold labels and get the grey shading.
void TFFTresForm::FillInfo() {
  info_ = ResInfoGrid(ResInfoInputOf(settings_, run_.FFTPoints, TimeFrequencyResults.SegmentsDone));
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 6; ++c) {
      auto* item =
          new QTableWidgetItem(Q(info_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
      item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      if (c % 2 == 0) item->setBackground(QColor(0xF0, 0xF0, 0xF0));
      grid2_->setItem(r, c, item);
    }
  // At least the designed widths; wider where a text needs it.
  constexpr int widths[] = {110, 153, 110, 153, 110, 153};
  // Columns are sized to their text and never drop below the designed widths; 6 px is added as
  // padding.
  grid2_->resizeColumnsToContents();
  for (int c = 0; c < 6; ++c)
    grid2_->setColumnWidth(c, std::max(widths[c], grid2_->columnWidth(c) + 6));
  constexpr const char* bandLabels[BandCount] = {"Label7", "Label3", "Label4", "Label5", "Label6"};
  // Band captions are refreshed, since their text comes from the current settings.
  for (int b = 0; b < BandCount; ++b) Label(bandLabels[b])->setText(Q(ResBandCaption(b)));
}

// The selection and the label flag reach the slots before the table is rebuilt, so they persist
// even if nothing else is saved.
void TFFTresForm::p0Click() {
  if (!ready_) return;
  BusyCursor busy;
  const auto selected = Selected();
  WriteResColumnSlots(selected);
  Slot(Common::TimeFrequency::ResultsColumnLabels) = ct0_->isChecked() ? 1 : 0;
  model_->SetTable(BuildResTable(selected, ViewMode),
                   ct0_->isChecked() ? ExportedHeader : PlainHeader);
  // Every column as wide as its longest text.
  const QFontMetrics metrics(grid1_->font());
  const TResTable& t = model_->Table();
  for (int c = 0; c < t.ColumnCount(); ++c) {
    std::size_t longest = 0;
    const std::string* text = nullptr;
    // The longest cell is found by byte length, and a later row wins a tie. text stays null only
    // when the table has no rows, which gives the 56 px default.
    for (const auto& row : t.Cells) {
      const auto& cell = row[static_cast<std::size_t>(c)];
      if (cell.size() >= longest) {
        longest = cell.size();
        text = &cell;
      }
    }
    const int width = text ? metrics.horizontalAdvance(Q(*text)) + 16 : 56;
    grid1_->setColumnWidth(c, width);
  }
}

void TFFTresForm::sbRRClick() {
  // ViewMode 1 is RR and 2 is HR; only the captions of boxes 1-8 depend on it.
  ViewMode = Button("sbRR")->isChecked() ? 1 : 2;
  for (int k = 1; k <= 8; ++k)
    columnBoxes_[static_cast<std::size_t>(k - 1)]->setText(Q(ResBoxCaption(k, ViewMode)));
  if (!ready_) return;
  FillInfo();
  p0Click();
}

void TFFTresForm::sbSurClick(int kind) {
  SequentialDisplayKind = kind;
  // The preset flag and display kind are set before the long-term window is launched.
  TFGraphKindPreset = true;
  shell_->LaunchLongTerm(kind);
}

void TFFTresForm::SetDefaultFormat(int kind) {
  // Any kind other than 1 or 2 (SbSaveAsClick passes 0) only refreshes the menu check marks from
  // the slot.
  if (kind == 1 || kind == 2) Slot(Common::TimeFrequency::ResultsFileFormat) = kind;
  const int slot = Slot(Common::TimeFrequency::ResultsFileFormat);
  Command("extTableTXT1")->setChecked(slot == 1);
  Command("ExcelTableCSV1")->setChecked(slot == 2);
}

void TFFTresForm::SbSaveAsClick() {
  auto& prompt = platform::CurrentPrompt();
  // The stored format picks the file-type filter, clamped to 1-4; the dialog may change it.
  int kind = std::clamp(Slot(Common::TimeFrequency::ResultsFileFormat), 1, 4);
  const auto chosen = prompt.SaveFileName("Save As", ResultsFolder, ResSaveFilter, &kind);
  // A cancelled dialog or an empty name saves nothing and leaves the stored format unchanged.
  if (!chosen || chosen->empty()) return;
  kind = std::clamp(kind, 1, 4);
  Slot(Common::TimeFrequency::ResultsFileFormat) = kind;
  SetDefaultFormat(0);
  // Built in memory and written whole: nothing is left behind on failure.
  const std::string text = ResFileText(kind, info_, model_->Table(), ct0_->isChecked());
  std::string error;
  if (!platform::WriteFileAtomically(ResFileName(*chosen, kind), text, &error)) prompt.Error(error);
}

void TFFTresForm::sbCopyClick() {
  // ct0 decides whether header rows 0 and 1 go along: the argument is 0 with column labels and 2
  // without.
  const std::string text = DelimitedText(model_->Table().Cells, ct0_->isChecked() ? 0 : 2, '\t');
  QApplication::clipboard()->setText(Q(text));
}

std::unique_ptr<platform::TReportLayout> TFFTresForm::PrintForm1Click() {
  const TResTable& t = model_->Table();
  const int columns = t.ColumnCount();
  // When there are more columns than a page holds, the user is warned. Any answer but OK cancels
  // printing, and OK prints only the first ResPrintColumns columns.
  if (columns > ResPrintColumns &&
      platform::CurrentPrompt().Message(platform::PromptKind::Warning, ResColumnWarning(columns),
                                        platform::PromptButtons::OkCancel) !=
          platform::PromptAnswer::Ok)
    return nullptr;
  auto report = shell_->NewReportForm("Results", "", 80);
  platform::TReportLayout& r = *report;

  // Information block (the "Created:" row left out) and the tachogram beside it.
  QString labels, values;
  // Three label and value pairs of info columns. The first pair starts at row 1, which gives
  // 7+8+8=23 lines, as infoLines expects.
  for (std::size_t pair = 0; pair < 3; ++pair)
    for (std::size_t row = pair == 0 ? 1 : 0; row < 8; ++row) {
      labels += Q(info_[row][2 * pair]) + "\n";
      values += Q(info_[row][2 * pair + 1]) + "\n";
    }
  const platform::ReportFont small{"Courier New", 10};
  constexpr double infoTop = 44, lineMm = 3.3, infoLines = 23;
  r.Memo("QRMemo13", QRectF(21, infoTop, 38, lineMm * infoLines), labels, small);
  r.Memo("QRMemo14", QRectF(59, infoTop, 52, lineMm * infoLines), values, small);
  if (QCustomPlot* tacho = shell_->ReportTachogramChart())
    r.Chart("QRChart1", QRectF(112, infoTop, 79, 60), tacho);

  platform::ReportTable table;
  table.name = "QRTable";
  table.leftMm = 21;
  table.topMm = infoTop + lineMm * infoLines + 4;
  table.continueTopMm = 44;
  table.rowHeightMm = 4;
  table.titleLines = 2;
  table.font = platform::ReportFont{"Arial", 10};
  table.titleFont = platform::ReportFont{"Arial", 9}.Bold();
  const int shown = std::min(columns, ResPrintColumns);
  // 169 mm is shared among the printed columns, each capped at 20 mm: 12 columns get 14.08 mm
  // each, 6 get 20 mm.
  const double width = 169.0 / std::max(shown, 1);
  for (int c = 0; c < shown; ++c) {
    const auto cc = static_cast<std::size_t>(c);
    table.columns.push_back(
        {Q(t.Cells[0][cc]) + "\n" + Q(t.Cells[1][cc]), std::min(width, 20.0), Qt::AlignRight});
  }
  // The body starts after the two header rows.
  for (std::size_t row = 2; row < t.Cells.size(); ++row) {
    QStringList cells;
    for (int c = 0; c < shown; ++c) cells << Q(t.Cells[row][static_cast<std::size_t>(c)]);
    table.rows.push_back(cells);
  }
  r.Table(std::move(table));

  // The page labels come after the table so that PageCount includes its continuation pages. A
  // single page gets a blank label.
  const int pages = r.PageCount();
  for (int page = 0; page < pages; ++page)
    r.Text("QRLabelPage", 191.5, 40.0,
           pages > 1 ? QString("Page %1/%2").arg(page + 1).arg(pages) : " ",
           platform::ReportFont{"Arial", 11}, Qt::AlignRight, 0, 0, page);
  return report;
}

}  // namespace belvaro
