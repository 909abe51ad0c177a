// Every command and control that the file-preparation main window looks up,
// enables or checks by name, read from its sources, resolves in the built
// window: a misspelt name in the code fails here instead of in front of the
// user, and one that slips through fails loudly instead of doing nothing.
#include <QtTest>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "TessinaFixture.h"
#include "platform/qt/NamedLookupScan.h"

using namespace prep;

class TestTessinaLookupNames : public QObject {
  Q_OBJECT

 private slots:
  void everyNameResolves_data() {
    QTest::addColumn<char>("edition");
    // The editions build different tool bars; every one must have every name.
    for (char edition : {'g', 'a'}) QTest::newRow(QByteArray(1, edition)) << edition;
  }
  void everyNameResolves() {
    QFETCH(char, edition);
    test::TestPrompt prompt;
    prompt.Install();
    test::Start s(edition);
    const QString root = QString(FIXTURE_DIR) + "/../../../..";
    QStringList missing;
    for (const char* file : {"prep/core/qt/MainForm.cpp", "prep/core/qt/MainFormEdit.cpp",
                             "prep/core/qt/MainFormView.cpp"}) {
      const auto uses = platform::testing::NamesLookedUp(
          root + "/" + file, {"Command", "Control", "ToolBarPlace", "SetEnabled"});
      QVERIFY2(!uses.empty(), file);
      for (const auto& use : uses) {
        try {
          if (use.Lookup == "SetEnabled")
            s.form->SetEnabled(qPrintable(use.Name), s.form->HasCommand(use.Name)
                                                         ? s.form->Command(use.Name)->isEnabled()
                                                         : s.form->Control(use.Name)->isEnabled());
          else if (use.Lookup == "Command")
            s.form->Command(use.Name);
          else if (use.Lookup == "Control")
            s.form->Control(use.Name);
          else
            s.form->ToolBarPlace(use.Name);
        } catch (const std::logic_error& e) {
          missing << QString("%1:%2 %3").arg(file).arg(use.Line).arg(e.what());
        }
      }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, s.form->Command("Open11"));
    // Enabling or checking by a name never given stops there, naming it.
    for (const auto& [name, action] : std::vector<std::pair<QString, std::function<void()>>>{
             {"FileSaveItme", [&] { s.form->SetEnabled("FileSaveItme", true); }},
             {"Grid3", [&] { s.form->SetChecked("Grid3", true); }}}) {
      QString what;
      try {
        action();
      } catch (const std::logic_error& e) {
        what = e.what();
      }
      QVERIFY2(what.contains('"' + name + '"'), qPrintable(name + ": " + what));
    }
    // A tool button with a command of its own has both, and both follow.
    s.form->SetEnabled("SbEDI", true);
    QVERIFY(s.form->Command("SbEDI")->isEnabled() && s.form->Control("SbEDI")->isEnabled());
    s.form->SetEnabled("SbEDI", false);
    QVERIFY(!s.form->Command("SbEDI")->isEnabled() && !s.form->Control("SbEDI")->isEnabled());
    prompt.Remove(false);
  }
};

QTEST_MAIN(TestTessinaLookupNames)
#include "tst_tessina_lookupnames.moc"
