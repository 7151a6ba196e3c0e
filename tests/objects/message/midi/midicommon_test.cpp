// The shared layer of the MIDI boxes: what reaches the parameter mapping,
// rebinding when ports are deleted, ports named before they exist, the one
// copy of a packet's bytes shared by every subscriber (queued ones on another
// scheduler included), and the device host's plug interface.

#include <algorithm>
#include <functional>
#include <thread>

#include "objects/message/message_internal.h"
#include "objects/message/midi_internal.h"
#include "tests/objects/message/midi/midi_testing.h"

namespace zel::test {
namespace {

// Records what the global MIDI mapping of parameters is handed.
class MappingConsole : public TestConsole {
 public:
  void parameter_map_global_midievent(void *event) override {
    auto *e = static_cast<t_midi_eventnotification *>(event);
    events.push_back(std::to_string(e->kind) + " " + std::to_string(e->data1) + " " + std::to_string(e->data2) + " " +
                     std::to_string(e->channel) + " " + e->port->name->s_name + " " + std::to_string(e->portnumber));
  }
  std::vector<std::string> events;
};

TEST_F(MidiObjects, OnlyNotesControllersAndBendsReachTheMapping) {
  struct Case {
    const char *packet;
    const char *event;  // empty: nothing reaches the mapping
  } cases[] = {{"0: 0x80 60 64", "0 60 64 0 Loop 1 1"},
               {"1: 0x91 61 90", "1 61 90 17 Loop 2 2"},
               {"0: 0xBF 7 1", "3 7 1 15 Loop 1 1"},
               {"0: 0xE0 5 64", "6 5 64 0 Loop 1 1"},
               {"0: 0xA0 60 10", ""},
               {"0: 0xC0 3", ""},
               {"0: 0xD0 3", ""},
               {"0: 0x90 60", ""},
               {"0: 0xF0 1 2 0xF7", ""}};
  for (const Case &c : cases) {
    MappingConsole mapping;
    injectAll({c.packet});
    std::vector<std::string> expected;
    if (*c.event) expected.push_back(c.event);
    EXPECT_EQ(mapping.events, expected) << c.packet;
  }
  // A port that takes no part in mapping.
  MappingConsole mapping;
  sysmidi_domappingenable(in[0], 0, 1);
  injectAll({"0: 0x90 60 100", "1: 0x90 60 100"});
  EXPECT_EQ(mapping.events, std::vector<std::string>{"1 60 100 16 Loop 2 2"});
}

t_midiportinfo *createInPort(const char *name) {
  t_atom a[2];
  atom_setsym(a, gensym(name));
  atom_setsym(a + 1, gensym("loopback"));
  object_method_typed(sysmidi_getinstance(), gensym("createinport"), 2, a, nullptr);
  return sysmidi_nametoport(gensym(name), 1);
}

void deleteInPort(const char *name) {
  t_atom a;
  atom_setsym(&a, gensym(name));
  object_method_typed(sysmidi_getinstance(), gensym("deleteinport"), 1, &a, nullptr);
}

t_symbol *nameOf(t_object *x) { return object_attr_getsym(x, gensym("name")); }

TEST_F(MidiObjects, DeletingTheBoundPortRebindsByLetterElseToTheFirstPort) {
  t_midiportinfo *extra = createInPort("Extra");
  ASSERT_NE(extra, nullptr);
  t_object *byName = make("notein", "Extra");
  t_object *byLetter = make("notein", "b");
  ASSERT_TRUE(byName && byLetter);
  EXPECT_STREQ(nameOf(byName)->s_name, "Extra");
  EXPECT_STREQ(nameOf(byLetter)->s_name, "Loop 2");

  deleteInPort("Extra");
  EXPECT_EQ(sysmidi_nametoport(gensym("Extra"), 1), nullptr);
  EXPECT_STREQ(nameOf(byName)->s_name, "Loop 1") << "no letter: the first port";

  // Another port takes letter b while Loop 2 goes.
  t_midiportinfo *other = createInPort("Other");
  ASSERT_NE(other, nullptr);
  deleteInPort("Loop 2");
  in[1] = nullptr;
  other->abbreviation = 0;
  EXPECT_STREQ(nameOf(byLetter)->s_name, "Loop 1") << "letter b is gone: the first port";

  t_object *onOther = make("notein", "Other");
  ASSERT_NE(onOther, nullptr);
  other->abbreviation = 3;
  t_object *onC = make("notein", "c");
  ASSERT_NE(onC, nullptr);
  EXPECT_STREQ(nameOf(onC)->s_name, "Other");
  // The set-up hands letter c to Later while Other goes.
  t_midiportinfo *later = createInPort("Later");
  ASSERT_NE(later, nullptr);
  later->abbreviation = 3;
  deleteInPort("Other");
  EXPECT_STREQ(nameOf(onC)->s_name, "Later") << "the same letter";
  EXPECT_STREQ(nameOf(onOther)->s_name, "Loop 1") << "chosen by name, no letter: the first port";
  Probe &p = probe(onC);
  std::vector<unsigned char> note{0x90, 60, 100};
  sysmidi_enqbigpacket(later, note.data(), 3, 0, 0.0);
  poll();
  EXPECT_EQ(p.take(), (std::vector<std::string>{"2 int 1", "1 int 100", "0 int 60"}));
}

TEST_F(MidiObjects, APortNamedBeforeItExistsIsBoundWhenItComes) {
  t_symbol *host = gensym("#MD");
  t_object *previous = host->s_thing;
  host->s_thing = &loop->d_ob;  // placeholders belong to the host's driver
  t_object *x = make("notein");
  ASSERT_NE(x, nullptr);
  Probe &p = probe(x);
  t_atom a;
  atom_setsym(&a, gensym("Coming"));
  EXPECT_EQ(object_attr_setvalueof(x, gensym("name"), 1, &a), KERR_NONE);
  EXPECT_STREQ(nameOf(x)->s_name, "Coming");
  injectAll({"0: 0x90 60 100"});
  EXPECT_TRUE(p.take().empty()) << "silent while its port is missing";
  // The real port replaces (and frees) the placeholder.
  host->s_thing = previous;
  t_midiportinfo *coming = createInPort("Coming");
  ASSERT_NE(coming, nullptr);
  sysmidi_doportenable(coming, 1);  // a placeholder's port starts as the placeholder was
  std::vector<unsigned char> note{0x90, 61, 90};
  sysmidi_enqbigpacket(coming, note.data(), 3, 0, 0.0);
  poll();
  EXPECT_EQ(p.take(), (std::vector<std::string>{"2 int 1", "1 int 90", "0 int 61"}));
  EXPECT_STREQ(nameOf(x)->s_name, "Coming");
}

// A stand-in patcher whose "#S" gives objects made for it a scheduler, and
// whose extension can hold a plug interface.
class StandInPatcher {
 public:
  StandInPatcher() {
    static t_class *c = [] {
      t_class *k = class_new("miditest_patcher", nullptr, nullptr, sizeof(t_object), nullptr, 0);
      class_register(gensym("nobox"), k);
      return k;
    }();
    patcher_ = static_cast<t_object *>(object_alloc(c));
  }
  ~StandInPatcher() { freeobject(patcher_); }
  void store(const char *key, t_object *value) { object_obex_storeflags(patcher_, gensym(key), value, 1); }
  t_object *inside(const std::function<t_object *()> &make) {
    t_symbol *hashP = gensym("#P");
    t_object *previous = hashP->s_thing;
    hashP->s_thing = patcher_;
    t_object *x = make();
    hashP->s_thing = previous;
    return x;
  }

 private:
  t_object *patcher_;
};

TEST_F(MidiObjects, OneCopyOfThePacketServesEverySubscriberAndIsFreedOnce) {
  t_scheduler *worker = scheduler_new();
  t_scheduler *other = scheduler_new();
  freeLast.push_back(reinterpret_cast<t_object *>(worker));
  freeLast.push_back(reinterpret_cast<t_object *>(other));
  StandInPatcher onWorker, onOther;
  onWorker.store("#S", reinterpret_cast<t_object *>(worker));
  onOther.store("#S", reinterpret_cast<t_object *>(other));
  t_object *local = onWorker.inside([&] { return make("midiin"); });
  t_object *queued = onOther.inside([&] { return make("midiin"); });
  t_object *dropped = onOther.inside([&] { return make("sysexin"); });
  ASSERT_TRUE(local && queued && dropped);
  Probe &l = probe(local);
  Probe &q = probe(queued);
  std::vector<std::string> heardAtOnce;
  std::thread t([&] {
    scheduler_set(worker);
    unsigned char bytes[] = {0x90, 60, 100};
    zel::message::midiin_sendinput(in[0], (void *)2, bytes, (void *)3);
    unsigned char sysex[] = {0xF0, 1, 0xF7};
    zel::message::midiin_sendinput(in[0], (void *)3, sysex, (void *)3);
    bytes[1] = 0;  // the subscribers have their own copy
    heardAtOnce = l.take();
    scheduler_set(nullptr);
  });
  t.join();
  EXPECT_EQ(heardAtOnce, (std::vector<std::string>{"0 int 144", "0 int 60", "0 int 100"}));
  EXPECT_TRUE(q.take().empty()) << "queued for the other scheduler";
  // Freed while its delivery waits: the copy still goes once, later.
  auto it = std::find(owned_.begin(), owned_.end(), dropped);
  ASSERT_NE(it, owned_.end());
  owned_.erase(it);
  freeobject(dropped);
  scheduler_run(other, 1e12);
  EXPECT_EQ(q.take(), (std::vector<std::string>{"0 int 144", "0 int 60", "0 int 100"}));
}

// The device host's interface as these boxes see it: a context and a port
// for each direction, and the announcements it is sent.
struct Plug {
  t_object ob;
  t_atom_long context;
  t_midiportinfo *in, *out;
  long announcedIn, announcedOut;
};
t_class *plugClass() {
  static t_class *c = [] {
    t_class *k = class_new("miditest_plug", nullptr, nullptr, sizeof(Plug), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Plug *x) { ++x->announcedIn; }), "announcemidiin", 0);
    class_addmethod(k, zel::asMethod(+[](Plug *x) { ++x->announcedOut; }), "announcemidiout", 0);
    class_addmethod(k, zel::asMethod(+[](Plug *x) -> void * { return x->in; }), "midiinport", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Plug *x) -> void * { return x->out; }), "midioutport", atomtype_cant, 0);
    class_addattr(k, attr_offset_new("plugcontext", gensym("long"), 0, nullptr, nullptr, offsetof(Plug, context)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(MidiObjects, InADevicePatcherThePlugInterfaceChoosesThePorts) {
  auto *plug = static_cast<Plug *>(object_alloc(plugClass()));
  ASSERT_NE(plug, nullptr);
  freeLast.push_back(&plug->ob);
  plug->context = 1;
  plug->in = in[1];
  plug->out = out[1];
  StandInPatcher device;
  device.store("##pluginterface##", &plug->ob);
  t_object *listener = device.inside([&] { return make("notein", "a"); });
  t_object *sender = device.inside([&] { return make("noteout"); });
  ASSERT_TRUE(listener && sender);
  EXPECT_EQ(plug->announcedIn, 1);
  EXPECT_EQ(plug->announcedOut, 1);
  Probe &l = probe(listener);
  Probe &s = probe(sender);
  s.send(0, "port a");  // ignored: the plug interface decides
  s.send(0, "60");
  poll();
  EXPECT_EQ(l.take(), (std::vector<std::string>{"2 int 1", "1 int 0", "0 int 60"})) << "both on port b";
  EXPECT_STREQ(nameOf(listener)->s_name, "Loop 2");
}

}  // namespace
}  // namespace zel::test
