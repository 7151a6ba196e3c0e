// "trelo.modulate~" loaded from its bundle, in a device patcher whose
// device object and plug-in interface are stand-ins: the interface's
// automation output records every batch of events the perform routines
// write, its audio buffer answers a scheduler time the test sets.

#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tests/plugins/specta/signal_testing.h"
#include "zel/jpatcher.h"

namespace zel::test::specta {
namespace {

// Needed again here because the like helper in signal_testing.cpp is local to that file.
template <typename F>
method mth(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// ---- stand-ins of the host

struct Device {
  t_object ob;
  // Read by the plug-in as the attribute "ready"; tests write the field directly.
  t_atom_long ready;
};
struct Iface {
  t_object ob;
  // Published as an attribute too. At 0 the plug-in must not add a perform routine.
  t_atom_long plugcontext;
};
// Serves both the buffer and the output, which have no state of their own: their answers and
// records are in the globals below.
struct Plain {
  t_object ob;
};

// The classes, the buffer and the output are made once and kept for the whole process; SetUp()
// resets just the recorded data and the reply.
t_class *g_deviceClass, *g_ifaceClass, *g_bufferClass, *g_outputClass, *g_receiverClass;
t_object *g_buffer, *g_output;
double g_schedtime = 0;
std::vector<std::string> g_requests;
std::vector<long> g_batches;
std::vector<t_parambuffer_event> g_events;
std::string g_registerReply = "0";
t_object *g_modulate = nullptr;  // the object the device replies to

// Takes the selector from the second atom and a string object from the third; shorter messages are
// ignored. An id request is answered at once, from inside the call, so the plug-in has its reply
// before its own request returns.
void deviceRequest(Device *, t_symbol *, long argc, t_atom *argv) {
  if (argc < 3) return;
  const std::string selector = atom_getsym(argv + 1)->s_name;
  const std::string text = string_getptr(static_cast<t_string *>(atom_getobj(argv + 2)));
  // Recorded before the reply goes out, so whatever the plug-in requests while handling the reply
  // comes later in g_requests.
  g_requests.push_back(selector + " " + text);
  if (selector == "mod_set_id" && g_modulate)
    object_method(g_modulate, gensym("api_sendmessage"), (void *)"register_timeable_error",
                  (void *)g_registerReply.c_str());
}
void deviceDepth(Device *, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2) return;
  char text[64];
  // %g drops trailing zeros, so the expected texts read "depth 0 0.5" and "depth 0 1".
  snprintf(text, sizeof text, "depth %ld %g", (long)atom_getlong(argv), atom_getfloat(argv + 1));
  g_requests.push_back(text);
}
t_object *ifaceBuffer(Iface *) { return g_buffer; }
t_object *ifaceOutput(Iface *) { return g_output; }
void bufferTime(Plain *, double *t) { *t = g_schedtime; }
// Copies the events, so the records do not depend on what the caller does with its array
// afterwards. Batch sizes are kept apart from the events to let a test check how they were split.
// A flag other than 1 leaves no record.
long outputWrite(Plain *, long flag, long count, t_parambuffer_event *events) {
  if (flag != 1) return 0;
  g_batches.push_back(count);
  g_events.insert(g_events.end(), events, events + count);
  return 0;
}

struct Receiver {
  t_object ob;
  // Points to the fixture's status_ and is not owned, so a receiver must not get messages after
  // the fixture is gone.
  std::vector<std::string> *heard;
};
// Turns a message into one line such as "mapped 1" or "id 5". The arguments are read as integers,
// so a fraction would not show.
void receiverAnything(Receiver *x, t_symbol *s, long argc, t_atom *argv) {
  std::string line = s->s_name;
  for (long i = 0; i < argc; ++i) line += " " + std::to_string(atom_getlong(argv + i));
  x->heard->push_back(line);
}

// The class has no constructor, so instances come from object_alloc. Callers add their methods
// after registration.
t_class *plainClass(const char *name, long size) {
  t_class *c = class_new(name, nullptr, nullptr, size, nullptr, 0);
  class_register(gensym("nobox"), c);
  return c;
}

void makeStandIns() {
  // The device class doubles as the mark that everything below has been made.
  if (g_deviceClass) return;
  g_deviceClass = class_new("modtest_device", nullptr, nullptr, sizeof(Device), nullptr, 0);
  class_addmethod(g_deviceClass, mth(deviceRequest), "api_handlemessage", atomtype_gimme, 0);
  class_addmethod(g_deviceClass, mth(deviceDepth), "set_modulation_depth", atomtype_gimme, 0);
  class_addattr(g_deviceClass, attr_offset_new("ready", gensym("long"), 0, nullptr, nullptr, offsetof(Device, ready)));
  class_register(gensym("nobox"), g_deviceClass);
  g_ifaceClass = class_new("modtest_iface", nullptr, nullptr, sizeof(Iface), nullptr, 0);
  // Both getters are registered as atomtype_cant because they are called with plain C arguments
  // and return a pointer, which atoms could not describe.
  class_addmethod(g_ifaceClass, mth(ifaceBuffer), "audiobuffer", atomtype_cant, 0);
  class_addmethod(g_ifaceClass, mth(ifaceOutput), "automationoutput_audio", atomtype_cant, 0);
  class_addattr(g_ifaceClass,
                attr_offset_new("plugcontext", gensym("long"), 0, nullptr, nullptr, offsetof(Iface, plugcontext)));
  class_register(gensym("nobox"), g_ifaceClass);
  g_bufferClass = plainClass("modtest_buffer", sizeof(Plain));
  class_addmethod(g_bufferClass, mth(bufferTime), "getschedtime", atomtype_cant, 0);
  g_outputClass = plainClass("modtest_output", sizeof(Plain));
  class_addmethod(g_outputClass, mth(outputWrite), "write", atomtype_cant, 0);
  g_receiverClass = plainClass("modtest_receiver", sizeof(Receiver));
  class_addmethod(g_receiverClass, mth(receiverAnything), "anything", atomtype_gimme, 0);
  g_buffer = static_cast<t_object *>(object_alloc(g_bufferClass));
  g_output = static_cast<t_object *>(object_alloc(g_outputClass));
}

t_atom num(double v) {
  t_atom a;
  atom_setfloat(&a, v);
  return a;
}

class TreloModulate : public SignalTest {
 protected:
  static void SetUpTestSuite() {
    // This function hides the base's static one, so it has to call it; the kernel must be running
    // before classes can be made.
    SignalTest::SetUpTestSuite();
    makeStandIns();
    // Loaded once per process, as the class stays registered between suites.
    if (!class_findbyname(gensym("box"), gensym("trelo.modulate~"))) {
      short path = 0;
      char name[MAX_FILENAME_CHARS];
      ASSERT_EQ(path_frompathname(ZEL_EXTENSIONS_DIR "/trelo.modulate~.zlo", &path, name), 0);
      ASSERT_EQ(external_bundleload(name, "trelo.modulate~", path), 0);
    }
  }
  void SetUp() override {
    SignalTest::SetUp();
    g_requests.clear();
    g_batches.clear();
    g_events.clear();
    g_schedtime = 0;
    g_registerReply = "0";
    device_ = static_cast<Device *>(object_alloc(g_deviceClass));
    device_->ready = 1;
    iface_ = static_cast<Iface *>(object_alloc(g_ifaceClass));
    iface_->plugcontext = 1;
    // The plug-in finds its device and interface under these two names in the patcher's table, so
    // both must be there before modulate() makes the object.
    object_obex_store(patcher_, gensym("##plugdevice##"), &device_->ob);
    object_obex_store(patcher_, gensym("##pluginterface##"), &iface_->ob);
  }
  void TearDown() override {
    // Cleared first, so that the device cannot reply to an object that is being freed.
    g_modulate = nullptr;
    // The patcher's table would free what it holds: the stand-ins are ours.
    object_obex_chuck(patcher_, gensym("##plugdevice##"));
    object_obex_chuck(patcher_, gensym("##pluginterface##"));
    // Frees the patcher and with it the plug-in object while the device, the interface and the
    // receiver still exist, since the object may still refer to them. They are freed after it.
    SignalTest::TearDown();
    object_free(device_);
    object_free(iface_);
    if (receiver_) object_free(receiver_);
  }
  // The object, its loadbang task run, its index set, listened to.
  t_object *modulate(const std::string &args = "", long index = 0) {
    t_object *x = make("trelo.modulate~" + (args.empty() ? "" : " " + args), &box_);
    if (!x) return nullptr;
    // Set before the pending tasks run and before any id is sent, because the device replies to
    // this pointer.
    g_modulate = x;
    sched_dequeue();
    object_method(x, gensym("index"), (void *)(t_ptr_int)index);
    // Overwrites receiver_, so a test that calls modulate() again must free the previous receiver
    // and clear the pointer itself.
    receiver_ = static_cast<t_object *>(object_alloc(g_receiverClass));
    reinterpret_cast<Receiver *>(receiver_)->heard = &status_;
    outlet_add(outlet_nth(x, 0), receiver_);
    return x;
  }
  void map(t_object *x, long id) {
    t_atom a;
    atom_setlong(&a, id);
    object_method_typed(x, gensym("id"), 1, &a, nullptr);
  }
  // A signal source playing g_table into the object's inlet.
  void feed(t_object *x) {
    t_object *src = make("tsrc 1 table");
    ASSERT_NE(src, nullptr);
    connect(src, 0, x, 0);
  }
  // Vectors of 64 at 48 kHz, the scheduler time stepping by each vector.
  void vectors(long count, long size = 64) {
    for (long i = 0; i < count; ++i) {
      run(size);
      // Advanced after the vector has run, so the first one sees the time the test set. A vector
      // of 64 adds 64 * 1000 / 48000, about 1.333 ms.
      g_schedtime += (double)size * 1000 / 48000;
    }
  }
  Device *device_ = nullptr;
  Iface *iface_ = nullptr;
  t_object *box_ = nullptr;
  t_object *receiver_ = nullptr;
  std::vector<std::string> status_;
};

TEST_F(TreloModulate, TheEventRecordHasTheHostsLayout) {
  // Checked at compile time: five fields at steps of 8 bytes make 40, so a changed type or order
  // stops the build.
  static_assert(sizeof(t_parambuffer_event) == 40, "40 bytes");
  static_assert(offsetof(t_parambuffer_event, time) == 0 && offsetof(t_parambuffer_event, parameter) == 8 &&
                    offsetof(t_parambuffer_event, value) == 16 && offsetof(t_parambuffer_event, ramp) == 24 &&
                    offsetof(t_parambuffer_event, reserved) == 32,
                "fixed offsets");
  t_object *x = modulate("", 2);
  ASSERT_NE(x, nullptr);
  map(x, 5);
  g_table.assign(64, 0.25);
  feed(x);
  zelaudio_startchain(48000, 64);
  // Set just before the only vector, so that the event at its first sample must carry exactly this
  // time.
  g_schedtime = 1000;
  vectors(1);
  // 64 equal samples are one change, hence one event.
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_DOUBLE_EQ(g_events[0].time, 1000);
  EXPECT_EQ(g_events[0].parameter, 3000002);
  EXPECT_FLOAT_EQ(g_events[0].value, 0.25f);
  EXPECT_DOUBLE_EQ(g_events[0].ramp, 1.0) << "the default smoothing";
  EXPECT_EQ(g_events[0].reserved, 0);
}

TEST_F(TreloModulate, MappingAsksTheDeviceAndReportsItsAnswer) {
  device_->ready = 0;
  TestConsole console;
  t_object *x = modulate();
  ASSERT_NE(x, nullptr);
  map(x, 5);
  ASSERT_FALSE(console.lines().empty());
  EXPECT_EQ(console.lines().back().text,
            "Trelo API is not initialized, use trelo.thisdevice to determine when initialization is complete");
  // With the device not ready, the object reports "mapped 0" by itself and sends no request.
  EXPECT_EQ(status_, std::vector<std::string>{"mapped 0"});
  EXPECT_TRUE(g_requests.empty());

  device_->ready = 1;
  // Set before the lists are cleared, so that the depth recorded below comes from mapping and not
  // from the attribute change.
  object_attr_setfloat(x, gensym("depth"), 0.5);
  status_.clear();
  g_requests.clear();
  map(x, 5);
  EXPECT_EQ(g_requests, (std::vector<std::string>{"mod_set_id 5", "depth 0 0.5"}));
  EXPECT_EQ(status_, std::vector<std::string>{"mapped 1"});
  status_.clear();
  object_method(x, gensym("getid"));
  EXPECT_EQ(status_, std::vector<std::string>{"id 5"});

  // A refusal unmaps; "getid" then answers 0.
  g_registerReply = "3";
  // From here the device answers "3" instead of "0", and the id that was accepted earlier must not
  // survive the refusal.
  status_.clear();
  map(x, 6);
  EXPECT_EQ(status_, std::vector<std::string>{"mapped 0"});
  status_.clear();
  object_method(x, gensym("getid"));
  EXPECT_EQ(status_, std::vector<std::string>{"id 0"});
}

TEST_F(TreloModulate, TheDeviceAsksForIdsAndDepthAgain) {
  t_object *x = modulate();
  ASSERT_NE(x, nullptr);
  map(x, 5);
  for (long persistence : {0L, 1L}) {
    SCOPED_TRACE(persistence);
    object_attr_setlong(x, gensym("_persistence"), persistence);
    // Cleared after the attribute is set, so that just the notification's effect is compared.
    g_requests.clear();
    // Sent out by the device and not to the object, so it arrives only if the object is listening
    // to its device.
    object_notify(&device_->ob, gensym("resend_TreloAPI_ids"), nullptr);
    EXPECT_EQ(g_requests, persistence ? std::vector<std::string>{} : std::vector<std::string>{"mod_set_id 5"});
  }
  g_requests.clear();
  object_notify(&device_->ob, gensym("deviceready"), nullptr);
  EXPECT_EQ(g_requests, std::vector<std::string>{"depth 0 1"});
}

TEST_F(TreloModulate, TheIndexNamesTheParameterOrStopsTheEvents) {
  // Index 2 must turn up in the event's parameter number; -1 must silence the object although it
  // is mapped and fed.
  for (long index : {2L, -1L}) {
    SCOPED_TRACE(index);
    g_events.clear();
    t_object *x = modulate("", index);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_attr_getlong(x, gensym("lastindex")), index);
    map(x, 5);
    g_table.assign(256, 0.5);
    feed(x);
    zelaudio_startchain(48000, 64);
    vectors(2);
    zelaudio_stopchain();
    if (index < 0) {
      EXPECT_TRUE(g_events.empty());
    } else {
      // The two vectors carry 128 equal samples, so a single event is expected.
      ASSERT_EQ(g_events.size(), 1u);
      EXPECT_EQ(g_events[0].parameter, 3000002);
    }
    // The object goes before the receiver its outlet points to. g_modulate and receiver_ are
    // cleared so that the next pass and TearDown() do not touch freed memory.
    object_free(box_);
    g_modulate = nullptr;
    if (receiver_) object_free(receiver_);
    receiver_ = nullptr;
  }
}

// Events the signal routine writes for a table, at 48 kHz in vectors of 64.
TEST_F(TreloModulate, SignalChangesBecomeEventsNoOftenerThanTheSmoothing) {
  struct Case {
    const char *what;
    double smoothing;
    std::vector<double> table;
    long vectors;
    long maxEvents;        // -1: no limit checked
    double minSpacingMs;   // between consecutive events
    double ramp;
  };
  std::vector<double> changing(48000);
  // A ramp: every sample differs from every earlier one.
  for (size_t i = 0; i < changing.size(); ++i) changing[i] = -0.99 + 1.98 * (double)i / (double)changing.size();
  // 750 vectors of 64 are 48000 samples, one second, so 10 ms between events allows at most 100.
  // The signal routine uses whole milliseconds: 10.7 must behave like 10.
  const Case cases[] = {
      {"constant", 1, std::vector<double>(6400, 0.3), 100, 1, 0, 1},
      {"smoothing 10", 10, changing, 750, 100, 10, 10},
      {"smoothing 10.7: ramp and hold of 10 ms", 10.7, changing, 750, 100, 10, 10},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    g_events.clear();
    g_schedtime = 0;
    t_object *x = modulate();
    ASSERT_NE(x, nullptr);
    object_attr_setfloat(x, gensym("smoothing"), c.smoothing);
    map(x, 5);
    g_table = c.table;
    feed(x);
    zelaudio_startchain(48000, 64);
    vectors(c.vectors);
    zelaudio_stopchain();
    ASSERT_FALSE(g_events.empty());
    EXPECT_LE((long)g_events.size(), c.maxEvents);
    for (size_t i = 0; i < g_events.size(); ++i) {
      EXPECT_DOUBLE_EQ(g_events[i].ramp, c.ramp) << i;
      // 10 ms are 480 samples, or 7.5 vectors, so every other event falls in the middle of a
      // vector. The spacing comes out even only if the time includes the sample's offset in its
      // vector.
      if (i > 0) EXPECT_NEAR(g_events[i].time - g_events[i - 1].time, c.minSpacingMs, 1e-9) << i;
    }
    object_free(box_);
    g_modulate = nullptr;
    object_free(receiver_);
    receiver_ = nullptr;
    object_obex_chuck(patcher_, gensym("##plugdevice##"));
    object_obex_chuck(patcher_, gensym("##pluginterface##"));
    object_free(patcher_);
    patcher_ = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher_, nullptr);
    object_obex_store(patcher_, gensym("##plugdevice##"), &device_->ob);
    object_obex_store(patcher_, gensym("##pluginterface##"), &iface_->ob);
  }
}

TEST_F(TreloModulate, WithoutSmoothingEveryChangeIsWrittenInBatchesOf32) {
  t_object *x = modulate();
  ASSERT_NE(x, nullptr);
  object_attr_setfloat(x, gensym("smoothing"), 0);
  map(x, 5);
  g_table.clear();
  // 100 different values from -0.9 to 0.585, all inside the range from -1 to 1, so clipping cannot
  // make two of them equal.
  for (int i = 0; i < 100; ++i) g_table.push_back(-0.9 + i * 0.015);
  // Filled up with the last value because the source plays 0 after its table, which would count as
  // one more change.
  g_table.resize(128, g_table.back());
  feed(x);
  zelaudio_startchain(48000, 128);
  g_schedtime = 500;
  run(128);
  // 100 changes fill three batches of 32 and leave 4 for the last.
  EXPECT_EQ(g_batches, (std::vector<long>{32, 32, 32, 4}));
  ASSERT_EQ(g_events.size(), 100u);
  for (size_t j = 0; j < g_events.size(); ++j) {
    // Each event is stamped with its own sample: number 48 comes 1 ms after the vector's start, at
    // 501.
    EXPECT_DOUBLE_EQ(g_events[j].time, 500 + (double)j * 1000 / 48000) << j;
    EXPECT_DOUBLE_EQ(g_events[j].ramp, 0) << j;
  }
}

TEST_F(TreloModulate, SignalValuesAreClippedAndNanIsTheBottom) {
  t_object *x = modulate();
  ASSERT_NE(x, nullptr);
  object_attr_setfloat(x, gensym("smoothing"), 0);
  map(x, 5);
  // 2 becomes 1 and -3 becomes -1. The NaN also counts as -1, which is no change after the -3, so
  // it adds no event, and 0.25 gives the third and last one.
  g_table = {2, -3, std::nan(""), 0.25};
  g_table.resize(64, 0.25);
  feed(x);
  zelaudio_startchain(48000, 64);
  run(64);
  std::vector<float> values;
  for (const t_parambuffer_event &e : g_events) values.push_back(e.value);
  EXPECT_EQ(values, (std::vector<float>{1, -1, 0.25f}));
}

TEST_F(TreloModulate, NumbersAreStampedAtTheVectorAndHeldByTheWholeSmoothing) {
  t_object *x = modulate();
  ASSERT_NE(x, nullptr);
  object_attr_setfloat(x, gensym("smoothing"), 10.7);
  map(x, 5);
  zelaudio_startchain(48000, 64);
  // A new number before each vector; times count vectors.
  std::vector<double> times;
  for (long v = 0; v < 12; ++v) {
    object_method_typed(x, gensym("float"), 1, std::vector<t_atom>{num(v % 2 ? 0.5 : -0.5)}.data(), nullptr);
    // Whole numbers in place of milliseconds, so that an event's time is the number of the vector
    // that wrote it.
    g_schedtime = (double)v;
    run(64);
  }
  for (const t_parambuffer_event &e : g_events) {
    times.push_back(e.time);
    // Numbers keep the fraction of the smoothing in their ramp, unlike signals, where 10.7 gives
    // 10.
    EXPECT_DOUBLE_EQ(e.ramp, 10.7);
  }
  // Held 513 samples: free again at sample 1 of vector 8, whose number is
  // the one last sent, so the next event comes with vector 9's; a hold of
  // 480 would have let vector 7's through.
  EXPECT_EQ(times, (std::vector<double>{0, 9}));
}

TEST_F(TreloModulate, ListsQueueValueAndRampForTheAudioThread) {
  t_object *x = modulate();
  ASSERT_NE(x, nullptr);
  map(x, 5);
  zelaudio_startchain(48000, 64);
  run(64);  // the mapping settles
  g_events.clear();
  t_atom pair[2] = {num(0.5), num(-10)};
  object_method_typed(x, gensym("list"), 2, pair, nullptr);
  // A list of three is not a value and ramp pair and must leave no event.
  t_atom three[3] = {num(0.1), num(1), num(2)};
  object_method_typed(x, gensym("list"), 3, three, nullptr);
  run(64);
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_FLOAT_EQ(g_events[0].value, 0.5f);
  EXPECT_DOUBLE_EQ(g_events[0].ramp, 0) << "a ramp below 0 is 0";
  // The queue holds 64 items; the 65th is dropped.
  g_events.clear();
  // All 65 are sent without running the chain in between, since a vector would empty the queue.
  // The 64 events that follow from one vector also show that smoothing does not thin out lists.
  for (int i = 0; i < 65; ++i) {
    t_atom item[2] = {num(i * 0.01), num(1)};
    object_method_typed(x, gensym("list"), 2, item, nullptr);
  }
  run(64);
  EXPECT_EQ(g_events.size(), 64u);
}

TEST_F(TreloModulate, NoPerformRoutineWithoutThePluginContext) {
  for (bool withInterface : {false, true}) {
    SCOPED_TRACE(withInterface);
    // First pass: no interface in the patcher at all. Second pass: an interface whose plugcontext
    // is 0. Neither may lead to events, even from a mapped object with a signal.
    if (!withInterface) object_obex_chuck(patcher_, gensym("##pluginterface##"));
    iface_->plugcontext = withInterface ? 0 : 1;
    g_events.clear();
    t_object *x = modulate();
    ASSERT_NE(x, nullptr);
    map(x, 5);
    g_table.assign(128, 0.5);
    feed(x);
    zelaudio_startchain(48000, 64);
    vectors(2);
    zelaudio_stopchain();
    EXPECT_TRUE(g_events.empty());
    // Put back for the second pass, which needs an interface to be found.
    if (!withInterface) object_obex_store(patcher_, gensym("##pluginterface##"), &iface_->ob);
    object_free(box_);
    g_modulate = nullptr;
    object_free(receiver_);
    receiver_ = nullptr;
  }
}

TEST_F(TreloModulate, AttributesAreLimited) {
  t_object *x = modulate();
  ASSERT_NE(x, nullptr);
  object_attr_setfloat(x, gensym("smoothing"), -5);
  EXPECT_EQ(object_attr_getfloat(x, gensym("smoothing")), 0);
  object_attr_setfloat(x, gensym("smoothing"), 1e12);
  // The upper limit is read back and not written here as a number; a still larger request must
  // then give the same value.
  const double longest = object_attr_getfloat(x, gensym("smoothing"));
  EXPECT_GT(longest, 0);
  EXPECT_LT(longest, 1e12);
  object_attr_setfloat(x, gensym("smoothing"), 2e12);
  EXPECT_EQ(object_attr_getfloat(x, gensym("smoothing")), longest);
  object_attr_setfloat(x, gensym("depth"), 2);
  EXPECT_FLOAT_EQ((float)object_attr_getfloat(x, gensym("depth")), 1);
  object_attr_setfloat(x, gensym("depth"), -1);
  EXPECT_FLOAT_EQ((float)object_attr_getfloat(x, gensym("depth")), 0);
}

TEST_F(TreloModulate, ADepthChangeIsSentAndResendsTheCurrentValue) {
  t_object *x = modulate();
  ASSERT_NE(x, nullptr);
  map(x, 5);
  // Six vectors of table for the four that run, so the source does not drop to 0 and cause an
  // event of its own.
  g_table.assign(64 * 6, 0.4);
  feed(x);
  zelaudio_startchain(48000, 64);
  vectors(2);
  ASSERT_EQ(g_events.size(), 1u);
  g_requests.clear();
  object_attr_setfloat(x, gensym("depth"), 0.25);
  EXPECT_EQ(g_requests, std::vector<std::string>{"depth 0 0.25"});
  // The signal is still 0.4, so the second event can come only from the depth change.
  vectors(2);
  ASSERT_EQ(g_events.size(), 2u);
  EXPECT_FLOAT_EQ(g_events[1].value, 0.4f);
}

TEST_F(TreloModulate, PersistenceIsOffInTheDeviceTypesThatCannotKeepIt) {
  // Four characters packed into one number, the first in the highest byte. Stored before the
  // object is made, so that it is there when the object sets up its attributes.
  object_obex_storelong(patcher_, gensym("###tzdvtype###"), (t_atom_long)('n' << 24 | 'a' << 16 | 't' << 8 | 't'));
  t_object *x = modulate();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_attr_getlong(x, gensym("_persistence")), 0);
  EXPECT_EQ(object_attr_getdisabled(x, gensym("_persistence")), 1);
}

// Returns null when the patcher has no table, which callers must check.
t_hashtab *modulateTable(t_object *holder) {
  t_object *table = nullptr;
  return object_obex_lookup(holder, gensym("_modulate_hash"), &table) == KERR_NONE
             ? reinterpret_cast<t_hashtab *>(table)
             : nullptr;
}

TEST_F(TreloModulate, TheObjectLeavesTheTableItEnteredEvenInANestedDevice) {
  // A device patcher inside another patcher: the hub holder is the device
  // patcher, not the top one.
  const std::string doc =
      R"({"patcher":{"boxes":[{"box":{"zelclass":"newobj","text":"p dev","id":"obj-1","patcher":{"boxes":[]}}}]}})";
  // The kernel keeps the current patcher in this symbol. It is cleared so that the loaded document
  // becomes a top patcher and not a child of one left there.
  gensym("#P")->s_thing = nullptr;
  t_object *top = jpatcher_load_frombuffer(nullptr, 0, doc.c_str(), (long)doc.size(), 0, nullptr);
  gensym("#P")->s_thing = nullptr;
  ASSERT_NE(top, nullptr);
  t_object *inner = jbox_get_object(jpatcher_get_firstobject(top));
  ASSERT_NE(inner, nullptr);
  // Only the inner patcher gets the device, which tells it apart from the top one as the place to
  // look.
  object_obex_store(inner, gensym("##plugdevice##"), &device_->ob);
  ASSERT_EQ(jpatcher_get_hubholder(inner), inner);
  t_object *box = newobject_sprintf(inner, "@zelclass newobj @text \"trelo.modulate~\"");
  ASSERT_NE(box, nullptr);
  // Pending tasks are run before the table is looked up, since the object's start-up may be
  // waiting among them.
  sched_dequeue();
  t_hashtab *table = modulateTable(inner);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(hashtab_getsize(table), 1);
  jpatcher_deleteobj(inner, box);
  EXPECT_EQ(hashtab_getsize(table), 0) << "the freed object is no longer where the host reads";
  // The device belongs to the fixture and is freed in TearDown(), so it must leave the inner
  // patcher's table before top is freed.
  object_obex_chuck(inner, gensym("##plugdevice##"));
  object_free(top);
}

TEST_F(TreloModulate, MessagesFromAnotherThreadWhileTheAudioRuns) {
  t_object *x = modulate();
  ASSERT_NE(x, nullptr);
  map(x, 5);
  zelaudio_startchain(48000, 64);
  std::atomic<bool> done{false};
  // Sends 2000 numbers and 2000 lists while this thread runs the chain, so both ways into the
  // object are used during perform calls. There must be no ASSERT before the join: returning with
  // the thread still joinable would end the program.
  std::thread messages([&] {
    for (int i = 0; i < 2000; ++i) {
      t_atom v = num((i % 20) * 0.05 - 0.5);
      object_method_typed(x, gensym("float"), 1, &v, nullptr);
      t_atom pair[2] = {num(0.1), num(0)};
      object_method_typed(x, gensym("list"), 2, pair, nullptr);
    }
    done = true;
  });
  long vectors = 0;
  // At least 10 vectors run even if the messages are all sent before the loop gets going.
  while (!done || vectors < 10) {
    run(64);
    ++vectors;
  }
  messages.join();
  // One more vector after the join takes up what the thread left waiting.
  run(64);
  EXPECT_FALSE(g_events.empty());
}

}  // namespace
}  // namespace zel::test::specta
