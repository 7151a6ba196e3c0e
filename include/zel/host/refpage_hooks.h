// The documentation functions the browser binds to symbols, for the editing
// layers below it (which may not include or link the browser). Each call
// gives the caller's own answer while nothing is bound.
#pragma once

#include "zel/host/method.h"
#include "zel/symbol.h"

namespace zel::refpagehooks {

inline t_symbol *classInfoSymbol() { return gensym("##object_refpage_get_class_info_fromclassname_ex##"); }
inline t_symbol *pageNameSymbol() { return gensym("##object_refpage_objname2objname##"); }
inline t_symbol *refpageFileSymbol() { return gensym("##object_getrefpagefilename_ext##"); }
inline t_symbol *helpFileSymbol() { return gensym("##object_gethelpfilename##"); }

// The class information of (space, class), or null.
inline t_object *classInfo(t_symbol *space, t_symbol *classname) {
  void *fn = classInfoSymbol()->s_thing;
  return fn ? invoke<t_object *>(fn, space, classname) : nullptr;
}

// The class's reference-page name, or the class name while nothing is bound.
inline t_symbol *pageName(t_symbol *classname) {
  void *fn = pageNameSymbol()->s_thing;
  return fn ? invoke<t_symbol *>(fn, classname) : classname;
}

// True when bound: the object's page name is then in the buffer (which
// keeps what it held when the object names none).
inline bool refpageFile(t_object *x, char *buffer) {
  void *fn = refpageFileSymbol()->s_thing;
  if (!fn) return false;
  invoke<void>(fn, x, static_cast<void *>(nullptr), buffer);
  return true;
}

// True when bound; the buffer keeps what it held when no help file is known.
inline bool helpFile(t_object *x, char *buffer) {
  void *fn = helpFileSymbol()->s_thing;
  if (!fn) return false;
  invoke<void>(fn, x, buffer);
  return true;
}

}  // namespace zel::refpagehooks
