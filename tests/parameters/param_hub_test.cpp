// The parameter hub: its registry, gathering and host indexes, the load
// function's names, the saved "parameters" dictionary, values, blobs and
// JSON, the restore bracket, and the host device's calls from its threads.

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "parameters/param_hub_internal.h"
#include "patcher/jpatcher_internal.h"
#include "tests/parameters/param_api_testing.h"
#include "zel/qelem.h"
#include "tests/parameters/param_testing.h"
#include "tests/support/log_capture.h"
#include "zel/host/method.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_script.h"
#include "zel/loader.h"
#include "zel/loadbang.h"
#include "zel/parameter_object.h"

using namespace zel::test;
using zel::parameters::t_param_hub;
using zel::parameters::t_param_object;

namespace {

t_symbol *sym(const char *s) { return gensym(s); }

// ---- host stand-ins ----

struct Device {
  t_object ob;
  // Borrowed from the fixture, not owned. The handlers check it for null before they write.
  std::vector<std::string> *heard;
  long state;
  double manual;
  t_object *freeOnState;  // a patcher freed while the device answers its first parameter's state
};

// A class is registered once for each name and found again on later calls, so several tests, or
// several passes of one test, can share it.
t_class *hostDeviceClass(const char *name) {
  t_class *c = class_findbyname(gensym("nobox"), gensym(name));
  if (c) return c;
  c = class_new(name, nullptr, nullptr, sizeof(Device), nullptr, 0);
  class_addmethod(c, zel::asMethod(+[](Device *d, long index) {
                    if (d->heard) d->heard->push_back("focus " + std::to_string(index));
                  }),
                  "focus", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(+[](Device *d) {
                    if (d->heard) d->heard->push_back("deviceselected");
                  }),
                  "deviceselected", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(+[](Device *d) -> void * { return (void *)(t_ptr_int)d->state; }),
                  "getdevicestate", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(+[](Device *d, t_symbol *, long, t_atom *, t_atom *rv) -> long {
                    if (d->heard) d->heard->push_back("getparameterstate");
                    if (t_object *p = d->freeOnState) {
                      // The pointer is cleared before the free, so that a further state request
                      // made while the patcher goes away cannot free it twice.
                      d->freeOnState = nullptr;
                      object_free(p);
                    }
                    // The state walk test looks for this 4 in the automation_state of each record.
                    atom_setlong(rv, 4);
                    return 0;
                  }),
                  "getparameterstate", atomtype_gimmeback, 0);
  class_register(gensym("nobox"), c);
  return c;
}

// object_alloc runs no C++ constructors, so whoever allocates a Buffer must build records with
// placement new and destroy it by hand before object_free.
struct Buffer {
  t_object ob;
  std::vector<std::vector<unsigned char>> records;
  // Set by a test to make every write fail.
  bool full;
};

t_class *bufferClass() {
  static t_class *c = [] {
    t_class *k = class_new("hubtestbuffer", nullptr, nullptr, sizeof(Buffer), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Buffer *b, long a, long n, const unsigned char *rec) -> void * {
                      // A null result tells the writer that nothing was taken. Besides a full
                      // buffer, any arguments other than 1 and 1 are refused, so a wrong call
                      // shows up as a missing record.
                      if (b->full || a != 1 || n != 1) return nullptr;
                      // Exactly 40 bytes are copied, so the record can be read after the writer's
                      // own storage is gone; the writer must supply at least that many.
                      b->records.emplace_back(rec, rec + 40);
                      return (void *)1;
                    }),
                    "write", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

struct Audio {
  t_object ob;
  double time;
};

struct Interface {
  t_object ob;
  t_atom_long plugcontext;
  Buffer *buffer;
  Audio *audio;
};

// The first call registers the audio class as well, so it must come before any lookup of
// hubtestaudio by name, as it does in hostPatcher.
t_class *interfaceClass() {
  static t_class *c = [] {
    t_class *a = class_new("hubtestaudio", nullptr, nullptr, sizeof(Audio), nullptr, 0);
    class_addmethod(a, zel::asMethod(+[](Audio *x, double *t) { *t = x->time; }), "server_getschedtime",
                    atomtype_cant, 0);
    class_register(gensym("nobox"), a);
    t_class *k = class_new("hubtestinterface", nullptr, nullptr, sizeof(Interface), nullptr, 0);
    class_addattr(k, attr_offset_new("plugcontext", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(Interface, plugcontext)));
    class_addmethod(k, zel::asMethod(+[](Interface *x) -> void * { return x->buffer; }), "automationoutput",
                    atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Interface *x) -> void * { return x->audio; }), "audiobuffer",
                    atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// A fixture that cannot be opened gives an empty string and no error, so the caller has to check
// for that. ZEL_TEST_FIXTURES, when set, replaces the default root.
std::string readFixture(const char *name) {
  const char *root = std::getenv("ZEL_TEST_FIXTURES");
  std::ifstream in(std::string(root ? root : "tests/fixtures") + "/parameters/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The log lines written while it lives.
class ProgramLog {
 public:
  ProgramLog() {
    const char *old = std::getenv("ZEL_LOGGING");
    // The value is copied before unsetenv, since the pointer from getenv need not survive a change
    // to the environment.
    saved_ = old ? old : "";
    // Kept apart from the text, because a variable set to nothing and one not set at all both
    // leave saved_ empty.
    had_ = old != nullptr;
    unsetenv("ZEL_LOGGING");
    // Capturing starts after the variable is gone, so logging is already on for the first line.
    capture_ = std::make_unique<LogCapture>();
  }
  // The capture ends before the old setting returns. A variable that was not set before stays
  // unset.
  ~ProgramLog() {
    capture_.reset();
    if (had_) setenv("ZEL_LOGGING", saved_.c_str(), 1);
  }
  // Gives the lines since the last take, so a test can check one step at a time; a second take
  // with nothing logged between is empty.
  std::string take() { return capture_->take(); }

 private:
  std::unique_ptr<LogCapture> capture_;
  std::string saved_;
  bool had_ = false;
};

// The argument types are deduced from the call and nothing converts them to what the method
// expects, so callers spell them out: 1L for a long, 200.0 for a double. A plain 1 would go as an
// int.
template <typename R = void *, typename... A>
R call(t_object *hub, const char *name, A... args) {
  method m = object_getmethod(hub, gensym(name));
  return zel::invoke<R>(m, hub, args...);
}

// Tests build a patcher with load or hostPatcher, reach its records with rec and its hub with
// hubOf or H, and call gatherSwap before they rely on host indexes.
class ParamHub : public ParamTest {
 protected:
  t_object *load(const std::string &json) {
    paramBoxClass();
    // The binding of #P is cleared on both sides of the load, so that neither this patcher sees an
    // earlier one nor later code sees this one through it.
    gensym("#P")->s_thing = nullptr;
    t_object *p = jpatcher_load_frombuffer(nullptr, 0, json.c_str(), (long)json.size(), 0, nullptr);
    gensym("#P")->s_thing = nullptr;
    // The parameter loadbang of the load.
    loadbang_dequeue();
    // Patchers listed here are left to the teardown. A test whose patcher is freed earlier must
    // take it out of the list, as the state walk test does.
    if (p) patchers_.push_back(p);
    return p;
  }
  // With an empty name the saved attributes are left out altogether, so the record loads with no
  // saved name. The extra text is spliced in as it stands after them and must therefore begin with
  // a comma, as in ,"varname":"dial1".
  static std::string box(const std::string &id, const std::string &name, const std::string &extra = "") {
    std::string saved = name.empty() ? "" : R"(,"saved_attribute_attributes":{"valueof":{"parameter_longname":")" + name + "\"}}";
    return R"({"box":{"zelclass":"newobj","text":"paramtestbox","id":")" + id +
           R"(","saved_object_attributes":{"parameter_enable":1})" + saved + extra + "}}";
  }
  // The caller puts the commas between boxes; an empty string gives a patcher without boxes.
  static std::string doc(const std::string &boxes) { return R"({"patcher":{"boxes":[)" + boxes + "]}}"; }
  // Gives nullptr when no box has the id, so tests can check the box and its record in one step.
  static t_param_object *rec(t_object *p, const char *id) {
    t_object *b = jpatcher_getboxfromid(p, sym(id));
    return b ? record(jbox_get_object(b)) : nullptr;
  }
  static std::string name(t_param_object *r) { return r ? r->longname->s_name : "(none)"; }
  // Passing 0 asks for a hub that exists already; a patcher without one gives nullptr and does not
  // get one made.
  static t_object *hubOf(t_object *p) { return parameter_get_hub_for_patcher(p, 0); }
  static t_param_hub *H(t_object *p) { return zel::parameters::param_hub_cast(hubOf(p)); }
  // A gather fills the set that is not in use, and the swap makes it the current one. The argument
  // 0 counts every record that can be indexed, where 1 leaves out new records of the hub's own
  // patcher.
  static void gatherSwap(t_object *hub) {
    object_method(hub, sym("gather"), (void *)0);
    object_method(hub, sym("swap"));
  }

  // A top patcher inside the host application: a device and a plug
  // interface that records the automation output.
  t_object *hostPatcher(const std::string &json, Device **device, Interface **iface, const char *cls = "zft_device") {
    auto *d = static_cast<Device *>(object_alloc(hostDeviceClass(cls)));
    d->heard = &heard_;
    d->freeOnState = nullptr;
    auto *i = static_cast<Interface *>(object_alloc(interfaceClass()));
    // The host tests run with plugcontext 1, which the hub can read as an attribute of the
    // interface.
    i->plugcontext = 1;
    i->buffer = static_cast<Buffer *>(object_alloc(bufferClass()));
    // The allocated memory holds no vector yet; it has to be constructed before the first write.
    new (&i->buffer->records) std::vector<std::vector<unsigned char>>();
    i->audio = static_cast<Audio *>(object_alloc(class_findbyname(gensym("nobox"), gensym("hubtestaudio"))));
    i->audio->time = 250.5;
    // The fixture owns the device and the interface, and frees them in TearDown along with the
    // buffer and audio object the interface points to.
    hosts_.push_back(&d->ob);
    hosts_.push_back(&i->ob);
    // The stand-ins must be in place before the hub is made at load.
    t_dictionary *docd = nullptr;
    (void)docd;
    paramBoxClass();
    t_object *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    patchers_.push_back(p);
    // The hub finds the host through these two entries. No hub is made here; the tests ask for it
    // afterwards, when both entries are in place.
    object_obex_storeflags(p, gensym("##plugdevice##"), &d->ob, 2);
    object_obex_storeflags(p, gensym("##pluginterface##"), &i->ob, 2);
    if (!json.empty()) {
      t_dictionary *boxes = nullptr;
      (void)boxes;
      jpatcher_paste_fromjson(p, json);
    }
    *device = d;
    *iface = i;
    return p;
  }
  // Takes one object text for each line, not JSON. With "a\n\nb" the passes see "a", an empty line
  // that is skipped, and "b", whose end is taken as the end of the string because no newline
  // follows.
  void jpatcher_paste_fromjson(t_object *p, const std::string &json) {
    for (size_t start = 0; start < json.size();) {
      size_t end = json.find('\n', start);
      if (end == std::string::npos) end = json.size();
      std::string text = json.substr(start, end - start);
      // Steps over the newline. After the last line this lies beyond the end of the string, which
      // ends the loop.
      start = end + 1;
      if (text.empty()) continue;
      t_object *b = newobject_sprintf(p, "@zelclass newobj @text \"%s\" @patching_rect 0 0 50 20", text.c_str());
      (void)b;
    }
  }

  void TearDown() override {
    // The base teardown goes first, so the device and interface outlive the patchers that refer to
    // them.
    ParamTest::TearDown();
    for (t_object *o : hosts_) {
      // Of the two kinds kept in hosts_, the interface is the one that holds further objects to
      // free, so the class decides.
      if (object_classname(o) == gensym("hubtestinterface")) {
        auto *i = reinterpret_cast<Interface *>(o);
        // object_free releases the memory but knows nothing of the vector, which has to be
        // destroyed first.
        i->buffer->records.~vector();
        object_free(i->buffer);
        object_free(i->audio);
      }
      object_free(o);
    }
  }

  std::vector<std::string> heard_;
  std::vector<t_object *> hosts_;
};

// ---- registry and hub ----

TEST_F(ParamHub, MadeOnRequestWithItsRegistryAndReverseTable) {
  t_object *p = makePatcher();
  // Asking with 0 must not make a hub as a side effect; the request with 1 further down is what
  // does.
  EXPECT_EQ(parameter_get_hub_for_patcher(p, 0), nullptr);
  t_symbol *name = zel::parameters::param_object_patcher_to_hashtab_name(p);
  char expect[64];
  std::snprintf(expect, sizeof expect, "__parameter_%p", static_cast<void *>(p));
  EXPECT_STREQ(name->s_name, expect);
  // Working out the registry's name does not register anything: the lookup fails until the hub is
  // made.
  EXPECT_EQ(object_findregistered(sym("\"parameter\""), name), nullptr);
  t_object *hub = parameter_get_hub_for_patcher(p, 1);
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(object_classname(hub), sym("param_hub"));
  void *registry = object_findregistered(sym("\"parameter\""), name);
  ASSERT_NE(registry, nullptr);
  t_object *kept = nullptr, *stored = nullptr;
  object_obex_lookup(p, sym("_parameter_hash"), &kept);
  object_obex_lookup(p, sym("_parameter_hub"), &stored);
  // The registry stored with the patcher and the one registered under the name must be the same
  // object, or records filed through one would be missed through the other.
  EXPECT_EQ(kept, registry);
  EXPECT_EQ(stored, hub);
  EXPECT_NE(name->s_thing, nullptr);
  // Asking again with 1 gives the hub that is there, not a second one.
  EXPECT_EQ(parameter_get_hub_for_patcher(p, 1), hub);
  EXPECT_EQ(object_method(hub, sym("getowner")), p);
  EXPECT_EQ(object_method(hub, sym("has_gathered")), nullptr);
  // A null patcher gives no hub even when one is to be made.
  EXPECT_EQ(parameter_get_hub_for_patcher(nullptr, 1), nullptr);
}

// ---- the load function ----

TEST_F(ParamHub, ThreeCutoffsOfTheFixtureTakeUniqueNamesAndSaveThemBack) {
  std::string json = readFixture("three_cutoffs.zelpat");
  // Without this check a missing fixture would look like a failed load.
  ASSERT_FALSE(json.empty());
  t_object *p = load(json);
  ASSERT_NE(p, nullptr);
  // The first box keeps the plain name, and those after it take the next free suffix in turn.
  EXPECT_EQ(name(rec(p, "obj-1")), "cutoff");
  EXPECT_EQ(name(rec(p, "obj-2")), "cutoff[1]");
  EXPECT_EQ(name(rec(p, "obj-3")), "cutoff[2]");
  EXPECT_EQ(object_parameter_get_param_object(p, sym("cutoff[1]")), &rec(p, "obj-2")->ob);
  // Host indexes come from a gather, so the lookup of index 2 has to follow it.
  gatherSwap(hubOf(p));
  EXPECT_EQ(param_hub_get_param_index(hubOf(p), sym("cutoff[2]")), 2);
  EXPECT_EQ(object_parameter_is_parameter(jbox_get_object(jpatcher_getboxfromid(p, sym("obj-1")))), 1);

  t_dictionary *d = dictionary_new();
  ASSERT_EQ((long)(t_ptr_int)object_method(hubOf(p), sym("appendtodictionary"), d), 0);
  t_object *params = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, sym("parameters"), &params), 0);
  t_handle h = nullptr;
  ASSERT_EQ(dictionary_serializeblob(reinterpret_cast<t_dictionary *>(params), &h), 0);
  std::string text(*h, sysmem_handlesize(h));
  sysmem_freehandle(h);
  // Layout is removed so that only the content is compared. Zero bytes go too, since the length of
  // the handle may take in a terminator.
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == 0; }),
             text.end());
  // The uniquely made names are what is saved, each twice because the short name followed the long
  // one. A later load thus finds no clash to resolve.
  EXPECT_EQ(text,
            R"({"obj-1":["cutoff","cutoff",0],"obj-2":["cutoff[1]","cutoff[1]",0],"obj-3":["cutoff[2]","cutoff[2]",0],)"
            R"("parameterbanks":{"0":{"index":0,"name":"","parameters":["-","-","-","-","-","-","-","-"]}},)"
            R"("inherited_shortname":1})");
  object_free(d);
}

TEST_F(ParamHub, ARegistryWithoutRecordsWritesNoParameters) {
  t_object *p = makePatcher();
  // The hub and its registry exist here but hold no record, and the dictionary must then come back
  // without the entry rather than with an empty one.
  t_object *hub = parameter_get_hub_for_patcher(p, 1);
  t_dictionary *d = dictionary_new();
  object_method(hub, sym("appendtodictionary"), d);
  EXPECT_FALSE(dictionary_hasentry(d, sym("parameters")));
  object_free(d);
}

TEST_F(ParamHub, ASuffixedNameTakenMovesOnAndClientsHearTheRename) {
  t_object *p = load(doc(box("obj-1", "cutoff") + "," + box("obj-2", "cutoff[1]")));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(name(rec(p, "obj-2")), "cutoff[1]");
  // A third, saved as cutoff[1], made by editing.
  t_object *b = newobject_sprintf(p, "@zelclass newobj @text paramtestbox @patching_rect 0 0 50 20");
  ASSERT_NE(b, nullptr);
  auto *o = jbox_get_object(b);
  object_attr_setlong(o, sym("parameter_enable"), 1);
  t_param_object *r = record(o);
  ASSERT_NE(r, nullptr);
  struct Listener {
    t_object ob;
    // Takes the data of the rename notice, which is the name the record is leaving.
    t_symbol *renamed;
  };
  static t_class *lc = [] {
    t_class *k = class_new("hubrenamelistener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Listener *l, t_symbol *, t_symbol *msg, void *, void *data) -> void * {
                      if (msg == gensym("rename")) l->renamed = static_cast<t_symbol *>(data);
                      return nullptr;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *l = static_cast<Listener *>(object_alloc(lc));
  // Notices reach the listener once it is attached to the record itself, so this has to precede
  // the rename.
  object_attach_byptr_register(l, r, gensym("nobox"));
  // As a load gives it: the saved name, then the load function.
  zel::parameters::param_hub_unfile(p, r->longname);
  // The remembered earlier name is dropped as well, so the load function has just cutoff[1] to go
  // by.
  if (t_hashtab *store = object_obex_get(r)) hashtab_chuckkey(store, sym("old_longname"));
  r->longname = sym("cutoff[1]");
  // A record marked as loaded is passed over by the load function, so the mark is taken off first.
  r->loaded = 0;
  zel::parameters::param_object_loadfn(r);
  // obj-2 holds cutoff[1], so the number moves on to 2; no second suffix is added, as in
  // cutoff[1][1].
  EXPECT_EQ(name(r), "cutoff[2]");
  EXPECT_EQ(l->renamed, sym("cutoff[1]"));
  // The listener is detached while it is still alive, so the record keeps no pointer to freed
  // memory.
  object_detach_byptr(l, r);
  object_free(l);
}

TEST_F(ParamHub, EmptyNamesComeFromTheBoxAndShortNameFollowsTheLongName) {
  // Neither box has a saved name, and only the first has a varname to take one from.
  t_object *p = load(doc(box("obj-1", "", R"(,"varname":"dial1")") + "," + box("obj-2", "")));
  ASSERT_NE(p, nullptr);
  t_param_object *a = rec(p, "obj-1"), *b = rec(p, "obj-2");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(name(a), "dial1");
  EXPECT_EQ(a->shortname, a->longname);
  // Without a varname the exact name is left open: it must be neither empty nor the same as the
  // other.
  EXPECT_NE(name(b), "");
  EXPECT_NE(b->longname, a->longname);
  EXPECT_EQ(b->shortname, b->longname);
  EXPECT_EQ(a->loaded, 1);
}

TEST_F(ParamHub, LoadingTwiceUnderOneHolderDoesNothing) {
  t_object *p = load(doc(box("obj-1", "cutoff")));
  t_param_object *r = rec(p, "obj-1");
  ASSERT_NE(r, nullptr);
  // A short name set by hand serves as a marker. Had the load function done its work again, the
  // short name would have followed the long one back to cutoff.
  r->shortname = sym("kept");
  zel::parameters::param_object_loadfn(r);
  EXPECT_EQ(name(r), "cutoff");
  EXPECT_EQ(r->shortname, sym("kept"));
}

TEST_F(ParamHub, InitialValueAppliesOnEditingAndOnceGatheredDuringALoad) {
  t_object *p = load(doc(""));
  t_object *b = newobject_sprintf(p, "@zelclass newobj @text paramtestbox @patching_rect 0 0 50 20");
  auto *o = reinterpret_cast<ParamBox *>(jbox_get_object(b));
  object_attr_setlong(o, sym("parameter_enable"), 1);
  t_param_object *r = record(o);
  ASSERT_NE(r, nullptr);
  t_atom v;
  atom_setlong(&v, 64);
  // The initial value is in place before the naming below, because the load function that the
  // naming runs is what applies it.
  object_attr_setvalueof(r, sym("parameter_initial"), 1, &v);
  object_attr_setlong(r, sym("parameter_initial_enable"), 1);
  // Naming it by editing runs the load function.
  atom_setsym(&v, sym("made"));
  object_attr_setvalueof(r, sym("parameter_longname"), 1, &v);
  EXPECT_EQ(name(r), "made");
  EXPECT_DOUBLE_EQ(r->linear, 64);
  // The value has to reach the owning object too, not just the record.
  EXPECT_DOUBLE_EQ(o->value, 64);
}

// ---- order and host indexes ----

TEST_F(ParamHub, EqualOrdersSortByNameInByteOrderAndStoredOnlyIsNotIndexed) {
  t_object *p = load(doc(box("obj-1", "a") + "," + box("obj-2", "B") + "," + box("obj-3", "hidden")));
  ASSERT_NE(p, nullptr);
  t_param_object *a = rec(p, "obj-1"), *B = rec(p, "obj-2"), *s = rec(p, "obj-3");
  ASSERT_TRUE(a && B && s);
  // Changed before the gather, since the gather decides which records get an index.
  s->invisible = zel::parameters::kStoredOnly;
  t_object *hub = hubOf(p);
  gatherSwap(hub);
  // In byte order 'B' (66) comes before 'a' (97), so B is first; an order that ignores case would
  // put a first.
  EXPECT_EQ(B->index, 0);
  EXPECT_EQ(a->index, 1);
  EXPECT_EQ(s->index, -1);
  long count = -1;
  object_method(hub, sym("getparamcount"), &count);
  EXPECT_EQ(count, 2);
  // The two counts differ on purpose: getparamcount gives the indexed records, here 2, and
  // api_getparamcount takes in the stored-only one as well.
  EXPECT_EQ((long)(t_ptr_int)object_method(hub, sym("api_getparamcount")), 3);
}

TEST_F(ParamHub, AGatherOnPatcherUpdateLeavesANewRecordOfTheHubPatcherUncounted) {
  t_object *p = load(doc(box("obj-1", "first")));
  t_object *hub = hubOf(p);
  gatherSwap(hub);
  t_object *b = newobject_sprintf(p, "@zelclass newobj @text paramtestbox @patching_rect 0 0 50 20");
  object_attr_setlong(jbox_get_object(b), sym("parameter_enable"), 1);
  t_param_object *r = record(jbox_get_object(b));
  ASSERT_NE(r, nullptr);
  // Enabling the parameter may have run the load function already, so it is run here just for a
  // record not yet marked as loaded.
  if (!r->loaded) zel::parameters::param_object_loadfn(r);
  ASSERT_EQ(r->index, -1);
  object_method(hub, sym("gather"), (void *)1);
  // The fresh gather sits in the set that is not current until the swap. When sets[0] is current
  // the count is read from sets[1], and the other way round.
  EXPECT_EQ(zel::parameters::param_hub_current(H(p)) == &H(p)->sets[0] ? H(p)->sets[1].indexedcount
                                                                         : H(p)->sets[0].indexedcount,
            1);
  object_method(hub, sym("swap"));
  // The swap alone gives the new record no index either.
  EXPECT_EQ(r->index, -1);
}

TEST_F(ParamHub, ARecordUnderADeletedNameTakesItsPlaceAndIndexSilently) {
  t_object *p = load(doc(box("obj-1", "a") + "," + box("obj-2", "cutoff")));
  t_object *hub = hubOf(p);
  gatherSwap(hub);
  t_param_object *old = rec(p, "obj-2");
  // The place the deleted record held is fixed first: a sorts before cutoff, which leaves index 1
  // to be taken over.
  ASSERT_EQ(old->index, 1);
  jpatcher_deleteobj(p, jpatcher_getboxfromid(p, sym("obj-2")));
  t_object *b = newobject_sprintf(p, "@zelclass newobj @text paramtestbox @patching_rect 0 0 50 20");
  t_object *o = jbox_get_object(b);
  object_attr_setlong(o, sym("parameter_enable"), 1);
  ParamConsole console;
  t_atom a;
  atom_setsym(&a, sym("cutoff"));
  object_attr_setvalueof(record(o), sym("parameter_longname"), 1, &a);
  EXPECT_EQ(name(record(o)), "cutoff");
  // No gather has run since the deletion, so the index was handed over when the record took the
  // name.
  EXPECT_EQ(record(o)->index, 1);
  EXPECT_EQ(zel::parameters::param_hub_indexed(H(p), 1), record(o));
  // Taking over a deleted name is no clash, so no line about a non-bogus record may appear on the
  // console.
  for (const ConsoleLine &l : console.lines()) EXPECT_EQ(l.text.find("non-bogus"), std::string::npos);
}

// An editing controller whose open transaction and undo state a test sets.
struct Editing {
  t_object ob;
  // The open transaction's name; the tests change it between steps, as deleting and making an
  // object belong to different transactions.
  t_symbol *name;
  long undoing;
};

t_class *editingClass() {
  static t_class *c = [] {
    t_class *k = class_new("hubtestcontroller", nullptr, nullptr, sizeof(Editing), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Editing *x) -> void * { return x->name; }), "gettransactionname",
                    atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Editing *x) -> void * { return (void *)(t_ptr_int)x->undoing; }),
                    "isundoingorredoing", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Puts the stand-in in the patcher's place of its controller while it lives.
class EditingScope {
 public:
  explicit EditingScope(t_object *p) : patcher_(reinterpret_cast<zel::patcher::Patcher *>(p)) {
    editing_ = static_cast<Editing *>(object_alloc(editingClass()));
    real_ = patcher_->controller;
    patcher_->controller = &editing_->ob;
  }
  ~EditingScope() {
    patcher_->controller = real_;
    object_free(editing_);
  }
  Editing *operator->() { return editing_; }

 private:
  zel::patcher::Patcher *patcher_;
  Editing *editing_;
  t_object *real_;
};

// Adds ways to make a box under a chosen id. The id matters because a deleted box is matched by
// its place as well as by its long name.
class ParamHubEditing : public ParamHub {
 protected:
  // A new parameter box with the id, named by editing (the load function runs).
  t_param_object *boxAt(t_object *p, const char *id, const char *longname) {
    t_object *b = newobject_sprintf(p, "@zelclass newobj @text paramtestbox @id %s @patching_rect 0 0 50 20", id);
    if (!b) return nullptr;
    t_object *o = jbox_get_object(b);
    object_attr_setlong(o, sym("parameter_enable"), 1);
    t_atom a;
    atom_setsym(&a, sym(longname));
    object_attr_setvalueof(record(o), sym("parameter_longname"), 1, &a);
    return record(o);
  }
  // The value is stored but takes no effect by itself; it applies when the load function runs with
  // the initial value enabled.
  static void setInitial(t_param_object *r, long value) {
    t_atom v;
    atom_setlong(&v, value);
    object_attr_setvalueof(r, sym("parameter_initial"), 1, &v);
    object_attr_setlong(r, sym("parameter_initial_enable"), 1);
  }
};

TEST_F(ParamHubEditing, UndoingADeletionGivesTheNewObjectTheWholeOldState) {
  t_object *p = load(doc(box("obj-1", "a") + "," + box("obj-2", "cutoff")));
  gatherSwap(hubOf(p));
  t_param_object *old = rec(p, "obj-2");
  ASSERT_EQ(old->index, 1);
  // Each field is moved off its starting value, so that whatever the new record shows further down
  // can only have come from the old one.
  old->mmax = 10;
  old->mapping_index = 3;
  old->assign_midi = sym("CC 7");
  old->assign_key = sym("k");
  old->shortname = sym("cut");
  EditingScope editing(p);
  editing->name = sym("Clear");
  jpatcher_deleteobj(p, jpatcher_getboxfromid(p, sym("obj-2")));
  editing->name = sym("Undo");
  editing->undoing = 1;
  // The box gets the old id and the old long name, as an undo would bring it back.
  t_param_object *made = boxAt(p, "obj-2", "cutoff");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(name(made), "cutoff");
  // A new record's short name would have followed the long name to cutoff; cut shows that the old
  // state was taken over.
  EXPECT_EQ(made->shortname, sym("cut"));
  EXPECT_DOUBLE_EQ(made->mmax, 10);
  EXPECT_EQ(made->index, 1);
  EXPECT_EQ(made->mapping_index, 3);
  EXPECT_EQ(made->assign_midi, sym("CC 7"));
  EXPECT_EQ(made->assign_key, sym("k"));
  EXPECT_EQ(made->bogus, 0);
}

// Not undoing, the new object under the deleted one's name keeps its own
// range: only undo and redo bring the whole state back.
TEST_F(ParamHubEditing, OutsideUndoANewObjectUnderADeletedNameKeepsItsOwnState) {
  t_object *p = load(doc(box("obj-1", "cutoff")));
  rec(p, "obj-1")->mmax = 10;
  EditingScope editing(p);
  editing->name = sym("Clear");
  jpatcher_deleteobj(p, jpatcher_getboxfromid(p, sym("obj-1")));
  // The long name matches the deleted record but the id does not, so the name can be handed over
  // while the rest stays the new object's own.
  t_param_object *made = boxAt(p, "obj-9", "cutoff");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(name(made), "cutoff");
  // The upper limit a new test box starts with, not the 10 set on the deleted record.
  EXPECT_DOUBLE_EQ(made->mmax, 127);
}

TEST_F(ParamHubEditing, PasteReplaceGivesTheNewObjectTheOldValueNotItsInitialValue) {
  t_object *p = load(doc(box("obj-1", "cutoff")));
  t_param_object *old = rec(p, "obj-1");
  ASSERT_NE(old, nullptr);
  t_atom v;
  // The old value 5 and the initial value 64 set further down differ, so the result tells which of
  // them won.
  atom_setlong(&v, 5);
  object_attr_setvalueof(old, sym("parameter_zelval"), 1, &v);
  ASSERT_DOUBLE_EQ(reinterpret_cast<ParamBox *>(old->owner)->value, 5);
  EditingScope editing(p);
  editing->name = gensym("Paste Replace");
  jpatcher_deleteobj(p, jpatcher_getboxfromid(p, sym("obj-1")));
  // The id is that of the deleted box, so the new box stands at the same path.
  t_object *b = newobject_sprintf(p, "@zelclass newobj @text paramtestbox @id obj-1 @patching_rect 0 0 50 20");
  ASSERT_NE(b, nullptr);
  auto *o = reinterpret_cast<ParamBox *>(jbox_get_object(b));
  object_attr_setlong(o, sym("parameter_enable"), 1);
  t_param_object *made = record(o);
  ASSERT_NE(made, nullptr);
  setInitial(made, 64);
  // As the pasted box comes: its own saved name, then the load function.
  made->longname = sym("pasted");
  made->loaded = 0;
  zel::parameters::param_object_loadfn(made);
  EXPECT_EQ(name(made), "cutoff");
  EXPECT_DOUBLE_EQ(made->linear, 5);
  // Record and owner must agree; a value restored in the record alone would leave the object at
  // its initial value.
  EXPECT_DOUBLE_EQ(o->value, 5);
}

// Outside a load and outside a replacing paste, a box made at a deleted
// box's path is not offered the deleted record's names.
TEST_F(ParamHubEditing, OutsideALoadOrPasteReplaceADeletedBoxsNamesAreNotOffered) {
  t_object *p = load(doc(box("obj-1", "cutoff")));
  EditingScope editing(p);
  editing->name = sym("Clear");
  jpatcher_deleteobj(p, jpatcher_getboxfromid(p, sym("obj-1")));
  editing->name = sym("New Object");
  t_object *b = newobject_sprintf(p, "@zelclass newobj @text paramtestbox @id obj-1 @patching_rect 0 0 50 20");
  ASSERT_NE(b, nullptr);
  t_object *o = jbox_get_object(b);
  object_attr_setlong(o, sym("parameter_enable"), 1);
  t_param_object *made = record(o);
  ASSERT_NE(made, nullptr);
  // A name no other record uses, so the load function has no clash to resolve. Ending up with
  // cutoff would mean the old name had been offered.
  made->longname = sym("fresh");
  made->loaded = 0;
  zel::parameters::param_object_loadfn(made);
  EXPECT_EQ(name(made), "fresh");
}

// A record renamed while listed is found under its new name only; its old
// name is free for another record, which the hub lists beside it, not in
// its place, and each stays listed once through further renames.
TEST_F(ParamHub, ARenamedRecordIsFoundByItsNewNameAndFreesTheOld) {
  t_object *p = load(doc(box("obj-1", "cutoff") + "," + box("obj-2", "gain")));
  t_param_object *first = rec(p, "obj-1");
  ASSERT_NE(first, nullptr);
  t_atom a;
  atom_setsym(&a, sym("resonance"));
  object_attr_setvalueof(first, sym("parameter_longname"), 1, &a);
  ASSERT_EQ(name(first), "resonance");
  EXPECT_EQ(object_parameter_get_param_object(p, sym("resonance")), &first->ob);
  // The old name has to lead nowhere at once, without waiting for a gather.
  EXPECT_EQ(object_parameter_get_param_object(p, sym("cutoff")), nullptr);

  ParamConsole console;
  t_object *b = newobject_sprintf(p, "@zelclass newobj @text paramtestbox @patching_rect 0 0 50 20");
  t_object *o = jbox_get_object(b);
  object_attr_setlong(o, sym("parameter_enable"), 1);
  atom_setsym(&a, sym("cutoff"));
  object_attr_setvalueof(record(o), sym("parameter_longname"), 1, &a);
  EXPECT_EQ(name(record(o)), "cutoff");
  EXPECT_EQ(object_parameter_get_param_object(p, sym("cutoff")), &record(o)->ob);
  EXPECT_EQ(object_parameter_get_param_object(p, sym("resonance")), &first->ob);
  for (const ConsoleLine &l : console.lines()) EXPECT_EQ(l.text.find("non-bogus"), std::string::npos);

  // The first record moves on to drive, which frees resonance for obj-2 in the next step; gain is
  // then left without a record.
  atom_setsym(&a, sym("drive"));
  object_attr_setvalueof(first, sym("parameter_longname"), 1, &a);
  atom_setsym(&a, sym("resonance"));
  object_attr_setvalueof(rec(p, "obj-2"), sym("parameter_longname"), 1, &a);
  EXPECT_EQ(name(rec(p, "obj-2")), "resonance");
  EXPECT_EQ(object_parameter_get_param_object(p, sym("drive")), &first->ob);
  EXPECT_EQ(object_parameter_get_param_object(p, sym("resonance")), &rec(p, "obj-2")->ob);
  EXPECT_EQ(object_parameter_get_param_object(p, sym("gain")), nullptr);
  auto listed = zel::parameters::param_hub_items(zel::parameters::param_hub_current(H(p))->list);
  EXPECT_EQ(listed.size(), 3u);
  // Sorting the pointers brings equal ones side by side, so adjacent_find reaches the end exactly
  // when no record is listed twice.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end());
  gatherSwap(hubOf(p));
  long count = -1;
  object_method(hubOf(p), sym("getparamcount"), &count);
  EXPECT_EQ(count, 3);
}

TEST_F(ParamHub, AGatherLetsADeletedRecordGoAndIndexesTheRestInOrder) {
  t_object *p = load(doc(box("obj-1", "a") + "," + box("obj-2", "cutoff") + "," + box("obj-3", "z")));
  t_object *hub = hubOf(p);
  gatherSwap(hub);
  t_param_object *a = rec(p, "obj-1"), *z = rec(p, "obj-3");
  ASSERT_EQ(z->index, 2);
  jpatcher_deleteobj(p, jpatcher_getboxfromid(p, sym("obj-2")));
  gatherSwap(hub);
  EXPECT_EQ(a->index, 0);
  // The gap closes: z moves from index 2 to 1, so an index kept from before a gather may mean
  // another parameter after it.
  EXPECT_EQ(z->index, 1);
  EXPECT_EQ(zel::parameters::param_hub_indexed(H(p), 1), z);
  long count = -1;
  object_method(hub, sym("getparamcount"), &count);
  EXPECT_EQ(count, 2);
  t_object *held = nullptr;
  // A result other than 0 means the name was not found: the registry has let the deleted record go
  // along with the index.
  EXPECT_NE(hashtab_lookup(zel::parameters::param_hub_registry(p), sym("cutoff"), &held), 0);
}

// ---- values, blobs and JSON ----

TEST_F(ParamHub, ValuesSaveInIndexOrderAndComeBackInOneBracket) {
  t_object *p = load(doc(box("obj-1", "one") + "," + box("obj-2", "two")));
  t_object *hub = hubOf(p);
  gatherSwap(hub);
  // The fields are set directly, so the owner is not told and the save reads them from the
  // records.
  rec(p, "obj-1")->automation_value = 3;
  rec(p, "obj-2")->automation_value = 5;
  t_dictionary *d = dictionary_new();
  ASSERT_EQ((long)(t_ptr_int)object_method(hub, sym("saveparamstodictionary"), d), 0);
  long count = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(d, &count, &keys);
  ASSERT_EQ(count, 2);
  dictionary_freekeys(d, count, keys);
  // The saved entry is removed before a new one is added, which leaves one value for each name.
  dictionary_deleteentry(d, sym("one"));
  dictionary_appendfloat(d, sym("one"), 42);
  dictionary_deleteentry(d, sym("two"));
  dictionary_appendfloat(d, sym("two"), 500);
  ASSERT_EQ((long)(t_ptr_int)object_method(hub, sym("restoreparamsfromdictionary"), d), 0);
  EXPECT_DOUBLE_EQ(rec(p, "obj-1")->linear, 42);
  // 500 lies above the range and is clipped to its upper limit, 127.
  EXPECT_DOUBLE_EQ(rec(p, "obj-2")->linear, 127);
  object_free(d);
  // A null dictionary is refused with -1.
  EXPECT_EQ((long)(t_ptr_int)object_method(hub, sym("restoreparamsfromdictionary"), nullptr), -1);
}

TEST_F(ParamHub, JsonThatIsNotADictionaryIsRefusedAndBlobsRoundTrip) {
  t_object *p = load(doc(box("obj-1", "steps")));
  t_param_object *r = rec(p, "obj-1");
  t_object *hub = hubOf(p);
  gatherSwap(hub);
  // Tries empty text, an array, an unfinished dictionary, a number and a string. The second and
  // the last two are valid JSON, so parsing alone is not enough to be accepted.
  for (const char *bad : {"", "[1,2]", "{\"a\":", "42", "\"text\""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ((long)(t_ptr_int)object_method(hub, sym("restoreparamsfromjson"), bad), -1);
  }
  // Both start from values that make no sense, so the nullptr checked below shows that getblob
  // clears the pointer even when it fails.
  char *bytes = (char *)1;
  t_atom_long size = 7;
  // Nothing blob-like yet.
  EXPECT_EQ((long)(t_ptr_int)object_method(hub, sym("getblob"), &bytes, &size), -1);
  EXPECT_EQ(bytes, nullptr);
  // From here on the record is stored only, which is the kind that getblob and setblob deal with.
  r->invisible = zel::parameters::kStoredOnly;
  r->type = zel::parameters::kInt;
  // The lower limit has to go below zero, or the clipping would hide how the negative value is
  // rounded.
  r->mmin = r->lmin = -10;
  const char *blob = R"({"steps":[2.5]})";
  object_method(hub, sym("setblob"), blob, (t_atom_long)std::strlen(blob));
  auto *o = reinterpret_cast<ParamBox *>(jbox_get_object(jpatcher_getboxfromid(p, sym("obj-1"))));
  EXPECT_DOUBLE_EQ(r->linear, 3);
  const char *negative = R"({"steps":[-2.5]})";
  object_method(hub, sym("setblob"), negative, (t_atom_long)std::strlen(negative));
  // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3. Adding 0.5 and cutting off the
  // fraction would turn -2.5 into -2.
  EXPECT_DOUBLE_EQ(r->linear, -3);
  const char *garbage = "\x01{not json";
  // The owner's count of sets is compared and not its value, because setting the same value again
  // would otherwise go unseen.
  long sets = o->sets;
  object_method(hub, sym("setblob"), garbage, (t_atom_long)std::strlen(garbage));
  EXPECT_EQ(o->sets, sets);
  ASSERT_EQ((long)(t_ptr_int)object_method(hub, sym("getblob"), &bytes, &size), 0);
  // The text is built from the returned size, so it does not depend on a terminating zero.
  std::string text(bytes, size);
  EXPECT_NE(text.find("steps"), std::string::npos);
  object_method(hub, sym("blobtest"));
}

// The owner's report of the value a restore gives it is set aside while the
// values go in; the record's blob follows that value all the same, so what
// is shown or saved next is the restored value, not the one before.
TEST_F(ParamHub, ARestoredBlobHoldsTheOwnersNewValue) {
  t_object *p = load(doc(box("obj-1", "steps")));
  t_param_object *r = rec(p, "obj-1");
  t_object *hub = hubOf(p);
  gatherSwap(hub);
  r->invisible = zel::parameters::kStoredOnly;
  r->type = zel::parameters::kInt;
  auto *o = reinterpret_cast<ParamBox *>(jbox_get_object(jpatcher_getboxfromid(p, sym("obj-1"))));
  o->value = 1;
  // The value was written straight into the owner, so the record hears of it through this notice
  // and its blob becomes 1.
  object_notify(o, sym("modified"), nullptr);
  auto blobValue = [r] {
    t_atom a;
    // A record without a blob reads as -1, which matches none of the expected values.
    atom_setlong(&a, -1);
    if (r->blob) atomarray_getindex(r->blob, 0, &a);
    return atom_getfloat(&a);
  };
  ASSERT_DOUBLE_EQ(blobValue(), 1);
  // The main thread's queue, run until it is empty.
  auto runQueue = [] {
    // The limit of 100 passes keeps work that queues itself again from hanging the test.
    for (int i = 0; i < 100 && !sched_idledequeue(); ++i) sched_dequeue();
    sched_dequeue();
  };
  std::vector<std::string> heard;
  Watcher *w = newWatcher(&heard);
  object_attach_byptr_register(w, hub, sym("nobox"));
  // Notices left over from loading and attaching are run and thrown away, so that what is heard
  // later stems from the restore.
  runQueue();
  heard.clear();
  t_dictionary *d = dictionary_new();
  t_dictionary *blob = dictionary_new();
  dictionary_appendlong(blob, r->longname, 7);
  // Stored-only values go one level down, under blob, keyed by long name. The inner dictionary
  // belongs to the outer one from here, so d alone is freed.
  dictionary_appenddictionary(d, sym("blob"), reinterpret_cast<t_object *>(blob));
  ASSERT_EQ((long)(t_ptr_int)object_method(hub, sym("restoreparamsfromdictionary"), d), 0);
  object_free(d);
  EXPECT_DOUBLE_EQ(o->value, 7);
  EXPECT_DOUBLE_EQ(blobValue(), 7);
  // The notice to the views may still be waiting in the queue, so the queue is run before the list
  // is searched.
  runQueue();
  EXPECT_NE(std::find(heard.begin(), heard.end(), "param_valuechanged"), heard.end())
      << "the views are told of the restored value";
  object_detach_byptr(w, hub);
  object_free(w);
}

// ---- the restore bracket ----

TEST_F(ParamHub, BracketMisuseIsLoggedAndANestedBeginMakesOneMorePass) {
  t_object *p = load(doc(box("obj-1", "init")));
  t_param_object *r = rec(p, "obj-1");
  t_object *hub = hubOf(p);
  gatherSwap(hub);
  ProgramLog log;
  // No bracket is open, so this must log its complaint and leave the hub fit for the proper
  // bracket further down.
  object_method(hub, sym("endrestore"));
  EXPECT_EQ(log.take(), "param_hub_endrestore called without begin: THIS IS BAD\n");
  // In the plain setting an empty bracket sets each initial value.
  t_atom v;
  atom_setlong(&v, 20);
  object_attr_setlong(r, sym("parameter_initial_enable"), 1);
  object_attr_setvalueof(r, sym("parameter_initial"), 1, &v);
  object_method(hub, sym("beginrestore"));
  object_method(hub, sym("endrestore"));
  EXPECT_EQ(log.take(), "");
  // No value was given between begin and end, yet the record counts as restored, because its
  // initial value was applied.
  EXPECT_EQ(r->restored, 1);
  EXPECT_DOUBLE_EQ(r->linear, 20);
  // The thread is joined at once, so the two calls do not overlap. The begin is logged but still
  // counts: the endrestore after it does not complain of a missing begin.
  std::thread([&] { object_method(hub, sym("beginrestore")); }).join();
  object_method(hub, sym("endrestore"));
  EXPECT_EQ(log.take(), "param_hub_beginrestore should only be called from the main thread\n");
  object_method(hub, sym("beginrestore"));
  // This other way of ending must close the bracket as well, without a line in the log.
  object_method(hub, sym("endrestorepreset_invalid"));
  EXPECT_FALSE(zel::parameters::param_hub_in_bracket(H(p)));
  EXPECT_EQ(log.take(), "");
}

// ---- the host device ----

TEST_F(ParamHub, HostQueriesRangesEnumNamesAndInfo) {
  t_object *p = load(doc(box("obj-1", "mode") + "," + box("obj-2", "gain")));
  t_object *hub = hubOf(p);
  t_param_object *e = rec(p, "obj-1");
  setAttr(e, "parameter_type", "2");
  setAttr(e, "parameter_enum", "Off On");
  setAttr(rec(p, "obj-2"), "parameter_units", "dB");
  long count = 0;
  // No gather was asked for before this, and the count is right all the same. By name, gain has
  // index 0 and mode index 1, which the calls below use.
  object_method(hub, sym("getparamcount"), &count);
  EXPECT_EQ(count, 2);
  float lo = -1, hi = -1;
  call<void *>(hub, "getparamvaluerange", 1L, &lo, &hi);
  EXPECT_EQ(lo, 0.f);
  // The host sees an enum as a range of positions, so two names give 0 to 1.
  EXPECT_EQ(hi, 1.f);
  const char **names = nullptr;
  long n = 0;
  call<void *>(hub, "getparamenumnames", 1L, &names, &n);
  ASSERT_EQ(n, 2);
  EXPECT_STREQ(names[0], "Off");
  EXPECT_STREQ(names[1], "On");
  // Asking a second time must give the same names, whatever was kept from the first call.
  call<void *>(hub, "getparamenumnames", 1L, &names, &n);
  EXPECT_STREQ(names[1], "On");
  float def = 0;
  long enabled = 0;
  call<void *>(hub, "getparamdefault", 0L, &def, &enabled);
  EXPECT_EQ(enabled, 1);
  long ac = 0;
  t_atom *atoms = nullptr;
  object_method(hub, sym("getparaminfobyname"), sym("gain"), &ac, &atoms);
  // Three pairs of a key and a value make six atoms. The array is the caller's to free.
  ASSERT_EQ(ac, 6);
  EXPECT_EQ(atomsText(ac, atoms), "min 0 max 127 units dB");
  sysmem_freeptr(atoms);
  // Index 9 does not exist, so the call answers -1, and lo still reads 0.
  EXPECT_EQ((long)(t_ptr_int)call<void *>(hub, "getparamvaluerange", 9L, &lo, &hi), -1);
  EXPECT_EQ(lo, 0.f);
}

TEST_F(ParamHub, AutomationWaitsForTheTickUnlessDueNowAndClipsToTheRange) {
  t_object *p = load(doc(box("obj-1", "gain")));
  t_object *hub = hubOf(p);
  t_param_object *r = rec(p, "obj-1");
  long count = 0;
  object_method(hub, sym("getparamcount"), &count);
  ASSERT_EQ(count, 1);
  double now = 0;
  object_getftime(&r->ob, &now);
  // 200 is clipped to 127 as it is stored, but the time given is not the present one, so the
  // change waits: the parameter still has 0 and one entry is queued.
  call<void *>(hub, "setautomationvalue", 0L, 200.0, now - 100, 0.0, 0.0);
  EXPECT_DOUBLE_EQ(r->automation_value, 127);
  EXPECT_DOUBLE_EQ(r->linear, 0);
  EXPECT_EQ(H(p)->write->count, 1);
  // A second change to the same parameter replaces the waiting value and takes no new entry; the
  // tick then delivers 90, not 127.
  call<void *>(hub, "setautomationvalue", 0L, 90.0, now - 100, 0.0, 0.0);
  EXPECT_EQ(H(p)->write->count, 1);
  object_method(hub, sym("tick"));
  EXPECT_DOUBLE_EQ(r->linear, 90);
  // The clock has moved on, so it is read again; a change stamped with the present time goes
  // through without a tick.
  object_getftime(&r->ob, &now);
  call<void *>(hub, "setautomationvalue", 0L, 30.0, now, 0.0, 0.0);
  EXPECT_DOUBLE_EQ(r->linear, 30);
  call<void *>(hub, "setclipmodulationvalue", 0L, 500.0, now - 1, 0.0, 0.0);
  // Clip modulation keeps its 500, unlike the automation value, which is held to the range.
  EXPECT_DOUBLE_EQ(r->clipmod_value, 500);
}

TEST_F(ParamHub, ARecordWithoutASlotIsTickedAtOnce) {
  t_object *p = load(doc(box("obj-1", "gain")));
  t_object *hub = hubOf(p);
  t_param_object *r = rec(p, "obj-1");
  long count = 0;
  object_method(hub, sym("getparamcount"), &count);
  // As if filed after the gather: its slot belongs to no one of it.
  r->changeslot = 5;
  double now = 0;
  object_getftime(&r->ob, &now);
  call<void *>(hub, "setautomationvalue", 0L, 12.0, now - 100, 0.0, 0.0);
  // With no usable slot the change cannot be queued, so it is delivered on the spot and the count
  // of waiting changes stays 0.
  EXPECT_DOUBLE_EQ(r->linear, 12);
  EXPECT_EQ(H(p)->write->count, 0);
}

TEST_F(ParamHub, ChangesInsideTheHostWriteFortyByteRecords) {
  Device *d = nullptr;
  Interface *i = nullptr;
  t_object *p = hostPatcher("", &d, &i, "treloowner");
  // The hub is made after hostPatcher has put the device and interface in place, so it comes up
  // inside the host.
  t_object *hub = parameter_get_hub_for_patcher(p, 1);
  ASSERT_NE(hub, nullptr);
  t_object *b = newobject_sprintf(p, "@zelclass newobj @text paramtestbox @patching_rect 0 0 50 20");
  t_object *o = jbox_get_object(b);
  object_attr_setlong(o, sym("parameter_enable"), 1);
  t_param_object *r = record(o);
  ASSERT_NE(r, nullptr);
  if (!r->loaded) zel::parameters::param_object_loadfn(r);
  gatherSwap(hub);
  ASSERT_EQ(r->index, 0);
  // Making and loading the parameter may have written records of its own; they are dropped so that
  // the next call accounts for exactly one.
  i->buffer->records.clear();
  zel::parameters::param_hub_update_values_for_param(H(p), r);
  ASSERT_EQ(i->buffer->records.size(), 1u);
  const std::vector<unsigned char> &rec = i->buffer->records[0];
  double t;
  int64_t index;
  float value;
  // A record holds the time as a double in bytes 0 to 7, the index as a 64-bit integer in 8 to 15
  // and the value as a float in 16 to 19; the rest must be zero. Copying avoids reading the bytes
  // through a pointer of another type.
  std::memcpy(&t, &rec[0], 8);
  std::memcpy(&index, &rec[8], 8);
  std::memcpy(&value, &rec[16], 4);
  EXPECT_DOUBLE_EQ(t, 250.5);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(value, (float)r->automation_value);
  for (size_t k = 20; k < 40; ++k) EXPECT_EQ(rec[k], 0) << k;
  object_method(hub, sym("begingesture"));
  object_method(hub, sym("endgesture"));
  ASSERT_EQ(i->buffer->records.size(), 3u);
  std::memcpy(&index, &i->buffer->records[1][8], 8);
  std::memcpy(&value, &i->buffer->records[1][16], 4);
  // Gestures go through the same buffer under an index far beyond any parameter here, with value 1
  // at the beginning and 0 at the end.
  EXPECT_EQ(index, 999999);
  EXPECT_EQ(value, 1.f);
  std::memcpy(&value, &i->buffer->records[2][16], 4);
  EXPECT_EQ(value, 0.f);
  // From now on the buffer answers null, which the hub has to report instead of dropping the
  // change silently.
  i->buffer->full = true;
  {
    ProgramLog log;
    zel::parameters::param_hub_update_values_for_param(H(p), r);
    EXPECT_EQ(log.take(), "create_param_automation: parambuffer is full!\n");
  }
  heard_.clear();
  object_method(hub, sym("wantsfocus"), r);
  EXPECT_EQ(r->focus, 1);
  r->index = -1;
  object_method(hub, sym("wantsfocus"), r);
  // Of the two requests, the second made without an index, the device must hear one focus call for
  // index 0 and one deviceselected.
  EXPECT_EQ(heard_, (std::vector<std::string>{"focus 0", "deviceselected"}));
  H(p)->devicestate = 3;
  object_method(hub, sym("devicestate"), (void *)1, (void *)1);
  EXPECT_EQ(H(p)->devicestate, 3u);
}

// The deferred walk asks the device for each indexed parameter's state;
// a device that frees the patcher, and with it the hub and its records,
// while it answers ends the walk there.
TEST_F(ParamHub, TheStateWalkAsksEveryParameterAndEndsWhenTheDeviceFreesTheHub) {
  // The first pass shows the full walk and the second the one cut short; each builds its own
  // patcher, device and hub.
  for (bool freeing : {false, true}) {
    Device *d = nullptr;
    Interface *i = nullptr;
    t_object *p = hostPatcher("", &d, &i, "hubtestfreeingdevice");
    t_object *hub = parameter_get_hub_for_patcher(p, 1);
    ASSERT_NE(hub, nullptr);
    std::vector<t_param_object *> records;
    for (int k = 0; k < 3; ++k) {
      t_object *b = newobject_sprintf(p, "@zelclass newobj @text paramtestbox @patching_rect 0 %d 50 20", 30 * k);
      t_object *o = jbox_get_object(b);
      object_attr_setlong(o, sym("parameter_enable"), 1);
      t_param_object *r = record(o);
      ASSERT_NE(r, nullptr);
      if (!r->loaded) zel::parameters::param_object_loadfn(r);
      records.push_back(r);
    }
    gatherSwap(hub);
    ASSERT_EQ(zel::parameters::param_hub_current(H(p))->indexedcount, 3);
    heard_.clear();
    if (freeing) {
      d->freeOnState = p;
      // The device will free the patcher during the walk, so it is taken off the list first, or
      // the teardown would free it again.
      patchers_.erase(std::find(patchers_.begin(), patchers_.end(), p));
    }
    zel::parameters::param_hub_gather_automation_state(H(p));
    // Builds a list of one or three equal entries: the walk must stop after the answer that freed
    // the hub, and otherwise ask all three.
    const std::vector<std::string> asked(freeing ? 1 : 3, "getparameterstate");
    EXPECT_EQ(heard_, asked) << (freeing ? "freeing" : "keeping");
    // After the freeing pass the records are gone with the hub, so their states may be read in the
    // other pass alone.
    if (!freeing)
      for (t_param_object *r : records) EXPECT_EQ(r->automation_state, 4);
  }
}

TEST_F(ParamHub, GesturesOutsideTheHostWriteNothing) {
  t_object *p = load(doc(box("obj-1", "gain")));
  auto *i = static_cast<Interface *>(object_alloc(interfaceClass()));
  i->buffer = static_cast<Buffer *>(object_alloc(bufferClass()));
  new (&i->buffer->records) std::vector<std::vector<unsigned char>>();
  i->audio = nullptr;
  // The interface is put straight into the hub of a patcher that has no host device, so a buffer
  // is within reach and still must not be written.
  H(p)->pluginterface = &i->ob;
  object_method(hubOf(p), sym("begingesture"));
  EXPECT_TRUE(i->buffer->records.empty());
  // The hub lets go of the interface before it is freed, since the patcher and its hub live on
  // until the teardown.
  H(p)->pluginterface = nullptr;
  i->buffer->records.~vector();
  object_free(i->buffer);
  object_free(i);
}

// The host's threads automate and tick while the main thread gathers and
// swaps: no record or set is read after it is gone.
TEST_F(ParamHub, HostThreadsAutomateAndTickWhileTheMainThreadSwaps) {
  std::string boxes;
  // All sixteen boxes ask for the same name, so the load function gives each its own and the
  // indexes run from 0 to 15.
  for (int k = 1; k <= 16; ++k) boxes += (k > 1 ? "," : "") + box("obj-" + std::to_string(k), "p");
  t_object *p = load(doc(boxes));
  t_object *hub = hubOf(p);
  gatherSwap(hub);
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&, t] {
      // Runs until the main thread is done, however many rounds that takes.
      for (int n = 0; !stop.load(); ++n) {
        // Each thread starts at another index and wraps at 16: thread 2 at n = 15 writes to 17 %
        // 16 = 1. Values run from 0 to 126 and so stay within the range.
        call<void *>(hub, "setautomationvalue", (long)((n + t) % 16), (double)(n % 127), 0.0, 0.0, 0.0);
        // Every fourth round also ticks, so changes are delivered while others are still being
        // queued and sets are being swapped.
        if (n % 4 == 0) object_method(hub, sym("tick"));
      }
    });
  for (int k = 0; k < 200; ++k) gatherSwap(hub);
  // The flag is raised before the joins, since the threads end on nothing else. They must be gone
  // before the hub is torn down.
  stop = true;
  for (std::thread &t : threads) t.join();
  long count = 0;
  object_method(hub, sym("getparamcount"), &count);
  EXPECT_EQ(count, 16);
}

}  // namespace
