/*
 * Runs a result query through a real browser model and turns the notified dictionary into plain
 * rows. A small listener object attaches to the model before the query and keeps a copy of the
 * latest results. That copy then passes to the caller's Results, which frees it, so rows and their
 * metadata are valid only as long as that Results lives.
 */
#include "tests/browser/categories/owners_fixture.h"

namespace zel::test {

namespace {

struct Listener {
  t_object ob;
  t_dictionary *heard;
  long count;
};

void listenerNotify(Listener *x, t_symbol *, t_symbol *msg, void *, void *data) {
  // The model may notify other things, and just the results count for the test.
  if (msg != gensym("results")) return;
  ++x->count;
  // A later notification replaces the earlier copy, so the last one is what the caller sees.
  if (x->heard) object_free(x->heard);
  // The dictionary belongs to the sender, and the test reads it after the model is gone, hence the
  // copy.
  x->heard = dictionary_clone(static_cast<t_dictionary *>(data));
}

t_class *listenerClass() {
  static t_class *c = [] {
    t_class *k = class_new("ownertest_listener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(listenerNotify)), "notify",
                    atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

}  // namespace

void OwnerWorld::readResults(t_dictionary *d, Results &out) {
  // Ownership passes before the early return, so a dictionary without results is still freed.
  out.dictionary = d;
  long n = 0;
  t_atom *atoms = nullptr;
  if (!d || dictionary_getatoms(d, gensym("results"), &n, &atoms) != KERR_NONE) return;
  for (long i = 0; i < n; ++i) {
    auto *r = static_cast<t_dictionary *>(atom_getobj(&atoms[i]));
    Row row{};
    long count = 0;
    t_atom *value = nullptr;
    // A filename is either a symbol or a number. A number such as 12 becomes "#12", which keeps it
    // apart from a file named 12.
    if (dictionary_getatoms(r, gensym("filename"), &count, &value) == KERR_NONE && count == 1) {
      if (atom_gettype(value) == atomtype_sym)
        row.filename = atom_getsym(value)->s_name;
      else
        row.filename = "#" + std::to_string(static_cast<long long>(atom_getlong(value)));
    }
    t_symbol *s = nullptr;
    if (dictionary_getsym(r, gensym("kind"), &s) == KERR_NONE && s) row.kind = s->s_name;
    if (dictionary_getsym(r, gensym("displayname"), &s) == KERR_NONE && s) row.displayname = s->s_name;
    t_object *meta = nullptr;
    if (dictionary_getdictionary(r, gensym("metadata"), &meta) == KERR_NONE)
      row.metadata = reinterpret_cast<t_dictionary *>(meta);
    out.rows.push_back(row);
  }
}

void OwnerWorld::run(const char *category, const char *subkey, const char *text, t_dictionary *extra,
                     Results &out) {
  zel::search::t_browsermodel *m = zel::search::browsermodel_new();
  auto *l = static_cast<Listener *>(object_alloc(listenerClass()));
  // The first notification frees a non-null pointer, so this must start as null.
  l->heard = nullptr;
  l->count = 0;
  object_attach_byptr(l, m);
  t_dictionary *q = dictionary_new();
  dictionary_appendsym(q, gensym("category"), gensym(category));
  dictionary_appendsym(q, gensym("text"), gensym(text ? text : ""));
  dictionary_appendsym(q, gensym("classnamespace"), gensym(subkey));
  // The query dictionary takes what is appended and is freed below, so it gets a copy and the
  // caller keeps its own.
  if (extra) dictionary_appenddictionary(q, gensym("extra"), reinterpret_cast<t_object *>(dictionary_clone(extra)));
  zel::search::browsermodel_query(m, q);
  object_free(q);
  zel::search::browsermodel_results(m);
  out.notified = l->count > 0;
  readResults(l->heard, out);
  object_detach_byptr(l, m);
  // The listener's copy isn't freed with it, as the Results owns it by now.
  object_free(l);
  object_free(m);
}

}  // namespace zel::test
