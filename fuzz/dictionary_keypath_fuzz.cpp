// Key paths from outside: the bytes are a key text read against a fixed
// dictionary with arrays, nested dictionaries and texts, both expanding and
// not. A read must stay inside the values (count 0 and a null pointer, or
// atoms that belong to the dictionary), and an error text must fit its
// buffer and be terminated.
#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/core/obex_internal.h"
#include "kernel/data/dictionary_access_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/dictionary.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/zelstring.h"

namespace {

t_dictionary *fixture() {
  obex_init();
  string_initclass();
  t_dictionary *d = dictionary_new();
  t_atom list[3];
  for (int i = 0; i < 3; ++i) {
    t_dictionary *sub = dictionary_new();
    dictionary_appendlong(sub, gensym("b"), i);
    dictionary_appendstring(sub, gensym("s"), "text");
    atom_setobj(list + i, sub);
  }
  dictionary_appendatoms(d, gensym("a"), 3, list);
  t_atom numbers[2];
  atom_setlong(numbers, 1);
  atom_setfloat(numbers + 1, 2.5);
  dictionary_appendatoms(d, gensym("n"), 2, numbers);
  t_dictionary *inner = dictionary_new();
  dictionary_appendsym(inner, gensym("c"), gensym("deep"));
  dictionary_appenddictionary(d, gensym("x"), reinterpret_cast<t_object *>(inner));
  dictionary_appendlong(d, gensym("i"), 4);
  return d;
}

void check(t_zel_err err, long count, const t_atom *atoms, const char *error) {
  if (err == 0 && count > 0 && !atoms) __builtin_trap();
  if (err == 0 && count < 0) __builtin_trap();
  // Touch what was handed out: a pointer outside the values shows here.
  for (long i = 0; err == 0 && atoms && i < count; ++i) (void)atom_gettype(atoms + i);
  if (std::memchr(error, '\0', DICTIONARY_KEYPATH_ERRORSIZE) == nullptr) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static t_dictionary *d = fixture();
  std::string text(reinterpret_cast<const char *>(data), size);
  t_symbol *key = gensym(text.c_str());
  static char error[DICTIONARY_KEYPATH_ERRORSIZE];
  int extra = 0;
  for (bool expand : {false, true}) {
    std::memset(error, 'x', sizeof error);
    error[sizeof error - 1] = '\0';
    long count = -1;
    t_atom *atoms = nullptr;
    t_zel_err err = expand ? dictionary_get_ext2(d, key, &count, &atoms, error, &extra)
                           : dictionary_get_ex(d, key, &count, &atoms, error);
    check(err, count, atoms, error);
  }
  return 0;
}
