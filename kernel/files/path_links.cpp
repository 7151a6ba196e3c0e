// What the path code asks of built parts outside it: the object model
// (projects, the remote path sync object), the format table and the logging
// API (see path_links_internal.h).

#include <strings.h>

#include <cstring>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/interfaces.h"
#include "kernel/files/fileformat_internal.h"
#include "kernel/files/path_file_internal.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/path_links_internal.h"
#include "zel/eventcontext.h"
#include "zel/fileformat.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/linklist.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/zellogger.h"

namespace zel::files::links {

namespace {

// The symbol's binding is read afresh on each call and no pointer is kept, so an object bound or
// unbound later is noticed. With no symbol or nothing bound it gives null, and both notifiers
// below then do nothing.
t_object *remoteSync() {
  t_symbol *s = ps_hashremotezelpathsync_instance;
  return s ? s->s_thing : nullptr;
}

// Widening through intptr_t keeps the sign: a folder id of -5 narrows back to -5 on the other
// side.
void *word(t_atom_long v) { return reinterpret_cast<void *>(static_cast<intptr_t>(v)); }

}  // namespace

void remotesync_pathadded(short path, short subfolders) {
  if (t_object *sync = remoteSync())
    object_method(sync, ps_notifypathadded, word(path), word(subfolders));
}

void remotesync_pathwillberemoved(short path) {
  if (t_object *sync = remoteSync()) object_method(sync, ps_notifypathwillberemoved, word(path));
}

bool startup_context_active() {
  // Walks outwards from the innermost context, so a start-up context still counts while others are
  // nested inside it.
  for (t_eventcontext *c = eventcontext_get(); c; c = c->ec_previous)
    if (c->ec_class == EVENTCONTEXT_CLASS_STARTUP) return true;
  return false;
}

namespace {

// The patcher is the object's "#P" entry (a patcher is its own), the top
// one its "toppatcher".
t_object *toppatcher(t_object *x) {
  t_object *patcher = nullptr;
  if (object_obex_lookup(x, ps_pound_P, &patcher) != 0 || !patcher)
    patcher = object_classname(x) == ps_jpatcher ? x : nullptr;
  if (!patcher || object_isnogood(patcher)) return nullptr;
  auto *top = static_cast<t_object *>(object_attr_getobj(patcher, ps_toppatcher));
  return top && !object_isnogood(top) ? top : nullptr;
}

}  // namespace

short patcher_folder() {
  for (t_eventcontext *c = eventcontext_get(); c; c = c->ec_previous) {
    // A context with no usable object doesn't end the search; the next outer one is tried.
    if (!c->ec_object || object_isnogood(c->ec_object)) continue;
    // The first top patcher found decides, even if its folder is 0. Callers such as readText
    // accept only negative ids here.
    if (t_object *top = toppatcher(c->ec_object))
      return static_cast<short>(object_attr_getlong(top, ps_vol));
  }
  return 0;
}

t_object *current_project() {
  // Only fills the call's out parameter and is then dropped; it hides the function of the same
  // name.
  t_object *toppatcher = nullptr;
  return zel::zelcore_get_interface()->event_getproject(&toppatcher);
}

short project_folder(t_object *project) {
  // The project isn't checked for null here, so callers must do that first, as readText does.
  return static_cast<short>(reinterpret_cast<intptr_t>(object_method(project, ps_getprojectpath)));
}

bool project_pathlist(t_object *project, std::vector<short> &ids) {
  // Cleared before asking, so a false return leaves no stale ids behind.
  ids.clear();
  auto *list = static_cast<t_linklist *>(object_method(project, ps_getpathlist));
  if (!list) return false;
  const t_atom_long n = linklist_getsize(list);
  for (t_atom_long i = 0; i < n; ++i)
    ids.push_back(static_cast<short>(reinterpret_cast<intptr_t>(linklist_getindex(list, static_cast<long>(i)))));
  linklist_chuck(list);  // the ids are no objects
  return true;
}

t_fourcc fileformat_type(FileRef &ref, bool sniff, const t_fourcc *types, long count) {
  if (ref.flags & FILEREF_FOLDER) {
    // A package whose type is 0 still counts as "fold".
    const t_fourcc type = fileref_ispackage(ref) && ref.type ? ref.type : fourcc("fold");
    if (!types || count <= 0) return type;
    for (long i = 0; i < count; ++i)
      if (types[i] == type) return type;
    return 0;
  }
  // A followed link is typed by its target, in the target's folder.
  char name[MAX_PATH_CHARS];
  path_lastname(ref.ref.path.c_str(), name);
  // For a followed link, 0 forces the look-up below, which takes the folder from the target's
  // parent.
  short folder = ref.wasalias ? 0 : ref.folder;
  if (!folder) {
    PathObject parent;
    if (!platform::refParent(ref.ref, parent.folder) || !(folder = pathobject_genpath_pack(parent))) return 0;
  }
  t_fourcc type = 0;
  // The type is handed on only when the test succeeds; otherwise whatever it holds is ignored.
  return fileformat_filetype_foldertest(name, folder, &type, types, count, sniff, 0) ? type : 0;
}

std::string fileformat_stripappsuffix(const std::string &name) {
  char text[MAX_PATH_CHARS];
  path_copycut(text, name);
  if (format::built()) {
    const t_fourcc app = fourcc("APPL");
    fileformat_stripsuffix(text, &app, 1);
    return text;
  }
  // Before the format table exists: its built-in suffix of the type.
  constexpr const char kSuffix[] = ".app";
  // sizeof counts the closing null, so n is 4.
  const size_t n = sizeof kSuffix - 1;
  // The strict comparison leaves a name that is just ".app" whole, while "Tool.APP" (8 characters)
  // becomes "Tool".
  if (name.size() > n && strcasecmp(name.c_str() + name.size() - n, kSuffix) == 0)
    return name.substr(0, name.size() - n);
  return name;
}

void existingfile_clear() { path_setexistingfile(nullptr, 0); }

bool tempfolder(PathObject &out) { return pathobject_tempfolder(out) == 0; }

// Passing the text through "%s" keeps a percent sign in it from being read as a format directive.
void log_line(int level, const char *text) { zellogger_log(nullptr, level, "%s", text); }

}  // namespace zel::files::links
