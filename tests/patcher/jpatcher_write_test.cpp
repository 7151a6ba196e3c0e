// Writing patchers (editor flags): the document's key order and omissions,
// the box dictionaries, "#n" arguments written back, the canonical sort,
// saving to files, and the loadbang phases and file messages.

#include <sys/stat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "patcher/jpatcher_load_internal.h"
#include "tests/patcher/textwindow_standin.h"
#include "tests/patcher/patcher_testing.h"
#include "zel/defaults.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_lines.h"
#include "zel/style.h"

namespace {

using zel::test::PatcherTest;

// The handle's text without the writer's closing zero byte.
std::string text(t_handle h) {
  // The length comes from the handle's size and not from a terminator, so a zero byte in the
  // middle of the text stays in and shows up in a comparison. A null handle gives an empty string.
  std::string s = h ? std::string(*h, (size_t)sysmem_handlesize(h)) : std::string();
  while (!s.empty() && s.back() == 0) s.pop_back();
  return s;
}

// Saves to a handle, copies the text out and frees the handle, so the caller owns nothing. A
// failing save is recorded without stopping the test. Saving also sends "savebang" to the boxes,
// which can add lines to heard().
std::string saved(t_object *p) {
  t_handle h = nullptr;
  EXPECT_EQ(jpatcher_savetohandle(p, &h), KERR_NONE);
  std::string s = text(h);
  if (h) sysmem_freehandle(h);
  return s;
}

// Fills a new dictionary with the document, whose content sits under the top key "patcher". The
// caller must free it with freeobject.
t_dictionary *written(t_object *p) {
  t_dictionary *d = dictionary_new();
  EXPECT_EQ(jpatcher_appendtodictionary(p, d), KERR_NONE);
  return d;
}

// The result still belongs to d and goes away with it, so it is not to be freed. It starts as
// null, and callers test for null to find out that the key holds no dictionary.
t_dictionary *sub(t_dictionary *d, const char *key) {
  t_object *o = nullptr;
  dictionary_getdictionary(d, gensym(key), &o);
  return reinterpret_cast<t_dictionary *>(o);
}

// Copies the names before the key array is given back, and keeps the order in which the dictionary
// holds them; the tests of the written order rest on that.
std::vector<std::string> keys(t_dictionary *d) {
  long n = 0;
  t_symbol **k = nullptr;
  dictionary_getkeys_ordered(d, &n, &k);
  std::vector<std::string> out;
  for (long i = 0; i < n; ++i) out.push_back(k[i]->s_name);
  if (k) dictionary_freekeys(d, n, k);
  return out;
}

// The entries (under key) of an array of the "patcher" dictionary.
std::vector<t_dictionary *> entries(t_dictionary *doc, const char *array, const char *key) {
  // Each element of such an array is a wrapper like {"box":{...}}, and sub() takes the inner
  // dictionary out of it. An element without the key gives a null in the result. A box that holds
  // a subpatcher has a "patcher" key of its own, so it can be passed here in place of a document.
  t_object *a = nullptr;
  dictionary_getatomarray(sub(doc, "patcher"), gensym(array), &a);
  long n = 0;
  t_atom *av = nullptr;
  if (a) atomarray_getatoms(reinterpret_cast<t_atomarray *>(a), &n, &av);
  std::vector<t_dictionary *> out;
  for (long i = 0; i < n; ++i) out.push_back(sub(reinterpret_cast<t_dictionary *>(atom_getobj(av + i)), key));
  return out;
}

// A missing key and an empty symbol both give "", so use dictionary_hasentry where the difference
// matters.
std::string symOf(t_dictionary *d, const char *key) {
  t_symbol *s = nullptr;
  dictionary_getsym(d, gensym(key), &s);
  return s ? s->s_name : "";
}

std::string atomsOf(t_dictionary *d, const char *key) {
  long n = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(d, gensym(key), &n, &av) != KERR_NONE) return "<none>";
  char *t = nullptr;
  long size = 0;
  atom_gettext(n, av, &size, &t, 0);
  std::string s = t ? t : "";
  // atom_gettext allocated the text because it was handed a null pointer and size 0, so it is
  // freed here once it is copied.
  sysmem_freeptr(t);
  return s;
}

// The reader can be freed at once, since the dictionary it made lives on and belongs to the
// caller. The atom is preset to a null object so that a text that yields nothing returns null
// instead of an uninitialised pointer.
t_dictionary *parse(const std::string &t) {
  t_jsonreader *r = jsonreader_new();
  t_atom result;
  atom_setobj(&result, nullptr);
  jsonreader_parse(r, t.c_str(), &result);
  freeobject(reinterpret_cast<t_object *>(r));
  return reinterpret_cast<t_dictionary *>(atom_getobj(&result));
}

// Looks for a part of a line and leaves the console's lines in place, so messages from earlier
// steps match as well. Call take() on the console first where that could mislead.
bool heardLine(const zel::test::TestConsole &c, const std::string &part) {
  for (const auto &l : c.lines())
    if (l.text.find(part) != std::string::npos) return true;
  return false;
}

// A file that cannot be opened reads as empty text. Binary mode keeps the bytes as they are, which
// the byte-for-byte comparisons need.
std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// ZEL_TEST_FIXTURES names the fixture folder; without it the path is relative to the working
// directory.
std::string fixture(const char *name) {
  const char *root = std::getenv("ZEL_TEST_FIXTURES");
  return readFile(std::string(root ? root : "tests/fixtures") + "/patchers/" + name);
}

// ---- test classes: a "cycle~" that keeps its arguments, and recording
// loadbang classes (the "comment" box is the shared one) ----
using zel::test::commentClass;

// One record shared by the recording classes and by the lambdas put on single objects. Those
// lambdas become plain function pointers and cannot capture anything, so they need a place they
// can reach by name. Clear it right before the step to be measured.
std::vector<std::string> &heard() {
  static std::vector<std::string> h;
  return h;
}

// The object header has to come first, because the kernel handles the same pointer as a t_object.
// The string sits in memory from object_alloc, which runs no C++ constructors, so the class's own
// new and free methods construct and destroy it.
struct Arguments {
  t_object ob;
  std::string args;
};

// Returns a class already registered under the name, so later tests reuse the one made by the
// first. If another fixture registered the name before, that class comes back unchanged and does
// not record anything here.
t_class *argsClass(const char *name) {
  t_class *k = class_findbyname(gensym("box"), gensym(name));
  if (k) return k;
  k = class_new(
      name, zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
        // The class is looked up by the name the object is created under, because this lambda
        // cannot capture k. That works since no object is made before the class is registered.
        auto *x = static_cast<Arguments *>(object_alloc(class_findbyname(gensym("box"), s)));
        // Must run before the assignment to args below, which would otherwise act on a string that
        // was never constructed.
        new (&x->args) std::string();
        char *t = nullptr;
        long size = 0;
        if (argc > 0 && atom_gettext(argc, argv, &size, &t, 0) == KERR_NONE && t) x->args = t;
        sysmem_freeptr(t);
        outlet_new(x, nullptr);
        // "cycle~" has a single outlet, which the outlettype test relies on. The others have two,
        // so a cord can start from outlet 1 of an "other" box.
        if (s != gensym("cycle~")) outlet_new(x, nullptr);
        return x;
      }),
      zel::asMethod(+[](Arguments *x) { x->args.~basic_string(); }), sizeof(Arguments), nullptr, atomtype_gimme, 0);
  // Loadbang records the class name, since the loading test tells its boxes apart by class.
  class_addmethod(k, zel::asMethod(+[](Arguments *x) { heard().push_back(std::string(object_classname(&x->ob)->s_name)); }),
                  "loadbang", 0);
  // Savebang records the arguments instead, so that two boxes of the same class, "other outer" and
  // "other inner", can be told apart.
  class_addmethod(k, zel::asMethod(+[](Arguments *x) { heard().push_back(std::string("savebang ") + x->args); }),
                  "savebang", 0);
  class_register(gensym("box"), k);
  return k;
}

class JpatcherWrite : public PatcherTest {
 protected:
  // The base fixture goes first, before any class is looked up or registered. The record and the
  // sort setting outlive a single test, so both are put back to a known state here.
  void SetUp() override {
    PatcherTest::SetUp();
    commentClass();
    for (const char *n : {"cycle~", "preset", "loadmess", "patcherargs", "other"}) argsClass(n);
    heard().clear();
    jpatcher_set_sortpatcherdictonsave(0);
  }
  // The sort setting belongs to the program and not to a patcher, so a test that turned it on
  // would otherwise change what later tests write.
  void TearDown() override {
    jpatcher_set_sortpatcherdictonsave(0);
    PatcherTest::TearDown();
  }
  // The ids come in document order, which is the reverse of the patcher's own box list.
  std::vector<std::string> boxIds(t_dictionary *doc) {
    std::vector<std::string> ids;
    for (t_dictionary *b : entries(doc, "boxes", "box")) ids.push_back(symOf(b, "id"));
    return ids;
  }
};

TEST_F(JpatcherWrite, AnEmptyPatcherWritesTheGoldenDocument) {
  t_object *p = empty();
  ASSERT_TRUE(p);
  const std::string doc = saved(p);
  EXPECT_EQ(doc, fixture("empty_written.json"));
  // The golden text already settles this; looking for each key by itself makes a failure name the
  // key that appeared.
  for (const char *absent : {"\"openrect\"", "\"title\"", "\"globalpatchername\"", "\"defaultfocusbox\""})
    EXPECT_EQ(doc.find(absent), std::string::npos) << absent;
}

// A patcher shown on a tab writes its entry's mode, as the tab hook's
// "showontab" attribute reads it; mode 0 is no tab and writes nothing.
TEST_F(JpatcherWrite, ShowontabWritesTheTabsMode) {
  // Mode 0 must leave the key out, while 1 and 2 must come back as the same number. A fresh
  // patcher per mode keeps one round from colouring the next.
  for (t_atom_long mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    t_object *p = empty();
    ASSERT_TRUE(p);
    object_addattr(p, attribute_new("showontab", gensym("long"), 0, nullptr, nullptr));
    object_attr_setlong(p, gensym("showontab"), mode);
    // With a tab entry in place for mode 0 as well, the missing key in that round comes from the
    // mode and not from a missing tab.
    rec(p)->tab = reinterpret_cast<t_object *>(dictionary_new());  // the entry, freed with the patcher
    t_dictionary *doc = written(p);
    // Starts at -1, which is none of the modes, so a lookup that leaves it alone cannot pass for a
    // value read.
    t_atom_long back = -1;
    const bool has = dictionary_getlong(sub(doc, "patcher"), gensym("showontab"), &back) == KERR_NONE;
    EXPECT_EQ(has, mode > 0);
    if (mode > 0) EXPECT_EQ(back, mode);
    freeobject(reinterpret_cast<t_object *>(doc));
  }
}

// Style colours a document holds become the patcher's own.
TEST_F(JpatcherWrite, StyleColoursOfTheDocumentAreKept) {
  t_object *p = make(R"({"patcher":{"textcolor":[0.1,0.2,0.3,1.0],"default_bgcolor":[0.4,0.5,0.6,1.0]}})");
  ASSERT_TRUE(p);
  const struct {
    const char *attr;
    double red;
  } rows[] = {{"textcolor", 0.1}, {"bgcolor", 0.4}};
  // The key "default_bgcolor" lands in the attribute "bgcolor", so its red is 0.4 there. An
  // inherited flag of 0 means the patcher holds the colour itself and does not take it from a
  // style.
  for (const auto &r : rows) {
    SCOPED_TRACE(r.attr);
    double c[4] = {0, 0, 0, 0};
    ASSERT_EQ(object_attr_getdouble_array(p, gensym(r.attr), 4, c), 4);
    EXPECT_NEAR(c[0], r.red, 1e-6);
    EXPECT_EQ(object_attr_getinherited(p, gensym(r.attr)), 0);
  }
}

// A document's style colours are written back after the cords, in the
// colour table's order under their saved keys, and read again as they were.
TEST_F(JpatcherWrite, StyleColoursSurviveASaveAndAReadAgain) {
  // The saved keys and the attribute names are crossed: the key "default_bgcolor" is the attribute
  // "bgcolor" (red 0.4), and the key "bgcolor" is the attribute "locked_bgcolor" (red 0.7). The
  // document lists "bgcolor" first on purpose, so that merely copying the input's order would
  // fail.
  t_object *p = make(R"({"patcher":{"bgcolor":[0.7,0.8,0.9,1.0],"textcolor":[0.1,0.2,0.3,1.0],)"
                     R"("default_bgcolor":[0.4,0.5,0.6,1.0]}})");
  ASSERT_TRUE(p);
  const std::string text = saved(p);
  t_dictionary *doc = parse(text);
  ASSERT_TRUE(doc);
  const std::vector<std::string> k = keys(sub(doc, "patcher"));
  // Comparing the whole tail after "lines" fixes the order and also shows that no further colour
  // was written. The assertion that "lines" was found has to come first, as lines + 1 is invalid
  // at the end of the vector.
  auto lines = std::find(k.begin(), k.end(), "lines");
  ASSERT_NE(lines, k.end());
  EXPECT_EQ(std::vector<std::string>(lines + 1, k.end()),
            (std::vector<std::string>{"autosave", "default_bgcolor", "textcolor", "bgcolor"}));
  long n = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(dictionary_getatoms(sub(doc, "patcher"), gensym("bgcolor"), &n, &av), KERR_NONE);
  ASSERT_EQ(n, 4);
  EXPECT_NEAR(atom_getfloat(av), 0.7, 1e-6);
  EXPECT_NEAR(atom_getfloat(av + 2), 0.9, 1e-6);
  t_object *q = make(text);
  ASSERT_TRUE(q);
  const struct {
    const char *attr;
    double red;
  } rows[] = {{"textcolor", 0.1}, {"bgcolor", 0.4}, {"locked_bgcolor", 0.7}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.attr);
    double c[4] = {0, 0, 0, 0};
    ASSERT_EQ(object_attr_getdouble_array(q, gensym(r.attr), 4, c), 4);
    EXPECT_NEAR(c[0], r.red, 1e-6);
    EXPECT_EQ(object_attr_getinherited(q, gensym(r.attr)), 0);
  }
  // A colour the document never mentioned must still be inherited after the round trip. If saving
  // wrote inherited colours out, they would become the patcher's own on the next read.
  EXPECT_EQ(object_attr_getinherited(q, gensym("elementcolor")), 1);
  freeobject(reinterpret_cast<t_object *>(doc));
}

// A user's object default for a patcher colour reaches new patchers.
TEST_F(JpatcherWrite, ObjectDefaultsGiveThePatchersDefaultColours) {
  // The defaults object is shared by the whole program, so a value set here reaches patchers made
  // later, until "defaultdefaults" is sent below.
  t_object *defs = defaults_getinstance();
  ASSERT_NE(defs, nullptr);
  t_atom c[4];
  const double want[4] = {0.1, 0.2, 0.3, 1};
  for (int i = 0; i < 4; ++i) atom_setfloat(c + i, want[i]);
  ASSERT_EQ(object_attr_setvalueof(defs, gensym("jpatcher_default_sigplcolor"), 4, c), KERR_NONE);
  t_object *p = empty();
  ASSERT_TRUE(p);
  // The starting values are outside the range of a colour, so a call that fills in nothing cannot
  // pass.
  t_jrgba out{-1, -1, -1, -1};
  jpatcher_getdefaultcolor(p, gensym("default_sigplcolor"), &out);
  double stored[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(p, gensym("default_sigplcolor"), 4, stored);
  // Resets the shared defaults before the checks. The values to compare were already copied into
  // out and stored, so the reset does not touch them.
  object_method(defs, gensym("defaultdefaults"), 0, nullptr);
  EXPECT_NEAR(out.red, 0.1, 1e-6);
  EXPECT_NEAR(out.blue, 0.3, 1e-6);
  EXPECT_NEAR(stored[1], 0.2, 1e-6);
}

TEST_F(JpatcherWrite, SavingKeepsNoBlockOnceTheHandleIsFreed) {
  t_object *p = empty();
  // Without this first save, blocks that are made once and then kept would look like a leak in the
  // count below.
  saved(p);  // the first save may make what every save shares
  const long long before = zel::sysmem::liveAllocations();
  EXPECT_FALSE(saved(p).empty());
  EXPECT_EQ(zel::sysmem::liveAllocations(), before);
}

// The three rows cover the cases: a position without a size writes both keys, all zeros write
// "rect" alone, and a rectangle with a size writes "openrect" alone, in place of "rect".
TEST_F(JpatcherWrite, TheOpenRectangleChoosesRectOpenrectOrBoth) {
  struct Row {
    const char *openrect;
    bool rect, open;
  } rows[] = {{"100 100 0 0", true, true}, {"0 0 0 0", true, false}, {"100 100 400 300", false, true}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.openrect);
    t_object *p = empty();
    setAtoms(p, "openrect", r.openrect);
    t_dictionary *d = written(p);
    t_dictionary *pd = sub(d, "patcher");
    EXPECT_EQ(dictionary_hasentry(pd, gensym("rect")) != 0, r.rect);
    EXPECT_EQ(dictionary_hasentry(pd, gensym("openrect")) != 0, r.open);
    // The expected text is the rectangle that empty() gives its patcher, as floats.
    if (r.rect) EXPECT_EQ(atomsOf(pd, "rect"), "0. 0. 640. 480.");
    freeobject(reinterpret_cast<t_object *>(d));
  }
}

TEST_F(JpatcherWrite, BoxesAreWrittenFromTheEndOfTheListAndReadBackInTheSameList) {
  t_object *p = make(doc(box("comment", "a", "obj-a") + "," + box("comment", "b", "obj-b") + "," +
                         box("comment", "c", "obj-c")));
  ASSERT_TRUE(p);
  // linklist_getindex gives null past the end of the list, and that ends the loop.
  auto listed = [](t_object *patcher) {
    std::vector<std::string> ids;
    for (long i = 0; auto *b = static_cast<t_object *>(linklist_getindex(rec(patcher)->boxes, i)); ++i)
      ids.push_back(zel::test::nameOfBox(b));
    return ids;
  };
  const std::vector<std::string> before = listed(p);
  t_dictionary *d = written(p);
  std::vector<std::string> ids = boxIds(d);
  // Writing turns the list around, so reading must turn it around once more: a list x, y, z is
  // written as z, y, x and has to load as x, y, z again. Changing the direction on one side alone
  // would flip the boxes' order with each save.
  std::vector<std::string> reversed(before.rbegin(), before.rend());
  EXPECT_EQ(ids, reversed) << "the last box of the list is written first";
  const std::string text = saved(p);
  t_object *again = make(text);
  ASSERT_TRUE(again);
  EXPECT_EQ(listed(again), before);
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(JpatcherWrite, ABoxThatWritesNothingIsLeftOut) {
  t_object *p = make(doc(box("comment", "a", "obj-1") + "," + box("comment", "b", "obj-2")));
  t_object *mute = jpatcher_getboxfromid(p, gensym("obj-1"));
  // Replaces the method on this one object and not on its class, so obj-2 still writes itself as
  // usual. The box's dictionary stays empty, and the array must then skip it instead of holding an
  // empty entry.
  object_addmethod(mute, zel::asMethod(+[](t_object *, t_dictionary *) {}), "appendtodictionary", atomtype_cant, 0);
  t_dictionary *d = written(p);
  EXPECT_EQ(boxIds(d), std::vector<std::string>{"obj-2"});
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(JpatcherWrite, AppversionAndClassnamespace) {
  t_dictionary *d = written(empty());
  t_dictionary *pd = sub(d, "patcher");
  t_dictionary *v = sub(pd, "appversion");
  ASSERT_TRUE(v);
  // The order counts here, not just the set of keys. "modernui" follows the four keys that the
  // fallback version has too.
  EXPECT_EQ(keys(v), (std::vector<std::string>{"major", "minor", "revision", "architecture", "modernui"}));
  EXPECT_EQ(atomsOf(v, "major") + " " + atomsOf(v, "minor") + " " + atomsOf(v, "revision"), "8 6 0");
  EXPECT_EQ(symOf(v, "architecture"), "x64");
  EXPECT_EQ(symOf(pd, "classnamespace"), "box");
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(JpatcherWrite, SortingOrdersCordsAndBoxKeysButNotThePatcherKeys) {
  // The ids 1, 2 and 10 are chosen because text order and number order differ for them. obj-3
  // holds a subpatcher so that the sort can be seen to go down a level; its inner box may reuse
  // the id obj-1, as ids belong to one patcher.
  const std::string boxes = box("other", "", "obj-1", R"(,"text":"other")") + "," +
                            box("newobj", "other", "obj-2") + "," + box("newobj", "other", "obj-10") + "," +
                            R"({"box":{"zelclass":"newobj","id":"obj-3","text":"testsub","patcher":{"boxes":[)" +
                            box("comment", "x", "obj-1") + "]}}}";
  const std::string lines =
      R"({"patchline":{"source":["obj-1",0],"destination":["obj-2",0]}},)"
      R"({"patchline":{"source":["obj-1",1],"destination":["obj-2",0]}},)"
      R"({"patchline":{"source":["obj-10",0],"destination":["obj-2",0]}},)"
      R"({"patchline":{"source":["obj-2",0],"destination":["obj-10",0]}})";
  t_object *p = make(R"({"patcher":{"boxes":[)" + boxes + R"(],"lines":[)" + lines + "]}}");
  ASSERT_TRUE(p);
  // The same patcher is saved with sorting off and then on, so the order of its own lists cannot
  // explain a difference between the two rounds.
  for (long sort : {0, 1}) {
    SCOPED_TRACE(sort);
    jpatcher_set_sortpatcherdictonsave(sort);
    t_dictionary *d = nullptr;
    const std::string t = saved(p);
    d = parse(t);
    ASSERT_TRUE(d);
    std::vector<std::string> order;
    for (t_dictionary *l : entries(d, "lines", "patchline"))
      order.push_back(atomsOf(l, "source") + ">" + atomsOf(l, "destination"));
    if (sort) {
      // Ids compare as text, so obj-10 comes before obj-2. The two cords from obj-1 to obj-2 have
      // equal ids, and the one from outlet 1 comes first, so the outlet number is not an ascending
      // sort key.
      EXPECT_EQ(order, (std::vector<std::string>{"obj-1 1>obj-2 0", "obj-1 0>obj-2 0", "obj-10 0>obj-2 0",
                                                 "obj-2 0>obj-10 0"}));
      for (t_dictionary *b : entries(d, "boxes", "box")) {
        // A vector of strings sorts by bytes, which is the order the writer's sort follows as
        // well. If the keys already equal their sorted copy, they were written in that order.
        std::vector<std::string> k = keys(b), s = k;
        std::sort(s.begin(), s.end());
        EXPECT_EQ(k, s);
        if (t_dictionary *inner = sub(b, "patcher")) {
          // Passes the box where a document is expected: its "patcher" key holds the subpatcher,
          // so entries() finds the inner boxes there.
          std::vector<std::string> ik = keys(entries(b, "boxes", "box").at(0)), is = ik;
          std::sort(is.begin(), is.end());
          EXPECT_EQ(ik, is) << "a subpatcher is sorted too";
          (void)inner;
        }
      }
      EXPECT_EQ(keys(sub(d, "patcher")).at(0), "fileversion") << "the patcher keys keep the writer's order";
    } else {
      // With sorting off, the saved text must list the cords in the same order as the dictionary
      // that the writer fills directly.
      t_dictionary *w = written(p);
      std::vector<std::string> plain;
      for (t_dictionary *l : entries(w, "lines", "patchline"))
        plain.push_back(atomsOf(l, "source") + ">" + atomsOf(l, "destination"));
      EXPECT_EQ(order, plain);
      // "zelclass" in front shows the box's keys are unsorted, since "id" would come before it in
      // a sorted box.
      EXPECT_EQ(keys(entries(d, "boxes", "box").at(0)).at(0), "zelclass");
      freeobject(reinterpret_cast<t_object *>(w));
    }
    freeobject(reinterpret_cast<t_object *>(d));
  }
}

TEST_F(JpatcherWrite, TheComparisonsFollowByteOrderWithPrefixesFirst) {
  // The function returns 1 when a may stand before b, and also when the two are equal, so it is
  // not a strict "less than" and cannot serve std::sort as its predicate. In "obj-10" and "obj-2"
  // the first difference is '1' against '2', hence 1; "ab" is a prefix of "abc" and goes first.
  struct Row {
    const char *a, *b;
    long before;
  } rows[] = {{"obj-10", "obj-2", 1}, {"obj-2", "obj-10", 0}, {"ab", "abc", 1}, {"abc", "ab", 0}, {"x", "x", 1}};
  for (const Row &r : rows) EXPECT_EQ(jpatcher_string_cmpfn(r.a, r.b), r.before) << r.a << " " << r.b;
}

TEST_F(JpatcherWrite, ACommentBoxWritesItsClassTextAndSavedAttributes) {
  t_object *p = make(doc(R"({"box":{"zelclass":"comment","text":"hello","id":"obj-1",)"
                         R"("patching_rect":[100,50,80,20]}})"));
  t_dictionary *d = written(p);
  std::vector<t_dictionary *> b = entries(d, "boxes", "box");
  ASSERT_EQ(b.size(), 1u);
  std::vector<std::string> k = keys(b[0]);
  // A fatal check, because k[0] and k[1] are read next.
  ASSERT_GE(k.size(), 3u);
  EXPECT_EQ(k[0], "zelclass");
  EXPECT_EQ(k[1], "text");
  EXPECT_EQ(symOf(b[0], "zelclass"), "comment");
  EXPECT_EQ(symOf(b[0], "text"), "hello");
  // The document gave whole numbers, but the rectangle is held as floats and is written as such.
  EXPECT_EQ(atomsOf(b[0], "patching_rect"), "100. 50. 80. 20.");
  EXPECT_EQ(symOf(b[0], "id"), "obj-1");
  EXPECT_FALSE(dictionary_hasentry(b[0], gensym("hidden"))) << "a default value is not written";
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(JpatcherWrite, ImprintModeWritesDefaultsToo) {
  t_object *p = make(doc(box("comment", "hello", "obj-1")));
  // Adds the attribute to this patcher alone. It switches the writer from leaving defaults out to
  // writing them, so "hidden" appears with 0, a value the test above shows to be left out
  // otherwise.
  object_addattr_parse(p, "imprint", gensym("long"), 0, "1");
  t_dictionary *d = written(p);
  t_dictionary *b = entries(d, "boxes", "box").at(0);
  EXPECT_EQ(atomsOf(b, "hidden"), "0");
  EXPECT_EQ(atomsOf(sub(d, "patcher"), "imprint"), "1");
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(JpatcherWrite, OutlettypeOfOneOutletIsAnArrayOfOneSymbol) {
  t_object *p = make(doc(box("newobj", "cycle~", "obj-1")));
  t_dictionary *d = written(p);
  t_dictionary *b = entries(d, "boxes", "box").at(0);
  EXPECT_EQ(atomsOf(b, "numoutlets"), "1");
  // A one-element array must not shrink to a bare symbol. atomsOf() would print the same text for
  // both forms, so the entry's type and the array's size are checked directly.
  EXPECT_TRUE(dictionary_entryisatomarray(b, gensym("outlettype")));
  t_object *types = nullptr;
  dictionary_getatomarray(b, gensym("outlettype"), &types);
  EXPECT_EQ(atomarray_getsize(reinterpret_cast<t_atomarray *>(types)), 1);
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(JpatcherWrite, PoundArgumentsAreReplacedOnReadAndWrittenBack) {
  // The inner patcher's arguments count from "#0": 1001 stands at 0, 440 is "#1" and "courier" is
  // "#2". So "cycle~ #1" is created with 440, and the comment's fontname becomes "courier".
  t_object *outer = make(R"({"patcher":{"boxes":[{"box":{"zelclass":"newobj","text":"p","id":"obj-9",)"
                         R"("patcher":{"arguments":[1001,440,"courier"],"boxes":[)"
                         R"({"box":{"zelclass":"newobj","text":"cycle~ #1","id":"obj-1"}},)"
                         R"({"box":{"zelclass":"comment","text":"x","id":"obj-2","fontname":"#2"}}]}}}]}})");
  ASSERT_TRUE(outer);
  // For a box that contains a patcher, the object inside the box is that patcher itself, which the
  // next check confirms.
  t_object *p = objectOf(outer, "obj-9");
  ASSERT_TRUE(zel::patcher::asPatcher(p));
  auto *held = reinterpret_cast<Arguments *>(objectOf(p, "obj-1"));
  ASSERT_TRUE(held);
  EXPECT_EQ(held->args, "440");
  t_object *comment = jpatcher_getboxfromid(p, gensym("obj-2"));
  EXPECT_EQ(object_attr_getsym(comment, gensym("fontname")), gensym("courier"));
  t_dictionary *d = written(p);
  std::vector<t_dictionary *> b = entries(d, "boxes", "box");
  ASSERT_EQ(b.size(), 2u);
  // Looks the boxes up by id, so the order of the array does not matter here. The written text
  // must show "#1" and "#2" again; with 440 or "courier" in their place, the saved patcher would
  // no longer follow its arguments.
  for (t_dictionary *e : b) {
    if (symOf(e, "id") == "obj-1") EXPECT_EQ(symOf(e, "text"), "cycle~ #1");
    if (symOf(e, "id") == "obj-2") {
      EXPECT_EQ(symOf(e, "fontname"), "#2");
      // A replaced "#2" must not be taken for a value frozen on the box, which would add this key
      // to the document.
      EXPECT_FALSE(dictionary_hasentry(e, gensym("frozen_box_attributes")));
    }
  }
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(JpatcherWrite, APlaceholderWritesBackItsClassAndCustomKeys) {
  // No class "foo" is registered, so the box becomes a placeholder. It cannot interpret "custom"
  // or "level", yet both must survive, or opening and saving a patcher with an unknown class would
  // lose data.
  t_object *p = make(doc(R"({"box":{"zelclass":"foo","id":"obj-1","patching_rect":[1,2,30,40],)"
                         R"("custom":"value","level":7}})"));
  ASSERT_TRUE(p);
  t_dictionary *d = written(p);
  t_dictionary *b = entries(d, "boxes", "box").at(0);
  EXPECT_EQ(symOf(b, "zelclass"), "foo");
  EXPECT_EQ(symOf(b, "custom"), "value");
  EXPECT_EQ(atomsOf(b, "level"), "7");
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(JpatcherWrite, SavebangReachesSubpatchersFirst) {
  t_object *p = make(doc(box("newobj", "other outer", "obj-1") + "," +
                         R"({"box":{"zelclass":"newobj","id":"obj-2","text":"p","patcher":{"boxes":[)" +
                         box("newobj", "other inner", "obj-1") + "]}}}"));
  ASSERT_TRUE(p);
  // The text is ignored; the save is made for the savebangs it sends. The document lists the outer
  // box first and the inner one is still heard first, so the order does not come from the text.
  saved(p);
  EXPECT_EQ(heard(), (std::vector<std::string>{"savebang inner", "savebang outer"}));
}

// "wtrelay tag": records "tag value" for every number and passes it on
// from its one outlet.
struct Relay {
  // Has to be the first member, as the kernel treats a Relay pointer as a t_object.
  t_object ob;
  t_symbol *tag;
  void *out;
};

t_class *relayClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "wtrelay", zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
          auto *x = static_cast<Relay *>(object_alloc(class_findbyname(gensym("box"), s)));
          // Without a symbol as first argument the tag is "?", so tag is never null when the
          // number method reads its name.
          x->tag = argc > 0 && argv[0].a_type == atomtype_sym ? atom_getsym(argv) : gensym("?");
          x->out = intout(x);
          return x;
        }),
        nullptr, sizeof(Relay), nullptr, atomtype_gimme, 0);
    // Records before sending on, so heard() shows a sender ahead of its receivers and the
    // receivers in the order the outlet reached them.
    class_addmethod(k, zel::asMethod(+[](Relay *x, t_atom_long v) {
                      heard().push_back(std::string(x->tag->s_name) + " " + std::to_string((long)v));
                      outlet_int(x->out, v);
                    }),
                    "int", atomtype_long, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

TEST_F(JpatcherWrite, APlaceholderWithACordFromItsThirdOutletSurvivesARoundTrip) {
  // Must come before the patcher is made: an unregistered "wtrelay" would turn into a placeholder
  // and relay nothing.
  relayClass();
  const std::string boxes = box("foo", "", "obj-1", R"(,"patching_rect":[10,10,60,22],"custom":"kept","level":7)") +
                            "," + box("newobj", "wtrelay src", "obj-2", R"(,"patching_rect":[50,10,60,22])") + "," +
                            box("newobj", "wtrelay a", "obj-3", R"(,"patching_rect":[50,100,60,22])") + "," +
                            box("newobj", "wtrelay b", "obj-4", R"(,"patching_rect":[50,100,60,22])") + "," +
                            box("newobj", "wtrelay c", "obj-5", R"(,"patching_rect":[200,100,60,22])");
  // The fan-out from obj-2 reaches c first (furthest right); a and b stand at
  // the same place, so between them the order the cords were made decides.
  // The cords are listed in an order that is neither the box order nor its
  // reverse.
  const std::string lines = R"({"patchline":{"source":["obj-2",0],"destination":["obj-4",0]}},)"
                            R"({"patchline":{"source":["obj-1",2],"destination":["obj-5",0]}},)"
                            R"({"patchline":{"source":["obj-2",0],"destination":["obj-3",0]}},)"
                            R"({"patchline":{"source":["obj-2",0],"destination":["obj-5",0]}})";
  t_object *p = make(R"({"patcher":{"boxes":[)" + boxes + R"(],"lines":[)" + lines + "]}}");
  ASSERT_TRUE(p);
  // Checks the premise. If "foo" were a real class, the rest of the test would say nothing about
  // placeholders.
  ASSERT_TRUE(jbox_get_bogus(jpatcher_getboxfromid(p, gensym("obj-1"))));

  // Three views of one patcher: the order of its boxes, its cords with outlet and inlet numbers,
  // and the order in which a number travels. The lists could match while the sending order
  // differs, so the last one is measured by actually sending.
  struct Snapshot {
    std::vector<std::string> ids, cords, order;
  };
  auto snapshot = [&](t_object *patcher) {
    Snapshot s;
    for (long i = 0; auto *b = static_cast<t_object *>(linklist_getindex(rec(patcher)->boxes, i)); ++i)
      s.ids.push_back(zel::test::nameOfBox(b));
    for (long i = 0; auto *l = static_cast<t_object *>(linklist_getindex(rec(patcher)->lines, i)); ++i)
      s.cords.push_back(zel::test::nameOfBox(jpatchline_get_box1(l)) + ":" +
                        std::to_string((long)jpatchline_get_outletnum(l)) + ">" +
                        zel::test::nameOfBox(jpatchline_get_box2(l)) + ":" +
                        std::to_string((long)jpatchline_get_inletnum(l)));
    // Clears what loading or an earlier snapshot left behind, so order holds just this one send.
    heard().clear();
    t_atom seven;
    atom_setlong(&seven, 7);
    object_method_typed(objectOf(patcher, "obj-2"), gensym("int"), 1, &seven, nullptr);
    s.order = heard();
    return s;
  };
  const Snapshot before = snapshot(p);
  // Four cords mean that the one from outlet 2 of the placeholder was kept, although no class says
  // how many outlets "foo" has.
  ASSERT_EQ(before.cords.size(), 4u);
  ASSERT_EQ(before.order.size(), 4u) << "the source and its three receivers";
  // order[0] is the source itself, since the relay records before it sends; the first receiver is
  // therefore at index 1.
  EXPECT_EQ(before.order[1], "c 7") << "the receiver furthest right first";

  const std::string text = saved(p);
  t_dictionary *d = parse(text);
  ASSERT_TRUE(d);
  t_dictionary *kept = nullptr;
  // Finds the placeholder by id, because the boxes are written in the reverse of the list.
  for (t_dictionary *b : entries(d, "boxes", "box"))
    if (symOf(b, "id") == "obj-1") kept = b;
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(symOf(kept, "zelclass"), "foo");
  EXPECT_EQ(symOf(kept, "custom"), "kept");
  EXPECT_EQ(atomsOf(kept, "level"), "7");
  freeobject(reinterpret_cast<t_object *>(d));

  t_object *again = make(text);
  ASSERT_TRUE(again);
  t_object *placeholder = jpatcher_getboxfromid(again, gensym("obj-1"));
  ASSERT_NE(placeholder, nullptr);
  EXPECT_TRUE(jbox_get_bogus(placeholder));
  // The reloaded placeholder must hold the unknown keys in its saved dictionary, or they would be
  // lost at the next save.
  t_dictionary *saveddict = jbox_get_saveddictionary(placeholder);
  ASSERT_NE(saveddict, nullptr);
  EXPECT_EQ(symOf(saveddict, "custom"), "kept");
  const Snapshot after = snapshot(again);
  EXPECT_EQ(after.ids, before.ids);
  EXPECT_EQ(after.cords, before.cords);
  EXPECT_EQ(after.order, before.order);
  // Reading and writing must settle after one pass; a difference here would mean that a patcher
  // changes each time it is opened and saved.
  EXPECT_EQ(saved(again), text) << "a second save writes the same document";
}

TEST_F(JpatcherWrite, AnOverfullAccumulatorPostsAndKeepsTheArrayWellFormed) {
  t_object *p = make(doc(box("comment", "a", "obj-1") + "," + box("comment", "b", "obj-2")));
  ASSERT_TRUE(p);
  // The walk goes from the last box of the list to the first.
  auto *second = static_cast<t_object *>(linklist_getindex(rec(p)->boxes, 1));
  // With two boxes in the list, index 1 is the last one and is written first. The two names follow
  // the list and not the order of writing.
  auto *first = static_cast<t_object *>(linklist_getindex(rec(p)->boxes, 0));
  ASSERT_TRUE(first && second);
  // Only the box written first is marked when the boxes are counted;
  // writing it marks the other, which the walk reaches next with no room
  // left for it.
  jpatcher_box_pushtemp(p);
  // Starts with no box marked, so the mark set next is the only one when the boxes are counted.
  // The push before it is paired with the pop at the end of the test.
  jpatcher_box_cleartemp(p);
  jpatcher_box_settemp(p, second, 1);
  // The lambda below cannot capture variables, so it reaches the patcher and the other box through
  // these statics. They are assigned apart from their declaration so that a repeated run of the
  // test gets fresh pointers.
  static t_object *s_p, *s_first;
  s_p = p;
  s_first = first;
  object_addmethod(second, zel::asMethod(+[](t_object *, t_dictionary *d) {
                     // An entry has to be written, because a box that leaves its dictionary empty
                     // is dropped, and the array would then have nothing in it to check.
                     dictionary_appendsym(d, gensym("id"), gensym("written"));
                     jpatcher_box_settemp(s_p, s_first, 1);
                   }),
                   "appendtodictionary", atomtype_cant, 0);
  // Drops earlier messages, so the overflow line found below comes from this call.
  console_.take();
  t_dictionary *d = dictionary_new();
  jpatcher_doappendboxestodictionary(p, d, 1);
  EXPECT_TRUE(heardLine(console_, "jpatcher_appendobjtoatomarray: overflow"));
  t_object *array = nullptr;
  ASSERT_EQ(dictionary_getatomarray(d, gensym("boxes"), &array), KERR_NONE);
  long n = 0;
  t_atom *av = nullptr;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(array), &n, &av);
  // One box was counted and one was written. The second must be turned away without an extra or
  // empty element in the array.
  ASSERT_EQ(n, 1);
  ASSERT_EQ(atom_gettype(av), atomtype_obj);
  t_dictionary *only = sub(static_cast<t_dictionary *>(atom_getobj(av)), "box");
  ASSERT_NE(only, nullptr);
  EXPECT_EQ(symOf(only, "id"), "written");
  freeobject(reinterpret_cast<t_object *>(d));
  // Undoes the marking in the reverse order of its setup, so the patcher is torn down in the state
  // it was made in.
  jpatcher_box_cleartemp(p);
  jpatcher_box_poptemp(p);
}

TEST_F(JpatcherWrite, SortingOrdersCordsByDestinationTextAndKeepsTheBoxes) {
  const std::string boxes = box("newobj", "other", "obj-1") + "," + box("newobj", "other", "obj-2") + "," +
                            box("newobj", "other", "obj-10");
  // Made in this order, the cord to obj-2 is the older one.
  const std::string lines = R"({"patchline":{"source":["obj-1",0],"destination":["obj-2",0]}},)"
                            R"({"patchline":{"source":["obj-1",0],"destination":["obj-10",0]}})";
  t_object *p = make(R"({"patcher":{"boxes":[)" + boxes + R"(],"lines":[)" + lines + "]}}");
  ASSERT_TRUE(p);
  jpatcher_set_sortpatcherdictonsave(0);
  // Both orders are taken from the saved text of the same patcher, so the sort setting is all that
  // differs between them.
  t_dictionary *plain = parse(saved(p));
  jpatcher_set_sortpatcherdictonsave(1);
  t_dictionary *sorted = parse(saved(p));
  ASSERT_TRUE(plain && sorted);
  std::vector<std::string> order;
  for (t_dictionary *l : entries(sorted, "lines", "patchline")) order.push_back(atomsOf(l, "destination"));
  // Both cords leave from obj-1, so the source is a tie and the destination decides: "obj-10"
  // comes before "obj-2" in byte order.
  EXPECT_EQ(order, (std::vector<std::string>{"obj-10 0", "obj-2 0"})) << "obj-10 sorts before obj-2";
  EXPECT_EQ(boxIds(sorted), boxIds(plain)) << "the boxes keep the writer's order";
  freeobject(reinterpret_cast<t_object *>(plain));
  freeobject(reinterpret_cast<t_object *>(sorted));
}

TEST_F(JpatcherWrite, SortingLeavesAnElementWithoutAnEntryWhereItIs) {
  // Built from text, since a patcher would not write an element such as the one with "note". It
  // stands between two cords that are in the wrong order, so sorting has to move them across it.
  t_dictionary *d = parse(R"({"patcher":{"lines":[)"
                          R"({"patchline":{"source":["obj-2",0],"destination":["obj-3",0]}},)"
                          R"({"note":"no entry"},)"
                          R"({"patchline":{"source":["obj-1",0],"destination":["obj-3",0]}}]}})");
  ASSERT_TRUE(d);
  EXPECT_EQ(jpatcher_sortnameddictionary(d, gensym("lines")), KERR_NONE);
  t_object *a = nullptr;
  dictionary_getatomarray(sub(d, "patcher"), gensym("lines"), &a);
  long n = 0;
  t_atom *av = nullptr;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(a), &n, &av);
  ASSERT_EQ(n, 3);
  std::vector<std::string> order;
  for (long i = 0; i < n; ++i) {
    auto *e = static_cast<t_dictionary *>(atom_getobj(av + i));
    t_dictionary *l = sub(e, "patchline");
    // The element without a "patchline" shows its note instead, which makes its place visible in
    // the result.
    order.push_back(l ? atomsOf(l, "source") : symOf(e, "note"));
  }
  // The two cords change places, index 0 with index 2, while the note stays at index 1.
  EXPECT_EQ(order, (std::vector<std::string>{"obj-1 0", "no entry", "obj-2 0"}));
  // A document without the named array gives -1 instead of being treated as already sorted.
  EXPECT_EQ(jpatcher_sortnameddictionary(d, gensym("other")), -1);
  freeobject(reinterpret_cast<t_object *>(d));
}

// ---- files ----
class JpatcherSaveFile : public JpatcherWrite {
 protected:
  // Gives each test a folder of its own, so files of one test do not meet those of another.
  zel::test::TempFolder folder_;
  // Turns the folder's full name into the short path id that the file calls take. It stays 0 if
  // the conversion sets nothing, which most tests check for before they go on; the file name part
  // is not needed.
  short path() {
    short path = 0;
    char name[MAX_PATH_CHARS];
    path_frompathname(folder_.path().c_str(), &path, name);
    return path;
  }
};

TEST_F(JpatcherSaveFile, SavingWritesTheDocumentAndTakesTheFile) {
  const short folder = path();
  ASSERT_NE(folder, 0);
  t_object *p = make(doc(box("comment", "hello", "obj-1")));
  EXPECT_EQ(jpatcher_saveto(p, nullptr, "saved.zelpat", folder, 0), KERR_NONE);
  const std::string bytes = readFile(folder_.path() + "/saved.zelpat");
  // saved() strips the closing zero byte, so equality also shows that this byte does not end up in
  // the file.
  EXPECT_EQ(bytes, saved(p));
  // The patcher's name is the file name without its extension, while the file name keeps it.
  EXPECT_EQ(jpatcher_get_name(p), gensym("saved"));
  EXPECT_EQ(jpatcher_get_filename(p), gensym("saved.zelpat"));
  char help[256];
  jpatcher_helpname(p, help);
  EXPECT_STREQ(help, "saved");
  char full[MAX_PATH_CHARS];
  ASSERT_EQ(path_topathname(folder, "saved.zelpat", full), 0);
  EXPECT_STREQ(jpatcher_getfilepath(p)->s_name, full);
  // Checks that the folder's path occurs in the full name and not that the two are equal, so a
  // volume prefix in front is allowed.
  EXPECT_NE(std::string(full).find(folder_.path() + "/saved.zelpat"), std::string::npos);
}

// A saved patcher keeps the mode of the file it replaces; a new file gets
// the mode the user's umask allows, as any program's new file does.
TEST_F(JpatcherSaveFile, ASavedFileKeepsTheModeItReplacesAndANewOneFollowsTheUmask) {
  const short folder = path();
  ASSERT_NE(folder, 0);
  struct Row {
    const char *name;
    mode_t existing;  // 0: no file before the save
    // For a new file, expected is 0666 without the bits in mask: 0666 with mask 022 gives 0644,
    // with 077 gives 0600 and with 002 gives 0664. For an existing file, expected equals existing
    // whatever the mask is; kept0644 under 077 would come out as 0600 if the mask were applied.
    mode_t mask, expected;
  } rows[] = {
      {"new022.zelpat", 0, 022, 0644},
      {"new077.zelpat", 0, 077, 0600},
      {"new002.zelpat", 0, 002, 0664},
      {"kept0644.zelpat", 0644, 077, 0644},
      {"kept0664.zelpat", 0664, 022, 0664},
      {"kept0600.zelpat", 0600, 022, 0600},
      {"kept0755.zelpat", 0755, 022, 0755},
  };
  t_object *p = make(doc(box("comment", "hello", "obj-1")));
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const std::string file = folder_.path() + "/" + row.name;
    if (row.existing) {
      // The stream is a temporary and closes at the end of the statement, so the bytes are on disk
      // before the save starts.
      std::ofstream(file) << "old bytes";
      // Sets the mode explicitly, because the mode a new file starts with depends on the umask the
      // tests run under.
      ASSERT_EQ(chmod(file.c_str(), row.existing), 0);
    }
    // The umask belongs to the whole process. It is put back right after the save and before the
    // fatal check, so a failing row cannot leave it changed for later tests.
    const mode_t was = umask(row.mask);
    const t_zel_err err = jpatcher_saveto(p, nullptr, row.name, folder, 0);
    umask(was);
    ASSERT_EQ(err, KERR_NONE);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The mask 07777 removes the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, row.expected) << std::oct << (st.st_mode & 07777);
    EXPECT_EQ(readFile(file), saved(p));
  }
}

TEST_F(JpatcherSaveFile, AFailedWriteKeepsTheOldFileAndTheIdentity) {
  const short folder = path();
  t_object *p = make(doc(box("comment", "hello", "obj-1")));
  {
    std::ofstream(folder_.path() + "/old.zelpat") << "old bytes";
  }
  // A name that climbs out of its folder cannot be written.
  EXPECT_NE(jpatcher_saveto(p, nullptr, "../x/../../nowhere/old.zelpat", folder, 0), KERR_NONE);
  EXPECT_TRUE(heardLine(console_, "jpatcher_saveto: error"));
  // Both the old bytes and the empty file name must remain: a patcher takes on the name of a file
  // when the write has succeeded, not before.
  EXPECT_EQ(readFile(folder_.path() + "/old.zelpat"), "old bytes");
  EXPECT_EQ(jpatcher_get_filename(p), gensym(""));
}

// A save the system refuses says where and why, in the system's words.
TEST_F(JpatcherSaveFile, AFailedWriteSaysWhyAndWhere) {
  const short folder = path();
  ASSERT_NE(folder, 0);
  t_object *p = make(doc(box("comment", "hello", "obj-1")));
  // A folder stands where the file would go: no rename can replace it.
  ASSERT_EQ(mkdir((folder_.path() + "/taken.zelpat").c_str(), 0755), 0);
  // The file inside makes the folder non-empty, so it cannot be replaced like an empty one, and it
  // shows at the end that nothing was removed.
  std::ofstream(folder_.path() + "/taken.zelpat/inside") << "kept";
  console_.take();
  EXPECT_NE(jpatcher_saveto(p, nullptr, "taken.zelpat", folder, 0), KERR_NONE);
  std::string said;
  // rfind with position 0 tests for a prefix. If several lines match, the last one is kept.
  for (const auto &line : console_.take())
    if (line.text.rfind("jpatcher_saveto:", 0) == 0) said = line.text;
  char full[MAX_PATH_CHARS];
  ASSERT_EQ(path_topathname(folder, "taken.zelpat", full), 0);
  // The message must name the full path and then a reason; what follows this prefix is compared
  // with the system's error texts.
  const std::string where = std::string("jpatcher_saveto: error writing ") + full + ": ";
  ASSERT_EQ(said.rfind(where, 0), 0u) << said;
  const std::string why = said.substr(where.size());
  bool systemWords = false;
  // Which error arises depends on the system and on the step that fails, so any of these is
  // accepted, as long as the text is exactly what strerror gives.
  for (int e : {EISDIR, ENOTEMPTY, EEXIST, ENOTDIR, EACCES, EPERM}) systemWords |= why == std::strerror(e);
  EXPECT_TRUE(systemWords) << why;
  EXPECT_EQ(readFile(folder_.path() + "/taken.zelpat/inside"), "kept");
}

TEST_F(JpatcherSaveFile, TheHelloExampleSavesAsTheDocumentItLoadsFrom) {
  const char *root = std::getenv("ZEL_TEST_FIXTURES");
  const std::string source = readFile(std::string(root ? root : "fixtures") + "/../../examples/hello.zelpat");
  // readFile() gives empty text for a missing file, so this stops the test with a clear cause when
  // the example is not found.
  ASSERT_FALSE(source.empty());
  t_object *p = make(source);
  ASSERT_TRUE(p);
  const short folder = path();
  ASSERT_EQ(jpatcher_saveto(p, nullptr, "hello.zelpat", folder, 0), KERR_NONE);
  const std::string bytes = readFile(folder_.path() + "/hello.zelpat");
  EXPECT_EQ(bytes, saved(p));
  // Pins the layout of the text as well as its content: tabs for indentation, a space on both
  // sides of the colon, and "fileversion" as the first key.
  EXPECT_EQ(bytes.rfind("{\n\t\"patcher\" : \t{\n\t\t\"fileversion\" : 1,\n", 0), 0u) << bytes;
  t_dictionary *a = parse(source), *b = parse(bytes);
  ASSERT_TRUE(a && b);
  // Reduces a document to its boxes (id and text) and its cords, each sorted, so that the
  // comparison ignores the order of the arrays and the keys a save adds.
  auto summary = [](t_dictionary *doc) {
    std::vector<std::string> out;
    for (t_dictionary *e : entries(doc, "boxes", "box")) out.push_back(symOf(e, "id") + " " + symOf(e, "text"));
    std::sort(out.begin(), out.end());
    std::vector<std::string> cords;
    for (t_dictionary *l : entries(doc, "lines", "patchline"))
      cords.push_back(atomsOf(l, "source") + ">" + atomsOf(l, "destination"));
    std::sort(cords.begin(), cords.end());
    out.insert(out.end(), cords.begin(), cords.end());
    return out;
  };
  EXPECT_EQ(summary(b), summary(a));
  freeobject(reinterpret_cast<t_object *>(a));
  freeobject(reinterpret_cast<t_object *>(b));
}

TEST_F(JpatcherSaveFile, WriteSavesToTheFileOrAsksTheWindowAndWithoutAFileDoesNothing) {
  const short folder = path();
  ASSERT_NE(folder, 0);
  // No file and no window: nothing is written and nothing is posted.
  t_object *loose = make(doc(box("comment", "hello", "obj-1")));
  // Empties the console so that the later check sees just what "write" posts.
  console_.take();
  object_method(loose, gensym("write"));
  // Lets queued work run before the check; without it, silence could simply mean that the write
  // has not happened yet.
  drain();
  // Calls the saving step directly as well, so that it is covered without the message in front of
  // it.
  jpatcher_dowrite(loose);
  EXPECT_TRUE(console_.take().empty());
  EXPECT_EQ(jpatcher_get_filename(loose), gensym(""));
  // A file: "write" saves there.
  t_object *filed = make(doc(box("comment", "hello", "obj-1")));
  {
    std::ofstream(folder_.path() + "/w.zelpat") << "old bytes";
  }
  // Gives the patcher its file without saving, so the new bytes found below must come from
  // "write".
  jpatcher_filename(filed, "w.zelpat", folder);
  object_method(filed, gensym("write"));
  drain();
  EXPECT_EQ(readFile(folder_.path() + "/w.zelpat"), saved(filed));
  // A window: it saves through its window, for "write" and "writeas".
  t_object *shown = make(doc(box("comment", "hello", "obj-1")));
  auto *v = view(shown, nullptr);
  // Put on this one view object in place of real window behaviour. The lambda records the message
  // and saves nothing, so the test sees which route was taken.
  ASSERT_EQ(object_addmethod(&v->ob, zel::asMethod(+[](t_object *) { heard().push_back("rawwindsave"); }),
                             "rawwindsave", 0),
            KERR_NONE);
  ASSERT_EQ(object_addmethod(&v->ob, zel::asMethod(+[](t_object *) { heard().push_back("rawwindsaveas"); }),
                             "rawwindsaveas", 0),
            KERR_NONE);
  // Comes after the view is made, so that the record holds nothing but the two messages.
  heard().clear();
  object_method(shown, gensym("write"));
  object_method(shown, gensym("writeas"));
  drain();
  EXPECT_EQ(heard(), (std::vector<std::string>{"rawwindsave", "rawwindsaveas"}));
}

// A stand-in application object and project for device documents.
struct Recorder {
  // One class plays two parts: as the application it receives "maketzdv", and as the project it
  // supplies the "tzdvtype" attribute.
  t_object ob;
  t_symbol *tzdvtype;
};

t_class *recorderClass() {
  static t_class *c = [] {
    t_class *k = class_new("testrecorder", nullptr, nullptr, sizeof(Recorder), nullptr, 0);
    // Keeps the message name and its arguments as one line of text, which the test compares by its
    // beginning.
    class_addmethod(k, zel::asMethod(+[](Recorder *, t_symbol *s, long argc, t_atom *argv) {
                      char *t = nullptr;
                      long size = 0;
                      atom_gettext(argc, argv, &size, &t, 0);
                      heard().push_back(std::string(s->s_name) + " " + (t ? t : ""));
                      sysmem_freeptr(t);
                    }),
                    "maketzdv", atomtype_gimme, 0);
    class_addattr(k, attr_offset_new("tzdvtype", gensym("symbol"), 0, nullptr, nullptr, offsetof(Recorder, tzdvtype)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(JpatcherSaveFile, ADeviceDocumentAsksTheApplicationToMakeIt) {
  const short folder = path();
  auto *app = static_cast<Recorder *>(object_alloc(recorderClass()));
  auto *project = static_cast<Recorder *>(object_alloc(recorderClass()));
  // This type is what turns into the word "midi" in the message expected below.
  project->tzdvtype = gensym("mmmm");
  t_object *p = make(doc(""));
  rec(p)->project = &project->ob;
  // The object stored under this key makes the patcher a device document, so its file type becomes
  // "tzdv" and saving goes to the application.
  object_obex_store(p, gensym("##tzdv##"), &project->ob);
  EXPECT_EQ(jpatcher_getfiletype(p), gensym("tzdv"));
  t_object *was = gensym("zel")->s_thing;
  gensym("zel")->s_thing = &app->ob;
  heard().clear();
  EXPECT_EQ(jpatcher_saveto(p, nullptr, "dev.tzdv", folder, 0), KERR_NONE);
  ASSERT_EQ(heard().size(), 1u);
  // Compares the beginning of the line: the message, the kind of device and the file name. Further
  // arguments are left open.
  EXPECT_EQ(heard()[0].rfind("maketzdv midi dev.tzdv", 0), 0u) << heard()[0];
  // Frozen without a project that can build: an error, the file as it was.
  const std::string before = readFile(folder_.path() + "/dev.tzdv");
  object_obex_store(p, gensym("frozen"), &app->ob);
  EXPECT_NE(jpatcher_saveto(p, nullptr, "dev.tzdv", folder, 0), KERR_NONE);
  EXPECT_EQ(readFile(folder_.path() + "/dev.tzdv"), before);
  EXPECT_TRUE(heardLine(console_, "jpatcher_saveto"));
  // The stored objects are taken out of the patcher and its project pointer is cleared before both
  // recorders are freed below. The patcher lives longer than they do and would otherwise keep
  // pointers to freed objects.
  object_obex_chuck(p, gensym("frozen"));
  object_obex_chuck(p, gensym("##tzdv##"));
  rec(p)->project = nullptr;
  gensym("zel")->s_thing = was;
  freeobject(&app->ob);
  freeobject(&project->ob);
}

// ---- loading ----
struct Client {
  t_object ob;
};

t_class *clientClass() {
  static t_class *c = [] {
    t_class *k = class_new("testloadclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Client *, t_symbol *, t_symbol *msg, void *, void *) -> t_zel_err {
                      const std::string m = msg->s_name;
                      // Keeps the load phases and the step after a snapshot. The client is told of
                      // other changes in the patcher too, and recording those would upset the
                      // exact counts in the tests.
                      if (m.rfind("loadbang_", 0) == 0 || m == "aftersnapshotrestore") heard().push_back(m);
                      return KERR_NONE;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(JpatcherWrite, LoadbangRunsItsPhasesOncePerLoad) {
  t_object *p = make(doc(box("newobj", "loadmess", "obj-1") + "," + box("newobj", "other", "obj-2") + "," +
                         box("newobj", "preset", "obj-3") + "," + box("newobj", "patcherargs", "obj-4")));
  ASSERT_TRUE(p);
  // Another fixture of this program may have registered "preset" first:
  // this box records its loadbang whichever class it is.
  object_addmethod(objectOf(p, "obj-3"), zel::asMethod(+[](t_object *) { heard().push_back("preset"); }),
                   "loadbang", 0);
  auto *client = static_cast<Client *>(object_alloc(clientClass()));
  // Attaching makes the client receive the patcher's notifications. It must be detached before it
  // is freed, as the end of the test does.
  object_attach_byptr(client, p);
  heard().clear();
  // Both loadbang messages fall within one loading context and count as one load: the phases give
  // 10 lines in total, not 20.
  eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_CODE_LOADBANG, 0, p);
  object_method(p, gensym("loadbang"));
  object_method(p, gensym("loadbang"));
  eventcontext_end();
  std::vector<std::string> once = heard();
  // Fatal, since fixed positions up to 9 are read below.
  ASSERT_EQ(once.size(), 10u);
  EXPECT_EQ(once[0], "loadbang_start");
  EXPECT_EQ(once[1], "loadbang_pattr");
  EXPECT_EQ(once[2], "preset");
  EXPECT_EQ(once[3], "loadbang_internal");
  EXPECT_EQ(once[4], "other");
  EXPECT_EQ(once[5], "loadbang_loadbang");
  // The order of these two boxes within their phase is left open, so both lines are sorted before
  // the comparison.
  std::vector<std::string> last(once.begin() + 6, once.begin() + 8);
  std::sort(last.begin(), last.end());
  EXPECT_EQ(last, (std::vector<std::string>{"loadmess", "patcherargs"}));
  EXPECT_EQ(once[8], "loadbang_end");
  EXPECT_EQ(once[9], "aftersnapshotrestore");
  heard().clear();
  eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_CODE_LOADBANG, 0, p);
  object_method(p, gensym("loadbang"));
  eventcontext_end();
  EXPECT_EQ(heard().size(), 10u) << "a new load runs them again";
  object_detach_byptr(client, p);
  freeobject(&client->ob);
}

TEST_F(JpatcherWrite, ScaleIsClampedToOneToTen) {
  t_object *p = make(doc(R"({"box":{"zelclass":"comment","text":"a","id":"obj-1","patching_rect":[10,10,100,20]}})"));
  t_object *b = jpatcher_getboxfromid(p, gensym("obj-1"));
  // 0.5 lies below the range and becomes 1, so the width stays at 100. The 20 further down becomes
  // 10, and the width grows from 100 to 1000.
  object_method_float(p, gensym("scale"), 0.5, nullptr);
  EXPECT_EQ(rec(p)->scale, 1);
  EXPECT_EQ(doubles(b, "patching_rect", 4)[2], 100);
  object_method_float(p, gensym("scale"), 20, nullptr);
  EXPECT_EQ(rec(p)->scale, 10);
  EXPECT_EQ(doubles(b, "patching_rect", 4)[2], 1000);
}

TEST_F(JpatcherWrite, AFileNameGivesThePatcherAWatcherOfThatFile) {
  t_object *p = empty();
  EXPECT_EQ(rec(p)->filewatcher, nullptr);
  jpatcher_filename(p, "watched.zelpat", -1);
  t_object *watcher = rec(p)->filewatcher;
  ASSERT_NE(watcher, nullptr) << "the watcher is made from the patcher, the path and the name";
  // Giving the same name and path again must not replace the watcher; the pointer is compared to
  // show that it is the same object.
  jpatcher_filename(p, "watched.zelpat", -1);
  EXPECT_EQ(rec(p)->filewatcher, watcher) << "the same file keeps its watcher";
}

TEST_F(JpatcherWrite, HelpnameOpenoriginalImportedAndListfiles) {
  t_object *p = empty();
  char help[256];
  jpatcher_helpname(p, help);
  // A patcher without a file goes by the name "patcher".
  EXPECT_STREQ(help, "patcher");
  EXPECT_EQ(jpatcher_openoriginal(p), -1);
  // For an imported patcher the given name is stored as the source file name, and its own file
  // name stays empty. A later save therefore does not take the old file as its target.
  rec(p)->imported = 1;
  jpatcher_filename(p, "legacy.pat", -1);
  EXPECT_EQ(rec(p)->sourcefilename, gensym("legacy.pat"));
  EXPECT_EQ(rec(p)->filename, gensym(""));
  // The flag and the source name are reset by hand, but the name taken from "legacy.pat" remains,
  // and the file list uses it in its title.
  rec(p)->imported = 0;
  rec(p)->sourcefilename = gensym("");
  zel::test::registerTextWindowStandIn();
  zel::test::textwindows().clear();
  object_method(p, gensym("listfiles"));
  ASSERT_EQ(zel::test::textwindows().size(), 1u);
  const auto &w = zel::test::textwindows()[0];
  // An imported patcher has no file name of its own, but its name.
  EXPECT_EQ(w.title, "File List (legacy)");
  EXPECT_EQ(w.text.rfind("Externals and subpatcher files for legacy:\n", 0), 0u) << w.text;
  EXPECT_TRUE(w.clean);
  zel::test::freeTextWindows();
}

TEST_F(JpatcherWrite, ApplyingASnapshotWithoutAHubStillRunsTheAfterSteps) {
  t_object *p = make(doc(box("newobj", "other", "obj-1")));
  auto *client = static_cast<Client *>(object_alloc(clientClass()));
  object_attach_byptr(client, p);
  object_addmethod(objectOf(p, "obj-1"), zel::asMethod(+[](t_object *) { heard().push_back("box restored"); }),
                   "aftersnapshotrestore", 0);
  heard().clear();
  // There is no payload and nothing that could restore values, but the steps afterwards must still
  // run: the attached clients are told first, then the boxes.
  jpatcher_applysnapshotpayload(p, nullptr);
  EXPECT_EQ(heard(), (std::vector<std::string>{"aftersnapshotrestore", "box restored"}));
  object_detach_byptr(client, p);
  freeobject(&client->ob);
}

TEST_F(JpatcherWrite, VersionsOutsideAReadAreTheProgramsOwn) {
  // No document is being read here, so the version is the program's own, 8, and a null dictionary
  // is accepted by the call that follows.
  EXPECT_EQ(jpatcher_dictionary_version(), 8);
  EXPECT_EQ(jpatcher_dictionary_modernui(nullptr), 1);
  // This set of version values differs from what the writer puts out: major 5, "x86" and no
  // "modernui" key. The dictionary is new and belongs to the caller.
  t_dictionary *v = jpatcher_fallback_version();
  EXPECT_EQ(keys(v), (std::vector<std::string>{"major", "minor", "revision", "architecture"}));
  EXPECT_EQ(atomsOf(v, "major"), "5");
  EXPECT_EQ(symOf(v, "architecture"), "x86");
  freeobject(reinterpret_cast<t_object *>(v));
}

}  // namespace
