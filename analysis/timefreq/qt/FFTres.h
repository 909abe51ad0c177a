#pragma once
// "Results": the time-frequency results table. It runs the sequential FFT of
// the stretch when it opens, shows the information block and one row per
// segment with the columns the user ticks, and saves, copies and prints the
// table.
#include <QAbstractTableModel>
#include <QMainWindow>
#include <array>
#include <map>
#include <memory>

#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/timefreq/FFTResTable.h"
#include "analysis/timefreq/SeqFFT.h"

class QAction;
class QCheckBox;
class QLabel;
class QTableView;
class QTableWidget;
class QToolButton;

namespace belvaro {

// The table of segments as a model: ten thousand rows of 43 columns stay
// plain strings, drawn only when visible.
class TResTableModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void SetTable(TResTable table, QColor header);
  const TResTable& Table() const { return table_; }
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  TResTable table_;
  QColor header_;
};

class TFFTresForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TFFTresForm(TLauncher& launcher, QWidget* parent = nullptr);
  ~TFFTresForm() override;

  void Opcija();
  void p0Click();
  void sbRRClick();
  void sbSurClick(int kind);
  void SbSaveAsClick();
  void sbCopyClick();
  void SetDefaultFormat(int kind);
  // The report: first page with the information block and the tachogram, the
  // table over as many pages as its rows need. Null when the column warning
  // was cancelled.
  std::unique_ptr<platform::TReportLayout> PrintForm1Click();

  TAnalysisShell* Shell() const { return shell_; }
  QAction* Command(const QString& name) const;
  QToolButton* Button(const QString& name) const;
  QCheckBox* Box(const QString& name) const;
  QLabel* Label(const QString& name) const;
  QTableWidget* SGrid2() const { return grid2_; }
  QTableView* SGrid1() const { return grid1_; }
  const TResTableModel& Model() const { return *model_; }
  const TResInfoGrid& Info() const { return info_; }
  const TSeqFFTRun& Run() const { return run_; }
  bool ResultsReady() const { return ready_; }

 private:
  void BuildPanel();
  void BuildMenus();
  void FillInfo();
  std::array<bool, ResColumnCount> Selected() const;

  TAnalysisShell* shell_ = nullptr;
  TSeqFFTSettings settings_;
  TSeqFFTRun run_;
  TResInfoGrid info_{};
  bool ready_ = false;
  std::map<QString, QAction*> commands_;
  std::map<QString, QToolButton*> buttons_;
  std::map<QString, QCheckBox*> boxes_;
  std::map<QString, QLabel*> labels_;
  std::array<QCheckBox*, ResColumnCount> columnBoxes_{};
  QCheckBox* ct0_ = nullptr;
  QTableWidget* grid2_ = nullptr;
  QTableView* grid1_ = nullptr;
  TResTableModel* model_ = nullptr;
};

}  // namespace belvaro
