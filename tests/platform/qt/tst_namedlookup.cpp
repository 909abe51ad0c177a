// Lookups by name: a name never given stops with the name and leaves the map
// as it was; the reader of names in the sources finds every form of use the
// window tests resolve, through the functions that pass a name on as well.
#include <QtTest>
#include <map>
#include <stdexcept>

#include "platform/qt/NamedLookup.h"
#include "platform/qt/NamedLookupScan.h"

using platform::testing::NamesInText;

class TestNamedLookup : public QObject {
  Q_OBJECT

 private slots:
  // Named returns what a given key maps to. For a key not in the map it throws std::logic_error
  // reading no <kind> named "<name>", the kind being its third argument, as the Series71 case
  // traces.
  void givenNamesResolveAndOthersStopWithTheName() {
    int graph = 7;
    std::map<QString, int*> graphs{{"Series17", &graph}};
    QCOMPARE(platform::Named(graphs, QString("Series17"), "graph"), &graph);
    QVERIFY(platform::HasNamed(graphs, QString("Series17")));
    QVERIFY(!platform::HasNamed(graphs, QString("Series71")));
    try {
      platform::Named(graphs, QString("Series71"), "graph");
      QFAIL("a name never given resolved");
    } catch (const std::logic_error& e) {
      QCOMPARE(QString(e.what()), QString("no graph named \"Series71\""));
    }
    QCOMPARE(graphs.size(), std::size_t(1));  // nothing inserted on the way

    // Keys need not be QString: an int key resolves and fails in the same way.
    std::map<int, QString> panels{{5, "power"}};
    QCOMPARE(platform::Named(panels, 5, "control panel"), QString("power"));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, platform::Named(panels, 8, "control panel"));

    // A search that found nothing stops the same way.
    QObject* none = nullptr;
    // A pointer from a search goes through the same call: null throws, and anything else comes
    // back unchanged.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, platform::Named(none, QString("Grid1"), "command"));
    QObject some;
    QCOMPARE(platform::Named(&some, QString("Grid1"), "command"), &some);
  }

  // Each row holds a source text and the uses the reader must find, each written as lookup, name
  // and line, with lines counted from 1. A row expecting an empty list shows that something is not
  // taken for a use.
  void sourceReaderFindsEveryFormOfUse_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("found");  // lookup:name@line
    QTest::newRow("literal") << "  Command(\"Results1\")->setChecked(true);\n"
                             << QStringList{"Command:Results1@1"};
    QTest::newRow("through a pointer")
        << "x;\n  shell_->Command(\"Close1\")->hide();" << QStringList{"Command:Close1@2"};
    // SetCommand and Commands contain a lookup's name yet are other functions, so names are
    // matched whole.
    QTest::newRow("another function") << "  SetCommand(\"A\"); Commands(\"B\");" << QStringList{};
    QTest::newRow("commented out")
        << "  // Command(\"Old\")\n  Button(\"sbA\");" << QStringList{"Button:sbA@2"};
    // Each string of a brace list that a loop's variable takes is a use on the loop's line. This
    // holds whether the lookup follows in one statement or in a block.
    QTest::newRow("brace list, one statement")
        << "for (const char* n : {\"LabelV\", \"LabelL\"}) Label(n)->hide();"
        << QStringList{"Label:LabelV@1", "Label:LabelL@1"};
    QTest::newRow("brace list, block")
        << "for (const char* name : {\"a\", \"b\"}) {\n  Command(name)->setVisible(x);\n}"
        << QStringList{"Command:a@1", "Command:b@1"};
    QTest::newRow("list not looked up")
        << "for (const char* n : {\"a\"}) Other(n);\nLabel(\"c\");" << QStringList{"Label:c@2"};
    // A table of names indexed at the lookup counts every entry at the lookup's line, whatever the
    // index.
    QTest::newRow("indexed table") << "constexpr BandNamesArray PeakSeries{\"S45\", \"S5\"};\n"
                                      "  Graph(PeakSeries[b])->setVisible(on);"
                                   << QStringList{"Graph:S45@2", "Graph:S5@2"};
    QTest::newRow("table in a loop")
        << "const char* const Result[] = {\"FilePrintItem\", \"X1\"};\n"
           "for (const char* name : Result) Command(name)->setEnabled(v);"
        << QStringList{"Command:FilePrintItem@2", "Command:X1@2"};
    // A Named call is reported under the map passed to it, toggles_, rather than under Named.
    QTest::newRow("map of Named")
        << "platform::Named(toggles_, \"sbTable\", \"tool button\")->setChecked(t);"
        << QStringList{"toggles_:sbTable@1"};
    QTest::newRow("qualified lookup") << "form.Command(\"ExportResults2\"); Command(\"Own\");"
                                      << QStringList{"form.Command:ExportResults2@1"};
    // A function of the file that hands its parameter on to a lookup is one:
    // every form reaches it, and a use names the lookup reached.
    QTest::newRow("forwarder")
        << "bool P::Checked(const char* name) const { return Check(name)->isChecked(); }\n"
           "  x = p.Checked(\"CheckBox43\");\n"
           "for (const char* n : {\"CheckBox1\", \"CheckBox2\"}) on = Checked(n);"
        << QStringList{"Check:CheckBox43@2", "Check:CheckBox1@3", "Check:CheckBox2@3"};
    QTest::newRow("forwarder of a later parameter")
        << "void P::TrendLook(const std::vector<const char*>& s, const QString& points) {\n"
           "  Check(points)->isChecked();\n}\n"
           "  p.TrendLook({\"Series1\", \"Series2\"}, \"CheckBox10\");"
        << QStringList{"Check:CheckBox10@4"};
    // A function that asks HasCheck before its lookup does not pass its name on, so a call to it
    // finds nothing.
    QTest::newRow("one that asks first is none")
        << "int P::Value(const QString& n) const {\n"
           "  if (HasCheck(n)) return Check(n)->isChecked();\n  return 0;\n}\n"
           "  Value(\"ScrollBar1\");"
        << QStringList{};
  }
  void sourceReaderFindsEveryFormOfUse() {
    QFETCH(QString, source);
    QFETCH(QStringList, found);
    // Only the qualified row looks for form.Command, and it must leave the bare Command("Own")
    // unfound. The other rows use the plain lookups.
    const QStringList lookups =
        QString(QTest::currentDataTag()) == "qualified lookup"
            ? QStringList{"form.Command"}
            : QStringList{"Command", "Button", "Label", "Graph", "Check", "Named"};
    QStringList got;
    for (const auto& use : NamesInText("x.cpp", source, lookups))
      got << QString("%1:%2@%3").arg(use.Lookup, use.Name).arg(use.Line);
    // Both lists are sorted so that the order in which the reader reports uses does not matter.
    got.sort();
    found.sort();
    QCOMPARE(got, found);
  }
};

QTEST_MAIN(TestNamedLookup)
#include "tst_namedlookup.moc"
