#pragma once
// A built program started as a user would start it, its registry, home,
// per-user and runtime folders in a test's folder, on the invisible
// platform.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <filesystem>

namespace prep::test {

inline void StartProgramIn(QProcess& p, const std::filesystem::path& dir, const QString& program,
                           const QStringList& arguments = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* sub : {"config", "home", "data", "run"}) {
    std::filesystem::create_directories(dir / sub);
    std::filesystem::permissions(dir / sub, std::filesystem::perms::owner_all);
  }
  env.insert("XDG_CONFIG_HOME", QString::fromStdString((dir / "config").string()));
  env.insert("HOME", QString::fromStdString((dir / "home").string()));
  env.insert("XDG_DATA_HOME", QString::fromStdString((dir / "data").string()));
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString((dir / "run").string()));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  p.start(program, arguments);
}

}  // namespace prep::test
