// array.tobuffer and array.frombuffer against a plain buffer of this
// test's own: interleaved 32-bit floats, published through the six engine
// functions the objects look up by symbol.

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "kernel/sys/sched_internal.h"
#include "tests/objects/data/array_ops_testing.h"
#include "zel/host/method.h"

namespace zel::test {
namespace {

struct TestBuffer {
  t_object ob;
  t_atom_long frames, channels;
  // Interleaved, so channel c of frame f sits at f * channels + c. It is a pointer because
  // object_alloc runs no C++ constructors: the fixture creates the vector in buffer() and deletes
  // it in TearDown or when the name is reused.
  std::vector<float> *samples;
  long dirty;
  long resizes;
  bool lockFails;
  // Locks still held: lockSamples adds one, unlockSamples takes one away, and it has to be back at
  // 0 after each operation.
  long locked;
};

struct TestRef {
  t_object ob;
  TestBuffer *buffer;
};

// The name table that refNew searches. It outlives a single test, so TearDown has to empty it or
// the next test would find freed buffers.
std::map<std::string, TestBuffer *> &buffers() {
  static std::map<std::string, TestBuffer *> named;
  return named;
}

// Resizing clears every sample to 0 instead of keeping the old content. The tests of deferred
// writes rely on this: zeros mean resized but not yet written. With fewer than two arguments
// nothing changes and no resize is counted.
void sizeinsamps(TestBuffer *b, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2) return;
  b->frames = atom_getlong(argv);
  b->channels = atom_getlong(argv + 1);
  b->samples->assign((size_t)(b->frames * b->channels), 0.0f);
  ++b->resizes;
}
void dirty(TestBuffer *b) { ++b->dirty; }

// The static initialiser registers the class once, on first use. There is no constructor method,
// so instances come from object_alloc and the caller fills in the fields.
t_class *bufferClass() {
  static t_class *c = [] {
    t_class *k = class_new("arraytest_buffer", nullptr, nullptr, sizeof(TestBuffer), nullptr, 0);
    class_addmethod(k, zel::asMethod(sizeinsamps), "sizeinsamps", atomtype_gimme, 0);
    class_addmethod(k, zel::asMethod(dirty), "dirty", 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}
t_class *refClass() {
  static t_class *c = [] {
    t_class *k = class_new("arraytest_bufferref", nullptr, nullptr, sizeof(TestRef), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// The name is looked up once, when the reference is made. An unknown name still gives a valid
// reference, one whose buffer is null.
t_object *refNew(t_object *, t_symbol *name) {
  auto *r = static_cast<TestRef *>(object_alloc(refClass()));
  auto it = buffers().find(name->s_name);
  r->buffer = it == buffers().end() ? nullptr : it->second;
  return &r->ob;
}
// A null result is how an unknown buffer name reaches the object under test.
t_object *refGetObject(t_object *ref) {
  TestBuffer *b = reinterpret_cast<TestRef *>(ref)->buffer;
  return b ? &b->ob : nullptr;
}
t_atom_long frameCount(t_object *b) { return reinterpret_cast<TestBuffer *>(b)->frames; }
t_atom_long channelCount(t_object *b) { return reinterpret_cast<TestBuffer *>(b)->channels; }
// Null means that the lock failed, and such a call is not counted, so no unlock may follow it. An
// empty vector may return null from data(), so a buffer of 0 frames gives the address of a static
// float instead and still counts as locked.
float *lockSamples(t_object *o) {
  auto *b = reinterpret_cast<TestBuffer *>(o);
  if (b->lockFails) return nullptr;
  ++b->locked;
  static float none;
  return b->samples->empty() ? &none : b->samples->data();
}
void unlockSamples(t_object *o) { --reinterpret_cast<TestBuffer *>(o)->locked; }

// Each function pointer is stored in the s_thing of a global symbol, disguised as an object.
// Symbols outlive a test, so once one test has published, the functions stay published for the
// rest of the program; calling this again stores the same pointers.
void publishEngine() {
  gensym("##buffer_ref_new##")->s_thing = reinterpret_cast<t_object *>(&refNew);
  gensym("##buffer_ref_getobject##")->s_thing = reinterpret_cast<t_object *>(&refGetObject);
  gensym("##buffer_getframecount##")->s_thing = reinterpret_cast<t_object *>(&frameCount);
  gensym("##buffer_getchannelcount##")->s_thing = reinterpret_cast<t_object *>(&channelCount);
  gensym("##buffer_locksamples##")->s_thing = reinterpret_cast<t_object *>(&lockSamples);
  gensym("##buffer_unlocksamples##")->s_thing = reinterpret_cast<t_object *>(&unlockSamples);
}

// Samples interleaved, "%g" each.
std::string samplesText(const TestBuffer *b) {
  std::string out;
  for (float f : *b->samples) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", f);
    out += (out.empty() ? "" : " ") + std::string(buf);
  }
  return out;
}

class ArrayBuffer : public ArrayOpsTest {
 protected:
  // The lock balance of each buffer is checked before it is freed. The samples go first, since the
  // only pointer to them lies inside the object.
  void TearDown() override {
    for (auto &[name, b] : buffers()) {
      EXPECT_EQ(b->locked, 0) << name << " left locked";
      delete b->samples;
      freeobject(&b->ob);
    }
    buffers().clear();
    ArrayOpsTest::TearDown();
  }
  // A buffer named name of frames x channels, sample i set to fill(i).
  TestBuffer *buffer(const std::string &name, t_atom_long frames, t_atom_long channels, float (*fill)(size_t)) {
    // For a new name operator[] inserts a null entry, which the assignment at the end replaces.
    // For a known name the old buffer is freed here, as happens on each table row after the first.
    if (TestBuffer *old = buffers()[name]) {
      delete old->samples;
      freeobject(&old->ob);
    }
    auto *b = static_cast<TestBuffer *>(object_alloc(bufferClass()));
    b->frames = frames;
    b->channels = channels;
    b->samples = new std::vector<float>((size_t)(frames * channels));
    for (size_t i = 0; i < b->samples->size(); ++i) (*b->samples)[i] = fill(i);
    b->dirty = b->resizes = b->locked = 0;
    b->lockFails = false;
    buffers()[name] = b;
    return b;
  }
  // Taking the console lines also discards them, so a test calls console_.take() before the step
  // it checks to leave out earlier messages.
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const ConsoleLine &l : console_.take())
      if (l.kind == postkind_error) out.push_back(l.text);
    return out;
  }
  // Runs queued main-thread handlers until none is reported. The limit of 1000 rounds keeps a
  // handler that queues itself again from hanging the test.
  static void drain() {
    for (int i = 0; i < 1000 && zel::sched::runMainHandlers(0); ++i) {
    }
  }
};

// A constant background: after a write, each 9 left over marks a sample that was not touched.
float nines(size_t) { return 9; }
// Each sample tells its own index, so a wrong stride or offset shows in the output. The halves are
// exact in a float and print exactly with "%g".
float halves(size_t i) { return (float)i + 0.5f; }

// Runs first: nothing is published yet in this program.
TEST_F(ArrayBuffer, WithoutTheEngineFunctionsNothingHappensButOneError) {
  for (const char *cls : {"array.tobuffer", "array.frombuffer"}) {
    SCOPED_TRACE(cls);
    console_.take();
    t_object *x = make(cls, "somebuffer");
    const bool to = std::string(cls) == "array.tobuffer";
    // array.tobuffer has one outlet, for the success flag, and is driven by a list;
    // array.frombuffer has two and is driven by a bang.
    watch(x, to ? 1 : 2);
    input(x, 0, to ? "1 2 3" : "bang");
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(errors(), std::vector<std::string>{"can't resolve Tov methods"});
  }
}

TEST_F(ArrayBuffer, WritesTable) {
  publishEngine();
  // heard is the success flag from outlet 0, and dirty the number of dirty messages the buffer
  // gets: 1 after a write, 0 when the request is turned down.
  struct Case {
    const char *name;
    t_atom_long frames, channels;
    const char *args, *input;
    std::vector<std::string> heard;
    const char *samples;
    std::vector<std::string> errors;
    long dirty;
  };
  const char *kBadFormat = "bad format of input array, only values or arrays are permitted";
  // Values that do not fit are dropped without an error: with 10 frames and offset 8, the input 1
  // 2 3 writes frames 8 and 9 and still reports 1. Each array fills one channel, so [1 2 3 4] [5 6
  // 7 8] interleaves to 1 5 2 6 3 7 4 8. Offset and channel start are both checked, so two bad
  // values give two errors. The last offset lies just below the 64-bit maximum, where arithmetic
  // on it could wrap round.
  const std::vector<Case> cases = {
      {"three values", 10, 1, "b", "1 2 3", {"0: int 1"}, "1 2 3 9 9 9 9 9 9 9", {}, 1},
      {"frame offset 8", 10, 1, "b @frameoffset 8", "1 2 3", {"0: int 1"}, "9 9 9 9 9 9 9 9 1 2", {}, 1},
      {"frame length 2", 10, 1, "b @framelength 2", "1 2 3", {"0: int 1"}, "1 2 9 9 9 9 9 9 9 9", {}, 1},
      {"two channels", 4, 2, "b", "[1 2 3 4] [5 6 7 8]", {"0: int 1"}, "1 5 2 6 3 7 4 8", {}, 1},
      {"two arrays, one channel", 4, 1, "b", "[1 2 3 4] [5 6 7 8]", {"0: int 1"}, "1 2 3 4", {}, 1},
      {"second channel", 2, 2, "b @channelstart 1", "1 2", {"0: int 1"}, "9 1 9 2", {}, 1},
      {"a symbol writes 0", 3, 1, "b", "1 x 3", {"0: int 1"}, "1 0 3", {}, 1},
      {"array then number", 3, 1, "b", "[1 2] 3", {"0: int 0"}, "9 9 9", {kBadFormat}, 0},
      {"offset at the end", 10, 1, "b @frameoffset 10", "1", {"0: int 0"}, "9 9 9 9 9 9 9 9 9 9",
       {"bad offset, buffer is too short"}, 0},
      {"offset 0 never fails", 2, 1, "b @frameoffset 0", "1 2 3", {"0: int 1"}, "1 2", {}, 1},
      {"channel past the end", 2, 2, "b @channelstart 2", "1", {"0: int 0"}, "9 9 9 9",
       {"bad channel start, buffer is too short"}, 0},
      {"both bad", 2, 2, "b @frameoffset 5 @channelstart 3", "1", {"0: int 0"}, "9 9 9 9",
       {"bad offset, buffer is too short", "bad channel start, buffer is too short"}, 0},
      {"no buffer name", 2, 1, "", "1", {"0: int 0"}, "9 9", {}, 0},
      {"no such buffer", 2, 1, "other", "1", {"0: int 0"}, "9 9", {}, 0},
      {"an offset that would overflow", 2, 1, "b @frameoffset 9223372036854775000", "[1 2] [3]", {"0: int 0"},
       "9 9", {"bad offset, buffer is too short"}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TestBuffer *b = buffer("b", c.frames, c.channels, nines);
    console_.take();
    t_object *x = make("array.tobuffer", c.args);
    ASSERT_NE(x, nullptr);
    watch(x, 1);
    input(x, 0, c.input);
    EXPECT_EQ(heard(), c.heard);
    EXPECT_EQ(samplesText(b), c.samples);
    EXPECT_EQ(errors(), c.errors);
    EXPECT_EQ(b->dirty, c.dirty);
    // Checked on each row, because the next call to buffer() frees this object before TearDown
    // could look at it.
    EXPECT_EQ(b->locked, 0);
  }
}

// A failed lock differs from the refusals in the table above: the flag is 0 but the buffer is
// still marked dirty once. The reader sends a count of 0 and an empty array, whereas for an
// unknown buffer it sends nothing.
TEST_F(ArrayBuffer, SamplesThatCannotBeLockedMarkTheBufferDirtyAndFail) {
  publishEngine();
  TestBuffer *b = buffer("b", 2, 1, nines);
  b->lockFails = true;
  t_object *x = make("array.tobuffer", "b");
  watch(x, 1);
  input(x, 0, "1 2");
  EXPECT_EQ(heard(), std::vector<std::string>{"0: int 0"});
  EXPECT_EQ(b->dirty, 1);
  t_object *r = make("array.frombuffer", "b");
  watch(r, 2);
  input(r, 0, "bang");
  EXPECT_EQ(heard(), (std::vector<std::string>{"1: int 0", "0: []"}));
}

TEST_F(ArrayBuffer, ResizeFitsTheBufferFirst) {
  publishEngine();
  // Both dimensions have to change: a plain list is one channel, so 10 x 2 becomes 100 x 1.
  TestBuffer *b = buffer("b", 10, 2, nines);
  t_object *x = make("array.tobuffer", "b @resize 1");
  watch(x, 1);
  input(x, 0, numbersText(1, 100));
  EXPECT_EQ(heard(), std::vector<std::string>{"0: int 1"});
  EXPECT_EQ(b->frames, 100);
  EXPECT_EQ(b->channels, 1);
  EXPECT_EQ(samplesText(b), numbersText(1, 100));
  // Already the right size: no resize asked.
  input(x, 0, numbersText(101, 200));
  EXPECT_EQ(b->resizes, 1);
  EXPECT_EQ(samplesText(b), numbersText(101, 200));
}

TEST_F(ArrayBuffer, AResizePastTheAllocationLimitIsRefused) {
  publishEngine();
  TestBuffer *b = buffer("b", 2, 1, nines);
  // An offset of 2000000000 plus two values needs over two billion frames, about 8 GB of 32-bit
  // floats. The refusal has to come before sizeinsamps is sent, since that would already have
  // wiped the two nines.
  t_object *x = make("array.tobuffer", "b @resize 1 @frameoffset 2000000000");
  watch(x, 1);
  console_.take();
  input(x, 0, "1 2");
  EXPECT_EQ(heard(), std::vector<std::string>{"0: int 0"});
  EXPECT_EQ(b->resizes, 0);
  EXPECT_EQ(errors().size(), 1u);
  EXPECT_EQ(samplesText(b), "9 9");
}

TEST_F(ArrayBuffer, AResizeOffTheMainThreadWritesOnTheMainThread) {
  publishEngine();
  TestBuffer *b = buffer("b", 2, 1, nines);
  t_object *x = make("array.tobuffer", "b @resize 1");
  watch(x, 1);
  input(x, 0, "1 2 3");  // stored, and written at once on this thread
  heard();
  // The join lets the checks below read the buffer without a race. By then the resize has been
  // done on the worker, giving 4 zeroed frames, while the write and the outlet message wait for
  // drain().
  std::thread([&] { input(x, 0, "4 5 6 7"); }).join();
  EXPECT_TRUE(heard().empty()) << "nothing is sent off the main thread";
  EXPECT_EQ(b->frames, 4);
  EXPECT_EQ(samplesText(b), "0 0 0 0");
  drain();
  EXPECT_EQ(heard(), std::vector<std::string>{"0: int 1"});
  EXPECT_EQ(samplesText(b), "4 5 6 7");
}

TEST_F(ArrayBuffer, TheDeferredWriteOfAFreedObjectDoesNotRun) {
  publishEngine();
  TestBuffer *b = buffer("b", 2, 1, nines);
  t_object *x = make("array.tobuffer", "b @resize 1");
  std::thread([&] {
    std::vector<t_atom> values = atoms("4 5 6 7");
    object_method_typed(x, gensym("list"), (long)values.size(), values.data(), nullptr);
  }).join();
  // Shows that the worker got as far as the resize, so that a write could really be pending when
  // the object is freed.
  EXPECT_EQ(b->frames, 4);
  // The test frees x itself, so x has to leave owned_ first, or a dangling pointer would stay in
  // the list.
  owned_.erase(std::find(owned_.begin(), owned_.end(), x));
  freeobject(x);
  drain();
  EXPECT_EQ(samplesText(b), "0 0 0 0");
  EXPECT_EQ(b->dirty, 0);
}

TEST_F(ArrayBuffer, ReadsTable) {
  publishEngine();
  struct Case {
    const char *name;
    t_atom_long frames, channels;
    const char *args;
    std::vector<std::string> heard;
    std::vector<std::string> errors;
  };
  // Sample i is i + 0.5, so in 4 x 2 channel 0 reads samples 0, 2, 4, 6 as 0.5 2.5 4.5 6.5. Offset
  // 1 with length 2 reads samples 2 and 4, then 3 and 5. Lengths and channel counts that reach too
  // far are clipped silently; a start at or past the end is an error and sends nothing, except
  // offset 0 of an empty buffer, which gives one empty array per channel.
  const std::vector<Case> cases = {
      {"stereo", 4, 2, "b", {"1: int 2", "0: [[0.5 2.5 4.5 6.5] [1.5 3.5 5.5 7.5]]"}, {}},
      {"one channel flattened", 4, 2, "b @channelcount 1 @flatsinglechannel 1", {"1: int 1", "0: [0.5 2.5 4.5 6.5]"},
       {}},
      {"one channel nested", 4, 2, "b @channelcount 1", {"1: int 1", "0: [[0.5 2.5 4.5 6.5]]"}, {}},
      {"second channel", 4, 2, "b @channelstart 1", {"1: int 1", "0: [[1.5 3.5 5.5 7.5]]"}, {}},
      {"frames 1 and 2", 4, 2, "b @frameoffset 1 @framelength 2", {"1: int 2", "0: [[2.5 4.5] [3.5 5.5]]"}, {}},
      {"length past the end", 4, 1, "b @frameoffset 2 @framelength 9", {"1: int 1", "0: [[2.5 3.5]]"}, {}},
      {"more channels than there are", 2, 2, "b @channelcount 5", {"1: int 2", "0: [[0.5 2.5] [1.5 3.5]]"}, {}},
      {"offset at the end", 4, 2, "b @frameoffset 4", {}, {"bad frame offset"}},
      {"channel at the end", 4, 2, "b @channelstart 2", {}, {"bad channel start"}},
      {"offset 0 of an empty buffer", 0, 2, "b", {"1: int 2", "0: [[] []]"}, {}},
      {"no such buffer", 4, 2, "other", {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    buffer("b", c.frames, c.channels, halves);
    console_.take();
    t_object *x = make("array.frombuffer", c.args);
    ASSERT_NE(x, nullptr);
    watch(x, 2);
    input(x, 0, "bang");
    EXPECT_EQ(heard(), c.heard);
    EXPECT_EQ(errors(), c.errors);
  }
}

TEST_F(ArrayBuffer, OneReaderSwitchesBetweenNestedAndFlatResults) {
  publishEngine();
  buffer("b", 2, 1, halves);
  t_object *x = make("array.frombuffer", "b");
  watch(x, 2);
  const char *flat = "0: [0.5 1.5]", *nested = "0: [[0.5 1.5]]";
  // The second round goes from flat back to nested on the same object, and the doubled flat bang
  // repeats a shape, so a result kept from the previous bang would show.
  for (int round = 0; round < 2; ++round) {
    object_attr_setlong(x, gensym("flatsinglechannel"), 0);
    input(x, 0, "bang");
    object_attr_setlong(x, gensym("flatsinglechannel"), 1);
    input(x, 0, "bang");
    input(x, 0, "bang");
  }
  EXPECT_EQ(heard(), (std::vector<std::string>{"1: int 1", nested, "1: int 1", flat, "1: int 1", flat, "1: int 1",
                                               nested, "1: int 1", flat, "1: int 1", flat}));
}

TEST_F(ArrayBuffer, ReadThenWriteRoundTrips) {
  publishEngine();
  TestBuffer *from = buffer("from", 3, 2, halves);
  TestBuffer *to = buffer("to", 3, 2, nines);
  t_object *r = make("array.frombuffer", "from");
  t_object *w = make("array.tobuffer", "to");
  watch(r, 2, [&](long outlet, t_symbol *s, long count, t_atom *atoms) {
    // Only outlet 0 carries the samples; outlet 1 sends the channel count, which must not be
    // written.
    if (outlet == 0) object_method_typed(w, s, count, atoms, nullptr);
  });
  input(r, 0, "bang");
  EXPECT_EQ(samplesText(to), samplesText(from));
}

}  // namespace
}  // namespace zel::test
