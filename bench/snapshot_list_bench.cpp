// A snapshot list grown the way the sidebar grows it: for each new entry a
// free name is proposed ("proposename") and the snapshot is added under it
// ("addsnapshot"), at 1,000, 4,000 and 16,000 entries, with the heap bytes
// the list holds per entry. Runtime edition: snapshots stay embedded, no
// file is written.
//
// Before, each proposal compared its candidates with every snapshot,
// reached by walking the list from its head, and counted its candidates up
// from 1: 16,000 entries took 10.4 s (issue report). The names are now
// counted in an index, the entries reached by position and the count goes
// on from the last number found. RelWithDebInfo on the shared machine
// under load (about 30), with the test suite running: 1,000 / 4,000 /
// 16,000 entries 86 / 264 / 1,268 ms (27 / 100 / 455 ms CPU), about 8.8 KB
// held per entry, which is unchanged.
//
// Memory: each entry is three dictionaries (the container, the snapshot,
// its payload), which held 8.6 / 8.7 / 8.8 KB per entry against 0.27 KB of
// saved text per entry (BM_SaveAndRead gives both, for a list read back
// from its saved text: 8.5 / 8.8 KB). Kept entries now hold their few keys
// in a one-slot table: 6.0 / 6.1 / 6.1 KB added, 5.9 / 6.1 KB read back.
// What remains is the kernel dictionary's own cost, about 285 bytes a key
// and 0.9 KB a dictionary. Time, load about 14, RelWithDebInfo: adding
// 1,000 / 4,000 / 16,000 entries 25 / 96 / 431 ms -> 31 / 120 / 503 ms for
// the extra copy; reading 16,000 back 345 -> 381 ms.
//
// Entries no one asked a dictionary of are now kept flat, their keys and
// values in one block (heaptrack, 16,000 entries: 24.2 MB of entry blocks,
// 8.9 MB of order lists, 8.1 MB of order elements, 5.0 MB of dictionary
// records and 2.7 MB of mutexes gave way to 5.4 MB of flat entries): 3.38 /
// 3.47 / 3.54 KB -> 0.51 / 0.60 / 0.67 KB per entry added, 3.28 / 3.54 ->
// 0.41 / 0.67 KB read back. What remains beside the 0.34 KB of the entry is
// its names and ids, interned as symbols, and the symbol table's growth.
// Load about 6: adding 16,000 269 -> 247 ms, reading back 147 -> 135 ms.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>

#include <string>

#include "bench/bench_support.h"
#include "zel/jsonwriter.h"
#include "zel/snapshot.h"

namespace {

struct Owner {
  t_object ob;
  void *store;
  double value;
};

void *canSnapshot(Owner *) { return (void *)1; }
t_symbol *snapshotName(Owner *) { return gensym("owner"); }
void createPayload(Owner *x, t_symbol **type, t_symbol **subtype, t_symbol **origin, t_dictionary **payload) {
  *type = gensym("patcher");
  *subtype = gensym("Undefined");
  *origin = gensym("owner");
  *payload = dictionary_new();
  dictionary_appendfloat(*payload, gensym("value"), x->value);
}
void applyPayload(Owner *, t_dictionary *) {}

t_class *ownerClass() {
  static t_class *c = [] {
    t_class *k = class_new("benchsnapowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    class_obexoffset_set(k, offsetof(Owner, store));
    class_addmethod(k, zel_bench::asMethod(canSnapshot), "cansnapshot", atomtype_cant, 0);
    class_addmethod(k, zel_bench::asMethod(snapshotName), "snapshotname", atomtype_cant, 0);
    class_addmethod(k, zel_bench::asMethod(createPayload), "createsnapshotpayload", atomtype_cant, 0);
    class_addmethod(k, zel_bench::asMethod(applyPayload), "applysnapshotpayload", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

void BM_ProposeAndAdd(benchmark::State &state) {
  zel_bench::startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, "/tmp/zel-snapshot-bench-XXXXXX");
  const long entries = (long)state.range(0);
  size_t held = 0;
  for (auto _ : state) {
    auto *o = static_cast<Owner *>(object_alloc(ownerClass()));
    t_symbol *types[] = {gensym("patcher"), gensym("list")};
    snapshotlist_setup(&o->ob, nullptr, nullptr, 2, types, nullptr, 0);
    const size_t before = mallinfo2().uordblks;
    for (long i = 0; i < entries; ++i) {
      auto *name = static_cast<t_symbol *>(object_method(o, gensym("proposename"), (void *)-1));
      o->value = (double)i;
      t_atom a[2];
      atom_setlong(&a[0], i);
      atom_setsym(&a[1], name);
      object_method_typed(o, gensym("addsnapshot"), 2, a, nullptr);
    }
    held = mallinfo2().uordblks - before;
    state.PauseTiming();
    object_free(o);
    state.ResumeTiming();
  }
  state.counters["bytes_per_entry"] = (double)held / (double)entries;
}
BENCHMARK(BM_ProposeAndAdd)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A list of that many entries saved with its owner's document and read back
// into a new owner, as opening the document does: the bytes the read list
// holds per entry against the bytes of saved text per entry.
void BM_SaveAndRead(benchmark::State &state) {
  zel_bench::startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, "/tmp/zel-snapshot-bench-XXXXXX");
  const long entries = (long)state.range(0);
  t_symbol *types[] = {gensym("patcher"), gensym("list")};
  auto *source = static_cast<Owner *>(object_alloc(ownerClass()));
  snapshotlist_setup(&source->ob, nullptr, nullptr, 2, types, nullptr, 0);
  for (long i = 0; i < entries; ++i) {
    source->value = (double)i;
    object_method_typed(source, gensym("addsnapshot"), 0, nullptr, nullptr);
  }
  t_object *list = nullptr;
  object_obex_lookup(source, gensym("snapshotlist"), &list);
  t_dictionary *saved = dictionary_new();
  snapshotlist_appendtodictionary(list, saved);
  size_t textBytes = 0;
  if (t_jsonwriter *w = jsonwriter_new()) {
    t_handle text = nullptr;
    if (jsonwriter_writedictionary(w, saved) == 0 && jsonwriter_getoutput(w, &text) == 0 && text && *text)
      textBytes = std::strlen(*text);
    object_free(w);  // the text is the writer's
  }
  size_t held = 0;
  for (auto _ : state) {
    auto *o = static_cast<Owner *>(object_alloc(ownerClass()));
    const size_t before = mallinfo2().uordblks;
    snapshotlist_setup(&o->ob, nullptr, nullptr, 2, types, saved, 0);
    held = mallinfo2().uordblks - before;
    state.PauseTiming();
    object_free(o);
    state.ResumeTiming();
  }
  object_free(saved);
  object_free(source);
  state.counters["bytes_per_entry"] = (double)held / (double)entries;
  state.counters["saved_bytes_per_entry"] = (double)textBytes / (double)entries;
}
BENCHMARK(BM_SaveAndRead)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
