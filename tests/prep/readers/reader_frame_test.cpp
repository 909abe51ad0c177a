// The reader frame: the conversion's clipping, refusals and clean-up, the
// channel and offset steps, and the MIT reader's own output mapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "prep/core/TestFolder.h"
#include "prep/handover/HandOverFiles.h"
#include "prep/readers/MemoryReader.h"
#include "prep/readers/MitReader.h"
#include "prep/readers/ReaderFrame.h"
#include "shared/Numbers.h"

namespace {

using prep::test::MemoryReader;

namespace fs = std::filesystem;
// Record 100 of the MIT-BIH database is looked up in the shared data. The MIT tests skip when it
// is absent.
const fs::path kMitdb = fs::path(SHARED_DATA_DIR) / "mitdb";

// Reads the whole file and turns each pair of bytes into a 16-bit word with WordFromBytes. An odd
// last byte is dropped by the integer division.
std::vector<std::int16_t> Words(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::int16_t> w(b.size() / 2);
  for (std::size_t i = 0; i < w.size(); ++i)
    w[i] = prep::WordFromBytes(reinterpret_cast<const unsigned char*>(b.data() + 2 * i));
  return w;
}

// 100 × 30 × 2048 / 1000 gives 6144. The values 2000, 999 and −5000 fall outside ±32767 and are
// clipped to its ends, which makes three clipped samples. The four trailer words follow; at rateHz
// 250 the first two of them equal 250.
TEST(ReaderFrame, ValuesBeyondTheSampleRangeAreClippedAndCounted) {
  prep::test::TestFolder dir;
  MemoryReader r;
  r.values = {0, 100, 2000, -5000, 999};
  r.channel().rateHz = 250;
  std::string error;
  // The result of Open is not checked: the in-memory reader serves its values without a file.
  r.Open(dir / "x", error);
  prep::TViewSettings view;
  view.gain = 30;  // 2000 × 30 × 2048 / 1000 leaves the 16-bit range
  std::vector<int> progress;
  const auto result =
      prep::ConvertChannel(r, 1, view, dir / "Temp1.tmp", [&](int p) { progress.push_back(p); });
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.clipped, 3);
  EXPECT_FALSE(result.ClipWarning().empty());
  EXPECT_EQ(Words(dir / "Temp1.tmp"),
            (std::vector<std::int16_t>{0, 6144, 32767, -32767, 32767, 250, 250, 11, 111}));
  // Progress must start at 0, end at 100 and never go down.
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

// The samples are rounded as Round rounds: to the nearest whole number, ties
// to even, also next to the ties and at the ends of the range.
TEST(ReaderFrame, SamplesRoundToTheNearestWholeNumberTiesToEven) {
  // Passing raw values through leaves only the frame's clamping and rounding to test.
  struct IdentityReader : MemoryReader {
    double OutputValue(double raw, int, const prep::TViewSettings&) const override { return raw; }
  };
  prep::test::TestFolder dir;
  IdentityReader r;
  r.values = {0.5,
              1.5,
              2.5,
              -0.5,
              -1.5,
              -2.5,
              -0.0,
              0.49999999999999994,
              1.4999999999999998,
              2.5000000000000004,
              -7.5,
              32766.5,
              -32766.5,
              32767.0,
              -32767.4,
              12345.678,
              -0.2,
              1e300,
              -1e300};
  r.channel().rateHz = 250;
  std::string error;
  r.Open(dir / "x", error);
  const auto result = prep::ConvertChannel(r, 1, {}, dir / "Temp1.tmp", {});
  ASSERT_TRUE(result.ok) << result.message;
  std::vector<std::int16_t> expected;
  for (double v : r.values)
    expected.push_back(static_cast<std::int16_t>(Round(std::clamp(v, -32767.0, 32767.0))));
  std::vector<std::int16_t> words = Words(dir / "Temp1.tmp");
  words.resize(r.values.size());  // without the trailer
  EXPECT_EQ(words, expected);
  // 0.5, 1.5, 2.5, −0.5, −1.5 and −2.5 give 0, 2, 2, 0, −2 and −2.
  EXPECT_EQ((std::vector<std::int16_t>(words.begin(), words.begin() + 6)),
            (std::vector<std::int16_t>{0, 2, 2, 0, -2, -2}));
}

// A long channel is converted block by block: every sample lands in its
// place across the block ends, and the progress goes up a percent at a time
// (or by larger steps when there are fewer than 100 samples).
TEST(ReaderFrame, LongChannelsKeepEverySampleAndReportEachPercent) {
  struct IdentityReader : MemoryReader {
    double OutputValue(double raw, int, const prep::TViewSettings&) const override { return raw; }
  };
  prep::test::TestFolder dir;
  // The counts are 5 (fewer than 100, so progress moves in larger steps), 8192, and 20011, which
  // is odd and not a round number.
  for (std::size_t count : {std::size_t{5}, std::size_t{8192}, std::size_t{20011}}) {
    IdentityReader r;
    // Taking i modulo 30000 keeps every value within 16 bits, so the identity conversion must
    // reproduce it exactly.
    for (std::size_t i = 0; i < count; ++i) r.values.push_back(static_cast<double>(i % 30000));
    r.channel().rateHz = 250;
    std::string error;
    r.Open(dir / "x", error);
    std::vector<int> progress;
    const auto result =
        prep::ConvertChannel(r, 1, {}, dir / "Temp1.tmp", [&](int p) { progress.push_back(p); });
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.samples, static_cast<std::int64_t>(count));
    std::vector<std::int16_t> words = Words(dir / "Temp1.tmp");
    // The file holds the count of samples plus the four trailer words.
    ASSERT_EQ(words.size(), count + 4) << count;  // the samples and the trailer
    words.resize(count);
    std::vector<std::int16_t> expected;
    for (double v : r.values) expected.push_back(static_cast<std::int16_t>(v));
    EXPECT_EQ(words, expected) << count;
    std::vector<int> percents;
    if (count < 100) {
      // With 5 samples, each sample is 20 percent.
      percents = {0, 20, 40, 60, 80, 100};
    } else {
      for (int p = 0; p <= 100; ++p) percents.push_back(p);
    }
    percents.push_back(100);  // the end of the conversion says so once more
    EXPECT_EQ(progress, percents) << count;
  }
}

TEST(ReaderFrame, RatesTheTrailerCannotCarryAreRefused) {
  prep::test::TestFolder dir;
  // 0.4 rounds to 0, and 32767.6 rounds to 32768, one past the 16-bit maximum. Each of these rates
  // is refused before any file is written.
  for (double rate : {0.4, 0.0, 32767.6, 40000.0}) {
    MemoryReader r;
    r.values = {1, 2, 3};
    r.channel().rateHz = rate;
    const auto result = prep::ConvertChannel(r, 1, {}, dir / "Temp1.tmp", nullptr);
    EXPECT_FALSE(result.ok) << rate;
    EXPECT_FALSE(result.message.empty());
    EXPECT_FALSE(fs::exists(dir / "Temp1.tmp"));
  }
}

// The channel has a rate but no values.
TEST(ReaderFrame, AChannelWithoutSamplesIsNotConverted) {
  prep::test::TestFolder dir;
  MemoryReader r;
  r.channel().rateHz = 500;
  const auto result = prep::ConvertChannel(r, 1, {}, dir / "Temp1.tmp", nullptr);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.message.empty());
  EXPECT_FALSE(fs::exists(dir / "Temp1.tmp"));
}

// A Temp1.tmp from an earlier run is already there. After the failure it must be gone as well, and
// only source.rec may remain in the folder.
TEST(ReaderFrame, AFailedConversionLeavesNoSampleFileAndTheSource) {
  prep::test::TestFolder dir;
  std::ofstream(dir / "Temp1.tmp") << "an earlier recording";
  std::ofstream(dir / "source.rec") << "source";
  MemoryReader r;
  r.values.assign(1000, 5);
  r.channel().rateHz = 500;
  // Reading fails halfway through, so the conversion has already started writing when it fails.
  r.failAfterHalf = true;
  std::string error;
  r.Open(dir / "source.rec", error);
  const auto result = prep::ConvertChannel(r, 1, {}, dir / "Temp1.tmp", nullptr);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "Cannot read the recording.");
  EXPECT_FALSE(fs::exists(dir / "Temp1.tmp"));
  EXPECT_TRUE(fs::exists(dir / "source.rec"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ReaderFrame, ChannelAndOffsetSteps) {
  // A channel outside 1 … count falls back to 1. Next and previous wrap around at the ends.
  EXPECT_EQ(prep::CheckedChannel(0, 3), 1);
  EXPECT_EQ(prep::CheckedChannel(-4, 3), 1);
  EXPECT_EQ(prep::CheckedChannel(4, 3), 1);
  EXPECT_EQ(prep::CheckedChannel(3, 3), 3);
  EXPECT_EQ(prep::NextChannel(3, 3), 1);
  EXPECT_EQ(prep::NextChannel(1, 3), 2);
  EXPECT_EQ(prep::PreviousChannel(1, 3), 3);
  // The zero adjustment steps by the given amount and stops at ±100: 99 + 1 gives 100, and 100 + 1
  // stays at 100.
  EXPECT_EQ(prep::StepZeroAdjust(100, 1), 100);
  EXPECT_EQ(prep::StepZeroAdjust(-100, -1), -100);
  EXPECT_EQ(prep::StepZeroAdjust(99, 1), 100);
  // 3723.5 s is 1 h 2 min 3.5 s.
  EXPECT_EQ(prep::DurationText(3723.5), "01 : 02 : 03.500");
  // A duration from a damaged header: the time of day it ends at, never a cast out of range.
  EXPECT_EQ(prep::DurationText(86400 + 3723.5), "01 : 02 : 03.500");
  EXPECT_EQ(prep::DurationText(1.64859e121).size(), std::string("00 : 00 : 00.000").size());
  EXPECT_EQ(prep::DurationText(1e308), "00 : 00 : 00.000");
  // The name as it is on disk.
  EXPECT_EQ(prep::DeleteSourceQuestion("/data/rec/Ecg1.edf"),
            "Do you really want to delete Ecg1.edf?");
}

// DisplayBuffer multiplies by the channel's scale 2, giving 20, 40 and 60. PreviewCurve inverts
// each value, adds the offset 5, applies gain 3 and adds the zero line: (−20 + 5) × 3 − 100 gives
// −145. x counts samples at 100 Hz, and endS equals the 40 passed to DisplayBuffer.
TEST(ReaderFrame, PreviewCurveDrawsGainOffsetAndInversion) {
  MemoryReader r;
  r.values = {10, 20, 30};
  r.channel().rateHz = 100;
  r.channel().scale = 2;
  r.channel().offset = 5;
  std::string error;
  r.Open("x", error);
  const auto display = prep::DisplayBuffer(r.values, r.channel(), false, 0.5, 40);
  EXPECT_EQ(display, (std::vector<double>{20, 40, 60}));
  prep::TViewSettings view;
  view.gain = 3;
  view.zeroAdjust = -10;
  view.invert = true;
  const auto curve = prep::PreviewCurve(r, 1, display, view);
  EXPECT_DOUBLE_EQ(curve.zeroLine, -100);
  EXPECT_EQ(curve.y,
            (std::vector<double>{(-20 + 5) * 3 - 100, (-40 + 5) * 3 - 100, (-60 + 5) * 3 - 100}));
  EXPECT_EQ(curve.x, (std::vector<double>{0.01, 0.02, 0.03}));
  EXPECT_DOUBLE_EQ(curve.endS, 40);
}

// 650000 samples at 360 Hz last 1805.556 s, which is 00 : 30 : 05.556.
TEST(MitReader, Record100ConvertsWithTheReadersOwnMapping) {
  if (!fs::exists(kMitdb / "100.hea")) GTEST_SKIP() << "shared data missing: mitdb/100";
  prep::test::TestFolder dir;
  prep::TMitReader r;
  std::string error;
  ASSERT_TRUE(r.Check(kMitdb / "100.hea").ok);
  ASSERT_TRUE(r.Open(kMitdb / "100.hea", error)) << error;
  EXPECT_EQ(r.ChannelCount(), 2);
  EXPECT_EQ(r.Channel(1).id, "MLII");
  EXPECT_EQ(r.SourceToDelete(), kMitdb / "100.dat");
  std::vector<std::vector<double>> preview;
  ASSERT_TRUE(r.ReadPreview(preview, error));
  // The reader gives the first sample as 995 minus 1024.
  EXPECT_EQ(preview[0].front(), 995 - 1024);
  prep::TViewSettings view;
  view.gain = 4;
  view.zeroAdjust = 50;  // the formats other than 8 write no offset
  view.invert = true;
  const auto result = prep::ConvertChannel(r, 1, view, dir / "Temp1.tmp", nullptr);
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.samples, 650000);
  EXPECT_EQ(result.samplingRateHz, 360);
  const auto w = Words(dir / "Temp1.tmp");
  // After inversion and gain 4, the first word is −(995 − 1024) × 4, which is 116. The zero
  // adjustment adds nothing.
  EXPECT_EQ(w.front(), -(995 - 1024) * 4);
  const auto rows = r.ChannelInfoRows(1);
  EXPECT_EQ(rows[4].value, "Format212");
  EXPECT_EQ(rows[5].value, "00 : 30 : 05.556");
}

// Format 212 with two signals takes 3 bytes per frame, so 3000 bytes give 1000 frames.
TEST(MitReader, TruncatedDataAndDamagedHeaderEndInMessagesOrShortOutput) {
  if (!fs::exists(kMitdb / "100.hea")) GTEST_SKIP() << "shared data missing: mitdb/100";
  prep::test::TestFolder dir;
  fs::copy_file(kMitdb / "100.hea", dir / "100.hea");
  {
    std::ifstream in(kMitdb / "100.dat", std::ios::binary);
    std::string b(3 * 1000, '\0');
    in.read(b.data(), static_cast<std::streamsize>(b.size()));
    std::ofstream(dir / "100.dat", std::ios::binary) << b;
  }
  prep::TMitReader r;
  std::string error;
  ASSERT_TRUE(r.Open(dir / "100.hea", error)) << error;
  std::vector<std::vector<double>> preview;
  ASSERT_TRUE(r.ReadPreview(preview, error));
  ASSERT_EQ(preview[0].size(), 4000u);
  // The preview is still 4000 samples long: past frame 1000 it repeats the last value read.
  EXPECT_EQ(preview[0][3999], preview[0][999]);  // the last value repeats
  const auto result = prep::ConvertChannel(r, 1, {}, dir / "Temp1.tmp", nullptr);
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.samples, 1000);

  // This header gives a rate of 360.5, and both Check and Open refuse it, Open with an error text.
  std::ofstream(dir / "bad.hea")
      << "bad 2 360.5 650000\n100.dat 212 200 11 1024 995 -22131 0 MLII\n";
  EXPECT_FALSE(r.Check(dir / "bad.hea").ok);
  EXPECT_FALSE(r.Open(dir / "bad.hea", error));
  EXPECT_FALSE(error.empty());
}

// A data file cut short: what is there is converted, and the warning names it
// against what the header declares, in samples and in time.
TEST(MitReader, CutDataFileIsConvertedWithAWarning) {
  if (!fs::exists(kMitdb / "100.hea")) GTEST_SKIP() << "shared data missing: mitdb/100";
  prep::test::TestFolder dir;
  fs::copy_file(kMitdb / "100.hea", dir / "100.hea");
  fs::copy_file(kMitdb / "100.dat", dir / "100.dat");
  prep::TMitReader r;
  std::string error;
  ASSERT_TRUE(r.Open(dir / "100.hea", error)) << error;
  // The uncut data file gives no warning.
  EXPECT_EQ(prep::ConvertChannel(r, 1, {}, dir / "Temp1.tmp", nullptr).streamWarning, "");

  struct Case {
    std::uintmax_t bytes;  // format 212, two signals: 3 bytes a frame
    std::int64_t frames;
    const char* converted;
  };
  // 999999 bytes make 333333 frames, which at 360 Hz last 925.925 s, or 00 : 15 : 25.925. With
  // 3001 bytes, the extra byte makes no frame, leaving 1000 frames or 2.778 s.
  for (const Case& c :
       {Case{999999, 333333, "00 : 15 : 25.925"}, Case{3000, 1000, "00 : 00 : 02.778"},
        Case{3001, 1000, "00 : 00 : 02.778"}}) {
    SCOPED_TRACE(c.bytes);
    fs::resize_file(dir / "100.dat", c.bytes);
    // The record is opened again after each cut so the reader sees the new length.
    ASSERT_TRUE(r.Open(dir / "100.hea", error)) << error;
    const auto res = prep::ConvertChannel(r, 2, {}, dir / "Temp1.tmp", nullptr);
    ASSERT_TRUE(res.ok) << res.message;
    EXPECT_EQ(res.samples, c.frames);
    const std::string& w = res.streamWarning;
    EXPECT_NE(w.find("shorter than its header: it holds " + std::to_string(c.frames) +
                     " samples per signal, the header declares 650000"),
              std::string::npos)
        << w;
    EXPECT_NE(w.find(std::string("lasts ") + c.converted + " of the 00 : 30 : 05.556 declared"),
              std::string::npos)
        << w;
  }
}

}  // namespace
