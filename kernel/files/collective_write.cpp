// Writing a collective: the header, each entry's bytes at the end of the
// file, then the directory, whose offset goes back into the header. The
// directory is built in memory and written at once; each chunk's size is
// filled in once its content is known.

#include <cstring>

#include "kernel/files/collective_internal.h"

namespace zel::collective {
namespace {

using chunk::kHeaderBytes;
using chunk::store32;

constexpr uint64_t kLimit = UINT32_MAX;  // offsets and sizes are 32-bit

class ChunkWriter {
 public:
  // Starts a chunk; end() with the value returned closes it.
  size_t begin(t_fourcc tag) {
    size_t start = bytes_.size();
    put32(tag);
    put32(0);
    return start;
  }
  void end(size_t start) { store32(&bytes_[start + 4], (uint32_t)(bytes_.size() - start)); }

  void number(t_fourcc tag, uint32_t v) {
    size_t start = begin(tag);
    put32(v);
    end(start);
  }
  // The text, a zero byte, and zero bytes up to a multiple of four.
  void text(t_fourcc tag, const std::string &s) {
    size_t start = begin(tag);
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    size_t padded = (s.size() + 1 + 3) / 4 * 4;
    bytes_.insert(bytes_.end(), padded - s.size(), 0);
    end(start);
  }

  const std::vector<unsigned char> &bytes() const { return bytes_; }

 private:
  void put32(uint32_t v) {
    unsigned char b[4];
    store32(b, v);
    bytes_.insert(bytes_.end(), b, b + 4);
  }
  std::vector<unsigned char> bytes_;
};

void writeEntry(ChunkWriter *w, const Entry &e) {
  size_t start = w->begin(fourcc("dire"));
  w->number(fourcc("type"), e.type);
  if (e.name) w->text(fourcc("fnam"), e.name->s_name);
  w->number(fourcc("sz32"), e.size);
  w->number(fourcc("of32"), e.offset);
  w->number(fourcc("vers"), e.version);
  if (e.type == fourcc("rsrc")) {
    w->number(fourcc("rsrc"), e.resourceType);
    w->number(fourcc("rsid"), e.resourceId & 0xFFFF);
    if (!e.resourceName.empty()) w->text(fourcc("rnam"), e.resourceName);
  }
  if (!e.author.empty()) w->text(fourcc("auth"), e.author);
  if (e.creator) w->number(fourcc("crea"), e.creator);
  if (e.creatorVersion) w->number(fourcc("cvrs"), e.creatorVersion);
  if (e.compression) w->number(fourcc("comp"), e.compression);
  w->number(fourcc("flag"), e.flags);
  w->number(fourcc("mdat"), e.modified);
  w->end(start);
}

long writeAll(t_filehandle f, const void *bytes, uint64_t count) {
  t_ptr_size n = (t_ptr_size)count;
  long err = sysfile_write(f, &n, bytes);
  if (!err && (uint64_t)n != count) err = -1;
  return err;
}

long writeHeader(t_filehandle f, uint64_t directory) {
  unsigned char header[kHeaderSize];
  store32(header, fourcc("zl@c"));
  store32(header + 4, (uint32_t)kHeaderSize);
  store32(header + 8, (uint32_t)(directory >> 32));
  store32(header + 12, (uint32_t)directory);
  long err = sysfile_setpos_64(f, SYSFILE_FROMSTART, 0);
  return err ? err : writeAll(f, header, sizeof header);
}

}  // namespace

long beginWriting(t_filehandle f) {
  if (!f) return -1;
  if (long err = sysfile_seteof(f, 0)) return err;
  return writeHeader(f, 0);
}

long addEntry(t_filehandle f, const void *bytes, uint64_t count, Entry *entry) {
  if (!f || !entry || (count && !bytes)) return -1;
  uint64_t end = 0;
  if (long err = sysfile_geteof_64(f, &end)) return err;
  if (end > kLimit || count > kLimit - end) return -1;
  if (long err = sysfile_setpos_64(f, SYSFILE_FROMSTART, (int64_t)end)) return err;
  if (long err = writeAll(f, bytes, count)) {
    // Nothing half-written stays behind for the next entry to follow.
    sysfile_seteof(f, (t_ptr_size)end);
    return err;
  }
  entry->offset = (uint32_t)end;
  entry->size = (uint32_t)count;
  return 0;
}

long endWriting(t_filehandle f, const std::vector<Entry> &entries) {
  if (!f) return -1;
  uint64_t directory = 0;
  if (long err = sysfile_geteof_64(f, &directory)) return err;
  ChunkWriter w;
  size_t start = w.begin(fourcc("dlst"));
  for (const Entry &e : entries) writeEntry(&w, e);
  if (w.bytes().size() > kLimit) return -1;
  w.end(start);
  if (long err = writeHeader(f, directory)) return err;
  if (long err = sysfile_setpos_64(f, SYSFILE_FROMSTART, (int64_t)directory)) return err;
  return writeAll(f, w.bytes().data(), w.bytes().size());
}

}  // namespace zel::collective
