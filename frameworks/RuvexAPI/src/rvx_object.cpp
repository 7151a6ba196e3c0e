// Framework objects: the kernel's object calls in the name space "ruvex",
// registration in "nobox", and the forwarding of messages a class lacks to
// its interface objects.
#include <cstdarg>
#include <cstdio>

#include "rvx_class_internal.h"
#include "rvx_internal.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/symbol.h"

namespace {

// Interface chains are short; the cap stops a class that holds itself.
constexpr int kMaxInterfaceDepth = 8;
constexpr size_t kPostBytes = 2048;

// object_getmethod answers method_false for a selector the object lacks.
bool hasMethod(void *x, t_symbol *s) {
  method f = object_getmethod(x, s);
  return f && f != reinterpret_cast<method>(method_false);
}

// The object that answers s for x through an interface, or null.
void *interfaceTarget(void *x, t_symbol *s, int depth = 0) {
  if (!x || depth >= kMaxInterfaceDepth) return nullptr;
  t_class *c = object_class(x);
  if (!c) return nullptr;
  for (const rvx::Interface &i : rvx::interfacesOf(c)) {
    auto *held = *reinterpret_cast<void **>(static_cast<char *>(x) + i.offset);
    if (!held) continue;
    if (hasMethod(held, s)) return held;
    if (void *deeper = interfaceTarget(held, s, depth + 1)) return deeper;
  }
  return nullptr;
}

// x itself when it answers s, else its interface object that does.
void *answering(void *x, t_symbol *s) {
  if (!x || !s) return nullptr;
  if (hasMethod(x, s)) return x;
  return interfaceTarget(x, s);
}

// A list function takes the list and only the arguments it reads, so the
// call through the generic pointer (sound on x86-64) would trip clang's
// function-type check.
#if defined(__clang__)
__attribute__((no_sanitize("function")))
#endif
void *callList(method fn, void *x, void *a1, void *a2, void *a3, void *a4, void *a5, void *a6, void *a7, void *a8) {
  using Fn = void *(*)(void *, void *, void *, void *, void *, void *, void *, void *, void *);
  return reinterpret_cast<Fn>(fn)(x, a1, a2, a3, a4, a5, a6, a7, a8);
}

}  // namespace

extern "C" {

void *rvx_object_alloc(void *c) { return c ? object_alloc(static_cast<t_class *>(c)) : nullptr; }

void *rvx_object_new_imp(t_symbol *classname, void *a1, void *a2, void *a3, void *a4, void *a5, void *a6,
                         void *a7, void *a8) {
  if (!classname) return nullptr;
  rvx::setup();
  if (!class_findbyname(rvx::spaceRuvex(), classname)) return nullptr;
  return object_new_imp(rvx::spaceRuvex(), classname, a1, a2, a3, a4, a5, a6, a7, a8);
}

void *rvx_object_new(t_symbol *classname, ...) {
  void *a[8];
  va_list args;
  va_start(args, classname);
  rvx::readPointerArgs(args, a, 8);
  va_end(args);
  return rvx_object_new_imp(classname, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

// The kernel's object_free tells the registered object's clients "free"
// before the object goes, so attached meshes and wrappers let go in time.
t_zel_err rvx_object_free(void *x) { return x ? object_free(x) : (t_zel_err)KERR_BADPTR; }

void *rvx_object_method_imp(void *x, t_symbol *s, void *a1, void *a2, void *a3, void *a4, void *a5, void *a6,
                            void *a7, void *a8) {
  if (method list = rvx::listMethod(x, s)) return callList(list, x, a1, a2, a3, a4, a5, a6, a7, a8);
  void *to = answering(x, s);
  return to ? object_method_imp(to, s, a1, a2, a3, a4, a5, a6, a7, a8) : nullptr;
}

void *rvx_object_method(void *x, t_symbol *s, ...) {
  void *a[8];
  va_list args;
  va_start(args, s);
  rvx::readPointerArgs(args, a, 8);
  va_end(args);
  return rvx_object_method_imp(x, s, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

t_zel_err rvx_object_method_typed(void *x, t_symbol *s, long count, t_atom *atoms, t_atom *result) {
  void *to = answering(x, s);
  if (!to) return KERR_GENERIC;
  return object_method_typed(to, s, count, atoms, result);
}

void *rvx_method_false(void *) { return nullptr; }

method rvx_object_getmethod(void *x, t_symbol *s) {
  if (method list = rvx::listMethod(x, s)) return list;
  return x && s && hasMethod(x, s) ? object_getmethod(x, s) : reinterpret_cast<method>(rvx_method_false);
}

t_symbol *rvx_object_classname(void *x) { return x ? object_classname(x) : nullptr; }

t_object *rvx_object_attr_get(void *x, t_symbol *name) { return x && name ? object_attr_get(x, name) : nullptr; }

void *rvx_object_register(void *x, t_symbol *name) {
  if (!x || !name) return nullptr;
  rvx::engineRegistering(static_cast<t_object *>(x));
  void *result = object_register(rvx::spaceNobox(), name, x);
  rvx::engineRegistered(static_cast<t_object *>(x), result == x);
  return result;
}

t_zel_err rvx_object_unregister(void *x) { return x ? object_unregister(x) : (t_zel_err)KERR_BADPTR; }

void *rvx_object_findregistered(t_symbol *name) {
  return name ? object_findregistered(rvx::spaceNobox(), name) : nullptr;
}

t_symbol *rvx_object_findregisteredbyptr(void *x) {
  t_symbol *space = nullptr, *name = nullptr;
  if (!x || object_findregisteredbyptr(&space, &name, x) != KERR_NONE) return nullptr;
  return name;
}

void *rvx_object_attach(t_symbol *name, void *client) {
  if (!name || !client) return nullptr;
  return object_attach(rvx::spaceNobox(), name, client);
}

t_zel_err rvx_object_detach(t_symbol *name, void *client) {
  if (!name || !client) return KERR_BADPTR;
  return object_detach(rvx::spaceNobox(), name, client);
}

t_zel_err rvx_object_notify(void *x, t_symbol *message, void *data) {
  if (!x || !message) return KERR_BADPTR;
  return object_notify(x, message, data);
}

void rvx_object_error(void *x, const char *fmt, ...) {
  if (!fmt) return;
  char text[kPostBytes];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  object_error(static_cast<t_object *>(x), "%s", text);
}

void rvx_object_post(void *x, const char *fmt, ...) {
  if (!fmt) return;
  char text[kPostBytes];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  object_post(static_cast<t_object *>(x), "%s", text);
}

t_symbol *rvx_symbol_unique(void) { return symbol_unique(); }

}  // extern "C"
