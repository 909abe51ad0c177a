#pragma once
// "Statistics": the summary statistics of the analysed stretch in three
// grids (all data, segmented data, file information), the NN threshold, the
// decimal places, the "SUMMARY STATISTICS" text file and the report.
#include <QMainWindow>
#include <functional>
#include <memory>

#include "platform/qt/Report.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace belvaro {

class TAnalysisShell;
class TLauncher;

class TStatForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TStatForm(TLauncher& launcher, QWidget* parent = nullptr);

  TAnalysisShell* Shell() const { return shell_; }

  void NarisiStat();
  void RadioGroup1Click(int item);
  void NEdit1Change();
  void DecimalPlaces1Click();
  void FileSaveAsItemClick();
  std::unique_ptr<platform::TReportLayout> PrintForm1Click();

  // The "Decimal Places" dialog, modal; false when cancelled. Tests replace it.
  std::function<bool(int& basic, int& extended)> RunDecimalsDialog;

  QLabel* LabelTitle = nullptr;
  QTableWidget* SGrid1 = nullptr;  // segmented data
  QTableWidget* SGrid2 = nullptr;  // all data
  QTableWidget* SGrid3 = nullptr;  // file info
  QButtonGroup* RadioGroup1 = nullptr;
  QLineEdit* NEdit1 = nullptr;

 private:
  void Opcija();
  void AddLongTermGroup();

  TAnalysisShell* shell_ = nullptr;
  QWidget* panels_[3] = {};
  QWidget* client_ = nullptr;
  bool ready_ = false;
};

}  // namespace belvaro
