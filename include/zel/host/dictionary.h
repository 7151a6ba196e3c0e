// The dictionary functions that the patcher library, the objects and the
// application call and plug-ins do not see: expanding key paths, class
// defaults, the text form and the YAML bridge (never included by plug-ins
// or by zel/zel.h).
#pragma once

#include "zel/dictionary_access.h"

extern "C" {

// dictionary_get_ex; with a non-null extra every read expands atom arrays
// and converts texts, so "a[1]::b" reaches into the second element of a.
t_zel_err dictionary_get_ext2(t_dictionary *d, t_symbol *key, long *count, t_atom **atoms, char *errortext,
                              void *extra);
// Adds the class defaults the dictionary lacks.
t_zel_err dictionary_copyunique_defaults(t_dictionary *d, t_class *c);
// A new dictionary from "@key values ..." text; null only when out of memory.
t_dictionary *dictionary_fromtext(const char *text);
// Through the outside class "yaml"; -1 when it cannot be had.
t_zel_err dictionary_read_yaml(const char *filename, short path, t_dictionary **d);
t_zel_err dictionary_write_yaml(t_dictionary *d, const char *filename, short path);

}  // extern "C"

