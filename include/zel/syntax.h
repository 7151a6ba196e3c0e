/* Names coloured by the code editors: a plug-in or script runtime adds a
   function name to the lists of one syntax (".js", ".expr" or its file
   suffix ".kelexpr", ".lua"); any other syntax is ignored. Kind 0 is a core
   function, any other kind an object or user function. A name is kept once.
   Any thread: a call away from the main thread is carried out there. */
#ifndef ZEL_SYNTAX_H
#define ZEL_SYNTAX_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* name is zero-terminated UTF-8; a null syntax or name does nothing. */
ZEL_API void syntax_addtoken(t_symbol *syntax, const char *name, long kind);

ZEL_END_DECLS

#endif
