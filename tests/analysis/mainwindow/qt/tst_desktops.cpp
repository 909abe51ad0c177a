// The preference sets editor as the main window and the analysis windows
// open it: filling from the current set, storing on OK, the live preview of
// the tachogram page and the system page.
#include <qcustomplot.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

#include "analysis/core/OpenFile.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/Desktops.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "analysis/mainwindow/qt/MainFormFixture.h"
#include "platform/Colors.h"
#include "platform/Prompt.h"
#include "platform/qt/QtColors.h"

using namespace belvaro;
namespace fs = std::filesystem;

namespace {

// The modal run of a test: `act` on the shown dialog, then OK.
std::function<int(TDesktopForm&)> Confirm(std::function<void(TDesktopForm&)> act = {}) {
  // act runs on the shown dialog before OK, so its edits are what accept stores; the dialog's
  // result is what the editor call returns.
  return [act](TDesktopForm& d) {
    if (act) act(d);
    d.accept();
    return d.result();
  };
}

}  // namespace

class TestDesktops : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<TMainForm> form_;
  platform::ScriptedPrompt prompt_;
  std::unique_ptr<platform::ScopedPrompt> scoped_;

 private slots:
  // Every test then works on set 3, which the editor titles "Custom Settings".
  void init() {
    scoped_ = std::make_unique<platform::ScopedPrompt>(prompt_);
    dir_ = std::make_unique<QTemporaryDir>();
    form_ = testing::StartMainForm('g', testing::InstalledFolder(*dir_));
    CurrentPreferenceSet = 3;
  }
  void cleanup() {
    form_.reset();
    scoped_.reset();
    dir_.reset();
  }

  void okWithoutEditsRoundTripsSystemColours() {
    // Custom slots are given system colours and two other values; OK with no edits must give them
    // back, NoBack aside.
    PreferenceTable& custom = PreferenceTables[3];
    Slot(custom, Preset::FFT::ULF) =
        static_cast<int32_t>(platform::SystemColor(platform::COLOR_BTNFACE));
    Slot(custom, Preset::FFT::VHF) =
        static_cast<int32_t>(platform::SystemColor(platform::COLOR_MENU));
    // NoBack 2 shows as an unchecked box, and OK stores that box as 0, which expected reflects.
    Slot(custom, Preset::FFT::NoBack) = 2;
    Slot(custom, Preset::FFT::GradientDirection) = 3;
    const PreferenceTable before = custom;
    TDesktopForm* d = form_->DesktopForm();
    bool shownUnchecked = false;
    d->RunModal = Confirm([&](TDesktopForm& f) {
      shownUnchecked = !static_cast<QCheckBox*>(f.Control("CheckFNB"))->isChecked();
      QCOMPARE(f.windowTitle(), QString("Custom Settings"));
      // Page 6 shows on tab index 5; tab 0 is hidden for it.
      QVERIFY(f.Pages()->isTabVisible(5));
      QVERIFY(!f.Pages()->isTabVisible(0));
    });
    CurrentPreferenceSet = 3;
    // EditPreferences returns true when the dialog was accepted.
    QVERIFY(form_->EditPreferences(6));
    QVERIFY(shownUnchecked);
    PreferenceTable expected = before;
    Slot(expected, Preset::FFT::NoBack) = 0;
    QCOMPARE(custom, expected);
    QCOMPARE(int(CurrentPreferenceSet), 3);
  }

  void chosenColourReachesBothPagesOfSlot16() {
    TDesktopForm* d = form_->DesktopForm();
    // ChooseColor is replaced, so the colour button takes RGB 10, 20, 30 without opening a colour
    // dialog.
    d->ChooseColor = [](const QColor&) { return std::optional<QColor>(QColor(10, 20, 30)); };
    d->RunModal = Confirm([](TDesktopForm& f) { f.ColorButton("Edit72")->click(); });
    QVERIFY(form_->EditPreferences(12));
    // Stored as 0x00BBGGRR: blue 30 is 0x1E, green 20 is 0x14, red 10 is 0x0A.
    QCOMPARE(Slot(PreferenceTables[3], Preset::Lomb::HF), 0x001E140A);
    // The FFT page shows the same slot as "VHF".
    d->FillPage(6, PreferenceTables[3]);
    QCOMPARE(static_cast<TColorSwatch*>(d->Control("Edit47"))->Value(), 0x001E140Au);
  }

  void standardSetCannotBeEdited() {
    // With set 1 current OK is disabled, so accept does nothing and the editor returns false with
    // the tables and current set untouched.
    CurrentPreferenceSet = 1;
    const auto before = PreferenceTables;
    TDesktopForm* d = form_->DesktopForm();
    bool okEnabled = true;
    d->RunModal = [&](TDesktopForm& f) {
      okEnabled = f.findChild<QAbstractButton*>("ButtonOK")->isEnabled();
      f.accept();  // refused while OK is disabled
      // Rejecting gives the run a definite result to return.
      if (f.result() != QDialog::Accepted) f.reject();
      return f.result();
    };
    QVERIFY(!form_->EditPreferences(6));
    QVERIFY(!okEnabled);
    QCOMPARE(int(CurrentPreferenceSet), 1);
    QVERIFY(PreferenceTables == before);
  }

  void tachogramPagePreviewsAndStoresTheDirection() {
    TDesktopForm* d = form_->DesktopForm();
    // In the 0x00BBGGRR layout 0xFF in the low byte is red; the check after the cancelled run
    // expects it kept.
    Slot(PreferenceTables[3], Preset::Tachogram::Plot) = 0x000000FF;  // red
    d->ChooseColor = [](const QColor&) { return std::optional<QColor>(QColor(0, 0, 255)); };
    QColor shown;
    d->RunModal = [&](TDesktopForm& f) {
      f.ColorButton("Edit1")->click();
      // Read while the dialog is still open: the tachogram's pen already shows the chosen blue as
      // a preview.
      shown = form_->Chart1()->graph(0)->pen().color();
      // Index 5 is the gradient direction that the second run stores after OK.
      static_cast<QComboBox*>(f.Control("ComboBox1"))->setCurrentIndex(5);
      f.reject();
      return f.result();
    };
    form_->Preferences1Click();
    // Shown at once, but a cancelled dialog stores nothing.
    QCOMPARE(shown, QColor(0, 0, 255));
    QCOMPARE(Slot(PreferenceTables[3], Preset::Tachogram::Plot), 0x000000FF);
    d->RunModal = Confirm([](TDesktopForm& f) {
      static_cast<QComboBox*>(f.Control("ComboBox1"))->setCurrentIndex(5);
    });
    form_->Preferences1Click();
    // OK stores the direction both in the live variable and in the Custom table's slot.
    QCOMPARE(TachogramGradientDirection, 5);
    QCOMPARE(Slot(PreferenceTables[3], Preset::Tachogram::GradientDirection), 5);
  }

  // The menu's own commands, as the user reaches them: "System" always,
  // "Tachogram..." while the Custom set is current; neither while the Lomb
  // program runs.
  void preferenceMenuCommandsAreEnabled() {
    TDesktopForm* d = form_->DesktopForm();
    int shown = 0;
    // Counts the dialogs the commands open, closing each at once.
    d->RunModal = [&shown](TDesktopForm& f) {
      ++shown;
      f.reject();
      return f.result();
    };
    QAction* tachogram = form_->Command("Tachogram1");
    QAction* system = form_->Command("System1");
    struct Step {
      const char* preset;
      bool tachogram;
    } steps[] = {
        {"Standard1", false}, {"Custom2", true}, {"Presentation2", false}, {"Custom2", true}};
    // Before a file is loaded: the system page, and the tachogram page as the
    // set read at start (Standard, as shipped) allows.
    QVERIFY(form_->Command("Preferences1")->isEnabled());
    QVERIFY(system->isEnabled());
    // No file is loaded and the set read at start is Standard, so the tachogram page is off.
    QVERIFY(!tachogram->isEnabled());
    // Loads the sample directly, without a file dialog, so the steps below run with a series open.
    CurrentFileName = (testing::ShippedDataFolder / "RRIsamples/100.RRI").string();
    InputKind = 1;
    form_->FileNalozi();
    for (const auto& s : steps) {
      // Each preset command makes its set current; only Custom enables Tachogram..., while System
      // stays enabled.
      form_->Command(s.preset)->trigger();
      QVERIFY(form_->Command("Preferences1")->isEnabled());
      QCOMPARE(tachogram->isEnabled(), s.tachogram);
      QVERIFY(system->isEnabled());
      shown = 0;
      tachogram->trigger();
      system->trigger();
      // Triggering a disabled QAction does nothing, so only enabled commands reach the dialog: 2
      // with Custom, 1 otherwise.
      QCOMPARE(shown, s.tachogram ? 2 : 1);
    }
    // NerediNeVidneUkaze turns both commands off and NerediVidneUkaze back on, with Custom still
    // current from the last step.
    form_->NerediNeVidneUkaze();
    QVERIFY(!tachogram->isEnabled());
    QVERIFY(!system->isEnabled());
    form_->NerediVidneUkaze();
    QVERIFY(tachogram->isEnabled());
    QVERIFY(system->isEnabled());
  }

  void systemPage() {
    TDesktopForm* d = form_->DesktopForm();
    const auto before = PreferenceTables;
    // Set 2 is current: the system page must change neither the tables nor the current set.
    const uint8_t set = CurrentPreferenceSet = 2;
    d->RunModal = Confirm([](TDesktopForm& f) {
      static_cast<QLineEdit*>(f.Control("TXTextEdit"))->setText("dat");
      static_cast<QLineEdit*>(f.Control("TXTsrEdit"))->setText("2.5");
      QCOMPARE(f.windowTitle(), QString("System Settings"));
    });
    form_->System1Click();
    // The extension is stored in upper case, "dat" becoming "DAT", and names the w20 filter.
    QCOMPARE(ImportOptions.TextFormatExtension, std::string("DAT"));
    QCOMPARE(ImportOptions.TextScale, 2.5);
    QCOMPARE(form_->Command("w20")->text(), QString("Text Files (*.DAT)"));
    QCOMPARE(CurrentPreferenceSet, set);
    QVERIFY(PreferenceTables == before);

    // A scale outside its limits keeps the dialog open with the message.
    d->RunModal = [](TDesktopForm& f) {
      static_cast<QLineEdit*>(f.Control("TXTsrEdit"))->setText("20000");
      f.accept();
      const int result = f.result();
      f.reject();
      return result == QDialog::Accepted ? 1 : 0;
    };
    // Reset to 1 so an unchanged value after the refusal shows nothing was stored.
    ImportOptions.TextScale = 1;
    form_->System1Click();
    // 20000 is above the upper limit of 10000 named in the message.
    QCOMPARE(prompt_.LastText(),
             std::string("Invalid SCALE entry!\r\n(SCALE must be in the range of 0 to 10000)"));
    QCOMPARE(ImportOptions.TextScale, 1.0);
  }

  void everyPageRenders() {
    TDesktopForm* d = form_->DesktopForm();
    // Pages are numbered from 1 and shown on tab page minus 1.
    for (int page = 1; page <= PreferencePageCount; ++page) {
      PreferencePage = page;
      // The system page is filled from the settings, every other page from the Custom table.
      if (page == SystemPreferencePage)
        d->SetSystemPage(SystemPageFromSettings());
      else
        d->FillPage(page, PreferenceTables[3]);
      if (page == 8) d->SetResolution(0.001);
      // With PreferencePage set, Activate selects its tab, which currentIndex checks below.
      d->Activate();
      d->show();
      QVERIFY(QTest::qWaitForWindowExposed(d));
      QCOMPARE(d->Pages()->currentIndex(), page - 1);
      // Two-digit names such as prefs-page-03 keep the pictures in page order.
      testing::Shot(*d, QString("prefs-page-%1").arg(page, 2, 10, QChar('0')));
      d->hide();
    }
  }
};

QTEST_MAIN(TestDesktops)
#include "tst_desktops.moc"
