#pragma once
// What the reports of the time-frequency window read of it: the charts to
// print, the settings and results of the last run and the grouped view's
// choice. The window implements it; the reports see nothing else of the
// window and change nothing in it.
#include "analysis/timefreq/SeqFFT.h"

class QWidget;

namespace platform {
class TChartDrawable;
}

namespace belvaro {

class TAnalysisShell;

class TTFChartHost {
 public:
  // The shell that builds the report form.
  virtual TAnalysisShell* Shell() const = 0;
  // The chart of a kind as a widget and as a drawable (null for 8 and 10).
  virtual QWidget* ChartWidget(int kind) const = 0;
  virtual platform::TChartDrawable* ChartTable(int kind) const = 0;
  virtual const TSeqFFTSettings& Settings() const = 0;
  virtual const TSeqFFTRun& Run() const = 0;
  // The item shown by selector n (1..4) of the grouped view.
  virtual int GroupItem(int n) const = 0;

 protected:
  ~TTFChartHost() = default;
};

}  // namespace belvaro
