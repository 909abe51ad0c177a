// Every command and control that the file-preparation main window looks up
// by name, read from its sources, resolves in the built window: a misspelt
// name in the code fails here instead of in front of the user.
#include <QtTest>
#include <stdexcept>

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
      const auto uses = platform::testing::NamesLookedUp(root + "/" + file,
                                                         {"Command", "Control", "ToolBarPlace"});
      QVERIFY2(!uses.empty(), file);
      for (const auto& use : uses) {
        try {
          if (use.Lookup == "Command")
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
    prompt.Remove(false);
  }
};

QTEST_MAIN(TestTessinaLookupNames)
#include "tst_tessina_lookupnames.moc"
