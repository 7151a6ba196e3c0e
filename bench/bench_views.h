// What the patcher-view benchmarks share: the editor's kernel with the
// patcher, parameter and view classes under JUCE's GUI, started once and
// kept to the end of the process (JUCE and the kernel outlive every canvas),
// and boxes placed from their dictionaries as a document makes them.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "bench/bench_support.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "zel/zel.h"

namespace zel_bench {

// extra, when given, sets up more classes before the view class.
inline void startViews(void (*extra)() = nullptr) {
  static auto *gui = new juce::ScopedJuceInitialiser_GUI;
  (void)gui;
  static void (*more)() = extra;
  startKernel(
      ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, nullptr,
      [] {
        jpatcher_initclass();
        parameter_init();
        if (more) more();
        zel::patcherview::patcherview_initclass();
      },
      false);
}

// A box of the class cls with the text, at x, y with the size w, h.
inline t_object *placeBox(t_object *patcher, const char *cls, const char *text, double x, double y, double w,
                          double h) {
  t_dictionary *d = dictionary_new();
  t_dictionary *b = dictionary_new();
  dictionary_appendsym(b, gensym("zelclass"), gensym(cls));
  dictionary_appendsym(b, gensym("text"), gensym(text));
  t_atom r[4];
  atom_setfloat(r, x);
  atom_setfloat(r + 1, y);
  atom_setfloat(r + 2, w);
  atom_setfloat(r + 3, h);
  dictionary_appendatoms(b, gensym("patching_rect"), 4, r);
  dictionary_appenddictionary(d, gensym("box"), reinterpret_cast<t_object *>(b));
  t_atom a, made;
  atom_setobj(&a, d);
  atom_setobj(&made, nullptr);
  jpatcher_newobject(patcher, 1, &a, &made);
  freeobject(reinterpret_cast<t_object *>(d));
  return static_cast<t_object *>(atom_getobj(&made));
}

// A view of the patcher, as showing it makes one.
inline t_patcherview *newView(t_object *patcher) {
  t_atom a[2];
  atom_setobj(a, patcher);
  atom_setsym(a + 1, gensym(""));
  return static_cast<t_patcherview *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 2, a));
}

// An unlocked view of the patcher whose canvas is w by h pixels.
inline t_patcherview *unlockedView(t_object *patcher, int w, int h) {
  t_patcherview *v = newView(patcher);
  if (!v) return nullptr;
  object_attr_setlong(&v->ob, gensym("locked"), 0);
  v->canvas->setBounds(0, 0, w, h);
  return v;
}

}  // namespace zel_bench
