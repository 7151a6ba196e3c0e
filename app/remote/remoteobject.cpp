// The client side: the proxy "remoteobject" (the peer's address and the
// object's id there) and the exported calls. Each call is one connection,
// one request and one answer; an answer counts only with its own
// "_response" selector and enough atoms. An object comes back only for the
// classes whose blob form the protocol defines.

#include <cstring>
#include <memory>

#include "app/remote/remote_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::app::remote {
namespace {

using zel::asMethod;

struct Proxy {
  t_object ob;
  t_symbol *address;
  t_atom_long id;
};

t_class *g_class = nullptr;

Proxy *proxyOf(t_object *x) {
  return x && object_classname(x) == ps_remoteobject ? reinterpret_cast<Proxy *>(x) : nullptr;
}

t_object *connectTo(t_symbol *address) {
  auto *c = static_cast<t_object *>(object_new(ps_nobox, ps_tcpconnection));
  if (!c) return nullptr;
  zelremote_cpost(0, "remoteobject_createconnection: calling connect\n");
  if ((long)(t_ptr_int)object_method(c, ps_connect, address) != 0) {
    object_free(c);
    return nullptr;
  }
  return c;
}

struct Answer {
  t_symbol *selector = nullptr;
  long argc = 0;
  t_atom *argv = nullptr;
  t_atom_long flags = 0;
  t_atom_long length = 0;
  char *payload = nullptr;
  ~Answer() {
    sysmem_freeptr(argv);
    sysmem_freeptr(payload);
  }
};

// Sends [head..., argv...] and reads the answer: 0 when it is the
// request's own answer with at least `need` atoms.
t_zel_err call(t_symbol *address, t_symbol *selector, long headc, const t_atom *head, long argc,
               const t_atom *argv, t_atom_long flags, t_atom_long length, const char *payload, long need,
               Answer &out) {
  t_object *connection = connectTo(address);
  if (!connection) return -1;
  const long total = headc + (argc > 0 && argv ? argc : 0);
  auto *atoms = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)total * sizeof(t_atom)));
  t_zel_err err = -1;
  if (atoms) {
    std::memcpy(atoms, head, (size_t)headc * sizeof(t_atom));
    if (total > headc) std::memcpy(atoms + headc, argv, (size_t)(total - headc) * sizeof(t_atom));
    err = zelremote_sendmessage(connection, selector, total, atoms, flags, length, payload);
    sysmem_freeptr(atoms);
  }
  if (err == 0) err = zelremote_readmessage(connection, &out.selector, &out.argc, &out.argv, &out.flags, &out.length,
                                            &out.payload);
  object_free(connection);
  if (err != 0) return err;
  char expected[kHeaderBytes];
  std::snprintf(expected, sizeof expected, "%s_response", selector->s_name);
  if (out.selector != gensym(expected) || out.argc < need) return -1;
  return 0;
}

t_zel_err codeOf(const Answer &a) { return (t_zel_err)atom_getlong(a.argv); }

// An empty object of a class whose blob the protocol carries, made by its
// own constructor (their constructors take machine arguments, which a call
// by name without arguments would leave undefined); null for other classes.
t_object *emptyBlobObject(t_symbol *cls) {
  if (cls == ps_dictionary) return reinterpret_cast<t_object *>(dictionary_new());
  if (cls == ps_atomarray) return reinterpret_cast<t_object *>(atomarray_new(0, nullptr));
  if (cls == ps_string) return reinterpret_cast<t_object *>(string_new(""));
  return nullptr;
}

bool blobClass(t_symbol *s) { return s == ps_dictionary || s == ps_atomarray || s == ps_string; }

t_zel_err objectFromBlob(t_symbol *cls, Answer &a, t_atom *rv) {
  if (!blobClass(cls)) return -1;
  t_object *o = emptyBlobObject(cls);
  if (!o) return 0;
  method m = object_getmethod(o, ps_deserializeblob);
  t_zel_err err = m ? zel::invoke<t_zel_err>(m, o, (long)a.length, (const char *)a.payload) : -1;
  if (err != 0) {
    object_free(o);
    return err;
  }
  atom_setobj(rv, o);
  return 0;
}

t_object *newProxyFor(const char *address, t_symbol *selector, long headc, const t_atom *head, long argc,
                      const t_atom *argv, t_atom_long flags, t_atom_long length, const char *payload) {
  if (!address) return nullptr;
  auto *p = reinterpret_cast<Proxy *>(remoteobject_new(address));
  if (!p) return nullptr;
  Answer a;
  if (call(p->address, selector, headc, head, argc, argv, flags, length, payload, 2, a) == 0 && codeOf(a) == 0 &&
      atom_gettype(a.argv + 1) == atomtype_long) {
    p->id = atom_getlong(a.argv + 1);
    return &p->ob;
  }
  object_free(p);
  return nullptr;
}

void proxyDetach(Proxy *x) { x->id = 0; }

void *proxyNew() {
  auto *x = static_cast<Proxy *>(object_alloc(g_class));
  if (x) {
    x->address = ps_;
    x->id = 0;
  }
  return x;
}

void proxyFree(Proxy *x) {
  if (!x->id) return;
  t_atom id;
  atom_setlong(&id, x->id);
  x->id = 0;
  Answer a;
  call(x->address, ps_object_free, 1, &id, 0, nullptr, 0, 0, nullptr, 1, a);
}

}  // namespace

void remoteobject_initclass() {
  if (g_class) return;
  t_class *c = class_new("remoteobject", asMethod(proxyNew), asMethod(proxyFree), sizeof(Proxy), nullptr, 0);
  class_addmethod(c, asMethod(proxyDetach), "detach", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_class = c;
}

t_atom_long proxyId(t_object *proxy) {
  Proxy *p = proxyOf(proxy);
  return p ? p->id : 0;
}

}  // namespace zel::app::remote

using namespace zel::app::remote;

extern "C" {

t_object *remoteobject_new(const char *address) {
  zelremote_init();
  auto *x = static_cast<Proxy *>(object_new(ps_nobox, ps_remoteobject));
  if (!x) return nullptr;
  x->address = gensym(address ? address : "");
  return &x->ob;
}

t_object *remoteobject_createconnection(t_object *proxy) {
  Proxy *p = proxyOf(proxy);
  return p ? connectTo(p->address) : nullptr;
}

t_object *remote_object_new_typed_flags(const char *address, t_symbol *space, t_symbol *classname, long argc,
                                        t_atom *argv, t_atom_long flags, t_atom_long length, const char *payload) {
  if (!space || !classname) return nullptr;
  t_atom head[2];
  atom_setsym(head, space);
  atom_setsym(head + 1, classname);
  return newProxyFor(address, ps_object_new_typed, 2, head, argc, argv, flags, length, payload);
}

t_object *remote_object_new_typed(const char *address, t_symbol *space, t_symbol *classname, long argc,
                                  t_atom *argv, t_atom_long length, const char *payload) {
  return remote_object_new_typed_flags(address, space, classname, argc, argv, 0, length, payload);
}

t_object *remote_object_get_flags(const char *address, t_symbol *name, t_atom_long flags, t_atom_long length,
                                  const char *payload) {
  if (!name) return nullptr;
  t_atom head;
  atom_setsym(&head, name);
  return newProxyFor(address, ps_object_get, 1, &head, 0, nullptr, flags, length, payload);
}

t_object *remote_object_get(const char *address, t_symbol *name, t_atom_long length, const char *payload) {
  return remote_object_get_flags(address, name, 0, length, payload);
}

t_zel_err remote_object_method_typed_flags(t_object *proxy, t_symbol *selector, long argc, t_atom *argv, t_atom *rv,
                                           t_atom_long flags, t_atom_long length, const char *payload) {
  Proxy *p = proxyOf(proxy);
  if (rv) {
    rv->a_type = atomtype_nothing;
    rv->a_w.w_long = 0;
  }
  if (!p || !p->id || !selector) return -1;
  t_atom head[2];
  atom_setlong(head, p->id);
  atom_setsym(head + 1, selector);
  Answer a;
  t_zel_err err = call(p->address, ps_object_method_typed, 2, head, argc, argv, flags, length, payload, 1, a);
  if (err != 0) return err;
  err = codeOf(a);
  if (!rv || a.argc < 2) return err;
  if (a.length) {
    t_symbol *cls = atom_gettype(a.argv + 1) == atomtype_sym ? atom_getsym(a.argv + 1) : nullptr;
    if (!cls || cls == ps_) return err;
    t_zel_err made = objectFromBlob(cls, a, rv);
    return made != 0 ? made : err;
  }
  *rv = a.argv[1];
  return err;
}

t_zel_err remote_object_method_typed(t_object *proxy, t_symbol *selector, long argc, t_atom *argv, t_atom *rv,
                                     t_atom_long length, const char *payload) {
  return remote_object_method_typed_flags(proxy, selector, argc, argv, rv, 0, length, payload);
}

t_zel_err remote_object_attr_setvalueof_flags(t_object *proxy, t_symbol *name, long argc, t_atom *argv,
                                              t_atom_long flags, t_atom_long length, const char *payload) {
  Proxy *p = proxyOf(proxy);
  if (!p || !p->id || !name) return -1;
  t_atom head[2];
  atom_setlong(head, p->id);
  atom_setsym(head + 1, name);
  Answer a;
  t_zel_err err = call(p->address, ps_object_attr_setvalueof, 2, head, argc, argv, flags, length, payload, 1, a);
  return err != 0 ? err : codeOf(a);
}

t_zel_err remote_object_attr_setvalueof(t_object *proxy, t_symbol *name, long argc, t_atom *argv,
                                        t_atom_long length, const char *payload) {
  return remote_object_attr_setvalueof_flags(proxy, name, argc, argv, 0, length, payload);
}

t_zel_err remote_object_attr_getvalueof_flags(t_object *proxy, t_symbol *name, long *argc, t_atom **argv,
                                              t_atom_long flags, t_atom_long length, const char *payload) {
  if (!argc || !argv) return -1;
  *argc = 0;
  *argv = nullptr;
  Proxy *p = proxyOf(proxy);
  if (!p || !p->id || !name) return -1;
  t_atom head[2];
  atom_setlong(head, p->id);
  atom_setsym(head + 1, name);
  Answer a;
  t_zel_err err = call(p->address, ps_object_attr_getvalueof, 2, head, 0, nullptr, flags, length, payload, 1, a);
  if (err != 0) return err;
  const long n = a.argc - 1;
  if (n > 0) {
    auto *values = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)n * sizeof(t_atom)));
    if (!values) return -1;
    std::memcpy(values, a.argv + 1, (size_t)n * sizeof(t_atom));
    *argc = n;
    *argv = values;
  }
  return codeOf(a);
}

t_zel_err remote_object_attr_getvalueof(t_object *proxy, t_symbol *name, long *argc, t_atom **argv,
                                        t_atom_long length, const char *payload) {
  return remote_object_attr_getvalueof_flags(proxy, name, argc, argv, 0, length, payload);
}

}  // extern "C"
