#pragma once
// Three small beat files without options: the Nerve-Express test record
// (input kind 15, RR in s with test-state markers), the Freeze-Framer trend
// export (kind 8, inter-beat intervals in ms) and the MiniAnalysis beat table
// (kind 11, beat times in ms).
#include "analysis/interchange/ImportFrame.h"

namespace belvaro {

inline constexpr int FreezeFramerKind = 8;
inline constexpr int MiniAnalysisKind = 11;
inline constexpr int NerveExpressKind = 15;

TImporter NerveExpressImporter();
TImporter FreezeFramerImporter();
TImporter MiniAnalysisImporter();

}  // namespace belvaro
