// Boxes as drop targets: a locked box asks its object, attribute and method
// names of the object offer a connected message box, colour swatches list
// the box's colour attributes, the highlight while a drag is over the box,
// the object's own read action, and a drop whose handler frees the box.
#include <string>
#include <vector>

#include "patcheredit/jpatchercontroller_boxes.h"
#include "tests/patcheredit/drag_testing.h"
#include "zel/jpatchline.h"

namespace {

using zel::test::DragTest;

// Sends drag queries and drops to patcher boxes and checks the actions offered, the boxes and
// cords made, and the undo count. Tests build a patcher around one "dropcell" box, then ask it
// with accepts() or hand it a drop. The object's handlers answer through two shared values:
// heard() collects what they were told, and lockedAnswer() is the reply they give while locked.
// SetUp registers the class before a patcher can name it and resets both values, so no test sees
// what another left behind.
const bool g_env = [] {
  ::testing::AddGlobalTestEnvironment(new zel::test::EditEnvironment());
  // The value is only a pretext: initialising it runs the registration before main, so the
  // environment is in place when the tests start. The test framework takes ownership of the
  // environment.
  return true;
}();

t_symbol *S(const char *s) { return gensym(s); }

// What the objects in the boxes heard.
std::vector<std::string> &heard() {
  // A function-local static is built on first use and can be reached from the class's handlers,
  // which are plain function pointers and can capture nothing.
  static std::vector<std::string> log;
  return log;
}
long &lockedAnswer() {
  // Read at the moment the object is asked, so a test can change the reply between two queries to
  // the same box.
  static long a = 0;
  return a;
}

// An object with an attribute ("level"), a method ("ping"), a read method,
// drop roles of its own and the locked-drop question.
struct DropCell {
  // Must stay the first member: the memory from object_alloc is cast straight to DropCell, and the
  // same pointer is passed on as the object.
  t_object ob;
  void *out;
  // Nothing here reads the value; the tests only need "level" to be found as an attribute.
  t_atom_long level;
  t_symbol *droprole_locked;
};

// The static initialiser registers the class on the first call only; later calls, one from each
// SetUp, return the same pointer.
t_class *dropCellClass() {
  static t_class *c = [] {
    t_class *k = class_new("dropcell", zel::asMethod(+[]() -> void * {
                             // The class is looked up by name because a lambda that becomes a
                             // function pointer cannot capture k.
                             auto *x = static_cast<DropCell *>(
                                 object_alloc(class_findbyname(gensym("box"), gensym("dropcell"))));
                             x->out = outlet_new(x, nullptr);
                             // This is the role TheDropRoleSaysWhatTheBoxTakes expects to read
                             // from the box while the patcher is locked.
                             x->droprole_locked = gensym("audiofile");
                             return x;
                           }),
                           nullptr, sizeof(DropCell), nullptr, 0);
    class_addattr(k, attr_offset_new("level", gensym("long"), 0, nullptr, nullptr, offsetof(DropCell, level)));
    class_addattr(k, attr_offset_new("droprole_locked", gensym("symbol"), 0, nullptr, nullptr,
                                     offsetof(DropCell, droprole_locked)));
    class_addmethod(k, zel::asMethod(+[](DropCell *, t_atom_long) {}), "int", atomtype_long, 0);
    // A method with no attribute of the same name, so a dropped "ping" has to take the method's
    // path and not the attribute's.
    class_addmethod(k, zel::asMethod(+[](DropCell *) { heard().push_back("ping"); }), "ping", 0);
    // The argument goes into the log too, which lets a test check that the whole path arrived as
    // one symbol.
    class_addmethod(k, zel::asMethod(+[](DropCell *, t_symbol *s) { heard().push_back(std::string("read ") + s->s_name); }),
                    "read", atomtype_sym, 0);
    class_addmethod(k, zel::asMethod(+[](DropCell *x, _jdrag *d, t_object *) -> void * {
                      // The action is added only when the answer is nonzero, so a refusal leaves
                      // the drag without actions.
                      if (lockedAnswer()) jdrag_add(d, &x->ob, gensym("ping"), "Ping", nullptr);
                      return (void *)(t_ptr_int)lockedAnswer();
                    }),
                    "acceptsdrag_locked", atomtype_cant, 0);
    // A drop role whose handler removes the object's own box.
    class_addmethod(k, zel::asMethod(+[](DropCell *x, _jdrag *d, t_object *) -> void * {
                      // Other roles get null and add nothing. The tests that expect exactly one
                      // action for an attribute or message name depend on that.
                      if (!jdrag_matchdragrole(d, gensym("removal"), 0)) return nullptr;
                      // The selector names the method registered just below, and the receiver is
                      // the object itself, not its box.
                      jdrag_add(d, &x->ob, gensym("dragtest_removebox"), "Remove", nullptr);
                      return (void *)1;
                    }),
                    "acceptsdrag_unlocked", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](DropCell *x, _jdrag *, void *, t_object *, void *) {
                      t_object *box = nullptr;
                      // The object reaches its box through the "#B" entry; box stays null if there
                      // is none, and then no patcher is looked up.
                      object_obex_lookup(x, gensym("#B"), &box);
                      t_object *p = box ? jbox_get_patcher(box) : nullptr;
                      t_atom a;
                      atom_setobj(&a, box);
                      // This can free x while its own method is still running, so nothing after it
                      // may touch x. The next line writes only to the shared log.
                      if (p) jpatchercontroller_removeobjects(jpatcher_get_controller(p), 1, &a);
                      heard().push_back("removed");
                    }),
                    "dragtest_removebox", atomtype_cant, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

class BoxDrop : public DragTest {
 protected:
  void SetUp() override {
    DragTest::SetUp();
    dropCellClass();
    heard().clear();
    lockedAnswer() = 0;
  }
  // A patcher with one "dropcell" box "c" at (100, 100).
  t_object *withCell() { return patcherOf({box("newobj", "dropcell", "c", R"(,"patching_rect":[100,100,60,20])")}); }
  long boxCount(t_object *p) {
    long n = 0;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) ++n;
    return n;
  }
  // The box other than "c".
  t_object *newBox(t_object *p) {
    // Returns the first match, or null if "c" is alone. Callers first assert a count of 2, which
    // leaves one possible answer.
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
      if (b != boxOf(p, "c")) return b;
    return nullptr;
  }
  // Finds a cord that ends in inlet 0 of the given box; cords into other inlets are passed over.
  // Null means there is none, which the undo test uses to show that the cord is gone.
  static t_object *cordInto(t_object *p, t_object *box) {
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l))
      if (jpatchline_get_box2(l) == box && jpatchline_get_inletnum(l) == 0) return l;
    return nullptr;
  }
};

TEST_F(BoxDrop, ALockedBoxLeavesTheAnswerToItsObject) {
  t_object *p = withCell();
  auto *v = dragView(p, true);
  t_object *c = boxOf(p, "c");
  // SetUp left the answer at 0. "level" is an attribute of this object, yet the box makes no offer
  // of its own while locked.
  EXPECT_EQ(accepts(c, drag("attribute", {"level"}), &v->ob), 0) << "the object says no";
  lockedAnswer() = 1;
  EXPECT_EQ(accepts(c, drag("audiofile", {"a.wav"}), &v->ob), 1);
  // Only the object's own action is listed, so the box has added nothing beside it.
  EXPECT_EQ(selectors(drag_), std::vector<std::string>{"ping"});
  // An object without the question: nothing at all.
  t_object *q = patcherOf({cell("e", 10, 10)});
  auto *w = dragView(q, true);
  EXPECT_EQ(accepts(boxOf(q, "e"), drag("attribute", {"level"}), &w->ob), 0);
}

TEST_F(BoxDrop, NamesOfferAConnectedMessageBoxByWhatTheObjectHas) {
  struct Case {
    // A null selector marks a name that must be refused.
    const char *role, *name, *selector;
  } cases[] = {
      {"attribute", "level", "drag_attr_connectmessage"},
      {"message", "level", "drag_attr_connectmessage"},
      {"attribute", "patching_rect", "drag_attr_connectmessage"},  // an attribute of the box
      {"message", "ping", "drag_connectmessage"},
      {"attribute", "nosuchname", nullptr},
  };
  t_object *p = withCell();
  auto *v = dragView(p);
  t_object *c = boxOf(p, "c");
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    _jdrag *d = drag(k.role, {k.name});
    EXPECT_EQ(accepts(c, d, &v->ob), k.selector ? 1 : 0);
    if (!k.selector) {
      // A refusal must also leave no action behind in the drag.
      EXPECT_EQ(jdrag_actioncount(d), 0);
      continue;
    }
    // Fatal on failure, since the lines below index the first action.
    ASSERT_EQ(actions(d).size(), 1u);
    EXPECT_EQ(actions(d)[0].selector, k.selector);
    EXPECT_EQ(actions(d)[0].label, "Connect a message box to this object");
    EXPECT_EQ(actions(d)[0].receiver, c);
  }
  // Two names: the first one neither has as an attribute decides.
  EXPECT_EQ(accepts(c, dragOf({item("attribute", "ping"), item("attribute", "level")}), &v->ob), 1);
  EXPECT_EQ(selectors(drag_), std::vector<std::string>{"drag_connectmessage"});
  // The same two names in the other order are refused, so the outcome depends on the order of the
  // items and not just on which names are present.
  EXPECT_EQ(accepts(c, dragOf({item("attribute", "level"), item("attribute", "ping")}), &v->ob), 0)
      << "level is no attribute of the box and no method";
}

TEST_F(BoxDrop, AnAttributeDropMakesAnAttributeBoxIntoInletZeroAsOneStep) {
  t_object *p = withCell();
  auto *v = dragView(p);
  t_object *c = boxOf(p, "c");
  // The point lies inside the box, which covers x 100 to 160 and y 100 to 120.
  drop(c, drag("attribute", {"level"}), v, 110, 105);
  ASSERT_EQ(boxCount(p), 2);
  t_object *made = newBox(p);
  EXPECT_EQ(className(made), "attrui");
  t_object *cord = cordInto(p, c);
  ASSERT_NE(cord, nullptr);
  EXPECT_EQ(jpatchline_get_box1(cord), made);
  // The new box and its cord count as one step, so the single undo below has to take both away.
  EXPECT_EQ(undoCount(p), 1);
  const std::vector<double> r = rectOf(p, "c");
  // Element 1 of the rectangle is the top edge, and smaller values are higher: the new box must
  // start above 100.
  EXPECT_LT(doubles(made, "patching_rect", 2)[1], r[1]) << "above the box";
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(boxCount(p), 1);
  EXPECT_EQ(cordInto(p, c), nullptr);
}

TEST_F(BoxDrop, AMethodDropMakesAMessageBoxWithTheName) {
  t_object *p = withCell();
  auto *v = dragView(p);
  t_object *c = boxOf(p, "c");
  drop(c, drag("message", {"ping"}), v, 0, 0);
  ASSERT_EQ(boxCount(p), 2);
  EXPECT_EQ(boxText(newBox(p)), "ping");
  ASSERT_NE(cordInto(p, c), nullptr);
  EXPECT_EQ(undoCount(p), 1);
}

TEST_F(BoxDrop, TheObjectsReadActionAndTheConnectedReadMessage) {
  t_object *p = withCell();
  auto *v = dragView(p);
  t_object *c = boxOf(p, "c");
  pat(p)->locked = 0;
  _jdrag *d = drag("file", {"/tmp/some file.txt"});
  jdrag_object_add(d, jbox_get_object(c), S("read"));
  // The order matters: the first action is the default that the plain drop runs, and the second is
  // the one picked by number further down.
  ASSERT_EQ(selectors(d), (std::vector<std::string>{"drag_newobj_message", "drag_jbox_connect"}));
  object_method(c, S("dragdrop"), d, &v->ob, nullptr, nullptr, nullptr);
  EXPECT_EQ(heard(), std::vector<std::string>{"read /tmp/some file.txt"});
  // The second: a "read" message box connected to the box.
  menuAnswer = 2;
  // Without this the drop would run the default again and never use the menu answer.
  d->forcemenu = 1;
  object_method(c, S("dragdrop"), d, &v->ob, nullptr, nullptr, nullptr);
  ASSERT_EQ(boxCount(p), 2);
  const std::string text = boxText(newBox(p));
  long n = 0;
  t_atom *atoms = nullptr;
  atom_setparse(&n, &atoms, text.c_str());
  // The path contains a space, so the box text must keep it together: "read" and the path make 2
  // atoms, where an unprotected path would parse as 3.
  ASSERT_EQ(n, 2) << text;
  EXPECT_STREQ(atom_getsym(atoms + 1)->s_name, "/tmp/some file.txt");
  // atom_setparse allocated the array because it was given a null pointer, so it is released here.
  sysmem_freeptr(atoms);
  EXPECT_NE(cordInto(p, c), nullptr);
}

TEST_F(BoxDrop, ASwatchLabelNamingAColourAttributeListsItFirst) {
  t_object *p = withCell();
  auto *v = dragView(p);
  t_object *c = boxOf(p, "c");
  // The swatch is opaque red (1, 0, 0, 1), the colour read back from the box at the end.
  _jdrag *d = jdrag_fromstring(jdrag_color_tostring(S("textcolor"), 0, ps_, 0, 1, 0, 0, 1));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(accepts(c, d, &v->ob), 1);
  const auto a = actions(d);
  ASSERT_GE(a.size(), 2u);
  // Every action listed has the same selector, so the attribute to set travels in the action's
  // data.
  EXPECT_EQ(static_cast<t_symbol *>(a[0].data), S("textcolor"));
  for (const auto &x : a) {
    EXPECT_EQ(x.selector, "drag_applycolor");
    EXPECT_EQ(x.label.rfind("Set ", 0), 0u) << x.label;
  }
  EXPECT_EQ(d->forcemenu, 0);
  // The default is the labelled attribute, set as one undoable edit.
  object_method(c, S("dragdrop"), d, &v->ob, nullptr, nullptr, nullptr);
  EXPECT_EQ(menus, 0);
  t_jrgba colour;
  object_attr_getjrgba(c, S("textcolor"), &colour);
  EXPECT_DOUBLE_EQ(colour.red, 1);
  EXPECT_DOUBLE_EQ(colour.green, 0);
  EXPECT_EQ(undoCount(p), 1);
}

TEST_F(BoxDrop, ASwatchWithoutALabelAlwaysAsksWhichAttribute) {
  t_object *p = withCell();
  auto *v = dragView(p);
  t_object *c = boxOf(p, "c");
  _jdrag *d = jdrag_fromstring(jdrag_color_tostring(ps_, 0, ps_, 0, 0, 0, 1, 1));
  ASSERT_EQ(accepts(c, d, &v->ob), 1);
  // With no label there is no attribute to prefer, so the drag itself demands the menu.
  EXPECT_EQ(d->forcemenu, 1);
  menuAnswer = 0;  // dismissed: nothing changes
  object_method(c, S("dragdrop"), d, &v->ob, nullptr, nullptr, nullptr);
  EXPECT_EQ(menus, 1);
  ASSERT_GE(menuLabels.size(), 2u);
  for (const std::string &l : menuLabels) EXPECT_EQ(l.rfind("Set ", 0), 0u) << l;
  EXPECT_EQ(undoCount(p), 0);
}

TEST_F(BoxDrop, TheHighlightFollowsTheDragOverTheBox) {
  t_object *p = withCell();
  auto *v = dragView(p);
  t_object *c = boxOf(p, "c");
  auto *record = reinterpret_cast<t_jbox *>(c);
  object_method(c, S("dragenter"));
  // The flag is read straight from the box record.
  EXPECT_EQ(record->dragover, 1);
  object_method(c, S("dragexit"));
  EXPECT_EQ(record->dragover, 0);
  // Turns the highlight on again; otherwise the last check would pass even if the drop did not
  // clear it.
  object_method(c, S("dragenter"));
  drop(c, drag("message", {"ping"}), v, 0, 0);
  EXPECT_EQ(record->dragover, 0) << "the drop ends it";
}

TEST_F(BoxDrop, TheDropRoleSaysWhatTheBoxTakes) {
  t_object *p = withCell();
  t_object *c = boxOf(p, "c");
  // Fetches the attribute afresh on each call, so one lambda serves both lock states. The getter
  // allocates the atoms and the lambda frees them.
  auto roles = [&] {
    long n = 0;
    t_atom *atoms = nullptr;
    object_attr_getvalueof(c, S("droprole"), &n, &atoms);
    std::vector<std::string> out;
    for (long i = 0; i < n; ++i) out.push_back(atom_getsym(atoms + i)->s_name);
    sysmem_freeptr(atoms);
    return out;
  };
  pat(p)->locked = 0;
  EXPECT_EQ(roles(), std::vector<std::string>{"box"});
  pat(p)->locked = 1;
  // The locked role comes from the object's droprole_locked, set in its constructor.
  EXPECT_EQ(roles(), std::vector<std::string>{"audiofile"});
  EXPECT_NE(object_attr_setsym(c, S("droprole"), S("x")), KERR_NONE) << "read-only";
}

TEST_F(BoxDrop, AHandlerThatFreesTheBoxEndsTheDropWithoutIt) {
  t_object *p = withCell();
  auto *v = dragView(p);
  t_object *c = boxOf(p, "c");
  // Puts the box in the highlighted state first, so the drop has something to clear on a box that
  // its handler then removes.
  object_method(c, S("dragenter"));
  drop(c, drag("removal", {"x"}), v, 0, 0);
  EXPECT_EQ(heard(), std::vector<std::string>{"removed"});
  // From the drop on, c may point to freed memory, so the checks go through the log and the
  // patcher only.
  EXPECT_EQ(boxCount(p), 0);
}

}  // namespace
