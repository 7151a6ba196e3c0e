/*
 * Turns a request into one typed call on the device and carries replies the other way: hand()
 * converts a reply, records its two strings and defers a call, which ends by returning them
 * through take(). freeAll() clears what dropped calls left behind.
 */
#include <algorithm>
#include <cstring>

#include "trelo_routing.h"
#include "trelobridge.h"

namespace trelo {

void sendRequest(t_object *device, const char *address, const char *selector, const char *text) {
  // Holds 255 characters and a terminator, which strncpy() does not write when the address fills
  // the buffer.
  char cut[256];
  std::strncpy(cut, address, sizeof cut - 1);
  cut[sizeof cut - 1] = 0;
  t_string *s = string_new(text ? text : "");
  if (!s) return;
  t_atom a[3];
  atom_setsym(a, gensym(cut));
  atom_setsym(a + 1, gensym(selector ? selector : ""));
  atom_setobj(a + 2, reinterpret_cast<t_object *>(s));
  t_atom result;
  object_method_typed(device, gensym("api_handlemessage"), 3, a, &result);
  object_free(s);
}

t_atom_long PendingReplies::hand(t_object *target, method f, const char *selector, const char *text) {
  char *converted = trelo_api_restring_fromtrelo(text ? text : "");
  if (!converted) return -1;
  t_string *sel = string_new(selector ? selector : "");
  t_string *txt = string_new(converted);
  sysmem_freeptr(converted);
  if (!sel || !txt) {
    if (sel) object_free(sel);
    if (txt) object_free(txt);
    return -1;
  }
  {
    // Recorded before deferring, as the call may run at once and look for them; the lock is
    // released first because take() locks the same mutex.
    std::lock_guard<std::mutex> hold(lock);
    strings.push_back(reinterpret_cast<t_object *>(sel));
    strings.push_back(reinterpret_cast<t_object *>(txt));
  }
  t_atom a[2];
  atom_setobj(a, reinterpret_cast<t_object *>(sel));
  atom_setobj(a + 1, reinterpret_cast<t_object *>(txt));
  ::defer(target, f, nullptr, 2, a);
  return 0;
}

void PendingReplies::take(t_object *s) {
  std::lock_guard<std::mutex> hold(lock);
  auto it = std::find(strings.begin(), strings.end(), s);
  if (it == strings.end()) return;
  strings.erase(it);
  object_free(s);
}

void PendingReplies::freeAll() {
  std::lock_guard<std::mutex> hold(lock);
  for (t_object *s : strings) object_free(s);
  strings.clear();
}

}  // namespace trelo
