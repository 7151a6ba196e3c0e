/*
 * Turns JSON text into a dictionary, and that dictionary into an object in a patcher. Both steps
 * return their result through an atom that is preset to a null object, so a step that stores
 * nothing yields null.
 */
#include "tests/support/json_fixture.h"

#include "zel/jpatcher.h"

namespace zel::test {

t_dictionary *dictionaryFromJson(const std::string &json) {
  t_jsonreader *reader = jsonreader_new();
  t_atom result;
  atom_setobj(&result, nullptr);
  jsonreader_parse(reader, json.c_str(), &result);
  freeobject(reinterpret_cast<t_object *>(reader));
  return static_cast<t_dictionary *>(atom_getobj(&result));
}

t_object *newObjectFromJson(t_object *patcher, const std::string &json) {
  t_dictionary *d = dictionaryFromJson(json);
  t_atom a, rv;
  atom_setobj(&a, d);
  atom_setobj(&rv, nullptr);
  jpatcher_newobject(patcher, 1, &a, &rv);
  // Freed only after the patcher has used it.
  if (d) freeobject(reinterpret_cast<t_object *>(d));
  return static_cast<t_object *>(atom_getobj(&rv));
}

}  // namespace zel::test
