/*
 * Builds the marker list dialog at a fixed size: a bold heading, a read-only text area that does
 * not wrap, and an OK button. Fill then replaces the heading and the text, one line per entry.
 */
#include "platform/qt/MarkerDlg.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace platform {

TMarkerDlgForm::TMarkerDlgForm(QWidget* parent) : QDialog(parent) {
  setObjectName("MarkerDlgForm");
  setWindowTitle("List of Event Markers");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  heading_ = new QLabel(this);
  heading_->setObjectName("Heading");
  QFont bold = heading_->font();
  bold.setBold(true);
  heading_->setFont(bold);
  list_ = new QPlainTextEdit(this);
  list_->setObjectName("Memo1");
  list_->setReadOnly(true);
  list_->setLineWrapMode(QPlainTextEdit::NoWrap);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab stops are fourteen space widths apart, measured in the edit's own font, so tab-separated
  // columns in the lines line up.
  list_->setTabStopDistance(list_->fontMetrics().horizontalAdvance(' ') * 14);
  list_->setFixedSize(420, 300);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading_);
  layout->addWidget(list_);
  layout->addWidget(buttons);
  // SetFixedSize makes the dialog take the layout's size and stops it from being resized; the
  // list's fixed 420 by 300 sets most of that size.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TMarkerDlgForm::Fill(const shared::TMarkerListText& list) {
  heading_->setText(QString::fromStdString(list.Heading));
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(list.Lines.size()));
  for (const auto& line : list.Lines) lines << QString::fromStdString(line);
  // An empty list leaves the area empty.
  list_->setPlainText(lines.join('\n'));
}

}  // namespace platform
