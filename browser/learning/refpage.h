// Reference pages and class documentation: the page a class's reference is
// filed under, the page an object names for itself, the code-export test,
// the class-information and help-file look-ups (which find nothing in this
// system) and the one class-information provider. Main thread only.
//
// Layers below the browser reach four of these through functions bound to
// symbols (see refpage_bindings.h); nothing else here is for them.
#pragma once

#include "zel/refpage.h"
#include "zel/zel.h"

extern "C" {

// Registers "classinfo_provider" and makes the one provider; once.
void object_refpage_init(void);
// Frees the provider, then sends the application object "killjargon".
void object_refpage_free(void);

// The provider, or null outside init/free.
t_object *classinfo_provider_get(void);
// Empties the provider's cache and frees its cached collections.
void classinfo_provider_invalidate(t_object *provider);

// The name under which the class's reference page is filed.
t_symbol *object_refpage_objname2objname(t_symbol *classname);
// With an object whose "refpagename" method writes the page name into the
// buffer, the buffer is cleared and filled; otherwise it keeps what it
// held. The buffer holds MAX_FILENAME_CHARS bytes.
void object_getrefpagefilename(t_object *x, char *buffer);
void object_getrefpagefilename_ext(t_object *x, void *ignored, char *buffer);
// True for a code-export class; *rest (when given) gets the name after
// the "quox_" prefix.
long object_classname_isquox(t_symbol *space, t_symbol *classname, t_symbol **rest);

t_object *object_refpage_get_class_info_fromclassname_ex(t_symbol *space, t_symbol *classname);
t_object *object_refpage_get_fallback_dictionary_item(t_object *x, t_symbol *key);
// Does nothing: the buffer keeps what it held.
void object_gethelpfilename(t_object *x, char *buffer);
// The empty symbol.
t_symbol *object_gethelpfiletab(t_object *x);

}  // extern "C"

namespace zel::learning {

// The bytes a page-name buffer holds.
constexpr long kPageNameBytes = MAX_FILENAME_CHARS;

// The working form of the page-name rule: an object (or null) may name
// the page through its "refpagename" method.
t_symbol *refpageName(t_symbol *classname, t_object *x);

}  // namespace zel::learning
