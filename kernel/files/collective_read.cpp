// Reading the directory of a collective. Every size and offset comes from
// the file, so each is checked against what holds it before it is used: a
// chunk read from the file must fit in the bytes left, a nested chunk in
// its parent's content, a field's value in its field.

#include <cstring>

#include "kernel/files/collective_internal.h"
#include "kernel/files/unicode_internal.h"
#include "kernel/sys/fileerr_internal.h"
#include "zel/fileformat.h"
#include "zel/post.h"
#include "zel/stringutils.h"
#include "zel/symbol.h"
#include "zel/systime.h"

namespace zel::collective {
namespace {

using chunk::kHeaderBytes;
using chunk::load32;

// A chunk being read: the content is owned when read from the file,
// otherwise a view into the parent's.
struct Chunk {
  std::vector<unsigned char> owned;
  const unsigned char *content = nullptr;
  uint32_t size = 0;  // the whole chunk
  t_fourcc tag = 0;
  uint32_t cursor = 0;

  uint32_t contentSize() const { return size - kHeaderBytes; }
};

// --- the trace ---

// A type as its four characters, or "<zero>".
std::string typeText(t_fourcc t) {
  if (!t) return "<zero>";
  char text[5];
  fileformat_typetostring(t, text);
  return std::string(text, 4);
}

#define TRACE(...)              \
  do {                          \
    if (trace) post(__VA_ARGS__); \
  } while (0)

void traceNumber(const Trace *trace, t_fourcc tag, uint32_t v) {
  if (!trace) return;
  switch (tag) {
    case fourcc("cksm"): post("  checksum: %ld\n", (long)v); break;
    case fourcc("comp"): post("  compression data: %lx\n", (unsigned long)v); break;
    case fourcc("crea"): post("  creator type: %s\n", typeText(v).c_str()); break;
    case fourcc("cvrs"): post("  creator version: %d\n", (int)v); break;
    case fourcc("flag"):
      if (v) post("  item flags: %lx\n", (unsigned long)v);
      break;
    case fourcc("of32"): post("  offset: %ld\n", (long)v); break;
    case fourcc("rsid"): post("  resource id: %d\n", (int)v); break;
    case fourcc("rsrc"): post("  resource type: %s\n", typeText(v).c_str()); break;
    case fourcc("sz32"): post("  size: %ld\n", (long)v); break;
    case fourcc("type"): post("  filetype: %s\n", typeText(v).c_str()); break;
    case fourcc("vers"):
      if (v) post("  version: %ld\n", (long)v);
      break;
    case fourcc("mdat"):
      if (v) {
        t_datetime d;
        systime_secondstodate(v, &d);
        post("  file mod date: %d/%d/%d, %d:%d:%d\n", d.month, d.day, d.year, d.hour, d.minute, d.second);
      } else {
        post("  file mod date is zero\n");
      }
      break;
    default: break;
  }
}

void traceText(const Trace *trace, t_fourcc tag, const std::string &text) {
  if (!trace) return;
  if (tag == fourcc("auth")) post("  author info: %s\n", text.c_str());
  if (tag == fourcc("fnam")) post("  filename: %s\n", text.c_str());
  if (tag == fourcc("rnam")) post("  resource name: %s\n", text.c_str());
}

// --- chunks ---

// Reads the chunk at the file's position with its content. 0, a read's
// code, or -1 when its size is below 8 or past the end of the file.
long readFileChunk(t_filehandle f, Chunk *c) {
  unsigned char head[kHeaderBytes];
  t_ptr_size n = kHeaderBytes;
  t_zel_err err = sysfile_read(f, &n, head);
  if (err) return err;
  if (n != (t_ptr_size)kHeaderBytes) return fileerr::kEof;
  c->tag = load32(head);
  c->size = load32(head + 4);
  uint64_t position = 0, length = 0;
  if (c->size < kHeaderBytes || sysfile_getpos_64(f, &position) || sysfile_geteof_64(f, &length) ||
      position > length || c->contentSize() > length - position)
    return -1;
  c->owned.resize(c->contentSize());
  n = c->contentSize();
  if (n) {
    err = sysfile_read(f, &n, c->owned.data());
    if (err) return err;
    if (n != (t_ptr_size)c->contentSize()) return fileerr::kEof;
  }
  c->content = c->owned.data();
  c->cursor = 0;
  return 0;
}

// The next chunk inside the parent, or false at the end of its content or
// at a chunk that does not fit in it (the rest cannot be told apart).
bool nextNested(Chunk *parent, Chunk *child) {
  if (parent->cursor >= parent->contentSize()) return false;
  uint32_t room = parent->contentSize() - parent->cursor;
  if (room < kHeaderBytes) return false;
  const unsigned char *at = parent->content + parent->cursor;
  uint32_t size = load32(at + 4);
  if (size < kHeaderBytes || size > room) return false;
  child->tag = load32(at);
  child->size = size;
  child->content = at + kHeaderBytes;
  child->cursor = 0;
  parent->cursor += size;
  return true;
}

bool numberOf(const Chunk &field, uint32_t *v) {
  if (field.contentSize() < 4) return false;
  *v = load32(field.content);
  return true;
}

// Cuts a text to at most max bytes without splitting a UTF-8 sequence.
void cutText(std::string *text, size_t max) {
  if (text->size() <= max) return;
  size_t end = max;
  while (end > 0 && ((unsigned char)(*text)[end] & 0xC0) == 0x80) --end;
  text->resize(end);
}

bool textOf(const Chunk &field, std::string *text) {
  const void *zero = std::memchr(field.content, 0, field.contentSize());
  if (!zero) return false;
  *text = files::toNfc(std::string(reinterpret_cast<const char *>(field.content),
                                   static_cast<const unsigned char *>(zero) - field.content));
  cutText(text, kMaxText);
  return true;
}

void setName(Entry *e, const std::string &name) {
  e->name = gensym(name.c_str());
  std::string lower = name;
  lower_string(&lower[0]);
  e->key = gensym(lower.c_str());
}

bool isTextField(t_fourcc tag) { return tag == fourcc("fnam") || tag == fourcc("rnam") || tag == fourcc("auth"); }

void readField(const Chunk &field, Entry *e, const Trace *trace) {
  if (isTextField(field.tag)) {
    std::string text;
    if (!textOf(field, &text)) return;
    traceText(trace, field.tag, text);
    if (field.tag == fourcc("fnam")) setName(e, text);
    if (field.tag == fourcc("rnam")) e->resourceName = text;
    if (field.tag == fourcc("auth")) e->author = text;
    return;
  }
  uint32_t v = 0;
  switch (field.tag) {
    case fourcc("type"): case fourcc("sz32"): case fourcc("of32"): case fourcc("vers"): case fourcc("rsrc"):
    case fourcc("rsid"): case fourcc("crea"): case fourcc("cvrs"): case fourcc("comp"): case fourcc("flag"):
    case fourcc("mdat"): case fourcc("cksm"):
      if (!numberOf(field, &v)) return;
      break;
    default: return;  // a field this reader does not know
  }
  traceNumber(trace, field.tag, v);
  switch (field.tag) {
    case fourcc("type"): e->type = v == fourcc("xcfm") ? fourcc("iLaF") : v; break;
    case fourcc("sz32"): e->size = v; break;
    case fourcc("of32"): e->offset = v; break;
    case fourcc("vers"): e->version = v; break;
    case fourcc("rsrc"): e->resourceType = v; break;
    case fourcc("rsid"): e->resourceId = v & 0xFFFF; break;
    case fourcc("crea"): e->creator = v; break;
    case fourcc("cvrs"): e->creatorVersion = v; break;
    case fourcc("comp"): e->compression = v; break;
    case fourcc("flag"): e->flags = v; break;
    case fourcc("mdat"): e->modified = v; break;
    case fourcc("cksm"): e->checksum = v; break;
    default: break;
  }
}

void readEntries(Chunk *list, std::vector<Entry> *entries, const Trace *trace) {
  Chunk item;
  while (nextNested(list, &item)) {
    TRACE("--- chunk type %s:\n", typeText(item.tag).c_str());
    if (item.tag != fourcc("dire")) continue;
    Entry e;
    Chunk field;
    while (nextNested(&item, &field)) readField(field, &e, trace);
    entries->push_back(std::move(e));
    TRACE("-------\n");
  }
}

}  // namespace

long readDirectory(t_filehandle f, std::vector<Entry> *entries, const Trace *trace) {
  if (!f || !entries) return -1;
  const unsigned long self = trace ? (unsigned long)(uintptr_t)trace->collective : 0;
  const char *name = trace && trace->name ? trace->name : "";
  Chunk header;
  long err = sysfile_setpos_64(f, SYSFILE_FROMSTART, 0);
  if (!err) err = readFileChunk(f, &header);
  if (!err && header.contentSize() < 8) err = -1;
  if (err) {
    TRACE("xpcoll %lx (%s) error %d getting header\n", self, name, (int)err);
    return -1;
  }
  uint64_t offset = (uint64_t)load32(header.content) << 32 | load32(header.content + 4);
  TRACE("xpcoll %lx (%s) reading directory: starts at offset %ld\n", self, name, (long)offset);
  if ((err = sysfile_setpos_64(f, SYSFILE_FROMSTART, 0)) != 0) {
    TRACE("xpcoll %lx (%s) error %d seeking to zero\n", self, name, (int)err);
    return -1;
  }
  // Ranges clamp a position instead of refusing it: check the offset here.
  uint64_t length = 0;
  err = sysfile_geteof_64(f, &length);
  if (!err && offset > length) err = fileerr::kEof;
  if (!err) err = sysfile_setpos_64(f, SYSFILE_FROMMARK, (int64_t)offset);
  if (err) {
    TRACE("xpcoll %lx (%s) error %d seeking to %ld\n", self, name, (int)err, (long)offset);
    return -1;
  }
  Chunk list;
  if ((err = readFileChunk(f, &list)) != 0) {
    TRACE("xpcoll %lx (%s) error %d getting directory chunk\n", self, name, (int)err);
    return -1;
  }
  if (list.tag != fourcc("dlst")) {
    TRACE("the first chunk is %s, not dlst, bailing\n", typeText(list.tag).c_str());
    return -1;
  }
  readEntries(&list, entries, trace);
  TRACE("---- end of directory for %lx (%s)\n", self, name);
  return 0;
}

}  // namespace zel::collective
