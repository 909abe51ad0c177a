// The main window's logic without the window: command line, RRI output,
// launch, the detection run's files and the arithmetic of the views.
#include <grp.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "PeakMemory.h"
#include "analysis/core/RRIFile.h"
#include "platform/ProgramFolder.h"
#include "platform/WithoutPermissionOverride.h"
#include "prep/core/DetectionRun.h"
#include "prep/core/RRIOutput.h"
#include "prep/core/Settings.h"
#include "prep/core/Startup.h"
#include "prep/core/TestFolder.h"
#include "prep/core/Variable.h"
#include "support/RunAsMember.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

TEST(CommandLine, SplitPathIsRejoinedAndOnlyEDFOpens) {
  prep::test::TestFolder dir;
  WriteFile(dir / "my record.Edf", "x");
  WriteFile(dir / "notes.txt", "x");
  const std::string joined =
      prep::JoinCommandLine({(dir.path() / "my").string(), "", "record.Edf"});
  EXPECT_EQ(joined, (dir / "my record.Edf").string());
  EXPECT_TRUE(prep::IsCommandLineEDF(joined));
  EXPECT_FALSE(prep::IsCommandLineEDF((dir / "notes.txt").string()));
  EXPECT_FALSE(prep::IsCommandLineEDF((dir / "missing.edf").string()));
}

TEST(Editions, TablesAndVersion) {
  prep::SetEdition('g');
  EXPECT_EQ(prep::EditionCaption(), "Small Animal LTKorv File Preparation");
  EXPECT_EQ(prep::SystemSettingsFileName(prep::SmallAnimalEdition), "saRRsys.cfg");
  EXPECT_EQ(prep::StartPanelLine2(), "and start the SA-LTKorv Analysis (SA-LTKorvA) module.");
  prep::SetEdition('l');
  EXPECT_EQ(prep::EditionCaption(), "Heart Rate Turbulence Analysis");
  EXPECT_EQ(prep::EditionProgramName(), "HRT");
  prep::SetEdition('k');
  EXPECT_EQ(prep::EditionProgramName(), "FP");
  EXPECT_EQ(prep::VersionTextOf("2.4.1"), "Ver. 2.4.1");
  EXPECT_EQ(prep::VersionTextOf("2.4.1.37"), "Ver. 2.4.1");
  EXPECT_EQ(prep::VersionTextOf(""), "Ver. No version info");
}

TEST(RRIOutput, StartTimeNormalisation) {
  const std::pair<const char*, const char*> cases[] = {
      {"1:05:09 PM", "13:05:09"},  {"12:30:00 PM", "12:30:00"}, {"9:5:3 AM", "9:5:3"},
      {"10:20:30.75", "10:20:30"}, {"12:15:00 AM", "0:15:00"},  {"1:05:09.5 PM", "13:05:09"},
      {" 08:00:00 ", "08:00:00"},  {"11:59:59 PM", "23:59:59"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(prep::NormaliseStartTime(in), out) << in;
}

TEST(RRIOutput, ZeroIntervalsAreLeftOutAndTheAnalysisReaderTakesTheFile) {
  const double times[] = {0, 0.8125, 1.6025};
  const double rr[] = {0, 812.5, 790};
  EXPECT_EQ(prep::RRIFileText(times, rr, false, "", ""), "812.50\t812.50\r\n1602.50\t790.00\r\n");

  prep::test::TestFolder dir;
  const auto file = dir / "rec.rri";
  std::vector<double> t, r;
  double now = 0;
  for (int i = 0; i < 50; ++i) {
    const double interval = 700 + 13 * (i % 7);
    now += interval / 1000;
    t.push_back(now);
    r.push_back(interval);
  }
  WriteFile(file, prep::RRIFileText(t, r, true, "12.03.2024", "1:05:09 PM"));
  const auto read = belvaro::ReadRRIFile(file.string());
  ASSERT_TRUE(read.status.ok) << read.status.message;
  EXPECT_TRUE(read.recording.hasHeaderLine);
  EXPECT_EQ(read.recording.headerTimeText, "13:05:09");
  ASSERT_EQ(read.recording.rrIntervals.size(), r.size());
  for (std::size_t i = 0; i < r.size(); ++i)
    EXPECT_FLOAT_EQ(read.recording.rrIntervals[i], static_cast<float>(r[i]));
}

// A series without an interval (no beat, one beat, or only beats whose
// interval is 0) is refused: an existing RRI file keeps its bytes and no
// file appears where there was none.
TEST(RRIOutput, EmptySeriesNeverReplacesAFile) {
  prep::test::TestFolder dir;
  const auto kept = dir / "100.rri";
  const std::string work = "812.50\t812.50\r\n1602.50\t790.00\r\n";
  struct Case {
    const char* what;
    std::vector<double> rr;
  };
  const Case cases[] = {{"no beat", {}}, {"one beat", {0}}, {"only zero intervals", {0, 0, 0}}};
  prep::RRIHeaderEnabled = true;
  prep::StartTimeKnown = true;
  prep::FromRepository = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(kept, work);
    prep::BeatCount = static_cast<int>(c.rr.size());
    for (std::size_t i = 0; i < c.rr.size(); ++i) {
      prep::BeatTimes[i] = 0.5 * static_cast<double>(i);
      prep::RRIntervals[i] = c.rr[i];
    }
    EXPECT_FALSE(prep::CurrentSeriesHasRRIntervals());
    std::string error;
    EXPECT_FALSE(prep::WriteRRIFile(kept, error));
    EXPECT_EQ(error, prep::EmptyRRSeriesMessage);
    EXPECT_EQ(ReadAll(kept), work);
    EXPECT_FALSE(prep::WriteRRIFile(dir / "new.rri", error));
    EXPECT_FALSE(fs::exists(dir / "new.rri"));
  }
  // One interval is a series.
  prep::BeatCount = 2;
  prep::BeatTimes[1] = 0.8;
  prep::RRIntervals[1] = 800;
  EXPECT_TRUE(prep::CurrentSeriesHasRRIntervals());
  std::string error;
  EXPECT_TRUE(prep::WriteRRIFile(kept, error)) << error;
  prep::RRIHeaderEnabled = false;
  prep::StartTimeKnown = false;
  prep::BeatCount = 0;
}

TEST(RRIOutput, MessagesNameTheRecordingAsItIsOnDisk) {
  EXPECT_EQ(prep::TooFewBeatsMessage("/data/Rec/100.hea"),
            "Fewer than 2 beats were detected in 100.hea!\r\nThe RR series is empty: there is "
            "nothing to edit or to save.");
}

// A source folder that cannot be written sends the RRI file to the RRI
// folder, never to a folder that cannot be written either; the message names
// the folders and the preferences page that sets the RRI folder.
TEST(RRIOutput, ReadOnlySourceGoesToTheRRIFolderOnlyWhenThatCanBeWritten) {
  const std::string page = "Options/Preferences/General";
  const std::string nothing = ".\r\nNo RRI file can be written until the RRI File Path in " + page +
                              " names a folder that can be written to.";
  const std::string neither =
      "The folder {src} cannot be written to, nor can the RRI folder {rr}" + nothing;
  struct Case {
    const char* name;
    bool sourceWritable;
    const char* fallback;  // "rr", "ro" (read-only), "cd" (the source's own) or "none" (not there)
    const char* source;    // the folder of the source file
    bool redirected, writable;
    std::string message;  // {src} and {rr} stand for the folders
  };
  const std::vector<Case> cases = {
      {"both writable", true, "rr", "cd", false, true, ""},
      {"only the source writable", true, "ro", "cd", false, true, ""},
      {"only the RRI folder writable", false, "rr", "cd", true, true,
       "The folder {src} cannot be written to.\r\nThe RRI file will be written in {rr}.\r\n"
       "(The RRI File Path is set in " +
           page + ".)"},
      {"neither writable", false, "ro", "cd", false, false, neither},
      {"the RRI folder is the source's", false, "cd", "cd", false, false,
       "The folder {src} cannot be written to" + nothing},
      {"no RRI folder", false, "none", "cd", false, false, neither},
      {"a source folder that is not there", true, "rr", "gone", false, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prep::test::TestFolder dir;
    for (const char* f : {"cd", "rr", "ro"}) fs::create_directories(dir / f);
    const fs::path src = dir / c.source;
    const fs::path rr = dir / c.fallback;
    const std::string source = (src / "rec.rri").string();
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec;
    fs::permissions(dir / "ro", readOnly);
    if (!c.sourceWritable) fs::permissions(dir / "cd", readOnly);
    prep::OutputPlace place;
    {
      WithoutPermissionOverride asUser;
      ASSERT_TRUE(asUser.Active() || geteuid() != 0);
      place = prep::JeCDPath(source, rr.string());
    }
    for (const char* f : {"cd", "ro"}) fs::permissions(dir / f, fs::perms::owner_all);
    EXPECT_EQ(place.path, c.redirected ? (rr / "rec.rri").string() : source);
    EXPECT_EQ(place.writable, c.writable);
    std::string expected = c.message;
    for (const auto& [mark, folder] : {std::pair{"{src}", src}, std::pair{"{rr}", rr}})
      if (const auto at = expected.find(mark); at != std::string::npos)
        expected.replace(at, std::string_view(mark).size(), folder.string());
    EXPECT_EQ(place.message, expected);
  }
}

TEST(RRIOutput, MarkersFollowTheRRIFileAndTheReplaceQuestionNamesIt) {
  EXPECT_EQ(prep::MarkerCopyPath("/out/rr/rec.rri"), fs::path("/out/rr/rec.ema"));
  // The path as it is on disk, which on Linux is the only spelling of it.
  EXPECT_EQ(prep::ReplaceRRIQuestion("/data/Rec/100.rri"),
            "RRI file /data/Rec/100.rri already exists!\r\n\r\nDo you want to replace it?");
}

TEST(Launch, ProgramOfTheEditionWithThePathAsOneArgument) {
  prep::SetEdition('g');
  prep::LongTermAnalysisProgramFolder.clear();
  const auto plan = prep::PlanLaunch(prep::LaunchKind::LongTerm, "/data/my rec.rri", "/opt/hrv",
                                     [](const std::string&) { return true; });
  EXPECT_EQ(plan.program, "/opt/hrv/belvaro");
  EXPECT_EQ(plan.arguments, std::vector<std::string>{"/data/my rec.rri"});
  const auto missing = prep::PlanLaunch(prep::LaunchKind::ShortTerm, "x.rri", "/opt/hrv",
                                        [](const std::string&) { return false; });
  EXPECT_FALSE(missing.installed);
  EXPECT_EQ(missing.notInstalledMessage,
            "Veltrasin SA-LTKorv software is NOT installed on this computer!");
  EXPECT_EQ(prep::PlanLaunch(prep::LaunchKind::Nodra, "x", "/f", {}).notInstalledMessage,
            "Veltrasin Nodra (Nodra) software\r\n is NOT installed on this computer!");
}

// A program at `file`, as an install puts it there.
void WriteProgram(const fs::path& file) {
  WriteFile(file, "program");
  fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
}

// A lab's "ProgramDir" names the work folder its members share, which holds
// no programs: each button finds its analysis program beside this one, where
// the install puts both, and is told it is missing only where neither has it.
// Only a program counts: a folder, or a file that cannot be run, at its name
// in the work folder does not.
TEST(Launch, AnalysisProgramBesideThisOneWhereTheRegistryFolderHasNone) {
  prep::test::TestFolder work, install;
  WriteFile(work / "DUDAraziv.cfg", "[General]\n");
  const struct {
    char edition;
    prep::LaunchKind kind;
    std::string program;
  } cases[] = {{'a', prep::LaunchKind::ShortTerm, "belvaro-a"},
               {'a', prep::LaunchKind::LongTerm, "belvaro-b"},
               {'b', prep::LaunchKind::ShortTerm, "belvaro-a"},
               {'f', prep::LaunchKind::ShortTerm, "belvaro-f"},
               {'g', prep::LaunchKind::LongTerm, "belvaro"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.edition) + " " + c.program);
    prep::SetEdition(c.edition);
    prep::AnalysisProgramFolder = prep::LongTermAnalysisProgramFolder = work.path().string() + "/";
    const std::string beside = (install / c.program).string();
    const std::string inWork = (work / c.program).string();
    const auto missing = prep::PlanLaunch(c.kind, "x.rri", install.path().string());
    EXPECT_FALSE(missing.installed);
    EXPECT_EQ(missing.notInstalledMessage,
              "Veltrasin " + prep::EditionKey(prep::LongTermEdition, prep::SmallAnimalEdition) +
                  " software is NOT installed on this computer!");
    WriteProgram(beside);
    const auto plan = prep::PlanLaunch(c.kind, "x.rri", install.path().string());
    EXPECT_TRUE(plan.installed);
    EXPECT_EQ(plan.program, beside);
    fs::create_directory(inWork);
    EXPECT_EQ(prep::PlanLaunch(c.kind, "x.rri", install.path().string()).program, beside);
    fs::remove(inWork);
    WriteFile(inWork, "notes");
    fs::permissions(inWork, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
    EXPECT_EQ(prep::PlanLaunch(c.kind, "x.rri", install.path().string()).program, beside);
    // Where the registry's folder has the program, that one starts.
    WriteProgram(inWork);
    EXPECT_EQ(prep::PlanLaunch(c.kind, "x.rri", install.path().string()).program, inWork);
    // A file beside this program that cannot be run is no program either.
    fs::remove(inWork);
    fs::permissions(beside, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(prep::PlanLaunch(c.kind, "x.rri", install.path().string()).installed);
    fs::remove(beside);
  }
  prep::AnalysisProgramFolder.clear();
  prep::LongTermAnalysisProgramFolder.clear();
}

// Two members of a lab's group, each with a group of their own.
constexpr gid_t kLabGroup = 64100;
const test_support::TMember kLabMembers[] = {{64101, 64111, {kLabGroup}},
                                             {64102, 64112, {kLabGroup}}};

// A program that someone other than this user and root could change is never
// started from "ProgramDir", however runnable: the one beside this program
// starts instead. A member's own, in a folder only they can change, starts.
TEST(Launch, NoProgramAnotherUserCanChangeIsStarted) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the members of a group";
  prep::test::TestFolder dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const fs::path install = dir / "lib";
  fs::create_directory(install);
  WriteProgram(install / "belvaro-a");
  const test_support::TMember &member = kLabMembers[1], &other = kLabMembers[0];
  const struct {
    const char* name;
    uid_t owner;  // of the folder and the program in it
    gid_t group;
    mode_t mode;  // of the folder
    bool started;
  } cases[] = {{"another member's, in the group's folder", other.uid, kLabGroup, 02770, false},
               {"root's, in the group's folder", 0, kLabGroup, 02770, false},
               {"another member's, in their own folder", other.uid, other.own, 0755, false},
               {"the member's own, in their own folder", member.uid, member.own, 0755, true}};
  prep::SetEdition('a');
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir / ("programs" + std::to_string(++n));
    fs::create_directory(folder);
    WriteProgram(folder / "belvaro-a");
    for (const fs::path& p : {folder, folder / "belvaro-a"})
      ASSERT_EQ(::chown(p.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
    prep::AnalysisProgramFolder = folder.string() + "/";
    const std::string expected = ((c.started ? folder : install) / "belvaro-a").string();
    EXPECT_EQ(test_support::RunAsMember(
                  member, 022,
                  [&] {
                    const auto plan =
                        prep::PlanLaunch(prep::LaunchKind::ShortTerm, "x.rri", install.string());
                    return plan.installed && plan.program == expected ? std::string()
                                                                      : "starts " + plan.program;
                  }),
              "");
  }
  prep::AnalysisProgramFolder.clear();
}

// A program passed over because another user could change it is named, with
// who can, where nothing else is started: for the Korv buttons where none
// stands beside this program, and for the Nodra button, which follows the
// same rule.
TEST(Launch, AProgramPassedOverIsNamedWithWhoCanChangeIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the members of a group";
  prep::test::TestFolder dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const fs::path install = dir / "lib";  // holds no program
  fs::create_directory(install);
  const test_support::TMember &member = kLabMembers[1], &other = kLabMembers[0];
  std::string labGroup = std::to_string(kLabGroup);
  if (const struct group* g = ::getgrgid(kLabGroup)) labGroup = g->gr_name;
  const std::string nodra = "Veltrasin Nodra (Nodra) software";
  const struct {
    const char* name;
    prep::LaunchKind kind;
    uid_t owner;  // of the folder and the program in it
    gid_t group;
    mode_t mode;      // of the folder
    std::string why;  // "" where it starts; "{}" stands for the folder
  } cases[] = {
      {"another member's belvaro-a in the group's folder", prep::LaunchKind::ShortTerm, other.uid,
       kLabGroup, 02770, "it belongs to " + platform::UserName(other.uid)},
      {"the member's nodra in a folder the group can write", prep::LaunchKind::Nodra, member.uid,
       kLabGroup, 02770, "the group " + labGroup + " can write the folder {}, which it lies in"},
      {"another member's nodra in their own folder", prep::LaunchKind::Nodra, other.uid, other.own,
       0755, "it belongs to " + platform::UserName(other.uid)},
      {"the member's own nodra in their own folder", prep::LaunchKind::Nodra, member.uid,
       member.own, 0755, ""}};
  prep::SetEdition('a');
  const std::string korv = "Veltrasin " +
                           prep::EditionKey(prep::LongTermEdition, prep::SmallAnimalEdition) +
                           " software";
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir / ("programs" + std::to_string(++n));
    const bool isNodra = c.kind == prep::LaunchKind::Nodra;
    const fs::path program = folder / (isNodra ? "nodra" : "belvaro-a");
    fs::create_directory(folder);
    WriteProgram(program);
    for (const fs::path& p : {folder, program}) ASSERT_EQ(::chown(p.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
    (isNodra ? prep::NodraProgramFolder : prep::AnalysisProgramFolder) = folder.string() + "/";
    std::string why = c.why;
    if (const auto at = why.find("{}"); at != std::string::npos)
      why.replace(at, 2, folder.string());
    const std::string said =
        why.empty()
            ? ""
            : (isNodra ? nodra : korv) + " in " + program.string() + " was not started: " + why +
                  ".\r\nA program that another user can change is not run" +
                  (isNodra
                       ? std::string()
                       : ", and none is installed beside this program, in " + install.string()) +
                  ".";
    EXPECT_EQ(test_support::RunAsMember(
                  member, 022,
                  [&] {
                    const auto plan = prep::PlanLaunch(c.kind, "x.rri", install.string());
                    if (said.empty())
                      return plan.installed && plan.program == program.string()
                                 ? std::string()
                                 : "not started: " + plan.notInstalledMessage;
                    if (plan.installed) return "starts " + plan.program;
                    return plan.notInstalledMessage == said ? std::string()
                                                            : "says " + plan.notInstalledMessage;
                  }),
              "");
  }
  prep::AnalysisProgramFolder.clear();
  prep::NodraProgramFolder.clear();
}

// Tessina's work folder follows the rule of the program folder: a
// "ProgramDir" folder this user cannot open (another user's private folder)
// is passed over for the default; one that can be read but not written, or
// one's own private folder, is worked in.
TEST(WorkFolder, AProgramDirThisUserCannotOpenIsPassedOver) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  prep::test::TestFolder dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const fs::path theirs = dir / "theirs";
  fs::create_directory(theirs);
  const test_support::TMember &owner = kLabMembers[0], &other = kLabMembers[1];
  ASSERT_EQ(::chown(theirs.c_str(), owner.uid, owner.own), 0);
  const struct {
    const char* name;
    mode_t mode;
    const test_support::TMember* as;
    bool worked;
  } cases[] = {{"another user's private folder", 0700, &other, false},
               {"another user's folder, read-only", 0755, &other, true},
               {"one's own private folder", 0700, &owner, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::chmod(theirs.c_str(), c.mode), 0);
    const std::string expected = c.worked ? theirs.string() : "default";
    EXPECT_EQ(test_support::RunAsMember(*c.as, 022,
                                        [&] {
                                          const std::string folder =
                                              prep::WorkFolderOf(theirs.string() + "/", "default");
                                          return folder == expected ? "" : "works in " + folder;
                                        }),
              "");
  }
}

TEST(DetectionRun, RRTempFileLoadSkipsZeroIntervals) {
  prep::test::TestFolder dir;
  WriteFile(dir / "Temp.tmp",
            "0.00\t0.00\r\n800.00\t800.00\r\n1000.00\t0.00\r\n1810.00\t810.00\r\n");
  const auto r = prep::LoadRRSeries(dir / "Temp.tmp", false);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(prep::BeatCount, 2);
  EXPECT_DOUBLE_EQ(prep::BeatTimes[1], 1.81);
  EXPECT_DOUBLE_EQ(prep::RRIntervals[0], 800);
  EXPECT_DOUBLE_EQ(r.endTimeMs, 1810);
  EXPECT_DOUBLE_EQ(r.rrMin, 800);
  EXPECT_DOUBLE_EQ(r.rrMax, 810);
  WriteFile(dir / "Temp.tmp", "0.00\t0.00\r\n800,00\t800,00\r\n");
  EXPECT_FALSE(prep::LoadRRSeries(dir / "Temp.tmp", false).ok);
}

// An RR file far beyond the beat arrays (64 MB of one-beat lines, 16 million
// beats; a repository entry's beats come the same way) loads its first
// 1,000,001 beats and says so, reading a line at a time and no further (a
// line that is no beat after them goes unread), within 100 MB more memory.
// The check after a run reads it within the same bounds.
TEST(DetectionRun, RRFileBeyondTheBeatArraysStopsAtTheirCapacity) {
  prep::test::TestFolder dir;
  const fs::path rr = dir / "Temp.tmp";
  {
    std::ofstream out(rr, std::ios::binary);
    std::string block;
    for (int k = 0; k < (1 << 18); ++k) block += "1\t1\n";
    out << block << block << block << block << "no beat\n";
    for (int k = 0; k < 60; ++k) out << block;
  }
  prep::RRLoadResult r;
  const auto load = test_support::MeasureWork([&] { r = prep::LoadRRSeries(rr, false); });
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(prep::BeatCount, prep::MaxBeatIndex + 1);
  EXPECT_EQ(r.message,
            "The RR series holds more than 1000001 beats; only the first 1000001 were loaded.");
  if (load.peakGrowthMb >= 0) {
    EXPECT_LE(load.peakGrowthMb, 100);
  }
  const auto check = test_support::MeasureWork([&] {
    prep::DetectionOptions options;
    options.appliedGain = 1.0;
    EXPECT_EQ(prep::CheckDetectionRun(dir / "Temp1.tmp", rr, options), "");
  });
  if (check.peakGrowthMb >= 0) {
    EXPECT_LE(check.peakGrowthMb, 100);
  }
  std::printf("RR file of 64 MB: load %.3f s, peak +%.1f MB; check %.3f s, peak +%.1f MB\n",
              load.seconds, load.peakGrowthMb, check.seconds, check.peakGrowthMb);
}

TEST(DetectionRun, FailedFilterPutsTheSampleFileBack) {
  prep::test::TestFolder dir;
  std::vector<std::int16_t> samples(2000, 100);
  std::string error;
  ASSERT_TRUE(prep::WriteSampleFile(dir / "Temp1.tmp", samples, 500, error));
  const std::string before = ReadAll(dir / "Temp1.tmp");
  // A cut-off above half the sampling rate is refused: the data pass unfiltered.
  auto st = prep::FilterSampleFile(dir.path(), 0.5, 400, 500);
  EXPECT_FALSE(st.Filtered);
  EXPECT_EQ(ReadAll(dir / "Temp1.tmp"), before);
  EXPECT_FALSE(fs::exists(dir / "Temp4.tmp"));
  // A missing sample file is reported and nothing is left behind.
  fs::remove(dir / "Temp1.tmp");
  st = prep::FilterSampleFile(dir.path(), 0.5, 40, 500);
  EXPECT_FALSE(st.Filtered);
  EXPECT_FALSE(st.Message.empty());
  EXPECT_FALSE(fs::exists(dir / "Temp4.tmp"));
}

TEST(Views, ECGWindowArithmetic) {
  struct Case {
    double cursor, spm, seconds;
    std::uint64_t samples;
    int n;
    std::int64_t start;
  } cases[] = {
      {0, 0.5, 10, 100000, 5000, 0},          // 500 Hz, 10 s: 5001 samples from 0
      {2, 0.5, 10, 100000, 5000, 0},          // closer to the start than half the window
      {100, 0.5, 10, 100000, 5000, 47500},    // centred
      {199.9, 0.5, 10, 100000, 5000, 94999},  // the end: the last sample is the last real one
      {50, 0.5, 10, 3000, 5000, 0},           // a file shorter than the window
      {0, 0.5, 100000, 10, 1000000, 0},       // never more than the store holds
  };
  for (const auto& c : cases) {
    const int n = prep::ECGWindowLength(c.spm, c.seconds);
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(prep::ECGWindowStartFor(c.cursor, c.spm, n, c.samples), c.start) << c.cursor;
  }
}

TEST(Views, ECGWindowNeverDrawsTheTrailer) {
  prep::test::TestFolder dir;
  std::vector<std::int16_t> samples(1000);
  for (int i = 0; i < 1000; ++i)
    samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i);
  std::string error;
  ASSERT_TRUE(prep::WriteSampleFile(dir / "Temp1.tmp", samples, 500, error));
  prep::ECGWindow w;
  ASSERT_TRUE(prep::ReadECGWindow(dir / "Temp1.tmp", 1.9, 0.5, 100, 1.0, w, error)) << error;
  EXPECT_EQ(w.fileWords, 1004u);
  EXPECT_EQ(w.start, 899);
  ASSERT_EQ(w.samples.size(), 101u);
  EXPECT_EQ(w.samples.back(), 999);
  ASSERT_TRUE(prep::ReadECGWindow(dir / "Temp1.tmp", 0.5, 0.5, 5000, 2.0, w, error));
  EXPECT_EQ(w.start, 0);
  EXPECT_EQ(w.samples.size(), 1000u);
  EXPECT_EQ(w.samples[10], 20);
}

TEST(Views, CursorExcerptZoomAndScale) {
  EXPECT_DOUBLE_EQ(prep::SnapCursor(12.34, 0.5, 0), 12.5);
  EXPECT_DOUBLE_EQ(prep::SnapCursor(36012.34, 0.5, 10.0 / 24), 12.5);
  // A 60 s excerpt of a 50 s record starts at -11 s: with the first beat.
  EXPECT_DOUBLE_EQ(prep::RRExcerptStart(20, 60, 50), -11);
  EXPECT_DOUBLE_EQ(prep::RRExcerptStart(100, 10, 500), 95);
  const double beats[] = {0.8, 1.6, 2.4, 3.2, 4.0, 4.8};
  EXPECT_EQ(prep::RRExcerptBeats(beats, 6, 1.5, 2.0), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(prep::RRExcerptBeats(beats, 6, -11, 60), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  auto z = prep::ECGZoomRange(0, 10, 200);  // the editor's factor: an inverted request
  EXPECT_LT(z.lower, z.upper);
  z = prep::ECGZoomRange(0, 10, 140);
  EXPECT_DOUBLE_EQ(z.lower, 4);
  EXPECT_DOUBLE_EQ(z.upper, 6);
  z = prep::ECGZoomRange(0, 10, 50);
  EXPECT_DOUBLE_EQ(z.lower, -5);
  EXPECT_DOUBLE_EQ(z.upper, 15);
  EXPECT_FALSE(prep::ValidYScale(900, 600));
  EXPECT_TRUE(prep::ValidYScale(600, 900));
  EXPECT_TRUE(prep::CanPageForward(10, 20));
  EXPECT_FALSE(prep::CanPageForward(25, 20));
  EXPECT_FALSE(prep::CanPageBack(0, 0.8));
  const auto span = prep::PositionLineSpan(true, 600, 1000);
  EXPECT_DOUBLE_EQ(span.lower, 560);
  EXPECT_DOUBLE_EQ(span.upper, 1040);
}

TEST(Close, RestoreKeepsEveryLineAndUpdatesTheSaveModeWhereItStands) {
  prep::test::TestFolder dir;
  prep::SetEdition('a');
  prep::WorkFolder = dir.path().string();
  const std::string file =
      "; comment first\r\n[settings]\r\nsavesett.=0\r\n[General]\r\nscreen=1\r\n";
  WriteFile(dir / "DIrizuru.cfg", file);
  platform::TBiggerIniFile ini;
  prep::LoadSystemSettings(ini);
  prep::SaveSettingsMode = 1;
  std::string error;
  ASSERT_TRUE(prep::RestoreSettingsFile(error)) << error;
  EXPECT_EQ(ReadAll(dir / "DIrizuru.cfg"),
            "; comment first\r\n[settings]\r\nsavesett.=1\r\n[General]\r\nscreen=1\r\n");
  // The temporary files go at exit; a missing one is no error.
  WriteFile(dir / "Temp1.tmp", "x");
  WriteFile(dir / "Temp.ema", "x");
  EXPECT_TRUE(prep::DeleteTemporaryFiles(dir.path()).empty());
  EXPECT_FALSE(fs::exists(dir / "Temp1.tmp"));
  EXPECT_FALSE(fs::exists(dir / "Temp.ema"));
}

}  // namespace
