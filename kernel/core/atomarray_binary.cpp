// Binary data kept in a dictionary: the atom array {length, type, text}
// whose text holds the bytes as a bit stream (bit k is bit k mod 8 of byte
// k div 8) cut into 6-bit groups, lowest bit first, each one character of
// the alphabet below; the last group is filled with zero bits, and there is
// no fill character, separator or line break. This is a stored format:
// files and peers rely on every character.

#include <cstdint>
#include <cstring>

#include "kernel/core/atomarray_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

namespace {

constexpr char kAlphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
static_assert(sizeof kAlphabet == 65, "64 characters");
constexpr uint8_t kInvalid = 255;

struct DecodeTable {
  uint8_t value[256];
  constexpr DecodeTable() : value() {
    for (int i = 0; i < 256; ++i) value[i] = kInvalid;
    for (int i = 0; i < 64; ++i) value[(unsigned char)kAlphabet[i]] = (uint8_t)i;
  }
};
constexpr DecodeTable kDecode;

t_atom_long encodedLength(t_atom_long bytes) { return (8 * bytes + 5) / 6; }

void encode(const unsigned char *bytes, t_atom_long length, char *out) {
  uint32_t bits = 0;
  int held = 0;
  for (t_atom_long i = 0; i < length; ++i) {
    bits |= (uint32_t)bytes[i] << held;
    held += 8;
    while (held >= 6) {
      *out++ = kAlphabet[bits & 63];
      bits >>= 6;
      held -= 6;
    }
  }
  if (held > 0) *out++ = kAlphabet[bits & 63];
  *out = '\0';
}

// Decodes into a zero-filled block of length bytes; bits beyond it are
// dropped, but every character is still checked. False at a character
// outside the alphabet.
bool decode(const char *text, unsigned char *out, t_atom_long length) {
  uint32_t bits = 0;
  int held = 0;
  t_atom_long written = 0;
  for (const char *p = text; *p; ++p) {
    uint8_t v = kDecode.value[(unsigned char)*p];
    if (v == kInvalid) return false;
    if (written >= length) continue;
    bits |= (uint32_t)v << held;
    held += 6;
    if (held >= 8) {
      out[written++] = (unsigned char)(bits & 0xFF);
      bits >>= 8;
      held -= 8;
    }
  }
  if (held > 0 && written < length) out[written] = (unsigned char)(bits & 0xFF);
  return true;
}

bool living(const t_object *x) { return x && x->o_messlist && x->o_magic == OBJECT_MAGIC; }

}  // namespace

extern "C" {

t_zel_err binarydata_appendtodictionary(const char *bytes, t_atom_long length, t_symbol *key, t_symbol *type,
                                        t_dictionary *d) {
  if (length < 0 || (length > 0 && !bytes)) return KERR_GENERIC;
  auto *text = static_cast<char *>(sysmem_newptr(encodedLength(length) + 1));
  if (!text) return KERR_GENERIC;
  encode(reinterpret_cast<const unsigned char *>(bytes), length, text);
  t_string *s = string_new(nullptr);
  if (!s) {
    sysmem_freeptr(text);
    return KERR_GENERIC;
  }
  string_setptr(s, text);
  t_atom atoms[3];
  atom_setlong(atoms, length);
  atom_setsym(atoms + 1, type);
  atom_setobj(atoms + 2, s);
  t_atomarray *array = atomarray_new(3, atoms);
  if (!array || atomarray_getsize(array) != 3) {
    if (array) freeobject(&array->ob);
    freeobject(reinterpret_cast<t_object *>(s));
    return KERR_GENERIC;
  }
  // The array owns its text, so the dictionary frees both together.
  atomarray_flags(array, ATOMARRAY_FLAG_FREECHILDREN);
  if (dictionary_appendatomarray(d, key, &array->ob) != KERR_NONE) {
    freeobject(&array->ob);
    return KERR_GENERIC;
  }
  return KERR_NONE;
}

t_zel_err atomarray_decodebinarydata(t_object *array, char **bytes, t_atom_long *length, t_symbol **type) {
  if (!bytes || !length || !type) return KERR_GENERIC;
  *bytes = nullptr;
  *length = 0;
  *type = nullptr;
  if (!living(array)) return KERR_GENERIC;
  long count = 0;
  t_atom *atoms = nullptr;
  object_method(array, ps_getatoms, &count, &atoms);
  if (count < 3 || !atoms || atoms[0].a_type != atomtype_long || atoms[0].a_w.w_long <= 0) return KERR_GENERIC;
  t_object *holder = atoms[2].a_type == atomtype_obj ? atoms[2].a_w.w_obj : nullptr;
  if (!living(holder)) return KERR_GENERIC;
  auto *text = static_cast<const char *>(object_method(holder, ps_getptr));
  if (!text) return KERR_GENERIC;
  t_atom_long n = atoms[0].a_w.w_long;
  auto *block = static_cast<unsigned char *>(sysmem_newptrclear(n));
  if (!block) return KERR_GENERIC;
  if (!decode(text, block, n)) {
    sysmem_freeptr(block);
    return KERR_GENERIC;
  }
  *bytes = reinterpret_cast<char *>(block);
  *length = n;
  *type = atom_getsym(atoms + 1);
  return KERR_NONE;
}

}  // extern "C"
