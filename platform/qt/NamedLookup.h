#pragma once
// Commands, controls, labels and graphs that a window finds by the name it
// gave them. Asking for a name the window never gave is a programming error:
// the lookup stops there, naming what was asked for, instead of handing back
// a null that crashes (or a map entry that appears) somewhere later.
#include <QString>
#include <stdexcept>
#include <string>

namespace platform {

inline std::string LookupKeyText(const QString& key) { return key.toStdString(); }
inline std::string LookupKeyText(const std::string& key) { return key; }
inline std::string LookupKeyText(const char* key) { return key; }
inline std::string LookupKeyText(int key) { return std::to_string(key); }

template <class Key>
[[noreturn]] void ThrowNotNamed(const char* what, const Key& name) {
  throw std::logic_error(std::string("no ") + what + " named \"" + LookupKeyText(name) + "\"");
}

// The entry of `map` under `name`; std::logic_error "no <what> named ..."
// when there is none. Never inserts.
template <class Map, class Key>
const typename Map::mapped_type& Named(const Map& map, const Key& name, const char* what) {
  const auto it = map.find(name);
  if (it == map.end()) ThrowNotNamed(what, name);
  return it->second;
}

// What a search by name found (a child widget, say), or the same error when
// it found nothing.
template <class T, class Key>
T* Named(T* found, const Key& name, const char* what) {
  if (!found) ThrowNotNamed(what, name);
  return found;
}

// Whether `map` holds `name`: for code that asks which kind of control a
// name stands for, or whether a window has one at all.
template <class Map, class Key>
bool HasNamed(const Map& map, const Key& name) {
  return map.find(name) != map.end();
}

}  // namespace platform
