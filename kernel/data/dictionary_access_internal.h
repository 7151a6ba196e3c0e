// The dictionary functions that the program's own subsystems call and
// plug-ins do not see: expanding key paths, placeholder replacement,
// attribute application and class defaults, the text forms and the YAML
// bridge.
#pragma once

#include <cstdarg>

#include "zel/dictionary_access.h"
#include "zel/host/dictionary.h"

extern "C" {

// Replaces the argument placeholders of the stored value in place. 1 when
// it changed: *oldatoms is a copy of the previous value the caller frees;
// otherwise 0 with no copy.
long dictionary_replaceargs(t_dictionary *d, t_symbol *key, long count, t_atom *atoms, char marker,
                            long keepnumber, long *oldcount, t_atom **oldatoms);
// Sets the attribute from the key named after it or from the first key
// whose value fits it; the setter's result, -1 when none fits.
t_zel_err dictionary_applyattributes(t_dictionary *d, t_object *x, t_symbol *attribute);
// 1 when the first four of at least four atoms are numbers in 0..1.
long atoms_could_be_rgba(long count, const t_atom *atoms);
// An indented plain-text rendering in a new kernel block the caller frees.
t_zel_err dictionary_stringify(t_dictionary *d, char **text);
t_dictionary *dictionary_vsprintf(const char *fmt, va_list args);
// vsnprintf that terminates the buffer when formatting fails; 0 for size 0.
int vsnprintf_zero(char *buffer, size_t size, const char *fmt, va_list args);
// The dictionary parsed from JSON text, or null.
t_dictionary *dictionary_fromjson(const char *text);
// Puts the dictionary's JSON text on the clipboard through "clipboard".
void dictionary_copytoclipboard(t_dictionary *d);

}  // extern "C"
