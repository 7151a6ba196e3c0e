/*
 * Builds a patcher from a dictionary while "#P" and "#B" are unbound, then locks it and turns off
 * its scroll bars.
 */
#include "tools/toplevelpatcher.h"

#include "zel/atom.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

namespace zel::tools {

t_object *toplevelpatcher_new(struct _dictionary *d) {
  if (!d) return nullptr;
  t_atom a;
  atom_setobj(&a, d);
  t_symbol *const hashP = ps_pound_P, *const hashB = ps_pound_B;
  t_object *const wasP = hashP->s_thing, *const wasB = hashB->s_thing;
  // Cleared only while the constructor runs, and put back before the null check so that a failed
  // creation restores them too.
  hashP->s_thing = hashB->s_thing = nullptr;
  auto *p = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &a));
  hashP->s_thing = wasP;
  hashB->s_thing = wasB;
  if (!p) return nullptr;
  object_attr_setlong(p, ps_locked, 1);
  object_attr_setlong(p, ps_enablehscroll, 0);
  object_attr_setlong(p, ps_enablevscroll, 0);
  return p;
}

}  // namespace zel::tools
