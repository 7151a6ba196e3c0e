// Hooks of the text utilities. Not part of the host API.
#pragma once

// The interface-translation look-up that sprintf_tr formats through: given
// a format, the text to format with. The application installs its table's
// look-up at start-up; until then (and after null) the format itself is used.
using StringTranslateFn = const char *(*)(const char *text);
void stringutils_settranslate(StringTranslateFn fn);
