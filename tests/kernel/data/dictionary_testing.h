// Helpers of the atom array and dictionary tests: a counting class whose
// instances record how often each was freed and cloned, a class that cannot
// be cloned, and a scope that keeps freed blocks so that a second free of
// the same object shows up as a console error instead of corrupting memory.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernel/core/object_internal.h"
#include "kernel/core/objectlife_testing.h"
#include "tests/kernel/core/atom_testing.h"
#include "tests/kernel/core/objcore_testing.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace zel::test {

// Instances of "counted" (clonable) and "opaque" (not clonable).
struct Counted {
  t_object ob;
  long id;
  long clonedFrom;  // 0 unless made by object_clone
};

class Tally {
 public:
  static Tally &get() {
    static Tally t;
    return t;
  }
  long made() {
    std::lock_guard<std::mutex> hold(mutex_);
    return ++last_;
  }
  void freed(long id) {
    std::lock_guard<std::mutex> hold(mutex_);
    ++frees_[id];
  }
  int frees(long id) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = frees_.find(id);
    return it == frees_.end() ? 0 : it->second;
  }

 private:
  std::mutex mutex_;
  long last_ = 0;
  std::map<long, int> frees_;
};

inline void *countedFree(Counted *x) {
  Tally::get().freed(x->id);
  return nullptr;
}

inline Counted *newCountedOf(t_class *c, long clonedFrom = 0) {
  auto *x = static_cast<Counted *>(object_alloc(c));
  x->id = Tally::get().made();
  x->clonedFrom = clonedFrom;
  return x;
}

t_class *countedClass();

inline Counted *countedClone(Counted *x) { return newCountedOf(countedClass(), x->id); }

inline t_class *countedClass() {
  static t_class *c = [] {
    t_class *k = class_new("counted", nullptr, fn(countedFree), sizeof(Counted), nullptr, 0);
    class_addmethod(k, fn(countedClone), "object_clone", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

inline t_class *opaqueClass() {
  static t_class *c = [] {
    t_class *k = class_new("opaque", nullptr, fn(countedFree), sizeof(Counted), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

inline Counted *newCounted() { return newCountedOf(countedClass()); }
inline Counted *newOpaque() { return newCountedOf(opaqueClass()); }
inline int freesOf(const Counted *x) { return Tally::get().frees(x->id); }
inline int freesOf(long id) { return Tally::get().frees(id); }
inline t_object *ob(Counted *x) { return &x->ob; }
inline Counted *asCounted(t_object *x) { return reinterpret_cast<Counted *>(x); }
inline t_atom objAtom(void *x) {
  t_atom a;
  atom_setobj(&a, x);
  return a;
}

// Kernel start-up, a test console, and freed blocks kept while alive: a
// repeated free then reaches the console as "freeobject: ...: bad object"
// (counted by badFrees) instead of touching released memory.
class ValuesTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    zel::object::holdFreedBlocks(true);
  }
  void TearDown() override {
    EXPECT_EQ(badFrees(), 0) << "an object was freed twice";
    zel::object::holdFreedBlocks(false);
    zel::object::releaseHeldBlocks();
  }
  int badFrees() const {
    int n = 0;
    for (const ConsoleLine &line : console_.lines())
      n += line.text.find("bad object") != std::string::npos;
    return n;
  }
  TestConsole console_;
};

// A fresh dictionary d_ for each test, freed at the end.
class DictionaryTest : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    string_initclass();
    d_ = dictionary_new();
  }
  void TearDown() override {
    if (d_) freeobject(reinterpret_cast<t_object *>(d_));
    ValuesTest::TearDown();
  }
  static t_symbol *key(const std::string &name) { return gensym(name.c_str()); }
  // A new dictionary holding the integer n under "n" (owned by its holder).
  static t_dictionary *subWith(t_atom_long n) {
    t_dictionary *sub = dictionary_new();
    dictionary_appendlong(sub, gensym("n"), n);
    return sub;
  }

  t_dictionary *d_ = nullptr;
};

// The keys in insertion order (dictionary_getkeys_ordered).
inline std::vector<std::string> orderedKeys(t_dictionary *d) {
  long count = 0;
  t_symbol **keys = nullptr;
  EXPECT_EQ(dictionary_getkeys_ordered(d, &count, &keys), 0);
  std::vector<std::string> out;
  for (long i = 0; i < count; ++i) out.push_back(keys[i]->s_name);
  dictionary_freekeys(d, count, keys);
  return out;
}

// The keys in the table's order (dictionary_getkeys).
inline std::vector<std::string> tableKeys(t_dictionary *d) {
  long count = 0;
  t_symbol **keys = nullptr;
  EXPECT_EQ(dictionary_getkeys(d, &count, &keys), 0);
  std::vector<std::string> out;
  for (long i = 0; i < count; ++i) out.push_back(keys[i]->s_name);
  dictionary_freekeys(d, count, keys);
  return out;
}

// The table order a dictionary made with dictionary_new_hashsize(slots)
// gives the same keys stored in the same order: what the slot count a
// dictionary was given shows of itself. Two slot counts tell apart only
// for enough keys (a few dozen give different orders).
inline std::vector<std::string> tableKeysWithSlots(t_dictionary *d, long slots) {
  t_dictionary *same = dictionary_new_hashsize(slots);
  for (const std::string &key : orderedKeys(d)) dictionary_appendlong(same, gensym(key.c_str()), 0);
  std::vector<std::string> out = tableKeys(same);
  freeobject(reinterpret_cast<t_object *>(same));
  return out;
}

// Whether a store on this thread waits while another thread holds the
// dictionary's transaction lock: with locking on it must, in read-only mode
// it must not. The other thread lets go once it sees the store done, or
// after `patience` (long when the store is expected not to wait, so that a
// slow thread start cannot pass for waiting). The store goes under the key
// "lockprobe", removed again.
inline bool storeWaitsForOtherThread(t_dictionary *d, std::chrono::milliseconds patience) {
  std::atomic<bool> held{false}, stored{false}, storedWhileHeld{false};
  std::thread other([&] {
    dictionary_transaction_lock(d);
    held = true;
    const auto until = std::chrono::steady_clock::now() + patience;
    while (!stored && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    storedWhileHeld = stored.load();
    dictionary_transaction_unlock(d);
  });
  while (!held) std::this_thread::yield();
  dictionary_appendlong(d, gensym("lockprobe"), 1);
  stored = true;
  other.join();
  dictionary_deleteentry(d, gensym("lockprobe"));
  return !storedWhileHeld;
}

}  // namespace zel::test
