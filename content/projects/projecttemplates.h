// The patcher templates a project makes its new patchers from: the
// application's template store, which hands its table over at program load
// (app/templates.cpp). Until then no template is found and none loads.
// Main thread only.
#pragma once

#include "zel/zel_types.h"

namespace zel::projects::templates {

struct AppCalls {
  // 0 with the template's file and folder, non-zero when there is none.
  short (*find)(t_symbol *name, char *filename, short *path);
  // A new patcher of the template (the caller frees it), or null.
  t_object *(*loadQuiet)(t_symbol *name, void *, void *);
  // A new patcher of the name space's default template, or null.
  t_object *(*loadDefault)(t_symbol *classnamespace);
};
// Answers the table it replaces (tests put it back).
const AppCalls *set_app_calls(const AppCalls *calls);

short find(t_symbol *name, char *filename, short *path);
t_object *loadQuiet(t_symbol *name);
t_object *loadDefault(t_symbol *classnamespace);

}  // namespace zel::projects::templates
