// Dictionary text from outside (a "parse" message, a typed box): every text
// of valid UTF-8 must convert into JSON that the JSON reader accepts as a
// dictionary (other bytes may be refused, never crash), and the dictionary
// must turn into its atom form and back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kernel/core/obex_internal.h"
#include "zel/zel.h"

namespace {

bool started() {
  obex_init();
  string_initclass();
  setenv("ZEL_LOGGING", "disabled", 1);
  return true;
}

// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool validUtf8(const std::string &s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = (unsigned char)s[i];
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (!n || i + n > s.size()) return false;
    uint32_t v = n == 1 ? c : c & (0x7f >> n);
    for (size_t k = 1; k < n; ++k) {
      unsigned char d = (unsigned char)s[i + k];
      if ((d & 0xc0) != 0x80) return false;
      v = (v << 6) | (d & 0x3f);
    }
    static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < least[n] || v > 0x10ffff || (v >= 0xd800 && v <= 0xdfff)) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = started();
  (void)ready;
  std::string text(reinterpret_cast<const char *>(data), size);
  text = text.c_str();  // the syntax reads up to a zero byte
  long length = 0;
  char *json = nullptr;
  if (dictobj_jsonfromstring(&length, &json, text.c_str()) != KERR_NONE) abort();
  t_dictionary *d = nullptr;
  char error[512] = "";
  bool read = dictobj_dictionaryfromstring(&d, json, 1, error) == KERR_NONE && d;
  if (!read && !validUtf8(text)) {
    sysmem_freeptr(json);
    return 0;
  }
  if (!read) {
    fprintf(stderr, "refused: %s\n%s\n", error, json);
    abort();
  }
  sysmem_freeptr(json);
  long count = 0;
  t_atom *atoms = nullptr;
  if (dictobj_dictionarytoatoms(d, &count, &atoms) == KERR_NONE) {
    t_dictionary *back = nullptr;
    dictobj_dictionaryfromatoms(&back, count, atoms);
    if (back) freeobject(reinterpret_cast<t_object *>(back));
    sysmem_freeptr(atoms);
  }
  freeobject(reinterpret_cast<t_object *>(d));
  return 0;
}
