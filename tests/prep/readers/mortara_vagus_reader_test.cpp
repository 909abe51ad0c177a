// The annotated-ECG XML and VAGUS readers against files with known samples:
// the generator's fixtures (make_mortara_vagus_fixtures.py), a minute of
// MIT-BIH record 100 written as XML here, and small files written by the
// tests for the header cases and the damaged files.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <numeric>
#include <sstream>

#include "PhysicalValues.h"
#include "prep/handover/HandOverFiles.h"
#include "prep/readers/MitFormat.h"
#include "prep/readers/MortaraFormat.h"
#include "prep/readers/VagusFormat.h"

namespace prep {
namespace {

// FIXTURE_DIR is a macro this test is compiled with, and the generator's fixtures sit under it in
// "mortara" and "vagus".
const fs::path kFixtures = FIXTURE_DIR;

// A folder under the system temp directory that lives as long as the object, so each test writes
// its files apart from the others. The process id and the static counter make each name distinct,
// both within one run and across parallel test processes.
class TempDir {
 public:
  TempDir() {
    dir_ = fs::temp_directory_path() /
           ("mortara_vagus_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    fs::create_directories(dir_);
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when the folder cannot be
    // removed.
    fs::remove_all(dir_, ec);
  }
  const fs::path& operator()() const { return dir_; }

 private:
  static inline int counter_ = 0;
  fs::path dir_;
};

// Reads a whole sample file as 16-bit values in the machine's byte order. A trailing odd byte
// fails the read and is dropped.
std::vector<std::int16_t> SampleFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::int16_t> v;
  std::int16_t x;
  while (in.read(reinterpret_cast<char*>(&x), 2)) v.push_back(x);
  return v;
}

// ---------------- annotated-ECG XML ----------------

struct XmlRecording {
  // Text written into the increment's value, in seconds per sample; the reader derives the rate
  // from it, so "0.002" gives 500 Hz.
  std::string interval = "0.002";
  int documentLine = 2;  // line of "AnnotatedECG"
  // One vector per lead, written in order under the codes LEAD_1, LEAD_2 and so on.
  std::vector<std::vector<std::int64_t>> leads;
  // Values per data line; the last line of a lead may hold fewer.
  int perLine = 10;
  bool closeLast = true;  // the last lead's "/digits" line
  std::string cutAfter;   // the file ends after this text, when set
};

std::string XmlText(const XmlRecording& s) {
  std::ostringstream o;
  o << "<?xml version=\"1.0\"?>\n";
  for (int n = 2; n < s.documentLine; ++n) o << "<!-- " << n << " -->\n";
  o << "<AnnotatedECG xmlns=\"urn:hl7-org:v3\">\n";
  o << "  <increment value=\"" << s.interval << "\" unit=\"s\"/>\n";
  for (std::size_t l = 0; l < s.leads.size(); ++l) {
    o << "  <code code=\"LEAD_" << l + 1 << "\"/>\n  <digits>\n";
    const auto& v = s.leads[l];
    for (std::size_t i = 0; i < v.size(); ++i)
      o << v[i]
        << ((i + 1) % static_cast<std::size_t>(s.perLine) == 0 || i + 1 == v.size() ? "\n" : " ");
    // With closeLast false, the file ends inside the last lead's digits block.
    if (l + 1 < s.leads.size() || s.closeLast) o << "  </digits>\n";
  }
  o << "</AnnotatedECG>\n";
  std::string text = o.str();
  // rfind cuts after the last occurrence. Lead value lines repeat across leads, for example "4000
  // 4001 ..." in both Ramp(10050) and Ramp(10050, 1000), so the cut falls in the last lead.
  if (!s.cutAfter.empty()) text.resize(text.rfind(s.cutAfter) + s.cutAfter.size());
  return text;
}

fs::path WriteXml(const TempDir& dir, const XmlRecording& s, const std::string& name = "r.xml") {
  const fs::path p = dir() / name;
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before its path is returned.
  std::ofstream(p, std::ios::binary) << XmlText(s);
  return p;
}

// n consecutive values from start; Ramp(3, -1) is -1, 0, 1.
std::vector<std::int64_t> Ramp(std::size_t n, std::int64_t start = 0) {
  std::vector<std::int64_t> v(n);
  std::iota(v.begin(), v.end(), start);
  return v;
}

// A recording with the default interval, layout and closing, and only the leads set.
XmlRecording Leads(std::vector<std::vector<std::int64_t>> leads) {
  XmlRecording s;
  s.leads = std::move(leads);
  return s;
}

// Passes the open command's check and reads the header.
void CheckAndOpen(TRecordingReader& r, const fs::path& file) {
  // A failed ASSERT only returns from this helper; callers wrap it in ASSERT_NO_FATAL_FAILURE so
  // that the test stops too.
  ASSERT_TRUE(r.Check(file).ok) << file;
  std::string error;
  ASSERT_TRUE(r.Open(file, error)) << error;
}

// Each double is truncated toward zero into an int64. The values compared here are whole numbers,
// so nothing is lost.
std::vector<std::int64_t> AsIntegers(const std::vector<double>& v) { return {v.begin(), v.end()}; }

TEST(MortaraReader, TwelveLeadFixtureReadsEveryLeadExactly) {
  TMortaraReader r;
  ASSERT_NO_FATAL_FAILURE(CheckAndOpen(r, kFixtures / "mortara" / "twelve_leads.xml"));
  std::string error;
  ASSERT_EQ(r.ChannelCount(), 12);
  EXPECT_EQ(r.Header().rateHz, 500);
  EXPECT_EQ(r.Header().valuesPerLine, 10);
  std::vector<std::vector<double>> preview;
  ASSERT_TRUE(r.ReadPreview(preview, error));
  // For each lead, expected.txt holds the label, the count, the sum and the six values at the
  // indices in the array below.
  std::ifstream expected(kFixtures / "mortara" / "expected.txt");
  std::string label;
  std::int64_t count = 0, sum = 0;
  for (int lead = 1; lead <= 12; ++lead) {
    ASSERT_TRUE(expected >> label >> count >> sum);
    std::array<std::int64_t, 6> places{}, at{};
    for (auto& p : at) expected >> p;
    EXPECT_EQ(r.Channel(lead).id, label);
    EXPECT_EQ(r.Channel(lead).sampleCount, count);
    // The preview holds the first 10000 values of each lead.
    EXPECT_EQ(preview[static_cast<std::size_t>(lead - 1)].size(), 10000u);
    const auto v = AsIntegers(test::PhysicalValues(r, lead));
    ASSERT_EQ(static_cast<std::int64_t>(v.size()), count);
    EXPECT_EQ(std::accumulate(v.begin(), v.end(), std::int64_t{0}), sum) << label;
    const std::array<std::size_t, 6> index{0,    1,    999,
                                           5000, 9999, static_cast<std::size_t>(count - 1)};
    for (std::size_t k = 0; k < index.size(); ++k) places[k] = v[index[k]];
    EXPECT_EQ(places, at) << label;
    // The preview reads the values as the conversion does.
    EXPECT_EQ(AsIntegers(preview[static_cast<std::size_t>(lead - 1)]),
              std::vector<std::int64_t>(v.begin(), v.begin() + 10000));
  }
  // A file that ends with every block closed leaves no stream warning.
  EXPECT_TRUE(r.StreamWarning().empty());
}

TEST(MortaraReader, MinuteOfMitRecord100ConvertsSampleForSample) {
  const fs::path header = fs::path(SHARED_DATA_DIR) / "mitdb" / "100.hea";
  // The test is skipped, not failed, when the shared MIT-BIH data is absent.
  if (!fs::exists(header)) GTEST_SKIP() << "MIT-BIH record 100 is not in " << SHARED_DATA_DIR;
  MitRecord record;
  std::string error;
  ASSERT_TRUE(OpenMitRecord(header, record, error)) << error;
  MitSignalFile data;
  std::vector<int> initial;
  for (const auto& s : record.header.signalHeaders) initial.push_back(s.initialValue);
  // Two signals are read, each starting from its header's initial value.
  ASSERT_TRUE(data.Open(record.dataFile, record.format, 2, initial, error)) << error;
  XmlRecording xml;
  xml.interval = "0.0027777777777778";  // 360 Hz
  xml.leads.resize(2);
  std::array<int, 2> frame{};
  // 360 Hz times 60 s is 21600 frames. A record that ends sooner stops the loop, and the size
  // assertion below then fails.
  for (int f = 0; f < 360 * 60 && data.ReadFrame(frame); ++f)
    for (std::size_t c = 0; c < 2; ++c)
      xml.leads[c].push_back(MitReaderValue(frame[c], record.header.signalHeaders[c]));
  ASSERT_EQ(xml.leads[0].size(), 21600u);
  TempDir dir;
  const fs::path file = WriteXml(dir, xml, "rec100.xml");
  TMortaraReader r;
  ASSERT_NO_FATAL_FAILURE(CheckAndOpen(r, file));
  ASSERT_EQ(r.ChannelCount(), 2);
  EXPECT_EQ(r.Header().rateHz, 360);
  for (int lead = 1; lead <= 2; ++lead) {
    const fs::path target = dir() / ("Temp1_" + std::to_string(lead) + ".tmp");
    // Default view settings, so each sample is written as read.
    const TConversionResult c = ConvertChannel(r, lead, {}, target, {});
    ASSERT_TRUE(c.ok) << c.message;
    auto written = SampleFile(target);
    // After the 21600 samples come four more 16-bit values. The first two equal the rate here
    // (360), and they are 256 in the VAGUS test.
    ASSERT_EQ(written.size(), 21600u + 4);
    EXPECT_EQ((std::vector<std::int16_t>(written.end() - 4, written.end())),
              (std::vector<std::int16_t>{360, 360, 11, 111}));
    // Drops the four trailing values so that only the samples are compared with the XML.
    written.resize(21600);
    EXPECT_EQ(std::vector<std::int64_t>(written.begin(), written.end()),
              xml.leads[static_cast<std::size_t>(lead - 1)]);
  }
}

TEST(MortaraReader, SamplingIntervalGivesTheRateOrIsRefused) {
  const struct {
    const char* interval;
    int rate;  // 0: refused
  } cases[] = {{"0.002", 500},  {"0.004", 250}, {"0.003", 333}, {"0,002", 500},
               {"0.001", 1000}, {"0", 0},       {"-0.002", 0},  {"abc", 0},
               {"", 0},         {"2", 0},       {"0.00001", 0}, {"nan", 0}};
  TempDir dir;
  for (const auto& c : cases) {
    XmlRecording s;
    s.interval = c.interval;
    // 10050 values at 10 a line is 1005 lines, enough to pass the length check, so only the
    // interval decides.
    s.leads = {Ramp(10050)};
    const fs::path file = WriteXml(dir, s);
    TMortaraReader r;
    const TReaderCheck check = r.Check(file);
    EXPECT_EQ(check.ok, c.rate != 0) << c.interval;
    if (c.rate == 0) {
      EXPECT_EQ(check.boxKind, -1) << c.interval;  // the kind's not-compatible box
      EXPECT_FALSE(check.detail.empty()) << c.interval;
      continue;
    }
    std::string error;
    ASSERT_TRUE(r.Open(file, error)) << error;
    EXPECT_EQ(r.Channel(1).rateHz, c.rate) << c.interval;
  }
}

TEST(MortaraReader, KeyWordsMustStandWhereExpected) {
  TempDir dir;
  XmlRecording s;
  s.leads = {Ramp(10050)};
  s.documentLine = 9;
  EXPECT_TRUE(TMortaraReader().Check(WriteXml(dir, s)).ok);
  s.documentLine = 10;  // read, but no longer tested
  EXPECT_FALSE(TMortaraReader().Check(WriteXml(dir, s)).ok);
  // The file ends before a "digits" line, or right after "AnnotatedECG":
  // every search stops at the end of the file.
  s.documentLine = 2;
  // Each cut ends the file before the first lead's digits block: after the increment, after the
  // document element, or after the first code line.
  for (const char* cut :
       {"unit=\"s\"/>", "<AnnotatedECG xmlns=\"urn:hl7-org:v3\">", "\"LEAD_1\"/>"}) {
    s.cutAfter = cut;
    const TReaderCheck c = TMortaraReader().Check(WriteXml(dir, s));
    EXPECT_FALSE(c.ok) << cut;
    EXPECT_EQ(c.boxKind, -1) << cut;
  }
}

TEST(MortaraReader, TooShortAndEmptyFirstLinesAreRefused) {
  TempDir dir;
  XmlRecording s;
  // The first lead needs 1 + 10000 / 10 lines; a shorter one is too short.
  s.leads = {Ramp(10010), Ramp(20000)};
  EXPECT_TRUE(TMortaraReader().Check(WriteXml(dir, s)).ok);
  // 10000 values at 10 a line is 1000 data lines, one short of the 1001 needed; the 10010 values
  // above make 1001.
  s.leads = {Ramp(10000), Ramp(20000)};
  TReaderCheck c = TMortaraReader().Check(WriteXml(dir, s));
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.boxKind, 0);
  EXPECT_EQ(c.message, "The selected Mortara\u2122 holter record is too short!");
  // One value a line: no blank in the first line, ten thousand lines needed.
  s.perLine = 1;
  // With one value a line, 10001 lines pass and 9000 are refused.
  s.leads = {Ramp(10001)};
  EXPECT_TRUE(TMortaraReader().Check(WriteXml(dir, s)).ok);
  s.leads = {Ramp(9000)};
  EXPECT_EQ(TMortaraReader().Check(WriteXml(dir, s)).message,
            "The selected Mortara\u2122 holter record is too short!");
  // A first data line without a value.
  std::string text = XmlText(Leads({Ramp(10050)}));
  // "<digits>\n" is 9 characters long, so a line of blanks is inserted as the first data line.
  text.insert(text.find("<digits>\n") + 9, "   \n");
  const fs::path blank = dir() / "blank.xml";
  std::ofstream(blank, std::ios::binary) << text;
  c = TMortaraReader().Check(blank);
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.detail, "The first data line holds no value.");
}

TEST(MortaraReader, ZeroLineOffsetOfTwentyFivePercentAdds1024) {
  TempDir dir;
  XmlRecording s;
  // Values run from -5000 to 5049, so writing index i as i - 5000 + 1024 shows the added offset.
  s.leads = {Ramp(10050, -5000)};
  const fs::path file = WriteXml(dir, s);
  TMortaraReader r;
  std::string error;
  ASSERT_TRUE(r.Open(file, error)) << error;
  TViewSettings view;
  view.zeroAdjust = 25;
  const TConversionResult c = ConvertChannel(r, 1, view, dir() / "Temp1.tmp", {});
  ASSERT_TRUE(c.ok) << c.message;
  const auto written = SampleFile(dir() / "Temp1.tmp");
  // 10050 samples plus the four trailing values.
  ASSERT_EQ(written.size(), 10054u);
  for (std::size_t i : {0u, 1u, 5000u, 10049u})
    EXPECT_EQ(written[i], static_cast<std::int64_t>(i) - 5000 + 1024);
  std::vector<double> display(10, 0.0);
  EXPECT_DOUBLE_EQ(PreviewCurve(r, 1, display, view).y[0], 1024);
  view.invert = true;
  view.gain = 2;
  // Inverted, 100 gives -100; gain 2 gives -200; the zero-line offset then adds 1024, for 824.
  EXPECT_DOUBLE_EQ(r.OutputValue(100, 1, view), -200 + 1024);
}

TEST(MortaraReader, LeadsAreFoundOneAfterAnotherUpToSixteen) {
  TempDir dir;
  XmlRecording s;
  // 17 leads, lead l starting at l × 100000, so lead 3 starts at 200000; only the first 16 are
  // read.
  for (int l = 0; l < 17; ++l) s.leads.push_back(Ramp(10050, l * 100000));
  const fs::path file = WriteXml(dir, s);
  TMortaraReader r;
  std::string error;
  ASSERT_TRUE(r.Open(file, error)) << error;
  ASSERT_EQ(r.ChannelCount(), 16);
  EXPECT_EQ(r.Channel(16).id, "LEAD_16");
  const auto v = test::PhysicalValues(r, 3);
  ASSERT_EQ(v.size(), 10050u);
  EXPECT_EQ(v.front(), 200000);
  EXPECT_EQ(v.back(), 200000 + 10049);
  // A lead that is not within 20 lines of the last "/digits" line is none.
  std::string text = XmlText(Leads({Ramp(10050), Ramp(10050)}));
  // Twenty blank lines pushed before LEAD_2's code line put it out of reach of the search from
  // lead 1's closing line.
  text.insert(text.find("  <code code=\"LEAD_2\""), std::string(20, '\n'));
  std::ofstream(dir() / "gap.xml", std::ios::binary) << text;
  ASSERT_TRUE(r.Open(dir() / "gap.xml", error)) << error;
  EXPECT_EQ(r.ChannelCount(), 1);
}

TEST(MortaraReader, LinesOfAnyLengthStream) {
  // A lead of one line of 300000 values: the first line alone fills the
  // preview, and the conversion streams it.
  TempDir dir;
  XmlRecording s;
  s.perLine = 300000;
  s.leads = {Ramp(300000, -150000), Ramp(12000)};
  const fs::path file = WriteXml(dir, s);
  TMortaraReader r;
  ASSERT_NO_FATAL_FAILURE(CheckAndOpen(r, file));
  std::string error;
  ASSERT_EQ(r.ChannelCount(), 2);
  // The preview stops at 10000 values even though the single line holds 300000.
  EXPECT_EQ(r.Leads()[0].preview.size(), 10000u);
  EXPECT_EQ(r.Leads()[0].dataLines, 1);
  const auto v = test::PhysicalValues(r, 1);
  ASSERT_EQ(v.size(), 300000u);
  // -150000 + 299999 is 149999, the last value of the lead.
  EXPECT_EQ(v[299999], 149999);
  EXPECT_EQ(test::PhysicalValues(r, 2).size(), 12000u);
}

TEST(MortaraReader, FileEndingInsideALeadConvertsItsWholeLinesWithAWarning) {
  TempDir dir;
  XmlRecording s;
  s.leads = {Ramp(10050), Ramp(10050, 1000)};
  // Cut in the middle of the value 4003 on a line of lead 2.
  s.closeLast = false;
  // Lead 2 runs from 1000; its lines start at multiples of 10, so the whole lines before the cut
  // hold 1000..3999, which is 300 lines of 10.
  s.cutAfter = "\n4000 4001 4002 40";
  const fs::path file = WriteXml(dir, s);
  TMortaraReader r;
  ASSERT_NO_FATAL_FAILURE(CheckAndOpen(r, file));
  std::string error;
  ASSERT_EQ(r.ChannelCount(), 2);
  // Only the second lead is marked as cut; lead 1 closes normally.
  EXPECT_TRUE(r.Leads()[1].cut);
  const TConversionResult c = ConvertChannel(r, 2, {}, dir() / "Temp1.tmp", {});
  ASSERT_TRUE(c.ok) << c.message;
  EXPECT_EQ(c.samples, 3000);  // lines of 1000..3999
  EXPECT_EQ(c.streamWarning,
            "The file ends inside lead 2 (LEAD_2): the 300 whole data lines before its end were "
            "converted.");
  // Lead 1 is whole.
  EXPECT_TRUE(ConvertChannel(r, 1, {}, dir() / "Temp1.tmp", {}).streamWarning.empty());
  // The same file cut at a line's end, without its closing line.
  s.cutAfter = "4008 4009\n";
  ASSERT_TRUE(r.Open(WriteXml(dir, s), error)) << error;
  EXPECT_EQ(test::PhysicalValues(r, 2).size(), 3010u);
  EXPECT_FALSE(r.StreamWarning().empty());
}

TEST(MortaraReader, ValueThatIsNoNumberIsRefusedWithAMessage) {
  TempDir dir;
  std::string text = XmlText(Leads({Ramp(10050), Ramp(10050)}));
  // Both leads run 0..10049, so rfind hits lead 2's line "9000 9001 ...", where 9001 stands
  // between blanks.
  text.replace(text.rfind(" 9001 "), 6, " 9x01 ");
  std::ofstream(dir() / "bad.xml", std::ios::binary) << text;
  TMortaraReader r;
  std::string error;
  EXPECT_FALSE(r.Open(dir() / "bad.xml", error));
  // The error quotes the token that could not be read.
  EXPECT_NE(error.find("\"9x01\""), std::string::npos) << error;
}

// ---------------- VAGUS ----------------

struct CvaRecording {
  // Written as one byte at offset 114 of the header.
  int channels = 5;
  // A 32-bit count at offset 173.
  std::int32_t tests = 2;
  // Test codes, 32-bit each, from offset 177.
  std::vector<std::int32_t> codes{110, 130};
  // Test sizes, 32-bit each, from offset 241.
  std::vector<std::int32_t> sizes{76800, 153600};
  // Frames of interleaved 16-bit samples after the 629-byte header.
  std::int64_t frames = 300;
  // Bytes of 0x7f appended after the last frame, fewer than a frame when small.
  std::size_t extraBytes = 0;
  std::size_t cutAt = 0;  // file size when set
};

// Writes a zero-filled 629-byte header with the identification at offset 1, then the frames.
// Channels beyond the first seven get no name letter.
fs::path WriteCva(const fs::path& path, const CvaRecording& s) {
  std::string b(629, '\0');
  std::memcpy(&b[1], "VAGMS210TEST", 12);
  b[114] = static_cast<char>(s.channels);
  std::memcpy(&b[173], &s.tests, 4);
  for (std::size_t i = 0; i < s.codes.size(); ++i) std::memcpy(&b[177 + 4 * i], &s.codes[i], 4);
  for (std::size_t i = 0; i < s.sizes.size(); ++i) std::memcpy(&b[241 + 4 * i], &s.sizes[i], 4);
  for (int c = 0; c < std::min(s.channels, 7); ++c)
    b[320 + 39 * static_cast<std::size_t>(c)] = static_cast<char>('A' + c);
  for (std::int64_t f = 0; f < s.frames; ++f)
    for (int c = 0; c < s.channels; ++c) {
      // The sample of frame f, channel c is f × 10 + c, so frame index 1, channel index 3 is 13.
      // Larger values wrap through the int16 cast.
      const auto v = static_cast<std::int16_t>(f * 10 + c);
      b.append(reinterpret_cast<const char*>(&v), 2);
    }
  b.append(s.extraBytes, '\x7f');
  if (s.cutAt) b.resize(s.cutAt);
  std::ofstream(path, std::ios::binary) << b;
  return path;
}

// One 18-byte record for each test number given: the number in the first two bytes, zeros after
// it.
void WriteEvents(const fs::path& path, std::initializer_list<std::int16_t> tests) {
  std::ofstream out(path, std::ios::binary);
  for (std::int16_t t : tests) {
    char r[18] = {};
    std::memcpy(r, &t, 2);
    out.write(r, 18);
  }
}

TEST(VagusReader, ThePartsExampleGivesTestsMarkersAndSamples) {
  TVagusReader r;
  ASSERT_NO_FATAL_FAILURE(CheckAndOpen(r, kFixtures / "vagus" / "example.cva"));
  const VagusHeader& h = r.Header();
  EXPECT_EQ(r.ChannelCount(), 5);
  EXPECT_EQ(r.Channel(2).id, "RESP");
  EXPECT_EQ(h.patient, "Doe John");
  EXPECT_EQ(h.battery, "Autonomic battery");
  ASSERT_EQ(h.tests.size(), 2u);
  EXPECT_DOUBLE_EQ(h.tests[0].sizeS, 60);
  EXPECT_DOUBLE_EQ(h.tests[1].sizeS, 120);
  // Runs 1,1,1 | 2,2 | 3 over two tests: the third run is past them.
  EXPECT_EQ(h.tests[0].events, 3);
  EXPECT_EQ(h.tests[1].events, 2);
  const auto lines = r.MarkerLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].time, "0");
  EXPECT_EQ(lines[0].label,
            "AFT110  Active Orthostatic Test" + std::string(12, ' ') + "\tSize= 60.000 s");
  // The second test starts after the first one's 60 s, written as 60000.
  EXPECT_EQ(lines[1].time, "60000");
  EXPECT_EQ(lines[1].label, "AFT130  Handgrip Test\tSize= 120.000 s");
  // Samples against the generator's figures; the half frame at the end is
  // not converted, and the stream says so.
  std::ifstream expected(kFixtures / "vagus" / "expected.txt");
  for (int c = 1; c <= 5; ++c) {
    int channel = 0;
    std::int64_t count = 0, sum = 0;
    std::array<std::int64_t, 5> at{}, got{};
    ASSERT_TRUE(expected >> channel >> count >> sum);
    for (auto& p : at) expected >> p;
    const auto v = AsIntegers(test::PhysicalValues(r, c));
    ASSERT_EQ(static_cast<std::int64_t>(v.size()), count);
    EXPECT_EQ(std::accumulate(v.begin(), v.end(), std::int64_t{0}), sum);
    const std::array<std::size_t, 5> index{0, 1, 2, 3999, 4999};
    for (std::size_t k = 0; k < 5; ++k) got[k] = v[index[k]];
    EXPECT_EQ(got, at);
    // The same warning follows each channel, since each stream ends at the half frame.
    EXPECT_EQ(r.StreamWarning(),
              "The file ends inside a frame: the 5000 whole frames before it were converted.");
  }
}

TEST(VagusReader, ConversionKeepsTheScaledRawValuesWithTheFixedRate) {
  TempDir dir;
  TVagusReader r;
  std::string error;
  ASSERT_TRUE(r.Open(kFixtures / "vagus" / "example.cva", error)) << error;
  TViewSettings view;
  TConversionResult c = ConvertChannel(r, 1, view, dir() / "Temp1.tmp", {});
  ASSERT_TRUE(c.ok) << c.message;
  auto written = SampleFile(dir() / "Temp1.tmp");
  ASSERT_EQ(written.size(), 5004u);
  EXPECT_EQ(written[0], -1234);
  EXPECT_EQ(written[1], 32767);
  // The most negative 16-bit value is written as -32767, and the clip count covers it.
  EXPECT_EQ(written[2], -32767);  // the sample file's range is held symmetric
  EXPECT_EQ(c.clipped, 1);
  EXPECT_EQ((std::vector<std::int16_t>(written.end() - 4, written.end())),
            (std::vector<std::int16_t>{256, 256, 11, 111}));
  EXPECT_FALSE(c.streamWarning.empty());
  view.zeroAdjust = 100;
  c = ConvertChannel(r, 1, view, dir() / "Temp1.tmp", {});
  ASSERT_TRUE(c.ok);
  written = SampleFile(dir() / "Temp1.tmp");
  // A zero adjust of 100 adds 5 here: -1234 becomes -1229.
  EXPECT_EQ(written[0], -1229);
  EXPECT_EQ(c.clipped, 1);  // 32767 + 5; -32768 + 5 fits
  const TPreviewScale scale = r.Scale(1);
  EXPECT_EQ(scale.axisMin, -5);
  EXPECT_EQ(scale.axisMax, 5);
}

TEST(VagusReader, EventCountsFollowTheRuns) {
  TempDir dir;
  const fs::path cva = WriteCva(
      dir() / "x.cva", {.tests = 3, .codes = {100, 110, 190}, .sizes = {12800, 12800, 12800}});
  const struct {
    std::initializer_list<std::int16_t> records;
    std::vector<int> counts;
  } cases[] = {{{1, 1, 1, 2, 2, 3}, {3, 2, 1}},
               {{1, 1, 3, 3}, {2, 2, 1}},
               {{}, {0, 1, 1}},
               {{5, 5, 6, 7, 8, 9, 9, 9}, {0, 2, 1}}};
  for (const auto& c : cases) {
    WriteEvents(dir() / "x.evn", c.records);
    TVagusReader r;
    std::string error;
    ASSERT_TRUE(r.Open(cva, error)) << error;
    std::vector<int> counts;
    for (const auto& t : r.Header().tests) counts.push_back(t.events);
    EXPECT_EQ(counts, c.counts);
    // The last file-info row names the event file found beside the .cva.
    EXPECT_EQ(r.FileInfoRows().back().value, "x.evn");
  }
  fs::remove(dir() / "x.evn");
  TVagusReader r;
  std::string error;
  ASSERT_TRUE(r.Open(cva, error));
  // Without x.evn, the row reads "Not Exists!".
  EXPECT_EQ(r.FileInfoRows().back().value, "Not Exists!");
  EXPECT_EQ(r.InfoComments()[1],
            " 1\tAFT100\t\t0.00\t\t10.00\t\t10.00\t\t-\tRest Quick Test" + std::string(25, ' '));
}

TEST(VagusReader, BothMarkerFilesGetTheTests) {
  TempDir dir;
  TVagusReader r;
  std::string error;
  ASSERT_TRUE(r.Open(kFixtures / "vagus" / "example.cva", error)) << error;
  // A stale Temp3.ema is replaced, not appended to.
  std::ofstream(dir() / "Temp3.ema") << "old\r\n";
  // An empty return means both files were written.
  EXPECT_EQ(r.WriteMarkers(dir(), 256), "");
  std::ifstream a(dir() / "Temp2.ema", std::ios::binary), b(dir() / "Temp3.ema", std::ios::binary);
  const std::string ta((std::istreambuf_iterator<char>(a)), {}),
      tb((std::istreambuf_iterator<char>(b)), {});
  EXPECT_EQ(ta, tb);
  EXPECT_EQ(ta, "0\tAFT110  Active Orthostatic Test" + std::string(12, ' ') +
                    "\tSize= 60.000 s\r\n60000\tAFT130  Handgrip Test\tSize= 120.000 s\r\n");
  EXPECT_EQ(r.MarkerFileName(), "Temp2.ema");
  // Read back, the label keeps the label characters only.
  TMarkerList list;
  std::string warning;
  ReadMarkerFile(dir() / "Temp2.ema", list, warning);
  ASSERT_EQ(list.MarkerCount, 2);
  // The second marker's time, 60000 in the file, reads back as 60 s.
  EXPECT_DOUBLE_EQ(list.MarkerTimes[1], 60);
}

TEST(VagusReader, IdentificationAndDamagedHeadersAreRefused) {
  TempDir dir;
  const fs::path good = WriteCva(dir() / "good.cva", {});
  EXPECT_TRUE(TVagusReader().Check(good).ok);
  std::string text;
  {
    std::ifstream in(good, std::ios::binary);
    text.assign((std::istreambuf_iterator<char>(in)), {});
  }
  // Only the identification's case changes, and Check refuses the file.
  text.replace(1, 8, "vagms210");
  std::ofstream(dir() / "lower.cva", std::ios::binary) << text;
  EXPECT_FALSE(TVagusReader().Check(dir() / "lower.cva").ok);

  const struct {
    CvaRecording recording;
    const char* message;
  } cases[] = {
      {{.cutAt = 400}, "ends inside its header"},
      {{.channels = 0}, "gives 0 channels"},
      {{.channels = 17}, "gives 17 channels"},
      {{.channels = 255}, "gives 255 channels"},
      {{.tests = -1}, "gives -1 tests"},
      {{.tests = 17}, "gives 17 tests"},
      {{.tests = 2147483647}, "gives 2147483647 tests"},
      {{.channels = 16, .frames = 0}, "ends inside its header"},  // entries reach 944
  };
  // In the last case, 16 name entries of 39 bytes from 320 reach byte 944, past the 629-byte
  // header, with no frames behind it to hold them.
  for (const auto& c : cases) {
    const fs::path file = WriteCva(dir() / "bad.cva", c.recording);
    TVagusReader r;
    // Each damaged file still passes the identification check, and only Open refuses it.
    EXPECT_TRUE(r.Check(file).ok);
    std::string error;
    EXPECT_FALSE(r.Open(file, error)) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // Nothing is written: the window cannot convert without a header.
    EXPECT_FALSE(ConvertChannel(r, 1, {}, dir() / "Temp1.tmp", {}).ok);
    EXPECT_FALSE(fs::exists(dir() / "Temp1.tmp"));
  }
  // Sixteen channels are read, names past the header included.
  TVagusReader r;
  std::string error;
  // With 20 frames of 16 channels, the file reaches past byte 944, so all names can be read.
  ASSERT_TRUE(r.Open(WriteCva(dir() / "wide.cva", {.channels = 16, .frames = 20}), error)) << error;
  EXPECT_EQ(r.ChannelCount(), 16);
  EXPECT_EQ(test::PhysicalValues(r, 16).size(), 20u);
}

TEST(VagusReader, ShortRecordingsPreviewWhatTheyHold) {
  TempDir dir;
  const struct {
    std::int64_t frames;
    std::size_t extra;
    std::size_t preview;
    bool warning;
  } cases[] = {{100, 0, 100, false}, {100, 3, 100, true}, {6000, 0, 4000, false}, {0, 0, 0, false}};
  for (const auto& c : cases) {
    TVagusReader r;
    std::string error;
    ASSERT_TRUE(
        r.Open(WriteCva(dir() / "s.cva", {.frames = c.frames, .extraBytes = c.extra}), error));
    // A file with no frames opens, but is not long enough.
    EXPECT_EQ(r.LongEnough(), c.frames > 0);
    std::vector<std::vector<double>> preview;
    ASSERT_TRUE(r.ReadPreview(preview, error));
    ASSERT_EQ(preview.size(), 5u);
    EXPECT_EQ(preview[4].size(), c.preview);
    if (c.frames > 0) {
      EXPECT_EQ(preview[3][1], 13);  // frame 2, channel 4
      const auto v = test::PhysicalValues(r, 3);
      EXPECT_EQ(static_cast<std::int64_t>(v.size()), c.frames);
      // The writer's value for channel index 2, wrapped by the same cast, so 6000 frames end at
      // (int16)59992.
      EXPECT_EQ(v.back(), static_cast<std::int16_t>((c.frames - 1) * 10 + 2));
      EXPECT_EQ(r.StreamWarning().empty(), !c.warning);
    }
  }
}

TEST(VagusReader, TestNamesKeepTheirPadding) {
  EXPECT_EQ(VagusTestName(113), "Passive Orthostatic Test, metronomic");
  // Names keep their trailing blanks, and an unknown code such as 124 gives an empty name.
  EXPECT_EQ(VagusTestName(122), "Cough Test" + std::string(32, ' '));
  EXPECT_EQ(VagusTestName(131), "Cold Pressure Test ");
  EXPECT_EQ(VagusTestName(191).size(), 36u);
  EXPECT_EQ(VagusTestName(124), "");
  // The event file is the .cva path with its extension changed to .evn.
  EXPECT_EQ(VagusEventFile("/a/b/x.cva"), fs::path("/a/b/x.evn"));
}

}  // namespace
}  // namespace prep
