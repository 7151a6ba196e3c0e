// Message lists of 10,000 messages: parsing text, rendering it, evaluating
// it to a bound receiver, and reading a binary file (MB/s).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "kernel/core/binbuf_internal.h"
#include "kernel/core/class_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/binbuf.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/path.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// Number of text lines, not of deliveries: each line holds two messages, so evaluating the list
// makes 2 x 10,000 = 20,000 calls.
constexpr int kMessages = 10000;

std::string messages() {
  std::string text;
  for (int i = 0; i < kMessages; ++i)
    text += "bench_r set " + std::to_string(i) + " 0.5 word" + std::to_string(i % 50) + ", bang;\n";
  return text;
}

struct Counter {
  // Must stay the first member: the memory from object_alloc is cast to Counter, and the object
  // header has to lie at its start.
  t_object ob;
  long calls;
};

// Serves both "set" and "bang". It is registered as atomtype_gimme, so it takes selector, count
// and atoms, and ignores them to keep the receiver's own work minimal.
void *countCall(Counter *x, t_symbol *, long, t_atom *) {
  ++x->calls;
  return x;
}

// A receiver bound to "bench_r" that counts what it gets.
Counter *boundCounter() {
  // The static initializer registers the class and makes the object once, however many benchmarks
  // call this. The count therefore runs on from one benchmark to the next.
  static Counter *counter = [] {
    obex_init();
    t_class *c = class_new("binbufbench_counter", nullptr, nullptr, sizeof(Counter), nullptr, 0);
    for (const char *sel : {"set", "bang"}) class_addmethod(c, zel::asMethod(countCall), sel, atomtype_gimme, 0);
    class_register(gensym("nobox"), c);
    auto *x = static_cast<Counter *>(object_alloc(c));
    x->calls = 0;
    // Binding: messages addressed to "bench_r" find their receiver through the symbol's s_thing.
    gensym("bench_r")->s_thing = &x->ob;
    return x;
  }();
  return counter;
}

t_binbuf *parsed(const std::string &text) {
  t_binbuf *x = binbuf_new();
  // binbuf_text wants the address of a writable char pointer, so the const text is copied first.
  std::string copy = text;
  char *p = copy.data();
  binbuf_text(x, &p, (t_atom_long)copy.size());
  return x;
}

void freeList(t_binbuf *x) { freeobject(reinterpret_cast<t_object *>(x)); }

}  // namespace

static void BM_BinbufText(benchmark::State &state) {
  boundCounter();
  const std::string text = messages();
  t_binbuf *x = binbuf_new();
  for (auto _ : state) {
    // The copy is made inside the loop, so its cost is part of the measured time.
    std::string copy = text;
    char *p = copy.data();
    benchmark::DoNotOptimize(binbuf_text(x, &p, (t_atom_long)copy.size()));
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
  freeList(x);
}
BENCHMARK(BM_BinbufText)->Unit(benchmark::kMillisecond);

static void BM_BinbufTotext(benchmark::State &state) {
  boundCounter();
  t_binbuf *x = parsed(messages());
  // One handle serves all iterations, which keeps its creation and release out of the timing.
  t_handle h = sysmem_newhandle(0);
  for (auto _ : state) {
    t_ptr_size size = 0;
    benchmark::DoNotOptimize(binbuf_totext(x, h, &size));
  }
  sysmem_freehandle(h);
  freeList(x);
}
BENCHMARK(BM_BinbufTotext)->Unit(benchmark::kMillisecond);

static void BM_BinbufEval(benchmark::State &state) {
  Counter *counter = boundCounter();
  t_binbuf *x = parsed(messages());
  for (auto _ : state) benchmark::DoNotOptimize(binbuf_eval(x, 0, nullptr, nullptr));
  state.SetItemsProcessed(state.iterations() * kMessages * 2);
  benchmark::DoNotOptimize(counter->calls);
  freeList(x);
}
BENCHMARK(BM_BinbufEval)->Unit(benchmark::kMillisecond);

// A list built one message at a time, as the patcher writer and the text
// readers build theirs.
void BM_BinbufInsertOneByOne(benchmark::State &state) {
  // Hides the messages() function within this benchmark.
  const long messages = (long)state.range(0);
  t_atom atoms[4];
  atom_setsym(&atoms[0], gensym("#X"));
  atom_setsym(&atoms[1], gensym("obj"));
  atom_setlong(&atoms[2], 10);
  atom_setfloat(&atoms[3], 2.5);
  for (auto _ : state) {
    // Creating and freeing the list is timed too, so every iteration grows a list from empty.
    t_binbuf *b = binbuf_new();
    for (long i = 0; i < messages; ++i) binbuf_insert(b, nullptr, 4, atoms);
    freeobject(reinterpret_cast<t_object *>(b));
  }
  state.SetItemsProcessed((int64_t)state.iterations() * messages);
}
// The sizes differ by a factor of 100: if the cost per insertion is constant, the time grows about
// 100 times and items per second stay level.
BENCHMARK(BM_BinbufInsertOneByOne)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_BinbufReadBinaryFile(benchmark::State &state) {
  boundCounter();
  // mkdtemp replaces the X's in place, so this must be a writable array; afterwards it holds the
  // real folder name.
  char folder[] = "/tmp/zel-binbuf-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  short path = 0;
  char name[MAX_PATH_CHARS];
  const std::string text = std::string("Root:") + folder;
  if (path_frompathname(text.c_str(), &path, name) != 0) {
    state.SkipWithError("no path id for the folder");
    return;
  }
  t_binbuf *x = parsed(messages());
  binbuf_write(x, "bench.zelb", path, 1);
  const std::string file = std::string(folder) + "/bench.zelb";
  // The rate is based on the size of the file on disk, as the binary form need not be as long as
  // the text.
  t_ptr_uint bytes = 0;
  path_getfilesize("bench.zelb", path, &bytes);
  for (auto _ : state) benchmark::DoNotOptimize(binbuf_read(x, "bench.zelb", path, 1));
  state.SetBytesProcessed(state.iterations() * (int64_t)bytes);
  freeList(x);
  // The file goes first, because rmdir removes only empty folders.
  unlink(file.c_str());
  rmdir(folder);
}
BENCHMARK(BM_BinbufReadBinaryFile)->Unit(benchmark::kMillisecond);
