// Costs of dictionary reads and writes on small and large dictionaries: an
// integer read (the path of every typed getter), a store that replaces a
// present key in place, and a store of a new key (the table entry, the
// order link and the entry object), which builds a dictionary key by key;
// key-path reads through an atom array of sub-dictionaries, and comparing
// two equal dictionaries.
//
// dictionary_getlong, before -> after the key index of large dictionaries
// (the table keeps its 59 slots, so 10,000 keys used to walk chains of 170):
//   10 keys       551 -> 481 Ir   (37 -> 47 ns, the lock calls dominate)
//   10,000 keys  1312 -> 296 Ir   (1475 -> 32 ns), within 2x of 10 keys
// Building 10,000 keys (AppendlongNew/10000): 26.7 -> 2.8 ms.
//
// With the lighter list records (168 bytes, a mutex in the list's block):
// getlong 45 / 43 ns -> 60 / 34 ns at 10 / 10,000 keys (noisy, load 5-8),
// still within 2x; building 10,000 keys 3.15 -> 2.59 ms.
//
// The thirteen-key record a box writes (BoxRecord: a new dictionary given
// the keys, then freed; instructions per record from callgrind, the
// benchmark function's over the calls of boxRecordDone; times at a load of
// 18 to 20), beside std::unordered_map 3.6k Ir / 178 ns and RapidJSON
// 1.8k Ir / 122 ns in the same run:
//   a hash table of slot lists, an order list, locks in each   35.2k Ir  1.98 us
//   no table until someone asks for one, no locks but the
//   dictionary's, entries from blocks of 2, 4, 8 ... entries    11.4k Ir  0.57 us
//   order elements beside the entries in blocks of 1 (with the
//   order list), 4, 8 ..., the mutex in the dictionary's block,
//   a bit per stored key so a new key needs no walk              6.8k Ir  0.40 us
//     (at a load of 8 to 14, the peers then 154 to 178 / 112 to 116 ns)
// What is left: the dictionary's lock taken and let go for each store
// (about 90 Ir), the entry's header and the element linked, four blocks
// made and freed. Meanwhile getlong at 10 / 10,000 keys 21 / 19 -> 16 / 17
// ns, building 10,000 keys 1.48 -> 0.67 ms, comparing two of 10,000 keys
// 0.60 -> 0.44 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#ifdef ZEL_BENCH_RAPIDJSON
#include <rapidjson/document.h>
#endif

#include "kernel/core/obex_internal.h"
#include "kernel/data/dictionary_access_internal.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/dictionary_compare.h"
#include "zel/object.h"
#include "zel/symbol.h"

namespace {

std::vector<t_symbol *> keys(long n) {
  std::vector<t_symbol *> out;
  for (long i = 0; i < n; ++i) out.push_back(gensym(("bench_dict_key_" + std::to_string(i)).c_str()));
  return out;
}

t_dictionary *filled(const std::vector<t_symbol *> &k) {
  obex_init();
  t_dictionary *d = dictionary_new();
  for (size_t i = 0; i < k.size(); ++i) dictionary_appendlong(d, k[i], (t_atom_long)i);
  return d;
}

void release(t_dictionary *d) { freeobject(reinterpret_cast<t_object *>(d)); }

void BM_DictionaryGetlong(benchmark::State &state) {
  auto k = keys(state.range(0));
  t_dictionary *d = filled(k);
  size_t i = 0;
  t_atom_long value = 0;
  for (auto _ : state) {
    dictionary_getlong(d, k[i], &value);
    benchmark::DoNotOptimize(value);
    if (++i == k.size()) i = 0;
  }
  release(d);
}
BENCHMARK(BM_DictionaryGetlong)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void BM_DictionaryAppendlongReplace(benchmark::State &state) {
  auto k = keys(state.range(0));
  t_dictionary *d = filled(k);
  size_t i = 0;
  t_atom_long n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dictionary_appendlong(d, k[i], ++n));
    if (++i == k.size()) i = 0;
  }
  release(d);
}
BENCHMARK(BM_DictionaryAppendlongReplace)->Arg(10)->Arg(1000);

// Builds a dictionary of range(0) keys; timed per key added.
void BM_DictionaryAppendlongNew(benchmark::State &state) {
  auto k = keys(state.range(0));
  obex_init();
  for (auto _ : state) {
    t_dictionary *d = dictionary_new();
    for (size_t i = 0; i < k.size(); ++i) dictionary_appendlong(d, k[i], (t_atom_long)i);
    state.PauseTiming();
    release(d);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DictionaryAppendlongNew)->Arg(10)->Arg(1000)->Arg(10000);

// "a[1]::b" (expanding, as the patcher reads paths) and "a::b" without.
void BM_DictionaryKeyPath(benchmark::State &state) {
  obex_init();
  t_dictionary *d = dictionary_new();
  t_atom subs[2];
  for (int i = 0; i < 2; ++i) {
    t_dictionary *sub = dictionary_new();
    dictionary_appendlong(sub, gensym("b"), i);
    atom_setobj(subs + i, sub);
  }
  dictionary_appendatoms(d, gensym("a"), 2, subs);
  t_dictionary *plain = dictionary_new();
  dictionary_appendlong(plain, gensym("b"), 7);
  dictionary_appenddictionary(d, gensym("p"), reinterpret_cast<t_object *>(plain));
  bool expanding = state.range(0) != 0;
  t_symbol *path = gensym(expanding ? "a[1]::b" : "p::b");
  int extra = 0;
  for (auto _ : state) {
    long count = 0;
    t_atom *atoms = nullptr;
    dictionary_get_ext2(d, path, &count, &atoms, nullptr, expanding ? &extra : nullptr);
    t_atom_long value = atom_getlong(atoms);
    benchmark::DoNotOptimize(value);
  }
  release(d);
}
BENCHMARK(BM_DictionaryKeyPath)->Arg(0)->Arg(1);

// Two dictionaries of range(0) equal integer keys.
void BM_DictionaryCompare(benchmark::State &state) {
  auto k = keys(state.range(0));
  t_dictionary *a = filled(k), *b = filled(k);
  for (auto _ : state) benchmark::DoNotOptimize(dictionary_compare(a, b, 0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  release(a);
  release(b);
}
BENCHMARK(BM_DictionaryCompare)->Arg(100)->Arg(10000);

// The record a box writes: thirteen keys of symbols, integers and floats,
// stored into a new dictionary which is then freed. Beside it the same
// thirteen stores into a std::unordered_map and a RapidJSON object, in the
// same run.
struct BoxRecordKey {
  const char *name;
  char type;  // 's' symbol, 'l' integer, 'f' float
};
constexpr BoxRecordKey kBoxRecord[] = {
    {"zelclass", 's'}, {"id", 's'},        {"numinlets", 'l'}, {"numoutlets", 'l'}, {"text", 's'},
    {"fontsize", 'f'}, {"fontname", 's'},  {"varname", 's'},   {"presentation", 'l'}, {"hidden", 'l'},
    {"background", 'l'}, {"ignoreclick", 'l'}, {"linecount", 'l'},
};
constexpr size_t kBoxKeys = sizeof kBoxRecord / sizeof kBoxRecord[0];

// Called once a record, out of line, so that callgrind counts the records
// exactly (Ir of a benchmark function over the calls of this one): the
// iterations a run reports leave out those of its warm-up trials.
__attribute__((noinline)) void boxRecordDone() { asm volatile(""); }

struct BoxRecord {
  t_symbol *keys[kBoxKeys];
  t_atom values[kBoxKeys];
  BoxRecord() {
    for (size_t i = 0; i < kBoxKeys; ++i) {
      keys[i] = gensym(kBoxRecord[i].name);
      if (kBoxRecord[i].type == 's')
        atom_setsym(values + i, gensym(("value_" + std::to_string(i)).c_str()));
      else if (kBoxRecord[i].type == 'f')
        atom_setfloat(values + i, 12.0 + (double)i);
      else
        atom_setlong(values + i, (t_atom_long)i);
    }
  }
};

void BM_DictionaryBoxRecord(benchmark::State &state) {
  obex_init();
  BoxRecord r;
  for (auto _ : state) {
    boxRecordDone();
    t_dictionary *d = dictionary_new();
    for (size_t i = 0; i < kBoxKeys; ++i) {
      const t_atom &v = r.values[i];
      if (v.a_type == atomtype_sym)
        dictionary_appendsym(d, r.keys[i], v.a_w.w_sym);
      else if (v.a_type == atomtype_float)
        dictionary_appendfloat(d, r.keys[i], v.a_w.w_float);
      else
        dictionary_appendlong(d, r.keys[i], v.a_w.w_long);
    }
    benchmark::DoNotOptimize(d);
    release(d);
  }
}
BENCHMARK(BM_DictionaryBoxRecord);

void BM_UnorderedMapBoxRecord(benchmark::State &state) {
  obex_init();
  BoxRecord r;
  for (auto _ : state) {
    boxRecordDone();
    std::unordered_map<t_symbol *, t_atom> m;
    for (size_t i = 0; i < kBoxKeys; ++i) m[r.keys[i]] = r.values[i];
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_UnorderedMapBoxRecord);

#ifdef ZEL_BENCH_RAPIDJSON
void BM_RapidJsonBoxRecord(benchmark::State &state) {
  obex_init();
  BoxRecord r;
  for (auto _ : state) {
    boxRecordDone();
    rapidjson::Document doc;
    doc.SetObject();
    auto &alloc = doc.GetAllocator();
    for (size_t i = 0; i < kBoxKeys; ++i) {
      const t_atom &v = r.values[i];
      rapidjson::Value key(rapidjson::StringRef(r.keys[i]->s_name));
      rapidjson::Value value;
      if (v.a_type == atomtype_sym)
        value.SetString(rapidjson::StringRef(v.a_w.w_sym->s_name));
      else if (v.a_type == atomtype_float)
        value.SetDouble(v.a_w.w_float);
      else
        value.SetInt64(v.a_w.w_long);
      doc.AddMember(key, value, alloc);
    }
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_RapidJsonBoxRecord);
#endif

}  // namespace
