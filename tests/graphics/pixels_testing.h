// Shared by the pixel image and scripted drawing tests: messages sent by
// name with their results, and the classes started as the program would.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "graphics/sketch_image_internal.h"
#include "tests/graphics/graphics_testing.h"
#include "zel/atomarray.h"
#include "zel/attribute.h"
#include "zel/object_attr.h"
#include "zel/bitwrap.h"
#include "zel/host/method.h"

namespace zel::test {

// One argument of a message.
struct Arg {
  t_atom a;
  // The constructors are implicit so that a braced list can mix kinds. The C++ type picks the atom
  // type: 1 becomes an integer atom and 1.0 a float atom, a difference the receiver can see.
  Arg(int v) { atom_setlong(&a, v); }
  Arg(long v) { atom_setlong(&a, v); }
  Arg(double v) { atom_setfloat(&a, v); }
  Arg(const char *s) { atom_setsym(&a, gensym(s)); }
  // Object pointers of other types convert to this one, while string literals prefer the symbol
  // constructor.
  Arg(void *o) { atom_setobj(&a, o); }
};

inline std::vector<t_atom> atomsOf(std::initializer_list<Arg> args) {
  std::vector<t_atom> v;
  for (const Arg &a : args) v.push_back(a.a);
  return v;
}

// A message whose function returns a number (an argument-list method).
inline t_atom_long send(void *x, const char *selector, std::initializer_list<Arg> args = {}) {
  // The atoms must outlive the call, so they are kept in a local vector.
  std::vector<t_atom> v = atomsOf(args);
  method m = object_getmethod(x, gensym(selector));
  EXPECT_NE(m, nullptr) << selector;
  // The expectation above does not end the function, so a missing method returns here, with a
  // number unlike the 0 and -1 used as answers.
  if (!m) return -999;
  // The result passes through a pointer-sized integer so that an answer such as -1 keeps its sign.
  return (t_atom_long)(t_ptr_int)zel::invoke(m, x, gensym(selector), (long)v.size(), v.data());
}

// A message answering through the value atom.
inline t_atom ask(void *x, const char *selector, std::initializer_list<Arg> args = {}) {
  std::vector<t_atom> v = atomsOf(args);
  t_atom rv;
  // The preset makes an answer that was not written stand out: askLong then returns -12345 where 0
  // could pass for a real result.
  atom_setlong(&rv, -12345);
  object_method_typed(x, gensym(selector), (long)v.size(), v.data(), &rv);
  return rv;
}

inline t_symbol *askSym(void *x, const char *selector, std::initializer_list<Arg> args = {}) {
  t_atom rv = ask(x, selector, args);
  return atom_getsym(&rv);
}
inline t_atom_long askLong(void *x, const char *selector, std::initializer_list<Arg> args = {}) {
  t_atom rv = ask(x, selector, args);
  return atom_getlong(&rv);
}
// Tells which kind of atom came back, which the converting readers above would hide.
inline long askType(void *x, const char *selector, std::initializer_list<Arg> args = {}) {
  t_atom rv = ask(x, selector, args);
  return atom_gettype(&rv);
}

// The numbers of an atomarray answer (the array is freed).
inline std::vector<double> numbers(const t_atom &rv) {
  std::vector<double> out;
  // An answer that is not an object gives an empty list, and nothing is freed.
  if (atom_gettype(&rv) != atomtype_obj) return out;
  auto *arr = static_cast<t_atomarray *>(atom_getobj(&rv));
  long n = 0;
  t_atom *a = nullptr;
  atomarray_getatoms(arr, &n, &a);
  for (long i = 0; i < n; ++i) out.push_back(atom_getfloat(a + i));
  // The values are copied out before the free. The atom passed in still points at the freed array,
  // so an answer can be read with this function just once.
  freeobject(reinterpret_cast<t_object *>(arr));
  return out;
}

// A stand-in for the matrix framework's drawing object: it lends a surface
// and has "fsaa".
struct Sketch {
  t_object ob;
  // Borrowed: whoever fills in the field keeps the surface alive and releases it.
  t_jsurface *surface;
  t_atom_long fsaa;
};
inline void *sketchSurface(Sketch *s) { return s->surface; }
inline t_class *sketchClass() {
  static t_class *c = [] {
    t_class *k = class_new("sketch", nullptr, nullptr, sizeof(Sketch), nullptr, 0);
    // The method hands back a raw pointer and takes no atoms, so it is registered as untyped.
    class_addmethod(k, (method)sketchSurface, "getsurface", atomtype_cant, 0);
    // With no accessors given, the attribute reads and writes the field at this offset directly.
    class_addattr(k, attr_offset_new("fsaa", gensym("long"), 0, nullptr, nullptr, offsetof(Sketch, fsaa)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class Pixels : public Graphics {
 protected:
  void SetUp() override {
    Graphics::SetUp();
    // The static runs the three initialisers in this order once per process, however many tests
    // use the fixture.
    static const bool started = (bitwrap_init(), sketch_image_init(), mgraphics_initclass(), true);
    (void)started;
  }
  void TearDown() override {
    // Objects made by image() and make() are freed here, so a test must not free them itself.
    for (t_object *o : objects_) freeobject(o);
    Graphics::TearDown();
  }
  t_sketch_image *image(std::initializer_list<Arg> args = {}) {
    std::vector<t_atom> v = atomsOf(args);
    auto *x = static_cast<t_sketch_image *>(
        object_new_typed(gensym("nobox"), gensym("sketch_image"), (long)v.size(), v.data()));
    // A failed creation returns null and is not recorded, so the teardown has no null to free.
    if (x) objects_.push_back(&x->ob);
    return x;
  }
  t_object *make(const char *cls, std::initializer_list<Arg> args = {}) {
    std::vector<t_atom> v = atomsOf(args);
    auto *x = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym(cls), (long)v.size(), v.data()));
    if (x) objects_.push_back(x);
    return x;
  }
  // Bytes of pixel (x, y) in memory order: blue, green, red, alpha.
  static std::vector<int> bytes(t_sketch_image *im, int x, int y) {
    int stride = 0, ps = 0;
    unsigned char *p = jgraphics_image_surface_lockpixels_readonly(im->surface, 0, 0, (int)im->width,
                                                                   (int)im->height, &stride, &ps);
    std::vector<int> out;
    if (p) {
      // Rows are stride bytes apart, which may exceed four per pixel; pixel (2, 1) starts at
      // stride + 8.
      const unsigned char *q = p + (size_t)y * stride + 4 * x;
      out = {q[0], q[1], q[2], q[3]};
      jgraphics_image_surface_unlockpixels_readonly(im->surface, p);
    }
    // If the lock fails the list stays empty, which differs from any four expected bytes and so
    // fails the comparison.
    return out;
  }
  static void setBytes(t_sketch_image *im, int x, int y, std::vector<int> b) {
    int stride = 0, ps = 0;
    unsigned char *p =
        jgraphics_image_surface_lockpixels(im->surface, 0, 0, (int)im->width, (int)im->height, &stride, &ps);
    // This leaves the helper but not the calling test, which goes on with the pixel unset.
    ASSERT_NE(p, nullptr);
    unsigned char *q = p + (size_t)y * stride + 4 * x;
    // The list must hold at least four values, in the order that bytes() returns them.
    for (int i = 0; i < 4; ++i) q[i] = (unsigned char)b[(size_t)i];
    jgraphics_image_surface_unlockpixels(im->surface, p);
  }
  static void fillBytes(t_sketch_image *im, std::vector<int> b) {
    for (int y = 0; y < im->height; ++y)
      for (int x = 0; x < im->width; ++x) setBytes(im, x, y, b);
  }

 private:
  std::vector<t_object *> objects_;
};

}  // namespace zel::test
