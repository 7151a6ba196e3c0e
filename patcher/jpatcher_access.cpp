// The patcher accessors that the query file does not hold: each names one
// attribute of the patcher and goes through the kernel's attribute calls.
// The two background colours: "bgcolor" is the locked one.

#include "patcher/jpatcher_internal.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"

using namespace zel::patcher;

namespace zel::patcher {

void setHoldingBox(Patcher *x, t_object *box) {
  if (!x) return;
  if (x->boxwatcher) freeobject(x->boxwatcher);
  x->boxwatcher = box ? objectdeletionwatcher_new(box) : nullptr;
  x->box = box;
}

t_object *liveHoldingBox(Patcher *x) {
  if (!x || !x->box || !x->boxwatcher) return nullptr;
  if (!objectdeletionwatcher_wasobjectdeleted(x->boxwatcher)) return x->box;
  // Gone: forget it, so nothing reads it later.
  setHoldingBox(x, nullptr);
  return nullptr;
}

}  // namespace zel::patcher

namespace {

char patcherChar(t_object *patcher, const char *name) {
  return asPatcher(patcher) ? object_attr_getchar(patcher, sym(name)) : 0;
}

t_zel_err getRect(t_object *patcher, const char *name, double rect[4]) {
  t_rect r;
  if (!asPatcher(patcher) || !rect) return KERR_GENERIC;
  t_zel_err err = object_attr_get_rect(patcher, sym(name), &r);
  if (err != KERR_NONE) return err;
  rect[0] = r.x, rect[1] = r.y, rect[2] = r.width, rect[3] = r.height;
  return KERR_NONE;
}

t_zel_err setRect(t_object *patcher, const char *name, const double rect[4]) {
  if (!asPatcher(patcher) || !rect) return KERR_GENERIC;
  const t_rect r{rect[0], rect[1], rect[2], rect[3]};
  return object_attr_set_rect(patcher, sym(name), &r);
}

}  // namespace

extern "C" {

long jpatcher_is_patcher(t_object *object) {
  return object && !object_isnogood(object) && object_classname(object) == ps_jpatcher ? 1 : 0;
}

char jpatcher_get_noedit(t_object *patcher) { return patcherChar(patcher, "noedit"); }
char jpatcher_get_dirty(t_object *patcher) { return patcherChar(patcher, "dirty"); }
t_zel_err jpatcher_set_dirty(t_object *patcher, char dirty) {
  return asPatcher(patcher) ? object_attr_setchar(patcher, ps_dirty, dirty) : KERR_GENERIC;
}
char jpatcher_get_bglocked(t_object *patcher) { return patcherChar(patcher, "bglocked"); }
char jpatcher_get_imprint(t_object *patcher) { return patcherChar(patcher, "imprint"); }

t_object *jpatcher_get_collective(t_object *patcher) {
  return asPatcher(patcher) ? static_cast<t_object *>(object_attr_getobj(patcher, ps_collective)) : nullptr;
}
t_symbol *jpatcher_get_zelclass(t_object *patcher) {
  return asPatcher(patcher) ? object_attr_getsym(patcher, ps_zelclass) : nullptr;
}
t_symbol *jpatcher_get_parentclass(t_object *patcher) {
  return asPatcher(patcher) ? object_attr_getsym(patcher, ps_parentclass) : nullptr;
}

t_zel_err jpatcher_get_defrect(t_object *patcher, double rect[4]) { return getRect(patcher, "defrect", rect); }
t_zel_err jpatcher_set_defrect(t_object *patcher, const double rect[4]) { return setRect(patcher, "defrect", rect); }

t_zel_err jpatcher_get_locked_bgcolor(t_object *patcher, t_jrgba *out) {
  return asPatcher(patcher) ? getColourAttr(patcher, "locked_bgcolor", out) : KERR_GENERIC;
}
t_zel_err jpatcher_get_editing_bgcolor(t_object *patcher, t_jrgba *out) {
  return asPatcher(patcher) ? getColourAttr(patcher, "editing_bgcolor", out) : KERR_GENERIC;
}
t_zel_err jpatcher_get_bgcolor(t_object *patcher, t_jrgba *out) { return jpatcher_get_locked_bgcolor(patcher, out); }
t_zel_err jpatcher_set_bgcolor(t_object *patcher, const t_jrgba *c) {
  return asPatcher(patcher) ? setColourAttr(patcher, "locked_bgcolor", c) : KERR_GENERIC;
}

long jpatcher_get_fileversion(t_object *patcher) { return (long)(signed char)patcherChar(patcher, "fileversion"); }
long jpatcher_get_currentfileversion(void) { return 1; }

// The holding box even while that box is still being made: the box its
// watcher says lives, else the box the document being read names. A freed
// box is never read, not even for its magic word.
t_object *jpatcher_get_box_loadsafe(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x) return nullptr;
  if (t_object *box = liveHoldingBox(x)) return box;
  t_object *stored = nullptr;
  if (object_obex_lookup(patcher, ps_hashbox, &stored) == KERR_NONE && stored) return stored;
  return nullptr;
}

// The data types the clipboard holds now.
void *jclipboard_datatypes(void) {
  t_object *clipboard = static_cast<t_object *>(object_new(ps_nobox, ps_clipboard));
  if (!clipboard) return nullptr;
  void *types = object_method(clipboard, ps_datatypes);
  freeobject(clipboard);
  return types;
}

}  // extern "C"
