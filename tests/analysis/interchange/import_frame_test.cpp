#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>

#include "ImportHarness.h"
#include "analysis/core/Editions.h"
#include "analysis/core/ExMessage.h"
#include "analysis/core/Help.h"
#include "platform/OutputFolder.h"
#include "shared/XorShift.h"

namespace belvaro {
namespace {

using testing::ImportTest;
namespace fs = std::filesystem;

TEST(ImportOutputName, ReplacesOnlyTheFileNamesExtension) {
  struct Case {
    const char* source;
    const char* output;
  };
  const Case cases[] = {
      {"/data/rec01.hrm", "/data/rec01.RRI"},
      {"/data/rec.day2.txt", "/data/rec.day2.RRI"},
      {"/data/study.2024/rec01", "/data/study.2024/rec01.RRI"},
      {"/data/study.2024/rec01.txt", "/data/study.2024/rec01.RRI"},
      {"rec01.csv", "rec01.RRI"},
  };
  for (const auto& c : cases) EXPECT_EQ(ImportOutputName(c.source), c.output) << c.source;
}

// The box that refuses a file of each input kind, with its example file
// missing, links to the kind's section of the edition's shipped help document.
TEST(KindExamples, RefusalLinksLeadToTheKindsSectionOfTheHelpDocument) {
  const fs::path shipped = fs::path(FIXTURE_DIR) / "../../../data";
  for (char edition : {'a', 'b', 'f', 'g'}) {
    ResetVariables();
    DecodeEdition(edition);
    const fs::path document = shipped / HelpDocumentName();
    std::ifstream in(document, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(text.empty()) << document;
    int links = 0;
    for (int kind = 1; kind <= 21; ++kind) {
      const TKindExamples k = KindExamples(kind);
      EXPECT_NE(text.find("id=\"" + k.Examples.HelpSection + "\""), std::string::npos)
          << edition << " kind " << kind;
      const auto box = ExMessageText(false, k.FormatName, "", k.Examples, edition, shipped.string(),
                                     [](const std::string&) { return false; });
      if (!box.LinkVisible) continue;
      ++links;
      EXPECT_EQ(fs::path(box.LinkDocument), document);
      EXPECT_EQ(box.LinkSection, "kind-" + std::to_string(kind));
    }
    EXPECT_GT(links, 0) << edition;
  }
}

TEST(ImportOutputName, LongPathsAreKeptWhole) {
  const std::string folder = "/data/" + std::string(200, 'f');
  EXPECT_EQ(ImportOutputName(folder + "/rec.txt"), folder + "/rec.RRI");
}

TEST(RealDefaultText, TwentyThreeCharacterForm) {
  EXPECT_EQ(RealDefaultText(812), " 8.12000000000000E+0002");
  EXPECT_EQ(RealDefaultText(0), " 0.00000000000000E+0000");
  EXPECT_EQ(RealDefaultText(-0.05), "-5.00000000000000E-0002");
  EXPECT_EQ(RealDefaultText(123456789), " 1.23456789000000E+0008");
  EXPECT_EQ(RealDefaultText(812).size(), 23u);
}

// The writer's lines against the standard formatting of each form: "%.2f"
// and the general route of the 23-character form, for whole numbers (the
// common case), exact halves of a hundredth, values next to them, negative
// zero, the smallest and the largest magnitudes of each route.
class RRIWriterTest : public ImportTest {};

// The 23-character real form as the library's scientific form with 14
// decimals gives it: sign or blank, the digits, 'E', the exponent's sign and
// four digits.
std::string Real23Text(double v) {
  char sci[40];
  const auto r =
      std::to_chars(sci, sci + sizeof sci, std::fabs(v), std::chars_format::scientific, 14);
  const std::string text(sci, r.ptr);
  const auto e = text.find('e');
  const int exponent = std::stoi(text.substr(e + 1));
  char tail[16];
  std::snprintf(tail, sizeof tail, "%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return (v < 0 ? "-" : " ") + text.substr(0, e) + "E" + tail;
}

// The whole form: the nearest whole number, halves to the even one, as
// printf writes it (no "-0").
std::string WholeText(double v) {
  const double whole = std::nearbyint(v);
  char text[48];
  std::snprintf(text, sizeof text, "%.0f", whole == 0 ? 0.0 : whole);
  return text;
}

TEST_F(RRIWriterTest, NumbersAreWrittenAsTheStandardFormsGiveThem) {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                812.0,
                                -812.0,
                                0.125,
                                0.375,
                                2.675,
                                1.005,
                                0.005,
                                0.015,
                                -0.125,
                                1e-300,
                                5e-324,
                                -1e-20,
                                99.995,
                                999999999999999.0,
                                1e15,
                                1e15 + 2,
                                4503599627370495.5,
                                9007199254740991.0,
                                9007199254740992.0,
                                1e300,
                                86400000.0,
                                123456789012.0};
  testing::XorShift64 random(88172645463325252ull);
  for (int i = 0; i < 30000; ++i) {
    values.push_back(std::ldexp(random.Unit(), static_cast<int>(random.Next() % 80) - 20));
    values.push_back(static_cast<double>(random.Next() % 200000000));                // whole ms
    values.push_back((static_cast<double>(random.Next() % 2000000) - 1000000) / 8);  // eighths
  }
  for (TRRINumberForm form :
       {TRRINumberForm::TwoDecimals, TRRINumberForm::Real23, TRRINumberForm::Whole}) {
    TRRIWriter writer;
    std::string error;
    const std::string path = PathOf("numbers.RRI");
    ASSERT_TRUE(writer.Open(path, {form, form, '\t'}, &error)) << error;
    // Beyond 2^62 the whole form is the 64-bit range's end: left out here.
    std::vector<double> given;
    for (double v : values)
      if (form != TRRINumberForm::Whole || std::fabs(v) < 0x1p62) given.push_back(v);
    std::string expected;
    for (double v : given) {
      ASSERT_TRUE(writer.WriteBeat(v, 1));
      if (form == TRRINumberForm::TwoDecimals) {
        char text[400];
        expected.append(
            text, std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2).ptr);
        expected += "\t1.00\r\n";
      } else if (form == TRRINumberForm::Real23) {
        expected += Real23Text(v) + "\t" + Real23Text(1) + "\r\n";
      } else {
        expected += WholeText(v) + "\t1\r\n";
      }
    }
    ASSERT_TRUE(writer.Commit(&error)) << error;
    const std::string written = Read(path);
    ASSERT_EQ(written.size(), expected.size());
    // Line by line, so that a difference names its value.
    std::size_t a = 0;
    for (double v : given) {
      const std::size_t end = written.find('\n', a) + 1;
      ASSERT_EQ(written.substr(a, end - a), expected.substr(a, end - a))
          << static_cast<int>(form) << " " << v;
      a = end;
    }
  }
}

// The lines reach the file a MiB at a time: each block is one write and one
// request that the disk start on it, and smaller blocks made a day's import
// cost more CPU.
TEST_F(RRIWriterTest, LinesReachTheFileAMebibyteAtATime) {
  const std::string path = PathOf("blocks.RRI");
  TRRIWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open(path, {}, &error)) << error;
  fs::path temporary;
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
    if (entry.path().filename().string().starts_with(".blocks.RRI.")) temporary = entry.path();
  ASSERT_FALSE(temporary.empty());
  // Lines of 14 bytes ("1000.00\t1.00\r\n"): 60,000 of them fill less than a
  // block, 80,000 more than one.
  int lines = 0;
  for (; lines < 60000; ++lines) ASSERT_TRUE(writer.WriteBeat(1000, 1));
  EXPECT_EQ(fs::file_size(temporary), 0u);
  for (; lines < 80000; ++lines) ASSERT_TRUE(writer.WriteBeat(1000, 1));
  EXPECT_GE(fs::file_size(temporary), (std::uintmax_t{1} << 20) - 4096);
  ASSERT_TRUE(writer.Commit(&error)) << error;
  EXPECT_EQ(fs::file_size(path), 80000u * 14);
}

// A write failing half-way stops the beats, and the commit fails leaving no
// file.
TEST_F(RRIWriterTest, AWriteFailingHalfWayStopsTheBeatsAndLeavesNoFile) {
  // Far more lines than one block of the writer; the disk fills after the
  // first two blocks.
  const std::string path = PathOf("full.RRI");
  TRRIWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open(path, {}, &error)) << error;
  bool refused = false;
  {
    FileSizeLimit limit(2500000);
    double t = 0;
    int written = 0;
    for (; written < 200000 && !refused; ++written) refused = !writer.WriteBeat(t += 812.5, 812.5);
    EXPECT_TRUE(refused);
    EXPECT_LT(written, 200000);
    EXPECT_FALSE(writer.Commit(&error));
  }
  EXPECT_NE(error.find("full.RRI"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(FileCount(), 0u);
}

// A header first, and a change of form half-way through a block, keep their
// places; the lines run over more than one of the writer's blocks. The expected
// text comes from the C library's formatting.
TEST_F(RRIWriterTest, AHeaderAndAChangeOfFormKeepTheirPlaces) {
  const TRRILineForm first{TRRINumberForm::Real23, TRRINumberForm::Whole, ' '};
  const TRRILineForm second{TRRINumberForm::TwoDecimals, TRRINumberForm::TwoDecimals, '\t'};
  std::string error;
  TRRIWriter w;
  const std::string path = PathOf("forms.RRI");
  ASSERT_TRUE(w.Open(path, first, &error)) << error;
  ASSERT_TRUE(w.WriteHeader("1/1/00", "8:0:0"));
  std::string expected = "1/1/00\t8:0:0\r\n";
  double t = 36000000;
  for (int i = 0; i < 60000; ++i) {
    if (i == 40001) w.SetForm(second);
    // Whole, quarter and half intervals: whole times and others, halves to even.
    const double rr = 700 + (i * 7919 % 401) + (i % 3) * 0.25 + (i % 5 == 0 ? 0.25 : 0);
    ASSERT_TRUE(w.WriteBeat(t += rr, rr));
    char text[96];
    if (i < 40001)
      std::snprintf(text, sizeof text, "%s %s\r\n", Real23Text(t).c_str(), WholeText(rr).c_str());
    else
      std::snprintf(text, sizeof text, "%.2f\t%.2f\r\n", t, rr);
    expected += text;
  }
  ASSERT_TRUE(w.Commit(&error)) << error;
  const std::string written = Read(path);
  ASSERT_GT(expected.size(), std::size_t{3} << 19);
  // Line by line, so that a difference names its line.
  for (std::size_t a = 0, line = 0; a < expected.size(); ++line) {
    const std::size_t end = expected.find('\n', a) + 1;
    ASSERT_EQ(written.substr(a, end - a), expected.substr(a, end - a)) << "line " << line;
    a = end;
  }
  EXPECT_EQ(written.size(), expected.size());
}

class FrameTest : public ImportTest {
 protected:
  // A test importer: the signature is a first line "BEATS", every further
  // line one RR interval.
  TImporter Beats(TRRILineForm form = {}) {
    TImporter imp;
    imp.Kind = 20;
    imp.Form = form;
    imp.Signature = [](const std::string& s) {
      auto lines = ReadFirstLines(s, 1);
      return !lines.empty() && lines[0] == "BEATS";
    };
    imp.Convert = [this](const std::string& s, TRRIWriter& out, const TProgress& progress) {
      platform::TextLineReader in;
      OpenImportSource(in, s);
      std::string line;
      in.Next(line);
      double t = 0;
      TConversion result;
      result.StoreOptions = true;
      while (in.Next(line)) {
        if (line == "FAIL") {
          result.Result = TConversion::Outcome::Failed;
          result.Message = "broken at FAIL";
          return result;
        }
        const double rr = std::stod(line);
        t += rr;
        if (!out.WriteBeat(t, rr)) break;
        progress(in.Percent());
      }
      result.MarkerFileText = markerText;
      return result;
    };
    imp.StoreOptions = [](platform::TBiggerIniFile& ini) {
      ini.WriteInteger("Test Format", "stored", 1);
    };
    return imp;
  }
  std::string markerText;
};

TEST_F(FrameTest, ConvertsAndNamesTheOutput) {
  const std::string src = Write("rec.day2.txt", "BEATS\r\n812\r\n790.5\n800");
  const auto r = Import(Beats(), src);
  ASSERT_FALSE(r.openAgain);
  EXPECT_EQ(r.output, PathOf("rec.day2.RRI"));
  EXPECT_EQ(Read(r.output), "812.00\t812.00\r\n1602.50\t790.50\r\n2402.50\t800.00\r\n");
  EXPECT_EQ(r.rr, (std::vector<float>{812, 790.5f, 800}));
  EXPECT_EQ(r.percentShown, 100);
  EXPECT_EQ(settings.ReadInteger("Test Format", "stored", 0), 1);
  EXPECT_TRUE(prompt.Messages().empty());
}

TEST_F(FrameTest, WriterForms) {
  const std::string src = Write("rec.txt", "BEATS\n812\n");
  const auto whole = Import(Beats({TRRINumberForm::Whole, TRRINumberForm::Whole, '\t'}), src);
  EXPECT_EQ(Read(whole.output), "812\t812\r\n");
  CurrentFileName = src;
  const auto real = Import(Beats({TRRINumberForm::Real23, TRRINumberForm::TwoDecimals, ' '}), src);
  EXPECT_EQ(Read(real.output), " 8.12000000000000E+0002 812.00\r\n");
  EXPECT_EQ(real.rr, std::vector<float>{812});
}

TEST_F(FrameTest, RefusedFileShowsTheBoxAndWritesNothing) {
  const std::string src = Write("rec.sdf", "NOT BEATS\n812\n");
  const auto r = Import(Beats(), src);
  EXPECT_TRUE(r.openAgain);
  EXPECT_EQ(r.output, src);
  EXPECT_EQ(r.boxes, std::vector<std::string>{"a Suunto\u2122 format|"});
  EXPECT_FALSE(fs::exists(PathOf("rec.RRI")));
  EXPECT_FALSE(settings.SectionExists("Test Format"));
}

TEST_F(FrameTest, BackWritesNothingAndStoresNothing) {
  const std::string src = Write("rec.sdf", "BEATS\n812\n");
  const auto r = Import(Beats(), src, [](const std::string&) { return false; });
  EXPECT_TRUE(r.openAgain);
  EXPECT_EQ(FileCount(), 1u);
  EXPECT_FALSE(settings.SectionExists("Test Format"));
}

TEST_F(FrameTest, FailureLeavesNoOutputAndKeepsAnOldOne) {
  Write("rec.RRI", "old\r\n");
  const std::string src = Write("rec.sdf", "BEATS\n812\nFAIL\n");
  const auto r = Import(Beats(), src);
  EXPECT_TRUE(r.openAgain);
  EXPECT_EQ(prompt.LastText(), "broken at FAIL");
  EXPECT_EQ(Read(PathOf("rec.RRI")), "old\r\n");
  EXPECT_EQ(FileCount(), 2u);  // no temporary left behind
}

TEST_F(FrameTest, IntervalBeyondSinglePrecisionFailsAndWritesNothing) {
  // The RRI reader would load 1e39 ms as 0: the import fails instead.
  for (const char* value : {"1e39", "-1e39", "nan"}) {
    const std::string src = Write("rec.sdf", std::string("BEATS\n812\n") + value + "\n800\n");
    CurrentFileName = src;
    const auto r = Import(Beats(), src);
    EXPECT_TRUE(r.openAgain) << value;
    EXPECT_EQ(prompt.LastText(), "The file " + PathOf("rec.RRI") +
                                     " holds an RR interval beyond what an RRI file can hold.")
        << value;
    EXPECT_EQ(FileCount(), 1u) << value;
  }
}

// The RRI reader drops the lines before the first positive interval: a file
// without one (no beats, or only intervals written as 0) would not load, so
// the import fails and writes nothing. One positive interval is enough.
TEST_F(FrameTest, FileThatWouldNotLoadIsAnErrorNotAFile) {
  const TRRILineForm whole{TRRINumberForm::Whole, TRRINumberForm::Whole, '\t'};
  const TRRILineForm real{TRRINumberForm::Real23, TRRINumberForm::Real23, ' '};
  struct Case {
    const char* name;
    const char* beats;
    TRRILineForm form;
    std::vector<float> loaded;  // empty: refused
  };
  const Case cases[] = {
      {"no beats", "", {}, {}},
      {"zeros and negatives", "0\n-5\n0\n", {}, {}},
      {"below 0.005 ms in two decimals", "0.004\n0.0049\n", {}, {}},
      {"below 0.5 ms in whole numbers", "0.4\n0.49\n", whole, {}},
      {"0.005 ms is written as 0.01", "0.004\n0.005\n", {}, {0.01f}},
      {"0.5 ms is not a whole ms (halves to even)", "0.5\n", whole, {}},
      {"0.6 ms is written as 1", "0.4\n0.6\n", whole, {1}},
      {"the real form keeps small values", "0.004\n", real, {0.004f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prompt = {};
    const std::string src = Write("rec.sdf", std::string("BEATS\n") + c.beats);
    const auto r = Import(Beats(c.form), src);
    EXPECT_EQ(r.openAgain, c.loaded.empty());
    if (c.loaded.empty()) {
      EXPECT_EQ(prompt.LastText(),
                "The file " + src + " holds no RR intervals; nothing was converted.");
      EXPECT_FALSE(fs::exists(PathOf("rec.RRI")));
    } else {
      EXPECT_EQ(r.rr, c.loaded);
      fs::remove(PathOf("rec.RRI"));
    }
  }
}

TEST_F(FrameTest, OutputThatWouldReplaceItsSourceIsRefused) {
  const std::string src = Write("rec.RRI", "BEATS\n812\n");
  const auto r = Import(Beats(), src);
  EXPECT_TRUE(r.openAgain);
  EXPECT_NE(prompt.LastText().find("would replace its own source"), std::string::npos);
  EXPECT_EQ(Read(src), "BEATS\n812\n");
}

TEST_F(FrameTest, ReadOnlySourceFolderWritesToTheResultsFolderAfterTheMessage) {
  fs::create_directories(ResultsFolder);
  const std::string src = Write("rec01.hrm", "BEATS\n812\n");
  markerText = "812.00\tmark\r\n";
  const auto r = Import(Beats(), src, {}, [this](const fs::path& folder) {
    return folder == dir_;  // the source's folder is the "CD-ROM"
  });
  ASSERT_FALSE(r.openAgain);
  EXPECT_EQ(r.output, (fs::path(ResultsFolder) / "rec01.RRI").string());
  ASSERT_EQ(prompt.Messages().size(), 1u);
  EXPECT_EQ(prompt.Messages()[0].text, platform::ReadOnlySourceMessage(ResultsFolder));
  EXPECT_EQ(prompt.Messages()[0].beepsBefore, 1);
  EXPECT_FALSE(fs::exists(PathOf("rec01.RRI")));
  // Side files lie beside the output, where the loader looks for them.
  EXPECT_EQ(Read((fs::path(ResultsFolder) / "rec01.ema").string()), markerText);
}

TEST_F(FrameTest, BeatsPastTheCapacityAreLeftOutWithAWarning) {
  std::string text = "BEATS\n";
  text.reserve(RRIBeatCapacity * 4 + 100);
  for (int64_t i = 0; i < RRIBeatCapacity + 5; ++i) text += "800\n";
  const std::string src = Write("long.sdf", text);
  TImporter imp = Beats({TRRINumberForm::Whole, TRRINumberForm::Whole, '\t'});
  CurrentFileName = src;
  TImportHost host;
  ASSERT_FALSE(RunImport(imp, host));
  EXPECT_NE(prompt.LastText().find("only the first 1000001"), std::string::npos);
  platform::TextLineReader in;
  OpenImportSource(in, CurrentFileName);
  std::string line;
  int64_t lines = 0;
  while (in.Next(line)) ++lines;
  EXPECT_EQ(lines, RRIBeatCapacity);
}

// Every line of a file as the reader gives it, in the copying form or as
// views; the position after each line goes with it.
std::vector<std::string> ReadAllLines(platform::TextLineReader& in, bool views,
                                      std::vector<uint64_t>* positions = nullptr) {
  std::vector<std::string> lines;
  std::string line;
  std::string_view view;
  while (views ? in.Next(view) : in.Next(line)) {
    lines.push_back(views ? std::string(view) : line);
    if (positions) positions->push_back(in.Position());
  }
  return lines;
}

TEST(LineReader, EveryLineEndAndAMissingLastOne) {
  const std::string path = (fs::temp_directory_path() / "belvaro_line_reader.txt").string();
  std::ofstream(path, std::ios::binary) << "a\r\nb\nc\rd\n\ne";
  for (bool views : {false, true}) {
    platform::TextLineReader in;
    ASSERT_TRUE(OpenImportSource(in, path));
    EXPECT_EQ(ReadAllLines(in, views), (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
    EXPECT_EQ(in.Percent(), 100);
    EXPECT_FALSE(in.Failed());
  }
  fs::remove(path);
}

// Both forms give the same lines at the same positions for a file of every
// kind of line end, blank lines and lines of every length, across many
// blocks.
TEST(LineReader, ViewsAreTheCopiedLines) {
  const std::string path = (fs::temp_directory_path() / "belvaro_line_views.txt").string();
  std::string text;
  testing::XorShift64 random(7777);
  const char* ends[] = {"\r\n", "\n", "\r"};
  while (text.size() < 600000) {
    text.append(random.Next() % 5 == 0 ? random.Next() % 3000 : random.Next() % 40,
                static_cast<char>('a' + random.Next() % 26));
    text += ends[random.Next() % 3];
  }
  text += "last";
  std::ofstream(path, std::ios::binary) << text;
  std::vector<uint64_t> copiedAt, viewedAt;
  platform::TextLineReader copied, viewed;
  ASSERT_TRUE(OpenImportSource(copied, path) && OpenImportSource(viewed, path));
  const auto a = ReadAllLines(copied, false, &copiedAt);
  const auto b = ReadAllLines(viewed, true, &viewedAt);
  EXPECT_GT(a.size(), 1000u);
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(copiedAt == viewedAt);
  fs::remove(path);
}

// The reader takes the file in blocks: line ends and lines across block
// boundaries, and a line past the length cap.
TEST(LineReader, LinesAcrossBlocks) {
  const std::string path = (fs::temp_directory_path() / "belvaro_line_blocks.txt").string();
  const std::string first((1 << 16) - 1, 'x');  // its CR ends the first block
  const std::string wide(200000, 'y');
  const std::string huge(ImportLineRules.maxLine + 10, 'z');
  std::ofstream(path, std::ios::binary) << first << "\r\n" << wide << "\r" << huge << "\nend";
  for (bool views : {false, true}) {
    platform::TextLineReader in;
    ASSERT_TRUE(OpenImportSource(in, path));
    const std::vector<std::string> lines = ReadAllLines(in, views);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], first);
    EXPECT_EQ(lines[1], wide);
    EXPECT_EQ(lines[2], huge.substr(0, ImportLineRules.maxLine));
    EXPECT_EQ(lines[3], "end");
    EXPECT_EQ(in.Position(), fs::file_size(path));
  }
  fs::remove(path);
}

TEST(OutputFolder, RedirectsOnlyFromReadOnlyFolders) {
  auto ro = [](const fs::path& p) { return p == "/cdrom"; };
  EXPECT_EQ(platform::RedirectFromReadOnly("/cdrom/rec.RRI", "/results", ro).Path,
            "/results/rec.RRI");
  EXPECT_EQ(platform::RedirectFromReadOnly("/data/rec.RRI", "/results", ro).Path, "/data/rec.RRI");
  EXPECT_FALSE(platform::IsReadOnlyFolder(fs::temp_directory_path()));
}

TEST(KindExamples, FormatNamesAndEditionExamples) {
  EXPECT_EQ(KindExamples(21).FormatName, "a TEXT format");
  EXPECT_EQ(KindExamples(21).Examples.For('f'), "SARRI-TEXT_example.TXT");
  EXPECT_EQ(KindExamples(18).Examples.For('g'), "");
  ImportOptions.FinometerExtension = "OUT";
  EXPECT_EQ(KindExamples(7).FormatName, "a Finometer\u2122 OUT format");
}

}  // namespace
}  // namespace belvaro
