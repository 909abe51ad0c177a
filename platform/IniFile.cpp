/*
 * Keeps an INI settings file in memory as ordered sections of ordered entries, each list paired
 * with a case-insensitive hash index from name to position. SetText parses text into both, Text
 * writes them back in order with CR LF line ends, and every read and write goes through
 * FindSection and Section::Find; erasing shifts the stored positions so the indexes stay in step.
 * The file-level functions remember, per normalized path, why a settings file could not be read,
 * and WriteSettingsFile then refuses to write that path, so a file that could not be read is left
 * as it is.
 */
#include "platform/IniFile.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"
#include "platform/TextLines.h"
#include "shared/Numbers.h"

namespace platform {
namespace {

// Section and key names match without regard to case.
unsigned char Fold(char c) {
  // The cast to unsigned char comes first because std::tolower is undefined for negative values
  // other than EOF, which a byte above 127 in a signed char would be.
  return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
}

// Only spaces and tabs are stripped, never CR or LF; an all-blank string gives an empty view, and
// " a\t" gives "a".
std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

bool InMatchingQuotes(std::string_view v) {
  // Two characters at least, so a lone quote is not taken as its own pair; "'x'" matches, "\"x'"
  // does not.
  return v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
}

// A line break inside a value would split it into lines of their own (and
// could forge a section header), so stored texts keep to one line.
std::string OneLine(std::string_view s) {
  // Each CR and each LF becomes one space, so "a\r\nb" becomes "a  b".
  std::string out(s);
  std::replace_if(
      out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return out;
}

// The value as written to the file, such that reading gives `value` back:
// quotes are added when reading would otherwise strip blanks or quotes.
std::string ValueForFile(const std::string& value) {
  // Example: " x" is written as "\" x\""; ParseLine trims outside the quotes, then strips the
  // pair, giving " x" back. A value already quoted, such as "\"a\"", is wrapped again so that
  // reading strips only the outer pair.
  const bool blankAtEnd = !value.empty() && (value.front() == ' ' || value.front() == '\t' ||
                                             value.back() == ' ' || value.back() == '\t');
  if (blankAtEnd || InMatchingQuotes(value)) return '"' + value + '"';
  return value;
}

}  // namespace

std::size_t TBiggerIniFile::FoldedHash::operator()(std::string_view name) const {
  // FNV-1a over folded bytes, so names that differ only in case hash alike, as FoldedEqual needs
  // for them to be one key.
  std::size_t h = 14695981039346656037ull;  // FNV-1a
  for (char c : name) h = (h ^ Fold(c)) * 1099511628211ull;
  return h;
}

bool TBiggerIniFile::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  // Sizes are compared first; folding is byte by byte through tolower, so only single-byte letters
  // match across case.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Fold(x) == Fold(y); });
}

TBiggerIniFile::TBiggerIniFile(std::filesystem::path path, std::string_view text)
    : path_(std::move(path)) {
  SetText(text);
}

TBiggerIniFile::TBiggerIniFile(std::filesystem::path path) : path_(std::move(path)) {
  std::string text;
  // A missing file is an empty, unmodified settings set with no load error; a refused one leaves
  // loadError_ set, no sections, and a refusal recorded, so Save later fails.
  const SettingsFileRead read = ReadSettingsFile(path_, text, loadError_);
  if (read == SettingsFileRead::Missing) loadError_.clear();
  if (read == SettingsFileRead::Read) SetText(text);
}

void TBiggerIniFile::SetText(std::string_view text) {
  // Both are cleared together because sectionIndex_ holds positions into sections_.
  sections_.clear();
  sectionIndex_.clear();
  Section* current = nullptr;
  std::size_t start = 0;
  // A last line without LF is still parsed, and a trailing LF ends the loop without an extra empty
  // line.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ParseLine(text.substr(start, end - start), current);
    start = end + 1;
  }
  modified_ = false;
}

void TBiggerIniFile::ParseLine(std::string_view text, Section*& current) {
  const std::string_view line = Trim(text);
  // A CR of a CR LF line end may remain after Trim when blanks precede it.
  const std::string_view content =
      Trim(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
  // Lines starting with ';' are dropped, so comments do not survive Text.
  if (content.empty() || content.front() == ';') return;
  // Text after ']' is ignored, so "[ Main ] x" opens "Main"; a header without ']' is skipped and
  // current stays; a repeated header, in any case, reopens the same section and its keys merge.
  if (content.front() == '[') {
    const auto close = content.find(']');
    if (close == std::string_view::npos) return;
    const std::string_view name = Trim(content.substr(1, close - 1));
    current = FindSection(name);
    if (!current) current = &AddSection(name);
    return;
  }
  const auto equals = content.find('=');
  // Key lines before the first header, and lines without '=', are dropped. The first '=' splits,
  // so "a=b=c" gives key "a" and value "b=c".
  if (equals == std::string_view::npos || !current) return;
  const std::string_view key = Trim(content.substr(0, equals));
  std::string_view value = Trim(content.substr(equals + 1));
  if (key.empty()) return;
  // One matching pair is removed after trimming, so blanks inside the quotes are kept.
  if (InMatchingQuotes(value)) value = value.substr(1, value.size() - 2);
  // The first of repeated keys is the one read, as with any INI reader.
  if (!current->Find(key)) current->Add(key, value);
}

std::string TBiggerIniFile::Text() const {
  std::string out;
  for (const Section& section : sections_) {
    // Empty sections are not written, so a section emptied by DeleteKey is gone after the next
    // load.
    if (section.entries.empty()) continue;
    out += "[" + section.name + "]\r\n";
    for (const Entry& e : section.entries) out += e.key + "=" + ValueForFile(e.value) + "\r\n";
    out += "\r\n";
  }
  return out;
}

TBiggerIniFile::Entry* TBiggerIniFile::Section::Find(std::string_view key) {
  const auto it = index.find(key);
  return it == index.end() ? nullptr : &entries[it->second];
}

const TBiggerIniFile::Entry* TBiggerIniFile::Section::Find(std::string_view key) const {
  const auto it = index.find(key);
  return it == index.end() ? nullptr : &entries[it->second];
}

TBiggerIniFile::Entry& TBiggerIniFile::Section::Add(std::string_view key, std::string_view value) {
  // No duplicate check here: callers test Find first, and emplace would keep the old position
  // anyway.
  index.emplace(std::string(key), entries.size());
  return entries.emplace_back(Entry{std::string(key), std::string(value)});
}

void TBiggerIniFile::Section::Erase(std::string_view key) {
  const auto it = index.find(key);
  if (it == index.end()) return;
  const std::size_t at = it->second;
  // Later entries move down one place, so every index position above `at` drops by one; erasing
  // position 1 of three turns position 2 into 1.
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
  index.erase(it);
  for (auto& [name, i] : index)
    if (i > at) --i;
}

const TBiggerIniFile::Section* TBiggerIniFile::FindSection(std::string_view name) const {
  const auto it = sectionIndex_.find(name);
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

TBiggerIniFile::Section* TBiggerIniFile::FindSection(std::string_view name) {
  const auto it = sectionIndex_.find(name);
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

TBiggerIniFile::Section& TBiggerIniFile::AddSection(std::string_view name) {
  sectionIndex_.emplace(std::string(name), sections_.size());
  return sections_.emplace_back(Section{std::string(name), {}, {}});
}

const TBiggerIniFile::Entry* TBiggerIniFile::FindEntry(std::string_view section,
                                                       std::string_view key) const {
  const Section* s = FindSection(section);
  return s ? s->Find(key) : nullptr;
}

std::string TBiggerIniFile::ReadString(std::string_view section, std::string_view key,
                                       std::string_view defaultValue) const {
  const Entry* e = FindEntry(section, key);
  return e ? e->value : std::string(defaultValue);
}

void TBiggerIniFile::WriteString(std::string_view section, std::string_view key,
                                 std::string_view value) {
  // Names are trimmed as ParseLine trims them, so they are found again after a save and reload;
  // the value is not trimmed, since ValueForFile quotes its blanks.
  const std::string sectionName = OneLine(Trim(section));
  const std::string keyName = OneLine(Trim(key));
  const std::string text = OneLine(value);
  Section* s = FindSection(sectionName);
  if (!s) s = &AddSection(sectionName);
  if (Entry* e = s->Find(keyName)) {
    // modified_ is set only on a real change, so writing the same value again leaves it clean.
    if (e->value != text) {
      e->value = text;
      modified_ = true;
    }
    return;
  }
  s->Add(keyName, text);
  modified_ = true;
}

std::int32_t TBiggerIniFile::ReadInteger(std::string_view section, std::string_view key,
                                         std::int32_t defaultValue) const {
  const Entry* e = FindEntry(section, key);
  std::int32_t value = 0;
  // Text that TryStrToInt rejects, such as "abc", gives the default, as does a missing entry.
  return e && TryStrToInt(e->value, value) ? value : defaultValue;
}

void TBiggerIniFile::WriteInteger(std::string_view section, std::string_view key,
                                  std::int64_t value) {
  WriteString(section, key, std::to_string(value));
}

bool TBiggerIniFile::ReadBool(std::string_view section, std::string_view key,
                              bool defaultValue) const {
  // Any non-zero integer reads as true; non-numeric text gives the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TBiggerIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

double TBiggerIniFile::ReadFloat(std::string_view section, std::string_view key,
                                 double defaultValue) const {
  const Entry* e = FindEntry(section, key);
  // Unlike ReadInteger, the default is used only when the entry is missing; present text always
  // goes through StrToFloatAnyDecimal.
  return e ? StrToFloatAnyDecimal(e->value) : defaultValue;
}

void TBiggerIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  WriteString(section, key, FloatToStrDot(value));
}

bool TBiggerIniFile::SectionExists(std::string_view section) const {
  return FindSection(section) != nullptr;
}

bool TBiggerIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindEntry(section, key) != nullptr;
}

std::vector<std::string> TBiggerIniFile::ReadSections() const {
  std::vector<std::string> names;
  // Empty sections are listed too, though Text does not write them.
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

std::vector<std::string> TBiggerIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* s = FindSection(section))
    for (const Entry& e : s->entries) keys.push_back(e.key);
  return keys;
}

void TBiggerIniFile::EraseSection(std::string_view section) {
  const auto it = sectionIndex_.find(section);
  if (it == sectionIndex_.end()) return;
  const std::size_t at = it->second;
  sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(at));
  sectionIndex_.erase(it);
  // The same shift as Section::Erase, for section positions.
  for (auto& [name, i] : sectionIndex_)
    if (i > at) --i;
  modified_ = true;
}

void TBiggerIniFile::DeleteKey(std::string_view section, std::string_view key) {
  Section* s = FindSection(section);
  // When nothing is removed, modified_ is left as it was.
  if (!s || !s->Find(key)) return;
  s->Erase(key);
  modified_ = true;
}

bool TBiggerIniFile::Save(std::string* error) {
  // An object built from text with an empty path cannot save.
  if (path_.empty()) {
    if (error) *error = "Cannot save settings: no file name";
    return false;
  }
  // On failure modified_ stays true, so the changes still count as unsaved; a refused path fails
  // here too.
  if (!WriteSettingsFile(path_, Text(), error)) return false;
  modified_ = false;
  return true;
}

namespace {

// Why each settings or preference file was refused when last read, by its
// path as written by the program.
std::map<std::string, std::string>& Refusals() {
  // Keyed by the lexically normalized path, so "a/./b.ini" and "a/b.ini" share one entry.
  static std::map<std::string, std::string> refusals;
  return refusals;
}

}  // namespace

SettingsFileRead ReadSettingsFile(const std::filesystem::path& file, std::string& text,
                                  std::string& error) {
  auto& refusals = Refusals();
  // Read line by line up to what a settings file holds: neither a line
  // without end nor a file of endless lines takes memory without bound.
  if (ReadOwnTextFile(file.string(), text, error)) {
    // A good read clears an earlier refusal of the same path.
    refusals.erase(file.lexically_normal().string());
    return SettingsFileRead::Read;
  }
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link is not missing: it counts as refused.
  if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found) {
    refusals.erase(file.lexically_normal().string());
    return SettingsFileRead::Missing;
  }
  // Another member's file in a shared folder: the same mend as the folder's
  // update names, since the update passes settings files over. The reason
  // is said in parentheses, which end it: the mend's own full stop goes.
  if (std::string mend = SharedFileMend(file); !mend.empty()) {
    // Example: a mend "Fix it." is appended as "; Fix it".
    if (mend.ends_with('.')) mend.pop_back();
    error += "; " + mend;
  }
  refusals[file.lexically_normal().string()] = error;
  return SettingsFileRead::Refused;
}

void RefuseSettingsFile(const std::filesystem::path& file, const std::string& reason) {
  // Marks a path refused for a reason found elsewhere, with the same effect on later writes.
  Refusals()[file.lexically_normal().string()] = reason;
}

bool SettingsFileRefused(const std::filesystem::path& file, std::string* message) {
  const auto& refusals = Refusals();
  const auto it = refusals.find(file.lexically_normal().string());
  if (it == refusals.end()) return false;
  if (message)
    *message = "Settings not saved: " + file.string() +
               " could not be read when the program started, and it is left as it is.\r\n(" +
               it->second + ")";
  return true;
}

bool WriteSettingsFile(const std::filesystem::path& file, std::string_view text,
                       std::string* error) {
  // A refused path is never written, and error receives the "Settings not saved" message.
  if (SettingsFileRefused(file, error)) return false;
  if (WriteOwnFileAtomically(file, text, error)) return true;
  // Another member's that this one may read but not write (an earlier
  // version's, in its maker's own group): the same mend as an unreadable one.
  if (const std::string mend = SharedFileMend(file, SharedFileUse::Write); error && !mend.empty())
    *error += "; " + mend;
  return false;
}

std::string UnsavedSettingsFileNotice(const std::filesystem::path& file) {
  // Empty when the path is refused, since WriteSettingsFile gives its own message then, and when
  // there is no mend.
  if (SettingsFileRefused(file)) return {};
  const std::string mend = SharedFileMend(file, SharedFileUse::Write);
  if (mend.empty()) return {};
  return "Settings changed in " + file.string() +
         " will not be saved: the file can be read but not written; " + mend;
}

}  // namespace platform
