#pragma once
// The settings-file object: an INI text file held in memory, read and changed
// by section and key, and written back whole by Save().
//
// Reading keeps sections and keys in the order first met and never reorders
// them. Lines starting with ';' and lines without '=' are dropped, blanks and
// tabs around '=' are removed, and a value in matching quotes (" or ') loses
// them. Section and key names match without regard to case, as INI files do.
// Save() writes, for every section with entries, "[name]", its key=value
// lines and an empty line, with CR LF line ends. Lines of any length are kept
// whole: cutting a long folder path would corrupt it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class TBiggerIniFile {
 public:
  TBiggerIniFile() = default;
  // Loads `path` (ReadSettingsFile). A missing file gives an empty object
  // (Save creates it); a file that exists but cannot be read leaves the
  // object empty and sets LoadError(), and Save then keeps it as it is.
  explicit TBiggerIniFile(std::filesystem::path path);
  // Holds `text` as the contents of `path` (not read; Save writes there).
  TBiggerIniFile(std::filesystem::path path, std::string_view text);

  const std::filesystem::path& FileName() const { return path_; }
  const std::string& LoadError() const { return loadError_; }

  // Replaces the contents by the parsed `text`; clears Modified().
  void SetText(std::string_view text);
  // The file as Save() would write it.
  std::string Text() const;

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Decimal, or hexadecimal after "0x"; text that is no integer gives the
  // default.
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t defaultValue) const;
  void WriteInteger(std::string_view section, std::string_view key, std::int64_t value);
  // An integer key: any value other than 0 is true.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
  // "1" or "0".
  void WriteBool(std::string_view section, std::string_view key, bool value);
  // A real number with '.' or ',' as decimal separator; 0 when the text is no
  // number, the default when the key is absent.
  double ReadFloat(std::string_view section, std::string_view key, double defaultValue) const;
  // General number form with '.' (FloatToStrDot).
  void WriteFloat(std::string_view section, std::string_view key, double value);

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // The section names, in file order.
  std::vector<std::string> ReadSections() const;
  // The keys of a section, in file order (empty when the section is absent).
  std::vector<std::string> ReadSection(std::string_view section) const;
  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);

  // True after any change since loading or the last successful Save().
  bool Modified() const { return modified_; }
  // Writes the whole file whole-or-nothing to FileName() (WriteSettingsFile).
  // On failure returns false with a message in *error and keeps the old file.
  bool Save(std::string* error = nullptr);

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  // Names hashed and compared without regard to case, so that a look-up
  // takes the name as given, with no folded copy.
  struct FoldedHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const;
  };
  struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  using NameIndex = std::unordered_map<std::string, std::size_t, FoldedHash, FoldedEqual>;
  // Entries in file order, and an index by name so that a file of many keys
  // loads and reads in linear time.
  struct Section {
    std::string name;
    std::vector<Entry> entries;
    NameIndex index;
    Entry* Find(std::string_view key);
    const Entry* Find(std::string_view key) const;
    Entry& Add(std::string_view key, std::string_view value);
    void Erase(std::string_view key);
  };

  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);
  Section& AddSection(std::string_view name);
  // One line of the file; `current` is the section its keys go to.
  void ParseLine(std::string_view line, Section*& current);
  const Entry* FindEntry(std::string_view section, std::string_view key) const;

  std::filesystem::path path_;
  std::string loadError_;
  std::vector<Section> sections_;
  NameIndex sectionIndex_;
  bool modified_ = false;
};

// ---- Settings and preference files ----------------------------------------------
// The programs find these files by themselves: they are read only when they
// are regular files of their own, within kMaxWholeTextFileBytes, and written
// by replacing their own name. A file that is there but was refused when it
// was read (or that its reader found of no use: RefuseSettingsFile) is the
// user's, and the defaults that stood in for it never replace it: until it
// is read again, writing it is refused with a message that says so.

enum class SettingsFileRead { Read, Missing, Refused };

// Reads `file` whole into `text` (LF line ends). Missing or Refused, with a
// message naming the file and the reason in `error`, when it was not read;
// for another user's file shut to this user in a folder its group may write,
// also whose it is and what mends it (SharedFileMend).
SettingsFileRead ReadSettingsFile(const std::filesystem::path& file, std::string& text,
                                  std::string& error);
// Marks `file`, read but of no use, as refused; `reason` says why.
void RefuseSettingsFile(const std::filesystem::path& file, const std::string& reason);
// True when `file` was refused when last read; *message then tells the user
// that it was not saved, why, and that it is left as it is.
bool SettingsFileRefused(const std::filesystem::path& file, std::string* message = nullptr);
// Writes `text` to `file` whole or not at all, replacing its own name. False
// with *error when the file was refused or cannot be written; for another
// user's file this user may not write in a folder its group may write, also
// whose it is and what mends it (SharedFileMend).
bool WriteSettingsFile(const std::filesystem::path& file, std::string_view text,
                       std::string* error = nullptr);
// Where `file`, read as the program started, is another user's that this
// user may read but not write, in a folder its group may write: what tells
// the user at the start, before anything is changed, that what is changed in
// it will not be saved, whose it is and what mends it (SharedFileMend).
// Empty otherwise, and for a file refused when it was read (that said why).
std::string UnsavedSettingsFileNotice(const std::filesystem::path& file);

}  // namespace platform
