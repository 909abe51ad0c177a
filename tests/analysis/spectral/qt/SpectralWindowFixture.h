#pragma once
// What the spectral window tests share: screenshots into a folder and
// whole-file reads.
#include <QDir>
#include <QString>
#include <QWidget>
#include <fstream>
#include <sstream>
#include <string>

namespace belvaro::testing {

inline void ShotInto(const QString& folder, QWidget* w, const QString& name) {
  QDir().mkpath(folder);
  w->grab().save(folder + "/" + name + ".png");
}

inline std::string ReadWholeFile(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace belvaro::testing
