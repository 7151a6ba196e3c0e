// Least forms of what the message objects need from parts not built yet.
#pragma once

#include <string>

#include "zel/binbuf.h"
#include "zel/zel_types.h"

namespace zel::message {

// Values registered by name ("array", "string", "dictionary" name spaces),
// through the kernel's registries. A found value is retained; give it back
// with releaseRegisteredValue.
t_object *findRegisteredValueRetain(t_symbol *space, t_symbol *name);
void releaseRegisteredValue(t_object *value);
// Posts a value's contents as console lines of the identity and kind.
void postRegisteredValue(t_object *identity, t_symbol *space, t_object *value, long kind);
// The value's serialised text for a bubble (empty when it has none).
std::string registeredValueText(t_symbol *space, t_object *value);

}  // namespace zel::message

// ---- regular expressions ----
// Registers "zelpcre" ("nobox") unless the class exists already: made by
// object_new with a pattern text and a substitution template (either may be
// null), "execute" (subject, out t_atomarray * of the matches, out t_string *
// or null) answers 0 on a match, -1 on none or without a pattern, and a
// negative library code when the match limits are hit. Per match the array
// holds its text and, when a group took part, an atom array of the groups.
namespace zel::message::neighbours {
void zelpcre_initclass();
// Whether a "zelpcre" object holds a compiled pattern.
bool zelpcre_compiled(t_object *x);
}  // namespace zel::message::neighbours
