/*
 * Passes both editor requests to the global functions and keeps no state.
 */
#include "app/zelapp_jed.h"

#include "texteditor/editor/jed.h"

t_zel_err zelapp_jed::jed_openfile(const char *name, short path) { return ::jed_openfile(name, path); }

void zelapp_jed::jed_binbuf(t_object *b) { ::jed_binbuf(b); }
