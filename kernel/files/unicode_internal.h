// Unicode form C of path texts.
#pragma once

#include <string>

namespace zel::files {

// The text in Unicode form C; a text that is not valid UTF-8 comes back as
// it is.
std::string toNfc(const std::string &text);

}  // namespace zel::files
