/*
 * Puts a centred "Page k/n" label at topMm on each page, skipping one-page reports. It reads
 * PageCount when called, so call it once the content is complete.
 */
#include "analysis/statistics/qt/StatReport.h"

namespace belvaro {

void AddPageLabels(platform::TReportLayout& report, double topMm) {
  const int pages = report.PageCount();
  if (pages < 2) return;
  for (int p = 0; p < pages; ++p)
    report.Text(QString("QRLabelPage%1").arg(p + 1), 21.7, topMm,
                QString("Page %1/%2").arg(p + 1).arg(pages), platform::ReportFont{"Arial", 16},
                Qt::AlignHCenter, 169.6, 0, p);
}

}  // namespace belvaro
