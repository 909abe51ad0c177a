// The one definition of where the Lomb program is. Nothing else may live in
// this file: a test program that defines LombProgramFile itself must never
// need this object file for another name.
#include <QCoreApplication>
#include <QDir>

#include "analysis/spectral/qt/LombAn.h"

namespace belvaro {

std::string LombProgramFile() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(LombProgramName).toStdString();
}

}  // namespace belvaro
