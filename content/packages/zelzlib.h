// The zip object "zelzlib" (name space "nobox"), over minizip, that every
// part of the system makes by name for its archives. Its messages take
// absolute platform path texts and answer 0 (a null pointer) on success:
//   "getfilelist" archive                    -> atom array of texts, or null
//   "getfiledata" archive entry char** long* -> 0 with a new memory block
//   "unzip" archive folder                   -> 0
//   "zipext" folder destination extension    -> 0 (destination has no extension;
//                                               an archive already there stays)
//   "zelzip" folder archive                  -> 0
//   "unzelzip" archive folder char[2048] short* -> 0 with the project file
//   "zip" file-or-folder archive             -> 0
// Unpacking refuses, before anything reaches the destination, entries that
// would land outside it, links and other special files, and archives that
// inflate past the limits below.
#pragma once

#include <cstdint>

namespace zel::zlib {

struct Limits {
  uint64_t totalBytes;     // written by one unpacking, all entries
  uint64_t entries;        // entries of one archive
  uint64_t ratio;          // written : compressed bytes of one entry...
  uint64_t ratioFrom;      // ...once the entry has written this many bytes
  uint64_t entryDataBytes; // one "getfiledata" answer
};

Limits defaultLimits();
Limits limits();
// Settings of the class: objects made afterwards unpack under them.
void setLimits(const Limits &limits);

// Registers the class once; later calls do nothing.
void registerClass();

}  // namespace zel::zlib
