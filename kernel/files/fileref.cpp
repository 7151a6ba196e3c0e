// File references: one file or folder on disk, its links followed, with its
// kind, name, type, package state, dates and size cached for one use.

#include <strings.h>

#include <cstring>
#include <string>

#include "kernel/files/path_internal.h"
#include "kernel/files/path_links_internal.h"
#include "kernel/files/unicode_internal.h"
#include "zel/symbol.h"

namespace zel::files {

namespace {

// Suffixes that make a folder a package without asking the format table.
struct PackageSuffix {
  // Holds the dot as well, since it is compared with the text from the last dot of a name.
  const char *suffix;
  t_fourcc type;
};
constexpr PackageSuffix kPackageSuffixes[] = {
    {".zlo", fourcc("iLaX")},
    {".component", fourcc("AUpi")},
};

// Touches neither name nor folder, and of the flags changes only the folder bit. A folder starts
// as untested because its name may not be set yet; fileref_ispackage decides later.
void fillFromCat(FileRef &out, const platform::CatInfo &cat) {
  if (cat.folder) {
    out.flags |= FILEREF_FOLDER;
    out.type = fourcc("fold");
    out.creator = 0;
    out.packagestate = FILEREF_PKG_UNTESTED;
  } else {
    // Widened before the inversion so that the mask covers all 64 bits and the other flags
    // survive.
    out.flags &= ~static_cast<uint64_t>(FILEREF_FOLDER);
    out.type = 0;  // Linux keeps no type codes
    out.creator = 0;
    out.packagestate = FILEREF_PKG_NO;
  }
  out.created = cat.created;
  out.modified = cat.modified;
  out.accessed = cat.accessed;
  out.size = cat.size;
}

t_symbol *lastNameSymbol(const char *text) {
  char name[MAX_PATH_CHARS];
  path_lastname(text, name);
  return gensym(name);
}

}  // namespace

// ref moves to the target only after the target's own entry has been read, so a failure leaves it
// on the link. On -1 isfolder is not set. An item that is no link succeeds with wasalias false.
short fileref_resolvealias(FileRef &ref, bool chain, bool &isfolder, bool &wasalias) {
  wasalias = false;
  platform::CatInfo cat;
  if (!platform::refCatInfo(ref.ref, cat)) return -1;
  if (!cat.alias) {
    isfolder = cat.folder;
    return 0;
  }
  platform::FsRef target;
  if (!platform::refResolveLink(ref.ref, chain, target)) return -1;
  platform::CatInfo tcat;
  if (!platform::refCatInfo(target, tcat)) return -1;
  ref.ref = target;
  ref.wasalias = true;
  wasalias = true;
  isfolder = tcat.folder;
  return 0;
}

short fileref_fromfsref_catinfo_doit(FileRef &out, const platform::FsRef &ref,
                                     const platform::CatInfo *cat, const char *name,
                                     PathObject *parent, bool resolve) {
  // Clears whatever the caller had in out, which is why the callers below set the name after this
  // call and not before.
  out = FileRef{};
  out.ref = ref;
  bool resolved = false;
  // An entry already in hand that shows a folder or a plain file saves the link test; without one,
  // the test has to be made.
  if (resolve && (!cat || (!cat->folder && cat->alias))) {
    bool isfolder = false;
    if (fileref_resolvealias(out, true, isfolder, resolved) != 0) return -1;
  }
  platform::CatInfo info;
  // After a link was followed, cat still describes the link, so the target's entry is read
  // instead.
  if (!cat || resolved) {
    if (!platform::refCatInfo(out.ref, info)) return -1;
  } else {
    info = *cat;
  }
  fillFromCat(out, info);
  if (name) out.name = gensym(name);
  // A parent that already has a path id lends it; otherwise one is generated from the parent.
  if (parent) out.folder = parent->id ? parent->id : pathobject_genpath_pack(*parent);
  return 0;
}

// Leaves folder at 0, as no parent is passed on; fileref_getfiletype fills it in when it needs it.
// The name comes from the text given, so a followed link keeps its own name and not its target's.
short fileref_fromstring_impl(FileRef &out, const char *text, bool resolve) {
  out = FileRef{};
  if (!text) return -1;
  const std::string nfc = toNfc(text);
  char native[MAX_PATH_CHARS];
  if (path_nameconform(nfc.c_str(), native, PATH_STYLE_NATIVE, PATH_TYPE_NATIVE) != 0) return -1;
  platform::FsRef ref;
  if (!platform::refFromNative(native, false, ref)) return -1;
  if (fileref_fromfsref_catinfo_doit(out, ref, nullptr, nullptr, nullptr, resolve) != 0) return -1;
  out.name = lastNameSymbol(native);
  return 0;
}

short pathobject_getfileref_name_doit(PathObject &folder, FileRef &out, const char *name,
                                      bool resolve) {
  // An empty name means the folder itself. The result has no name yet; fileref_getname works it
  // out on demand.
  if (!name || !*name) return fileref_fromfsref_catinfo_doit(out, folder.folder, nullptr, nullptr,
                                                             nullptr, resolve);
  platform::FsRef ref;
  if (!platform::refChild(folder.folder, name, false, ref)) return -1;
  // A name of several parts lies in a sub-folder: its folder is found later.
  const bool direct = std::strchr(name, '/') == nullptr;
  // With "take.wav" the folder is the parent; with "drums/take.wav" it is not, so null goes in and
  // the folder stays 0.
  if (fileref_fromfsref_catinfo_doit(out, ref, nullptr, nullptr, direct ? &folder : nullptr,
                                     resolve) != 0)
    return -1;
  out.name = lastNameSymbol(name);
  return 0;
}

short fileref_frompath(FileRef &out, short path, const char *name) {
  // Path 0 means that name is a whole path. Other folders have negative ids, so a positive one is
  // refused before the lookup.
  if (path == 0) return fileref_fromstring_impl(out, name, true);
  PathObject po;
  if (path > 0 || !path_indexlookup(path, po)) return -1;
  return pathobject_getfileref_name_doit(po, out, name, true);
}

short fileref_getname(FileRef &ref, char *out) {
  // Found on the first request and kept in ref. The copy below has no length limit, so out must
  // have room for the whole name.
  if (!ref.name) {
    std::string native;
    if (!platform::refNativeText(ref.ref, native)) return 0;
    ref.name = lastNameSymbol(native.c_str());
  }
  std::strcpy(out, ref.name->s_name);
  return 0;
}

// A yes also puts the package's type into ref.type, which fileref_getfiletype relies on when it
// calls this first and reads the type after.
long fileref_ispackage(FileRef &ref) {
  if (ref.flags & FILEREF_PACKAGE) return 1;
  if (ref.packagestate == FILEREF_PKG_YES) return 1;
  if (ref.packagestate == FILEREF_PKG_NO) return 0;
  // A followed link is tested by its target's name.
  t_symbol *name = ref.wasalias ? lastNameSymbol(ref.ref.path.c_str()) : ref.name;
  if (name) {
    // Only the last suffix counts: "Synth.component" matches, "Synth.component.old" does not.
    const char *dot = std::strrchr(name->s_name, '.');
    if (!dot) return 0;
    for (const PackageSuffix &p : kPackageSuffixes)
      if (strcasecmp(dot, p.suffix) == 0) {
        ref.packagestate = FILEREF_PKG_YES;
        ref.type = p.type;
        return 1;
      }
  }
  // What the format table would add comes from the system's package flag,
  // which Linux does not have: `fileformat_ispackage` itself answers with
  // this test, so the suffixes above are the only packages.
  ref.packagestate = FILEREF_PKG_NO;
  return 0;
}

t_fourcc fileref_getfiletype(FileRef &ref, bool sniff) {
  // The first answer stands for the life of the reference, whatever sniff says in later calls.
  if (ref.flags & FILEREF_TYPEFINAL) return ref.type;
  t_fourcc type = 0;
  if (ref.flags & FILEREF_FOLDER) {
    // The name must be there before the package test, which would otherwise record a folder
    // without a name as no package.
    if (!ref.name) {
      char ignored[MAX_PATH_CHARS];
      fileref_getname(ref, ignored);
    }
    type = fileref_ispackage(ref) && ref.type ? ref.type : fourcc("fold");
  } else {
    if (!ref.folder) {
      PathObject parent;
      if (platform::refParent(ref.ref, parent.folder)) ref.folder = pathobject_genpath_pack(parent);
    }
    type = links::fileformat_type(ref, sniff, nullptr, 0);
  }
  ref.type = type;
  ref.flags |= FILEREF_TYPEFINAL;
  return type;
}

short fileref_getdatesandsize(FileRef &ref, uint64_t *modified, uint64_t *accessed,
                              uint64_t *created, uint64_t *size) {
  // Three zero dates mean that nothing was read yet. Size cannot serve as the sign, since an empty
  // file has size 0. If the read fails, none of the outputs is written.
  if (!ref.modified && !ref.accessed && !ref.created) {
    platform::CatInfo cat;
    if (!platform::refCatInfo(ref.ref, cat)) return -1;
    ref.created = cat.created;
    ref.modified = cat.modified;
    ref.accessed = cat.accessed;
    ref.size = cat.size;
  }
  if (modified) *modified = ref.modified;
  if (accessed) *accessed = ref.accessed;
  if (created) *created = ref.created;
  if (size) *size = ref.size;
  return 0;
}

}  // namespace zel::files
