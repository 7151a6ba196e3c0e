// Hidden atom helpers for the rest of the kernel, and the hooks through which
// the object model and the string class lend atom code what this layer cannot
// reach yet (class names, string objects, "getvaluetext").
#pragma once

#include <cstddef>

#include "zel/atom.h"
#include "zel/atom_text.h"
#include "zel/host/atom.h"

// Bytes of every text scratch of the atom writers and readers: texts and
// tokens hold at most kAtomTextBytes - 1 characters.
constexpr size_t kAtomTextBytes = ZEL_READATOM_BUFSIZE;

// What atom code needs of objects. The object model and the string class fill
// these in when they start; any member may be null until then, and atom code
// then treats every object as of unknown class (no object is a string, string
// tokens become symbols, objects have no value text).
struct t_atom_objecthooks {
  // object_classname: the class-name symbol of an object; called with null too.
  t_symbol *(*classname)(t_object *x);
  // Calls use(text, ctx) with a string object's text while its lock is held.
  void (*string_withtext)(t_object *x, void (*use)(const char *text, void *ctx), void *ctx);
  // string_new_fromcstring(text, 0): a new string object, null on failure.
  t_object *(*string_new)(const char *text);
  // freeobject.
  void (*object_free)(t_object *x);
  // The "getvaluetext" method: stores a byte count and a kernel block of text
  // (freed by the caller); leaves the count 0 when the object gives none.
  void (*getvaluetext)(t_object *x, long *count, char **text);
};

// Installs a copy of the hooks (null clears them). Main thread, at start-up,
// before other threads use atoms.
void atom_setobjecthooks(const t_atom_objecthooks *hooks);
const t_atom_objecthooks &atom_objecthooks();

// ---- Atoms, for the program's own use

// A non-null object whose header carries the living magic word.
inline bool atom_objectisliving(const t_object *x) { return x && x->o_magic == OBJECT_MAGIC; }

// atom_getlong / atom_getfloat without the symbol case; a must not be null.
t_atom_long atom_toint(const t_atom *a);
t_atom_float atom_tofloat(const t_atom *a);
// Copies count atoms (the ranges may overlap).
void atom_copy(long count, const t_atom *src, t_atom *dst);
// The atom's object when it is a living object of the named class, else null.
t_object *atom_getobjclass(const t_atom *a, t_symbol *classname);
// The string object an atom holds (living, class "string"), else null.
t_object *atom_stringobject(const t_atom *a);
// A tag and bare value word as text in a per-thread buffer (floats give "?").
const char *attostr(long tag, const t_word *w);
// The empty symbol.
t_symbol *atom_emptysym();
// A living object's class name for text, "?" when it cannot be told.
const char *atom_classnametext(t_object *x);

// ---- Readers

// Parses a terminated text into atoms, which must hold them all (at most
// 32767 are stored); stores the count.
void text_toatoms(const char *text, short *count, t_atom *atoms);
// The number of atoms a terminated text parses into.
long text_toatomcount(const char *text);

// How the readers classify a token that is not quoted.
enum class t_tokennumber { none, integer, hexinteger, real };
t_tokennumber token_numberform(const char *token, size_t length);

// ---- Writers of message-list text (dst buffers of kAtomTextBytes)

// Escapes a symbol's text; false (dst emptied) when it needs no escape.
// flags 0x1: commas are not escaped, 0x2: semicolons are not.
bool slash_flags(char *dst, const char *text, long flags);
// Quotes an escaped symbol text in place when the readers would not give the
// same symbol back unquoted.
void requote(char *text);
// Tidies a float printed with "%f"; intpart is the value truncated toward 0.
void eatzeros(char *text, long long intpart);
// Appends one atom of atoms_totext to a terminated text.
void appendatom(const t_atom *a, char *dst);
