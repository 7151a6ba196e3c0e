// Inlet and outlet hints, box descriptions, help and reference names, and
// the class-registration hooks that give every box "description", "help",
// "reference" and "openquery" and the patcher empty "assist" and
// "inletinfo". Nothing here opens a window: help and reference report that
// none exists. Main thread only.
#pragma once

#include "zel/zel.h"

extern "C" {

// Hint texts are at most this many characters; descriptions at most 512.
enum { ASSIST_STRING_MAX = 500, BOX_DESCRIPTION_MAX = 512 };

// Fills text (room for ASSIST_STRING_MAX + 1 bytes; empty when there is
// nothing to show) for inlet (kind 1) or outlet (kind 2) index, and for an
// inlet the cold flag the object reports (0 otherwise).
void assist_getstring(t_object *box, long kind, long index, char *text, char *inletinfo);
// The box's description: its object's class name, a help name where the
// name is shared, "patcher - " and the patcher's name for subpatchers.
t_symbol *jbox_getdescription(t_object *box);
// The help name (at most size - 1 characters) and the display name
// (cleared first) for the view's reference menu.
void jbox_get_helpname_for_namespace(t_object *box, t_symbol *nameSpace, char *helpname, char *displayname,
                                     long size);

// Help and reference: each posts that none exists and answers -1 (a code
// export class's reference answers 0).
long object_openhelp(t_object *object);
long classname_openhelp(const char *name);
long classname_openhelp_ex(t_symbol *nameSpace, const char *name);
long classname_openrefpage(const char *name);
long classname_openrefpage_ex(t_symbol *nameSpace, const char *name);
long openhelp(const char *name);
long openrefpage(const char *name);
void openrefbar(const char *name);
// 1 when the class is loaded in "box" from a plug-in file, else 0 (a class
// not loaded is never loaded to answer).
long classname_isexternal(t_symbol *name);

// Opens the unified browser on a search for the text; posts when the
// browser class is missing.
void classname_openquery(const char *text);

// The "jbox" and "jpatcher" class-registration hooks.
void jbox_register_editor(t_class *c);
void jpatcher_register_assist(t_class *c);

}  // extern "C"
