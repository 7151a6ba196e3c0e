// The helpers of dict_testing.h.

#include "tests/objects/data/dict_testing.h"

namespace zel::test {
namespace {

// ob has to stay the first field: the object is handed round as a t_object and count() casts that
// pointer back to a Client.
struct Client {
  t_object ob;
  long modified;
};

void clientNotify(Client *c, t_symbol *s, t_symbol *msg, void *, void *) {
  (void)s;
  // gensym gives one symbol per name, so comparing pointers is enough. Other notices go by
  // uncounted.
  if (msg == gensym("modified")) ++c->modified;
}

t_class *clientClass() {
  // Built and registered at the first call; later calls get the same class, however many clients a
  // test makes.
  static t_class *c = [] {
    t_class *k = class_new("dicttest_client", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(clientNotify)), "notify",
                    atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

}  // namespace

ModifiedClient::ModifiedClient(t_object *watched) : watched_(watched) {
  auto *c = static_cast<Client *>(object_alloc(clientClass()));
  c->modified = 0;
  client_ = &c->ob;
  EXPECT_EQ(object_attach_byptr_register(client_, watched_, gensym("box")), KERR_NONE);
}

ModifiedClient::~ModifiedClient() {
  // Detached while client_ still exists, so that no notice reaches a freed client. watched_ is
  // used here too, so the watched object must outlive this one.
  object_detach_byptr(client_, watched_);
  freeobject(client_);
}

long ModifiedClient::count() const { return reinterpret_cast<Client *>(client_)->modified; }

void DictTest::TearDown() {
  senders_.clear();
  for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) freeobject(*it);
  owned_.clear();
  listeners_.clear();
}

t_dictionary *DictTest::dictNamed(const char *name) {
  t_object *d = dictobj_findregistered_retain(gensym(name));
  if (d) dictobj_release(d);
  return reinterpret_cast<t_dictionary *>(d);
}

std::string DictTest::valuesOf(t_dictionary *d, const char *key) {
  long count = 0;
  t_atom *values = nullptr;
  if (!d || dictionary_getatoms(d, gensym(key), &count, &values) != KERR_NONE || !values) return "";
  return text(count, values);
}

bool DictTest::isArray(t_dictionary *d, const char *key) { return dictionary_entryisatomarray(d, gensym(key)) != 0; }

void DictTest::parseJson(t_object *x, const char *json) {
  t_atom a;
  atom_setsym(&a, gensym(json));
  object_method_typed(x, gensym("parse"), 1, &a, nullptr);
}

long DictTest::linesWith(const std::string &needle) {
  // What is taken is gone from the console, so it is kept in lines_. A line posted once and asked
  // for in two calls counts 1 both times.
  for (ConsoleLine &l : console_.take()) lines_.push_back(l);
  long n = 0;
  for (const ConsoleLine &l : lines_)
    if (l.text.find(needle) != std::string::npos) ++n;
  return n;
}

}  // namespace zel::test
