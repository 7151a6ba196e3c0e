// The application object's file, document and link messages
// (zelobj_documents.cpp), the device document writer "maketzdv"
// (devicedoc_export.cpp) and the snippet converter (snippet_convert.cpp).
#pragma once

#include "app/zelobj_internal.h"

namespace zel::app {

// The messages of the family that lie in the undocumented region, and
// those added after it.
void addDocumentMessages(t_class *c);
void addLateDocumentMessages(t_class *c);
// zel's "free" notice of a patcher it opened by name: the name and the
// open-fronts entry go with it.
void documentFreed(t_object *patcher);
// True when the name was in the open-fronts table (it is then removed).
bool openfronts_remove(t_symbol *name);

void zel_maketzdv(t_zelobj *x, t_symbol *s, long argc, t_atom *argv);
void zel_zelpat_to_zelsnip(t_zelobj *x, t_symbol *s, long argc, t_atom *argv);

}  // namespace zel::app
