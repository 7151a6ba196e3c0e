// The view as the document its window saves: the file types and default
// extension a save-as proposes, the owner's own save, and the save itself,
// which the patcher's writer does. The window takes 0 from "saveto" as a
// written file, so every path that writes nothing answers non-zero.
#include <cstring>

#include "patcher/jpatcher_internal.h"
#include "patcherview/patcherview_internal.h"
#include "zel/atom_text.h"
#include "zel/class.h"
#include "zel/fileformat.h"
#include "zel/jpatcher_document.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zel_core.h"

namespace zel::patcherview {
namespace {

// Callers of "getdefext" give a buffer of at least this many bytes.
constexpr size_t kExtBytes = 9;

t_symbol *S(const char *s) { return gensym(s); }

bool ownerAnswers(t_patcherview *x, const char *message) { return x->owner && zgetfn(x->owner, S(message)); }

long answerOf(void *r) { return (long)(t_ptr_int)r; }

long gettypelist(t_patcherview *x, short *count, t_fourcc **types) {
  if (!x || !count || !types) return -1;
  if (ownerAnswers(x, "gettypelist")) return answerOf(object_method(x->owner, S("gettypelist"), x, count, types));
  auto *list = static_cast<t_fourcc *>(sysmem_newptr(sizeof(t_fourcc)));
  if (!list) return -1;
  list[0] = jpatcher_filetype(x->patcher);
  *types = list;
  *count = 1;
  return 0;
}

long getdeftype(t_patcherview *x, t_fourcc *type) {
  if (!x || !type) return -1;
  if (ownerAnswers(x, "getdeftype")) return answerOf(object_method(x->owner, S("getdeftype"), x, type));
  *type = jpatcher_filetype(x->patcher);
  return 0;
}

// A patcher read from the old text format out of a ".help" file.
bool isOldHelpFile(t_object *patcher) {
  auto *p = zel::patcher::asPatcher(patcher);
  if (!p || !p->imported || !p->sourcefilename || !p->sourcefilename->s_name[0]) return false;
  char suffix[FILEFORMAT_SUFFIX_CHARS] = "";
  fileformat_suffix(p->sourcefilename->s_name, suffix);
  return std::strcmp(suffix, ".help") == 0;
}

const char *defaultExtension(t_object *patcher) {
  if (isOldHelpFile(patcher)) return ".zelhelp";
  t_symbol *first = fileformat_typetofirstsuffix(jpatcher_filetype(patcher), nullptr);
  return first && first->s_name[0] ? first->s_name : ".zelpat";
}

// A suffix longer than the buffer is cut rather than written past it.
long getdefext(t_patcherview *x, char *ext) {
  if (!x || !ext) return -1;
  if (ownerAnswers(x, "getdefext")) return answerOf(object_method(x->owner, S("getdefext"), x, ext));
  strncpy_zero(ext, defaultExtension(x->patcher), (long)kExtBytes);
  return 0;
}

long rawsave(t_patcherview *x, t_atom_long *handled) {
  if (!x || !ownerAnswers(x, "rawsave")) return -1;
  if (handled) *handled = 1;
  return answerOf(object_method(x->owner, S("rawsave"), handled));
}

// Flag 1 (the file is the containing document's) lets the writer hand the
// save to the patcher that owns that file.
long saveto(t_patcherview *x, const char *name, t_ptr_int path, t_ptr_int flags) {
  if (!x || !x->patcher || !name || !name[0]) return -1;
  if (zel_target_flags_get() & ZEL_TARGET_RUNTIME) return -1;
  return (long)jpatcher_saveto(x->patcher, &x->ob, name, (short)path, (long)(flags & 1));
}

long windowSave(t_patcherview *x, const char *message) {
  if (!x || !x->window || !zgetfn(x->window, S(message))) return -1;
  return answerOf(object_method(x->window, S(message)));
}

long rawwindsave(t_patcherview *x) { return windowSave(x, "save"); }
long rawwindsaveas(t_patcherview *x) { return windowSave(x, "saveas"); }

}  // namespace

void addDocumentMethods(t_class *c) {
  addPrivateMethod(c, gettypelist, "gettypelist");
  addPrivateMethod(c, getdeftype, "getdeftype");
  addPrivateMethod(c, getdefext, "getdefext");
  addPrivateMethod(c, rawsave, "rawsave");
  addPrivateMethod(c, saveto, "saveto");
  addPrivateMethod(c, rawwindsave, "rawwindsave");
  addPrivateMethod(c, rawwindsaveas, "rawwindsaveas");
}

}  // namespace zel::patcherview
