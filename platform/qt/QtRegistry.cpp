#include "platform/qt/QtRegistry.h"

#include <algorithm>

#include "platform/qt/QtStrings.h"

namespace platform {
namespace {

std::string S(const QString& s) { return s.toUtf8().toStdString(); }

// QSettings reads '/' and '\' in a key as group separators; a value name of
// ours is one name, so those characters are escaped. Value names with them do
// not occur, but a recent-files entry may be keyed by a path some day.
QString ValueKey(const std::string& name) {
  QString key = Q(name);
  key.replace(QLatin1Char('%'), QLatin1String("%25"));
  key.replace(QLatin1Char('/'), QLatin1String("%2F"));
  key.replace(QLatin1Char('\\'), QLatin1String("%5C"));
  return key;
}

std::string ValueName(const QString& key) {
  QString name = key;
  name.replace(QLatin1String("%2F"), QLatin1String("/"));
  name.replace(QLatin1String("%5C"), QLatin1String("\\"));
  name.replace(QLatin1String("%25"), QLatin1String("%"));
  return S(name);
}

// Groups the settings object into the sub-key for the life of the scope.
class Group {
 public:
  Group(QSettings& settings, const std::string& subKey) : settings_(settings) {
    if (!subKey.empty()) settings_.beginGroup(Q(subKey));
  }
  ~Group() {
    while (!settings_.group().isEmpty()) settings_.endGroup();
  }

 private:
  QSettings& settings_;
};

}  // namespace

QtRegistry::QtRegistry(const QString& editionKey)
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("Veltrasin"), editionKey)) {}

QtRegistry::QtRegistry(const QString& iniFile, QSettings::Format format)
    : settings_(std::make_unique<QSettings>(iniFile, format)) {}

std::optional<std::string> QtRegistry::Get(const std::string& subKey,
                                           const std::string& name) const {
  Group group(*settings_, subKey);
  const QVariant value = settings_->value(ValueKey(name));
  if (!value.isValid()) return std::nullopt;
  return S(value.toString());
}

void QtRegistry::Set(const std::string& subKey, const std::string& name, const std::string& value) {
  Group group(*settings_, subKey);
  settings_->setValue(ValueKey(name), Q(value));
}

void QtRegistry::Remove(const std::string& subKey, const std::string& name) {
  Group group(*settings_, subKey);
  settings_->remove(ValueKey(name));
}

std::vector<std::string> QtRegistry::ValueNames(const std::string& subKey) const {
  Group group(*settings_, subKey);
  std::vector<std::string> names;
  for (const QString& key : settings_->childKeys()) names.push_back(ValueName(key));
  std::sort(names.begin(), names.end());
  return names;
}

void QtRegistry::DeleteKey(const std::string& subKey) {
  if (subKey.empty()) {
    settings_->clear();
    return;
  }
  settings_->remove(Q(subKey));
}

void QtRegistry::Sync() { settings_->sync(); }

std::filesystem::path QtRegistry::FileName() const {
  return std::filesystem::path(settings_->fileName().toStdString());
}

}  // namespace platform
