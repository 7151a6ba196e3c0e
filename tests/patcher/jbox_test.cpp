// The box base under the editor flags: creation and readiness, the flags
// and attribute marks, scripting names, stacking, colours, geometry and
// text fitting against a table text field, inlet and outlet placement,
// connection order and rules, dynamic inlets and the box path.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "kernel/core/typedmess_internal.h"
#include "tests/patcher/jbox_testing.h"

namespace {

using zel::test::BoxTest;
using zel::test::CaseTextfield;
using zel::test::testBoxClass;

// The kernel environment is the one jpatcher_test.cpp adds to this program.

class Jbox : public BoxTest {};

// A text field together with the text atoms behind it. Tests that read "boxatoms" or replace
// textatoms need both flags; the text field flag alone gives a box that refuses "boxatoms".
constexpr t_atom_ulong kText = boxflag_textfield | boxflag_textatoms;

using zel::test::heard;

// ---- life cycle ----

TEST_F(Jbox, NewTakesPatcherFontsKeepsAFreeIdAndRenamesATakenOne) {
  t_object *p = empty();
  // The patcher's font values are set before the boxes are made, because a box takes them over
  // while it is being created.
  rec(p)->fontname = gensym("Lato");
  rec(p)->fontsize = 14;
  rec(p)->fontface = 2;
  // While this dictionary is present, a box that has to give up its saved id leaves a note here:
  // the old id as key, the new id as value. Both boxes ask for "obj-5"; the first keeps it, and
  // the entry for "obj-5" then names the second box's new id.
  rec(p)->pastecontext = dictionary_new();
  t_object *a = box(p, kText, R"("id":"obj-5")");
  t_object *b = box(p, kText, R"("id":"obj-5")");
  ASSERT_TRUE(a && b);
  t_object *self = nullptr;
  object_obex_lookup(a, gensym("#B"), &self);
  EXPECT_EQ(self, a);
  EXPECT_EQ(B(a)->fontname, gensym("Lato"));
  EXPECT_EQ(B(a)->fontsize, 14);
  EXPECT_EQ(B(a)->fontface, 2);
  EXPECT_EQ(jbox_get_id(a), gensym("obj-5"));
  EXPECT_NE(jbox_get_id(b), gensym("obj-5"));
  t_symbol *renamed = nullptr;
  EXPECT_EQ(dictionary_getsym(rec(p)->pastecontext, gensym("obj-5"), &renamed), KERR_NONE);
  EXPECT_EQ(renamed, jbox_get_id(b));
  // The test made the dictionary, so it frees it and clears the field; the patcher outlives this
  // test body and must not be left with a dangling pointer.
  freeobject(reinterpret_cast<t_object *>(rec(p)->pastecontext));
  rec(p)->pastecontext = nullptr;
}

TEST_F(Jbox, NewLinksAtTheBackAndHonoursOrderbeforeAndOrderfront) {
  t_object *p = empty();
  t_object *a = box(p, 0, R"("id":"a")");
  t_object *b = box(p, 0, R"("id":"b")");
  // The order runs from back to front, so the box made last comes first. "orderbefore":"a" then
  // puts c directly behind a, giving b, c, a, and "orderfront" puts d at the far end.
  EXPECT_EQ(order(p), (std::vector<t_object *>{b, a}));
  t_object *c = box(p, 0, R"("id":"c","orderbefore":"a")");
  EXPECT_EQ(order(p), (std::vector<t_object *>{b, c, a}));
  t_object *d = box(p, 0, R"("id":"d","orderfront":1)");
  EXPECT_EQ(order(p).back(), d);
}

TEST_F(Jbox, NewRegistersUniqueNamesAndPutsTheNewestObjectBack) {
  t_object *p = empty();
  t_object *a = box(p, 0);
  t_symbol *space = nullptr, *name = nullptr;
  EXPECT_EQ(object_findregisteredbyptr(&space, &name, a), KERR_NONE);
  EXPECT_EQ(space, gensym("box"));
  // The contrast to the plain box above: a box that holds a separate object, here a freeprobe, is
  // not found in the registry under its own pointer.
  t_object *held = make(doc(PatcherTest::box("newobj", "freeprobe x", "obj-1")));
  t_object *objectBox = jpatcher_getboxfromid(held, gensym("obj-1"));
  ASSERT_NE(objectBox, nullptr);
  EXPECT_NE(object_findregisteredbyptr(&space, &name, objectBox), KERR_NONE);

  // The text field made while the box is built does not count as newest.
  t_class *c = testBoxClass(kText);
  // The box is allocated and built by hand, not through object_new_typed, so that the
  // newest-object record can be looked at between jbox_new and jbox_ready.
  auto *x = static_cast<t_object *>(object_alloc(c));
  t_atom arg;
  atom_setobj(&arg, p);
  // The patcher serves as a marker. Creating the text field inside jbox_new makes another object,
  // and the marker still being there afterwards shows that the record was put back.
  zel::dispatch::newestAddress()->store(p);
  ASSERT_EQ(jbox_new(x, kText, 1, &arg), KERR_NONE);
  EXPECT_NE(B(x)->textfield, nullptr);
  EXPECT_EQ(zel::dispatch::newest(), p);
  jbox_ready(x);
  freeobject(x);
}

TEST_F(Jbox, ReadyAnnouncesTheBoxBindsItAndSetsTheReadyBit) {
  t_object *p = empty();
  std::vector<std::string> log;
  view(p, &log);
  t_object *a = box(p, 0, R"("id":"r1")");
  EXPECT_TRUE(heard(log, "boxnotify newobject r1"));
  // jbox_ready also binds the box to this symbol, so the box made last can be reached by name.
  EXPECT_EQ(gensym("g_zel_newest_box")->s_thing, a);
  EXPECT_TRUE(B(a)->state & zel::patcher::kStateReady);
}

TEST_F(Jbox, ADictionaryConstructorWithoutPatcherFails) {
  // The second argument asks for a class whose constructor takes a dictionary. Such a box learns
  // its patcher from the "#P" entry, so the first attempt, without one, returns null and posts a
  // line; the same dictionary works once "#P" is added.
  t_class *c = testBoxClass(0, true);
  t_dictionary *d = dictionary_new();
  t_atom arg;
  atom_setobj(&arg, d);
  void *x = object_new_typed(gensym("box"), c->name, 1, &arg);
  EXPECT_EQ(x, nullptr);
  bool posted = false;
  for (const auto &line : console_.take()) posted |= line.text == "no patcher in box dictionary constructor";
  EXPECT_TRUE(posted);
  t_object *p = empty();
  dictionary_appendobject(d, gensym("#P"), p);
  x = object_new_typed(gensym("box"), c->name, 1, &arg);
  EXPECT_NE(x, nullptr);
  EXPECT_EQ(jbox_get_patcher(static_cast<t_object *>(x)), p);
  // The fixture frees the patcher; the dictionary would free it too.
  EXPECT_EQ(dictionary_chuckentry(d, gensym("#P")), KERR_NONE);
  freeobject(reinterpret_cast<t_object *>(d));
}

// ---- flags and marks ----

TEST_F(Jbox, FlagsShapeTheClassAndTheInstance) {
  t_object *p = empty();
  // Attributes come with the class flags: each name is tried on a class without the flag that
  // brings it or on one with it. The font attributes arrive by two ways, with the text field or
  // with boxflag_fontattr alone.
  struct Row {
    t_atom_ulong flags;
    const char *attr;
    bool exists;
  } rows[] = {
      {0, "color", false},
      {boxflag_color, "color", true},
      {0, "fontname", false},
      {boxflag_textfield, "fontname", true},
      {boxflag_fontattr, "fontsize", true},
      {0, "textjustification", false},
      {boxflag_textjustification, "textjustification", true},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.attr);
    t_object *x = box(p, r.flags);
    EXPECT_EQ(object_attr_get(x, gensym(r.attr)) != nullptr, r.exists) << r.flags;
  }
  EXPECT_NE(B(box(p, boxflag_textfield))->textfield, nullptr);
  // boxflag_fontattr gives the attributes but creates no text field, so code that uses textfield
  // must be ready for null on such boxes.
  EXPECT_EQ(B(box(p, boxflag_fontattr))->textfield, nullptr);

  // The flag does more than set the value to 1: the user can no longer change or see the
  // attribute, and "annotation" is disabled too. The plain box a few lines down keeps its
  // annotation enabled.
  t_object *ignoring = box(p, boxflag_ignoreclick);
  EXPECT_EQ(object_attr_getlong(ignoring, gensym("ignoreclick")), 1);
  EXPECT_FALSE(object_attr_usercanset(ignoring, gensym("ignoreclick")));
  EXPECT_TRUE(object_attr_getinvisible(ignoring, gensym("ignoreclick")));
  EXPECT_TRUE(object_attr_getdisabled(ignoring, gensym("annotation")));
  EXPECT_FALSE(object_attr_getdisabled(box(p, 0), gensym("annotation")));

  t_class *legacy = testBoxClass(boxflag_legacycolor);
  // boxflag_legacycolor adds a "color" method beside the attribute system; the method's own object
  // carries the undocumented mark.
  t_object *mo = class_getmethod_object(legacy, gensym("color"));
  ASSERT_NE(mo, nullptr);
  EXPECT_EQ(object_attr_getlong(mo, gensym("undocumented")), 1);

  t_jboxdrawparams params{};
  jbox_getdrawparams(box(p, boxflag_nodrawbox), nullptr, &params);
  EXPECT_EQ(params.d_borderthickness, 0.f);
  jbox_getdrawparams(box(p, 0), nullptr, &params);
  EXPECT_EQ(params.d_borderthickness, 1.f);
}

TEST_F(Jbox, EveryBoxAttributeIsMarkedAndMostAreLeftToTheBox) {
  t_object *p = empty();
  t_object *x = box(p, boxflag_textfield | boxflag_color | boxflag_textjustification);
  // Names that are marked as box attributes but lack attrflag_box. The two marks are separate: the
  // first says the attribute comes from the box base, the second that the box applies it itself
  // when it reads its dictionary.
  const std::vector<std::string> unflagged = {"opaque", "editactive", "useimagebuffer", "paintoverchildren",
                                              "prototypename"};
  for (const char *name : {"rect", "patching_rect", "presentation_rect", "size", "zelclass", "hidden", "fontname",
                           "boxatoms", "hint", "color", "varname", "id", "background", "ignoreclick", "opaque",
                           "editactive", "useimagebuffer", "paintoverchildren", "prototypename", "presentation",
                           "annotation", "numinlets", "outlettype", "jspainterfile", "textjustification"}) {
    SCOPED_TRACE(name);
    auto *attr = reinterpret_cast<t_attribute *>(object_attr_get(x, gensym(name)));
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(object_attr_jboxattr(x, gensym(name)), 1);
    const bool boxBit = (zel::attr::flagsOf(attr) & attrflag_box) != 0;
    EXPECT_EQ(boxBit, std::find(unflagged.begin(), unflagged.end(), name) == unflagged.end());
  }
  // The generic pass skips what the box applies itself.
  t_dictionary *d = dictFrom(R"({"hidden":1,"opaque":1})");
  // "hidden" has attrflag_box, so this pass leaves it at 0; "opaque" lacks the flag and is set to
  // 1. An attribute moved from one group to the other would be applied twice or not at all.
  attr_dictionary_process(x, d);
  EXPECT_EQ(B(x)->hidden, 0);
  EXPECT_EQ(B(x)->opaque, 1);
  freeobject(reinterpret_cast<t_object *>(d));
}

// ---- scripting names ----

TEST_F(Jbox, ScriptingNamesAreMadeUnique) {
  t_object *p = empty();
  t_object *a = box(p, 0), *b = box(p, 0), *c = box(p, 0);
  // A taken name gets a number in brackets. The second "osc" becomes "osc[1]"; the third box asks
  // for just that name, and the number already there is counted up to "osc[2]" rather than a
  // second bracket being added.
  jbox_setname(a, gensym("osc"));
  jbox_setname(b, gensym("osc"));
  jbox_setname(c, gensym("osc[1]"));
  EXPECT_EQ(jbox_get_varname(a), gensym("osc"));
  EXPECT_EQ(jbox_get_varname(b), gensym("osc[1]"));
  EXPECT_EQ(jbox_get_varname(c), gensym("osc[2]"));
  EXPECT_EQ(jpatcher_getnamedbox(p, gensym("osc[2]")), c);
}

TEST_F(Jbox, RenamingTellsThePatcherAndTheSameNameChangesNothing) {
  t_object *p = empty();
  std::vector<std::string> log;
  view(p, &log);
  t_object *a = box(p, 0, R"("id":"n1")");
  jbox_setname(a, gensym("one"));
  // Drops what creation and the first naming logged, so that the check below sees the repeated
  // name alone.
  log.clear();
  jbox_setname(a, gensym("one"));
  EXPECT_TRUE(log.empty());
  jbox_setname(a, gensym("two"));
  // The whole log is compared, so the order counts: the old name is withdrawn before the new one
  // is announced, and nothing else is sent.
  EXPECT_EQ(log, (std::vector<std::string>{"boxnotify varname_unset n1", "boxnotify varname_set n1"}));
  EXPECT_EQ(jpatcher_getnamedbox(p, gensym("one")), nullptr);
  EXPECT_EQ(jpatcher_getnamedbox(p, gensym("two")), a);
}

TEST_F(Jbox, ALongScriptingNameIsCutOnACharacterBoundary) {
  t_object *p = empty();
  std::string name;
  while (name.size() < 600) name += "\xC3\xA9";  // é
  t_object *a = box(p, 0), *b = box(p, 0);
  // The name is 600 bytes, 300 characters of two bytes each, and given twice, so the second box
  // needs both the cut and a suffix. With at most 511 bytes, three of them for "[1]", there is
  // room for 508 bytes or 254 whole characters.
  jbox_setname(a, gensym(name.c_str()));
  jbox_setname(b, gensym(name.c_str()));
  const std::string got = jbox_get_varname(b)->s_name;
  // Stops here on a shorter name, because size() - 3 is unsigned and would wrap round in the calls
  // below.
  ASSERT_GE(got.size(), 3u);
  EXPECT_LE(got.size(), 511u);
  EXPECT_EQ(got.substr(got.size() - 3), "[1]");
  EXPECT_EQ(got.substr(0, got.size() - 3).size() % 2, 0u);  // whole two-byte characters
}

// ---- stacking ----

TEST_F(Jbox, SendToBackRespectsTheBackgroundLayer) {
  // The list runs from back to front and keeps its background boxes ahead of the others. The moves
  // below stay inside the box's own layer: to the back of the list for a background box, but for
  // another box only to just after the last background one.
  t_object *p = empty();
  t_object *a = box(p, 0), *b = box(p, 0), *c = box(p, 0), *d = box(p, 0);
  EXPECT_EQ(order(p), (std::vector<t_object *>{d, c, b, a}));
  // The box goes to the very back when it joins the background. From d, c, b, a the first call
  // gives a, d, c, b and the second b, a, d, c.
  object_attr_setlong(a, gensym("background"), 1);
  object_attr_setlong(b, gensym("background"), 1);
  EXPECT_EQ(order(p), (std::vector<t_object *>{b, a, d, c}));
  jbox_sendtoback(c);  // just in front of the last background box
  EXPECT_EQ(order(p), (std::vector<t_object *>{b, a, c, d}));
  jbox_sendtoback(a);  // the very back
  EXPECT_EQ(order(p), (std::vector<t_object *>{a, b, c, d}));
  jbox_bringtofront(c);
  EXPECT_EQ(order(p), (std::vector<t_object *>{a, b, d, c}));
  jbox_bringtofront(a);  // the front of the background layer
  EXPECT_EQ(order(p), (std::vector<t_object *>{b, a, d, c}));
}

TEST_F(Jbox, BackgroundTwiceDoesNotReorder) {
  t_object *p = empty();
  t_object *a = box(p, 0), *b = box(p, 0), *c = box(p, 0);
  object_attr_setlong(a, gensym("background"), 1);
  object_attr_setlong(b, gensym("background"), 1);
  EXPECT_EQ(order(p), (std::vector<t_object *>{b, a, c}));
  // Setting the value it already has must leave the list alone. If the box were sent to the back
  // again, the order would become a, b, c.
  object_attr_setlong(a, gensym("background"), 1);
  EXPECT_EQ(order(p), (std::vector<t_object *>{b, a, c}));
}

TEST_F(Jbox, OrderingAgainstABoxOfAnotherPatcherIsRefused) {
  t_object *p = empty(), *q = empty();
  t_object *a = box(p, 0), *b = box(p, 0), *other = box(q, 0);
  // Kept for comparison, because a refused call has to leave the list as it was in addition to
  // answering -1.
  const auto before = order(p);
  EXPECT_EQ(jbox_orderafter(a, other), -1);
  EXPECT_EQ(jbox_orderbefore(a, other), -1);
  EXPECT_EQ(order(p), before);
  // The same kind of call inside one patcher succeeds: b starts behind a and ends directly in
  // front of it.
  EXPECT_EQ(jbox_orderafter(b, a), KERR_NONE);
  EXPECT_EQ(order(p), (std::vector<t_object *>{a, b}));
}

// The neighbours each box reports follow the list after every kind of
// move and removal (boxes find their places through an index of their own).
TEST_F(Jbox, NeighboursFollowTheListAfterEveryMoveAndRemoval) {
  t_object *p = empty();
  std::vector<t_object *> boxes;
  for (int i = 0; i < 6; ++i) boxes.push_back(box(p, 0));
  // Compares what the boxes say about their neighbours with a plain walk of the list. The first
  // box must have no previous neighbour and the last no next one. The step name goes into the
  // message, since the same check runs after each kind of move.
  auto check = [&](const char *step) {
    const std::vector<t_object *> list = order(p);
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(jbox_get_nextobject(list[i]), i + 1 < list.size() ? list[i + 1] : nullptr) << step << " " << i;
      EXPECT_EQ(jbox_get_prevobject(list[i]), i > 0 ? list[i - 1] : nullptr) << step << " " << i;
    }
  };
  check("made");
  jbox_orderbefore(boxes[0], boxes[5]);
  check("orderbefore");
  jbox_orderafter(boxes[1], boxes[4]);
  check("orderafter");
  jbox_bringtofront(boxes[5]);
  check("bringtofront");
  jbox_sendtoback(boxes[2]);
  check("sendtoback");
  jbox_bringforward(boxes[3]);
  check("bringforward");
  jbox_sendbackward(boxes[4]);
  check("sendbackward");
  jbox_orderincrement(boxes[0]);
  check("orderincrement");
  jbox_orderdecrement(boxes[1]);
  check("orderdecrement");
  // A removal shifts the places of the boxes after it, so the index has to follow. The freed
  // pointer is also taken out of the vector; the boxes at positions 0 to 3 keep their numbers, and
  // the last move below uses two of those.
  t_object *gone = boxes[4];
  freeobject(gone);
  boxes.erase(boxes.begin() + 4);
  EXPECT_EQ(order(p).size(), 5u);
  check("freed");
  jbox_orderbefore(boxes[2], boxes[0]);
  check("orderbefore after a removal");
}

TEST_F(Jbox, AReorderDuringAWalkWaitsForTheMainQueue) {
  t_object *p = empty();
  t_object *a = box(p, 0), *b = box(p, 0);
  // Carries values in and out of the callback. The answer starts at -5, which neither a success
  // nor a refusal returns here, so a callback that never reached box a cannot pass for a success.
  struct Ctx {
    t_object *a;
    t_object *p;
    t_zel_err answer;
    std::vector<t_object *> during;
  } ctx{a, p, -5, {}};
  // Moving a link while linklist_funall is on it would upset the walk. The call therefore answers
  // success at once but leaves the order at b, a for the rest of the walk; the move itself is made
  // when the queue is drained below. The callback captures nothing, so it can become a plain
  // function pointer.
  linklist_funall(rec(p)->boxes, zel::asMethod(+[](t_object *box, Ctx *c) {
                    if (box != c->a) return;
                    c->answer = jbox_sendtoback(c->a);
                    c->during = order(c->p);
                  }),
                  &ctx);
  EXPECT_EQ(ctx.answer, KERR_NONE);
  EXPECT_EQ(ctx.during, (std::vector<t_object *>{b, a}));
  drain();
  EXPECT_EQ(order(p), (std::vector<t_object *>{a, b}));
}

// ---- colours and descriptions ----

TEST_F(Jbox, ColorTakesPaletteIndicesAndValues) {
  t_object *p = empty();
  t_object *x = box(p, boxflag_color);
  // One number is a palette index, three are red, green and blue with alpha filled in as 1, and
  // four include alpha. Index 3 gives 204, 140, 140 over 255, and 99, beyond the palette, gives
  // white.
  struct Row {
    const char *atoms;
    t_zel_err err;
    std::vector<double> rgba;
  } rows[] = {
      {"3", KERR_NONE, {204 / 255.0, 140 / 255.0, 140 / 255.0, 1}},
      {"99", KERR_NONE, {1, 1, 1, 1}},
      {"0.5 0.5 0.5", KERR_NONE, {0.5, 0.5, 0.5, 1}},
      {"1 0 0 0.5", KERR_NONE, {1, 0, 0, 0.5}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.atoms);
    EXPECT_EQ(setAtoms(x, "color", r.atoms), r.err);
    EXPECT_EQ(doubles(x, "color", 4), r.rgba);
  }
  // Two numbers fit none of the forms; the call fails and the colour from the last row, 1 0 0 0.5,
  // stays.
  EXPECT_NE(setAtoms(x, "color", "0.2 0.3"), KERR_NONE);
  EXPECT_EQ(doubles(x, "color", 4), (std::vector<double>{1, 0, 0, 0.5}));
}

TEST_F(Jbox, TheOldColorMessageScalesBytesAndClampsIndices) {
  t_object *p = empty();
  t_object *x = box(p, boxflag_color | boxflag_legacycolor);
  // The message reads its numbers differently from the attribute. 255 0 0 is taken as bytes and
  // becomes 1 0 0, while 0.5 0 0 is already in the unit range and is kept. A lone 20 is an index
  // brought back into the palette, where the attribute answers 99 with white.
  struct Row {
    const char *atoms;
    std::vector<double> rgba;
  } rows[] = {
      {"255 0 0", {1, 0, 0, 1}},
      {"0.5 0 0", {0.5, 0, 0, 1}},
      {"20", {1, 138 / 255.0, 215 / 255.0, 1}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.atoms);
    long n = 0;
    t_atom *atoms = nullptr;
    atom_setparse(&n, &atoms, r.atoms);
    // Sent as a message so that the class's "color" method handles it. atom_setparse allocated the
    // atoms, and they are freed once the call is back.
    typedmess(x, gensym("color"), (short)n, atoms);
    sysmem_freeptr(atoms);
    EXPECT_EQ(doubles(x, "color", 4), r.rgba);
  }
}

TEST_F(Jbox, AnnotationNeedsASymbolAndHintTakesAStringsText) {
  t_object *p = empty();
  t_object *x = box(p, 0);
  t_atom a;
  // Neither a number nor a string object is accepted as an annotation; the setter answers with an
  // error in both cases.
  atom_setlong(&a, 3);
  EXPECT_NE(object_attr_setvalueof(x, gensym("annotation"), 1, &a), KERR_NONE);
  atom_setobj(&a, string_new("words"));
  EXPECT_NE(object_attr_setvalueof(x, gensym("annotation"), 1, &a), KERR_NONE);
  EXPECT_EQ(object_attr_getsym(x, gensym("annotation")), gensym(""));
  // The refused string still belongs to the test, which reads it back out of the atom to free it.
  freeobject(static_cast<t_object *>(atom_getobj(&a)));
  atom_setsym(&a, gensym("a hint"));
  object_attr_setvalueof(x, gensym("hint"), 1, &a);
  EXPECT_EQ(object_attr_getsym(x, gensym("hint")), gensym("a hint"));
  long n = 0;
  t_atom *min = nullptr;
  // The lower limit is stored as a "min" attribute on the attribute "patching_size" itself. It is
  // the limit that turns a 3 by 3 request into 10 by 10 in
  // SizeRulesTakeTheTextsSmallestWidthAndHeight.
  ASSERT_EQ(object_attr_attr_getvalueof(x, gensym("patching_size"), gensym("min"), &n, &min), KERR_NONE);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(atom_getfloat(min), 10.);
  EXPECT_EQ(atom_getfloat(min + 1), 10.);
  sysmem_freeptr(min);
}

TEST_F(Jbox, APainterFileWithoutAScriptEngineLeavesNoPainter) {
  t_object *p = empty();
  t_object *x = box(p, 0);
  // The setter answers without an error even when no painter can be made. Callers have to look for
  // "jspainter" in the obex, as done below, to learn whether there is one.
  EXPECT_EQ(object_attr_setsym(x, gensym("jspainterfile"), gensym("paint.js")), KERR_NONE);
  EXPECT_EQ(object_attr_getsym(x, gensym("jspainterfile")), gensym(""));
  t_object *painter = nullptr;
  EXPECT_NE(object_obex_lookup(x, gensym("jspainter"), &painter), KERR_NONE);
}

// ---- geometry ----

TEST_F(Jbox, SizeGivesAZeroPresentationRectangleTheSizeToo) {
  t_object *p = shown();
  t_object *x = box(p, 0, R"("patching_rect":[10,20,30,40])");
  // "size" replaces the last two values and leaves the position: 10 20 30 40 becomes 10 20 50 60.
  // A presentation rectangle that was all zero receives the size too, at position 0 0. A single
  // number is refused.
  EXPECT_EQ(setAtoms(x, "size", "50 60"), KERR_NONE);
  EXPECT_EQ(rect(x, "presentation_rect"), (std::vector<double>{0, 0, 50, 60}));
  EXPECT_EQ(rect(x, "patching_rect"), (std::vector<double>{10, 20, 50, 60}));
  EXPECT_NE(setAtoms(x, "size", "50"), KERR_NONE);
}

TEST_F(Jbox, PresentationCopiesTheRectangleAndOffZeroesIt) {
  t_object *p = shown();
  std::vector<std::string> log;
  view(p, &log);
  t_object *x = box(p, 0, R"("id":"pr","patching_rect":[10,20,30,40])");
  // Turning presentation on fills the zero presentation rectangle with the patching one, so the
  // box appears at the same place in both.
  object_attr_setlong(x, gensym("presentation"), 1);
  EXPECT_EQ(rect(x, "presentation_rect"), (std::vector<double>{10, 20, 30, 40}));
  // Cleared so that the repeated setting is judged alone; it changes nothing and must not notify.
  log.clear();
  object_attr_setlong(x, gensym("presentation"), 1);
  EXPECT_FALSE(heard(log, "boxnotify presentation pr"));
  // Turning it off forgets the rectangle, so a later switch on starts again from the patching
  // rectangle.
  object_attr_setlong(x, gensym("presentation"), 0);
  EXPECT_EQ(rect(x, "presentation_rect"), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_TRUE(heard(log, "boxnotify presentation pr"));
}

TEST_F(Jbox, FontSizeAndJustificationAreKeptInRange) {
  t_object *p = empty();
  t_object *x = box(p, boxflag_textfield | boxflag_textjustification);
  // The two limits work differently: a font size below the smallest is raised to 4, while an
  // unknown justification falls back to 0 and is not moved to the nearest allowed value.
  object_attr_setfloat(x, gensym("fontsize"), 2);
  EXPECT_EQ(B(x)->fontsize, 4);
  object_attr_setlong(x, gensym("textjustification"), 7);
  EXPECT_EQ(B(x)->textjustification, 0);
  object_attr_setlong(x, gensym("textjustification"), 1);
  // The text field has its own coding in the low three bits of "justification", where the box's 1
  // appears as 4. The mask drops the other bits stored in the same number.
  EXPECT_EQ(object_attr_getlong(B(x)->textfield, gensym("justification")) & 7, 4);
}

TEST_F(Jbox, BoxatomsShowSeparatorsAndDollarArguments) {
  t_object *p = empty();
  // The text comes back as four symbols. The dollar argument is spelled out with a trailing space,
  // and the comma, written against it in the text, stands as an atom of its own.
  t_object *x = box(p, kText, R"("text":"set $1, bang")");
  long n = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(object_attr_getvalueof(x, gensym("boxatoms"), &n, &atoms), KERR_NONE);
  std::vector<std::string> got;
  for (long i = 0; i < n; ++i) got.push_back(atom_getsym(atoms + i)->s_name);
  sysmem_freeptr(atoms);
  EXPECT_EQ(got, (std::vector<std::string>{"set", "$1 ", ",", "bang"}));
  EXPECT_NE(object_attr_getvalueof(box(p, boxflag_textfield), gensym("boxatoms"), &n, &atoms), KERR_NONE);
}

TEST_F(Jbox, APureMoveOfAReadyBoxMakesNoLayoutCall) {
  CaseTextfield table({{"hi", -1, 20, 18, 1, 10, 18}});
  t_object *p = shown();
  t_object *x = box(p, boxflag_textfield, R"("text":"hi","patching_rect":[0,0,40,18])");
  // Making the box has already asked for layouts, so the counter starts again here and counts the
  // move alone.
  table.calls = 0;
  // A position change keeps 40 by 18, so the text need not be measured again. Changing the size
  // below does need it, which proves that the counter would have noticed a call.
  object_attr_setdouble_array(x, gensym("patching_position"), 2, std::vector<double>{30, 40}.data());
  EXPECT_EQ(rect(x, "patching_rect"), (std::vector<double>{30, 40, 40, 18}));
  EXPECT_EQ(table.calls, 0);
  object_attr_setdouble_array(x, gensym("patching_size"), 2, std::vector<double>{60, 18}.data());
  EXPECT_GT(table.calls, 0);
}

TEST_F(Jbox, SizeRulesTakeTheTextsSmallestWidthAndHeight) {
  CaseTextfield table({{"wide", -1, 80, 30, 2, 50, 30}});
  t_object *p = shown();
  t_object *x = box(p, boxflag_textfield, R"("text":"wide")");
  // Both sides are too small for the text. The width 20 is raised to the table's smallest width
  // 50, and the height 5 to the 30 the text needs.
  jbox_setrect(x, gensym("patching_rect"), 0, 0, 20, 5);
  EXPECT_EQ(rect(x, "patching_rect"), (std::vector<double>{0, 0, 50, 30}));
  // No text field: only the "min" of patching_size.
  t_object *plain = box(p, 0);
  jbox_setrect(plain, gensym("patching_rect"), 0, 0, 3, 3);
  EXPECT_EQ(rect(plain, "patching_rect"), (std::vector<double>{0, 0, 10, 10}));
}

TEST_F(Jbox, RelineZeroJoinsATextThatFitsOnOneLine) {
  // Two lines at width 100; 150 wide on one line (below 1.2 x 100 + 100).
  CaseTextfield table({{"two lines", 100, 100, 36, 2, 40, 18}, {"two lines", 40000, 150, 18, 1, 40, 18},
                       {"a much longer text", 100, 100, 36, 2, 40, 18},
                       {"a much longer text", 40000, 400, 18, 1, 40, 18}});
  t_object *p = empty();
  t_object *x = box(p, boxflag_textfield, R"("text":"two lines","patching_rect":[5,6,100,36])");
  t_object *y = box(p, boxflag_textfield, R"("text":"a much longer text","patching_rect":[5,6,100,36])");
  // The patcher is never shown in this test, so its boxes still put layout off. Clearing the bit
  // makes jbox_reline act at once.
  B(x)->state &= ~zel::patcher::kStateLayoutDeferred;
  B(y)->state &= ~zel::patcher::kStateLayoutDeferred;
  // The limit for a box 100 wide is 1.2 x 100 + 100 = 220. The first text needs 150 on one line
  // and the box widens to that; the second needs 400 and its box stays at 100. The height stays at
  // 36 in both, although one line would need only 18.
  jbox_reline(x, gensym("patching_rect"), 0);
  EXPECT_EQ(rect(x, "patching_rect"), (std::vector<double>{5, 6, 150, 36}));
  jbox_reline(y, gensym("patching_rect"), 0);
  EXPECT_EQ(rect(y, "patching_rect"), (std::vector<double>{5, 6, 100, 36}));
}

TEST_F(Jbox, ALineCountWaitsUntilThePatcherIsFirstShown) {
  // One line at 200, three lines at 60: relining to 3 searches down from 200.
  std::vector<zel::test::LayoutCase> cases;
  // One row for each even width from 20 to 400: one line from 150 up, two lines from 80 to 148,
  // and three below 80. The step of 2 means that an odd width has no row of its own.
  for (double w = 20; w <= 400; w += 2) cases.push_back({"t", w, w, w >= 150 ? 18. : 54., w >= 150 ? 1L : w >= 80 ? 2L : 3L, 20, 18});
  CaseTextfield table(cases);
  t_object *p = empty();
  t_object *x = box(p, boxflag_textfield, R"("text":"t","patching_rect":[0,0,200,18],"linecount":3)");
  // The saved line count waits in this obex entry while the patcher has not been shown, and the
  // box keeps its saved width of 200.
  t_object *info = nullptr;
  ASSERT_EQ(object_obex_lookup(x, gensym("boxtextinfo"), &info), KERR_NONE);
  EXPECT_EQ(rect(x, "patching_rect")[2], 200);
  // Stands for the first showing: the waiting line count is applied and the obex entry removed, so
  // it cannot be applied a second time. The width ends at 78, the widest row that breaks the text
  // into three lines.
  jpatcher_update_boxes_before_vis(p);
  EXPECT_NE(object_obex_lookup(x, gensym("boxtextinfo"), &info), KERR_NONE);
  EXPECT_EQ(rect(x, "patching_rect"), (std::vector<double>{0, 0, 78, 54}));
}

TEST_F(Jbox, ScalingTheHeightScalesTheFont) {
  CaseTextfield table({{"s", -1, 30, 18, 1, 10, 18}});
  t_object *p = shown();
  t_object *x = box(p, boxflag_textfield, R"("text":"s","fontsize":12,"patching_rect":[0,0,40,18])");
  // The height goes from 18 to 36, twice as much, so the font goes from 12 to 24. The box without
  // a text field further down has no font to scale and simply takes the rectangle.
  const double taller[4] = {0, 0, 40, 36};
  jbox_setrect_scalefontsize(x, gensym("patching_rect"), taller);
  EXPECT_EQ(B(x)->fontsize, 24);
  t_object *plain = box(p, 0, R"("patching_rect":[0,0,40,18])");
  jbox_setrect_scalefontsize(plain, gensym("patching_rect"), taller);
  EXPECT_EQ(rect(plain, "patching_rect"), (std::vector<double>{0, 0, 40, 36}));
}

// ---- placement and numbering ----

TEST_F(Jbox, InletsAndOutletsArePlacedOnTheEdges) {
  t_object *p = shown();
  t_object *one = box(p, 0, R"("patching_rect":[0,0,20,20])");
  inlet_new(one, nullptr);
  // The box itself then takes no inlet position, and the new proxy is the one placed at index 0.
  B(one)->drawfirstin = 0;
  // Brings the box's own record of inlets and outlets up to date with the kernel's; placement and
  // numbering are answered from the box, so this has to follow the inlet_new and outlet_new calls.
  jbox_io(one);
  double r[4];
  ASSERT_EQ(jbox_ioplacement(one, nullptr, 0, r, nullptr, 0), KERR_NONE);
  EXPECT_EQ(r[0], 6);
  EXPECT_EQ(r[2], 7);
  EXPECT_EQ(r[1], -4);
  t_object *three = box(p, 0, R"("patching_rect":[0,0,100,20])");
  for (int i = 0; i < 3; ++i) outlet_new(three, nullptr);
  jbox_io(three);
  // The outer outlets start 6 in from the sides and are 7 wide, so their centres lie at 6 + 3.5 =
  // 9.5 and 100 - 9.5 = 90.5; the third sits halfway, at 50. The top is 20 - 4 = 16, as inlets
  // stand at -4 over the upper edge.
  const double centres[3] = {9.5, 50, 90.5};
  for (long i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(jbox_ioplacement(three, nullptr, i, r, nullptr, 1), KERR_NONE);
    EXPECT_EQ(r[2], 7);
    EXPECT_DOUBLE_EQ(r[0] + r[2] / 2, centres[i]);
    EXPECT_EQ(r[1], 16);
  }
  EXPECT_EQ(jbox_ioplacement(three, nullptr, 3, r, nullptr, 1), -1);
}

TEST_F(Jbox, InletNumberingFollowsDrawfirstin) {
  t_object *holder = make(doc(PatcherTest::box("newobj", "freeprobe a", "obj-1")));
  t_object *b = jpatcher_getboxfromid(holder, gensym("obj-1"));
  t_object *held = jbox_get_object(b);
  ASSERT_NE(held, nullptr);
  // The proxy is made on the held object, not on the box; jbox_io then carries it over to the box.
  void *proxy = inlet_new(held, nullptr);
  jbox_io(b);
  ASSERT_EQ(B(b)->drawfirstin, 1);
  EXPECT_EQ(jbox_getinlet(b, 0), held);
  EXPECT_EQ(jbox_getinlet(b, 1), proxy);
  EXPECT_EQ(jbox_getinletindex(b, proxy), 1);
  EXPECT_EQ(jbox_numinlets(b), 2);
  // The two functions part ways here. jbox_getinlet counts the inlets that are drawn, so the proxy
  // moves to 0 and index 1 is empty, while jbox_getinletindex goes on giving the proxy 1. The
  // result of one cannot be passed to the other when drawfirstin is 0.
  B(b)->drawfirstin = 0;
  EXPECT_EQ(jbox_getinlet(b, 0), proxy);
  EXPECT_EQ(jbox_getinletindex(b, proxy), 1);
  EXPECT_EQ(jbox_getinlet(b, 1), nullptr);
  B(b)->drawfirstin = 1;
}

// An inlet box stand-in: a box of class "inlet" whose "inlet" attribute
// is the inlet it stands for.
struct InletBox {
  // Has to come first: the code casts between the box's t_object pointer and InletBox in both
  // directions.
  zel::patcher::Box box;
  t_object *inlet;
};

t_class *inletBoxClass() {
  // Built on first use and kept, because a class can be registered once under its name and stays
  // for the process.
  static t_class *c = [] {
    t_class *k = class_new("inlet",
                           zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                             // The constructor captures nothing and so looks its class up by name;
                             // it runs after the registration below, when the lookup succeeds. The
                             // box is then its own object, and jbox_ready comes last because it
                             // announces the box to the patcher.
                             auto *x = static_cast<InletBox *>(object_alloc(class_findbyname(gensym("box"), gensym("inlet"))));
                             jbox_new(&x->box.ob, 0, argc, argv);
                             x->box.object = &x->box.ob;
                             jbox_ready(&x->box.ob);
                             return x;
                           }),
                           zel::asMethod(+[](InletBox *x) { jbox_free(&x->box.ob); }), sizeof(InletBox), nullptr,
                           atomtype_gimme, 0);
    jbox_initclass(k, 0);
    // Exposes the pointer as the attribute "inlet", which is how the patcher code can learn which
    // inlet a box stands for without knowing this struct.
    class_addattr(k, attr_offset_new("inlet", gensym("object"), 0, nullptr, nullptr, offsetof(InletBox, inlet)));
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

TEST_F(Jbox, MovingAnInletBoxLeftOfAnotherSwapsTheHoldersInlets) {
  inletBoxClass();
  // The holder box contains a patcher of its own, so the patcher is the held object and the inlet
  // boxes are made inside it.
  t_object *outer = make(doc(PatcherTest::box("newobj", "sub", "holder", R"(,"patcher":{"boxes":[]})")));
  t_object *holder = jpatcher_getboxfromid(outer, gensym("holder"));
  t_object *sub = jbox_get_object(holder);
  ASSERT_NE(sub, nullptr);
  auto inletBox = [&](const char *json) { return boxOf(gensym("inlet"), sub, json); };
  t_object *first = inletBox(R"({"patching_rect":[10,0,20,20]})");
  t_object *second = inletBox(R"({"patching_rect":[50,0,20,20]})");
  ASSERT_TRUE(first && second);
  // A new proxy goes in at the front of the chain: [right, left].
  void *right = inlet_new(sub, nullptr);
  void *left = inlet_new(sub, nullptr);
  // The left box, at x 10, is given the left proxy and the one at x 50 the right proxy. This has
  // to be in place before jbox_io(holder) reads the inlets.
  reinterpret_cast<InletBox *>(first)->inlet = static_cast<t_object *>(left);
  reinterpret_cast<InletBox *>(second)->inlet = static_cast<t_object *>(right);
  jbox_io(holder);
  // The patcher is no inlet of its box: box inlet 0 is the leftmost inlet box's.
  ASSERT_EQ(jbox_numinlets(holder), 2);
  ASSERT_EQ(jbox_getinlet(holder, 0), left);
  // A placeholder source grows the outlet the cord needs.
  t_object *source = placeholder(outer);
  t_object *cord = jpatcher_newline(outer, source, 0, holder, 0);
  ASSERT_NE(cord, nullptr);
  // Moves the second box from x 50 to 0, left of the first at 10. The holder's inlets must follow
  // the new left to right order, so both proxies change places, in the box and in the kernel's
  // chain. inlet_nth counts the proxies from 1, so 1 is the leftmost.
  jbox_setrect(second, gensym("patching_rect"), 0, 0, 20, 20);
  EXPECT_EQ(jbox_getinlet(holder, 0), right);
  EXPECT_EQ(jbox_getinlet(holder, 1), left);
  EXPECT_EQ(inlet_nth(sub, 1), right);
  EXPECT_EQ(jpatchline_get_inletnum(cord), 1) << "the cord follows its inlet";
}

// ---- connection order and rules ----

struct Receiver {
  t_object ob;
  // Points to the test's own vector, which therefore has to outlive the outlet_bang call. The
  // class has no constructor, so the test fills in this field and the name right after
  // object_alloc.
  std::vector<std::string> *log;
  const char *name;
};

t_class *receiverClass() {
  static t_class *c = [] {
    t_class *k = class_new("testreceiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
    // A receiver records its name when banged, so the log gives the order in which the outlet
    // reached its receivers.
    class_addmethod(k, zel::asMethod(+[](Receiver *x) { x->log->push_back(x->name); }), "bang", 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(Jbox, ReceiversFurtherRightAndLowerHearFirst) {
  t_object *p = empty();
  t_object *source = box(p, 0, R"("patching_rect":[0,0,30,20])");
  void *out = outlet_new(source, nullptr);
  jbox_io(source);
  std::vector<std::string> log;
  struct Place {
    const char *name;
    double x, y;
  } places[] = {{"left", 10, 100}, {"right", 200, 100}, {"high", 100, 50}, {"low", 100, 150}, {"tie", 100, 150}};
  for (const Place &pl : places) {
    const std::string json = "\"patching_rect\":[" + std::to_string(pl.x) + "," + std::to_string(pl.y) + ",30,20]";
    t_object *d = box(p, 0, json);
    auto *r = static_cast<Receiver *>(object_alloc(receiverClass()));
    r->log = &log;
    r->name = pl.name;
    // Makes the receiver the box's object, which lets the sort find the box, and with it the
    // position, that belongs to a connected receiver.
    B(d)->object = &r->ob;
    ASSERT_EQ(outlet_add(out, r), 0);
    // Sorted after each connection, as the receivers are added in an order that is not the
    // expected one.
    jbox_sort_outlet(source, out);
  }
  outlet_bang(out);
  // The larger x hears first: "right" at 200, then the three at 100, then "left" at 10. Among the
  // three, the lower ones at y 150 come before "high" at 50. "low" and "tie" share one position,
  // and there the box made later goes first.
  EXPECT_EQ(log, (std::vector<std::string>{"right", "tie", "low", "high", "left"}));
  // Undoes the wiring by hand. A receiver is taken off the outlet before it is freed, and the
  // box's pointer is cleared, so neither the outlet nor the box keeps a freed object when the
  // patcher goes. The source is passed over, and the loop ends at the null past the last box.
  for (long i = 0; auto *b = B(static_cast<t_object *>(linklist_getindex(rec(p)->boxes, i))); ++i)
    if (b->object && b->object != &b->ob) {
      outlet_rm(out, b->object);
      freeobject(b->object);
      b->object = nullptr;
    }
}

struct Acceptor {
  t_object ob;
  // What the object replies when asked about a connection; the test changes it between calls.
  long answer;
};

TEST_F(Jbox, ConnectionRulesAskTheKernelAndTheSourcesObject) {
  t_object *p = empty();
  t_object *s = box(p, 0), *d = box(p, 0);
  outlet_new(s, nullptr);
  jbox_io(s);
  // Lets the box itself count as inlet 0, so the destination has an inlet without a proxy being
  // made.
  B(d)->drawfirstin = 1;
  EXPECT_EQ(jbox_outletcanconnecttoinlet(d, s, 0, 0), 1);
  // The source has a single outlet, so index 1 is refused and 0 accepted. A box connected to
  // itself and negative indices are refused further down as well.
  EXPECT_EQ(jbox_outletcanconnect(d, s, 1), 0);
  EXPECT_EQ(jbox_outletcanconnect(d, s, 0), 1);
  EXPECT_EQ(jbox_outletcanconnecttoinlet(s, s, 0, 0), 0);
  EXPECT_EQ(jbox_outletcanconnecttoinlet(d, s, -1, -1), 0);

  static t_class *acceptor = [] {
    t_class *k = class_new("testacceptor", nullptr, nullptr, sizeof(Acceptor), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Acceptor *x, t_object *, long, long, void *, void *) -> void * {
                      return (void *)(t_ptr_int)x->answer;
                    }),
                    "connectionaccept", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *a = static_cast<Acceptor *>(object_alloc(acceptor));
  // With an object that answers "connectionaccept" behind the source, a connection the other rules
  // allow still depends on the reply: 0 forbids it and 1 permits it.
  B(s)->object = &a->ob;
  a->answer = 0;
  EXPECT_EQ(jbox_outletcanconnecttoinlet(d, s, 0, 0), 0);
  a->answer = 1;
  EXPECT_EQ(jbox_outletcanconnecttoinlet(d, s, 0, 0), 1);
  // The box is made its own object again before the acceptor is freed, so its pointer does not
  // outlive the object.
  B(s)->object = s;
  freeobject(&a->ob);
}

// ---- dynamic inlets and the box path ----

TEST_F(Jbox, DynamicInletsChangeInsideTheBracketsWhileTheMirrorIsWalked) {
  t_object *holder = make(doc(PatcherTest::box("newobj", "freeprobe d", "dyn")));
  t_object *b = jpatcher_getboxfromid(holder, gensym("dyn"));
  std::vector<std::string> heardHere;
  view(holder, &heardHere);
  t_object *other = placeholder(holder);
  // The cord ends at inlet 0, which stays in place through the changes below; its number must
  // therefore still be 0 at the end.
  t_object *cord = jpatcher_newline(holder, other, 0, b, 0);
  ASSERT_NE(cord, nullptr);
  t_object *held = jbox_get_object(b);
  std::atomic<bool> stop{false};
  std::atomic<long> walks{0};
  // Each round adds an inlet in one pair of brackets and deletes it in the next, so the count
  // swings between one and two and ends where it began. The main thread meanwhile walks the same
  // inlets.
  std::thread changer([&] {
    for (int i = 0; i < 200; ++i) {
      object_method(b, gensym("dynlet_begin"));
      void *in = inlet_new(held, nullptr);
      object_method(b, gensym("dynlet_end"));
      object_method(b, gensym("dynlet_begin"));
      inlet_delete(in);
      object_method(b, gensym("dynlet_end"));
    }
    stop = true;
  });
  // At least one walk, even when the changer finishes first.
  do {
    // The walk holds the critical section so that the inlets cannot change between two calls. It
    // stops at the first null and has to find at least the held object.
    critical_enter(nullptr);
    long n = 0;
    for (long k = 0; jbox_getinlet(b, k); ++k) ++n;
    EXPECT_GE(n, 1);
    critical_exit(nullptr);
    ++walks;
  } while (!stop);
  changer.join();
  EXPECT_GT(walks.load(), 0);
  // One more inlet is added and kept after the thread has ended, which makes the final count of
  // two certain: the object and one proxy.
  object_method(b, gensym("dynlet_begin"));
  inlet_new(held, nullptr);
  object_method(b, gensym("dynlet_end"));
  EXPECT_EQ(jbox_numinlets(b), 2);
  // The notifications wait in the main queue, so the patcher hears of the changes only after this.
  drain();
  EXPECT_TRUE(heard(heardHere, "boxnotify inletoutlet dyn"));
  EXPECT_EQ(jpatchline_get_inletnum(cord), 0);
  EXPECT_TRUE(heard(heardHere, "linenotify linechanged")) << "the cord was renumbered";
}

struct Instances {
  t_object ob;
  // Needed for object_obex_store below: class_obexoffset_set tells the kernel that the object's
  // obex lives at this offset.
  void *obex;
  t_object *patchers[3];
};

TEST_F(Jbox, TheBoxPathNamesEveryLevelAndTheInstance) {
  t_object *top = empty();
  t_object *outer = box(top, 0, R"("id":"obj-3")");
  t_object *middle = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  // Links the middle patcher to the box that stands for it one level up; the path follows this
  // link to reach "obj-3".
  rec(middle)->box = outer;
  t_object *poly = box(middle, 0, R"("id":"obj-12")");
  static t_class *instances = [] {
    t_class *k = class_new("testinstances", nullptr, nullptr, sizeof(Instances), nullptr, 0);
    class_obexoffset_set(k, offsetof(Instances, obex));
    // Answers with the place of a patcher among the three, counted from 1, so that null can mean
    // that the patcher is not held here.
    class_addmethod(k, zel::asMethod(+[](Instances *x, t_object *patcher) -> void * {
                      for (long i = 0; i < 3; ++i)
                        if (x->patchers[i] == patcher) return (void *)(t_ptr_int)(i + 1);
                      return nullptr;
                    }),
                    "getindex", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *holder = static_cast<Instances *>(object_alloc(instances));
  // Under "#B" an object keeps the box it sits in. With the assoc link set below, this leads from
  // the inner patcher through the holder to "obj-12".
  object_obex_store(holder, gensym("#B"), poly);
  t_object *inner = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  // The second slot, so "getindex" answers 2 and the path shows "obj-12.2".
  holder->patchers[1] = inner;
  rec(inner)->assoc = &holder->ob;
  t_object *leaf = box(inner, 0, R"("id":"obj-7")");
  // From the inside out: the leaf is obj-7, its patcher is instance 2 of the object in obj-12, and
  // that box lies in the patcher of obj-3. The levels are joined by "::". A box in the top patcher
  // has its bare id as path.
  EXPECT_EQ(jbox_get_boxpath(leaf), gensym("obj-3::obj-12.2::obj-7"));
  EXPECT_EQ(jbox_get_boxpath(outer), gensym("obj-3"));
  // Taken down from the inside out. The middle patcher's link to outer is cleared before it is
  // freed, because outer belongs to the top patcher and must still be there afterwards.
  freeobject(inner);
  freeobject(&holder->ob);
  rec(middle)->box = nullptr;
  freeobject(middle);
}

// ---- redraw and text from other threads ----

TEST_F(Jbox, ANegativeViewCountIsReportedAndNothingElse) {
  t_object *p = empty();
  t_object *x = box(p, 0);
  rec(p)->visibleviews = -1;
  // Empties the console first, so the line found below can only come from the redraw.
  console_.take();
  jbox_redraw(x);
  bool posted = false;
  for (const auto &line : console_.take()) posted |= line.text == "patcher visviews negative";
  EXPECT_TRUE(posted);
  // The request itself is still recorded on the box, although the count is reported as wrong.
  EXPECT_EQ(B(x)->redrawlevel, zel::patcher::kRedrawBox);
  rec(p)->visibleviews = 0;
}

TEST_F(Jbox, TextAtomsFromAnotherThreadReachTheFieldOnTheMainThread) {
  t_object *p = empty();
  t_object *x = box(p, kText, R"("text":"one")");
  EXPECT_STREQ(static_cast<const char *>(object_method(B(x)->textfield, gensym("getptr"))), "one");
  t_atom a;
  atom_setsym(&a, gensym("two"));
  atombuf_replace(&B(x)->textatoms, nullptr, 1, &a);
  // The thread has been joined, so the call is over, and yet the field still shows "one": off the
  // main thread the update is put in the queue, and the text changes when it is drained.
  std::thread([&] { jbox_updatetextfield_safe(x, 1); }).join();
  EXPECT_STREQ(static_cast<const char *>(object_method(B(x)->textfield, gensym("getptr"))), "one");
  drain();
  EXPECT_STREQ(static_cast<const char *>(object_method(B(x)->textfield, gensym("getptr"))), "two");
}

}  // namespace

namespace {

// Whether an object is a box is remembered per class: a class set up as a
// box class after its objects were asked about is then seen as one, and a
// class that is not one stays unseen whatever was asked before.
TEST_F(Jbox, AClassSetUpAsBoxClassLaterIsSeenAsOne) {
  // Large enough for a t_jbox, so the memory has the right size even though neither class has been
  // set up as a box class yet.
  struct Plain {
    t_jbox box;
  };
  t_class *late = class_new("jbox_test_late", nullptr, nullptr, sizeof(Plain), nullptr, atomtype_gimme, 0);
  t_class *never = class_new("jbox_test_never", nullptr, nullptr, sizeof(Plain), nullptr, atomtype_gimme, 0);
  ASSERT_TRUE(late && never);
  // Both classes go into the "box" name space, which by itself does not make their objects boxes;
  // jbox_initclass does.
  class_register(gensym("box"), late);
  class_register(gensym("box"), never);
  auto *a = static_cast<t_object *>(object_alloc(late));
  auto *b = static_cast<t_object *>(object_alloc(never));
  ASSERT_TRUE(a && b);
  // Asked several times so that a "no" has surely been remembered before the class changes.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(zel::patcher::asBox(a), nullptr);
    EXPECT_EQ(zel::patcher::asBox(b), nullptr);
  }
  // Has to replace the remembered "no" for this class and leave the one for the other class
  // standing.
  jbox_initclass(late, 0);
  EXPECT_EQ(zel::patcher::asBox(a), reinterpret_cast<t_jbox *>(a));
  EXPECT_EQ(zel::patcher::asBox(b), nullptr);
  // A second thread must get the new answer too, which covers an answer remembered separately for
  // each thread.
  std::thread other([&] { EXPECT_EQ(zel::patcher::asBox(a), reinterpret_cast<t_jbox *>(a)); });
  other.join();
  freeobject(a);
  freeobject(b);
}

}  // namespace
