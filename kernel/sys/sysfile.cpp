// The filehandle: positions, reads and writes of disk files, sub-files and
// memory files, whole-file reads, copying, opening memory files, closing.
// Invariant of a memory file: position <= length <= the bytes its memory
// holds past start, so every copy stays inside the memory.

#include <cstring>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/fileerr_internal.h"
#include "kernel/sys/sysfile_internal.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace {

// Copies move through a buffer of this size (what the layer always used).
constexpr uint64_t kSpoolBuffer = 4096;

bool isMemory(t_filehandle f) { return f->memory != nullptr; }
bool isSub(t_filehandle f) { return (f->flags & SYSFILE_SUBFILE) != 0; }
bool isPointer(t_filehandle f) { return (f->flags & SYSFILE_POINTER) != 0; }

// The bytes the memory of a memory file holds.
uint64_t memoryBytes(t_filehandle f) {
  if (isPointer(f)) return f->capacity;
  return (uint64_t)sysmem_handlesize(f->memory);
}

t_filehandle newRecord(uint32_t flags) {
  auto *f = static_cast<t_filehandle>(sysmem_newptrclear(sizeof(_filehandle)));
  if (f) {
    f->ref = -1;
    f->flags = flags;
  }
  return f;
}

// base + offset, kept within 0 ... limit.
uint64_t clampedAdd(uint64_t base, int64_t offset, uint64_t limit) {
  if (offset < 0) {
    uint64_t back = offset == INT64_MIN ? (uint64_t)INT64_MAX + 1 : (uint64_t)(-offset);
    return back >= base ? 0 : base - back;
  }
  uint64_t target = base + (uint64_t)offset;
  return (target < base || target > limit) ? limit : target;
}

// Position of a plain disk file: past the end stops at the end with the
// end-of-file code, before the start changes nothing.
t_zel_err setDiskPos(t_filehandle f, t_sysfile_pos_mode mode, int64_t offset) {
  uint64_t size = 0;
  if (short err = zel::sysfile::diskGetSize(f->ref, &size)) return err;
  int64_t base = mode == SYSFILE_FROMSTART ? 0 : mode == SYSFILE_FROMLEOF ? (int64_t)size : (int64_t)f->position;
  if (offset < 0 && base < -offset) return zel::fileerr::kPosition;
  uint64_t target = (uint64_t)(base + offset);
  if (offset > 0 && target < (uint64_t)base) target = UINT64_MAX;
  if (target > size) {
    f->position = size;
    return zel::fileerr::kEof;
  }
  f->position = target;
  return 0;
}

// Position of a sub-file or memory file, clamped to its range.
void setRangePos(t_filehandle f, t_sysfile_pos_mode mode, int64_t offset) {
  uint64_t length = f->length;
  uint64_t current = isMemory(f) ? f->position : f->position - f->start;
  uint64_t target;
  if (mode == SYSFILE_FROMSTART) {
    target = clampedAdd(0, offset, length);
  } else if (mode == SYSFILE_FROMLEOF) {
    target = clampedAdd(length, offset > 0 ? 0 : offset, length);
  } else {
    target = clampedAdd(current, offset, length);
  }
  f->position = isMemory(f) ? target : f->start + target;
}

t_zel_err readMemory(t_filehandle f, uint64_t *count, void *buffer) {
  uint64_t n = f->position < f->length ? f->length - f->position : 0;
  if (*count < n) n = *count;
  if (n) std::memcpy(buffer, *f->memory + f->start + f->position, (size_t)n);
  f->position += n;
  *count = n;
  return 0;
}

t_zel_err writeMemory(t_filehandle f, uint64_t *count, const void *buffer) {
  if (!(f->flags & SYSFILE_WRITABLE)) return -1;
  uint64_t room = f->length - f->position;
  if (*count > room) {
    if (f->flags & SYSFILE_GROWABLE) {
      uint64_t newlength = f->position + *count;
      if (memoryBytes(f) < newlength) {
        // Only handles grow; a pointer file is never growable.
        if (isPointer(f) || sysmem_resizehandle(f->memory, (t_ptr_size)(newlength * 2)) != 0) return -1;
      }
      f->length = newlength;
    } else {
      *count = room;
    }
  }
  if (*count) std::memcpy(*f->memory + f->start + f->position, buffer, (size_t)*count);
  f->position += *count;
  return 0;
}

void releaseMemory(t_filehandle f) {
  // The holder of a pointer file is always ours, whatever the flags say.
  if (isPointer(f)) {
    sysmem_freeptr(f->memory);
    return;
  }
  if (f->flags & SYSFILE_LEAVEMEMORY) return;
  if (f->flags & SYSFILE_GROWABLE) sysmem_resizehandle(f->memory, (t_ptr_size)f->length);
  // There are no platform resources to release here; such memory is left.
  if (f->flags & SYSFILE_RESOURCEHANDLE) return;
  if ((f->flags & SYSFILE_CALLERMEMORY) && !(f->flags & SYSFILE_DISPOSEHANDLE)) return;
  sysmem_freehandle(f->memory);
}

void notifyOwner(t_object *owner) {
  if (!owner) return;
  if (method m = getfn(owner, ps_fclose)) zel::invoke(m, owner);
}

}  // namespace

namespace zel::sysfile {

// Cuts a destination at its position after a copy or a text write. A
// sub-file is never cut: that would shorten the file it lies in.
void cutAtPosition(t_filehandle f) {
  if (isSub(f)) return;
  if (isMemory(f)) {
    if (memoryBytes(f) >= f->start + f->position) f->length = f->position;
    return;
  }
  diskSetSize(f->ref, f->position);
}

t_filehandle newDiskFile(int ref, uint32_t flags) {
  t_filehandle f = newRecord(flags);
  if (f) f->ref = ref;
  return f;
}

}  // namespace zel::sysfile

extern "C" {

t_zel_err sysfile_getpos_64(t_filehandle f, uint64_t *pos) {
  if (!f || !pos) return -1;
  *pos = (isMemory(f) || !isSub(f)) ? f->position : f->position - f->start;
  return 0;
}

t_zel_err sysfile_getpos(t_filehandle f, t_ptr_size *pos) {
  if (!pos) return -1;
  uint64_t value = 0;
  t_zel_err err = sysfile_getpos_64(f, &value);
  if (!err) *pos = (t_ptr_size)value;
  return err;
}

t_zel_err sysfile_setpos_64(t_filehandle f, t_sysfile_pos_mode mode, int64_t offset) {
  if (!f) return -1;
  if (mode == SYSFILE_ATMARK) return 0;
  if (mode != SYSFILE_FROMSTART && mode != SYSFILE_FROMLEOF && mode != SYSFILE_FROMMARK) return -1;
  if (!isMemory(f) && !isSub(f)) return setDiskPos(f, mode, offset);
  setRangePos(f, mode, offset);
  return 0;
}

t_zel_err sysfile_setpos(t_filehandle f, t_sysfile_pos_mode mode, t_ptr_int offset) {
  return sysfile_setpos_64(f, mode, (int64_t)offset);
}

t_zel_err sysfile_geteof_64(t_filehandle f, uint64_t *length) {
  if (!f || !length) return -1;
  if (isMemory(f) || isSub(f)) {
    *length = f->length;
    return 0;
  }
  short err = zel::sysfile::diskGetSize(f->ref, length);
  if (err) *length = 0;
  return err;
}

t_zel_err sysfile_geteof(t_filehandle f, t_ptr_size *length) {
  if (!length) return -1;
  uint64_t value = 0;
  t_zel_err err = sysfile_geteof_64(f, &value);
  *length = (t_ptr_size)value;
  return err;
}

t_zel_err sysfile_seteof(t_filehandle f, t_ptr_size length) {
  if (!f || length < 0) return -1;
  // A sub-file's range is fixed; setting the size would cut the whole file.
  if (isSub(f)) return -1;
  if (isMemory(f)) {
    if (memoryBytes(f) < (uint64_t)length) return -1;
  } else if (short err = zel::sysfile::diskSetSize(f->ref, (uint64_t)length)) {
    return err;
  }
  f->length = (uint64_t)length;
  if (f->position > f->length) f->position = f->length;
  return 0;
}

t_zel_err sysfile_read_possibly_unbuffered(t_filehandle f, t_ptr_size *count, void *buffer, long cached) {
  if (!f || !count || *count < 0 || (*count && !buffer)) return -1;
  uint64_t n = (uint64_t)*count;
  t_zel_err err;
  if (isMemory(f)) {
    err = readMemory(f, &n, buffer);
  } else {
    if (isSub(f)) {
      uint64_t end = f->start + f->length;
      if (f->position >= end) {
        *count = 0;
        return zel::fileerr::kEof;
      }
      if (n > end - f->position) n = end - f->position;
    }
    err = zel::sysfile::diskRead(f->ref, f->position, &n, buffer, cached != 0);
    f->position += n;
  }
  *count = (t_ptr_size)n;
  return err;
}

t_zel_err sysfile_read(t_filehandle f, t_ptr_size *count, void *buffer) {
  return sysfile_read_possibly_unbuffered(f, count, buffer, 1);
}

t_zel_err sysfile_write_possibly_unbuffered(t_filehandle f, t_ptr_size *count, const void *buffer,
                                            long cached) {
  if (!f || !count || *count < 0 || (*count && !buffer)) return -1;
  // Sub-files are read-only, in memory as on disk.
  if (isSub(f)) {
    *count = 0;
    return -1;
  }
  uint64_t n = (uint64_t)*count;
  t_zel_err err;
  if (isMemory(f)) {
    err = writeMemory(f, &n, buffer);
    if (err) n = 0;
  } else {
    err = zel::sysfile::diskWrite(f->ref, f->position, &n, buffer, cached != 0);
    f->position += n;
  }
  *count = (t_ptr_size)n;
  return err;
}

t_zel_err sysfile_write(t_filehandle f, t_ptr_size *count, const void *buffer) {
  return sysfile_write_possibly_unbuffered(f, count, buffer, 1);
}

t_zel_err sysfile_readtohandle(t_filehandle f, char ***h) {
  if (!f || !h) return -1;
  t_ptr_size length = 0;
  if (t_zel_err err = sysfile_geteof(f, &length)) return err;
  t_handle made = sysmem_newhandle(length);
  if (!made) return -1;
  long was = sysmem_lockhandle(made, 1);
  t_zel_err err = sysfile_read(f, &length, *made);
  sysmem_lockhandle(made, was);
  *h = made;
  return err;
}

t_zel_err sysfile_readtoptr(t_filehandle f, char **p) {
  if (!f || !p) return -1;
  t_ptr_size length = 0;
  if (t_zel_err err = sysfile_geteof(f, &length)) return err;
  *p = nullptr;
  if (length == 0) return -1;
  char *made = static_cast<char *>(sysmem_newptr(length));
  if (!made) return -1;
  *p = made;
  return sysfile_read(f, &length, made);
}

t_zel_err sysfile_spoolcopy_64(t_filehandle src, t_filehandle dst, uint64_t count) {
  if (!src || !dst) return -1;
  if (count == 0) {
    if (t_zel_err err = sysfile_geteof_64(src, &count)) return err;
  }
  // Unlike the layer of old, a failed read or write is reported: a copy
  // that lost bytes must not look like one that worked.
  t_zel_err failure = 0;
  char buffer[kSpoolBuffer];
  while (count != 0) {
    t_ptr_size got = (t_ptr_size)(count < kSpoolBuffer ? count : kSpoolBuffer);
    t_zel_err rerr = sysfile_read(src, &got, buffer);
    if (rerr && rerr != zel::fileerr::kEof && !failure) failure = rerr;
    t_ptr_size put = got;
    t_zel_err werr = got ? sysfile_write(dst, &put, buffer) : 0;
    if (!failure && (werr || put < got)) failure = werr ? werr : zel::fileerr::kDiskFull;
    if (put == 0) break;
    count -= (uint64_t)put;
  }
  zel::sysfile::cutAtPosition(dst);
  return failure;
}

t_zel_err sysfile_spoolcopy(t_filehandle src, t_filehandle dst, t_ptr_size count) {
  if (count < 0) return -1;
  return sysfile_spoolcopy_64(src, dst, (uint64_t)count);
}

t_zel_err sysfile_openhandle(char **h, long flags, t_filehandle *f) {
  if (!h || !f) return -1;
  t_filehandle made = newRecord((uint32_t)flags | SYSFILE_CALLERMEMORY);
  if (!made) return -1;
  made->memory = h;
  made->length = (uint64_t)sysmem_handlesize(h);
  *f = made;
  return 0;
}

t_zel_err sysfile_openptrsize(char *p, t_ptr_size size, long flags, t_filehandle *f) {
  if (!f || size < 0 || (size > 0 && !p) || (flags & SYSFILE_GROWABLE)) return -1;
  auto holder = static_cast<char **>(sysmem_newptr(sizeof(char *)));
  if (!holder) return -1;
  t_filehandle made = newRecord((uint32_t)flags | SYSFILE_POINTER);
  if (!made) {
    sysmem_freeptr(holder);
    return -1;
  }
  *holder = p;
  made->memory = holder;
  made->length = (uint64_t)size;
  made->capacity = (uint64_t)size;
  *f = made;
  return 0;
}

void sysfile_subfile(t_filehandle f, uint64_t start, uint64_t length) {
  if (!f) return;
  if (isMemory(f)) {
    // Keep the range inside the memory so no read can leave it.
    uint64_t bytes = memoryBytes(f);
    if (start > bytes) start = bytes;
    if (length > bytes - start) length = bytes - start;
  }
  f->flags |= SYSFILE_SUBFILE;
  f->start = start;
  f->length = length;
  f->position = isMemory(f) ? 0 : start;
}

void sysfile_setobject(t_filehandle f, t_object *owner) {
  if (f) f->owner = owner;
}

t_zel_err sysfile_close(t_filehandle f) {
  if (!f) return -1;
  t_zel_err err = 0;
  if (isMemory(f)) {
    releaseMemory(f);
  } else if (f->flags & SYSFILE_KEEPOPEN) {
    // The descriptor belongs to someone else.
  } else if (f->flags & SYSFILE_RESOURCEFILE) {
    zel::sysfile::diskClose(f->ref);
  } else {
    err = zel::sysfile::diskClose(f->ref);
  }
  notifyOwner(f->owner);
  sysmem_freeptr(f);
  return err;
}

}  // extern "C"
