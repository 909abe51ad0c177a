#pragma once
// The registry key of an edition kept by QSettings: organisation "Veltrasin",
// application = the edition key ("Korv", "SA-Korv", "LT-Korv", "SA-LTKorv").
// Value names are kept as they are; a sub-key is a QSettings group.
#include <QSettings>
#include <filesystem>
#include <memory>

#include "platform/Registry.h"

namespace platform {

class QtRegistry : public TRegistry {
 public:
  // The user's store of the edition.
  explicit QtRegistry(const QString& editionKey);
  // A store in a given INI file; for tests, which must not touch the user's.
  QtRegistry(const QString& iniFile, QSettings::Format format);

  std::optional<std::string> Get(const std::string& subKey, const std::string& name) const override;
  void Set(const std::string& subKey, const std::string& name, const std::string& value) override;
  void Remove(const std::string& subKey, const std::string& name) override;
  std::vector<std::string> ValueNames(const std::string& subKey) const override;
  void DeleteKey(const std::string& subKey) override;

  // Writes pending changes to the store now (they are written anyway when the
  // object goes away).
  void Sync();
  // The file the store is kept in.
  std::filesystem::path FileName() const;

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace platform
