// The data editor's rules: entry checks, the automatic identification and
// correction of abnormal beats, the commands and the write-back.
#include <gtest/gtest.h>

#include <functional>

#include "analysis/core/DataEditor.h"
#include "analysis/core/Launchers.h"
#include "analysis/core/RRSeries.h"
#include "analysis/core/Variable.h"

using namespace belvaro;

namespace {

// Five beats whose window at beat 5 is {994, 994, 1000, 1006, 1006}: mean
// 1000 and SD 6 exactly, so the bounds are exact numbers.
std::vector<double> Series(double beat5, double beat6 = 1000) {
  return {1000, 994, 994, 1000, 1006, beat5, beat6, 1000};
}

TCorrectionRule Rule(int identification, int percent, double sd, int correction = 1) {
  TCorrectionRule r;
  r.PrecedingBeats = 5;
  r.Percent = percent;
  r.SDFactor = sd;
  r.Identification = identification;
  r.Correction = correction;
  return r;
}

}  // namespace

TEST(DataEditor, BoundsAreInclusive) {
  ResetVariables();
  struct Case {
    int identification, percent;
    double sd, value;
    bool corrected;
  };
  const Case cases[] = {
      // percent of the mean: 800 .. 1200
      {0, 20, 1.5, 1200, false},
      {0, 20, 1.5, 1200.001, true},
      {0, 20, 1.5, 800, false},
      {0, 20, 1.5, 799.999, true},
      // p = 100: the lower bound is 0, only values above twice the mean count
      {0, 100, 1.5, 2000, false},
      {0, 100, 1.5, 2000.001, true},
      {0, 100, 1.5, 1, false},
      // multiple of the SD: 1000 -/+ 2 x 6
      {1, 20, 2.0, 1012, false},
      {1, 20, 2.0, 1012.001, true},
      {1, 20, 2.0, 988, false},
      {1, 20, 2.0, 987.999, true},
  };
  for (const Case& c : cases) {
    const auto r = CorrectBeats(Series(c.value), Rule(c.identification, c.percent, c.sd), 1);
    SCOPED_TRACE(::testing::Message() << "rule " << c.identification << " value " << c.value);
    ASSERT_EQ(r.Corrected.Size(), 8u);
    EXPECT_EQ(r.CorrectedCount, c.corrected ? 1 : 0);
    // A corrected beat is the mean of its neighbours (prev 1006, next 1000).
    EXPECT_DOUBLE_EQ(r.Corrected.Y[5], c.corrected ? 1003.0 : c.value);
  }
}

TEST(DataEditor, AbnormalNextBeatAndLastBeat) {
  ResetVariables();
  // Beats 5 and 6 both abnormal: the percent rule puts the window mean in
  // place of the next beat, the SD rule takes the next beat as it is.
  auto r = CorrectBeats(Series(1500, 1500), Rule(0, 20, 2.0), 1);
  EXPECT_DOUBLE_EQ(r.Corrected.Y[5], (1006.0 + 1000.0) / 2);
  r = CorrectBeats(Series(1500, 1500), Rule(1, 20, 2.0), 1);
  EXPECT_DOUBLE_EQ(r.Corrected.Y[5], (1006.0 + 1500.0) / 2);
  // The last beat is its own next beat.
  const std::vector<double> last = {1000, 994, 994, 1000, 1006, 1500};
  r = CorrectBeats(last, Rule(1, 20, 2.0), 1);
  EXPECT_DOUBLE_EQ(r.Corrected.Y[5], (1006.0 + 1500.0) / 2);
  // The first beat has no predecessor: the initial window mean stands in.
  const std::vector<double> first = {2000, 1000, 1000, 1000, 1000, 1000};
  r = CorrectBeats(first, Rule(0, 20, 2.0), 1);
  EXPECT_DOUBLE_EQ(r.Corrected.Y[0], (1200.0 + 1000.0) / 2);
}

TEST(DataEditor, DeletingAndInterpolatingThousandBeats) {
  ResetVariables();
  std::vector<double> y(1000, 800.0);
  for (size_t j : {100u, 500u, 900u}) y[j] = 1600;
  TCorrectionRule rule = Rule(0, 20, 1.5, 0);
  rule.PrecedingBeats = 10;
  auto r = CorrectBeats(y, rule, 1);
  ASSERT_EQ(r.Corrected.Size(), 997u);
  EXPECT_EQ(CorrectedCountText(r.CorrectedCount, 1000), " 3 (0%) ");
  // The first point lies at the first beat's own interval; every deleted
  // interval moves the later beats earlier.
  EXPECT_DOUBLE_EQ(r.Corrected.X.front(), 0.8);
  EXPECT_NEAR(r.Corrected.X.back(), 997 * 0.8, 1e-9);

  std::vector<double> z(1000, 800.0);
  for (size_t j = 20; j < 1000; j += 40) z[j] = 1600;  // 25 spikes
  rule.Correction = 1;
  r = CorrectBeats(z, rule, 1);
  EXPECT_EQ(r.Corrected.Size(), 1000u);
  EXPECT_EQ(CorrectedCountText(r.CorrectedCount, 1000), " 25 (2%) ");
  for (double v : r.Corrected.Y) EXPECT_DOUBLE_EQ(v, 800.0);
}

TEST(DataEditor, EntryChecks) {
  struct Case {
    const char *n, *p, *sd;
    int beats;
    bool ok;
    TEditorEntry entry;
    const char* text;
  };
  const std::string nText =
      "Invalid entry!\r\nNumber of the normal preceeding RRI's must be between 2 and 1000.";
  const std::string pText =
      "Invalid entry!\r\n% of the mean of the preceeding RRI's must be between 1 and 100.";
  const std::string sdText =
      "Invalid entry!\r\nSD of the normal preceeding RRI's must be between 0.1 and 5.";
  const Case cases[] = {
      {"2", "1", "0.1", 5000, true, {}, ""},
      {"1000", "100", "5", 5000, true, {}, ""},
      {"10", "20", "1,5", 5000, true, {}, ""},
      {"1", "20", "1.5", 5000, false, TEditorEntry::PrecedingBeats, nText.c_str()},
      {"1001", "0", "9", 5000, false, TEditorEntry::PrecedingBeats, nText.c_str()},
      {"ten", "20", "1.5", 5000, false, TEditorEntry::PrecedingBeats, nText.c_str()},
      {"10", "0", "9", 5000, false, TEditorEntry::Percent, pText.c_str()},
      {"10", "101", "1.5", 5000, false, TEditorEntry::Percent, pText.c_str()},
      {"10", "20", "0.09", 5000, false, TEditorEntry::SDFactor, sdText.c_str()},
      {"10", "20", "5.01", 5000, false, TEditorEntry::SDFactor, sdText.c_str()},
  };
  for (const Case& c : cases) {
    const TEntryCheck check = CheckEditorEntries(c.n, c.p, c.sd, c.beats);
    SCOPED_TRACE(::testing::Message() << c.n << " " << c.p << " " << c.sd);
    EXPECT_EQ(check.Ok, c.ok);
    if (c.ok) continue;
    EXPECT_EQ(check.Entry, c.entry);
    EXPECT_EQ(check.Text, c.text);
  }
  // More preceding beats than the recording holds is refused.
  const TEntryCheck tooMany = CheckEditorEntries("100", "20", "1.5", 99);
  EXPECT_FALSE(tooMany.Ok);
  EXPECT_EQ(tooMany.Text,
            "Invalid entry!\r\nNumber of the normal preceeding RRI's must not exceed the number "
            "of beats (99).");
  EXPECT_TRUE(CheckEditorEntries("99", "20", "1.5", 99).Ok);
}

TEST(DataEditor, EveryCommandUndoes) {
  belvaro::testing::LoadSeries({800, 810, 1600, 805, 795, 800, 790, 810});
  using Make = std::function<std::unique_ptr<TEditorCommand>()>;
  const std::pair<const char*, Make> commands[] = {
      {"drag", [] { return DragCommand(3, 900); }},
      {"manual accept", [] { return ManualAcceptCommand(); }},
      {"apply", [] { return ApplyCommand(Rule(0, 20, 1.5)); }},
      {"undo all", [] { return UndoAllCommand(); }},
  };
  for (const auto& [name, make] : commands) {
    SCOPED_TRACE(name);
    DataEdited = false;
    TDataEditorModel model(1);
    // An earlier accepted state, so Undo All has something to drop.
    model.MutableState().Modified.Y[1] = 850;
    ManualAcceptCommand()->Redo(model);
    model.MutableState().Modified.Y[4] = 700;  // a drag not yet accepted
    DataEdited = model.State().DataEdited;
    const TDataEditorState before = model.State();
    auto command = make();
    command->Redo(model);
    EXPECT_NE(model.State(), before);
    command->Undo(model);
    EXPECT_EQ(model.State(), before);
    EXPECT_TRUE(DataEdited);
  }
  // Undo Last drops an unaccepted drag; the automatic Accept takes the Apply.
  TDataEditorModel model(1);
  TEditorHistory history;
  history.Push(ManualAcceptCommand(), model);
  history.Push(DragCommand(2, 820), model);
  EXPECT_TRUE(model.State().UndoLastEnabled);
  const TDataEditorState dragged = model.State();
  history.Push(UndoLastCommand(), model);
  EXPECT_DOUBLE_EQ(model.State().Modified.Y[2], 1600);
  EXPECT_FALSE(model.State().UndoLastEnabled);
  ASSERT_TRUE(history.Undo(model));
  EXPECT_EQ(model.State(), dragged);
  history.Push(ApplyCommand(Rule(0, 20, 1.5)), model);
  const TDataEditorState applied = model.State();
  EXPECT_TRUE(applied.AutoAcceptEnabled);
  EXPECT_FALSE(applied.ApplyPending);
  history.Push(AutoAcceptCommand(), model);
  EXPECT_EQ(model.State().Modified.Y, applied.Corrected.Y);
  EXPECT_TRUE(model.State().ApplyPending);
  ASSERT_TRUE(history.Undo(model));
  EXPECT_EQ(model.State(), applied);
}

TEST(DataEditor, DraggedValuesStayPositive) {
  belvaro::testing::LoadSeries({800, 810, 805});
  TDataEditorModel model(1);
  DragCommand(1, -50)->Redo(model);
  EXPECT_DOUBLE_EQ(model.State().Modified.Y[1], MinEditorValue);
  DragCommand(1, 0)->Redo(model);
  EXPECT_GT(model.State().Modified.Y[1], 0);
}

TEST(DataEditor, UseChangesWritesTheAcceptedSeries) {
  std::vector<float> rr(1000, 800.0f);
  for (size_t j : {100u, 500u, 900u}) rr[j] = 1600;
  belvaro::testing::LoadSeries(rr);
  AnalysisDone.fill(true);
  const uint64_t version = RecordingVersion;
  TDataEditorModel model(1);
  // Nothing accepted: nothing is written.
  ApplyCommand(Rule(0, 20, 1.5, 0))->Redo(model);
  EXPECT_FALSE(UseEditorChanges(model, true));
  EXPECT_EQ(LastBeatIndex, 999);
  // Accepted once, the latest Apply is taken along.
  TCorrectionRule rule = Rule(0, 20, 1.5, 0);
  rule.PrecedingBeats = 10;
  AutoAcceptCommand()->Redo(model);
  ApplyCommand(rule)->Redo(model);
  ASSERT_TRUE(UseEditorChanges(model, true));
  EXPECT_EQ(LastBeatIndex, 996);
  EXPECT_EQ(BeatTimes[0], 0.0f);
  for (int i = 0; i <= LastBeatIndex; ++i) EXPECT_FLOAT_EQ(RRIntervals[i], 800.0f);
  float t = 0;  // beat times add up in single precision, as the reader's do
  for (int i = 1; i <= 996; ++i) t = static_cast<float>(double(t) + 0.8);
  EXPECT_EQ(BeatTimes[996], t);
  EXPECT_TRUE(DataEdited);
  for (size_t k = 1; k <= 9; ++k) EXPECT_FALSE(AnalysisDone[k]) << k;
  EXPECT_GT(RecordingVersion, version);
}

TEST(DataEditor, HeartRateViewWritesRR) {
  belvaro::testing::LoadSeries({1000, 1000, 500, 1000});
  TDataEditorModel model(2);
  EXPECT_DOUBLE_EQ(model.State().Modified.Y[2], 120.0);
  DragCommand(2, 75)->Redo(model);
  ASSERT_TRUE((ManualAcceptCommand()->Redo(model), UseEditorChanges(model, false)));
  EXPECT_FLOAT_EQ(RRIntervals[2], 800.0f);
  EXPECT_FLOAT_EQ(BeatTimes[3], 2.8f);
}

TEST(DataEditor, ReopeningKeepsAnEarlierEdit) {
  belvaro::testing::LoadSeries({800, 810, 805, 790});
  DataEdited = true;  // an earlier use of the editor
  TDataEditorModel model(1);
  EXPECT_TRUE(model.State().DataEdited);
  UndoAllCommand()->Redo(model);
  EXPECT_TRUE(DataEdited);
  DataEdited = false;
  TDataEditorModel fresh(1);
  ManualAcceptCommand()->Redo(fresh);
  EXPECT_TRUE(DataEdited);
  UndoAllCommand()->Redo(fresh);
  EXPECT_FALSE(DataEdited);
}

TEST(DataEditor, StoredSettingsKeepInvalidEntriesOut) {
  ResetVariables();
  EditPrecedingBeats = 10;
  EditPercent = 20;
  EditSDFactor = 1.5;
  StoreEditorSettings(CheckEditorEntries("600", "30", "9", 5000), 1, 0, nullptr);
  EXPECT_EQ(EditPrecedingBeats, 600);
  EXPECT_EQ(EditPercent, 30);
  EXPECT_DOUBLE_EQ(EditSDFactor, 1.5);
  EXPECT_EQ(EditIdentification, 1);
  EXPECT_EQ(EditCorrection, 0);
  StoreEditorSettings(CheckEditorEntries("x", "30", "2", 5000), -1, 1, nullptr);
  EXPECT_EQ(EditPrecedingBeats, 600);
  EXPECT_EQ(EditIdentification, 1);
}
