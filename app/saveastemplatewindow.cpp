// The save-as-template panel, class "saveastemplatewindow" in "box": a
// transient panel over a patcher view with a name field, a make-default
// toggle and a save button. Nothing in this system builds or opens one yet;
// the class answers its notifications and clicks as a built panel would.
#include <cstdio>

#include "app/templates.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::app::templates {
namespace {

using zel::asMethod;

struct t_saveastemplatewindow {
  t_object ob;
  t_object *panel;   // owned, freed with the window
  t_object *view;    // the patcher view it serves
  t_object *button;  // save
  t_object *toggle;  // make default
  t_symbol *name;
  long makedefault;
  long closing;
};

t_class *g_class = nullptr;
t_hashtab *g_open = nullptr;  // the open panels, by their own address

void *windowNew() {
  auto *x = static_cast<t_saveastemplatewindow *>(object_alloc(g_class));
  if (x) x->name = ps_;
  return x;
}

void windowFree(t_saveastemplatewindow *x) {
  x->closing = 1;
  if (x->view)
    if (auto *root = static_cast<t_object *>(object_method(x->view, ps_rootpatcherview)))
      object_method(root, ps_removeclickscreen);
  if (g_open) {
    char key[32];
    std::snprintf(key, sizeof key, "%p", (void *)x);
    hashtab_chuckkey(g_open, gensym(key));
  }
  if (x->panel) freeobject(x->panel);
  x->panel = nullptr;
}

void windowNotify(t_saveastemplatewindow *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == ps_searchtext) {
    x->name = data ? static_cast<t_symbol *>(data) : ps_;
  } else if (msg == ps_modified && sender && sender == x->toggle) {
    long n = 0;
    t_atom *atoms = nullptr;
    if (object_getvalueof(static_cast<t_object *>(sender), &n, &atoms) == KERR_NONE && n > 0)
      x->makedefault = (long)atom_getlong(atoms);
    sysmem_freeptr(atoms);
  }
}

void windowMouseUp(t_saveastemplatewindow *x, t_object *clicked) {
  if (clicked && clicked == x->button && x->view) {
    if (auto *patcher = static_cast<t_object *>(object_attr_getobj(x->view, ps_patcher)))
      templates_savepatcher(patcher, x->name, x->makedefault);
    object_method(x->view, ps_commandupdate);
  }
  freeobject(&x->ob);
}

void windowClickInScreen(t_saveastemplatewindow *x) {
  if (!x->closing) freeobject(&x->ob);
}

}  // namespace
}  // namespace zel::app::templates

using namespace zel::app::templates;

extern "C" void saveastemplatewindow_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("saveastemplatewindow", asMethod(windowNew), asMethod(windowFree),
                         sizeof(t_saveastemplatewindow), nullptr, 0);
  if (!c) return;
  class_addmethod(c, asMethod(windowNotify), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(windowClickInScreen), "clickinscreen", atomtype_cant, 0);
  class_addmethod(c, asMethod(windowMouseUp), "clickscreen_mouseup", atomtype_cant, 0);
  class_register(ps_box, c);
  g_open = hashtab_new(0);
  hashtab_flags(g_open, ownflag_reference);
  g_class = c;
}
