// The file-database interface. No file database is present, so every
// function gives its fixed answer and the queries run nothing; only path
// conforming (the path layer's portable form: the plug-in form for plug-in
// paths, then support, home, relative, boot, absolute) and quote escaping
// do work. Tests may put a query function of their own behind the queries
// (zeldbquery_testing.h).

#include <cstring>

#include "content/stores/zeldbquery_testing.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace zel::stores {

namespace {

ZeldbQuery g_query = nullptr;

}  // namespace

void zeldb_setqueryfortests(ZeldbQuery query) { g_query = query; }

}  // namespace zel::stores

extern "C" {

void zeldb_new(void) {}
void zeldb_startup(void) {}
void zeldb_listener_init(void) {}
void zeldb_filter(long, t_atom *) {}
void zeldb_update_setready(long) {}
void zeldb_enablenotifications(long) {}
void zeldb_transaction_start(void) {}
void zeldb_transaction_end(void) {}
void zeldb_removefolder(short) {}
long zeldb_reset(void) { return 0; }
long zeldb_object_typed(t_object *, t_symbol *, long, t_atom *) { return 0; }
long zeldb_addfolder(short) { return 0; }
long zeldb_addfile(const char *, long *) { return -1; }
long zeldb_removefile(const char *) { return -1; }
long zeldb_getstate(void) { return -1; }
double zeldb_getprogress(void) { return -1; }
void zeldb_enumerate_path(t_object *) {}

void zeldb_tag(const char *, t_symbol *) {}
t_object *zeldb_tags_new(void) { return nullptr; }
void zeldb_tags_free(t_object *) {}
void zeldb_tags_fromstring(t_object *, const char *) {}

void zeldb_user_singleton_drop(void) {}
void zeldb_user_singleton_purge(void) {}
void zeldb_user_singleton_import(t_object *) {}
void zeldb_user_singleton_add(const char *) {}
void zeldb_user_singleton_remove(const char *) {}
long zeldb_user_singleton_exists(const char *) { return 0; }
void *zeldb_user_singleton_getall(void) { return nullptr; }
void userdb_reset_validatedexterns(void) {}

t_object *zeldb_getlistener(void) { return nullptr; }
const char *zeldb_trvrepos(void) { return nullptr; }
t_symbol *zeldb_getpath(void) { return ps_; }

long zeldb_query_direct(t_db_result **result, const char *selection, t_atomarray *values) {
  return zel::stores::g_query ? zel::stores::g_query(result, selection, values) : -1;
}
long zeldb_query(t_db_result **result, const char *selection, t_atomarray *values) {
  return zeldb_query_direct(result, selection, values);
}
long zeldb_search(t_dictionary *, t_dictionary *) { return -1; }
long zeldb_search_or(t_dictionary *, t_dictionary *) { return -1; }
long zeldb_search_sprintf(t_dictionary *, const char *, t_atomarray *) { return -1; }

// The path layer's portable form is this order of forms.
char *zeldb_pathname_conform(const char *path, char *conformed) {
  if (!conformed) return nullptr;
  *conformed = 0;
  if (path && path_nameconform(path, conformed, PATH_STYLE_ZEL, PATH_TYPE_PORTABLE) != 0) *conformed = 0;
  return conformed;
}

long zeldb_escape_singlequotes(const char *in, char **out) {
  if (!out) return 0;
  *out = const_cast<char *>(in);
  if (!in || !std::strchr(in, '\'')) return 0;
  size_t quotes = 0;
  for (const char *p = in; *p; ++p) quotes += *p == '\'';
  auto *made = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(std::strlen(in) + quotes + 1)));
  if (!made) return 0;
  char *w = made;
  for (const char *p = in; *p; ++p) {
    *w++ = *p;
    if (*p == '\'') *w++ = '\'';
  }
  *w = 0;
  *out = made;
  return 1;
}

}  // extern "C"
