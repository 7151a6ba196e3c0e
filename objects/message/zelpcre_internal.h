// The substitution steps of "zelpcre", reachable on their own.
#pragma once

#include <cstddef>
#include <string>

#include "zel/zel.h"
#include "zel/zelstring.h"

namespace zel::message::neighbours {

// The most bytes taken from one match or group text (cut at a character).
constexpr size_t kMaxText = 32767;

// The template with %n replaced by group n of the groups array (null: no
// groups), %% by %, %0 by nothing; errors are posted for the source.
std::string zelpcre_expand(t_object *source, const char *tmpl, t_atomarray *groups);
// The subject with each match (start and end offsets, two positions per
// match) replaced by the template expanded with that match's groups, read
// from the matches array of "execute". 0 with a new string in out, or -1.
long zelpcre_substitute(t_object *source, const char *tmpl, const char *subject, long npositions,
                        const t_atom *positions, t_atomarray *matches, t_string **out);

}  // namespace zel::message::neighbours
