// What the message objects take from the kernel's registries of named
// values ("array", "string", "dictionary" name spaces), in the one way they
// need it (bodies in message_links.cpp); no least forms.
#pragma once

#include <string>

#include "zel/binbuf.h"
#include "zel/zel_types.h"

namespace zel::message {

// A value registered by name, through the kernel's registries. A found
// value is retained; give it back with releaseRegisteredValue.
t_object *findRegisteredValueRetain(t_symbol *space, t_symbol *name);
void releaseRegisteredValue(t_object *value);
// Posts a value's contents as console lines of the identity and kind.
void postRegisteredValue(t_object *identity, t_symbol *space, t_object *value, long kind);
// The value's serialised text for a bubble (empty when it has none).
std::string registeredValueText(t_symbol *space, t_object *value);

}  // namespace zel::message
