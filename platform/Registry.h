#pragma once
// The per-user key of the edition ("\Software\Veltrasin\" + edition key): the
// program folder, the product version, the install-refresh flag, the window
// placement and the recent files. Values are texts under their own names
// ("ProgramDir", "Product version", ...). A sub-key is given as a path such as
// "Recent" or "Window/Main"; the empty path is the edition key itself.
//
// TRegistry holds the few primitives a store must give; the typed reads and
// writes are built on them once. MemoryRegistry serves tests; QtRegistry
// (platform/qt) is the real store.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class TRegistry {
 public:
  virtual ~TRegistry() = default;

  // --- Primitives ---
  virtual std::optional<std::string> Get(const std::string& subKey,
                                         const std::string& name) const = 0;
  virtual void Set(const std::string& subKey, const std::string& name,
                   const std::string& value) = 0;
  virtual void Remove(const std::string& subKey, const std::string& name) = 0;
  // Value names directly under the sub-key, sorted.
  virtual std::vector<std::string> ValueNames(const std::string& subKey) const = 0;
  // Removes every value of the sub-key and of the keys below it.
  virtual void DeleteKey(const std::string& subKey) = 0;

  // --- Typed access ---
  std::string ReadString(const std::string& name, const std::string& defaultValue = "",
                         const std::string& subKey = "") const;
  void WriteString(const std::string& name, const std::string& value,
                   const std::string& subKey = "");
  // Decimal text (or "0x" hexadecimal); the default when absent or no integer.
  std::int32_t ReadInteger(const std::string& name, std::int32_t defaultValue,
                           const std::string& subKey = "") const;
  void WriteInteger(const std::string& name, std::int64_t value, const std::string& subKey = "");
  bool ValueExists(const std::string& name, const std::string& subKey = "") const;
  void DeleteValue(const std::string& name, const std::string& subKey = "");
  // True when the sub-key holds any value.
  bool KeyExists(const std::string& subKey = "") const;
};

// A registry held in memory; what tests hand to the code under test.
class MemoryRegistry : public TRegistry {
 public:
  std::optional<std::string> Get(const std::string& subKey, const std::string& name) const override;
  void Set(const std::string& subKey, const std::string& name, const std::string& value) override;
  void Remove(const std::string& subKey, const std::string& name) override;
  std::vector<std::string> ValueNames(const std::string& subKey) const override;
  void DeleteKey(const std::string& subKey) override;

 private:
  // Keyed by (sub-key, name).
  std::map<std::pair<std::string, std::string>, std::string> values_;
};

}  // namespace platform
