/*
 * Checks the DSI ASCII export reader against generated fixtures. Check looks for a marker within
 * the first hundred lines, and Open gives the channel count, rate and first and last times.
 * Reading physical values replaces any value at or beyond ±10000 with the previous sample, counts
 * it, and reports it in a stream warning that ConvertChannel passes into its result. Further cases
 * cover the preview and output scale, refused files, and DsiDataLine's handling of decimal commas
 * and separators.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "prep/core/TestFolder.h"
#include "prep/readers/DsiAsciiFormat.h"
#include "prep/readers/PhysicalValues.h"

namespace prep {
namespace {

const fs::path kDsi = fs::path(FIXTURE_DIR) / "dsi";

// The generator's channel values (line 3000 of channel 1 holds 10000).
double Value1(int i) { return i == 3000 ? 10000 : (i % 200 - 100) * 0.5; }

TEST(DsiAsciiReader, CheckNeedsTheMarkerInTheFirstHundredLines) {
  const struct {
    const char* file;
    bool ok;
  } cases[] = {{"export.ascii", true},     {"comma.ascii", true}, {"marker100.ascii", true},
               {"marker101.ascii", false}, {"tiny.ascii", false}, {"missing.ascii", false}};
  for (const auto& c : cases) EXPECT_EQ(TDsiAsciiReader().Check(kDsi / c.file).ok, c.ok) << c.file;
}

TEST(DsiAsciiReader, FactsOfTheExport) {
  for (const char* file : {"export.ascii", "comma.ascii"}) {
    TDsiAsciiReader r;
    std::string error;
    ASSERT_TRUE(r.Open(kDsi / file, error)) << error;
    EXPECT_EQ(r.ChannelCount(), 2) << file;
    EXPECT_NEAR(r.RateHz(), 500, 1e-6) << file;
    EXPECT_DOUBLE_EQ(r.FirstTime(), 0);
    // 10 s at 500 Hz is 5000 samples; the last one lies at 4999 / 500 = 9.998 s, while the
    // duration is the whole 10 s.
    EXPECT_DOUBLE_EQ(r.LastTime(), 9.998);
    EXPECT_EQ(r.DurationS(), 10);
  }
}

TEST(DsiAsciiReader, SamplesStartAtTheFirstDataLineAndOutOfRangeRepeats) {
  TDsiAsciiReader point, comma;
  std::string error;
  ASSERT_TRUE(point.Open(kDsi / "export.ascii", error)) << error;
  ASSERT_TRUE(comma.Open(kDsi / "comma.ascii", error)) << error;
  const auto v = test::PhysicalValues(point, 1);
  ASSERT_EQ(v.size(), 5000u);  // the numeric header line is no sample
  for (int i = 0; i < 5000; ++i)
    EXPECT_DOUBLE_EQ(v[static_cast<std::size_t>(i)], i == 3000 ? Value1(2999) : Value1(i)) << i;
  EXPECT_EQ(point.Repeated(), 1);
  EXPECT_EQ(point.StreamWarning(),
            "1 value at or beyond +/-10000 was replaced by the previous sample.");
  // The comma-decimal export gives exactly the same values.
  EXPECT_EQ(test::PhysicalValues(comma, 1), v);
  // The warning stays set until it is cleared, so it is cleared first to show that channel 2's
  // read raises none.
  point.ClearStreamWarning();
  const auto v2 = test::PhysicalValues(point, 2);
  EXPECT_DOUBLE_EQ(v2[4999], -49.99);
  EXPECT_EQ(point.StreamWarning(), "");
  // The conversion hands the count on to the window.
  test::TestFolder dir;
  const TConversionResult res = ConvertChannel(point, 1, TViewSettings{}, dir / "Temp1.tmp", {});
  ASSERT_TRUE(res.ok) << res.message;
  EXPECT_NE(res.streamWarning.find("1 value at"), std::string::npos);
  EXPECT_EQ(res.samples, 5000);
}

TEST(DsiAsciiReader, PreviewAndOutputScale) {
  TDsiAsciiReader r;
  std::string error;
  ASSERT_TRUE(r.Open(kDsi / "export.ascii", error)) << error;
  std::vector<std::vector<double>> preview;
  ASSERT_TRUE(r.ReadPreview(preview, error));
  ASSERT_EQ(preview.size(), 2u);
  EXPECT_EQ(preview[0].size(), 4001u);
  // The preview's peak R (50 mV on channel 1) maps to 1024 counts.
  EXPECT_DOUBLE_EQ(r.Scale(1).fullScale, 200);
  // Output maps fullScale 200 to 4096: 50 × 4096 / 200 = 1024, and a zero adjustment of 10 adds 10
  // % of 4096, which is 409.6.
  EXPECT_DOUBLE_EQ(r.OutputValue(50, 1, TViewSettings{}), 1024);
  TViewSettings view;
  view.zeroAdjust = 10;
  EXPECT_DOUBLE_EQ(r.OutputValue(0, 1, view), 409.6);
}

TEST(DsiAsciiReader, BrokenFilesGiveAMessage) {
  for (const char* file :
       {"same_time.ascii", "no_data.ascii", "marker101.ascii", "missing.ascii"}) {
    TDsiAsciiReader r;
    std::string error;
    EXPECT_FALSE(r.Open(kDsi / file, error)) << file;
    EXPECT_FALSE(error.empty()) << file;
  }
}

TEST(DsiAsciiReader, DataLines) {
  std::vector<double> c;
  // Commas are read as decimal points, and tabs or runs of spaces separate the columns.
  EXPECT_TRUE(DsiDataLine("0,004\t-1,5  2.25", c));
  EXPECT_EQ(c, (std::vector<double>{0.004, -1.5, 2.25}));
  EXPECT_FALSE(DsiDataLine("Time Ch1", c));
  EXPECT_FALSE(DsiDataLine("------", c));
  // The length 4 keeps a NUL after "1 2" in the string, and a line holding it is refused.
  EXPECT_FALSE(DsiDataLine(std::string("1 2\0", 4), c));
}

}  // namespace
}  // namespace prep
