// Boxes from text and the scripted replacement, used by "script".
#pragma once

#include <string>

#include "zel/jpatcher_script.h"
#include "zel/zel.h"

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
