/*
 * Loads the minizip library at run time and hands out a table of its functions. The first call of
 * minizip() opens the library and fills the table slot by slot, and later calls reuse that
 * outcome, including a failure. Callers must check for null before using any entry.
 */
#include "content/packages/minizip_lazy.h"

#include <dlfcn.h>

#include <mutex>

#include "zel/post.h"

namespace zel::zlib {

namespace {

constexpr const char *kLibrary = "libminizip.so.1";

template <typename F>
bool find(void *library, const char *name, F &slot) {
  slot = reinterpret_cast<F>(dlsym(library, name));
  if (!slot) cpost("zelzlib: %s has no %s\n", kLibrary, name);
  return slot != nullptr;
}

}  // namespace

const Minizip *minizip() {
  static Minizip table{};
  static bool ok = false;
  static std::once_flag once;
  std::call_once(once, [] {
    // RTLD_NOW makes unresolved symbols fail here rather than in a later call; RTLD_LOCAL keeps
    // the library's names out of the global lookup.
    void *library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      cpost("zelzlib: cannot open %s: %s\n", kLibrary, dlerror());
      return;
    }
    Minizip &t = table;
#define ZEL_MINIZIP_FIND(name) find(library, #name, t.name)
    // The chain stops at the first missing function, so only that one is logged, and a partly
    // filled table is not handed out.
    ok = ZEL_MINIZIP_FIND(unzOpen64) && ZEL_MINIZIP_FIND(unzClose) && ZEL_MINIZIP_FIND(unzGetGlobalInfo64) &&
         ZEL_MINIZIP_FIND(unzGoToFirstFile) && ZEL_MINIZIP_FIND(unzGoToNextFile) &&
         ZEL_MINIZIP_FIND(unzGetCurrentFileInfo64) && ZEL_MINIZIP_FIND(unzGetOffset64) &&
         ZEL_MINIZIP_FIND(unzSetOffset64) && ZEL_MINIZIP_FIND(unzLocateFile) &&
         ZEL_MINIZIP_FIND(unzOpenCurrentFile) && ZEL_MINIZIP_FIND(unzReadCurrentFile) &&
         ZEL_MINIZIP_FIND(unzCloseCurrentFile) && ZEL_MINIZIP_FIND(zipOpen64) &&
         ZEL_MINIZIP_FIND(zipOpenNewFileInZip4_64) && ZEL_MINIZIP_FIND(zipWriteInFileInZip) &&
         ZEL_MINIZIP_FIND(zipCloseFileInZip) && ZEL_MINIZIP_FIND(zipClose);
#undef ZEL_MINIZIP_FIND
  });
  return ok ? &table : nullptr;
}

}  // namespace zel::zlib
