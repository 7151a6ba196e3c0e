// Memory files for the file-layer tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zel/sysfile.h"
#include "zel/sysmem.h"

namespace zel::test {

inline t_handle handleOf(const std::string &bytes) {
  t_handle h = sysmem_newhandle((t_ptr_size)bytes.size());
  if (h && !bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

inline std::string textOf(t_handle h) { return std::string(*h, (size_t)sysmem_handlesize(h)); }

// A memory file over its own handle of `bytes`, closed and freed with it.
struct MemoryFile {
  explicit MemoryFile(const std::string &bytes, long flags = 0) : h(handleOf(bytes)) {
    EXPECT_EQ(sysfile_openhandle(h, flags, &f), 0);
  }
  ~MemoryFile() {
    sysfile_close(f);
    sysmem_freehandle(h);
  }
  MemoryFile(const MemoryFile &) = delete;
  MemoryFile &operator=(const MemoryFile &) = delete;

  t_handle h;
  t_filehandle f = nullptr;
};

}  // namespace zel::test
