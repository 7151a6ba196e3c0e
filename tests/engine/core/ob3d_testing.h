// Small 3D classes for the 3D-object tests: each is set up with a chosen
// flag word, counts its "ob3d_draw" calls and keeps what it saw while drawing.
#pragma once

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "engine/core/gl_state_internal.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "tests/engine/core/gl_testing.h"

namespace vek::test {

// Instance of a test class. newThing picks or registers the class of the flag word, notes it in
// g_ob3d_making and lets ob3dThingNew allocate the object and attach the record. The drawing
// methods then leave their traces in the fields, where a test reads them.
struct Ob3dThing {
  t_object ob;
  t_rvx_ob3d *ob3d;
  long draws;
  // The state being drawn into and its modelview top when last drawn.
  t_rvx_gl_scenegraph *drawn_in;
  float drawn_modelview[16];
  // Freed from this object's "render_ptr" when set (once).
  t_object *victim;
};

// The class of the object being made (the constructor is shared).
inline thread_local void *g_ob3d_making = nullptr;
inline void *ob3dThingNew(t_symbol *context);
inline void ob3dThingFree(Ob3dThing *x) { rvx_ob3d_free(&x->ob); }
inline void *ob3dThingDraw(Ob3dThing *x) {
  ++x->draws;
  x->drawn_in = rvx_gl_scenegraph_getscenegraph(nullptr);
  if (x->drawn_in && x->drawn_in->state) {
    auto *st = static_cast<t_rvx_gl_state *>(x->drawn_in->state);
    const t_rvx_mat4 *mv = rvx_gl_state_modelview_matrix(st);
    // Copied, because the matrix belongs to the state and later drawing can change it.
    std::memcpy(x->drawn_modelview, mv, sizeof x->drawn_modelview);
  }
  return nullptr;
}
inline void *ob3dThingRenderPtr(Ob3dThing *x, t_object *render) {
  if (x->ob3d) x->ob3d->render_ptr = render;
  if (x->victim) {
    t_object *v = x->victim;
    // Cleared before the free, so that a "render_ptr" sent again while the victim is going away
    // does not free it twice.
    x->victim = nullptr;
    object_free(v);
  }
  return nullptr;
}

// The class of the flag word (made once), under "ob3dtest_<flags>" unless named.
inline std::map<std::string, void *> &ob3dClasses() {
  // One map for the whole test program, as a static in an inline function is shared by the files
  // that include this header.
  static std::map<std::string, void *> classes;
  return classes;
}

// Flag word 0x10 gives "ob3dtest_10". The name is the sole key: asking again for a given name with
// other flags returns the class first made under it.
inline std::string ob3dClass(long flags, const char *name = nullptr) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "ob3dtest_%lx", flags);
  std::string cls = name ? name : buf;
  auto &classes = ob3dClasses();
  if (classes.count(cls)) return cls;
  void *c = rvx_class_new(gensym(cls.c_str()), glMethod(ob3dThingNew), glMethod(ob3dThingFree), sizeof(Ob3dThing),
                          (long)atomtype_defsym, 0L);
  // Tells the set-up where in the instance the record pointer lies. It runs before the class is
  // registered, as do the two methods added below.
  rvx_ob3d_setup(c, offsetof(Ob3dThing, ob3d), flags);
  rvx_class_addmethod(c, glMethod(ob3dThingDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(ob3dThingRenderPtr), "render_ptr", RVX_METHOD_CANT, 0L);
  rvx_class_register(c);
  classes[cls] = c;
  return cls;
}

inline void *ob3dThingNew(t_symbol *context) {
  auto *x = static_cast<Ob3dThing *>(rvx_object_alloc(g_ob3d_making));
  if (!x) return nullptr;
  // Emptied before rvx_ob3d_new, which attaches the record; doing it afterwards would lose the
  // record.
  x->ob3d = nullptr;
  x->draws = 0;
  x->drawn_in = nullptr;
  x->victim = nullptr;
  rvx_ob3d_new(&x->ob, context ? context : gensym(""));
  return x;
}

inline Ob3dThing *newThing(long flags, const char *context = "", const char *name = nullptr) {
  std::string cls = ob3dClass(flags, name);
  // Set just before the object is made, as the shared constructor has no other way to learn its
  // class.
  g_ob3d_making = ob3dClasses()[cls];
  return static_cast<Ob3dThing *>(rvx_object_new(gensym(cls.c_str()), gensym(context)));
}

inline t_rvx_ob3d *rec(void *x) { return rvx_ob3d_get_ob3d(static_cast<t_object *>(x)); }

inline bool hasAttr(void *x, const char *name) { return object_attr_get(x, gensym(name)) != nullptr; }
inline bool hasMethod(void *x, const char *name) {
  method m = rvx_object_getmethod(x, gensym(name));
  // A lookup can also answer with rvx_method_false, which counts here as not having the method.
  return m && m != reinterpret_cast<method>(rvx_method_false);
}

// Attribute values as text ("0.5 0.5 0.5 1").
inline std::string valueOf(void *x, const char *name) {
  // A null array going in makes the getter allocate the atoms, hence the free at the end.
  long n = 0;
  t_atom *a = nullptr;
  if (object_attr_getvalueof(x, gensym(name), &n, &a) != KERR_NONE) return "error";
  std::string out;
  for (long i = 0; i < n; ++i) {
    if (i) out += " ";
    char buf[64];
    if (atom_gettype(a + i) == atomtype_sym)
      out += atom_getsym(a + i)->s_name;
    else if (atom_gettype(a + i) == atomtype_float) {
      // %g prints six significant digits, so 0.1f, which is slightly more than 0.1 as a double,
      // still reads "0.1".
      std::snprintf(buf, sizeof buf, "%g", atom_getfloat(a + i));
      out += buf;
    } else {
      std::snprintf(buf, sizeof buf, "%lld", (long long)atom_getlong(a + i));
      out += buf;
    }
  }
  if (a) sysmem_freeptr(a);
  return out;
}

inline t_zel_err setText(void *x, const char *name, const char *text) {
  long n = 0;
  t_atom *a = nullptr;
  atom_setparse(&n, &a, text);
  t_zel_err err = object_attr_setvalueof(x, gensym(name), n, a);
  if (a) sysmem_freeptr(a);
  return err;
}

// The attribute-attribute as text, or "none".
inline std::string attrAttr(void *x, const char *attr, const char *what) {
  long n = 0;
  t_atom *a = nullptr;
  if (object_attr_attr_getvalueof(x, gensym(attr), gensym(what), &n, &a) != KERR_NONE || n == 0) return "none";
  std::string out;
  for (long i = 0; i < n; ++i) {
    if (i) out += "|";
    if (atom_gettype(a + i) == atomtype_sym)
      out += atom_getsym(a + i)->s_name;
    else
      out += std::to_string((long long)atom_getlong(a + i));
  }
  sysmem_freeptr(a);
  return out;
}

// A context that has no scene graph counts as not holding the object.
inline bool inScene(const char *context, void *x) {
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(gensym(context));
  if (!sg) return false;
  return vek::scene::hasClient(sg, static_cast<t_object *>(x));
}

}  // namespace vek::test
