// The file browser box's test seam. Included by tests and by unibrowser.cpp
// only.
#pragma once

#include <string>
#include <vector>

namespace zel::tools::unibrowser {

// What the constructor was asked and refused, one line a request:
// "unibrowser" and each argument (symbols as they are, numbers in decimal),
// joined by blanks; tests clear it.
std::vector<std::string> &refusedRequests();

}  // namespace zel::tools::unibrowser
