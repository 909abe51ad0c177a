/*
 * Builds TRegistry's typed reads and writes on the store's Get, Set, Remove and ValueNames
 * primitives, and gives MemoryRegistry those primitives over one ordered map keyed by (sub-key,
 * name). Integers are kept as text written by std::to_string, so a store holds strings only. A
 * value that is absent, or that TryStrToInt rejects, reads as the caller's default.
 */
#include "platform/Registry.h"

#include "shared/Numbers.h"

namespace platform {

std::string TRegistry::ReadString(const std::string& name, const std::string& defaultValue,
                                  const std::string& subKey) const {
  return Get(subKey, name).value_or(defaultValue);
}

void TRegistry::WriteString(const std::string& name, const std::string& value,
                            const std::string& subKey) {
  Set(subKey, name, value);
}

std::int32_t TRegistry::ReadInteger(const std::string& name, std::int32_t defaultValue,
                                    const std::string& subKey) const {
  // value is read only when TryStrToInt succeeds; a stored "abc" or a missing name gives
  // defaultValue.
  std::int32_t value = 0;
  const auto text = Get(subKey, name);
  return text && TryStrToInt(*text, value) ? value : defaultValue;
}

void TRegistry::WriteInteger(const std::string& name, std::int64_t value,
                             const std::string& subKey) {
  Set(subKey, name, std::to_string(value));
}

bool TRegistry::ValueExists(const std::string& name, const std::string& subKey) const {
  return Get(subKey, name).has_value();
}

void TRegistry::DeleteValue(const std::string& name, const std::string& subKey) {
  Remove(subKey, name);
}

// Looks only at values whose sub-key is exactly this path, so "Window" with values only in
// "Window/Main" counts as absent.
bool TRegistry::KeyExists(const std::string& subKey) const { return !ValueNames(subKey).empty(); }

std::optional<std::string> MemoryRegistry::Get(const std::string& subKey,
                                               const std::string& name) const {
  const auto it = values_.find({subKey, name});
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void MemoryRegistry::Set(const std::string& subKey, const std::string& name,
                         const std::string& value) {
  // operator[] inserts a new pair or overwrites the text of an existing one.
  values_[{subKey, name}] = value;
}

void MemoryRegistry::Remove(const std::string& subKey, const std::string& name) {
  // Erasing a pair that is not there does nothing.
  values_.erase({subKey, name});
}

// The map orders by sub-key and then by name, so the names come out sorted as the interface asks.
std::vector<std::string> MemoryRegistry::ValueNames(const std::string& subKey) const {
  std::vector<std::string> names;
  for (const auto& [key, value] : values_)
    if (key.first == subKey) names.push_back(key.second);
  return names;
}

void MemoryRegistry::DeleteKey(const std::string& subKey) {
  for (auto it = values_.begin(); it != values_.end();) {
    const std::string& key = it->first.first;
    // The empty path clears everything. Matching on subKey + "/" means "Recent" removes
    // "Recent/Old" but not "Recently".
    const bool below = subKey.empty() || key == subKey || key.starts_with(subKey + "/");
    // erase returns the following iterator, which keeps the walk valid while entries are removed.
    it = below ? values_.erase(it) : std::next(it);
  }
}

}  // namespace platform
