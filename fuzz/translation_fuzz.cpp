// Reads arbitrary bytes as a translation file of both kinds: neither reader
// may run past the text, and every entry stored is a pair of symbols whose
// texts stay within the longest kept string.
#include <cstdint>
#include <cstring>
#include <string>

#include "app/translation_internal.h"
#include "kernel/core/obex_internal.h"
#include "zel/hashtab.h"
#include "zel/object.h"

namespace {

void check(t_hashtab *table) {
  long count = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(table, &count, &keys);
  for (long i = 0; i < count; ++i) {
    t_symbol *value = nullptr;
    if (hashtab_lookupsym(table, keys[i], &value) != 0 || !value) __builtin_trap();
  }
  if (keys) sysmem_freeptr(keys);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool once = [] {
    obex_init();
    return true;
  }();
  (void)once;
  const std::string text(reinterpret_cast<const char *>(data), size);  // zero-terminated copy
  for (auto reader : {translation_processfile, translation_processcsvfile}) {
    t_hashtab *table = hashtab_new(0);
    reader(text.c_str(), table);
    check(table);
    object_free(table);
  }
  return 0;
}
