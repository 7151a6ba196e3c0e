// The narrow layer between the path code and the operating system: file
// references, catalog information, folder listing and creation, volumes, the
// standard folders of the user and the table from errno to result codes.
// Implemented for Linux in fsref_linux.cpp, volume_linux.cpp,
// folders_linux.cpp and errno_linux.cpp; the path code itself holds no OS
// header.
//
// Native texts are the system form of a path: "/a/b" on the boot volume
// ("Root"), "/Volumes/<name>/a" on a mounted volume (a mount under
// /media/<user>/, /run/media/<user>/ or /mnt/). Texts the path code makes
// are in Unicode form C; names on disk may be in any form, and a component
// that is not found byte for byte is matched against the folder's names in
// form C. Symbolic links stand for aliases.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zel/host/files.h"  // executablePath

namespace zel::files::platform {

// A file or folder on disk: its absolute real path (the bytes on disk, parent
// folders resolved) and its identity. An unresolved reference to a symbolic
// link names the link itself.
struct FsRef {
  std::string path;
  uint64_t dev = 0;
  uint64_t ino = 0;

  bool empty() const { return path.empty(); }
};

// What the system tells of a reference, without following a final link.
struct CatInfo {
  bool folder = false;  // a folder (for a link: the link is no folder)
  bool alias = false;   // the object is a symbolic link
  uint64_t created = 0, modified = 0, accessed = 0;  // seconds since 1904, UTC
  uint64_t size = 0;
};

// The reference of a native text; with resolve a final link is followed.
// False when nothing exists there (or a followed link dangles).
bool refFromNative(const char *text, bool resolve, FsRef &out);
// The reference of name inside folder; name may hold "/"-separated parts but
// is refused when it climbs out of the folder. False when nothing is there.
bool refChild(const FsRef &folder, const char *name, bool resolve, FsRef &out);
// The folder holding ref; false for "/".
bool refParent(const FsRef &ref, FsRef &out);
// The native text of ref in form C.
bool refNativeText(const FsRef &ref, std::string &out);
bool refCatInfo(const FsRef &ref, CatInfo &out);
// True when both name the same object on disk.
bool refSame(const FsRef &a, const FsRef &b);
// Follows a link (all the way with chain, else one step); false when ref is
// no link or the link cannot be followed.
bool refResolveLink(const FsRef &ref, bool chain, FsRef &out);
// True for "/" and for the mount point of a named volume.
bool refIsVolumeRoot(const FsRef &ref);
// The reference of a real path (used for the executable and standard
// folders); resolve follows a final link.
bool refFromReal(const std::string &path, bool resolve, FsRef &out);
// Sets the content-modification date (seconds since 1904): 0 or a code.
int refSetModified(const FsRef &ref, uint64_t seconds1904);

// The names in a folder (without "." and ".."), as on disk.
bool listFolder(const FsRef &folder, std::vector<std::string> &names);
// Makes the folder name in parent: 0 or a result code (-48 when something
// of that name exists).
int makeFolder(const FsRef &parent, const char *name);
// Deletes a folder with its contents (links are removed, never followed): 0
// or a result code.
int removeTree(const FsRef &folder);

// Volumes.
const char *bootVolumeName();
struct Volume {
  std::string name;   // the volume's name
  std::string mount;  // real path of its mount point
};
// The named volumes now mounted.
std::vector<Volume> volumes();
// The volumes of a mount table in the form of /proc/self/mounts, for a user.
std::vector<Volume> volumesFromMounts(const std::string &text, const std::string &user);

// Standard folders as real paths; empty when there is none.
std::string homeFolder();
std::string desktopFolder();
std::string documentsFolder();
// $XDG_DATA_HOME (default ~/.local/share); with create, made (0700) when
// missing.
std::string dataHomeFolder(bool create);
// The first folder of $XDG_DATA_DIRS (default /usr/local/share).
std::string sharedDataFolder();
// The file holding the code of libzel.
std::string libraryPath();

// The result code for an errno value (0 for 0).
short resultFromErrno(int err);

}  // namespace zel::files::platform
