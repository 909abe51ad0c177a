/*
 * Builds the dialog frame shared by the preview-based importer dialogs. The base constructor makes
 * the preview and the two buttons. A subclass constructor adds its controls with SetControls and
 * fills the preview with ShowPreview; it can override ControlsValid to block Continue.
 */
#include "analysis/interchange/qt/PreviewDialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace belvaro {

TPreviewDialog::TPreviewDialog(const QString& caption, QWidget* parent) : QDialog(parent) {
  setWindowTitle(caption);
  setModal(true);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setMinimumSize(585, 297);
  Memo1->setFont(QFont("Monospace"));
  QPalette palette = Memo1->palette();
  palette.setColor(QPalette::Base, QColor(0xC0, 0xDC, 0xC0));  // money green
  Memo1->setPalette(palette);

  OKBtn = new QPushButton("Continue", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Back", this);
  CancelBtn->setObjectName("CancelBtn");
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    // ControlsValid is virtual, so the subclass's check runs here. The default returns true.
    if (ControlsValid()) accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Installs the dialog's top-level layout. It is called once, after the subclass has created its
// controls.
void TPreviewDialog::SetControls(QLayout* controls) {
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  auto* row = new QHBoxLayout;
  row->addLayout(controls);
  row->addStretch();
  row->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Memo1);
  layout->addLayout(row);
}

void TPreviewDialog::ShowPreview(const std::vector<std::string>& lines) {
  QStringList shown;
  for (const auto& bytes : lines) {
    const QString utf8 = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    shown << (utf8.contains(QChar::ReplacementCharacter)
                  ? QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()))
                  : utf8);
  }
  // Replaces the whole preview; an empty list leaves it blank.
  Memo1->setPlainText(shown.join('\n'));
}

QGroupBox* TPreviewDialog::RadioGroup(const QString& title, const std::vector<QString>& items,
                                      QButtonGroup*& buttons) {
  auto* group = new QGroupBox(title, this);
  group->setObjectName("RadioGroup1");
  auto* column = new QVBoxLayout(group);
  // Needs at least one item, because button 0 is checked right away. The button group is parented
  // to the dialog, not to the box.
  buttons = new QButtonGroup(this);
  for (size_t k = 0; k < items.size(); ++k) {
    auto* radio = new QRadioButton(items[k], group);
    buttons->addButton(radio, static_cast<int>(k));
    column->addWidget(radio);
  }
  buttons->button(0)->setChecked(true);
  return group;
}

// checkedId is -1 when nothing is checked, and max turns that into 0.
int CheckedIndex(const QButtonGroup& buttons) { return std::max(buttons.checkedId(), 0); }

}  // namespace belvaro
