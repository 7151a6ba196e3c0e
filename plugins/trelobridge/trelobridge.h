/* Texts between the system's message text (commas and semicolons escaped
   with a backslash) and the host application's API text (plain commas and
   semicolons, double quotes inside quoted JSON written as "&quot;"), quoted
   JSON replies as registered dictionaries, and two questions about the
   patcher around an object. Every text returned is a new block from
   sysmem_newptr that the caller frees with sysmem_freeptr. */
#ifndef TRELOBRIDGE_H
#define TRELOBRIDGE_H

#include "zel/zel.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Drops each backslash that stands before a comma or a semicolon; frees
   the argument. Null for a null text. */
char *trelo_api_restring_totrelo(char *text);
/* "&quot;" becomes a backslash and a double quote, and each comma and
   semicolon gets a backslash in front. Null for a null text. */
char *trelo_api_restring_fromtrelo(const char *text);
/* -1 (out null) when the text holds no double quote; else 0, out a copy
   with each double quote written as "&quot;". */
long trelo_api_enquote_string(const char *text, char **out);
/* A copy of the atoms in which symbols holding a double quote are
   enquoted; nothing for no atoms or a null pointer. */
void trelo_api_enquote_atoms(long count, t_atom *atoms, long *outcount, t_atom **outatoms);
long is_host_trelo(t_object *x);
long is_host_zeltilde(t_object *x);
/* Without a leading quote, each backslash taking the next character
   literally, a trailing quote dropped; a backslash at the very end ends it. */
char *trelo_api_unquote(const char *text);
/* A quoted JSON object registered as a dictionary under *name (a fresh
   name, written back, when it is null or empty); 0, or -1. */
long trelo_api_dictionary_fromstring(const char *text, t_dictionary **out, t_symbol **name);
/* The first token (to the next quote when the text starts with one, else
   to the first space) copied into buffer, cut to size - 1 bytes; the rest
   after the delimiter and following white space, or null when there is no
   delimiter (the buffer then unchanged). */
const char *trelo_api_firsttoken(const char *text, char *buffer, size_t size);
/* availability 1, or 0 with "_persistence" disabled in a device of type
   "natt" or "nagg". Always 0. */
long set_persistent_mapping_availability(t_object *x, long *availability);

#ifdef __cplusplus
}
#endif

#endif
