// The helpers of data_testing.h.

#include "tests/objects/data/data_testing.h"

#include <cstdio>
#include <cstring>

#include "tests/objects/message/message_testing.h"

namespace zel::test {
namespace {

// Connects tests to real boxes: it records what leaves an outlet, sends text into an inlet and
// frees everything in order. A Listener attaches a Recorder, a small kernel object that passes
// each message to Listener::record. A Sender is an outlet of its own connected to one inlet.
// DataTest owns the boxes, listeners and senders, and hands out references that stay valid until
// TearDown.
struct Recorder {
  t_object ob;
  Listener *listener;
};

template <typename F>
method asFn(F f) {
  // The casts keep the address but drop the parameter types, so the argument types given to
  // class_addmethod must match the real handler.
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

void *recBang(Recorder *r) {
  r->listener->record(gensym("bang"), 0, nullptr);
  return nullptr;
}
void *recInt(Recorder *r, t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  // A typed handler gets a bare number, which is wrapped in an atom so that record sees the same
  // form for every message.
  r->listener->record(gensym("int"), 1, &a);
  return nullptr;
}
void *recFloat(Recorder *r, double v) {
  t_atom a;
  atom_setfloat(&a, v);
  r->listener->record(gensym("float"), 1, &a);
  return nullptr;
}
void *recAnything(Recorder *r, t_symbol *s, long count, t_atom *atoms) {
  r->listener->record(s, count, atoms);
  return nullptr;
}

t_class *recorderClass() {
  // The static initializer registers the class once, on first use, and later calls return the same
  // pointer.
  static t_class *c = [] {
    t_class *k = class_new("datatest_recorder", nullptr, nullptr, sizeof(Recorder), nullptr, 0);
    class_addmethod(k, asFn(recBang), "bang", 0);
    class_addmethod(k, asFn(recInt), "int", atomtype_long, 0);
    class_addmethod(k, asFn(recFloat), "float", atomtype_float, 0);
    for (const char *s : {"list", "anything", "array", "dictionary", "string"})
      class_addmethod(k, asFn(recAnything), s, atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

}  // namespace

void startDataObjects() { startMessageObjects(); }

std::vector<t_atom> atoms(const std::string &text) { return atomsOf(text); }

std::string text(long count, const t_atom *atoms) {
  std::string s;
  for (long i = 0; i < count; ++i) {
    if (i) s += ' ';
    const t_atom &a = atoms[i];
    char buf[64];
    switch (a.a_type) {
      case atomtype_long: s += std::to_string((long long)a.a_w.w_long); break;
      case atomtype_float:
        std::snprintf(buf, sizeof buf, "%g", a.a_w.w_float);
        s += buf;
        // Adds a dot when the printed number could pass for an int: 2.0 becomes "2.", while 0.5
        // and 1e+20 stay as they are. %g keeps six significant digits, so values closer than that
        // look equal in a log.
        if (!std::strpbrk(buf, ".en")) s += ".";
        break;
      case atomtype_sym: s += a.a_w.w_sym->s_name; break;
      case atomtype_obj: s += std::string("<") + object_classname(a.a_w.w_obj)->s_name + ">"; break;
      default: s += "?";
    }
  }
  return s;
}

std::string arrayText(t_atomarray *a) {
  long count = 0;
  t_atom *p = nullptr;
  atomarray_getatoms(a, &count, &p);
  return text(count, p);
}

Listener::Listener(t_object *x, long outlet) {
  auto *r = static_cast<Recorder *>(object_alloc(recorderClass()));
  // object_alloc runs no constructor of the class, so the pointer is set by hand before the
  // recorder is connected and can be called.
  r->listener = this;
  recorder_ = &r->ob;
  EXPECT_EQ(outlet_add(outlet_nth(x, outlet), recorder_), 0) << "outlet " << outlet;
}

Listener::~Listener() { freeobject(recorder_); }

void Listener::record(t_symbol *s, long count, t_atom *atoms) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    std::string line = s->s_name;
    if (count > 0) line += " " + text(count, atoms);
    heard_.push_back(line);
  }
  // Called after the lock is released and while the message is still being delivered, so a
  // callback may call take() and can resolve names that last only that long.
  if (onMessage) onMessage(s, count, atoms);
}

std::vector<std::string> Listener::take() {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<std::string> out;
  out.swap(heard_);
  return out;
}

Sender::Sender(t_object *x, long inlet) {
  outlet_ = outlet_new(nullptr, nullptr);
  // The left inlet is the box itself, while the others are reached through their own inlet
  // objects.
  void *target = inlet == 0 ? static_cast<void *>(x) : inlet_nth(x, inlet);
  EXPECT_NE(target, nullptr) << "inlet " << inlet;
  EXPECT_EQ(outlet_add(outlet_, target), 0) << "inlet " << inlet;
}

Sender::~Sender() { freeobject(static_cast<t_object *>(outlet_)); }

void Sender::send(const std::string &line) {
  // Text without atoms is still sent, as a list of length zero, instead of being skipped.
  if (atoms(line).empty())
    outlet_list(outlet_, nullptr, 0, nullptr);
  else
    sendText(outlet_, line);
}

void DataTest::TearDown() {
  // Recorders and sending outlets are freed while the boxes they are connected to still exist. The
  // boxes follow in reverse order of creation.
  listeners_.clear();
  senders_.clear();
  for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) freeobject(*it);
}

t_object *DataTest::make(const char *name, const std::string &args) {
  std::vector<t_atom> a = atoms(args);
  auto *x = static_cast<t_object *>(object_new_typed(gensym("box"), gensym(name), (long)a.size(), a.data()));
  // A failed creation returns null and leaves nothing to free, so callers can test the result.
  if (x) owned_.push_back(x);
  return x;
}

Listener &DataTest::listen(t_object *x, long outlet) {
  // Each Listener is allocated separately, so the returned reference and the pointer held by its
  // recorder stay valid when the vector grows.
  listeners_.push_back(std::make_unique<Listener>(x, outlet));
  return *listeners_.back();
}

Sender &DataTest::sender(t_object *x, long inlet) {
  // The lookup creates an empty slot on first use, so repeated sends to one inlet share a single
  // connection.
  auto &slot = senders_[{x, inlet}];
  if (!slot) slot = std::make_unique<Sender>(x, inlet);
  return *slot;
}

}  // namespace zel::test
