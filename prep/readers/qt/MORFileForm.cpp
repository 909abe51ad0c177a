/*
 * Covers the common reader window with a "Wait, processing data ..." label while the common
 * FormCreate reads a Mortara file. The reader's OnLead callback updates the label with each lead
 * number. The window title and the cover text are restored afterwards, and resizeEvent keeps the
 * cover the window's size.
 */
#include "prep/readers/qt/MORFileForm.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include "platform/qt/BusyCursor.h"

namespace prep {

TMORFileForm::TMORFileForm(TMortaraReader& reader, TFormatSettings& settings, QWidget* parent)
    : TReaderWindow(reader, settings, parent), mortara_(reader) {
  setObjectName("MORFileForm");
  if (QPushButton* info = findChild<QPushButton*>("ButtonFI")) info->setVisible(false);
  cover_ = new QLabel("Wait, processing data ...", this);
  cover_->setObjectName("Panel4");
  cover_->setAlignment(Qt::AlignCenter);
  cover_->setAutoFillBackground(true);
  QFont f = cover_->font();
  f.setPointSize(f.pointSize() + 6);
  f.setBold(true);
  cover_->setFont(f);
  cover_->hide();
}

std::unique_ptr<TReaderWindow> MakeMORFileForm(TRecordingReader& reader, TFormatSettings& settings,
                                               QWidget* parent) {
  return std::make_unique<TMORFileForm>(static_cast<TMortaraReader&>(reader), settings, parent);
}

void TMORFileForm::resizeEvent(QResizeEvent* event) {
  TReaderWindow::resizeEvent(event);
  // The cover is resized even while hidden, so it fits the window the next time it is shown.
  cover_->setGeometry(rect());
}

void TMORFileForm::FormCreate() {
  const QString title = windowTitle();
  setWindowTitle("    Wait, processing data ...");
  cover_->setGeometry(rect());
  cover_->show();
  cover_->raise();
  {
    const platform::BusyCursor busy;
    // The lead count grows on the cover while the file is read.
    mortara_.OnLead = [this](int lead) {
      cover_->setText("Wait, processing data ...\n\nlead " + QString::number(lead));
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Paints the cover before the long read starts.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    TReaderWindow::FormCreate();
    // Cleared before the busy cursor ends, so the reader keeps no callback into this window after
    // the read.
    mortara_.OnLead = nullptr;
  }
  cover_->hide();
  cover_->setText("Wait, processing data ...");
  setWindowTitle(title);
}

}  // namespace prep
