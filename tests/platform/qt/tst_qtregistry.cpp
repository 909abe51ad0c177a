/*
 * Writes strings and integers through one QtRegistry into an INI file in a temporary folder, then
 * opens a second QtRegistry on the same file and checks that each value reads back. It also checks
 * that values written under a key stay apart from top-level ones, and that deleting a key or a
 * value removes only that entry.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "platform/qt/QtRegistry.h"

using namespace platform;

class TestQtRegistry : public QObject {
  Q_OBJECT
 private slots:
  void valuesSurviveAReopen() {
    QTemporaryDir dir;
    const QString file = dir.filePath("Korv.ini");
    {
      QtRegistry reg(file, QSettings::IniFormat);
      reg.WriteString("ProgramDir", "/opt/belvaro/");
      reg.WriteString("Product version", "1.0.0");
      reg.WriteInteger("Ainst", 0);
      reg.WriteString("File1", "/data/a b.rri", "HistoryList");
      // A name holding a slash and a backslash must read back under the same name.
      reg.WriteString("odd/name\\x", "kept");
    }
    QtRegistry reg(file, QSettings::IniFormat);
    QCOMPARE(reg.ReadString("ProgramDir"), std::string("/opt/belvaro/"));
    QCOMPARE(reg.ReadString("Product version"), std::string("1.0.0"));
    QCOMPARE(reg.ReadInteger("Ainst", -1), 0);
    QCOMPARE(reg.ReadString("File1", "", "HistoryList"), std::string("/data/a b.rri"));
    // File1 was written only under HistoryList, so it is not found at top level.
    QVERIFY(!reg.ValueExists("File1"));
    QCOMPARE(reg.ReadString("odd/name\\x"), std::string("kept"));
    QVERIFY(reg.KeyExists("HistoryList"));
    QCOMPARE(reg.ValueNames("HistoryList"), std::vector<std::string>{"File1"});
    reg.DeleteKey("HistoryList");
    QVERIFY(!reg.KeyExists("HistoryList"));
    reg.DeleteValue("Ainst");
    QVERIFY(!reg.ValueExists("Ainst"));
    QVERIFY(reg.ValueExists("ProgramDir"));
  }
};

QTEST_MAIN(TestQtRegistry)
#include "tst_qtregistry.moc"
