// The preference sets editor as the main window uses it: its Preferences
// (page 1, with the live preview on the tachogram) and System (page 4)
// commands, and the editor on the page of any analysis window.
#include <qcustomplot.h>

#include <QLineEdit>

#include "analysis/core/OpenFile.h"
#include "analysis/core/PreferenceSets.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/Desktops.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "analysis/shell/qt/TimeDiagramChart.h"
#include "platform/qt/QtColors.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {
// Page of the autoregressive window, whose resolution entry sits on it.
constexpr int kARPage = 8;
}  // namespace

// Creates the editor on first use and keeps it in desktop_ for later calls. The preview callback
// is wired only once, at creation, so every later edit through this editor sends each changed slot
// to PreviewTachogram of this window.
TDesktopForm* TMainForm::DesktopForm() {
  if (!desktop_) {
    desktop_ = new TDesktopForm(this);
    desktop_->PreviewTachogram = [this](const PreferenceTable& set, int slot) {
      PreviewTachogram(set, slot);
    };
  }
  return desktop_;
}

// Fills the page from the table of the current set. Returns false when the dialog is cancelled. On
// the AR page the dialog works in resolution while ARResolution holds its reciprocal: ARResolution
// 4 is shown as 0.25, and an entry of 0.3 is stored as Round(3.33) = 3. A resolution of zero or
// less leaves ARResolution unchanged.
bool TMainForm::EditPreferences(int page) {
  TDesktopForm* desktop = DesktopForm();
  PreferencePage = page;
  desktop->FillPage(page, PreferenceTables[CurrentPreferenceSet]);
  if (page == kARPage && ARResolution > 0) desktop->SetResolution(1.0 / ARResolution);
  if (!desktop->Execute()) return false;
  if (page == kARPage && desktop->Resolution() > 0)
    ARResolution = static_cast<int32_t>(Round(1.0 / desktop->Resolution()));
  return true;
}

void TMainForm::Preferences1Click() {
  // Only set 3 (Custom) is edited here; with any other set the command returns at once, without a
  // replot.
  if (CurrentPreferenceSet != 3) return;
  if (EditPreferences(1)) {
    // After acceptance, set 3's gradient direction slot is taken from TachogramGradientDirection
    // before Opcija applies the whole set to the chart.
    Slot(PreferenceTables[3], Preset::Tachogram::GradientDirection) = TachogramGradientDirection;
    Opcija();
  }
  // Runs whether or not the dialog was accepted. Opcija runs only on acceptance, so after a cancel
  // the chart keeps whatever the preview last applied.
  chart1_->replot();
}

void TMainForm::System1Click() {
  TDesktopForm* desktop = DesktopForm();
  // The System page has its own page number. Its entries are read from the settings, and they are
  // written back only when the dialog is accepted.
  PreferencePage = SystemPreferencePage;
  desktop->SetSystemPage(SystemPageFromSettings());
  if (!desktop->Execute()) return;
  StoreSystemPage(desktop->SystemPage(), state_.Settings.get());
  // The open dialog's captions name the two extensions.
  for (int kind : {7, 21})
    if (const QString name = QString("w%1").arg(kind - 1); HasCommand(name))
      Command(name)->setText(QString::fromStdString(InputKindInfo(kind).Description));
  chart1_->replot();
}

// Sets both the Window and Base roles, so the colour shows on plain frames (Window) and on entry
// fields (Base) alike. A name with no control is ignored.
void TMainForm::SetFieldColor(const char* name, const QColor& color) {
  if (HasControl(name)) {
    QWidget* w = Control(name);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
  }
}

// Applies only the part of the chart that the changed slot affects, reading colours from the set
// being edited rather than the stored one, then replots. Slots with no preview return early, with
// no replot.
void TMainForm::PreviewTachogram(const PreferenceTable& set, int slot) {
  namespace P = Preset::Tachogram;
  auto colour = [&set](TPresetSlot s) {
    return platform::ColorToQColor(static_cast<uint32_t>(Slot(set, s)));
  };
  switch (slot) {
    case P::Plot.Number:
    case P::WiderPen.Number: {
      // Slot value 1 means the wider pen (width 2); any other value gives width 1. The RR and HR
      // graphs get the same pen, so switching views keeps the previewed look.
      const int width = Slot(set, P::WiderPen) == 1 ? 2 : 1;
      series1_->setPen(QPen(colour(P::Plot), width));
      series4_->setPen(QPen(colour(P::Plot), width));
      break;
    }
    case P::Panel.Number:
    case P::GradientVisible.Number:
    case P::GradientDirection.Number:
    case P::EndColor.Number:
      // A change to any of the four gradient slots rebuilds the whole background, because the
      // gradient depends on all of them together.
      if (Slot(set, P::GradientVisible) == 1)
        chart1_->setBackground(QBrush(
            PanelGradient(colour(P::EndColor), colour(P::Panel), Slot(set, P::GradientDirection))));
      else
        chart1_->setBackground(QBrush(colour(P::Panel)));
      break;
    // Grid lines are dotted with a cosmetic (width 0) pen, so they stay one pixel wide at any
    // scale.
    case P::Grid.Number:
      for (QCPAxis* axis : {chart1_->xAxis, chart1_->yAxis})
        axis->grid()->setPen(QPen(colour(P::Grid), 0, Qt::DotLine));
      break;
    case P::Axis.Number:
      for (QCPAxis* axis : {chart1_->xAxis, chart1_->yAxis}) {
        axis->setTickLabelColor(colour(P::Axis));
        axis->setLabelColor(colour(P::Axis));
      }
      break;
    // Each marker colour is shown on its read-out swatch; these fields are found by name through
    // SetFieldColor.
    case P::Marker1.Number:
      SetFieldColor("Marker1Edit", colour(P::Marker1));
      SetFieldColor("Marker1Edit1", colour(P::Marker1));
      break;
    case P::Marker2.Number:
      SetFieldColor("Marker2Edit", colour(P::Marker2));
      SetFieldColor("Marker2Edit2", colour(P::Marker2));
      break;
    case P::Cursor.Number:
      SetFieldColor("Cursor1Edit", colour(P::Cursor));
      SetFieldColor("Cursor2Edit", colour(P::Cursor));
      break;
    case P::Segment.Number:
      SetFieldColor("TsegEdit1", colour(P::Segment));
      break;
    default:
      return;  // "Plot&Back", "No B&ack" and "Event m." have no preview
  }
  chart1_->replot();
}

}  // namespace belvaro
