// Patchers from dictionaries, pastes with ids and placeholders, the small
// box queries, the lifecycle bangs over the tree, the tree itself and the
// library's start-up with the legacy creators of "#N".

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/interface_defaults.h"
#include "kernel/core/interfaces.h"
#include "patcher/jpatcher_load_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "tests/patcher/patcher_testing.h"
#include "tests/support/log_capture.h"
#include "zel/fontinfo.h"

namespace zel::test {
namespace {

// The kernel environment is the one jpatcher_test.cpp adds to this program.

t_dictionary *dictFrom(const std::string &json) {
  // The caller owns the returned dictionary and frees it. The atom starts as a null object, so a
  // parse that stores nothing gives a null return instead of an unset pointer. The reader can go
  // first because the result is taken from the atom.
  t_jsonreader *reader = jsonreader_new();
  t_atom result;
  atom_setobj(&result, nullptr);
  jsonreader_parse(reader, json.c_str(), &result);
  freeobject(reinterpret_cast<t_object *>(reader));
  return reinterpret_cast<t_dictionary *>(atom_getobj(&result));
}

// A font table whose fonts have a known height ratio (0: no font at all).
class RatioFonts : public zel::DefaultJfontInterface {
 public:
  // The table installs itself as the font interface while it lives, and the destructor puts null
  // back rather than an earlier table, so two of these must not overlap. A test has to build one
  // before it loads the document whose fonts it should answer for.
  explicit RatioFonts(double ratio, bool make = true) : ratio_(ratio), make_(make) { set_jfont_interface(this); }
  ~RatioFonts() { set_jfont_interface(nullptr); }
  // The table itself serves as the font handle, so there is nothing to allocate and jfont_destroy
  // has nothing to release. With make false the null return stands for a font that could not be
  // made.
  void *jfont_create(const char *, int, int, double) override { return make_? this : nullptr; }
  void jfont_destroy(void *) override {}
  double jfont_get_heighttocharheightratio(void *) override { return ratio_; }

 private:
  double ratio_;
  bool make_;
};

// Records the lifecycle messages it hears: "<tag> loadbang" and the rest.
struct Life {
  // The object header has to stay the first field: object_alloc returns the object's address, and
  // the handlers receive that same address as a Life pointer.
  t_object ob;
  // The name written into the log. The constructor takes it from the first argument when that is a
  // symbol, and otherwise from the class name.
  t_symbol *tag;
};

// One log shared by every class lifeClass makes and kept for the whole run. It is a local static,
// so it exists on first use, and tests clear it just before the step whose messages they want to
// count.
std::vector<std::string> &lifeLog() {
  static std::vector<std::string> log;
  return log;
}

// Returns a reference to the slot, so a test arms it by assigning a box. The next loadbang heard
// by an object of these classes, whichever it is, takes the box out and deletes it; null means
// nothing is armed.
t_object *&deleteOnLoadbang() {
  static t_object *box = nullptr;
  return box;
}

// The class registry outlives a single test, so a class already registered under the name is
// returned instead of being made and registered a second time. Because the behaviour is the same
// for each name, a test can tell how the patcher treats the name itself.
t_class *lifeClass(const char *name) {
  t_class *c = class_findbyname(gensym("box"), gensym(name));
  if (c) return c;
  // One constructor serves several class names: it finds its class again from the symbol it was
  // called with. A box with the text "life a" therefore logs as "a", while a "life" box without
  // arguments logs as "life".
  c = class_new(name, zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
                  auto *x = static_cast<Life *>(object_alloc(class_findbyname(gensym("box"), s)));
                  x->tag = argc > 0 && argv[0].a_type == atomtype_sym ? atom_getsym(argv) : s;
                  return x;
                }),
                nullptr, sizeof(Life), nullptr, atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(+[](Life *x) {
                    // The line is logged before the deletion because the armed box may be the one
                    // holding x, and x must not be read once that box is gone.
                    lifeLog().push_back(std::string(x->tag->s_name) + " loadbang");
                    // A loadbang that deletes its own box.
                    if (t_object *box = deleteOnLoadbang()) {
                      // The slot is emptied before the delete, so a loadbang arriving during the
                      // deletion cannot delete the same box again, and no pointer to the dead box
                      // stays behind.
                      deleteOnLoadbang() = nullptr;
                      jpatcher_deleteobj(jbox_get_patcher(box), box);
                    }
                  }),
                  "loadbang", 0);
  class_addmethod(c, zel::asMethod(+[](Life *x) { lifeLog().push_back(std::string(x->tag->s_name) + " freebang"); }),
                  "freebang", 0);
  class_addmethod(c, zel::asMethod(+[](Life *x) { lifeLog().push_back(std::string(x->tag->s_name) + " savebang"); }),
                  "savebang", 0);
  class_register(gensym("box"), c);
  return c;
}

class Load : public PatcherTest {
 protected:
  // The classes have to be registered before a test loads a document naming them; otherwise their
  // boxes would turn into placeholders. The log is cleared because it still holds what an earlier
  // test left in it.
  void SetUp() override {
    PatcherTest::SetUp();
    for (const char *name : {"life", "preset", "loadbang_probe"}) lifeClass(name);
    lifeLog().clear();
  }
  // Formats a rectangle as "x y width height" so tests can compare it as one string. %g prints
  // whole numbers without a decimal part, which gives "5 6 100 20".
  static std::string rect(t_object *box, const char *name = "patching_rect") {
    t_rect r{};
    object_attr_get_rect(box, gensym(name), &r);
    char text[128];
    std::snprintf(text, sizeof text, "%g %g %g %g", r.x, r.y, r.width, r.height);
    return text;
  }
  static t_dictionary *pasted(const std::string &boxes) {
    return dictFrom(R"({"patcher":{"boxes":[)" + boxes + "]}}");
  }
  // The dictionary is freed as soon as the paste returns, so later checks see what the patcher
  // itself holds. Tests that need the dictionary afterwards call jpatcher_pastefromdictionary
  // themselves.
  void paste(t_object *p, const std::string &boxes) {
    t_dictionary *d = pasted(boxes);
    ASSERT_NE(d, nullptr);
    jpatcher_pastefromdictionary(p, d);
    freeobject(reinterpret_cast<t_object *>(d));
  }
  // Walks by index until the first null. New boxes go to the head of the list, so the ids come out
  // newest first, the reverse of their order in the document.
  static std::vector<std::string> ids(t_object *p) {
    std::vector<std::string> out;
    for (long i = 0; t_object *b = jpatcher_getnthobject(p, i); ++i) out.push_back(jbox_get_id(b)->s_name);
    return out;
  }
};

// ---- reading a patcher dictionary ----

TEST_F(Load, OldDocumentsConvertTheFontSizeByTheFontsRatio) {
  struct Row {
    const char *doc;
    double ratio;
    bool font;
    double size;
  };
  // A document with fileversion 0, or with none, has its size multiplied by 1.333333333333 and
  // divided by the font's ratio: 12 becomes about 10.67 at ratio 1.5 and 8 at ratio 2. Fileversion
  // 1 keeps 12 even though a usable font is there.
  const Row rows[] = {
      {R"({"patcher":{"fileversion":0,"default_fontsize":12}})", 1.5, true, 12 * 1.333333333333 / 1.5},
      {R"({"patcher":{"default_fontsize":12}})", 2.0, true, 12 * 1.333333333333 / 2.0},
      {R"({"patcher":{"fileversion":1,"default_fontsize":12}})", 1.5, true, 12},
      // Without a usable font the size read stays.
      {R"({"patcher":{"fileversion":0,"default_fontsize":12}})", 0, true, 12},
      {R"({"patcher":{"fileversion":0,"default_fontsize":12}})", NAN, true, 12},
      {R"({"patcher":{"fileversion":0,"default_fontsize":12}})", 1.5, false, 12},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.doc) + " ratio " + std::to_string(r.ratio));
    // The font table must be in place before make, because the conversion happens while the
    // document is read. It leaves again at the end of the row, so the next row can install its
    // own.
    RatioFonts fonts(r.ratio, r.font);
    t_object *p = make(r.doc);
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(p, gensym("fontsize")), r.size);
    EXPECT_EQ(object_attr_getlong(p, gensym("fileversion")), 1) << "always 1 once read";
  }
}

TEST_F(Load, AttributesAreReadByTheirOwnRules) {
  struct Row {
    const char *keys;
    const char *attr;
    std::vector<double> value;
  };
  // The stored value often differs from the one in the document. For gridonopen 1 reads as 0 and 2
  // as 1. An openrect without a size takes 640 by 480, and keeps its origin when it is 50, 60 but
  // not when it is 50, 0. A gridsize of three numbers is refused whole, leaving the default 15,
  // 15.
  const Row rows[] = {
      {R"("gridonopen":1)", "gridonopen", {0}},
      {R"("gridonopen":2)", "gridonopen", {1}},
      {R"("gridsnaponopen":2)", "gridsnaponopen", {1}},
      {R"("openrect":[0,0,300,200])", "defrect", {0, 0, 300, 200}},
      {R"("openrect":[50,0,0,0])", "defrect", {0, 0, 640, 480}},
      {R"("openrect":[50,60,0,0])", "defrect", {50, 60, 640, 480}},
      {R"("bgcolor":[0.5,0.25,0,1])", "locked_bgcolor", {0.5, 0.25, 0, 1}},
      {R"("gridsize":[5,6])", "gridsize", {5, 6}},
      {R"("gridsize":[5,6,7])", "gridsize", {15, 15}},
      {R"("boxanimatetime":100)", "boxanimatetime", {100}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.keys);
    t_object *p = make(std::string(R"({"patcher":{)") + r.keys + "}}");
    ASSERT_NE(p, nullptr);
    // The number of expected values decides how many are read, so a single-value row compares one
    // number and a rectangle row four.
    EXPECT_EQ(doubles(p, r.attr, (long)r.value.size()), r.value);
  }
  for (const char *keys : {"", R"("classnamespace":"")"}) {
    t_object *p = make(std::string(R"({"patcher":{)") + keys + "}}");
    EXPECT_EQ(rec(p)->classnamespace, gensym("box")) << keys;
  }
  // The loader names the space itself; a dictionary read directly keeps its own.
  t_dictionary *d = dictFrom(R"({"classnamespace":"dsp.gen"})");
  t_atom a;
  atom_setobj(&a, d);
  // Making the object with the dictionary as its argument goes round the loader, which would have
  // set the namespace to "box". The patcher is put in owned_ by hand because make did not create
  // it.
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
  ASSERT_NE(p, nullptr);
  owned_.push_back(p);
  EXPECT_EQ(rec(p)->classnamespace, gensym("dsp.gen"));
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(Load, ANewPatcherHasItsDefaults) {
  t_object *p = empty();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(doubles(p, "defrect", 4), (std::vector<double>{0, 0, 640, 480}));
  EXPECT_EQ(doubles(p, "gridsize", 2), (std::vector<double>{15, 15}));
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 1);
  EXPECT_EQ(object_attr_getlong(p, gensym("boxanimatetime")), 200);
  EXPECT_EQ(object_attr_getlong(p, gensym("statusbarvisible")), 2);
  // rfind with position 0 can match only at the start of the string, so this tests for the prefix
  // "pat-" and leaves the rest of the id open.
  EXPECT_EQ(std::string(rec(p)->patcherid->s_name).rfind("pat-", 0), 0u);
  EXPECT_EQ(rec(p)->legacyfont.number, -1);
}

TEST_F(Load, DeviceAttributesAreSavedOnlyWhereDefined) {
  t_object *p = empty();
  // A patcher without a definer defines them on itself as it is made.
  EXPECT_NE(object_attr_get(p, gensym("latency")), nullptr);
  // The definer here is a box in another patcher, so the attributes land on that box and not on p.
  // This separates the object that carries them from the patcher that saves them.
  t_object *host = make(doc(box("newobj", "", "obj-1")));
  t_object *other = jpatcher_getboxfromid(host, gensym("obj-1"));
  ASSERT_NE(other, nullptr);
  t_dictionary *out = dictionary_new();
  jpatcher_saveattributes(p, other, out);
  EXPECT_EQ(dictionary_getentrycount(out), 0) << "never defined: nothing written";
  t_dictionary *in = dictFrom(R"({"latency":64,"minimum_zel_version":"9.1"})");
  // Defining reads the values present in the dictionary, here latency 64, and also creates
  // attributes the dictionary does not mention. That is why is_mpe, absent from it, can be set on
  // the next line.
  jpatcher_defineattributes(p, other, in);
  EXPECT_EQ(object_attr_getlong(other, gensym("latency")), 64);
  EXPECT_EQ(object_attr_setlong(other, gensym("is_mpe"), 1), KERR_NONE);
  jpatcher_saveattributes(p, other, out);
  t_atom_long v = 0;
  t_symbol *s = nullptr;
  dictionary_getlong(out, gensym("latency"), &v);
  EXPECT_EQ(v, 64);
  dictionary_getlong(out, gensym("is_mpe"), &v);
  EXPECT_EQ(v, 1);
  dictionary_getsym(out, gensym("minimum_zel_version"), &s);
  EXPECT_EQ(s, gensym("9.1"));
  dictionary_getsym(out, gensym("minimum_trelo_version"), &s);
  EXPECT_EQ(s, gensym(""));
  freeobject(reinterpret_cast<t_object *>(in));
  freeobject(reinterpret_cast<t_object *>(out));
}

// ---- pasting and ids ----

TEST_F(Load, PastedIdsThatClashAreRenamedForTheCordsOfThatPaste) {
  t_object *p = make(doc(box("newobj", "edprobe", "obj-1")));
  ASSERT_NE(p, nullptr);
  const std::string lines = R"(],"lines":[{"patchline":{"source":["obj-1",0],"destination":["obj-2",0]}}]}})";
  // Box obj-1 is already in the patcher, so the first pasted box takes the fresh id obj-2. That
  // makes the pasted obj-2 clash in turn, and it becomes obj-3. The cord still names the
  // document's ids, which is why a table from old to new names is needed during the paste.
  t_dictionary *d = dictFrom(R"({"patcher":{"boxes":[)" + box("life", "", "obj-1") + "," + box("life", "", "obj-2") +
                             lines);
  jpatcher_pastefromdictionary(p, d);
  // The pasted obj-1 becomes obj-2, so the pasted obj-2 then clashes too.
  EXPECT_EQ(ids(p), (std::vector<std::string>{"obj-3", "obj-2", "obj-1"}));
  EXPECT_EQ(jpatcher_getnamechange(p, gensym("obj-1")), gensym("obj-1")) << "the table lives only while pasting";
  // A second paste of the same document: fresh ids throughout.
  jpatcher_pastefromdictionary(p, d);
  // The same dictionary pastes again without being rebuilt. Both of its ids are taken by now, so
  // its boxes become obj-4 and obj-5, and the head of the list shows the later one first.
  EXPECT_EQ(ids(p), (std::vector<std::string>{"obj-5", "obj-4", "obj-3", "obj-2", "obj-1"}));
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(Load, NewIdsSkipPastedOnesAndTakeThePrefix) {
  t_object *p = empty();
  // Asking for an id uses it up even when no box takes it, so two calls in a row give obj-1 and
  // obj-2. Pasting a box called obj-3 then moves the next answer on to obj-4.
  EXPECT_EQ(jpatcher_newobjid(p), gensym("obj-1"));
  EXPECT_EQ(jpatcher_newobjid(p), gensym("obj-2"));
  paste(p, box("life", "", "obj-3"));
  EXPECT_EQ(jpatcher_newobjid(p), gensym("obj-4"));
  t_object *q = empty();
  object_attr_setsym(q, gensym("boxidprefix"), gensym("a"));
  EXPECT_STREQ(jpatcher_newobjid(q)->s_name, "obj-a-1");
  EXPECT_STREQ(jpatcher_newobjid(q)->s_name, "obj-a-2");
}

TEST_F(Load, TheIdCacheFollowsTheBoxList) {
  t_object *p = empty();
  paste(p, box("life", "", "obj-7"));
  // The box is looked up once before it is deleted. A cache filled by this lookup and not cleaned
  // on deletion would still answer with the dead box in the check below.
  t_object *b = jpatcher_getboxfromid(p, gensym("obj-7"));
  ASSERT_NE(b, nullptr);
  jpatcher_deleteobj(p, b);
  EXPECT_EQ(jpatcher_getboxfromid(p, gensym("obj-7")), nullptr) << "a box that leaves the list leaves the cache";
  EXPECT_EQ(jpatcher_getboxfromid(p, gensym("obj-404")), nullptr);
}

TEST_F(Load, AMissingClassBecomesAPlaceholderThatKeepsItsDictionary) {
  t_object *p = make(doc(box("foo", "", "obj-1", R"(,"patching_position":[5,6],"extra":7)") + "," +
                         box("life", "", "obj-2")));
  ASSERT_NE(p, nullptr);
  t_object *bogus = jpatcher_getboxfromid(p, gensym("obj-1"));
  ASSERT_NE(bogus, nullptr);
  EXPECT_TRUE(jbox_get_bogus(bogus));
  EXPECT_NE(jpatcher_getboxfromid(p, gensym("obj-2")), nullptr) << "the paste goes on";
  // The position comes from the saved "patching_position", while 100 by 20 is the size the
  // placeholder takes when the document gives none.
  EXPECT_EQ(rect(bogus), "5 6 100 20");
  t_dictionary *kept = jbox_get_saveddictionary(bogus);
  ASSERT_NE(kept, nullptr);
  t_symbol *real = nullptr;
  // The original class name is kept under "realclass", and keys the placeholder does not know,
  // such as "extra", stay in the dictionary, so the missing box's data is not lost.
  dictionary_getsym(kept, gensym("realclass"), &real);
  EXPECT_EQ(real, gensym("foo"));
  t_atom_long extra = 0;
  dictionary_getlong(kept, gensym("extra"), &extra);
  EXPECT_EQ(extra, 7);
  bool posted = false;
  // The text alone is not enough: the console line must also name the placeholder as its source.
  for (const ConsoleLine &l : console_.lines()) posted = posted || (l.text == "foo: no such object" && l.source == bogus);
  EXPECT_TRUE(posted);
}

TEST_F(Load, LegacyCreationMessages) {
  t_object *p = empty();
  // Sends an old-format creation message built from plain text. atom_setparse allocates the atoms,
  // so they are freed here once the box is made; empty text gives a count of zero.
  auto send = [&](const char *msg, const std::string &args) -> t_object * {
    long n = 0;
    t_atom *atoms = nullptr;
    atom_setparse(&n, &atoms, args.c_str());
    t_object *made = jpatcher_newinstance(p, gensym(msg), n, atoms);
    sysmem_freeptr(atoms);
    return made;
  };
  // A class that cannot be made leaves a placeholder at the first two
  // arguments.
  t_object *bogus = send("user", "nosuchui 10 20 50");
  ASSERT_NE(bogus, nullptr);
  EXPECT_EQ(object_classname(bogus), gensym("juibogus"));
  EXPECT_EQ(rect(bogus), "10 20 100 20");
  // An old object box is an object box, whatever its text names.
  t_object *objectBox = send("newex", "10 20 50 0 nosuchclass");
  ASSERT_NE(objectBox, nullptr);
  EXPECT_EQ(object_classname(objectBox), gensym("newobj"));
  EXPECT_TRUE(jbox_get_bogus(objectBox));
  EXPECT_EQ(object_classname(jbox_get_object(objectBox)), gensym("jbogus"));
  // Compares the first nine characters, "10 20 50 ", which cover x, y and width. The height is
  // left open on purpose, since the message does not set it.
  EXPECT_EQ(rect(objectBox).substr(0, 9), "10 20 50 ");
  EXPECT_EQ(send("user", ""), nullptr) << "no class name: nothing";
  // "user com" asks for a comment with "twobytecomment" after the patcher.
  t_symbol *name = gensym("user");
  long count = 0;
  t_atom in[2], *out = nullptr;
  atom_setsym(in, gensym("com"));
  atom_setlong(in + 1, 3);
  // The name is passed by address because the call may replace it, here "com" by "comment". The
  // two arguments become three: the patcher, "twobytecomment" and the 3 that followed "com". The
  // new array belongs to the caller.
  ASSERT_EQ(jpatcher_newinstance_prepareargs(p, &name, 2, in, &count, &out), 0);
  EXPECT_EQ(name, gensym("comment"));
  ASSERT_EQ(count, 3);
  EXPECT_EQ(atom_getobj(out), p);
  EXPECT_EQ(atom_getsym(out + 1), gensym("twobytecomment"));
  EXPECT_EQ(atom_getlong(out + 2), 3);
  sysmem_freeptr(out);
  // No "preset" while a preset store collects.
  t_object *buffer = reinterpret_cast<t_object *>(binbuf_new());
  zel::patcher::preset_capture() = buffer;
  EXPECT_EQ(send("preset", "10 10"), nullptr);
  // The global is cleared before the buffer is freed, so it never points at a dead object and
  // "preset" boxes can be made again.
  zel::patcher::preset_capture() = nullptr;
  freeobject(buffer);
  // The symbol outlives the test, so a patcher left bound to it would become the parent or target
  // of whatever a later test creates.
  gensym("#P")->s_thing = nullptr;
}

TEST_F(Load, PasteOffsetVersionAndTheNewObjectLog) {
  t_object *p = empty();
  jpatcher_setoffset(p, 10, 10);
  jpatcher_beginlognewobjects(p);
  // The offset of 10, 10 is added to both rectangles: 50, 50 becomes 60, 60 for the first box, and
  // the second box's presentation origin moves from 5, 5 to 15, 15. Sizes do not change.
  paste(p, box("life", "", "obj-1", R"(,"presentation":1,"patching_rect":[50,50,20,20],"presentation_rect":[50,50,0,0])") + "," +
               box("life", "", "obj-2", R"(,"presentation":1,"patching_rect":[0,0,20,20],"presentation_rect":[5,5,30,30])"));
  jpatcher_setoffset(p, 0, 0);
  t_object *one = jpatcher_getboxfromid(p, gensym("obj-1")), *two = jpatcher_getboxfromid(p, gensym("obj-2"));
  EXPECT_EQ(rect(one), "60 60 20 20");
  // A saved presentation rectangle without a size is not applied: turning
  // "presentation" on copied the patching rectangle, which then moves.
  EXPECT_EQ(rect(one, "presentation_rect"), "60 60 20 20");
  EXPECT_EQ(rect(two, "presentation_rect"), "15 15 30 30");
  long n = 0;
  t_atom *made = nullptr;
  ASSERT_EQ(jpatcher_getnewobjects(p, &n, &made), 0);
  ASSERT_EQ(n, 2);
  // The log runs in creation order, opposite to the box list, so the first pasted box comes first.
  // The returned array is the caller's own: freeing it leaves the log as it was, as the size check
  // further down shows.
  EXPECT_EQ(atom_getobj(made), one);
  EXPECT_EQ(atom_getobj(made + 1), two);
  sysmem_freeptr(made);
  jpatcher_deleteobj(p, one);
  drain();
  EXPECT_EQ(jpatcher_getnewobjectssize(p), 1) << "a freed box leaves the log";
  jpatcher_endlognewobjects(p);
  // Once logging has ended, the query returns -1 rather than an empty list, so a caller can tell
  // "no log" from "nothing new".
  EXPECT_EQ(jpatcher_getnewobjects(p, &n, &made), -1);
  // A document without "appversion" gets the fallback before its boxes.
  t_dictionary *d = pasted("");
  // Called directly instead of through paste, because the fallback is written into the source
  // dictionary and paste would have freed it before it could be read. A caller should expect its
  // dictionary to change.
  jpatcher_pastefromdictionary(p, d);
  t_object *inner = nullptr, *version = nullptr;
  dictionary_getdictionary(d, gensym("patcher"), &inner);
  ASSERT_EQ(dictionary_getdictionary(reinterpret_cast<t_dictionary *>(inner), gensym("appversion"), &version), 0);
  t_atom_long major = 0;
  t_symbol *arch = nullptr;
  dictionary_getlong(reinterpret_cast<t_dictionary *>(version), gensym("major"), &major);
  dictionary_getsym(reinterpret_cast<t_dictionary *>(version), gensym("architecture"), &arch);
  EXPECT_EQ(major, 5);
  EXPECT_EQ(arch, gensym("x86"));
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(Load, PastesPutTheBindingsBack) {
  t_object *p = empty();
  t_object *marker = empty();
  // Both symbols are bound to a patcher that takes no part in the paste. The pasted box holds a
  // subpatcher, so nested loading has the chance to rebind them, and the marker shows whether they
  // came back.
  gensym("#P")->s_thing = marker;
  gensym("#PD")->s_thing = marker;
  paste(p, box("newobj", "p inner", "obj-1", R"(,"patcher":{"boxes":[)" + box("life", "", "obj-1") + "]}"));
  EXPECT_EQ(gensym("#P")->s_thing, marker);
  EXPECT_EQ(gensym("#PD")->s_thing, marker);
  t_binbuf *b = binbuf_new();
  char *text = const_cast<char *>("#P newex 10 20 50 0 nosuchclass;");
  binbuf_text(b, &text, (t_atom_long)std::strlen(text));
  jpatcher_pastefrombinbuf(p, b, 1);
  // Pasting old text ends differently from pasting a dictionary: "#P" is left empty instead of
  // being returned to the marker, and so is "#PO".
  EXPECT_EQ(gensym("#P")->s_thing, nullptr);
  EXPECT_EQ(gensym("#PO")->s_thing, nullptr);
  // The text names a class that does not exist, yet an object box is made for it, so it counts
  // beside the one from the dictionary paste.
  EXPECT_EQ(jpatcher_get_count(p), 2) << "the legacy line made its box";
  freeobject(reinterpret_cast<t_object *>(b));
}

// ---- small queries ----

TEST_F(Load, SortingScalingAndCounts) {
  t_object *p = empty();
  paste(p, box("life", "", "a", R"(,"patching_rect":[30,3,10,10],"presentation_rect":[30,3,10,10])") + "," +
               box("life", "", "b", R"(,"patching_rect":[10,1,10,10],"presentation_rect":[10,1,10,10])") + "," +
               box("life", "", "c", R"(,"patching_rect":[20,2,10,10],"presentation_rect":[20,2,10,10])"));
  auto sorted = [&](long (*sort)(t_object *, t_symbol *, long, long, t_atom *), const char *rectname, long asc) {
    t_atom atoms[3];
    // The slots are filled as a, b, c whatever the box list's order. With x at 30, 10 and 20,
    // ascending order gives "bca" and descending "acb"; the y values 3, 1 and 2 rank the same way.
    for (const char *id : {"a", "b", "c"}) atom_setobj(&atoms[id[0] - 'a'], jpatcher_getboxfromid(p, gensym(id)));
    sort(p, gensym(rectname), asc, 3, atoms);
    std::string out;
    for (const t_atom &a : atoms) out += jbox_get_id(static_cast<t_object *>(atom_getobj(&a)))->s_name;
    return out;
  };
  for (const char *r : {"patching_rect", "presentation_rect"}) {
    SCOPED_TRACE(r);
    EXPECT_EQ(sorted(jpatcher_sortboxes_byxpos_sym, r, 1), "bca");
    EXPECT_EQ(sorted(jpatcher_sortboxes_byxpos_sym, r, 0), "acb");
    EXPECT_EQ(sorted(jpatcher_sortboxes_byypos_sym, r, 1), "bca");
    EXPECT_EQ(sorted(jpatcher_sortboxes_byypos_sym, r, 0), "acb");
  }
  t_object *a = jpatcher_getboxfromid(p, gensym("a"));
  object_attr_set_xywh(a, gensym("patching_rect"), 10, 20, 100, 50);
  object_attr_set_xywh(a, gensym("presentation_rect"), 10, 20, 100, 50);
  // Scaling multiplies the origin as well as the size, and does so in both rectangles: 10, 20,
  // 100, 50 becomes 20, 40, 200, 100.
  jpatcher_scalebox(a, 2);
  EXPECT_EQ(rect(a), "20 40 200 100");
  EXPECT_EQ(rect(a, "presentation_rect"), "20 40 200 100");
  const double size = jbox_get_fontsize(a);
  jpatcher_scaleboxfont(a, 2);
  EXPECT_DOUBLE_EQ(jbox_get_fontsize(a), size * 2);

  t_object *none = empty();
  long count = 5;
  // The count starts at 5 and the pointer at a non-null value that is never read through, so the
  // checks prove that an empty patcher still writes both outputs, as zero and null.
  t_atom *boxes = reinterpret_cast<t_atom *>(1);
  EXPECT_EQ(jpatcher_getboxes(none, &count, &boxes), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(boxes, nullptr);
  ASSERT_EQ(jpatcher_getboxes(p, &count, &boxes), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(atom_getobj(boxes), jpatcher_getnthobject(p, 0));
  sysmem_freeptr(boxes);
  EXPECT_EQ(jpatcher_getnthobject(p, 3), nullptr);
}

TEST_F(Load, BoxListAndSortsKeepEveryBoxInItsPlace) {
  t_object *p = empty();
  std::string boxes;
  for (int i = 0; i < 40; ++i) {
    char rect[96];
    // Since 17 and 40 share no factor, the 40 x values are all different and out of order: 0, 17,
    // 34, 11 and so on. Sorting by x therefore has real work to do and one correct result.
    std::snprintf(rect, sizeof rect, R"(,"patching_rect":[%d,%d,10,10])", (i * 17) % 40, 40 - i);
    boxes += (i ? "," : "") + box("life", "", ("b" + std::to_string(i)).c_str(), rect);
  }
  paste(p, boxes);
  long count = 0;
  t_atom *all = nullptr;
  ASSERT_EQ(jpatcher_getboxes(p, &count, &all), 0);
  ASSERT_EQ(count, 40);
  // The list order, as the box chain gives it.
  long i = 0;
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b), ++i) {
    // Stops the test if the chain is longer than the reported count, which would otherwise read
    // past the end of the array.
    ASSERT_LT(i, count);
    EXPECT_EQ(atom_getobj(all + i), b) << "at " << i;
  }
  EXPECT_EQ(i, count);
  // Sorted by x; a slot that held no box ends empty.
  std::vector<t_atom> atoms(all, all + count);
  atom_setlong(&atoms[7], 5);
  ASSERT_EQ(jpatcher_sortboxes_byxpos_sym(p, gensym("patching_rect"), 1, count, atoms.data()), 0);
  double last = -1;
  // Covers every slot but the last. Overwriting slot 7 leaves 39 boxes, which must fill the front
  // without a gap, while the slot that held the number 5 ends as a null object at the back.
  for (long k = 0; k + 1 < count; ++k) {
    auto *b = static_cast<t_object *>(atom_getobj(&atoms[k]));
    ASSERT_NE(b, nullptr) << "at " << k;
    EXPECT_NE(b, atom_getobj(all + 7));
    t_rect r{};
    jbox_get_patching_rect(b, &r);
    EXPECT_GE(r.x, last) << "at " << k;
    last = r.x;
  }
  EXPECT_EQ(atom_getobj(&atoms[count - 1]), nullptr);
  sysmem_freeptr(all);
}

TEST_F(Load, LockedBackgroundColourFillsMissingPartsAndNotifies) {
  t_object *p = empty();
  std::vector<std::string> heard;
  // The view is attached before the colour changes, because it records only what it hears from
  // then on.
  view(p, &heard);
  EXPECT_EQ(setAtoms(p, "locked_bgcolor", "0.5"), KERR_NONE);
  // A single number sets red; green and blue become 0 and alpha becomes 1.
  EXPECT_EQ(doubles(p, "locked_bgcolor", 4), (std::vector<double>{0.5, 0, 0, 1}));
  drain();
  EXPECT_NE(std::find(heard.begin(), heard.end(), "patchernotify locked_bgcolor"), heard.end());
  t_symbol *name = nullptr;
  EXPECT_EQ(jpatcher_getboxfont(p, 3, nullptr, &name), 3) << "no legacy font: the number's font";
  EXPECT_EQ(name, fontinfo_getname(3));
}

// ---- lifecycle bangs ----

// T holds U (box "u") which holds V (box "v"), and a sibling W of U.
class Tree : public Load {
 protected:
  void SetUp() override {
    Load::SetUp();
    // The document is built from the inside out: v goes into u's text, which then sits beside w in
    // the top patcher. Each box has a "varname" because the patchers are fetched by name below, V
    // through U and not through T.
    const std::string v = box("newobj", "p v", "v", R"(,"varname":"v","patcher":{"boxes":[]})");
    const std::string u = box("newobj", "p u", "u", R"(,"varname":"u","patcher":{"boxes":[)" + v + "]}");
    const std::string w = box("newobj", "p w", "w", R"(,"varname":"w","patcher":{"boxes":[]})");
    T = make(doc(u + "," + w));
    ASSERT_NE(T, nullptr);
    U = jbox_get_object(jpatcher_getnamedbox(T, gensym("u")));
    W = jbox_get_object(jpatcher_getnamedbox(T, gensym("w")));
    V = jbox_get_object(jpatcher_getnamedbox(U, gensym("v")));
    ASSERT_TRUE(U && V && W);
  }
  // Carries the result of one walk. The callback answers 1 at answerFor and 0 elsewhere; with null
  // it matches no visited patcher, so the walk runs to its end.
  struct Walk {
    std::vector<t_object *> seen;
    t_object *answerFor;
  };
  static long visit(t_object *p, void *arg) {
    auto *w = static_cast<Walk *>(arg);
    w->seen.push_back(p);
    return p == w->answerFor ? 1 : 0;
  }
  t_object *T = nullptr, *U = nullptr, *V = nullptr, *W = nullptr;
};

TEST_F(Tree, WalksInEitherOrderPruneOrStop) {
  Walk post{{}, nullptr};
  // Flag 2 visits children before their parent, so V comes ahead of U and T comes last.
  jpatcher_traverse_flags(T, visit, &post, nullptr, 2);
  EXPECT_EQ(post.seen, (std::vector<t_object *>{V, U, W, T}));
  Walk pruned{{}, U};
  t_object *stopped = nullptr;
  // With flag 4 an answer of 1 skips what lies below that patcher and the walk goes on, so no
  // stopping point is reported. Without flags the same answer, in the next walk, ends everything
  // and hands back U.
  jpatcher_traverse_flags(T, visit, &pruned, &stopped, 4);
  EXPECT_EQ(pruned.seen, (std::vector<t_object *>{T, U, W})) << "V skipped, U's sibling visited";
  EXPECT_EQ(stopped, nullptr);
  Walk ended{{}, U};
  jpatcher_traverse_flags(T, visit, &ended, &stopped, 0);
  EXPECT_EQ(ended.seen, (std::vector<t_object *>{T, U}));
  EXPECT_EQ(stopped, U);
  // A subpatcher loaded from its own file is not entered with flag 1.
  rec(U)->path = 1;
  Walk files{{}, nullptr};
  jpatcher_traverse_flags(T, visit, &files, nullptr, 1);
  // The path is put back before the result is checked, so U is an ordinary subpatcher again
  // whatever the check says. V is missing from the list too, since it can only be reached through
  // U.
  rec(U)->path = 0;
  EXPECT_EQ(files.seen, (std::vector<t_object *>{T, W}));
}

TEST_F(Tree, ParentsAndTopAndContainment) {
  EXPECT_EQ(jpatcher_get_parentpatcher(V), U);
  EXPECT_EQ(jpatcher_get_toppatcher(V), T);
  EXPECT_EQ(jpatcher_get_parentpatcher(T), nullptr);
  // The question is asked from inside: V sits in boxes of class "newobj", while T is in no box at
  // all.
  EXPECT_EQ(jpatcher_containedwithin(V, gensym("newobj"), 1), 1);
  EXPECT_EQ(jpatcher_containedwithin(T, gensym("newobj"), 0), 0);
  EXPECT_EQ(jpatcher_get_hubholder(V), T) << "no device: the root";
}

// An owner object that names its patcher's parent.
struct Owner {
  t_object ob;
  t_object *parent;
};

t_class *ownerClass() {
  // The static initialiser runs once in the whole program, so the class is registered a single
  // time however often a test asks for it.
  static t_class *c = [] {
    // The constructor makes nothing, so this class cannot be used by name; the test allocates its
    // instance directly and fills in the parent.
    t_class *k = class_new("load_owner", zel::asMethod(+[]() -> void * { return nullptr; }), nullptr, sizeof(Owner),
                           nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Owner *x) -> void * { return x->parent; }), "parentpatcher", 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(Tree, OwnersAndCreatorsNameTheParent) {
  auto *owner = static_cast<Owner *>(object_alloc(ownerClass()));
  owner->parent = W;
  t_object *held = empty();
  // The owner is tied on by hand. With no box around the patcher, the parent is found by sending
  // the owner "parentpatcher", which answers W.
  rec(held)->assoc = &owner->ob;
  EXPECT_EQ(jpatcher_get_parentpatcher(held), W);
  // Untied before the owner is freed at the end of the test, because the held patcher lives longer
  // and must not keep a pointer to it.
  rec(held)->assoc = nullptr;
  // Made while R was loading ("#P" bound), with no box or owner.
  t_object *R = empty();
  // empty has just added R at the end of owned_. It is taken out because the test frees R itself
  // below, and it must not be freed twice.
  owned_.pop_back();
  gensym("#P")->s_thing = R;
  auto *made = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  gensym("#P")->s_thing = nullptr;
  ASSERT_NE(made, nullptr);
  owned_.push_back(made);
  EXPECT_EQ(jpatcher_get_parentpatcher(made), R);
  freeobject(R);
  // The creator is remembered without being kept alive, so its end has to clear the link;
  // otherwise this query would return a freed patcher.
  EXPECT_EQ(jpatcher_get_parentpatcher(made), nullptr) << "the creator is forgotten when it goes";
  freeobject(&owner->ob);
}

TEST_F(Tree, ThePrototypeForTheNextPatcherIsSwapped) {
  t_object *table = reinterpret_cast<t_object *>(hashtab_new(0));
  jpatcher_setnextobexprototype(table);
  // Each call hands back the previous prototype. Passing null therefore returns the table and
  // leaves none set, after which the table can be freed without the next patcher picking it up.
  EXPECT_EQ(jpatcher_setnextobexprototype(nullptr), table);
  freeobject(table);
}

TEST_F(Tree, TheHubHolderIsTheTopOfTheDevice) {
  t_object *device = empty();
  // The device is stored on U and V but not on T, so the holder is the highest patcher that
  // carries it. Both entries are references, so neither patcher frees the device.
  object_obex_storeflags(U, gensym("##plugdevice##"), device, ownflag_reference);
  object_obex_storeflags(V, gensym("##plugdevice##"), device, ownflag_reference);
  EXPECT_EQ(jpatcher_get_hubholder(V), U);
  EXPECT_EQ(jpatcher_get_hubholder(U), U);
  EXPECT_EQ(jpatcher_get_plugdevice(V, nullptr), device);
  EXPECT_EQ(jpatcher_is_in_trelo(V), 0);
  // The entries are removed before the fixture tears down, as the device and the tree are separate
  // objects and either may go first.
  hashtab_chuckkey(object_obex_get(U), gensym("##plugdevice##"));
  hashtab_chuckkey(object_obex_get(V), gensym("##plugdevice##"));
}

TEST_F(Tree, LockdownSetsTheWholeTree) {
  jpatcher_lockdown(T);
  // The cast compares the stored byte as 0 to 255, so the check holds even if the field is a
  // signed character, where 255 would read as -1. The lock value is checked on the top, while
  // noedit is checked on all four patchers.
  EXPECT_EQ((unsigned char)rec(T)->locked, 255);
  for (t_object *p : {T, U, V, W}) EXPECT_EQ(rec(p)->noedit, 1);
}

TEST_F(Tree, GetviewAsksTheParentWithFlag4) {
  std::vector<std::string> heard;
  RecView *top = view(T, &heard);
  object_attr_setlong(&top->ob, gensym("visible"), 1);
  EXPECT_EQ(jpatcher_getview(V, 1), nullptr);
  // 5 is 1 with flag 4 added, so the search goes on from V to its parents. T does have a view, but
  // the answer is still null.
  EXPECT_EQ(jpatcher_getview(V, 5), nullptr) << "the top view is not visible to the view class";
}

TEST_F(Load, PhasesReachPresetsThenTheRestThenLoadbangs) {
  const std::string inner = box("preset", "", "obj-1") + "," + box("loadbang_probe", "", "obj-2") + "," +
                            box("life", "", "obj-3");
  t_object *p = make(doc(box("newobj", "p sub", "obj-1", R"(,"varname":"sub","patcher":{"boxes":[)" + inner + "]}")));
  ASSERT_NE(p, nullptr);
  // Cleared after the load, so that nothing heard while the patcher was being made mixes with the
  // three phases sent by hand.
  lifeLog().clear();
  t_object *sub = jbox_get_object(jpatcher_getnamedbox(p, gensym("sub")));
  ASSERT_NE(sub, nullptr);
  for (long phase = 0; phase < 3; ++phase) {
    SCOPED_TRACE(phase);
    // The list order is life, loadbang_probe, preset, newest first. The expected log starts with
    // preset, so the order must come from the phases and not from the walk.
    for (long i = 0; t_object *b = jpatcher_getnthobject(sub, i); ++i) jpatcher_loadbangfun(b, phase);
    // The subpatcher's own box hears nothing from its parent's phases.
    jpatcher_loadbangfun(jpatcher_getnamedbox(p, gensym("sub")), phase);
  }
  EXPECT_EQ(lifeLog(), (std::vector<std::string>{"preset loadbang", "life loadbang", "loadbang_probe loadbang"}));
}

TEST_F(Load, InToplevelLoadWhileTheTopLoads) {
  t_object *p = make(doc(box("newobj", "p sub", "obj-1", R"(,"varname":"sub","patcher":{"boxes":[]})")));
  t_object *sub = jbox_get_object(jpatcher_getnamedbox(p, gensym("sub")));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(jpatcher_in_toplevel_load(sub), 0);
  // The context names the top patcher while the question is asked of the subpatcher, so the answer
  // has to be found by going up. Begin and end must pair, or later checks would still see a load
  // in progress.
  eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, 0, 0, p);
  EXPECT_EQ(jpatcher_in_toplevel_load(sub), 1);
  EXPECT_EQ(jpatcher_loading_eventcontext(), 1);
  eventcontext_end();
  EXPECT_EQ(jpatcher_in_toplevel_load(sub), 0);
  EXPECT_EQ(jpatcher_in_toplevel_load(nullptr), 0);
}

TEST_F(Load, FreebangComesOnceFromTheTopAndALoadbangMayDeleteItsBox) {
  t_object *p = make(doc(box("newobj", "p sub", "obj-1",
                             R"(,"varname":"sub","patcher":{"boxes":[)" + box("newobj", "life inner", "obj-1") + "]}") +
                         "," + box("newobj", "life outer", "obj-2") + "," + box("newobj", "life next", "obj-3")));
  ASSERT_NE(p, nullptr);
  // The front-most box hears first and deletes itself.
  deleteOnLoadbang() = jpatcher_getboxfromid(p, gensym("obj-3"));
  lifeLog().clear();
  object_method(p, gensym("loadbang"));
  EXPECT_EQ(jpatcher_getboxfromid(p, gensym("obj-3")), nullptr);
  EXPECT_EQ(lifeLog(), (std::vector<std::string>{"next loadbang", "outer loadbang"})) << "the walk intact";
  lifeLog().clear();
  // The test frees the patcher itself to hear what it sends, so the fixture's list is emptied
  // first to avoid a second free. "next" is absent from the final log because its box has already
  // gone.
  owned_.clear();
  freeobject(p);
  EXPECT_EQ(lifeLog(), (std::vector<std::string>{"inner freebang", "outer freebang"}))
      << "the subpatcher freed with its parent sends none of its own";
}

// ---- start-up and "#N" ----

TEST_F(Load, StartUpStepsAreTimedAndLogged) {
  LogCapture log;
  zel::patcher::neighbours::safemode() = true;
  zel_patcher_early_init();
  zel_patcher_init();
  zel_patcher_internals_init();
  zel::patcher::neighbours::safemode() = false;
  const std::string text = log.take();
  size_t at = 0;
  // Finds a line at or after the last match and moves past it, so the lines must appear in this
  // order while others may stand between them. A missing line fails but leaves the position alone,
  // so the remaining steps are still checked.
  auto next = [&](const std::string &line) {
    const size_t found = text.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << " after " << at << " in\n" << text;
    if (found != std::string::npos) at = found + line.size();
  };
  next("Zel: safemode enabled");
  for (const char *step : {"parameter_init", "style_initclass", "jpatcher_initclass", "jbogus_initclass",
                           "jcolor_initclass", "jcolorlistener_initclass", "loadbang_initclass", "pvar_initclass",
                           "thispatcher_initclass"}) {
    next(std::string("-> ") + step + "()");
    // The leaving line is matched up to the colon and space; what follows is the measured time,
    // which differs from run to run.
    next(std::string("<- ") + step + "(): ");
  }
}

TEST_F(Load, LegacyCreatorsOfTheCreationObject) {
  t_object *creator = gensym("#N")->s_thing;
  ASSERT_NE(creator, nullptr);
  // Runs one line of old-format text and returns what it made, or null. The buffer is freed before
  // the return, so the result must not depend on it. The cast is there because binbuf_text takes a
  // pointer to a writable pointer.
  auto eval = [&](const char *text) {
    t_binbuf *b = binbuf_new();
    char *t = const_cast<char *>(text);
    binbuf_text(b, &t, (t_atom_long)std::strlen(text));
    void *made = binbuf_eval(b, 0, nullptr, nullptr);
    freeobject(reinterpret_cast<t_object *>(b));
    return static_cast<t_object *>(made);
  };
  t_object *v = eval("#N vpatcher 10 20 410 320;");
  ASSERT_NE(v, nullptr);
  owned_.push_back(v);
  // The four numbers are left, top, right and bottom, while the attribute holds a size: 410 - 10
  // gives the width 400 and 320 - 20 the height 300.
  EXPECT_EQ(doubles(v, "defrect", 4), (std::vector<double>{10, 20, 400, 300}));
  t_object *into = empty();
  gensym("#PO")->s_thing = into;
  EXPECT_EQ(eval("#N vpatcher 10 20 410 320;"), into) << "\"#PO\" fills the existing patcher";
  // The binding serves one creation only. If it stayed, the next "vpatcher" line would also be
  // poured into this patcher instead of making its own.
  EXPECT_EQ(gensym("#PO")->s_thing, nullptr);
  eval("#N comlet first;");
  // A second comment replaces the first instead of adding to it, so the buffer read back below
  // holds the single word "second".
  eval("#N comlet second;");
  auto *comment = reinterpret_cast<t_binbuf *>(gensym("g_inout_binlet")->s_thing);
  ASSERT_NE(comment, nullptr);
  std::vector<t_atom> atoms;
  t_atom_long ti = 0, vo = 0;
  t_atom one;
  while (!binbuf_getatom(comment, &ti, &vo, &one)) atoms.push_back(one);
  ASSERT_EQ(atoms.size(), 1u);
  EXPECT_EQ(atom_getsym(&atoms[0]), gensym("second"));
  EXPECT_EQ(eval("#N vtable 10;"), nullptr) << "no table class here: nothing made";
  EXPECT_EQ(eval("#N picture;"), nullptr);
}

TEST_F(Load, ObjectBoxTextGoesThroughTheCreationObject) {
  t_object *p = make(doc(box("newobj", "life a", "obj-1") + "," + box("newobj", "life a, b", "obj-2")));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(object_classname(objectOf(p, "obj-1")), gensym("life"));
  t_object *refused = jpatcher_getboxfromid(p, gensym("obj-2"));
  // The comma makes the box text more than one message, so it is refused whole: the box stays as a
  // placeholder and "life" is not made from the part before the comma.
  EXPECT_TRUE(jbox_get_bogus(refused));
  bool posted = false;
  for (const ConsoleLine &l : console_.lines()) posted = posted || l.text == "object box has comma or semicolon";
  EXPECT_TRUE(posted);
}

// A log begun for a known number of boxes: more boxes than it was told of,
// freed ones and a second filling keep the log and the box order right.
TEST_F(Load, ALogSizedForItsBoxesKeepsTheirOrderThroughFreesAndRefills) {
  t_object *p = empty();
  const auto three = [] {
    return box("life", "", "obj-1", "") + "," + box("life", "", "obj-2", "") + "," + box("life", "", "obj-3", "");
  };
  for (int filling = 0; filling < 2; ++filling) {
    SCOPED_TRACE(filling);
    // The log is told of two boxes and then given three, so it has to grow past its first size
    // without disturbing the order of the list.
    jpatcher_beginlognewobjects_sized(p, 2);
    paste(p, three());
    // The list takes each new box at its head.
    EXPECT_EQ(ids(p), (std::vector<std::string>{"obj-3", "obj-2", "obj-1"}));
    t_object *middle = jpatcher_getboxfromid(p, gensym("obj-2"));
    jpatcher_deleteobj(p, middle);
    drain();
    long n = 0;
    t_atom *made = nullptr;
    ASSERT_EQ(jpatcher_getnewobjects(p, &n, &made), 0);
    ASSERT_EQ(n, 2);
    // After the middle box is freed the log closes the gap and keeps creation order, obj-1 then
    // obj-3, while the box list holds the same two the other way round.
    EXPECT_EQ(atom_getobj(made), jpatcher_getboxfromid(p, gensym("obj-1")));
    EXPECT_EQ(atom_getobj(made + 1), jpatcher_getboxfromid(p, gensym("obj-3")));
    sysmem_freeptr(made);
    jpatcher_endlognewobjects(p);
    EXPECT_EQ(ids(p), (std::vector<std::string>{"obj-3", "obj-1"}));
    // The patcher is emptied so that the second round can paste the same three ids without a
    // clash; boxes left behind would cause renaming and break the expected order.
    for (const char *id : {"obj-1", "obj-3"}) jpatcher_deleteobj(p, jpatcher_getboxfromid(p, gensym(id)));
    drain();
    EXPECT_EQ(jpatcher_getnthobject(p, 0), nullptr);
  }
}

}  // namespace
}  // namespace zel::test
