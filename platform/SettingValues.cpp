/*
 * Builds the warnings about settings values that cannot be used. Each warning quotes the text,
 * places it as [section] "key", names the file through ValueSource, and says what is used instead.
 */
#include "platform/SettingValues.h"

namespace platform {

namespace {

std::string Where(const std::string& section, const std::string& key) {
  return "[" + section + "] " + Quoted(key);
}

}  // namespace

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string ValueSource::File() const {
  // Every origin but DefaultCopy reads as the settings file. With a shared CopyNamed flag, only
  // the first message gives the copy's path and sets the flag; later ones use the short form. A
  // null flag names the path every time.
  if (Origin != ValueOrigin::DefaultCopy) return "the settings file";
  if (CopyNamed && *CopyNamed) return "the default settings file";
  if (CopyNamed) *CopyNamed = true;
  return "the default settings file " + Quoted(DefaultCopy);
}

std::string ValueSource::In() const {
  // Only a value from the default copy gets a file phrase after the key.
  return Origin == ValueOrigin::DefaultCopy ? " in " + File() : std::string();
}

std::string InvalidValueMessage(const std::string& text, const std::string& section,
                                const std::string& key, const ValueSource& from,
                                const std::string& used) {
  return "Invalid value " + Quoted(text) + " of " + Where(section, key) + " in " + from.File() +
         "; " + used + " is used.";
}

std::string OutOfRangeMessage(const std::string& text, const std::string& section,
                              const std::string& key, const ValueSource& from,
                              const std::string& range, const std::string& used) {
  // Example: text "99", section Display, key Zoom, range "1..10", used "10" gives: Value "99" of
  // [Display] "Zoom" is out of range (1..10); 10 is used.
  return "Value " + Quoted(text) + " of " + Where(section, key) + from.In() + " is out of range (" +
         range + "); " + used + " is used.";
}

}  // namespace platform
