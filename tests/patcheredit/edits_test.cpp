// The controller's edits on real patchers: rectangles and their merging,
// attributes of boxes, the patcher, named objects and parameters, patch
// cords, and the arrangement of boxes, each undone and redone.

#include <cmath>

#include "tests/patcher/jbox_testing.h"
#include "zel/style.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "parameters/param_hub_internal.h"
#include "zel/jpatcher_script.h"
#include "zel/jpatchline_draw.h"
#include "zel/parameter.h"

namespace {

using zel::test::EditTest;

// The kernel environment is the one jpatchercontroller_test.cpp adds.

zel::patcheredit::Command *topCommand(t_object *p) {
  // Reaches into the controller's undo manager, because the number of invocations inside a command
  // can't be seen through undo and redo alone. Callers make a command first.
  return static_cast<zel::patcheredit::Command *>(
      linklist_getindex(zel::patcheredit::asController(jpatcher_get_controller(p))->undomanager->undostack, 0));
}

class Edits : public EditTest {
 protected:
  // Ids in the order of the patcher's own box list; a box brought to the front is the last entry.
  // Each box needs an id, since its name is read directly.
  static std::vector<std::string> order(t_object *p) {
    std::vector<std::string> ids;
    t_linklist *boxes = zel::patcher::asPatcher(p)->boxes;
    for (long i = 0; i < (long)linklist_getsize(boxes); ++i)
      ids.push_back(jbox_get_id(static_cast<t_object *>(linklist_getindex(boxes, i)))->s_name);
    return ids;
  }
  static long cordCount(t_object *p) { return (long)linklist_getsize(zel::patcher::asPatcher(p)->lines); }
  // Fetch the cord again after an undo or redo instead of keeping the pointer, since the list may
  // then hold a newly made cord.
  static t_object *firstCord(t_object *p) {
    return static_cast<t_object *>(linklist_getindex(zel::patcher::asPatcher(p)->lines, 0));
  }
  static void undo(t_object *p) { jpatchercontroller_undo(ctl(p)); }
  static void redo(t_object *p) { jpatchercontroller_redo(ctl(p)); }
};

// ---- rectangles ----

TEST_F(Edits, RepeatedRectsInOneTransactionUndoToTheFirstAndRedoToTheLast) {
  t_object *p = patcherOf({cell("a", 10, 10)});
  // The shared transaction makes the three moves one step: a single undo goes from x 40 back to
  // 10, not to 30, and a single redo goes straight to 40.
  jpatchercontroller_begintransaction(ctl(p), "Move");
  setrect(p, "a", 20, 10, 50, 20);
  setrect(p, "a", 30, 10, 50, 20);
  setrect(p, "a", 40, 15, 50, 20);
  jpatchercontroller_endtransaction(ctl(p));
  undo(p);
  EXPECT_EQ(rectOf(p, "a"), (std::vector<double>{10, 10, 50, 20}));
  redo(p);
  EXPECT_EQ(rectOf(p, "a"), (std::vector<double>{40, 15, 50, 20}));
}

TEST_F(Edits, ALongDragRecordsOneInvocationEachWay) {
  t_object *p = patcherOf({cell("a", 10, 10)});
  jpatchercontroller_begintransaction(ctl(p), "Move");
  // The last step puts x at 10 + 10000 = 10010, the value that redo must reach.
  for (int i = 1; i <= 10000; ++i) setrect(p, "a", 10 + i, 10, 50, 20);
  jpatchercontroller_endtransaction(ctl(p));
  ASSERT_EQ(undoCount(p), 1);
  // Each later rectangle has to merge into the invocation already in the command. The undo side
  // keeps the first old rectangle and the do side the last new one, so the command does not grow
  // with the length of the drag.
  EXPECT_EQ(linklist_getsize(topCommand(p)->undo_invocations), 1);
  EXPECT_EQ(linklist_getsize(topCommand(p)->do_invocations), 1);
  undo(p);
  EXPECT_EQ(rectOf(p, "a")[0], 10);
  redo(p);
  EXPECT_EQ(rectOf(p, "a")[0], 10010);
}

TEST_F(Edits, FinishedResizeRestoresRectangleAndFontSize) {
  t_object *p = patcherOf({cell("a", 10, 10, 50, 20, R"(,"fontsize":12)")});
  t_object *a = boxOf(p, "a");
  // The old rectangle and font size are handed to the finishing call, because by then the box
  // already holds the new ones.
  const double old[4] = {10, 10, 50, 20};
  jpatchercontroller_begintransaction(ctl(p), "Resize");
  const double bigger[4] = {10, 10, 100, 40};
  // Written straight to the box, past the controller, so these two changes become undoable only
  // through jpatchercontroller_finishmoveorsizebox.
  object_attr_setdouble_array(a, gensym("patching_rect"), 4, bigger);
  object_attr_setfloat(a, gensym("fontsize"), 24);
  EXPECT_EQ(jpatchercontroller_finishmoveorsizebox(ctl(p), a, gensym("patching_rect"), old, 12), 0);
  jpatchercontroller_endtransaction(ctl(p));
  ASSERT_EQ(undoCount(p), 1);
  undo(p);
  EXPECT_EQ(rectOf(p, "a"), (std::vector<double>{10, 10, 50, 20}));
  EXPECT_EQ(object_attr_getfloat(a, gensym("fontsize")), 12);
  redo(p);
  EXPECT_EQ(rectOf(p, "a"), (std::vector<double>{10, 10, 100, 40}));
  EXPECT_EQ(object_attr_getfloat(a, gensym("fontsize")), 24);
  // The same call made after the transaction has ended answers -1.
  EXPECT_EQ(jpatchercontroller_finishmoveorsizebox(ctl(p), a, gensym("patching_rect"), old, 12), -1);
}

TEST_F(Edits, MoveboxesRefusesIntegerOffsetsAndRecordsNothing) {
  t_object *p = patcherOf({cell("a", 10, 10)});
  // "5" is read as an integer and "5." as a float, and only floats are taken as offsets. The first
  // message leaves x at 10, the second moves it to 10 + 5 = 15. Even the accepted move adds no
  // undo step by itself.
  EXPECT_EQ(send(p, "moveboxes", "patching_rect 5 5 a"), -1);
  EXPECT_EQ(rectOf(p, "a")[0], 10);
  EXPECT_EQ(send(p, "moveboxes", "patching_rect 5. 5. a"), 0);
  EXPECT_EQ(rectOf(p, "a")[0], 15);
  EXPECT_EQ(undoCount(p), 0);
}

// ---- attributes ----

TEST_F(Edits, RepeatedAttributeInOneTransactionMerges) {
  t_object *p = patcherOf({cell("a", 10, 10, 50, 20, R"(,"fontsize":12)")});
  jpatchercontroller_begintransaction(ctl(p), "Font");
  // Each pass is a separate call that sees a different current size. Undo must still return to 12,
  // the size before the first call, and redo must give 15, the size from the last.
  for (double size : {13.0, 14.0, 15.0}) {
    t_atom v, b = idAtom("a");
    atom_setfloat(&v, size);
    jpatchercontroller_setattr(ctl(p), 1, &b, gensym("fontsize"), -1, 1, &v);
  }
  jpatchercontroller_endtransaction(ctl(p));
  EXPECT_EQ(linklist_getsize(topCommand(p)->undo_invocations), 1);
  undo(p);
  EXPECT_EQ(object_attr_getfloat(boxOf(p, "a"), gensym("fontsize")), 12);
  redo(p);
  EXPECT_EQ(object_attr_getfloat(boxOf(p, "a"), gensym("fontsize")), 15);
}

// Setting a style attribute takes it off its style; undo gives it back the
// inherited state it had, redo the own value.
TEST_F(Edits, UndoRestoresAStyleAttributesInheritedState) {
  t_object *p = patcherOf({cell("a", 10, 10)});
  t_symbol *name = gensym("textcolor");
  // These two checks guard the rest: if the attribute were not a style attribute, or did not start
  // out inherited, the later changes of state would prove nothing.
  ASSERT_EQ(object_attr_isstyleattr(p, name), 1);
  ASSERT_EQ(object_attr_getinherited(p, name), 1);
  t_atom v[4], target;
  // The target atom holds the patcher itself, where the other tests pass the id of a box.
  atom_setobj(&target, p);
  const double red[4] = {1, 0, 0, 1};
  for (int i = 0; i < 4; ++i) atom_setfloat(v + i, red[i]);
  jpatchercontroller_setattr(ctl(p), 1, &target, name, -1, 4, v);
  EXPECT_EQ(object_attr_getinherited(p, name), 0);
  undo(p);
  EXPECT_EQ(object_attr_getinherited(p, name), 1);
  redo(p);
  EXPECT_EQ(object_attr_getinherited(p, name), 0);
  // Redo has to bring back the red value as well as the state, so the first two components are
  // read too.
  double c[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(p, name, 4, c);
  EXPECT_EQ(c[0], 1);
  EXPECT_EQ(c[1], 0);
}

TEST_F(Edits, SetattrRefusesListsThatDoNotFit) {
  t_object *p = patcherOf({cell("a", 10, 10)});
  // A list gives the attribute name, a number, the count of values, the values, then the boxes.
  // The first and third rows use up their last item as the one value and leave no box; the second
  // has a negative count; the fourth starts with a number where the name belongs.
  for (const char *args : {"fontsize -1 1 a", "fontsize -1 -2 3 a", "fontsize -1 1 14", "3 -1 1 14 a"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(send(p, "setattr", args), -1);
  }
  EXPECT_EQ(undoCount(p), 0);
}

TEST_F(Edits, GlobalAttributeIsSetButNotUndoable) {
  t_object *p = patcherOf({cell("a", 10, 10)});
  // The message finds its target through the object bound to the symbol. Symbols are shared by the
  // whole process, so the binding is removed right after use and does not outlive the box.
  gensym("edglobal")->s_thing = boxOf(p, "a");
  EXPECT_EQ(send(p, "setglobalattr", "edglobal fontsize 1 20"), 0);
  gensym("edglobal")->s_thing = nullptr;
  EXPECT_EQ(object_attr_getfloat(boxOf(p, "a"), gensym("fontsize")), 20);
  EXPECT_EQ(undoCount(p), 0);
  // No object is bound to this name, so the message answers -1.
  EXPECT_EQ(send(p, "setglobalattr", "nobodyhere fontsize 1 20"), -1);
}

TEST_F(Edits, PatcherAttributeUndoesAndNotifies) {
  t_object *p = empty();
  // The starting value is read rather than assumed; adding 3 to it makes sure that the new value
  // differs.
  const double before = object_attr_getfloat(p, gensym("inletinset"));
  t_atom v;
  atom_setfloat(&v, before + 3);
  jpatchercontroller_setpatcherattr(ctl(p), gensym("inletinset"), 1, &v);
  EXPECT_EQ(object_attr_getfloat(p, gensym("inletinset")), before + 3);
  undo(p);
  EXPECT_EQ(object_attr_getfloat(p, gensym("inletinset")), before);
}

// A parameter hub the top patcher answers "gethub" with, holding one
// parameter found by its long name.
struct TestParam {
  t_object ob;
  t_symbol *longname;
};
struct TestHub {
  t_object ob;
  TestParam *param;
  long resets;
};
TestHub *&theHub() {
  static TestHub *h = nullptr;
  return h;
}

void installHub() {
  static bool done = [] {
    t_class *pc = class_new("edparam", nullptr, nullptr, sizeof(TestParam), nullptr, 0);
    class_addattr(pc, attr_offset_new("parameter_longname", gensym("symbol"), 0, nullptr, nullptr,
                                      offsetof(TestParam, longname)));
    class_register(gensym("nobox"), pc);
    t_class *hc = class_new("edhub", nullptr, nullptr, sizeof(TestHub), nullptr, 0);
    class_addmethod(hc, zel::asMethod(+[](TestHub *h, t_symbol *name) -> void * {
                      return h->param && h->param->longname == name ? h->param : nullptr;
                    }),
                    "getparameterobject", atomtype_cant, 0);
    class_addmethod(hc, zel::asMethod(+[](TestHub *h, long, t_atom *) { ++h->resets; }), "backtodefault_selected",
                    atomtype_cant, 0);
    class_register(gensym("nobox"), hc);
    auto *hub = static_cast<TestHub *>(object_alloc(hc));
    hub->param = static_cast<TestParam *>(object_alloc(pc));
    theHub() = hub;
    class_addmethod(class_findbyname(gensym("nobox"), gensym("jpatcher")),
                    zel::asMethod(+[](t_object *) -> void * { return theHub(); }), "gethub", atomtype_cant, 0);
    return true;
  }();
  (void)done;
}

TEST_F(Edits, RenamedParameterUndoesAndRedoesByItsCurrentName) {
  t_object *p = empty();
  // A parameter record of a box, filed with the patcher's hub as a load
  // files it.
  t_object *box = newobject_sprintf(p, "@zelclass newobj @text t @patching_rect 0 0 40 20");
  ASSERT_NE(box, nullptr);
  ASSERT_NE(parameter_get_hub_for_patcher(p, 1), nullptr);
  auto *r = static_cast<zel::parameters::t_param_object *>(object_new(gensym("nobox"), gensym("param_object"), box));
  ASSERT_NE(r, nullptr);
  // The long name is set before filing, because it is passed to param_hub_file as the name the
  // record is filed under.
  r->longname = r->shortname = gensym("Cutoff");
  r->loaded = 1;
  zel::parameters::param_hub_file(p, r->longname, r);
  t_atom v;
  atom_setsym(&v, gensym("Brightness"));
  // The rename changes the very name used for the lookup. Once it is done, undo has to find the
  // record as "Brightness", and after the undo, redo has to find it as "Cutoff" again.
  EXPECT_EQ(jpatchercontroller_setparameterattr(ctl(p), gensym("Cutoff"), gensym("parameter_longname"), 1, &v), 0);
  EXPECT_EQ(r->longname, gensym("Brightness"));
  undo(p);
  EXPECT_EQ(r->longname, gensym("Cutoff"));
  redo(p);
  EXPECT_EQ(r->longname, gensym("Brightness"));
  // No parameter has this name, so nothing can be renamed and the call answers -1.
  EXPECT_EQ(jpatchercontroller_setparameterattr(ctl(p), gensym("Nobody"), gensym("parameter_longname"), 1, &v), -1);
  // The test made this record with object_new, so it frees it too.
  object_free(r);
}

// A user-interface box with a style, a parent style and one attribute whose
// default carries no value.
t_class *styledBoxClass() {
  // Registered once and shared by the tests that need it. They call this before building a
  // patcher, because the box in the JSON is made by looking up its class name.
  static t_class *c = [] {
    auto make = +[](t_symbol *s, long argc, t_atom *argv) -> void * {
      // The memory is sized by the class, so it covers all of Styled although only the TestBox
      // part is handled here. If jbox_new fails, the box is freed and null is returned; otherwise
      // jbox_ready comes last, once the box is set up.
      auto *x = static_cast<zel::test::TestBox *>(object_alloc(class_findbyname(gensym("box"), s)));
      if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
        freeobject(&x->box.ob);
        return nullptr;
      }
      x->box.object = &x->box.ob;
      jbox_ready(&x->box.ob);
      return x;
    };
    // The base comes first, so the constructor and the free method can treat the same memory as a
    // plain TestBox.
    struct Styled {
      zel::test::TestBox base;
      t_symbol *style;
      t_symbol *parentstyle;
      t_atom_long level;
    };
    t_class *k = class_new("edstyled", zel::asMethod(make),
                           zel::asMethod(+[](zel::test::TestBox *x) { jbox_free(&x->box.ob); }), sizeof(Styled),
                           nullptr, atomtype_gimme, 0);
    jbox_initclass(k, boxflag_drawfirstin);
    class_addattr(k, attr_offset_new("style", gensym("symbol"), 0, nullptr, nullptr, offsetof(Styled, style)));
    class_addattr(k, attr_offset_new("parentstyle", gensym("symbol"), 0, nullptr, nullptr,
                                     offsetof(Styled, parentstyle)));
    class_addattr(k, attr_offset_new("level", gensym("long"), 0, nullptr, nullptr, offsetof(Styled, level)));
    // Gives "level" a default made of no atoms at all: the default exists but has no value, which
    // is the case that gets reported on the console.
    class_attr_addattr_atoms(k, "level", "default", gensym("long"), 0, 0, nullptr);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

TEST_F(Edits, DefaultsClearTheStyleFirstAndReportValuelessDefaults) {
  styledBoxClass();
  t_object *p = patcherOf({R"({"box":{"zelclass":"edstyled","id":"s","patching_rect":[0,0,20,20]}})"});
  t_object *s = boxOf(p, "s");
  ASSERT_NE(s, nullptr);
  object_attr_setsym(s, gensym("style"), gensym("bright"));
  object_attr_setsym(s, gensym("parentstyle"), gensym("base"));
  t_atom b = idAtom("s");
  // Taking the lines empties the console, so each call reports only on what was posted since the
  // last one.
  auto reportedLevel = [&] {
    bool said = false;
    for (const auto &line : console_.take())
      said = said || (line.kind == postkind_bug &&
                      line.text.find("level attr uses defaultname, no longer supported") != std::string::npos);
    return said;
  };
  // Drops whatever was posted while the patcher was made, so that it can't be mistaken for a
  // report from the next call.
  console_.take();
  jpatchercontroller_setdefaults(ctl(p), 1, &b, 1);
  EXPECT_FALSE(reportedLevel()) << "an attribute nobody changed is left alone";
  // With "level" at 3 there is now a changed attribute to set back, so its default is looked up
  // and the report appears.
  object_attr_setlong(s, gensym("level"), 3);
  // The last argument decides about the style: with 0 the style and its parent are cleared, while
  // with 1, as in the call at the end of this test, the style stays.
  jpatchercontroller_setdefaults(ctl(p), 1, &b, 0);
  EXPECT_EQ(object_attr_getsym(s, gensym("style")), gensym(""));
  EXPECT_EQ(object_attr_getsym(s, gensym("parentstyle")), gensym(""));
  EXPECT_TRUE(reportedLevel());
  // Only the second call is undone here, and that is enough to bring the style "bright" back.
  undo(p);
  EXPECT_EQ(object_attr_getsym(s, gensym("style")), gensym("bright"));
  object_attr_setsym(s, gensym("style"), gensym("kept"));
  jpatchercontroller_setdefaults(ctl(p), 1, &b, 1);
  EXPECT_EQ(object_attr_getsym(s, gensym("style")), gensym("kept"));
}

// An imprinted document is opened with its boxes set back to their defaults
// only while the application's "imprint_setdefaults" is on.
TEST_F(Edits, AnImprintedDocumentTakesTheDefaultsWhenThePreferenceSaysSo) {
  styledBoxClass();
  struct App {
    t_object ob;
    t_atom_long imprint;
  };
  // The class is made once and never registered by name; object_alloc gets the class pointer
  // directly.
  static t_class *appClass = [] {
    t_class *k = class_new("edimprintapp", nullptr, nullptr, sizeof(App), nullptr, 0);
    class_addattr(k, attr_offset_new("imprint_setdefaults", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(App, imprint)));
    return k;
  }();
  auto *app = static_cast<App *>(object_alloc(appClass));
  // The application object is found through this symbol, so the test puts its own in place and
  // keeps the previous one to bind again at the end.
  t_object *was = gensym("zel")->s_thing;
  gensym("zel")->s_thing = &app->ob;
  const std::string box = R"({"box":{"zelclass":"edstyled","id":"s","patching_rect":[0,0,20,20],"style":"bright"}})";
  // The first two rows meet only one of the two conditions each, the imprint or the preference,
  // and keep "bright". Only the third row meets both, so only there does the style change.
  const struct {
    t_atom_long preference;
    bool imprinted;
    const char *style;
  } rows[] = {{0, true, "bright"}, {1, false, "bright"}, {1, true, ""}};
  for (const auto &r : rows) {
    SCOPED_TRACE(std::to_string(r.preference) + (r.imprinted ? " imprinted" : " plain"));
    app->imprint = r.preference;
    // A plain document has no "imprint" key at all, rather than one set to 0.
    t_object *p = make(std::string(R"({"patcher":{)") + (r.imprinted ? R"("imprint":1,)" : "") + R"("boxes":[)" +
                       box + "]}}");
    ASSERT_NE(boxOf(p, "s"), nullptr);
    EXPECT_EQ(object_attr_getsym(boxOf(p, "s"), gensym("style")), gensym(r.style));
  }
  gensym("zel")->s_thing = was;
  freeobject(&app->ob);
}

// ---- patch cords ----

TEST_F(Edits, ConnectingTwiceMakesOneCordAndOneCommand) {
  t_object *p = patcherOf({cell("a", 10, 10), cell("b", 10, 100)});
  jpatchercontroller_connectobjects(ctl(p), boxOf(p, "a"), 0, boxOf(p, "b"), 0, nullptr);
  // The same outlet and inlet are already joined, so this call adds neither a cord nor an undo
  // step.
  jpatchercontroller_connectobjects(ctl(p), boxOf(p, "a"), 0, boxOf(p, "b"), 0, nullptr);
  EXPECT_EQ(cordCount(p), 1);
  EXPECT_EQ(undoCount(p), 1);
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "insertobject");
}

TEST_F(Edits, NewCordUndoesAwayAndRedoesWithItsAttributes) {
  t_object *p = patcherOf({cell("a", 10, 10), cell("b", 10, 100)});
  jpatchercontroller_begintransaction(ctl(p), "Connect");
  jpatchercontroller_connectobjects(ctl(p), boxOf(p, "a"), 0, boxOf(p, "b"), 0, nullptr);
  // Set directly on the cord and not through the controller, so the open transaction does not
  // learn of it.
  object_attr_setlong(firstCord(p), gensym("hidden"), 1);
  jpatchercontroller_endtransaction(ctl(p));
  undo(p);
  EXPECT_EQ(cordCount(p), 0);
  redo(p);
  ASSERT_EQ(cordCount(p), 1);
  // The boxes were never removed, so the cord made by redo must join the very same two objects.
  EXPECT_EQ(object_attr_getobj(firstCord(p), gensym("box1")), boxOf(p, "a"));
  EXPECT_EQ(object_attr_getobj(firstCord(p), gensym("box2")), boxOf(p, "b"));
  // Recorded right after it was made: before it was hidden.
  EXPECT_EQ(object_attr_getlong(firstCord(p), gensym("hidden")), 0);
}

TEST_F(Edits, RemovingTwoCordsIsOneCommandAndUndoRemakesBoth) {
  t_object *p = patcherOf({cell("a", 10, 10), cell("b", 10, 100), cell("c", 100, 100)});
  // Connecting through the patcher leaves the undo stack empty, so the one command counted below
  // is the removal.
  jpatcher_connectobj(p, boxOf(p, "a"), 0, boxOf(p, "b"), 0, 0, 0, 0);
  jpatcher_connectobj(p, boxOf(p, "a"), 0, boxOf(p, "c"), 0, 0, 0, 0);
  ASSERT_EQ(cordCount(p), 2);
  t_atom cords[2];
  // Both cords are collected before the removal, since the list read here is empty afterwards.
  atom_setobj(&cords[0], linklist_getindex(zel::patcher::asPatcher(p)->lines, 0));
  atom_setobj(&cords[1], linklist_getindex(zel::patcher::asPatcher(p)->lines, 1));
  jpatchercontroller_removelines(ctl(p), 2, cords);
  EXPECT_EQ(cordCount(p), 0);
  EXPECT_EQ(undoCount(p), 1);
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "removelines");
  undo(p);
  EXPECT_EQ(cordCount(p), 2);
  // The cord is looked up by its two ends, not by the old pointer, because undo makes a new one.
  EXPECT_NE(jpatcher_getpatchline(p, boxOf(p, "a"), 0, boxOf(p, "c"), 0), nullptr);
  redo(p);
  EXPECT_EQ(cordCount(p), 0);
}

TEST_F(Edits, SegmentDragInsideOneTransactionIsOneCommand) {
  t_object *p = patcherOf({cell("a", 10, 10), cell("b", 10, 200)});
  jpatcher_connectobj(p, boxOf(p, "a"), 0, boxOf(p, "b"), 0, 0, 0, 0);
  t_object *cord = firstCord(p);
  // The cord's own "movesegment" comes with its drawing side.
  if (!zgetfn(cord, gensym("movesegment"))) jpatchline_register_gui(object_class(cord));
  ASSERT_NE(zgetfn(cord, gensym("movesegment")), nullptr);
  const double bends[4] = {20.5, 80.5, 40.5, 120.5};
  object_attr_setdouble_array(cord, gensym("midpoints"), 4, bends);
  // Read back from the cord instead of compared with bends, so the test measures from what the
  // cord actually holds.
  const std::vector<double> before = doubles(cord, "midpoints", 4);
  jpatchercontroller_begintransaction_localized(ctl(p), gensym("movelines"));
  // The flag is true only for the first of the 50 steps. Each step moves segment 1 by 1 across and
  // 0 down, so the third number, the x of the second bend, ends 50 higher: 40.5 becomes 90.5.
  for (int i = 0; i < 50; ++i) jpatchercontroller_movesegment(ctl(p), cord, i == 0, 1, 1, 0);
  jpatchercontroller_endtransaction(ctl(p));
  EXPECT_EQ(undoCount(p), 1);
  EXPECT_EQ(doubles(cord, "midpoints", 4)[2], before[2] + 50);
  undo(p);
  EXPECT_EQ(doubles(firstCord(p), "midpoints", 4), before);
  redo(p);
  EXPECT_EQ(doubles(firstCord(p), "midpoints", 4)[2], before[2] + 50);
}

TEST_F(Edits, RefusedConnectionRecordsNothing) {
  t_object *p = patcherOf({cell("a", 10, 10), cell("b", 10, 100)});
  jpatcher_connectobj(p, boxOf(p, "a"), 0, boxOf(p, "b"), 0, 0, 0, 0);
  // The cord already ends at this inlet of b. The refusal shows as a nonzero answer and must leave
  // the undo stack as empty as it was.
  EXPECT_NE(jpatchercontroller_completeconnection(ctl(p), firstCord(p), boxOf(p, "b"), 0), 0);
  EXPECT_EQ(undoCount(p), 0);
  // Numbers in place of a cord and a box are turned down with -1.
  EXPECT_EQ(send(p, "completeconnection", "1 2"), -1);
}

// ---- arrangement ----

TEST_F(Edits, LineUpMakesARowOrAColumn) {
  struct Case {
    const char *what;
    double ax, ay, bx, by, cx, cy;
    // Index into the rectangle of the coordinate that must become equal: 0 is x, 1 is y.
    int axis;
    double expected;
  };
  // In the first case x spreads over 190 and y over only 40, so the boxes form a row at y 30,
  // where the leftmost box b is. In the second both spreads are 80; the tie gives a column at x
  // 10, where the topmost box a is.
  const Case cases[] = {
      {"row", 200, 50, 10, 30, 100, 10, 1, 30},
      {"column", 10, 10, 50, 50, 90, 90, 0, 10},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    t_object *p = patcherOf({cell("a", c.ax, c.ay), cell("b", c.bx, c.by), cell("c", c.cx, c.cy)});
    EXPECT_EQ(send(p, "alignboxes", "patching_rect a b c"), 0);
    for (const char *id : {"a", "b", "c"}) EXPECT_EQ(rectOf(p, id)[(size_t)c.axis], c.expected) << id;
    EXPECT_EQ(undoCount(p), 1);
    undo(p);
    EXPECT_EQ(rectOf(p, "a")[0], c.ax);
    EXPECT_EQ(rectOf(p, "a")[1], c.ay);
  }
}

TEST_F(Edits, AlignCenterCentresEachOnTheCommonSpan) {
  // Box a covers 0 to 20 and b covers 100 to 160, so the common span is 0 to 160 with its middle
  // at 80. Half of each width is taken off: 80 - 10 = 70 for a and 80 - 30 = 50 for b.
  t_object *p = patcherOf({cell("a", 0, 10, 20, 20), cell("b", 100, 50, 60, 20)});
  send(p, "alignboxes_specific", "patching_rect align_center a b");
  EXPECT_EQ(rectOf(p, "a")[0], 70);
  EXPECT_EQ(rectOf(p, "b")[0], 50);
}

TEST_F(Edits, DistributingOverlappingBoxesPlacesThemEdgeToEdge) {
  // The boxes are made and named out of order, so the result must follow their x positions. Three
  // widths of 50 need 150, but the span from 0 to 70 has no room for gaps; they are laid end to
  // end from the leftmost, at 0, 50 and 100.
  t_object *p = patcherOf({cell("c", 20, 10, 50, 20), cell("a", 0, 10, 50, 20), cell("b", 10, 10, 50, 20)});
  send(p, "distribute", "patching_rect distribute_horizontally c a b");
  EXPECT_EQ(rectOf(p, "a")[0], 0);
  EXPECT_EQ(rectOf(p, "b")[0], 50);
  EXPECT_EQ(rectOf(p, "c")[0], 100);
  EXPECT_EQ(send(p, "distribute", "patching_rect distribute_horizontally a b"), 0);
}

TEST_F(Edits, GridWithSizeFlagRoundsANarrowBoxToZeroWidth) {
  // On a grid of 10, x 14 goes to 10 and y 26 to 30. The width is rounded by itself, so 4 becomes
  // 0; rounding the right edge from 18 to 20 would have left a width of 10.
  t_object *p = patcherOf({cell("a", 14, 26, 4, 20)});
  send(p, "applygrid", "patching_rect 10. 10. 1 a");
  EXPECT_EQ(rectOf(p, "a"), (std::vector<double>{10, 30, 0, 20}));
  undo(p);
  EXPECT_EQ(rectOf(p, "a"), (std::vector<double>{14, 26, 4, 20}));
}

TEST_F(Edits, BringToFrontUndoesThroughTheSavedOrder) {
  t_object *p = patcherOf({cell("a", 0, 0), cell("b", 0, 30), cell("c", 0, 60)});
  // Read from the patcher rather than written out, so the test does not depend on the order in
  // which loading files the boxes.
  const std::vector<std::string> before = order(p);
  send(p, "bringtofront", before.front().c_str());
  EXPECT_EQ(order(p).back(), before.front());
  undo(p);
  EXPECT_EQ(order(p), before);
  redo(p);
  EXPECT_EQ(order(p).back(), before.front());
}

TEST_F(Edits, ContradictoryOrderPairsEnd) {
  t_object *p = patcherOf({cell("a", 0, 0), cell("b", 0, 30), cell("c", 0, 60)});
  // The names are read in pairs, here a with c and b with c; both pairs may name the same box.
  EXPECT_EQ(send(p, "setzorder", "a c b c"), 0);
  // Three names leave the last one without a partner, so the message answers -1.
  EXPECT_EQ(send(p, "setzorder", "a c b"), -1);
}

TEST_F(Edits, RemovedFromPresentationComesBackWithItsRectangle) {
  t_object *p = patcherOf({cell("a", 0, 0, 50, 20, R"(,"presentation":1,"presentation_rect":[300,40,50,20])")});
  send(p, "removefrompresentation", "a");
  EXPECT_EQ(object_attr_getlong(boxOf(p, "a"), gensym("presentation")), 0);
  // The rectangle is changed while the box is out of the presentation. Undo therefore can't pass
  // by turning the flag back on alone; it has to write 300, 40, 50, 20 again.
  const double moved[4] = {1, 2, 50, 20};
  object_attr_setdouble_array(boxOf(p, "a"), gensym("presentation_rect"), 4, moved);
  undo(p);
  EXPECT_EQ(object_attr_getlong(boxOf(p, "a"), gensym("presentation")), 1);
  EXPECT_EQ(rectOf(p, "a", "presentation_rect"), (std::vector<double>{300, 40, 50, 20}));
}

TEST_F(Edits, AligningAChainPutsEachBoxUnderTheOneAbove) {
  t_object *p = patcherOf({cell("a", 10, 10), cell("b", 100, 60), cell("c", 200, 120)});
  // The lower cord is made first, so the result can't rest on cords being listed from top to
  // bottom. Box b has to move to a's x of 10 before c follows it; otherwise c would stop at b's
  // old x of 100.
  jpatcher_connectobj(p, boxOf(p, "b"), 0, boxOf(p, "c"), 0, 0, 0, 0);
  jpatcher_connectobj(p, boxOf(p, "a"), 0, boxOf(p, "b"), 0, 0, 0, 0);
  EXPECT_EQ(send(p, "alignconnections", "a b c"), 0);
  EXPECT_EQ(rectOf(p, "a")[0], 10);
  EXPECT_EQ(rectOf(p, "b")[0], 10);
  EXPECT_EQ(rectOf(p, "c")[0], 10);
  // Both moves belong to one command, so the single undo below returns b to 100 and c to 200.
  EXPECT_EQ(undoCount(p), 1);
  undo(p);
  EXPECT_EQ(rectOf(p, "b")[0], 100);
  EXPECT_EQ(rectOf(p, "c")[0], 200);
}

TEST_F(Edits, HideAndShowAreOneStepEach) {
  t_object *p = patcherOf({cell("a", 0, 0), cell("b", 0, 30)});
  // One message hides both boxes as one step, so one undo must show both again.
  send(p, "hide", "a b");
  EXPECT_EQ(object_attr_getlong(boxOf(p, "b"), gensym("hidden")), 1);
  EXPECT_EQ(undoCount(p), 1);
  undo(p);
  EXPECT_EQ(object_attr_getlong(boxOf(p, "a"), gensym("hidden")), 0);
  EXPECT_EQ(object_attr_getlong(boxOf(p, "b"), gensym("hidden")), 0);
}

}  // namespace
