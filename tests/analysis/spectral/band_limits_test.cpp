/*
 * Tests the band-limit entry, the small index dialogs and the FFT scale entry. Band limits are
 * loaded into a TBandLimitsEntry from the globals BandLow, BandHigh and BandEnabled.
 * CheckBandLimits or CheckCZFBandLimits turns an entry into an optional fault text. RunBandLimits
 * and RunCZFBandLimits repeat a caller-supplied show step until the entry passes or is cancelled,
 * and store it only when it passes. The fixture installs a scripted prompt, so each test can read
 * back the messages, buttons and beeps the loop produced.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/spectral/BandLimits.h"
#include "analysis/spectral/FFTScale.h"
#include "analysis/spectral/SpectralDialogs.h"
#include "platform/Prompt.h"

using namespace belvaro;

namespace {

class BandLimitsTest : public ::testing::Test {
 protected:
  // ResetVariables runs first so that the band arrays set next are not overwritten; indices 1 to 4
  // are the bands that the fault texts call VLF, LF, HF and VHF, and the bands at indices 0 and 4
  // start disabled.
  void SetUp() override {
    ResetVariables();
    BandLow = {0.0, 0.003, 0.04, 0.15, 0.4};
    BandHigh = {0.003, 0.04, 0.15, 0.4, 1.0};
    BandEnabled = {false, true, true, true, false};
  }
  platform::ScriptedPrompt prompt;
  // Declared after prompt, so it is constructed after the prompt it refers to and destroyed before
  // it.
  platform::ScopedPrompt scoped{prompt};
};

// Loads from whatever the globals hold when it is called, so a test that changes BandHigh or
// BandEnabled first sees those values here.
TBandLimitsEntry Standard() { return LoadBandLimits(0.0033); }

}  // namespace

TEST_F(BandLimitsTest, ChecksOfTheFiveBandEntry) {
  struct Case {
    const char* what;
    std::function<void(TBandLimitsEntry&)> edit;
    TBandLabels labels;
    std::string fault;
  };
  // Equal limits count as a "(max<min)" fault, and a band that starts exactly where the previous
  // one ends passes; BandNames labels change only the spacing of the text.
  const std::vector<Case> cases = {
      {"standard", [](TBandLimitsEntry&) {}, TBandLabels::Short, ""},
      {"none enabled", [](TBandLimitsEntry& e) { e.Enabled.fill(false); }, TBandLabels::Short,
       "Invalid 'ENABLED' entry!"},
      {"equal LF limits", [](TBandLimitsEntry& e) { e.Low[2] = e.High[2] = 0.15; },
       TBandLabels::Short, "Invalid LF SCALE entry!   (max<min)"},
      {"equal LF limits, AR labels", [](TBandLimitsEntry& e) { e.Low[2] = e.High[2] = 0.15; },
       TBandLabels::BandNames, "Invalid  LF SCALE entry!   (max<min)"},
      {"touching bands", [](TBandLimitsEntry& e) { e.High[1] = e.Low[2] = 0.04; },
       TBandLabels::Short, ""},
      {"LF below VLF", [](TBandLimitsEntry& e) { e.Low[2] = 0.039; }, TBandLabels::Short,
       "Invalid LF SCALE entry!   (f_LF_min < f_VLF_max)"},
      {"HF below LF", [](TBandLimitsEntry& e) { e.Low[3] = 0.1; }, TBandLabels::Short,
       "Invalid HF SCALE entry!   (f_HF_min < f_LF_max)"},
      {"VHF below HF",
       [](TBandLimitsEntry& e) {
         // VHF must be enabled for its low limit to be checked: 0.3 lies below the stored HF
         // maximum of 0.4.
         e.Enabled[4] = true;
         e.Low[4] = 0.3;
       },
       TBandLabels::Short, "Invalid VHF SCALE entry!   (f_VHF_min < f_HF_max)"},
      // The edits of a disabled band do not count: its stored limit does.
      {"disabled VLF still bounds LF",
       [](TBandLimitsEntry& e) {
         e.Enabled[1] = false;
         e.High[1] = 0.01;
         // 0.039 is below the stored VLF maximum 0.04, not below the edited 0.01, so the fault
         // still fires.
         e.Low[2] = 0.039;
       },
       TBandLabels::Short, "Invalid LF SCALE entry!   (f_LF_min < f_VLF_max)"},
  };
  for (const auto& c : cases) {
    TBandLimitsEntry e = Standard();
    c.edit(e);
    // value_or("") maps a passing entry to the empty string that the passing cases expect.
    EXPECT_EQ(CheckBandLimits(e, c.labels).value_or(""), c.fault) << c.what;
  }
  // The stored VLF maximum is now 0.05 with VLF disabled, so an LF minimum of 0.04 is below it and
  // is rejected.
  BandHigh[1] = 0.05;
  BandEnabled[1] = false;
  TBandLimitsEntry e = Standard();
  e.Low[2] = 0.04;
  EXPECT_EQ(CheckBandLimits(e, TBandLabels::Short).value_or(""),
            "Invalid LF SCALE entry!   (f_LF_min < f_VLF_max)");
}

// A rejected entry is shown again as entered and never stored; Cancel after
// it leaves the settings as they were.
TEST_F(BandLimitsTest, RejectedEntryIsShownAgainAndNeverStored) {
  const auto before = BandLow;
  double nu = 0.0033;
  std::vector<TBandLimitsEntry> shown;
  // The first show returns LF low 0.01, which is under VLF max 0.04. That gives one Retry message
  // and one beep, and the bad entry is shown again; the second show returns nullopt, which is
  // Cancel.
  bool accepted = RunBandLimits(
      [&](const TBandLimitsEntry& e) -> std::optional<TBandLimitsEntry> {
        shown.push_back(e);
        if (shown.size() == 2) return std::nullopt;
        TBandLimitsEntry bad = e;
        bad.Low[2] = 0.01;
        // These edits would change nu and enable band 0 if anything were stored; the checks below
        // show that nothing is.
        bad.NuLowLimit = 0.5;
        bad.Enabled[0] = true;
        return bad;
      },
      nu, TBandLabels::Short);
  EXPECT_FALSE(accepted);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_DOUBLE_EQ(shown[1].Low[2], 0.01);
  EXPECT_TRUE(shown[1].Enabled[0]);
  EXPECT_EQ(BandLow, before);
  EXPECT_FALSE(BandEnabled[0]);
  EXPECT_DOUBLE_EQ(nu, 0.0033);
  ASSERT_EQ(prompt.Messages().size(), 1u);
  EXPECT_EQ(prompt.Messages()[0].text, "Invalid LF SCALE entry!   (f_LF_min < f_VLF_max)");
  EXPECT_EQ(prompt.Messages()[0].buttons, platform::PromptButtons::Retry);
  EXPECT_EQ(prompt.Beeps(), 1);
}

// VHF low 0.45 lies above HF max 0.4, so the entry passes with no message; the nu value is stored
// in its slot as 0.0033 × 100000 = 330.
TEST_F(BandLimitsTest, AcceptedEntryIsStoredWithTheNuSlot) {
  double nu = 0;
  const bool accepted = RunBandLimits(
      [&](const TBandLimitsEntry& e) -> std::optional<TBandLimitsEntry> {
        TBandLimitsEntry r = e;
        r.Enabled[4] = true;
        r.Low[4] = 0.45;
        r.High[0] = 0.9;  // a disabled band's edit is not taken
        r.NuLowLimit = 0.0033;
        return r;
      },
      nu, TBandLabels::Short);
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(BandEnabled[4]);
  EXPECT_DOUBLE_EQ(BandLow[4], 0.45);
  // Band 0 is disabled, so its stored maximum 0.003 is kept.
  EXPECT_DOUBLE_EQ(BandHigh[0], 0.003);
  EXPECT_DOUBLE_EQ(nu, 0.0033);
  EXPECT_EQ(Slot(Common::Spectral::NuLowLimit), 330);
  EXPECT_TRUE(prompt.Messages().empty());
}

// The CZF check covers only VLF, LF and HF, yet it still compares VLF against the stored band-0
// maximum 0.003, so a VLF low of 0.002 fails.
TEST_F(BandLimitsTest, ThreeBandsOfTheCZFWindow) {
  TBandLimitsEntry e = LoadBandLimits(0);
  e.Low[1] = 0.002;  // below the stored ULF upper limit, which is not shown
  EXPECT_EQ(CheckCZFBandLimits(e).value_or(""), "Invalid VLF SCALE entry!   (max<min))");
  e = LoadBandLimits(0);
  e.Low[3] = e.High[3];
  EXPECT_EQ(CheckCZFBandLimits(e).value_or(""), "Invalid  HF SCALE entry!   (max<min)");
  e = LoadBandLimits(0);
  e.Low[2] = 0.03;
  EXPECT_EQ(CheckCZFBandLimits(e).value_or(""),
            "Invalid  LF SCALE entry!   (f_LF_min < f_VLF_max)");

  // The CZF window shows VLF as enabled even though the stored flag is off. Accepting stores HF
  // but leaves the enabled flags, VHF and the nu slot (0 after ResetVariables) as they were.
  BandEnabled[1] = false;
  const bool accepted =
      RunCZFBandLimits([](const TBandLimitsEntry& shown) -> std::optional<TBandLimitsEntry> {
        EXPECT_TRUE(shown.Enabled[1]);
        TBandLimitsEntry r = shown;
        r.High[3] = 0.5;
        r.Low[4] = 0.2;  // VHF is neither shown nor changed
        return r;
      });
  EXPECT_TRUE(accepted);
  EXPECT_DOUBLE_EQ(BandHigh[3], 0.5);
  EXPECT_DOUBLE_EQ(BandLow[4], 0.4);
  EXPECT_FALSE(BandEnabled[1]);
  EXPECT_EQ(Slot(Common::Spectral::NuLowLimit), 0);
}

TEST(SmallSpectralDialogs, IndexEntryAndCallerTexts) {
  // Only whole numbers from 1 to 100 are accepted, surrounding spaces are ignored, and an empty
  // string is refused.
  for (const auto& [text, value] :
       std::vector<std::pair<std::string, std::optional<int>>>{{"1", 1},
                                                               {"100", 100},
                                                               {"0", std::nullopt},
                                                               {"101", std::nullopt},
                                                               {" 7 ", 7},
                                                               {"2.5", std::nullopt},
                                                               {"", std::nullopt}})
    EXPECT_EQ(SmDlgValue(text), value) << text;
  EXPECT_STREQ(SmDlgTexts(TSmDlgCaller::SmoothIndex).Caption, "Smooth Index");
  EXPECT_STREQ(SmDlgTexts(TSmDlgCaller::SmoothIndex).Label, "Index");
  EXPECT_STREQ(SmDlgTexts(TSmDlgCaller::ModelOrder).Caption, "Model Order");
  EXPECT_STREQ(SmDlgTexts(TSmDlgCaller::ModelOrder).Label, "Order");
}

// Amplitude auto is slot-driven at index 0 and power at index 2. With power not automatic, its nu
// range starts at 0..0 and fails first; once that is 0..50, an amplitude range of 0..0 fails, then
// an X range of 0..0.
TEST(FFTScaleDialog, ChecksInOrderAndStoresOnlyWhenAllPass) {
  ResetVariables();
  TFFTSettings s;
  s.PowYMin = 0;
  s.PowYMax = 10;
  s.XMin = 0;
  s.XMax = 0.5;
  Slot(Common::FFT::AmplitudeYAutomatic) = Slot(Common::FFT::RmsYAutomatic) = 1;
  TFFTScaleEntry e = LoadFFTScale(s);
  EXPECT_TRUE(e.Auto[0]);
  EXPECT_FALSE(e.Auto[2]);
  EXPECT_EQ(CheckFFTScale(e).value_or(""), "Invalid Power Spectrum SCALE entry!   (max<min)");
  e.NuMax[2] = 50;
  EXPECT_EQ(CheckFFTScale(e), std::nullopt);
  e.Auto[0] = false;  // amplitude 0..0: equal limits
  EXPECT_EQ(CheckFFTScale(e).value_or(""), "Invalid Amplitude Spectrum SCALE entry!   (max<min)");
  e.Auto[0] = true;
  e.FreqMax = 0;
  EXPECT_EQ(CheckFFTScale(e).value_or(""), "Invalid X SCALE entry!   (max<min)");
  e.FreqMax = 0.42;
  e.Max[2] = 2.5;
  // Y limits are stored in slots scaled by 100000 (2.5 gives 250000, 50 gives 5000000) and X
  // limits by 100 (0.42 gives 42).
  StoreFFTScale(e, s);
  EXPECT_DOUBLE_EQ(s.PowYMax, 2.5);
  EXPECT_DOUBLE_EQ(s.NuPowYMax, 50);
  EXPECT_EQ(Slot(Common::FFT::PowerYMax), 250000);
  EXPECT_EQ(Slot(Common::FFT::NuPowerYMax), 5000000);
  EXPECT_EQ(Slot(Common::FFT::XMax), 42);
  EXPECT_EQ(Slot(Common::FFT::NuAmplitudeYAutomatic), 1);
  EXPECT_EQ(Slot(Common::FFT::NuPowerYAutomatic), 0);
  // A negative minimum is refused, and the largest accepted maximum is 10000.
  EXPECT_EQ(FFTScaleFreqError(false, -1).value_or(""), "Invalid Frequency MINIMUM entry!");
  EXPECT_EQ(FFTScaleFreqError(true, 10001).value_or(""), "Invalid Frequency MAXIMUM entry!");
  EXPECT_EQ(FFTScaleFreqError(true, 10000), std::nullopt);
}
