/*
 * Checks the DSI raw reader on fixtures in three header layouts (kinds 1 to 3). Check accepts the
 * three signatures and refuses, with a fixed message, channels whose rates differ. Open reports
 * the layout, the physical channel count, the two enabled channels, the rate and per-channel
 * scales. Each physical value must equal Sample() times its channel scale. Further tests cover a
 * file cut inside its data, which keeps its whole frames and gives a warning, the information rows
 * and duration, the peak-based output scale, and broken headers.
 */
#include <gtest/gtest.h>

#include "prep/core/TestFolder.h"
#include "prep/readers/DsiFormat.h"
#include "prep/readers/PhysicalValues.h"

namespace prep {
namespace {

const fs::path kDsi = fs::path(FIXTURE_DIR) / "dsi";

// The generator's raw samples (frame 5 of the first enabled channel: 80 00).
int Sample(int i, int c) { return (i == 5 && c == 0) ? -32768 : (i * 7 + c * 100) % 4000 - 2000; }

TEST(DsiReader, CheckTakesTheThreeSignaturesAndEqualRates) {
  const struct {
    const char* file;
    bool ok;
    const char* detail;
  } cases[] = {{"kind1.raw", true, ""},
               {"kind2.raw", true, ""},
               {"kind3.raw", true, ""},
               {"divisors.raw", false, "Sampling rate MUST be the same in all channels."},
               {"export.ascii", false, ""}};
  for (const auto& c : cases) {
    const TReaderCheck r = TDsiReader().Check(kDsi / c.file);
    EXPECT_EQ(r.ok, c.ok) << c.file;
    EXPECT_EQ(r.detail, c.detail) << c.file;
  }
}

TEST(DsiReader, ThreeLayoutsReadTheirSamples) {
  const struct {
    const char* file;
    int kind, physical;
    double rate, scale1, scale2;
    std::size_t frames;
  } cases[] = {{"kind1.raw", 1, 8, 500, 0.25, 2.5, 1000},
               {"kind2.raw", 2, 3, 1000, 1, 1, 1000},
               {"kind3.raw", 3, 3, 1000, 1, 1, 1000},
               // A block cut short converts its whole frames.
               {"kind1_cut.raw", 1, 8, 500, 0.25, 2.5, 989}};
  for (const auto& c : cases) {
    TDsiReader r;
    std::string error;
    ASSERT_TRUE(r.Open(kDsi / c.file, error)) << c.file << ": " << error;
    EXPECT_EQ(r.HeaderKind(), c.kind);
    EXPECT_EQ(r.PhysicalChannels(), c.physical);
    EXPECT_EQ(r.ChannelCount(), 2);
    // The rate is compared in float precision.
    EXPECT_FLOAT_EQ(static_cast<float>(r.RateHz()), static_cast<float>(c.rate));
    EXPECT_DOUBLE_EQ(r.Channel(1).scale, c.scale1);
    EXPECT_DOUBLE_EQ(r.Channel(2).scale, c.scale2);
    for (int ch = 1; ch <= 2; ++ch) {
      const auto v = test::PhysicalValues(r, ch);
      ASSERT_EQ(v.size(), c.frames) << c.file;
      // Each physical value is the raw sample times its channel's scale; kind 1 uses 0.25 and 2.5,
      // the other kinds use 1.
      for (std::size_t i = 0; i < v.size(); ++i)
        ASSERT_DOUBLE_EQ(v[i],
                         Sample(static_cast<int>(i), ch - 1) * (ch == 1 ? c.scale1 : c.scale2))
            << c.file << " " << i;
    }
    // Every layout, the cut one included, must give the same start time and date.
    EXPECT_EQ(r.StartTime(), "09:05:07");
    EXPECT_EQ(r.StartDate(), "05.03.2004");
  }
}

TEST(DsiReader, DataCutInsideABlockIsConvertedWithAWarning) {
  test::TestFolder dir;
  // The warning names the file and counts whole frames, 989 of 1000; an uncut file gives an empty
  // warning.
  for (auto [file, warning] :
       {std::pair{"kind1_cut.raw",
                  "The file kind1_cut.raw ends inside its data: 989 of 1000 samples were "
                  "converted."},
        std::pair{"kind2.raw", ""}}) {
    TDsiReader r;
    std::string error;
    ASSERT_TRUE(r.Open(kDsi / file, error)) << error;
    const TConversionResult res = ConvertChannel(r, 2, TViewSettings{}, dir / "Temp1.tmp", {});
    ASSERT_TRUE(res.ok) << res.message;
    EXPECT_EQ(res.streamWarning, warning) << file;
  }
}

TEST(DsiReader, InformationAndDuration) {
  TDsiReader k1, k3;
  std::string error;
  ASSERT_TRUE(k1.Open(kDsi / "kind1.raw", error));
  ASSERT_TRUE(k3.Open(kDsi / "kind3.raw", error));
  // Kind 3 adds a sixth row with the duration from the trailer, which kind 1 does not have.
  EXPECT_EQ(k1.FileInfoRows().size(), 5u);
  ASSERT_EQ(k3.FileInfoRows().size(), 6u);
  // The trailer holds two whole records and 7 bytes more: the last whole one counts.
  EXPECT_EQ(k3.FileInfoRows()[5].value, "1:5:9");
  EXPECT_EQ(k3.FileInfoRows()[1].value, "extended, V3.30 and on (AA5555AA)");
  // Kind 3's software key is 116 characters long, while kind 1's is a short text.
  EXPECT_EQ(k3.SoftwareKey().size(), 116u);
  EXPECT_EQ(k1.SoftwareKey(), "Key (one)");
  EXPECT_EQ(k1.UserId(), "User 1");
}

TEST(DsiReader, PeakScalingAndFlatPreview) {
  TDsiReader r;
  std::string error;
  ASSERT_TRUE(r.Open(kDsi / "kind2.raw", error));
  std::vector<std::vector<double>> preview;
  ASSERT_TRUE(r.ReadPreview(preview, error));
  // The preview of kind 2 holds all 1000 frames.
  ASSERT_EQ(preview[0].size(), 1000u);
  // R of channel 1 is |-32768|: the raw sample 80 00.
  EXPECT_DOUBLE_EQ(r.Scale(1).fullScale, 4 * 32768.0);
  EXPECT_DOUBLE_EQ(r.OutputValue(-32768, 1, TViewSettings{}), -1024);
}

TEST(DsiReader, BrokenHeadersGiveAMessage) {
  // A cut header, an oversized count, no enabled channel and a missing file must each fail with a
  // message.
  for (const char* file : {"cut_header.raw", "huge_count.raw", "none_enabled.raw", "missing.raw"}) {
    TDsiReader r;
    std::string error;
    EXPECT_FALSE(r.Open(kDsi / file, error)) << file;
    EXPECT_FALSE(error.empty()) << file;
  }
}

}  // namespace
}  // namespace prep
