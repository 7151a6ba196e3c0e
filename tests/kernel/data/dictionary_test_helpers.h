// Helpers of the atom array and dictionary tests: a counting class whose
// instances record how often each was freed and cloned, a class that cannot
// be cloned, and a scope that keeps freed blocks so that a second free of
// the same object shows up as a console error instead of corrupting memory.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "kernel/core/object_internal.h"
#include "tests/kernel/core/atom_test_helpers.h"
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

// Stand-ins for the JSON classes, to show how values reach them by name.
// The writer writes "[ <count> ]" for an atom array (alone or in an atom) and
// "{ <count> }" for a dictionary; the reader parses "array" into an owning
// atom array {5, a t_string "five"}, "dict" into a dictionary {a: 1} and
// "other" into a counted object, and refuses anything else with -1.
struct StandInWriter {
  t_object ob;
  t_handle out;
  long detached;
};

inline void standInPut(StandInWriter *w, const std::string &text) {
  sysmem_freehandle(w->out);
  w->out = sysmem_newhandle((t_ptr_size)text.size() + 1);
  std::memcpy(*w->out, text.c_str(), text.size() + 1);
}

inline void *standInWriterNew() {
  t_class *c = class_findbyname(gensym("nobox"), gensym("jsonwriter"));
  return object_alloc(c);
}
inline void *standInWriterFree(StandInWriter *w) {
  if (!w->detached) sysmem_freehandle(w->out);
  return nullptr;
}
inline long standInWriteArray(StandInWriter *w, t_atomarray *a) {
  standInPut(w, "[ " + std::to_string(atomarray_getsize(a)) + " ]");
  return 0;
}
inline long standInWriteDictionary(StandInWriter *w, t_dictionary *d) {
  standInPut(w, "{ " + std::to_string(dictionary_getentrycount(d)) + " }");
  return 0;
}
inline long standInWriteAtom(StandInWriter *w, t_atom *a) {
  if (!atomisatomarray(a)) return -1;
  return standInWriteArray(w, static_cast<t_atomarray *>(atom_getobj(a)));
}
inline long standInGetOutput(StandInWriter *w, t_handle *h) {
  *h = w->out;
  return 0;
}
inline long standInDetach(StandInWriter *w, long flag) {
  w->detached = flag;
  return 0;
}

inline void *standInReaderNew() {
  t_class *c = class_findbyname(gensym("nobox"), gensym("jsonreader"));
  return object_alloc(c);
}
t_object *newStandInParse(const std::string &text);
inline long standInParse(t_object *, char *text, t_atom *result) {
  t_object *made = newStandInParse(text);
  if (!made) return -1;
  atom_setobj(result, made);
  return 0;
}

// False when the real classes are there (their own tests cover the text).
inline bool installStandInJson() {
  static bool installed = [] {
    t_symbol *nobox = gensym("nobox");
    if (class_getifloaded(nobox, gensym("jsonwriter")) || class_getifloaded(nobox, gensym("jsonreader")))
      return false;
    t_class *w = class_new("jsonwriter", fn(standInWriterNew), fn(standInWriterFree), sizeof(StandInWriter),
                           nullptr, 0);
    class_addmethod(w, fn(standInWriteArray), "writeatomarray", atomtype_cant, 0);
    class_addmethod(w, fn(standInWriteDictionary), "writedictionary", atomtype_cant, 0);
    class_addmethod(w, fn(standInWriteAtom), "writeatom", atomtype_cant, 0);
    class_addmethod(w, fn(standInGetOutput), "getoutput", atomtype_cant, 0);
    class_addmethod(w, fn(standInDetach), "detachoutput", atomtype_cant, 0);
    class_register(nobox, w);
    t_class *r = class_new("jsonreader", fn(standInReaderNew), nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(r, fn(standInParse), "parse", atomtype_cant, 0);
    class_register(nobox, r);
    return true;
  }();
  return installed;
}

inline bool jsonClassesPresent() {
  t_symbol *nobox = gensym("nobox");
  return class_getifloaded(nobox, gensym("jsonwriter")) && class_getifloaded(nobox, gensym("jsonreader"));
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

inline t_object *newStandInParse(const std::string &text) {
  if (text == "array") {
    t_atom atoms[2] = {L(5), objAtom(string_new("five"))};
    t_atomarray *a = atomarray_new(2, atoms);
    atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN);
    return reinterpret_cast<t_object *>(a);
  }
  if (text == "dict") {
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("a"), 1);
    return reinterpret_cast<t_object *>(d);
  }
  if (text == "other") return ob(newCounted());
  return nullptr;
}

}  // namespace zel::test
