// The object the remote tests drive in the other process: "remotetestobject"
// (nobox) with a three-slot attribute "values" and methods that answer in
// each way the protocol knows; "remotetestblob" has a blob form that is not
// one of the protocol's classes. Shared by the tests and the peer program.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "zel/host/method.h"
#include "zel/zel.h"

namespace zel::test {

struct t_remotetestobject {
  t_object ob;
  long count;
  t_atom_long values[8];
};

// What "record" and "content" heard, in order.
inline std::vector<std::string> &remoteHeard() {
  static std::vector<std::string> heard;
  return heard;
}

inline std::string remoteAtomsText(long argc, const t_atom *argv) {
  std::string out;
  for (long i = 0; i < argc; ++i) {
    if (i) out += " ";
    switch (atom_gettype(argv + i)) {
      case atomtype_long: out += std::to_string((long)atom_getlong(argv + i)); break;
      case atomtype_sym: out += std::string("sym:") + atom_getsym(argv + i)->s_name; break;
      case atomtype_semi: out += "semi"; break;
      case atomtype_dollar: out += "dollar"; break;
      default: out += "type" + std::to_string((int)atom_gettype(argv + i)); break;
    }
  }
  return out;
}

inline t_zel_err remotetest_sum(t_remotetestobject *, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  t_atom_long sum = 0;
  for (long i = 0; i < argc; ++i) sum += atom_getlong(argv + i);
  atom_setlong(rv, sum);
  return 0;
}

inline t_zel_err remotetest_makedict(t_remotetestobject *, t_symbol *, long, t_atom *, t_atom *rv) {
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, gensym("a"), 1);
  dictionary_appendsym(d, gensym("b"), gensym("two"));
  atom_setobj(rv, d);
  return 0;
}

inline t_zel_err remotetest_untouched(t_remotetestobject *, t_symbol *, long, t_atom *, t_atom *) { return 7; }

inline t_zel_err remotetest_record(t_remotetestobject *, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  remoteHeard().push_back(remoteAtomsText(argc, argv));
  atom_setlong(rv, 0);
  return 0;
}

inline t_zel_err remotetest_content(t_remotetestobject *, t_symbol *, long, t_atom *, t_atom *rv) {
  t_atom_long length = 0;
  char *bytes = nullptr;
  if (zelserver_getcontent(&length, &bytes) == 0) remoteHeard().push_back(std::string(bytes ? bytes : "", (size_t)length));
  atom_setlong(rv, 0);
  return 0;
}

struct t_remotetestblob {
  t_object ob;
};

// Answers a handle of its own, as the kernel's blob classes do.
inline t_zel_err remotetestblob_serialize(t_remotetestblob *, t_handle *blob) {
  *blob = sysmem_newhandle(4);
  if (!*blob) return -1;
  std::memcpy(**blob, "blob", 4);
  return 0;
}

inline t_zel_err remotetest_makeblob(t_remotetestobject *, t_symbol *, long, t_atom *, t_atom *rv) {
  atom_setobj(rv, object_new(gensym("nobox"), gensym("remotetestblob")));
  return 0;
}

inline void remotetest_initclasses() {
  static bool done = false;
  if (done) return;
  done = true;
  using zel::asMethod;
  static t_class *objectClass = nullptr;
  static t_class *blobClass = nullptr;
  objectClass = class_new("remotetestobject", asMethod(+[]() -> void * {
                            auto *x = static_cast<t_remotetestobject *>(object_alloc(objectClass));
                            x->count = 0;
                            return x;
                          }),
                          nullptr, sizeof(t_remotetestobject), nullptr, 0);
  class_addattr(objectClass, attr_offset_array_new("values", gensym("long"), 8, 0, nullptr, nullptr,
                                                   (long)offsetof(t_remotetestobject, count),
                                                   (long)offsetof(t_remotetestobject, values)));
  class_addmethod(objectClass, asMethod(remotetest_sum), "sum", atomtype_gimmeback, 0);
  class_addmethod(objectClass, asMethod(remotetest_makedict), "makedict", atomtype_gimmeback, 0);
  class_addmethod(objectClass, asMethod(remotetest_untouched), "untouched", atomtype_gimmeback, 0);
  class_addmethod(objectClass, asMethod(remotetest_record), "record", atomtype_gimmeback, 0);
  class_addmethod(objectClass, asMethod(remotetest_content), "content", atomtype_gimmeback, 0);
  class_addmethod(objectClass, asMethod(remotetest_makeblob), "makeblob", atomtype_gimmeback, 0);
  class_register(gensym("nobox"), objectClass);
  blobClass = class_new("remotetestblob", asMethod(+[]() -> void * { return object_alloc(blobClass); }), nullptr,
                        sizeof(t_remotetestblob), nullptr, 0);
  class_addmethod(blobClass, asMethod(remotetestblob_serialize), "serializeblob", atomtype_cant, 0);
  class_register(gensym("nobox"), blobClass);
}

}  // namespace zel::test
