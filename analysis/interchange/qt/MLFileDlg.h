#pragma once
// The options dialog of the Mini Mitter importer: a preview of the header and
// the first rows, the header lines to skip and the column of the RR interval.
#include <string>

#include "analysis/interchange/MiniMitter.h"
#include "analysis/interchange/qt/ImporterWindow.h"
#include "analysis/interchange/qt/PreviewDialog.h"

class QComboBox;
class QLabel;
class QWidget;

namespace belvaro {

class TMLFileDlgForm : public TPreviewDialog {
  Q_OBJECT

 public:
  explicit TMLFileDlgForm(QWidget* parent = nullptr);
  // Caption, preview and the proposals of `head` over `options`.
  void Fill(const std::string& source, const TMiniMitterHead& head,
            const TMiniMitterOptions& options);
  void ApplyTo(TMiniMitterOptions& options) const;

  QWidget* Panel1;
  QLabel *Label1, *Label12;
  TNumericEdit* HeaderEdit;
  QComboBox* DropDownECGtxt;

 protected:
  bool ControlsValid() override;
};

bool AskMiniMitterOptions(TMainForm& form, const std::string& source);

}  // namespace belvaro
