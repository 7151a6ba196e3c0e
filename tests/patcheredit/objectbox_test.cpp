// The object box on real patchers: what its text makes, retyping and
// replacement, substitutions, old-format arguments and painting; and the
// text entry edits that commit typed text as one undoable step.

#include "patcher/jpatcher_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "patcheredit/jpatchercontroller_text.h"
#include "tests/patcher/jbox_testing.h"
#include "tests/patcheredit/edit_view_testing.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "tests/support/scratch_kernel.h"
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "zel/eventcontext.h"
#include "zel/jcolor.h"
#include "zel/jfont.h"
#include "zel/jpatcher_document.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_surface.h"
#include "zel/jpatchline.h"
#include "zel/fontinfo.h"

namespace {

using zel::test::EditTest;
using zel::test::EditView;

// What the test classes saw: messages, and what a constructor found.
std::vector<std::string> &seen() {
  // The log outlives a test, so SetUp empties it before each one.
  static std::vector<std::string> log;
  return log;
}

// "edadd": two inlets, one outlet; boxes keep it when it is retyped.
struct EdAdd {
  t_object ob;
  void *out;
};
// The answer edadd gives to "noretype"; anything but 0 refuses to be retyped. It is reset in
// SetUp.
long g_refuseRetype = 0;

// Registers the class on the first call and returns the same pointer afterwards.
t_class *edAddClass() {
  static t_class *c = [] {
    t_class *k = class_new("edadd", zel::asMethod(+[](t_symbol *, long argc, t_atom *) -> void * {
                             // The constructor looks its class up by name, because a lambda
                             // converted to a function pointer cannot capture k.
                             auto *x = static_cast<EdAdd *>(object_alloc(class_findbyname(gensym("box"), gensym("edadd"))));
                             // Comes on top of the inlet an object has by default, which is why
                             // the box is expected to show two.
                             inlet_new(x, nullptr);
                             x->out = outlet_new(x, nullptr);
                             seen().push_back("edadd new " + std::to_string(argc));
                             return x;
                           }),
                           nullptr, sizeof(EdAdd), nullptr, atomtype_gimme, 0);
    // A retype arrives as a message named after the class, with the new arguments. It logs a
    // different line from the constructor, so tests can tell a kept object from a new one.
    class_addmethod(k, zel::asMethod(+[](EdAdd *, t_symbol *, long argc, t_atom *) {
                      seen().push_back("edadd retyped " + std::to_string(argc));
                    }),
                    "edadd", atomtype_gimme, 0);
    class_addmethod(k, zel::asMethod(+[](EdAdd *, t_symbol *) -> void * { return (void *)g_refuseRetype; }),
                    "noretype", atomtype_cant, 0);
    // The 42 is a marker: when another class replaces this object, edreader looks for it in the
    // saved state of the old one.
    class_addmethod(k, zel::asMethod(+[](EdAdd *, t_dictionary *d) { dictionary_appendlong(d, gensym("state"), 42); }),
                    "appendtodictionary", atomtype_cant, 0);
    k->flags |= 0x80000;
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// "edreader": records what its constructor finds of the old object and of
// the event context.
t_class *edReaderClass() {
  static t_class *c = [] {
    t_class *k = class_new("edreader", zel::asMethod(+[]() -> void * {
                             auto *x = static_cast<t_object *>(object_alloc(class_findbyname(gensym("box"), gensym("edreader"))));
                             outlet_new(x, nullptr);
                             // During a replacement this symbol is bound to a dictionary holding
                             // the old class name and the old object's own saved dictionary. In
                             // other cases the binding is null and nothing is logged.
                             auto *old = reinterpret_cast<t_dictionary *>(gensym("__newobj_old_object__")->s_thing);
                             if (old) {
                               t_symbol *cls = nullptr;
                               t_object *od = nullptr;
                               t_atom_long state = 0;
                               dictionary_getsym(old, gensym("newobj_old_object_classname"), &cls);
                               dictionary_getdictionary(old, gensym("newobj_old_object_dictionary"), &od);
                               if (od) dictionary_getlong(reinterpret_cast<t_dictionary *>(od), gensym("state"), &state);
                               seen().push_back(std::string("old ") + (cls ? cls->s_name : "?") + " " + std::to_string(state));
                             }
                             // There may be no event context, for instance once a commit is over,
                             // so the line is logged only when one is found.
                             if (t_eventcontext *ec = eventcontext_get())
                               seen().push_back("context " + std::to_string(ec->ec_class) + " " + std::to_string(ec->ec_code));
                             return x;
                           }),
                           nullptr, sizeof(t_object) + sizeof(void *), nullptr, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}


// "edsaver": saves itself in the old message form ("save", "save2") and has
// two saved attributes, "depth" marked "dontsave".
struct EdSaver {
  t_object ob;
  t_atom_long value, level, depth;
};

t_class *edSaverClass() {
  static t_class *c = [] {
    t_class *k = class_new("edsaver", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                             auto *x = static_cast<EdSaver *>(object_alloc(class_findbyname(gensym("box"), gensym("edsaver"))));
                             // Without an argument the value is 0.
                             x->value = argc > 0 ? atom_getlong(argv) : 0;
                             outlet_new(x, nullptr);
                             // The newest instance binds itself to this symbol, so that the
                             // "save2" message below, which is addressed to the symbol, reaches
                             // the object that has just been made.
                             gensym("edsaver_last")->s_thing = &x->ob;
                             seen().push_back("edsaver new " + std::to_string(x->value));
                             return x;
                           }),
                           zel::asMethod(+[](EdSaver *x) {
                             // Clears the binding only if it is still this object's own: a newer
                             // instance may have taken it over, and freeing the older one must not
                             // cut that off.
                             if (gensym("edsaver_last")->s_thing == &x->ob) gensym("edsaver_last")->s_thing = nullptr;
                           }),
                           sizeof(EdSaver), nullptr, atomtype_gimme, 0);
    class_addmethod(k, zel::asMethod(+[](EdSaver *x, t_binbuf *bb) {
                      // Writes the value plus one, so a rebuild from this message can't be
                      // mistaken for one from the text: an object made with 4 comes back with 5.
                      binbuf_vinsert(bb, "ssl", gensym("#N"), gensym("edsaver"), (long)x->value + 1);
                    }),
                    "save", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](EdSaver *x, t_binbuf *bb) {
                      // Addressed to the symbol bound in the constructor, so it can be delivered
                      // only after the "save" message has made the object. A value of 4 gives the
                      // argument 40.
                      binbuf_vinsert(bb, "ssl", gensym("edsaver_last"), gensym("note"), (long)x->value * 10);
                    }),
                    "save2", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](EdSaver *, t_atom_long n) { seen().push_back("edsaver note " + std::to_string(n)); }),
                    "note", atomtype_long, 0);
    class_addattr(k, attr_offset_new("level", gensym("long"), 0, nullptr, nullptr, offsetof(EdSaver, level)));
    class_addattr(k, attr_offset_new("depth", gensym("long"), 0, nullptr, nullptr, offsetof(EdSaver, depth)));
    // Both attributes are marked to be saved; "depth" is also marked "dontsave", so tests can see
    // which mark wins and what freezing changes.
    class_attr_addattr_parse(k, "level", "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(k, "depth", "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(k, "depth", "dontsave", gensym("long"), 0, "1");
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

class ObjectBoxTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    // The classes must be registered before any patcher is built, because the box texts name them.
    edAddClass();
    edReaderClass();
    edSaverClass();
    seen().clear();
    g_refuseRetype = 0;
  }
  void TearDown() override {
    EditTest::TearDown();
    for (EditView *v : views) {
      // Each graphics context is destroyed before the surface it draws on, which is why the
      // surfaces have a loop of their own at the end.
      if (v->g) jgraphics_destroy(v->g);
      freeobject(&v->ob);
    }
    for (t_jsurface *s : surfaces) jgraphics_surface_destroy(s);
  }
  // The text goes into the JSON as it stands, so a backslash in it must already be escaped for
  // JSON, and extra must start with a comma. The rectangle starts at 10, 10, the position several
  // tests expect to survive a replacement.
  static std::string boxJson(const char *id, const char *text, const std::string &extra = "") {
    return R"({"box":{"zelclass":"newobj","id":")" + std::string(id) + R"(","text":")" + text +
           R"(","patching_rect":[10,10,100,22])" + extra + "}}";
  }
  // Attributes are placed directly before the "boxes" key, so a non-empty string must end with a
  // comma.
  t_object *patcherWith(const std::vector<std::string> &boxes, const std::string &attrs = "") {
    std::string joined;
    for (const std::string &b : boxes) joined += (joined.empty() ? "" : ",") + b;
    return make(R"({"patcher":{)" + attrs + R"("boxes":[)" + joined + "]}}");
  }
  static t_object *field(t_object *box) { return zel::patcher::asBox(box)->textfield; }
  // The result is preset to a null object, so a text that does not parse gives null. The
  // dictionary outlives the reader and the caller frees it.
  static t_dictionary *parsed(const std::string &json) {
    t_jsonreader *reader = jsonreader_new();
    t_atom result;
    atom_setobj(&result, nullptr);
    jsonreader_parse(reader, json.c_str(), &result);
    freeobject(reinterpret_cast<t_object *>(reader));
    return reinterpret_cast<t_dictionary *>(atom_getobj(&result));
  }
  static std::string textOf(t_object *box) {
    const char *t = static_cast<const char *>(object_method(field(box), gensym("getptr")));
    return t ? t : "";
  }
  // Types the text into the box and commits it as the in-box editor does.
  static void type(t_object *p, const char *id, const char *text) {
    t_atom a = idAtom(id);
    // Begin saves the state before the edit and entertext commits it; both are needed for an undo
    // that covers the whole change.
    jpatchercontroller_beginentertext(ctl(p), &a);
    jpatchercontroller_entertext(ctl(p), &a, 0, text);
  }
  // Returns the text as the box would save it, which for a placeholder is not the name of any
  // class. It is copied into a string before the dictionary is freed.
  static std::string savedText(t_object *box) {
    t_dictionary *d = dictionary_new();
    jbox_appendtodictionary(box, d);
    t_symbol *s = nullptr;
    dictionary_getsym(d, gensym("text"), &s);
    std::string out = s ? s->s_name : "";
    freeobject(reinterpret_cast<t_object *>(d));
    return out;
  }
  // Makes a view that draws on an image in memory. The surface goes to the end of the list, where
  // pixel() looks, and both are released in TearDown.
  EditView *paintView(int w, int h) {
    EditView *v = zel::test::newEditView();
    t_jsurface *s = jgraphics_image_surface_create(0, w, h);
    v->g = jgraphics_create(s);
    surfaces.push_back(s);
    views.push_back(v);
    return v;
  }
  // Reads the surface made last, so a test that paints twice has to check the first image before
  // it asks for a second view.
  t_jrgba pixel(int x, int y) {
    t_jrgba c{};
    jgraphics_image_surface_get_pixel(surfaces.back(), x, y, &c);
    return c;
  }
  std::vector<EditView *> views;
  std::vector<t_jsurface *> surfaces;
};

// The tolerance covers rounding to 8-bit channels, where one step is about 0.004. Alpha is not
// compared.
bool near(const t_jrgba &a, const t_jrgba &b) {
  return std::fabs(a.red - b.red) < 0.02 && std::fabs(a.green - b.green) < 0.02 && std::fabs(a.blue - b.blue) < 0.02;
}

// ---- construction ----

TEST_F(ObjectBoxTest, TheTextMakesTheObjectWithItsInletsAndOutlets) {
  t_object *p = patcherWith({boxJson("a", "edadd 1")});
  t_object *a = boxOf(p, "a");
  ASSERT_NE(objectOf(p, "a"), nullptr);
  EXPECT_EQ(object_classname(objectOf(p, "a")), gensym("edadd"));
  EXPECT_EQ(jbox_get_bogus(a), 0);
  // One default inlet plus the one the constructor adds.
  EXPECT_EQ(jbox_numinlets(a), 2);
  EXPECT_EQ(jbox_numoutlets(a), 1);
  EXPECT_TRUE(zel::test::heardLine(seen(), "edadd new 1"));
}

TEST_F(ObjectBoxTest, TheEnteredTextGoesFirstInTheRecentList) {
  t_object *p = patcherWith({boxJson("a", "")});
  // The list must hold the whole text with its argument, not just the class name.
  type(p, "a", "edadd 7");
  const std::vector<std::string> recent = zel::test::recentObjects();
  ASSERT_FALSE(recent.empty());
  EXPECT_EQ(recent[0], "edadd 7");
}

TEST_F(ObjectBoxTest, PlaceholdersForEmptyUnknownAndPunctuatedTexts) {
  // Empties the console record, so the message looked for at the end comes from this test.
  console_.take();
  t_object *p = patcherWith({boxJson("e", ""), boxJson("u", "nosuchthing 1 2"), boxJson("c", "edadd 1, 2")});
  struct Case {
    const char *id;
    long inlets, outlets;
  };
  // The three ways to get no object: an empty text keeps one inlet and one outlet so that cords
  // can be attached, while an unknown class and a bare comma give none.
  for (const Case &c : {Case{"e", 1, 1}, Case{"u", 0, 0}, Case{"c", 0, 0}}) {
    t_object *b = boxOf(p, c.id);
    ASSERT_NE(b, nullptr) << c.id;
    EXPECT_NE(jbox_get_bogus(b), 0) << c.id;
    EXPECT_EQ(object_classname(jbox_get_object(b)), gensym("jbogus")) << c.id;
    EXPECT_EQ(jbox_numinlets(b), c.inlets) << c.id;
    EXPECT_EQ(jbox_numoutlets(b), c.outlets) << c.id;
  }
  // The text of an unknown class is saved unchanged, so a patcher can be written back without
  // losing boxes whose class is not there.
  EXPECT_EQ(savedText(boxOf(p, "u")), "nosuchthing 1 2");
  EXPECT_TRUE(zel::test::consoleHas(console_, "object box has comma or semicolon"));
}

TEST_F(ObjectBoxTest, EscapedCommasAndSemicolonsArePartOfTheText) {
  console_.take();
  struct Case {
    const char *id, *json, *saved;  // the text as the document holds it, and as saved back
    bool made;
  };
  // Two layers of escaping are at work: four backslashes in the C++ source are two in the JSON and
  // one in the box text. A comma or semicolon after that one is part of the text. In the last row
  // the first comma is escaped, but the second is bare, and that is enough to refuse the object.
  const Case cases[] = {
      {"comma", "edadd pow($f1\\\\, 2)", "edadd pow($f1\\, 2)", true},
      {"semicolon", "edadd a\\\\; b", "edadd a\\; b", true},
      {"bare", "edadd pow($f1, 2)", "edadd pow($f1, 2)", false},
      {"bare_after_escaped", "edadd 1\\\\, 2, 3", "edadd 1\\, 2, 3", false},
  };
  std::vector<std::string> boxes;
  for (const Case &c : cases) boxes.push_back(boxJson(c.id, c.json));
  t_object *p = patcherWith(boxes);
  for (const Case &c : cases) {
    t_object *b = boxOf(p, c.id);
    ASSERT_NE(b, nullptr) << c.id;
    EXPECT_EQ(jbox_get_bogus(b) == 0, c.made) << c.id;
    EXPECT_EQ(object_classname(jbox_get_object(b)), gensym(c.made ? "edadd" : "jbogus")) << c.id;
    EXPECT_EQ(savedText(b), c.saved) << c.id;
  }
}

TEST_F(ObjectBoxTest, APlaceholderPaintsInThePlaceholderColour) {
  // A blue bgcolor is given on purpose: were it used for a placeholder, the two pixels below would
  // show it.
  t_object *p = patcherWith({boxJson("u", "nosuchthing 1 2", R"(,"bgcolor":[0,0,1,1])")});
  // The placeholder colour is looked up by name, so the program's colours have to be loaded first.
  ASSERT_TRUE(zel::test::loadProgramColours());
  EditView *v = paintView(120, 40);
  object_method(boxOf(p, "u"), gensym("paint"), v);
  t_jrgba bogus{};
  ASSERT_EQ(jcolor_getcolor(gensym("object_bogus_color"), &bogus, nullptr), KERR_NONE);
  const std::vector<double> r = rectOf(p, "u");
  EXPECT_TRUE(near(pixel(60, (int)(r[3] / 2)), bogus));
  // Row 1 lies where a normal object box has its coloured band, so a placeholder must paint over
  // the bands as well.
  EXPECT_TRUE(near(pixel(60, 1), bogus));
}

TEST_F(ObjectBoxTest, PaintFillsWithBgcolorAndBandsTheMarginsInColor) {
  struct Case {
    const char *attrs;
    int band;  // painted band height
  };
  // The plain box has margins of 4 and bands of 4 rows; with "tallnewobj" the margins are 6, but
  // the band is 5.
  for (const Case &c : {Case{"", 4}, Case{R"("tallnewobj":1,)", 5}}) {
    t_object *p = patcherWith({boxJson("a", "edadd", R"(,"bgcolor":[0,0,1,1],"color":[1,0,0,1])")}, c.attrs);
    t_object *a = boxOf(p, "a");
    double m[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(field(a), gensym("textmargins"), 4, m);
    EXPECT_EQ(m[1], c.band == 5 ? 6 : 4);
    EXPECT_EQ(m[3], c.band == 5 ? 6 : 4);
    const std::vector<double> r = rectOf(p, "a");
    // A few rows more than the box, so that its bottom band lies fully on the surface.
    EditView *v = paintView(120, (int)r[3] + 4);
    object_method(a, gensym("paint"), v);
    const t_jrgba red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    const int h = (int)r[3];
    // Each edge is tested on both sides. With a band of 4, row 3 is red and row 4 blue; at the
    // bottom of a box 22 high, row 18 would be red and row 17 blue.
    EXPECT_TRUE(near(pixel(60, c.band - 1), red)) << c.band;
    EXPECT_TRUE(near(pixel(60, c.band), blue)) << c.band;
    EXPECT_TRUE(near(pixel(60, h - c.band), red)) << c.band;
    EXPECT_TRUE(near(pixel(60, h - c.band - 1), blue)) << c.band;
  }
}

TEST_F(ObjectBoxTest, PMakesAVisibleUnlockedEmptySubpatcherThatARetypeKeeps) {
  t_object *p = patcherWith({boxJson("s", "p foo")});
  t_object *sub = objectOf(p, "s");
  ASSERT_NE(zel::patcher::asPatcher(sub), nullptr);
  EXPECT_EQ(zel::patcher::asPatcher(sub)->visible, 1) << "a new subpatcher is shown";
  EXPECT_EQ(object_attr_getlong(sub, gensym("locked")), 0);
  EXPECT_EQ(jpatcher_get_count(sub), 0);
  // The subpatcher reads its name from the text, made or retyped.
  EXPECT_EQ(zel::patcher::asPatcher(sub)->name, gensym("foo"));
  type(p, "s", "p bar");
  // The same pointer after the retype shows that the subpatcher and its contents were kept and not
  // rebuilt.
  EXPECT_EQ(objectOf(p, "s"), sub);
  EXPECT_EQ(zel::patcher::asPatcher(sub)->visible, 1);
  EXPECT_EQ(textOf(boxOf(p, "s")), "p bar");
  EXPECT_EQ(zel::patcher::asPatcher(sub)->name, gensym("bar"));
  // "p" and "patcher" count as the same class for keeping the object, and the name takes in all
  // the words after the class.
  type(p, "s", "patcher two words");
  EXPECT_EQ(objectOf(p, "s"), sub);
  EXPECT_EQ(zel::patcher::asPatcher(sub)->name, gensym("two words"));
}

TEST_F(ObjectBoxTest, RetypingTheSameRetypableClassKeepsTheObject) {
  t_object *p = patcherWith({boxJson("a", "edadd 1")});
  t_object *obj = objectOf(p, "a");
  // Same class, and "noretype" answers 0, so the object stays and gets the two new arguments as a
  // message.
  type(p, "a", "edadd 7 8");
  EXPECT_EQ(objectOf(p, "a"), obj);
  EXPECT_TRUE(zel::test::heardLine(seen(), "edadd retyped 2"));
  // An object that refuses ("noretype") is made anew.
  g_refuseRetype = 1;
  type(p, "a", "edadd 9");
  EXPECT_NE(objectOf(p, "a"), obj);
}

TEST_F(ObjectBoxTest, AnotherClassNameReplacesTheBoxKeepingIdAndCords) {
  t_object *p = patcherWith({boxJson("src", "edadd"), boxJson("a", "edadd 1"), boxJson("dst", "edadd")});
  // This cord goes to the second inlet, which edreader does not have, so it checks that a cord
  // without a place is dropped while the one from the outlet is kept.
  jpatcher_connectobj(p, boxOf(p, "src"), 0, boxOf(p, "a"), 1, 0, 0, 0);
  jpatcher_connectobj(p, boxOf(p, "a"), 0, boxOf(p, "dst"), 0, 0, 0, 0);
  type(p, "a", "edreader");
  t_object *now = boxOf(p, "a");
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(object_classname(jbox_get_object(now)), gensym("edreader"));
  // The new object has one inlet: the cord into inlet 1 cannot come back.
  EXPECT_NE(jpatcher_getpatchline(p, now, 0, boxOf(p, "dst"), 0), nullptr);
  EXPECT_EQ(rectOf(p, "a")[0], 10);
  // The old object's state was published for the constructor and is gone.
  EXPECT_TRUE(zel::test::heardLine(seen(), "old edadd 42"));
  // The binding is meant for the constructor alone; left in place, the next object made would take
  // it for its own predecessor.
  EXPECT_EQ(gensym("__newobj_old_object__")->s_thing, nullptr);
}

TEST_F(ObjectBoxTest, PupdateEntersTheFrozenTextAndAKeptObjectDropsIt) {
  t_object *p = patcherWith({boxJson("a", "edadd 1"), boxJson("b", "edadd 2")});
  // Attaches an attribute holding the text to the box itself, which is where "pupdate" looks for
  // it.
  auto freeze = [&](const char *id, const char *text) {
    t_atom a;
    atom_setsym(&a, gensym(text));
    object_addattr_atoms(boxOf(p, id), "frozen_text", gensym("symbol"), 0, 1, &a);
  };
  freeze("a", "edadd #1 5");
  t_object *obj = objectOf(p, "a");
  object_method(boxOf(p, "a"), gensym("pupdate"));
  EXPECT_EQ(objectOf(p, "a"), obj);
  // "#1" counts as one argument beside the 5, hence 2 in the log.
  EXPECT_TRUE(zel::test::heardLine(seen(), "edadd retyped 2"));
  EXPECT_EQ(textOf(boxOf(p, "a")), "edadd #1 5");
  // The text has been entered, so the attribute is used up; left behind, it would be entered again
  // at the next update.
  EXPECT_EQ(object_attr_get(boxOf(p, "a"), gensym("frozen_text")), nullptr);
  // Another class in the frozen text remakes the box.
  freeze("b", "edreader");
  object_method(boxOf(p, "b"), gensym("pupdate"));
  ASSERT_NE(objectOf(p, "b"), nullptr);
  EXPECT_EQ(object_classname(objectOf(p, "b")), gensym("edreader"));
}

TEST_F(ObjectBoxTest, AUserInterfaceClassNameGivesThatBoxWithTheAttribute) {
  // A box class in its own right: typing its name must replace the object box with a box of this
  // class and not put an object inside.
  t_class *ui = zel::test::testBoxClass(boxflag_nogrow);
  t_object *p = patcherWith({boxJson("a", "edadd")});
  const std::string text = std::string(ui->name->s_name) + " @hint hello";
  type(p, "a", text.c_str());
  t_object *b = boxOf(p, "a");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(object_class(b), ui);
  // The "@hint" in the typed text becomes an attribute of the new box and is not passed on as an
  // argument.
  EXPECT_EQ(object_attr_getsym(b, gensym("hint")), gensym("hello"));
  EXPECT_EQ(rectOf(p, "a")[0], 10);
  EXPECT_EQ(rectOf(p, "a")[1], 10);
}

TEST_F(ObjectBoxTest, ASubstitutionReplacesTheWholeTypedText) {
  t_atom args[2];
  atom_setsym(args, gensym("edadd"));
  atom_setlong(args + 1, 3);
  substitute_set(gensym("edalias"), 2, args);
  // The box starts with a text that names another class, so the typed text has to make a new
  // edadd.
  t_object *p = patcherWith({boxJson("a", "edcell")});
  type(p, "a", "edalias 1 2 3 4");
  EXPECT_EQ(object_classname(objectOf(p, "a")), gensym("edadd"));
  // The definition stands for the whole text: the typed 1 2 3 4 are dropped and the box shows the
  // substituted "edadd 3".
  EXPECT_EQ(textOf(boxOf(p, "a")), "edadd 3");
}

TEST_F(ObjectBoxTest, ALongTextBuildsFromTheWholeText) {
  std::string text = "edadd";
  while (text.size() < 1500) text += " 1";
  t_object *p = patcherWith({boxJson("a", "edcell")});
  type(p, "a", text.c_str());
  ASSERT_EQ(object_classname(objectOf(p, "a")), gensym("edadd"));
  // Each " 1" adds two characters to the five of the class name. The loop stops at 1501
  // characters, which gives (1501 - 5) / 2 = 748 arguments; a text cut short anywhere would log
  // fewer.
  EXPECT_TRUE(zel::test::heardLine(seen(), "edadd new " + std::to_string((text.size() - 5) / 2)));
}

TEST_F(ObjectBoxTest, EnterWithoutATextFieldOrTextPostsAndChangesNothing) {
  t_object *p = patcherWith({boxJson("a", "edadd 1")});
  t_object *a = boxOf(p, "a");
  t_object *obj = objectOf(p, "a");
  zel::patcher::Box *b = zel::patcher::asBox(a);
  // The box's own field is set aside here and put back after each call, as the box must have it
  // when it is freed.
  t_object *tf = b->textfield;
  console_.take();
  b->textfield = nullptr;
  object_method(a, gensym("enter"));
  b->textfield = tf;
  EXPECT_TRUE(zel::test::consoleHas(console_, "jnewobj_enter: no textfield!"));
  // A field whose text pointer is null.
  static t_class *nullField = [] {
    t_class *k = class_new("ednullfield", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    // Answers the request for the text with a null pointer; the size pointer may itself be null.
    class_addmethod(k, zel::asMethod(+[](t_object *, char **text, long *size) {
                      *text = nullptr;
                      if (size) *size = 0;
                    }),
                    "gettextptr", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *fake = static_cast<t_object *>(object_alloc(nullField));
  b->textfield = fake;
  object_method(a, gensym("enter"));
  // The real field goes back before the fake one is freed, so the box does not point at a freed
  // object.
  b->textfield = tf;
  freeobject(fake);
  EXPECT_TRUE(zel::test::consoleHas(console_, "jnewobj_enter: textPtr is NULL!"));
  EXPECT_EQ(objectOf(p, "a"), obj);
}

TEST_F(ObjectBoxTest, OldFormatArgumentsBecomeBoxKeys) {
  t_atom args[6];
  atom_setlong(args, 10);
  atom_setlong(args + 1, 20);
  atom_setlong(args + 2, 70);
  // The old format packs the font into one number: the font number in the upper 16 bits and the
  // size in the lower 16, so 3 and 12 make 196620.
  atom_setlong(args + 3, (3L << 16) | 12);
  atom_setsym(args + 4, gensym("edadd"));
  atom_setlong(args + 5, 5);
  t_dictionary *d = dictionary_new();
  zel::patcher::jnewobj_stdargs(d, gensym("newobj"), 6, args);
  double r[4] = {-1, -1, -1, -1};
  long n = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(dictionary_getatoms(d, gensym("patching_rect"), &n, &av), KERR_NONE);
  ASSERT_EQ(n, 4);
  for (int i = 0; i < 4; ++i) r[i] = atom_getfloat(av + i);
  // The old arguments hold x, y and width but no height, so the height is written as 0.
  EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{10, 20, 70, 0}));
  double size = 0;
  dictionary_getfloat(d, gensym("fontsize"), &size);
  EXPECT_EQ(size, fontinfo_getsize(12));
  t_symbol *font = nullptr;
  dictionary_getsym(d, gensym("fontname"), &font);
  EXPECT_EQ(font, fontinfo_getname(3));
  t_symbol *text = nullptr;
  dictionary_getsym(d, gensym("text"), &text);
  // What follows the font number is the box text, joined with spaces.
  EXPECT_EQ(text, gensym("edadd 5"));
  t_atom_long donewobj = 0;
  dictionary_getlong(d, gensym("donewobj"), &donewobj);
  EXPECT_EQ(donewobj, 1);
  freeobject(reinterpret_cast<t_object *>(d));
}

// ---- saving ----

TEST_F(ObjectBoxTest, AnOldCreationLineMakesAnObjectBoxWithItsObject) {
  t_object *p = patcherWith({});
  t_binbuf *b = binbuf_new();
  // binbuf_text takes the address of a char pointer, hence a variable rather than the literal
  // itself.
  char *text = const_cast<char *>("#P newex 10 20 70 0 edadd 5;");
  binbuf_text(b, &text, (t_atom_long)std::strlen(text));
  jpatcher_pastefrombinbuf(p, b, 0);
  freeobject(reinterpret_cast<t_object *>(b));
  ASSERT_EQ(jpatcher_get_count(p), 1);
  t_object *box = jpatcher_get_firstobject(p);
  EXPECT_EQ(object_classname(box), gensym("newobj"));
  ASSERT_NE(jbox_get_object(box), nullptr);
  EXPECT_EQ(object_classname(jbox_get_object(box)), gensym("edadd"));
  EXPECT_EQ(textOf(box), "edadd 5");
  double r[4] = {0, 0, 0, 0};
  jbox_getrect(box, gensym("patching_rect"), r);
  // Only x, y and width are compared, because the old line gives no height.
  EXPECT_EQ(std::vector<double>(r, r + 3), (std::vector<double>{10, 20, 70}));
}

TEST_F(ObjectBoxTest, SavingWritesTheOldMessagesAndAttributesThatARemakeRestores) {
  t_object *p = patcherWith({boxJson("a", "edsaver 4")});
  t_object *obj = objectOf(p, "a");
  ASSERT_EQ(object_classname(obj), gensym("edsaver"));
  // Both attributes get values that differ from their initial 0, so a value that comes back must
  // have been stored.
  object_attr_setlong(obj, gensym("level"), 3);
  object_attr_setlong(obj, gensym("depth"), 8);
  // Freezing stores depth in the frozen attributes although it is marked "dontsave".
  object_attr_freeze(obj, gensym("depth"), 1);
  t_dictionary *d = dictionary_new();
  jbox_appendtodictionary(boxOf(p, "a"), d);
  for (const char *key : {"save", "save2", "saved_object_attributes", "frozen_object_attributes"})
    EXPECT_NE(dictionary_hasentry(d, gensym(key)), 0) << key;
  // The saved messages make the object, whatever the text says.
  dictionary_appendsym(d, gensym("text"), gensym("nosuchthing"));
  // Drops the line logged by the first object, so that the log compared below holds the rebuild
  // alone.
  seen().clear();
  t_object *q = patcherWith({});
  t_atom a;
  atom_setobj(&a, d);
  ASSERT_EQ(jpatcher_newobject(q, 1, &a, nullptr), KERR_NONE);
  freeobject(reinterpret_cast<t_object *>(d));
  t_object *again = objectOf(q, "a");
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(object_classname(again), gensym("edsaver"));
  EXPECT_EQ(jbox_get_bogus(boxOf(q, "a")), 0);
  // Both the numbers and the order matter: "save" wrote 4 + 1 = 5 and makes the object, then
  // "save2" delivers 4 * 10 = 40 to it through the symbol.
  EXPECT_EQ(seen(), (std::vector<std::string>{"edsaver new 5", "edsaver note 40"}));
  EXPECT_EQ(object_attr_getlong(again, gensym("level")), 3);
  // A frozen attribute comes back, frozen, though it is marked "dontsave".
  EXPECT_EQ(object_attr_getlong(again, gensym("depth")), 8);
  // Changed after the restore, to tell the two values apart: the second save must still write the
  // frozen 8 and not the current 2.
  object_attr_setlong(again, gensym("depth"), 2);
  t_dictionary *resaved = dictionary_new();
  jbox_appendtodictionary(boxOf(q, "a"), resaved);
  t_object *frozen = nullptr;
  t_atom_long depth = 0;
  ASSERT_EQ(dictionary_getdictionary(resaved, gensym("frozen_object_attributes"), &frozen), KERR_NONE);
  EXPECT_EQ(dictionary_getlong(reinterpret_cast<t_dictionary *>(frozen), gensym("depth"), &depth), KERR_NONE);
  EXPECT_EQ(depth, 8);
  freeobject(reinterpret_cast<t_object *>(resaved));
}

TEST_F(ObjectBoxTest, SavedAttributesSkipDontsaveAndParameterEnable) {
  t_object *p = patcherWith({boxJson("a", "edsaver 1",
                                     R"(,"saved_object_attributes":{"level":6,"depth":7,"parameter_enable":1})")});
  t_object *obj = objectOf(p, "a");
  ASSERT_EQ(object_classname(obj), gensym("edsaver"));
  EXPECT_EQ(object_attr_getlong(obj, gensym("level")), 6);
  // The 7 in the document is ignored because of the "dontsave" mark, so the attribute keeps the 0
  // it had, while level takes the stored 6.
  EXPECT_EQ(object_attr_getlong(obj, gensym("depth")), 0);
}

TEST_F(ObjectBoxTest, APlaceholderWritesNoObjectState) {
  // No object was made, so there is nothing to ask for messages or attributes, and the keys must
  // be absent and not just empty.
  t_object *p = patcherWith({boxJson("u", "nosuchthing 1")});
  t_dictionary *d = dictionary_new();
  jbox_appendtodictionary(boxOf(p, "u"), d);
  for (const char *key : {"save", "save2", "saved_object_attributes"})
    EXPECT_EQ(dictionary_hasentry(d, gensym(key)), 0) << key;
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(ObjectBoxTest, ASubpatcherIsSavedInsideItsBoxAndComesBackWithItsBoxes) {
  t_object *p = patcherWith({boxJson("s", "p inner")});
  t_object *sub = objectOf(p, "s");
  ASSERT_NE(zel::patcher::asPatcher(sub), nullptr);
  t_dictionary *entry = parsed(boxJson("i", "edadd 2"));
  ASSERT_NE(entry, nullptr);
  t_object *inner = nullptr;
  // jpatcher_newobject takes the dictionary inside "box". It still belongs to the outer one, so
  // freeing entry below releases both.
  dictionary_getdictionary(entry, gensym("box"), &inner);
  t_atom a;
  atom_setobj(&a, inner);
  ASSERT_EQ(jpatcher_newobject(sub, 1, &a, nullptr), KERR_NONE);
  freeobject(reinterpret_cast<t_object *>(entry));
  t_dictionary *d = dictionary_new();
  jbox_appendtodictionary(boxOf(p, "s"), d);
  t_object *saved = nullptr;
  // The subpatcher is written as a dictionary nested in the entry of its box, so the one
  // dictionary is enough to build the copy.
  ASSERT_EQ(dictionary_getdictionary(d, gensym("patcher"), &saved), KERR_NONE);
  t_object *q = patcherWith({});
  atom_setobj(&a, d);
  ASSERT_EQ(jpatcher_newobject(q, 1, &a, nullptr), KERR_NONE);
  freeobject(reinterpret_cast<t_object *>(d));
  t_object *copy = objectOf(q, "s");
  ASSERT_NE(zel::patcher::asPatcher(copy), nullptr);
  ASSERT_EQ(jpatcher_get_count(copy), 1);
  // The inner box is found by its ID in the copy, and its object is made anew from the text.
  EXPECT_EQ(object_classname(jbox_get_object(jpatcher_getboxfromid(copy, gensym("i")))), gensym("edadd"));
}

// ---- text entry edits ----

TEST_F(ObjectBoxTest, UndoingANewClassNameBringsTheOldBoxBack) {
  t_object *p = patcherWith({boxJson("src", "edadd"), boxJson("a", "edadd 1"), boxJson("dst", "edadd")});
  // Both cords use inlet 0, which edadd and edreader share, so the replacement and its undo can
  // keep them.
  jpatcher_connectobj(p, boxOf(p, "src"), 0, boxOf(p, "a"), 0, 0, 0, 0);
  jpatcher_connectobj(p, boxOf(p, "a"), 0, boxOf(p, "dst"), 0, 0, 0, 0);
  const std::vector<double> rect = rectOf(p, "a");
  type(p, "a", "edreader");
  ASSERT_EQ(undoCount(p), 1);
  EXPECT_EQ(object_classname(objectOf(p, "a")), gensym("edreader"));
  jpatchercontroller_undo(ctl(p));
  // The box is looked up by ID again, because a replacement puts another box in its place and an
  // older pointer no longer counts.
  ASSERT_NE(boxOf(p, "a"), nullptr);
  EXPECT_EQ(object_classname(objectOf(p, "a")), gensym("edadd"));
  EXPECT_EQ(textOf(boxOf(p, "a")), "edadd 1");
  EXPECT_EQ(rectOf(p, "a"), rect);
  EXPECT_NE(jpatcher_getpatchline(p, boxOf(p, "src"), 0, boxOf(p, "a"), 0), nullptr);
  EXPECT_NE(jpatcher_getpatchline(p, boxOf(p, "a"), 0, boxOf(p, "dst"), 0), nullptr);
  jpatchercontroller_redo(ctl(p));
  EXPECT_EQ(object_classname(objectOf(p, "a")), gensym("edreader"));
  EXPECT_EQ(undoCount(p), 1);
  // The redo takes the step from the redo stack and puts it back on the undo stack, without adding
  // one.
  EXPECT_EQ(redoCount(p), 0);
}

TEST_F(ObjectBoxTest, ChangingATextOnlyRestoresTextAndRectangles) {
  t_class *textBox = zel::test::testBoxClass(boxflag_textfield);
  const std::string json = R"({"box":{"zelclass":")" + std::string(textBox->name->s_name) +
                           R"(","id":"t","text":"hello","patching_rect":[5,5,80,20]}})";
  t_object *p = patcherWith({json});
  t_object *t = boxOf(p, "t");
  ASSERT_NE(t, nullptr);
  type(p, "t", "goodbye");
  // The box that was there takes the new text, so the same pointer has to come back.
  EXPECT_EQ(boxOf(p, "t"), t);
  EXPECT_EQ(textOf(t), "goodbye");
  ASSERT_EQ(undoCount(p), 1);
  auto *top = static_cast<zel::patcheredit::Command *>(linklist_getindex(mgr(p)->undostack, 0));
  // Looks through everything the undo would replay: a change of text must be restored in place, so
  // no step may remove a box or make one.
  for (long i = 0; i < (long)linklist_getsize(top->undo_invocations); ++i) {
    auto *inv = static_cast<zel::patcheredit::Invocation *>(linklist_getindex(top->undo_invocations, i));
    EXPECT_NE(inv->message, gensym("removeobjects"));
    EXPECT_NE(inv->message, gensym("newobjects"));
  }
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(boxOf(p, "t"), t);
  EXPECT_EQ(textOf(t), "hello");
  jpatchercontroller_redo(ctl(p));
  EXPECT_EQ(textOf(t), "goodbye");
}

TEST_F(ObjectBoxTest, SettextWithoutATransactionIsItsOwnTypingStep) {
  t_class *textBox = zel::test::testBoxClass(boxflag_textfield);
  const std::string json = R"({"box":{"zelclass":")" + std::string(textBox->name->s_name) +
                           R"(","id":"t","text":"hello","patching_rect":[5,5,80,20]}})";
  t_object *p = patcherWith({json});
  t_object *t = boxOf(p, "t");
  ASSERT_NE(t, nullptr);
  // settext behaves differently inside a transaction, so the test first makes sure that none is
  // open.
  ASSERT_EQ(rec(p)->opencommand, nullptr);
  EXPECT_EQ(send(p, "settext", "t 1 goodbye"), 0);
  EXPECT_EQ(textOf(t), "goodbye");
  EXPECT_EQ(rec(p)->opencommand, nullptr) << "the step it opened is closed again";
  ASSERT_EQ(undoCount(p), 1);
  auto *top = static_cast<zel::patcheredit::Command *>(linklist_getindex(mgr(p)->undostack, 0));
  EXPECT_STREQ(top->name, "typing");
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(textOf(t), "hello");
  jpatchercontroller_redo(ctl(p));
  EXPECT_EQ(textOf(t), "goodbye");
  // Inside an open transaction it adds to that one instead.
  jpatchercontroller_begintransaction(ctl(p), "outer");
  send(p, "settext", "t 0 first");
  send(p, "settext", "t 0 second");
  jpatchercontroller_endtransaction(ctl(p));
  ASSERT_EQ(undoCount(p), 2);
  jpatchercontroller_undo(ctl(p));
  // Both texts set in the open transaction belong to one step, so a single undo passes over
  // "first" and returns to "goodbye".
  EXPECT_EQ(textOf(t), "goodbye");
}

TEST_F(ObjectBoxTest, AReplayedEntertextOpensNoTransactionAndRecordsNothing) {
  t_object *p = patcherWith({boxJson("a", "edadd 1")});
  type(p, "a", "edreader");
  auto *top = static_cast<zel::patcheredit::Command *>(linklist_getindex(mgr(p)->undostack, 0));
  // The length of the redo side after the first run. The redo replays the entertext recorded
  // there, and a replay that recorded itself would make the list longer.
  const long dos = (long)linklist_getsize(top->do_invocations);
  jpatchercontroller_undo(ctl(p));
  jpatchercontroller_redo(ctl(p));
  EXPECT_EQ(undoCount(p), 1);
  EXPECT_EQ((long)linklist_getsize(top->do_invocations), dos);
  // A replay must not leave a transaction open either, as later edits would then be collected in
  // it and never reach the undo stack.
  EXPECT_EQ(rec(p)->opencommand, nullptr);
}

TEST_F(ObjectBoxTest, ACommitWithoutAPreparedStartRecordsTheCommitAlone) {
  t_object *p = patcherWith({boxJson("a", "edadd 1")});
  t_atom a = idAtom("a");
  // There was no beginentertext, so no earlier state was prepared; the commit still works and
  // makes one step.
  EXPECT_EQ(jpatchercontroller_entertext(ctl(p), &a, 0, "edreader"), 0);
  EXPECT_EQ(object_classname(objectOf(p, "a")), gensym("edreader"));
  EXPECT_EQ(undoCount(p), 1);
}

TEST_F(ObjectBoxTest, TheCommitRunsInATextEntryContext) {
  t_object *p = patcherWith({boxJson("a", "edadd 1")});
  type(p, "a", "edreader");
  // The line comes from the edreader constructor, so it shows which context was current while the
  // new object was being made.
  EXPECT_TRUE(zel::test::heardLine(seen(), "context 2 769"));
  // The context is taken away when the commit ends; if it stayed, later objects would seem to be
  // made by typing.
  EXPECT_EQ(eventcontext_get(), nullptr);
}

TEST_F(ObjectBoxTest, BadEntertextArgumentsAnswerMinusOne) {
  t_object *p = patcherWith({boxJson("a", "edadd 1")});
  // The cases are a box without the arguments after it and an ID that no box has. Each is refused
  // before anything is recorded, so the undo stack stays empty.
  EXPECT_EQ(send(p, "entertext", "a"), -1);
  EXPECT_EQ(send(p, "entertext", "nosuchbox 0"), -1);
  EXPECT_EQ(send(p, "settext", "a"), -1);
  EXPECT_EQ(undoCount(p), 0);
}

}  // namespace

namespace {

// ---- the placeholder user-interface box ----

class UiPlaceholder : public ObjectBoxTest {
 protected:
  // Builds the box from a dictionary that holds just its rectangle. A null class name stands for a
  // placeholder that knows of no missing class. The dictionary is freed here once the box is made.
  t_object *placeholder(t_object *p, const char *realclass, double w, double h) {
    t_dictionary *d = dictionary_new();
    t_atom r[4];
    atom_setfloat(r, 0);
    atom_setfloat(r + 1, 0);
    atom_setfloat(r + 2, w);
    atom_setfloat(r + 3, h);
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    t_object *box = jpatcher_makejuibogus(p, realclass ? gensym(realclass) : nullptr, d);
    freeobject(reinterpret_cast<t_object *>(d));
    return box;
  }
  // Counts opaque pixels close to the grey of the label, with each channel between 0.32 and 0.48.
  // The hatching has to fall outside this range for the count to tell a label from its absence.
  long greyPixels(int w, int h) {
    long n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const t_jrgba c = pixel(x, y);
        if (c.alpha > 0.9 && std::fabs(c.red - 0.4) < 0.08 && std::fabs(c.green - 0.4) < 0.08 &&
            std::fabs(c.blue - 0.4) < 0.08)
          ++n;
      }
    return n;
  }
};

TEST_F(UiPlaceholder, TheLabelNamesTheMissingClassOrItself) {
  t_object *p = empty();
  // Without a missing class to name, the label falls back to the placeholder's own name.
  EXPECT_EQ(zel::patcher::juibogusLabel(placeholder(p, nullptr, 100, 40)), "(juibogus)");
  EXPECT_EQ(zel::patcher::juibogusLabel(placeholder(p, "gone", 100, 40)), "(gone)");
}

TEST_F(UiPlaceholder, TheLabelTakesTheLargestSizeThatFitsOrNone) {
  const std::string label = "(juibogus)";
  // Size 0 means that no label is drawn: in 20 by 10 not even the smallest size fits.
  EXPECT_EQ(zel::patcher::juibogusLabelSize(label, 20, 10), 0);
  // With plenty of room the size stops at its upper limit of 24.
  EXPECT_EQ(zel::patcher::juibogusLabelSize(label, 1000, 500), 24);
  for (double w : {90.0, 120.0, 160.0}) {
    const double size = zel::patcher::juibogusLabelSize(label, w, 60);
    // A size below 10 is not offered, so for these widths the answer must be 10 or more.
    ASSERT_GE(size, 10) << w;
    t_jfont *font = jfont_create(systemfontsym()->s_name, 0, 1, size);
    double tw = 0, th = 0;
    jfont_text_measure(font, label.c_str(), &tw, &th);
    // The label may use less than nine tenths of the box, so for a width of 90 the text must be
    // narrower than 81.
    EXPECT_LT(tw, 0.9 * w);
    // At 24 the upper limit decided and a larger size might well fit, so only smaller answers are
    // checked against the next size up, which must be too wide or too high.
    if (size < 24) {
      jfont_set_font_size(font, size + 1);
      jfont_text_measure(font, label.c_str(), &tw, &th);
      EXPECT_FALSE(tw < 0.9 * w && th < 0.9 * 60) << w;
    }
    jfont_destroy(font);
  }
}

TEST_F(UiPlaceholder, ASmallPlaceholderShowsOnlyTheHatching) {
  t_object *p = empty();
  t_object *small = placeholder(p, "gone", 24, 12);
  EditView *v = paintView(30, 20);
  object_method(small, gensym("paint"), v);
  // Checked before the second view is made, because the count reads the newest surface.
  EXPECT_EQ(greyPixels(30, 20), 0);
  t_object *big = placeholder(p, "gone", 200, 60);
  EditView *w = paintView(210, 70);
  object_method(big, gensym("paint"), w);
  EXPECT_GT(greyPixels(210, 70), 0);
}

}  // namespace
