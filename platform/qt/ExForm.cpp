/*
 * Builds a fixed-size information dialog: an icon, five text lines with a link after the fifth, a
 * read-only memo hidden at first, and an OK button. Fill copies a message text in, setting the
 * line texts, the bold third line, which of link and memo show, and the link's markup. A click on
 * the link opens the message's document, with its section as the URL fragment, through
 * OpenProgramDocument and QDesktopServices.
 */
#include "platform/qt/ExForm.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/ProgramDocument.h"

namespace platform {

TExForm::TExForm(QWidget* parent) : QDialog(parent) {
  setObjectName("ExForm");
  setWindowTitle("Information");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* icon = new QLabel(this);
  icon->setObjectName("Image1");
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
  auto* text = new QVBoxLayout;
  // Object names run Label1 to LabelN from k+1; at least five labels are needed, since the fifth
  // is laid out with the link.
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
  // The click ignores the href in the markup and opens the document from the stored text_.
  connect(link_, &QLabel::linkActivated, this, [this] { LinkClick(); });
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("Memo1");
  memo_->setReadOnly(true);
  memo_->setPlainText(QString::fromUtf8(
      "If your file is an ACQ ver.4.0 or 4.1 file, please see the Help & Manual for export "
      "instructions.\nItem:   PROCEDURE / Format-dependent window \n"
      "           1b. AcqKnowledge\u2122  Format (*.ACQ), versions 4.0, 4.1 and newer"));
  // The memo is fixed at four text lines high.
  memo_->setFixedHeight(memo_->fontMetrics().height() * 4);
  memo_->hide();
  for (std::size_t k = 0; k < 4; ++k) text->addWidget(lines_[k]);
  auto* last = new QHBoxLayout;
  last->setSpacing(0);
  last->addWidget(lines_[4]);
  last->addWidget(link_);
  last->addStretch();
  // The fifth line drops the 520-pixel minimum so the link sits right after its text instead of
  // far to the right.
  lines_[4]->setMinimumWidth(0);
  text->addLayout(last);
  text->addWidget(memo_);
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
  // With a fixed size constraint the dialog takes its layout's size hint, which is why Fill ends
  // with adjustSize.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QUrl TExForm::LinkUrl(const shared::TExMessageText& text) {
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(text.LinkDocument));
  // An empty section leaves no fragment, so the whole document opens.
  if (!text.LinkSection.empty()) url.setFragment(QString::fromStdString(text.LinkSection));
  return url;
}

void TExForm::LinkClick() {
  // text_ is what the last Fill stored; a click before any Fill works from an empty message.
  OpenProgramDocument(
      text_.LinkDocument, HelpMissingText, HelpNotOpenedText(text_.LinkDocument),
      [this](const std::string&) { return QDesktopServices::openUrl(LinkUrl(text_)); });
}

void TExForm::Fill(const shared::TExMessageText& text) {
  text_ = text;
  for (std::size_t k = 0; k < lines_.size(); ++k) {
    lines_[k]->setText(QString::fromStdString(text.Lines[k]));
    QFont f = lines_[k]->font();
    // Only the third line can turn bold, and every Fill resets the others to non-bold.
    f.setBold(k == 2 && text.Line3Bold);
    lines_[k]->setFont(f);
  }
  link_->setVisible(text.LinkVisible);
  memo_->setVisible(text.MemoVisible);
  // URL and caption are both HTML-escaped so neither can break the rich-text anchor.
  link_->setText(QString("<a href=\"%1\">%2</a>")
                     .arg(LinkUrl(text).toString(QUrl::FullyEncoded).toHtmlEscaped(),
                          QString::fromStdString(text.LinkCaption).toHtmlEscaped()));
  adjustSize();
}

}  // namespace platform
