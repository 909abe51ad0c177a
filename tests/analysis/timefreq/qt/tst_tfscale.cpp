// The axis-scale dialogs of the time-frequency window driven through the
// scale loop: what each kind shows, what OK stores, the frequency edits'
// messages.
#include <QCheckBox>
#include <QLabel>
#include <QtTest>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/Screenshot.h"
#include "analysis/spectral/qt/SpectralDialogForms.h"
#include "analysis/timefreq/qt/TFScaleDialogs.h"
#include "platform/Prompt.h"

using namespace belvaro;

// Drives the time-frequency axis-scale dialogs through RunTFScaleDialog, where a callback stands
// in for the user: it reads or fills the form, then returns Accepted or Rejected as the dialog
// result. Accepted runs write the edited range into the preference slots, which the tests read
// back with Slot, and rejected runs make RunTFScaleDialog return false. Each test installs a
// ScriptedPrompt, so messages and beeps are recorded rather than shown.
class TestTFScale : public QObject {
  Q_OBJECT

  QWidget owner;

  // Sets each scale's maximum slot to its Factor and turns its automatic flag on, and only then
  // calls LoadTFScaleLimits, so the limits are loaded from these fresh values rather than from a
  // range an earlier test stored.
  void ResetSlots() {
    CommonPreferenceTable = {};
    for (std::size_t i = 0; i < TFScaleCount; ++i) {
      const TFScaleDef& d = TFScaleDefOf(static_cast<TFScaleId>(i));
      Slot(d.MaxSlot) = static_cast<int32_t>(d.Factor);
      Slot(d.AutoSlot) = 1;
    }
    LoadTFScaleLimits();
  }

 private slots:
  // Qt Test calls init before every test function, so each test starts from the same slots.
  void init() { ResetSlots(); }

  void ThreeDimensionalKindsRelabel() {
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    QStringList seen;
    auto look = [&](QDialog& d) {
      // The cast holds only because kinds 1, 9 and 5 all open a TYScale3dForm.
      auto& f = static_cast<TYScale3dForm&>(d);
      seen << f.windowTitle() + "|" + f.Label1->text() + "|" + f.Label20->text() + "|" +
                  f.Label3->text() + "|" + (f.pANELfREQ->isHidden() ? "nofreq" : "freq") + "|" +
                  (f.PnuRow->isHidden() ? "nopnu" : "pnu") + "|" +
                  QString::number(f.AminEdit->Decimals());
      testing::Shot(f, QString("tfscale_kind%1").arg(seen.size()));
      return int(QDialog::Rejected);
    };
    // Kind 1 runs again after kinds 9 and 5 and must read exactly as it did the first time, so any
    // labels, panels or decimals that another kind changed are set back by kind 1's setup.
    for (int kind : {1, 9, 1, 5}) QVERIFY(!RunTFScaleDialog(kind, &owner, look));
    QCOMPARE(seen.value(0), QString("3D Axis Scales|AMPLITUDE|POWER|SPECTRAL DENSITY|freq|pnu|3"));
    QCOMPARE(seen.value(1), QString("Poincare Axis Scales|SD1,|SD1/SD2,||nofreq|nopnu|0"));
    QCOMPARE(seen.value(2), seen.value(0));
    QCOMPARE(seen.value(3), QString("Power Axis Scales|AMPLITUDE|POWER|POWER|nofreq|pnu|0"));
  }

  void OkStoresTheEnteredRange() {
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto enter = [&](QDialog& d) {
      auto& f = static_cast<TYScale3dForm&>(d);
      f.CheckAYAuto->setChecked(false);
      f.AminEdit->setText("0.001");
      f.AmaxEdit->setText("0.5");
      return int(QDialog::Accepted);
    };
    // The amplitude range is stored as scaled integers, so 0.001 becomes 100 and 0.5 becomes
    // 50000, and the cleared auto box stores 0.
    QVERIFY(RunTFScaleDialog(2, &owner, enter));
    QCOMPARE(Slot(Common::FFT::AmplitudeYMin), 100);
    QCOMPARE(Slot(Common::FFT::AmplitudeYMax), 50000);
    QCOMPARE(Slot(Common::FFT::AmplitudeYAutomatic), 0);
    // The next run shows them with three decimals.
    QString shown;
    QVERIFY(!RunTFScaleDialog(1, &owner, [&](QDialog& d) {
      auto& f = static_cast<TYScale3dForm&>(d);
      shown = f.AminEdit->text() + " " + f.AmaxEdit->text() +
              (f.AminEdit->isEnabled() ? " on" : " off");
      return int(QDialog::Rejected);
    }));
    QCOMPARE(shown, QString("0.001 0.500 on"));
  }

  void ContourAndResultsDialogs() {
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    QVERIFY(RunTFScaleDialog(3, &owner, [&](QDialog& d) {
      auto& f = static_cast<TYScale2dForm&>(d);
      testing::Shot(f, "tfscale_contour");
      f.CheckAuto->setChecked(false);
      f.minEdit->setText("0.04");
      f.maxEdit->setText("0.4");
      return int(QDialog::Accepted);
    }));
    // The contour X range is scaled by 100 here, so 0.04 is kept as 4 and 0.4 as 40.
    QCOMPARE(Slot(Common::FFT::XMin), 4);
    QCOMPARE(Slot(Common::FFT::XMax), 40);
    QCOMPARE(Slot(Common::FFT::XAutomatic), 0);
    QVERIFY(RunTFScaleDialog(7, &owner, [&](QDialog& d) {
      auto& f = static_cast<TXYscDlgForm&>(d);
      // QCOMPARE returns from the enclosing function when it fails, which a callback returning int
      // cannot do, so the checks sit in a void lambda that is called at once.
      [&] {
        QCOMPARE(f.windowTitle(), QString("Spectral Results Axis Scale"));
        QCOMPARE(f.Label5->text(), QString("Ratio"));
        QCOMPARE(f.Label7->text(), QString("CCV"));
        QCOMPARE(f.Label11->text(), QString("[%]"));
      }();
      testing::Shot(f, "tfscale_results");
      f.CheckXAxisAuto->setChecked(false);
      f.XminEdit->setText("0");
      f.XmaxEdit->setText("5");
      return int(QDialog::Accepted);
    }));
    // The results dialog's X edits land in the Ratio Y slots, and CCV keeps its automatic flag
    // because only the X box was cleared.
    QCOMPARE(Slot(Common::TimeFrequency::RatioYMin), 0);
    QCOMPARE(Slot(Common::TimeFrequency::RatioYMax), 5);
    QCOMPARE(Slot(Common::TimeFrequency::CCVYAutomatic), 1);
    QVERIFY(prompt.Messages().empty());
  }

  void FrequencyEditLeftOutsideItsRange() {
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto& f = SharedDialog<TYScale3dForm>(&owner);
    f.Setup(TFScaleSetupFor(1));
    f.CheckFXAuto->setChecked(false);
    f.FmaxEdit->setText("7");
    // A frequency maximum of 7 is refused with one message and one beep, and the later minimum of
    // 4.5 must add no further message.
    f.FmaxEditInvalidEntry();
    QCOMPARE(prompt.LastText(), std::string("Invalid Frequency MAXIMUM entry!"));
    QCOMPARE(prompt.Beeps(), 1);
    f.FminEdit->setText("4.5");
    f.FminEditInvalidEntry();
    QCOMPARE(prompt.Messages().size(), std::size_t(1));
  }
};

QTEST_MAIN(TestTFScale)
#include "tst_tfscale.moc"
