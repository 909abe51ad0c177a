#include "analysis/core/StatTypes.h"

namespace belvaro {

void ResetStatisticsResults() {}

}  // namespace belvaro
