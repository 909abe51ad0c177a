/*
 * Builds the report header that every form shares from the global program, data-file and series
 * state. It also builds a report layout on the paper that the ReportPaper setting names, carrying
 * that header and the footer.
 */
#include "analysis/shell/qt/ReportForms.h"

#include <qcustomplot.h>

#include <QDateTime>
#include <QLocale>

#include "analysis/core/OpenFile.h"
#include "analysis/core/Variable.h"

namespace belvaro {

platform::ReportHeader CommonReportHeader(const QString& title, QCustomPlot* logoChart) {
  platform::ReportHeader h;
  h.logoChart = logoChart;
  h.programLine =
      QString::fromStdString(ProgramTitle + " - " + ProgramDescription + " / " + VersionText);
  h.logoWord = "veltrasin";
  h.title = title;
  h.fileTitle = QString::fromStdString(DataFileTitle);
  // The print time is read at each call, in the user's locale short form, so a form shows the
  // moment it was built.
  h.printedAt = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
  h.warning = QString::fromStdString(NonPositiveIntervalsLine(CurrentNonPositiveIntervals()));
  return h;
}

std::unique_ptr<platform::TReportLayout> NewReportForm(const QString& caption, const QString& title,
                                                       QCustomPlot* logoChart,
                                                       int previewZoomPercent) {
  auto layout =
      std::make_unique<platform::TReportLayout>(platform::PaperFromSetting(ReportPaper), caption);
  layout->PreviewZoomPercent = previewZoomPercent;
  platform::AddReportHeaderFooter(*layout, CommonReportHeader(title, logoChart));
  return layout;
}

}  // namespace belvaro
