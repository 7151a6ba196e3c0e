// The helpers of stringobj_testing.h.

#include "tests/objects/data/stringobj_testing.h"

namespace zel::test {

// Looking the name up adds a reference, so the text cannot be freed while it is read. That
// reference must be given back on the path where an object was found.
std::string textNamed(t_symbol *name) {
  t_object *o = stringobj_findregistered_retain(name);
  if (!o) return "<none>";
  auto *s = reinterpret_cast<t_string *>(o);
  // The text is copied into a block of its own, which is freed here; the returned string does not
  // depend on the object after the release. A null copy reads as empty.
  char *copy = string_copycstr(s);
  std::string text = copy ? copy : "";
  if (copy) sysmem_freeptr(copy);
  stringobj_release(o);
  return text;
}

// Names are looked up when this is called, not when the message was sent, so a text changed in
// between shows its newer content.
std::vector<std::string> texts(const std::vector<std::string> &lines) {
  std::vector<std::string> out;
  for (const std::string &line : lines) {
    if (line.rfind("string ", 0) == 0)
      out.push_back(textNamed(gensym(line.substr(7).c_str())));
    else
      out.push_back(line);
  }
  return out;
}

// A null selector is printed as empty brackets, and an atom that is neither a number nor a symbol
// as "other".
std::string typedText(t_symbol *s, long count, const t_atom *atoms) {
  std::string out = "sel=[" + std::string(s ? s->s_name : "") + "] n=" + std::to_string(count);
  for (long i = 0; i < count; ++i) {
    const t_atom &a = atoms[i];
    if (a.a_type == atomtype_long)
      out += " long:" + text(1, &a);
    else if (a.a_type == atomtype_float)
      out += " float:" + text(1, &a);
    else if (a.a_type == atomtype_sym)
      out += " sym:[" + std::string(a.a_w.w_sym->s_name) + "]";
    else
      out += " other";
  }
  return out;
}

std::string StringTest::boxText(t_object *x) {
  t_symbol *name = object_attr_getsym(x, gensym("name"));
  return name ? textNamed(name) : "<no name>";
}

std::string StringTest::inputText(t_object *x, long i) {
  t_linklist *list = nullptr;
  object_obex_lookup(x, gensym("stringobj_inlets"), reinterpret_cast<t_object **>(&list));
  // The record stays in the object's own list and is not freed here. A missing list or an index
  // without a record gives "<no inlet>".
  auto *r = list ? static_cast<t_stringobj_inlet *>(linklist_getindex(list, i)) : nullptr;
  if (!r) return "<no inlet>";
  char *copy = string_copycstr(r->string);
  std::string text = copy ? copy : "";
  if (copy) sysmem_freeptr(copy);
  return text;
}

}  // namespace zel::test
