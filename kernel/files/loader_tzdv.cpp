// Device documents: the block reader, and the device's patcher made from
// its "ptch" data (patcher JSON, or a collective whose main patcher is that
// JSON for a frozen device) inside a device load context. Lengths come from
// the file and are checked against what is left of it before anything is
// allocated or read.

#include <climits>
#include <cstring>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/files/devicedoc_internal.h"
#include "kernel/files/loader_internal.h"
#include "zel/atom.h"
#include "zel/collective.h"
#include "zel/devicedoc.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/eventcontext.h"
#include "zel/fileformat.h"
#include "zel/hashtab.h"
#include "zel/jsonreader.h"
#include "zel/linklist.h"
#include "zel/loader.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/path_file.h"
#include "zel/symbol.h"
#include "zel/sysfile.h"
#include "zel/sysmem.h"
#include "zel/trelo.h"

namespace {

using zel::files::fourcc;

// Versions assumed for a patcher whose "appversion" lacks a number.
constexpr t_atom_long kDefaultMajor = 5, kDefaultMinor = 1, kDefaultRevision = 8;

// Four bytes, the first most significant.
t_fourcc bigEndian(const unsigned char *b) {
  return (t_fourcc)b[0] << 24 | (t_fourcc)b[1] << 16 | (t_fourcc)b[2] << 8 | (t_fourcc)b[3];
}

uint32_t littleEndian(const unsigned char *b) {
  return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

bool readFour(t_filehandle f, unsigned char *out) {
  t_ptr_size count = 4;
  return sysfile_read(f, &count, out) == 0 && count == 4;
}

// Whether length bytes are left after the position.
bool fits(t_filehandle f, uint32_t length) {
  uint64_t pos = 0, eof = 0;
  if (sysfile_getpos_64(f, &pos) != 0 || sysfile_geteof_64(f, &eof) != 0) return false;
  return pos <= eof && length <= eof - pos;
}

bool isDeviceType(t_fourcc type) {
  for (long i = 1; t_fourcc known = tzdvtype_to_fourcharcode(i); ++i)
    if (known == type) return true;
  return false;
}

bool isDictionary(t_object *x) { return x && object_classname(x) == ps_dictionary; }

// Whether the application object refuses the "appversion" of the patcher
// JSON; JSON without one is not checked.
bool versionRefused(const char *text, long length) {
  t_object *app = ps_zel->s_thing;
  if (!app || object_isnogood(app)) return false;
  t_jsonreader *reader = jsonreader_new();
  if (!reader) return false;
  t_atom result;
  atom_setobj(&result, nullptr);
  const t_zel_err err = jsonreader_parse_len(reader, text, length, &result);
  freeobject(reinterpret_cast<t_object *>(reader));
  t_object *doc = err == 0 && result.a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(&result)) : nullptr;
  t_object *patcher = nullptr, *version = nullptr;
  bool refused = false;
  if (isDictionary(doc) &&
      dictionary_getdictionary(reinterpret_cast<t_dictionary *>(doc), ps_patcher, &patcher) == 0 &&
      isDictionary(patcher) &&
      dictionary_getdictionary(reinterpret_cast<t_dictionary *>(patcher), ps_appversion, &version) == 0 &&
      isDictionary(version)) {
    auto *v = reinterpret_cast<t_dictionary *>(version);
    t_atom_long major = 0, minor = 0, revision = 0;
    dictionary_getdeflong(v, ps_major, &major, kDefaultMajor);
    dictionary_getdeflong(v, ps_minor, &minor, kDefaultMinor);
    dictionary_getdeflong(v, ps_revision, &revision, kDefaultRevision);
    refused = object_method(app, ps_checkpatcherversion, (void *)(t_ptr_int)major, (void *)(t_ptr_int)minor,
                            (void *)(t_ptr_int)revision) != nullptr;
  }
  if (doc) freeobject(doc);
  return refused;
}

// The collective held in the data, opened over a copy of it; null when it
// cannot be opened.
t_xpcoll *openCollective(t_symbol *name, const char *data, long length) {
  t_handle copy = sysmem_newhandle((t_ptr_size)length);
  if (!copy) return nullptr;
  std::memcpy(*copy, data, (size_t)length);
  t_filehandle f = nullptr;
  // Closing the file disposes of the copy.
  if (sysfile_openhandle(copy, SYSFILE_DISPOSEHANDLE, &f) != 0 || !f) {
    sysmem_freehandle(copy);
    return nullptr;
  }
  t_xpcoll *x = xpcoll_opensysfile(name ? name->s_name : "", fourcc("zl@c"), f, 0, 0, nullptr);
  if (!x) sysfile_close(f);
  return x;
}

// The collective's main patcher, whole, in a new block; null when it has
// none or it is empty.
char *readMainPatcher(short vol, long *length) {
  t_filehandle f = nullptr;
  if (xpcoll_openfile(nullptr, vol, &f, READ_PERM) != 0 || !f) return nullptr;
  uint64_t size = 0;
  char *block = nullptr;
  if (sysfile_geteof_64(f, &size) != 0 || size == 0 || size > (uint64_t)LONG_MAX ||
      sysfile_readtoptr(f, &block) != 0) {
    sysmem_freeptr(block);
    block = nullptr;
  }
  sysfile_close(f);
  *length = block ? (long)size : 0;
  return block;
}

}  // namespace

namespace zel::files::device {

t_object *load(const char *name, short path) {
  t_dictionary *info = dictionary_new();
  if (!info) return nullptr;
  eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_CODE_TZDV, 0, reinterpret_cast<t_object *>(info));
  t_object *made = nullptr;
  t_handle data = nullptr;
  if (loader_loadtzdv_tohandle(name, path, &data) == 0) {
    t_symbol *file = gensym(name);
    t_hashtab *table = hashtab_new(0);
    if (table) {
      hashtab_storelong(table, ps_hashpluginvol, path);
      hashtab_storesym(table, ps_hashpluginfilename, file);
      hashtab_storeflags(table, ps_hashattributedefiner, nullptr, ownflag_reference);
      // The device's patcher knows it is one, and its name, for its project.
      hashtab_storesym(table, ps_hashdevicename, file);
      hashtab_storeflags(table, ps_hashtzdv, nullptr, ownflag_reference);
      dictionary_appendsym(info, ps_name, file);
      made = lowload_jpatcher_fromtzdv_data(file, *data, (long)sysmem_handlesize(data), table);
      freeobject(reinterpret_cast<t_object *>(table));
    }
    sysmem_freehandle(data);
  }
  eventcontext_end();
  freeobject(reinterpret_cast<t_object *>(info));
  return made;
}

}  // namespace zel::files::device

extern "C" {

short loader_loadtzdv_nextblock_oftype(t_filehandle f, t_fourcc *tag, uint32_t *length, t_handle *h) {
  if (!f || !tag || !length || !h) return -1;
  const t_fourcc want = *tag;
  unsigned char word[4];
  if (!readFour(f, word)) return -1;
  t_fourcc found = bigEndian(word);
  if (!readFour(f, word)) return -1;
  uint32_t size = littleEndian(word);
  while (want && found != want) {
    if (sysfile_setpos_64(f, SYSFILE_FROMMARK, (int64_t)size) != 0) return -1;
    if (!readFour(f, word)) return -1;
    found = bigEndian(word);
    if (!readFour(f, word)) return -1;
    size = littleEndian(word);
  }
  // A length beyond the end of the file is damage, not a reason to allocate.
  if (!fits(f, size)) return -1;
  t_handle data = sysmem_newhandle(size);
  if (!data) return -1;
  t_ptr_size count = size;
  if (size && (sysfile_read(f, &count, *data) != 0 || count != (t_ptr_size)size)) {
    sysmem_freehandle(data);
    return -1;
  }
  *tag = found;
  *length = size;
  *h = data;
  return 0;
}

short loader_loadtzdv_tohandle(const char *name, short path, t_handle *h) {
  if (!name || !h) return -1;
  t_filehandle f = nullptr;
  if (path_opensysfile(name, path, &f, READ_PERM) != 0 || !f) return -1;
  t_fourcc tag = fourcc("tzpf");
  uint32_t length = 0;
  t_handle type = nullptr;
  short result = -1;
  if (loader_loadtzdv_nextblock_oftype(f, &tag, &length, &type) == 0) {
    if (length >= 4) {
      const t_fourcc device = bigEndian(reinterpret_cast<const unsigned char *>(*type));
      t_dictionary *info = zel::files::device::innermostInfo(EVENTCONTEXT_CODE_TZDV);
      if (info && isDeviceType(device)) dictionary_appendlong(info, ps_tzdvtype, (t_atom_long)device);
      tag = fourcc("ptch");
      if (loader_loadtzdv_nextblock_oftype(f, &tag, &length, h) == 0) result = 0;
    }
    sysmem_freehandle(type);
  }
  sysfile_close(f);
  return result;
}

t_object *lowload_jpatcher_fromtzdv_data(t_symbol *name, const char *data, long length, t_hashtab *table) {
  const char *text = data;
  long size = data && length > 0 ? length : 0;
  t_xpcoll *coll = nullptr;
  char *read = nullptr;
  short vol = 0;
  if (size) {
    const t_fourcc collective = fourcc("zl@c");
    t_fourcc found = 0;
    if (fileformat_sniffdata(data, (t_ptr_size)size, &found, &collective, 1) && found == collective) {
      if (!(coll = openCollective(name, data, size))) return nullptr;
      xpcoll_reference(coll);
      vol = xpcoll_getvol(coll);
      if (!(read = readMainPatcher(vol, &size))) {
        xpcoll_dereference(coll);
        return nullptr;
      }
      text = read;
    }
  }
  if (size && versionRefused(text, size)) {
    sysmem_freeptr(read);
    if (coll) xpcoll_dereference(coll);
    return nullptr;
  }
  const bool ownTable = !table;
  if (ownTable) table = hashtab_new(0);
  if (coll) {
    hashtab_storelong(table, ps_vol, vol);
    hashtab_storeflags(table, ps_collective, reinterpret_cast<t_object *>(coll), ownflag_reference);
    if (t_dictionary *info = zel::files::device::innermostInfo(EVENTCONTEXT_CODE_TZDV)) {
      dictionary_appendobject_flags(info, ps_collective, reinterpret_cast<t_object *>(coll), ownflag_reference);
      dictionary_appendlong(info, ps_frozen, 1);
    }
  }
  const bool bulk = !zel::files::loader::jsonCacheExists();
  if (bulk) jpatcher_bulk_load_begin();
  t_object *made = lowload_jpatcher_frombuffer_withobexprototype(text, size, table);
  // The patcher keeps the collective it came from (once the load lets go).
  if (made && coll && zel::files::loader::hasMethod(made, ps_setcoll))
    object_method(made, ps_setcoll, coll);
  if (bulk) jpatcher_bulk_load_end();
  if (coll) xpcoll_dereference(coll);
  if (ownTable && table) freeobject(reinterpret_cast<t_object *>(table));
  sysmem_freeptr(read);
  return made;
}

}  // extern "C"
