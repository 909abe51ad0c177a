#pragma once
// The options dialog of the Polar importer: the start of the data section and
// whether it holds RR intervals or heart rates.
#include <string>

#include "analysis/interchange/PolarHRM.h"
#include "analysis/interchange/qt/ImporterWindow.h"
#include "analysis/interchange/qt/PreviewDialog.h"

class QButtonGroup;
class QGroupBox;

namespace belvaro {

class TPolarSDlgForm : public TPreviewDialog {
  Q_OBJECT

 public:
  explicit TPolarSDlgForm(QWidget* parent = nullptr);
  // The preview of `source` and the data format `format` (0 RR, 1 HR).
  void Fill(const std::string& source, int format);
  int RadioGroup1Index() const;

  QGroupBox* RadioGroup1;
  QButtonGroup* RadioItems;
};

// The options step of the Polar importer.
bool AskPolarOptions(TMainForm& form, const std::string& source);

}  // namespace belvaro
