// The bpatcher box on a real canvas: loading a patcher file by name or from
// old box text, the failures the console reports, embedding, arguments,
// extraction, saving, gestures, transforms, the context menu and drops.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "patcher/jpatcher_internal.h"
#include "patcheredit/jboxview.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/jbpatcher.h"
#include "tests/patcherview/canvas_testing.h"
#include "tests/support/json_fixture.h"
#include "tests/support/temp_folder.h"
#include "uikit/jdrag_internal.h"
#include "zel/jdrag.h"
#include "zel/jpatchercontroller.h"
#include "zel/path.h"
#include "zel/patcherview.h"

// Drives bpatcher boxes through attributes, messages and class methods, then checks the patcher
// they hold, the console lines or a dictionary they filled. The fixture registers the box, view,
// controller and drag classes before each test, and its helpers build a parent patcher with a
// folder, put boxes in it from JSON fragments, and make drags. Console lines pile up during a
// test, so the order of actions and log checks matters. Attribute changes that must be undoable go
// through the parent's controller; the others are set on the box directly.
extern "C" void jinlet_initclass(void);
extern "C" void joutlet_initclass(void);

namespace {

using zel::patcherview::jbpatcher_filebacked;
using zel::patcherview::jbpatcher_heldpatcher;
using zel::test::canvas::CanvasTest;
namespace ui = zel::test::ui;

// Symbols are interned, so the tests compare them by pointer: the same text gives the same
// address.
t_symbol *S(const char *s) { return gensym(s); }

// ZEL_TEST_FIXTURES must be set, because std::string cannot be built from the null that getenv
// returns without it.
std::string fixtures() { return std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/patcherview/bpatcher"; }

// A file that cannot be opened gives an empty string and no error, so a wrong fixture path shows
// up only in a later check.
std::string readFile(const std::string &f) {
  std::ifstream in(f);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Only the folder's path number is handed on; the name part is scratch space the call needs.
short pathOf(const std::string &folder) {
  short path = 0;
  char name[MAX_PATH_CHARS];
  path_frompathname(folder.c_str(), &path, name);
  return path;
}

// Gives 0 both for an object that is no patcher and for a patcher without a view list, so tests
// can compare counts before and after an action without checking the list first.
long viewCount(t_object *patcher) {
  auto *p = zel::patcher::asPatcher(patcher);
  return p && p->views ? (long)linklist_getsize(p->views) : 0;
}

// A dragged thing with a role and a name.
struct Thing {
  // The object header has to come first, since a Thing and its t_object are passed around by the
  // same address.
  t_object ob;
  t_symbol *dragrole, *name;
};

t_class *thingClass() {
  // The static initialiser runs once per process, so the class is registered a single time however
  // many things the tests make.
  static t_class *c = [] {
    t_class *k = class_new("bp_dragthing", nullptr, nullptr, sizeof(Thing), nullptr, 0);
    class_addattr(k, attr_offset_new("dragrole", S("symbol"), 0, nullptr, nullptr, offsetof(Thing, dragrole)));
    // The drag role is read as an attribute but the name through this method, which writes it to
    // the caller's pointer. The plus sign turns the lambda into the plain function pointer that
    // asMethod takes.
    class_addmethod(k, zel::asMethod(+[](Thing *x, t_symbol **out) { *out = x->name; }), "getname", atomtype_cant, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

class Bpatcher : public CanvasTest {
 protected:
  // This runs before every test, so the class initialisers may be called many times in one process
  // and have to bear it.
  void SetUp() override {
    CanvasTest::SetUp();
    jboxview_init();
    jinlet_initclass();
    joutlet_initclass();
    jpatchercontroller_initclass();
    jdrag_initclass();
    jbpatcher_initclass();
    // The fixtures are in the search path.
  }
  void TearDown() override {
    // A new drag is started before the things are freed, because dragOf gave their addresses to
    // the earlier drag.
    jdrag_new();
    for (t_object *o : opened_) freeobject(o);
    for (Thing *t : things_) freeobject(&t->ob);
    CanvasTest::TearDown();
  }
  // A patcher saved in the folder: its boxes find the files beside it.
  t_object *parent(const std::string &folder = fixtures()) {
    // Only the name and folder are set and no file is written here; the folder is what lets a bare
    // file name in a box be found.
    t_object *p = patcher();
    jpatcher_filename(p, "zqparent.zelpat", pathOf(folder));
    return p;
  }
  // The extra text is spliced into the box's JSON after other keys, so it is either empty or
  // starts with a comma.
  t_object *bpatcher(t_object *p, const std::string &extra, double x = 20, double y = 20, double w = 200,
                     double h = 150) {
    return boxOfClass(p, "bpatcher", x, y, w, h, extra);
  }
  // Searches every line gathered so far, so a line from an earlier step still matches unless
  // console_.take() has emptied the list in between.
  bool logged(const std::string &text) {
    for (auto &l : console_.lines())
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }
  // The fixture keeps the thing and frees it in TearDown; a test must not free it itself.
  Thing *thing(const char *role, const char *name) {
    auto *t = static_cast<Thing *>(object_alloc(thingClass()));
    t->dragrole = S(role);
    t->name = S(name);
    things_.push_back(t);
    return t;
  }
  _jdrag *dragOf(Thing *t) {
    _jdrag *d = jdrag_new();
    jdrag_addsource(d, &t->ob, 0);
    return d;
  }
  std::vector<t_object *> opened_;
  std::vector<Thing *> things_;
};

TEST_F(Bpatcher, OldBoxTextNamesTheFileUnlessItsSecondWordIsAnAttribute) {
  t_object *p = parent();
  const struct {
    const char *text;
    bool loads;
  } rows[] = {{"bpatcher bpinner.zelpat 0 0", true}, {"bpatcher @embed 0", false}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.text);
    // The row's text goes between JSON quotes unescaped, so it may hold no quotes or backslashes.
    t_object *b = bpatcher(p, std::string(R"(,"boxtext":")") + r.text + "\"");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(jbpatcher_heldpatcher(b) != nullptr, r.loads);
    EXPECT_EQ(object_attr_getsym(b, S("name")), S(r.loads ? "bpinner.zelpat" : "<none>"));
  }
  // A saved name wins over the text.
  t_object *b = bpatcher(p, R"(,"boxtext":"bpatcher zqother.zelpat","name":"bpinner.zelpat")");
  EXPECT_EQ(object_attr_getsym(b, S("name")), S("bpinner.zelpat"));
  EXPECT_NE(jbpatcher_heldpatcher(b), nullptr);
}

TEST_F(Bpatcher, SavedContainedViewAttributesAreKept) {
  t_object *p = parent();
  t_object *b = bpatcher(p, R"(,"name":"bpinner.zelpat","border":1,"offset":[-5,-6],"clickthrough":1)");
  EXPECT_EQ(object_attr_getlong(b, S("border")), 1);
  EXPECT_EQ(object_attr_getlong(b, S("clickthrough")), 1);
  // Starting from zeros means a read that fills nothing cannot pass for the saved -5 and -6.
  double offset[2] = {0, 0};
  ASSERT_EQ(object_attr_getdouble_array(b, S("offset"), 2, offset), 2);
  EXPECT_DOUBLE_EQ(offset[0], -5);
  EXPECT_DOUBLE_EQ(offset[1], -6);
}

TEST_F(Bpatcher, WithoutABoxDictionaryOrParentNoBoxIsMade) {
  EXPECT_EQ(object_new_typed(S("box"), S("bpatcher"), 0, nullptr), nullptr);
  t_dictionary *d = zel::test::dictionaryFromJson(R"({"zelclass":"bpatcher"})");
  t_atom a;
  atom_setobj(&a, d);
  EXPECT_EQ(object_new_typed(S("box"), S("bpatcher"), 1, &a), nullptr) << "no \"#P\" in it";
  // The failed creation did not take over the dictionary, so it is freed here.
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(Bpatcher, ItNamesItsFileItsDragTargetAndTheFilesItTakes) {
  t_object *p = parent();
  t_object *b = bpatcher(p, R"(,"name":"bpinner.zelpat")");
  t_object *none = bpatcher(p, "", 300, 300);
  // With a file the box answers with the file's name; the box without one falls back to its class
  // name.
  EXPECT_EQ(static_cast<t_symbol *>(object_method(b, S("pname"))), S("bpinner.zelpat"));
  EXPECT_EQ(static_cast<t_symbol *>(object_method(none, S("pname"))), S("bpatcher"));
  // The argument picks the target: 1 gives the patcher inside, 0 the box itself.
  EXPECT_EQ(object_method(b, S("dragtarget"), (void *)1), jbpatcher_heldpatcher(b));
  EXPECT_EQ(object_method(b, S("dragtarget"), (void *)0), b);
  // The list starts null and the method makes it; the caller then owns it, hence the free at the
  // end.
  t_linklist *list = nullptr;
  object_method(b, S("getfilesquery"), &list);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(linklist_getsize(list), 1);
  auto *record = static_cast<t_atomarray *>(linklist_getindex(list, 0));
  long n = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(record, &n, &atoms);
  ASSERT_EQ(n, 2);
  // Each record pairs a kind of file with the message to send for it. "replace" is the same
  // message that loads a file by name in the reload test.
  EXPECT_EQ(atom_getsym(atoms), S("bpatchers"));
  EXPECT_EQ(atom_getsym(atoms + 1), S("replace"));
  freeobject(reinterpret_cast<t_object *>(list));
}

TEST_F(Bpatcher, AMissingFileIsReportedAndTheBoxIsAPlaceholderKeepingItsName) {
  t_object *p = parent();
  t_object *b = bpatcher(p, R"(,"name":"zqmissing.zelpat")");
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(logged("bpatcher: error loading patcher zqmissing.zelpat"));
  EXPECT_EQ(jbpatcher_heldpatcher(b), nullptr);
  // With nothing loaded the box stands in as its own object, where a loaded one answers with the
  // held patcher. The bogus flag tells the two states apart.
  EXPECT_EQ(jbox_get_object(b), b);
  EXPECT_EQ(reinterpret_cast<t_jbox *>(b)->bogus, 1);
  EXPECT_EQ(object_attr_getsym(b, S("name")), S("zqmissing.zelpat"));
}

TEST_F(Bpatcher, AFileThatNamesItselfIsRefusedInsteadOfLoadingWithoutEnd) {
  t_object *p = parent();
  t_object *b = bpatcher(p, R"(,"name":"bpself.zelpat")");
  ASSERT_NE(b, nullptr);
  t_object *held = jbpatcher_heldpatcher(b);
  ASSERT_NE(held, nullptr) << "the outer load succeeds";
  // The fixture's first object is a bpatcher naming the same file. Loading goes one level deep:
  // the outer box holds a patcher, the inner one is refused and stays empty.
  t_object *inner = jpatcher_get_firstobject(held);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(object_classname(inner), S("bpatcher"));
  EXPECT_EQ(jbpatcher_heldpatcher(inner), nullptr) << "the inner box does not load its own file again";
  EXPECT_TRUE(logged("bpatcher: error loading patcher bpself.zelpat"));
}

TEST_F(Bpatcher, AFileOutsideTheSearchPathIsLoadedWithAWarning) {
  zel::test::TempFolder folder;
  // The copy gets a name of its own, so it cannot be mistaken for the fixture that the search path
  // would find.
  ASSERT_TRUE(folder.write("zqoutside.zelpat", readFile(fixtures() + "/bpinner.zelpat")));
  t_object *p = parent();
  const std::string name = folder.file("zqoutside.zelpat");
  t_object *b = bpatcher(p, R"(,"name":")" + name + "\"");
  ASSERT_NE(jbpatcher_heldpatcher(b), nullptr);
  EXPECT_TRUE(logged("zqoutside.zelpat: patcher is not in the search path"));
  // Empties the console so the check below sees only what the second box reports.
  console_.take();
  // One in the search path says nothing.
  bpatcher(p, R"(,"name":"bpinner.zelpat")");
  EXPECT_FALSE(logged("is not in the search path"));
}

TEST_F(Bpatcher, ALoadedFileCarriesItsClassAndNameAndCordsSurviveAReload) {
  t_object *p = parent();
  t_object *src = placeholder(p, 20, 5);
  t_object *b = bpatcher(p, R"(,"name":"bpinner.zelpat")", 20, 60);
  t_object *dst = placeholder(p, 20, 260);
  t_object *held = jbpatcher_heldpatcher(b);
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(jbpatcher_filebacked(b));
  EXPECT_EQ(jpatcher_get_filename(held), S("bpinner.zelpat"));
  EXPECT_TRUE(zel::patcher::asPatcher(held)->abstraction) << "\"setclass\" marks it";
  EXPECT_EQ(jbox_get_object(b), held);
  EXPECT_EQ(reinterpret_cast<t_jbox *>(b)->bogus, 0);
  // The cords use inlet 0 and outlet 0, which exist only because the loaded file has an inlet and
  // an outlet box. A reload replaces those, so the counts of one in and one out show that the
  // cords were kept.
  ASSERT_NE(jpatcher_doconnectobj(p, src, 0, b, 0), nullptr);
  ASSERT_NE(jpatcher_doconnectobj(p, b, 0, dst, 0), nullptr);
  object_method(b, S("replace"), S("bpinner.zelpat"));
  EXPECT_NE(jbpatcher_heldpatcher(b), held) << "loaded again";
  long in = 0, out = 0;
  jpatcher_getboxconnectioncounts(p, b, &in, &out);
  EXPECT_EQ(in, 1);
  EXPECT_EQ(out, 1);
}

TEST_F(Bpatcher, PupdateReloadsTheChangedFileAndANonPatcherIsRefused) {
  zel::test::TempFolder folder;
  const std::string one = readFile(fixtures() + "/bpinner.zelpat");
  ASSERT_TRUE(folder.write("zqchanging.zelpat", one));
  // The parent sits in the temporary folder, so the bare file name is found beside it.
  t_object *p = parent(folder.path());
  t_object *b = bpatcher(p, R"(,"name":"zqchanging.zelpat")");
  ASSERT_NE(jbpatcher_heldpatcher(b), nullptr);
  EXPECT_EQ(jpatcher_get_count(jbpatcher_heldpatcher(b)), 3);
  std::string two = one;
  // Puts an outlet in front of the file's first box, raising the count from 3 to 4. The search
  // text must match the fixture's spacing exactly, or replace throws for a position past the end.
  two.replace(two.find("{ \"box\""), 0,
              R"({ "box" : { "id" : "obj-9", "zelclass" : "outlet", "patching_rect" : [ 90.0, 90.0, 30.0, 30.0 ] } }, )");
  ASSERT_TRUE(folder.write("zqchanging.zelpat", two));
  object_method(b, S("pupdate"), b, p);
  ASSERT_NE(jbpatcher_heldpatcher(b), nullptr);
  EXPECT_EQ(jpatcher_get_count(jbpatcher_heldpatcher(b)), 4);
  // Something other than a patcher.
  Thing *other = thing("object", "x");
  // Handing over a non-patcher does more than log: the four-box patcher held until now is let go
  // and the box ends up empty.
  object_method(b, S("setpatcher"), &other->ob);
  EXPECT_TRUE(logged("what was loaded is not a patcher!"));
  EXPECT_EQ(jbpatcher_heldpatcher(b), nullptr);
}

TEST_F(Bpatcher, EmbeddingKeepsTheContentsAndUnembeddingReloadsWithTheContentsLeftToUndo) {
  t_object *p = parent();
  view(p, 500, 400);
  t_object *b = bpatcher(p, R"(,"name":"bpinner.zelpat")");
  t_object *held = jbpatcher_heldpatcher(b);
  ASSERT_NE(held, nullptr);
  object_attr_setlong(b, S("embed"), 1);
  EXPECT_EQ(jbpatcher_heldpatcher(b), held) << "the same patcher";
  EXPECT_FALSE(jbpatcher_filebacked(b));
  EXPECT_FALSE(zel::patcher::asPatcher(held)->abstraction) << "\"clearclass\"";
  // An embedded patcher belongs to no file, so its folder number is cleared along with the class
  // mark.
  EXPECT_EQ(zel::patcher::asPatcher(held)->path, 0);
  // An edit of the embedded patcher.
  zel::test::newObjectFromJson(held, R"({"box":{"zelclass":"outlet","patching_rect":[150,10,30,30]}})");
  // Four boxes here against three in the file: from now on the count tells whether the contents
  // came from the edit or from disk.
  ASSERT_EQ(jpatcher_get_count(held), 4);
  t_object *controller = jpatcher_get_controller(p);
  ASSERT_NE(controller, nullptr);
  t_atom box, off;
  atom_setobj(&box, b);
  atom_setlong(&off, 0);
  // The attribute is set through the controller inside a transaction, not on the box, so that
  // there is a step to undo.
  jpatchercontroller_begintransaction_localized(controller, S("zqunembed"));
  jpatchercontroller_setattr(controller, 1, &box, S("embed"), 0, 1, &off);
  jpatchercontroller_endtransaction(controller);
  ASSERT_NE(jbpatcher_heldpatcher(b), nullptr);
  EXPECT_EQ(jpatcher_get_count(jbpatcher_heldpatcher(b)), 3) << "the file again";
  EXPECT_TRUE(jbpatcher_filebacked(b));
  // Undo has to bring back the contents as well as the flag; loading the file once more would give
  // 3 instead of 4.
  jpatchercontroller_undo(controller);
  ASSERT_NE(jbpatcher_heldpatcher(b), nullptr);
  EXPECT_EQ(jpatcher_get_count(jbpatcher_heldpatcher(b)), 4) << "the embedded edit comes back";
}

TEST_F(Bpatcher, ArgumentsReloadAFileButAreOnlyAnnouncedForAnEmbeddedPatcher) {
  t_object *p = parent();
  t_object *fileBacked = bpatcher(p, R"(,"name":"bpinner.zelpat")");
  t_object *embedded = bpatcher(p, "", 250, 20);
  // Embedding a box that names no file gives it an empty patcher, which makes it a target for
  // arguments with nothing to reload.
  object_attr_setlong(embedded, S("embed"), 1);
  t_object *before = jbpatcher_heldpatcher(fileBacked);
  t_object *embeddedBefore = jbpatcher_heldpatcher(embedded);
  ASSERT_NE(before, nullptr);
  ASSERT_NE(embeddedBefore, nullptr) << "embedding makes an empty patcher";
  t_atom args[2];
  atom_setlong(args, 7);
  atom_setsym(args + 1, S("x"));
  object_attr_setvalueof(fileBacked, S("args"), 2, args);
  ASSERT_NE(jbpatcher_heldpatcher(fileBacked), nullptr);
  EXPECT_NE(jbpatcher_heldpatcher(fileBacked), before) << "reloaded";
  // Checked before the embedded box gets its arguments, since that step logs this very line and
  // the console keeps it.
  EXPECT_FALSE(logged("args will be updated when patcher is reloaded"));
  object_attr_setvalueof(embedded, S("args"), 2, args);
  EXPECT_EQ(jbpatcher_heldpatcher(embedded), embeddedBefore);
  EXPECT_TRUE(logged("args will be updated when patcher is reloaded"));
  // More than the box keeps: cut, not written past the end.
  std::vector<t_atom> many(300);
  for (size_t i = 0; i < many.size(); ++i) atom_setlong(&many[i], (t_atom_long)i);
  object_attr_setvalueof(embedded, S("args"), (long)many.size(), many.data());
  long n = 0;
  t_atom *got = nullptr;
  object_attr_getvalueof(embedded, S("args"), &n, &got);
  EXPECT_EQ(n, 256);
  if (got) {
    EXPECT_EQ(atom_getlong(got + 255), 255);
    // Reading an attribute this way allocates the atoms, and the caller frees them.
    sysmem_freeptr(got);
  }
}

TEST_F(Bpatcher, ExtractShowsTheInnerEmbeddedPatcherAtItsSizeInThisBoxsPlace) {
  t_object *p = parent();
  // The box asks for 128 by 128 at (15, 25). Extraction keeps that corner but takes the inner
  // box's size, giving 300 by 200, and the holder patcher between the two is skipped.
  t_object *b = bpatcher(p, R"(,"name":"bpholder.zelpat","extract":1)", 15, 25, 128, 128);
  t_object *held = jbpatcher_heldpatcher(b);
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(jpatcher_get_count(held), 1);
  EXPECT_EQ(object_classname(jpatcher_get_firstobject(held)), S("outlet")) << "the inner patcher";
  t_rect r{0, 0, 0, 0};
  jbox_get_rect_for_sym(b, S("patching_rect"), &r);
  EXPECT_DOUBLE_EQ(r.x, 15);
  EXPECT_DOUBLE_EQ(r.y, 25);
  EXPECT_DOUBLE_EQ(r.width, 300);
  EXPECT_DOUBLE_EQ(r.height, 200);
}

TEST_F(Bpatcher, StdargsTurnsOldArgumentsIntoEntries) {
  t_dictionary *d = dictionary_new();
  t_atom a[10];
  // The old order is left, top, width, height, then the two offsets. After them come the name, one
  // number of packed flags, and whatever is left as arguments.
  const long nums[] = {10, 20, 200, 100, 0, 0};
  for (int i = 0; i < 6; ++i) atom_setlong(a + i, nums[i]);
  atom_setsym(a + 6, S("foo"));
  // The value 3 has its two lowest bits set, which the checks below expect as border 1 and embed
  // 1, with noscroll at 0.
  atom_setlong(a + 7, 3);
  atom_setlong(a + 8, 1);
  atom_setlong(a + 9, 2);
  // The method is fetched from the class and called on a bare dictionary, because it works without
  // any box.
  method m = class_method(class_findbyname(S("box"), S("bpatcher")), S("stdargs"));
  ASSERT_NE(m, nullptr);
  // The count is written 10L because invoke passes arguments on by their own type, and the method
  // takes a long.
  zel::invoke<t_zel_err>(m, d, S("bpatcher"), 10L, a);
  long n = 0;
  t_atom *got = nullptr;
  ASSERT_EQ(dictionary_getatoms(d, S("patching_rect"), &n, &got), KERR_NONE);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(atom_getlong(got), 10);
  EXPECT_EQ(atom_getlong(got + 1), 20);
  EXPECT_EQ(atom_getlong(got + 2), 200);
  EXPECT_EQ(atom_getlong(got + 3), 100);
  ASSERT_EQ(dictionary_getatoms(d, S("offset"), &n, &got), KERR_NONE);
  EXPECT_EQ(n, 2);
  t_symbol *name = nullptr;
  dictionary_getsym(d, S("name"), &name);
  EXPECT_EQ(name, S("foo"));
  const struct {
    const char *key;
    long value;
  } flags[] = {{"border", 1}, {"embed", 1}, {"noscroll", 0}};
  for (const auto &f : flags) {
    // Starting at -1 makes a missing key fail even where 0 is the wanted value.
    t_atom_long v = -1;
    dictionary_getlong(d, S(f.key), &v);
    EXPECT_EQ(v, f.value) << f.key;
  }
  ASSERT_EQ(dictionary_getatoms(d, S("args"), &n, &got), KERR_NONE);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(atom_getlong(got), 1);
  EXPECT_EQ(atom_getlong(got + 1), 2);
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(Bpatcher, AnEmbeddedPatcherSavedAndLoadedAgainHasTheSameContents) {
  t_object *p = parent();
  t_object *b = bpatcher(p, R"(,"name":"bpinner.zelpat")");
  object_attr_setlong(b, S("embed"), 1);
  t_dictionary *saved = dictionary_new();
  object_method(b, S("jsave"), saved);
  ASSERT_TRUE(dictionary_hasentry(saved, S("patcher")));
  // The test adds the class and the embed flag itself, so that the saved dictionary can be used as
  // a complete box description.
  dictionary_appendsym(saved, S("zelclass"), S("bpatcher"));
  dictionary_appendlong(saved, S("embed"), 1);
  t_dictionary *wrapper = dictionary_new();
  // A new box is described by a dictionary under the key "box". The wrapper owns the saved
  // dictionary from here on, so freeing the wrapper frees both.
  dictionary_appenddictionary(wrapper, S("box"), reinterpret_cast<t_object *>(saved));
  t_atom a, rv;
  atom_setobj(&a, wrapper);
  // Cleared first, so a creation that returns nothing reads as null instead of stray memory.
  atom_setobj(&rv, nullptr);
  jpatcher_newobject(p, 1, &a, &rv);
  freeobject(reinterpret_cast<t_object *>(wrapper));
  auto *again = static_cast<t_object *>(atom_getobj(&rv));
  ASSERT_NE(again, nullptr);
  t_object *copy = jbpatcher_heldpatcher(again);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(jpatcher_get_count(copy), 3);
  // And through "patcherdictionary".
  long n = 0;
  t_atom *got = nullptr;
  ASSERT_EQ(object_attr_getvalueof(b, S("patcherdictionary"), &n, &got), KERR_NONE);
  ASSERT_EQ(n, 1);
  // The dictionary read stays the box's (it goes at the next read or with the box).
  auto *pd = static_cast<t_object *>(atom_getobj(got));
  sysmem_freeptr(got);
  t_object *third = bpatcher(p, "", 300, 300);
  object_attr_setlong(third, S("embed"), 1);
  t_atom v;
  atom_setobj(&v, pd);
  object_attr_setvalueof(third, S("patcherdictionary"), 1, &v);
  ASSERT_NE(jbpatcher_heldpatcher(third), nullptr);
  EXPECT_EQ(jpatcher_get_count(jbpatcher_heldpatcher(third)), 3);
  t_atom notDict;
  // A number in place of a dictionary must come back as an error.
  atom_setlong(&notDict, 3);
  EXPECT_NE(object_attr_setvalueof(third, S("patcherdictionary"), 1, &notDict), KERR_NONE);
}

TEST_F(Bpatcher, ADoubleClickOnEmptyContentsOpensThePatcherButNotOneOnABox) {
  t_object *p = parent();
  t_object *b = bpatcher(p, R"(,"name":"bpinner.zelpat")", 40, 40, 200, 150);
  view(p, 500, 400);
  t_object *held = jbpatcher_heldpatcher(b);
  ASSERT_NE(held, nullptr);
  // The contained view has to exist already, as the double click looks through it for a box under
  // the point.
  ASSERT_NE(jboxview_find_containedview(b, &view_->ob), nullptr);
  const long before = viewCount(held);
  // The inlet box at (10, 10) inside.
  object_method(b, S("mousedoubleclick"), &view_->ob, t_pt{20, 20}, 0L);
  EXPECT_EQ(viewCount(held), before);
  object_method(b, S("mousedoubleclick"), &view_->ob, t_pt{150, 120}, 0L);
  ASSERT_EQ(viewCount(held), before + 1);
  // The window's view goes with the patcher.
}

// A locked patcher shown in its box paints by the box's "bgmode": its own
// colour (1), the box's "bgcolor" (2) or nothing, letting the outer patcher
// show through (0).
TEST_F(Bpatcher, ALockedPatcherInItsBoxPaintsTheBackgroundItsModeSays) {
  const struct {
    long mode;
    juce::Colour want;
  } rows[] = {{1, juce::Colour(255, 0, 0)}, {2, juce::Colour(0, 0, 255)}, {0, juce::Colour(0, 255, 0)}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.mode);
    t_object *p = parent();
    // Outer green, inner red and box blue: three distinct colours, so the pixel read tells whose
    // background was painted.
    double outer[4] = {0, 1, 0, 1}, inner[4] = {1, 0, 0, 1}, boxColour[4] = {0, 0, 1, 1};
    object_attr_setdouble_array(p, S("locked_bgcolor"), 4, outer);
    t_object *b = bpatcher(p, R"(,"name":"bpinner.zelpat")", 40, 40, 200, 150);
    t_object *held = jbpatcher_heldpatcher(b);
    ASSERT_NE(held, nullptr);
    object_attr_setdouble_array(held, S("locked_bgcolor"), 4, inner);
    object_attr_setdouble_array(b, S("bgcolor"), 4, boxColour);
    object_attr_setlong(b, S("bgmode"), r.mode);
    object_attr_setlong(p, S("locked"), 1);
    view(p, 500, 400);
    const juce::Image shot = ui::snapshot(canvas());
    // Inside the box, clear of the boxes of the patcher it holds.
    EXPECT_EQ(shot.getPixelAt(190, 160).withAlpha((juce::uint8)255), r.want);
    EXPECT_EQ(shot.getPixelAt(10, 10).withAlpha((juce::uint8)255), juce::Colour(0, 255, 0)) << "outside the box";
    // Each row needs a fresh view and window. The canvas leaves the window before its view is
    // freed, and the pointer is cleared so that nothing later uses the freed view.
    window_->removeChildComponent(view_->canvas);
    freeobject(&view_->ob);
    view_ = nullptr;
    window_.reset();
  }
}

TEST_F(Bpatcher, TransformToPatcherGivesItsThreeForms) {
  t_object *p = parent();
  t_object *empty = bpatcher(p, R"(,"name":"zqmissing.zelpat")");
  t_object *embedded = bpatcher(p, R"(,"name":"bpinner.zelpat")");
  object_attr_setlong(embedded, S("embed"), 1);
  t_object *fileBacked = bpatcher(p, R"(,"name":"bpinner.zelpat")");
  t_atom args[2];
  atom_setlong(args, 1);
  // One symbol with spaces and an @ word in it. The text form has to quote it, or reading it back
  // would give three words and an embed attribute.
  atom_setsym(args + 1, S("x @embed 1"));
  object_attr_setvalueof(fileBacked, S("args"), 2, args);
  object_attr_setvalueof(embedded, S("args"), 2, args);
  const struct {
    t_object *box;
    const char *zelclass, *text;
    // Contents travel only with the embedded box. The file-backed one needs just its file name and
    // arguments, and the empty one becomes a plain patcher box without text.
    bool contents;
  } rows[] = {{empty, "patcher", nullptr, false},
              {embedded, "newobj", "patcher 1 \"x @embed 1\"", true},
              {fileBacked, "newobj", "bpinner.zelpat 1 \"x @embed 1\"", false}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.zelclass + std::string(r.text ? r.text : ""));
    t_dictionary *d = nullptr;
    object_method(r.box, S("transform_topatcher"), S("transform_topatcher"), &d);
    ASSERT_NE(d, nullptr);
    t_symbol *cls = nullptr, *text = nullptr;
    dictionary_getsym(d, S("zelclass"), &cls);
    EXPECT_EQ(cls, S(r.zelclass));
    if (r.text) {
      dictionary_getsym(d, S("text"), &text);
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text->s_name, r.text);
    }
    EXPECT_EQ(dictionary_hasentry(d, S("patcher")) != 0, r.contents);
    EXPECT_FALSE(dictionary_hasentry(d, S("embed"))) << "an argument adds no key";
    freeobject(reinterpret_cast<t_object *>(d));
  }
}

TEST_F(Bpatcher, TheContextMenuOffersTwoEntriesAndEachActs) {
  t_object *p = parent();
  t_object *b = bpatcher(p, R"(,"name":"bpinner.zelpat")");
  t_object *held = jbpatcher_heldpatcher(b);
  long item = 0;
  t_symbol *labels[4] = {};
  // The item number works both ways: 0 asks for the labels and comes back as their count, while a
  // number from 1 up carries out that entry.
  object_method(b, S("contextmenu"), &item, labels);
  ASSERT_EQ(item, 2);
  EXPECT_STREQ(labels[0]->s_name, "Open Original bpinner.zelpat");
  EXPECT_STREQ(labels[1]->s_name, "New View of bpinner.zelpat");
  const long views = viewCount(held);
  item = 2;
  object_method(b, S("contextmenu"), &item, labels);
  EXPECT_EQ(viewCount(held), views + 1) << "a new view";
  // An empty box offers nothing.
  t_object *none = bpatcher(p, "", 300, 300);
  item = 0;
  // Cleared so that labels left from the first box cannot hide a wrong answer.
  labels[0] = labels[1] = nullptr;
  object_method(none, S("contextmenu"), &item, labels);
  EXPECT_EQ(item, 0);
  EXPECT_EQ(labels[0], nullptr);
  // Embedded: the contents go into a new patcher.
  object_attr_setlong(b, S("embed"), 1);
  item = 0;
  object_method(b, S("contextmenu"), &item, labels);
  EXPECT_STREQ(labels[0]->s_name, "New Patcher With Contents of Embedded Patcher");
  EXPECT_STREQ(labels[1]->s_name, "New View of Embedded Patcher");
}

TEST_F(Bpatcher, DroppingAPatcherSetsTheNameUndoablyAndAClippingReplacesTheBoxLater) {
  t_object *p = parent();
  view(p, 500, 400);
  t_object *b = bpatcher(p, "");
  t_object *controller = jpatcher_get_controller(p);
  ASSERT_NE(controller, nullptr);
  _jdrag *drag = dragOf(thing("patcher", "bpinner.zelpat"));
  // Accepting the drag also registers what it can do, which is why exactly one action is counted
  // next.
  EXPECT_EQ((long)(t_ptr_int)object_method(b, S("acceptsdrag_unlocked"), drag, &view_->ob), 1);
  ASSERT_EQ(jdrag_actioncount(drag), 1);
  object_method(b, S("drag_replace"), drag, (void *)0, &view_->ob);
  EXPECT_EQ(object_attr_getsym(b, S("name")), S("bpinner.zelpat"));
  EXPECT_NE(jbpatcher_heldpatcher(b), nullptr);
  EXPECT_STREQ(jpatchercontroller_topundoname(controller), "dragpatcher");
  jpatchercontroller_undo(controller);
  EXPECT_EQ(object_attr_getsym(b, S("name")), S("<none>"));
  EXPECT_EQ(jbpatcher_heldpatcher(b), nullptr);
  // Something else is refused.
  _jdrag *other = dragOf(thing("object", "bpinner.zelpat"));
  EXPECT_EQ((long)(t_ptr_int)object_method(b, S("acceptsdrag_unlocked"), other, &view_->ob), 0);
  // A clipping: deferred, and the next drag's name does not take its place.
  _jdrag *clip = dragOf(thing("clipping", "bpholder.zelpat"));
  // A clipping replaces the box that is handling this message, so the work is put off until the
  // queue runs.
  object_method(b, S("drag_replace"), clip, (void *)0, &view_->ob);
  EXPECT_EQ(object_attr_getlong(b, S("embed")), 0) << "not yet";
  _jdrag *next = dragOf(thing("patcher", "zqnothing.zelpat"));
  // Reads the new drag's name while the clipping is still waiting. If the deferred step looked at
  // the current drag instead of keeping its own name, it would go after zqnothing.zelpat and log
  // that it can't be found.
  jdrag_getitemstring(next, 0, 0, MAX_PATH_CHARS);
  // Runs the deferred replacement. From here on b points to a box that may be gone, so the new one
  // is fetched from the patcher.
  sched_dequeue();
  // The box in its place (it may reuse the freed box's memory) is the
  // clipping's embedded bpatcher of 300 x 200.
  ASSERT_EQ(jpatcher_get_count(p), 1);
  t_object *now = jpatcher_get_firstobject(p);
  EXPECT_EQ(object_classname(now), S("bpatcher"));
  EXPECT_EQ(object_attr_getlong(now, S("embed")), 1);
  t_rect r{0, 0, 0, 0};
  jbox_get_rect_for_sym(now, S("patching_rect"), &r);
  EXPECT_DOUBLE_EQ(r.width, 300);
  ASSERT_NE(jbpatcher_heldpatcher(now), nullptr);
  EXPECT_EQ(jpatcher_get_count(jbpatcher_heldpatcher(now)), 1);
  EXPECT_FALSE(logged("can't locate file"));
  EXPECT_STREQ(jpatchercontroller_topundoname(controller), "dragpatcher");
}

}  // namespace
