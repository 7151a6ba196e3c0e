// Plug-in bundle properties, read from the "TRVObjectProperties" dictionary
// of a bundle's information list and cached per file name for the run.

#include "zel/classfilename.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/files/bundle_internal.h"
#include "kernel/files/classfilename_internal.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/pathobject_internal.h"
#include "kernel/sys/systime_internal.h"
#include "zel/atom_text.h"
#include "zel/locatefile.h"
#include "zel/object.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel_version.h"

namespace {

// Answers property requests for plug-in bundles and compares a bundle's version with the
// program's. A request goes through tableFor, which keeps one table per file name in g_cache and
// fills a new one from the bundle's TRVObjectProperties dictionary. The version check first asks
// that same cache whether the bundle is marked for checking, then opens the bundle again to read
// CFBundleVersion, which the cache does not hold.
constexpr long kCacheSlots = 59;
constexpr size_t kKeyBytes = 256;    // keys up to 255 bytes
constexpr size_t kValueBytes = 512;  // values up to 511 bytes
constexpr t_fourcc kPluginType = zel::files::fourcc("iLaX");
constexpr char kPropertiesKey[] = "TRVObjectProperties";
constexpr char kVersionKey[] = "CFBundleVersion";

t_hashtab *g_cache = nullptr;  // file name -> that file's property table

// Path 0 is refused here; tableFor turns it into a real folder by searching before it reads a
// bundle.
bool openBundle(t_symbol *filename, short path, zel::bundle::Bundle &out) {
  if (!filename || !path) return false;
  t_fsref ref;
  if (path_tofsref(path, filename->s_name, &ref) != 0) return false;
  return zel::bundle::open(ref.fsr_path, out);
}

// The buffer holds kValueBytes, so bytes must not exceed that; the two uses pass 256 and 512.
t_symbol *cut(const std::string &text, size_t bytes) {
  char buf[kValueBytes];
  zel::systime::copyCutUtf8(buf, bytes, text.c_str());
  return gensym(buf);
}

// The file's cached table, made (and filled once) on the first request.
t_hashtab *tableFor(t_symbol *filename, short path) {
  if (!g_cache) g_cache = hashtab_new(kCacheSlots);
  if (!g_cache) return nullptr;
  t_object *found = nullptr;
  // The key is the file name alone. The path matters only on the first request for a name; a later
  // request with another path gets the table already stored.
  if (hashtab_lookup(g_cache, filename, &found) == KERR_NONE && found) return reinterpret_cast<t_hashtab *>(found);
  t_hashtab *table = hashtab_new(kCacheSlots);
  if (!table) return nullptr;
  // Stored before it is filled, so a bundle that cannot be found or read leaves an empty table and
  // is not searched for again.
  hashtab_store(g_cache, filename, reinterpret_cast<t_object *>(table));
  if (path) {
    classfilename_doreadproperties(filename, path, table);
    return table;
  }
  // The search gets a local copy, as a symbol's text is shared, and whatever name the copy then
  // holds is the one read.
  char name[MAX_PATH_CHARS];
  strncpy_zero(name, filename->s_name, MAX_PATH_CHARS);
  short where = 0;
  t_fourcc type = 0;
  if (locatefile_extended(name, &where, &type, &kPluginType, 1) == 0)
    classfilename_doreadproperties(gensym(name), where, table);
  return table;
}

int saturated(long long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v; }

}  // namespace

namespace zel::classfilename {

// Stops at the first part that does not fit: "8.5" gives 8.5.0, "8.x.2" gives 8.0.0 because
// nothing is read after the first dot, and "1.2.3b4" gives 1.2.3.
Version readVersion(const char *text) {
  Version v;
  int *parts[] = {&v.major, &v.minor, &v.patch};
  const char *p = text ? text : "";
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (*p != '.') break;
      ++p;
    }
    char *end = nullptr;
    long long n = std::strtoll(p, &end, 10);
    if (end == p) break;
    *parts[i] = saturated(n);
    p = end;
  }
  return v;
}

// The first part that differs decides: 8.10.0 against 8.9.9 is settled by 10 > 9 and gives 1.
int compare(const Version &a, const Version &b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  return 0;
}

Version programVersion() { return readVersion(ZEL_VERSION_NUMBER); }

void resetForTests() {
  if (g_cache) freeobject(reinterpret_cast<t_object *>(g_cache));
  g_cache = nullptr;
}

}  // namespace zel::classfilename

extern "C" {

t_symbol *classfilename_getproperty_forfile(t_symbol *filename, short path, t_symbol *property) {
  if (!filename || !property) return nullptr;
  t_hashtab *table = tableFor(filename, path);
  t_symbol *value = nullptr;
  if (!table || hashtab_lookupsym(table, property, &value) != KERR_NONE) return nullptr;
  return value;
}

t_symbol *classfilename_getproperty(t_symbol *filename, t_symbol *property) {
  return classfilename_getproperty_forfile(filename, 0, property);
}

t_symbol *class_getproperty(t_class *c, t_symbol *property) {
  if (!c) return nullptr;
  return classfilename_getproperty(c->file_name, property);
}

// Returns -1 when there is no table or the bundle cannot be opened. A bundle without the
// properties dictionary is no error: it gives 0 and adds nothing.
long classfilename_doreadproperties(t_symbol *filename, short path, t_hashtab *table) {
  zel::bundle::Bundle bundle;
  if (!table || !openBundle(filename, path, bundle)) return -1;
  auto found = bundle.dictionaries.find(kPropertiesKey);
  if (found == bundle.dictionaries.end()) return 0;
  for (const auto &entry : found->second)
    hashtab_storeflags(table, cut(entry.first, kKeyBytes), reinterpret_cast<t_object *>(cut(entry.second, kValueBytes)),
                       0);
  return 0;
}

// A result of 0 means equal versions or a bundle that is not subject to the check; 1 is newer than
// the program and -1 older.
long classfilename_verify_version(t_symbol *filename, short path, const char *objectname, long report) {
  if (!filename || !path) return 0;
  if (classfilename_getproperty_forfile(filename, path, ps_trvfactoryexternal) != ps_yes) return 0;
  using namespace zel::classfilename;
  // Stays 0.0.0 when the bundle cannot be opened or has no version entry, and is compared as such.
  Version bundle;
  zel::bundle::Bundle b;
  if (openBundle(filename, path, b)) {
    auto found = b.info.find(kVersionKey);
    if (found != b.info.end()) bundle = readVersion(found->second.c_str());
  }
  // Part by part: packing the parts into one number would misorder
  // versions with a minor or patch number of 16 or more.
  Version shipped = programVersion();
  int order = compare(bundle, shipped);
  if (order == 0) return 0;
  if (report) {
    bug("You are using %s version of '%s' (%d.%d.%d) than was shipped with Zel %d.%d.%d.",
        order > 0 ? "a newer" : "an older", objectname ? objectname : "", bundle.major, bundle.minor, bundle.patch,
        shipped.major, shipped.minor, shipped.patch);
    bug("Please verify your installation and your search paths.");
  }
  return order > 0 ? 1 : -1;
}

}  // extern "C"
