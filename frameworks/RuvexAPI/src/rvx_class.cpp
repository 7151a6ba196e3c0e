// Framework classes: kernel classes in the name space "ruvex". What the
// kernel has no place for (interfaces, messages safe as box arguments) is
// kept in a table per class, written while classes are built.
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "rvx_class_internal.h"
#include "rvx_internal.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/post.h"
#include "zel/symbol.h"

namespace rvx {
namespace {

// The kernel calls below spell out t[0] to t[7], so a change here must be made in those argument
// lists too.
constexpr int kMaxTypes = 8;

struct ClassExtra {
  std::vector<Interface> interfaces;
  std::unordered_set<t_symbol *> argsafe;
  std::unordered_map<t_symbol *, method> deferlow;  // kind 68 methods, run through deferLowCall
};

// Held for every read and write of g_extra, including the lookup made when a deferred message is
// delivered.
std::mutex g_lock;
// An entry appears with the first write for a class. Readers use find, so asking about a class
// without extras adds nothing.
std::unordered_map<t_class *, ClassExtra> g_extra;

// The kernel's code for a framework method type code.
long kernelType(long code) {
  if (code == RVX_METHOD_PUBLIC) return atomtype_gimme;
  if (code == RVX_METHOD_DEFER_LOW) return atomtype_defer_low;
  return code;
}

// Stops at a zero code or after eight, whichever comes first, and zeroes the rest. The first code
// is a separate argument because rvx_class_new has it as a named parameter. For the codes a, b, 0
// it returns 2, and types holds a, b and six zeros.
int readTypes(va_list args, long first, long *types) {
  int n = 0;
  for (long t = first; t != 0 && n < kMaxTypes; t = va_arg(args, long)) types[n++] = t;
  for (int i = n; i < kMaxTypes; ++i) types[i] = 0;
  return n;
}

// The type list that follows a method's name, in the kernel's codes.
void readMethodTypes(va_list args, long *types) {
  const long first = va_arg(args, long);
  const int n = readTypes(args, first, types);
  for (int i = 0; i < n; ++i) types[i] = kernelType(types[i]);
}

// Kind 68 is registered as an atom list whose delivery, from a patcher or
// from code, queues the class's function for the main thread at low
// priority: the kernel would refuse its defer code in a patcher's message.
void deferLowCall(t_object *x, t_symbol *s, long count, t_atom *atoms) {
  method fn = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    // The key is the object's own class plus the message name, so two classes can defer the same
    // message to different functions.
    auto it = g_extra.find(object_class(x));
    if (it != g_extra.end()) {
      auto f = it->second.deferlow.find(s);
      if (f != it->second.deferlow.end()) fn = f->second;
    }
  }
  // Runs after the lock is released, so g_lock is not held across the kernel call. The clamp keeps
  // the count inside a short: 40000 atoms become 32767, where a bare cast would turn negative.
  if (fn) defer_low(x, fn, s, (short)std::min(count, (long)SHRT_MAX), atoms);
}

}  // namespace

// Hands out a copy made under the lock, so the caller can walk it while another thread adds
// interfaces. A class without an entry gives an empty list.
std::vector<Interface> interfacesOf(t_class *c) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_extra.find(c);
  return it == g_extra.end() ? std::vector<Interface>{} : it->second.interfaces;
}

}  // namespace rvx


extern "C" {

void *rvx_class_new(t_symbol *name, method constructor, method destructor, long size, long type, ...) {
  if (!name || !name->s_name[0]) return nullptr;
  rvx::setup();
  long t[rvx::kMaxTypes + 1] = {};
  va_list args;
  va_start(args, type);
  rvx::readTypes(args, type, t);
  va_end(args);
  // The closing 0L ends the list even when all eight codes are in use.
  return class_new(name->s_name, constructor, destructor, size, nullptr, t[0], t[1], t[2], t[3], t[4], t[5], t[6],
                   t[7], 0L);
}

t_zel_err rvx_class_addmethod(void *c, method m, const char *name, ...) {
  if (!c || !m || !name) return KERR_BADPTR;
  long t[rvx::kMaxTypes + 1] = {};
  va_list args;
  va_start(args, name);
  rvx::readMethodTypes(args, t);
  va_end(args);
  if (t[0] == atomtype_defer_low) {
    {
      std::lock_guard<std::mutex> hold(rvx::g_lock);
      // Stored before the message is registered, so deferLowCall finds the function from the first
      // delivery on. Adding the same name again replaces the function.
      rvx::g_extra[static_cast<t_class *>(c)].deferlow[gensym(name)] = m;
    }
    return class_addmethod(static_cast<t_class *>(c), rvx::asMethod(rvx::deferLowCall), name, atomtype_gimme, 0L);
  }
  return class_addmethod(static_cast<t_class *>(c), m, name, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], 0L);
}

t_zel_err rvx_class_addattr(void *c, t_object *attr) {
  if (!c || !attr) return KERR_BADPTR;
  return class_addattr(static_cast<t_class *>(c), attr);
}

t_zel_err rvx_class_addinterface(void *c, t_symbol *interfacename, long offset, long flags) {
  (void)flags;
  if (!c || !interfacename) return KERR_BADPTR;
  // The interface class must already be registered, because the entry keeps its class pointer and
  // not its name.
  auto *iface = static_cast<t_class *>(rvx_class_findbyname(interfacename));
  t_symbol *own = class_nameget(static_cast<t_class *>(c));
  if (!iface) {
    error("rvx_class_addinterface: %s: interface class %s is not registered", own ? own->s_name : "?",
          interfacename->s_name);
    return KERR_GENERIC;
  }
  // A smaller offset would point into the owner's own object header, where no interface object can
  // lie.
  if (offset < (long)sizeof(t_object)) {
    error("rvx_class_addinterface: %s: bad offset %ld", own ? own->s_name : "?", offset);
    return KERR_GENERIC;
  }
  std::lock_guard<std::mutex> hold(rvx::g_lock);
  rvx::g_extra[static_cast<t_class *>(c)].interfaces.push_back({iface, offset});
  return KERR_NONE;
}

t_zel_err rvx_class_addtypedwrapper(void *c, method m, const char *name, ...) {
  if (!c || !m || !name) return KERR_BADPTR;
  long t[rvx::kMaxTypes + 1] = {};
  va_list args;
  va_start(args, name);
  rvx::readMethodTypes(args, t);
  va_end(args);
  return class_addtypedwrapper(static_cast<t_class *>(c), m, name, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7],
                               0L);
}

t_zel_err rvx_class_method_addargsafe(void *c, const char *name) {
  if (!c || !name) return KERR_BADPTR;
  std::lock_guard<std::mutex> hold(rvx::g_lock);
  rvx::g_extra[static_cast<t_class *>(c)].argsafe.insert(gensym(name));
  return KERR_NONE;
}

// Answers 1 only for names entered through rvx_class_method_addargsafe on this very class; null
// arguments and unknown classes give 0.
long rvx_class_method_isargsafe(void *c, t_symbol *name) {
  if (!c || !name) return 0;
  std::lock_guard<std::mutex> hold(rvx::g_lock);
  auto it = rvx::g_extra.find(static_cast<t_class *>(c));
  return it != rvx::g_extra.end() && it->second.argsafe.count(name) ? 1 : 0;
}

t_zel_err rvx_class_register(void *c) {
  if (!c) return KERR_BADPTR;
  return class_register(rvx::spaceRuvex(), static_cast<t_class *>(c));
}

void *rvx_class_findbyname(t_symbol *name) {
  if (!name) return nullptr;
  // The name space symbol is null until setup has run, so a lookup that comes first has to trigger
  // it.
  rvx::setup();
  return class_findbyname(rvx::spaceRuvex(), name);
}

t_object *rvx_class_attr_get(void *c, t_symbol *name) {
  if (!c || !name) return nullptr;
  return class_attr_get(static_cast<t_class *>(c), name);
}

}  // extern "C"
