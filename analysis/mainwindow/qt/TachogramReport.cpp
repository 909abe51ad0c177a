/*
 * Lays out the tachogram print reports as named texts, frames and charts at millimetre positions
 * on a report form. Both reports start from NewReportForm, place their charts and finally the
 * file-info block from AddFileInfo below the lowest item. TachogramReport picks one of them from
 * the paging and zoom flags. The texts come from the input's read-outs and from shared globals
 * such as FileLinesText and PatientRecord.
 */
#include "analysis/mainwindow/qt/TachogramReport.h"

#include "analysis/core/Variable.h"
#include "analysis/shell/qt/ReportForms.h"

namespace belvaro {

using platform::ReportFont;
using platform::ReportPaperSize;
using platform::TReportLayout;

namespace {

const ReportFont Arial{"Arial", 13};

// "File Info" and its two boxes, from `y` down (26 mm).
void AddFileInfo(TReportLayout& r, const TTachogramReportInput& in, double y) {
  r.Text("QRLabelFileInfo", 22.0, y, "File Info", Arial.Bold());
  const double top = y + 5.5, row = 4.6;
  r.Frame("QRShapeFile", QRectF(21.7, top, 82.0, 20.5));
  r.Frame("QRShapeView", QRectF(107.7, top, 83.6, 20.5));
  // Row k sits 1 mm below the frame top plus k rows of 4.6 mm; with y = 200 the frames start at
  // 205.5, row 3 falls at 220.3, and the 20.5 mm frames end at 226.
  auto at = [&](int k) { return top + 1.0 + k * row; };
  r.Text("QRLabelSize", 24.0, at(0), "Size", Arial);
  r.Text("QRFileSize", 88.0, at(0), QString::fromStdString(FileLinesText), Arial, Qt::AlignRight);
  r.Text("QRLabelSmpl", 89.5, at(0), "smpl.", Arial);
  r.Text("QRLabelCreated", 24.0, at(1), "Created -", Arial);
  r.Text("QRLabelDate", 30.0, at(2), "Date", Arial);
  r.Text("QRFileDate", 101.0, at(2), QString::fromStdString(FileDateText), Arial, Qt::AlignRight);
  r.Text("QRLabelTime", 30.0, at(3), "Time", Arial);
  r.Text("QRFileTime", 101.0, at(3), QString::fromStdString(FileTimeText), Arial, Qt::AlignRight);

  // The right frame holds the view read-outs: duration, page of page count, and the zoom range.
  r.Text("QRLabelDuration", 110.0, at(0), "Duration", Arial);
  r.Text("QRDuration", 188.5, at(0), in.TspanText, Arial, Qt::AlignRight);
  r.Text("QRLabelPage", 110.0, at(1), "Page", Arial);
  r.Text("QRPage", 188.5, at(1), QString("%1 / %2").arg(in.CurrentPage).arg(in.PageCount), Arial,
         Qt::AlignRight);
  r.Text("QRLabelZoom", 110.0, at(2), "Zoom", Arial);
  r.Text("QRLabelFrom", 130.0, at(2), "from", Arial);
  r.Text("QRtmin", 188.5, at(2), in.TminText, Arial, Qt::AlignRight);
  r.Text("QRLabelTo", 130.0, at(3), "to", Arial);
  r.Text("QRtmax", 188.5, at(3), in.TmaxText, Arial, Qt::AlignRight);
}

}  // namespace

std::unique_ptr<TReportLayout> PrintForm1Click(const TTachogramReportInput& in) {
  auto r = NewReportForm("Time Diagram", "TACHOGRAM", in.Chart3, 100);
  const bool a4 = r->Paper() == ReportPaperSize::A4;
  r->Text("QRLabelZoomed", 23.8, 46.5, "Zoomed Data", Arial.Italic());
  QString title = "from " + in.TminText + " to " + in.TmaxText;
  // The duration suffix is added only with the actual time format or an active zoom.
  if (ActualTimeFormat || ZoomActive) title += " (duration= " + in.TspanText + ")";
  r->Text("QRLabellTitle", 189.2, 46.5, title, Arial, Qt::AlignRight);
  // On A4 the upper chart gets 92.1 mm rather than 85.0, so it ends at 144.0 and the "All Data"
  // label lands at 145.5.
  const QRectF chart1 = a4 ? QRectF(23.8, 51.9, 165.4, 92.1) : QRectF(23.8, 51.9, 165.4, 85.0);
  r->Chart("QRChart1", chart1, in.Chart1);
  const double allTop = chart1.bottom() + 1.5;
  r->Text("QRLabelAll", 23.8, allTop, "All Data", Arial.Italic());
  // Positions chain downward from the upper chart; on A4 the lower chart spans 150.5 to 241.5,
  // which puts the file info at 243.0 and its end near 269.
  const QRectF chart2 =
      a4 ? QRectF(23.8, allTop + 5.0, 165.4, 91.0) : QRectF(21.8, allTop + 5.0, 169.6, 84.1);
  r->Chart("QRChart2", chart2, in.Chart2);
  AddFileInfo(*r, in, chart2.bottom() + 1.5);
  return r;
}

std::unique_ptr<TReportLayout> PrintForm2Click(const TTachogramReportInput& in) {
  auto r = NewReportForm("Time Diagram", "TACHOGRAM", in.Chart3, 80);
  const bool a4 = r->Paper() == ReportPaperSize::A4;
  r->Chart("QRChart1", QRectF(21.8, 43.7, 169.7, 115.4), in.Chart1);
  double y = 161.5;
  r->Text("QRLabelPatient", 22.0, y, "Patient Record", Arial.Bold());
  // Patient rows step 5.0 mm on A4 and 4.2 mm otherwise; from the first row at 167.0, the note
  // line falls at 207.0 on A4 and at 200.6 otherwise.
  const double row = a4 ? 5.0 : 4.2;
  y += 5.5;
  static const char* const captions[] = {"Patient Name", "ID           ", "Date of Birth",
                                         "Weight",       "Height",        "Sex",
                                         "Physician",    "Assistant"};
  static const char* const values[] = {"QRLabel23", "QRLabel25", "QRLabel26", "QRLabel27",
                                       "QRLabel28", "QRLabel34", "QRLabel35", "QRLabel37",
                                       "QRLabel38", "QRLabel39", "QRLabel40"};
  // Caption k+1 pairs with values[k] and PatientRecord entry k+1, which skips the unused slot 0.
  for (int k = 0; k < 8; ++k) {
    r->Text(QString("QRLabelCaption%1").arg(k + 1), 24.0, y, captions[k], Arial.Bold());
    r->Text(values[k], 62.0, y, QString::fromStdString(PatientRecord[static_cast<size_t>(k + 1)]),
            Arial);
    y += row;
  }
  r->Text("QRLabelNote", 24.0, y, "Note:", Arial.Bold());
  // The last three label names carry record entries 9 to 11, one row each, left aligned in a box
  // 128 mm wide.
  for (int k = 8; k < 11; ++k) {
    r->Text(values[k], 62.0, y, QString::fromStdString(PatientRecord[static_cast<size_t>(k + 1)]),
            Arial, Qt::AlignLeft, 128.0);
    y += row;
  }
  // The file info starts 1 mm below the last note row: at 223.0 on A4 and at 214.2 otherwise.
  AddFileInfo(*r, in, y + 1.0);
  return r;
}

std::unique_ptr<TReportLayout> TachogramReport(const TTachogramReportInput& in) {
  // Paging or zooming gives the two-chart report; otherwise the single chart with the patient
  // record is printed.
  return PagingActive || ZoomActive ? PrintForm1Click(in) : PrintForm2Click(in);
}

}  // namespace belvaro
