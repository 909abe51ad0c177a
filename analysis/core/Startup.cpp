/*
 * Runs the window-free start-up in a fixed order and collects every problem as a message instead
 * of showing it. StartProgram decodes the edition and sets the sampling interval, reads the
 * install information, then chooses the program folder and brings it up to date. It goes on to the
 * version text, the preference sets and the settings file with its default copy, and ends with the
 * view state and the command line. CloseProgram releases the work folder, writes the exit keys,
 * asks about edited data and then applies the save mode.
 */
#include "analysis/core/Startup.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "analysis/core/Editions.h"
#include "analysis/core/Variable.h"
#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace fs = std::filesystem;

namespace {

// Digits of a version text with its points removed; -1 when it holds
// anything else or is too large to compare.
long VersionNumber(const std::string& text) {
  // An empty text is no version.
  if (text.empty()) return -1;
  long n = 0;
  for (char c : text) {
    if (c == '.') continue;
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
    // The bound stops the loop before n can overflow: "1.2.3" gives 123, while a long run of
    // digits gives -1.
    if (n > 65535) return -1;
  }
  return n;
}

}  // namespace

std::string Verzija(const std::string& fileVersion) {
  const auto& e = CurrentEdition();
  // Sets the title globals as a side effect of computing the version text.
  ProgramTitle = e.Key;
  ProgramDescription = e.Description;
  std::string version = fileVersion.empty() ? "No version information found" : fileVersion;
  if (!fileVersion.empty()) {
    const auto dot = version.rfind('.');
    if (dot != std::string::npos && std::count(version.begin(), version.end(), '.') >= 3)
      version = version.substr(0, dot);
  }
  if (!LongTermEdition && !SmallAnimalEdition) {
    const long mine = VersionNumber(version), registered = VersionNumber(ProductVersion);
    // Both texts are compared as digit strings with the dots removed: own "1.0.0" (100) gives way
    // to a registered "1.0.1" (101). When either text fails to parse, the file version is kept.
    if (mine >= 0 && registered > mine) version = ProductVersion;
  }
  return version;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string joined;
  for (const auto& a : arguments) joined += a + " ";
  // The arguments are joined with single blanks and the trailing blank is dropped: {"C:/My",
  // "Data.rri"} gives "C:/My Data.rri".
  if (!joined.empty()) joined.pop_back();
  return joined;
}

std::string MarkerFileFor(const std::string& dataFile) {
  // A name shorter than three characters gets "ema" appended rather than replaced.
  if (dataFile.size() < 3) return dataFile + "ema";
  return dataFile.substr(0, dataFile.size() - 3) + "ema";
}

TStartupState StartProgram(const TStartupInput& input) {
  TStartupState state;
  auto& messages = state.Messages;
  ViewReady = false;
  DecodeEdition(input.Edition);
  // Set right after the edition because ReadSettingsKeys and the band limits depend on it: 0.1 s
  // for small-animal editions, 0.5 s otherwise.
  SamplingInterval = SmallAnimalEdition ? 0.1 : 0.5;
  if (LongTermEdition) ToolbarBase += 30;

  std::string programDir;
  // Without a registry programDir stays empty and the folder choice relies on the other inputs.
  if (input.Registry) {
    EnsureWindowState(*input.Registry);
    ReadInstallInfo(*input.Registry, programDir);
  }
  // The registry's folder keeps its trailing separator; the choice drops it.
  while (!programDir.empty() && (programDir.back() == '/' || programDir.back() == '\\'))
    programDir.pop_back();
  const platform::ProgramFolderInputs folders{programDir, input.ExecutableFolder,
                                              input.PerUserFolder, input.ShippedDefaultsFolder,
                                              input.FileVersion};
  // The folder is chosen and updated before ProgramFile is used, since every settings path below
  // is built from ProgramFolder.
  auto choice = platform::ChooseProgramFolder(folders);
  platform::BringProgramFolderUpToDate(choice, folders);
  ProgramFolder = choice.folder.string();
  platform::SetSharedWorkFolder(choice.folder);
  ShippedFolder = input.ExecutableFolder;
  if (const std::string absent =
          platform::ProgramDirAbsentMessage(programDir, input.RegistryFile, choice.folder);
      !absent.empty())
    messages.push_back(absent);
  if (!choice.error.empty()) messages.push_back(choice.error);
  if (!choice.notice.empty()) messages.push_back(choice.notice);
  // A per-user folder has just been brought to this version's shipped files.
  if (input.Registry && choice.source == platform::ProgramFolderChoice::Source::PerUser &&
      choice.error.empty() && !input.FileVersion.empty() &&
      input.Registry->ReadString("Product version") != input.FileVersion)
    input.Registry->WriteString("Product version", input.FileVersion);
  SweepStaleWorkFolders();

  // The version line is cut to at most 20 characters.
  VersionText = ("Ver. " + Verzija(input.FileVersion)).substr(0, 20);

  const auto& e = CurrentEdition();
  // Set numbers: custom 3, standard 1, presentation 2; the common block is loaded last.
  LoadSettingsTable(e.CustomFile, 3, messages);
  LoadSettingsTable(e.StandardFile, 1, messages);
  LoadSettingsTable(e.PresentationFile, 2, messages);
  LoadCommonSettings(messages);

  state.SettingsPath = ProgramFile(e.SettingsFile);
  const std::string copyPath = ProgramFile(DefaultCopyName(e.SettingsFile));
  std::string text;
  // The whole text is requested so that the ini object below is built from what was just read, not
  // from a second read of the file.
  if (!ReadSettingsLines(state.SettingsPath, messages, &text)) {
    // Without its file the program still needs working settings: take the
    // default copy's keys (the file itself is written only at exit).
    ReadSettingsLines(copyPath, messages);
    text.clear();
    // Rebuilds the text from the lines the default copy left in SettingsFileLines, which count
    // from 1.
    for (int i = 1; i <= SettingsFileLineCount; ++i) text += SettingsFileLines[i] + "\r\n";
  }
  // The ini object keeps the settings path but works on the in-memory text; nothing is written
  // here.
  state.Settings = std::make_unique<platform::TBiggerIniFile>(state.SettingsPath, text);
  // A key the file lacks takes the default copy's value.
  const platform::TBiggerIniFile defaults(copyPath);
  ReadSettingsKeys(*state.Settings, messages, &defaults, input.Registry);
  // Another member's file that this user can read but not write is said
  // now, before settings are changed that its save at exit cannot keep.
  for (const char* name :
       {e.SettingsFile, e.CustomFile, e.StandardFile, e.PresentationFile, e.CommonFile})
    if (std::string said = platform::UnsavedSettingsFileNotice(ProgramFile(name)); !said.empty())
      messages.push_back(std::move(said));

  // This changes only the in-memory settings; whether it reaches the disk is decided at exit by
  // the save mode.
  state.Settings->WriteInteger("System", "default format", InputKind);

  // A value of -1 means no cross cursor or marker line is placed yet.
  CrossCursorX = Marker1LineX = Marker2LineX = -1;
  Marker1Index = Marker2Index = -1.0;
  PagingActive = false;

  // These fallback folders apply only when the settings left the fields empty.
  if (DataFolder.empty()) DataFolder = ProgramFile("RRIsamples");
  if (ExportFileName.empty()) ExportFileName = ProgramFile("RRIsamples") + "/test.CSV";

  // A command-line file is taken only when the first argument is not empty; its folder becomes the
  // data folder.
  if (!input.Arguments.empty() && !input.Arguments.front().empty()) {
    CurrentFileName = JoinCommandLine(input.Arguments);
    DataFolder = fs::path(CurrentFileName).parent_path().string();
    MarkerFileName = MarkerFileFor(CurrentFileName);
    MarkerFileFound = FileCanBeOpened(MarkerFileName);
    state.HasCommandLineFile = true;
  }
  return state;
}

SettingsMessages CloseProgram(TStartupState& state, Prompt& prompt,
                              const std::function<void()>& saveEditedData) {
  SettingsMessages messages;
  ReleaseWorkFolder();
  // Without settings from start-up, nothing more is done, not even the question about edited data.
  if (!state.Settings) return messages;
  // The exit keys go into the in-memory settings first; SaveSettingsAtExit then decides whether
  // they are written.
  WriteExitKeys(*state.Settings);
  // An empty saveEditedData makes a Yes answer do nothing.
  if (DataEdited &&
      prompt.Message(PromptKind::Confirmation, "Save changes made by Data Editor to RRI file?",
                     PromptButtons::YesNo) == PromptAnswer::Yes &&
      saveEditedData)
    saveEditedData();
  SaveSettingsAtExit(*state.Settings, state.SettingsPath, prompt, messages);
  return messages;
}

}  // namespace belvaro
