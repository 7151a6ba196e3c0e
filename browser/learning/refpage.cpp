// The reference-page names of classes and objects, the method flags of
// references, and the look-ups that find nothing in this system.

#include "browser/learning/refpage.h"

#include <cstdio>
#include <cstring>

#include "zel/host/method.h"
#include "zel/host/refpage_hooks.h"
#include "zel/host/symbols.h"

namespace zel::learning {
namespace {

bool startsWith(const char *text, const char *prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

t_symbol *sym(const char *text) { return gensym(text); }

// The object's "refpagename" answer into a cleared buffer; false without
// the method.
bool askRefpagename(t_object *x, char *buffer) {
  if (!x || !zgetfn(x, sym("refpagename"))) return false;
  buffer[0] = 0;
  object_method(x, sym("refpagename"), buffer);
  buffer[kPageNameBytes - 1] = 0;
  return true;
}

bool wrapperListed(t_symbol *helpname) {
  t_nametab_helpfiles *files = nametab_filenames_for_helpname(helpname);
  if (!files) return false;
  t_symbol *wrapper = sym("qv.wrapper~");
  const t_atom_long n = files->count < NAMETAB_MAX_HELPFILES ? files->count : NAMETAB_MAX_HELPFILES;
  for (t_atom_long i = 0; i < n; ++i)
    if (files->names[i] == wrapper) return true;
  return false;
}

}  // namespace

t_symbol *refpageName(t_symbol *classname, t_object *x) {
  if (!classname) return nullptr;
  const char *name = classname->s_name;
  if (!std::strcmp(name, "rvx.qt.movie") || !std::strcmp(name, "rvx.qt.grab") || !std::strcmp(name, "rvx.qt.record"))
    return classname;
  char help[256] = {0};
  if (!nametab_helpname(help, classname)) return std::strcmp(name, "jpatcher") ? classname : sym("patcher");
  char answer[kPageNameBytes] = {0};
  if (startsWith(name, "qv.")) {
    if (wrapperListed(gensym(help)) && !startsWith(help, "qv.")) {
      char page[512];
      std::snprintf(page, sizeof page, "qv.%s", help);
      return gensym(page);
    }
    // The object may name the page; else the class is its own page.
    if (askRefpagename(x, answer) && answer[0]) return gensym(answer);
    return classname;
  }
  if (startsWith(name, "qvs.")) {
    if (askRefpagename(x, answer) && answer[0]) return gensym(answer);
    return gensym(help);
  }
  if (askRefpagename(x, answer) && answer[0]) return gensym(answer);
  return gensym(help);
}

}  // namespace zel::learning

using zel::learning::kPageNameBytes;

extern "C" {

t_symbol *object_refpage_objname2objname(t_symbol *classname) { return zel::learning::refpageName(classname, nullptr); }

void object_getrefpagefilename(t_object *x, char *buffer) {
  if (!x || !buffer) return;
  t_symbol *s = gensym("refpagename");
  if (!zgetfn(x, s)) return;
  // The method writes into a buffer of ours, so a long answer is cut
  // rather than written past the caller's.
  char answer[kPageNameBytes] = {0};
  object_method(x, s, answer);
  answer[kPageNameBytes - 1] = 0;
  std::memcpy(buffer, answer, std::strlen(answer) + 1);
}

void object_getrefpagefilename_ext(t_object *x, void *, char *buffer) { object_getrefpagefilename(x, buffer); }

long object_classname_isquox(t_symbol *space, t_symbol *classname, t_symbol **rest) {
  if (!classname || (space && space != ps_quox)) return 0;
  if (std::strncmp(classname->s_name, "quox_", 5) != 0) return 0;
  if (rest) *rest = gensym(classname->s_name + 5);
  return 1;
}

t_object *object_refpage_get_class_info_fromclassname(t_symbol *) { return nullptr; }
t_object *object_refpage_get_class_info_fromclassname_ex(t_symbol *, t_symbol *) { return nullptr; }
t_object *object_refpage_get_class_info(t_object *, ...) { return nullptr; }
t_object *object_refpage_get_fallback_dictionary_item(t_object *, t_symbol *) { return nullptr; }
void object_gethelpfilename(t_object *, char *) {}
t_symbol *object_gethelpfiletab(t_object *) { return ps_; }

long object_refpage_method_is_groupreference(t_object *, t_object *methodobject) {
  return methodobject && object_attr_getlong(methodobject, gensym("groupreference")) != 0;
}

long object_refpage_method_is_undocumented(t_object *x, t_object *methodobject, long flags) {
  if (!methodobject) return 0;
  if (object_attr_getlong(methodobject, ps_undocumented) || object_attr_getlong(methodobject, ps_obsolete)) return 1;
  if (!(flags & REFPAGE_FLAG_QVWRAPPER) && object_attr_getlong(methodobject, gensym("qvwrappermethod"))) return 1;
  if (!(flags & REFPAGE_FLAG_SNAPSHOT) && object_attr_getlong(methodobject, ps_snapshot)) return 1;
  // At most 32 help names are read, never more than the array holds.
  t_symbol *names[32] = {};
  long n = object_attr_getsym_array(methodobject, gensym("undocumentedfor"), 32, names);
  if (n <= 0 || !x || !zgetfn(x, ps_helpname)) return 0;
  if (n > 32) n = 32;
  // The object writes into a generous buffer; its help name is cut at 255.
  char scratch[MAX_PATH_CHARS] = {0};
  object_method(x, ps_helpname, scratch);
  scratch[255] = 0;
  if (!scratch[0]) return 0;
  t_symbol *help = gensym(scratch);
  for (long i = 0; i < n; ++i)
    if (names[i] == help) return 1;
  return 0;
}

}  // extern "C"

namespace zel::learning {

// The layers below the browser find these through the symbols.
void bindRefpageHooks() {
  refpagehooks::classInfoSymbol()->s_thing =
      reinterpret_cast<t_object *>(asMethod(object_refpage_get_class_info_fromclassname_ex));
  refpagehooks::pageNameSymbol()->s_thing = reinterpret_cast<t_object *>(asMethod(object_refpage_objname2objname));
  refpagehooks::refpageFileSymbol()->s_thing = reinterpret_cast<t_object *>(asMethod(object_getrefpagefilename_ext));
  refpagehooks::helpFileSymbol()->s_thing = reinterpret_cast<t_object *>(asMethod(object_gethelpfilename));
}

void unbindRefpageHooks() {
  refpagehooks::classInfoSymbol()->s_thing = nullptr;
  refpagehooks::pageNameSymbol()->s_thing = nullptr;
  refpagehooks::refpageFileSymbol()->s_thing = nullptr;
  refpagehooks::helpFileSymbol()->s_thing = nullptr;
}

}  // namespace zel::learning
