// Opening what an entry of the reference sidebar names: a documentation
// page through the application object, the help of a class, or a link in
// the web browser. Main thread only.
#pragma once

#include "zel/zel.h"

extern "C" {

// A reference entry; the sidebar owns it.
typedef struct _objectinfo {
  t_symbol *name;
  t_symbol *kind;         // "object", "tutorial", "vignette", "topic", "url", ...
  t_symbol *displayname;  // null when none
  t_symbol *link;         // null when none
} t_objectinfo;

// Tutorials, vignettes and topics go to the application object's
// "showdoc", objects to their class's help, links to its "launchbrowser";
// other kinds do nothing.
void objectinfo_open(t_objectinfo *entry);

}  // extern "C"
