// The filehandle record and the narrow disk interface under it. The path
// layer opens disk files and wraps them with newDiskFile; the bodies of the
// disk operations are platform code (sysfile_posix.cpp).
#pragma once

#include <cstdint>

#include "zel/sysfile.h"

// Fields in the order the host has always had them. A disk file keeps its
// own position (reads and writes go to explicit offsets), so two records
// over one descriptor never move each other.
struct _filehandle {
  int32_t ref;        // the open descriptor; unused by memory files
  uint32_t flags;
  uint64_t start;     // sub-file: offset in the underlying file or memory
  uint64_t length;    // sub-file and memory file: logical length
  uint64_t position;  // memory file: from start; disk file: absolute
  char **memory;      // memory file: a handle, or the holder of a pointer file
  t_object *owner;    // told "fclose" at closing
  uint64_t capacity;  // pointer file: the bytes at the address
};

namespace zel::sysfile {

// A record for an open descriptor at position 0; null (after the
// allocation log line) when none can be made.
t_filehandle newDiskFile(int ref, uint32_t flags);

// Cuts a file at its position (a copy's or text write's destination); a
// sub-file is left alone.
void cutAtPosition(t_filehandle f);

// Disk operations. Each returns 0 or a negative file code.
// Reads up to *count bytes at offset; *count becomes the bytes read and the
// result is -39 when the file ended first.
short diskRead(int ref, uint64_t offset, uint64_t *count, void *buffer, bool cached);
// Writes *count bytes at offset; *count becomes the bytes written.
short diskWrite(int ref, uint64_t offset, uint64_t *count, const void *buffer, bool cached);
short diskGetSize(int ref, uint64_t *size);
short diskSetSize(int ref, uint64_t size);
short diskClose(int ref);

}  // namespace zel::sysfile
