// The walk over the messages of a preference list, shared by text
// preference files and the search-path file. Not part of the host API.
#pragma once

#include <functional>

#include "zel/atom.h"
#include "zel/binbuf.h"

namespace zel::files {

// Calls take for every message of the list (a receiver symbol, then a
// selector symbol, then its arguments; a comma starts another message to the
// same receiver). A message whose receiver or selector is not a plain symbol,
// or that take turns down (false), is refused with the console error
// "<file>: message "<receiver> <selector>" refused in a preference file".
void textpreferences_each(t_binbuf *list, const char *filename,
                          const std::function<bool(t_symbol *receiver, t_symbol *selector, long argc,
                                                   t_atom *argv)> &take);

// Reads a text preference file of the settings folder into a new list: null
// when the folder or file is missing or cannot be read. *folder gets the
// settings folder.
t_binbuf *textpreferences_load(const char *name, short *folder);

}  // namespace zel::files
