/*
 * Converts text between the device's notation and the system's, turns quoted JSON into registered
 * dictionaries and answers questions about the patcher an object sits in. New strings are made by
 * copyOut() in sysmem memory and belong to the caller, with null for failure.
 */
#include "trelobridge.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

char *copyOut(const std::string &s) {
  auto *out = static_cast<char *>(sysmem_newptr((t_ptr_size)s.size() + 1));
  if (!out) return nullptr;
  std::memcpy(out, s.data(), s.size());
  out[s.size()] = 0;
  return out;
}

std::string enquoted(const char *text) {
  std::string out;
  for (const char *p = text; *p; ++p) {
    if (*p == '"')
      out += "&quot;";
    else
      out += *p;
  }
  return out;
}

t_object *patcherOf(t_object *x) {
  t_object *patcher = nullptr;
  return x && object_obex_lookup(x, gensym("#P"), &patcher) == KERR_NONE ? patcher : nullptr;
}

long patcherAnswers(t_object *x, const char *message) {
  t_object *patcher = patcherOf(x);
  if (!patcher) return 0;
  return object_method(patcher, gensym(message)) ? 1 : 0;
}

constexpr t_fourcc fourcc(const char (&c)[5]) {
  return (t_fourcc)((uint32_t)(unsigned char)c[0] << 24 | (uint32_t)(unsigned char)c[1] << 16 |
                    (uint32_t)(unsigned char)c[2] << 8 | (uint32_t)(unsigned char)c[3]);
}

}  // namespace

extern "C" {

// Takes over text and frees it, so the caller must not use it again. A backslash is dropped just
// before a comma or semicolon: a\,b gives a,b, while a\"b stays.
char *trelo_api_restring_totrelo(char *text) {
  if (!text) return nullptr;
  std::string out;
  for (const char *p = text; *p; ++p) {
    if (*p == '\\' && (p[1] == ',' || p[1] == ';')) continue;
    out += *p;
  }
  sysmem_freeptr(text);
  return copyOut(out);
}

char *trelo_api_restring_fromtrelo(const char *text) {
  if (!text) return nullptr;
  std::string out;
  out.reserve(std::strlen(text));
  for (const char *p = text; *p; ++p) {
    // Turns &quot;x,y into \"x\,y; p moves by 5 here and by 1 in the loop, past all six
    // characters.
    if (std::strncmp(p, "&quot;", 6) == 0) {
      out += "\\\"";
      p += 5;
    } else if (*p == ',' || *p == ';') {
      out += '\\';
      out += *p;
    } else {
      out += *p;
    }
  }
  return copyOut(out);
}

// Text without a quotation mark also gives -1 and a null *out, so a caller has to tell that case
// from a failure itself.
long trelo_api_enquote_string(const char *text, char **out) {
  if (out) *out = nullptr;
  if (!text || !out || !std::strchr(text, '"')) return -1;
  *out = copyOut(enquoted(text));
  return *out ? 0 : -1;
}

void trelo_api_enquote_atoms(long count, t_atom *atoms, long *outcount, t_atom **outatoms) {
  if (count <= 0 || !atoms || !outcount || !outatoms) return;
  auto *copy = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)(sizeof(t_atom) * (size_t)count)));
  if (!copy) return;
  for (long i = 0; i < count; ++i) {
    copy[i] = atoms[i];
    if (atom_gettype(atoms + i) == atomtype_sym) {
      const char *s = atom_getsym(atoms + i)->s_name;
      if (std::strchr(s, '"')) atom_setsym(copy + i, gensym(enquoted(s).c_str()));
    }
  }
  *outcount = count;
  *outatoms = copy;
}

long is_host_trelo(t_object *x) { return patcherAnswers(x, "isintrelo"); }
long is_host_zeltilde(t_object *x) { return patcherAnswers(x, "isinzeltilde"); }

// The input "a\"b" gives a"b: the outer marks go and the backslash yields to what follows it. A
// mark in the middle is kept, and a backslash at the very end is dropped.
char *trelo_api_unquote(const char *text) {
  if (!text) return nullptr;
  const char *p = text;
  if (*p == '"') ++p;
  std::string out;
  for (; *p; ++p) {
    if (*p == '\\') {
      if (!p[1]) break;
      out += *++p;
      continue;
    }
    if (*p == '"' && !p[1]) break;
    out += *p;
  }
  return copyOut(out);
}

// Accepts just text beginning with a quotation mark and a brace. On 0 the caller holds the
// dictionary and gives it up with dictobj_release(); on -1 *out is null.
long trelo_api_dictionary_fromstring(const char *text, t_dictionary **out, t_symbol **name) {
  if (out) *out = nullptr;
  if (!text || !out || text[0] != '"' || text[1] != '{') return -1;
  auto *reader = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jsonreader")));
  if (!reader) return -1;
  char *plain = trelo_api_unquote(text);
  long result = -1;
  if (plain) {
    t_atom parsed;
    atom_setobj(&parsed, nullptr);
    const t_zel_err err = (t_zel_err)(t_ptr_int)object_method(reader, gensym("parse"), plain, &parsed);
    t_object *value = atom_gettype(&parsed) == atomtype_obj ? static_cast<t_object *>(atom_getobj(&parsed)) : nullptr;
    if (err == KERR_NONE && value && object_classname(value) == gensym("dictionary")) {
      t_symbol *fallback = nullptr;
      t_symbol **place = name ? name : &fallback;
      // A null name asks for a generated one, so an empty symbol is turned into null first.
      if (*place == gensym("")) *place = nullptr;
      if (t_object *registered = dictobj_register(value, place)) {
        *out = reinterpret_cast<t_dictionary *>(registered);
        result = 0;
      } else {
        object_free(value);
      }
    } else if (value) {
      object_free(value);
    }
  }
  sysmem_freeptr(plain);
  object_free(reader);
  return result;
}

// The input "ab cd" x copies ab cd and returns x. A single unquoted word with no space after it
// gives null and leaves the buffer untouched.
const char *trelo_api_firsttoken(const char *text, char *buffer, size_t size) {
  if (!text || !buffer || size == 0) return nullptr;
  const char *start = text;
  const char *end;
  if (*text == '"') {
    ++start;
    end = std::strchr(start, '"');
  } else {
    end = std::strchr(start, ' ');
  }
  if (!end) return nullptr;
  size_t n = (size_t)(end - start);
  // A token too long is cut in the buffer, but the returned rest still starts after the whole
  // token.
  if (n > size - 1) n = size - 1;
  std::memcpy(buffer, start, n);
  buffer[n] = 0;
  const char *rest = end + 1;
  while (*rest && std::isspace((unsigned char)*rest)) ++rest;
  return rest;
}

// The result is 0 on each path; the answer is in *availability, 1 unless the patcher has one of
// the two types below.
long set_persistent_mapping_availability(t_object *x, long *availability) {
  if (availability) *availability = 1;
  t_object *patcher = patcherOf(x);
  if (!patcher) return 0;
  t_atom_long value = 0;
  if (object_obex_lookuplong(patcher, gensym("###tzdvtype###"), &value) != KERR_NONE) return 0;
  const auto type = (t_fourcc)value;
  if (type == fourcc("natt") || type == fourcc("nagg")) {
    if (availability) *availability = 0;
    object_attr_setdisabled(x, gensym("_persistence"), 1);
  }
  return 0;
}

}  // extern "C"
