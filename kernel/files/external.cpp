// The plug-in loader: finds the class in an open collective or a ".zlo"
// bundle, checks the bundle's processor, loads its executable and runs the
// entry function inside a class-install context. Bundles that failed are
// remembered until the main queue next runs, so a patcher with many boxes of
// one broken class reports the failure once.

#include <cstring>
#include <mutex>
#include <string>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/interfaces.h"
#include "kernel/core/oldstyle_internal.h"
#include "kernel/files/bundle_internal.h"
#include "kernel/files/nametab_internal.h"
#include "zel/attribute.h"
#include "zel/defer.h"
#include "zel/eventcontext.h"
#include "zel/external.h"
#include "zel/hashtab.h"
#include "zel/interface.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/symbol.h"

namespace {

// Event-context classes whose object may be the patcher being loaded.
constexpr t_atom_long kPatcherContexts[] = {EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_CLASS_LOADING, 17};

// This lock covers both the pointer and the table behind it. The table is made at the first
// recorded failure and from then on is emptied, not freed, so null means that nothing has failed
// yet.
std::mutex g_failedLock;
t_hashtab *g_failed = nullptr;  // full path names of bundles that failed

// The key is the full path name, so a broken bundle doesn't block one of the same file name in
// another folder.
bool failedBefore(t_symbol *pathname) {
  std::lock_guard<std::mutex> hold(g_failedLock);
  t_atom_long one = 0;
  return g_failed && hashtab_lookuplong(g_failed, pathname, &one) == KERR_NONE;
}

void *clearDeferred(void *, t_symbol *, short, t_atom *) {
  external_loadfailclear();
  return nullptr;
}

// Null means the folder and name gave no full path. The callers then do without the failure
// memory: external_bundleload skips the check and external_loadfailset records nothing.
t_symbol *fullPathName(short path, const char *name) {
  char text[MAX_PATH_CHARS];
  if (path_topathname(path, name, text) != 0) return nullptr;
  return gensym(text);
}

bool isPatcher(t_object *x) { return x && object_classname(x) == ps_jpatcher; }

// The patcher whose load is in progress on this thread, innermost first.
t_object *patcherBeingLoaded() {
  // A context of a listed class whose object is not a patcher is passed over, and the walk goes on
  // outward.
  for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous) {
    for (t_atom_long cls : kPatcherContexts) {
      if (ec->ec_class == cls && isPatcher(ec->ec_object)) return ec->ec_object;
    }
  }
  return nullptr;
}

// Runs the entry function as the class-install context of the class.
void installFrom(void (*entry)(void *), zel::bundle::Bundle &bundle, t_symbol *classname, short path,
                 const char *name) {
  t_messlist creator = {};
  creator.selector = classname;
  t_symbol *loading = ps_pound_I;
  // The entry function may itself cause another class to load, so the earlier value is kept and
  // put back at the end. Without that, an outer load would find the inner class name here, or
  // null.
  t_object *before = loading->s_thing;
  c_setup(&creator, classname, path, gensym(name));
  // The s_thing field holds a symbol here, not an object, hence the cast. Code that reads it
  // during the entry function must take it as the class name.
  loading->s_thing = reinterpret_cast<t_object *>(classname);
  entry(&bundle);
  // The other object names the file defines become aliases of its class.
  zel::nametab::aliasListedNames(gensym(name));
  c_install(nullptr);
  loading->s_thing = before;
}

// The message is a format with one %s, filled with the class name. Recording the path makes later
// tries return -1 without a message until the memory is cleared.
short loadFailure(short path, const char *name, const char *message, const char *classname) {
  error(message, classname);
  external_loadfailset(path, name);
  return -1;
}

}  // namespace

extern "C" {

// An open collective is asked first, so a class found there wins over a bundle on disk. Returns 0
// when the class was installed.
short external_load(const char *name, short path, t_symbol *classname) {
  if (!name || !classname) return -1;
  if (interface_xpcoll_extload(name, classname, path) == 0) return 0;
  t_fileinfo info = {};
  if (path_extendedfileinfo(name, path, &info, nullptr, 0, 0) != 0) return -1;
  if (!(info.flags & PATH_FILEINFO_PACKAGE)) return -1;
  // Linux records no type codes, so only the suffix tells, compared with its
  // letter case: "X.ZLO" is no bundle.
  size_t len = std::strlen(name);
  // The length test refuses a bare ".zlo" and keeps the pointer inside the name. "a.zlo" has
  // length 5, so the comparison starts at index 1.
  if (len <= 4 || std::strcmp(name + len - 4, ".zlo") != 0) return -1;
  return external_bundleload(name, classname->s_name, path);
}

// The steps run from cheap to costly: failure memory, path, processor, open, load, entry point.
// Code from the bundle is loaded only after the processor check has passed.
short external_bundleload(const char *name, const char *classname, short path) {
  if (!name || !classname) return -1;
  t_symbol *pathname = fullPathName(path, name);
  if (pathname && failedBefore(pathname)) return -1;
  t_fsref ref;
  // This error goes back unchanged and is not remembered, so the next try looks the path up again.
  if (short err = path_tofsref(path, name, &ref)) return err;
  std::string folder = ref.fsr_path;

  if (!external_bundleload_contains_valid_architecture(folder.c_str())) {
    long first = 0;
    t_symbol *klass = gensym(classname);
    // Repeats are silenced by the top-level patcher's table here, not by the failure memory.
    // Twenty boxes of one class set first to 1 once, so one error line is posted.
    external_log_loadfail_to_toplevel_patcher(ps_failedexternals_arch, klass,
                                              gensym("could not load due to incorrect architecture"), &first);
    if (first) error("%s: could not load due to incorrect architecture", classname);
    return -1;
  }
  zel::bundle::Bundle bundle;
  if (!zel::bundle::open(folder, bundle))
    return loadFailure(path, name, "%s: unable to create object bundle", classname);
  std::string why;
  if (!zel::bundle::load(bundle, why)) {
    cpost("external_bundleload: %s: %s\n", classname, why.c_str());
    return loadFailure(path, name, "%s: unable to load object bundle executable", classname);
  }
  // "ext_main" wins when the executable has both names.
  void *entry = zel::bundle::symbol(bundle, "ext_main");
  if (!entry) entry = zel::bundle::symbol(bundle, "main");
  if (!entry)
    return loadFailure(path, name, "%s: unable to load extern, object has no function named 'ext_main' or 'main'",
                       classname);
  installFrom(reinterpret_cast<void (*)(void *)>(entry), bundle, gensym(classname), path, name);
  return 0;
}

long external_bundleload_contains_valid_architecture(const char *url) {
  if (!url) return 0;
  constexpr char kFileScheme[] = "file://";
  if (std::strncmp(url, kFileScheme, sizeof kFileScheme - 1) == 0) url += sizeof kFileScheme - 1;
  zel::bundle::Bundle bundle;
  if (!zel::bundle::open(url, bundle)) return 0;
  for (int32_t arch : zel::bundle::architectures(bundle)) {
    if (arch == zel::bundle::kHostArch) return 1;
  }
  return 0;
}

// The table hangs on the top-level patcher under the category symbol and maps class names to
// messages. On an early return first is not written, so the caller must set it beforehand.
void external_log_loadfail_to_toplevel_patcher(t_symbol *category, t_symbol *classname, t_symbol *message,
                                               long *first) {
  if (!category || !classname) return;
  t_object *patcher = patcherBeingLoaded();
  if (!patcher) return;
  auto *top = static_cast<t_object *>(object_attr_getobj(patcher, ps_toppatcher));
  if (!top) return;
  t_object *table = nullptr;
  if (object_obex_lookup(top, category, &table) != KERR_NONE || !table) {
    t_hashtab *made = hashtab_new(0);
    if (!made) return;
    // The values are symbols, which the table does not own and must not free along with itself.
    hashtab_flags(made, ownflag_reference);
    if (object_obex_store(top, category, reinterpret_cast<t_object *>(made)) != KERR_NONE) {
      // The patcher did not take the table, so it has to be freed here or it would leak.
      freeobject(reinterpret_cast<t_object *>(made));
      return;
    }
    table = reinterpret_cast<t_object *>(made);
  }
  auto *failures = reinterpret_cast<t_hashtab *>(table);
  t_symbol *earlier = nullptr;
  bool known = hashtab_lookupsym(failures, classname, &earlier) == KERR_NONE;
  if (first) *first = known ? 0 : 1;
  hashtab_storesym(failures, classname, message);
}

void external_loadfailset(short path, const char *name) {
  t_symbol *pathname = fullPathName(path, name);
  if (!pathname) return;
  {
    // The inner block releases the lock before defer_low is called, because the deferred clear
    // takes the same lock and a std::mutex can't be locked twice by one thread.
    std::lock_guard<std::mutex> hold(g_failedLock);
    if (!g_failed) g_failed = hashtab_new(0);
    if (!g_failed) return;
    hashtab_storelong(g_failed, pathname, 1);
  }
  defer_low(nullptr, reinterpret_cast<method>(clearDeferred), nullptr, 0, nullptr);
}

void external_loadfailclear(void) {
  std::lock_guard<std::mutex> hold(g_failedLock);
  if (g_failed) hashtab_clear(g_failed);
}

// The result is either a symbol's text or the argument itself, so the caller must not free it.
const char *str_tr(const char *text) {
  if (!text) return text;
  t_symbol *translated = symbol_tr(gensym(text));
  return translated ? translated->s_name : text;
}

long force_install(void) {
  bug("force_install: no longer supported");
  return 0;
}

}  // extern "C"
