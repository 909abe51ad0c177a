// Saved control states and preset colours, axis-scale loops and animation
// steps of the time-frequency window.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/timefreq/TFAnimation.h"
#include "analysis/timefreq/TFBindings.h"
#include "analysis/timefreq/TFScale.h"

using namespace belvaro;
using platform::PromptAnswer;

namespace {

namespace T = Common::TimeFrequency;
namespace F = Common::FFT;
namespace P = Preset::TimeFrequency;

// Mapping each slot to the control that first claimed it makes a second claim fail the emplace and
// lets the message name both controls. Comparing the lookup's result with the address of the row
// being walked means FindTFControl must point into the same table, and a control name used on two
// rows fails for one of them.
TEST(TFBindings, EverySlotBelongsToOneControlOnly) {
  std::map<TCommonSlot, std::string> owner;
  for (const auto& b : TFControlBindings()) {
    EXPECT_TRUE(owner.emplace(b.Slot, b.Control).second)
        << "slot " << b.Slot.Number << " of " << b.Control << " also held by " << owner[b.Slot];
    EXPECT_EQ(FindTFControl(b.Control), &b);
  }
  // The slots other windows keep for themselves: the autoregressive and Lomb
  // automatic scales, and the power grid no longer tied to "Thick".
  for (TCommonSlot foreign : {Common::AR::YAutomatic, Common::AR::NuYAutomatic,
                              Common::Lomb::PowerYAutomatic, Common::Lomb::NuPowerYAutomatic})
    EXPECT_EQ(owner.count(foreign), 0u) << foreign.Number;
  // Four fixed pairings, checked by exact control name.
  EXPECT_EQ(owner.at(T::FMaxThick), "CheckBox28");
  EXPECT_EQ(owner.at(T::PowerGrid), "CheckBox20");
  EXPECT_EQ(owner.at(T::SegmentsArea), "CheckBox71");
  EXPECT_EQ(owner.at(T::SegmentsLFHF), "CheckBox72");
  // The scale slots are not control states.
  for (std::size_t i = 0; i < TFScaleCount; ++i) {
    const TFScaleDef& d = TFScaleDefOf(static_cast<TFScaleId>(i));
    for (TCommonSlot s : {d.MinSlot, d.MaxSlot, d.AutoSlot}) {
      // SpectrumKind and WindowKind are exempt, so they may sit in a scale definition and still be
      // held by a control.
      if (s == Common::FFT::SpectrumKind || s == Common::FFT::WindowKind) continue;
      EXPECT_EQ(owner.count(s), 0u) << "scale slot " << s.Number << " held by " << owner[s];
    }
  }
  // Every preset colour slot once, every button linked once.
  std::set<TPresetSlot> colours;
  std::set<std::string> buttons;
  for (const auto& c : TFColourBindings()) {
    EXPECT_TRUE(colours.insert(c.Slot).second) << c.Slot.Number;
    EXPECT_TRUE(buttons.insert(c.Button).second) << c.Button;
  }
  // The count pins the colour table at 56 distinct slots.
  EXPECT_EQ(colours.size(), 56u);
}

TEST(TFBindings, SavedStatesComeBackInAFreshWindow) {
  // Value-initialised, so every slot starts at zero.
  PreferenceTable common{};
  // Every control set to something other than its zero.
  TFControlStates set;
  // n advances only on check and ranged rows, so successive check boxes alternate 0 and 1 and
  // ranged controls alternate between their Max and Max - 1; spectrum rows always get 1.
  int n = 0;
  for (const auto& b : TFControlBindings())
    set[b.Control] = b.Kind == TFControlKind::Check      ? (n++ % 2)
                     : b.Kind == TFControlKind::Spectrum ? 1
                                                         : b.Max - (n++ % 2);
  // Save writes only the saved rows; the restore-only rows are filled by hand next, so the
  // comparison covers every binding.
  SaveTFControls(set, common);
  // The restore-only rows are written by their handlers, as the window does.
  for (const auto& b : TFControlBindings())
    if (b.Saving == TFSaving::RestoreOnly) Slot(common, b.Slot) = set[b.Control];
  EXPECT_EQ(RestoreTFControls(common), set);

  // ShraniNastavitve leaves the restore-only slots alone.
  PreferenceTable untouched{};
  // Sentinel values that no Save call may overwrite.
  Slot(untouched, T::PercentScale) = 1;
  Slot(untouched, T::Graph1) = 7;
  SaveTFControls(set, untouched);
  EXPECT_EQ(Slot(untouched, T::PercentScale), 1);
  EXPECT_EQ(Slot(untouched, T::Graph1), 7);
}

TEST(TFBindings, RestoredValuesAreCheckedAndClamped) {
  // Each case gives a raw slot value and what RestoredValue must make of it.
  struct Case {
    const char* control;
    int32_t slot;
    int expected;
  } cases[] = {
      {"CheckBox2", 2, 0},      {"CheckBox2", 1, 1},    {"CheckBox2", -1, 0},
      {"UpDown12", 200, 270},   {"UpDown12", 400, 345}, {"UpDown7", 360, 360},
      {"UpDown5", -5, 0},       {"UpDown5", 91, 90},    {"UpDown2", 0, 1},
      {"UpDown2", 50, 20},      {"UpDown1", 1000, 250}, {"UpDown13", 9, 5},
      {"ScrollBar1", 150, 100}, {"ScrollBar1", -3, 0},  {"ComboG3", 9, 8},
      {"ComboG1", -1, 0},       {"SpectrumKind", 2, 3}, {"SpectrumKind", 1, 1},
      {"SpectrumKind", 0, 3},   {"ComboBox1", 12, 11},  {"SmoothIndex", 0, 1},
      {"SmoothIndex", 100, 99}, {"ComboBox2", 5, 1},
  };
  // Out-of-range numbers go to the nearest bound: UpDown12 takes 200 to 270 and 400 to 345,
  // UpDown5 takes -5 to 0 and 91 to 90. Check boxes read 2 or -1 as 0, and a spectrum kind of 0 or
  // 2 becomes 3 while 1 stays.
  for (const Case& c : cases) {
    const TFControlBinding* b = FindTFControl(c.control);
    // ASSERT stops the test on an unknown name before the pointer is dereferenced.
    ASSERT_NE(b, nullptr) << c.control;
    EXPECT_EQ(RestoredValue(*b, c.slot), c.expected) << c.control << " from " << c.slot;
  }
}

// Under preset 3 every colour button is enabled; under preset 1 only the four listed ones are.
TEST(TFBindings, ColourButtonsFollowThePreset) {
  for (const auto& c : TFColourBindings()) {
    EXPECT_TRUE(TFColourButtonEnabled(c.Button, 3)) << c.Button;
    const bool always =
        std::set<std::string>{"ButtonColor37", "ButtonColor39", "ButtonColor43", "ButtonColor44"}
            .count(c.Button) > 0;
    EXPECT_EQ(TFColourButtonEnabled(c.Button, 1), always) << c.Button;
  }
  // A single spot check for preset 2.
  EXPECT_TRUE(TFColourButtonEnabled("ButtonColor58", 2));
}

// Preset switches inside one window: Opcija loads the current set; a colour
// written at once survives, one written only on the way out does not.
TEST(TFBindings, CustomColoursWrittenAtOnceOrOnExit) {
  // Index 0 is never filled, so sets 1 to 3 line up with the preset numbers. Each colour slot
  // holds set * 1000 plus its slot number, e.g. slot 5 of set 3 holds 3005, so a value read back
  // tells which set it came from.
  std::array<PreferenceTable, 4> sets{};
  for (int set = 1; set <= 3; ++set)
    for (const auto& c : TFColourBindings())
      Slot(sets[static_cast<std::size_t>(set)], c.Slot) = set * 1000 + c.Slot.Number;
  TFColourState window;
  const auto* contour = FindTFColourByButton("ButtonColor1");    // Series3 start
  const auto* waterfall = FindTFColourByButton("ButtonColor9");  // Series2 fill
  ASSERT_TRUE(contour && waterfall);
  EXPECT_EQ(contour->Slot, P::ContourStart);
  EXPECT_EQ(waterfall->Slot, P::WaterfallFill);

  // Standard: buttons pressed anyway (the ones left enabled) write nothing.
  window.Load(sets[1]);
  // Copy of all four tables, compared whole after the choose and save under preset 1.
  const auto standardBefore = sets;
  // The target table is set 3, yet with preset 1 neither Choose nor Save may change any table.
  window.Choose(*FindTFColourByButton("ButtonColor39"), 0x123456, 1, sets[3]);
  window.Save(1, sets[3]);
  EXPECT_EQ(sets, standardBefore);

  // Custom: both chosen, then Standard and back to Custom.
  window.Load(sets[3]);
  window.Choose(*contour, 0xABCDEF, 3, sets[3]);
  window.Choose(*waterfall, 0x00FF00, 3, sets[3]);
  // Switching to set 1 and back reloads set 3, dropping the unsaved contour choice.
  window.Load(sets[1]);
  window.Load(sets[3]);
  EXPECT_EQ(window.Colour[P::WaterfallFill], 0x00FF00u);
  // Back to the stored 3000 + number, while the fill kept its new colour.
  EXPECT_EQ(window.Colour[P::ContourStart], 3000u + P::ContourStart.Number);

  // Chosen again and the window left: the next window finds it.
  window.Choose(*contour, 0xABCDEF, 3, sets[3]);
  // Save under preset 3 writes the pending contour colour into set 3.
  window.Save(3, sets[3]);
  TFColourState next;
  next.Load(sets[3]);
  EXPECT_EQ(next.Colour[P::ContourStart], 0xABCDEFu);
  // Set 1 keeps its own value.
  EXPECT_EQ(Slot(sets[1], P::ContourStart), 1000 + P::ContourStart.Number);
}

// ---- Axis scales ----------------------------------------------------------------------

struct ScaleFixture : ::testing::Test {
  // Stored values are display values times Factor, so each scale starts manual-off with minimum 0
  // and a maximum of 2 in display units, e.g. 200 for a factor of 100. LoadTFScaleLimits then
  // copies these slots into the limits the dialog shows.
  void SetUp() override {
    CommonPreferenceTable = {};
    for (std::size_t i = 0; i < TFScaleCount; ++i) {
      const TFScaleDef& d = TFScaleDefOf(static_cast<TFScaleId>(i));
      Slot(d.MinSlot) = 0;
      Slot(d.MaxSlot) = static_cast<int32_t>(2 * d.Factor);
      Slot(d.AutoSlot) = 1;
    }
    LoadTFScaleLimits();
  }
};

// A scripted dialog: each show returns the next entry (edited from what is
// shown), or nothing for Cancel; every shown entry is kept.
struct ScriptedDialog {
  // One editor per showing; a showing past the last editor returns nothing, which the loop takes
  // as Cancel.
  std::vector<std::function<std::optional<TFScaleEntry>(TFScaleEntry)>> answers;
  std::vector<TFScaleEntry> shown;
  TFScaleShow Show() {
    return [this](const TFScaleEntry& e) -> std::optional<TFScaleEntry> {
      // Logged before answering, so cancelled showings are counted too.
      shown.push_back(e);
      if (shown.size() > answers.size()) return std::nullopt;
      // The n-th showing uses the n-th editor on the entry just shown.
      return answers[shown.size() - 1](e);
    };
  }
};
// Replaces one row of the shown entry and leaves the others as shown.
auto Set(int row, bool automatic, double min, double max) {
  return [=](TFScaleEntry e) -> std::optional<TFScaleEntry> {
    e[static_cast<std::size_t>(row)] = {automatic, min, max};
    return e;
  };
}
// A prompt whose Retry boxes are closed by the window's close button.
struct ClosingPrompt : platform::ScriptedPrompt {
  // When set, any message offering Retry is answered Cancel whatever the script says; other
  // messages keep the scripted answer.
  bool close = false;
  PromptAnswer Message(platform::PromptKind kind, const std::string& text,
                       platform::PromptButtons buttons, const std::string& caption) override {
    const PromptAnswer a = ScriptedPrompt::Message(kind, text, buttons, caption);
    return close && buttons == platform::PromptButtons::Retry ? PromptAnswer::Cancel : a;
  }
};

// Applies a and then b to its result; a must return an entry, since its optional is dereferenced
// unchecked.
auto Both(auto a, auto b) {
  return [=](TFScaleEntry e) -> std::optional<TFScaleEntry> { return b(*a(e)); };
}

TEST_F(ScaleFixture, ManualAmplitudeRangeIsStoredScaled) {
  platform::ScriptedPrompt prompt;
  ScriptedDialog dialog;
  dialog.answers = {Set(1, false, 0.001, 0.5)};
  EXPECT_TRUE(RunTFScaleLoop(1, dialog.Show(), prompt));
  // Stored times the factor: 0.001 becomes 100 and 0.5 becomes 50000, a factor of 100000.
  EXPECT_EQ(Slot(F::AmplitudeYMin), 100);
  EXPECT_EQ(Slot(F::AmplitudeYMax), 50000);
  EXPECT_EQ(Slot(F::AmplitudeYAutomatic), 0);
  // Frequency automatic: its slots written again with the limits unchanged.
  EXPECT_EQ(Slot(F::XAutomatic), 1);
  EXPECT_EQ(Slot(F::XMin), 0);
  EXPECT_EQ(Slot(F::XMax), 200);
  // The next window shows 0.001 and 0.500.
  TFScaleLimits = {};
  LoadTFScaleLimits();
  const TFScaleEntry e = TFScaleEntryFor(TFScaleSetupFor(1));
  EXPECT_FALSE(e[1].Automatic);
  EXPECT_DOUBLE_EQ(e[1].Min, 0.001);
  EXPECT_DOUBLE_EQ(e[1].Max, 0.5);
  EXPECT_TRUE(prompt.Messages().empty());
}

TEST_F(ScaleFixture, ResultsKindStoresOnlyTheManualRow) {
  platform::ScriptedPrompt prompt;
  // Values other than SetUp's 0 and 2 × factor, so a write-back of the automatic CCV row from the
  // loaded limits would show.
  Slot(T::CCVYMin) = 7;
  Slot(T::CCVYMax) = 9;
  ScriptedDialog dialog;
  // Row 0 is made manual 0 to 5 and row 1 automatic, both in one showing.
  dialog.answers = {Both(Set(0, false, 0, 5), Set(1, true, 1, 1))};
  EXPECT_TRUE(RunTFScaleLoop(7, dialog.Show(), prompt));
  EXPECT_EQ(Slot(T::CCVYAutomatic), 1);
  EXPECT_EQ(Slot(T::RatioYAutomatic), 0);
  EXPECT_EQ(Slot(T::RatioYMin), 0);
  EXPECT_EQ(Slot(T::RatioYMax), 5);
  // Still 7 and 9: the automatic row's limits were not written back.
  EXPECT_EQ(Slot(T::CCVYMin), 7);
  EXPECT_EQ(Slot(T::CCVYMax), 9);
}

TEST_F(ScaleFixture, ReversedOrEqualPairs) {
  struct Case {
    int kind, row;
    double min, max;
    PromptAnswer answer;
    std::string message;
    TCommonSlot minSlot, maxSlot;
    int32_t storedMin, storedMax;  // after the message (Retry: after the second, valid entry)
  } cases[] = {
      {5, 1, 3, 3, PromptAnswer::Retry, "Invalid Amplitude Spectrum SCALE entry!   (max<min)",
       T::PowerAmpYMin, T::PowerAmpYMax, 1, 4},
      {5, 1, 3, 3, PromptAnswer::Cancel, "Invalid Amplitude Spectrum SCALE entry!   (max<min)",
       T::PowerAmpYMin, T::PowerAmpYMax, 0, 2},
      {6, 4, 8, 2, PromptAnswer::Cancel, "Invalid Power Spectrum SCALE entry!   (max<min)",
       T::StackedPowNuYMin, T::StackedPowNuYMax, 0, 2},
      {3, 0, 0.4, 0.1, PromptAnswer::Cancel, "Invalid FREQUENCY SCALE entry!   (max<min)", F::XMin,
       F::XMax, 0, 200},
      {7, 1, 5, 5, PromptAnswer::Cancel, "Invalid CCV SCALE entry!   (max<min)", T::CCVYMin,
       T::CCVYMax, 0, 2},
      {9, 3, 9, 1, PromptAnswer::Cancel, "Invalid n.u. SCALE entry!   (max<min)", T::SDNuYMin,
       T::SDNuYMax, 0, 2},
      {9, 2, 9, 1, PromptAnswer::Cancel, "Invalid RATIO SCALE entry!   (max<min)", T::PcRatioYMin,
       T::PcRatioYMax, 0, 2},
      {1, 2, 1, 30000, PromptAnswer::Cancel,
       "Invalid Power Spectrum SCALE entry!   (|value| must be below 21474)", F::PowerYMin,
       F::PowerYMax, 0, 200000},
  };
  // All cases share one test, so SetUp runs again for each. The stored pair is SetUp's 0 and 2 ×
  // factor after Cancel, or the second entry 1 and 4 after Retry; the power row keeps 0 and 200000
  // because 30000 breaks the 21474 limit.
  for (const Case& c : cases) {
    SetUp();
    ClosingPrompt prompt;
    // Cancel cases close the message box; the Retry case keeps the scripted answer.
    prompt.close = c.answer != PromptAnswer::Retry;
    ScriptedDialog dialog;
    dialog.answers = {Set(c.row, false, c.min, c.max), Set(c.row, false, 1, 4)};
    // The loop returns true both after Retry and after the message is closed.
    EXPECT_TRUE(RunTFScaleLoop(c.kind, dialog.Show(), prompt));
    ASSERT_EQ(prompt.Messages().size(), 1u) << c.message;
    EXPECT_EQ(prompt.Messages()[0].text, c.message);
    EXPECT_EQ(prompt.Messages()[0].buttons, platform::PromptButtons::Retry);
    // One beep goes with the one message.
    EXPECT_EQ(prompt.Beeps(), 1);
    if (c.answer == PromptAnswer::Retry) {
      ASSERT_EQ(dialog.shown.size(), 2u);
      // Shown again with both values as entered.
      EXPECT_EQ(dialog.shown[1][static_cast<std::size_t>(c.row)].Min, c.min);
      EXPECT_EQ(dialog.shown[1][static_cast<std::size_t>(c.row)].Max, c.max);
    } else {
      // Closing the message ends the loop without showing the dialog again.
      EXPECT_EQ(dialog.shown.size(), 1u);
    }
    EXPECT_EQ(Slot(c.minSlot), c.storedMin) << c.message;
    EXPECT_EQ(Slot(c.maxSlot), c.storedMax) << c.message;
    EXPECT_TRUE(prompt.Failures().empty());
  }
}

TEST_F(ScaleFixture, FrequencyOutsideFiveHertzShowsTheDialogAgain) {
  platform::ScriptedPrompt prompt;
  ScriptedDialog dialog;
  dialog.answers = {Set(0, false, 0, 6), Set(0, false, 0, 4.5)};
  // 6 Hz is refused with its own message and the dialog comes back; 4.5 is then stored as 450 at a
  // factor of 100.
  EXPECT_TRUE(RunTFScaleLoop(4, dialog.Show(), prompt));
  ASSERT_EQ(prompt.Messages().size(), 1u);
  EXPECT_EQ(prompt.LastText(), "Invalid Frequency MAXIMUM entry!");
  EXPECT_EQ(dialog.shown.size(), 2u);
  EXPECT_EQ(Slot(F::XMax), 450);
}

TEST_F(ScaleFixture, CancelChangesNothing) {
  // Copy of the whole table, to show that a cancelled loop writes no slot.
  const auto before = CommonPreferenceTable;
  platform::ScriptedPrompt prompt;
  ScriptedDialog dialog;  // no answers: Cancel
  EXPECT_FALSE(RunTFScaleLoop(2, dialog.Show(), prompt));
  EXPECT_EQ(CommonPreferenceTable, before);
  // Kind 8 returns false without a showing, so the count stays at the first call's one.
  EXPECT_FALSE(RunTFScaleLoop(8, dialog.Show(), prompt));
  EXPECT_EQ(dialog.shown.size(), 1u);  // the grouped graphs show no dialog
}

TEST_F(ScaleFixture, EveryKindSetsItsOwnTitles) {
  const TFScaleSetup poincare = TFScaleSetupFor(9), waterfall = TFScaleSetupFor(1);
  EXPECT_EQ(poincare.Label1, "SD1,");
  EXPECT_EQ(poincare.Label3, "");
  EXPECT_FALSE(poincare.FrequencyPanel);
  EXPECT_FALSE(poincare.PowerNUVisible);
  EXPECT_EQ(waterfall.Label1, "AMPLITUDE");
  EXPECT_EQ(waterfall.Label20, "POWER");
  EXPECT_EQ(waterfall.Label3, "SPECTRAL DENSITY");
  EXPECT_EQ(waterfall.APDecimals, 3);
  EXPECT_EQ(TFScaleSetupFor(5).Label2, "[ms]");
  // The 3-D charts show the FFT window's unit: ms in the small-animal editions.
  SmallAnimalEdition = false;
  EXPECT_EQ(TFScaleSetupFor(1).Label2, "[s/sqrt(Hz)]");
  EXPECT_EQ(TFScaleSetupFor(1).Label21, "[s*s/Hz]");
  SmallAnimalEdition = true;
  EXPECT_EQ(TFScaleSetupFor(1).Label2, "[ms/sqrt(Hz)]");
  EXPECT_EQ(TFScaleSetupFor(1).Label21, "[ms*ms/Hz]");
  SmallAnimalEdition = false;
  EXPECT_EQ(TFScaleSetupFor(0).Caption, "3D Axis Scales");
  // Kind 10 has no scale dialog at all.
  EXPECT_EQ(TFScaleSetupFor(10).Dialog, TFScaleDialog::None);
}

// ---- Animation ------------------------------------------------------------------------

std::vector<int> Animate(TFAnimationStep (*tick)(int, int), int value, int ticks) {
  std::vector<int> seen;
  // Step -1 is the starting step; each tick takes the current value and step and returns the next
  // pair, and every value after a tick is recorded.
  int step = -1;
  for (int i = 0; i < ticks; ++i) {
    const auto next = tick(value, step);
    value = next.Value;
    step = next.Step;
    seen.push_back(value);
  }
  return seen;
}

TEST(TFAnimation, RotationsAndLevelsTurnAtTheirEnds) {
  auto from270 = Animate(RotationTick, 270, 80);
  // From 270 the value climbs by one per tick to 345 on the 75th tick (index 74), then turns down;
  // 270 to 345 is the range UpDown12 restores to.
  EXPECT_EQ(from270[0], 271);
  EXPECT_EQ(from270[74], 345);
  EXPECT_EQ(from270[75], 344);
  auto from300 = Animate(RotationTick, 300, 35);
  // From 300 it first falls, reaching 270 after 30 ticks and then turning up again.
  EXPECT_EQ(from300[0], 299);
  EXPECT_EQ(from300[29], 270);
  EXPECT_EQ(from300[30], 271);
  auto levels = Animate(LevelsTick, 1, 200);
  // Levels climb from 1 to 50 at index 48, then fall; over 200 ticks they also reach the low end,
  // and no value leaves 2 to 50.
  EXPECT_EQ(levels[0], 2);
  EXPECT_EQ(levels[48], 50);
  EXPECT_EQ(levels[49], 49);
  for (int v : levels) EXPECT_TRUE(v >= 2 && v <= 50) << v;
}

}  // namespace
