// The class "toolbarsearchbar": the search field control. A search goes to
// the owner of the frame's own patcher view when that owner has a
// "performsearch" method of its own (given the text as a symbol, as every
// owner registers it through class_addperformsearch), else to the unified browser as
// "#search/<the text, URL-encoded>".
#include <string>

#include "patcherframe/PatcherToolbarItemComponent.h"
#include "patcherframe/ToolbarSearchBarComponent.h"
#include "patcherframe/toolbarcontrol.h"
#include "zel/attribute.h"
#include "zel/charset.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/symbol.h"
#include "zel/atom.h"
#include "zel/jcolor.h"
#include "zel/object.h"
#include "zel/object_attr.h"

using namespace zel::patcherframe::controls;

namespace {

t_class *g_class = nullptr;

const char *const kLinkedColours[] = {"toolbar_enabled_off", "toolbar_searchbar_background",
                                      "toolbar_searchbar_text", "toolbar_searchbar_hilite",
                                      "toolbar_searchbar_emptytext"};

t_symbol *sym_performsearch() { return ps_performsearch; }

t_symbol *sym_dummycolor() { return ps_dummycolor; }

void *toolbarsearchbar_new(void *item, void *definition) {
  t_object *x = toolbarcontrol_alloc(g_class, item, definition);
  if (!x) return nullptr;
  for (const char *id : kLinkedColours) jcolor_linkcolor(x, gensym(id), sym_dummycolor());
  return x;
}

void toolbarsearchbar_free(t_toolbarsearchbar *) {}

void toolbarsearchbar_createcomponent(t_toolbarsearchbar *x, juce::Component **out) {
  toolbarcontrol_handover(&x->base, new ToolbarSearchBarComponent(x->base.item, &x->base.ob, x->base.definition),
                          out);
}

// The owner's own "performsearch": a class's catch-all handler is none.
method ownerSearch(t_toolbarsearchbar *x, t_object **owner) {
  *owner = toolbarcontrol_frameowner(x->base.item);
  return *owner ? my_object_getmethod(*owner, sym_performsearch()) : nullptr;
}

void toolbarsearchbar_wantslivesearch(t_toolbarsearchbar *x, t_object **owner, method *fn) {
  t_object *o = nullptr;
  method m = ownerSearch(x, &o);
  if (owner) *owner = o;
  if (fn) *fn = m;
}

void openBrowserOn(const char *text) {
  // Each byte may become three: the buffer holds the whole encoded text,
  // so no search is ever cut short.
  std::string encoded(std::char_traits<char>::length(text) * 3 + 1, '\0');
  charset_urlencode(text, &encoded[0]);
  const std::string location = "#search/" + std::string(encoded.c_str());
  t_atom a;
  atom_setsym(&a, gensym(location.c_str()));
  if (t_object *made = static_cast<t_object *>(object_new_typed(ps_nobox, ps_unibrowser, 1, &a))) object_free(made);
}

void toolbarsearchbar_performsearch(t_toolbarsearchbar *x, t_symbol *text) {
  if (!text) text = ps_;
  t_object *owner = nullptr;
  if (method m = ownerSearch(x, &owner)) {
    zel::invoke<void>(m, owner, text);
    return;
  }
  openBrowserOn(text->s_name);
}

void toolbarsearchbar_setsearchtext(t_toolbarsearchbar *x, const char *text) {
  auto *c = dynamic_cast<ToolbarSearchBarComponent *>(x->base.component);
  if (!c) return;
  c->getEditor().setText(juce::String::fromUTF8(text ? text : ""), false);
  c->getField().updateClearButton();
}

t_zel_err toolbarsearchbar_setdummycolor(t_toolbarsearchbar *x, void *, long, t_atom *) {
  if (auto *c = dynamic_cast<ToolbarSearchBarComponent *>(x->base.component)) c->updateColors();
  return KERR_NONE;
}

}  // namespace

void toolbarsearchbar_initclass(void) {
  if (g_class) return;
  t_class *c = toolbarcontrol_class_new("toolbarsearchbar", sizeof(t_toolbarsearchbar),
                                        zel::asMethod(toolbarsearchbar_new), zel::asMethod(toolbarsearchbar_free));
  class_addmethod(c, zel::asMethod(toolbarsearchbar_createcomponent), "createcomponent", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbarsearchbar_performsearch), "performsearch", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbarsearchbar_wantslivesearch), "wantslivesearch", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbarsearchbar_setsearchtext), "setsearchtext", atomtype_cant, 0);
  class_addattr(
      c, attr_offset_array_new("dummycolor", ps_float64, 4, 0, nullptr, zel::asMethod(toolbarsearchbar_setdummycolor),
                               0, (long)offsetof(t_toolbarsearchbar, dummycolor)));
  class_attr_addattr_parse(c, "dummycolor", "paint", ps_long, 0, "1");
  toolbarcontrol_register(c);
  g_class = c;
}
