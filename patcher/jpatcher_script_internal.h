// Boxes from text and the scripted replacement, used by "script".
#pragma once

#include <string>

#include "zel/zel.h"

extern "C" {
// A box from the text typed into an object box; null when the text does not
// parse or the patcher's "newobject" fails.
ZEL_API t_object *newobject_fromboxtext(t_object *patcher, const char *text);
// A box from printf-style attribute text that begins "@zelclass" and the
// class name; null when the patcher's "newobject" fails. The text is
// formatted whole, never cut.
ZEL_API t_object *newobject_sprintf(t_object *patcher, const char *format, ...) __attribute__((format(printf, 2, 3)));
// argv: a scripting name, then a creation message and its arguments. The
// named box gives way to what the message makes. Always 0.
ZEL_API long jpatcher_script_replace(t_object *patcher, long argc, t_atom *argv);
}

namespace zel::patcher {
// A box from attribute text ("@zelclass ... @text ..."); null on failure.
t_object *newobjectFromAttributes(t_object *patcher, const char *text);
// Appends c to a double-quoted attribute value, a backslash before every
// double quote and backslash, so the text ends the value only where the
// caller closes it.
void appendQuoted(std::string &out, char c);
// Gives the box the scripting name, taking it away from any box that has it.
void forceBoxName(t_object *patcher, t_object *box, t_symbol *name);
}  // namespace zel::patcher

namespace zel::patcher {
// "imbed" and "allowmod" (jpatcher_allowmod.cpp).
void addAllowmodMethods(t_class *c);
}  // namespace zel::patcher
