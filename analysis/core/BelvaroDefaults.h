#pragma once
// The shipped default settings files, built in: the value of a key that
// neither the settings file nor its default copy holds.
#include <string_view>

namespace belvaro {

std::string_view BuiltInSettingsText(bool smallAnimalEdition);

}  // namespace belvaro
