// Reads arbitrary bytes as a collective's directory; whatever entries come
// out, written as a directory again, must read back the same, and nothing
// may read outside the bytes it was given.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/exact_copy.h"
#include "kernel/files/collective_internal.h"
#include "zel/sysfile.h"
#include "zel/sysmem.h"

using zel::collective::Entry;

namespace {

bool same(const Entry &a, const Entry &b) {
  // A name cut at the length limit may compose differently when read again.
  bool nameComparable = !a.name || std::strlen(a.name->s_name) + 8 < zel::collective::kMaxText;
  if (nameComparable && (a.name != b.name || a.key != b.key)) return false;
  if (a.type != b.type || a.offset != b.offset || a.size != b.size || a.flags != b.flags ||
      a.version != b.version || a.creator != b.creator || a.creatorVersion != b.creatorVersion ||
      a.compression != b.compression || a.modified != b.modified)
    return false;
  if (a.author.size() + 8 < zel::collective::kMaxText && a.author != b.author) return false;
  // Only resource entries carry their resource fields.
  if (a.type == zel::collective::fourcc("rsrc") &&
      (a.resourceType != b.resourceType || a.resourceId != b.resourceId))
    return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zel::fuzzing::ExactCopy copy(data, size);
  t_filehandle in = nullptr;
  sysfile_openptrsize(copy.bytes(), (t_ptr_size)size, 0, &in);
  std::vector<Entry> entries;
  long result = zel::collective::readDirectory(in, &entries, nullptr);
  sysfile_close(in);
  if (result != 0) {
    if (!entries.empty()) std::abort();  // failures come before any entry
    return 0;
  }
  t_handle h = sysmem_newhandle(0);
  t_filehandle out = nullptr;
  sysfile_openhandle(h, SYSFILE_WRITABLE | SYSFILE_GROWABLE, &out);
  if (zel::collective::beginWriting(out) != 0 || zel::collective::endWriting(out, entries) != 0) std::abort();
  std::vector<Entry> again;
  if (zel::collective::readDirectory(out, &again, nullptr) != 0 || again.size() != entries.size()) std::abort();
  for (size_t i = 0; i < entries.size(); ++i)
    if (!same(entries[i], again[i])) std::abort();
  sysfile_close(out);
  sysmem_freehandle(h);
  return 0;
}
