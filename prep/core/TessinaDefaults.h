#pragma once
// The shipped default settings file and preference table, built in: what the
// program falls back to when neither a file nor its default copy can be read.
#include <string_view>

namespace prep {

std::string_view BuiltInSettingsText(bool smallAnimalEdition);
std::string_view BuiltInPreferenceTableText(bool smallAnimalEdition);

}  // namespace prep
