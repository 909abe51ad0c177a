// The check after a detection run: when the beats found cannot be a heart
// rhythm, the warning names the Rescale value that brings the signal to the
// detector's working amplitude.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prep/core/DetectionRun.h"
#include "prep/core/TestFolder.h"
#include "prep/core/Variable.h"
#include "prep/handover/HandOverFiles.h"

namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool WriteRRFile(const fs::path& path, const std::vector<prep::RRLine>& lines) {
  std::string text, error;
  for (const auto& l : lines) text += prep::FormatRRLine(l);
  return prep::WriteTextFileAtomically(path, text, error);
}

TEST(DetectionCheck, VerdictOnBeatCountAndMedianRR) {
  struct Case {
    const char* what;
    std::size_t beats;
    std::vector<double> rr;
    double durationS;
    bool plausible;
    const char* reason;  // a part of the reason, when not plausible
    double median;
  };
  const Case cases[] = {
      {"nothing found", 0, {}, 60, false, "No beats", 0},
      {"12 beats in 61.9 s", 12, {0, 1642, 1600, 9100, 1700}, 61.9, false, "one per 3 s", 1671},
      {"one per 3 s exactly", 20, std::vector<double>(20, 800), 60, true, "", 800},
      {"just under one per 3 s", 19, std::vector<double>(19, 800), 60, false, "one per 3 s", 800},
      {"only first lines and gaps", 30, std::vector<double>(30, 0), 60, false, "No RR interval", 0},
      {"double detections", 300, std::vector<double>(300, 200), 60, false, "250 to 2000", 200},
      {"edges are plausible", 40, {250, 250, 2000, 2000}, 60, true, "", 1125},
      {"slow beyond 2000 ms", 40, {2001, 2100, 2200}, 60, false, "250 to 2000", 2100},
      {"a normal record", 2267, std::vector<double>(2266, 797), 1805.6, true, "", 797},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const prep::DetectionVerdict v = prep::JudgeDetection(c.beats, c.rr, c.durationS);
    EXPECT_EQ(v.plausible, c.plausible) << v.reason;
    EXPECT_TRUE(Has(v.reason, c.reason)) << v.reason;
    EXPECT_DOUBLE_EQ(v.medianRRMs, c.median);
    EXPECT_EQ(v.beats, c.beats);
  }
}

// The peak ignores the offset of the signal and the rarest spikes; the
// trailer is no sample.
TEST(DetectionCheck, RobustPeakIsThe995thPercentileAroundTheMedian) {
  prep::test::TestFolder dir;
  std::vector<std::int16_t> x;
  for (int i = 0; i < 990; ++i) x.push_back(static_cast<std::int16_t>(-300 + i % 11 - 5));
  for (int i = 0; i < 6; ++i) x.push_back(-300 + 800);
  for (int i = 0; i < 4; ++i) x.push_back(-300 - 5000);
  std::string error;
  ASSERT_TRUE(prep::WriteSampleFile(dir / "Temp1.tmp", x, 500, error)) << error;
  double peak = -1;
  ASSERT_TRUE(prep::SampleFileRobustPeak(dir / "Temp1.tmp", peak, error)) << error;
  EXPECT_DOUBLE_EQ(peak, 800);

  ASSERT_TRUE(
      prep::WriteSampleFile(dir / "flat.tmp", std::vector<std::int16_t>(5000, 7), 500, error));
  ASSERT_TRUE(prep::SampleFileRobustPeak(dir / "flat.tmp", peak, error));
  EXPECT_DOUBLE_EQ(peak, 0);
  EXPECT_FALSE(prep::SampleFileRobustPeak(dir / "missing.tmp", peak, error));
}

TEST(DetectionCheck, SuggestedRescaleBringsThePeakToTheWorkingAmplitude) {
  struct Case {
    double gain, peak, factor, expected;
  };
  const Case cases[] = {
      {1, 735, 1, 3.4},        // 2500 / 735
      {4, 814, 1, 12.3},       // the gain multiplies what is there; three digits
      {1, 735, 3, 1.13},       // the detector's own scale counts
      {2, 5000, 1, 1},         // too large: the gain goes down
      {1, 7350, 1, 0.34},      //
      {1, 0.5, 1, 5000},       //
      {1, 0, 1, 0},            // flat: no gain helps
      {0, 735, 1, 0},          // no gain to change
      {1, 0.01, 1, 10000},     // held within the Rescale edit's range
      {10000, 1e9, 1, 0.025},  //
      {1e-4, 1e9, 1, 0.0001},  //
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(prep::SuggestedRescale(c.gain, c.peak, c.factor), c.expected)
        << c.gain << " " << c.peak << " " << c.factor;
}

TEST(DetectionCheck, WarningNamesTheFindingsAndTheRescale) {
  const prep::DetectionVerdict low = prep::JudgeDetection(12, {0, 1642, 1642, 9100}, 61.9);
  const std::string w = prep::ImplausibleDetectionWarning(low, 1, 735, 1);
  EXPECT_TRUE(Has(w, "12 beats in 61.9 s, median RR 1642 ms")) << w;
  EXPECT_TRUE(Has(w, "too small")) << w;
  EXPECT_TRUE(Has(w, "peak (99.5th percentile) is 735, the detector works at about 2500")) << w;
  EXPECT_TRUE(Has(w, "Rescale 3.4 (now 1)")) << w;

  EXPECT_TRUE(Has(prep::ImplausibleDetectionWarning(low, 1, 9000, 1), "too large"));
  EXPECT_TRUE(Has(prep::ImplausibleDetectionWarning(low, 1, 2300, 1), "close to that already"));
  EXPECT_TRUE(Has(prep::ImplausibleDetectionWarning(low, 1, 0, 1), "flat"));
  // Without a gain to change, the findings are still told.
  const std::string noGain = prep::ImplausibleDetectionWarning(low, 0, 735, 1);
  EXPECT_TRUE(Has(noGain, "too small")) << noGain;
  EXPECT_FALSE(Has(noGain, "Rescale")) << noGain;

  const prep::DetectionVerdict none = prep::JudgeDetection(0, {}, 60);
  EXPECT_TRUE(Has(prep::ImplausibleDetectionWarning(none, 1, 100, 1), "0 beats in 60.0 s."));
  // A few seconds: too short to say anything of the amplitude.
  const prep::DetectionVerdict shortRun = prep::JudgeDetection(0, {}, 2.8);
  const std::string shortText = prep::ImplausibleDetectionWarning(shortRun, 4, 793, 1);
  EXPECT_TRUE(Has(shortText, "0 beats in 2.8 s.\r\nThe recording is too short")) << shortText;
  EXPECT_FALSE(Has(shortText, "Rescale")) << shortText;
  const prep::DetectionVerdict good = prep::JudgeDetection(80, std::vector<double>(80, 750), 60);
  EXPECT_EQ(prep::ImplausibleDetectionWarning(good, 1, 100, 1), "");
}

TEST(DetectionCheck, CurrentRescaleIsTheGainOfTheConversion) {
  prep::ResetVariables();
  prep::Format(prep::FormatSection::MIT).ECGGain = 4;
  prep::Format(prep::FormatSection::BIN).ECGGain = 3;
  prep::SystemECGGain = 2.5;
  struct Case {
    int converterMode, inputKind;
    double gain;
  };
  for (const Case& c : {Case{7, 12, 4}, Case{7, 2, 3}, Case{0, 2, 2.5}, Case{0, 1, 0},
                        Case{7, 1, 0}, Case{0, 12, 0}}) {
    prep::ConverterMode = c.converterMode;
    prep::InputFormat = c.inputKind;
    EXPECT_DOUBLE_EQ(prep::CurrentRescale(), c.gain) << c.converterMode << " " << c.inputKind;
    EXPECT_DOUBLE_EQ(prep::CurrentDetectionOptions().appliedGain, c.gain);
  }
  prep::ResetVariables();
}

// A run whose RR file shows no plausible rhythm gets the warning; the
// detector's scale and the raw samples' system gain count in the peak.
TEST(DetectionCheck, RunOnFilesJudgesTheRRFileAndTheSampleFile) {
  prep::test::TestFolder dir;
  std::vector<std::int16_t> x(30000, 0);
  for (std::size_t i = 0; i < x.size(); i += 100) x[i] = 250;
  std::string error;
  ASSERT_TRUE(prep::WriteSampleFile(dir / "Temp1.tmp", x, 500, error));
  prep::DetectionOptions o;
  o.settings = prep::DefaultStandardDetector(false);
  o.rateFactor = 1;
  o.appliedGain = 1;
  // 60 s, two beats.
  ASSERT_TRUE(WriteRRFile(dir / "Temp.tmp", {{2000, 0}, {3000, 1000}}));
  std::string w = prep::CheckDetectionRun(dir / "Temp1.tmp", dir / "Temp.tmp", o);
  EXPECT_TRUE(Has(w, "2 beats in 60.0 s, median RR 1000 ms")) << w;
  EXPECT_TRUE(Has(w, "Rescale 10 (now 1)")) << w;
  o.settings.scale = 2;
  w = prep::CheckDetectionRun(dir / "Temp1.tmp", dir / "Temp.tmp", o);
  EXPECT_TRUE(Has(w, "Rescale 5 (now 1)")) << w;
  o.settings.scale = 1;
  o.conditioning.applySystemGain = true;
  o.conditioning.systemECGGain = 4;
  o.appliedGain = 4;
  w = prep::CheckDetectionRun(dir / "Temp1.tmp", dir / "Temp.tmp", o);
  EXPECT_TRUE(Has(w, "Rescale 10 (now 4)")) << w;

  std::vector<prep::RRLine> lines{{1000, 0}};
  for (int i = 1; i < 60; ++i) lines.push_back({1000.0 + 1000 * i, 1000});
  ASSERT_TRUE(WriteRRFile(dir / "Temp.tmp", lines));
  EXPECT_EQ(prep::CheckDetectionRun(dir / "Temp1.tmp", dir / "Temp.tmp", o), "");
  // A run that cannot be read says nothing here: the run reports it.
  EXPECT_EQ(prep::CheckDetectionRun(dir / "none.tmp", dir / "Temp.tmp", o), "");
}

// The warning starts from the gain the run was given: the options carry it
// from before the detection, and a conversion gain changed afterwards does
// not reach the check.
TEST(DetectionCheck, WarningNamesTheGainTheRunWasGiven) {
  prep::ResetVariables();
  prep::test::TestFolder dir;
  std::vector<std::int16_t> x(30000, 0);
  for (std::size_t i = 0; i < x.size(); i += 100) x[i] = 250;
  std::string error;
  ASSERT_TRUE(prep::WriteSampleFile(dir / "Temp1.tmp", x, 500, error));
  ASSERT_TRUE(WriteRRFile(dir / "Temp.tmp", {{2000, 0}, {3000, 1000}}));
  prep::ActiveDetector = prep::DefaultStandardDetector(false);
  prep::ConverterMode = 7;
  prep::InputFormat = 12;
  prep::Format(prep::FormatSection::MIT).ECGGain = 4;
  const prep::DetectionOptions o = prep::CurrentDetectionOptions();
  ASSERT_EQ(o.appliedGain, 4);
  prep::Format(prep::FormatSection::MIT).ECGGain = 2;
  const std::string w = prep::CheckDetectionRun(dir / "Temp1.tmp", dir / "Temp.tmp", o);
  EXPECT_TRUE(Has(w, "Rescale 40 (now 4)")) << w;
  prep::ResetVariables();
}

}  // namespace
