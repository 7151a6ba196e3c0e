// Parameters by name: listeners, info providers, the "param.api" box and
// the parameter API functions, over patchers of parameter boxes.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "parameters/param_api_internal.h"
#include "tests/parameters/param_api_testing.h"
#include "zel/dictobj.h"
#include "zel/application.h"
#include "zel/jpatcher.h"
#include "zel/parameter_object.h"
#include "zel/value_registry.h"
#include "zel/zelstring.h"

using namespace zel::test;
using namespace zel::parameters;

namespace {

t_symbol *sym(const char *s) { return gensym(s); }

// Makes listeners and info providers through the object system, by class name and typed arguments,
// and calls their methods with callRaw. Objects made here are put in made_, and what a watcher is
// told is collected in heard_.
class ParamApi : public ParamByName {
 protected:
  t_object *listener(t_object *patcher, const char *name) {
    // Only the arguments that are given go into the list, patcher first. A null therefore leaves
    // its argument out, which lets a test ask for an incomplete listener.
    t_atom a[2];
    long n = 0;
    if (patcher) atom_setobj(&a[n++], patcher);
    if (name) atom_setsym(&a[n++], sym(name));
    auto *x = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("paramlistener"), n, a));
    // Put at the front, so the newest object comes first and a watcher stands ahead of the subject
    // it watches. A failed creation is not recorded.
    if (x) made_.insert(made_.begin(), x);
    return x;
  }
  t_object *provider(t_object *patcher) {
    t_atom a;
    atom_setobj(&a, patcher);
    // Without a patcher the argument count is 0 and the atom is not passed on.
    auto *x = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("paraminfoprovider"), patcher ? 1 : 0, &a));
    if (x) made_.insert(made_.begin(), x);
    return x;
  }
  // Attaches a new watcher to the subject, after which the names of the subject's notifications
  // arrive in heard_.
  Watcher *watch(t_object *subject) {
    Watcher *w = newWatcher(&heard_);
    made_.insert(made_.begin(), &w->ob);
    object_attach_byptr_register(w, subject, sym("nobox"));
    return w;
  }
  static double value(t_object *l) {
    long n = 0;
    t_atom *a = nullptr;
    // A failed call or one without a value gives NAN, which equals nothing, so the comparison in a
    // test fails instead of accepting a leftover number.
    if (callRaw<t_atom_long>(l, "getvalue", &n, &a) != 0 || n < 1) return NAN;
    double v = atom_getfloat(a);
    // The method allocates the atoms and the caller has to free them.
    sysmem_freeptr(a);
    return v;
  }
  // Returns the method's own result, 0 or -1. The last argument picks the message, so the same
  // helper serves "setvalue" and "setvalue_silent".
  static t_atom_long set(t_object *l, double v, const char *how = "setvalue") {
    t_atom a;
    atom_setfloat(&a, v);
    return callRaw<t_atom_long>(l, how, 1L, &a);
  }
  // Turns the atoms into text and frees them, so each array may be passed here only once.
  static std::string names(long n, t_atom *a) {
    std::string s = atomsText(n, a);
    sysmem_freeptr(a);
    return s;
  }
  static std::vector<std::string> keys(t_dictionary *d) {
    long n = 0;
    t_symbol **k = nullptr;
    dictionary_getkeys_ordered(d, &n, &k);
    std::vector<std::string> out;
    for (long i = 0; i < n; ++i) out.push_back(k[i]->s_name);
    if (k) dictionary_freekeys(d, n, k);
    return out;
  }
  static std::string name(t_param_object *r) { return r ? r->longname->s_name : "(none)"; }
  std::vector<std::string> heard_;
};

// ---- listeners ----

TEST_F(ParamApi, TwoChangesBeforeTheMainThreadRunsGiveOneModified) {
  t_object *p = load(doc(box("obj-1", "cutoff")));
  t_object *l = listener(p, "cutoff");
  ASSERT_NE(l, nullptr);
  watch(l);
  EXPECT_EQ(set(l, 0.25), 0);
  EXPECT_EQ(set(l, 0.5), 0);
  // Both sets have been made, but their notification waits in the queue. Running the queue then
  // delivers one for the two.
  EXPECT_EQ(countOf(heard_, "modified"), 0) << "told on the main thread's queue only";
  runQueue();
  EXPECT_EQ(countOf(heard_, "modified"), 1);
  EXPECT_DOUBLE_EQ(value(l), 0.5);

  // The hub's reports of the watched name, twice, also give one.
  heard_.clear();
  object_notify(hubOf(p), sym("parameter_valuemodified"), sym("cutoff"));
  object_notify(hubOf(p), sym("parameter_valuemodified"), sym("cutoff"));
  object_notify(hubOf(p), sym("parameter_valuemodified"), sym("other"));
  runQueue();
  EXPECT_EQ(countOf(heard_, "modified"), 1);
}

TEST_F(ParamApi, ASilentSetChangesTheValueWithoutAModifiedOfItsOwn) {
  t_object *p = load(doc(box("obj-1", "cutoff")));
  t_object *l = listener(p, "cutoff");
  watch(l);
  std::vector<std::string> hub;
  std::vector<void *> data;
  // This watcher also records the data of each notification. Entry i of data belongs to entry i of
  // hub, which lets the loop below pick out the reports about cutoff.
  Watcher *h = newWatcher(&hub, &data);
  made_.push_back(&h->ob);
  object_attach_byptr_register(h, hubOf(p), sym("nobox"));
  EXPECT_EQ(set(l, 0.75, "setvalue_silent"), 0);
  runQueue();
  EXPECT_DOUBLE_EQ(value(l), 0.75);
  long reported = 0;
  for (size_t i = 0; i < hub.size(); ++i)
    if (hub[i] == "parameter_valuemodified" && data[i] == sym("cutoff")) ++reported;
  // Only the hub's own report of the change may reach the clients.
  EXPECT_EQ(countOf(heard_, "modified"), reported ? 1 : 0);
  heard_.clear();
  // The silence belonged to that single set. A later report from the hub reaches the clients as
  // usual.
  object_notify(hubOf(p), sym("parameter_valuemodified"), sym("cutoff"));
  runQueue();
  EXPECT_EQ(countOf(heard_, "modified"), 1);
}

TEST_F(ParamApi, AfterARenameTheListenerFindsNothingUntilTheNameIsBack) {
  t_object *p = load(doc(box("obj-1", "cutoff") + "," + box("obj-2", "reso")));
  t_object *l = listener(p, "cutoff");
  EXPECT_EQ(set(l, 0.5), 0);
  object_attr_setsym(rec(p, "obj-1"), sym("parameter_longname"), sym("brightness"));
  EXPECT_EQ(name(rec(p, "obj-1")), "brightness");
  long n = 0;
  t_atom *a = nullptr;
  // The listener looks for a parameter named cutoff and there is none after the rename, although
  // the box it found before still exists.
  EXPECT_EQ(callRaw<t_atom_long>(l, "getvalue", &n, &a), -1);
  EXPECT_EQ(set(l, 0.1), -1);
  // Another box takes the free name. The listener then sets that box, so it is tied to the name
  // and not to the parameter it first reached.
  object_attr_setsym(rec(p, "obj-2"), sym("parameter_longname"), sym("cutoff"));
  EXPECT_EQ(set(l, 0.3), 0);
  // Read from the box's own field and not through the listener, to show which box received the
  // value.
  EXPECT_DOUBLE_EQ(reinterpret_cast<ParamBox *>(jbox_get_object(jpatcher_getboxfromid(p, sym("obj-2"))))->value, 0.3);
}

TEST_F(ParamApi, ListenersAndProvidersNeedAPatcherAndListenersAName) {
  t_object *p = load(doc(box("obj-1", "cutoff")));
  EXPECT_EQ(listener(nullptr, "cutoff"), nullptr);
  EXPECT_EQ(listener(p, nullptr), nullptr);
  EXPECT_EQ(provider(nullptr), nullptr);
  EXPECT_NE(listener(p, "cutoff"), nullptr);
  EXPECT_NE(provider(p), nullptr);
}

TEST_F(ParamApi, AfterThePatcherGoesListenersAndProvidersFindNothing) {
  t_object *p = load(doc(box("obj-1", "cutoff")));
  t_object *l = listener(p, "cutoff");
  t_object *x = provider(p);
  // Taken off the fixture's list before it is freed by hand, so that the list does not keep a
  // pointer to a freed patcher.
  patchers_.erase(std::find(patchers_.begin(), patchers_.end(), p));
  object_free(p);
  long n = 0;
  t_atom *a = nullptr;
  EXPECT_EQ(callRaw<t_atom_long>(l, "getvalue", &n, &a), -1);
  EXPECT_EQ(set(l, 0.2), -1);
  EXPECT_EQ(callRaw<t_atom_long>(x, "getnames", &n, &a), -1);
  // Delivers whatever the deletion left in the queue while the listener and the provider are still
  // alive.
  runQueue();
}

// ---- info providers ----

TEST_F(ParamApi, TheFirstChangesAreEveryNameSortedAndTheNextNothing) {
  t_object *p = load(doc(box("obj-1", "reso") + "," + box("obj-2", "cutoff") + "," + box("obj-3", "drive")));
  t_object *x = provider(p);
  // The counts start at -1, so a 0 afterwards must have been written by the call.
  long an = -1, rn = -1;
  t_atom *added = nullptr, *removed = nullptr;
  // The provider compares with what it reported last. At first that is nothing, so all three names
  // count as added, sorted and not in box order.
  ASSERT_EQ(callRaw<t_atom_long>(x, "getchanges", &an, &added, &rn, &removed), 0);
  EXPECT_EQ(names(an, added), "cutoff drive reso");
  EXPECT_EQ(rn, 0);
  EXPECT_EQ(removed, nullptr);
  ASSERT_EQ(callRaw<t_atom_long>(x, "getchanges", &an, &added, &rn, &removed), 0);
  EXPECT_EQ(an, 0);
  // The earlier array was freed by names(), so the call has to overwrite the pointer with null and
  // not leave it as it was.
  EXPECT_EQ(added, nullptr);
  EXPECT_EQ(rn, 0);
  long n = 0;
  t_atom *all = nullptr;
  // Asking for all names does not depend on the changes already reported: the full list comes back
  // after an empty difference.
  ASSERT_EQ(callRaw<t_atom_long>(x, "getnames", &n, &all), 0);
  EXPECT_EQ(names(n, all), "cutoff drive reso");
}

TEST_F(ParamApi, DeletingAParameterTellsTheClientsAndIsReportedRemoved) {
  t_object *p = load(doc(box("obj-1", "reso") + "," + box("obj-2", "cutoff")));
  t_object *x = provider(p);
  watch(x);
  long an = 0, rn = 0;
  t_atom *added = nullptr, *removed = nullptr;
  // Sets the starting point. Without this first call the provider would not have reported reso
  // yet, and its deletion could not show up as a removal.
  callRaw<t_atom_long>(x, "getchanges", &an, &added, &rn, &removed);
  sysmem_freeptr(added);
  runQueue();
  // Drops notifications from loading and from the first report, so that the count below comes from
  // the deletion.
  heard_.clear();
  jpatcher_deleteobj(p, jpatcher_getboxfromid(p, sym("obj-1")));
  runQueue();
  // One or more, because the number of notifications a deletion causes is not fixed here.
  EXPECT_GE(countOf(heard_, "modified"), 1);
  ASSERT_EQ(callRaw<t_atom_long>(x, "getchanges", &an, &added, &rn, &removed), 0);
  EXPECT_EQ(an, 0);
  EXPECT_EQ(names(rn, removed), "reso");
}

TEST_F(ParamApi, ADescriptionHoldsItsKeysInOrder) {
  t_object *p = load(doc(box("obj-1", "cutoff", R"(,"varname":"knob")") + "," + box("obj-2", "mode")));
  t_param_object *e = rec(p, "obj-2");
  // Type 2 is reported as "enum" below. The three names and the enabled initial value are what add
  // "enumvals" and "initial" to this parameter's keys, between "visibility" and "min".
  setAttr(e, "parameter_type", "2");
  setAttr(e, "parameter_enum", "Off On Auto");
  setAttr(e, "parameter_initial_enable", "1");
  setAttr(e, "parameter_initial", "1");
  t_object *x = provider(p);
  struct Case {
    const char *name;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"cutoff", {"longname", "shortname", "scriptname", "type", "visibility", "min", "max", "exponent"}},
      {"mode",
       {"longname", "shortname", "scriptname", "type", "visibility", "enumvals", "initial", "min", "max", "exponent"}},
  };
  for (const Case &c : cases) {
    t_dictionary *d = nullptr;
    t_object *b = nullptr;
    ASSERT_EQ(callRaw<t_atom_long>(x, "getinfo", sym(c.name), &d, &b), 0) << c.name;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(keys(d), c.keys) << c.name;
    EXPECT_EQ(b, jpatcher_getboxfromid(p, sym(c.name == std::string("cutoff") ? "obj-1" : "obj-2")));
    t_symbol *s = nullptr;
    dictionary_getsym(d, sym("type"), &s);
    EXPECT_STREQ(s->s_name, c.name == std::string("cutoff") ? "float" : "enum");
    dictionary_getsym(d, sym("visibility"), &s);
    EXPECT_STREQ(s->s_name, "automated");
    if (c.name == std::string("mode")) {
      double mx = 0;
      dictionary_getfloat(d, sym("max"), &mx);
      // The maximum of an enum is its last index: Off, On and Auto are 0, 1 and 2.
      EXPECT_DOUBLE_EQ(mx, 2);
    } else {
      dictionary_getsym(d, sym("scriptname"), &s);
      // The script name is the box's varname, which differs from the long name "cutoff".
      EXPECT_STREQ(s->s_name, "knob");
    }
    // Each successful getinfo gives the caller a dictionary to free. The box it also returns stays
    // with the patcher.
    object_free(d);
  }
  t_dictionary *d = nullptr;
  t_object *b = nullptr;
  EXPECT_EQ(callRaw<t_atom_long>(x, "getinfo", sym("missing"), &d, &b), -1);
}

// ---- the "param.api" box ----

struct Sink {
  // Must stay the first member, since the object pointer is cast to a Sink and back.
  t_object ob;
  // Belongs to the test, which has to set it before the first dictionary arrives: the method below
  // uses it without a check.
  std::vector<std::string> *heard;
};

t_class *sinkClass() {
  static t_class *c = [] {
    t_class *k = class_new("paramapisink", zel::asMethod(+[](t_symbol *, long, t_atom *) -> void * {
                             // The lambda may capture nothing, or it could not become a plain
                             // function pointer, so it finds its class by name when a box is
                             // created.
                             t_class *self = class_findbyname(gensym("box"), gensym("paramapisink"));
                             return object_alloc(self);
                           }),
                           nullptr, sizeof(Sink), nullptr, atomtype_gimme, 0);
    class_addmethod(k, zel::asMethod(+[](Sink *x, t_symbol *name) {
                      std::string line = std::string("dictionary ") + name->s_name;
                      // The dictionary is only known by name and is gone once the send is over, so
                      // the sink reads it within the message and keeps just a line of text.
                      t_object *d = dictobj_findregistered_retain(name);
                      if (d) {
                        auto *dd = reinterpret_cast<t_dictionary *>(d);
                        t_atom_long type = -1;
                        double mn = -1, mx = -1;
                        for (const char *key : {"longname", "shortname"}) {
                          t_atom v;
                          t_object *o = nullptr;
                          // The unchanged getter returns the atom as it is stored. That makes a
                          // string object visible as such and not as a symbol.
                          if (dictionary_getatom_unchanged(dd, gensym(key), &v) == 0 && atom_gettype(&v) == atomtype_obj)
                            o = static_cast<t_object *>(atom_getobj(&v));
                          // Kept as texts, not symbols.
                          if (o && object_classname(o) == gensym("string"))
                            line += std::string(" ") + key + " " + string_getptr(reinterpret_cast<t_string *>(o));
                        }
                        if (dictionary_getlong(dd, gensym("type"), &type) == 0) line += " type " + std::to_string(type);
                        if (dictionary_getfloat(dd, gensym("min"), &mn) == 0) line += " min " + std::to_string((int)mn);
                        if (dictionary_getfloat(dd, gensym("max"), &mx) == 0) line += " max " + std::to_string((int)mx);
                        // Balances the retain above. A reference kept here could hold the
                        // dictionary alive past the send.
                        dictobj_release(d);
                      }
                      x->heard->push_back(line);
                    }),
                    "dictionary", atomtype_sym, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

TEST_F(ParamApi, TheBoxWarnsOnceAndSendsADictionaryThatGoesAfterTheSend) {
  // The box class has to be registered before the patcher is loaded, because loading creates obj-4
  // by this name.
  sinkClass();
  auto apibox = [](const char *id, const char *text) {
    return std::string(R"({"box":{"zelclass":"newobj","id":")") + id + R"(","text":")" + text + R"("}})";
  };
  auto line = [](const char *from, const char *to) {
    return std::string(R"({"patchline":{"source":[")") + from + R"(",0],"destination":[")" + to + R"(",0]}})";
  };
  // Throws away earlier console lines, so the warnings counted below come from this load.
  console_.take();
  // Both param.api boxes feed the same sink. The first has cutoff as its default name and the
  // second has none.
  t_object *p = load(doc(box("obj-1", "cutoff") + "," + apibox("obj-2", "param.api cutoff") + "," +
                             apibox("obj-3", "param.api") + "," + apibox("obj-4", "paramapisink"),
                         line("obj-2", "obj-4") + "," + line("obj-3", "obj-4")));
  ASSERT_NE(p, nullptr);
  long warnings = 0;
  for (const ConsoleLine &l : console_.take())
    if (l.text.find("the param.api object is unsupported and subject to change.") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1) << "the first box warns, the second does not";
  t_object *sinkobj = jbox_get_object(jpatcher_getboxfromid(p, sym("obj-4")));
  ASSERT_NE(sinkobj, nullptr);
  std::vector<std::string> heard;
  reinterpret_cast<Sink *>(sinkobj)->heard = &heard;
  t_object *first = jbox_get_object(jpatcher_getboxfromid(p, sym("obj-2")));
  t_object *second = jbox_get_object(jpatcher_getboxfromid(p, sym("obj-3")));
  object_method_typed(first, sym("getinfo"), 0, nullptr, nullptr);
  t_atom a;
  atom_setsym(&a, sym("cutoff"));
  object_method_typed(second, sym("getinfo"), 1, &a, nullptr);
  object_method_typed(second, sym("getinfo"), 0, nullptr, nullptr);  // no default name: nothing
  atom_setsym(&a, sym("missing"));
  object_method_typed(first, sym("getinfo"), 1, &a, nullptr);  // unknown: nothing
  // Four requests were sent and two have an answer: the first box by its default name and the
  // second by the name it was given.
  ASSERT_EQ(heard.size(), 2u);
  for (const std::string &h : heard) {
    // "dictionary " is 11 characters long, so the search from there finds the space after the
    // generated name. With "dictionary ab longname" that is position 13, the name is the 2
    // characters from 11, and the comparison covers the rest.
    EXPECT_EQ(h.substr(h.find(' ', 11)), " longname cutoff shortname cutoff type 0 min 0 max 127") << h;
    std::string name = h.substr(11, h.find(' ', 11) - 11);
    EXPECT_EQ(dictobj_findregistered_retain(sym(name.c_str())), nullptr) << "unregistered after the send";
  }
}

// ---- the functions ----

TEST_F(ParamApi, SettingAValueSnapsOnlyWhatIsWithinFloatPrecisionOfAWholeNumber) {
  t_object *p = load(doc(box("obj-1", "cutoff")));
  setAttr(rec(p, "obj-1"), "parameter_range", "0 127");
  struct Case {
    double given, stored;
  };
  // 63.99999995 is 5e-8 from 64, less than a float can tell apart there, so it becomes 64. 63.9 is
  // too far from a whole number and stays. -2.0000000001 ends at the lower limit 0, and
  // 100.00000001 becomes 100.
  for (const Case &c : {Case{63.99999995, 64}, Case{63.9, 63.9}, Case{-2.0000000001, 0}, Case{100.00000001, 100}}) {
    t_atom a;
    atom_setfloat(&a, c.given);
    ASSERT_EQ(parameter_api_setvalue(p, sym("cutoff"), 1, &a), 0);
    long n = 0;
    t_atom *out = nullptr;
    ASSERT_EQ(parameter_api_getvalue(p, sym("cutoff"), &n, &out), 0);
    // Compared exactly: 63.9 must come back as the same double, and a detour through float would
    // already change it.
    EXPECT_EQ(atom_getfloat(out), c.stored) << c.given;
    sysmem_freeptr(out);
    n = 0;
    ASSERT_EQ(parameter_api_getnormalizedvalue(p, sym("cutoff"), &n, &out), 0);
    // The range starts at 0, so the normalized value is the stored one divided by 127, for example
    // 64 / 127, about 0.504.
    EXPECT_NEAR(atom_getfloat(out), c.stored / 127, 1e-12);
    sysmem_freeptr(out);
  }
  t_atom a;
  atom_setfloat(&a, 1);
  EXPECT_EQ(parameter_api_setvalue(p, sym("missing"), 1, &a), -1);
  EXPECT_EQ(parameter_api_setvalue(nullptr, sym("cutoff"), 1, &a), -1);
}

TEST_F(ParamApi, TheFunctionsFindParametersByNameAndByBox) {
  t_object *p = load(doc(box("obj-1", "cutoff")));
  t_object *b = jpatcher_getboxfromid(p, sym("obj-1"));
  gatherSwap(p);
  ParamApiInfo info{};
  ASSERT_EQ(parameter_api_getinfo(p, sym("cutoff"), &info), 0);
  EXPECT_EQ(info.longname, sym("cutoff"));
  // The owner is the object inside the box, not the box itself.
  EXPECT_EQ(info.owner, jbox_get_object(b));
  EXPECT_EQ(parameter_api_getinfo(nullptr, sym("cutoff"), &info), -1);
  EXPECT_EQ(parameter_api_verify_paramname(p, sym("cutoff")), 1);
  EXPECT_EQ(parameter_api_verify_paramname(p, sym("missing")), 0);
  EXPECT_EQ(parameter_api_box_fromparamname(p, sym("cutoff")), b);
  EXPECT_EQ(parameter_api_box_fromparamname(p, nullptr), nullptr);
  EXPECT_EQ(parameter_api_getparamname(p, b), sym("cutoff"));
  // The box and the object inside it are both accepted and lead to the same name.
  EXPECT_EQ(parameter_api_getparamname(p, jbox_get_object(b)), sym("cutoff"));
  EXPECT_EQ(parameter_api_getparamname(nullptr, b), nullptr);
}

TEST_F(ParamApi, MappableAndEnableStatesFollowTheObject) {
  t_object *p = load(doc(box("obj-1", "on") + "," + box("obj-2", "hidden") + "," +
                         R"({"box":{"zelclass":"newobj","text":"paramtestbox","id":"obj-3"}})" + "," +
                         box("obj-4", "blob")));
  auto obj = [&](const char *id) { return jbox_get_object(jpatcher_getboxfromid(p, sym(id))); };
  object_attr_setlong(obj("obj-2"), sym("parameter_mappable"), 0);
  // A class whose parameter mode cannot be switched hides the attribute.
  object_attr_setinvisible(obj("obj-2"), sym("parameter_enable"), 1);
  setAttr(rec(p, "obj-4"), "parameter_type", "3");
  struct Case {
    const char *id;
    // The two mappable columns are the answers without and with the last argument set, which also
    // counts a box whose parameter mode is off but could be on. Only obj-3 differs between them.
    long isparameter, mappable, mappableIfEnabled, enablestate;
  };
  // obj-3 is a box whose parameter mode is off but that has a range.
  const Case cases[] = {
      {"obj-1", 1, 1, 1, 3},
      {"obj-2", 1, 0, 0, 1},
      {"obj-3", 0, 0, 1, 2},
      {"obj-4", 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    t_object *b = jpatcher_getboxfromid(p, sym(c.id));
    EXPECT_EQ(parameter_api_objectisparameter(p, b), c.isparameter) << c.id;
    EXPECT_EQ(parameter_api_objectismappable(p, b, 0), c.mappable) << c.id;
    EXPECT_EQ(parameter_api_objectismappable(p, b, 1), c.mappableIfEnabled) << c.id;
    // The expected states read as a sum: 1 for being a parameter and 2 for a mode that can be
    // switched. Obj-1 has both and gives 3, obj-2 hides the switch and gives 1, obj-3 is off but
    // switchable and gives 2.
    EXPECT_EQ(parameter_api_getparameterenablestate(p, b), c.enablestate) << c.id;
  }
  EXPECT_EQ(parameter_api_getparameterenablestate(p, nullptr), 0);
}

}  // namespace

namespace {

TEST_F(ParamApi, TheGetinfoFixturePrintsTheThirdCutoffsLongName) {
  // Without the environment variable the path is relative, so the test then has to run from the
  // folder that holds tests/fixtures.
  const char *root = std::getenv("ZEL_TEST_FIXTURES");
  std::ifstream in(std::string(root ? root : "tests/fixtures") + "/parameters/param_api_getinfo.zelpat");
  std::stringstream ss;
  ss << in.rdbuf();
  // A file that could not be opened gives no text. Stopping here tells a missing fixture from a
  // patcher that fails to load.
  ASSERT_FALSE(ss.str().empty());
  // The built-in boxes the patcher uses, as the program's start-up makes them.
  zel_internals_init();
  console_.take();
  t_object *p = load(ss.str());
  ASSERT_NE(p, nullptr);
  // Lets queued work of the loaded patcher finish before the console is read.
  runQueue();
  // The console shows the print box's name before its line: "name: longname cutoff[2]".
  std::vector<std::string> texts;
  bool printed = false;
  for (const ConsoleLine &l : console_.take()) {
    // Every line is kept, so a failure shows what was printed in place of the expected text.
    texts.push_back(l.text);
    // The whole line has to match. Parameters with the same name are numbered from the second on,
    // so the third cutoff is cutoff[2].
    if (l.text == "longname cutoff[2]") printed = true;
  }
  EXPECT_TRUE(printed) << ::testing::PrintToString(texts);
}

}  // namespace
