/*
 * Tests the hand-over files in a temporary TestFolder: their fixed names, the sample file with its
 * rate trailer, RR text lines and files, event-marker files, and deleting and copying. Each test
 * writes files with the prep writers or with raw streams, reads them back with the matching
 * reader, and checks both the bytes on disk and the parsed fields. The only state is the set of
 * files each test creates in its own folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "prep/core/DetectionRun.h"
#include "prep/core/TestFolder.h"
#include "prep/handover/HandOverFiles.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary so that zero bytes and CRLF pairs come back unchanged for byte-exact
// comparisons.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// All four names are fixed names directly under the work folder passed in.
TEST(HandOverFiles, OneSpellingPerName) {
  const fs::path w = "/work";
  EXPECT_EQ(prep::ECGTempFile(w), fs::path("/work/Temp1.tmp"));
  EXPECT_EQ(prep::UnfilteredECGFile(w), fs::path("/work/Temp4.tmp"));
  EXPECT_EQ(prep::RRTempFile(w), fs::path("/work/Temp.tmp"));
  EXPECT_EQ(prep::EventMarkerFile(w), fs::path("/work/Temp.ema"));
}

// The cases show that the factor is the rate divided by 500. 359.6 gives 0.72, which is 360/500,
// so the stored rate is a whole number.
TEST(HandOverFiles, SampleFileTrailerGivesTheRate) {
  prep::test::TestFolder dir;
  std::vector<std::int16_t> samples(1000, 7);
  std::string error;
  struct Case {
    double rate;
    double rateFactor;
  } cases[] = {{500, 1.0}, {250, 0.5}, {1000, 2.0}, {359.6, 0.72}};
  for (const auto& c : cases) {
    ASSERT_TRUE(prep::WriteSampleFile(dir / "Temp1.tmp", samples, c.rate, error)) << error;
    // 2008 bytes are 1000 samples of 2 bytes plus an 8-byte trailer, which is why words is 1004
    // but SampleCount is 1000.
    EXPECT_EQ(fs::file_size(dir / "Temp1.tmp"), 2008u);
    prep::SampleFileInfo info;
    ASSERT_TRUE(prep::InspectSampleFile(dir / "Temp1.tmp", info, error));
    EXPECT_TRUE(info.hasTrailer);
    EXPECT_EQ(info.words, 1004u);
    EXPECT_EQ(info.SampleCount(), 1000u);
    // With a trailer present, the fallback argument 9 is ignored; only the trailer's rate decides
    // the result.
    EXPECT_DOUBLE_EQ(prep::RateFactorFromTrailer(info, 9), c.rateFactor);
  }
  const std::string bytes = ReadAll(dir / "Temp1.tmp");
  // After the loop the file holds the last case's trailer, so these are the 8 bytes written for
  // 359.6 Hz.
  EXPECT_EQ(bytes.substr(2000), std::string("\x68\x01\x68\x01\x0b\x00\x6f\x00", 8));

  // A rate the 16-bit rate word cannot hold is refused and nothing is written.
  for (double rate : {32768.0, 40000.0, 0.0, -5.0}) {
    error.clear();
    EXPECT_FALSE(prep::WriteSampleFile(dir / "new.tmp", samples, rate, error)) << rate;
    EXPECT_NE(error.find("cannot be stored"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "new.tmp"));
  }
  EXPECT_TRUE(prep::WriteSampleFile(dir / "new.tmp", samples, 32767, error));

  // Without a trailer every word is a sample and the fallback rate holds; words
  // that happen to end in 11, 111 count as a trailer.
  std::ofstream(dir / "raw.tmp", std::ios::binary) << std::string(2000, '\0');
  prep::SampleFileInfo info;
  ASSERT_TRUE(prep::InspectSampleFile(dir / "raw.tmp", info, error));
  EXPECT_FALSE(info.hasTrailer);
  EXPECT_EQ(info.SampleCount(), 1000u);
  EXPECT_DOUBLE_EQ(prep::RateFactorFromTrailer(info, 1.0), 1.0);
  // A four-word file whose last words match the trailer pattern is read as a trailer, here with
  // rate word 1.
  std::ofstream(dir / "odd.tmp", std::ios::binary)
      << std::string("\x01\x00\xe8\x03\x0b\x00\x6f\x00", 8);
  ASSERT_TRUE(prep::InspectSampleFile(dir / "odd.tmp", info, error));
  EXPECT_TRUE(info.hasTrailer);
  EXPECT_EQ(info.trailerRate, 1);
  // A missing file makes InspectSampleFile return false.
  EXPECT_FALSE(prep::InspectSampleFile(dir / "none.tmp", info, error));
}

// A positive trailer rate gives rate/500 (1000 gives 2.0, 256 gives 0.512). A zero or negative
// rate, or no trailer, falls back by input kind: kind 1 gives 1.0, and kind 5 keeps the current
// factor.
TEST(HandOverFiles, RunRateFactorTakesTheTrailerElseTheKindsFallback) {
  struct Case {
    bool hasTrailer;
    std::int16_t trailerRate;
    int inputFormat;
    double current, expected;
  } cases[] = {
      {true, 1000, 1, 0.7, 2.0},   // the trailer wins over every fallback
      {true, 256, 5, 0.7, 0.512},  //
      {true, 0, 1, 0.7, 1.0},      // a rate word of 0 is no rate: kind 1 is 500 Hz
      {true, -3, 5, 0.7, 0.7},     // nor a negative one: the current factor stays
      {false, 0, 1, 0.7, 1.0},     //
      {false, 0, 5, 0.7, 0.7},
  };
  for (const auto& c : cases) {
    prep::SampleFileInfo info;
    info.hasTrailer = c.hasTrailer;
    info.trailerRate = c.trailerRate;
    EXPECT_EQ(prep::RunRateFactor(info, c.inputFormat, c.current), c.expected)
        << c.trailerRate << " " << c.inputFormat;
  }
}

TEST(HandOverFiles, RRLinesAreWrittenAndReadWithDotDecimals) {
  // Both fields are written with two decimals, a tab and CRLF; 0.005 rounds up to 0.01.
  EXPECT_EQ(prep::FormatRRLine({1234.5, 812}), "1234.50\t812.00\r\n");
  EXPECT_EQ(prep::FormatRRLine({0.005, 0}), "0.01\t0.00\r\n");
  prep::RRLine line;
  ASSERT_TRUE(prep::ParseRRLine("1234.50\t812.00", line));
  EXPECT_DOUBLE_EQ(line.rrMs, 812);
  // Space as well as tab separates the fields. A comma decimal or a single field is refused.
  ASSERT_TRUE(prep::ParseRRLine("1234 812", line)) << "the WAV reader's blank";
  EXPECT_DOUBLE_EQ(line.timeMs, 1234);
  EXPECT_FALSE(prep::ParseRRLine("1234,50\t812,00", line));
  EXPECT_FALSE(prep::ParseRRLine("1234.50", line));

  prep::test::TestFolder dir;
  std::string error;
  ASSERT_TRUE(prep::WriteTextFileAtomically(
      dir / "Temp.tmp",
      "01.02.2003\t10:00:00\r\n" + prep::FormatRRLine({2904, 0}) + prep::FormatRRLine({3704, 800}),
      error));
  prep::RRFileContent content;
  ASSERT_TRUE(prep::ReadRRTempFile(dir / "Temp.tmp", true, content, error)) << error;
  ASSERT_EQ(content.lines.size(), 2u);
  EXPECT_DOUBLE_EQ(content.lines[0].rrMs, 0) << "the first line carries no interval";
  // endTimeMs is the time field of the last line.
  EXPECT_DOUBLE_EQ(content.endTimeMs, 3704);
  EXPECT_FALSE(prep::ReadRRTempFile(dir / "Temp.tmp", false, content, error));
  EXPECT_EQ(error, "Invalid numeric input in line 1 of Temp.tmp.");
}

TEST(HandOverFiles, MarkerFilesReadTimesAndLabels) {
  prep::test::TestFolder dir;
  std::ofstream(dir / "Temp.ema", std::ios::binary)
      << "1500\tStart #2 [ok]\r\n1500,5\tX\r\n2000\r\n";
  prep::TMarkerList list;
  std::string warning;
  prep::ReadMarkerFile(dir / "Temp.ema", list, warning);
  EXPECT_TRUE(warning.empty());
  EXPECT_TRUE(list.MarkersPresent);
  ASSERT_EQ(list.MarkerCount, 3);
  EXPECT_DOUBLE_EQ(list.MarkerTimes[0], 1.5);
  EXPECT_EQ(list.MarkerLabels[0], "Start 2 ok");
  EXPECT_DOUBLE_EQ(list.MarkerTimes[1], 1.5005);
  EXPECT_DOUBLE_EQ(list.MarkerTimes[2], 2.0);
  EXPECT_EQ(list.MarkerLabels[2], "");

  // More lines than MarkerCount can hold: the first 255 are kept, with a warning.
  std::vector<prep::MarkerLine> many;
  for (int i = 0; i < 300; ++i)
    many.push_back({std::to_string(i * 1000), std::string(1, 'm').append(std::to_string(i))});
  std::string error;
  ASSERT_TRUE(prep::WriteMarkerFile(dir / "Temp2.ema", many, error)) << error;
  prep::ReadMarkerFile(dir / "Temp2.ema", list, warning);
  EXPECT_EQ(list.MarkerCount, 255);
  EXPECT_EQ(list.MarkerTimes.size(), 255u);
  EXPECT_EQ(list.MarkerLabels.back(), "m254");
  EXPECT_EQ(warning, "The event-marker file holds 300 markers; only the first 255 are used.");

  // A missing marker file gives an empty, not-present list, with no error.
  prep::ReadMarkerFile(dir / "none.ema", list, warning);
  EXPECT_FALSE(list.MarkersPresent);
  EXPECT_EQ(list.MarkerCount, 0);
}

TEST(HandOverFiles, DeleteAndCopy) {
  prep::test::TestFolder dir;
  // Deleting a file that is not there returns an empty message.
  EXPECT_EQ(prep::DeleteHandOverFile(dir / "Temp4.tmp"), "") << "a missing file is no error";
  std::ofstream(dir / "a.bin", std::ios::binary) << std::string("\x00\x01\xff", 3);
  std::string error;
  // The copy is byte-exact, including a zero byte and 0xff.
  ASSERT_TRUE(prep::CopyFileTXT(dir / "a.bin", dir / "b.bin", error)) << error;
  EXPECT_EQ(ReadAll(dir / "b.bin"), std::string("\x00\x01\xff", 3));
  // A failed copy leaves no destination file behind.
  EXPECT_FALSE(prep::CopyFileTXT(dir / "none", dir / "c.bin", error));
  EXPECT_FALSE(fs::exists(dir / "c.bin"));
  EXPECT_EQ(prep::DeleteHandOverFile(dir / "a.bin"), "");
  EXPECT_FALSE(fs::exists(dir / "a.bin"));
  // A folder in the file's place cannot be erased as a file.
  fs::create_directories(dir / "Temp.ema" / "x");
  EXPECT_EQ(prep::DeleteHandOverFile(dir / "Temp.ema"), "File I/O error.");
}

}  // namespace
