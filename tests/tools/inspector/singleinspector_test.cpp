// Single-object inspector windows: one per object, brought forward when
// asked again, reopening where they were on the tab and filter they had,
// the defaults for an object that answers nothing, the font attributes and
// the commands the object receives, and what happens when the object goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/inspector/inspector_controller_testing.h"
#include "tools/font/fontpanel.h"
#include "tools/inspector/singleinspector.h"
#include "zel/host/method.h"
#include "zel/patcherview.h"
#include "zel/zel.h"

namespace zel::test::inspector {
namespace {

t_symbol *sym(const char *s) { return gensym(s); }

// The inspected objects: "sitplain" answers nothing; "sitrich" answers the
// optional messages and keeps what its commands were asked.
struct Inspected {
  // This must stay the first member. The code passes &ob where an object is wanted and casts a
  // t_object pointer back to Inspected, which only works while both have the same address.
  t_object ob;
  t_atom_long count;
  double level;
  t_symbol *titlefontname;
  double titlefontsize;
  t_atom_long titlefontface;
  // Points to the fixture's record and is not owned by the object. It is set in make, and say does
  // nothing while it is null.
  std::vector<std::string> *log;
};

// The class is built and registered once, on the first call, because the static is initialised by
// the lambda; later tests get the same class. It shares the struct with sitrich but publishes only
// count and level, and has no methods that the inspector could ask.
t_class *plainClass() {
  static t_class *c = [] {
    t_class *k = class_new("sitplain", nullptr, nullptr, sizeof(Inspected), nullptr, 0);
    class_addattr(k, attr_offset_new("count", sym("long"), 0, nullptr, nullptr, (long)offsetof(Inspected, count)));
    class_addattr(k, attr_offset_new("level", sym("float64"), 0, nullptr, nullptr, (long)offsetof(Inspected, level)));
    class_register(sym("nobox"), k);
    return k;
  }();
  return c;
}

void say(Inspected *x, const std::string &line) {
  if (x->log) x->log->push_back(line);
}

// Built once, like the plain class. Its answers are fixed values that differ from the inspector's
// defaults, so a test can tell an answer that was used from one that was ignored.
t_class *richClass() {
  static t_class *c = [] {
    t_class *k = class_new("sitrich", nullptr, nullptr, sizeof(Inspected), nullptr, 0);
    auto off = [k](const char *name, const char *type, long offset) {
      class_addattr(k, attr_offset_new(name, sym(type), 0, nullptr, nullptr, offset));
    };
    off("count", "long", (long)offsetof(Inspected, count));
    off("titlefontname", "symbol", (long)offsetof(Inspected, titlefontname));
    off("titlefontsize", "float64", (long)offsetof(Inspected, titlefontsize));
    off("titlefontface", "long", (long)offsetof(Inspected, titlefontface));
    // Methods added with atomtype_cant are called with plain C arguments, so each lambda's
    // parameters must match what the caller passes. The plus sign before a lambda turns it into a
    // function pointer, which is what gets stored.
    auto cant = [k](auto f, const char *name) { class_addmethod(k, zel::asMethod(f), name, atomtype_cant, 0); };
    cant(+[](Inspected *, t_rect *r) {
      r->x = 240, r->y = 180, r->width = 520, r->height = 330;
      return KERR_NONE;
    }, "inspector_rect");
    cant(+[](Inspected *) { return sym("rich_toolbar"); }, "inspector_toolbarid");
    cant(+[](Inspected *) { return sym("Rich Settings"); }, "inspector_title");
    cant(+[](Inspected *) { return sym("Mine"); }, "inspector_getcommontabname");
    cant(+[](Inspected *) { return (long)1; }, "addattr_enable");
    // Agrees for "extra" alone, the attribute that addattr creates. A selected "count" row
    // therefore leaves the remove command disabled.
    cant(+[](Inspected *, t_symbol *name) { return (long)(name == sym("extra")); }, "removeattr_enable");
    // Enables "listpaths" and refuses the rest, so "loadskin" is off. "savecolors" would be
    // refused here too, yet the inspector keeps it enabled.
    cant(+[](Inspected *, t_symbol *command, t_symbol *) { return (long)(command == sym("listpaths")); },
         "command_enable");
    // These methods receive their arguments as atoms and hand their result back through rv.
    auto gimmeback = [k](auto f, const char *name) {
      class_addmethod(k, zel::asMethod(f), name, atomtype_gimmeback, 0);
    };
    gimmeback(+[](Inspected *x, t_symbol *, long, t_atom *, t_atom *rv) {
      // The attribute is added to this one object and not to the class, so other objects of the
      // class do not get it. Its name goes back in rv.
      object_addattr_parse(x, "extra", sym("long"), 0, "7");
      atom_setsym(rv, sym("extra"));
    }, "addattr");
    gimmeback(+[](Inspected *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
      t_symbol *name = argc > 0 ? atom_getsym(argv) : sym("");
      say(x, std::string("removeattr ") + name->s_name);
      // Answers 1 when the attribute was deleted and 0 when the deletion failed, for instance
      // because no such attribute exists. The request is logged before this, so the log shows
      // refused ones as well.
      atom_setlong(rv, object_deleteattr(x, name) == KERR_NONE ? 1 : 0);
    }, "removeattr");
    for (const char *shared : {"listpaths", "savecolors"})
      // The inspector calls these with the kernel's typed signature.
      gimmeback(+[](t_object *x, t_symbol *s, long, t_atom *, t_atom *rv) -> t_zel_err {
        // One function serves both commands, since s carries the command's name. On entry rv holds
        // the name of the selected row, and it is read before anything is written to it. With no
        // row selected the name is empty, which leaves "listpaths " with its trailing space.
        say(reinterpret_cast<Inspected *>(x), std::string(s->s_name) + " " + atom_getsym(rv)->s_name);
        return KERR_NONE;
      }, shared);
    class_register(sym("nobox"), k);
    return k;
  }();
  return c;
}

// Owns the inspected objects and opens inspector windows on them. Objects and windows have
// separate lives: closeWindow ends a window and keeps its object, while freeInspected ends the
// object and takes its window along.
class Single : public ControllerTest {
 protected:
  void TearDown() override {
    // Slots emptied by freeInspected are skipped. The objects go before the base class tears down,
    // and the queue is drained in between so that work set off by freeing them runs first.
    for (Inspected *o : objects)
      if (o) freeobject(&o->ob);
    objects.clear();
    drainMain();
    ControllerTest::TearDown();
  }
  // The object is added to the list at once, so it is freed even when an assertion ends the test
  // early. Fields a test does not set are expected to be zero; the check of titlefontsize against
  // 0 depends on this.
  Inspected *make(t_class *c) {
    auto *o = static_cast<Inspected *>(object_alloc(c));
    o->log = &record;
    objects.push_back(o);
    return o;
  }
  void freeInspected(Inspected *o) {
    // The slot is set to null before the object is freed, so TearDown does not free it a second
    // time.
    for (Inspected *&k : objects)
      if (k == o) k = nullptr;
    freeobject(&o->ob);
    drainMain();
  }
  t_singleinspector *open(Inspected *o) {
    t_singleinspector *x = singleinspector_new(&o->ob);
    // Settling here lets the window finish building, so callers can read its view, tabs and rows
    // straight away.
    settle();
    return x;
  }
  static t_object *viewOf(t_singleinspector *x) {
    t_object *p = singleinspector_getpatcher(x);
    return p ? jpatcher_get_firstview(p) : nullptr;
  }
  static std::vector<double> windowRect(t_singleinspector *x) {
    // The starting values of -1 remain when there is no view, and no expected rectangle matches
    // them.
    t_rect r{-1, -1, -1, -1};
    if (t_object *v = viewOf(x)) patcherview_get_rect(v, &r);
    return {r.x, r.y, r.width, r.height};
  }
  static t_inspector *box(t_singleinspector *x) {
    return reinterpret_cast<t_inspector *>(singleinspector_getinspector(x));
  }
  static t_atom_long activeTab(t_singleinspector *x) {
    return object_attr_getlong(singleinspector_gettab(x), sym("activetab"));
  }
  // Freeing the patcher closes the window. Tests then ask about the window through the inspected
  // object and no longer through x.
  void closeWindow(t_singleinspector *x) {
    freeobject(singleinspector_getpatcher(x));
    drainMain();
  }
  // Sends the command whether or not it is enabled, which lets a test check that a disabled
  // command does nothing. It does not drain the queue; selectRow does so before it looks for a
  // row.
  t_zel_err command(t_singleinspector *x, const char *name, long argc = 0, t_atom *argv = nullptr) {
    t_atom rv;
    atom_setlong(&rv, 0);
    return object_handlecommand(x, sym(name), argc, argv, &rv);
  }
  void selectRow(t_singleinspector *x, const char *name) {
    drainMain();
    object_method(x, sym("selectrow"), sym(name));
    settle();
  }
  static std::string selected(t_singleinspector *x) {
    const auto r = (t_ptr_int)object_method(singleinspector_getinspector(x), sym("getselected"));
    // Both 0 and -1 mean that no row is selected, so they must be ruled out before the value is
    // used as a pointer to a row's editor.
    if (r == 0 || r == -1) return "";
    return attreditor_getname(reinterpret_cast<t_attreditor *>(r))->s_name;
  }
  std::vector<Inspected *> objects;
};

TEST_F(Single, OpeningTwiceShowsOneWindowAndBringsItForward) {
  Inspected *o = make(richClass());
  t_singleinspector *x = open(o);
  ASSERT_NE(x, nullptr);
  t_object *view = viewOf(x);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(patcherview_get_visible(view));
  // Another window comes in front, then the same object is asked for again.
  t_object *other = otherView();
  ASSERT_NE(other, nullptr);
  // Asking again must give the same inspector, and the view must be the same too: a new window
  // behind an old inspector would fail the next check.
  EXPECT_EQ(singleinspector_new(&o->ob), x);
  settle();
  EXPECT_EQ(viewOf(x), view) << "no second window";
  EXPECT_EQ(singleinspector_forobject(&o->ob), x);
  juce::Component *comp = nullptr;
  // The view stores its component through the pointer. The component sits inside the window, so
  // its top-level parent is what gets compared with the desktop's windows.
  object_method(view, sym("getcomponent"), &comp);
  ASSERT_NE(comp, nullptr);
  juce::Component *top = comp->getTopLevelComponent();
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(top->isShowing());
  // The window is the front-most of the desktop's windows.
  juce::Desktop &d = juce::Desktop::getInstance();
  int front = -1;
  // The desktop lists its windows from back to front, so the last one that is showing is the
  // front-most. Hidden windows are passed over; front stays -1 if none is showing.
  for (int i = 0; i < d.getNumComponents(); ++i)
    if (d.getComponent(i)->isShowing()) front = i;
  ASSERT_GE(front, 0);
  EXPECT_EQ(d.getComponent(front), top);
}

TEST_F(Single, AnObjectAnsweringNothingGetsTheDefaults) {
  Inspected *o = make(plainClass());
  t_singleinspector *x = open(o);
  ASSERT_NE(x, nullptr);
  double r[4] = {0, 0, 0, 0};
  // The default rectangle is checked twice, once as computed for the object and once as the window
  // really has it, so a window that ignored the computed one would be noticed.
  singleinspector_getclientrect(&o->ob, r);
  EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{100, 100, 300, 400}));
  EXPECT_EQ(windowRect(x), (std::vector<double>{100, 100, 300, 400}));
  t_object *p = singleinspector_getpatcher(x);
  EXPECT_EQ(std::string(object_attr_getsym(p, sym("title"))->s_name), str_tr("inspector"));
  long n = 0;
  t_atom *words = nullptr;
  ASSERT_EQ(object_attr_getvalueof(p, sym("toolbarid"), &n, &words), KERR_NONE);
  ASSERT_GE(n, 1);
  // The default toolbar id is a word made of two quote characters, not an empty word.
  EXPECT_EQ(std::string(atom_getsym(words)->s_name), "\"\"");
  sysmem_freeptr(words);
  const std::vector<std::string> tabs = tabNames(singleinspector_gettab(x));
  ASSERT_EQ(tabs.size(), 4u);
  // Tab 1 is the one an object may rename: here it keeps "Color", while sitrich turns it into
  // "Mine". Its filter is compared as a function address.
  EXPECT_EQ(tabs[1], str_tr("Color"));
  method filter = nullptr;
  filter = reinterpret_cast<method>(object_method(x, sym("getcommontabfiltermethod")));
  EXPECT_EQ(filter, zel::asMethod(jinspector_color_filter));
  // With no saved state the window opens on the All tab.
  EXPECT_EQ(activeTab(x), 3);
}

TEST_F(Single, TheObjectCustomisesItsWindow) {
  Inspected *o = make(richClass());
  t_singleinspector *x = open(o);
  ASSERT_NE(x, nullptr);
  t_object *p = singleinspector_getpatcher(x);
  EXPECT_EQ(std::string(object_attr_getsym(p, sym("title"))->s_name), "Rich Settings");
  EXPECT_EQ(windowRect(x), (std::vector<double>{240, 180, 520, 330}));
  EXPECT_EQ(tabNames(singleinspector_gettab(x))[1], "Mine");
  // The inspector box fills the window under the tab bar.
  EXPECT_EQ(rectOf(singleinspector_getinspector(x)), (std::vector<double>{0, 30, 520, 300}));
}

// The state belongs to the object and outlives the window. Each value chosen differs from what a
// first opening gives: tab 1 instead of 3, and a rectangle other than the object's own 240, 180,
// 520, 330, so the kept rectangle must win over the object's answer.
TEST_F(Single, ClosingAndReopeningRestoresRectangleTabAndFilter) {
  Inspected *o = make(richClass());
  t_singleinspector *x = open(o);
  ASSERT_NE(x, nullptr);
  object_attr_set_xywh(viewOf(x), sym("rect"), 300, 220, 460, 380);
  settle();
  // The tab bar takes the tab's index as an int message, passed here as a pointer-sized value.
  // Index 1 is the second tab.
  object_method(singleinspector_gettab(x), sym("int"), (void *)(t_ptr_int)1);
  object_method(x, sym("performsearch"), sym("font"));
  settle();
  ASSERT_EQ(activeTab(x), 1);
  closeWindow(x);
  EXPECT_EQ(singleinspector_forobject(&o->ob), nullptr);
  double kept[4];
  ASSERT_EQ(singleinspector_keptrect(&o->ob, kept), 1);
  EXPECT_EQ(std::vector<double>(kept, kept + 4), (std::vector<double>{300, 220, 460, 380}));

  t_singleinspector *y = open(o);
  ASSERT_NE(y, nullptr);
  drainMain();
  EXPECT_EQ(windowRect(y), (std::vector<double>{300, 220, 460, 380}));
  EXPECT_EQ(activeTab(y), 1);
  ASSERT_NE(box(y), nullptr);
  // The filter is compared as a symbol, so the reopened box must hold the very same word.
  EXPECT_EQ(box(y)->filtertext, sym("font"));
}

TEST_F(Single, FreeingTheObjectClosesTheWindowAndForgetsItsRectangle) {
  Inspected *o = make(richClass());
  t_singleinspector *x = open(o);
  ASSERT_NE(x, nullptr);
  object_attr_set_xywh(viewOf(x), sym("rect"), 320, 240, 400, 300);
  settle();
  t_object *p = singleinspector_getpatcher(x);
  ASSERT_NE(p, nullptr);
  // The watch is set before the object is freed, because afterwards the patcher's pointer can no
  // longer be used to find out whether it is gone.
  FreeWatch patcherWatch(p);
  freeInspected(o);
  EXPECT_EQ(singleinspector_forobject(&o->ob), nullptr);
  EXPECT_TRUE(patcherWatch.freed()) << "the window went with its object";
  // With a null rectangle the call only answers whether one is kept.
  EXPECT_EQ(singleinspector_keptrect(&o->ob, nullptr), 0);
}

TEST_F(Single, AFreedObjectsRectangleIsNotGivenToANewObject) {
  // The window was closed first: the kept rectangle must still go with
  // the object, so an object made later at the same address starts afresh.
  Inspected *o = make(plainClass());
  t_singleinspector *x = open(o);
  ASSERT_NE(x, nullptr);
  object_attr_set_xywh(viewOf(x), sym("rect"), 330, 260, 420, 310);
  settle();
  closeWindow(x);
  // Confirms that closing the window left a rectangle behind. Without this, the check for 0 after
  // the object is freed would pass even if nothing had ever been kept.
  ASSERT_EQ(singleinspector_keptrect(&o->ob, nullptr), 1);
  t_object *address = &o->ob;
  freeInspected(o);
  EXPECT_EQ(singleinspector_keptrect(address, nullptr), 0);
  // A new object of the same size most often takes the freed block.
  Inspected *later = make(plainClass());
  double r[4];
  singleinspector_getclientrect(&later->ob, r);
  EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{100, 100, 300, 400}));
}

TEST_F(Single, TheFontAttributesFollowTheChosenNameAndTheFontPanel) {
  Inspected *o = make(richClass());
  o->titlefontname = sym("Arial");
  o->titlefontsize = 12;
  o->titlefontface = 1;
  t_singleinspector *x = open(o);
  ASSERT_NE(x, nullptr);
  // Naming the font name attribute makes the inspector take the size and face attributes that go
  // with it, and copies the object's three values into its own: Arial, 12 and 1.
  object_method(x, sym("fontmenu_attrname"), sym("titlefontname"));
  EXPECT_EQ(object_attr_getsym(x, sym("fontname")), sym("Arial"));
  EXPECT_EQ(object_attr_getfloat(x, sym("fontsize")), 12);
  EXPECT_EQ(object_attr_getlong(x, sym("fontface")), 1);
  // What the Fonts window writes comes back to the three attributes.
  object_attr_setsym(x, sym("fontname"), sym("Courier"));
  object_attr_setfloat(x, sym("fontsize"), 18);
  object_attr_setlong(x, sym("fontface"), 2);
  object_method(x, sym("fontinfochanged"));
  EXPECT_EQ(o->titlefontname, sym("Courier"));
  EXPECT_EQ(o->titlefontsize, 18);
  EXPECT_EQ(o->titlefontface, 2);
  // A size of 0 is not written.
  object_attr_setfloat(x, sym("fontsize"), 0);
  object_method(x, sym("fontinfochanged"));
  EXPECT_EQ(o->titlefontsize, 18);
}

TEST_F(Single, AFontNameWithoutMatchingSizeAndFaceKeepsOnlyTheName) {
  Inspected *o = make(richClass());
  t_singleinspector *x = open(o);
  ASSERT_NE(x, nullptr);
  o->count = 5;
  // "count" holds no "fontname": no size or face attribute is taken.
  object_method(x, sym("fontmenu_attrname"), sym("count"));
  // The size of 30 and the face of 3 are stored on the inspector only. As no matching attributes
  // were taken, the object's own size and face stay at 0.
  object_attr_setfloat(x, sym("fontsize"), 30);
  object_attr_setlong(x, sym("fontface"), 3);
  object_method(x, sym("fontinfochanged"));
  EXPECT_EQ(o->titlefontsize, 0);
  EXPECT_EQ(o->titlefontface, 0);
}

TEST_F(Single, ShowattrsWorksOnlyWhenAllowed) {
  Inspected *o = make(plainClass());
  t_singleinspector *x = open(o);
  ASSERT_NE(x, nullptr);
  t_object *dv = jinspector_getdataview(box(x));
  ASSERT_NE(dv, nullptr);
  t_jcolumn *c = jdataview_getnamedcolumn(dv, sym("attrname"));
  ASSERT_NE(c, nullptr);
  const long before = jcolumn_getvisible(c);
  EXPECT_EQ(object_commandenabled(x, sym("showattrs")), 0);
  // The command is sent although it is disabled. The column must stay as it was, so the command
  // itself has to check canshowattrs and not leave that to the menu.
  command(x, "showattrs");
  EXPECT_EQ(jcolumn_getvisible(c), before);
  object_attr_setchar(x, sym("canshowattrs"), 1);
  EXPECT_EQ(object_commandenabled(x, sym("showattrs")), 1);
  command(x, "showattrs");
  EXPECT_NE(jcolumn_getvisible(c), before);
}

TEST_F(Single, AddAndRemoveGoThroughTheObjectAndChangeTheRows) {
  Inspected *o = make(richClass());
  t_singleinspector *x = open(o);
  ASSERT_NE(x, nullptr);
  // The row must not exist at first, or finding it after the command would prove nothing.
  ASSERT_EQ(jinspector_getrow(box(x), sym("extra")), nullptr);
  EXPECT_EQ(object_commandenabled(x, sym("addattr_single")), 1);
  command(x, "addattr_single");
  ASSERT_NE(jinspector_getrow(box(x), sym("extra")), nullptr);
  // Removing needs a selected row the object agrees to remove.
  EXPECT_EQ(object_commandenabled(x, sym("removeattr_single")), 0);
  // A selected row is not enough: the object is asked about the row's name and turns down "count".
  // Only when "extra" is selected does the command become available.
  selectRow(x, "count");
  EXPECT_EQ(object_commandenabled(x, sym("removeattr_single")), 0);
  selectRow(x, "extra");
  EXPECT_EQ(object_commandenabled(x, sym("removeattr_single")), 1);
  command(x, "removeattr_single");
  // The object was asked exactly once and with the right name. The two checks after this show that
  // both the row and the attribute behind it are gone.
  EXPECT_EQ(said("removeattr"), (std::vector<std::string>{"removeattr extra"}));
  EXPECT_EQ(jinspector_getrow(box(x), sym("extra")), nullptr);
  EXPECT_EQ(object_attr_get(o, sym("extra")), nullptr);
}

TEST_F(Single, SharedCommandsReachTheObjectWithTheSelectedName) {
  Inspected *o = make(richClass());
  t_singleinspector *x = open(o);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_commandenabled(x, sym("listpaths")), 1);
  EXPECT_EQ(object_commandenabled(x, sym("loadskin")), 0);
  EXPECT_EQ(object_commandenabled(x, sym("savecolors")), 1) << "always enabled";
  // Sent before any row is selected, so the object gets an empty name. The second command follows
  // the selection of "count" and must carry that name.
  command(x, "listpaths");
  selectRow(x, "count");
  ASSERT_EQ(selected(x), "count");
  command(x, "savecolors");
  EXPECT_EQ(said("listpaths"), (std::vector<std::string>{"listpaths "}));
  EXPECT_EQ(said("savecolors"), (std::vector<std::string>{"savecolors count"}));
  // An object that answers nothing enables nothing but "savecolors".
  Inspected *plain = make(plainClass());
  // A second inspector is opened while the first is still there, so the answers must come from
  // each window's own object: the plain one has no command_enable method and leaves
  // "showprefsfolder" off.
  t_singleinspector *y = open(plain);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(object_commandenabled(y, sym("showprefsfolder")), 0);
  EXPECT_EQ(object_commandenabled(y, sym("savecolors")), 1);
}

}  // namespace
}  // namespace zel::test::inspector
