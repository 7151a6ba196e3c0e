/* The JSON reader: JSON text to kernel values, an object of the "nobox"
   class "jsonreader". An object becomes a dictionary (read-only mode, no
   locking), an array an atom array that owns its objects, a string a
   t_string (a key a symbol; the value texts ";", "," and "$1" to "$9" become
   the semicolon, comma and dollar atoms, "$" with a digit and a name a
   dollar-symbol atom), true and false the integers 1 and 0, null an
   atomtype_nothing atom. The top level must be an object or an array.
   Control bytes other than tab, line feed and carriage return are skipped
   wherever they stand. Nesting is limited to JSON_MAX_DEPTH levels. One
   reader parses one text at a time; the caller owns the parsed value. */
#ifndef ZEL_JSONREADER_H
#define ZEL_JSONREADER_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _jsonreader t_jsonreader;

/* Objects and arrays nested deeper than this are refused. */
enum { JSON_MAX_DEPTH = 512 };

/* Registers "jsonreader" and "jsonreader_stack_entry"; kernel start-up. */
ZEL_API void jsonreader_initclass(void);
/* A new reader; null when memory runs out. */
ZEL_API t_jsonreader *jsonreader_new(void);
/* Class destructor, reached through freeobject. */
ZEL_API void jsonreader_free(t_jsonreader *x);
/* jsonreader_parse_len over strlen(text) bytes; -1 for a null argument. */
ZEL_API t_zel_err jsonreader_parse(t_jsonreader *x, const char *text, t_atom *result);
/* Parses length bytes (a NUL ends the text earlier). 0 with the value (an
   object atom holding a dictionary or an atom array) in *result; 0 with
   *result untouched for a text holding nothing but blanks; -1 for a syntax
   error, a text that ends before its value is complete, nesting too deep or
   a failed allocation, with nothing left behind. */
ZEL_API t_zel_err jsonreader_parse_len(t_jsonreader *x, const char *text, t_atom_long length, t_atom *result);
/* Describes the last parse of text into buffer (at most 256 bytes): "error:
   none", or the message, line, character and an excerpt before the stop. */
ZEL_API t_zel_err jsonreader_errorstring(t_jsonreader *x, const char *text, char *buffer);
/* Just past the "}" closing the "{" the text begins with (braces within
   double quotes do not count); null when the text does not begin with "{"
   or ends first. */
ZEL_API const char *json_skipobject(const char *text);

ZEL_END_DECLS

#endif
