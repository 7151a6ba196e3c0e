// What the message objects offer the rest of the program in place of an
// outside class the system makes by name:
//
//   "zelpcre"              the regular-expression class, of our own over
//                          PCRE2 (body in zelpcre.cpp)
//
// Never included by plug-ins. Main thread only.
#pragma once

#include "zel/zel_types.h"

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
