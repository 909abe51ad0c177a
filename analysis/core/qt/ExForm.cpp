/*
 * Builds and fills the modal information box shown when a file is not accepted. The constructor
 * lays out an icon beside five text lines over a centred OK button; the fifth line shares its row
 * with a link label. The box is fixed to the size of its contents. Fill copies a TExMessageText
 * into those labels and resizes the box. ExMessage sounds the prompt's beep, fills the box for the
 * running edition and program folder, and runs it modally.
 */
#include "analysis/core/qt/ExForm.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "analysis/core/Variable.h"
#include "platform/Prompt.h"

namespace belvaro {

TExForm::TExForm(QWidget* parent) : QDialog(parent) {
  setObjectName("ExForm");
  setWindowTitle("Information");
  // Removes the context-help button from the title bar.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* icon = new QLabel(this);
  icon->setObjectName("Image1");
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
  auto* text = new QVBoxLayout;
  // Every line gets a minimum width of 520 pixels, so the text column keeps one width whatever the
  // message holds.
  for (std::size_t k = 0; k < lines_.size(); ++k) {
    lines_[k] = new QLabel(this);
    lines_[k]->setObjectName(QString("Label%1").arg(k + 1));
    lines_[k]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lines_[k]->setMinimumWidth(520);
    // The box keeps its fixed layout: an empty line leaves its gap.
    lines_[k]->setMinimumHeight(lines_[k]->fontMetrics().height());
  }
  link_ = new QLabel(this);
  link_->setObjectName("LinkLabel");
  link_->setTextFormat(Qt::RichText);
  link_->setOpenExternalLinks(true);
  // Only the first four lines go into the column. The fifth goes into a row of its own with the
  // link and no spacing between them, so the link reads as the end of that line.
  for (std::size_t k = 0; k < 4; ++k) text->addWidget(lines_[k]);
  auto* last = new QHBoxLayout;
  last->setSpacing(0);
  last->addWidget(lines_[4]);
  last->addWidget(link_);
  last->addStretch();
  // The fifth line drops the 520-pixel minimum, so the link follows its text directly instead of
  // after a wide gap.
  lines_[4]->setMinimumWidth(0);
  text->addLayout(last);
  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addSpacing(10);
  top->addLayout(text, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->setCenterButtons(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buttons);
  // With a fixed size constraint the dialog always takes its layout's size hint, so the adjustSize
  // in Fill grows or shrinks it for each message.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TExForm::Fill(const TExMessageText& text) {
  // Both arrays are indexed together, so text.Lines needs at least five entries.
  for (std::size_t k = 0; k < lines_.size(); ++k) {
    lines_[k]->setText(QString::fromStdString(text.Lines[k]));
    QFont f = lines_[k]->font();
    // The bold flag is set on every call, so a bold third line from an earlier message does not
    // carry over to the next one.
    f.setBold(k == 2 && text.Line3Bold);
    lines_[k]->setFont(f);
  }
  link_->setVisible(text.LinkVisible);
  // The URL and the caption are both HTML-escaped before they go into the anchor, so quotes or
  // angle brackets in either cannot break the rich text. The text is set even when the link is
  // hidden.
  link_->setText(QString("<a href=\"%1\">%2</a>")
                     .arg(QString::fromStdString(text.LinkUrl).toHtmlEscaped(),
                          QString::fromStdString(text.LinkCaption).toHtmlEscaped()));
  adjustSize();
}

void ExMessage(TExForm& box, bool isPlaceholder, const std::string& formatText,
               const std::string& note, const TExampleFiles& examples) {
  platform::CurrentPrompt().Beep();
  box.Fill(ExMessageText(isPlaceholder, formatText, note, examples, EditionCode, ProgramFolder));
  // Blocks until the box is closed.
  box.exec();
}

}  // namespace belvaro
