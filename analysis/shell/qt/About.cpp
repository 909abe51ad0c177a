/*
 * Modal About dialog. A framed panel shows the logo, program title, description and version, then
 * two memory lines taken from one reading made at construction, then the maker's web link. The
 * accessors expose the labels after construction.
 */
#include "analysis/shell/qt/About.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/core/ExMessage.h"
#include "analysis/core/SmallDialogs.h"
#include "analysis/core/Variable.h"
#include "platform/SystemInfo.h"

namespace belvaro {

namespace {

// The program logo: the maker word on the tachogram's gradient.
QLabel* Logo(QWidget* parent) {
  auto* logo = new QLabel("veltrasin", parent);
  logo->setObjectName("ProgramIcon");
  logo->setAlignment(Qt::AlignCenter);
  logo->setFixedSize(120, 120);
  QFont f("Liberation Serif");
  f.setPixelSize(26);
  f.setBold(true);
  logo->setFont(f);
  logo->setStyleSheet(
      "QLabel { color: white; border: 1px solid #1d3f6e; border-radius: 6px;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3f7fc8, stop:1 #123a6b); }");
  return logo;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("AboutBox");
  // Both the window title and the large name label come from ProgramTitle.
  setWindowTitle(QString("About %1").arg(QString::fromStdString(ProgramTitle)));
  // Removes the context-help button from the title bar.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setFrameShadow(QFrame::Sunken);
  productName_ = new QLabel(QString::fromStdString(ProgramTitle), panel);
  QFont big = productName_->font();
  big.setBold(true);
  // The name is drawn bold at 1.4 times the default point size.
  big.setPointSizeF(big.pointSizeF() * 1.4);
  productName_->setFont(big);
  description_ = new QLabel(QString::fromStdString(ProgramDescription), panel);
  version_ = new QLabel(QString::fromStdString(VersionText), panel);

  // Memory is read once, so the lines do not change while the box stays open.
  const platform::MemoryStatus memory = platform::ReadMemoryStatus();
  // The current locale's digit-group separator is passed to the memory text builder.
  const QString separator = QLocale().groupSeparator();
  physMem_ = new QLabel(QString::fromStdString(PhysicalMemoryText(memory, separator.toStdString())),
                        panel);
  memoryLoad_ = new QLabel(QString::fromStdString(MemoryInUseText(memory)), panel);
  link_ = new QLabel(panel);
  link_->setObjectName("Link");
  // The same address fills both the href and the visible text.
  link_->setText(QString("<a href=\"%1\">%1</a>").arg(MakerWebSite));
  link_->setTextFormat(Qt::RichText);
  // With external links enabled, a click hands the address to the desktop's browser instead of
  // emitting linkActivated.
  link_->setOpenExternalLinks(true);

  auto* text = new QVBoxLayout;
  text->addWidget(productName_);
  text->addWidget(description_);
  text->addWidget(version_);
  text->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(Logo(panel), 0, Qt::AlignTop);
  top->addSpacing(12);
  top->addLayout(text, 1);
  auto* inner = new QVBoxLayout(panel);
  inner->addLayout(top);
  auto* line = new QFrame(panel);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  inner->addWidget(line);
  inner->addWidget(physMem_);
  inner->addWidget(memoryLoad_);
  inner->addWidget(link_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  // Escape and the title-bar close reach reject through this connection.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  layout->addWidget(buttons);
  // The dialog takes the size of its contents and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ShowAboutBox(QWidget* parent) {
  // The box lives on the stack, exec blocks until it closes, and the box is destroyed on return.
  TAboutBox box(parent);
  box.exec();
}

}  // namespace belvaro
