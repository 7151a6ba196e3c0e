// What the drawer controller needs of the documentation layer above it
// (which it may not include or link), reached through the functions that
// layer binds to symbols. Each answers as that layer does in this system
// while nothing is bound.
//
//   help file names    the object's help-file name; none while unbound
//   reference pages    the object's "refpagename" answer
//   sidebar search     the bound maker of the Search tab's view
//                      (`sidebarsearch_create_and_make_view`)
//   lessons sidebar    the bound opener of the Lessons tab's view
//                      (`lessonbrowser_showsidebar`)
#pragma once

#include <cstddef>
#include <cstring>

#include "zel/host/method.h"
#include "zel/host/refpage_hooks.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

namespace zel::inspector::drawer::neighbours {

// Buffers handed to the bound functions are at least this big.
constexpr size_t kNameBytes = 512;

inline void helpFileName(t_object *x, char *out, size_t size) {
  char buffer[kNameBytes * 2] = "";
  refpagehooks::helpFile(x, buffer);
  buffer[sizeof buffer - 1] = 0;
  if (size) {
    std::strncpy(out, buffer, size - 1);
    out[size - 1] = 0;
  }
}

// The object's reference page name, from its "refpagename" when nothing
// better is bound; out stays empty when it names none.
inline void refpageFileName(t_object *x, t_symbol *, char *out, size_t size) {
  char buffer[kNameBytes * 2] = "";
  if (!refpagehooks::refpageFile(x, buffer) && x && zgetfn(x, gensym("refpagename"))) {
    object_method(x, gensym("refpagename"), buffer);
  }
  buffer[sizeof buffer - 1] = 0;
  if (size) {
    std::strncpy(out, buffer, size - 1);
    out[size - 1] = 0;
  }
}

// The function the sidebar search binds to this symbol makes its object and
// answers its patcher view; unbound (a program without it), no view.
inline t_symbol *sidebarsearchSymbol() { return gensym("##sidebarsearch_create_and_make_view##"); }
inline t_object *sidebarsearchView() {
  void *fn = sidebarsearchSymbol()->s_thing;
  return fn ? invoke<t_object *>(fn) : nullptr;
}

// The lessons sidebar shows itself in the view's drawer; unbound, nothing.
inline void showLessons(t_object *view) {
  if (void *fn = gensym("##lessonbrowser_showsidebar##")->s_thing) invoke<void>(fn, view);
}

}  // namespace zel::inspector::drawer::neighbours
