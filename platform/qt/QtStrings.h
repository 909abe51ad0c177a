#pragma once
// The core's texts (UTF-8 std::string) as the widgets' QString, and the
// system locale's decimal point for the outputs that are written in its form.
#include <QLocale>
#include <QString>
#include <string>

namespace platform {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

// The system locale's decimal point; '.' where it is not one ASCII character.
inline char LocaleDecimalPoint() {
  const QString point = QLocale::system().decimalPoint();
  return point.size() == 1 && point[0].unicode() < 128 ? point[0].toLatin1() : '.';
}

}  // namespace platform
