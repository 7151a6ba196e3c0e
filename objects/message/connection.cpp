// Named connections. A connection is the bound object of "<name>.connect";
// the clients' chain belongs to the clients, walked through their next
// function. Main thread only; the walk stops after as many steps as
// clients were registered, so a chain that loops cannot run for ever.

#include <cassert>
#include <string>

#include "zel/class.h"
#include "zel/connection.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/systhread.h"
#include "zel/typedmess.h"

namespace {

// Links one server with a chain of clients under a shared name, whichever side arrives first.
// Either side creates the connection on demand through findOrMake, while sending and deleting look
// it up and do nothing if it is absent. The connection holds the head of the chain and a function
// that steps along it; the links themselves sit inside the clients. Announcements, appending and
// removal all go through walk, whose bound is the client count, so that count has to follow each
// registration and removal.
constexpr size_t kNameLength = 247;

struct Connection {
  t_object ob;
  t_symbol *name;
  void *server;
  void *first;
  t_connection_nextfn next;
  long clients;  // registered clients, the bound of every walk
};

t_class *s_class = nullptr;

using ClientMethod = void *(*)(void *client, void *server, void *argument);

void *connection_new(t_symbol *name) {
  auto *x = static_cast<Connection *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->name = name;
  x->server = nullptr;
  x->first = nullptr;
  x->next = nullptr;
  x->clients = 0;
  name->s_thing = &x->ob;
  return x;
}

void connection_free(Connection *x) {
  // The binding is cleared only if it still points here, so freeing this connection cannot unbind
  // another object that has since taken the name.
  if (x->name && x->name->s_thing == &x->ob) x->name->s_thing = nullptr;
}

void initClass() {
  if (s_class) return;
  s_class = class_new("connection", zel::asMethod(connection_new), zel::asMethod(connection_free),
                      sizeof(Connection), nullptr, atomtype_cant, 0);
  class_register(ps_nobox, s_class);
}

t_symbol *boundName(t_symbol *name) {
  std::string text = name && name->s_name ? name->s_name : "";
  // With the 8 characters of ".connect" the bound name has at most 255. Names that agree in their
  // first 247 bytes therefore share one connection.
  if (text.size() > kNameLength) text.resize(kNameLength);
  return gensym((text + ".connect").c_str());
}

void checkThread() {
#ifndef NDEBUG
  assert(systhread_ismainthread() && "named connections are main-thread only");
#endif
}

Connection *existing(t_symbol *name) {
  t_object *thing = boundName(name)->s_thing;
  // Some other object may be bound to the symbol, so the class is checked before the cast.
  if (!thing || object_classname(thing) != ps_connection) return nullptr;
  return reinterpret_cast<Connection *>(thing);
}

Connection *findOrMake(t_symbol *name) {
  if (Connection *x = existing(name)) return x;
  initClass();
  return static_cast<Connection *>(connection_new(boundName(name)));
}

// Visits every client in chain order; visit answers false to stop. False
// when the chain turned out longer than the clients registered.
template <typename Visit>
bool walk(Connection *x, Visit visit) {
  if (!x->next) return true;
  long steps = 0;
  for (void *c = x->first; c;) {
    if (++steps > x->clients) {
      object_error(&x->ob, "connection %s: the client chain does not end", x->name->s_name);
      return false;
    }
    void **slot = nullptr;
    // The next function returns the successor and reports through slot where the client stores
    // that link. Both are read before visit runs, so visit can empty the link without losing the
    // rest of the chain.
    void *following = x->next(c, &slot);
    if (!visit(c, slot, following)) return true;
    c = following;
  }
  return true;
}

void tellClients(Connection *x, t_symbol *selector, void *server, void *argument) {
  walk(x, [&](void *c, void **, void *) {
    method m = getfn(static_cast<t_object *>(c), selector);
    // getfn answers with nullfn when a client lacks the method, and such a client is passed over.
    if (m != reinterpret_cast<method>(nullfn)) reinterpret_cast<ClientMethod>(m)(c, server, argument);
    return true;
  });
}

}  // namespace

extern "C" {

void *connection_client(void *client, t_symbol *name, t_symbol *serverclass, t_connection_nextfn next) {
  checkThread();
  Connection *x = findOrMake(name);
  if (!x || !client) return nullptr;
  // A client that names another class than the present server's is refused before anything
  // changes; with no server yet, any class is accepted.
  if (x->server && object_classname(x->server) != serverclass) return CONNECTION_REFUSED;
  // The latest function serves for the whole chain, so the clients of one name must all store
  // their links in the same way.
  x->next = next;
  if (!x->first) {
    x->first = client;
  } else if (next) {
    walk(x, [&](void *, void **slot, void *following) {
      if (following) return true;
      if (slot) *slot = client;
      return false;
    });
  }
  // Counted after the walk, which had only the earlier clients to pass.
  ++x->clients;
  return x->server;
}

void connection_server(void *server, t_symbol *name) {
  checkThread();
  Connection *x = findOrMake(name);
  if (!x) return;
  // The clients hear that the old server leaves while it is still recorded, and only then learn of
  // the new one.
  if (x->server && x->next) tellClients(x, ps_freeserver, x->server, nullptr);
  x->server = server;
  if (x->next) tellClients(x, ps_newserver, server, nullptr);
}

void connection_send(void *server, t_symbol *name, t_symbol *selector, void *argument) {
  checkThread();
  Connection *x = existing(name);
  if (!x || !server || x->server != server || !x->next || !selector) return;
  tellClients(x, selector, server, argument);
}

void connection_delete(void *object, t_symbol *name) {
  checkThread();
  Connection *x = existing(name);
  if (!x || !object) return;
  if (object == x->server) {
    // With clients left, the connection outlives its server and waits for another; without any, it
    // is freed and the name unbound.
    if (x->first) {
      if (x->next) tellClients(x, ps_freeserver, x->server, nullptr);
      x->server = nullptr;
    } else {
      object_free(&x->ob);
    }
    return;
  }
  if (!x->next) return;
  // previous is the place that holds the link to the current client, first the head and then each
  // client's slot. Removing B from A, B, C writes C into A's slot; removing A writes B into first.
  void **previous = &x->first;
  walk(x, [&](void *c, void **slot, void *following) {
    if (c != object) {
      previous = slot;
      return true;
    }
    if (previous) *previous = following;
    // The client may register again: its own successor place is emptied.
    if (slot) *slot = nullptr;
    --x->clients;
    return false;
  });
}

}  // extern "C"
