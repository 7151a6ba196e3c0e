// The remote-object server: one per process. A connection thread reads one
// request, hands it to the main thread (the pending list under the
// server's mutex, then the queue element) and waits until the main thread
// has answered; only the main thread makes, finds, calls and frees objects.
// Only the six requests run, only classes already registered are made, and
// every record watches its object, so an id never reaches a freed object.

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "app/remote/remote_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::app::remote {
namespace {

using zel::asMethod;

struct Context;

struct Server {
  t_object ob;
  t_hashtab *table;  // id (the integer as key) -> record
  t_object *listener;
  t_atom_long nextid;
  t_atom startparam;
  t_symbol *peer;
  t_qelem *qelem;
  std::deque<Context *> *pending;
  t_systhread_mutex mutex;
  t_systhread_cond cond;
};

struct Context {
  t_object ob;
  Server *server;
  t_object *connection;
  t_symbol *selector;
  long argc;
  t_atom *argv;
  t_atom_long flags;
  t_atom_long length;
  char *payload;
  t_systhread_mutex mutex;
  t_systhread_cond cond;
  long done;
  t_qelem *freeq;
};

struct Record {
  t_object ob;
  t_symbol *name;  // bound to the object
  t_atom_long id;
  long owned;
  t_object *thing;  // null once the object went
};

t_class *g_serverClass = nullptr;
t_class *g_contextClass = nullptr;
t_class *g_recordClass = nullptr;
Server *g_server = nullptr;
Context *g_current = nullptr;
// Guards g_server against a connection thread that outlives its server.
std::mutex g_life;

t_symbol *idKey(t_atom_long id) { return reinterpret_cast<t_symbol *>((t_ptr_int)id); }

// ---- records

void recordNotify(Record *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (!x->thing || sender != x->thing || (msg != ps_willfree && msg != ps_free)) return;
  if (x->owned && x->name->s_thing == x->thing) x->name->s_thing = nullptr;
  x->thing = nullptr;
}

void recordFree(Record *x) {
  t_object *thing = x->thing;
  if (!thing) return;
  object_detach_byptr(x, thing);
  x->thing = nullptr;
  if (x->owned && x->name->s_thing == thing) {
    x->name->s_thing = nullptr;
    object_free(thing);
  }
}

Record *recordNew(t_symbol *name, t_object *thing, t_atom_long id, long owned) {
  auto *r = static_cast<Record *>(object_alloc(g_recordClass));
  if (!r) return nullptr;
  r->name = name;
  r->id = id;
  r->owned = owned;
  r->thing = thing;
  object_attach_byptr_register(r, thing, ps_nobox);
  return r;
}

t_object *objectOf(Server *s, t_atom *a) {
  t_object *value = nullptr;
  Record *r = nullptr;
  if (atom_gettype(a) == atomtype_long && hashtab_lookup(s->table, idKey(atom_getlong(a)), &value) == KERR_NONE)
    r = reinterpret_cast<Record *>(value);
  t_object *thing = r && r->thing && r->name->s_thing == r->thing ? r->thing : nullptr;
  if (!thing)
    zelremote_cpost(1, "zelserver_getobjectfromid: NULL object: so=%p bound_symbol=%s\n", (void *)r,
                    r && r->name ? r->name->s_name : "(null)");
  return thing;
}

// Stores a record for the object under the next id: the id, or 0.
t_atom_long keep(Server *s, t_symbol *name, t_object *thing, long owned) {
  Record *r = recordNew(name, thing, s->nextid, owned);
  if (!r) return 0;
  if (hashtab_store(s->table, idKey(r->id), &r->ob) != KERR_NONE) {
    r->owned = 0;
    object_free(r);
    return 0;
  }
  return s->nextid++;
}

// ---- answers

void answer(Context *x, long argc, t_atom *argv, t_atom_long length = 0, const char *payload = nullptr) {
  char name[kHeaderBytes];
  std::snprintf(name, sizeof name, "%s_response", x->selector->s_name);
  zelremote_sendmessage(x->connection, gensym(name), argc, argv, 0, length, payload);
}

t_zel_err answerCode(Context *x, t_zel_err err, t_atom *rv) {
  t_atom a;
  atom_setlong(&a, err);
  answer(x, 1, &a);
  if (rv) atom_setlong(rv, err);
  return err;
}

t_zel_err answerCodeId(Context *x, t_zel_err err, t_atom_long id, t_atom *rv) {
  t_atom a[2];
  atom_setlong(a, err);
  atom_setlong(a + 1, id);
  answer(x, 2, a);
  if (rv) atom_setlong(rv, err);
  return err;
}

bool usableSymbol(const t_atom *a) {
  return atom_gettype(a) == atomtype_sym && atom_getsym(a) && atom_getsym(a) != ps_;
}

// Makes only what is registered: a peer's class name never makes the loader
// look for a plug-in. The audio engine's own class may be woken once.
t_object *newTyped(t_symbol *space, t_symbol *name, long argc, t_atom *argv) {
  if (auto *o = static_cast<t_object *>(object_new_typed(space, name, argc, argv))) return o;
  // The dictionary's constructor takes no arguments and has no typed form.
  if (argc == 0 && space == ps_nobox && name == ps_dictionary) return reinterpret_cast<t_object *>(dictionary_new());
  return nullptr;
}

t_object *makeRegistered(t_symbol *space, t_symbol *name, long argc, t_atom *argv) {
  if (class_getifloaded(space, name)) return newTyped(space, name, argc, argv);
  cpost("loading audio lib!\n");
  t_symbol *cycle = ps_cycle_tilde;
  if (!ps_dsp->s_thing && class_getifloaded(ps_box, cycle)) {
    if (void *probe = newinstance(cycle, 0, nullptr)) object_free(probe);
  }
  if (!class_getifloaded(space, name)) return nullptr;
  return newTyped(space, name, argc, argv);
}

// ---- the six requests

t_zel_err ctx_new_typed(Context *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (argc < 2 || !usableSymbol(argv) || !usableSymbol(argv + 1)) return answerCodeId(x, -1, 0, rv);
  t_object *o = makeRegistered(atom_getsym(argv), atom_getsym(argv + 1), argc - 2, argv + 2);
  if (!o) return answerCodeId(x, -1, 0, rv);
  t_symbol *name = symbol_unique();
  if (!name) {
    object_free(o);
    return answerCodeId(x, -1, 0, rv);
  }
  name->s_thing = o;
  t_atom_long id = keep(x->server, name, o, 1);
  if (!id) {
    name->s_thing = nullptr;
    object_free(o);
  }
  return answerCodeId(x, id ? 0 : -1, id, rv);
}

// A name may be bound to something that is no object (a table, a block).
bool livingObject(const t_object *o) { return o && o->o_messlist && o->o_magic == OBJECT_MAGIC; }

t_zel_err ctx_get(Context *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (argc < 1 || !usableSymbol(argv) || !livingObject(atom_getsym(argv)->s_thing))
    return answerCodeId(x, -1, 0, rv);
  t_symbol *name = atom_getsym(argv);
  t_atom_long id = keep(x->server, name, name->s_thing, 0);
  return answerCodeId(x, id ? 0 : -1, id, rv);
}

t_zel_err ctx_free(Context *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (argc < 1 || atom_gettype(argv) != atomtype_long) return answerCode(x, -1, rv);
  return answerCode(x, hashtab_delete(x->server->table, idKey(atom_getlong(argv))) == KERR_NONE ? 0 : -1, rv);
}

// An object returned by a method travels as its class name and its blob.
void blobOf(t_atom *ret, t_handle *blob) {
  auto *o = static_cast<t_object *>(atom_getobj(ret));
  if (!o) {
    atom_setlong(ret, 0);
    return;
  }
  method m = object_getmethod(o, ps_serializeblob);
  t_symbol *cls = object_classname(o);
  // "serializeblob" answers a handle of its own: none is made for it here.
  *blob = nullptr;
  if (m && zel::invoke<t_zel_err>(m, o, blob) == KERR_NONE && *blob) {
    atom_setsym(ret, cls);
  } else {
    if (*blob) sysmem_freehandle(*blob);
    *blob = nullptr;
    if (!m) cpost("zelservercontext_object_method_typed: object atom but no serializeblob\n");
    atom_setlong(ret, 0);
  }
  object_free(o);
}

t_zel_err ctx_method_typed(Context *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  t_object *o = argc >= 2 && atom_gettype(argv + 1) == atomtype_sym ? objectOf(x->server, argv) : nullptr;
  if (!o) return answerCode(x, -1, rv);
  t_atom out[2];
  atom_setlong(out, 0);
  out[1].a_type = atomtype_nothing;
  out[1].a_w.w_long = 0;
  t_zel_err err = object_method_typed(o, atom_getsym(argv + 1), argc - 2, argv + 2, out + 1);
  atom_setlong(out, err);
  t_handle blob = nullptr;
  if (atom_gettype(out + 1) == atomtype_obj) blobOf(out + 1, &blob);
  const t_atom_long size = blob ? (t_atom_long)sysmem_handlesize(blob) : 0;
  answer(x, 2, out, size, blob ? *blob : nullptr);
  if (blob) sysmem_freehandle(blob);
  if (rv) atom_setlong(rv, err);
  return err;
}

t_zel_err ctx_attr_set(Context *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  t_object *o = argc >= 2 && atom_gettype(argv + 1) == atomtype_sym ? objectOf(x->server, argv) : nullptr;
  if (!o) return answerCode(x, -1, rv);
  return answerCode(x, object_attr_setvalueof(o, atom_getsym(argv + 1), argc - 2, argv + 2), rv);
}

t_zel_err ctx_attr_get(Context *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  t_object *o = argc >= 2 && atom_gettype(argv + 1) == atomtype_sym ? objectOf(x->server, argv) : nullptr;
  if (!o) return answerCode(x, -1, rv);
  long count = 0;
  t_atom *values = nullptr;
  t_zel_err err = object_attr_getvalueof(o, atom_getsym(argv + 1), &count, &values);
  if (err != KERR_NONE) count = 0;
  t_atom *all = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)(count + 1) * sizeof(t_atom)));
  if (!all) {
    sysmem_freeptr(values);
    return answerCode(x, -1, rv);
  }
  atom_setlong(all, err);
  for (long i = 0; i < count; ++i) all[i + 1] = values[i];
  answer(x, count + 1, all);
  sysmem_freeptr(all);
  sysmem_freeptr(values);
  if (rv) atom_setlong(rv, err);
  return err;
}

using Handler = t_zel_err (*)(Context *, t_symbol *, long, t_atom *, t_atom *);
const struct {
  const char *name;
  Handler fn;
} kRequests[] = {{"object_new_typed", ctx_new_typed},
                 {"object_get", ctx_get},
                 {"object_free", ctx_free},
                 {"object_method_typed", ctx_method_typed},
                 {"object_attr_setvalueof", ctx_attr_set},
                 {"object_attr_getvalueof", ctx_attr_get}};

bool isRequest(t_symbol *s) {
  for (const auto &r : kRequests)
    if (s == gensym(r.name)) return true;
  return false;
}

// ---- executing on the main thread

void markDone(Context *x) {
  systhread_mutex_lock(x->mutex);
  x->done = 1;
  systhread_cond_signal(x->cond);
  systhread_mutex_unlock(x->mutex);
}

void releaseRequest(Context *x) {
  sysmem_freeptr(x->argv);
  x->argv = nullptr;
  x->argc = 0;
  sysmem_freeptr(x->payload);
  x->payload = nullptr;
  x->length = 0;
}

void processConnection(Context *x) {
  Context *previous = g_current;
  g_current = x;
  t_atom rv;
  rv.a_type = atomtype_nothing;
  rv.a_w.w_long = 0;
  // Only the six requests are dispatched: any other selector would reach
  // the record's own methods ("free" among them).
  if (isRequest(x->selector))
    object_method_typed(x, x->selector, x->argc, x->argv, &rv);
  else
    answerCode(x, -1, nullptr);
  g_current = previous;
  releaseRequest(x);
  markDone(x);
}

// The first pending request the caller may run, taken out; null when none.
Context *takeNext(Server *s, bool fromread) {
  systhread_mutex_lock(s->mutex);
  Context *found = nullptr;
  for (auto it = s->pending->begin(); it != s->pending->end(); ++it) {
    if (fromread && ((*it)->flags & 1)) continue;
    found = *it;
    s->pending->erase(it);
    break;
  }
  systhread_mutex_unlock(s->mutex);
  return found;
}

void serverQueue(Server *s) { zelserver_serviceconnections(&s->ob, 0); }

void contextFreeQueue(Context *x) { object_free(x); }

void *contextNew() {
  auto *x = static_cast<Context *>(object_alloc(g_contextClass));
  if (!x) return nullptr;
  x->server = nullptr;
  x->connection = nullptr;
  x->selector = nullptr;
  x->argc = 0;
  x->argv = nullptr;
  x->flags = 0;
  x->length = 0;
  x->payload = nullptr;
  x->done = 0;
  systhread_mutex_new(&x->mutex, 0);
  systhread_cond_new(&x->cond, 0);
  x->freeq = qelem_new(x, asMethod(contextFreeQueue));
  if (!x->mutex || !x->cond || !x->freeq) {
    object_free(x);
    return nullptr;
  }
  return x;
}

void contextFree(Context *x) {
  if (x->freeq) qelem_free(x->freeq);
  if (x->mutex) systhread_mutex_free(x->mutex);
  if (x->cond) systhread_cond_free(x->cond);
  releaseRequest(x);
  if (x->connection) object_free(x->connection);
}

// ---- the server object

void startListening(Server *s, t_symbol *, long argc, t_atom *argv) {
  if (s->listener && argc >= 1) {
    t_atom a[2] = {argv[0], {}};
    atom_setobj(a + 1, s);
    object_method(s->listener, ps_startlistening, (void *)2, a);
  }
}

void *serverNew() {
  auto *s = static_cast<Server *>(object_alloc(g_serverClass));
  if (!s) return nullptr;
  s->table = hashtab_new(0);
  s->listener = nullptr;
  s->nextid = 1;
  atom_setlong(&s->startparam, 0);
  s->peer = nullptr;
  s->pending = new std::deque<Context *>;
  systhread_mutex_new(&s->mutex, 0);
  systhread_cond_new(&s->cond, 0);
  s->qelem = qelem_new(s, asMethod(serverQueue));
  if (!s->table || !s->mutex || !s->cond || !s->qelem) {
    object_free(s);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> hold(g_life);
    g_server = s;
  }
  ps_s_zelserver_instance->s_thing = &s->ob;
  return s;
}

void stopListener(Server *s) {
  if (!s->listener) return;
  object_method(s->listener, ps_stoplistening);
  object_free(s->listener);
  s->listener = nullptr;
}

void serverFree(Server *s) {
  stopListener(s);
  std::deque<Context *> left;
  {
    std::lock_guard<std::mutex> hold(g_life);
    if (g_server == s) g_server = nullptr;
    if (s->mutex) systhread_mutex_lock(s->mutex);
    if (s->pending) left.swap(*s->pending);
    if (s->mutex) systhread_mutex_unlock(s->mutex);
  }
  // Requests nobody will run are answered, so no client waits for them.
  for (Context *x : left) {
    answerCode(x, -1, nullptr);
    releaseRequest(x);
    markDone(x);
  }
  if (ps_s_zelserver_instance->s_thing == &s->ob) ps_s_zelserver_instance->s_thing = nullptr;
  // The records left go with the table (and the objects they own with them).
  if (s->table) freeobject(reinterpret_cast<t_object *>(s->table));
  if (s->qelem) qelem_free(s->qelem);
  delete s->pending;
  if (s->mutex) systhread_mutex_free(s->mutex);
  if (s->cond) systhread_cond_free(s->cond);
}

void quitTask(void *) {
  if (g_server) object_free(g_server);
}

void initClasses() {
  t_class *c = class_new("zelserver", asMethod(serverNew), asMethod(serverFree), sizeof(Server), nullptr, 0);
  class_addmethod(c, asMethod(zelserver_start), "start", atomtype_cant, 0);
  class_addmethod(c, asMethod(zelserver_stop), "stop", atomtype_cant, 0);
  class_addmethod(c, asMethod(zelserver_handleconnection), "handleconnection", atomtype_cant, 0);
  class_addattr(c, attr_offset_new("startparam", ps_atom, 0, nullptr, nullptr, (long)offsetof(Server, startparam)));
  class_register(ps_nobox, c);
  g_serverClass = c;

  c = class_new("zelservercontext", asMethod(contextNew), asMethod(contextFree), sizeof(Context), nullptr, 0);
  for (const auto &r : kRequests) class_addmethod(c, asMethod(r.fn), r.name, atomtype_gimmeback, 0);
  class_register(ps_nobox, c);
  g_contextClass = c;

  c = class_new("serverobject", nullptr, asMethod(recordFree), sizeof(Record), nullptr, 0);
  class_addmethod(c, asMethod(recordNotify), "notify", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_recordClass = c;
}

}  // namespace

void remoteobject_initclass();

t_object *server() { return g_server ? &g_server->ob : nullptr; }
t_systhread_mutex serverMutex(t_object *s) { return reinterpret_cast<Server *>(s)->mutex; }
t_systhread_cond serverCond(t_object *s) { return reinterpret_cast<Server *>(s)->cond; }
t_symbol *serverPeerAddress(t_object *s) { return s ? reinterpret_cast<Server *>(s)->peer : nullptr; }

bool serverHasPending(t_object *so, bool fromread) {
  auto *s = reinterpret_cast<Server *>(so);
  for (Context *x : *s->pending)
    if (!fromread || !(x->flags & 1)) return true;
  return false;
}

void serverSignalRead(t_object *so, volatile bool *done) {
  std::lock_guard<std::mutex> hold(g_life);
  if (so && g_server && &g_server->ob == so) {
    systhread_mutex_lock(g_server->mutex);
    __atomic_store_n(done, true, __ATOMIC_RELEASE);
    systhread_cond_signal(g_server->cond);
    systhread_mutex_unlock(g_server->mutex);
  } else {
    __atomic_store_n(done, true, __ATOMIC_RELEASE);
  }
}

}  // namespace zel::app::remote

using namespace zel::app::remote;

extern "C" {

void zelremote_init(void) {
  if (class_getifloaded(ps_nobox, ps_remoteobject)) return;
  zelremote_initsyms();
  initClasses();
  tcpconnection_initclass();
  namedpipe_initclass();
  remoteobject_initclass();
  quittask_install(asMethod(quitTask), nullptr);
  // The parameters read the message being served through this binding.
  ps_hashzelserver_getcontent->s_thing = reinterpret_cast<t_object *>(&zelserver_getcontent);
}

t_object *zelserver_new(void) {
  zelremote_init();
  if (g_server) return &g_server->ob;
  return static_cast<t_object *>(object_new(ps_nobox, ps_zelserver));
}

void zelserver_free(t_object *server) {
  if (server) object_free(server);
}

void zelserver_start(t_object *so, long argc, t_atom *argv) {
  auto *s = reinterpret_cast<Server *>(so);
  if (!s) return;
  stopListener(s);
  t_atom listen;
  const long r = role();
  if (argc >= 1 && argv && atom_gettype(argv) == atomtype_long) {
    const t_atom_long p = atom_getlong(argv);
    // The pair P, P+1 must both be ports.
    if (p < 1 || p > 65534) {
      error("zelserver: port %ld has no port after it", (long)p);
      return;
    }
    s->startparam = argv[0];
    atom_setlong(&listen, r == 1 ? p + 1 : p);
    char address[1024];
    std::snprintf(address, sizeof address, "zelremote://127.0.0.1:%ld", (long)(r == 1 ? p : p + 1));
    s->peer = gensym(address);
  } else {
    atom_setsym(&s->startparam, gensym(kLocalName));
    atom_setsym(&listen, gensym(kLocalListenName));
    s->peer = gensym(kLocalName);
  }
  s->listener = static_cast<t_object *>(object_new(ps_nobox, ps_tcpconnection));
  if (!s->listener) return;
  defer_low(s, asMethod(startListening), nullptr, 1, &listen);
}

t_zel_err zelserver_stop(t_object *so) {
  auto *s = reinterpret_cast<Server *>(so);
  if (!s || !s->listener) return -1;
  long err = (long)(t_ptr_int)object_method(s->listener, ps_stoplistening);
  object_free(s->listener);
  s->listener = nullptr;
  return err;
}

t_zel_err zelserver_handleconnection(t_object *so, t_object *connection) {
  auto *s = reinterpret_cast<Server *>(so);
  // A silent peer must not hold this thread for ever.
  connectionSetLimits(connection, -1, kRequestWaitMs);
  auto *x = static_cast<Context *>(object_new(ps_nobox, ps_zelservercontext));
  if (!x) {
    object_free(connection);
    return -1;
  }
  x->connection = connection;
  if (zelremote_readmessage(connection, &x->selector, &x->argc, &x->argv, &x->flags, &x->length, &x->payload) != 0) {
    object_free(x);
    return -1;
  }
  x->server = s;
  bool queued = false;
  {
    std::lock_guard<std::mutex> hold(g_life);
    if (g_server == s) {
      systhread_mutex_lock(s->mutex);
      s->pending->push_back(x);
      qelem_set(s->qelem);
      systhread_cond_signal(s->cond);
      systhread_mutex_unlock(s->mutex);
      queued = true;
    }
  }
  if (queued) {
    systhread_mutex_lock(x->mutex);
    while (!x->done) systhread_cond_wait(x->cond, x->mutex);
    systhread_mutex_unlock(x->mutex);
  } else {
    answerCode(x, -1, nullptr);
  }
  object_method(connection, ps_waitforclientdisconnect);
  object_method(connection, ps_disconnect);
  qelem_set(x->freeq);
  return 0;
}

void zelserver_serviceconnections(t_object *so, long fromread) {
  auto *s = reinterpret_cast<Server *>(so);
  if (!s) return;
  while (Context *x = takeNext(s, fromread != 0)) processConnection(x);
}

t_zel_err zelserver_getcontent(t_atom_long *length, char **bytes) {
  if (!length || !bytes || !g_current) {
    if (length) *length = 0;
    if (bytes) *bytes = nullptr;
    return -1;
  }
  *length = g_current->length;
  *bytes = g_current->payload;
  return 0;
}

t_symbol *zelserver_getremoteurl(void) {
  if (g_server) return g_server->peer;
  const std::string &line = commandLine();
  size_t at = line.find("/szs ");
  if (at == std::string::npos) return nullptr;
  std::string rest = line.substr(at + 5);
  std::vector<char> buf(ZEL_READATOM_BUFSIZE);
  char *text = &rest[0];
  t_atom_long pos = 0;
  t_atom a;
  if (!readatom(buf.data(), &text, &pos, (t_atom_long)rest.size(), &a)) atom_setlong(&a, 0);
  if (t_object *zel = ps_zel->s_thing) object_method_typed(zel, ps_startzelserver, 1, &a, nullptr);
  return g_server ? g_server->peer : nullptr;
}

}  // extern "C"
