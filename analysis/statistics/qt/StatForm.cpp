/*
 * Shows the summary statistics in a main window whose menus, toolbar and preset handling come from
 * a TAnalysisShell. Three read-only grids are filled from StatGridCells, with an NN-threshold
 * radio group beneath them. The constructor routes the shell's ApplyPreset, Redraw and
 * PrintForm1Click hooks to Opcija, NarisiStat and PrintForm1Click. It computes the statistics once
 * if they have not run yet, then applies colours and draws; ready_ stays false until then. A
 * threshold change recalculates all statistics, a decimals change only redraws, and the report
 * lays out the same grid cells column by column beneath a tachogram chart.
 */
#include "analysis/statistics/qt/StatForm.h"

#include <qcustomplot.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/shell/qt/SlotColour.h"
#include "analysis/statistics/StatSummary.h"
#include "analysis/statistics/StatText.h"
#include "analysis/statistics/qt/StatDlg.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/QtColors.h"

namespace belvaro {

namespace {

// PreviewBusy flag of the summary-statistics window.
constexpr int StatPreviewBusy = 9;

// Rows are 21 pixels high and the widget height is fixed to rows*21+2 (9 rows give 191). With both
// scroll bars off, every row must fit in that height.
QTableWidget* NewGrid(const char* name, int columns, int rows, QWidget* parent) {
  auto* g = new QTableWidget(rows, columns, parent);
  g->setObjectName(name);
  g->horizontalHeader()->hide();
  g->verticalHeader()->hide();
  g->horizontalHeader()->setDefaultSectionSize(140);
  g->verticalHeader()->setDefaultSectionSize(21);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  g->setFixedHeight(rows * 21 + 2);
  return g;
}

// Each row may have its own length. Grid cells not covered by `cells` keep whatever item they held
// before.
void Fill(QTableWidget* grid, const TGridCells& cells) {
  for (int r = 0; r < static_cast<int>(cells.size()); ++r)
    for (int c = 0; c < static_cast<int>(cells[static_cast<std::size_t>(r)].size()); ++c) {
      auto* item = new QTableWidgetItem(
          QString::fromStdString(cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
      grid->setItem(r, c, item);
    }
}

// Every row must have at least c+1 cells, because row[c] is read unchecked. The result has one
// line per row, in row order.
QStringList Column(const TGridCells& cells, std::size_t c) {
  QStringList lines;
  for (const auto& row : cells) lines << QString::fromStdString(row[c]);
  return lines;
}

}  // namespace

TStatForm::TStatForm(TLauncher& launcher, QWidget* parent) : QMainWindow(parent) {
  setObjectName("StatForm");
  setWindowTitle("Statistics");
  // Radio clicks are ignored until the end of construction sets this to true.
  ready_ = false;
  TAnalysisShellOptions o;
  o.Own = AnalysisTarget::Statistics;
  o.PreferencePage = 2;
  o.PreviewBusyIndex = StatPreviewBusy;
  o.SaveAs = true;
  o.ChartExport = false;
  o.ChartEditor = false;
  // In the long-term edition the shell's navigation group is left out and AddLongTermGroup adds
  // its own buttons instead.
  o.NavigationGroup = !LongTermEdition;
  o.LongSegmentTexts = true;
  o.ResetDisplayKindOnReturn = true;
  shell_ = new TAnalysisShell(this, launcher, o);
  // Presets recolour through Opcija, a redraw refills the grids, and printing builds the report
  // defined below.
  shell_->ApplyPreset = [this] { Opcija(); };
  shell_->Redraw = [this] { NarisiStat(); };
  shell_->PrintForm1Click = [this] { return PrintForm1Click(); };
  if (LongTermEdition) AddLongTermGroup();
  connect(shell_->Command("FileSaveAsItem"), &QAction::triggered, this,
          &TStatForm::FileSaveAsItemClick);
  auto* show = shell_->AddMenu("&Show", "Show1");
  auto* decimals = show->addAction("&Decimal Places");
  decimals->setObjectName("DecimalPlaces1");
  connect(decimals, &QAction::triggered, this, &TStatForm::DecimalPlaces1Click);

  client_ = new QWidget(this);
  client_->setObjectName("ClientPanel");
  client_->setAutoFillBackground(true);
  auto* v = new QVBoxLayout(client_);
  v->setContentsMargins(24, 8, 24, 8);
  LabelTitle = new QLabel(client_);
  LabelTitle->setObjectName("LabelTitle");
  QFont title = LabelTitle->font();
  title.setPointSize(14);
  title.setBold(true);
  LabelTitle->setFont(title);
  LabelTitle->setAlignment(Qt::AlignCenter);
  v->addWidget(LabelTitle);

  // Adds a caption bar, then an optional header row of "RRI"/"HR" labels, then the grid.
  // panels_[k] keeps the bar so Opcija can colour it later.
  auto addSection = [&](int k, const char* name, const char* caption, QTableWidget* grid,
                        int valueColumns) {
    auto* bar = new QLabel(QString("  ") + caption, client_);
    bar->setObjectName(name);
    bar->setAutoFillBackground(true);
    bar->setFixedHeight(22);
    panels_[k] = bar;
    v->addWidget(bar);
    // Only whether valueColumns is non-zero matters here; the header labels follow the grid's own
    // column count.
    if (valueColumns) {
      // "RRI" and "HR" over the value columns.
      auto* head = new QWidget(client_);
      auto* h = new QHBoxLayout(head);
      h->setContentsMargins(0, 0, 0, 0);
      h->setSpacing(0);
      for (int c = 0; c < grid->columnCount(); ++c) {
        // Columns repeat in threes: a 180-pixel name column, then RRI and HR columns of 140 each.
        // This matches SGrid2 (columns 0 and 3 widened to 180) and SGrid1 (column 0).
        const int kind = c % 3;
        auto* l = new QLabel(kind == 1 ? "RRI" : kind == 2 ? "HR" : "", head);
        l->setFixedWidth(kind == 0 ? 180 : 140);
        l->setAlignment(Qt::AlignCenter);
        h->addWidget(l);
      }
      h->addStretch();
      v->addWidget(head);
    }
    v->addWidget(grid);
  };
  SGrid2 = NewGrid("SGrid2", 6, 9, client_);
  SGrid2->horizontalHeader()->resizeSection(0, 180);
  SGrid2->horizontalHeader()->resizeSection(3, 180);
  SGrid1 = NewGrid("SGrid1", 3, 5, client_);
  SGrid1->horizontalHeader()->resizeSection(0, 180);
  SGrid3 = NewGrid("SGrid3", 2, 5, client_);
  SGrid3->horizontalHeader()->resizeSection(0, 180);
  SGrid3->horizontalHeader()->resizeSection(1, 480);
  addSection(0, "Panel1", "All Data", SGrid2, 2);
  addSection(1, "Panel2", "Segmented Data", SGrid1, 2);
  addSection(2, "Panel3", "File Info", SGrid3, 0);

  // NN threshold: "NN50", "NN27" and the custom value.
  auto* radio = new QWidget(client_);
  radio->setObjectName("RadioGroup1");
  auto* rh = new QHBoxLayout(radio);
  rh->setContentsMargins(0, 6, 0, 0);
  RadioGroup1 = new QButtonGroup(this);
  // Button ids 0..2 are the indexes ChooseNNThreshold and NNThresholdTable use; id 2 is the custom
  // threshold typed into NEdit1.
  const char* items[3] = {"NN50", "NN27", "NN          "};
  for (int k = 0; k < 3; ++k) {
    auto* b = new QRadioButton(items[k], radio);
    b->setObjectName(QString("RadioItem%1").arg(k));
    RadioGroup1->addButton(b, k);
    rh->addWidget(b);
    if (k == 2) {
      NEdit1 = new QLineEdit(radio);
      NEdit1->setObjectName("NEdit1");
      NEdit1->setMaxLength(3);
      // The validator admits only whole numbers from 0 to 999.
      NEdit1->setValidator(new QIntValidator(0, 999, NEdit1));
      NEdit1->setFixedWidth(44);
      rh->addWidget(NEdit1);
    }
  }
  rh->addStretch();
  v->addWidget(radio);
  v->addStretch();
  setCentralWidget(client_);

  // The entry always shows the stored custom value, whichever item is selected.
  NEdit1->setText(QString::number(NNThresholdTable[2]));
  // The stored index is clamped into 0..2, so some button is always checked.
  if (auto* b = RadioGroup1->button(std::clamp(NNThresholdIndex, 0, 2))) b->setChecked(true);
  NEdit1->setEnabled(NNThresholdIndex == 2);
  connect(RadioGroup1, &QButtonGroup::idClicked, this, &TStatForm::RadioGroup1Click);
  connect(NEdit1, &QLineEdit::textEdited, this, &TStatForm::NEdit1Change);

  {
    // The busy cursor covers only the calculation and the preset application; its scope ends
    // before the first draw.
    const platform::BusyCursor busy;
    // Statistics are computed here only when this analysis has not run yet; otherwise the stored
    // results are drawn as they are.
    if (!AnalysisDone[Analysis::Statistics]) CalcAllStatistics();
    shell_->Opcija();
  }
  LabelTitle->setText("SUMMARY STATISTICS");
  NarisiStat();
  // From here on, radio clicks recalculate the statistics.
  ready_ = true;
}

void TStatForm::AddLongTermGroup() {
  // The long-term edition's group: tachogram, statistics (this window), the
  // eight time-frequency displays and the results table.
  struct Item {
    const char* name;
    const char* caption;
    const char* hint;
    int kind;
  };
  // Kind -1 navigates to the tachogram, and 0 is this window with no handler. Kinds 1..8 launch
  // that long-term display, and 9 launches SequentialDisplayKind.
  static const Item items[] = {
      {"sb27", "TD", "Tachogram", -1},      {"sbStat", "ST", "Statistics", 0},
      {"sbWF", "WF", "Waterfall Graph", 1}, {"sbSur", "SU", "Surface Graph", 2},
      {"sbCon1", "CO", "Contour Graph", 3}, {"sbCon2", "FM", "Fmax Graph", 4},
      {"sbPower", "PW", "Power Graph", 5},  {"sbArea", "SP", "Stacked Power Graph", 6},
      {"sbLFHF", "LH", "LF/HF Graph", 7},   {"sb4gr", "GR", "Group Graph", 8},
      {"sbRes", "RS", "Show Results", 9}};
  auto* bar = shell_->SpeedBar();
  auto* group = new QButtonGroup(this);
  auto* menu = shell_->AddMenu("Analyse", "Analyse2");
  static const char* const menuCaptions[] = {"Tachogram", "",      "Waterfall", "Surface",
                                             "Contour",   "Fmax",  "Power",     "Stacked Power",
                                             "LF/HF",     "Group", ""};
  int index = 0;
  for (const Item& it : items) {
    auto* b = new QToolButton(bar);
    b->setObjectName(it.name);
    b->setText(it.caption);
    b->setToolTip(it.hint);
    b->setFixedSize(30, 25);
    // Every button except "Show Results" joins one exclusive group, so the checked button marks
    // the active display.
    if (it.kind < 9) {
      b->setCheckable(true);
      group->addButton(b);
    }
    // Only the statistics button starts checked.
    b->setChecked(it.kind == 0);
    bar->addWidget(b);
    const int kind = it.kind;
    std::function<void()> run;
    if (kind < 0)
      run = [this] { shell_->Navigate(AnalysisTarget::Tachogram); };
    else if (kind > 0)
      // "Show Results" keeps the display kind chosen last.
      run = [this, kind] { shell_->LaunchLongTerm(kind == 9 ? SequentialDisplayKind : kind); };
    // The statistics button gets no handler, so clicking it only checks it.
    if (run) connect(b, &QToolButton::clicked, this, run);
    // menuCaptions runs parallel to items through index. An empty caption, or a button without a
    // handler, adds no menu entry.
    if (*menuCaptions[index] && run) {
      auto* a = menu->addAction(menuCaptions[index]);
      a->setObjectName(QString("LT") + it.name);
      // The menu action checks the matching toolbar button before running, which keeps the group
      // in step with the menu.
      connect(a, &QAction::triggered, this, [b, run] {
        b->setChecked(true);
        run();
      });
    }
    ++index;
  }
}

// Reads four preset colours and applies them through palettes. The results colour goes to the
// client text, grid text and bar text; the panel colour to the grid backgrounds; the subtitles
// colour to the caption bars; the title colour to the title.
void TStatForm::Opcija() {
  const QColor panel = SlotQColor(Preset::Statistics::Panel);
  const QColor bars = SlotQColor(Preset::Statistics::SubtitlesBack);
  const QColor title = SlotQColor(Preset::Statistics::Title);
  const QColor font = SlotQColor(Preset::Statistics::Results);
  QPalette p = client_->palette();
  p.setColor(QPalette::WindowText, font);
  client_->setPalette(p);
  for (QTableWidget* g : {SGrid1, SGrid2, SGrid3}) {
    QPalette gp = g->palette();
    gp.setColor(QPalette::Base, panel);
    gp.setColor(QPalette::Text, font);
    g->setPalette(gp);
  }
  // All three panels_ entries must have been set by addSection before this runs.
  for (QWidget* bar : panels_) {
    QPalette bp = bar->palette();
    bp.setColor(QPalette::Window, bars);
    bp.setColor(QPalette::WindowText, font);
    bar->setPalette(bp);
  }
  QPalette tp = LabelTitle->palette();
  tp.setColor(QPalette::WindowText, title);
  LabelTitle->setPalette(tp);
}

// The texts are prepared before the grid cells are taken, and the three grids are refilled from
// one TStatGrids snapshot.
void TStatForm::NarisiStat() {
  PrepareStatTexts();
  const TStatGrids g = StatGridCells();
  Fill(SGrid2, g.AllData);
  Fill(SGrid1, g.SegmentedData);
  Fill(SGrid3, g.FileInfo);
}

void TStatForm::RadioGroup1Click(int item) {
  if (!ready_) return;
  NEdit1->setEnabled(item == 2);
  ChooseNNThreshold(item, NEdit1->text().toDouble());
  // Shows the custom value as ChooseNNThreshold left it in NNThresholdTable[2].
  NEdit1->setText(QString::number(NNThresholdTable[2]));
  {
    const platform::BusyCursor busy;
    // Every threshold click recalculates all statistics under a busy cursor before the grids are
    // refilled.
    CalcAllStatistics();
  }
  NarisiStat();
}

void TStatForm::NEdit1Change() {
  // An edited value takes effect when the custom item is clicked.
  RadioGroup1->setExclusive(false);
  if (auto* b = RadioGroup1->checkedButton()) b->setChecked(false);
  RadioGroup1->setExclusive(true);
}

void TStatForm::DecimalPlaces1Click() {
  int basic = Decimals1, extended = Decimals2;
  // RunDecimalsDialog, when set, takes the place of the dialog. Otherwise a modal TStatDlgForm
  // starts from the current values and hands them back only when it is accepted.
  const bool ok = RunDecimalsDialog ? RunDecimalsDialog(basic, extended) : [&] {
    TStatDlgForm dialog(this);
    dialog.SetValues(basic, extended);
    if (dialog.exec() != QDialog::Accepted) return false;
    basic = dialog.Basic();
    extended = dialog.Extended();
    return true;
  }();
  // Cancelling keeps Decimals1 and Decimals2 unchanged.
  if (ok) {
    Decimals1 = basic;
    Decimals2 = extended;
  }
  // The grids are redrawn whether or not the values changed.
  NarisiStat();
}

void TStatForm::FileSaveAsItemClick() {
  int type = 1;
  // type starts at 1 and is passed by pointer. The callback ignores its int argument and returns
  // StatTextLines under a wait cursor.
  SaveTextFileAs("Statistics files (*.txt)|*.txt", &type, [](int) {
    const platform::BusyCursor busy(Qt::WaitCursor);
    return StatTextLines();
  });
}

std::unique_ptr<platform::TReportLayout> TStatForm::PrintForm1Click() {
  // The shell's report tachogram is redrawn, relabelled and given a flat background before it is
  // placed on the page.
  shell_->NarisiTimeDiagram();
  if (QCustomPlot* chart = shell_->ReportTachogramChart()) {
    // Any ViewMode other than 2 uses the names and units at index 1.
    const std::size_t vm = ViewMode == 2 ? 2 : 1;
    chart->yAxis->setLabel(
        QString::fromStdString(ViewModeNames[vm] + " (" + ViewModeUnits[vm] + ")"));
    // No gradient on paper: the panel colour of the tachogram page.
    chart->setBackground(SlotQColor(Preset::Tachogram::Panel));
    chart->replot();
  }
  auto r = shell_->NewReportForm("Summary Statistics", "STATISTICS");
  // A4 paper gets a taller chart (80 mm against 72) and starts the text 8 mm lower (130 against
  // 122).
  const bool a4 = r->Paper() == platform::ReportPaperSize::A4;
  r->Chart("QRChart1", QRectF(21.8, 44.0, 169.7, a4 ? 80.0 : 72.0), shell_->ReportTachogramChart());
  const platform::ReportFont font{"Arial", 11};
  const platform::ReportFont head = platform::ReportFont{"Arial", 14}.Bold();
  PrepareStatTexts();
  const TStatGrids g = StatGridCells();
  // y is the running top in millimetres, and each section advances it.
  double y = a4 ? 130.0 : 122.0;
  const double row = 3.7;
  // Writes the caption, then each column of cells as its own stack of one-line texts. Headed
  // sections get "RRI"/"HR" over columns whose index mod 3 is 1 or 2. A frame closes the block and
  // y moves below it.
  auto section = [&](const QString& caption, const TGridCells& cells,
                     std::initializer_list<double> columns, int firstMemo, bool heads) {
    r->Text(caption, 22.0, y, caption, head);
    y += 6.0;
    double x = 22.0;
    int k = 0;
    // Headed sections start their rows 4.5 mm lower, below the RRI/HR line.
    const double top = y + (heads ? 4.5 : 0);
    for (const double width : columns) {
      if (heads && k % 3 != 0)
        r->Text(QString("QRHead%1").arg(firstMemo + k), x + 2, y, k % 3 == 1 ? "RRI" : "HR",
                platform::ReportFont{"Arial", 12}.Bold());
      // One line per grid row, never wrapped, so the rows stay aligned.
      const QStringList lines = Column(cells, static_cast<std::size_t>(k));
      for (int i = 0; i < lines.size(); ++i)
        r->Text(QString("QRMemo%1").arg(firstMemo + k), x, top + i * row, lines[i], font);
      x += width;
      ++k;
    }
    // The frame runs from 21 mm to the end of the last column plus 1 mm. For Segmented Data the
    // columns end at 22+38+26+26 = 112, giving a width of 92.
    r->Frame(caption + "Frame", QRectF(21.0, top - 1.0, x - 21.0 + 1, row * cells.size() + 2));
    // The next section starts 5 mm below the last row.
    y = top + row * static_cast<double>(cells.size()) + 5.0;
  };
  // firstMemo keeps element names distinct across sections: memos 1..6, 7..9 and 10..11.
  section("All Data", g.AllData, {34.0, 24.0, 22.0, 33.0, 28.0, 29.0}, 1, true);
  section("Segmented Data", g.SegmentedData, {38.0, 26.0, 26.0}, 7, true);
  section("File Info", g.FileInfo, {38.0, 120.0}, 10, false);
  return r;
}

}  // namespace belvaro
