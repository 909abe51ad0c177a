#include "analysis/core/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>
#include <vector>

#include "NumberLocales.h"
#include "SettingsRefusals.h"
#include "analysis/core/Editions.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Startup.h"
#include "analysis/core/Variable.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompt.h"
#include "platform/Registry.h"
#include "platform/WithoutPermissionOverride.h"
#include "shared/Numbers.h"
#include "support/RunAsMember.h"

using namespace belvaro;
namespace fs = std::filesystem;

namespace {

// A file as the programs ship it.
std::string Shipped(const std::string& name) {
  return test_support::ReadBytes(FIXTURE_DIR "/../../../data/" + name);
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetVariables();
    DecodeEdition('a');
    dir_ = fs::temp_directory_path() /
           ("belvaro_settings_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ProgramFolder = dir_.string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) {
    std::ifstream f(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
  TBiggerIniFile Ini(const std::string& text) {
    TBiggerIniFile ini;
    ini.SetText(text);
    return ini;
  }
  // A lab's folder "lab", root's and of `group` (2770), with the five
  // settings and preference files and their default copies as shipped, each
  // `owner`'s in that group with the mode `modeOf` gives its name.
  fs::path SettingsLab(uid_t owner, gid_t group,
                       const std::function<mode_t(const std::string&)>& modeOf) {
    const auto& e = CurrentEdition();
    EXPECT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const fs::path lab = dir_ / "lab";
    fs::create_directory(lab);
    EXPECT_EQ(::chown(lab.c_str(), 0, group), 0);
    EXPECT_EQ(::chmod(lab.c_str(), 02770), 0);
    for (const std::string name :
         {e.SettingsFile, e.CustomFile, e.StandardFile, e.PresentationFile, e.CommonFile}) {
      for (const std::string& file : {name, DefaultCopyName(name)}) {
        const fs::path path = lab / file;
        std::ofstream(path, std::ios::binary) << Shipped(file);
        EXPECT_EQ(::chown(path.c_str(), owner, group), 0);
        EXPECT_EQ(::chmod(path.c_str(), modeOf(file)), 0);
      }
    }
    return lab;
  }
  fs::path dir_;
};

TEST_F(SettingsTest, SegmentStepIsRaisedToAWholeSecond) {
  struct Case {
    int ol, tsegment, expected;
  } cases[] = {{1, 60, 1}, {0, 60, 1}, {1, 32, 2}, {1, 50, 2}, {50, 300, 50}, {0, 1, 51}};
  for (const auto& c : cases) {
    SegmentStepSetting = c.ol;
    SegmentLength = c.tsegment;
    AdjustSegmentStep();
    EXPECT_EQ(SegmentStepSetting, c.expected) << c.ol << " " << c.tsegment;
  }
}

TEST_F(SettingsTest, StepPercentFollowsOverlapOnlyInLongTermEdition) {
  SegmentLength = 300;
  SegmentStepSetting = 50;
  OverlapEnabled = true;
  AdjustSegmentStep();
  EXPECT_EQ(SegmentStepPercent, 100);
  DecodeEdition('b');
  AdjustSegmentStep();
  EXPECT_EQ(SegmentStepPercent, 50);
}

TEST_F(SettingsTest, KeysAreReadWithEitherDecimalSeparator) {
  SettingsMessages messages;
  ReadSettingsKeys(Ini("[settings]\r\nsavesett.=2\r\n[System]\r\ntsegment=120\r\nol=0x32\r\n"
                       "[Freq. Limits]\r\nf-lf-min=0,04\r\nf-lf-max=0.15\r\nlf-enable=1\r\n"
                       "[AR]\r\nresolution=0.1\r\n[Scale]\r\nRRI/HR=2\r\n"),
                   messages);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(SaveSettingsMode, 2);
  EXPECT_EQ(SegmentLength, 120);
  EXPECT_EQ(SegmentStepSetting, 50);
  EXPECT_DOUBLE_EQ(BandLow[2], 0.04);
  EXPECT_DOUBLE_EQ(BandHigh[2], 0.15);
  EXPECT_TRUE(BandEnabled[2]);
  EXPECT_EQ(ARResolution, 10);
  EXPECT_EQ(ViewMode, 2);

  TBiggerIniFile out;
  WriteExitKeys(out);
  EXPECT_EQ(out.ReadString("AR", "resolution", ""), "0.1");
  EXPECT_EQ(out.ReadString("Freq. Limits", "f-lf-min", ""), "0.04");
  EXPECT_EQ(out.ReadString("System", "tsegment", ""), "120");
}

// A key the file lacks, with no default copy to read, takes the value the
// edition ships: what the exit writes is what the shipped file would give.
TEST_F(SettingsTest, MissingKeysTakeTheShippedValues) {
  const std::string shipped = FIXTURE_DIR "/../../../data/";
  for (char edition : {'a', 'b', 'f', 'g'}) {
    SCOPED_TRACE(edition);
    const auto read = [&](const TBiggerIniFile& ini) {
      ResetVariables();
      DecodeEdition(edition);
      SettingsMessages messages;
      ReadSettingsKeys(ini, messages);
      EXPECT_TRUE(messages.empty());
      TBiggerIniFile written;
      WriteExitKeys(written);
      return std::tuple(written.Text(), MaxSegments, InputKind, ImportOptions.TextScale);
    };
    const auto fromNothing = read(Ini(""));
    EXPECT_EQ(fromNothing, read(TBiggerIniFile(shipped + CurrentEdition().SettingsFile)));
  }
}

TEST_F(SettingsTest, OutOfRangeValuesAreReportedAndReplaced) {
  struct Case {
    const char* text;
    const char* named;
  } cases[] = {
      {"[System]\r\ntsegment=0\r\n", "tsegment"},
      {"[System]\r\nscreen=7\r\n", "screen"},
      {"[Scale]\r\nRRI/HR=0\r\n", "RRI/HR"},
      {"[AR]\r\nresolution=0\r\n", "resolution"},
      {"[AR]\r\nresolution=1e-10\r\n", "resolution"},
      {"[AR]\r\nresolution=2.5e-10\r\n", "resolution"},
      {"[AR]\r\nresolution=0.00009\r\n", "resolution"},
      {"[AR]\r\nresolution=1.5\r\n", "resolution"},
      {"[System]\r\nmax. segments=20000\r\n", "max. segments"},
      {"[Edit]\r\nproc=300\r\n", "proc"},
      {"[CSV Format]\r\nRRI column=abc\r\n", "RRI column"},
      {"[System]\r\nstat=101\r\n", "stat"},
  };
  for (const auto& c : cases) {
    ResetVariables();
    DecodeEdition('a');
    SettingsMessages messages;
    ReadSettingsKeys(Ini(c.text), messages);
    ASSERT_EQ(messages.size(), 1u) << c.text;
    EXPECT_NE(messages[0].find(c.named), std::string::npos) << messages[0];
    EXPECT_GT(ARResolution, 0) << c.text;
    EXPECT_LE(ARResolution, 10000) << c.text;
  }
  // "stat" 101: the items it lacks are off.
  EXPECT_EQ(ExportItems[1][0], true);
  EXPECT_EQ(ExportItems[1][3], false);
  EXPECT_EQ(ExportSelectionText[1].size(), 24u);
  // The ends of the offered range are taken as they are.
  for (const auto& [text, expected] : {std::pair{"[AR]\r\nresolution=0.0001\r\n", 10000},
                                       std::pair{"[AR]\r\nresolution=1\r\n", 1}}) {
    SettingsMessages messages;
    ReadSettingsKeys(Ini(text), messages);
    EXPECT_TRUE(messages.empty()) << text;
    EXPECT_EQ(ARResolution, expected) << text;
  }
}

// What the exit writes, the next start reads without a message: starting from
// the shipped settings of each edition, and with every graph kind the
// time-frequency window can leave behind (0 after a return to the tachogram).
TEST_F(SettingsTest, ValuesTheExitWritesAreReadBackWithoutAMessage) {
  const std::string shipped = FIXTURE_DIR "/../../../data/";
  for (char edition : {'a', 'b', 'f', 'g'}) {
    for (int kind = 0; kind <= 10; ++kind) {
      ResetVariables();
      DecodeEdition(edition);
      SettingsMessages messages;
      TBiggerIniFile ini(shipped + CurrentEdition().SettingsFile);
      ReadSettingsKeys(ini, messages);
      ASSERT_TRUE(messages.empty()) << edition << ": " << messages[0];
      SequentialDisplayKind = kind;
      TBiggerIniFile written;
      WriteExitKeys(written);
      ResetVariables();
      DecodeEdition(edition);
      ReadSettingsKeys(Ini(written.Text()), messages);
      EXPECT_TRUE(messages.empty()) << edition << " kind " << kind << ": " << messages[0];
      EXPECT_EQ(SequentialDisplayKind, kind) << edition;
    }
  }
}

TEST_F(SettingsTest, CzfSelectionsStayOffInLongTermEdition) {
  const std::string ones(28, '1');
  for (char edition : {'a', 'b'}) {
    DecodeEdition(edition);
    SettingsMessages messages;
    ReadSettingsKeys(Ini("[System]\r\nczf=" + ones + "\r\nfft=" + ones + "\r\n"), messages);
    EXPECT_EQ(ExportItems[4][0], edition == 'a');
    EXPECT_TRUE(ExportItems[7][26]);
    EXPECT_FALSE(ExportItems[7][27]);  // only 27 fft items are decoded
  }
}

TEST_F(SettingsTest, PreferenceFilesReadOneIntegerPerLineAndFallBackToTheDefaultCopy) {
  PreferenceTable t{};
  EXPECT_TRUE(ParsePreferenceTable("5 trailing text\r\n-2147483644\r\n7", t));
  EXPECT_EQ(t[1], 5);
  EXPECT_EQ(t[2], -2147483644);
  EXPECT_EQ(t[3], 7);
  EXPECT_EQ(t[4], 0);  // a short file gives 0 for the missing slots
  EXPECT_FALSE(ParsePreferenceTable("1\r\nred\r\n", t));

  std::string copy;
  for (int k = 1; k <= 320; ++k) copy += std::to_string(k) + "\r\n";
  Write("custom.cfg", "1\r\nnot a number\r\n");
  Write("custom.dfl", copy);
  SettingsMessages messages;
  EXPECT_FALSE(LoadSettingsTable("custom.cfg", 3, messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(PreferenceTables[3][320], 320);

  messages.clear();
  EXPECT_FALSE(LoadSettingsTable("standard.cfg", 1, messages));  // no file, no copy
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(PreferenceTables[1][1], 0);
}

TEST_F(SettingsTest, PreferenceSetsAreSavedWholeOneIntegerPerLine) {
  PreferenceTables[3][1] = -2147483640;  // a system colour, stored signed
  PreferenceTables[3][320] = 9;
  SettingsMessages messages;
  ASSERT_TRUE(SaveSettingsTables(messages));
  const std::string text = Read("custom.cfg");
  EXPECT_EQ(text.substr(0, 13), "-2147483640\r\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 320);
  PreferenceTable back{};
  ASSERT_TRUE(ParsePreferenceTable(text, back));
  EXPECT_EQ(back, PreferenceTables[3]);
  EXPECT_TRUE(fs::exists(dir_ / "common.cfg"));
}

TEST_F(SettingsTest, RefreshReplacesAFileByItsDefaultCopyOnlyWhenTheCopyExists) {
  Write("custom.cfg", "1\r\n2\r\n");
  Write("custom.dfl", "9\r\n8\r\n7\r\n");
  RefreshSettingsFile("custom.cfg");
  EXPECT_EQ(Read("custom.cfg"), "9\r\n8\r\n7\r\n");
  Write("common.cfg", "1\r\n");
  RefreshSettingsFile("common.cfg");
  EXPECT_EQ(Read("common.cfg"), "1\r\n");
}

TEST_F(SettingsTest, InstallInfoRestoresDefaultCopiesWhenAsked) {
  platform::MemoryRegistry registry;
  std::string programDir;
  EXPECT_FALSE(ReadInstallInfo(registry, programDir));
  Write("custom.cfg", "1\r\n");
  Write("custom.dfl", "2\r\n");
  registry.WriteString("ProgramDir", dir_.string() + "/");
  registry.WriteString("Product version", "5.8.0");
  registry.WriteString("Ainst", "1");
  ASSERT_TRUE(ReadInstallInfo(registry, programDir));
  EXPECT_EQ(programDir, dir_.string() + "/");
  EXPECT_EQ(ProductVersion, "5.8.0");
  EXPECT_EQ(Read("custom.cfg"), "2\r\n");
  EXPECT_EQ(registry.ReadString("Ainst"), "0");
}

// The three save modes of the exit, and the "ask" mode's two answers.
TEST_F(SettingsTest, SaveModesAtExit) {
  const std::string original =
      "[settings]\r\nsavesett.=1\r\n[System]\r\ntsegment=300\r\n; a comment\r\n";
  struct Case {
    int mode;
    std::optional<PromptAnswer> answer;
    bool saved;
  } cases[] = {
      {0, {}, true}, {1, {}, false}, {2, PromptAnswer::Yes, true}, {2, PromptAnswer::No, false}};
  for (const auto& c : cases) {
    Write("DUDAraziv.cfg", original);
    Write("custom.cfg", "1\r\n");
    SettingsMessages messages;
    ReadSettingsLines((dir_ / "DUDAraziv.cfg").string(), messages);
    TBiggerIniFile ini((dir_ / "DUDAraziv.cfg"));
    ReadSettingsKeys(ini, messages);
    SaveSettingsMode = c.mode;  // the system page may change it while running
    SegmentLength = 600;
    WriteExitKeys(ini);
    platform::ScriptedPrompt prompt;
    if (c.answer) prompt.Answer(*c.answer);
    SaveSettingsAtExit(ini, (dir_ / "DUDAraziv.cfg").string(), prompt, messages);
    EXPECT_TRUE(messages.empty());
    const std::string text = Read("DUDAraziv.cfg");
    if (c.saved) {
      EXPECT_NE(text.find("tsegment=600"), std::string::npos) << c.mode;
      EXPECT_EQ(Read("custom.cfg").size(), 320u * 3);  // "0\r\n" per slot
    } else {
      EXPECT_EQ(text, "[settings]\r\nsavesett.=" + std::to_string(c.mode) +
                          "\r\n[System]\r\ntsegment=300\r\n; a comment\r\n");
      EXPECT_EQ(Read("custom.cfg"), "1\r\n");
    }
    EXPECT_EQ(prompt.Messages().size(), c.mode == 2 ? 1u : 0u);
  }
}

// A settings file longer than start-up reads is still the user's: its first
// lines are used, and keeping the file as read never puts the default copy
// over it.
TEST_F(SettingsTest, LongSettingsFileKeepsItsFirstLinesThroughStartAndExit) {
  const auto& e = CurrentEdition();
  std::string user = "[settings]\r\nsavesett.=1\r\n[System]\r\ntsegment=240\r\n";
  for (int i = 5; i <= 250; ++i) user += "; note " + std::to_string(i) + "\r\n";
  Write(e.SettingsFile, user);
  Write(DefaultCopyName(e.SettingsFile),
        "[settings]\r\nsavesett.=1\r\n[System]\r\ntsegment=60\r\n");
  platform::MemoryRegistry registry;
  registry.WriteString("ProgramDir", dir_.string());
  TStartupInput input;
  input.Edition = 'a';
  input.Registry = &registry;
  input.ExecutableFolder = dir_.string();
  TStartupState state = StartProgram(input);
  EXPECT_EQ(SegmentLength, 240) << "the user's keys are read, not the default copy's";
  EXPECT_EQ(SettingsFileLineCount, MaxSettingsLines);
  bool warned = false;
  for (const auto& m : state.Messages) warned |= m.find("more than 200 lines") != std::string::npos;
  EXPECT_TRUE(warned);

  platform::ScriptedPrompt prompt;
  CloseProgram(state, prompt, {});
  std::string first200;
  std::istringstream lines(user);
  std::string line;
  for (int i = 0; i < MaxSettingsLines && std::getline(lines, line); ++i) first200 += line + "\n";
  EXPECT_EQ(Read(e.SettingsFile), first200);
}

// Lines taken from the default copy never replace a settings file that
// exists but cannot be read.
TEST_F(SettingsTest, DefaultCopyLinesNeverReplaceTheUsersFile) {
  Write("DUDAraziv.dfl", "[settings]\r\nsavesett.=1\r\n");
  Write("DUDAraziv.cfg", "[settings]\r\nsavesett.=1\r\n");
  SettingsMessages messages;
  ReadSettingsLines((dir_ / "DUDAraziv.dfl").string(), messages);
  SaveSettingsMode = 1;
  Write("DUDAraziv.cfg", "mine\r\n");
  std::string error;
  EXPECT_TRUE(RestoreSettingsFile((dir_ / "DUDAraziv.cfg").string(), &error)) << error;
  EXPECT_EQ(Read("DUDAraziv.cfg"), "mine\r\n");
  fs::remove(dir_ / "DUDAraziv.cfg");
  EXPECT_TRUE(RestoreSettingsFile((dir_ / "DUDAraziv.cfg").string(), &error)) << error;
  EXPECT_EQ(Read("DUDAraziv.cfg"), "[settings]\r\nsavesett.=1\r\n") << "a missing file is made";
}

// Saving at exit writes several files: one that cannot be written is named in
// a message, and every other file is still saved whole.
TEST_F(SettingsTest, ExitNamesEachFileNotSaved) {
  const auto& e = CurrentEdition();
  fs::create_directory(dir_ / e.CustomFile);  // a folder where the file belongs
  fs::create_directory(dir_ / e.SettingsFile);
  for (const char* name : {e.StandardFile, e.PresentationFile, e.CommonFile}) Write(name, "1\r\n");
  SettingsMessages messages;
  TBiggerIniFile ini(dir_ / e.SettingsFile);
  SaveSettingsMode = 0;
  WriteExitKeys(ini);
  platform::ScriptedPrompt prompt;
  SaveSettingsAtExit(ini, (dir_ / e.SettingsFile).string(), prompt, messages);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find((dir_ / e.CustomFile).string()), std::string::npos) << messages[0];
  EXPECT_NE(messages[1].find((dir_ / e.SettingsFile).string()), std::string::npos) << messages[1];
  for (const char* name : {e.StandardFile, e.PresentationFile, e.CommonFile})
    EXPECT_EQ(Read(name).size(), 320u * 3) << name;
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 5u) << "no temporary is left";
}

// The band limits of the shipped settings file, as the FFT window uses them.
struct Bands {
  std::array<double, BandCount> low, high;
  std::array<bool, BandCount> enabled;
  bool operator==(const Bands&) const = default;
};
Bands CurrentBands() { return {BandLow, BandHigh, BandEnabled}; }

Bands ShippedBands() {
  ResetVariables();
  DecodeEdition('a');
  SettingsMessages messages;
  ReadSettingsKeys(TBiggerIniFile(FIXTURE_DIR "/../../../data/DUDAraziv.cfg"), messages);
  return CurrentBands();
}

TStartupState Start(const fs::path& folder, platform::MemoryRegistry& registry) {
  registry.WriteString("ProgramDir", folder.string());
  TStartupInput input;
  input.Edition = 'a';
  input.Registry = &registry;
  input.ExecutableFolder = folder.string();
  return StartProgram(input);
}

bool AnyHolds(const SettingsMessages& messages, const std::string& a, const std::string& b) {
  for (const auto& m : messages)
    if (m.find(a) != std::string::npos && m.find(b) != std::string::npos) return true;
  return false;
}

// A settings or preference file that is there but cannot be used is said so
// at start, with why where it cannot be read, the default copy stands in for it (the FFT window's
// bands as shipped), and the exit leaves it as it is, in both save modes, and says so.
TEST_F(SettingsTest, RefusedFilesAreNamedAtStartAndLeftAsTheyAreAtExit) {
  using test_support::Refused;
  const Bands shipped = ShippedBands();
  const struct {
    Refused kind;
    const char* reason;  // in the start message of the settings file
  } cases[] = {
      {Refused::Oversized, "longer than 1048576"}, {Refused::RandomBytes, "no valid setting"},
      {Refused::Folder, "it is a folder"},         {Refused::LinkToUsersFile, "symbolic link"},
      {Refused::Fifo, "not a regular file"},
  };
  int n = 0;
  for (const auto& c : cases) {
    for (int mode : {0, 1}) {
      SCOPED_TRACE(std::string(test_support::RefusedName(c.kind)) + ", save mode " +
                   std::to_string(mode));
      ResetVariables();
      DecodeEdition('a');
      const auto& e = CurrentEdition();
      const fs::path folder = dir_ / ("case" + std::to_string(++n));
      fs::create_directories(folder);
      for (const char* name :
           {e.SettingsFile, e.CustomFile, e.StandardFile, e.PresentationFile, e.CommonFile})
        fs::copy_file(FIXTURE_DIR "/../../../data/" + DefaultCopyName(name),
                      folder / DefaultCopyName(name));
      const fs::path settings = folder / e.SettingsFile, custom = folder / e.CustomFile;
      test_support::MakeRefused(c.kind, settings, Shipped(e.SettingsFile));
      test_support::MakeRefused(c.kind, custom, Shipped(e.CustomFile));
      const std::string settingsBefore = test_support::Snapshot(settings);
      const std::string customBefore = test_support::Snapshot(custom);

      platform::MemoryRegistry registry;
      TStartupState state = Start(folder, registry);
      EXPECT_TRUE(
          AnyHolds(state.Messages, settings.string() + "\" cannot be read; defaults", c.reason));
      EXPECT_TRUE(
          AnyHolds(state.Messages, std::string(e.CustomFile) + "\" ", "default copy is used"));
      // A preference file that is there but cannot be read says why too.
      if (c.kind != Refused::RandomBytes) {
        EXPECT_TRUE(
            AnyHolds(state.Messages, std::string(e.CustomFile) + "\" cannot be read", c.reason));
      }
      EXPECT_EQ(CurrentBands(), shipped);

      SaveSettingsMode = mode;
      platform::ScriptedPrompt prompt;
      const SettingsMessages messages = CloseProgram(state, prompt, {});
      EXPECT_TRUE(AnyHolds(messages, "not saved: " + settings.string(), "left as it is"));
      EXPECT_EQ(AnyHolds(messages, "not saved: " + custom.string(), "left as it is"), mode == 0);
      EXPECT_EQ(test_support::Snapshot(settings), settingsBefore);
      EXPECT_EQ(test_support::Snapshot(custom), customBefore);
      if (mode == 0) {
        EXPECT_TRUE(fs::exists(folder / e.StandardFile)) << "the other files are saved";
      }
    }
  }
}

// In a lab's folder, settings and preference files of another member's that
// this member can read but not write (an earlier version's, 0640) are named
// at the start with whose they are and the one command that mends them,
// before settings are changed that cannot be saved; the exit's save says it
// once more, each file once, its text ending once. Run by its owner as the
// message gives it, the command mends them: the next start says nothing.
TEST_F(SettingsTest, AnotherMembersFileThatCannotBeWrittenIsNamedAtTheStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the members of a group";
  constexpr gid_t kGroup = 64100;
  const test_support::TMember owner{64101, 64111, {kGroup}}, member{64102, 64112, {kGroup}};
  const auto& e = CurrentEdition();
  const std::vector<std::string> shut{e.CustomFile, e.CommonFile};
  const fs::path lab = SettingsLab(owner.uid, kGroup, [&](const std::string& file) {
    return std::count(shut.begin(), shut.end(), file) > 0 ? 0640 : 0660;
  });
  const auto session = [&] {
    return test_support::RunAsMember(member, 077, [&] {
      ResetVariables();
      DecodeEdition('a');
      platform::MemoryRegistry registry;
      TStartupState state = Start(lab, registry);
      SaveSettingsMode = 0;
      platform::ScriptedPrompt prompt;
      std::string said;
      for (const auto& m : state.Messages) said += m + "\n";
      said += "at exit:\n";
      for (const auto& m : CloseProgram(state, prompt, {})) said += m + "\n";
      return said;
    });
  };
  const std::string user = platform::UserName(owner.uid);
  const std::string command = "find -H " + lab.string() + " -user " +
                              (user.starts_with("the user ") ? "64101" : user) +
                              " ! -type l -exec chgrp -h 64100 {} + -exec chmod g+rwX {} +";
  const std::string mend = "the file belongs to " + user +
                           ", who has not given the group 64100 its read and write: " + user +
                           " or root can give it and every other file and folder of theirs in "
                           "that folder and below it, their private ones too, to that group "
                           "with the group's read and write (" +
                           command + ").";
  std::string expected;
  for (const std::string& name : shut)
    expected += "Settings changed in " + (lab / name).string() +
                " will not be saved: the file can be read but not written; " + mend + "\n";
  expected += "at exit:\n";
  for (const std::string& name : shut)
    expected += "Cannot write file " + (lab / name).string() + ": it is read-only; " + mend + "\n";
  const std::string before = Read("lab/" + std::string(e.CustomFile));
  EXPECT_EQ(session(), expected);
  EXPECT_EQ(Read("lab/" + std::string(e.CustomFile)), before);
  EXPECT_EQ(test_support::RunAsMember(
                owner, 077,
                [&] { return std::system(command.c_str()) == 0 ? "" : "the command failed"; }),
            "");
  EXPECT_EQ(session(), "at exit:\n");
}

// Another member's settings file that this member cannot even read is not
// said at the start as one that can be read but not written: its save is
// refused as an unreadable file's is, with the unreadable file's own text.
TEST_F(SettingsTest, AnotherMembersFileThatCannotBeReadIsNotNamedAsReadable) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the members of a group";
  constexpr gid_t kGroup = 64100;
  const test_support::TMember owner{64101, 64111, {kGroup}}, member{64102, 64112, {kGroup}};
  const auto& e = CurrentEdition();
  const fs::path lab = SettingsLab(owner.uid, kGroup, [&](const std::string& file) {
    return file == e.CustomFile ? 0600 : 0660;
  });
  const std::string said = test_support::RunAsMember(member, 077, [&] {
    ResetVariables();
    DecodeEdition('a');
    platform::MemoryRegistry registry;
    TStartupState state = Start(lab, registry);
    std::string all;
    for (const auto& m : state.Messages) all += m + "\n";
    return all;
  });
  EXPECT_NE(said.find((lab / e.CustomFile).string()), std::string::npos) << said;
  EXPECT_EQ(said.find("can be read but not written"), std::string::npos) << said;
}

// A key the settings file lacks takes the default copy's value, not the
// variable's start value: the FFT window's bands are those shipped.
TEST_F(SettingsTest, KeysTheFileLacksTakeTheDefaultCopysValues) {
  ShippedBands();
  BandLow[2] = 0.05;
  const Bands expected = CurrentBands();
  ResetVariables();
  DecodeEdition('a');
  Write("DUDAraziv.cfg",
        "[settings]\r\nsavesett.=1\r\n[System]\r\ntsegment=240\r\n"
        "[Freq. Limits]\r\nf-lf-min=0.05\r\n");
  Write("DUDAraziv.dfl", Shipped("DUDAraziv.dfl"));
  platform::MemoryRegistry registry;
  TStartupState state = Start(dir_, registry);
  EXPECT_TRUE(std::none_of(state.Messages.begin(), state.Messages.end(),
                           [](const auto& m) { return m.find("DUDAraziv") != std::string::npos; }));
  EXPECT_EQ(SegmentLength, 240);
  EXPECT_EQ(CurrentBands(), expected);
}

// Keys that neither the settings file nor its default copy holds take the
// shipped values, whether the copy is missing or lacks them too; the start
// message names the default copy and the keys, and the exit writes the
// values in use (not zeros).
TEST_F(SettingsTest, KeysNeitherFileHoldsTakeTheShippedValues) {
  const Bands shipped = ShippedBands();
  const struct {
    const char* what;
    std::function<bool(const std::string& line)> dropped;
    const char* named;  // in the start message
  } keys[] = {
      {"bands",
       [](const std::string& l) {
         return l.starts_with("f-") || l.find("-enable=") != std::string::npos;
       },
       "[Freq. Limits] \"f-ulf-min\", \"f-ulf-max\", \"f-vlf-min\", \"f-vlf-max\", "
       "\"f-lf-min\" and 10 more"},
      {"NNcustom", [](const std::string& l) { return l.starts_with("NNcustom="); },
       "[Statistics] \"NNcustom\""},
  };
  int n = 0;
  for (const bool copyPresent : {false, true}) {
    for (const auto& k : keys) {
      SCOPED_TRACE(std::string(k.what) + (copyPresent ? ", default copy lacks them" : ", no copy"));
      ResetVariables();
      DecodeEdition('a');
      const fs::path folder = dir_ / ("case" + std::to_string(++n));
      fs::create_directories(folder);
      const auto& e = CurrentEdition();
      for (const char* name : {e.CustomFile, e.StandardFile, e.PresentationFile, e.CommonFile})
        fs::copy_file(FIXTURE_DIR "/../../../data/" + std::string(name), folder / name);
      std::string lacking;
      std::istringstream lines(Shipped(e.SettingsFile));
      for (std::string line; std::getline(lines, line);)
        if (!k.dropped(line)) lacking += line + "\n";
      std::ofstream(folder / e.SettingsFile, std::ios::binary) << lacking;
      const fs::path copy = folder / DefaultCopyName(e.SettingsFile);
      if (copyPresent) std::ofstream(copy, std::ios::binary) << lacking;

      platform::MemoryRegistry registry;
      TStartupState state = Start(folder, registry);
      const std::string settings = "\"" + (folder / e.SettingsFile).string() + "\"";
      const std::string expected =
          copyPresent ? "Neither " + settings + " nor its default copy \"" + copy.string() +
                            "\" holds " + k.named + "; shipped defaults are used."
                      : "The default settings file \"" + copy.string() +
                            "\" is missing; shipped defaults are used for what " + settings +
                            " lacks: " + k.named + ".";
      EXPECT_EQ(state.Messages, SettingsMessages{expected});
      EXPECT_EQ(CurrentBands(), shipped);
      EXPECT_EQ(NNThresholdTable[2], 20);

      SaveSettingsMode = 0;
      platform::ScriptedPrompt prompt;
      EXPECT_TRUE(CloseProgram(state, prompt, {}).empty());
      const TBiggerIniFile saved(folder / e.SettingsFile);
      EXPECT_EQ(saved.ReadString("Freq. Limits", "f-lf-min", ""), "0.04");
      EXPECT_EQ(saved.ReadString("Freq. Limits", "f-lf-max", ""), "0.15");
      EXPECT_EQ(saved.ReadString("Freq. Limits", "lf-enable", ""), "1");
      EXPECT_EQ(saved.ReadString("Freq. Limits", "vhf-enable", ""), "0");
      EXPECT_EQ(saved.ReadString("Statistics", "NNcustom", ""), "20");
    }
  }
}

// Changes a settings text: "[Section] key=value" sets a key, a bare
// "[Section] key" removes it.
TBiggerIniFile WithKeys(const fs::path& path, const std::string& text,
                        const std::vector<std::string>& changes) {
  TBiggerIniFile ini(path, text);
  for (const auto& c : changes) {
    const auto close = c.find("] ");
    const std::string section = c.substr(1, close - 1), change = c.substr(close + 2);
    const auto eq = change.find('=');
    if (eq == std::string::npos)
      ini.DeleteKey(section, change);
    else
      ini.WriteString(section, change.substr(0, eq), change.substr(eq + 1));
  }
  return ini;
}

// The same for keys of [Freq. Limits], named without their section.
TBiggerIniFile WithBandKeys(const fs::path& path, const std::string& text,
                            std::vector<std::string> changes) {
  for (auto& c : changes) c = "[Freq. Limits] " + c;
  return WithKeys(path, text, changes);
}

// Every message about a band limit quotes the text the file holds for it,
// never a value the program put in its place. A band left without width
// beside a value that was replaced, or taken from the default copy, blames
// only the value a file holds, and says what was taken for the other. The
// values used are those of the rule: a limit that is no number or lies
// outside 0 .. half the resampling rate takes the shipped value, and a band
// without width takes the shipped pair. Read alike in a decimal-comma locale.
TEST_F(SettingsTest, BandLimitMessagesQuoteTheFile) {
  const std::string copyPath = (dir_ / "DUDAraziv.dfl").string();
  const std::string inCopy = " in the default settings file \"" + copyPath + "\"";
  struct Case {
    char edition;
    std::vector<std::string> settings, copy;  // no copy: none is read
    std::vector<std::string> said;
    int band;
    double low, high;  // the band's limits used
  };
  const Case cases[] = {
      {'a',
       {"f-hf-min=abc", "f-hf-max=0.1"},
       {},
       {"Invalid value \"abc\" of [Freq. Limits] \"f-hf-min\" in the settings file; 0.15 is used.",
        "Value \"0.1\" of [Freq. Limits] \"f-hf-max\" is not above 0.15, the shipped value taken "
        "for \"f-hf-min\"; 0.15 and 0.4 are used."},
       3,
       0.15,
       0.4},
      {'a',
       {"f-lf-min=0.2", "f-lf-max=7"},
       {},
       {"Value \"7\" of [Freq. Limits] \"f-lf-max\" is out of range (0..1); 0.15 is used.",
        "Value \"0.2\" of [Freq. Limits] \"f-lf-min\" is not below 0.15, the shipped value taken "
        "for \"f-lf-max\"; 0.04 and 0.15 are used."},
       2,
       0.04,
       0.15},
      {'a',
       {"f-vhf-max=1.000000000000001"},
       {},
       {"Value \"1.000000000000001\" of [Freq. Limits] \"f-vhf-max\" is out of range (0..1); 1 is "
        "used."},
       4,
       0.4,
       1},
      {'a',
       {"f-hf-max=nan"},
       {},
       {"Invalid value \"nan\" of [Freq. Limits] \"f-hf-max\" in the settings file; 0.4 is used."},
       3,
       0.15,
       0.4},
      {'a',
       {"f-vlf-max=inf"},
       {},
       {"Invalid value \"inf\" of [Freq. Limits] \"f-vlf-max\" in the settings file; 0.04 is "
        "used."},
       1,
       0.003,
       0.04},
      {'a',
       {"f-hf-min="},
       {},
       {"Invalid value \"\" of [Freq. Limits] \"f-hf-min\" in the settings file; 0.15 is used."},
       3,
       0.15,
       0.4},
      {'a',
       {"f-lf-max=0x1p-2"},
       {},
       {"Invalid value \"0x1p-2\" of [Freq. Limits] \"f-lf-max\" in the settings file; 0.15 is "
        "used."},
       2,
       0.04,
       0.15},
      {'a',
       {"f-vlf-max=0.04 Hz"},
       {},
       {"Invalid value \"0.04 Hz\" of [Freq. Limits] \"f-vlf-max\" in the settings file; 0.04 is "
        "used."},
       1,
       0.003,
       0.04},
      {'a',
       {"f-hf-min=-5"},
       {},
       {"Value \"-5\" of [Freq. Limits] \"f-hf-min\" is out of range (0..1); 0.15 is used."},
       3,
       0.15,
       0.4},
      {'a',
       {"f-hf-max=1e9"},
       {},
       {"Value \"1e9\" of [Freq. Limits] \"f-hf-max\" is out of range (0..1); 0.4 is used."},
       3,
       0.15,
       0.4},
      // Both as written: both are named.
      {'a',
       {"f-lf-min=0,2", "f-lf-max=0.1"},
       {},
       {"Values \"0,2\" of [Freq. Limits] \"f-lf-min\" and \"0.1\" of \"f-lf-max\" put the band's "
        "minimum at or above its maximum; 0.04 and 0.15 are used."},
       2,
       0.04,
       0.15},
      {'a',
       {"f-hf-max=0.15"},
       {},
       {"Values \"0.15\" of [Freq. Limits] \"f-hf-min\" and \"0.15\" of \"f-hf-max\" put the "
        "band's minimum at or above its maximum; 0.15 and 0.4 are used."},
       3,
       0.15,
       0.4},
      // Both replaced: the shipped pair has its width.
      {'a',
       {"f-lf-min=x", "f-lf-max=-1"},
       {},
       {"Invalid value \"x\" of [Freq. Limits] \"f-lf-min\" in the settings file; 0.04 is used.",
        "Value \"-1\" of [Freq. Limits] \"f-lf-max\" is out of range (0..1); 0.15 is used."},
       2,
       0.04,
       0.15},
      // One replaced, the other still above it: kept.
      {'a',
       {"f-hf-min=abc", "f-hf-max=0.3"},
       {},
       {"Invalid value \"abc\" of [Freq. Limits] \"f-hf-min\" in the settings file; 0.15 is "
        "used."},
       3,
       0.15,
       0.3},
      {'a', {"f-ulf-min=0", "f-ulf-max=0,002"}, {}, {}, 0, 0, 0.002},
      {'a', {"f-vhf-max=1,0"}, {}, {}, 4, 0.4, 1},
      {'g',
       {"f-vhf-max=5.0001"},
       {},
       {"Value \"5.0001\" of [Freq. Limits] \"f-vhf-max\" is out of range (0..5); 5 is used."},
       4,
       2.5,
       5},
      {'g',
       {"f-lf-min=0,8", "f-lf-max=9"},
       {},
       {"Value \"9\" of [Freq. Limits] \"f-lf-max\" is out of range (0..5); 0.75 is used.",
        "Value \"0,8\" of [Freq. Limits] \"f-lf-min\" is not below 0.75, the shipped value taken "
        "for \"f-lf-max\"; 0.2 and 0.75 are used."},
       2,
       0.2,
       0.75},
      {'g', {"f-vhf-max=5"}, {}, {}, 4, 2.5, 5},
      // Keys the settings file lacks come from the default copy, which is named.
      {'a',
       {"f-hf-min=0.5", "f-hf-max"},
       {"f-hf-max=0.3"},
       {"Value \"0.5\" of [Freq. Limits] \"f-hf-min\" is not below 0.3, the value taken for "
        "\"f-hf-max\" from the default settings file \"" +
        copyPath + "\"; 0.15 and 0.4 are used."},
       3,
       0.15,
       0.4},
      {'a',
       {"f-hf-max"},
       {"f-hf-max=abc"},
       {"Invalid value \"abc\" of [Freq. Limits] \"f-hf-max\"" + inCopy + "; 0.4 is used."},
       3,
       0.15,
       0.4},
      {'a',
       {"f-hf-min=0.5", "f-hf-max"},
       {"f-hf-max=7"},
       {"Value \"7\" of [Freq. Limits] \"f-hf-max\"" + inCopy +
            " is out of range (0..1); 0.4 is used.",
        "Value \"0.5\" of [Freq. Limits] \"f-hf-min\" is not below 0.4, the shipped value taken "
        "for \"f-hf-max\"; 0.15 and 0.4 are used."},
       3,
       0.15,
       0.4},
      {'a',
       {"f-hf-min", "f-hf-max"},
       {"f-hf-min=0.5", "f-hf-max=0.3"},
       {"Values \"0.5\" of [Freq. Limits] \"f-hf-min\" and \"0.3\" of \"f-hf-max\"" + inCopy +
        " put the band's minimum at or above its maximum; 0.15 and 0.4 are used."},
       3,
       0.15,
       0.4},
      // The messages of a start share one box: the default copy's path is
      // said in the first that names the copy, and not again.
      {'a',
       {"f-hf-min", "f-hf-max"},
       {"f-hf-min=abc", "f-hf-max=7"},
       {"Invalid value \"abc\" of [Freq. Limits] \"f-hf-min\"" + inCopy + "; 0.15 is used.",
        "Value \"7\" of [Freq. Limits] \"f-hf-max\" in the default settings file is out of range "
        "(0..1); 0.4 is used."},
       3,
       0.15,
       0.4},
      {'a',
       {"f-lf-min", "f-hf-min=0.5", "f-hf-max"},
       {"f-lf-min=x", "f-hf-max=0.3"},
       {"Invalid value \"x\" of [Freq. Limits] \"f-lf-min\"" + inCopy + "; 0.04 is used.",
        "Value \"0.5\" of [Freq. Limits] \"f-hf-min\" is not below 0.3, the value taken for "
        "\"f-hf-max\" from the default settings file; 0.15 and 0.4 are used."},
       3,
       0.15,
       0.4},
  };
  for (const char* locale : test_support::kNumberLocales) {
    ENTER_NUMBER_LOCALE(locale);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(1, c.edition) + ": " + c.settings.front());
      ResetVariables();
      DecodeEdition(c.edition);
      SamplingInterval = SmallAnimalEdition ? 0.1 : 0.5;  // as start-up sets it
      const std::string shipped = Shipped(CurrentEdition().SettingsFile);
      const TBiggerIniFile ini = WithBandKeys(dir_ / "DUDAraziv.cfg", shipped, c.settings);
      const TBiggerIniFile copy = WithBandKeys(copyPath, shipped, c.copy);
      SettingsMessages messages;
      ReadSettingsKeys(ini, messages, c.copy.empty() ? nullptr : &copy);
      EXPECT_EQ(messages, c.said);
      const auto b = static_cast<std::size_t>(c.band);
      EXPECT_DOUBLE_EQ(BandLow[b], c.low);
      EXPECT_DOUBLE_EQ(BandHigh[b], c.high);
      // The other bands are as shipped.
      const TBiggerIniFile asShipped(dir_ / "shipped", shipped);
      const char* names[BandCount] = {"ulf", "vlf", "lf", "hf", "vhf"};
      for (std::size_t o = 0; o < BandCount; ++o) {
        if (o == b) continue;
        const std::string key = std::string("f-") + names[o];
        EXPECT_EQ(FloatToStrDot(BandLow[o]),
                  asShipped.ReadString("Freq. Limits", key + "-min", ""));
        EXPECT_EQ(FloatToStrDot(BandHigh[o]),
                  asShipped.ReadString("Freq. Limits", key + "-max", ""));
      }
    }
  }
}

// Integer keys are said as the band limits are: the text the file holds,
// quoted, and the file it came from, the default copy by its path once. The
// values used are those of the rule: a text that is no integer, or one out
// of the key's range, takes the shipped value.
TEST_F(SettingsTest, IntegerKeyMessagesQuoteTheFile) {
  const std::string settingsPath = (dir_ / "DUDAraziv.cfg").string();
  const std::string copyPath = (dir_ / "DUDAraziv.dfl").string();
  const std::string inCopy = " in the default settings file \"" + copyPath + "\"";
  struct Case {
    std::vector<std::string> settings, copy;  // no copy: none is read
    std::vector<std::string> said;
    std::function<long long()> used;
    long long expected;
  };
  const Case cases[] = {
      {{"[System] screen=7"},
       {},
       {"Value \"7\" of [System] \"screen\" is out of range (1..3); 1 is used."},
       [] { return CurrentPreferenceSet; },
       1},
      {{"[Statistics] NN=abc"},
       {},
       {"Invalid value \"abc\" of [Statistics] \"NN\" in the settings file; 0 is used."},
       [] { return NNThresholdIndex; },
       0},
      // The text as written, not the number read from it.
      {{"[Edit] proc=0300"},
       {},
       {"Value \"0300\" of [Edit] \"proc\" is out of range (1..100); 20 is used."},
       [] { return EditPercent; },
       20},
      {{"[Edit] proc=2e1"},
       {},
       {"Invalid value \"2e1\" of [Edit] \"proc\" in the settings file; 20 is used."},
       [] { return EditPercent; },
       20},
      {{"[Edit] proc=100"}, {}, {}, [] { return EditPercent; }, 100},
      // A key bounded only by the 32 bits of its variable takes no text that
      // is not a number; a number too wide for 32 bits is out of every key's
      // range, and -2147483648 is a number like any other.
      {{"[CSV Format] offset=zz"},
       {},
       {"Invalid value \"zz\" of [CSV Format] \"offset\" in the settings file; 0 is used."},
       [] { return ImportOptions.CSVOffset; },
       0},
      {{"[Scale] RRImin=99999999999"},
       {},
       {"Value \"99999999999\" of [Scale] \"RRImin\" is out of range "
        "(-2147483648..2147483647); 300 is used."},
       [] { return RRScaleMin; },
       300},
      {{"[Edit] proc=-99999999999"},
       {},
       {"Value \"-99999999999\" of [Edit] \"proc\" is out of range (1..100); 20 is used."},
       [] { return EditPercent; },
       20},
      {{"[System] ol=-2147483648"},
       {},
       {"Value \"-2147483648\" of [System] \"ol\" is out of range (0..100); 50 is used."},
       [] { return SegmentStepSetting; },
       50},
      {{"[CSV Format] offset=-2147483648"},
       {},
       {},
       [] { return ImportOptions.CSVOffset; },
       -2147483648LL},
      {{"[Scale] auto=0x10"}, {}, {}, [] { return YAutoScale; }, 16},
      // Keys the settings file lacks come from the default copy, which is named.
      {{"[System] tsegment"},
       {"[System] tsegment=0"},
       {"Value \"0\" of [System] \"tsegment\"" + inCopy +
        " is out of range (1..86400); 300 is used."},
       [] { return SegmentLength; },
       300},
      {{"[Edit] nr rri"},
       {"[Edit] nr rri=many"},
       {"Invalid value \"many\" of [Edit] \"nr rri\"" + inCopy + "; 10 is used."},
       [] { return EditPrecedingBeats; },
       10},
      {{"[System] tsegment"}, {"[System] tsegment=240"}, {}, [] { return SegmentLength; }, 240},
      {{"[Burdick Format] offset"},
       {"[Burdick Format] offset=12a"},
       {"Invalid value \"12a\" of [Burdick Format] \"offset\"" + inCopy + "; 1 is used."},
       [] { return ImportOptions.BurdickOffset; },
       1},
      // Its path is said once, in the first message that names it.
      {{"[System] screen", "[Statistics] NN", "[Statistics] NNcustom"},
       {"[System] screen=0", "[Statistics] NN=x", "[Statistics] NNcustom"},
       {"Value \"0\" of [System] \"screen\"" + inCopy + " is out of range (1..3); 1 is used.",
        "Invalid value \"x\" of [Statistics] \"NN\" in the default settings file; 0 is used.",
        "Neither \"" + settingsPath +
            "\" nor its default copy holds [Statistics] \"NNcustom\"; shipped defaults are "
            "used."},
       [] { return NNThresholdTable[2]; },
       20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings.front());
    ResetVariables();
    DecodeEdition('a');
    const std::string shipped = Shipped(CurrentEdition().SettingsFile);
    const TBiggerIniFile ini = WithKeys(settingsPath, shipped, c.settings);
    const TBiggerIniFile copy = WithKeys(copyPath, shipped, c.copy);
    Write("DUDAraziv.dfl", copy.Text());
    SettingsMessages messages;
    ReadSettingsKeys(ini, messages, c.copy.empty() ? nullptr : &copy);
    EXPECT_EQ(messages, c.said);
    EXPECT_EQ(c.used(), c.expected);
  }
}

// Every pair of texts for a band's limits: the values used follow the rule
// (each limit the analyses cannot use takes the shipped value, then a band
// without width the shipped pair), and a message quotes no text but those
// the file holds.
TEST_F(SettingsTest, BandLimitsTheAnalysesCannotUseTakeTheShippedValues) {
  const std::string texts[] = {"abc", "", "-1", "0", "0.1", "0,15", "0.3", "0.4", "1", "7"};
  DecodeEdition('a');
  const std::string shipped = Shipped(CurrentEdition().SettingsFile);
  const double shippedLow = 0.15, shippedHigh = 0.4, top = 1;
  const auto usable = [&](const std::string& text, double shippedValue) {
    double v = 0;
    return TryStrToFloatAnyDecimal(text, v) && v >= 0 && v <= top ? v : shippedValue;
  };
  for (const auto& min : texts) {
    for (const auto& max : texts) {
      SCOPED_TRACE("f-hf-min=" + min + ", f-hf-max=" + max);
      ResetVariables();
      DecodeEdition('a');
      SamplingInterval = 0.5;
      SettingsMessages messages;
      ReadSettingsKeys(WithBandKeys("", shipped, {"f-hf-min=" + min, "f-hf-max=" + max}), messages);
      double low = usable(min, shippedLow), high = usable(max, shippedHigh);
      if (!(low < high)) low = shippedLow, high = shippedHigh;
      EXPECT_DOUBLE_EQ(BandLow[3], low);
      EXPECT_DOUBLE_EQ(BandHigh[3], high);
      for (const auto& m : messages) {
        // Quoted: the key names and the texts; every second '"' closes.
        for (std::size_t open = m.find('"'); open != std::string::npos;) {
          const std::size_t close = m.find('"', open + 1);
          ASSERT_NE(close, std::string::npos) << m;
          const std::string quoted = m.substr(open + 1, close - open - 1);
          EXPECT_TRUE(quoted == "f-hf-min" || quoted == "f-hf-max" || quoted == min ||
                      quoted == max)
              << quoted << " in " << m;
          open = m.find('"', close + 1);
        }
      }
    }
  }
}

// All the messages of one start make the text of one box, a paragraph each;
// past eleven, the first ten are shown and the others counted.
TEST_F(SettingsTest, MessagesOfOneStartMakeOneText) {
  EXPECT_EQ(MessageListText({}), "");
  EXPECT_EQ(MessageListText({"One."}), "One.");
  EXPECT_EQ(MessageListText({"One.", "Two.\r\n(why)", "Three."}),
            "One.\r\n\r\nTwo.\r\n(why)\r\n\r\nThree.");
  SettingsMessages many;
  std::string whole;
  for (int k = 1; k <= 13; ++k) {
    many.push_back("Problem " + std::to_string(k) + ".");
    whole += (k > 1 ? "\r\n\r\n" : "") + many.back();
    if (k == 10 || k == 11) {
      EXPECT_EQ(MessageListText(many), whole);
    }
  }
  const std::string tenth = "Problem 10.";
  const std::string first10 = whole.substr(0, whole.find(tenth) + tenth.size());
  EXPECT_EQ(MessageListText(many), first10 + "\r\n\r\nAnd 3 more problems.");
}

// The segment dialog once counted FFT points as if every segment were sampled
// at 0.5 s, so edition g's common block holds 64, its only count for a
// 32..63-s segment. Such a block without the mark of the present rule takes
// the present default (the largest count the segment fills at 0.1 s), said at
// start, and is marked. A count the earlier rule offered among others may be
// the user's, a marked block was written under the present rule, and the
// other editions never had the earlier rule differ: all are kept.
TEST_F(SettingsTest, FFTPointsTheEarlierRuleForcedTakeThePresentDefault) {
  const struct {
    char edition;
    int32_t tsegment, points, mark;
    int32_t expected;  // a message when this differs from points
  } cases[] = {
      {'g', 60, 64, 0, 512}, {'g', 32, 64, 0, 256},   {'g', 63, 64, 0, 512},  {'g', 64, 64, 0, 64},
      {'g', 300, 64, 0, 64}, {'g', 100, 128, 0, 128}, {'g', 60, 512, 0, 512}, {'g', 60, 64, 1, 64},
      {'a', 60, 64, 0, 64},  {'b', 60, 64, 0, 64},    {'f', 60, 64, 0, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.edition) + ": " + std::to_string(c.tsegment) + " s, " +
                 std::to_string(c.points) + " points, mark " + std::to_string(c.mark));
    ResetVariables();
    DecodeEdition(c.edition);
    ProgramFolder = dir_.string();
    SamplingInterval = SmallAnimalEdition ? 0.1 : 0.5;  // as start-up sets it
    Slot(Common::Tachogram::FFTPoints) = c.points;
    Slot(Common::Tachogram::FFTPointsRule) = c.mark;
    SettingsMessages messages;
    ReadSettingsKeys(Ini("[System]\r\ntsegment=" + std::to_string(c.tsegment) + "\r\n"), messages);
    EXPECT_EQ(Slot(Common::Tachogram::FFTPoints), c.expected);
    EXPECT_EQ(Slot(Common::Tachogram::FFTPointsRule), c.edition == 'g' ? 1 : c.mark);
    if (c.expected == c.points) {
      EXPECT_TRUE(messages.empty()) << messages.front();
    } else {
      EXPECT_EQ(messages, SettingsMessages{"Value 64 of the FFT data points (line 205 of \"" +
                                           (dir_ / "saadcomm.cfg").string() +
                                           "\") is the only count earlier versions offered for " +
                                           std::to_string(c.tsegment) + "-s segments; " +
                                           std::to_string(c.expected) +
                                           " is used. Set Time Segment chooses another count."});
    }
  }
}

// Settings kept as read never take the mark to disk, so every start finds the
// earlier count again and uses the present default again; that is said once,
// not at every start, and neither file changes. Once the settings save, the
// mark stops the check; a block that later comes back to the earlier count
// (a default copy restored) is said again.
TEST_F(SettingsTest, FFTPointsOfABlockKeptAsReadAreSaidOnce) {
  DecodeEdition('g');
  const auto& e = CurrentEdition();
  for (const std::string name :
       {e.SettingsFile, e.CustomFile, e.StandardFile, e.PresentationFile, e.CommonFile})
    Write(name, Shipped(name));
  const auto setLine = [this](const std::string& name, std::size_t number,
                              const std::string& text) {
    std::istringstream in(Read(name));
    std::string out, line;
    for (std::size_t n = 1; std::getline(in, line); ++n)
      out += (n == number ? text + "\r" : line) + "\n";
    Write(name, out);
  };
  setLine(e.CommonFile, 205, "64");
  const std::string earlierBlock = Read(e.CommonFile);
  const std::string said = "Value 64 of the FFT data points (line 205 of \"" +
                           (dir_ / e.CommonFile).string() +
                           "\") is the only count earlier versions offered for 60-s segments; "
                           "512 is used. Set Time Segment chooses another count.";
  platform::MemoryRegistry registry;
  // One start and exit: what was said, and the points used.
  const auto run = [&](int saveMode) {
    setLine(e.SettingsFile, 2, "savesett.=" + std::to_string(saveMode));
    ResetVariables();
    registry.WriteString("ProgramDir", dir_.string());
    TStartupInput input;
    input.Edition = 'g';
    input.Registry = &registry;
    input.ExecutableFolder = dir_.string();
    TStartupState state = StartProgram(input);
    const int32_t points = Slot(Common::Tachogram::FFTPoints);
    platform::ScriptedPrompt prompt;
    const SettingsMessages atExit = CloseProgram(state, prompt, {});
    EXPECT_TRUE(atExit.empty()) << atExit.front();
    return std::pair{state.Messages, points};
  };
  using Said = SettingsMessages;
  setLine(e.SettingsFile, 2, "savesett.=1");
  const std::string settings = Read(e.SettingsFile);
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start) + ", kept as read");
    EXPECT_EQ(run(1), std::pair(start == 1 ? Said{said} : Said{}, 512));
    EXPECT_EQ(Read(e.SettingsFile), settings);
    EXPECT_EQ(Read(e.CommonFile), earlierBlock);
  }
  // Saved: the block takes the mark and the present count, silently.
  EXPECT_EQ(run(0), std::pair(Said{}, 512));
  EXPECT_NE(Read(e.CommonFile), earlierBlock);
  EXPECT_EQ(run(0), std::pair(Said{}, 512));
  Write(e.CommonFile, earlierBlock);
  EXPECT_EQ(run(1), std::pair(Said{said}, 512));
  EXPECT_EQ(run(1), std::pair(Said{}, 512));
}

}  // namespace

// A "ProgramDir" that names no folder (a mistyped name) is said once the
// window is up, naming it and the registry's file, and the program works in
// its per-user folder, where what it makes in a folder its group may write
// is the group's. A folder that is there says nothing.
TEST_F(SettingsTest, AProgramDirThatNamesNoFolderIsSaidAndThePerUserFolderServes) {
  const fs::path shipped = dir_ / "lib", user = dir_ / "user";
  fs::create_directories(shipped);
  Write("lib/DUDAraziv.dfl", "shipped");
  platform::MemoryRegistry registry;
  TStartupInput input;
  input.Edition = 'a';
  input.Registry = &registry;
  input.RegistryFile = "/home/u1/.config/Veltrasin/Korv.conf";
  input.ExecutableFolder = (dir_ / "no-such-folder").string();
  input.ShippedDefaultsFolder = shipped.string();
  input.PerUserFolder = user.string();
  const auto start = [&](const std::string& programDir) {
    ResetVariables();
    registry.WriteString("ProgramDir", programDir);
    return StartProgram(input).Messages;
  };
  Write("a file", "");
  for (const auto& [named, is] :
       {std::pair{"/srv/korvv/", "is not there"}, std::pair{"a file", "is not a folder"}}) {
    const std::string folder = named[0] == '/' ? std::string(named) : (dir_ / named).string();
    const SettingsMessages said = start(folder);
    EXPECT_EQ(ProgramFolder, user.string());
    const std::string text = "The folder " + folder.substr(0, folder.find_last_not_of('/') + 1) +
                             " that \"ProgramDir\" names in " + input.RegistryFile + " " + is +
                             ".\r\nThe program works in " + user.string() + " instead.";
    EXPECT_EQ(std::count(said.begin(), said.end(), text), 1) << (said.empty() ? "" : said[0]);
  }
  if (::geteuid() == 0) {
    // The folder the program holds is the one whose group shares what it
    // makes: a member's file there gets the group's read and write.
    ASSERT_EQ(::chown(user.c_str(), 0, 64100), 0);
    ASSERT_EQ(::chmod(user.c_str(), 0770), 0);
    EXPECT_EQ(test_support::RunAsMember(
                  {64101, 64111, {64100}}, 077,
                  [&] {
                    return platform::WriteFileAtomically(user / "new.rri", "rr") ? ""
                                                                                 : "not written";
                  }),
              "");
    struct stat st {};
    ASSERT_EQ(::stat((user / "new.rri").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);
    EXPECT_EQ(st.st_gid, 64100u);
    platform::SetSharedWorkFolder({});
  }
  fs::create_directories(dir_ / "work");
  for (const auto& m : start((dir_ / "work").string() + "/"))
    EXPECT_EQ(m.find("\"ProgramDir\" names"), std::string::npos) << m;
  EXPECT_EQ(ProgramFolder, (dir_ / "work").string());
}

// The start brings the per-user folder to the installed version; where that
// stops or leaves a file out, the user hears it once the window is up, and
// the start goes on.
TEST_F(SettingsTest, FolderUpdateIsSaidAtStart) {
  const fs::path shipped = dir_ / "lib", user = dir_ / "user";
  fs::create_directories(shipped / "RRIsamples");
  const auto ship = [&](const std::string& version) {
    for (const char* name : {"DUDAraziv.dfl", "CZF.pdf", "RRIsamples/100.RRI"})
      Write("lib/" + std::string(name), std::string(name) + " of " + version);
  };
  platform::MemoryRegistry registry;
  TStartupInput input;
  input.Edition = 'a';
  input.Registry = &registry;
  input.ExecutableFolder = (dir_ / "no-such-folder").string();
  input.ShippedDefaultsFolder = shipped.string();
  input.PerUserFolder = user.string();
  const auto start = [&](const std::string& version) {
    ResetVariables();
    input.FileVersion = version;
    return StartProgram(input).Messages;
  };
  const auto holds = [](const SettingsMessages& messages, const std::string& text) {
    return std::find(messages.begin(), messages.end(), text) != messages.end();
  };
  ship("1.0");
  start("1.0");
  ship("2.0");
  fs::remove(user / "CZF.pdf");
  fs::create_directory(user / "CZF.pdf");
  fs::permissions(user / "RRIsamples", fs::perms::owner_read | fs::perms::owner_exec);
  SettingsMessages said;
  {
    WithoutPermissionOverride asAnyUser;
    said = start("2.0");
  }
  fs::permissions(user / "RRIsamples", fs::perms::owner_all);
  EXPECT_EQ(ProgramFolder, user.string());
  EXPECT_TRUE(holds(said, platform::FolderUpdateStoppedMessage(
                              user, "2.0",
                              "Cannot create file " + (user / "RRIsamples" / "100.RRI").string() +
                                  ": Permission denied")));
  EXPECT_EQ(registry.ReadString("Product version"), "1.0") << "not at 2.0 yet";
  said = start("2.0");
  EXPECT_TRUE(holds(said, platform::PassedOverMessage(user, "2.0", {{"CZF.pdf", "a folder"}})));
  EXPECT_EQ(registry.ReadString("Product version"), "2.0");
  EXPECT_FALSE(
      holds(start("2.0"), platform::PassedOverMessage(user, "2.0", {{"CZF.pdf", "a folder"}})));
}
