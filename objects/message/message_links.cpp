// The message objects' way to the registries of named values (see
// message_links_internal.h).

#include "objects/message/message_links_internal.h"

#include <atomic>
#include <cstring>

#include "zel/host/console.h"
#include "zel/zel.h"

namespace zel::message {

// Looks up registered values and prints or serialises them. A caller holds a found value from the
// lookup until it is released; a value that cannot be retained counts as not found. The name of
// the space decides which type the pointer is cast to, so a value must be passed on with the space
// it was found in.
t_object *findRegisteredValueRetain(t_symbol *space, t_symbol *name) {
  auto *value = static_cast<t_object *>(object_findregistered(space, name));
  if (value && object_retain(value) != KERR_NONE) return nullptr;
  return value;
}

void releaseRegisteredValue(t_object *value) {
  if (value) object_release(value);
}

void postRegisteredValue(t_object *identity, t_symbol *space, t_object *value, long kind) {
  const char *which = space->s_name;
  if (std::strcmp(which, "dictionary") == 0)
    object_postdictionary(identity, reinterpret_cast<t_dictionary *>(value), kind);
  else if (std::strcmp(which, "array") == 0)
    object_postatomarray(identity, reinterpret_cast<t_atomarray *>(value), kind);
  else if (std::strcmp(which, "string") == 0)
    object_poststringobj(identity, reinterpret_cast<t_string *>(value), kind);
}

std::string registeredValueText(t_symbol *space, t_object *value) {
  if (std::strcmp(space->s_name, "string") == 0) {
    const char *text = string_getptr(reinterpret_cast<t_string *>(value));
    return text ? text : "";
  }
  long length = 0;
  char *text = nullptr;
  std::string out;
  // The reported length may count a closing zero byte, which must not enter the string: 6 bytes
  // ending in 0 give 5 characters.
  if (atomarray_getvaluetext(reinterpret_cast<t_atomarray *>(value), &length, &text) == KERR_NONE && text)
    out.assign(text, length > 0 && text[length - 1] == 0 ? length - 1 : length);
  sysmem_freeptr(text);
  return out;
}

}  // namespace zel::message
