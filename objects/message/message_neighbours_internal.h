// Least forms of what the message objects need from parts not built yet.
// Presets: until the preset object exists, no preset capture buffer is ever
// set, so objects that add a preset entry add nothing.
#pragma once

#include <string>

#include "zel/binbuf.h"
#include "zel/zel_types.h"

namespace zel::message {

// The message list a preset being stored collects entries into, or null
// while no preset is being stored.
t_binbuf *presetCaptureBuffer();
// Sets (null clears) the buffer; the preset object's store does this.
void setPresetCaptureBuffer(t_binbuf *buffer);

}  // namespace zel::message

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
