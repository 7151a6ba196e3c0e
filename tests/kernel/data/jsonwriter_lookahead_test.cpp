// The writer's look-ahead and its memory of keys: trees of every size and
// shape come out as their parts compose, every lock the look-ahead takes is
// let go, a value locked by another thread is waited for, and a key or
// symbol reads the same however often it is met. Run under ThreadSanitizer
// to check that the look-ahead reads only under the write's locks.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/kernel/data/json_testing.h"
#include "zel/host/atomarray.h"
#include "zel/host/dictionary.h"
#include "zel/host/string.h"

namespace {

using namespace zel::test;

t_symbol *k(const std::string &name) { return gensym(name.c_str()); }

// A text as the one-line form writes it, quotes included.
std::string asJson(const std::string &text) {
  static const char *const kNamed[] = {"\\b", "\\t", "\\n", nullptr, "\\f", "\\r"};
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += (char)c;
    } else if (c >= 8 && c <= 13 && kNamed[c - 8]) {
      out += kNamed[c - 8];
    } else if (c < 0x20 || c == 0x7F) {
      char u[8];
      std::snprintf(u, sizeof u, "\\u%04x", c);
      out += u;
    } else {
      out += (char)c;
    }
  }
  return out + "\"";
}

// A value made together with the one-line text it must be written as.
struct Made {
  t_atom atom;
  std::string json;
};

// Sizes on both sides of the batches the writer takes (sixteen entries of
// a dictionary, sixteen values of an array) near the leaves, a few above:
// deep and wide trees, larger than what one look-ahead follows of a value.
const int kSizes[] = {0, 1, 2, 15, 16, 17, 33};

Made make(int depth, unsigned &seed) {
  seed = seed * 1103515245u + 12345u;
  unsigned pick = (seed >> 16) % (depth > 0 ? 7 : 3);
  int n = depth <= 2 ? kSizes[(seed >> 8) % (sizeof kSizes / sizeof *kSizes)] : 1 + (int)((seed >> 8) % 2);
  Made m;
  if (pick == 0) {
    atom_setlong(&m.atom, (t_atom_long)(seed % 1000));
    m.json = std::to_string(seed % 1000);
  } else if (pick == 1) {
    std::string text = "t" + std::to_string(seed % 97) + (seed % 5 == 0 ? "\"q\\" : "") + (seed % 7 == 0 ? "\n" : "");
    m.atom = objAtom(string_new(text.c_str()));
    m.json = asJson(text);
  } else if (pick == 2) {
    std::string name = "sym" + std::to_string(seed % 13);
    atom_setsym(&m.atom, gensym(name.c_str()));
    m.json = asJson(name);
  } else if (pick <= 4) {
    t_dictionary *d = dictionary_new();
    m.json = "{ ";
    for (int i = 0; i < n; ++i) {
      Made v = make(depth - 1, seed);
      std::string key = (i % 5 == 4 ? "key\"" : "key") + std::to_string(i);
      if (v.atom.a_type == atomtype_obj && object_classname(v.atom.a_w.w_obj) == gensym("dictionary"))
        dictionary_appenddictionary(d, k(key), v.atom.a_w.w_obj);
      else if (v.atom.a_type == atomtype_obj && object_classname(v.atom.a_w.w_obj) == gensym("atomarray"))
        dictionary_appendatomarray(d, k(key), v.atom.a_w.w_obj);
      else
        dictionary_appendatom(d, k(key), &v.atom);
      m.json += (i ? ", " : "") + asJson(key) + " : " + v.json;
    }
    m.json += " } ";
    m.atom = objAtom(d);
  } else {
    t_atomarray *a = atomarray_new(0, nullptr);
    atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN);
    m.json = "[ ";
    for (int i = 0; i < n; ++i) {
      Made v = make(depth - 1, seed);
      atomarray_appendatom(a, &v.atom);
      m.json += (i ? ", " : "") + v.json;
    }
    m.json += " ]";
    m.atom = objAtom(a);
  }
  return m;
}

class JsonWriterLookAhead : public DictionaryTest {};

TEST_F(JsonWriterLookAhead, TreesOfEveryShapeComeOutAsTheirPartsCompose) {
  for (unsigned tree = 0; tree < 40; ++tree) {
    SCOPED_TRACE(tree);
    unsigned seed = tree;
    t_dictionary *d = dictionary_new();
    std::string expected = "{ ";
    for (int i = 0; i < 20; ++i) {
      Made v = make(2 + (int)(tree % 4) * 2, seed);
      if (v.atom.a_type == atomtype_obj && object_classname(v.atom.a_w.w_obj) == gensym("dictionary"))
        dictionary_appenddictionary(d, k("v" + std::to_string(i)), v.atom.a_w.w_obj);
      else if (v.atom.a_type == atomtype_obj && object_classname(v.atom.a_w.w_obj) == gensym("atomarray"))
        dictionary_appendatomarray(d, k("v" + std::to_string(i)), v.atom.a_w.w_obj);
      else
        dictionary_appendatom(d, k("v" + std::to_string(i)), &v.atom);
      expected += (i ? ", " : "") + asJson("v" + std::to_string(i)) + " : " + v.json;
    }
    expected += " } ";
    std::string line = writeJson(d, 0);
    ASSERT_EQ(line, expected);
    EXPECT_EQ(parsedDump(writeJson(d, 1)), parsedDump(line)) << "the tabbed form holds the same";
    freeobject(reinterpret_cast<t_object *>(d));
  }
}

// Every dictionary of a tree, and a locking array and string in it.
struct Locked {
  std::vector<t_dictionary *> dictionaries;
  t_atomarray *array = nullptr;
  t_string *text = nullptr;
};

t_dictionary *lockedTree(Locked &all) {
  t_dictionary *top = dictionary_new();
  all.dictionaries.push_back(top);
  all.array = atomarray_new(0, nullptr);
  atomarray_flags(all.array, ATOMARRAY_FLAG_FREECHILDREN | ATOMARRAY_FLAG_USELOCK);
  for (int i = 0; i < 40; ++i) {
    t_dictionary *box = dictionary_new();
    t_dictionary *inner = dictionary_new();
    dictionary_appendlong(inner, k("n"), i);
    dictionary_appendstring(inner, k("s"), "text");
    dictionary_appenddictionary(box, k("box"), reinterpret_cast<t_object *>(inner));
    all.dictionaries.push_back(box);
    all.dictionaries.push_back(inner);
    t_atom a = objAtom(box);
    atomarray_appendatom(all.array, &a);
  }
  dictionary_appendatomarray(top, k("boxes"), reinterpret_cast<t_object *>(all.array));
  all.text = string_new_lock("locking");
  dictionary_appendobject(top, k("text"), reinterpret_cast<t_object *>(all.text));
  return top;
}

TEST_F(JsonWriterLookAhead, EveryLockTakenIsLetGo) {
  Locked all;
  t_dictionary *top = lockedTree(all);
  std::string json = writeJson(top, 0);
  EXPECT_NE(json.find("\"n\" : 39"), std::string::npos);
  EXPECT_NE(json.find("\"text\" : \"locking\""), std::string::npos);
  // Another thread, so that a recursive mutex this one still held would refuse.
  std::vector<long> refused;
  std::thread other([&] {
    for (t_dictionary *d : all.dictionaries) {
      long err = systhread_mutex_trylock(d->mutex);
      refused.push_back(err);
      if (!err) systhread_mutex_unlock(d->mutex);
    }
    for (t_systhread_rwlock lock : {all.array->lock, all.text->lock}) {
      long err = systhread_rwlock_trywrlock(lock);
      refused.push_back(err);
      if (!err) systhread_rwlock_wrunlock(lock);
    }
  });
  other.join();
  ASSERT_EQ(refused.size(), all.dictionaries.size() + 2);
  for (size_t i = 0; i < refused.size(); ++i)
    // Freeing would wait for a lock left held: the tree is left as it is.
    ASSERT_EQ(refused[i], 0) << "lock " << i << " is still held";
  freeobject(reinterpret_cast<t_object *>(top));
}

TEST_F(JsonWriterLookAhead, AValueLockedElsewhereIsWaitedForAndWrittenWhole) {
  Locked all;
  t_dictionary *top = lockedTree(all);
  t_dictionary *inner = all.dictionaries.back();
  std::atomic<bool> held{false};
  std::thread holder([&] {
    dictionary_transaction_lock(inner);
    held = true;
    // The write starts meanwhile and finds this dictionary taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    dictionary_appendlong(inner, k("late"), 1);
    dictionary_transaction_unlock(inner);
  });
  while (!held) std::this_thread::yield();
  std::string json = writeJson(top, 0);
  holder.join();
  EXPECT_NE(json.find("\"n\" : 39, \"s\" : \"text\", \"late\" : 1 }"), std::string::npos)
      << "the write waited for the dictionary and wrote what it then held";
  freeobject(reinterpret_cast<t_object *>(top));
}

TEST_F(JsonWriterLookAhead, WritesAndChangesOfOneTreeInterleave) {
  Locked all;
  t_dictionary *top = lockedTree(all);
  std::atomic<bool> done{false};
  std::thread changer([&] {
    for (int round = 0; round < 400 && !done; ++round) {
      t_dictionary *d = all.dictionaries[1 + (size_t)round % (all.dictionaries.size() - 1)];
      dictionary_appendlong(d, k("r"), round);
      dictionary_appendstring(d, k("s"), round % 2 ? "odd" : "even");
      if (round % 3 == 0) dictionary_deleteentry(d, k("r"));
    }
  });
  for (int i = 0; i < 30; ++i) {
    std::string json = writeJson(top, i % 2);
    Parsed p = parseJson(json);
    EXPECT_EQ(p.err, 0) << json;
    p.release();
  }
  done = true;
  changer.join();
  freeobject(reinterpret_cast<t_object *>(top));
}

// More keys than the writer keeps in mind at once, some to be escaped and
// some a special atom's text, each also a symbol value: the same text on
// first sight and after, from one writer.
TEST_F(JsonWriterLookAhead, KeysAndSymbolsReadTheSameEveryTimeTheyAreMet) {
  std::string expected = "{ ";
  for (int i = 0; i < 600; ++i) {
    std::string name = i % 50 == 7 ? "$" : i % 50 == 8 ? ";" : i % 9 == 0 ? "k\t\"" + std::to_string(i) : "k" + std::to_string(i);
    if (dictionary_hasentry(d_, k(name))) continue;
    dictionary_appendsym(d_, k(name), k(name));
    bool special = name == "$" || name == ";";
    expected += (expected.size() > 2 ? ", " : "") + asJson(name) + " : " +
                (special ? "\"\\u00" + std::string(name == "$" ? "24" : "3b") + "\"" : asJson(name));
  }
  expected += " } ";
  t_jsonwriter *w = jsonwriter_new();
  object_attr_setlong(w, gensym("format"), 0);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_EQ(jsonwriter_writedictionary(w, d_), 0);
    t_handle h = nullptr;
    ASSERT_EQ(jsonwriter_getoutput(w, &h), 0);
    EXPECT_EQ(std::string(*h), pass ? expected + expected : expected);
  }
  freeobject(reinterpret_cast<t_object *>(w));
}

// Every byte at every place of the short texts that go as overlapping words.
TEST_F(JsonWriterLookAhead, ShortTextsAreEscapedByteForByte) {
  for (size_t n = 1; n <= 9; ++n) {
    for (size_t at = 0; at < n; ++at) {
      for (int c = 1; c < 256; ++c) {
        std::string text(n, 'a');
        text[at] = (char)c;
        t_atom a = objAtom(string_new(text.c_str()));
        std::string json = writeAtomJson(a, 0);
        freeobject(a.a_w.w_obj);
        std::string expected = asJson(text);
        // Read back as a special atom unless escaped.
        if (n == 1 && (c == ';' || c == ',')) expected = c == ';' ? "\"\\u003b\"" : "\"\\u002c\"";
        ASSERT_EQ(json, expected) << "byte " << c << " at " << at << " of " << n;
      }
    }
  }
}

}  // namespace
