/*
 * Tests the MIT-format header parser, its checks and the signal-file decoder, on shared records,
 * reference text files and hand-written byte files. ReadAllFrames opens a MitSignalFile for a
 * given format, signal count and initial values, then pulls frames until ReadFrame returns false.
 * Header tests compare the exact detail or error strings, since the check and the parse word their
 * messages differently. Tests on shared data start with REQUIRE_SHARED, so they skip rather than
 * fail when the data is absent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "prep/core/TestFolder.h"
#include "prep/readers/MitFormat.h"

namespace {

namespace fs = std::filesystem;
const fs::path kMitdb = fs::path(SHARED_DATA_DIR) / "mitdb";

// GTEST_SKIP returns from the enclosing function, so this macro only skips when used directly in a
// TEST body.
#define REQUIRE_SHARED(file) \
  if (!fs::exists(kMitdb / (file))) GTEST_SKIP() << "shared data missing: " << (file)

// The frame is sized to `signals`, so ReadFrame fills one value per signal, and each pushed frame
// is a copy of the reused buffer.
std::vector<std::vector<int>> ReadAllFrames(const fs::path& data, int format, int signals,
                                            std::vector<int> initial) {
  prep::MitSignalFile f;
  std::string error;
  EXPECT_TRUE(f.Open(data, format, signals, initial, error)) << error;
  std::vector<std::vector<int>> frames;
  std::vector<int> frame(signals);
  while (f.ReadFrame(frame)) frames.push_back(frame);
  return frames;
}

TEST(MitFormat, EverySampleOfTheReadFormatsMatchesTheReference) {
  REQUIRE_SHARED("binformats.hea");
  prep::MitHeader h;
  std::string error;
  ASSERT_TRUE(prep::ReadMitHeaderFile(kMitdb / "binformats.hea", h, error)) << error;
  ASSERT_EQ(h.signalCount, 10);
  ASSERT_EQ(h.signalHeaders.size(), 10u);
  EXPECT_EQ(h.sampleCount, 499);

  // Blank lines and lines starting with '#' are skipped; every other line holds five integers, one
  // per column, appended to expected[0..4] in order.
  std::ifstream ref(FIXTURE_DIR "/binformats_expected.txt");
  ASSERT_TRUE(ref);
  std::vector<std::vector<int>> expected(5);
  std::string line;
  while (std::getline(ref, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    for (auto& col : expected) {
      int v;
      in >> v;
      col.push_back(v);
    }
  }
  // Maps the five reference columns to header signals 0, 1, 2, 3 and 5; signal 4 has no column and
  // is not compared.
  const int signalOfColumn[5] = {0, 1, 2, 3, 5};
  for (int c = 0; c < 5; ++c) {
    const auto& s = h.signalHeaders[signalOfColumn[c]];
    // Each signal is decoded on its own, as a one-signal file starting from its header's initial
    // value.
    auto frames = ReadAllFrames(kMitdb / s.fileName, s.format, 1, {s.initialValue});
    ASSERT_EQ(frames.size(), expected[c].size()) << "format " << s.format;
    for (std::size_t i = 0; i < frames.size(); ++i)
      ASSERT_EQ(frames[i][0], expected[c][i]) << "format " << s.format << " sample " << i;
  }
}

TEST(MitFormat, RecordsOfOtherFormatsOrMixedSignalsAreRefused) {
  REQUIRE_SHARED("binformats.hea");
  // The shared record keeps each signal in its own file and format.
  auto r = prep::CheckMitHeaderFile(kMitdb / "binformats.hea");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.detail, "The signals of the record are stored in different files or formats!");

  prep::MitHeader h;
  std::string error;
  ASSERT_TRUE(prep::ReadMitHeaderFile(kMitdb / "binformats.hea", h, error));
  // Builds a one-signal header for each signal: a record line of 1 signal at 200 Hz and 499
  // samples, then the signal's file and format text with gain 200, resolution 12 and zero 0.
  for (const auto& s : h.signalHeaders) {
    const std::string header = "one 1 200 499\n" + s.fileName + " " + s.formatText + " 200 12 0\n";
    auto check = prep::CheckMitHeader(header, kMitdb);
    // Only these five formats are accepted; any other must be refused with the same "Format<text>
    // is not supported." by both the header check and MitSignalFile::Open.
    const bool read =
        s.format == 8 || s.format == 16 || s.format == 61 || s.format == 80 || s.format == 212;
    EXPECT_EQ(check.ok, read) << s.formatText;
    if (!read) {
      EXPECT_EQ(check.detail, "Format" + s.formatText + " is not supported.");
      prep::MitSignalFile f;
      std::string openError;
      EXPECT_FALSE(f.Open(kMitdb / s.fileName, s.format, 1, {}, openError));
      EXPECT_EQ(openError, "Format" + s.formatText + " is not supported.");
    }
  }
}

TEST(MitFormat, HeaderChecksGiveTheirDetailLines) {
  prep::test::TestFolder dir;
  // r.dat must exist, because the check reports a data file absent from the folder (see the
  // "missing" case below).
  std::ofstream(dir / "r.dat") << "x";
  // Covers comment and indented lines being skipped, a "/" record name refused as multi-segment,
  // and a fractional or non-numeric frequency refused with an empty detail while "360.0" passes.
  // It also covers mixed files or formats, zero signals and an empty header.
  struct Case {
    const char* header;
    bool ok;
    const char* detail;
  } cases[] = {
      {"# comment\n r indented\nr 1 360 10\nr.dat 212 200 11 0\n", true, ""},
      {"100/2 1 360\nr.dat 212 200 11 0\n", false, "The file is a multi-segment record!"},
      {"r 1 360.5 10\nr.dat 212 200 11 0\n", false, ""},
      {"r 1 abc 10\nr.dat 212 200 11 0\n", false, ""},
      {"r 1 360.0 10\nr.dat 212 200 11 0\n", true, ""},
      {"r 1 360 10\nr.dat 310 200 11 0\n", false, "Format310 is not supported."},
      {"r 2 360 10\nr.dat 16 200 11 0\nr.dat 61 200 11 0\n", false,
       "The signals of the record are stored in different files or formats!"},
      {"r 2 360 10\nr.dat 16 200 11 0\nr.dat 16 200 11 0\n", true, ""},
      {"r 0 360 10\n", false, "The record has no signals!"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    auto r = prep::CheckMitHeader(c.header, dir.path());
    EXPECT_EQ(r.ok, c.ok) << c.header;
    EXPECT_EQ(r.detail, c.detail) << c.header;
  }
  // The detail names the absent data file by its full path inside the folder given to the check.
  auto missing = prep::CheckMitHeader("r 1 360\nother.dat 212 200 11 0\n", dir.path());
  EXPECT_EQ(missing.detail, "File " + (dir / "other.dat").string() + " is missing.");
}

// A header of `signals` signal lines, all in r.dat, format 16.
std::string HeaderWithSignals(int signals) {
  // Every signal line uses the same file and format 16, so only the signal count can make the
  // header fail.
  std::string text = "r " + std::to_string(signals) + " 360 10\n";
  for (int i = 0; i < signals; ++i) text += "r.dat 16 200 16 0 0 0 0 signal\n";
  return text;
}

// A record holds at most 32 signals: a header that declares more is refused by
// the check and by the parse, quickly even with 20,000 signal lines (a header
// of 730 KB that once took seconds and hundreds of MB).
TEST(MitFormat, MoreThan32SignalsAreRefused) {
  prep::test::TestFolder dir;
  std::ofstream(dir / "r.dat") << "x";
  // 32 is the largest accepted count and 33 the first refused; 20000 makes a header of hundreds of
  // KB that must still be refused quickly.
  for (int signals : {32, 33, 20000}) {
    const std::string header = HeaderWithSignals(signals);
    const bool fits = signals <= 32;
    const auto check = prep::CheckMitHeader(header, dir.path());
    EXPECT_EQ(check.ok, fits) << signals;
    // The check's detail ends with "!", while ParseMitHeader's error below ends with "."; both
    // strings are compared exactly.
    EXPECT_EQ(check.detail, fits ? "" : "The record has more than 32 signals!") << signals;
    prep::MitHeader h;
    std::string error;
    EXPECT_EQ(prep::ParseMitHeader(header, h, error), fits) << signals;
    EXPECT_EQ(error, fits ? "" : "The record has more than 32 signals.") << signals;
    if (fits) {
      EXPECT_EQ(h.signalHeaders.size(), 32u);
    }
  }
  // The same through the file, as the reader opens it.
  std::ofstream(dir / "big.hea", std::ios::binary) << HeaderWithSignals(20000);
  EXPECT_EQ(prep::CheckMitHeaderFile(dir / "big.hea").detail,
            "The record has more than 32 signals!");
  prep::MitRecord record;
  std::string error;
  // Opening the record goes through the check, so it reports the "!" wording.
  EXPECT_FALSE(prep::OpenMitRecord(dir / "big.hea", record, error));
  EXPECT_EQ(error, "The record has more than 32 signals!");
}

TEST(MitFormat, RecordLineGivesBaseTimeAndDate) {
  struct Case {
    const char* line;
    const char* time;
    const char* date;
  } cases[] = {{"r 1 360 6000", "", ""},
               {"r 1 360 6000 10:00:00", "10:00:00", ""},
               {"r 1 360 6000 10:00:00 01/02/2003", "10:00:00", "01/02/2003"},
               {"r 1 360", "", ""}};
  // Fields 5 and 6 of the record line are the base time and date; when they are absent both stay
  // empty.
  for (const auto& c : cases) {
    prep::MitHeader h;
    std::string error;
    ASSERT_TRUE(prep::ParseMitHeader(std::string(c.line) + "\nr.dat 212 200 11 0\n", h, error))
        << error;
    EXPECT_EQ(h.baseTime, c.time) << c.line;
    EXPECT_EQ(h.baseDate, c.date) << c.line;
  }
  prep::MitHeader h;
  std::string error;
  // The record line declares 2 signals but only one signal line follows, so the parse fails.
  EXPECT_FALSE(prep::ParseMitHeader("r 2 360 10\nr.dat 212 200 11 0\n", h, error));
  EXPECT_FALSE(error.empty());
}

TEST(MitFormat, Format212PacksPairsAcrossFrames) {
  prep::test::TestFolder dir;
  {
    std::ofstream f(dir / "a.dat", std::ios::binary);
    // Format 212 packs two 12-bit samples in three bytes: the first is byte0 plus byte1's low
    // nibble times 256, the second is byte2 plus byte1's high nibble times 256. Bytes 01 23 45
    // give 0x301 and 0x245; FF 8F 00 give 0xFFF = -1 and 0x800 = -2048 as 12-bit two's complement.
    f << std::string("\x01\x23\x45\xFF\x8F\x00", 6);
  }
  auto two = ReadAllFrames(dir / "a.dat", 212, 2, {0, 0});
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], (std::vector<int>{0x301, 0x245}));
  EXPECT_EQ(two[1], (std::vector<int>{-1, -2048}));
  // Read as one signal, the same six bytes are four samples, two per three-byte group.
  auto one = ReadAllFrames(dir / "a.dat", 212, 1, {0});
  EXPECT_EQ(one.size(), 4u);
  // Three signals: the pair of the second group spans two frames; a lone last
  // sample takes two bytes.
  {
    std::ofstream f(dir / "b.dat", std::ios::binary);
    // Groups 01 00 02, 03 00 04 and the short tail 05 00 hold samples 1 to 5. Three signals need
    // six samples for a second frame, so only one frame is read.
    f << std::string("\x01\x00\x02\x03\x00\x04\x05\x00", 8);
  }
  auto three = ReadAllFrames(dir / "b.dat", 212, 3, {0, 0, 0});
  ASSERT_EQ(three.size(), 1u);
  EXPECT_EQ(three[0], (std::vector<int>{1, 2, 3}));
  auto byOne = ReadAllFrames(dir / "b.dat", 212, 1, {0});
  EXPECT_EQ(byOne.size(), 5u);
  EXPECT_EQ(byOne.back()[0], 5);
  // Format 61 is big-endian.
  std::ofstream(dir / "c.dat", std::ios::binary) << std::string("\xFF\xFE", 2);
  // Bytes FF FE read big-endian give 0xFFFE, which is -2 as a signed 16-bit value.
  EXPECT_EQ(ReadAllFrames(dir / "c.dat", 61, 1, {0})[0][0], -2);
}

TEST(MitFormat, Record100StartsAtItsInitialValues) {
  REQUIRE_SHARED("100.hea");
  prep::MitRecord rec;
  std::string error;
  ASSERT_TRUE(prep::OpenMitRecord(kMitdb / "100.hea", rec, error)) << error;
  ASSERT_EQ(rec.header.signalCount, 2);
  EXPECT_EQ(rec.header.samplingFrequency, 360);
  EXPECT_EQ(rec.header.sampleCount, 650000);
  EXPECT_EQ(rec.header.signalHeaders[0].description, "MLII");
  EXPECT_EQ(rec.header.signalHeaders[0].adcZero, 1024);
  prep::MitSignalFile f;
  // The decoder is given the initial values 995 and 1011 directly; the first frame must equal the
  // header's initial values.
  ASSERT_TRUE(f.Open(rec.dataFile, rec.format, 2, std::vector<int>{995, 1011}, error));
  std::vector<int> frame(2);
  ASSERT_TRUE(f.ReadFrame(frame));
  EXPECT_EQ(frame[0], rec.header.signalHeaders[0].initialValue);
  EXPECT_EQ(frame[1], rec.header.signalHeaders[1].initialValue);
  // For this signal the reader value is the sample minus the ADC zero: 995 - 1024 = -29.
  EXPECT_EQ(prep::MitReaderValue(frame[0], rec.header.signalHeaders[0]), 995 - 1024);
  std::size_t frames = 1;
  while (f.ReadFrame(frame)) ++frames;
  // Every frame up to the header's 650000 samples decodes before ReadFrame returns false.
  EXPECT_EQ(frames, 650000u);
}

TEST(MitFormat, ThreeSignalRecordDecodesEveryFrame) {
  REQUIRE_SHARED("100_3chan.hea");
  prep::MitRecord rec;
  std::string error;
  ASSERT_TRUE(prep::OpenMitRecord(kMitdb / "100_3chan.hea", rec, error)) << error;
  ASSERT_EQ(rec.header.signalCount, 3);
  EXPECT_EQ(rec.header.signalHeaders[1].adcGain, "200(1024)/mV");
  EXPECT_EQ(rec.header.comments.size(), 1u);
  EXPECT_EQ(rec.header.comments[0], "Made this to test fmt 212 with odd number of samples");
  std::vector<int> initial;
  for (const auto& s : rec.header.signalHeaders) initial.push_back(s.initialValue);
  // 999 frames is odd, so the last format-212 group is incomplete; the first frame must equal the
  // initial values.
  auto frames = ReadAllFrames(rec.dataFile, 212, 3, initial);
  ASSERT_EQ(frames.size(), 999u);
  EXPECT_EQ(frames[0], initial);
  // The record's first and third signals are copies of each other.
  for (const auto& f : frames) ASSERT_EQ(f[0], f[2]);
}

}  // namespace

namespace {

// Header values a format cannot hold are refused with a message naming them;
// values at the ends of the range are read.
TEST(MitFormat, HeaderValuesOutsideTheFormatAreRefused) {
  // Values at the edge of the range pass: -2048..2047 for 212 and -32768..32767 for 16. Values
  // outside the format's range fail, and the error names the field and its value.
  struct Case {
    const char* signalLine;
    bool ok;
    const char* named;
  } cases[] = {
      {"r.dat 16 200 16 2147483647 0", false, "ADC zero 2147483647"},
      {"r.dat 16 200 16 -2147483648 0", false, "ADC zero -2147483648"},
      {"r.dat 8 200 12 0 2147483600", false, "initial value 2147483600"},
      {"r.dat 80 200 8 -40000", false, "ADC zero -40000"},
      {"r.dat 212 200 12 2048", false, "ADC zero 2048"},
      {"r.dat 212 200 12 -2048 2047", true, ""},
      {"r.dat 16 200 16 -32768 32767", true, ""},
      {"r.dat 8 200 12 32767", true, ""},
  };
  for (const auto& c : cases) {
    prep::MitHeader h;
    std::string error;
    EXPECT_EQ(prep::ParseMitHeader(std::string("r 1 360 10\n") + c.signalLine + "\n", h, error),
              c.ok)
        << c.signalLine;
    if (!c.ok) {
      EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
  }
}

// Decoded values are computed wide: a format-8 run from the top of the range
// and the reader's scaling of the ADC zero's extremes stay exact.
TEST(MitFormat, ExtremeValuesDecodeWithoutOverflow) {
  prep::test::TestFolder dir;
  // In format 8 each byte is a signed difference added to the previous value. 4000 bytes of 127
  // from 32767 end at 32767 + 4000 * 127 = 540767, well beyond 16 bits.
  std::ofstream(dir / "up.dat", std::ios::binary) << std::string(4000, '\x7f');
  const auto frames = ReadAllFrames(dir / "up.dat", 8, 1, {32767});
  ASSERT_EQ(frames.size(), 4000u);
  EXPECT_EQ(frames.back()[0], 32767 + 4000 * 127);

  prep::MitSignalInfo s;
  s.format = 8;
  s.adcZero = -32768;
  // The expected value is built in long long: (2147483647 + 32768) * 16 = 34360262640, which does
  // not fit in 32 bits.
  EXPECT_EQ(prep::MitReaderValue(2147483647, s), (2147483647LL + 32768) * 16);
  s.format = 16;
  s.adcZero = 32767;
  // For format 16 the sample minus the ADC zero is -32768 - 32767 = -65535.
  EXPECT_EQ(prep::MitReaderValue(-32768, s), -65535);
}

// A header that declares more samples than the file holds: what is there is
// read, and the file is reported as shorter than its header.
TEST(MitFormat, FileShorterThanItsHeaderIsReadAndReported) {
  prep::test::TestFolder dir;
  constexpr int kFrames = 333333;
  // Format 16 takes two bytes per frame, so 2 * 333333 + 1 bytes hold 333333 whole frames plus one
  // leftover byte.
  std::ofstream(dir / "r.dat", std::ios::binary) << std::string(2 * kFrames + 1, '\x01');
  std::ofstream(dir / "r.hea", std::ios::binary) << "r 1 360 2147483647\nr.dat 16 200 16 0 0\n";
  prep::MitRecord rec;
  std::string error;
  ASSERT_TRUE(prep::OpenMitRecord(dir / "r.hea", rec, error)) << error;
  prep::MitSignalFile f;
  ASSERT_TRUE(
      f.Open(rec.dataFile, rec.format, 1, std::vector<int>{0}, error, rec.header.sampleCount));
  std::vector<int> frame(1);
  while (f.ReadFrame(frame)) {
  }
  EXPECT_EQ(f.FramesRead(), kFrames);
  const std::string message = f.ShortFileMessage();
  EXPECT_NE(message.find("shorter than its header"), std::string::npos) << message;
  EXPECT_NE(message.find("333333"), std::string::npos) << message;
  EXPECT_NE(message.find("2147483647"), std::string::npos) << message;

  prep::MitSignalFile whole;
  // When the expected count equals the frames present, no short-file message is given.
  ASSERT_TRUE(whole.Open(rec.dataFile, rec.format, 1, std::vector<int>{0}, error, kFrames));
  while (whole.ReadFrame(frame)) {
  }
  EXPECT_EQ(whole.ShortFileMessage(), "");
}

// A header line without end is refused with the line named, unread past the
// line bound.
TEST(MitFormat, HeaderLineWithoutEndIsRefused) {
  prep::test::TestFolder dir;
  std::ofstream(dir / "r.hea", std::ios::binary) << "r 1 360 10\n";
  fs::resize_file(dir / "r.hea", std::uintmax_t{2} << 30);
  prep::MitHeader h;
  std::string error;
  EXPECT_FALSE(prep::ReadMitHeaderFile(dir / "r.hea", h, error));
  EXPECT_NE(error.find("line 2 is longer than"), std::string::npos) << error;
  EXPECT_FALSE(prep::CheckMitHeaderFile(dir / "r.hea").ok);
}

}  // namespace
