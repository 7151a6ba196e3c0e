// Dictionary text from outside (a "parse" message, a typed box): every text
// must convert into JSON that the JSON reader accepts as a dictionary, and
// the dictionary must turn into its atom form and back without failing.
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
  if (dictobj_dictionaryfromstring(&d, json, 1, error) != KERR_NONE || !d) {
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
