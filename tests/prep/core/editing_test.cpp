// Beat corrections, premature beats with heart-rate turbulence, the
// repository and the ECG text export, without the window.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "NumberLocales.h"
#include "PeakMemory.h"
#include "analysis/core/RRIFile.h"
#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/LockSeams.h"
#include "prep/core/BeatEditing.h"
#include "prep/core/ECGTextExport.h"
#include "prep/core/RRIOutput.h"
#include "prep/core/Repository.h"
#include "prep/core/TestFolder.h"
#include "prep/core/Variable.h"
#include "prep/detect/Turbulence.h"
#include "prep/readers/MitScoring.h"
#include "support/FileSizeLimit.h"
#include "support/InjectedRenameFailure.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteAll(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// The global beat series from beat times in s; each interval ends at its beat.
void SetBeats(const std::vector<double>& times) {
  prep::BeatCount = static_cast<int>(times.size());
  for (std::size_t i = 0; i < times.size(); ++i) {
    prep::BeatTimes[i] = times[i];
    prep::RRIntervals[i] = (times[i] - (i ? times[i - 1] : 0)) * 1000;
  }
}

std::vector<double> Times() {
  return {prep::BeatTimes.begin(), prep::BeatTimes.begin() + prep::BeatCount};
}
std::vector<double> Intervals() {
  return {prep::RRIntervals.begin(), prep::RRIntervals.begin() + prep::BeatCount};
}

// ---- Beat editing ----

TEST(BeatEditing, InsertAndRemoveFollowTheClick) {
  struct Case {
    const char* what;
    bool insert;
    float click;
    std::vector<double> beats;
    std::vector<double> times;  // after the edit
    std::vector<double> rr;     // after the edit; empty: nothing changes
  } cases[] = {
      {"insert between", true, 2.2f, {1.0, 1.8, 2.6}, {1.0, 1.8, 2.2, 2.6}, {1000, 800, 400, 400}},
      {"remove nearest", false, 1.9f, {1.0, 1.8, 2.6, 3.4}, {1.0, 2.6, 3.4}, {1000, 1600, 800}},
      {"0.35 s away", false, 2.25f, {1.0, 1.9, 2.6, 3.4}, {}, {}},
      {"tie takes the later",
       false,
       1.75f,
       {1.0, 1.5, 2.0, 2.5},
       {1.0, 1.5, 2.5},
       {1000, 500, 1000}},
      {"insert before the first", true, 0.5f, {1.0, 1.8, 2.6}, {}, {}},
      {"insert at the first", true, 1.0f, {1.0, 1.8, 2.6}, {}, {}},
      {"insert after the last", true, 3.0f, {1.0, 1.8, 2.6}, {}, {}},
      {"remove near the first", false, 1.25f, {1.0, 1.8, 2.6}, {}, {}},
      {"remove near the last", false, 2.35f, {1.0, 1.8, 2.6}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetBeats(c.beats);
    const auto before = Intervals();
    std::string message;
    const auto result =
        c.insert ? prep::DodajNovega(c.click, message) : prep::ZbrisiNajblizjega(c.click, 0, 1000);
    if (c.rr.empty()) {
      EXPECT_EQ(result, prep::EditResult::Nothing);
      EXPECT_EQ(Times(), c.beats);
      EXPECT_EQ(Intervals(), before);
      continue;
    }
    EXPECT_EQ(result, prep::EditResult::Changed);
    ASSERT_EQ(prep::BeatCount, static_cast<int>(c.times.size()));
    for (std::size_t i = 0; i < c.times.size(); ++i) {
      EXPECT_NEAR(prep::BeatTimes[i], c.times[i], 1e-6) << i;
      EXPECT_NEAR(prep::RRIntervals[i], c.rr[i], 1e-3) << i;
    }
  }
}

TEST(BeatEditing, RemovalKeepsToTheLoadedWindow) {
  // The beat at 1.8 s lies before the window's first time: the click at 1.9 s
  // reaches only the beat at 2.6 s, which is too far away.
  SetBeats({1.0, 1.8, 2.6, 3.4});
  EXPECT_EQ(prep::ZbrisiNajblizjega(1.9f, 2.0, 10.0), prep::EditResult::Nothing);
  EXPECT_EQ(prep::BeatCount, 4);
  EXPECT_EQ(prep::ZbrisiNajblizjega(2.4f, 2.0, 10.0), prep::EditResult::Changed);
  EXPECT_EQ(Times(), (std::vector<double>{1.0, 1.8, 3.4}));
}

TEST(BeatEditing, AFullSeriesRefusesAnInsertion) {
  std::vector<double> t(static_cast<std::size_t>(prep::MaxBeatIndex) + 1);
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = 0.5 * static_cast<double>(i + 1);
  SetBeats(t);
  std::string message;
  EXPECT_EQ(prep::DodajNovega(10.25f, message), prep::EditResult::Full);
  EXPECT_EQ(message, prep::BeatCapacityMessage());
  EXPECT_EQ(prep::BeatCount, prep::MaxBeatIndex + 1);
  EXPECT_EQ(prep::BeatTimes[20], 10.5);
  // After a removal there is room again.
  EXPECT_EQ(prep::ZbrisiNajblizjega(10.5f, 0, 1e9), prep::EditResult::Changed);
  EXPECT_EQ(prep::DodajNovega(10.25f, message), prep::EditResult::Changed);
  EXPECT_EQ(prep::BeatCount, prep::MaxBeatIndex + 1);
}

TEST(BeatEditing, EditedSeriesIsReadBackByTheAnalysisProgram) {
  prep::test::TestFolder dir;
  SetBeats({0.8, 1.6, 2.4, 3.2, 4.0, 4.8});
  std::string message;
  ASSERT_EQ(prep::DodajNovega(2.0f, message), prep::EditResult::Changed);
  ASSERT_EQ(prep::ZbrisiNajblizjega(4.05f, 0, 100), prep::EditResult::Changed);
  prep::RRIHeaderEnabled = false;
  std::string error;
  ASSERT_TRUE(prep::WriteRRIFile(dir / "edited.rri", error)) << error;
  const auto read = belvaro::ReadRRIFile((dir / "edited.rri").string());
  ASSERT_TRUE(read.status.ok) << read.status.message;
  const std::vector<float> expected{800, 800, 400, 400, 800, 1600};
  ASSERT_EQ(read.recording.rrIntervals.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(read.recording.rrIntervals[i], expected[i], 1e-3) << i;
}

// ---- Premature beats and turbulence ----

TEST(Turbulence, SearchConditions) {
  struct Case {
    const char* what;
    double coupling, pause;
    bool found;
  } cases[] = {
      {"600 then 1000", 600, 1000, true},      {"290 is too short", 290, 1000, false},
      {"2100 is too long", 2100, 2600, false}, {"no pause", 600, 710, false},
      {"a rise of 201 ms", 1001, 1300, false}, {"a rise of 200 ms", 1000, 1200, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> rr{800, 800, 800, 800, 800, c.coupling, c.pause, 800, 800};
    const auto found = prep::PoisciPVC(rr.data(), static_cast<int>(rr.size()));
    EXPECT_EQ(found, c.found ? std::vector<int>{5} : std::vector<int>{});
  }
  // Six beats or fewer hold no candidate; the search returns at once.
  for (int n = 0; n <= 6; ++n) {
    std::vector<double> rr{800, 800, 800, 800, 800, 600, 1000};
    EXPECT_TRUE(prep::PoisciPVC(rr.data(), n).empty()) << n;
  }
}

TEST(Regression, LineAndDegenerateCases) {
  prep::TRegression reg;
  for (int x = 1; x <= 5; ++x) reg.InpCalc(x, 3 + 2.0 * x);
  auto r = reg.calcit();
  EXPECT_DOUBLE_EQ(r.slope, 2);
  EXPECT_DOUBLE_EQ(r.intercept, 3);
  EXPECT_DOUBLE_EQ(r.r2, 1);
  EXPECT_NEAR(r.standardError, 0, 1e-6);
  reg.ResetCoef();
  for (int x = 1; x <= 5; ++x) reg.InpCalc(x, 800);
  r = reg.calcit();
  EXPECT_EQ(r.slope, 0);
  EXPECT_EQ(r.r2, 0);
  EXPECT_DOUBLE_EQ(r.intercept, 800);
}

// A premature beat at index 10 in a series of `count` intervals: 800 ms
// before, 600 then a 1000 ms pause, then a recovery of +10 ms per beat.
std::vector<double> Turbulent(int count, std::vector<double>* times = nullptr) {
  std::vector<double> rr(static_cast<std::size_t>(count), 800);
  rr[10] = 600;
  rr[11] = 1000;
  for (int k = 2; 10 + k < count; ++k) rr[static_cast<std::size_t>(10 + k)] = 820 + 10.0 * (k - 2);
  if (times) {
    double t = 0;
    for (double r : rr) times->push_back(t += r / 1000);
  }
  return rr;
}

TEST(Turbulence, CloseUpOfOnePrematureBeat) {
  std::vector<double> t;
  const auto rr = Turbulent(40, &t);
  const auto c = prep::NarisiZoomRRI(rr.data(), t.data(), 40, 10);
  EXPECT_EQ(c.points.size(), 20u);
  EXPECT_TRUE(c.onsetValid);
  EXPECT_NEAR(c.onset, (820 + 830 - 1600) * 100.0 / 1600, 1e-9);
  EXPECT_EQ(prep::CloseUpOnsetText(1, c.onset), "TO [1] = 3.1250 %");
  ASSERT_TRUE(c.slopeValid);
  EXPECT_NEAR(c.slopePerBeat, 10, 1e-9);
  EXPECT_EQ(prep::CloseUpBeatSlopeText(1, c.slopePerBeat), "TS [1] = 10.0000 ms/beat");
  // Over beat times the slope is in ms per second.
  EXPECT_GT(c.slope, 10);
  EXPECT_NE(prep::CloseUpSlopeText(2, c.slope).find(" ms/s"), std::string::npos);
  EXPECT_DOUBLE_EQ(c.marker.x1, t[10]);
  EXPECT_DOUBLE_EQ(c.marker.y1, 600 - 20);
  EXPECT_DOUBLE_EQ(c.marker.y2, 1000 + 20);

  // Near the end only existing intervals are drawn, and TO or TS only with
  // all of theirs.
  const auto end = prep::NarisiZoomRRI(rr.data(), t.data(), 14, 10);
  EXPECT_EQ(end.points.size(), 8u);  // k = -4..3
  EXPECT_TRUE(end.onsetValid);
  EXPECT_FALSE(end.slopeValid);
  const auto last = prep::NarisiZoomRRI(rr.data(), t.data(), 13, 10);
  EXPECT_FALSE(last.onsetValid);
}

TEST(Turbulence, AverageOverPrematureBeats) {
  // Two premature beats with 800, 800 before and 820, 840 after the pause.
  std::vector<double> rr(60, 800);
  for (int i : {10, 35}) {
    rr[static_cast<std::size_t>(i)] = 600;
    rr[static_cast<std::size_t>(i + 1)] = 1000;
    rr[static_cast<std::size_t>(i + 2)] = 820;
    rr[static_cast<std::size_t>(i + 3)] = 840;
  }
  prep::THRTAverage a;
  ASSERT_TRUE(prep::HRTAverage(rr.data(), 60, {10, 35}, a));
  EXPECT_EQ(a.used, (std::vector<int>{10, 35}));
  EXPECT_DOUBLE_EQ(a.onset, 3.75);
  EXPECT_EQ(prep::AverageOnsetText(a.onset), "TO = 3.7500 %");

  const auto ramp = Turbulent(40);
  ASSERT_TRUE(prep::HRTAverage(ramp.data(), 40, {10}, a));
  EXPECT_EQ(prep::AverageSlopeText(a.slope), "TS = 10.0000 ms/beat");
  EXPECT_DOUBLE_EQ(a.Mean(0), 600);

  // Intervals are rounded (halves to even) before averaging.
  auto halves = Turbulent(40);
  halves[6] = 800.5;
  ASSERT_TRUE(prep::HRTAverage(halves.data(), 40, {10}, a));
  EXPECT_DOUBLE_EQ(a.Mean(-4), 800);

  // A beat three intervals from the end stays out; with none left there is
  // no average.
  std::vector<double> rr2 = rr;
  rr2.resize(39);
  ASSERT_TRUE(prep::HRTAverage(rr2.data(), 39, {10, 35}, a));
  EXPECT_EQ(a.used, std::vector<int>{10});
  EXPECT_FALSE(prep::HRTAverage(rr2.data(), 39, {35}, a));
  EXPECT_FALSE(prep::HRTAverage(rr2.data(), 39, {2}, a));
}

TEST(Turbulence, LongTermRecordsMatchTheReference) {
  const fs::path ltdb = fs::path(SHARED_DATA_DIR) / "ltdb";
  if (!fs::exists(ltdb / "14046.atr")) GTEST_SKIP() << "shared data missing: ltdb";
  std::ifstream ref(fs::path(FIXTURE_DIR) / "turbulence_ltdb.txt");
  std::string line;
  int records = 0;
  while (std::getline(ref, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string record;
    int intervals = 0, premature = 0, averaged = 0;
    double to = 0, ts = 0;
    in >> record >> intervals >> premature >> averaged >> to >> ts;
    SCOPED_TRACE(record);
    const auto beats = prep::test::ReadBeatAnnotations(ltdb / (record + ".atr"));
    std::vector<double> rr;
    for (std::size_t i = 1; i < beats.size(); ++i)
      rr.push_back(static_cast<double>(beats[i] - beats[i - 1]) * 1000.0 / 128.0);
    ASSERT_EQ(static_cast<int>(rr.size()), intervals);
    const auto found = prep::PoisciPVC(rr.data(), intervals);
    EXPECT_EQ(static_cast<int>(found.size()), premature);
    prep::THRTAverage a;
    ASSERT_TRUE(prep::HRTAverage(rr.data(), intervals, found, a));
    EXPECT_EQ(static_cast<int>(a.used.size()), averaged);
    EXPECT_NEAR(a.onset, to, 1e-9 * std::abs(to));
    EXPECT_NEAR(a.slope, ts, 1e-9 * std::abs(ts));
    ++records;
  }
  EXPECT_EQ(records, 2);
}

// ---- Repository ----

// The folder's lock file is no file of an entry: the helpers below leave it
// out (it is made again when it is missing).
bool IsLockFile(const fs::path& file) {
  return file == prep::RepositoryLockFile(file.parent_path());
}

// The entry's files as they stand, by name.
std::map<std::string, std::string> EntryFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (IsLockFile(e.path())) continue;
    const std::string name = e.path().filename().string();
    files[name] = e.is_regular_file() ? ReadAll(e.path()) : "(not a file)";
  }
  return files;
}

// Puts a folder back as EntryFiles gave it.
void RestoreFiles(const fs::path& folder, const std::map<std::string, std::string>& files) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const auto& [name, bytes] : files) WriteAll(folder / name, bytes);
}

struct RepositoryCase : ::testing::Test {
  prep::test::TestFolder dir;
  fs::path folder() const { return prep::RepositoryFolder(dir.path()); }
  std::string error;

  void SetUp() override { SetBeats({0.8, 1.6, 2.45, 3.2}); }
  void TearDown() override { prep::RepositoryLockWait = kLockWait; }
  static inline const std::chrono::milliseconds kLockWait = prep::RepositoryLockWait;
  bool Save(const std::string& stem, double rateFactor) {
    return prep::SaveRepositoryEntry(dir.path(), prep::RepositoryEntryFiles(folder(), stem),
                                     std::span(prep::BeatTimes.data(), 4),
                                     std::span(prep::RRIntervals.data(), 4), rateFactor, error);
  }
  // Saves an entry EXAM01 (three samples, a marker "Old"), then sets the
  // beats and the marker of a newer one; the old entry's files.
  std::map<std::string, std::string> SaveOldEntryThenNewSeries() {
    EXPECT_TRUE(
        prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>{1, 2, 3}, 500, error));
    WriteAll(dir / "Temp.ema", "1000\tOld\r\n");
    EXPECT_TRUE(Save("EXAM01", 1.0)) << error;
    SetBeats({0.5, 1.0, 1.5, 2.0});
    WriteAll(dir / "Temp.ema", "2000\tNew\r\n");
    return EntryFiles(folder());
  }
  // In an empty repository, saves an entry EXAM01 (600 samples at 500 Hz, a
  // marker "Old"), then sets the beats, the samples (700 at 250 Hz) and,
  // when asked, the marker "New" of a newer recording; the old entry's files.
  std::map<std::string, std::string> SaveOldEntryThenNewRecording(bool newMarkers) {
    fs::remove_all(folder());
    SetBeats({0.8, 1.6, 2.45, 3.2});
    EXPECT_TRUE(
        prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>(600, 1), 500, error));
    WriteAll(dir / "Temp.ema", "1000\tOld\r\n");
    EXPECT_TRUE(Save("EXAM01", 1.0)) << error;
    const auto oldEntry = EntryFiles(folder());
    SetBeats({0.5, 1.0, 1.5, 2.0});
    EXPECT_TRUE(
        prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>(700, 2), 250, error));
    if (newMarkers)
      WriteAll(dir / "Temp.ema", "2000\tNew\r\n");
    else
      fs::remove(dir / "Temp.ema");
    return oldEntry;
  }
  // Starts a save of EXAM01 (the beats set, the hand-over files of the test
  // folder) in a child process that calls `atStep` before each step of the
  // save; the child ends with 2 when it saved, 3 when the save failed.
  pid_t StartSave(const std::function<void(int)>& atStep) {
    const pid_t child = ::fork();
    if (child == 0) {
      prep::RepositorySaveStep = atStep;
      ::_exit(Save("EXAM01", 1.0) ? 2 : 3);
    }
    return child;
  }
  // The exit status of a child; -1 when it did not exit.
  static int ExitStatus(pid_t child) {
    int status = 0;
    if (child <= 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  // A save of EXAM01 that ends at step `killAt` as a crash would; 0 when it
  // ended there.
  int SaveKilledAt(int killAt) {
    return ExitStatus(StartSave([killAt](int step) {
      if (step == killAt) ::_exit(0);
    }));
  }
};

TEST_F(RepositoryCase, SaveAndOpenKeepBeatsSamplesAndRate) {
  const std::vector<std::int16_t> samples{10, -20, 30, 32767, -32768};
  ASSERT_TRUE(prep::WriteSampleFile(dir / "Temp1.tmp", samples, 250, error)) << error;
  WriteAll(dir / "Temp.ema", "1500\tStart\r\n");
  const std::string sampleBytes = ReadAll(dir / "Temp1.tmp");
  ASSERT_TRUE(Save("EXAM01", 0.5)) << error;
  EXPECT_EQ(prep::RepositoryEntryNames(folder()), std::vector<std::string>{"EXAM01"});
  EXPECT_EQ(ReadAll(folder() / "EXAM01.rpr"),
            "800.00\t800.00\r\n1600.00\t800.00\r\n2450.00\t850.00\r\n3200.00\t750.00\r\n");
  EXPECT_EQ(ReadAll(folder() / "EXAM01.rpd"), sampleBytes);  // one trailer, not two
  EXPECT_EQ(ReadAll(folder() / "EXAM01.rpe"), "1500\tStart\r\n");

  // Open replaces the hand-over files by the entry's.
  WriteAll(dir / "Temp1.tmp", "other");
  WriteAll(dir / "Temp.tmp", "other");
  fs::remove(dir / "Temp.ema");
  prep::TRepositoryOpenResult opened;
  ASSERT_TRUE(prep::OpenRepositoryEntry(
      dir.path(), prep::RepositoryEntryOf(folder() / "EXAM01.rpr"), opened, error))
      << error;
  EXPECT_EQ(ReadAll(dir / "Temp1.tmp"), sampleBytes);
  EXPECT_EQ(ReadAll(dir / "Temp.tmp"), ReadAll(folder() / "EXAM01.rpr"));
  EXPECT_EQ(ReadAll(dir / "Temp.ema"), "1500\tStart\r\n");
  EXPECT_TRUE(opened.markersPresent);
  EXPECT_DOUBLE_EQ(opened.rateFactor, 0.5);
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_NE(e.path().extension(), ".open") << e.path();
}

TEST_F(RepositoryCase, SampleFileWithoutTrailerGetsTheDetectionRate) {
  // A separated channel (no trailer) detected at 500 Hz; the repository copy
  // carries that rate.
  WriteAll(dir / "Temp1.tmp", std::string("\x0a\x00\xec\xff\x1e\x00", 6));
  ASSERT_TRUE(Save("ADC", 1.0)) << error;
  const std::string rpd = ReadAll(folder() / "ADC.rpd");
  EXPECT_EQ(rpd, std::string("\x0a\x00\xec\xff\x1e\x00\xf4\x01\xf4\x01\x0b\x00\x6f\x00", 14));
  EXPECT_FALSE(fs::exists(folder() / "ADC.rpe"));
  prep::TRepositoryOpenResult opened;
  ASSERT_TRUE(prep::OpenRepositoryEntry(dir.path(), prep::RepositoryEntryOf(folder() / "ADC.rpr"),
                                        opened, error));
  EXPECT_DOUBLE_EQ(opened.rateFactor, 1.0);
  EXPECT_FALSE(opened.markersPresent);
  EXPECT_FALSE(fs::exists(dir / "Temp.ema"));

  // An entry written with two trailers opens with the last one.
  std::string twice = rpd;
  twice += std::string("\xe8\x03\xe8\x03\x0b\x00\x6f\x00", 8);
  WriteAll(folder() / "ADC.rpd", twice);
  ASSERT_TRUE(prep::OpenRepositoryEntry(dir.path(), prep::RepositoryEntryOf(folder() / "ADC.rpr"),
                                        opened, error));
  EXPECT_DOUBLE_EQ(opened.rateFactor, 2.0);
}

// The rate word of a trailer is signed: 0 or a negative value carries no rate.
TEST_F(RepositoryCase, TrailerWithoutAPositiveRateOpensAt500Hz) {
  const struct {
    std::int16_t rateWord;
    double factor;
  } cases[] = {{1000, 2.0}, {0, 1.0}, {-500, 1.0}};
  ASSERT_TRUE(prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>{1}, 500, error));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rateWord);
    ASSERT_TRUE(Save("R", 1.0)) << error;  // the beats of the fixture
    std::string rpd("\x01\x00\x02\x00", 4);
    for (std::int16_t w : {c.rateWord, c.rateWord, std::int16_t{11}, std::int16_t{111}}) {
      rpd += static_cast<char>(w & 0xff);
      rpd += static_cast<char>((w >> 8) & 0xff);
    }
    WriteAll(folder() / "R.rpd", rpd);
    prep::TRepositoryOpenResult opened;
    ASSERT_TRUE(prep::OpenRepositoryEntry(dir.path(), prep::RepositoryEntryOf(folder() / "R.rpr"),
                                          opened, error))
        << error;
    EXPECT_DOUBLE_EQ(opened.rateFactor, c.factor);
  }
}

TEST_F(RepositoryCase, OpenChangesNothingWhenAFileOfTheEntryIsMissing) {
  ASSERT_TRUE(
      prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>{1, 2}, 500, error));
  ASSERT_TRUE(Save("X", 1.0)) << error;
  fs::remove(folder() / "X.rpd");
  WriteAll(dir / "Temp.tmp", "before");
  WriteAll(dir / "Temp.ema", "1\tA\r\n");
  prep::TRepositoryOpenResult opened;
  EXPECT_FALSE(prep::OpenRepositoryEntry(dir.path(), prep::RepositoryEntryOf(folder() / "X.rpr"),
                                         opened, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadAll(dir / "Temp.tmp"), "before");
  EXPECT_EQ(ReadAll(dir / "Temp.ema"), "1\tA\r\n");
  std::vector<fs::path> left;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().extension() == ".open") left.push_back(e.path());
  EXPECT_TRUE(left.empty());
}

// An empty series leaves an entry of the same name as it was.
TEST_F(RepositoryCase, EmptySeriesIsRefusedAndTheEntryStays) {
  ASSERT_TRUE(
      prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>{1, 2}, 500, error));
  ASSERT_TRUE(Save("EXAM01", 1.0)) << error;
  const std::string rpr = ReadAll(folder() / "EXAM01.rpr");
  const std::string rpd = ReadAll(folder() / "EXAM01.rpd");
  ASSERT_TRUE(prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>{9}, 250, error));
  for (std::size_t beats : {0, 1, 4}) {
    SCOPED_TRACE(beats);
    for (std::size_t i = 0; i < 4; ++i) prep::RRIntervals[i] = 0;
    error.clear();
    EXPECT_FALSE(prep::SaveRepositoryEntry(dir.path(),
                                           prep::RepositoryEntryFiles(folder(), "EXAM01"),
                                           std::span(prep::BeatTimes.data(), beats),
                                           std::span(prep::RRIntervals.data(), beats), 1.0, error));
    EXPECT_EQ(error, prep::EmptyRRSeriesMessage);
    EXPECT_EQ(ReadAll(folder() / "EXAM01.rpr"), rpr);
    EXPECT_EQ(ReadAll(folder() / "EXAM01.rpd"), rpd);
  }
}

TEST_F(RepositoryCase, NamesAndDeletion) {
  EXPECT_EQ(prep::RepositoryStem("/data/EXAM01.ACQ"), "EXAM01");
  EXPECT_EQ(prep::RepositoryStem("/data/rec.POLY5"), "rec");
  EXPECT_EQ(prep::RepositoryStem("/data/record"), "record");
  EXPECT_EQ(prep::RepositoryStem("/w/Repository/EXAM01.rpr"), "EXAM01");
  EXPECT_EQ(
      prep::RepositoryReplaceQuestion("/w/Repository/ex.rpr"),
      "Repository file /w/Repository/ex.rpr already exists!\r\n\r\nDo you want to replace it?");
  EXPECT_EQ(prep::RepositoryDeleteQuestion("/w/Repository/ex.rpr"),
            "Are you sure you want to delete ex.rpr in the Repository?");

  ASSERT_TRUE(prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>{1}, 500, error));
  WriteAll(dir / "Temp.ema", "1\tA\r\n");
  ASSERT_TRUE(Save("EXAM01", 1.0)) << error;
  ASSERT_TRUE(Save("EXAM02", 1.0)) << error;
  WriteAll(folder() / "EXAM01.txt", "keep");
  WriteAll(folder() / "EXAM01x.rpr", "keep");
  fs::create_directories(folder() / "sub");
  WriteAll(folder() / "sub" / "inner.rpr", "keep");

  ASSERT_TRUE(prep::DeleteRepositoryEntry(prep::RepositoryEntryOf(folder() / "EXAM01.rpr"), error));
  for (const char* gone : {"EXAM01.rpr", "EXAM01.rpd", "EXAM01.rpe"})
    EXPECT_FALSE(fs::exists(folder() / gone)) << gone;
  for (const char* kept : {"EXAM01.txt", "EXAM01x.rpr", "EXAM02.rpr"})
    EXPECT_TRUE(fs::exists(folder() / kept)) << kept;

  ASSERT_TRUE(prep::DeleteAllRepositoryFiles(folder(), error));
  EXPECT_TRUE(prep::RepositoryEntryNames(folder()).empty());
  EXPECT_TRUE(fs::exists(folder() / "sub" / "inner.rpr"));
  // The lock file stays, empty, and is no entry.
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(folder())) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{".Repository.lock", "sub"}));
  EXPECT_EQ(fs::file_size(prep::RepositoryLockFile(folder())), 0u);

  // Saving anew without markers leaves no marker file of the old entry.
  ASSERT_TRUE(Save("EXAM02", 1.0));
  fs::remove(dir / "Temp.ema");
  ASSERT_TRUE(Save("EXAM02", 1.0));
  EXPECT_FALSE(fs::exists(folder() / "EXAM02.rpe"));
}

using test_support::FileSizeLimit;

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (!IsLockFile(e.path())) names.insert(e.path().filename().string());
  return names;
}

// A write failure at any one file of the entry leaves the old entry whole,
// with no new file and no temporary beside it.
TEST_F(RepositoryCase, WriteFailureAtAnyFileLeavesTheOldEntryWhole) {
  ASSERT_TRUE(
      prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>{1, 2, 3}, 500, error));
  WriteAll(dir / "Temp.ema", "1000\tOld\r\n");
  ASSERT_TRUE(Save("EXAM01", 1.0)) << error;
  const std::set<std::string> entry{"EXAM01.rpd", "EXAM01.rpe", "EXAM01.rpr"};
  ASSERT_EQ(Names(folder()), entry);
  std::map<std::string, std::string> old;
  for (const auto& n : entry) old[n] = ReadAll(folder() / n);

  constexpr rlim_t kLimit = 32 << 10;  // each case makes one file larger than this
  const struct {
    const char* failing;
    int beats, samples, markers;
  } cases[] = {
      {"EXAM01.rpr", 5000, 10, 1},
      {"EXAM01.rpd", 4, 40000, 1},
      {"EXAM01.rpe", 4, 10, 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    std::vector<double> times, rr;
    for (int i = 0; i < c.beats; ++i) {
      times.push_back(0.8 * (i + 1));
      rr.push_back(800);
    }
    ASSERT_TRUE(prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>(c.samples, 7),
                                      250, error));
    std::string markers;
    for (int i = 0; i < c.markers; ++i) markers += std::to_string(1000 * i) + "\tNew marker\r\n";
    WriteAll(dir / "Temp.ema", markers);
    bool saved = true;
    {
      FileSizeLimit full(kLimit);
      saved = prep::SaveRepositoryEntry(dir.path(), prep::RepositoryEntryFiles(folder(), "EXAM01"),
                                        times, rr, 0.5, error);
    }
    EXPECT_FALSE(saved);
    EXPECT_NE(error.find((folder() / c.failing).string()), std::string::npos) << error;
    EXPECT_EQ(Names(folder()), entry);
    for (const auto& n : entry) EXPECT_EQ(ReadAll(folder() / n), old[n]) << n;
  }
}

// A save killed at any of its steps (a child process that ends there, as a
// crash would: while a file is being written, before or after the swap mark,
// between the files moved into place) leaves, at the next listing or opening,
// the entry whole: every file old or every file new, and no hidden file
// beside it. Both a new entry with markers and one without (its old marker
// file removed).
TEST_F(RepositoryCase, SaveKilledAtAnyStepLeavesTheEntryOldOrNew) {
  for (const bool newMarkers : {true, false}) {
    SCOPED_TRACE(newMarkers ? "new entry with markers" : "new entry without markers");
    const auto oldEntry = SaveOldEntryThenNewRecording(newMarkers);
    ASSERT_EQ(oldEntry.size(), 3u);

    bool completed = false;
    int oldSeen = 0, newSeen = 0;
    std::map<std::string, std::string> newEntry;
    for (int killAt = 1; !completed && killAt < 20; ++killAt) {
      // The work folder is also moved elsewhere before the next look: the
      // swap mark must hold there as well.
      for (const bool moved : {false, true}) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt) +
                     (moved ? ", work folder moved" : ""));
        // Each run starts from the old entry.
        RestoreFiles(folder(), oldEntry);
        const int status = SaveKilledAt(killAt);
        ASSERT_NE(status, -1);
        ASSERT_NE(status, 3) << "the save failed";
        completed = status == 2;
        if (completed) {
          newEntry = EntryFiles(folder());
          break;
        }
        const fs::path work = moved ? dir / "moved" : dir.path();
        if (moved) {
          fs::create_directories(work);
          fs::rename(folder(), prep::RepositoryFolder(work));
        }
        const fs::path repository = prep::RepositoryFolder(work);
        // The next listing settles the folder.
        EXPECT_EQ(prep::RepositoryEntryNames(repository), std::vector<std::string>{"EXAM01"});
        const auto now = EntryFiles(repository);
        if (now == oldEntry) {
          ++oldSeen;
        } else {
          ++newSeen;
          EXPECT_EQ(now.count("EXAM01.rpe"), newMarkers ? 1u : 0u);
          for (const auto& [name, bytes] : now) {
            EXPECT_EQ(name.front() == '.', false) << name;
            EXPECT_NE(bytes, oldEntry.count(name) ? oldEntry.at(name) : "") << name;
          }
          // What a completed save leaves, compared below.
          newEntry = now;
        }
        if (moved) {
          // The entry opens there as it stands.
          prep::TRepositoryOpenResult opened;
          EXPECT_TRUE(prep::OpenRepositoryEntry(
              work, prep::RepositoryEntryOf(repository / "EXAM01.rpr"), opened, error))
              << error;
          EXPECT_EQ(ReadAll(work / "Temp.tmp"), ReadAll(repository / "EXAM01.rpr"));
          EXPECT_EQ(ReadAll(work / "Temp1.tmp"), ReadAll(repository / "EXAM01.rpd"));
          fs::remove_all(work);
        }
      }
    }
    ASSERT_TRUE(completed);
    EXPECT_EQ(newEntry.size(), newMarkers ? 3u : 2u);
    for (const auto& [name, bytes] : newEntry) EXPECT_NE(name.front(), '.') << name;
    EXPECT_EQ(ReadAll(folder() / "EXAM01.rpr"),
              "500.00\t500.00\r\n1000.00\t500.00\r\n1500.00\t500.00\r\n2000.00\t500.00\r\n");
    // Kills before the swap mark keep the old entry, kills after it give the
    // new one; the opening settles the folder as the listing does.
    EXPECT_GE(oldSeen, 3);
    EXPECT_GE(newSeen, 2);
  }
}

// A save killed after its swap mark is completed by the opening of the entry
// as well: the hand-over files are the new entry's.
TEST_F(RepositoryCase, OpeningCompletesASaveKilledAfterItsSwapMark) {
  ASSERT_TRUE(
      prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>{1, 2, 3}, 500, error));
  WriteAll(dir / "Temp.ema", "1000\tOld\r\n");
  ASSERT_TRUE(Save("EXAM01", 1.0)) << error;
  SetBeats({0.5, 1.0, 1.5, 2.0});
  WriteAll(dir / "Temp.ema", "2000\tNew\r\n");
  // Steps: the three files ended (3), the mark (4), rpr moved in (5): killed
  // before the sample file moves in.
  ASSERT_EQ(SaveKilledAt(6), 0);
  WriteAll(dir / "Temp.ema", "unchanged");
  prep::TRepositoryOpenResult opened;
  ASSERT_TRUE(prep::OpenRepositoryEntry(
      dir.path(), prep::RepositoryEntryOf(folder() / "EXAM01.rpr"), opened, error))
      << error;
  EXPECT_EQ(ReadAll(dir / "Temp.tmp"),
            "500.00\t500.00\r\n1000.00\t500.00\r\n1500.00\t500.00\r\n2000.00\t500.00\r\n");
  EXPECT_EQ(ReadAll(dir / "Temp.ema"), "2000\tNew\r\n");
  EXPECT_EQ(Names(folder()), (std::set<std::string>{"EXAM01.rpd", "EXAM01.rpe", "EXAM01.rpr"}));
}

// The swap mark left by a save of EXAM01 that ended after it.
fs::path MarkOf(const fs::path& folder) { return folder / ".EXAM01.swap"; }

// Puts `pid` in place of the saving process's id in a swap mark.
bool SetSaverId(const fs::path& mark, pid_t pid) {
  std::string text = ReadAll(mark);
  const auto end = text.find(' ', 6);
  if (!text.starts_with("saver ") || end == std::string::npos) return false;
  text.replace(6, end - 6, std::to_string(pid));
  WriteAll(mark, text);
  return true;
}

const char* const kNewRpr =
    "500.00\t500.00\r\n1000.00\t500.00\r\n1500.00\t500.00\r\n2000.00\t500.00\r\n";

// What the look at a folder tells of a mark it did not follow and set aside
// as `aside` (by default ".<stem>.swap.void").
std::string SetAsideReport(const fs::path& folder, const std::string& stem,
                           const std::string& aside = "") {
  return "The swap mark " + (folder / ("." + stem + ".swap")).string() +
         " does not record a save of the Repository entry " + stem +
         "; it was not followed and was set aside as " +
         (aside.empty() ? "." + stem + ".swap.void" : aside) +
         ". The entry's files may come from two different saves.";
}
// The same for a mark that cannot be read (`why`).
std::string UnreadableReport(const fs::path& folder, const std::string& stem,
                             const std::string& why) {
  return "The swap mark " + (folder / ("." + stem + ".swap")).string() + " cannot be read (" + why +
         "); it was not followed and was set aside as ." + stem +
         ".swap.void. The entry's files may come from two different saves.";
}
// The same for a mark of an entry that has no file: a leftover, which
// changed nothing; `why` says why it cannot be read, when it cannot.
std::string LeftoverReport(const fs::path& folder, const std::string& stem,
                           const std::string& why = "") {
  return "The swap mark " + (folder / ("." + stem + ".swap")).string() +
         (why.empty() ? " is a leftover that" : " cannot be read (" + why + ") and") +
         " names no Repository entry (there is no entry " + stem + "); it was set aside as ." +
         stem + ".swap.void.";
}

// What a look at the folder tells of a save of EXAM01 whose mark names
// `saver`, a process that runs: whether the save runs or returned without
// saying so is not known.
std::string UnfinishedSaveMessage(pid_t saver) {
  return "A save of the Repository entry EXAM01 by another program (process " +
         std::to_string(saver) +
         ") has not finished. It is completed when that program looks at the Repository again (a "
         "listing, an opening or a save), or at the next look of any program once that program "
         "has ended. Try again once it is completed.";
}

// The start of a running process (the 22nd field of /proc/<pid>/stat), as a
// swap mark records its saver.
std::string ProcessStartOf(pid_t pid) {
  const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(") ") + 2));
  std::string field;
  for (int k = 3; k <= 22; ++k) fields >> field;
  return field;
}

// Whether a save still runs is told by its process and that process's start,
// not by a process id alone, which is soon used again: a mark whose id now
// belongs to another running process (this test's parent, the first process)
// is of a save that ended, and is completed. A running save is left alone:
// its entry is neither opened nor saved over until the save has ended; a
// save of this version holds the folder's lock meanwhile, and one of a
// version without the lock is known by its mark.
TEST_F(RepositoryCase, OnlyARunningSaveKeepsItsMark) {
  const auto oldEntry = SaveOldEntryThenNewSeries();
  const std::set<std::string> entryNames{"EXAM01.rpd", "EXAM01.rpe", "EXAM01.rpr"};

  const struct {
    const char* what;
    pid_t saverId;  // 0: the id of the save's own process, which ended
  } ended[] = {{"the saver ended", 0},
               {"its id now the parent's", ::getppid()},
               {"its id now the first process's", 1}};
  for (const auto& c : ended) {
    SCOPED_TRACE(c.what);
    RestoreFiles(folder(), oldEntry);
    // Killed with the new .rpr in place, the old .rpd and .rpe not yet replaced.
    ASSERT_EQ(SaveKilledAt(6), 0);
    if (c.saverId != 0) {
      ASSERT_TRUE(SetSaverId(MarkOf(folder()), c.saverId));
    }
    EXPECT_EQ(prep::RepositoryEntryNames(folder()), std::vector<std::string>{"EXAM01"});
    EXPECT_EQ(Names(folder()), entryNames);
    EXPECT_EQ(ReadAll(folder() / "EXAM01.rpr"), kNewRpr);
    EXPECT_EQ(ReadAll(folder() / "EXAM01.rpe"), "2000\tNew\r\n");
  }

  // A process that runs until it is told to end: a saver stopped at the
  // step given (holding the folder's lock), or with -1 one that saves nothing.
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  auto startHeld = [&](int atStep) {
    const auto hold = [&](int step) {
      char c = 0;
      if (step == atStep && ::write(ready[1], "r", 1) == 1) (void)::read(release[0], &c, 1);
    };
    const pid_t child = atStep > 0 ? StartSave(hold) : ::fork();
    if (child == 0) {
      hold(-1);
      ::_exit(0);
    }
    char c = 0;
    EXPECT_EQ(::read(ready[0], &c, 1), 1);
    return child;
  };
  // Nothing of the entry changes, the hand-over files neither, and each of
  // the listing, the opening and a save tells `message`; the opening and the
  // save fail.
  auto leftAlone = [&](const std::string& message) {
    // Temporaries aside: those the stand-in's mark names are of a process
    // that ended, and go as such always do.
    const auto kept = [this] {
      auto files = EntryFiles(folder());
      std::erase_if(files, [](const auto& file) { return file.first.ends_with(".tmp"); });
      return files;
    };
    const auto during = kept();
    std::string report;
    EXPECT_EQ(prep::RepositoryEntryNames(folder(), &report), std::vector<std::string>{"EXAM01"});
    EXPECT_EQ(report, message);
    EXPECT_EQ(kept(), during);
    WriteAll(dir / "Temp.tmp", "before");
    prep::TRepositoryOpenResult opened;
    EXPECT_FALSE(prep::OpenRepositoryEntry(
        dir.path(), prep::RepositoryEntryOf(folder() / "EXAM01.rpr"), opened, error));
    EXPECT_EQ(error, message);
    EXPECT_EQ(ReadAll(dir / "Temp.tmp"), "before");
    error.clear();
    EXPECT_FALSE(Save("EXAM01", 1.0));
    EXPECT_EQ(error, message);
    EXPECT_EQ(kept(), during);
  };
  {
    SCOPED_TRACE("the saver runs");
    prep::RepositoryLockWait = std::chrono::milliseconds(200);
    RestoreFiles(folder(), oldEntry);
    const pid_t saver = startHeld(6);
    ASSERT_GT(saver, 0);
    leftAlone("The Repository " + folder().string() +
              " is in use by another program. Try again when it has finished.");
    // Once it goes on, the save ends as any other.
    ASSERT_EQ(::write(release[1], "g", 1), 1);
    EXPECT_EQ(ExitStatus(saver), 2);
    EXPECT_EQ(prep::RepositoryEntryNames(folder()), std::vector<std::string>{"EXAM01"});
    EXPECT_EQ(Names(folder()), entryNames);
    EXPECT_EQ(ReadAll(folder() / "EXAM01.rpr"), kNewRpr);
  }
  {
    SCOPED_TRACE("a saver that takes no lock runs");
    RestoreFiles(folder(), oldEntry);
    ASSERT_EQ(SaveKilledAt(6), 0);
    const pid_t saver = startHeld(-1);
    ASSERT_GT(saver, 0);
    std::string mark = ReadAll(MarkOf(folder()));
    mark.replace(0, mark.find('\n'),
                 "saver " + std::to_string(saver) + " " + ProcessStartOf(saver));
    WriteAll(MarkOf(folder()), mark);
    leftAlone(UnfinishedSaveMessage(saver));
    ASSERT_EQ(::write(release[1], "g", 1), 1);
    EXPECT_EQ(ExitStatus(saver), 0);
  }
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

// Two programs save one entry at the same moment, each from its own work
// folder with its own recording (one with markers, one without, over an
// entry with markers or without), their steps paced differently in each
// round: both report success, and the entry is then one of the two saves
// whole, with no file of the other and nothing beside it.
TEST_F(RepositoryCase, TwoSavesOfOneEntryAtOnceNeverMix) {
  struct Saver {
    fs::path work;
    std::vector<double> times, rr;
    bool markers;
    std::map<std::string, std::string> entry;  // what it leaves when it saves alone
  };
  Saver savers[2] = {{dir / "a", {0.8, 1.6, 2.4, 3.2}, {800, 800, 800, 800}, true, {}},
                     {dir / "b", {0.5, 1.0, 1.5, 2.0}, {500, 500, 500, 500}, false, {}}};
  auto save = [this](const Saver& s) {
    return prep::SaveRepositoryEntry(s.work, prep::RepositoryEntryFiles(folder(), "EXAM01"),
                                     s.times, s.rr, 1.0, error);
  };
  for (int k = 0; k < 2; ++k) {
    Saver& s = savers[k];
    fs::create_directories(s.work);
    ASSERT_TRUE(prep::WriteSampleFile(
        prep::ECGTempFile(s.work), std::vector<std::int16_t>(3000 + 1000 * k, k + 1), 500, error));
    if (s.markers) WriteAll(prep::EventMarkerFile(s.work), "1000\tA\r\n");
    fs::remove_all(folder());
    ASSERT_TRUE(save(s)) << error;
    s.entry = EntryFiles(folder());
  }
  ASSERT_EQ(savers[0].entry.size(), 3u);
  ASSERT_EQ(savers[1].entry.size(), 2u);
  // Which save each file comes from, for a failure's message.
  auto origins = [&](const std::map<std::string, std::string>& files) {
    std::string text;
    for (const auto& [name, bytes] : files) {
      const bool a = savers[0].entry.count(name) && savers[0].entry.at(name) == bytes;
      const bool b = savers[1].entry.count(name) && savers[1].entry.at(name) == bytes;
      text += name + (a ? " (a)" : b ? " (b)" : " (neither)") + "; ";
    }
    return text;
  };

  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    RestoreFiles(folder(), savers[round % 2].entry);
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
      children[k] = ::fork();
      if (children[k] == 0) {
        char c = 0;
        if (::read(go[0], &c, 1) != 1) ::_exit(4);
        prep::RepositorySaveStep = [round, k](int step) {
          ::usleep(step == 1 ? 1000 : 300 * ((step + round + k) % 3));
        };
        ::_exit(save(savers[k]) ? 2 : 3);
      }
    }
    ASSERT_EQ(::write(go[1], "gg", 2), 2);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(ExitStatus(children[k]), 2) << "saver " << k;
    const auto now = EntryFiles(folder());
    EXPECT_TRUE(now == savers[0].entry || now == savers[1].entry) << origins(now);
  }
  ::close(go[0]);
  ::close(go[1]);
}

// The lock is taken on a file of its own only: a link, a FIFO or a folder at
// the lock file's place is not opened, followed or waited on; the save is
// refused with the lock file's name and nothing changes, here or elsewhere.
TEST_F(RepositoryCase, ALockFileThatIsNoFileOfItsOwnRefusesTheSave) {
  const auto entry = SaveOldEntryThenNewSeries();
  const fs::path lock = prep::RepositoryLockFile(folder()), elsewhere = dir / "elsewhere";
  enum Kind { Link, Fifo, Folder };
  const struct {
    Kind kind;
    const char* reason;
  } cases[] = {{Link, "it is a symbolic link, not a file of its own"},
               {Fifo, "it is not a regular file"},
               {Folder, "it is a folder"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    RestoreFiles(folder(), entry);
    fs::remove_all(lock);
    if (c.kind == Link) fs::create_symlink(elsewhere, lock);
    if (c.kind == Fifo) {
      ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
    }
    if (c.kind == Folder) fs::create_directories(lock);
    error.clear();
    EXPECT_FALSE(Save("EXAM01", 1.0));
    EXPECT_EQ(error, "Cannot open file " + lock.string() + ": " + c.reason);
    EXPECT_EQ(EntryFiles(folder()), entry);
    EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere)));
  }
  fs::remove_all(lock);
}

// A swap mark records only the steps a save of its own entry writes. Any
// other mark (paths of other files, a file from elsewhere moved in, steps of
// other files, removals of the entry's files that no save makes, a link, a
// FIFO, a folder) is not followed: nothing outside the entry
// changes and the entry stays as it was; the mark is set aside under a name
// that is never looked at again, and reported, at the listing as at the
// opening, for what it is: one that cannot be read as such, one of an entry
// that has no file as a leftover.
TEST_F(RepositoryCase, AnyOtherSwapMarkIsSetAsideAndReported) {
  const auto entry = SaveOldEntryThenNewSeries();
  const std::map<std::string, std::string> outside{{"important.txt", "important"},
                                                   {"a.txt", "a"},
                                                   {"b.txt", "b"},
                                                   {".a.txt.1-0.tmp", "moved in"}};
  using namespace std::string_literals;
  const std::string d = dir.path().string() + "/", r = folder().string() + "/";
  enum Kind { File, Link, Fifo, Folder };
  const struct {
    const char* what;
    std::string stem;
    Kind kind;
    std::string bytes;
  } cases[] = {
      {"paths of other files", "x", File,
       "999999\0\0"s + d + "important.txt\0"s + d + "a.txt\0"s + d + "b.txt\0"s},
      {"a file from elsewhere moved in", "EXAM01", File,
       "999999\0"s + d + ".a.txt.1-0.tmp\0"s + r + "EXAM01.rpr\0"s},
      {"a removal of another file", "EXAM01", File, "saver 999999 1\nremove txt\n"},
      {"a temporary elsewhere", "EXAM01", File, "saver 999999 1\nrename rpr ../../a\n"},
      {"a file name for an extension", "EXAM01", File, "saver 999999 1\nrename ../a.txt 1-0\n"},
      {"the whole entry removed", "EXAM01", File,
       "saver 999999 1\nremove rpr\nremove rpd\nremove rpe\n"},
      {"the samples removed", "EXAM01", File, "saver 999999 1\nrename rpr 999999-0\nremove rpd\n"},
      {"the markers removed alone", "EXAM01", File, "saver 999999 1\nremove rpe\n"},
      {"the beats removed, earlier form", "EXAM01", File, "999999\0\0"s + r + "EXAM01.rpr\0"s},
      {"a link to a file elsewhere", "EXAM01", Link, d + "important.txt"},
      {"a FIFO", "EXAM01", Fifo, ""},
      {"a folder", "EXAM01", Folder, ""},
  };
  for (const auto& c : cases) {
    for (const bool opening : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (opening ? ", opening" : ", listing"));
      RestoreFiles(folder(), entry);
      for (const auto& [name, bytes] : outside) WriteAll(dir / name, bytes);
      const fs::path mark = folder() / ("." + c.stem + ".swap");
      if (c.kind == File) WriteAll(mark, c.bytes);
      if (c.kind == Link) fs::create_symlink(c.bytes, mark);
      if (c.kind == Fifo) {
        ASSERT_EQ(::mkfifo(mark.c_str(), 0600), 0);
      }
      if (c.kind == Folder) fs::create_directories(mark / "inside");

      std::string report;
      if (opening) {
        prep::TRepositoryOpenResult opened;
        EXPECT_TRUE(prep::OpenRepositoryEntry(
            dir.path(), prep::RepositoryEntryOf(folder() / "EXAM01.rpr"), opened, error))
            << error;
        report = opened.warning;
      } else {
        EXPECT_EQ(prep::RepositoryEntryNames(folder(), &report),
                  std::vector<std::string>{"EXAM01"});
      }
      const std::string why = c.kind == Link     ? "it is a symbolic link, not a file of its own"
                              : c.kind == Fifo   ? "it is not a regular file"
                              : c.kind == Folder ? "it is a folder"
                                                 : "";
      EXPECT_EQ(report, c.stem != "EXAM01" ? LeftoverReport(folder(), c.stem)
                        : why.empty()      ? SetAsideReport(folder(), c.stem)
                                           : UnreadableReport(folder(), c.stem, why));
      for (const auto& [name, bytes] : outside) EXPECT_EQ(ReadAll(dir / name), bytes) << name;
      const fs::path aside = folder() / ("." + c.stem + ".swap.void");
      auto now = EntryFiles(folder());
      ASSERT_EQ(now.count(aside.filename().string()), 1u);
      now.erase(aside.filename().string());
      EXPECT_EQ(now, entry);
      const auto status = fs::symlink_status(aside);
      EXPECT_EQ(status.type(), c.kind == Link     ? fs::file_type::symlink
                               : c.kind == Fifo   ? fs::file_type::fifo
                               : c.kind == Folder ? fs::file_type::directory
                                                  : fs::file_type::regular);
      if (c.kind == File) {
        EXPECT_EQ(ReadAll(aside), c.bytes);
      }
      // Set aside, it is not looked at again.
      EXPECT_EQ(prep::RepositoryEntryNames(folder(), &report), std::vector<std::string>{"EXAM01"});
      EXPECT_EQ(report, "");
      EXPECT_TRUE(fs::exists(fs::symlink_status(aside)));
    }
  }
}

// Each void mark of an entry is kept for whoever looks into it: one set aside
// before is not replaced by the next, which takes a name not yet taken.
TEST_F(RepositoryCase, VoidMarksOfOneEntryAreAllKept) {
  const auto entry = SaveOldEntryThenNewSeries();
  using namespace std::string_literals;
  const struct {
    std::string bytes, aside;
  } marks[] = {{"saver 999999 1\nremove txt\n", ".EXAM01.swap.void"},
               {"saver 999999 1\nrename rpr ../../a\n", ".EXAM01.swap.2.void"},
               {"999999\0\0/elsewhere/EXAM01.rpr\0"s, ".EXAM01.swap.3.void"}};
  for (const auto& m : marks) {
    SCOPED_TRACE(m.aside);
    WriteAll(MarkOf(folder()), m.bytes);
    std::string report;
    EXPECT_EQ(prep::RepositoryEntryNames(folder(), &report), std::vector<std::string>{"EXAM01"});
    EXPECT_EQ(report, SetAsideReport(folder(), "EXAM01", m.aside));
  }
  auto now = EntryFiles(folder());
  for (const auto& m : marks) {
    EXPECT_EQ(now[m.aside], m.bytes) << m.aside;
    now.erase(m.aside);
  }
  EXPECT_EQ(now, entry);
}

// A mark of an earlier version (the process id, then absolute paths) is
// completed when every path is one of its entry's own: a file of the entry
// and its temporary beside it; its process id alone says nothing of a
// running save. Where the paths lead elsewhere, as after the work folder was
// moved, the mark is set aside and reported instead of followed.
TEST_F(RepositoryCase, MarksOfEarlierVersionsAreCompletedOnlyInTheirEntrysPlace) {
  const auto oldEntry = SaveOldEntryThenNewSeries();
  const struct {
    const char* what;
    bool parentsId;  // the mark's id is that of a running process
    bool moved;
  } cases[] = {{"in place, its process ended", false, false},
               {"in place, its process id in use", true, false},
               {"the work folder moved", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "moved");
    RestoreFiles(folder(), oldEntry);
    ASSERT_EQ(SaveKilledAt(6), 0);
    // The same swap in the earlier form.
    std::string earlier = std::to_string(c.parentsId ? ::getppid() : 999999);
    earlier += '\0';
    std::istringstream lines(ReadAll(MarkOf(folder())));
    for (std::string verb, extension, tag; lines >> verb;) {
      if (verb == "saver") {
        lines >> tag >> tag;
        continue;
      }
      lines >> extension;
      const fs::path file = folder() / ("EXAM01." + extension);
      if (verb == "rename") {
        lines >> tag;
        earlier += (folder() / (".EXAM01." + extension + "." + tag + ".tmp")).string();
      }
      earlier += '\0';
      earlier += file.string();
      earlier += '\0';
    }
    WriteAll(MarkOf(folder()), earlier);
    fs::path repository = folder();
    if (c.moved) {
      fs::create_directories(dir / "moved");
      repository = prep::RepositoryFolder(dir / "moved");
      fs::rename(folder(), repository);
    }
    const auto before = EntryFiles(repository);
    std::string report;
    EXPECT_EQ(prep::RepositoryEntryNames(repository, &report), std::vector<std::string>{"EXAM01"});
    if (c.moved) {
      EXPECT_EQ(report, SetAsideReport(repository, "EXAM01"));
      // The entry's files stay as they were (the temporaries, of a save
      // that ended, go as such always do).
      auto now = EntryFiles(repository);
      EXPECT_EQ(now[".EXAM01.swap.void"], earlier);
      std::erase_if(now, [](const auto& file) { return file.first.front() == '.'; });
      auto expected = before;
      std::erase_if(expected, [](const auto& file) { return file.first.front() == '.'; });
      EXPECT_EQ(now, expected);
    } else {
      EXPECT_EQ(report, "");
      EXPECT_EQ(Names(repository),
                (std::set<std::string>{"EXAM01.rpd", "EXAM01.rpe", "EXAM01.rpr"}));
      EXPECT_EQ(ReadAll(repository / "EXAM01.rpr"), kNewRpr);
      EXPECT_EQ(ReadAll(repository / "EXAM01.rpe"), "2000\tNew\r\n");
    }
  }
}

// A stray file of any size under a mark's name is read no further than a
// mark can reach: the listing's memory does not grow with it.
TEST_F(RepositoryCase, AnOversizedMarkIsReadWithinABound) {
  fs::create_directories(folder());
  {
    std::ofstream big(MarkOf(folder()), std::ios::binary);
    const std::string block(1 << 20, 'a');
    for (int i = 0; i < 64; ++i) big << block;
  }
  std::string report;
  std::vector<std::string> names{"none yet"};
  const auto cost =
      test_support::MeasureWork([&] { names = prep::RepositoryEntryNames(folder(), &report); });
  EXPECT_TRUE(names.empty());
  if (cost.peakGrowthMb >= 0) {
    EXPECT_LT(cost.peakGrowthMb, 8);
  }
  EXPECT_EQ(report, LeftoverReport(folder(), "EXAM01", "it is longer than 16384 bytes"));
  EXPECT_EQ(fs::file_size(folder() / ".EXAM01.swap.void"), 64u << 20);
}

// The entry's files follow the shared writer's rules: a linked file is
// written through its link (the link stays), a read-only file or a folder in
// a file's place is refused with the file's name and the entry stays as it
// was, with nothing beside it.
TEST_F(RepositoryCase, EntryFilesFollowTheWritersRules) {
  ASSERT_TRUE(
      prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>{1, 2, 3}, 500, error));
  WriteAll(dir / "Temp.ema", "1000\tOld\r\n");
  ASSERT_TRUE(Save("EXAM01", 1.0)) << error;

  // Linked: the sample file lives elsewhere.
  const fs::path elsewhere = dir / "elsewhere.rpd";
  fs::rename(folder() / "EXAM01.rpd", elsewhere);
  fs::create_symlink(elsewhere, folder() / "EXAM01.rpd");
  ASSERT_TRUE(prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>{7}, 250, error));
  ASSERT_TRUE(Save("EXAM01", 1.0)) << error;
  EXPECT_TRUE(fs::is_symlink(folder() / "EXAM01.rpd"));
  EXPECT_EQ(ReadAll(elsewhere), ReadAll(dir / "Temp1.tmp"));
  fs::remove(folder() / "EXAM01.rpd");
  fs::rename(elsewhere, folder() / "EXAM01.rpd");

  const auto before = EntryFiles(folder());
  ASSERT_TRUE(prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>{9}, 250, error));
  const struct {
    const char* file;
    bool folderInPlace;  // otherwise read-only
    bool markers;
    const char* message;
  } cases[] = {
      {"EXAM01.rpr", false, true, "Cannot write file {}: it is read-only"},
      {"EXAM01.rpd", false, true, "Cannot write file {}: it is read-only"},
      {"EXAM01.rpe", false, true, "Cannot write file {}: it is read-only"},
      {"EXAM01.rpe", false, false, "Cannot write file {}: it is read-only"},
      {"EXAM01.rpr", true, true, "Cannot create file {}: it is a folder"},
      {"EXAM01.rpd", true, true, "Cannot create file {}: it is a folder"},
      {"EXAM01.rpe", true, false, "Cannot create file {}: it is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.folderInPlace ? " folder" : " read-only") +
                 (c.markers ? "" : ", no markers"));
    fs::remove_all(folder());
    fs::create_directories(folder());
    for (const auto& [name, bytes] : before) WriteAll(folder() / name, bytes);
    const fs::path part = folder() / c.file;
    if (c.folderInPlace) {
      fs::remove(part);
      fs::create_directories(part / "inside");
    } else {
      fs::permissions(part, fs::perms::owner_read | fs::perms::group_read);
    }
    if (c.markers)
      WriteAll(dir / "Temp.ema", "3000\tNewer\r\n");
    else
      fs::remove(dir / "Temp.ema");
    error.clear();
    EXPECT_FALSE(Save("EXAM01", 1.0));
    std::string expected = c.message;
    expected.replace(expected.find("{}"), 2, part.string());
    EXPECT_EQ(error, expected);
    auto now = EntryFiles(folder());
    if (c.folderInPlace) {
      EXPECT_EQ(now[c.file], "(not a file)");
      EXPECT_TRUE(fs::exists(part / "inside"));
      now.erase(c.file);
    }
    for (const auto& [name, bytes] : now) EXPECT_EQ(bytes, before.at(name)) << name;
    EXPECT_EQ(now.size(), before.size() - (c.folderInPlace ? 1 : 0));
    fs::permissions(part, fs::perms::owner_all);
  }
}

// Sets a test hook for the life of the scope.
template <typename Hook>
class Injected {
 public:
  Injected(Hook& hook, Hook value) : hook_(hook) { hook_ = std::move(value); }
  ~Injected() { hook_ = nullptr; }
  Injected(const Injected&) = delete;
  Injected& operator=(const Injected&) = delete;

 private:
  Hook& hook_;
};

// How this process has the lock file of a repository folder: open at all,
// open for writing, and locked (another opening of it is kept out).
struct TLockSeen {
  bool open = false, forWriting = false, held = false;
};
TLockSeen LockSeen(const fs::path& folder) {
  TLockSeen seen;
  const fs::path lock = prep::RepositoryLockFile(folder);
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd", ec)) {
    if (fs::read_symlink(fd.path(), ec) != lock) continue;
    seen.open = true;
    std::istringstream info(ReadAll("/proc/self/fdinfo/" + fd.path().filename().string()));
    for (std::string key, value; info >> key >> value;)
      if (key == "flags:")
        seen.forWriting |= (std::stoi(value, nullptr, 8) & O_ACCMODE) != O_RDONLY;
  }
  const int other = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
  seen.held = other >= 0 && ::flock(other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (other >= 0) ::close(other);
  return seen;
}

// A save holds the folder's lock through a descriptor open for writing:
// network file systems carry the lock out as a lock on a byte range, which
// they grant on no other.
TEST_F(RepositoryCase, TheLockIsHeldThroughADescriptorOpenForWriting) {
  ASSERT_TRUE(prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>{1}, 500, error));
  TLockSeen during;
  Injected step(prep::RepositorySaveStep, std::function<void(int)>([&](int s) {
                  during = s == 1 ? LockSeen(folder()) : during;
                }));
  ASSERT_TRUE(Save("EXAM01", 1.0)) << error;
  EXPECT_TRUE(during.open);
  EXPECT_TRUE(during.forWriting);
  EXPECT_TRUE(during.held);
  EXPECT_FALSE(LockSeen(folder()).open);
}

// Where the file system keeps no locks (its refusals injected), a save, a
// listing, an opening and a deletion go on without the lock, as before it
// existed; a lock refused for any other reason refuses them with that reason,
// and the listing lists the entries as they stand.
TEST_F(RepositoryCase, WhereTheFileSystemKeepsNoLocksTheWorkGoesOnWithoutOne) {
  ASSERT_TRUE(
      prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>{4, 5}, 500, error));
  WriteAll(dir / "Temp.ema", "1000\tA\r\n");
  const struct {
    int err;
    bool goesOn;
  } cases[] = {{ENOLCK, true}, {EOPNOTSUPP, true}, {EBADF, true}, {EINVAL, true}, {EIO, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::strerror(c.err));
    fs::remove_all(folder());
    ASSERT_TRUE(Save("KEEP", 1.0)) << error;
    const auto before = EntryFiles(folder());
    Injected refused(platform::InjectedLockFailure,
                     std::function<int(int)>([&c](int) { return c.err; }));
    const std::string refusal = "Cannot lock file " + prep::RepositoryLockFile(folder()).string() +
                                ": " + std::strerror(c.err);
    error.clear();
    EXPECT_EQ(Save("EXAM01", 1.0), c.goesOn);
    EXPECT_EQ(error, c.goesOn ? "" : refusal);
    auto expected = before;
    if (c.goesOn)
      for (const char* ext : {"rpr", "rpd", "rpe"})
        expected[std::string("EXAM01.") + ext] = expected[std::string("KEEP.") + ext];
    EXPECT_EQ(EntryFiles(folder()), expected);

    std::string report = "none";
    EXPECT_EQ(
        prep::RepositoryEntryNames(folder(), &report),
        c.goesOn ? (std::vector<std::string>{"EXAM01", "KEEP"}) : std::vector<std::string>{"KEEP"});
    EXPECT_EQ(report, c.goesOn ? "" : refusal);

    WriteAll(dir / "Temp.tmp", "before");
    prep::TRepositoryOpenResult opened;
    error.clear();
    EXPECT_EQ(prep::OpenRepositoryEntry(dir.path(), prep::RepositoryEntryOf(folder() / "KEEP.rpr"),
                                        opened, error),
              c.goesOn);
    EXPECT_EQ(ReadAll(dir / "Temp.tmp"), c.goesOn ? before.at("KEEP.rpr") : "before");

    EXPECT_EQ(prep::DeleteRepositoryEntry(prep::RepositoryEntryOf(folder() / "KEEP.rpr"), error),
              c.goesOn);
    EXPECT_EQ(fs::exists(folder() / "KEEP.rpr"), !c.goesOn);
    EXPECT_FALSE(LockSeen(folder()).open);
  }
}

// Made-up users of one made-up group, for a repository folder that the
// group shares.
constexpr gid_t kGroup = 64100;
constexpr uid_t kFirstMember = 64101, kSecondMember = 64102;

// Runs `work` in a child process as `member` of `groups` (by default kGroup
// alone), the first its own, with `mask` as its umask; what it returned, or a
// message when it could not run.
struct TMemberRun {
  bool done = false;
  std::string error;
};
TMemberRun AsMember(uid_t member, mode_t mask, const std::function<bool(std::string&)>& work,
                    const std::vector<gid_t>& groups = {kGroup}) {
  int out[2];
  if (::pipe(out) != 0) return {false, "no pipe"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    std::string error = "cannot become the member";
    bool done = false;
    if (::setgroups(groups.size(), groups.data()) == 0 && ::setgid(groups.front()) == 0 &&
        ::setuid(member) == 0) {
      ::umask(mask);
      error.clear();
      done = work(error);
    }
    (void)!::write(out[1], error.data(), error.size());
    ::_exit(done ? 2 : 3);
  }
  ::close(out[1]);
  TMemberRun run;
  char block[512];
  for (ssize_t got; (got = ::read(out[0], block, sizeof block)) > 0;) run.error.append(block, got);
  ::close(out[0]);
  int status = 0;
  run.done = ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 2;
  return run;
}

// A repository folder shared by a group: every member who may write the
// folder saves there, whatever the umask of the member who made the lock
// file, which is made open to the group. A lock file made before with a
// narrower mode does not refuse the others (they save without the lock) and
// is widened by its owner the next time the owner takes it.
TEST_F(RepositoryCase, EveryMemberWhoMayWriteASharedFolderSavesThere) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  // Each member's work folder, readable by all: its own recording.
  const fs::path works[2] = {dir / "first", dir / "second"};
  for (int k = 0; k < 2; ++k) {
    fs::create_directories(works[k]);
    ASSERT_TRUE(prep::WriteSampleFile(prep::ECGTempFile(works[k]),
                                      std::vector<std::int16_t>(50 + k, 3 + k), 500, error));
    WriteAll(prep::EventMarkerFile(works[k]), std::to_string(k) + "\tMember\r\n");
  }
  const std::vector<double> times{0.8, 1.6, 2.4, 3.2}, rr{800, 800, 800, 800};
  auto saveAs = [&](uid_t member, mode_t mask, const std::string& stem, bool lockHeld = false) {
    const int k = member == kFirstMember ? 0 : 1;
    return AsMember(member, mask, [&](std::string& e) {
      TLockSeen during;
      prep::RepositorySaveStep = [&](int s) { during = s == 1 ? LockSeen(folder()) : during; };
      const bool saved = prep::SaveRepositoryEntry(
          works[k], prep::RepositoryEntryFiles(folder(), stem), times, rr, 1.0, e);
      if (saved && lockHeld && !(during.forWriting && during.held)) e = "saved without the lock";
      return saved && e.empty();
    });
  };
  // The entry a member's save leaves, whole.
  auto expectWhole = [&](const std::string& stem, int k) {
    EXPECT_EQ(ReadAll(folder() / (stem + ".rpr")),
              "800.00\t800.00\r\n1600.00\t800.00\r\n2400.00\t800.00\r\n3200.00\t800.00\r\n")
        << stem;
    EXPECT_EQ(ReadAll(folder() / (stem + ".rpd")), ReadAll(prep::ECGTempFile(works[k]))) << stem;
    EXPECT_EQ(ReadAll(folder() / (stem + ".rpe")), ReadAll(prep::EventMarkerFile(works[k])))
        << stem;
  };
  auto shareFolder = [&] {
    fs::remove_all(folder());
    fs::create_directories(folder());
    ASSERT_EQ(::chown(folder().c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(folder().c_str(), 02770), 0);
  };
  const fs::path lock = prep::RepositoryLockFile(folder());
  auto lockMode = [&] {
    struct stat st {};
    return ::stat(lock.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
  };

  const struct { mode_t first, second; } masks[] = {{077, 002}, {002, 077}, {077, 077}};
  for (const auto& m : masks) {
    SCOPED_TRACE("umasks " + std::to_string(m.first) + ", then " + std::to_string(m.second));
    shareFolder();
    const TMemberRun first = saveAs(kFirstMember, m.first, "FIRST");
    ASSERT_TRUE(first.done) << first.error;
    EXPECT_EQ(lockMode(), 0660u);
    const TMemberRun second = saveAs(kSecondMember, m.second, "SECOND", true);
    EXPECT_TRUE(second.done) << second.error;
    expectWhole("FIRST", 0);
    expectWhole("SECOND", 1);
    EXPECT_EQ(Names(folder()), (std::set<std::string>{"FIRST.rpd", "FIRST.rpe", "FIRST.rpr",
                                                      "SECOND.rpd", "SECOND.rpe", "SECOND.rpr"}));
  }

  SCOPED_TRACE("a lock file of the first member's, open to no one else");
  shareFolder();
  WriteAll(lock, "");
  ASSERT_EQ(::chown(lock.c_str(), kFirstMember, kGroup), 0);
  ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
  const TMemberRun without = saveAs(kSecondMember, 002, "SECOND");
  EXPECT_TRUE(without.done) << without.error;
  expectWhole("SECOND", 1);
  const TMemberRun listing = AsMember(kFirstMember, 077, [&](std::string& e) {
    return prep::RepositoryEntryNames(folder(), &e) == std::vector<std::string>{"SECOND"};
  });
  EXPECT_TRUE(listing.done) << listing.error;
  EXPECT_EQ(lockMode(), 0660u);
  const TMemberRun with = saveAs(kSecondMember, 002, "SECOND", true);
  EXPECT_TRUE(with.done) << with.error;
  expectWhole("SECOND", 1);
}

// The mode bits of a file, setgid included; 0 when it is missing.
mode_t ModeOf(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The umask for the life of a scope.
class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : previous_(::umask(mask)) {}
  ~UmaskScope() { ::umask(previous_); }
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;

 private:
  mode_t previous_;
};

// The repository folder a member's save makes in the group's work folder,
// its entry's files and the swap mark follow the rule of every save there:
// where the group may write the folder, they get the read and write (a
// folder all and its setgid bit) it gives its group, whatever the umask, and
// an entry saved again is opened to the group too; the owner's and the
// others' stay as the umask gave them. A folder the group may not write, or
// one of the member's own, gives nothing: the umask decides.
TEST_F(RepositoryCase, WhatASaveMakesTakesItsFoldersGroupPermissions) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a member";
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const struct {
    mode_t work, mask;
    mode_t folder, files, resaved;  // resaved: an entry's files of 0600 saved again
  } cases[] = {{02775, 077, 02770, 0660, 0660},
               {02775, 022, 02775, 0664, 0660},
               {0750, 077, 0700, 0600, 0600},
               {0700, 077, 0700, 0600, 0600}};
  const fs::path work = dir / "work", repository = prep::RepositoryFolder(work);
  for (const auto& c : cases) {
    SCOPED_TRACE("work folder " + std::to_string(c.work) + ", umask " + std::to_string(c.mask));
    fs::remove_all(work);
    fs::create_directories(work);
    ASSERT_EQ(::chown(work.c_str(), kFirstMember, kGroup), 0);
    ASSERT_EQ(::chmod(work.c_str(), c.work), 0);
    ASSERT_TRUE(prep::WriteSampleFile(prep::ECGTempFile(work), std::vector<std::int16_t>{1, 2, 3},
                                      500, error));
    WriteAll(prep::EventMarkerFile(work), "1000\tA\r\n");
    const auto entry = prep::RepositoryEntryFiles(repository, "EXAM01");
    // The member's save; the swap mark, made anew by each save, is seen as it
    // writes it.
    const auto save = [&] {
      return AsMember(kFirstMember, c.mask, [&](std::string& e) {
        platform::SetSharedWorkFolder(work);  // as the program's window does
        mode_t mark = 0;
        prep::RepositorySaveStep = [&](int step) {
          if (step == 5) mark = ModeOf(MarkOf(repository));
        };
        if (!prep::SaveRepositoryEntry(work, entry, Times(), Intervals(), 1.0, e)) return false;
        if (mark != c.files) e = "swap mark " + std::to_string(mark);
        return e.empty();
      });
    };
    for (const bool again : {false, true}) {
      SCOPED_TRACE(again ? "saved again" : "saved first");
      if (again) {
        for (const fs::path& f : {entry.rpr, entry.rpd, entry.rpe}) {
          ASSERT_EQ(::chmod(f.c_str(), 0600), 0);
        }
      }
      const TMemberRun saved = save();
      ASSERT_TRUE(saved.done) << saved.error;
      EXPECT_EQ(ModeOf(repository), c.folder);
      const mode_t files = again ? c.resaved : c.files;
      for (const fs::path& f : {entry.rpr, entry.rpd, entry.rpe}) EXPECT_EQ(ModeOf(f), files) << f;
    }
    // A save ended after its swap mark, the mark left shut to the group (as
    // an earlier version made it): the next save completes that one and its
    // own mark is the group's again.
    AsMember(kFirstMember, c.mask, [&](std::string& e) {
      platform::SetSharedWorkFolder(work);
      prep::RepositorySaveStep = [](int step) {
        if (step == 6) ::_exit(0);
      };
      return prep::SaveRepositoryEntry(work, entry, Times(), Intervals(), 1.0, e);
    });
    ASSERT_EQ(::chmod(MarkOf(repository).c_str(), 0600), 0);
    const TMemberRun next = save();
    EXPECT_TRUE(next.done) << next.error;
    EXPECT_FALSE(fs::exists(MarkOf(repository)));
  }
}

// A group's repository: a member whose umask is 077 saves first into the
// group's setgid work folder, making its Repository; another member, umask
// 077 too, lists the entry with nothing to report, opens it and saves one of
// their own, which the first then lists.
TEST_F(RepositoryCase, AGroupsRepositoryMadeUnderANarrowUmaskIsTheGroups) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const fs::path shared = dir / "shared", repository = prep::RepositoryFolder(shared);
  fs::create_directories(shared);
  ASSERT_EQ(::chown(shared.c_str(), 0, kGroup), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
  // Each member's own folder of hand-over files.
  const fs::path works[2] = {dir / "first", dir / "second"};
  const uid_t members[2] = {kFirstMember, kSecondMember};
  for (int k = 0; k < 2; ++k) {
    fs::create_directories(works[k]);
    ASSERT_TRUE(prep::WriteSampleFile(prep::ECGTempFile(works[k]),
                                      std::vector<std::int16_t>(20 + k, 1), 500, error));
    ASSERT_EQ(::chown(works[k].c_str(), members[k], kGroup), 0);
  }
  const std::vector<double> times{0.8, 1.6, 2.4, 3.2}, rr{800, 800, 800, 800};
  auto save = [&](int k, const std::string& stem) {
    return AsMember(members[k], 077, [&](std::string& e) {
      platform::SetSharedWorkFolder(shared);  // the program's work folder, which holds it
      return prep::SaveRepositoryEntry(works[k], prep::RepositoryEntryFiles(repository, stem),
                                       times, rr, 1.0, e);
    });
  };
  // What the member lists and reports, one line.
  auto list = [&](int k) {
    return AsMember(members[k], 077, [&](std::string& e) {
      std::string report;
      for (const auto& stem : prep::RepositoryEntryNames(repository, &report)) e += stem + " ";
      e += "(" + report + ")";
      return true;
    });
  };
  const TMemberRun first = save(0, "FIRST");
  ASSERT_TRUE(first.done) << first.error;
  EXPECT_EQ(ModeOf(repository), 02770u);
  EXPECT_EQ(ModeOf(repository / "FIRST.rpr"), 0660u);
  EXPECT_EQ(list(1).error, "FIRST ()");
  const TMemberRun opened = AsMember(kSecondMember, 077, [&](std::string& e) {
    prep::TRepositoryOpenResult result;
    return prep::OpenRepositoryEntry(works[1], prep::RepositoryEntryOf(repository / "FIRST.rpr"),
                                     result, e) &&
           result.warning.empty();
  });
  EXPECT_TRUE(opened.done) << opened.error;
  EXPECT_EQ(ReadAll(prep::RRTempFile(works[1])), ReadAll(repository / "FIRST.rpr"));
  const TMemberRun second = save(1, "SECOND");
  EXPECT_TRUE(second.done) << second.error;
  EXPECT_EQ(list(0).error, "FIRST SECOND ()");
}

// A group's work folder without the setgid bit: the Repository that a
// member's save makes there is the group's, not the member's own group's,
// so that another member (of another own group, umask 077 too) saves into
// it and the first lists both entries with nothing to report. One who is no
// member of the group, and writes the folder as anyone may, keeps their
// umask: the Repository stays of their own group and their own.
TEST_F(RepositoryCase, ARepositoryMadeInAGroupsFolderWithoutTheSetgidBitIsTheGroups) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  constexpr gid_t kFirstOwn = 64103, kSecondOwn = 64104;
  const fs::path shared = dir / "shared", repository = prep::RepositoryFolder(shared);
  const fs::path works[2] = {dir / "first", dir / "second"};
  for (int k = 0; k < 2; ++k) {
    fs::create_directories(works[k]);
    ASSERT_TRUE(prep::WriteSampleFile(prep::ECGTempFile(works[k]),
                                      std::vector<std::int16_t>(20 + k, 1), 500, error));
  }
  const std::vector<double> times{0.8, 1.6, 2.4, 3.2}, rr{800, 800, 800, 800};
  auto save = [&](uid_t member, const std::vector<gid_t>& groups, const std::string& stem) {
    const int k = member == kFirstMember ? 0 : 1;
    return AsMember(
        member, 077,
        [&](std::string& e) {
          platform::SetSharedWorkFolder(shared);  // the program's work folder, which holds it
          return prep::SaveRepositoryEntry(works[k], prep::RepositoryEntryFiles(repository, stem),
                                           times, rr, 1.0, e);
        },
        groups);
  };
  auto groupOf = [](const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_gid : gid_t(-1);
  };
  const struct {
    const char* saver;
    mode_t shared;
    std::vector<gid_t> groups;
    gid_t group;
    mode_t mode;
  } cases[] = {{"a member", 0775, {kFirstOwn, kGroup}, kGroup, 0770},
               {"no member", 0777, {kFirstOwn}, kFirstOwn, 0700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saver);
    fs::remove_all(shared);
    fs::create_directories(shared);
    ASSERT_EQ(::chown(shared.c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.shared), 0);
    const TMemberRun first = save(kFirstMember, c.groups, "FIRST");
    ASSERT_TRUE(first.done) << first.error;
    EXPECT_EQ(groupOf(repository), c.group);
    EXPECT_EQ(ModeOf(repository), c.mode);
    if (c.group != kGroup) continue;
    const TMemberRun second = save(kSecondMember, {kSecondOwn, kGroup}, "SECOND");
    EXPECT_TRUE(second.done) << second.error;
    EXPECT_EQ(groupOf(repository / "SECOND.rpr"), kGroup);
    const TMemberRun listed = AsMember(
        kFirstMember, 077,
        [&](std::string& e) {
          std::string report;
          for (const auto& stem : prep::RepositoryEntryNames(repository, &report)) e += stem + " ";
          e += "(" + report + ")";
          return true;
        },
        c.groups);
    EXPECT_EQ(listed.error, "FIRST SECOND ()");
  }
}

// A listing that cannot read the folder, or a file of an entry, says so
// (the first few entries named, the others counted) and lists what it can.
// The user who lists is one that the closed files shut out: a made-up one
// when this one is root, who reads everything.
TEST_F(RepositoryCase, AListingThatCannotReadTheFolderOrAnEntrySaysSo) {
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  ASSERT_TRUE(
      prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>{1, 2, 3}, 500, error));
  const std::vector<std::string> all{"A", "B", "C", "D", "E", "F"};
  for (const auto& stem : all) ASSERT_TRUE(Save(stem, 1.0)) << error;
  ASSERT_EQ(::chmod(folder().c_str(), 0755), 0);
  const std::string denied = std::strerror(EACCES);
  auto unreadable = [&](const std::string& file) {
    return "The Repository entry " + fs::path(file).stem().string() + " cannot be read (" +
           (folder() / file).string() + ": " + denied + ").";
  };
  const struct {
    const char* what;
    std::vector<std::string> closed;  // made 0; "" the folder
    std::vector<std::string> listed;
    std::string report;
  } cases[] = {
      {"the folder",
       {""},
       {},
       "The Repository folder " + folder().string() + " cannot be read (" + denied +
           "): its entries cannot be listed."},
      {"the samples of one entry", {"B.rpd"}, all, unreadable("B.rpd")},
      {"five entries",
       {"B.rpr", "C.rpd", "D.rpr", "E.rpr", "F.rpd"},
       all,
       unreadable("B.rpr") + "\r\n\r\n" + unreadable("C.rpd") + "\r\n\r\n" + unreadable("D.rpr") +
           "\r\n\r\nAnd 2 more Repository entries in " + folder().string() + " cannot be read."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& name : c.closed) ASSERT_EQ(::chmod((folder() / name).c_str(), 0), 0);
    std::vector<std::string> listed;
    std::string report;
    if (::geteuid() == 0) {
      // The report, then each name after a NUL.
      const TMemberRun run = AsMember(kFirstMember, 022, [&](std::string& e) {
        const auto names = prep::RepositoryEntryNames(folder(), &e);
        for (const auto& stem : names) e += '\0' + stem;
        return true;
      });
      ASSERT_TRUE(run.done) << run.error;
      std::istringstream parts(run.error);
      std::getline(parts, report, '\0');
      for (std::string stem; std::getline(parts, stem, '\0');) listed.push_back(stem);
    } else {
      listed = prep::RepositoryEntryNames(folder(), &report);
    }
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(report, c.report);
    for (const auto& name : c.closed) ASSERT_EQ(::chmod((folder() / name).c_str(), 0755), 0);
  }
}

// A save that must first complete the swap an earlier save of its entry left
// and cannot, says that it was not made and why; the entry stays as the
// earlier save left it, and a later look completes that save.
TEST_F(RepositoryCase, ASaveThatCannotCompleteAnEarlierOneSaysItWasNotMade) {
  SaveOldEntryThenNewSeries();
  const fs::path markers = folder() / "EXAM01.rpe";
  const test_support::InjectedRenameFailure failure(
      [&markers](const fs::path& target) { return target == markers ? EIO : 0; });
  ASSERT_FALSE(Save("EXAM01", 1.0));
  const auto left = EntryFiles(folder());
  SetBeats({0.7, 1.4, 2.1, 2.8});
  error.clear();
  EXPECT_FALSE(Save("EXAM01", 1.0));
  EXPECT_EQ(error,
            "The Repository entry EXAM01 was not saved: an earlier save of it must be "
            "completed first, and that failed (Cannot replace " +
                markers.string() + ": " + std::strerror(EIO) + ").");
  EXPECT_EQ(EntryFiles(folder()), left);
}

// Among many marks not followed, the report tells first of those beside an
// entry, whose files may be of two saves, and counts leftovers that changed
// nothing, whatever the order of their names.
TEST_F(RepositoryCase, TheReportTellsOfEntriesBeforeLeftovers) {
  ASSERT_TRUE(
      prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>{1, 2, 3}, 500, error));
  ASSERT_TRUE(Save("zz", 1.0)) << error;
  for (const char* stem : {"a", "b", "c", "d", "zz"})
    WriteAll(folder() / (std::string(".") + stem + ".swap"), "saver 999999 1\nremove txt\n");
  std::string report;
  EXPECT_EQ(prep::RepositoryEntryNames(folder(), &report), std::vector<std::string>{"zz"});
  EXPECT_EQ(report, SetAsideReport(folder(), "zz") + "\r\n\r\n" + LeftoverReport(folder(), "a") +
                        "\r\n\r\n" + LeftoverReport(folder(), "b") +
                        "\r\n\r\nAnd 2 more swap marks in " + folder().string() +
                        " were not followed or could not be completed.");
}

// A wait for the folder's lock spends its pauses through the hook the
// windows fill, each no longer than a look's interval; the command goes on
// once the lock is free. The hook frees it here, at its first call.
TEST_F(RepositoryCase, AWaitForTheLockPausesThroughTheHook) {
  ASSERT_TRUE(
      prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>{1, 2, 3}, 500, error));
  ASSERT_TRUE(Save("EXAM01", 1.0)) << error;
  // Only a bound, should the hook never be called.
  prep::RepositoryLockWait = std::chrono::seconds(20);
  const struct {
    const char* what;
    std::function<bool()> command;
  } commands[] = {
      {"save", [&] { return Save("EXAM01", 1.0); }},
      {"listing", [&] { return prep::RepositoryEntryNames(folder()).size() == 1; }},
      {"opening",
       [&] {
         prep::TRepositoryOpenResult opened;
         return prep::OpenRepositoryEntry(
             dir.path(), prep::RepositoryEntryOf(folder() / "EXAM01.rpr"), opened, error);
       }},
      {"deletion",
       [&] {
         return prep::DeleteRepositoryEntry(prep::RepositoryEntryOf(folder() / "EXAM01.rpr"),
                                            error);
       }},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.what);
    // Held through another open file, as another program holds it.
    int held = ::open(prep::RepositoryLockFile(folder()).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    std::vector<std::chrono::milliseconds> pauses;
    prep::RepositoryLockPause = [&](std::chrono::milliseconds pause) {
      pauses.push_back(pause);
      ::close(held);
      held = -1;
    };
    const bool done = c.command();
    prep::RepositoryLockPause = nullptr;
    if (held >= 0) ::close(held);
    EXPECT_TRUE(done) << error;
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_GT(pauses[0].count(), 0);
    EXPECT_LE(pauses[0].count(), 10);
  }
}

// The next look at the folder after a failed save of EXAM01: a listing or
// an opening, which must both tell nothing; the entry's files then.
std::map<std::string, std::string> LookedAtSilently(RepositoryCase& t, bool opening) {
  std::string report = "none";
  if (opening) {
    prep::TRepositoryOpenResult opened;
    EXPECT_TRUE(prep::OpenRepositoryEntry(
        t.dir.path(), prep::RepositoryEntryOf(t.folder() / "EXAM01.rpr"), opened, t.error))
        << t.error;
    report = opened.warning;
    EXPECT_EQ(ReadAll(t.dir / "Temp.tmp"), ReadAll(t.folder() / "EXAM01.rpr"));
    EXPECT_EQ(ReadAll(t.dir / "Temp1.tmp"), ReadAll(t.folder() / "EXAM01.rpd"));
  } else {
    EXPECT_EQ(prep::RepositoryEntryNames(t.folder(), &report), std::vector<std::string>{"EXAM01"});
  }
  EXPECT_EQ(report, "");
  return EntryFiles(t.folder());
}

// Another program's look at the repository of `t` while this one runs: a
// listing, or an opening of EXAM01; whether it listed EXAM01 or opened it,
// and what it told (the listing's report, the opening's warning or error).
struct TOtherLook {
  bool ok = false;
  std::string told;
};
TOtherLook LookFromAnotherProgram(RepositoryCase& t, bool opening) {
  const fs::path told = t.dir / "other.told";
  const pid_t child = ::fork();
  if (child == 0) {
    std::string text;
    bool ok = false;
    if (opening) {
      prep::TRepositoryOpenResult opened;
      ok = prep::OpenRepositoryEntry(
          t.dir.path(), prep::RepositoryEntryOf(t.folder() / "EXAM01.rpr"), opened, text);
      if (ok) text = opened.warning;
    } else {
      ok = prep::RepositoryEntryNames(t.folder(), &text) == std::vector<std::string>{"EXAM01"};
    }
    WriteAll(told, text);
    ::_exit(ok ? 0 : 1);
  }
  const int status = RepositoryCase::ExitStatus(child);
  TOtherLook look{status == 0, ReadAll(told)};
  fs::remove(told);
  return look;
}

// A save whose moving of a file into place fails (the rename refused, as by
// an I/O error) never leaves an entry of two saves, and says what becomes of
// it. Failing at its swap mark, the old entry stays whole and the save says
// so, naming the file. Failing after it, the save does the moves left once more: when that
// succeeds the save succeeds; when it fails the save names the file and says
// that the next look completes the save, and its mark says that it has
// returned: a look by another program (this one still running, as a program
// whose save failed goes on) completes it at once. Should the mark not take
// that either, another program's look is told of a running save until this
// one ends, and this one's own look completes it. Both a new entry with
// markers and one without (its old marker file removed).
TEST_F(RepositoryCase, AFailedRenameNeverLeavesAnEntryOfTwoSaves) {
  enum Failing { Once, Always, AlsoTheMarkAfter };
  const std::string completed =
      "The new files of the Repository entry EXAM01 are all written: the next look at the "
      "Repository (a listing, an opening or a save)";
  for (const bool newMarkers : {true, false}) {
    SCOPED_TRACE(newMarkers ? "new entry with markers" : "new entry without markers");
    const auto oldEntry = SaveOldEntryThenNewRecording(newMarkers);
    // What an opening replaces in the work folder, put back before each save.
    const auto work = EntryFiles(dir.path());
    ASSERT_TRUE(Save("EXAM01", 1.0)) << error;
    const auto newEntry = EntryFiles(folder());
    ASSERT_EQ(newEntry.size(), newMarkers ? 3u : 2u);

    // The renames of a save: its mark, then the entry's files in order.
    std::vector<std::string> renamed{".EXAM01.swap", "EXAM01.rpr", "EXAM01.rpd"};
    if (newMarkers) renamed.push_back("EXAM01.rpe");
    for (const std::string& file : renamed) {
      for (const Failing failing : {Once, Always, AlsoTheMarkAfter}) {
        if (file.front() == '.' && failing != Once) continue;
        for (const bool opening : {false, true}) {
          SCOPED_TRACE("rename of " + file + " failing " +
                       (failing == Once     ? "once"
                        : failing == Always ? "always"
                                            : "always, and the mark's after it") +
                       ", then " + (opening ? "an opening" : "a listing"));
          RestoreFiles(folder(), oldEntry);
          for (const char* name : {"Temp1.tmp", "Temp.ema"}) fs::remove(dir / name);
          for (const auto& [name, bytes] : work)
            if (name != "Repository") WriteAll(dir / name, bytes);
          error.clear();
          bool saved = false;
          {
            bool failed = false;
            const test_support::InjectedRenameFailure failure([&](const fs::path& target) {
              if (target == folder() / file && !(failing == Once && failed)) {
                failed = true;
                return EIO;
              }
              return failing == AlsoTheMarkAfter && failed && target == MarkOf(folder()) ? EIO : 0;
            });
            saved = Save("EXAM01", 1.0);
          }
          const std::string cannot =
              "Cannot write file " + (folder() / file).string() + ": " + std::strerror(EIO);
          if (failing == Once) {
            EXPECT_EQ(saved, file.front() != '.');
            EXPECT_EQ(error, saved ? ""
                                   : "The Repository entry EXAM01 was not saved; the one saved "
                                     "before is unchanged (" +
                                         cannot + ").");
            EXPECT_EQ(LookedAtSilently(*this, opening), saved ? newEntry : oldEntry);
            continue;
          }
          EXPECT_FALSE(saved);
          const std::string mark = ReadAll(MarkOf(folder())),
                            saver = mark.substr(0, mark.find('\n'));
          const TOtherLook other = LookFromAnotherProgram(*this, opening);
          if (failing == Always) {
            EXPECT_EQ(error, cannot + "\r\n\r\n" + completed + " completes the save from them.");
            EXPECT_EQ(saver, "saver " + std::to_string(::getpid()) + " 0");
            EXPECT_TRUE(other.ok);
            EXPECT_EQ(other.told, "");
            EXPECT_EQ(EntryFiles(folder()), newEntry);
          } else {
            EXPECT_EQ(error, cannot + "\r\n\r\n" + completed +
                                 " of this program, or of another once it has ended, "
                                 "completes the save from them.");
            EXPECT_EQ(saver,
                      "saver " + std::to_string(::getpid()) + " " + ProcessStartOf(::getpid()));
            EXPECT_EQ(other.ok, !opening);
            EXPECT_EQ(other.told, UnfinishedSaveMessage(::getpid()));
            EXPECT_EQ(LookedAtSilently(*this, opening), newEntry);
          }
        }
      }
    }
  }
}

// The first save of an entry whose mark cannot be written leaves nothing of
// the entry and says that it was not saved, naming the file.
TEST_F(RepositoryCase, AFirstSaveWhoseMarkFailsLeavesNoEntry) {
  ASSERT_TRUE(
      prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>{1, 2, 3}, 500, error));
  WriteAll(dir / "Temp.ema", "1000\tNew\r\n");
  bool saved = true;
  {
    const test_support::InjectedRenameFailure failure(
        [&](const fs::path& target) { return target == MarkOf(folder()) ? EIO : 0; });
    saved = Save("EXAM01", 1.0);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(error, "The Repository entry EXAM01 was not saved (Cannot write file " +
                       MarkOf(folder()).string() + ": " + std::strerror(EIO) + ").");
  EXPECT_EQ(Names(folder()), std::set<std::string>{});
}

// A swap that the next look cannot complete either (here a folder put in
// the sample file's place meanwhile) is reported, its entry is not opened,
// and its mark and every new file still to be moved stay, though the save's
// process has ended: a later look completes it once the cause is gone.
TEST_F(RepositoryCase, ASwapLeftUncompletedKeepsWhatItNeeds) {
  const auto oldEntry = SaveOldEntryThenNewSeries();
  ASSERT_TRUE(
      prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>{7, 8, 9, 10}, 250, error));
  ASSERT_TRUE(Save("EXAM01", 1.0)) << error;
  const auto newEntry = EntryFiles(folder());
  RestoreFiles(folder(), oldEntry);
  // A save in a process that then ends, the move of the samples refused.
  const fs::path samples = folder() / "EXAM01.rpd";
  const pid_t saver = ::fork();
  if (saver == 0) {
    const test_support::InjectedRenameFailure failure(
        [&samples](const fs::path& target) { return target == samples ? EIO : 0; });
    ::_exit(Save("EXAM01", 1.0) ? 2 : 3);
  }
  ASSERT_EQ(ExitStatus(saver), 3);
  fs::remove(samples);
  fs::create_directories(samples / "inside");
  const std::string refusal = "Cannot replace " + samples.string() + ": " + std::strerror(EISDIR);
  for (int look = 0; look < 2; ++look) {
    std::string report;
    EXPECT_EQ(prep::RepositoryEntryNames(folder(), &report), std::vector<std::string>{"EXAM01"});
    EXPECT_EQ(report, refusal);
    prep::TRepositoryOpenResult opened;
    EXPECT_FALSE(prep::OpenRepositoryEntry(
        dir.path(), prep::RepositoryEntryOf(folder() / "EXAM01.rpr"), opened, error));
    EXPECT_EQ(error, refusal);
  }
  fs::remove_all(samples);
  std::string report = "none";
  EXPECT_EQ(prep::RepositoryEntryNames(folder(), &report), std::vector<std::string>{"EXAM01"});
  EXPECT_EQ(report, "");
  EXPECT_EQ(EntryFiles(folder()), newEntry);
}

// An opening tries the swap its entry has left to complete once, before the
// rest of the folder: when that try fails, the opening fails with its
// message alone; the opening that then completes the swap tells nothing of
// the try before.
TEST_F(RepositoryCase, AnOpeningTellsOnlyWhatItsOwnTryGave) {
  SaveOldEntryThenNewSeries();
  const fs::path samples = folder() / "EXAM01.rpd";
  {
    const test_support::InjectedRenameFailure failure(
        [&samples](const fs::path& target) { return target == samples ? EIO : 0; });
    ASSERT_FALSE(Save("EXAM01", 1.0));
  }
  const auto entry = prep::RepositoryEntryOf(folder() / "EXAM01.rpr");
  bool failed = false;
  const test_support::InjectedRenameFailure failure([&](const fs::path& target) {
    if (target != samples || failed) return 0;
    failed = true;
    return EIO;
  });
  prep::TRepositoryOpenResult opened;
  EXPECT_FALSE(prep::OpenRepositoryEntry(dir.path(), entry, opened, error));
  EXPECT_EQ(error, "Cannot replace " + samples.string() + ": " + std::strerror(EIO));
  error.clear();
  EXPECT_TRUE(prep::OpenRepositoryEntry(dir.path(), entry, opened, error)) << error;
  EXPECT_EQ(opened.warning, "");
  EXPECT_FALSE(fs::exists(MarkOf(folder())));
  EXPECT_EQ(ReadAll(dir / "Temp.tmp"), kNewRpr);
}

// Files that cannot be those of one save stopped between two of its steps
// (a file still to be moved into place while a later one is gone, something
// other than a file at a new file's name) are never taken as the entry:
// nothing is moved, the mark is set aside and the look reports it.
TEST_F(RepositoryCase, FilesOfTwoSavesAreReportedNeverTakenAsTheEntry) {
  const auto oldEntry = SaveOldEntryThenNewSeries();
  // The new file of `ext` that a save whose first move failed left.
  auto newFile = [this](const std::string& ext) {
    for (const auto& e : fs::directory_iterator(folder()))
      if (const std::string name = e.path().filename().string();
          name.starts_with(".EXAM01." + ext + ".") && name.ends_with(".tmp"))
        return e.path();
    return fs::path();
  };
  const fs::path outside = dir / "outside.txt";
  enum Change { Removed, Folder, Link };
  const struct {
    const char* what;
    std::string ext;
    Change change;
    std::string why;  // {} is the changed file, {first} the first one not in place
  } cases[] = {
      {"the new samples gone", "rpd", Removed, "{} is missing while {first} is not yet in place"},
      {"the new markers gone", "rpe", Removed, "{} is missing while {first} is not yet in place"},
      {"a folder for the new samples", "rpd", Folder, "{} is not a file"},
      {"a link for the new beats", "rpr", Link, "{} is not a file"},
  };
  for (const auto& c : cases) {
    for (const bool opening : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (opening ? ", opening" : ", listing"));
      RestoreFiles(folder(), oldEntry);
      WriteAll(outside, "outside");
      {
        // Every move into place fails: every new file stays to be moved.
        const test_support::InjectedRenameFailure failure([this](const fs::path& target) {
          return target.parent_path() == folder() && target.stem() == "EXAM01" ? EIO : 0;
        });
        ASSERT_FALSE(Save("EXAM01", 1.0));
      }
      const fs::path changed = newFile(c.ext), first = newFile("rpr");
      ASSERT_FALSE(changed.empty());
      fs::remove(changed);
      if (c.change == Folder) fs::create_directories(changed / "inside");
      if (c.change == Link) fs::create_symlink(outside, changed);
      const std::string mark = ReadAll(MarkOf(folder()));
      auto before = EntryFiles(folder());
      before.erase(MarkOf(folder()).filename().string());

      std::string report;
      if (opening) {
        prep::TRepositoryOpenResult opened;
        EXPECT_TRUE(prep::OpenRepositoryEntry(
            dir.path(), prep::RepositoryEntryOf(folder() / "EXAM01.rpr"), opened, error));
        report = opened.warning;
      } else {
        EXPECT_EQ(prep::RepositoryEntryNames(folder(), &report),
                  std::vector<std::string>{"EXAM01"});
      }
      std::string why = c.why;
      why.replace(why.find("{}"), 2, changed.string());
      if (const auto at = why.find("{first}"); at != std::string::npos)
        why.replace(at, 7, first.string());
      EXPECT_EQ(report, "The swap mark " + MarkOf(folder()).string() +
                            " records a save of the Repository entry EXAM01 that cannot be "
                            "completed (" +
                            why +
                            "); it was not followed and was set aside as .EXAM01.swap.void. "
                            "The entry's files may come from two different saves.");
      EXPECT_EQ(ReadAll(folder() / ".EXAM01.swap.void"), mark);
      // The entry's files are as they were (new files, of a save that ended,
      // go as such always do).
      auto now = EntryFiles(folder());
      now.erase(".EXAM01.swap.void");
      for (const auto& [name, bytes] : oldEntry) EXPECT_EQ(now[name], bytes) << name;
      std::erase_if(now, [](const auto& file) { return file.first.front() != '.'; });
      for (const auto& [name, bytes] : now) EXPECT_EQ(before.count(name), 1u) << name;
      EXPECT_EQ(ReadAll(outside), "outside");
    }
  }
}

// Deleting an entry removes every file of it and what saves of it left: the
// new files of a save whose swap is not done, with its mark (the program
// whose save failed still runs), the temporaries of a save that died, the
// files an earlier version's save left. Nothing of it comes back at the next
// listing, whichever program deleted it, and another entry stays as it was.
// A save that runs (of a version that takes no lock) is not cut short: the
// deletion is refused with a message and changes nothing.
TEST_F(RepositoryCase, DeletingAnEntryLeavesNothingOfItsSaves) {
  SaveOldEntryThenNewSeries();
  ASSERT_TRUE(Save("EXAM02", 1.0)) << error;
  const auto both = EntryFiles(folder());
  auto second = both;
  std::erase_if(second, [](const auto& file) { return !file.first.starts_with("EXAM02."); });
  ASSERT_EQ(second.size(), 3u);
  const auto entry = prep::RepositoryEntryOf(folder() / "EXAM01.rpr");
  for (const bool byAnother : {false, true}) {
    SCOPED_TRACE(byAnother ? "deleted by another program" : "deleted by the saving program");
    RestoreFiles(folder(), both);
    {
      const fs::path samples = folder() / "EXAM01.rpd";
      const test_support::InjectedRenameFailure failure(
          [&samples](const fs::path& target) { return target == samples ? EIO : 0; });
      ASSERT_FALSE(Save("EXAM01", 1.0));
    }
    WriteAll(folder() / ".EXAM01.rpr.999999-1.tmp", "a temporary of a save that died");
    WriteAll(folder() / ".EXAM01.rpe.old", "an earlier version's save");
    ASSERT_TRUE(fs::exists(MarkOf(folder())));
    if (byAnother) {
      const pid_t child = ::fork();
      if (child == 0) ::_exit(prep::DeleteRepositoryEntry(entry, error) ? 0 : 1);
      ASSERT_EQ(ExitStatus(child), 0);
    } else {
      ASSERT_TRUE(prep::DeleteRepositoryEntry(entry, error)) << error;
    }
    EXPECT_EQ(EntryFiles(folder()), second);
    std::string report = "none";
    EXPECT_EQ(prep::RepositoryEntryNames(folder(), &report), std::vector<std::string>{"EXAM02"});
    EXPECT_EQ(report, "");
    EXPECT_EQ(EntryFiles(folder()), second);
  }
  {
    SCOPED_TRACE("a save that runs");
    RestoreFiles(folder(), both);
    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    const pid_t saver = ::fork();
    if (saver == 0) {
      char c = 0;
      (void)::read(release[0], &c, 1);
      ::_exit(0);
    }
    WriteAll(MarkOf(folder()), "saver " + std::to_string(saver) + " " + ProcessStartOf(saver) +
                                   "\nrename rpr 1-1\nrename rpd 1-2\n");
    const auto before = EntryFiles(folder());
    EXPECT_FALSE(prep::DeleteRepositoryEntry(entry, error));
    EXPECT_EQ(error, UnfinishedSaveMessage(saver));
    EXPECT_EQ(EntryFiles(folder()), before);
    ASSERT_EQ(::write(release[1], "g", 1), 1);
    EXPECT_EQ(ExitStatus(saver), 0);
    for (int fd : release) ::close(fd);
  }
}

// ---- ECG text export and marker list ----

TEST(ECGTextExport, LinesAndRates) {
  // The lines agree with printf's rounding in the "C" locale, exact halves
  // included, whether the rate is whole or not.
  struct Line {
    double rate;
    std::uint64_t i;
    std::string expected;
  };
  std::vector<Line> lines;
  for (double rate : {360.0, 128.0, 1000.0, 20000.0, 32767.0, 499.5}) {
    for (std::uint64_t i : {1ull, 2ull, 3ull, 7ull, 999ull, 43200000ull, 123456789ull}) {
      char expected[64];
      std::snprintf(expected, sizeof expected, "%.4f\t-7\r\n", static_cast<double>(i) / rate);
      lines.push_back({rate, i, expected});
    }
  }
  // A time too long for a line, from an absurd rate, is not cut.
  lines.push_back({1e-300, 1, "1.0000e+300\t-7\r\n"});

  prep::test::TestFolder dir;
  std::string error;
  ASSERT_TRUE(
      prep::WriteSampleFile(dir / "Temp1.tmp", std::vector<std::int16_t>{10, -20, 30}, 500, error));
  WriteAll(dir / "raw.tmp", std::string("\x0a\x00\xec\xff\x1e\x00\x0b\x00", 8));
  // The same bytes in a decimal-comma locale.
  for (const char* locale : test_support::kNumberLocales) {
    ENTER_NUMBER_LOCALE(locale);
    ASSERT_TRUE(prep::ExportECGText(dir / "Temp1.tmp", dir / "ecg.TXT", 2.0, error)) << error;
    EXPECT_EQ(ReadAll(dir / "ecg.TXT"), "0.0020\t10\r\n0.0040\t-20\r\n0.0060\t30\r\n");

    // Without a trailer every sample is written, at the rate of the detection.
    ASSERT_TRUE(prep::ExportECGText(dir / "raw.tmp", dir / "raw.TXT", 0.5, error)) << error;
    EXPECT_EQ(ReadAll(dir / "raw.TXT"),
              "0.0040\t10\r\n0.0080\t-20\r\n0.0120\t30\r\n0.0160\t11\r\n");
    // A rate that is not whole.
    ASSERT_TRUE(prep::ExportECGText(dir / "raw.tmp", dir / "raw.TXT", 0.999, error)) << error;
    EXPECT_EQ(ReadAll(dir / "raw.TXT"),
              "0.0020\t10\r\n0.0040\t-20\r\n0.0060\t30\r\n0.0080\t11\r\n");

    for (const Line& l : lines) {
      std::string line;
      prep::AppendECGTextLine(line, l.i, l.rate, -7);
      EXPECT_EQ(line, l.expected) << l.rate << " " << l.i;
    }
  }

  // A file that cannot be read leaves no output.
  EXPECT_FALSE(prep::ExportECGText(dir / "missing.tmp", dir / "none.TXT", 1.0, error));
  EXPECT_FALSE(fs::exists(dir / "none.TXT"));
}

TEST(EventMarkers, ListLines) {
  prep::TMarkerList markers;
  markers.MarkerTimes = {1.5, 62.2};
  markers.MarkerLabels = {"Start", "End"};
  markers.MarkerCount = 2;
  markers.MarkersPresent = true;
  auto list = prep::MarkerListText(markers, 0, false);
  EXPECT_EQ(list.Heading, "Time (s)  -  Text");
  EXPECT_EQ(list.Lines, (std::vector<std::string>{"  1.5\t-  Start", "  62.2\t-  End"}));
  list = prep::MarkerListText(markers, 10.0 / 24, true);
  EXPECT_EQ(list.Heading, "Time (h:m:s:ms)  -  Text");
  EXPECT_EQ(list.Lines,
            (std::vector<std::string>{"  10:0:1:500\t-  Start", "  10:1:2:200\t-  End"}));
}

}  // namespace
