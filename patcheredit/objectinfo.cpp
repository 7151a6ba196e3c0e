// Reference entries: the page or help each kind opens. Names are cut to
// their fixed room before a suffix is added, never overrun.
#include "patcheredit/objectinfo.h"

#include <cstdio>
#include <cstring>

#include "patcheredit/jbox_assist.h"
#include "zel/eventcontext.h"
#include "zel/host/symbols.h"

namespace {

// An entry's name is used up to this many characters.
constexpr int kNameRoom = 511;

bool empty(const t_symbol *s) { return !s || !s->s_name[0]; }

void tellApplication(const char *message, t_symbol *value) {
  t_object *app = ps_zel->s_thing;
  if (!app || object_isnogood(app)) return;
  t_atom a;
  atom_setsym(&a, value);
  object_method_typed(app, gensym(message), 1, &a, nullptr);
}

void showDocument(const t_objectinfo *entry, const char *suffix) {
  char file[kNameRoom + 16];
  std::snprintf(file, sizeof file, "%.*s%s", kNameRoom, entry->name->s_name, suffix);
  tellApplication("showdoc", gensym(file));
}

// Code-export classes open under their own name, the others under the
// name the entry shows.
void openObjectHelp(const t_objectinfo *entry) {
  const char *name = entry->name->s_name;
  const bool quox = !std::strncmp(name, "quox_", 5);
  // The entry is no kernel object, so the context carries none.
  eventcontext_begin(12, 0, 0, nullptr);
  classname_openhelp(quox || empty(entry->displayname) ? name : entry->displayname->s_name);
  eventcontext_end();
}

}  // namespace

extern "C" {

void objectinfo_open(t_objectinfo *entry) {
  if (!entry || !entry->kind) return;
  t_symbol *kind = entry->kind;
  if (kind == ps_url) {
    if (!empty(entry->link)) tellApplication("launchbrowser", entry->link);
    return;
  }
  if (empty(entry->name)) return;
  if (kind == ps_tutorial)
    showDocument(entry, ".zeltut.xml");
  else if (kind == ps_vignette || kind == ps_topic)
    showDocument(entry, ".zelvig.xml");
  else if (kind == ps_object)
    openObjectHelp(entry);
}

}  // extern "C"
