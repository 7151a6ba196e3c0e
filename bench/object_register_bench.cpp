// Cost of object_notify to N attached clients (the walk of every attribute
// change report), of a notification from an object nobody listens to, and
// of one attach and detach.
#include <benchmark/benchmark.h>

#include <vector>

#include "kernel/core/obex_internal.h"
#include "zel/object.h"
#include "zel/object_register.h"
#include "zel/symbol.h"

namespace {

// Times object_notify from a server to its attached clients, from an object with no clients, and
// the attaching and detaching of one client. Server and clients are all of the same small class,
// whose notify method counts what it hears. Audience owns the server and its N clients for the
// length of a benchmark.
struct Client {
  t_object ob;
  long heard;
};

t_zel_err clientNotify(Client *x, t_symbol *, t_symbol *, void *, void *) {
  ++x->heard;
  return 0;
}

t_class *clientClass() {
  static t_class *c = [] {
    obex_init();
    t_class *k = class_new("bench_client", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(clientNotify)), "notify",
                    atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

struct Audience {
  t_object *server;
  std::vector<t_object *> clients;

  // The server is registered before the first client attaches; clients reach it by pointer, so no
  // name is given.
  explicit Audience(long n) {
    server = static_cast<t_object *>(object_alloc(clientClass()));
    object_register(gensym("nobox"), nullptr, server);
    for (long i = 0; i < n; ++i) {
      clients.push_back(static_cast<t_object *>(object_alloc(clientClass())));
      object_attach_byptr(clients.back(), server);
    }
  }
  ~Audience() {
    // Clients are freed first, while the server they are attached to still exists.
    for (t_object *c : clients) freeobject(c);
    freeobject(server);
  }
};

void NotifyClients(benchmark::State &state) {
  Audience audience(state.range(0));
  t_symbol *message = gensym("attr_modified");
  for (auto _ : state) object_notify(audience.server, message, nullptr);
  // Counts deliveries, not calls: 1,000 iterations with 16 clients make 16,000 items, and with no
  // clients the count is 0.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(NotifyClients)->Arg(0)->Arg(1)->Arg(16)->Arg(256)->Arg(4096);

void NotifyUnregistered(benchmark::State &state) {
  t_object *x = static_cast<t_object *>(object_alloc(clientClass()));
  // Done before the loop, so this set-up is not part of the time.
  object_obex_enforce(x);
  t_symbol *message = gensym("attr_modified");
  for (auto _ : state) object_notify(x, message, nullptr);
  freeobject(x);
}
BENCHMARK(NotifyUnregistered);

// One attach and detach among N clients: each republishes the client list.
void AttachDetach(benchmark::State &state) {
  Audience audience(state.range(0));
  // Each pass leaves this client detached again, so with 256 clients the audience goes to 257 and
  // back every time.
  t_object *extra = static_cast<t_object *>(object_alloc(clientClass()));
  for (auto _ : state) {
    object_attach_byptr(extra, audience.server);
    object_detach_byptr(extra, audience.server);
  }
  freeobject(extra);
}
BENCHMARK(AttachDetach)->Arg(1)->Arg(256);

}  // namespace
