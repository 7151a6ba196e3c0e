// Dictionary blobs (JSON text through the JSON classes), the bridge to those
// classes that atom arrays share, and class prototype dictionaries.

#include <utility>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/data/dictionary_internal.h"
#include "zel/atom.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

namespace zel::json {
namespace {

t_object *make(const char *classname) {
  return static_cast<t_object *>(object_new(ps_nobox, gensym(classname)));
}

}  // namespace

t_zel_err write(t_symbol *selector, void *value, t_handle *out) {
  *out = nullptr;
  t_object *writer = make("jsonwriter");
  if (!writer) return KERR_GENERIC;
  auto err = (t_zel_err)(t_ptr_int)object_method(writer, selector, value);
  t_handle text = nullptr;
  object_method(writer, ps_getoutput, &text);
  object_method(writer, ps_detachoutput, (void *)1);
  freeobject(writer);
  *out = text;
  return err;
}

t_zel_err parse(const char *text, t_object **parsed, char *errortext) {
  *parsed = nullptr;
  t_object *reader = make("jsonreader");
  if (!reader) return KERR_GENERIC;
  t_atom result;
  result.a_type = atomtype_nothing;
  result.a_w.w_obj = nullptr;
  auto err = (t_zel_err)(t_ptr_int)object_method(reader, ps_parse, const_cast<char *>(text), &result);
  if (err != KERR_NONE && errortext) {
    errortext[0] = '\0';
    object_method(reader, ps_errorstring, const_cast<char *>(text), errortext);
    errortext[kParseErrorBytes - 1] = '\0';
  }
  freeobject(reader);
  if (result.a_type == atomtype_obj) *parsed = result.a_w.w_obj;
  return err;
}

}  // namespace zel::json

using namespace zel::dictionary;

extern "C" {

t_zel_err dictionary_serializeblob(t_dictionary *d, t_handle *blob) {
  if (!d || !blob) return KERR_GENERIC;
  return zel::json::write(ps_writedictionary, d, blob);
}

t_zel_err dictionary_deserializeblob(t_dictionary *d, long, const char *text) {
  if (!d || !text) return KERR_GENERIC;
  t_object *parsed = nullptr;
  t_zel_err err = zel::json::parse(text, &parsed);
  if (!parsed) return err;
  if (object_classname(parsed) == symDictionary()) {
    auto *other = reinterpret_cast<t_dictionary *>(parsed);
    Lock hold(d);
    std::swap(d->table, other->table);
    std::swap(d->order, other->order);
    std::swap(d->index, other->index);
    std::swap(d->entries, other->entries);
    std::swap(d->slotcount, other->slotcount);
    std::swap(d->keybits, other->keybits);
  }
  // Any other value goes, and a dictionary now holding the former contents.
  freeobject(parsed);
  return err;
}

t_dictionary *dictionary_prototypefromclass(t_class *c) {
  if (!c) return nullptr;
  t_symbol *prototype = ps_prototype;
  t_atom found;
  atom_setobj(&found, class_extra_lookup(c, prototype));
  if (holdsClass(found, symDictionary())) return reinterpret_cast<t_dictionary *>(found.a_w.w_obj);
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  dictionary_readonly(d, 1);
  if (class_extra_storeflags(c, prototype, &d->ob, 0) != KERR_NONE) {
    freeobject(&d->ob);
    return nullptr;
  }
  return d;
}

}  // extern "C"
