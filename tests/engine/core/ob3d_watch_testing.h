// A client attached to an object, recording the notices it hears ("free"
// when the object goes), and each again with " quietly" when it came while
// the obsolete-attribute warnings were silenced.
#pragma once

#include <string>
#include <vector>

#include "engine/core/gl_mesh_internal.h"
#include "zel/object_register.h"
#include "zel/zel.h"

namespace vek::test {

struct Watcher {
  t_object ob;
  std::vector<std::string> *heard;
};

inline t_class *&watcherClass() {
  static t_class *c = nullptr;
  return c;
}

inline void *watcherNew() {
  auto *x = static_cast<Watcher *>(object_alloc(watcherClass()));
  if (x) x->heard = new std::vector<std::string>();
  return x;
}
inline void watcherFree(Watcher *x) { delete x->heard; }
inline t_zel_err watcherNotify(Watcher *x, t_symbol *, t_symbol *message, void *, void *) {
  if (!message) return KERR_NONE;
  x->heard->push_back(message->s_name);
  if (rvx_gl_unsupported_is_silent()) x->heard->push_back(std::string(message->s_name) + " quietly");
  return KERR_NONE;
}

// A watcher attached to the object (registered under a unique name when it
// has none).
inline Watcher *watch(void *object) {
  if (!watcherClass()) {
    t_class *c = class_new("ob3dtest_watcher", reinterpret_cast<method>(watcherNew),
                           reinterpret_cast<method>(watcherFree), sizeof(Watcher), nullptr, 0);
    class_addmethod(c, reinterpret_cast<method>(watcherNotify), "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), c);
    watcherClass() = c;
  }
  auto *w = static_cast<Watcher *>(object_new(gensym("nobox"), gensym("ob3dtest_watcher")));
  if (w) object_attach_byptr_register(w, object, gensym("nobox"));
  return w;
}

inline bool heard(const Watcher *w, const std::string &message) {
  for (const auto &m : *w->heard)
    if (m == message) return true;
  return false;
}

}  // namespace vek::test
