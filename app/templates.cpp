// Patcher templates (templates.h). Applying a template sets the patcher
// attributes that a template may carry: the fixed list below, every saved
// attribute, every styled one and the background fills; a few template keys
// set attributes of other names. A template is written beside its target
// and renamed into place, and never written empty.
#include "app/templates.h"

#include <cstring>
#include <string>

#include "app/app_neighbours_internal.h"
#include "content/projects/projecttemplates.h"
#include "zel/host/jmenu.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/style.h"

namespace zel::app::templates {
namespace {

using zel::asMethod;

// Finds template files by name, copies their settings onto a patcher, and saves patchers as new
// templates. Applying runs from templates_find through reading the document to a walk over its
// "patcher" dictionary, where each key is filtered and perhaps renamed before its attribute is
// set. Saving checks the folder and the name, writes the patcher's text, and only then may change
// the default template. The menu command, set from outside, is shared state that saving uses to
// watch the folder.
constexpr size_t kFileNameBytes = 512;

// The menu's template command, so that a new "Templates" folder is watched.
_jcommand *g_command = nullptr;

const char *const kAlwaysApplied[] = {
    "defrect",           "locked_bgcolor",     "editing_bgcolor",       "bglocked",
    "openinpresentation", "default_fontsize",  "default_fontface",      "default_fontname",
    "gridonopen",        "gridsize",           "gridsnaponopen",        "statusbarvisible",
    "toolbarvisible",    "lefttoolbarpinned",  "toptoolbarpinned",      "righttoolbarpinned",
    "bottomtoolbarpinned", "toolbars_unpinned_last_save", "tallnewobj", "boxanimatetime",
    "enablehscroll",     "enablevscroll",      "devicewidth",           "style",
    "showrootpatcherontab", "objectsnaponopen", "subpatcher_template",  "default_bgcolor",
    "rect"};

// The mapping is a single step: "default_bgcolor" sets "bgcolor" and is not carried on to
// "locked_bgcolor", because attributeFor returns at the first match.
const struct {
  const char *key, *attribute;
} kRenamed[] = {{"default_bgcolor", "bgcolor"},
                {"bgcolor", "locked_bgcolor"},
                {"default_fontname", "fontname"},
                {"default_fontface", "fontface"},
                {"default_fontsize", "fontsize"}};

// Built on first use and then read-only. The values are symbols cast to objects, so the table
// holds them by reference and must not free them; only the presence of a key matters.
t_hashtab *alwaysApplied() {
  static t_hashtab *table = [] {
    t_hashtab *t = hashtab_new(0);
    hashtab_flags(t, ownflag_reference);
    for (const char *name : kAlwaysApplied) hashtab_store(t, gensym(name), reinterpret_cast<t_object *>(gensym(name)));
    hashtab_readonly(t, 1);
    return t;
  }();
  return table;
}

bool isAlwaysApplied(t_symbol *key) {
  t_object *ignored = nullptr;
  return hashtab_lookup(alwaysApplied(), key, &ignored) == KERR_NONE;
}

bool hasSaveFlag(t_object *patcher, t_symbol *key) {
  long n = 0;
  t_atom *atoms = nullptr;
  // The call allocates the atoms, which is why they are freed here after the flag is read. A key
  // without a "save" setting counts as not saved.
  if (object_attr_attr_getvalueof(patcher, key, ps_save, &n, &atoms) != KERR_NONE) return false;
  const bool on = n > 0 && atom_getlong(atoms) != 0;
  sysmem_freeptr(atoms);
  return on;
}

// Tests the template's key before any renaming. The last test matches anywhere in the key, so
// "bgfillcolor_type" passes as well as "bgfillcolor".
bool applies(t_object *patcher, t_symbol *key) {
  return isAlwaysApplied(key) || hasSaveFlag(patcher, key) || object_attr_isstyleattr(patcher, key) ||
         std::strstr(key->s_name, "bgfillcolor");
}

t_symbol *attributeFor(t_symbol *key) {
  for (const auto &r : kRenamed)
    if (key == gensym(r.key)) return gensym(r.attribute);
  return key;
}

// Carries both objects through the single argument that dictionary_funall passes on. The pointers
// are borrowed and need to last only for the walk.
struct Applying {
  t_object *patcher;
  t_dictionary *sub;
};

void applyEntry(t_dictionary_entry *entry, Applying *a) {
  t_symbol *key = dictionary_entry_getkey(entry);
  if (!key || !applies(a->patcher, key)) return;
  dictionary_getattribute(a->sub, key, attributeFor(key), a->patcher);
  // For these two keys the value just set is read back and reduced to a switch: 2 becomes 1, while
  // 0 and 1 both become 0.
  if (key == ps_gridonopen || key == ps_gridsnaponopen)
    object_attr_setlong(a->patcher, key, object_attr_getlong(a->patcher, key) == 2 ? 1 : 0);
}

// "name" or "name.zelpat".
std::string fileNameOf(const char *name) {
  std::string out = name;
  if (out.find(".zelpat") == std::string::npos) out += ".zelpat";
  // At most 511 bytes remain, so the name and its terminating null fit a buffer of kFileNameBytes.
  return out.substr(0, kFileNameBytes - 1);
}

// Returns 0 when the folder cannot be had, which templates_savepatcher reports. The watch is set
// only if templates_setcommand has supplied a command before.
short templatesFolder() {
  const short user = path_userzelfolder();
  short folder = 0;
  if (!user || path_createfolder(user, "Templates", &folder) != 0 || !folder) return 0;
  if (g_command) zel::uikit::menus::jcommand_watchpath(g_command, folder, nullptr);
  return folder;
}

bool writeTemplate(t_handle text, const std::string &file, short folder) {
  const t_ptr_size size = text ? (t_ptr_size)std::strlen(*text) : 0;
  if (size == 0) return false;
  zel::files::Replacement out;
  if (out.open(file.c_str(), folder) != 0 || !out.file()) return false;
  t_ptr_size count = size;
  // count goes in as the size wanted and comes back as the size written, so a short write is
  // caught. The commit comes last: a failed or partial write never replaces the target.
  return sysfile_write(out.file(), &count, *text) == 0 && count == size && out.commit() == 0;
}

// A template name may not name a folder.
bool plainName(const char *name) {
  // Any ".." is refused, even inside a name such as "a..b".
  return !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

}  // namespace
}  // namespace zel::app::templates

namespace {

// Projects make their new patchers from these templates, handed over at
// program load.
const zel::projects::templates::AppCalls kTemplateCalls = {templates_find, templates_load_quiet,
                                                           templates_loaddefault};

// Only the initialiser's side effect matters. It runs during static initialisation, so
// set_app_calls may not depend on objects that other files construct at load.
const bool g_handedOver = [] {
  zel::projects::templates::set_app_calls(&kTemplateCalls);
  return true;
}();

}  // namespace

using namespace zel::app::templates;

extern "C" {

// The buffer must hold at least 512 bytes, since strncpy pads a short name with zeros up to its
// limit. The modification date serves only as a test that the file exists, and the first folder
// that has it wins. When nothing is found, the outputs stay untouched.
short templates_find(t_symbol *name, char *filename, short *path) {
  if (!name || !filename || !path) return -1;
  const std::string file = fileNameOf(name->s_name);
  for (short folder : zel::app::neighbours::templateFolders()) {
    t_ptr_uint date = 0;
    if (path_getfilemoddate(file.c_str(), folder, &date) != 0) continue;
    std::strncpy(filename, file.c_str(), kFileNameBytes - 1);
    filename[kFileNameBytes - 1] = 0;
    *path = folder;
    return 0;
  }
  return -1;
}

void templates_applyattributesfrompatcherdictionary(t_object *patcher, t_dictionary *document) {
  t_object *sub = nullptr;
  if (!patcher || !document || dictionary_getdictionary(document, ps_patcher, &sub) != KERR_NONE || !sub) return;
  auto *d = reinterpret_cast<t_dictionary *>(sub);
  // Lives on the stack, which suffices because the walk ends before this function returns. The
  // document stays the caller's to free.
  Applying a{patcher, d};
  dictionary_funall(d, asMethod(applyEntry), &a);
  object_process_saved_attr_attributes(patcher, d);
  object_dynamiccolor_postprocess(patcher, d);
  interface_jpatcher_toolbarmods_fromdictionary(patcher, sub);
  jpatcher_definestylesfromdictionary(patcher, d, nullptr);
}

void templates_applyattributes(t_object *patcher, t_symbol *name) {
  char file[kFileNameBytes] = "";
  short folder = 0;
  // A template that is missing or cannot be read leaves the patcher as it was, without an error
  // message.
  if (templates_find(name, file, &folder) != 0) return;
  t_dictionary *d = nullptr;
  if (dictionary_read(file, folder, &d) != KERR_NONE || !d) return;
  templates_applyattributesfrompatcherdictionary(patcher, d);
  freeobject(reinterpret_cast<t_object *>(d));
}

void templates_savepatcher(t_object *patcher, t_symbol *name, long makedefault) {
  const char *text = name ? name->s_name : "";
  // The folder is obtained before the name is checked, so even a refused name can leave a new
  // "Templates" folder behind.
  const short folder = templatesFolder();
  if (!folder) {
    object_error(nullptr, "%s: can't create templates folder", text);
    return;
  }
  if (!text[0]) {
    object_error(nullptr, "can't create template with a blank name");
    return;
  }
  if (!plainName(text)) {
    object_error(nullptr, "%s: a template name may not name a folder", text);
    return;
  }
  t_handle doc = nullptr;
  const bool saved = jpatcher_savetohandle(patcher, &doc) == KERR_NONE && writeTemplate(doc, fileNameOf(text), folder);
  // The handle is freed whether or not the write succeeded, since saving may have filled it before
  // a later step failed.
  if (doc) sysmem_freehandle(doc);
  // The default changes only after a successful save, so it is never set to a template that this
  // call failed to write.
  if (!saved || !makedefault) return;
  t_symbol *space = object_attr_getsym(patcher, ps_classnamespace);
  zel::app::neighbours::template_setdefaultname(space ? space : ps_box,
                                                name == gensym_tr("<none>") ? ps_ : name);
}

void templates_setcommand(_jcommand *command) { g_command = command; }

t_object *templates_load(t_symbol *) { return nullptr; }
t_object *templates_load_quiet(t_symbol *, void *, void *) { return nullptr; }
t_object *templates_loaddefault(t_symbol *) { return nullptr; }

}  // extern "C"
