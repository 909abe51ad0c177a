// Checks the shipped default settings and preference-set files in data/: a broken default
// would make the program fail at its first start or leave an analysis unusable.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analysis/core/BelvaroDefaults.h"

namespace {

// Every reader puts this in front of a bare file name. FIXTURE_DIR comes from the build, and the
// relative climb from it reaches the shipped data folder.
const std::string kDataDir = FIXTURE_DIR "/../../../data/";

// One edition's five file names: its settings file and its four preference-set files, which are
// standard, presentation, custom and common.
struct Edition {
  const char* settings;
  const char* standard;
  const char* presentation;
  const char* custom;
  const char* common;
};

// Four editions. The first and third share DUDAraziv.cfg, and the second and fourth share
// sKorvSys.cfg. Each preference file name occurs only once in the table.
const Edition kEditions[] = {
    {"DUDAraziv.cfg", "standard.cfg", "presenta.cfg", "custom.cfg", "common.cfg"},
    {"sKorvSys.cfg", "sastand.cfg", "sapres.cfg", "sacust.cfg", "sacomm.cfg"},
    {"DUDAraziv.cfg", "adstand.cfg", "adpres.cfg", "adcust.cfg", "adcomm.cfg"},
    {"sKorvSys.cfg", "saadstand.cfg", "saadpres.cfg", "saadcust.cfg", "saadcomm.cfg"},
};

// Binary mode keeps each CR so that ReadLines can check the line ends. A file that cannot be
// opened gives an empty string rather than an error, and DefaultCopiesEqualTheirFiles relies on
// that to spot a missing file.
std::string ReadBytes(const std::string& name) {
  std::ifstream in(kDataDir + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lines without their CR LF; also reports whether every line ended in CR LF.
std::vector<std::string> ReadLines(const std::string& name, bool* crlf = nullptr) {
  // Splits on LF and strips one CR from each line. A final LF adds no empty line, because the loop
  // stops once start reaches the size. An empty file gives no lines and reports true. Example:
  // "a\r\nb" yields "a" and "b" and reports false, because the last line has no LF.
  const std::string bytes = ReadBytes(name);
  std::vector<std::string> lines;
  bool all_crlf = true;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    // No LF is left, so the rest is an unterminated last line, which already breaks the CR LF
    // rule.
    if (end == std::string::npos) {
      all_crlf = false;
      end = bytes.size();
    }
    std::string line = bytes.substr(start, end - start);
    // A blank line ended by a bare LF arrives here empty and clears the flag. A lone "\r" becomes
    // an empty line that keeps the flag.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    } else {
      all_crlf = false;
    }
    lines.push_back(line);
    // Steps past the LF. After the last terminated line, start equals the size and the loop ends.
    start = end + 1;
  }
  // The report is optional: with a null pointer only the lines are returned.
  if (crlf) *crlf = all_crlf;
  return lines;
}

// Cuts at the first dot, so "standard.cfg" gives "standard.dfl". A name without a dot is kept
// whole, because substr with npos takes the whole string.
std::string DefaultCopyName(const std::string& name) {
  return name.substr(0, name.find('.')) + ".dfl";
}

// Accepts a base-10 integer only when strtol consumes the whole text: "-5" passes, while "12 " and
// "1.5" fail. The empty check is needed because strtol on "" leaves end on the terminator and
// would report success with 0.
bool ParseInt(const std::string& text, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtol(text.c_str(), &end, 10);
  return *end == '\0';
}

// Lines that fail to parse are dropped, so one stray text line would shift every later slot down
// by one. Callers therefore assert 320 values before they read slot s as element s - 1.
std::vector<long> ReadSlots(const std::string& name) {
  std::vector<long> slots;
  for (const std::string& line : ReadLines(name)) {
    long value = 0;
    if (ParseInt(line, &value)) slots.push_back(value);
  }
  return slots;
}

using Ini = std::map<std::string, std::map<std::string, std::string>>;

// Keys before any header land in section "". A header needs at least two characters between
// brackets, so "[]" also names section "". Keys and values split at the first '=' without
// trimming, so "max. segments" must match exactly. A repeated key keeps its last value.
Ini ReadIni(const std::string& name) {
  Ini ini;
  std::string section;
  for (const std::string& line : ReadLines(name)) {
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
    } else if (line.find('=') != std::string::npos) {
      ini[section][line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
  }
  return ini;
}

// at() throws std::out_of_range for a missing section or key, and gtest records that as a failure
// of the test. strtod ignores trailing text and yields 0.0 for a non-number, which the callers'
// positive checks then catch.
double Real(const Ini& ini, const std::string& section, const std::string& key) {
  return std::strtod(ini.at(section).at(key).c_str(), nullptr);
}

// Starts at -1, so an empty value comes back as -1, while a partly numeric value returns its
// leading number. A failed parse is recorded with its section and key, but the value is still
// returned for the caller's own checks.
long Int(const Ini& ini, const std::string& section, const std::string& key) {
  long value = -1;
  EXPECT_TRUE(ParseInt(ini.at(section).at(key), &value)) << section << " " << key;
  return value;
}

// The set drops the repeated settings names and sorts the rest: 2 settings files plus 16
// preference files give 18 names.
std::vector<std::string> AllShippedFiles() {
  std::set<std::string> names;
  for (const Edition& e : kEditions) {
    names.insert({e.settings, e.standard, e.presentation, e.custom, e.common});
  }
  return {names.begin(), names.end()};
}

// ASSERT stops at the first missing or empty file, because two missing files would read as two
// equal empty strings and pass the comparison.
TEST(ShippedDefaults, DefaultCopiesEqualTheirFiles) {
  for (const std::string& name : AllShippedFiles()) {
    const std::string file = ReadBytes(name);
    ASSERT_FALSE(file.empty()) << name << " missing or empty";
    EXPECT_TRUE(file == ReadBytes(DefaultCopyName(name))) << name << " differs from its copy";
  }
}

// The program's built-in copy of the settings files stands in for a key both
// files lack: it must say what the files say.
TEST(ShippedDefaults, BuiltInSettingsEqualTheFiles) {
  // smallAnimal is true only for sKorvSys.dfl. The .dfl copies are read here, and
  // DefaultCopiesEqualTheirFiles ties them byte for byte to the .cfg files.
  for (const auto& [smallAnimal, name] :
       {std::pair{false, "DUDAraziv.dfl"}, {true, "sKorvSys.dfl"}}) {
    std::string file = ReadBytes(name);
    // The file keeps CR LF on disk. Dropping every CR lets it match the built-in text, which is
    // compared with LF line ends.
    std::erase(file, '\r');
    EXPECT_EQ(file, belvaro::BuiltInSettingsText(smallAnimal)) << name;
  }
}

// Covers all 16 preference files: CR LF on every line, exactly 320 lines, and an integer on each.
// The count is asserted before the loop so that every index stays in range.
TEST(ShippedDefaults, PreferenceFilesHold320IntegerLines) {
  for (const Edition& e : kEditions) {
    for (const char* name : {e.standard, e.presentation, e.custom, e.common}) {
      bool crlf = false;
      const std::vector<std::string> lines = ReadLines(name, &crlf);
      EXPECT_TRUE(crlf) << name;
      ASSERT_EQ(lines.size(), 320u) << name;
      for (size_t i = 0; i < lines.size(); ++i) {
        long value = 0;
        // Reports the 1-based line so that a failing slot can be found in the file.
        EXPECT_TRUE(ParseInt(lines[i], &value)) << name << " line " << i + 1 << ": " << lines[i];
      }
    }
    // The editable set starts as the sober standard look.
    EXPECT_TRUE(ReadBytes(e.custom) == ReadBytes(e.standard)) << e.custom;
  }
}

TEST(ShippedDefaults, PreferenceSlotsHoldValuesOfTheirKind) {
  // A flag is on only when 1, a direction is 0..6, a pattern 0..7; anything else shows a
  // control in a state the editor cannot represent.
  const int flags[] = {10,  11,  34,  35,  36,  37,  38,  39,  40,  41,  47,  60,  61,  62,  67,
                       69,  93,  94,  95,  98,  99,  129, 130, 131, 159, 160, 161, 162, 163, 164,
                       170, 187, 188, 189, 210, 211, 212, 224, 225, 232, 233, 281, 282, 293, 295};
  // Slot numbers are 1-based, like the lines of the file, and are read as element s - 1.
  const int directions[] = {46, 59, 96, 105, 128, 158, 195, 216, 223, 294};
  const int patterns[] = {25,  30,  31,  42,  132, 133, 134, 135, 136, 165,
                          171, 172, 173, 191, 192, 193, 213, 214, 215};
  // Colour slots accept either an RGB value or a system colour, as checked in the loop below.
  const int colours[] = {1, 2, 3, 4, 5, 9, 18, 24, 78, 80, 198, 207, 217, 220, 231};
  for (const Edition& e : kEditions) {
    // The common file is left out here because its slots hold other kinds of values;
    // CommonBlockValuesTheWindowsDivideOrLoopBy checks those.
    for (const char* name : {e.standard, e.presentation, e.custom}) {
      const std::vector<long> p = ReadSlots(name);
      // Guards every p[s - 1] read below.
      ASSERT_EQ(p.size(), 320u) << name;
      for (int s : flags) EXPECT_TRUE(p[s - 1] == 0 || p[s - 1] == 1) << name << " " << s;
      for (int s : directions) EXPECT_TRUE(p[s - 1] >= 0 && p[s - 1] <= 6) << name << " " << s;
      for (int s : patterns) EXPECT_TRUE(p[s - 1] >= 0 && p[s - 1] <= 7) << name << " " << s;
      for (int s : colours) {
        const long c = p[s - 1];
        // 0 to 0xFFFFFF covers every RGB triple and rejects any negative value.
        const bool rgb = c >= 0 && c <= 0xFFFFFF;
        // The 256 values from INT32_MIN upward count as system colours, and INT32_MIN + 256L is
        // computed in long. INT32_MIN + 15 passes, while -1 fails both tests.
        const bool system = c >= INT32_MIN && c < INT32_MIN + 256L;
        EXPECT_TRUE(rgb || system) << name << " " << s;
      }
      // The trace must differ from the plot background it is drawn on.
      EXPECT_NE(p[0], p[2]) << name;
    }
  }
}

// Each edition's common file must hold 320 values. Each check names its value in the failure
// message.
TEST(ShippedDefaults, CommonBlockValuesTheWindowsDivideOrLoopBy) {
  for (const Edition& e : kEditions) {
    const std::vector<long> c = ReadSlots(e.common);
    ASSERT_EQ(c.size(), 320u) << e.common;
    // Maps a 1-based slot number to its element.
    auto slot = [&](int s) { return c[s - 1]; };
    EXPECT_GT(slot(59), 0) << e.common << " RR class width";
    EXPECT_GT(slot(3), 0) << e.common << " HR class width";
    const long points = slot(205);
    // A power of two has one bit set, so points & (points - 1) is zero only for powers of two. 512
    // & 511 is 0 and passes; 500 & 499 is 496 and fails. The range 64 to 2048 keeps zero out.
    EXPECT_TRUE(points >= 64 && points <= 2048 && (points & (points - 1)) == 0) << e.common;
    EXPECT_TRUE(slot(14) == 1 || slot(14) == 3) << e.common << " spectrum kind";
    EXPECT_TRUE(slot(15) >= 0 && slot(15) <= 11) << e.common << " time window";
    // The common slot-name table names slot 17 Common::FFT::LogTypeKind and slot 19
    // Common::FFT::LogSpanKind.
    EXPECT_TRUE(slot(17) == 1 || slot(17) == 2) << e.common;
    EXPECT_TRUE(slot(19) >= 0 && slot(19) <= 3) << e.common;
    EXPECT_TRUE(slot(81) >= 1 && slot(81) <= 100) << e.common << " AR model order";
    // The common slot-name table gives slots 43, 169 and 307 as the FFT, time-frequency and Lomb
    // smoothing indices.
    for (int s : {43, 169, 307}) EXPECT_GE(slot(s), 1) << e.common << " smoothing " << s;
    EXPECT_GT(slot(71), 0) << e.common << " n.u. low limit";
    EXPECT_LE(slot(71), 100000) << e.common;
    // Slots 200 to 203 are the four time-frequency graph choices (Graph1 to Graph4). Four distinct
    // values in the set prove that no graph is chosen twice.
    std::set<long> grouped;
    for (int s = 200; s <= 203; ++s) {
      EXPECT_TRUE(slot(s) >= 0 && slot(s) <= 8) << e.common << " " << s;
      grouped.insert(slot(s));
    }
    EXPECT_EQ(grouped.size(), 4u) << e.common << " grouped graphs must differ";
  }
}

// Only the two settings files are checked, and DefaultCopiesEqualTheirFiles ties their .dfl copies
// to them.
TEST(ShippedDefaults, SettingsFilesStartWithTheFixedLines) {
  for (const char* name : {"DUDAraziv.cfg", "sKorvSys.cfg"}) {
    bool crlf = false;
    const std::vector<std::string> lines = ReadLines(name, &crlf);
    EXPECT_TRUE(crlf) << name;
    // Guards the reads of the first two lines.
    ASSERT_GE(lines.size(), 2u) << name;
    EXPECT_EQ(lines[0], "[settings]") << name;
    EXPECT_EQ(lines[1], "savesett.=0") << name;
    EXPECT_LE(lines.size(), 200u) << name;
    // Line lengths are measured after the CR is stripped.
    for (const std::string& line : lines) EXPECT_LE(line.size(), 255u) << name;
  }
}

TEST(ShippedDefaults, SettingsMakeEveryAnalysisUsable) {
  for (const char* name : {"DUDAraziv.cfg", "sKorvSys.cfg"}) {
    // Adds the file name to every failure inside this loop, so the checks need not stream it.
    SCOPED_TRACE(name);
    // Int and Real throw on a missing key, so every key read below must be present in both files.
    const Ini ini = ReadIni(name);
    EXPECT_GT(Int(ini, "System", "tsegment"), 0);
    const long max_segments = Int(ini, "System", "max. segments");
    // The maximum must allow at least two segments.
    EXPECT_TRUE(max_segments >= 2 && max_segments <= 10000);
    EXPECT_GT(Real(ini, "AR", "resolution"), 0.0);
    const long view = Int(ini, "Scale", "RRI/HR");
    EXPECT_TRUE(view >= 1 && view <= 2);
    const long screen = Int(ini, "System", "screen");
    EXPECT_TRUE(screen >= 1 && screen <= 3);
    EXPECT_EQ(Int(ini, "System", "default format"), 1);
    const long ol = Int(ini, "System", "ol");
    EXPECT_TRUE(ol >= 1 && ol <= 100);
    // Each lower scale bound must lie strictly below its upper bound.
    EXPECT_LT(Int(ini, "Scale", "RRImin"), Int(ini, "Scale", "RRImax"));
    EXPECT_LT(Int(ini, "Scale", "HRmin"), Int(ini, "Scale", "HRmax"));
    EXPECT_GT(Real(ini, "Text Format", "scale"), 0.0);
    EXPECT_GT(Int(ini, "Mortara Format", "sampling rate"), 0);

    // Export selections shorter than their group are a start-up error.
    const std::pair<const char*, size_t> groups[] = {{"info", 6},  {"stat", 24}, {"hist", 6},
                                                     {"scat", 16}, {"czf", 14},  {"lo", 27},
                                                     {"ar", 27},   {"fft", 27}};
    // Each selection is a string of '0' and '1' characters. An empty string would pass the
    // character check, so the length check covers that case.
    for (const auto& [key, length] : groups) {
      const std::string text = ini.at("System").at(key);
      EXPECT_GE(text.size(), length) << key;
      EXPECT_EQ(text.find_first_not_of("01"), std::string::npos) << key;
    }

    // The band-limits dialog accepts only ascending, non-overlapping bands up to 5 Hz.
    const char* bands[] = {"ulf", "vlf", "lf", "hf", "vhf"};
    // Starts at 0, so the first band may not start below zero.
    double previous_high = 0.0;
    int enabled = 0;
    for (const char* band : bands) {
      const double low = Real(ini, "Freq. Limits", std::string("f-") + band + "-min");
      const double high = Real(ini, "Freq. Limits", std::string("f-") + band + "-max");
      EXPECT_LT(low, high) << band;
      // Bands may touch. A band ending at 0.15 followed by one starting at 0.15 passes; one
      // starting at 0.14 fails.
      EXPECT_GE(low, previous_high) << band;
      EXPECT_LE(high, 5.0) << band;
      previous_high = high;
      // Adds 1 only for a band whose enable key holds exactly 1.
      enabled += Int(ini, "Freq. Limits", std::string(band) + "-enable") == 1;
    }
    EXPECT_GT(enabled, 0);
  }
}

TEST(ShippedDefaults, SmallAnimalSettingsFollowTheFasterHeart) {
  // Both settings files are loaded. The small-animal one must use a shorter segment, a lower RR
  // maximum and a higher HF upper limit than the human one.
  const Ini human = ReadIni("DUDAraziv.cfg");
  const Ini animal = ReadIni("sKorvSys.cfg");
  EXPECT_LT(Int(animal, "System", "tsegment"), Int(human, "System", "tsegment"));
  EXPECT_LT(Int(animal, "Scale", "RRImax"), Int(human, "Scale", "RRImax"));
  EXPECT_GT(Real(animal, "Freq. Limits", "f-hf-max"), Real(human, "Freq. Limits", "f-hf-max"));
  // The human resampling step of 0.5 s puts the spectrum's end at 1 Hz.
  EXPECT_LE(Real(human, "Freq. Limits", "f-vhf-max"), 1.0);
}

}  // namespace
