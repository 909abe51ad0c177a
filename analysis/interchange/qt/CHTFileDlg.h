#pragma once
// The options dialog of the PowerLab Chart importer: a preview of the first
// lines, the header lines to skip, the column, the gain and whether the
// column holds RR intervals or heart rates.
#include <string>

#include "analysis/interchange/PowerLabChart.h"
#include "analysis/interchange/qt/ImporterWindow.h"
#include "analysis/interchange/qt/PreviewDialog.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;

namespace belvaro {

class TCHTFileDlgForm : public TPreviewDialog {
  Q_OBJECT

 public:
  explicit TCHTFileDlgForm(QWidget* parent = nullptr);
  void Fill(const std::string& source, const TChartHead& head, const TChartOptions& options);
  void ApplyTo(TChartOptions& options) const;

  void FormCreate();
  void RadioGroup1Click();
  int RadioGroup1Index() const;

  TNumericEdit *HeaderEdit, *GainEdit;
  QLabel *Label1, *Label2, *Label12;
  QGroupBox* RadioGroup1;
  QButtonGroup* RadioItems;
  QComboBox* DropDownECGtxt;

 protected:
  bool ControlsValid() override;
};

bool AskChartOptions(TMainForm& form, const std::string& source);

}  // namespace belvaro
