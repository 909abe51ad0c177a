#pragma once
// The core's texts (UTF-8 std::string) as the widgets' QString.
#include <QString>
#include <string>

namespace platform {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace platform
