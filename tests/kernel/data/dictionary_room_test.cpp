// A dictionary made with room for a number of keys (as the editor's box
// writer makes them) answers every call as one made by dictionary_new: the
// same keys in the same order, the same values, its held objects freed
// once, whether it stores fewer keys than its room, as many, or more, and
// after keys are replaced, deleted, re-added, or the whole cleared.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/kernel/data/dictionary_testing.h"
#include "zel/host/dictionary.h"

namespace {

using namespace zel::test;

using DictionaryRoom = ValuesTest;

t_symbol *k(long i) { return gensym(("room" + std::to_string(i)).c_str()); }

// Each key in order with its value's type and contents, and the count.
std::string dump(t_dictionary *d) {
  std::string out = std::to_string(dictionary_getentrycount(d)) + ":";
  for (const std::string &name : orderedKeys(d)) {
    t_symbol *key = gensym(name.c_str());
    long n = 0;
    t_atom *av = nullptr;
    out += " " + name + "=";
    if (dictionary_getatoms(d, key, &n, &av) != KERR_NONE) {
      out += "?";
      continue;
    }
    for (long i = 0; i < n; ++i) {
      const t_atom &a = av[i];
      if (a.a_type == atomtype_long)
        out += "l" + std::to_string(a.a_w.w_long);
      else if (a.a_type == atomtype_sym)
        out += "s" + std::string(a.a_w.w_sym->s_name);
      else if (a.a_type == atomtype_obj)
        out += "o" + std::string(a.a_w.w_obj ? object_classname(a.a_w.w_obj)->s_name : "null");
      else
        out += "t" + std::to_string(a.a_type);
      out += ",";
    }
  }
  return out;
}

struct Step {
  const char *name;
  std::function<void(t_dictionary *, std::vector<long> &)> run;
};

void fill(t_dictionary *d, long from, long to) {
  for (long i = from; i < to; ++i) dictionary_appendlong(d, k(i), i);
}

// A held object made for the dictionary; its id is noted so that its
// frees can be counted once the dictionary is gone.
void holdCounted(t_dictionary *d, t_symbol *key, std::vector<long> &held) {
  Counted *c = newCounted();
  held.push_back(c->id);
  dictionary_appendobject(d, key, ob(c));
}

TEST_F(DictionaryRoom, AnswersAsAPlainDictionaryThroughEveryChange) {
  const Step steps[] = {
      {"fewer keys than the room", [](t_dictionary *d, std::vector<long> &) { fill(d, 0, 3); }},
      {"as many keys as the room", [](t_dictionary *d, std::vector<long> &) { fill(d, 0, 8); }},
      {"more keys than the room", [](t_dictionary *d, std::vector<long> &) { fill(d, 0, 40); }},
      {"a key replaced keeps its place",
       [](t_dictionary *d, std::vector<long> &) {
         fill(d, 0, 6);
         dictionary_appendsym(d, k(2), gensym("again"));
       }},
      {"a held object replaced is freed",
       [](t_dictionary *d, std::vector<long> &held) {
         fill(d, 0, 4);
         holdCounted(d, k(1), held);
         holdCounted(d, k(1), held);
       }},
      {"a key deleted and added again goes last",
       [](t_dictionary *d, std::vector<long> &held) {
         fill(d, 0, 6);
         holdCounted(d, k(3), held);
         dictionary_deleteentry(d, k(3));
         dictionary_deleteentry(d, k(0));
         dictionary_appendlong(d, k(3), 33);
         fill(d, 6, 12);
       }},
      {"an entry chucked keeps its object",
       [](t_dictionary *d, std::vector<long> &held) {
         fill(d, 0, 3);
         Counted *c = newCounted();
         dictionary_appendobject(d, k(9), ob(c));
         dictionary_chuckentry(d, k(9));
         held.push_back(c->id);
         freeobject(ob(c));
       }},
      {"cleared and filled again",
       [](t_dictionary *d, std::vector<long> &held) {
         fill(d, 0, 8);
         holdCounted(d, k(8), held);
         dictionary_clear(d);
         fill(d, 20, 30);
         holdCounted(d, k(4), held);
       }},
      {"arrays, texts and a sub dictionary",
       [](t_dictionary *d, std::vector<long> &) {
         t_atom r[4];
         for (int i = 0; i < 4; ++i) atom_setlong(r + i, i * 10);
         dictionary_appendatoms(d, k(0), 4, r);
         dictionary_appendstring(d, k(1), "some text");
         t_dictionary *sub = dictionary_new();
         dictionary_appendlong(sub, gensym("n"), 5);
         dictionary_appenddictionary(d, k(2), reinterpret_cast<t_object *>(sub));
         dictionary_appendatoms(d, k(0), 2, r);
       }},
  };
  for (const Step &step : steps) {
    for (t_atom_long room : {0L, 1L, 8L, 64L}) {
      SCOPED_TRACE(std::string(step.name) + ", room " + std::to_string(room));
      std::vector<long> plainHeld, roomHeld;
      t_dictionary *plain = dictionary_new();
      t_dictionary *roomy = zel::dictionary::newWithRoom(room);
      ASSERT_NE(roomy, nullptr);
      step.run(plain, plainHeld);
      step.run(roomy, roomHeld);
      const std::string expected = dump(plain);
      EXPECT_EQ(dump(roomy), expected);

      // A copy reads the same, and stays when the original goes.
      t_dictionary *copy = dictionary_clone(roomy);
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(dump(copy), expected);
      // What the changes let go of is freed alike, the rest still held.
      ASSERT_EQ(roomHeld.size(), plainHeld.size());
      for (size_t i = 0; i < roomHeld.size(); ++i)
        EXPECT_EQ(freesOf(roomHeld[i]), freesOf(plainHeld[i])) << "held object " << i;

      freeobject(reinterpret_cast<t_object *>(roomy));
      EXPECT_EQ(dump(copy), expected);
      freeobject(reinterpret_cast<t_object *>(copy));
      freeobject(reinterpret_cast<t_object *>(plain));
      for (long id : roomHeld) EXPECT_EQ(freesOf(id), 1) << "held object " << id;
    }
  }
}

// Keys stored past the room, then deleted from both ends, leave the others
// found and in order; the room's entries and the later ones mix freely.
TEST_F(DictionaryRoom, KeysOnBothSidesOfTheRoomAreFoundAfterDeletes) {
  t_dictionary *d = zel::dictionary::newWithRoom(5);
  ASSERT_NE(d, nullptr);
  fill(d, 0, 12);
  for (long i : {0L, 4L, 5L, 11L}) EXPECT_EQ(dictionary_deleteentry(d, k(i)), KERR_NONE);
  EXPECT_EQ(dictionary_deleteentry(d, k(4)), KERR_GENERIC);
  std::vector<std::string> expected;
  for (long i : {1L, 2L, 3L, 6L, 7L, 8L, 9L, 10L}) expected.push_back("room" + std::to_string(i));
  EXPECT_EQ(orderedKeys(d), expected);
  for (long i = 0; i < 12; ++i) {
    t_atom_long v = -1;
    const bool gone = i == 0 || i == 4 || i == 5 || i == 11;
    EXPECT_EQ(dictionary_getlong(d, k(i), &v), gone ? KERR_GENERIC : KERR_NONE) << i;
    if (!gone) EXPECT_EQ(v, i);
  }
  freeobject(reinterpret_cast<t_object *>(d));
}

}  // namespace
