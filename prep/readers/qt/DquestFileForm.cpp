/*
 * Hides the channel panel of the common reader window for one-channel Dataquest files. After a
 * successful read, it titles the chart's vertical axis with the reader's AxisTitle.
 */
#include "prep/readers/qt/DquestFileForm.h"

#include <qcustomplot.h>

namespace prep {

TDquestFileForm::TDquestFileForm(TDquestReader& reader, TFormatSettings& settings, QWidget* parent)
    : TReaderWindow(reader, settings, parent), dquest_(reader) {
  setObjectName("DquestFileForm");
  // One channel: nothing to choose.
  if (auto* channel = findChild<QWidget*>("Panel3")) channel->hide();
}

std::unique_ptr<TReaderWindow> TDquestFileForm::Create(TRecordingReader& reader,
                                                       TFormatSettings& settings, QWidget* parent) {
  return std::make_unique<TDquestFileForm>(static_cast<TDquestReader&>(reader), settings, parent);
}

void TDquestFileForm::FormCreate() {
  // The label is cleared first, so a failed open shows no title left from an earlier read. The
  // title is set only once the common FormCreate reports data ready.
  Chart()->yAxis->setLabel({});
  TReaderWindow::FormCreate();
  if (!DataReady()) return;
  Chart()->yAxis->setLabel(QString::fromStdString(dquest_.AxisTitle()));
  Chart()->replot();
}

}  // namespace prep
