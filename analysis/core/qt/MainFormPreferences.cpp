// The preference sets editor as the main window uses it: its Preferences
// (page 1, with the live preview on the tachogram) and System (page 4)
// commands, and the editor on the page of any analysis window.
#include <qcustomplot.h>

#include <QLineEdit>

#include "analysis/core/OpenFile.h"
#include "analysis/core/PreferenceSets.h"
#include "analysis/core/Variable.h"
#include "analysis/core/qt/Desktops.h"
#include "analysis/core/qt/MainForm.h"
#include "analysis/shell/qt/TimeDiagramChart.h"
#include "platform/qt/QtColors.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {
// Page of the autoregressive window, whose resolution entry sits on it.
constexpr int kARPage = 8;
}  // namespace

// The editor is created once, parented to the main window, with its preview hook calling back into
// this window; every later call reuses the same form.
TDesktopForm* TMainForm::DesktopForm() {
  if (!desktop_) {
    desktop_ = new TDesktopForm(this);
    desktop_->PreviewTachogram = [this](const PreferenceTable& set, int slot) {
      PreviewTachogram(set, slot);
    };
  }
  return desktop_;
}

// PreferencePage records the page before the editor opens, and the editor is filled from the table
// of the current set.
bool TMainForm::EditPreferences(int page) {
  TDesktopForm* desktop = DesktopForm();
  PreferencePage = page;
  desktop->FillPage(page, PreferenceTables[CurrentPreferenceSet]);
  // ARResolution is kept as the reciprocal of what the editor shows. For example, 4 is shown as
  // 0.25, and an accepted 0.25 is stored back as Round(4) = 4. The guards keep 0 out of both
  // divisions.
  if (page == kARPage && ARResolution > 0) desktop->SetResolution(1.0 / ARResolution);
  // A cancelled dialog returns false and leaves ARResolution unchanged.
  if (!desktop->Execute()) return false;
  if (page == kARPage && desktop->Resolution() > 0)
    ARResolution = static_cast<int32_t>(Round(1.0 / desktop->Resolution()));
  return true;
}

void TMainForm::Preferences1Click() {
  // This acts only when set 3 is current; otherwise nothing is edited or replotted.
  if (CurrentPreferenceSet != 3) return;
  if (EditPreferences(1)) {
    PreferenceTables[3][46] = TachogramGradientDirection;
    Opcija();
  }
  // The chart is replotted whether the dialog was accepted or cancelled.
  chart1_->replot();
}

void TMainForm::System1Click() {
  TDesktopForm* desktop = DesktopForm();
  PreferencePage = SystemPreferencePage;
  desktop->SetSystemPage(SystemPageFromSettings());
  if (!desktop->Execute()) return;
  StoreSystemPage(desktop->SystemPage(), state_.Settings.get());
  // The open dialog's captions name the two extensions.
  for (int kind : {7, 21})
    if (QAction* a = Command(QString("w%1").arg(kind - 1)))
      a->setText(QString::fromStdString(InputKindInfo(kind).Description));
  chart1_->replot();
}

// Setting both the Window and Base roles colours the widget whichever role paints its background.
// An unknown name does nothing.
void TMainForm::SetFieldColor(const char* name, const QColor& color) {
  if (QWidget* w = Control(name)) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
  }
}

// slot is the preference entry just changed. Each case redraws only what depends on it, and
// unlisted slots return without a replot.
void TMainForm::PreviewTachogram(const PreferenceTable& set, int slot) {
  auto colour = [&set](int s) {
    return platform::ColorToQColor(static_cast<uint32_t>(set[static_cast<size_t>(s)]));
  };
  switch (slot) {
    case 1:
    case 47: {
      // An entry of 1 in slot 47 draws both series 2 pixels wide; any other value draws them 1
      // pixel wide.
      const int width = set[47] == 1 ? 2 : 1;
      series1_->setPen(QPen(colour(1), width));
      series4_->setPen(QPen(colour(1), width));
      break;
    }
    case 2:
    case 11:
    case 46:
    case 48:
      // With slot 11 set to 1, the background is a gradient from the slot 48 colour to the slot 2
      // colour in the slot 46 direction. Otherwise it is plain slot 2.
      if (set[11] == 1)
        chart1_->setBackground(QBrush(PanelGradient(colour(48), colour(2), set[46])));
      else
        chart1_->setBackground(QBrush(colour(2)));
      break;
    case 4:
      for (QCPAxis* axis : {chart1_->xAxis, chart1_->yAxis})
        axis->grid()->setPen(QPen(colour(4), 0, Qt::DotLine));
      break;
    case 5:
      for (QCPAxis* axis : {chart1_->xAxis, chart1_->yAxis}) {
        axis->setTickLabelColor(colour(5));
        axis->setLabelColor(colour(5));
      }
      break;
    case 7:
      SetFieldColor("Marker1Edit", colour(7));
      SetFieldColor("Marker1Edit1", colour(7));
      break;
    case 8:
      SetFieldColor("Marker2Edit", colour(8));
      SetFieldColor("Marker2Edit2", colour(8));
      break;
    case 9:
      SetFieldColor("Cursor1Edit", colour(9));
      SetFieldColor("Cursor2Edit", colour(9));
      break;
    case 18:
      SetFieldColor("TsegEdit1", colour(18));
      break;
    default:
      return;  // "Plot&Back", "No B&ack" and "Event m." have no preview
  }
  chart1_->replot();
}

}  // namespace belvaro
