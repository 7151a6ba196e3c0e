// The font-name map: old font names found in documents and their present
// substitutes. The application object fills it (main thread); the mapping
// list holds one entry per name, the saved list every entry given.

#include "objects/message/fontmap_testing.h"
#include "objects/message/internals.h"
#include "zel/linklist.h"
#include "zel/sysmem.h"

namespace {

struct FontMapEntry {
  t_symbol *name;
  t_symbol *substitute;
  t_atom_long generic;
};

t_linklist *g_mapping = nullptr;
t_linklist *g_saved = nullptr;

FontMapEntry *newEntry(t_symbol *name, t_symbol *substitute, bool generic) {
  auto *e = static_cast<FontMapEntry *>(sysmem_newptr(sizeof(FontMapEntry)));
  if (!e) return nullptr;
  e->name = name;
  e->substitute = substitute;
  e->generic = generic ? 1 : 0;
  return e;
}

FontMapEntry *entryOf(t_symbol *name) {
  if (!g_mapping) return nullptr;
  const t_atom_long n = linklist_getsize(g_mapping);
  for (long i = 0; i < n; ++i) {
    auto *e = static_cast<FontMapEntry *>(linklist_getindex(g_mapping, i));
    if (e && e->name == name) return e;
  }
  return nullptr;
}

}  // namespace

namespace zel::message {

t_linklist *fontmapList(bool saved) { return saved ? g_saved : g_mapping; }

}  // namespace zel::message

extern "C" {

void fontmap_init(void) {
  if (!g_mapping) g_mapping = linklist_new();
  if (!g_saved) g_saved = linklist_new();
}

void fontmap_setmapping(t_symbol *name, t_symbol *substitute, long generic, long saving) {
  if (!name || !substitute) return;
  fontmap_init();
  if (saving) {
    if (FontMapEntry *e = newEntry(name, substitute, generic)) linklist_append(g_saved, e);
    return;
  }
  if (FontMapEntry *e = entryOf(name)) {
    e->substitute = substitute;
    return;
  }
  if (FontMapEntry *e = newEntry(name, substitute, generic)) linklist_append(g_mapping, e);
}

t_symbol *fontmap_getmapping(t_symbol *name, long *found) {
  FontMapEntry *e = entryOf(name);
  if (found) *found = e ? 1 : 0;
  return e ? e->substitute : name;
}

}  // extern "C"
