// Open collectives: the objects "xpcoll" and "xpcentry", the list of open
// collectives and what the files of the family share. Invariant: every
// collective object is in the open list from its making until it is freed,
// and its volume number (0 while being written) names it to the path layer
// for that whole time. Main thread only; nothing locks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kernel/files/collective_internal.h"
#include "zel/clock.h"
#include "zel/collective.h"

namespace zel::collective {

// The folder of a collective handed over as a memory file.
constexpr short kInMemoryFolder = 32767;

// What an entry's merge keeps of the file of its name on disk.
struct DiskState {
  short folder = 0;  // 0: not found
  uint64_t date = 0;
  int32_t size = 0;
};

// The files under an instance's temporary folder, by name, in the order a
// depth-first walk found them (the first of a name wins).
struct TempCache {
  struct File {
    std::string name;
    short folder;
  };
  std::vector<File> files;
  std::vector<short> folders;
  bool locate(const char *name, short *folder) const;
};

struct Collective {
  t_symbol *filename = nullptr;
  std::vector<t_xpcentry *> entries;  // directory order
  short volume = 0;
  short folder = 0;
  t_filehandle file = nullptr;
  short loadpath = 0;
  void *loaddata = nullptr;
  short loading = 0;
  long references = 0;
  t_object *client = nullptr;
  t_xpcoll_clientcallback callback = nullptr;
  long conflicts = 0;
  long unresolved = 0;
  bool stale = true;
  t_clock *clock = nullptr;  // only for one made from named data
  short temp = 0;
  std::unique_ptr<TempCache> cache;
  bool writing = false;
};

}  // namespace zel::collective

struct _xpcentry {
  t_object ob;
  t_xpcoll *coll;
  zel::collective::Entry e;  // merge action in e.merge
  zel::collective::DiskState disk;
};

struct _xpcoll {
  t_object ob;
  zel::collective::Collective c;
};

namespace zel::collective {

// The open collectives, in opening order (those being written included).
std::vector<t_xpcoll *> &openList();

// A new collective in the open list: the next volume number (0 and no
// temporary folder when writing), owning file. Null when no object can be
// made.
t_xpcoll *make(t_symbol *filename, t_filehandle file, short folder, bool writing);
// A new entry object of x with the defaults of a directory entry, not yet
// listed.
t_xpcentry *newEntry(t_xpcoll *x, const Entry &e);
// Sets the name and its lower-case key.
void setEntryName(Entry *e, const char *name);

// Entry look-up: no name finds the main patcher; type 0 is any type; a
// hidden entry is never found.
t_xpcentry *lookup(t_xpcoll *x, const char *name, t_fourcc type);
// Opens the bytes of an entry as a read-only file that references x until
// closed. 0 or -1.
short openEntry(t_xpcentry *e, t_filehandle *f);
// True when the temporary cache of x holds the name.
bool cacheLocate(t_xpcoll *x, const char *name, short *folder);
void rebuildCache(t_xpcoll *x);

// Copies the entry into a new file of its name in the temporary folder.
void extract(t_xpcoll *x, t_xpcentry *e);
// Unpacks the zip entry of that name (lower case) into dest; true on
// success. The unpacking object "zelzlib" lies outside this system.
bool unpack(t_xpcoll *x, const std::string &entryname, const std::string &zipname, short dest);
// Walks the entries and unpacks the assets; then rebuilds the cache.
void copyAssets(t_xpcoll *x);
// Unpacks every "<name>/zipfolder" entry.
void unpackFolders(t_xpcoll *x);

bool debugging();
// True when the program runs as a standalone application.
bool standalone();
// "<name>" of a collective for messages.
const char *nameOf(t_xpcoll *x);
// The absolute text of a folder (or of name in it), "" when none.
std::string pathText(short path, const char *name = "");

// What loads a document: the document loader (fileload_type) when it is
// part of the program. Tests put their own in; null puts the default back.
using DocumentLoader = t_object *(*)(const char *name, short path, t_fourcc type);
void setDocumentLoader(DocumentLoader loader);
DocumentLoader documentLoader();
// fileload_type when the document loader is linked in, else null.
DocumentLoader defaultDocumentLoader();

// The collectives' temporary folder "zlt", 0 before start-up made it.
short tempFolder();
// Copies the whole of an open file into a new file of name in folder
// (replacing what was there). 0 or a code.
short copyToFile(t_filehandle src, const char *name, short folder, t_fourcc type);
// A hold on x while its own work runs: counted like a reference, but
// letting go never closes x (a collective is opened with no reference).
void hold(t_xpcoll *x);
void letGo(t_xpcoll *x);
// The body of xpcoll_writemachoextern, run while x is held.
short rebuildBundle(t_xpcoll *x, t_xpcentry *entry, const char *entryname, const char *bundlename, short dest,
                    short setdate);
// The name without its plug-in suffix.
std::string bundleBase(const char *name);
// Gives a collective made from named data its close clock.
void giveCloseClock(t_xpcoll *x);

}  // namespace zel::collective
