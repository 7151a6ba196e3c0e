// Finding and opening the entries of open collectives: the searches the path
// layer reaches through the collective service table, opening an entry as a
// file, and the search of the collective a patcher is being loaded from.
// The files of an instance's temporary folder come before its entries.

#include <cstring>
#include <string>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/files/collective_volume_internal.h"
#include "kernel/files/locatefile_internal.h"
#include "kernel/sys/sysfile_internal.h"
#include "zel/eventcontext.h"
#include "zel/locatefile.h"
#include "zel/object_attr.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/post.h"
#include "zel/stringutils.h"
#include "zel/symbol.h"

namespace zel::collective {
namespace {

// The context the patcher code opens while a patcher that lies in a
// collective builds its boxes.
constexpr t_atom_long kCollectiveLoadContext = 10;

// The collective a search by name asks: with path 0, the first open one
// holding the name or its file.
t_xpcoll *chooseFor(const char *name, short path) {
  if (path) return xpcoll_fromvolid(path);
  for (t_xpcoll *x : openList())
    if (lookup(x, name, 0) || cacheLocate(x, name, nullptr)) return x;
  return nullptr;
}

t_fourcc diskType(const char *name, short folder) {
  t_fileinfo info{};
  return path_fileinfo(name, folder, &info) == 0 ? info.type : 0;
}

// The file's bytes from offset on are checked against what the file holds:
// offsets and sizes come from the directory and may point anywhere.
bool rangeFits(t_filehandle f, uint64_t offset, uint64_t size) {
  uint64_t length = 0;
  return sysfile_geteof_64(f, &length) == 0 && offset <= length && size <= length - offset;
}

void attach(t_xpcoll *x, t_filehandle f) {
  xpcoll_reference(x);
  sysfile_setobject(f, &x->ob);
}

}  // namespace

short openEntry(t_xpcentry *entry, t_filehandle *out) {
  *out = nullptr;
  t_xpcoll *x = entry->coll;
  const Entry &e = entry->e;
  t_filehandle f = nullptr;
  if (x->c.folder == kInMemoryFolder) {
    t_filehandle whole = x->c.file;
    if (!whole || !whole->memory || !*whole->memory || !rangeFits(whole, e.offset, e.size)) return -1;
    if (sysfile_openptrsize(*whole->memory + whole->start + e.offset, e.size, 0, &f) != 0) return -1;
  } else {
    if (path_opensysfile(x->c.filename->s_name, x->c.folder, &f, READ_PERM) != 0 || !f) return -1;
    if (!rangeFits(f, e.offset, e.size)) {
      sysfile_close(f);
      return -1;
    }
    sysfile_subfile(f, e.offset, e.size);
  }
  attach(x, f);
  *out = f;
  return 0;
}

}  // namespace zel::collective

using namespace zel::collective;

extern "C" {

short xpcoll_filesearch(const char *name, short path, short *outpath, t_fourcc *outtype, const t_fourcc *types,
                        short ntypes, char *outlowpriority) {
  t_xpcoll *x = chooseFor(name, path);
  if (!x || !x->c.volume) return -1;
  short folder = 0;
  if (name && *name && cacheLocate(x, name, &folder)) {
    if (outpath) *outpath = folder;
    if (outtype) *outtype = diskType(name, folder);
    if (outlowpriority) *outlowpriority = 0;
    return 0;
  }
  t_xpcentry *entry = name && *name ? lookup(x, name, 0) : nullptr;
  if (!entry || !typelist_included(entry->e.type, types, ntypes)) return -1;
  if (entry->e.type == fourcc("iLaX") && standalone()) return -1;
  if (outtype) *outtype = entry->e.type;
  if (outpath) *outpath = x->c.volume;
  if (outlowpriority) *outlowpriority = (entry->e.flags & kFlagLowPriority) ? 1 : 0;
  return 0;
}

short xpcoll_gettype(const char *name, short path, const t_fourcc *types, short ntypes, t_fourcc *outtype) {
  t_xpcoll *x = xpcoll_fromvolid(path);
  if (!x) return -1;
  short folder = 0;
  t_fourcc type = 0;
  if (name && *name && cacheLocate(x, name, &folder)) {
    type = diskType(name, folder);
  } else {
    t_xpcentry *entry = name && *name ? lookup(x, name, 0) : nullptr;
    if (!entry) return -1;
    type = entry->e.type;
  }
  if (!typelist_included(type, types, ntypes)) return -1;
  if (outtype) *outtype = type;
  return 0;
}

short xpcoll_openfile(const char *name, short path, t_filehandle *f, short perm) {
  if (!f) return -1;
  *f = nullptr;
  t_xpcoll *x = xpcoll_fromvolid(path);
  if (!x) {
    if (!name || !*name) return -1;
    char found[MAX_PATH_CHARS];
    zel::files::locate::setName(found, name);
    short where = 0;
    t_fourcc type = 0;
    if (locatefile_extended(found, &where, &type, nullptr, 0) != 0) return -1;
    return path_opensysfile(found, where, f, perm) == 0 ? 0 : -1;
  }
  short folder = 0;
  if (name && *name && cacheLocate(x, name, &folder)) {
    if (path_opensysfile(name, folder, f, perm) != 0 || !*f) return -1;
    attach(x, *f);
    return 0;
  }
  t_xpcentry *entry = lookup(x, name, 0);
  return entry ? openEntry(entry, f) : -1;
}

short xpcoll_sourcetype(const char *, short) {
  // No resource collectives exist on this system.
  return 0;
}

short event_locatefile_collectiveload(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *types,
                                      short ntypes) {
  if (!name) return 1;
  for (t_eventcontext *c = eventcontext_get(); c; c = c->ec_previous) {
    if (c->ec_class != kCollectiveLoadContext) continue;
    t_object *patcher = c->ec_object;
    const short vol = patcher ? (short)object_attr_getlong(patcher, ps_vol) : 0;
    if (vol <= 0) {
      t_symbol *file = patcher ? object_attr_getsym(patcher, ps_filename) : nullptr;
      post("bad trigger of collective load for patcher %s\n", file ? file->s_name : "");
      continue;
    }
    char low = 0;
    if (xpcoll_filesearch(name, vol, outpath, outtype, types, ntypes, &low) == 0 && !low) return 0;
    for (const std::string &candidate : zel::files::locate::suffixedNames(name, types, ntypes)) {
      low = 0;
      if (xpcoll_filesearch(candidate.c_str(), vol, outpath, outtype, types, ntypes, &low) != 0) continue;
      zel::files::locate::setName(name, candidate);
      if (!low) return 0;
      break;  // a low-priority hit ends the suffixes
    }
    return 1;
  }
  return 1;
}

}  // extern "C"
