#pragma once
// What both programs say about a value of their settings file that they
// cannot use as written: the text as the file holds it, quoted, the key, the
// file it came from and the value used in its place. A user who runs both
// programs reads one wording.
#include <string>

namespace platform {

// A text of a file as the messages quote it.
std::string Quoted(const std::string& text);

// The file a key's value came from: the settings file, its default copy (for
// a key the settings file lacks, or in its place) or the shipped values (for
// a key both lack, or one replaced).
enum class ValueOrigin { Settings, DefaultCopy, Shipped };

struct ValueSource {
  ValueOrigin Origin = ValueOrigin::Settings;
  std::string DefaultCopy;  // path of the default copy
  // Set once a message has given the default copy's path: the messages of
  // a start share one box, where a long path said in each would fill it.
  bool* CopyNamed = nullptr;

  std::string File() const;
  // After a key's name: the default copy is named, the settings file goes
  // without saying.
  std::string In() const;
};

// A value that is no number of the key's kind; `used` is what takes its place.
std::string InvalidValueMessage(const std::string& text, const std::string& section,
                                const std::string& key, const ValueSource& from,
                                const std::string& used);
// A number outside the key's `range` ("a..b").
std::string OutOfRangeMessage(const std::string& text, const std::string& section,
                              const std::string& key, const ValueSource& from,
                              const std::string& range, const std::string& used);

}  // namespace platform
