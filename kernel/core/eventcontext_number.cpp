// The context number that gensym writes into names beginning with three
// dashes, and its on/off switch: the application sets them from the main
// thread; the symbol table keeps them and reads them on any thread.

#include "kernel/core/symbol_internal.h"
#include "zel/eventcontext.h"

extern "C" {

void utils_setcontext(t_object *, long number) { symbol_setcontextnumber(number); }

long utils_usecontext(long flag) { return symbol_setcontextrewrite((flag & 0xffff) != 0) ? 1 : 0; }

long utils_getcontextnumber(void) { return symbol_getcontextnumber(); }

long utils_contextinuse(void) { return symbol_getcontextrewrite() ? 1 : 0; }

}  // extern "C"
