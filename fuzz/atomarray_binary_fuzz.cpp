// Binary data text from outside: the first two bytes give the stored length
// (1 to 65536), the rest is the text of a stored value. Decoding must take
// exactly that many bytes or refuse, and refuse exactly when a character is
// outside the alphabet. The raw input also goes through a dictionary and
// must come back unchanged.
#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/core/obex_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/dictionary.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

namespace {

constexpr char kAlphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

t_object *storedValue(t_atom_long length, const std::string &text) {
  t_atom atoms[3];
  atom_setlong(atoms, length);
  atom_setsym(atoms + 1, gensym("fuzz"));
  atom_setobj(atoms + 2, string_new(text.c_str()));
  t_atomarray *a = atomarray_new(3, atoms);
  atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN);
  return reinterpret_cast<t_object *>(a);
}

void roundTrip(const uint8_t *data, size_t size) {
  t_dictionary *d = dictionary_new();
  t_symbol *key = gensym("bytes");
  if (binarydata_appendtodictionary(reinterpret_cast<const char *>(data), (t_atom_long)size, key, gensym("raw"), d) != 0)
    __builtin_trap();
  t_object *array = nullptr;
  if (dictionary_getatomarray(d, key, &array) != 0) __builtin_trap();
  char *bytes = nullptr;
  t_atom_long length = 0;
  t_symbol *type = nullptr;
  if (atomarray_decodebinarydata(array, &bytes, &length, &type) != 0 || length != (t_atom_long)size ||
      std::memcmp(bytes, data, size) != 0 || type != gensym("raw"))
    __builtin_trap();
  sysmem_freeptr(bytes);
  freeobject(reinterpret_cast<t_object *>(d));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = obex_init() == KERR_NONE;
  if (!started || size < 2 || size > (1 << 16)) return 0;
  t_atom_long length = 1 + (data[0] | (data[1] << 8));
  std::string text(reinterpret_cast<const char *>(data + 2), size - 2);
  text.resize(std::strlen(text.c_str()));
  bool valid = text.find_first_not_of(kAlphabet) == std::string::npos;

  t_object *array = storedValue(length, text);
  char *bytes = nullptr;
  t_atom_long got = 0;
  t_symbol *type = nullptr;
  t_zel_err err = atomarray_decodebinarydata(array, &bytes, &got, &type);
  if (valid != (err == 0)) __builtin_trap();
  if (err == 0 && (got != length || sysmem_ptrsize(bytes) != length)) __builtin_trap();
  if (err != 0 && (bytes || got)) __builtin_trap();
  sysmem_freeptr(bytes);
  freeobject(array);

  roundTrip(data, size);
  return 0;
}
