// The code boxes "codebox" and "codebox~" (registered by jed_initclass).
// Main thread only.
#pragma once

#include "dataview/uiboxes.h"
#include "zel/jbox.h"
#include "zel/geometry.h"
#include "zel/zel_types.h"

class CodeBoxComponent;
struct _linklist;

struct t_codebox {
  t_jbox box;
  t_symbol *syntax;
  int32_t margin;
  t_atom_long insidebar;
  void *views;  // each patcher view with its component, in the order they came; components are the views'
  char *code;   // owned, zero-terminated UTF-8; null when none
  t_object *client;
  struct _linklist *errors;
  char dirty;
  char drawermode;
  char wheelguard;
  t_jrgba textcolor;
  t_jrgba bgcolor;
  char fontpanel_isfixedwidth;
  char drawicon;
};

extern "C" {
/** The object that hears "compile" (null: none); the box lets go of it
    when it is freed. */
void codebox_setclient(t_object *box, t_object *client);
}

namespace zel::jed {
/** The box's component in that view, or null. */
CodeBoxComponent *codebox_component(t_object *box, t_object *view);
CodeBoxComponent *codebox_firstcomponent(t_object *box);
/** The stored code, or null. */
const char *codebox_storedcode(t_object *box);
}  // namespace zel::jed
