// Fixtures written as JSON text, read with the kernel's own reader.
#pragma once

#include <string>

#include "zel/zel.h"

namespace zel::test {

// The dictionary the text describes (the caller frees it); null when the
// text is not a JSON object.
t_dictionary *dictionaryFromJson(const std::string &json);

// The object the patcher makes from the text's dictionary ({"box":{...}}),
// null when it makes none.
t_object *newObjectFromJson(t_object *patcher, const std::string &json);

}  // namespace zel::test
