// The helpers of message_testing.h.

#include "tests/objects/message/message_testing.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "objects/message/internals.h"
#include "tests/support/temp_folder.h"

namespace zel::test {
namespace {

// Messages leaving an outlet of the object under test are caught by small recorder objects, which
// bring the kernel's typed calls into one shape, a selector with atoms, and hand it to their
// probe. Input goes the other way: text is parsed into atoms and sent from a bare kernel outlet
// that is connected to an inlet on first use. The fixture owns both the probes and the objects,
// and teardown takes them apart in a fixed order because the connections hold pointers across the
// two.
struct Recorder {
  t_object ob;
  Probe *probe;
  long outlet;
};

void *recBang(Recorder *r) {
  r->probe->record(r->outlet, gensym("bang"), 0, nullptr);
  return nullptr;
}
void *recInt(Recorder *r, t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  r->probe->record(r->outlet, gensym("int"), 1, &a);
  return nullptr;
}
void *recFloat(Recorder *r, double v) {
  t_atom a;
  atom_setfloat(&a, v);
  r->probe->record(r->outlet, gensym("float"), 1, &a);
  return nullptr;
}
void *recAnything(Recorder *r, t_symbol *s, long count, t_atom *atoms) {
  r->probe->record(r->outlet, s, count, atoms);
  return nullptr;
}

template <typename F>
method asFn(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// The bang, int and float handlers get no selector, so they supply the name themselves; "list" and
// "anything" share one handler that passes on the selector it is given.
t_class *recorderClass() {
  static t_class *c = [] {
    t_class *k = class_new("messagetest_recorder", nullptr, nullptr, sizeof(Recorder), nullptr, 0);
    class_addmethod(k, asFn(recBang), "bang", 0);
    class_addmethod(k, asFn(recInt), "int", atomtype_long, 0);
    class_addmethod(k, asFn(recFloat), "float", atomtype_float, 0);
    class_addmethod(k, asFn(recAnything), "list", atomtype_gimme, 0);
    class_addmethod(k, asFn(recAnything), "anything", atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

}  // namespace

void startMessageObjects() {
  static bool started = [] {
    // Static, so the folder outlasts this initializer and stays for the rest of the process; the
    // environment must point at it before the kernel starts.
    static TempFolder home;
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
    setenv("ZEL_LOGGING", "disabled", 1);
    zel_core_init(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME);
    jpatcher_initclass();
    loadbang_initclass();
    pvar_initclass();
    zel_internals_init();
    return true;
  }();
  (void)started;
}

std::vector<t_atom> atomsOf(const std::string &text) {
  long count = 0;
  t_atom *atoms = nullptr;
  atom_setparse(&count, &atoms, text.c_str());
  // The parsed array is the caller's to free, so the atoms are copied out first; with a count of 0
  // the range is empty even if the pointer is still null.
  std::vector<t_atom> out(atoms, atoms + count);
  sysmem_freeptr(atoms);
  return out;
}

std::string floatText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  std::string s = buf;
  // 3.0 prints as "3" and becomes "3.", which tells it from the int 3; 2.5 and 1e+20 already show
  // they are floats, and inf and nan stay bare.
  if (std::isfinite(v) && s.find_first_of(".e") == std::string::npos) s += ".";
  return s;
}

std::string atomText(const t_atom &a) {
  switch (a.a_type) {
    case atomtype_long: return std::to_string((long long)a.a_w.w_long);
    case atomtype_float: return floatText(a.a_w.w_float);
    case atomtype_sym: return a.a_w.w_sym->s_name;
    default: return "?";
  }
}

std::string Heard::text() const {
  std::string s = std::to_string(outlet) + " " + selector;
  for (const t_atom &a : atoms) s += " " + atomText(a);
  return s;
}

Probe::Probe(t_object *x) : x_(x) {
  for (t_atom_long k = 0; k < outlet_count(x); ++k) {
    auto *r = static_cast<Recorder *>(object_alloc(recorderClass()));
    // The recorder keeps a raw pointer to the probe, so a probe must stay at one address for as
    // long as its recorders are connected.
    r->probe = this;
    r->outlet = (long)k;
    recorders_.push_back(&r->ob);
    EXPECT_EQ(outlet_add(outlet_nth(x, k), r), 0) << "outlet " << k;
  }
}

void Probe::unplug() {
  for (auto &s : sources_) freeobject(static_cast<t_object *>(s.second));
  // Emptying the map lets the destructor call this again after teardown already has, without
  // freeing a source twice.
  sources_.clear();
}

Probe::~Probe() {
  unplug();
  for (t_object *r : recorders_) freeobject(r);
}

void Probe::record(long outlet, t_symbol *s, long count, t_atom *atoms) {
  // The atoms are copied because the sender's array need not outlive the call; a bang comes with a
  // count of 0 and a null array.
  heard_.push_back({outlet, s->s_name, std::vector<t_atom>(atoms, atoms + count), clock_ ? clock_() : 0});
}

std::vector<std::string> Probe::take() {
  std::vector<std::string> out;
  for (const Heard &h : heard_) out.push_back(h.text());
  heard_.clear();
  return out;
}

void Probe::send(long inlet, const std::string &text) {
  // A reference to the map's slot: a first use inserts null, and the outlet made below is stored
  // through it, so each inlet keeps one source.
  void *&source = sources_[inlet];
  if (!source) {
    source = outlet_new(nullptr, nullptr);
    // The leftmost inlet is the object itself; the others are looked up by index.
    void *target = inlet == 0 ? static_cast<void *>(x_) : inlet_nth(x_, inlet);
    EXPECT_NE(target, nullptr) << "inlet " << inlet;
    EXPECT_EQ(outlet_add(source, target), 0) << "inlet " << inlet;
  }
  sendText(source, text);
}

void sendText(void *source, const std::string &text) {
  std::vector<t_atom> atoms = atomsOf(text);
  if (atoms.empty()) return;
  t_atom &first = atoms[0];
  // The order of these tests matters: "7" goes out as an int, "4 5" as a list, a lone "bang" as a
  // bang, while "set" alone falls to the last branch with 0 atoms.
  if (atoms.size() == 1 && first.a_type == atomtype_long) outlet_int(source, first.a_w.w_long);
  else if (atoms.size() == 1 && first.a_type == atomtype_float) outlet_float(source, first.a_w.w_float);
  else if (first.a_type != atomtype_sym) outlet_list(source, nullptr, (short)atoms.size(), atoms.data());
  else if (first.a_w.w_sym == gensym("bang") && atoms.size() == 1) outlet_bang(source);
  else outlet_anything(source, first.a_w.w_sym, (short)(atoms.size() - 1), atoms.data() + 1);
}

// The sources leave the inlets first and the recorders go last, once the
// objects' outlets no longer point at them.
void MessageTest::TearDown() {
  for (auto &p : probes_) p->unplug();
  // Newest first. An object a test frees itself must be taken out of owned_ beforehand, or it
  // would be freed again here.
  for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) freeobject(*it);
  probes_.clear();
}

t_object *MessageTest::make(const char *name, const std::string &args) {
  std::vector<t_atom> atoms = atomsOf(args);
  auto *x = static_cast<t_object *>(object_new_typed(gensym("box"), gensym(name), (long)atoms.size(), atoms.data()));
  // A failed creation is returned as null and not stored, so tests have to check the result.
  if (x) owned_.push_back(x);
  return x;
}

t_object *MessageTest::legacy(const char *name, const std::string &args) {
  std::vector<t_atom> atoms = atomsOf(args);
  t_object *creator = gensym("#N")->s_thing;
  if (!creator) return nullptr;
  auto *x = static_cast<t_object *>(typedmess(creator, gensym(name), (long)atoms.size(), atoms.data()));
  if (x) owned_.push_back(x);
  return x;
}

Probe &MessageTest::probe(t_object *x) {
  // The vector holds pointers, so its growth moves no probe and references returned earlier stay
  // valid.
  probes_.push_back(std::make_unique<Probe>(x));
  return *probes_.back();
}

}  // namespace zel::test
