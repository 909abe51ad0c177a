/*
 * Describes the input kinds from a fixed table, builds the open dialog's filter, keeps the
 * recent-files list in the registry, and finds and words the RR intervals that are not positive.
 * InputKindInfo is the one source of a kind's description and extension, and the menu captions,
 * the filter and NoImporterText build on it. TRecentFiles reads the whole list, edits it in memory
 * and writes it back as a whole. FindNonPositiveIntervals counts the bad intervals, and its result
 * feeds both message builders.
 */
#include "analysis/core/OpenFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

#include "analysis/core/Variable.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {
// Row k - 1 of the table belongs to kind k.
struct KindRow {
  const char* description;  // nullptr: built from an importer's extension
  const char* extension;
  const char* importer;
};
// Rows 7 and 21 have no fixed description or extension: InputKindInfo builds both from the current
// ImportOptions each time it is called, so a changed setting shows at once.
const std::array<KindRow, InputKindCount> kKinds{{
    {"Veltrasin\u2122 RRI files (*.RRI)", "RRI", nullptr},
    {"Biopac\u2122 Zephyr BioHarness\u2122 files (*.CSV)", "CSV", "NaloziZephyr"},
    {"BMEYE\u2122 Nexfin\u2122 files (*.CSV)", "CSV", "NaloziNexfin"},
    {"Burdick\u2122 VP holter files (*.TXB)", "TXB", "NaloziBurdick"},
    {"Del Mar Reynolds\u2122 holter binary files (*.DAT)", "DAT", "NaloziReynoldsDAT"},
    {"Del Mar Reynolds\u2122 holter text files (*.TXT)", "TXT", "NaloziReynolds"},
    {nullptr, nullptr, "NaloziFinometer"},
    {"Freeze-Framer\u2122 files (*.DAT)", "DAT", "NaloziFFramer"},
    {"GE\u2122 Marquette\u2122 holter files (*.MIB)", "MIB", "NaloziMarquette2"},
    {"GE\u2122 Marquette\u2122 holter files (*.QRS)", "QRS", "NaloziMarquette"},
    {"MiniAnalysis\u2122 files (*.ASC)", "ASC", "NaloziASC"},
    {"Mini Mitter\u2122 ML2000 series files (*.HR_)", "hr_", "NaloziML2000"},
    {"Mortara\u2122 (H-Scribe, ver. > 4.0) holter (*.TXT)", "TXT", "NaloziMortara"},
    {"MS-Excel\u2122 files(*.CSV)", "CSV", "NaloziExcel"},
    {"Nerve-Express\u2122 files (*.HRV)", "HRV", "NaloziNExpress"},
    {"Philips\u2122 Zymed\u2122 holter files (*.BEA)", "BEA", "NaloziBEAZymed"},
    {"Philips\u2122 Zymed\u2122 holter files (*.TXT)", "TXT", "NaloziTXTZymed"},
    {"Polar\u2122 files (*.HRM)", "HRM", "NaloziPolar"},
    {"PowerLab\u2122 Chart text files (*.TXT)", "TXT", "NaloziCHT"},
    {"Suunto\u2122 files (*.SDF)", "SDF", "NaloziSuunto"},
    {nullptr, nullptr, "NaloziTXTmult"},
}};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

TInputKind InputKindInfo(int kind) {
  // Out-of-range kinds are clamped rather than refused: 0 or a negative kind gives kind 1, and 30
  // gives kind 21.
  kind = std::clamp(kind, 1, InputKindCount);
  const KindRow& row = kKinds[static_cast<size_t>(kind - 1)];
  // With FinometerExtension "OUT", the description ends in "(*.OUT)" and the extension is "OUT".
  if (kind == 7)
    return {"Finometer\u2122 Format - Beatscope\u2122 files (*." +
                ImportOptions.FinometerExtension + ")",
            ImportOptions.FinometerExtension, row.importer};
  if (kind == 21)
    return {"Text Files (*." + ImportOptions.TextFormatExtension + ")",
            ImportOptions.TextFormatExtension, row.importer};
  return {row.description, row.extension, row.importer};
}

// These captions are fixed. Kind 7's menu item names .OUT whatever the Finometer extension setting
// is.
std::string InputKindMenuCaption(int kind) {
  switch (kind) {
    case 7:
      return "Finometer\u2122 Format - Beatscope\u2122 files (*.OUT)";
    case 13:
      return "Mortara\u2122 (H-Scribe, ver 4.0 and later) holter files (*.TXT)";
    case 14:
      return "MS-Excel\u2122 files (*.CSV)";
    case 21:
      return "Text files (*.TXT)";
    default:
      return InputKindInfo(kind).Description;
  }
}

bool InputKindMenuOpensFile(int kind) { return kind != 4 && kind != 12; }

// Entries alternate description and patterns, all joined by "|", so the filter index of an entry
// equals its kind number.
std::string OpenDialogFilter() {
  std::string filter;
  for (int k = 1; k <= InputKindCount; ++k) {
    const TInputKind info = InputKindInfo(k);
    if (k > 1) filter += "|";
    // Extension "hr_" gives "*.HR_;*.hr_". Only an extension with no letters yields a single
    // pattern.
    const std::string lower = "*." + Lower(info.Extension), upper = "*." + Upper(info.Extension);
    filter += info.Description + "|" + upper;
    if (lower != upper) filter += ";" + lower;
  }
  return filter;
}

std::vector<std::string> TRecentFiles::Items() const {
  std::vector<std::string> items;
  // Without a registry the list is empty, and Store writes nothing.
  if (!registry_) return items;
  for (int i = 1; i <= Capacity; ++i) {
    // Blank values are skipped, so any gap in the numbering closes up the next time the list is
    // stored.
    const std::string name = registry_->ReadString(std::to_string(i), "", "HistoryList");
    if (!name.empty()) items.push_back(name);
  }
  return items;
}

void TRecentFiles::Store(const std::vector<std::string>& items) {
  if (!registry_) return;
  // The sub-key is deleted first, so numbered values beyond the end of the new list do not
  // survive.
  registry_->DeleteKey("HistoryList");
  for (size_t i = 0; i < items.size() && i < size_t(Capacity); ++i)
    registry_->WriteString(std::to_string(i + 1), items[i], "HistoryList");
}

void TRecentFiles::Add(const std::string& fileName) {
  auto items = Items();
  // Removal is by exact, case-sensitive string match. Adding "b" to [a, b, c] gives [b, a, c].
  // Adding a new name to a full list of ten drops the oldest entry.
  std::erase(items, fileName);
  items.insert(items.begin(), fileName);
  if (items.size() > size_t(Capacity)) items.resize(Capacity);
  Store(items);
}

void TRecentFiles::Remove(const std::string& fileName) {
  auto items = Items();
  std::erase(items, fileName);
  Store(items);
}

std::string NoImporterText(int kind) {
  return "Files of the kind \"" + InputKindInfo(kind).Description +
         "\" cannot be converted by this version of the program.";
}

TNonPositiveIntervals FindNonPositiveIntervals(std::span<const float> rrIntervals,
                                               std::span<const float> beatTimes) {
  TNonPositiveIntervals found;
  // Not "<= 0": a value that is no number is no interval either.
  auto notPositive = [](float rr) { return !(rr > 0); };
  const auto first = std::find_if(rrIntervals.begin(), rrIntervals.end(), notPositive);
  if (first == rrIntervals.end()) return found;
  // FirstTime stays 0 when beatTimes is shorter than the index of the first bad interval.
  found.FirstBeat = first - rrIntervals.begin();
  const auto index = static_cast<std::size_t>(found.FirstBeat);
  if (index < beatTimes.size()) found.FirstTime = beatTimes[index];
  // Counting starts at the first one, which gives the same total as counting the whole span.
  found.Count = std::count_if(first, rrIntervals.end(), notPositive);
  return found;
}

TNonPositiveIntervals CurrentNonPositiveIntervals() {
  // n is the smaller of LastBeatIndex + 1 and both array sizes. LastBeatIndex 99 with 120
  // intervals and 100 times gives n = 100. A negative LastBeatIndex still scans beat 0.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(LastBeatIndex, int32_t{0})) + 1,
                                 std::min(RRIntervals.size(), BeatTimes.size()));
  return FindNonPositiveIntervals(std::span<const float>(RRIntervals.data(), n),
                                  std::span<const float>(BeatTimes.data(), n));
}

namespace {
// "3 RR intervals of 0 ms or less", "the first at beat 901, 450.20 s".
std::string HowMany(const TNonPositiveIntervals& found) {
  return std::to_string(found.Count) +
         (found.Count == 1 ? " RR interval of 0 ms or less" : " RR intervals of 0 ms or less");
}
std::string WhereFirst(const TNonPositiveIntervals& found) {
  // FirstBeat is zero-based, so index 900 reads "beat 901".
  return "beat " + std::to_string(found.FirstBeat + 1) + ", " + FloatStr(found.FirstTime, 0, 2) +
         " s";
}
}  // namespace

std::string NonPositiveIntervalsMessage(const TNonPositiveIntervals& found) {
  // Both builders return an empty string when nothing was found, so callers can test for it and
  // skip the text.
  if (found.Count == 0) return {};
  const bool one = found.Count == 1;
  // The singular form reads "The series holds 1 RR interval of 0 ms or less, at beat …". Plural
  // counts name the first one and use "them" and "they are".
  return "The series holds " + HowMany(found) + (one ? ", at " : "; the first is at ") +
         WhereFirst(found) + ".\r\nStatistics and spectra count " +
         (one ? "it as a beat until it is" : "them as beats until they are") +
         " corrected in the data editor.";
}

// The same count and position as the opening message, in a single line fit for a window or a
// report.
std::string NonPositiveIntervalsLine(const TNonPositiveIntervals& found) {
  if (found.Count == 0) return {};
  const bool one = found.Count == 1;
  return HowMany(found) + " (" + (one ? "" : "the first ") + "at " + WhereFirst(found) + ")" +
         (one ? " is counted as a beat: correct it" : " are counted as beats: correct them") +
         " in the data editor.";
}

}  // namespace belvaro
