// Visibility of content, the selections, the atom lists and snapshots.
#include "tests/patcherview/canvas_testing.h"
#include "patcher/jpatchline_internal.h"
#include "zel/jpatchline.h"

namespace zel::test::canvas {
namespace {

class CanvasVisibility : public CanvasTest {};

TEST_F(CanvasVisibility, LockedHidesHiddenBoxesAndPutsCordsUnderBoxes) {
  t_object *p = patcher();
  t_object *a = placeholder(p, 10, 10);
  t_object *b = placeholder(p, 10, 100);
  connect(p, a, b);
  object_attr_setlong(b, gensym("hidden"), 1);
  view(p);
  setLong("locked", 0);
  settle();
  // An unlocked view still shows a hidden box, so that it can be edited. Only locking takes it
  // away.
  EXPECT_TRUE(viewOf(b)->isVisible());
  auto *content = canvas().getContentComponent();
  // A higher child index is nearer the front, so cords lie over boxes while the patcher is
  // unlocked and under them once it is locked.
  EXPECT_GT(content->getIndexOfChildComponent(canvas().getCordLayer()),
            content->getIndexOfChildComponent(canvas().getBoxLayer()));
  setLong("locked", 1);
  settle();
  EXPECT_FALSE(viewOf(b)->isVisible());
  EXPECT_TRUE(viewOf(a)->isVisible());
  EXPECT_LT(content->getIndexOfChildComponent(canvas().getCordLayer()),
            content->getIndexOfChildComponent(canvas().getBoxLayer()));
}

TEST_F(CanvasVisibility, PresentationShowsOnlyPresentationBoxesAndNoCords) {
  t_object *p = patcher();
  t_object *a = placeholder(p, 10, 10);
  t_object *b = placeholder(p, 10, 100);
  t_object *cord = connect(p, a, b);
  object_attr_setlong(a, gensym("presentation"), 1);
  view(p);
  // Presentation mode has to look the same locked and unlocked. Each round also leaves the mode
  // again, so the next one starts from the patching view and the return is checked as well.
  for (long locked : {0L, 1L}) {
    setLong("locked", locked);
    setLong("presentation", 1);
    settle();
    EXPECT_TRUE(viewOf(a)->isVisible()) << locked;
    EXPECT_FALSE(viewOf(b)->isVisible()) << locked;
    // The cord goes although one of its ends stays visible.
    EXPECT_FALSE(viewOfCord(cord)->isVisible()) << locked;
    EXPECT_FALSE(canvas().getPatchingToolsLayer()->isVisible());
    setLong("presentation", 0);
    settle();
    EXPECT_TRUE(viewOf(b)->isVisible());
    EXPECT_TRUE(viewOfCord(cord)->isVisible());
    EXPECT_TRUE(canvas().getPatchingToolsLayer()->isVisible());
  }
}

TEST_F(CanvasVisibility, IgnoreclickAndTheBackgroundLayerTakeClicksAsTheModeSays) {
  t_object *p = patcher();
  t_object *a = box(p, 10, 10, 40, 20, R"(,"ignoreclick":1)");
  view(p);
  bool self = false, children = false;
  setLong("locked", 1);
  settle();
  // The first result tells whether the component itself takes clicks, the second whether its
  // children may.
  viewOf(a)->getInterceptsMouseClicks(self, children);
  EXPECT_FALSE(self);
  canvas().getBackgroundLayer()->getInterceptsMouseClicks(self, children);
  EXPECT_TRUE(children);
  setLong("locked", 0);
  settle();
  viewOf(a)->getInterceptsMouseClicks(self, children);
  // "ignoreclick" counts in a locked view only. Unlocked, the box takes clicks again and can be
  // selected and moved.
  EXPECT_TRUE(self);
  object_attr_setlong(p, gensym("bglocked"), 1);
  // The update is called directly after the attribute is set, so the check does not depend on when
  // a change to the patcher reaches the view.
  canvas().updateVisibilityOfContent(false);
  canvas().getBackgroundLayer()->getInterceptsMouseClicks(self, children);
  EXPECT_FALSE(children);
}

TEST_F(CanvasVisibility, AnimatedChangesEndWhereImmediateOnesDo) {
  t_object *p = patcher();
  // The two rectangles differ in place and size, 40 by 20 at (10, 10) against 60 by 30 at (200,
  // 150), so going into presentation has to move and resize the view.
  t_object *a = box(p, 10, 10, 40, 20, R"(,"presentation":1,"presentation_rect":[200,150,60,30])");
  view(p);
  setLong("locked", 0);
  settle();
  // With a time of 0 the first change is immediate. Its bounds are the reference for the animated
  // change further down.
  object_attr_setlong(p, gensym("boxanimatetime"), 0);
  setLong("presentation", 1);
  settle();
  const auto immediate = viewOf(a)->getBounds();
  setLong("presentation", 0);
  settle();
  object_attr_setlong(p, gensym("boxanimatetime"), 150);
  // The timed change starts only after the box has been painted, so the animation check does not
  // hang on whether a first paint has happened yet.
  ASSERT_TRUE(ui::pumpUntil([&] { return viewOf(a)->hasBeenPainted(); }));
  setLong("presentation", 1);
  // This has to be asked before settling, because the animation is over by then.
  EXPECT_TRUE(juce::Desktop::getInstance().getAnimator().isAnimating(viewOf(a)));
  settle();
  EXPECT_EQ(viewOf(a)->getBounds(), immediate);
  // The box must also end fully opaque, so no fade may be left half done.
  EXPECT_EQ(viewOf(a)->getAlpha(), 1.0f);
}

// ---- the selection

class CanvasSelection : public CanvasTest {
 protected:
  // Three boxes in a row: the first has a scripting name, the third belongs to the presentation,
  // the second has neither. The client is attached last, so the changes made while building the
  // patcher are not among the notifications it hears.
  void SetUp() override {
    CanvasTest::SetUp();
    p_ = patcher();
    a_ = box(p_, 10, 10, 40, 20, R"(,"varname":"alpha")");
    b_ = box(p_, 100, 10, 40, 20);
    c_ = box(p_, 200, 10, 40, 20, R"(,"presentation":1)");
    view(p_);
    setLong("locked", 0);
    settle();
    attachClient();
  }
  // Asks the box's own view, not the canvas's set, so these checks also show that the two agree.
  bool selected(t_object *b) { return viewOf(b)->isSelected(); }
  t_object *p_, *a_, *b_, *c_;
};

TEST_F(CanvasSelection, KeepingASelectedBoxSendsNothingForIt) {
  select({a_});
  ASSERT_TRUE(selected(a_));
  clearHeard();
  // The first box is in both the old and the new selection. One notification is expected, not two
  // or three, so the set is not emptied and filled again.
  select({a_, b_});
  EXPECT_TRUE(selected(a_));
  EXPECT_TRUE(selected(b_));
  EXPECT_EQ(heardCount("attr_modified selectedboxes"), 1);  // b only
  clearHeard();
  select({b_});
  EXPECT_FALSE(selected(a_));
  EXPECT_EQ(heardCount("attr_modified selectedboxes"), 1);  // a only
}

TEST_F(CanvasSelection, ByObjectScriptingNameOrId) {
  t_atom list[2];
  atom_setsym(&list[0], gensym("alpha"));
  // One entry is a scripting name and the other a box id. Both are symbols, and the view has to
  // find the box behind each.
  atom_setsym(&list[1], jbox_get_id(b_));
  object_attr_setvalueof(&view_->ob, gensym("selectedboxes"), 2, list);
  EXPECT_TRUE(selected(a_));
  EXPECT_TRUE(selected(b_));
  // A count of 0 and a null pointer ask the getter for a block of its own, which the caller then
  // has to free.
  long n = 0;
  t_atom *out = nullptr;
  object_attr_getvalueof(&view_->ob, gensym("selectedboxes"), &n, &out);
  ASSERT_EQ(n, 2);
  // Boxes set by name or id come back as objects, in the order in which they were given.
  EXPECT_EQ(atom_getobj(&out[0]), a_);
  EXPECT_EQ(atom_getobj(&out[1]), b_);
  sysmem_freeptr(out);
}

// A box view that refuses selection through the canSelect hook.
class Unselectable : public BoxComponent {
 public:
  using BoxComponent::BoxComponent;
  bool canSelect() override { return false; }
};

TEST_F(CanvasSelection, AViewThatCannotBeSelectedNeverStays) {
  // A second view on a box that already has one. It goes straight into the set below, so the
  // refusal has to happen when the set takes an item, not in the calls that build a selection.
  Unselectable v(canvas(), b_);
  clearHeard();
  canvas().getSelectedBoxSet().addToSelection(&v);
  EXPECT_EQ(canvas().getSelectedBoxSet().getNumSelected(), 0);
  EXPECT_FALSE(v.isSelected());
  // No notification either: a client must not hear of a selection that did not last.
  EXPECT_EQ(heardCount("attr_modified selectedboxes"), 0);
}

TEST_F(CanvasSelection, LockingEmptiesBoth) {
  t_object *cord = connect(p_, placeholder(p_, 10, 200), placeholder(p_, 10, 260));
  // The cord was made after the view opened, so its view has to be created before it can be looked
  // up.
  settle();
  select({a_, b_});
  t_atom c = obj(cord);
  canvas().setSelectedLines(1, &c);
  ASSERT_TRUE(viewOfCord(cord)->isSelected());
  setLong("locked", 1);
  // There is no settle in between: both sets are empty as soon as the attribute has been set.
  EXPECT_EQ(canvas().getSelectedBoxSet().getNumSelected(), 0);
  EXPECT_EQ(canvas().getSelectedLineSet().getNumSelected(), 0);
}

TEST_F(CanvasSelection, PresentationKeepsOnlyPresentationBoxes) {
  t_object *cord = connect(p_, placeholder(p_, 10, 200), placeholder(p_, 10, 260));
  settle();
  select({a_, c_});
  t_atom ca = obj(cord);
  canvas().setSelectedLines(1, &ca);
  setLong("presentation", 1);
  settle();
  EXPECT_FALSE(selected(a_));
  EXPECT_TRUE(selected(c_));
  EXPECT_EQ(canvas().getSelectedLineSet().getNumSelected(), 0);
  // Entering the mode dropped the cord above. Here the cord is selected while the mode is already
  // on, which has to be refused as well.
  canvas().setSelectedLines(1, &ca);
  EXPECT_EQ(canvas().getSelectedLineSet().getNumSelected(), 0);
  // Boxes are filtered one by one: the two outside the presentation are left out, and the third is
  // still selected.
  select({a_, b_, c_});
  EXPECT_FALSE(selected(a_));
  EXPECT_FALSE(selected(b_));
  EXPECT_TRUE(selected(c_));
}

TEST_F(CanvasSelection, ASelectedCordComesToTheFrontAndUpdatesBadges) {
  t_object *x = placeholder(p_, 10, 200), *y = placeholder(p_, 10, 260), *z = placeholder(p_, 100, 260);
  t_object *first = connect(p_, x, y);
  t_object *second = connect(p_, x, z);
  settle();
  auto *layer = canvas().getCordLayer();
  // The first cord starts at the back of the layer, so the move to the front that is checked below
  // is a real one.
  ASSERT_EQ(layer->getIndexOfChildComponent(viewOfCord(first)), 0);
  t_atom a = obj(first);
  clearHeard();
  canvas().setSelectedLines(1, &a);
  // The last child of a component is the one in front.
  EXPECT_EQ(layer->getIndexOfChildComponent(viewOfCord(first)), layer->getNumChildComponents() - 1);
  EXPECT_EQ(heardCount("attr_modified selectedlines"), 1);
  // A disabled cord's badge appears once a selection change updates it.
  auto *rec = reinterpret_cast<zel::patcher::Patchline *>(first);
  // Writing the field directly sends no notification, so the badge can only come from the
  // selection change that follows.
  rec->disabled = 1;
  t_atom both[2] = {obj(first), obj(second)};
  // The first cord was selected before and stays so, and only the second is new. The badge on the
  // first shows that cords already selected are updated too.
  canvas().setSelectedLines(2, both);
  EXPECT_NE(viewOfCord(first)->getBadge(), nullptr);
  EXPECT_EQ(viewOfCord(second)->getBadge(), nullptr);
  // Puts the record back as it was before the fixture takes the patcher down.
  rec->disabled = 0;
}

// ---- atom lists

class CanvasLists : public CanvasSelection {};

TEST_F(CanvasLists, LeadingAndTrailingEmptyAtomsInANewBlock) {
  select({a_, b_});
  long n = 0;
  t_atom *atoms = nullptr;
  // The last two arguments are the numbers of empty atoms before and after the boxes, so two boxes
  // need 1 + 2 + 1 = 4. With a null pointer passed in, the block is newly allocated and freed
  // below.
  ASSERT_EQ(canvas().getSelectedBoxes(&n, &atoms, 1, 1), KERR_NONE);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(atoms[0].a_type, atomtype_nothing);
  EXPECT_EQ(atom_getobj(&atoms[1]), a_);
  EXPECT_EQ(atom_getobj(&atoms[2]), b_);
  EXPECT_EQ(atoms[3].a_type, atomtype_nothing);
  sysmem_freeptr(atoms);
}

TEST_F(CanvasLists, ACapacityTooSmallWritesNothing) {
  select({a_, b_});
  t_atom room[3];
  // A value that no box atom has, so any write into the array shows.
  for (auto &r : room) atom_setlong(&r, 77);
  // With an array passed in, the count is its capacity on entry. One leading atom and two boxes
  // need 3, so 2 is refused and 3 is just enough.
  long n = 2;
  t_atom *atoms = room;
  EXPECT_EQ(canvas().getSelectedBoxes(&n, &atoms, 1, 0), KERR_GENERIC);
  for (auto &r : room) EXPECT_EQ(atom_getlong(&r), 77);
  n = 3;
  EXPECT_EQ(canvas().getSelectedBoxes(&n, &atoms, 1, 0), KERR_NONE);
  // On success the count holds the number of atoms written, the empty one included.
  EXPECT_EQ(n, 3);
  EXPECT_EQ(atom_getobj(&room[2]), b_);
}

TEST_F(CanvasLists, MappingModeGivesNothing) {
  select({a_});
  setLong("ismappingenabled", 1);
  // The count and the pointer start at values other than 0 and null, which shows that a refused
  // call resets both. A caller that ignores the error then finds an empty list, not its old data.
  long n = 5;
  t_atom dummy;
  t_atom *atoms = &dummy;
  EXPECT_EQ(canvas().getSelectedBoxes(&n, &atoms), KERR_GENERIC);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(atoms, nullptr);
  n = 5;
  atoms = &dummy;
  EXPECT_EQ(canvas().getSelectedLines(&n, &atoms), KERR_GENERIC);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(atoms, nullptr);
}

TEST_F(CanvasLists, HiddenBoxes) {
  long n = 9;
  t_atom *atoms = nullptr;
  // Having no hidden boxes is reported as an error with an empty list, not as success with a count
  // of 0.
  EXPECT_EQ(canvas().getHiddenBoxes(&n, &atoms), KERR_GENERIC);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(atoms, nullptr);
  t_atom list[2] = {obj(a_), obj(c_)};
  canvas().setHiddenBoxes(2, list);
  ASSERT_EQ(canvas().getHiddenBoxes(&n, &atoms), KERR_NONE);
  ASSERT_EQ(n, 2);
  // In view order.
  std::vector<t_object *> expected;
  // The expected order is taken from the canvas's own list of views, since the order of the boxes
  // passed in need not match it.
  for (auto &v : canvas().getBoxViews())
    if (v->getObject() == a_ || v->getObject() == c_) expected.push_back(v->getObject());
  EXPECT_EQ(atom_getobj(&atoms[0]), expected[0]);
  EXPECT_EQ(atom_getobj(&atoms[1]), expected[1]);
  EXPECT_EQ(object_attr_getlong(b_, gensym("hidden")), 0);
  sysmem_freeptr(atoms);
  canvas().setHiddenBoxes(0, nullptr);
  EXPECT_EQ(canvas().getHiddenBoxes(&n, &atoms), KERR_GENERIC);
}

TEST_F(CanvasLists, AutoLockUnselectedFollowsTheViewTheBoxAndTheObject) {
  // With no view given, the answer is the setting of the patcher view alone.
  EXPECT_FALSE(canvas().getAutoLockUnselected(nullptr));
  EXPECT_FALSE(canvas().getAutoLockUnselected(viewOf(a_)));
  setLong("autolockunselected", 1);
  EXPECT_TRUE(canvas().getAutoLockUnselected(nullptr));
  EXPECT_TRUE(canvas().getAutoLockUnselected(viewOf(a_)));
  object_attr_setlong(a_, gensym("ignoreclick"), 1);
  // A box that ignores clicks is left out even though the setting is on.
  EXPECT_FALSE(canvas().getAutoLockUnselected(viewOf(a_)));
  refuseAutoLock() = true;
  EXPECT_FALSE(canvas().getAutoLockUnselected(viewOf(b_)));
}

// ---- snapshots

class CanvasSnapshot : public CanvasTest {};

TEST_F(CanvasSnapshot, SelectedOnlyDrawsTheSelectionWithoutHighlightAndRestoresEverything) {
  t_object *p = patcher();
  t_object *a = box(p, 20, 20, 40, 20);
  t_object *b = box(p, 120, 20, 40, 20);
  // This box is hidden from the start and lies to the right of the area drawn. It is there for the
  // check that restoring does not simply show every box.
  t_object *c = box(p, 220, 20, 40, 20, R"(,"hidden":1)");
  view(p);
  setLong("locked", 1);
  settle();
  // Selecting comes after locking, because locking would empty the selection.
  select({a});
  ASSERT_TRUE(viewOf(a)->isSelected());
  const t_rect area{0, 0, 200, 80};
  juce::Image image = canvas().createPatcherSnapshot(&area, true, true);
  ASSERT_TRUE(image.isValid());
  EXPECT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, 200, 80));
  // The selected box's border is drawn, the other box is not, and there is
  // no selection outline around the selected one: those pixels show the
  // content's background, as a spot far from every box does.
  const juce::Colour background = image.getPixelAt(190, 75);
  EXPECT_NE(image.getPixelAt(20, 30), background);
  EXPECT_EQ(image.getPixelAt(120, 30), background);
  EXPECT_EQ(image.getPixelAt(17, 30), background);
  // Everything as before.
  EXPECT_TRUE(viewOf(a)->isSelected());
  EXPECT_FALSE(viewOf(b)->isSelected());
  EXPECT_EQ(object_attr_getlong(a, gensym("hidden")), 0);
  EXPECT_EQ(object_attr_getlong(b, gensym("hidden")), 0);
  // The hidden state goes back to what it was for each box, so this one stays hidden.
  EXPECT_EQ(object_attr_getlong(c, gensym("hidden")), 1);
  EXPECT_TRUE(viewOf(b)->isVisible());
  // The whole content without an area.
  EXPECT_EQ(canvas().createPatcherSnapshot(nullptr, false, false).getBounds(),
            canvas().getContentComponent()->getLocalBounds());
}

TEST_F(CanvasSnapshot, AFailedImageStillRestoresEverything) {
  t_object *p = patcher();
  t_object *a = box(p, 20, 20, 40, 20);
  t_object *b = box(p, 120, 20, 40, 20);
  view(p);
  setLong("locked", 1);
  settle();
  select({a});
  // An area that lies wholly outside the content gives no image.
  const t_rect outside{50000, 50000, 10, 10};
  juce::Image image = canvas().createPatcherSnapshot(&outside, true, true);
  // Passes for an invalid image and also for a valid one whose first pixel is fully transparent;
  // only visible content there fails.
  EXPECT_FALSE(image.isValid() && image.getPixelAt(0, 0).getAlpha() > 0);
  // The selection and the hidden flags must be put back even when drawing gives nothing.
  EXPECT_TRUE(viewOf(a)->isSelected());
  EXPECT_EQ(object_attr_getlong(b, gensym("hidden")), 0);
  EXPECT_TRUE(viewOf(b)->isVisible());
}

TEST_F(CanvasSnapshot, ACordIsHiddenOnlyWhenOneEndIsUnselected) {
  t_object *p = patcher();
  t_object *x = placeholder(p, 20, 20), *y = placeholder(p, 20, 100), *z = placeholder(p, 120, 100);
  // With x and y selected, this cord has both ends in the selection. The other ends at z, which is
  // not selected.
  t_object *inside = connect(p, x, y);
  t_object *across = connect(p, x, z);
  view(p);
  setLong("locked", 0);
  settle();
  select({x, y});
  // One list and one client for each cord, so that the notifications of the two can be told apart.
  // The clients write into these locals and are therefore detached and freed before the test ends.
  std::vector<std::string> insideHeard, acrossHeard;
  auto *ci = static_cast<Client *>(object_alloc(class_findbyname(gensym("nobox"), gensym("cvclient"))));
  auto *ca = static_cast<Client *>(object_alloc(class_findbyname(gensym("nobox"), gensym("cvclient"))));
  ci->heard = &insideHeard;
  ca->heard = &acrossHeard;
  object_attach_byptr_register(ci, inside, gensym("nobox"));
  object_attach_byptr_register(ca, across, gensym("nobox"));
  canvas().createPatcherSnapshot(nullptr, true, true);
  object_detach_byptr(ci, inside);
  object_detach_byptr(ca, across);
  freeobject(&ci->ob);
  freeobject(&ca->ob);
  // The cord across was hidden for the image and shown again; the one
  // inside the selection never was.
  EXPECT_EQ(acrossHeard, (std::vector<std::string>{"attr_modified hidden 1", "attr_modified hidden 0"}));
  // Restoring sets the flag on this cord as well, which gives the single "hidden 0". A "hidden 1"
  // before it would mean that the cord had been hidden for the image.
  EXPECT_EQ(insideHeard, (std::vector<std::string>{"attr_modified hidden 0"}));
  EXPECT_EQ(jpatchline_get_hidden(inside), 0);
  EXPECT_EQ(jpatchline_get_hidden(across), 0);
  EXPECT_TRUE(viewOf(x)->isSelected());
  EXPECT_TRUE(viewOf(y)->isSelected());
}

}  // namespace
}  // namespace zel::test::canvas
