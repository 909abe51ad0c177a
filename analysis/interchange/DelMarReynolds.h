#pragma once
// The Pathfinder holter beat files: the binary file of input kind 5 in its two
// layouts (version 8.307 onwards with a "Research" text header, version 8.25
// and earlier with first byte 16) and the text export of kind 6. The user
// chooses which beat classes to remove.
#include <string>

#include "analysis/interchange/ImportFrame.h"

namespace belvaro {

inline constexpr int ReynoldsDatKind = 5;
inline constexpr int ReynoldsTextKind = 6;

// The classes of beats to remove (settings section "Reynolds Dat Format").
struct TReynoldsOptions {
  bool Aberrant = false, Inhibited = false, Paced = false, Hrvexc = false;
};
TReynoldsOptions ReynoldsOptions();
void SetReynoldsOptions(const TReynoldsOptions& options);

// True when a beat of class `code` (version 8.307 and text) is written.
bool ReynoldsClassKept(int code, const TReynoldsOptions& options);

// The description of the file shown in the dialog; empty when the file is
// not of the kind.
std::string ReynoldsDescription(int kind, const std::string& source);

TImporter ReynoldsDatImporter();
TImporter ReynoldsTextImporter();

}  // namespace belvaro
