// Preconditions of the analysis launchers, the display kind and the Lomb cache.
#include "analysis/core/Launchers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analysis/core/RRSeries.h"
#include "analysis/core/Variable.h"

using namespace belvaro;

// For each of the four spectral windows, a difference of 64 between the resampled first and last
// indices (10 to 74) is accepted, and a difference of 63 is refused.
TEST(Launchers, SpectralRuleNeedsAnIndexDifferenceOf64) {
  ResetVariables();
  const std::pair<AnalysisTarget, const char*> targets[] = {
      {AnalysisTarget::CZF, "CZF Analysis"},
      {AnalysisTarget::AR, "Spectrum Analysis"},
      {AnalysisTarget::FFT, "FFT Analysis"},
      {AnalysisTarget::Lomb, "Lomb Analysis"}};
  for (auto [target, name] : targets) {
    // Both indices are set in each round, so every target sees the same two cases.
    ResampledFirstIndex = 10;
    ResampledLastIndex = 74;
    EXPECT_TRUE(CheckLaunch(target).Ok) << name;
    ResampledLastIndex = 73;
    const TLaunchCheck c = CheckLaunch(target);
    EXPECT_FALSE(c.Ok);
    EXPECT_EQ(c.Kind, platform::PromptKind::Warning);
    // The refusal names the window and separates its parts with doubled CR LF pairs.
    EXPECT_EQ(c.Message, std::string("Selected file is too short for ") + name +
                             "!\r\n\r\nRecord Duration must be more than 32 seconds!");
  }
  // The other windows have no such rule.
  EXPECT_TRUE(CheckLaunch(AnalysisTarget::Histogram).Ok);
}

// MaxSegments of 500 sets the limit that the too-many text quotes.
TEST(Launchers, SegmentRule) {
  ResetVariables();
  MaxSegments = 500;
  // span is WindowEnd minus WindowStart in seconds, and segments goes into SegmentCount. begins is
  // the expected start of the refusal.
  struct Case {
    bool longTerm;
    AnalysisTarget target;
    double span;
    int segments;
    const char* begins;  // empty: accepted
  };
  const char* tooShort = "Selected record is too short for the Long-Term HRV Analysis!";
  const char* tooLarge = "Time segment is too large for the selected record!";
  const char* tooMany = "Total number of Time Segments in the record must be less than 500!";
  const Case cases[] = {
      {true, AnalysisTarget::TimeFrequency, 32.0, 2, ""},
      {true, AnalysisTarget::TimeFrequency, 31.9, 2, tooShort},
      {true, AnalysisTarget::TimeFrequencyResults, 31.9, 2, tooShort},
      {true, AnalysisTarget::SegmentedStatistics, 31.9, 2, tooShort},
      {false, AnalysisTarget::SegmentedStatistics, 20.0, 2, ""},  // no 32-s test outside long-term
      {false, AnalysisTarget::TimeFrequency, 31.9, 2, tooShort},  // always for time-frequency
      {true, AnalysisTarget::TimeFrequency, 600, 1, tooLarge},
      {true, AnalysisTarget::TimeFrequency, 600, 500, ""},
      {true, AnalysisTarget::TimeFrequency, 600, 501, tooMany},
  };
  for (const auto& c : cases) {
    LongTermEdition = c.longTerm;
    WindowStart = 100;
    WindowEnd = 100 + c.span;
    SegmentCount = c.segments;
    const TLaunchCheck r = CheckLaunch(c.target);
    // A case counts as accepted exactly when its expected text is empty.
    EXPECT_EQ(r.Ok, *c.begins == 0) << c.span << " " << c.segments;
    // rfind at position 0 tests only for a prefix. An empty prefix matches any message, so
    // accepted cases check no text.
    EXPECT_EQ(r.Message.rfind(c.begins, 0), 0u) << r.Message;
  }
  // Exact texts of the time-frequency and too-many refusals.
  LongTermEdition = true;
  // A span of 10 seconds in the long-term edition.
  WindowEnd = WindowStart + 10;
  EXPECT_EQ(CheckLaunch(AnalysisTarget::TimeFrequency).Message,
            std::string(tooShort) +
                "\r\n\r\nRecord Duration must be more than 32 seconds!\r\n\r\nClick on the icon "
                "\"Set Time Segment\"!");
  WindowEnd = WindowStart + 600;
  SegmentCount = 501;
  // The too-many text is followed by a single CR LF, unlike the doubled pairs of the too-short
  // text.
  const TLaunchCheck many = CheckLaunch(AnalysisTarget::TimeFrequencyResults);
  EXPECT_EQ(many.Kind, platform::PromptKind::Warning);
  EXPECT_EQ(many.Message, std::string(tooMany) + "\r\nClick on the icon \"Set Time Segment\"!");
  // Puts the edition global back to false, since the cases above changed it.
  LongTermEdition = false;
}

// The kind is the 1-based index of the last button down in an array of ten, unless a preset kind
// is pending.
TEST(Launchers, DisplayKindFollowsTheLastButtonDownUnlessPreset) {
  ResetVariables();
  SequentialDisplayKind = 5;
  std::array<bool, 10> down{};
  ChooseSequentialDisplayKind(down);
  EXPECT_EQ(SequentialDisplayKind, 5);  // none down: unchanged
  down[1] = true;
  ChooseSequentialDisplayKind(down);
  EXPECT_EQ(SequentialDisplayKind, 2);
  // With buttons 2 and 10 both down, the later one wins and gives 10.
  down[9] = true;
  ChooseSequentialDisplayKind(down);
  EXPECT_EQ(SequentialDisplayKind, 10);
  // A preset kind wins once: the kind stays at 7 and the preset flag is cleared, so the next call
  // follows the buttons again.
  TFGraphKindPreset = true;
  SequentialDisplayKind = 7;
  ChooseSequentialDisplayKind(down);
  EXPECT_EQ(SequentialDisplayKind, 7);
  EXPECT_FALSE(TFGraphKindPreset);
}

// 400 beats of 800 ms are loaded. The window 0 to 200 and the two Lomb flags make up the state
// that is compared with the cache.
TEST(Launchers, LombRunsAgainOnlyWhenSomethingChanged) {
  belvaro::testing::LoadSeries(std::vector<float>(400, 800.0f));
  WindowStart = 0;
  WindowEnd = 200;
  LombPower = true;
  LombSmooth = false;
  // Marks the recording as new, so no earlier cache can match it.
  NoteRecordingChanged();
  const auto dir = std::filesystem::temp_directory_path() / "lomb_cache_test";
  std::filesystem::create_directories(dir);
  const std::string output = (dir / "templ.tmp").string();
  // Puts a file at the output name, because DecideLombRecompute also requires the output to exist.
  std::ofstream(output) << "0 0\n";

  EXPECT_TRUE(DecideLombRecompute(output));  // nothing cached yet
  StoreLombCache();
  // With the same state after storing, there is no new run and no wait notice.
  EXPECT_FALSE(DecideLombRecompute(output));
  EXPECT_FALSE(LombWaitShown);
  LombPower = false;
  // Changing the power flag, the smoothing flag or the window start each forces a run on its own.
  // The decision does not overwrite the cache, so restoring the state makes the cache count again.
  EXPECT_TRUE(DecideLombRecompute(output));
  LombPower = true;
  LombSmooth = true;
  EXPECT_TRUE(DecideLombRecompute(output));
  LombSmooth = false;
  WindowStart = 50;
  EXPECT_TRUE(DecideLombRecompute(output));
  WindowStart = 0;
  EXPECT_FALSE(DecideLombRecompute(output));
  // An edit written into the recording keeps the beat range but not the data.
  NoteRecordingChanged();
  // The recording change invalidates the cache even though the window and flags match.
  EXPECT_TRUE(DecideLombRecompute(output));
  StoreLombCache();
  // Removing the output forces a run even with a matching cache.
  std::filesystem::remove(output);
  EXPECT_TRUE(DecideLombRecompute(output));
  // A discarded output is no result, even where a file stays at its name;
  // the next run's cache counts again.
  std::ofstream(output) << "0 0\n";
  // Writing the file back makes the stored cache count again.
  EXPECT_FALSE(DecideLombRecompute(output));
  DiscardLombOutput();
  EXPECT_TRUE(DecideLombRecompute(output));
  StoreLombCache();
  EXPECT_FALSE(DecideLombRecompute(output));
  // Removes the temporary directory with its file.
  std::filesystem::remove_all(dir);
}
