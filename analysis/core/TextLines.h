#pragma once
// The line reader of the RRI file and its side files (platform/TextLines.h).
#include "platform/TextLines.h"

namespace belvaro {

using platform::CannotOpenMessage;
using platform::TextLineReader;

}  // namespace belvaro
