#pragma once
// The Vitaport and Embla dialog: offset, gain, and for Vitaport the rate
// and bit-depth choices, for Embla the typed rate; "Apply" takes them over.
#include "prep/readers/VitaportFormat.h"
#include "prep/readers/qt/ReaderWindow.h"

class QButtonGroup;
class QGroupBox;

namespace prep {

class TVPDlgForm : public TReaderWindow {
  Q_OBJECT

 public:
  TVPDlgForm(TVitaportReader& reader, TFormatSettings& settings, QWidget* parent = nullptr);

  void FormCreate() override;
  void ApplyClick();

 protected:
  bool BeforeConversion() override;

 private:
  bool TakeEdits();
  TVitaportReader& vp_;
  TNumEdit* offsetEdit_ = nullptr;  // OffsetEdit
  TNumEdit* rateEdit_ = nullptr;    // TXTsrEdit (Embla)
  TNumEdit* gainEdit_ = nullptr;    // the common gain edit
  QButtonGroup* rates_ = nullptr;   // RadioGroup3 (Vitaport)
  QButtonGroup* format_ = nullptr;  // RadioGroup2 (Vitaport)
};

}  // namespace prep
