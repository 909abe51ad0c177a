/*
 * Reads the first field of a Nexfin data line as whole milliseconds, or gives nothing.
 */
#include "analysis/interchange/Nexfin.h"

#include "shared/Numbers.h"

namespace belvaro {

std::optional<int64_t> NexfinStartTime(const std::string& firstField) {
  int32_t ms = 0;
  if (!TryStrToInt(firstField, ms)) return std::nullopt;
  return ms;
}

}  // namespace belvaro
