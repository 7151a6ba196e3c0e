// The low-load contexts: while a device document (code 1027) or a patcher
// inside an audio-side patcher object (code 1026) loads, a loading context
// (class 8) is open on an information dictionary, and the first patcher
// asked about claims the place of the device's own patcher.

#include "kernel/core/common_symbols_internal.h"
#include "kernel/files/devicedoc_internal.h"
#include "zel/devicedoc.h"
#include "zel/dictionary.h"
#include "zel/eventcontext.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/symbol.h"

namespace {

bool isDictionary(t_object *x) { return x && !object_isnogood(x) && object_classname(x) == ps_dictionary; }

long claim(t_atom_long code, t_object *patcher) {
  t_dictionary *info = zel::files::device::innermostInfo(code);
  if (!info) return 0;
  t_symbol *key = ps_patcher;
  if (!patcher) {
    // Held as a reference: removing it frees nothing.
    dictionary_chuckentry(info, key);
    return 1;
  }
  t_object *held = nullptr;
  if (dictionary_getobject(info, key, &held) == 0 && held) return held == patcher ? 1 : 0;
  dictionary_appendobject_flags(info, key, patcher, ownflag_reference);
  return 1;
}

}  // namespace

namespace zel::files::device {

t_dictionary *innermostInfo(t_atom_long code, t_atom_long code2) {
  for (t_eventcontext *c = eventcontext_get(); c; c = c->ec_previous) {
    if (c->ec_class != EVENTCONTEXT_CLASS_LOADING || (c->ec_code != code && (!code2 || c->ec_code != code2)))
      continue;
    return isDictionary(c->ec_object) ? reinterpret_cast<t_dictionary *>(c->ec_object) : nullptr;
  }
  return nullptr;
}

}  // namespace zel::files::device

extern "C" {

long fileutils_is_lowload_tzdv(t_object *patcher) { return claim(EVENTCONTEXT_CODE_TZDV, patcher); }

long fileutils_is_lowload_zeltilde(t_object *patcher) { return claim(EVENTCONTEXT_CODE_ZELTILDE, patcher); }

t_dictionary *fileutils_get_tzdv_info(void) {
  return zel::files::device::innermostInfo(EVENTCONTEXT_CODE_ZELTILDE, EVENTCONTEXT_CODE_TZDV);
}

}  // extern "C"
