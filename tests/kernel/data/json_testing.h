// Helpers of the JSON tests: writing a value to text, parsing text with its
// result and error description, and a typed dump of a parsed value, so that
// two values compare as a whole (kinds, order and texts included).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/kernel/data/dictionary_testing.h"
#include "zel/jsonreader.h"
#include "zel/jsonwriter.h"

namespace zel::test {

// The text the writer makes of a dictionary, atom array or atom.
inline std::string writeJson(t_dictionary *d, long format = 1, t_zel_err *err = nullptr) {
  t_jsonwriter *w = jsonwriter_new();
  object_attr_setlong(w, gensym("format"), format);
  t_zel_err e = jsonwriter_writedictionary(w, d);
  if (err) *err = e;
  t_handle h = nullptr;
  EXPECT_EQ(jsonwriter_getoutput(w, &h), 0);
  std::string text = h && *h ? *h : "";
  freeobject(reinterpret_cast<t_object *>(w));
  return text;
}

inline std::string writeAtomJson(const t_atom &a, long format = 1, t_zel_err *err = nullptr) {
  t_jsonwriter *w = jsonwriter_new();
  object_attr_setlong(w, gensym("format"), format);
  t_zel_err e = jsonwriter_writeatom(w, &a);
  if (err) *err = e;
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  std::string text = h && *h ? *h : "";
  freeobject(reinterpret_cast<t_object *>(w));
  return text;
}

struct Parsed {
  t_zel_err err = 0;
  t_atom value{};
  std::string message;  // the reader's error string
  bool has() const { return value.a_type == atomtype_obj && value.a_w.w_obj; }
  t_object *object() const { return value.a_w.w_obj; }
  t_dictionary *dict() const { return reinterpret_cast<t_dictionary *>(value.a_w.w_obj); }
  void release() {
    if (has()) freeobject(value.a_w.w_obj);
    value.a_type = atomtype_nothing;
  }
};

inline Parsed parseJson(const std::string &text, bool withLength = true) {
  Parsed p;
  p.value.a_type = atomtype_nothing;
  p.value.a_w.w_obj = nullptr;
  t_jsonreader *r = jsonreader_new();
  p.err = withLength ? jsonreader_parse_len(r, text.data(), (t_atom_long)text.size(), &p.value)
                     : jsonreader_parse(r, text.c_str(), &p.value);
  char buffer[256];
  jsonreader_errorstring(r, text.c_str(), buffer);
  p.message = buffer;
  freeobject(reinterpret_cast<t_object *>(r));
  return p;
}

// A typed dump: L1 F2.5 S"x" (symbol) T"x" (t_string) N (nothing) ; , $1
// $$x, {k:v,...}, [v,...].
inline std::string dump(const t_atom &a);

inline void *dumpEntry(t_dictionary_entry *e, std::string *out) {
  if (out->back() != '{') *out += ",";
  t_atom v;
  dictionary_entry_getvalue(e, &v);
  *out += std::string(dictionary_entry_getkey(e)->s_name) + ":" + dump(v);
  return nullptr;
}

inline std::string dump(const t_atom &a) {
  char buf[64];
  switch (a.a_type) {
    case atomtype_nothing: return "N";
    case atomtype_long: return "L" + std::to_string(a.a_w.w_long);
    case atomtype_float:
      std::snprintf(buf, sizeof buf, "F%.17g", a.a_w.w_float);
      return buf;
    case atomtype_sym: return "S\"" + std::string(a.a_w.w_sym->s_name) + "\"";
    case atomtype_semi: return ";";
    case atomtype_comma: return ",";
    case atomtype_dollar: return "$" + std::to_string(a.a_w.w_long);
    case atomtype_dollsym: return "$$" + std::string(a.a_w.w_sym->s_name);
    case atomtype_obj: {
      t_object *o = a.a_w.w_obj;
      std::string cls = object_classname(o)->s_name;
      if (cls == "string") return "T\"" + std::string(string_getptr(reinterpret_cast<t_string *>(o))) + "\"";
      if (cls == "dictionary") {
        std::string out = "{";
        dictionary_funall(reinterpret_cast<t_dictionary *>(o), fn(dumpEntry), &out);
        return out + "}";
      }
      if (cls == "atomarray") {
        long n = 0;
        t_atom *atoms = nullptr;
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(o), &n, &atoms);
        std::string out = "[";
        for (long i = 0; i < n; ++i) out += (i ? "," : "") + dump(atoms[i]);
        return out + "]";
      }
      return "O" + cls;
    }
    default: return "?" + std::to_string(a.a_type);
  }
}

// The dump of a parse that must succeed with a value; "<error>" otherwise.
inline std::string parsedDump(const std::string &text) {
  Parsed p = parseJson(text);
  std::string out = p.err == 0 && p.has() ? dump(p.value) : "<error: " + p.message + ">";
  p.release();
  return out;
}

}  // namespace zel::test
