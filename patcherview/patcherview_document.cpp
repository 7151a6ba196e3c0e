// The view as the document its window saves: the file types and default
// extension a save-as proposes, the owner's own save, and the save itself,
// which the patcher's writer does. The window takes 0 from "saveto" as a
// written file, so every path that writes nothing answers non-zero.
#include <cstdio>
#include <cstring>
#include <vector>

#include "zel/host/jmenu.h"
#include "zel/host/jpatcher.h"
#include "zel/host/patcher_access.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/stringutils.h"
#include "patcherview/patcherview_internal.h"
#include "zel/atom_text.h"
#include "zel/class.h"
#include "zel/fileformat.h"
#include "zel/jpatcher_document.h"
#include "zel/object.h"
#include "zel/obex.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zel_core.h"

namespace zel::patcherview {
namespace {

// Callers of "getdefext" give a buffer of at least this many bytes.
constexpr size_t kExtBytes = 9;

bool ownerAnswers(t_patcherview *x, t_symbol *message) { return x->owner && zgetfn(x->owner, message); }

long answerOf(void *r) { return (long)(t_ptr_int)r; }

long gettypelist(t_patcherview *x, short *count, t_fourcc **types) {
  if (!x || !count || !types) return -1;
  if (ownerAnswers(x, ps_gettypelist)) return answerOf(object_method(x->owner, ps_gettypelist, x, count, types));
  auto *list = static_cast<t_fourcc *>(sysmem_newptr(sizeof(t_fourcc)));
  if (!list) return -1;
  list[0] = jpatcher_filetype(x->patcher);
  *types = list;
  *count = 1;
  return 0;
}

long getdeftype(t_patcherview *x, t_fourcc *type) {
  if (!x || !type) return -1;
  if (ownerAnswers(x, ps_getdeftype)) return answerOf(object_method(x->owner, ps_getdeftype, x, type));
  *type = jpatcher_filetype(x->patcher);
  return 0;
}

// A patcher read from the old text format out of a ".help" file.
bool isOldHelpFile(t_object *patcher) {
  t_symbol *source = zel::patcher::sourceFileNameOf(patcher);
  if (!zel::patcher::imported(patcher) || !source || !source->s_name[0]) return false;
  char suffix[FILEFORMAT_SUFFIX_CHARS] = "";
  fileformat_suffix(source->s_name, suffix);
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
  if (ownerAnswers(x, ps_getdefext)) return answerOf(object_method(x->owner, ps_getdefext, x, ext));
  strncpy_zero(ext, defaultExtension(x->patcher), (long)kExtBytes);
  return 0;
}

long rawsave(t_patcherview *x, t_atom_long *handled) {
  if (!x || !ownerAnswers(x, ps_rawsave)) return -1;
  if (handled) *handled = 1;
  return answerOf(object_method(x->owner, ps_rawsave, handled));
}

// Flag 1 (the file is the containing document's) lets the writer hand the
// save to the patcher that owns that file.
long saveto(t_patcherview *x, const char *name, t_ptr_int path, t_ptr_int flags) {
  if (!x || !x->patcher || !name || !name[0]) return -1;
  if (zel_target_flags_get() & ZEL_TARGET_RUNTIME) return -1;
  return (long)jpatcher_saveto(x->patcher, &x->ob, name, (short)path, (long)(flags & 1));
}

long windowSave(t_patcherview *x, t_symbol *message) {
  if (!x || !x->window || !zgetfn(x->window, message)) return -1;
  return answerOf(object_method(x->window, message));
}

// A parent's item text: its name, else its window title, without leading
// brackets; cut to the item buffer.
void parentText(t_object *patcher, char (&text)[256]) {
  t_symbol *name = jpatcher_get_name(patcher);
  if (!name || !name->s_name[0]) name = object_attr_getsym(patcher, ps_title);
  std::snprintf(text, sizeof text, "%s", name ? name->s_name : "");
  debracket(text);
}

void listparents(t_patcherview *x, _jmenu *menu, _jcommand *command) {
  if (!x || !x->patcher || !menu) return;
  std::vector<t_object *> chain;
  for (t_object *p = jpatcher_get_parentpatcher(x->patcher); p && chain.size() < 1024; p = jpatcher_get_parentpatcher(p))
    chain.push_back(p);
  if (chain.empty()) {
    _jmenuitem *item = nullptr;
    zel::uikit::menus::jmenu_addenum2(menu, command, "Parent", &item);
    if (item) zel::uikit::menus::jmenuitem_enable(item, 0);
    return;
  }
  // The top-level patcher first; each item keeps its levels above the direct parent.
  for (long level = (long)chain.size() - 1; level >= 0; --level) {
    char text[256];
    parentText(chain[level], text);
    _jmenuitem *item = nullptr;
    zel::uikit::menus::jmenu_addenum3(menu, command, text, &item, jpatcher_canbevisible(chain[level]) ? 1 : 0);
    if (item) item->value = level;
  }
}

void popupmenu(t_patcherview *x, _jmenu *menu, long px, long py) {
  if (!x || !menu) return;
  t_object *target = &x->ob;
  if (x->window) {
    auto *wind = zgetfn(x->window, ps_getwind) ? static_cast<t_object *>(object_method(x->window, ps_getwind)) : nullptr;
    target = wind ? wind : x->window;
  }
  zel::uikit::menus::jmenu_popup(menu, target, px, py, nullptr);
}

t_object *subpatcher(t_patcherview *x, long index, void *) { return index == 0 && x ? x->patcher : nullptr; }

long rawwindsave(t_patcherview *x) { return windowSave(x, ps_save); }
long rawwindsaveas(t_patcherview *x) { return windowSave(x, ps_saveas); }

// No audio runs here: the state is kept for the toolbar to show.
void audiomute(t_patcherview *x, t_atom_long on) {
  object_obex_storelong(x, gensym("audiomute"), on ? 1 : 0);
  object_method(x, gensym("commandupdate"));
}

}  // namespace

void addDocumentMethods(t_class *c) {
  addPrivateMethod(c, gettypelist, "gettypelist");
  addPrivateMethod(c, getdeftype, "getdeftype");
  addPrivateMethod(c, getdefext, "getdefext");
  addPrivateMethod(c, rawsave, "rawsave");
  addPrivateMethod(c, saveto, "saveto");
  addPrivateMethod(c, rawwindsave, "rawwindsave");
  addPrivateMethod(c, rawwindsaveas, "rawwindsaveas");
  addPrivateMethod(c, rawwindsaveas, "windsaveas");
  addPrivateMethod(c, audiomute, "audiomute");
  addPrivateMethod(c, listparents, "listparents");
  addPrivateMethod(c, popupmenu, "popupmenu");
  addPrivateMethod(c, subpatcher, "subpatcher");
}

}  // namespace zel::patcherview
