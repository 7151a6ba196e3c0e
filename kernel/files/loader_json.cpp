// Patchers stored as JSON: the file is recognised by a 256-byte read, read
// whole, parsed once and made into a patcher from its "patcher" dictionary.
// Within one outermost load (or a bulk load) the parsed documents are kept
// under "<name>+<path>", so an abstraction used many times is parsed once.
// A document no cache keeps is read with its patcher's boxes and cords left
// as text, each read when the patcher makes it, so that a large patcher's
// load never holds all of them parsed.

#include <cstdio>
#include <cstring>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/symbol_internal.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/loader_internal.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/external.h"
#include "zel/hashtab.h"
#include "zel/host/jsonreader_deferred.h"
#include "zel/jsonreader.h"
#include "zel/loader.h"
#include "zel/object.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysfile.h"
#include "zel/sysmem.h"

namespace {

t_hashtab *g_cache = nullptr;
char g_bulk = 0;
long g_loadDepth = 0;
// The load depth of the file load that made the cache and frees it on its
// return (0 for none).
long g_cacheOwnerDepth = 0;

t_symbol *cacheKey(const char *name, short path) {
  char key[MAX_PATH_CHARS + 16];
  std::snprintf(key, sizeof key, "%s+%d", name, (int)path);
  return gensym(key);
}

// The cache owns its dictionaries: freeing it frees them.
void freeCache() {
  if (g_cache) freeobject(reinterpret_cast<t_object *>(g_cache));
  g_cache = nullptr;
}

bool isDictionary(t_object *x) { return x && object_classname(x) == ps_dictionary; }

// Whether the document of that name would outlive its load in the cache:
// not when the load that owns the cache is this one.
bool cacheKeeps(const char *name) {
  return name && g_cache && (g_bulk || g_cacheOwnerDepth != g_loadDepth);
}

// Reads the text, a document no cache keeps with its boxes and cords left
// as text; the reader keeps their places.
t_zel_err readDocument(t_jsonreader *reader, const char *text, long length, bool deferring, t_atom *result) {
  if (!deferring) return jsonreader_parse_len(reader, text, length, result);
  t_symbol *lists[2] = {ps_boxes, ps_lines};
  return jsonreader_parse_deferred(reader, text, length, ps_patcher, 2, lists, result);
}

t_object *newEmptyPatcher() {
  return static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 0, nullptr));
}

}  // namespace

namespace zel::files::loader {

long loadDepth() { return g_loadDepth; }
bool jsonCacheExists() { return g_cache != nullptr; }

void resetJsonForTests() {
  freeCache();
  g_bulk = 0;
  g_loadDepth = 0;
  g_cacheOwnerDepth = 0;
}

void resetForTests() {
  resetLowLoadForTests();
  resetJsonForTests();
  resetNewloadForTests();
}

}  // namespace zel::files::loader

extern "C" {

t_object *jpatcher_load_namespace(const char *name, short path, short argc, t_atom *argv, t_symbol *space) {
  if (!name || !zel::files::loader::looksLikeJsonPatcher(name, path)) return nullptr;
  ++g_loadDepth;
  t_object *made = nullptr;
  t_symbol *key = cacheKey(name, path);
  t_object *cached = nullptr;
  if (g_cache && hashtab_lookup(g_cache, key, &cached) == 0 && cached) {
    made = jpatcher_load_fromdictionary_namespace(name, path, reinterpret_cast<t_dictionary *>(cached), argc,
                                                  argv, space);
  } else {
    const bool ownCache = !g_cache;
    const long ownerWas = g_cacheOwnerDepth;
    if (ownCache) {
      g_cache = hashtab_new(0);
      g_cacheOwnerDepth = g_loadDepth;
    }
    t_filehandle f = nullptr;
    const short err = path_opensysfile(name, path, &f, READ_PERM);
    if (err != 0 || !f) {
      error(str_tr("can't load patcher: error %d opening %s"), (int)err, name);
    } else {
      t_handle text = sysmem_newhandle(0);
      const t_zel_err read = text ? sysfile_readtextfile(f, text, 0, TEXT_LB_UNIX | TEXT_NULL_TERMINATE) : -1;
      sysfile_close(f);
      if (read == 0) {
        t_ptr_size size = sysmem_handlesize(text);
        // The text ends with its zero byte; the parser takes the length before it.
        long length = size > 0 ? (long)std::strlen(*text) : 0;
        made = jpatcher_load_frombuffer_namespace(name, path, *text, length, argc, argv, space);
      }
      if (text) sysmem_freehandle(text);
    }
    if (ownCache) {
      freeCache();
      g_cacheOwnerDepth = ownerWas;
    }
  }
  --g_loadDepth;
  return made;
}

t_object *jpatcher_load(const char *name, short path, short argc, t_atom *argv) {
  return jpatcher_load_namespace(name, path, argc, argv, ps_box);
}

t_object *jpatcher_load_frombuffer_namespace(const char *name, short path, const char *text, long length,
                                             short argc, t_atom *argv, t_symbol *space) {
  t_jsonreader *reader = jsonreader_new();
  if (!reader) return nullptr;
  t_atom result;
  atom_setlong(&result, 0);
  result.a_type = atomtype_nothing;
  const unsigned long cut = symbol_cutcount();
  const bool deferring = !cacheKeeps(name);
  t_zel_err err = text ? readDocument(reader, text, length, deferring, &result) : -1;
  if (err == 0 && deferring && jsonreader_deferred_publish(reader) != KERR_NONE) {
    if (result.a_type == atomtype_obj) freeobject(static_cast<t_object *>(atom_getobj(&result)));
    error(str_tr("error parsing patcher file %s"), name ? name : "");
    freeobject(reinterpret_cast<t_object *>(reader));
    return nullptr;
  }
  if (err != 0) {
    symbol_warnifcut(cut, name);
    error(str_tr("error parsing patcher file %s"), name ? name : "");
    char why[256];
    why[0] = 0;
    jsonreader_errorstring(reader, text ? text : "", why);
    error("%s", why);
    freeobject(reinterpret_cast<t_object *>(reader));
    return nullptr;
  }
  t_object *value = result.a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(&result)) : nullptr;
  t_dictionary *doc = isDictionary(value) ? reinterpret_cast<t_dictionary *>(value) : nullptr;
  t_object *made = jpatcher_load_fromdictionary_namespace(name, path, doc, argc, argv, space);
  if (deferring) jsonreader_deferred_unpublish(reader);
  freeobject(reinterpret_cast<t_object *>(reader));
  // Box texts are read into words while the boxes are made.
  symbol_warnifcut(cut, name);
  if (!value) return made;
  t_object *taken = nullptr;
  t_symbol *key = name && doc && !deferring ? cacheKey(name, path) : nullptr;
  if (key && g_cache && !(hashtab_lookup(g_cache, key, &taken) == 0 && taken))
    hashtab_store(g_cache, key, value);
  else
    freeobject(value);
  return made;
}

t_object *jpatcher_load_frombuffer(const char *name, short path, const char *text, long length, short argc,
                                   t_atom *argv) {
  if (text && length) return jpatcher_load_frombuffer_namespace(name, path, text, length, argc, argv, ps_box);
  return newEmptyPatcher();
}

t_object *jpatcher_load_fromdictionary_namespace(const char *name, short path, t_dictionary *doc, short argc,
                                                 t_atom *argv, t_symbol *space) {
  t_object *patcher = nullptr;
  if (!doc || dictionary_getdictionary(doc, ps_patcher, &patcher) != 0 || !isDictionary(patcher)) {
    error("patcher file %s missing patcher!", name ? name : "");
    return nullptr;
  }
  auto *d = reinterpret_cast<t_dictionary *>(patcher);
  dictionary_deleteentry(d, ps_arguments);
  if (argc > 0 && argv) dictionary_appendatoms(d, ps_arguments, argc, argv);
  if (name && path) {
    dictionary_appendsym(d, ps_filename, gensym(name));
    dictionary_appendlong(d, ps_vol, path);
  }
  dictionary_appendsym(d, ps_classnamespace, space && space != ps_ ? space : ps_box);
  t_symbol *appversion = ps_hashloader_appversion;
  t_object *previous = appversion->s_thing;
  t_object *version = nullptr;
  if (dictionary_getdictionary(d, ps_appversion, &version) == 0 && version) appversion->s_thing = version;
  t_atom arg;
  atom_setobj(&arg, patcher);
  auto *made = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &arg));
  appversion->s_thing = previous;
  return made;
}

t_object *jpatcher_load_fromdictionary(const char *name, short path, t_dictionary *doc, short argc, t_atom *argv) {
  return jpatcher_load_fromdictionary_namespace(name, path, doc, argc, argv, ps_box);
}

t_object *lowload_jpatcher_frombuffer(const char *text, long length) {
  zel::files::loader::beginOutermostLoad();
  t_object *made = text && length
                       ? jpatcher_load_frombuffer_namespace(nullptr, 0, text, length, 0, nullptr, ps_box)
                       : newEmptyPatcher();
  zel::files::loader::endOutermostLoad(made);
  return made;
}

t_object *lowload_jpatcher_frombuffer_withobexprototype(const char *text, long length, t_hashtab *table) {
  const auto &services = zel::files::loader::patcherServices();
  t_object *previous = nullptr;
  if (services.setnextobexprototype) previous = services.setnextobexprototype(reinterpret_cast<t_object *>(table));
  t_object *made = lowload_jpatcher_frombuffer(text, length);
  if (services.setnextobexprototype) services.setnextobexprototype(previous);
  return made;
}

void jpatcher_bulk_load_begin(void) {
  if (g_cache) return;
  g_cache = hashtab_new(0);
  g_bulk = 1;
}

void jpatcher_bulk_load_end(void) {
  if (!g_bulk) return;
  freeCache();
  g_bulk = 0;
}

}  // extern "C"
