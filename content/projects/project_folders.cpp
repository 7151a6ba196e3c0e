// Where projects live: the project folder of a project, the two default
// folders (projects and device projects) with the preference's rules, the
// project the current event runs for, and the operations the kernel asks
// of projects.

#include <cstring>
#include <string>

#include "content/projects/project_internal.h"
#include "content/projects/projectstate_testing.h"
#include "zel/host/symbols.h"

namespace zel::projects {

namespace {

constexpr const char *kProjects = "Projects";
constexpr const char *kLegacy = "Zel 6 Projects";
constexpr const char *kDevices = "Zel for Trelo Devices";

// An id of 0 means no folder is known at the moment. The text can still hold the wanted path, from
// which project_get_defaultpath can make the folder again.
struct DefaultFolder {
  short id = 0;
  std::string text;
};
DefaultFolder g_default[2];  // projects, devices

const char *targetName(long device) { return device ? kDevices : kProjects; }

bool isTargetName(const char *name, long device) {
  if (!name) return false;
  if (std::strcmp(name, targetName(device)) == 0) return true;
  return !device && std::strcmp(name, kLegacy) == 0;
}

// Id 0 and a failed look-up both give the empty string, which callers read as "no such folder".
std::string folderText(short id) {
  char text[MAX_PATH_CHARS];
  return id && path_topathname(id, "", text) == 0 ? text : "";
}

std::string ownName(short id, short *parent) {
  char name[MAX_PATH_CHARS] = "";
  short p = 0;
  if (path_getname(id, name, &p) != 0) return "";
  if (parent) *parent = p;
  return name;
}

// Makes (or finds) the target folder inside the folder and remembers it.
short setDefaultPath(short folder, long device) {
  if (!folder) return 0;
  std::string target = targetName(device);
  short parent = 0;
  std::string own = ownName(folder, &parent);
  // Given the target folder itself, step up to its parent so that the same folder is found again:
  // "Work/Projects" stays as it is instead of gaining a second "Projects" inside. The older name
  // is kept too, but only for ordinary projects.
  if (!device && own == kLegacy) {
    folder = parent;
    target = kLegacy;
  } else if (own == target) {
    folder = parent;
  }
  short made = 0;
  if (path_createfolder(folder, target.c_str(), &made) != 0 || !made) return 0;
  g_default[device ? 1 : 0].id = made;
  g_default[device ? 1 : 0].text = folderText(made);
  return made;
}

bool folderIsEmpty(short id) {
  t_folderstate *f = path_openfolder(id);
  // A folder that cannot be opened counts as not empty, which keeps cleanDefaultPath from deleting
  // it.
  if (!f) return false;
  char name[MAX_PATH_CHARS];
  t_fourcc type = 0;
  bool empty = !path_foldernextfile(f, &type, name, 0);
  path_closefolder(f);
  return empty;
}

// Deletes the remembered folder only when nothing is in it. The id is cleared but the text stays,
// so the folder can be made again on demand.
void cleanDefaultPath(long device) {
  short id = g_default[device ? 1 : 0].id;
  if (!id) return;
  short parent = 0;
  std::string own = ownName(id, &parent);
  if (own.empty() || !folderIsEmpty(id)) return;
  if (path_deletefolder(parent, own.c_str()) == 0) g_default[device ? 1 : 0].id = 0;
}

short existingFolder(const char *text) {
  short id = 0;
  char name[MAX_PATH_CHARS];
  // A name left over after the folder part means the text does not lead to an existing folder.
  if (!text || !*text || path_frompathname(text, &id, name) != 0 || name[0]) return 0;
  return id;
}

}  // namespace

void resetDefaultFoldersForTests() {
  g_default[0] = DefaultFolder();
  g_default[1] = DefaultFolder();
}

}  // namespace zel::projects

using namespace zel::projects;

extern "C" {

// Tries the remembered id while it still has a path, then the remembered text, then the user
// folder. Unlike project_getdefaultpotentialvol, this may create a folder on disk. It answers 0
// when even the last attempt fails.
short project_get_defaultpath(t_object *o) {
  long device = o && isDevice(P(o)) ? 1 : 0;
  DefaultFolder &d = g_default[device];
  if (d.id && !folderText(d.id).empty()) return d.id;
  if (!d.text.empty()) {
    short id = existingFolder(d.text.c_str());
    if (!id) {
      // The folder is gone, so its parent is taken and setDefaultPath makes the target inside it.
      char name[MAX_PATH_CHARS] = "";
      short parent = 0;
      if (path_frompotentialpathname(d.text.c_str(), &parent, name) == 0) id = parent;
    }
    if (id)
      if (short made = setDefaultPath(id, device)) return made;
  }
  return setDefaultPath(path_userzelfolder(), device);
}

short project_getdefaultpotentialvol(long device) {
  if (device) return g_default[1].id;
  if (g_default[0].id) return g_default[0].id;
  // Asking never makes the folder.
  short user = path_userzelfolder(), id = 0;
  if (!user) return 0;
  if (path_getpath(user, kProjects, &id) == 0 && id) return id;
  if (path_getpath(user, kLegacy, &id) == 0 && id) return id;
  return 0;
}

void project_getdefaultpotentialpath(char *buffer, long device) {
  if (!buffer) return;
  DefaultFolder &d = g_default[device ? 1 : 0];
  // A remembered text is answered without checking the disk. The buffer must hold MAX_PATH_CHARS
  // bytes, because strncpy pads up to that length.
  if (!d.text.empty()) {
    std::strncpy(buffer, d.text.c_str(), MAX_PATH_CHARS - 1);
    buffer[MAX_PATH_CHARS - 1] = 0;
    return;
  }
  // Without a text, this question can make the folder. If that fails, the buffer is left
  // untouched.
  short id = d.id ? d.id : setDefaultPath(path_userzelfolder(), device);
  std::string text = folderText(id);
  if (text.empty()) return;
  d.id = id;
  d.text = text;
  std::strncpy(buffer, text.c_str(), MAX_PATH_CHARS - 1);
  buffer[MAX_PATH_CHARS - 1] = 0;
}

// The text is both input and output: it is emptied when refused, otherwise replaced by the path
// really used, so it needs room for MAX_PATH_CHARS bytes.
void project_setdefaultpotentialpath(char *text, long device) {
  if (!text || !*text) return;
  char folder[MAX_PATH_CHARS] = "", name[MAX_PATH_CHARS] = "";
  path_splitnames(text, folder, name);
  if (!folder[0] || !name[0]) {
    text[0] = 0;
    return;
  }
  std::string result = text;
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  std::string target = targetName(device);
  short id = existingFolder(result.c_str());
  if (id) {
    // An existing folder is taken as the place for the target: "disk:/Work" becomes
    // "disk:/Work/Projects".
    if (!isTargetName(ownName(id, nullptr).c_str(), device)) result += "/" + target;
  } else {
    std::string last = result.substr(result.find_last_of('/') + 1);
    std::string parentText = result.substr(0, result.find_last_of('/'));
    std::string docs = folderText(path_userdocfolder());
    bool inDocs = !docs.empty() && parentText == docs;
    if ((!device && last == kLegacy) || (device && last == kDevices && inDocs)) {
      std::string user = folderText(path_userzelfolder());
      if (!user.empty()) result = user + "/" + target;
    } else if (!isTargetName(last.c_str(), device)) {
      // A last part that does not exist is replaced, not extended: "disk:/Work/Old" becomes
      // "disk:/Work/Projects".
      result = parentText + "/" + target;
    }
  }
  // This must run before the new values are stored, since it works on the old id. If old and new
  // are the same empty folder, it is deleted here, the id below becomes 0, and the kept text lets
  // it be made again later.
  cleanDefaultPath(device);
  std::strncpy(text, result.c_str(), MAX_PATH_CHARS - 1);
  text[MAX_PATH_CHARS - 1] = 0;
  g_default[device ? 1 : 0].text = result;
  g_default[device ? 1 : 0].id = existingFolder(result.c_str());
}

long project_getprojectfoldername(t_object *o, char *buffer) {
  if (!buffer) return 0;
  buffer[0] = 0;
  Project *x = P(o);
  if (!x || !x->name) return 0;
  // Answering 0 tells project_getprojectfolder_impl that the base folder itself is the project
  // folder.
  if (isDevice(x) && x->devpathtype > 0 && x->devpathFolder) return 0;
  std::string n = x->name->s_name;
  // "Synth.tzdv" gives "Synth Project" and the answer 13. The buffer must hold 512 bytes.
  if (n.size() > 5 && n.compare(n.size() - 5, 5, ".tzdv") == 0) n.resize(n.size() - 5);
  n += " Project";
  std::strncpy(buffer, n.c_str(), 511);
  buffer[511] = 0;
  return static_cast<long>(std::strlen(buffer));
}

short project_getprojectfolder_impl(t_object *o, long allowdevpath) {
  Project *x = P(o);
  if (!x) return 0;
  if (!x->name || !x->name->s_name[0]) {
    object_warn(o, "project has invalid name (project_getprojectfolder()): what went wrong?");
    return 0;
  }
  short base = 0;
  // An ordinary project with both folder fields 0 takes the else branch and starts from the
  // default folder.
  if (allowdevpath || x->folder != x->devpathFolder) {
    if (x->folder != 0 && x->folder != kNoFolder) return x->folder;
    base = allowdevpath && x->devpathFolder ? x->devpathFolder : project_get_defaultpath(o);
    // With -1 the test in project_getprojectfoldername no longer holds, so a named subfolder of
    // the base is looked for.
    if (!allowdevpath) x->devpathtype = -1;
  } else {
    base = project_get_defaultpath(o);
    x->devpathtype = -1;
  }
  char name[512];
  if (!project_getprojectfoldername(o, name)) return base;
  short found = 0;
  // The folder is only looked up, never made, and the default folder itself is not accepted as a
  // project's folder.
  if (!base || path_getpath(base, name, &found) != 0) return 0;
  return found == project_get_defaultpath(o) ? 0 : found;
}

// Walks from the current event context back through the earlier ones until a project is found. The
// top patcher reported is the last one met on that walk, and can be set even when the answer is
// null.
t_object *event_getproject(t_object **toppatcher) {
  t_object *top = nullptr, *answer = nullptr;
  for (t_eventcontext *c = eventcontext_get(); c && !answer; c = c->ec_previous) {
    t_object *o = c->ec_object;
    if (!o || object_isnogood(o)) continue;
    if (isProject(o)) {
      answer = o;
      break;
    }
    t_symbol *cls = object_classname(o);
    t_object *owner = o;
    // These objects are not asked for a patcher directly; the patcher is sought from the owner
    // they name.
    if ((c->ec_class == EVENTCONTEXT_CLASS_SCHEDULER && (cls == ps_time || cls == ps_pipelink)) ||
        (c->ec_class == EVENTCONTEXT_CLASS_QUEUE && cls == ps_rvx_usurp)) {
      owner = static_cast<t_object *>(object_method(o, ps_getowner));
    } else if (object_getmethod(o, ps_class_ruvex) && object_method(o, ps_class_ruvex)) {
      t_object *w = nullptr;
      if (object_obex_lookup(o, ps_zelwrapper, &w) == KERR_NONE && w) owner = w;
    }
    if (!owner || object_isnogood(owner)) continue;
    t_object *t = object_top_patcher(owner);
    if (!t) continue;
    top = t;
    // The attribute is read only when the patcher has it; otherwise, or when it is null, the
    // object stored under the same name is used.
    t_object *p = object_attr_get(t, ps_project) ? static_cast<t_object *>(object_attr_getobj(t, ps_project)) : nullptr;
    if (!p) object_obex_lookup(t, ps_project, &p);
    if (p && !object_isnogood(p)) answer = p;
  }
  if (toppatcher) *toppatcher = top;
  return answer;
}

short project_object_locatefile(t_object *x, char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                                long count, long flags) {
  if (!x || !name || !isProject(x)) return -1;
  return objectLocatefile(P(x), name, path, type, typelist, count, flags);
}


// After freeCatrefs the category table reads as empty, and addItemRecord refuses new items.
void project_shutdown(void) {
  cleanDefaultPath(0);
  cleanDefaultPath(1);
  freeCatrefs();
}

}  // extern "C"
