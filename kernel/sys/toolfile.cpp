// Buffered byte streams. A disk stream moves bytes through its 512-byte
// buffer: a reading one refills it when the cursor meets the data end, a
// writing one writes it out when the cursor meets the limit. A memory
// stream reads straight from a locked handle and never writes. Once a read
// finds no more bytes the stream stays at its end until it is moved.

#include <cstring>
#include <mutex>

#include "kernel/core/class_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/toolfile_internal.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/path_file.h"
#include "zel/sysfile.h"
#include "zel/sysmem.h"

namespace {

// The buffer the stream reads ahead into and writes behind from.
constexpr long kBufferBytes = 512;

}  // namespace

struct toolfile {
  t_object header;
  t_filehandle file;
  short eof;
  short writing;
  char *cursor;
  char *dataEnd;
  char *limit;  // null for memory streams, which only read
  char buffer[kBufferBytes];
  short err;
  short readError;
  t_handle handle;
  short savedLock;
  short fromMemory;
  bool ownsHandle;  // made by toolfile_burp: freed with the stream
};

namespace {

void toolfile_free(t_toolfile *x);

t_class *makeClass() {
  t_class *c = class_new("toolfile", zel::asMethod(toolfile_new), zel::asMethod(toolfile_free),
                         sizeof(t_toolfile), nullptr, atomtype_cant, 0);
  if (c) class_register(zel::classes::symBox(), c);
  return c;
}

t_class *toolfileClass() {
  static t_class *const c = makeClass();
  return c;
}

t_toolfile *newStream() {
  auto *x = static_cast<t_toolfile *>(object_alloc(toolfileClass()));
  if (!x) return nullptr;
  // object_alloc zeroes the rest: no file, no handle, no error.
  x->cursor = x->dataEnd = x->buffer;
  x->limit = x->buffer + kBufferBytes;
  return x;
}

// Writes the buffered bytes out and empties the buffer.
long writeBuffer(t_toolfile *x) {
  t_ptr_size n = (t_ptr_size)(x->cursor - x->buffer);
  const t_ptr_size wanted = n;
  x->cursor = x->buffer;
  if (wanted == 0) return 0;
  if (!x->file || sysfile_write(x->file, &n, x->buffer) != 0 || n != wanted) {
    x->err = -1;
    return -1;
  }
  return 0;
}

// Refills the read buffer; false when no byte came.
bool refill(t_toolfile *x) {
  t_ptr_size n = kBufferBytes;
  if (sysfile_read(x->file, &n, x->buffer) != 0) x->readError = 1;
  x->cursor = x->buffer;
  x->dataEnd = x->buffer + n;
  return n > 0;
}

void toolfile_free(t_toolfile *x) {
  if (!x) return;
  if (x->writing) {
    writeBuffer(x);
    if (x->file) sysfile_close(x->file);
  } else if (x->handle) {
    sysmem_lockhandle(x->handle, x->savedLock);
    // A caller's handle goes back to the caller; the stream's own would leak.
    if (x->ownsHandle) sysmem_freehandle(x->handle);
  } else if (x->file && !x->fromMemory) {
    sysfile_close(x->file);
  }
  x->file = nullptr;
}

}  // namespace

void toolfile_initclass() { toolfileClass(); }

t_toolfile *toolfile_fromhandle(t_handle h, t_ptr_size size) {
  if (!h || !*h) return nullptr;
  t_toolfile *x = newStream();
  if (!x) return nullptr;
  const t_ptr_size held = sysmem_handlesize(h);
  if (size > held) size = held;
  x->handle = h;
  x->savedLock = (short)sysmem_lockhandle(h, 1);
  x->cursor = *h;
  x->dataEnd = *h + size;
  x->limit = nullptr;
  x->fromMemory = 1;
  return x;
}

void toolfile_burp(t_toolfile *x) {
  if (!x || x->writing || x->handle || !x->file) return;
  t_handle h = nullptr;
  if (sysfile_readtohandle(x->file, &h) != 0) {
    if (h) sysmem_freehandle(h);
    return;
  }
  sysfile_close(x->file);
  x->file = nullptr;
  x->handle = h;
  x->savedLock = 0;
  sysmem_lockhandle(h, 1);
  x->cursor = *h;
  x->dataEnd = *h + sysmem_handlesize(h);
  x->limit = nullptr;
  x->eof = x->readError = x->err = 0;
  x->fromMemory = 1;
  x->ownsHandle = true;
}

void toolfile_freedata(t_toolfile *x) {
  if (!x || !x->handle) return;
  sysmem_lockhandle(x->handle, 0);
  sysmem_freehandle(x->handle);
  x->handle = nullptr;
  x->ownsHandle = false;
  x->cursor = x->dataEnd = x->buffer;
}

long toolfile_putc(t_toolfile *x, long byte) {
  if (!x || !x->writing || !x->limit) return -1;
  if (x->cursor >= x->limit && writeBuffer(x) != 0) return -1;
  *x->cursor++ = (char)byte;
  return 0;
}

long toolfile_flush(t_toolfile *x) {
  if (!x || !x->writing) return 0;
  return writeBuffer(x);
}

void toolfile_seek(t_toolfile *x, t_atom_long position) {
  if (!x) return;
  if (x->writing) writeBuffer(x);
  if (position < 0) position = 0;
  if (x->handle) {
    const t_atom_long size = (t_atom_long)sysmem_handlesize(x->handle);
    x->cursor = *x->handle + (position < size ? position : size);
    x->dataEnd = *x->handle + size;
  } else if (x->file) {
    sysfile_setpos(x->file, SYSFILE_FROMSTART, (t_ptr_int)position);
    if (!x->writing) x->cursor = x->dataEnd = x->buffer;
  } else {
    x->cursor = x->dataEnd = x->buffer;
  }
  x->eof = x->readError = 0;
}

t_atom_long toolfile_length(t_toolfile *x) {
  if (!x) return 0;
  if (x->handle) return (t_atom_long)sysmem_handlesize(x->handle);
  t_ptr_size length = 0;
  if (x->file) sysfile_geteof(x->file, &length);
  return (t_atom_long)length;
}

short toolfile_error(t_toolfile *x) { return x ? x->err : -1; }

t_toolfile *toolfile_open(const char *name, short path, t_fourcc type, short *err) {
  short ignored = 0;
  if (!err) err = &ignored;
  *err = -1;
  if (!name) return nullptr;
  t_filehandle f = nullptr;
  if (type == 0) {
    if ((*err = path_opensysfile(name, path, &f, READ_PERM)) != 0 || !f) return nullptr;
  } else {
    if ((*err = path_createsysfile(name, path, type, &f)) != 0 || !f) return nullptr;
    if ((*err = (short)sysfile_seteof(f, 0)) != 0) {
      sysfile_close(f);
      return nullptr;
    }
  }
  t_toolfile *x = newStream();
  if (!x) {
    sysfile_close(f);
    *err = -1;
    return nullptr;
  }
  x->file = f;
  x->writing = type != 0;
  *err = 0;
  return x;
}

short toolfile_check(t_toolfile *, t_atom_long header) {
  return header == 2 || header == 3 ? 0 : 1;
}

extern "C" {

t_toolfile *toolfile_new(const char *name, short path, t_fourcc type) {
  short err = 0;
  return toolfile_open(name, path, type, &err);
}

long toolfile_getc(t_toolfile *x) {
  if (!x || x->eof) return -1;
  if (x->cursor < x->dataEnd) return (unsigned char)*x->cursor++;
  if (x->handle || x->readError || !x->file || x->writing || !refill(x)) {
    x->eof = 1;
    return -1;
  }
  return (unsigned char)*x->cursor++;
}

long toolfile_fread(t_toolfile *x, char *buffer, long count) {
  if (!buffer) return 0;
  long n = 0;
  for (long c; n < count && (c = toolfile_getc(x)) >= 0; ++n) buffer[n] = (char)c;
  return n;
}

long toolfile_fwrite(t_toolfile *x, const char *buffer, long count) {
  if (count <= 0) return count;
  if (!buffer) return 0;
  for (long n = 0; n < count; ++n)
    if (toolfile_putc(x, (unsigned char)buffer[n]) != 0) return n;
  return count;
}

}  // extern "C"
