// Mapping mode and learning, the edit steps and their undo, and the table
// following its parameters' names, ranges and modes.

#include <thread>

#include "tests/parameters/mapping/mapping_testing.h"
#include "zel/jbox.h"
#include "zel/object_attr.h"

using namespace zel::test;
using namespace zel::mapping;

namespace {

class MappingLearn : public MappingTest {
 protected:
  void SetUp() override {
    MappingTest::SetUp();
    // Learning also depends on which first half came last, so each test starts without one.
    parameter_map_reset_fourteenbit();
  }
  // Mapping mode for the type, with the box of the id focused.
  void learnFor(t_object *p, const char *type, const char *id) {
    // Needs patcherWith first, because that creates view_. A failed ASSERT returns only from this
    // helper.
    ASSERT_EQ(parameter_map_mappingenabled(p, gensym(type), 1), 0);
    // Written straight to the field, so no line is logged. It comes after mapping mode is on, so a
    // focus message sent while switching cannot replace it.
    view_->focus = id ? boxOf(p, id) : nullptr;
  }
};

TEST_F(MappingLearn, MappingModeTellsTheViewsWithTheSourcesColour) {
  t_object *p = patcherWith({"cutoff"});
  // An unknown source is refused before any view hears of it.
  EXPECT_EQ(parameter_map_mappingenabled(p, gensym("nosuchsource"), 1), -1);
  EXPECT_TRUE(viewHeard_.empty());
  ASSERT_EQ(parameter_map_mappingenabled(p, gensym("key"), 1), 0);
  ASSERT_EQ(viewHeard_.size(), 1u);
  EXPECT_EQ(viewHeard_[0], "mappingenabled 1 key");
  t_parameter_map_source *key = parameter_map_global_source(gensym("key"));
  EXPECT_EQ(view_->colour[0], key->color[0]);
  EXPECT_EQ(view_->colour[3], 1);
  t_symbol *type = nullptr;
  EXPECT_EQ(parameter_map_ismapping(p, &type), 1);
  // Symbols are unique per name, so comparing pointers compares names.
  EXPECT_EQ(type, gensym("key"));
  ASSERT_EQ(parameter_map_mappingenabled(p, nullptr, 0), 0);
  EXPECT_EQ(viewHeard_.back(), "mappingenabled 0 (null)");
  EXPECT_EQ(view_->colour[0], 1);
  EXPECT_EQ(view_->colour[1], 0);
  EXPECT_EQ(parameter_map_ismapping(p, &type), 0);
  EXPECT_EQ(type, gensym(""));
}

TEST_F(MappingLearn, LearningAControlMakesAMappingOfTheParametersRange) {
  t_object *p = patcherWith({"cutoff"});
  learnFor(p, "midi", "obj-1");
  // This event is used up by learning. The same control sent again finds its mapping filed already
  // and drives the parameter, although the box still has the focus.
  midi(3, 7, 100);
  t_parameter_mapinfo *r = mapping(p, "midi", "cutoff");
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->srcname->s_name, "7.ctrl.0.chan.midi");
  EXPECT_EQ(r->min, 0);
  EXPECT_EQ(r->max, 127);
  EXPECT_EQ(r->flags, 2);
  // Learning took the event: the parameter did not move.
  EXPECT_EQ(valueOf(p, "cutoff"), 0);
  // The same control moved again drives the parameter.
  midi(3, 7, 100);
  EXPECT_NEAR(valueOf(p, "cutoff"), 100, 1e-9);
  // Without a learning focus events drive their parameters.
  view_->focus = nullptr;
  midi(3, 7, 20);
  EXPECT_NEAR(valueOf(p, "cutoff"), 20, 1e-9);
  // Only the learning made a step; the events that moved the value did not.
  EXPECT_EQ(controller_.steps(), 1u);
}

TEST_F(MappingLearn, LearningAnotherControlReplacesItInOneUndoStep) {
  t_object *p = patcherWith({"cutoff"});
  file(p, "midi", "7.ctrl.0.chan.midi", "cutoff", 10, 90, "pickup 2 trigger 1 scale 2.0");
  learnFor(p, "midi", "obj-1");
  // Drops whatever was recorded so far, so the list below holds only what the next event causes.
  controller_.calls.clear();
  midi(3, 8, 1);
  t_parameter_mapinfo *r = mapping(p, "midi", "cutoff");
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->srcname->s_name, "8.ctrl.0.chan.midi");
  // Only the source changes: range and pickup are carried over from the mapping that was replaced.
  EXPECT_EQ(r->min, 10);
  EXPECT_EQ(r->pickup, 2u);
  EXPECT_EQ(controller_.calls,
            (std::vector<std::string>{"begin mapping_create_wrapper", "delete", "create", "end 0"}));
  // One undo reverses both calls of the wrapper: the new mapping is removed, then the old one is
  // filed again from the copy made before its deletion, with its range and modes.
  controller_.undo();
  r = mapping(p, "midi", "cutoff");
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->srcname->s_name, "7.ctrl.0.chan.midi");
  EXPECT_EQ(r->min, 10);
  EXPECT_EQ(r->max, 90);
  EXPECT_EQ(r->exponent, 2);
  EXPECT_EQ(r->trigger, 1u);
  EXPECT_EQ(r->pickup, 2u);
}

TEST_F(MappingLearn, TheMostSignificantHalfDoesNotRelearnAFourteenBitMapping) {
  t_object *p = patcherWith({"cutoff"});
  file(p, "midi", "7.ctrl14.0.chan.midi", "cutoff", 0, 127);
  learnFor(p, "midi", "obj-1");
  t_midiportinfo port{};
  // Controller 7 is the first half of the pair already mapped, so taking it for a new 7-bit
  // control would destroy the mapping.
  midi(3, 7, 64, 0, &port);
  EXPECT_STREQ(mapping(p, "midi", "cutoff")->srcname->s_name, "7.ctrl14.0.chan.midi");
  // 39 = 7 + 32 completes the pair. As the pair is mapped already, it drives the parameter: 64 *
  // 128 = 8192 of 16383 gives about 63.5.
  midi(3, 39, 0, 0, &port);
  EXPECT_STREQ(mapping(p, "midi", "cutoff")->srcname->s_name, "7.ctrl14.0.chan.midi");
  EXPECT_NEAR(valueOf(p, "cutoff"), 127.0 * (64 * 128) / 16383, 1e-6);
  // A 14-bit pair learnt over a 7-bit mapping of its first half replaces it.
  file(p, "midi", "9.ctrl.0.chan.midi", "cutoff", 0, 127);
  midi(3, 9, 1, 0, &port);
  EXPECT_STREQ(mapping(p, "midi", "cutoff")->srcname->s_name, "9.ctrl.0.chan.midi");
  // Controller 9 alone matched the 7-bit mapping. Its second half, 41 = 9 + 32, shows it to be a
  // pair, and the mapping is replaced.
  midi(3, 41, 1, 0, &port);
  EXPECT_STREQ(mapping(p, "midi", "cutoff")->srcname->s_name, "9.ctrl14.0.chan.midi");
}

TEST_F(MappingLearn, BackspaceDeletesTheFocusedParametersMapping) {
  t_object *p = patcherWith({"cutoff", "reso"});
  file(p, "midi", "7.ctrl.0.chan.midi", "cutoff", 0, 127);
  // The same key is mapped to a second parameter, which would jump to 127 if the key got past
  // learning.
  file(p, "key", "0.modifiers.-7.code.key", "reso", 0, 127, "trigger 1");
  learnFor(p, "midi", "obj-1");
  key(true, 8, 22, 0, -7);
  EXPECT_EQ(mapping(p, "midi", "cutoff"), nullptr);
  // Learning took the key: its own mapping did not fire.
  EXPECT_EQ(valueOf(p, "reso"), 0);
  controller_.undo();
  EXPECT_NE(mapping(p, "midi", "cutoff"), nullptr);
  // With a modifier it is an ordinary key.
  file(p, "key", "2.modifiers.-7.code.key", "reso", 0, 127, "trigger 1");
  key(true, 8, 22, 2, -7);
  EXPECT_NE(mapping(p, "midi", "cutoff"), nullptr);
  EXPECT_EQ(valueOf(p, "reso"), 127);
}

TEST_F(MappingLearn, LearningOnAnotherThreadFilesAtOnceAndStepsOnTheMainThread) {
  t_object *p = patcherWith({"cutoff"});
  learnFor(p, "midi", "obj-1");
  // The whole dispatch runs on this thread, and the join makes the table's state settled before it
  // is checked.
  std::thread t([] { midi(3, 7, 100); });
  t.join();
  // The mapping can be used at once, but the controller has heard nothing until runQueue runs the
  // deferred call on the main thread.
  ASSERT_NE(mapping(p, "midi", "cutoff"), nullptr);
  EXPECT_TRUE(controller_.calls.empty());
  runQueue();
  ASSERT_EQ(controller_.calls, std::vector<std::string>{"create"});
  EXPECT_EQ(controller_.threads.back(), std::this_thread::get_id());
  // Filing came before the step here, and the undo still removes the mapping.
  controller_.undo();
  EXPECT_EQ(mapping(p, "midi", "cutoff"), nullptr);
}

TEST_F(MappingLearn, ARangeChangeResetsMappingsThatNoLongerFit) {
  t_object *p = patcherWith({"a", "b", "c"});
  file(p, "midi", "1.ctrl.0.chan.midi", "a", 10, 90);
  file(p, "midi", "2.ctrl.0.chan.midi", "b", 90, 10);
  file(p, "midi", "3.ctrl.0.chan.midi", "c", 30, 40);
  // The new range is narrower than the first two mappings, which end up on its full extent with b
  // still running downwards. The third, 30..40, lies inside it and is kept.
  for (const char *id : {"obj-1", "obj-2", "obj-3"}) setAttr(rec(p, id), "parameter_range", "20 80");
  auto range = [&](const char *name) {
    t_parameter_mapinfo *r = mapping(p, "midi", name);
    // A missing mapping becomes the text "none", which fails the comparison without a null record
    // being read.
    return r ? std::to_string((int)r->min) + ".." + std::to_string((int)r->max) : std::string("none");
  };
  EXPECT_EQ(range("a"), "20..80");
  EXPECT_EQ(range("b"), "80..20");
  EXPECT_EQ(range("c"), "30..40");
}

TEST_F(MappingLearn, ARenameKeepsTheMappingsAndParameterModeOffRemovesThem) {
  t_object *p = patcherWith({"cutoff", "reso"});
  file(p, "midi", "1.ctrl.0.chan.midi", "cutoff", 5, 50, "trigger 2");
  file(p, "key", "97.char.key", "cutoff", 0, 127);
  setAttr(rec(p, "obj-1"), "parameter_longname", "brightness");
  // The rename reaches the table only after the parameters are gathered again and the queue has
  // run. The mappings of both sources then move to the new name.
  gatherSwap(p);
  runQueue();
  EXPECT_EQ(mapping(p, "midi", "cutoff"), nullptr);
  t_parameter_mapinfo *r = mapping(p, "midi", "brightness");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->min, 5);
  EXPECT_EQ(r->trigger, 2u);
  EXPECT_NE(mapping(p, "key", "brightness"), nullptr);
  // Events reach the parameter under its new name.
  midi(3, 1, 127);
  // The top of the control's travel gives the mapping's own max, 50, not the parameter's 127.
  EXPECT_NEAR(valueOf(p, "brightness"), 50, 1e-9);

  file(p, "midi", "2.ctrl.0.chan.midi", "reso", 0, 127);
  // Counted just before the change, to show that this removal leaves no undo step.
  size_t steps = controller_.steps();
  object_attr_setlong(jbox_get_object(boxOf(p, "obj-2")), gensym("parameter_enable"), 0);
  runQueue();
  EXPECT_EQ(mapping(p, "midi", "reso"), nullptr);
  EXPECT_EQ(controller_.steps(), steps);
}

TEST_F(MappingLearn, DeletingAllIsOneStepWhoseUndoRestoresTheTable) {
  t_object *p = patcherWith({"cutoff", "reso"});
  file(p, "midi", "1.ctrl.0.chan.midi", "cutoff", 5, 50);
  file(p, "key", "97.char.key", "reso", 0, 127);
  size_t steps = controller_.steps();
  // A null source stands for every source, so the MIDI and the key mapping go together in one
  // step.
  ASSERT_EQ(parameter_map_deletemaps(p, nullptr), 0);
  EXPECT_EQ(controller_.steps(), steps + 1);
  EXPECT_EQ(parameter_map_mapcount_forsource(p, gensym("midi")), 0);
  EXPECT_EQ(parameter_map_mapcount_forsource(p, gensym("key")), 0);
  controller_.undo();
  // The min of 5 shows that the undo brings back the settings, not just the pairing.
  ASSERT_NE(mapping(p, "midi", "cutoff"), nullptr);
  EXPECT_EQ(mapping(p, "midi", "cutoff")->min, 5);
  EXPECT_NE(mapping(p, "key", "reso"), nullptr);
}

TEST_F(MappingLearn, TheBoxMenuDeletesOneMapping) {
  t_object *p = patcherWith({"cutoff"});
  file(p, "midi", "1.ctrl.0.chan.midi", "cutoff", 5, 50);
  // The parameter is mapped, but not from this source, so 255 is returned and the MIDI mapping
  // stays for the next call.
  EXPECT_EQ(parameter_map_deletemap_forsource(p, gensym("key"), gensym("cutoff")), 255);
  EXPECT_EQ(parameter_map_deletemap_forsource(p, gensym("midi"), gensym("cutoff")), 0);
  EXPECT_EQ(mapping(p, "midi", "cutoff"), nullptr);
}

TEST_F(MappingLearn, WindowEditsChangeOneMappingAsUndoableSteps) {
  t_object *p = patcherWith({"cutoff", "reso"});
  file(p, "midi", "1.ctrl.0.chan.midi", "cutoff", 0, 127);
  t_parameter_mapinfo *old = mapping(p, "midi", "cutoff");
  // A plain struct copy that shares its symbols with the original. It is never passed to
  // mapinfo_free, and the original is freed in TearDown.
  t_parameter_mapinfo changed = *old;
  EXPECT_EQ(parameter_map_updatemap(p, old, &changed), -1);  // nothing changed
  changed.min = 10;
  changed.steps = 4;
  ASSERT_EQ(parameter_map_updatemap(p, old, &changed), 0);
  EXPECT_EQ(mapping(p, "midi", "cutoff")->min, 10);
  EXPECT_EQ(mapping(p, "midi", "cutoff")->steps, 4);
  // Both fields were changed by one call, so one undo takes them back.
  controller_.undo();
  EXPECT_EQ(mapping(p, "midi", "cutoff")->min, 0);
  // A readable name moves the mapping to another control.
  t_parameter_mapinfo *moved = nullptr;
  // The 0 selects the source name, while the 1 used further down selects the parameter. Channels
  // count from 1 in the readable name and from 0 in the stored one, so "CC#9/2" becomes
  // 9.ctrl.1.chan.midi.
  ASSERT_EQ(parameter_map_updatesrcdst(p, mapping(p, "midi", "cutoff"), gensym("CC#9/2"), 0, &moved), 0);
  ASSERT_NE(moved, nullptr);
  EXPECT_STREQ(moved->srcname->s_name, "9.ctrl.1.chan.midi");
  // The record handed back belongs to the caller, unlike those from mapping(). Passing nullptr, as
  // below, declines it.
  mapinfo_free(moved);
  // A name that cannot be a controller is refused, and the mapping keeps its source.
  EXPECT_EQ(parameter_map_updatesrcdst(p, mapping(p, "midi", "cutoff"), gensym("CC#999"), 0, nullptr), -1);
  // And a parameter name to another parameter.
  ASSERT_EQ(parameter_map_updatesrcdst(p, mapping(p, "midi", "cutoff"), gensym("reso"), 1, nullptr), 0);
  // The mapping is moved, not duplicated: the old parameter no longer has one.
  EXPECT_EQ(mapping(p, "midi", "cutoff"), nullptr);
  EXPECT_NE(mapping(p, "midi", "reso"), nullptr);
}

}  // namespace
