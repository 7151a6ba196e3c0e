// The entries of an open collective as the merge compared them, for what
// shows conflicts to the user (the host's own code; plug-ins have the
// collective's exported calls). Main thread only.
#pragma once

#include "zel/collective.h"

namespace zel::collective {

// What a merge compares: the stored copy (name, type, size, modification
// time in seconds since 1904) and the file of its name on disk as the last
// comparison found it (folder, 0 when not found; time, 0 when unknown;
// size).
struct EntryInfo {
  t_symbol *name = nullptr;
  t_fourcc type = 0;
  t_ptr_uint size = 0;
  t_ptr_uint moddate = 0;
  short diskpath = 0;
  t_ptr_uint diskmoddate = 0;
  t_ptr_uint disksize = 0;
};

// The entries in directory order; null past the end.
long entryCount(t_xpcoll *x);
t_xpcentry *entryAt(t_xpcoll *x, long index);
// False (info untouched) for a null entry.
bool entryInfo(t_xpcentry *e, EntryInfo *info);

}  // namespace zel::collective
