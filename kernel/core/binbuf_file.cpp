// Message-list files: reading and writing a list in the text form and the
// binary form ("zelb"), and the fast loader that evaluates a binary file
// without building a list.
//
// Writing never touches the named file until the new contents are complete:
// both forms are written to a temporary file beside it, which then replaces
// the named file; a failure at any step leaves the old file as it was. The
// path layer refuses names whose ".." steps lead out of the path's folder.

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/core/atombuf_internal.h"
#include "kernel/core/binbuf_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/symbol_internal.h"
#include "kernel/sys/toolfile_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/path_file.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysfile.h"
#include "zel/sysmem.h"

namespace {

using zel::binbuf::ToolfilePtr;

constexpr t_fourcc fourcc(const char (&s)[5]) {
  return ((t_fourcc)(unsigned char)s[0] << 24) | ((t_fourcc)(unsigned char)s[1] << 16) |
         ((t_fourcc)(unsigned char)s[2] << 8) | (t_fourcc)(unsigned char)s[3];
}

constexpr t_fourcc kBinaryType = fourcc("zelb");
constexpr t_fourcc kTextType = fourcc("TEXT");
// The list's block is sized to this before a binary file fills it.
constexpr t_ptr_size kReadBlockBytes = 4096;
// Atoms decoded before they are inserted in one step.
constexpr short kReadBatch = 256;
// The longest name a folder entry may have on this system.
constexpr size_t kMaxEntryName = 255;
// Serial numbers tried for a temporary name before giving up on one.
constexpr int kTempNameTries = 100;
// End of file, as the file layer reports it.
constexpr short kEndOfFile = -39;

// Temporary names are the file name followed by this serial.
std::atomic<long> g_tempSerial{60};

size_t lastComponentLength(const std::string &name) {
  const size_t cut = name.find_last_of("/:\\");
  return cut == std::string::npos ? name.size() : name.size() - cut - 1;
}

bool fileExists(const std::string &name, short path) {
  t_filehandle f = nullptr;
  if (path_opensysfile(name.c_str(), path, &f, READ_PERM) != 0) return false;
  sysfile_close(f);
  return true;
}

// A name beside the file that no file has yet: the name followed by a
// serial. Empty when none fits the system's limit: the file itself is never
// written in place, where a failed write would lose it.
std::string temporaryName(const char *name, short path) {
  for (int i = 0; i < kTempNameTries; ++i) {
    const std::string temp = std::string(name) + std::to_string(g_tempSerial.fetch_add(1) + 1);
    if (lastComponentLength(temp) > kMaxEntryName) break;
    if (!fileExists(temp, path)) return temp;
  }
  return "";
}

// How far reading a whole file got.
enum class ReadStep { done, open, read, memory };

// The whole file in a new handle; *err holds the file layer's error.
ReadStep readFile(const char *name, short path, zel::sysmem::Handle &data, short *err) {
  t_filehandle f = nullptr;
  if ((*err = path_opensysfile(name, path, &f, READ_PERM)) != 0) return ReadStep::open;
  t_handle h = nullptr;
  *err = (short)sysfile_readtohandle(f, &h);
  sysfile_close(f);
  data.reset(h);
  if (*err == -1 && !h) return ReadStep::memory;
  return *err ? ReadStep::read : ReadStep::done;
}

// Opens a binary file as a stream read whole into memory, at its start.
// Null with *err the file layer's error when it cannot be opened.
ToolfilePtr openBinary(const char *name, short path, short *err) {
  ToolfilePtr file(toolfile_open(name, path, 0, err));
  if (!file) return nullptr;
  toolfile_burp(file.get());
  toolfile_seek(file.get(), 0);
  return file;
}

short readBinary(t_binbuf *x, const char *name, short path) {
  binbuf_clear(x);
  short err = 0;
  ToolfilePtr file = openBinary(name, path, &err);
  if (!file) {
    error("%s: error %d opening file", name, err);
    return 1;
  }
  unsigned char head[4];
  if (zel::binbuf::readHeader(file.get(), head) != 4) {
    error("%s: error %d reading file", name, kEndOfFile);
    return 1;
  }
  const int version = zel::binbuf::binaryVersion(file.get(), head);
  if (version == 1) {
    error("%s: can't read old format files", name);
    return 1;
  }
  if (version != 0) {
    error("%s: bad magic number", name);
    return -1;
  }
  sysmem_resizehandle(x->b_block, kReadBlockBytes);
  zel::binbuf::clearGrowthFailed();
  if (zel::binbuf::insertRecords(x, file.get()) != 0) {
    binbuf_clear(x);
    return 1;
  }
  return 0;
}

short readText(t_binbuf *x, const char *name, short path) {
  zel::sysmem::Handle text;
  short err = 0;
  if (readFile(name, path, text, &err) != ReadStep::done || !text) {
    error("%s: can't load, error %d", name, err ? err : -1);
    return -1;
  }
  const unsigned long cut = symbol_cutcount();
  if (binbuf_text(x, text.get(), sysmem_handlesize(text.get())) != 0) {
    error("%s: can't load, out of memory", name);
    return -1;
  }
  symbol_warnifcut(cut, name);
  return 0;
}

// Moves the temporary file over the named one; 0 or the error.
short replaceFile(const std::string &temp, const char *name, short path, t_fourcc type) {
  short err = path_overwritefile(temp.c_str(), path, name, type);
  path_deletefile(temp.c_str(), path);
  return err;
}

// Creates the temporary file, taking over the dates of the file it replaces.
short createFile(const std::string &temp, const char *name, short path, t_fourcc type, t_filehandle *f) {
  path_setexistingfile(name, path);
  short err = path_createsysfile(temp.c_str(), path, type, f);
  path_setexistingfile(nullptr, 0);
  return err;
}

// Creates the stream of a temporary file, taking over the dates of the file
// it replaces; null with *err the file layer's error.
ToolfilePtr createBinary(const std::string &temp, const char *name, short path, short *err) {
  path_setexistingfile(name, path);
  ToolfilePtr file(toolfile_open(temp.c_str(), path, kBinaryType, err));
  path_setexistingfile(nullptr, 0);
  return file;
}

short writeBinary(t_binbuf *x, const char *name, short path) {
  std::string bytes;
  if (!zel::binbuf::encodeBinary(x, bytes)) {
    error("%s: out of memory before writing file", name);
    return 1;
  }
  const std::string temp = temporaryName(name, path);
  short err = 0;
  ToolfilePtr file = createBinary(temp, name, path, &err);
  if (!file) {
    // Reported by the creating step and again by the writer, as always.
    error("%s: error %d creating file", name, err);
    error("%s: error %d creating file", name, err);
    return 1;
  }
  toolfile_fwrite(file.get(), bytes.data(), (long)bytes.size());
  // The last bytes are still buffered: a failure to write them counts too.
  toolfile_flush(file.get());
  err = toolfile_error(file.get());
  file.reset();
  if (err) {
    path_deletefile(temp.c_str(), path);
  } else {
    err = replaceFile(temp, name, path, kBinaryType);
  }
  if (err) {
    error("%s: error %d writing file", name, err);
    return 1;
  }
  return 0;
}

short writeText(t_binbuf *x, const char *name, short path) {
  zel::sysmem::Handle text(sysmem_newhandle(0));
  t_ptr_size size = 0;
  if (!text || binbuf_totext(x, text.get(), &size) != 0) {
    error("%s: out of memory before writing file", name);
    return 1;
  }
  // An empty list leaves the handle as it was.
  sysmem_resizehandle(text.get(), size);
  const std::string temp = temporaryName(name, path);
  t_filehandle f = nullptr;
  if (short err = createFile(temp, name, path, kTextType, &f)) {
    error("%s: error %d creating file", name, err);
    return 1;
  }
  short err = (short)sysfile_writetextfile(f, text.get(), TEXT_LB_NATIVE);
  sysfile_close(f);
  if (err) {
    path_deletefile(temp.c_str(), path);
    error("%s: error %d creating file", name, 1);
    return 1;
  }
  if ((err = replaceFile(temp, name, path, kTextType)) != 0) {
    error("%s: error %d writing file", name, err);
    return 1;
  }
  return 0;
}

}  // namespace

namespace zel::binbuf {

long insertRecords(t_binbuf *x, t_toolfile *file) {
  BinaryDecoder decoder(file);
  t_atom batch[kReadBatch];
  short n = 0;
  t_atom a;
  bool more = true;
  while (more) {
    more = decoder.next(a);
    if (more) batch[n++] = a;
    if ((n == kReadBatch || !more) && n > 0) {
      if (binbuf_insq(x, n, batch, 1, 1) != 0) return 1;
      n = 0;
    }
  }
  return 0;
}

}  // namespace zel::binbuf

short binbuf_writefiletype(t_binbuf *x, const char *name, short path, short binary) {
  if (!x || !x->b_block || !name || !*name) return 1;
  return binary ? writeBinary(x, name, path) : writeText(x, name, path);
}

short bf_newformat(const char *name, short path, short *isnew) {
  t_filehandle f = nullptr;
  if (short err = path_opensysfile(name, path, &f, READ_PERM)) {
    error("%s: error %d opening file", name ? name : "", err);
    return 1;
  }
  unsigned char head[4] = {0, 0, 0, 0};
  t_ptr_size n = sizeof head;
  sysfile_read(f, &n, head);
  sysfile_close(f);
  if (isnew) *isnew = head[3] != 1;
  return 0;
}

void *bf_fastload(const char *name, short path, short, long argc, t_atom *frame) {
  if (!name) return nullptr;
  short err = 0;
  ToolfilePtr file = openBinary(name, path, &err);
  if (!file) {
    error("%s: can't open, error %d", name, err);
    return nullptr;
  }
  unsigned char head[4];
  if (zel::binbuf::readHeader(file.get(), head) != 4 || zel::binbuf::binaryVersion(file.get(), head) != 0) {
    error("%s: can't open, bad header.", name);
    return nullptr;
  }
  t_atom_long count = 0;
  zel::sysmem::Block<t_atom> atoms(zel::binbuf::decodeAll(file.get(), true, &count));
  toolfile_freedata(file.get());
  file.reset();
  if (!atoms) {
    error("%s: can't read, out of memory", name);
    return nullptr;
  }
  t_handle values = nullptr;
  t_atom_long n = 0;
  if (atombuf_gethandle((long)count, atoms.get(), &values, &n, ps_table) == 0) {
    // Legacy table objects do not exist in this system.
    sysmem_freehandle(values);
    return nullptr;
  }
  return aeval((long)count, atoms.get(), argc, frame, nullptr);
}

extern "C" {

short binbuf_read(t_binbuf *x, const char *name, short path, short binary) {
  if (!x || !x->b_block || !name) return 1;
  return binary ? readBinary(x, name, path) : readText(x, name, path);
}

short binbuf_write(t_binbuf *x, const char *name, short path, short binary) {
  return binbuf_writefiletype(x, name, path, binary);
}

}  // extern "C"
