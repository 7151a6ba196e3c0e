// The shared drag object and the drop target: the token, collecting and
// applying drop actions with a stand-in receiver, the action menu, hovering,
// and the drags of other programs (files and texts through the callbacks
// JUCE's own drag support calls).
#include "zel/jdrag.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/core/object_method_internal.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "uikit/DragRecipient.h"
#include "uikit/jdrag_internal.h"
#include "uikit/jpopupmenu_internal.h"
#include "uikit/clue_testing.h"
#include "zel/host/symbols.h"
#include "zel/md5.h"
#include "zel/zel.h"

namespace {

namespace ui = zel::test::ui;

t_symbol *S(const char *s) { return gensym(s); }
// Message arguments arrive as pointers that carry plain integers, so the value goes back through
// the pointer-sized t_atom_long before it is narrowed to long.
long L(void *p) { return (long)reinterpret_cast<t_atom_long>(p); }

// The receiver that stands in for a patcher or a box: it offers the actions
// it is told to and logs every message.
struct Receiver {
  // The object header has to stay the first member: object_alloc returns the address that is cast
  // to Receiver *, and the kernel treats that same address as a t_object.
  t_object ob;
  // Borrowed from the fixture, which must set it before the first message arrives, because note()
  // writes through it unchecked.
  std::vector<std::string> *log;
  long accept, could, actions, iterate, reask, freeOnDrop;
};

void note(Receiver *x, const std::string &line) { x->log->push_back(line); }

// The class is built and registered on the first call and kept in the static, so each later call
// gets the same class back.
t_class *receiverClass() {
  static t_class *c = [] {
    t_class *k = class_new("uikit_test_dropreceiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
    // Registers a captureless lambda as an untyped (atomtype_cant) method. Its signature must
    // match what the sender passes, since nothing checks the arguments.
    auto cant = [k](auto f, const char *name) { class_addmethod(k, zel::asMethod(f), name, atomtype_cant, 0); };
    cant(+[](Receiver *x, _jdrag *drag, void *) -> void * {
      note(x, "acceptsdrag");
      // The %s is replaced by the dragged item's name when the menu is built: with an item called
      // toggle the first entry reads "Open toggle here".
      static const char *texts[] = {"Open %s here", "Read %s as text", "Third"};
      for (long i = 0; i < x->actions && i < 3; ++i) {
        if (x->iterate)
          jdrag_add_iterated(drag, nullptr, S("test_apply"), texts[i], reinterpret_cast<void *>(i));
        else
          jdrag_add(drag, nullptr, S("test_apply"), texts[i], reinterpret_cast<void *>(i));
      }
      // The number of actions added and the answer are independent, so a test can offer actions
      // and still refuse, or accept with none.
      return reinterpret_cast<void *>(x->accept);
    }, "acceptsdrag");
    cant(+[](Receiver *x, _jdrag *, void *) -> void * {
      note(x, "couldacceptdrag");
      return reinterpret_cast<void *>(x->could);
    }, "couldacceptdrag");
    cant(+[](Receiver *x, _jdrag *, void *, void *source, void *px, void *py) {
      note(x, "dragenter " + std::to_string(L(px)) + " " + std::to_string(L(py)) + (source ? " source" : ""));
    }, "dragenter");
    // The last argument points to a flag of the sender. Writing 1 there has acceptsdrag sent again
    // after this move; leaving it alone keeps the actions already collected.
    cant(+[](Receiver *x, _jdrag *, void *, void *, void *px, void *py, long *again) {
      note(x, "dragmove " + std::to_string(L(px)) + " " + std::to_string(L(py)));
      if (x->reask) *again = 1;
    }, "dragmove");
    cant(+[](Receiver *x, _jdrag *) { note(x, "dragexit"); }, "dragexit");
    cant(+[](Receiver *x, _jdrag *) { note(x, "dragfail"); }, "dragfail");
    // Actions are not applied by the drop target itself but by this handler calling
    // jdrag_process_drop, so an "apply" line follows a "dragdrop" line in the log. With freeOnDrop
    // the handler must return at once, as x is gone after freeobject.
    cant(+[](Receiver *x, _jdrag *drag, void *, void *, void *px, void *py) {
      note(x, "dragdrop " + std::to_string(L(px)) + " " + std::to_string(L(py)));
      if (x->freeOnDrop) {
        freeobject(&x->ob);
        return;
      }
      jdrag_process_drop(drag, &x->ob, nullptr, nullptr, nullptr, (double)L(px), (double)L(py));
    }, "dragdrop");
    // data is the number given when the action was added and index is the dragged item, so "apply
    // 1 item 0" means the second action ran on the first item.
    cant(+[](Receiver *x, _jdrag *, void *index, void *, void *data) {
      note(x, "apply " + std::to_string(L(data)) + " item " + std::to_string(L(index)));
    }, "test_apply");
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

// A dragged thing with a role and a name; it may clear the select flag.
struct Thing {
  t_object ob;
  t_symbol *dragrole, *name;
  long keepUnselected;
};

t_class *thingClass() {
  static t_class *c = [] {
    t_class *k = class_new("uikit_test_dragthing", nullptr, nullptr, sizeof(Thing), nullptr, 0);
    // The role is exposed as an attribute that reads the struct field directly, which is why a
    // null field stands for an item without a role.
    class_addattr(k, attr_offset_new("dragrole", S("symbol"), 0, nullptr, nullptr, offsetof(Thing, dragrole)));
    class_addmethod(k, zel::asMethod(+[](Thing *x, t_symbol **out) { *out = x->name; }), "getname", atomtype_cant, 0);
    // The flag is handed over by address. Only a thing with keepUnselected writes 0 to it; the
    // others leave the sender's value in place.
    class_addmethod(k, zel::asMethod(+[](Thing *x, t_atom_long *flag) {
                      if (x->keepUnselected) *flag = 0;
                    }),
                    "selectdropped", atomtype_cant, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

// A null role gives an item without one, while the name must not be null. The caller owns the
// result and releases it with freeobject.
Thing *newThing(const char *role, const char *name) {
  auto *t = static_cast<Thing *>(object_alloc(thingClass()));
  t->dragrole = role ? S(role) : nullptr;
  t->name = S(name);
  return t;
}

// A drop target component whose receiver the test chooses.
class Target : public juce::Component, public DragRecipient {
 public:
  explicit Target(t_object *receiver) : DragRecipient(this), receiver_(receiver) {}
  t_object *getDragReceiver() override { return receiver_; }
  t_object *getDragReference() override { return nullptr; }

 private:
  // Not owned. The receiver has to outlive the target, or at least the last callback made on it.
  t_object *receiver_;
};

using Details = juce::DragAndDropTarget::SourceDetails;

class Jdrag : public ::testing::Test {
 protected:
  // The GUI is started before anything else because the things and the receiver below need a
  // running kernel for their symbols and classes.
  void SetUp() override {
    ui::startGui();
    jdrag_initclass();
    thing.reset(newThing("object", "toggle"));
    rx = static_cast<Receiver *>(object_alloc(receiverClass()));
    rx->log = &log;
    rx->accept = 1;
    target = std::make_unique<Target>(&rx->ob);
    target->setBounds(0, 0, 300, 200);
    // Stands in for the user at the menu: instead of waiting for a click, the menu code calls this
    // lambda, which records the entries and returns menuAnswer, the chosen item ID, or 0 for a
    // dismissed menu. The records are cleared on each call, so they describe the latest menu,
    // while menus counts them all.
    setDarkStyleMenuChooser([this](const juce::PopupMenu &m, juce::Point<int>) {
      ++menus;
      shown.clear();
      texts.clear();
      icons.clear();
      for (juce::PopupMenu::MenuItemIterator it(m); it.next();) {
        const auto &item = it.getItem();
        shown.push_back({item.itemID, item.isEnabled, item.isTicked});
        texts.push_back(item.text.toStdString());
        // An entry without a bitmap image still pushes a null image, so icons, texts and shown
        // keep the same indices.
        auto *d = dynamic_cast<juce::DrawableImage *>(item.image.get());
        icons.push_back(d ? d->getImage() : juce::Image());
      }
      return menuAnswer;
    });
  }
  // The order matters. The chooser goes first because its lambda holds this, and the target goes
  // before the receiver it points to. The final jdrag_new empties the shared drag while thing is
  // still alive, since the fixture's members are destroyed only after TearDown.
  void TearDown() override {
    setDarkStyleMenuChooser(nullptr);
    target.reset();
    if (rx && !rxFreed) freeobject(&rx->ob);
    jdrag_new();
  }
  // Starts a new shared drag holding only thing and describes it the way a drag inside the program
  // does, with the token as description. Each call empties the previous drag, so details from an
  // earlier call then refer to the new content. The point is local to the target.
  Details internal(juce::Point<int> p = {10, 20}) {
    _jdrag *d = jdrag_new();
    jdrag_addsource(d, &thing->ob, 0);
    return Details(juce::String(jdrag_tostring(d)), nullptr, p);
  }
  // Compares whole lines, so "dragdrop" alone does not match "dragdrop 10 20".
  bool heard(const std::string &line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  long count(const std::string &line) const { return (long)std::count(log.begin(), log.end(), line); }

  std::vector<std::string> log;
  Receiver *rx = nullptr;
  bool rxFreed = false;
  std::unique_ptr<Target> target;
  // Made once the kernel runs.
  std::unique_ptr<Thing, void (*)(Thing *)> thing{nullptr, [](Thing *t) { freeobject(&t->ob); }};
  int menus = 0, menuAnswer = 0;
  struct Shown {
    int itemID;
    bool isEnabled, isTicked;
  };
  std::vector<Shown> shown;
  std::vector<std::string> texts;
  std::vector<juce::Image> icons;
};

// ---- the token

TEST_F(Jdrag, TheTokenIsTheAddressAndOnlyItNamesTheDrag) {
  _jdrag *d = jdrag_new();
  char expected[64];
  std::snprintf(expected, sizeof expected, "%p", static_cast<void *>(d));
  EXPECT_STREQ(jdrag_tostring(d), expected);
  EXPECT_EQ(jdrag_fromstring(expected), d);
  char other[64];
  // A well-formed address, but not the one of the shared object; it must be turned down like any
  // other text rather than being dereferenced.
  std::snprintf(other, sizeof other, "%p", static_cast<void *>(reinterpret_cast<char *>(d) + 16));
  // Begins with the valid token, so it shows that the whole text has to match and not just a
  // readable prefix.
  const std::string trailing = std::string(expected) + "x";
  for (const char *text : std::vector<const char *>{other, "0x10", "12", "", "hello", " ", trailing.c_str()}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(jdrag_fromstring(text), nullptr);
    log.clear();
    const Details details{juce::String(text), nullptr, {5, 5}};
    EXPECT_FALSE(target->isInterestedInDragSource(details));
    target->itemDragEnter(details);
    target->itemDragMove(details);
    target->itemDropped(details);
    target->itemDragExit(details);
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(jdrag_fromstring(nullptr), nullptr);
}

TEST_F(Jdrag, ANewDragIsTheSharedObjectEmptiedAndFreesWhatItOwned) {
  // A colour drag creates its own item, which the drag then owns; this gives the test something
  // that emptying the drag must free.
  jdrag_fromstring(jdrag_color_tostring(S("bgcolor"), 0, ps_, 0, 1, 0, 0, 1));
  _jdrag *d = zel::uikit::drag::instance();
  ASSERT_EQ(jdrag_itemcount(d), 1);
  t_object *owned = jdrag_getobject(d, 0);
  // The watcher can tell later that the item was deleted without the test touching the freed
  // memory.
  t_object *watcher = objectdeletionwatcher_new(owned);
  d->forcemenu = 1;
  jdrag_add(d, nullptr, S("test_apply"), "x", nullptr);
  _jdrag *again = jdrag_new();
  EXPECT_EQ(again, d);
  EXPECT_EQ(jdrag_itemcount(again), 0);
  EXPECT_EQ(jdrag_actioncount(again), 0);
  EXPECT_EQ(again->hash, nullptr);
  EXPECT_EQ(again->forcemenu, 0);
  EXPECT_TRUE(objectdeletionwatcher_wasobjectdeleted(watcher));
  freeobject(watcher);
  // The not-owned source stays.
  jdrag_addsource(again, &thing->ob, 0);
  jdrag_new();
  EXPECT_EQ(thing->name, S("toggle"));
}

TEST_F(Jdrag, WithoutAReceiverEveryCallbackDoesNothing) {
  Target none(nullptr);
  const Details details = internal();
  EXPECT_FALSE(none.isInterestedInDragSource(details));
  none.itemDragEnter(details);
  EXPECT_FALSE(none.isHovering());
  none.itemDropped(details);
  EXPECT_FALSE(none.isInterestedInFileDrag({"/tmp"}));
  none.filesDropped({"/tmp"}, 1, 1);
  EXPECT_FALSE(none.isInterestedInTextDrag("https://example.com"));
  EXPECT_TRUE(log.empty());
}

// ---- collecting

TEST_F(Jdrag, AcceptsDragCollectsAFreshListEachTime) {
  // Two offers per collection and two collections: the count must be 2 and not 4, so the old list
  // is dropped before the receiver is asked again.
  rx->actions = 2;
  const Details details = internal();
  EXPECT_TRUE(target->isInterestedInDragSource(details));
  EXPECT_TRUE(target->isInterestedInDragSource(details));
  EXPECT_EQ(jdrag_actioncount(jdrag_fromstring(details.description.toString().toRawUTF8())), 2);
  EXPECT_FALSE(heard("couldacceptdrag"));
}

TEST_F(Jdrag, CouldAcceptKeepsTheTargetInterestedWithoutActions) {
  rx->accept = 0;
  const Details details = internal();
  EXPECT_FALSE(target->isInterestedInDragSource(details));
  rx->could = 1;
  EXPECT_TRUE(target->isInterestedInDragSource(details));
  // Both calls reach couldacceptdrag because acceptsdrag answered 0 each time; only the second
  // answer, 1, keeps the target interested.
  EXPECT_EQ(count("couldacceptdrag"), 2);
}

TEST_F(Jdrag, AMoveThatAsksHasTheActionsCollectedAgain) {
  rx->actions = 1;
  const Details details = internal({30, 40});
  target->isInterestedInDragSource(details);
  log.clear();
  target->itemDragMove(details);
  EXPECT_EQ(log, std::vector<std::string>({"dragmove 30 40"}));
  rx->reask = 1;
  log.clear();
  target->itemDragMove(details);
  EXPECT_EQ(log, std::vector<std::string>({"dragmove 30 40", "acceptsdrag"}));
  // Still 1 after the second collection, so the repeated acceptsdrag replaced the action and did
  // not append it.
  EXPECT_EQ(jdrag_actioncount(jdrag_fromstring(details.description.toString().toRawUTF8())), 1);
}

TEST_F(Jdrag, AnEnterWithoutActionsHoversAndChecksEvery500Ms) {
  rx->accept = 0;
  rx->could = 1;
  const Details details = internal({7, 8});
  target->isInterestedInDragSource(details);
  target->itemDragEnter(details);
  EXPECT_TRUE(heard("dragenter 7 8"));
  EXPECT_TRUE(target->isHovering());
  EXPECT_EQ(target->getTimerInterval(), 500);
  // The test sends no move itself, so the dragmove lines must come from the hover timer. Two ticks
  // take about 1000 ms, and the 3000 ms limit leaves room for a slow machine.
  ASSERT_TRUE(ui::pumpUntil([&] { return std::count_if(log.begin(), log.end(), [](const std::string &l) {
                                           return l.rfind("dragmove", 0) == 0;
                                         }) >= 2; }, 3000));
  target->itemDragExit(details);
  EXPECT_FALSE(target->isHovering());
  EXPECT_FALSE(target->isTimerRunning());
  EXPECT_TRUE(heard("dragexit"));
}

TEST_F(Jdrag, AHoverEndsWhenItsSourceComponentIsDeleted) {
  rx->accept = 0;
  auto source = std::make_unique<juce::Component>();
  _jdrag *d = jdrag_new();
  jdrag_addsource(d, &thing->ob, 0);
  target->itemDragEnter(Details(juce::String(jdrag_tostring(d)), source.get(), {1, 1}));
  ASSERT_TRUE(target->isHovering());
  source.reset();
  log.clear();
  // Longer than one 500 ms tick, because it is the tick that notices the missing source. The hover
  // then ends silently: the log stays empty, without even a dragexit.
  ui::pump(700);
  EXPECT_FALSE(target->isHovering());
  EXPECT_FALSE(target->isTimerRunning());
  EXPECT_TRUE(log.empty());
}

// ---- dropping

TEST_F(Jdrag, ADropWithoutActionsFails) {
  rx->accept = 0;
  rx->could = 1;
  const Details details = internal();
  target->isInterestedInDragSource(details);
  // Being interested through couldacceptdrag is not enough for a drop: with no action collected
  // the receiver gets dragfail in place of dragdrop.
  target->itemDropped(details);
  EXPECT_TRUE(heard("dragfail"));
  EXPECT_FALSE(heard("dragdrop 10 20"));
}

TEST_F(Jdrag, OneActionIsAppliedWithoutAMenuEvenWithOption) {
  rx->actions = 1;
  const Details details = internal();
  const unsigned alt = ui::xKeycode("Alt_L");
  for (bool option : {false, true}) {
    SCOPED_TRACE(option);
    log.clear();
    if (option) ui::xtestKey(alt, true);
    // The simulated key has to travel through the event queue before OptionKeyDown can report it.
    ui::pump(20);
    ASSERT_EQ(OptionKeyDown() != 0, option);
    target->isInterestedInDragSource(details);
    target->itemDropped(details);
    if (option) ui::xtestKey(alt, false);
    EXPECT_TRUE(heard("apply 0 item 0"));
  }
  ui::pump(20);
  EXPECT_EQ(menus, 0);
}

TEST_F(Jdrag, TwoActionsShowTheMenuWithOptionOrForceMenu) {
  rx->actions = 2;
  Details details = internal();
  target->isInterestedInDragSource(details);
  target->itemDropped(details);
  // With two actions but neither option nor forcemenu, the first action is applied without asking.
  EXPECT_EQ(menus, 0);
  EXPECT_TRUE(heard("apply 0 item 0"));

  // forcemenu, the second item chosen.
  _jdrag *d = jdrag_fromstring(details.description.toString().toRawUTF8());
  // Set on the shared object after it was filled. Collecting actions again does not clear it, as
  // only a new drag resets it, so it also holds for the dismissed menu below.
  d->forcemenu = 1;
  menuAnswer = 2;
  log.clear();
  target->isInterestedInDragSource(details);
  target->itemDropped(details);
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(texts, std::vector<std::string>({"Open toggle here", "Read toggle as text"}));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].itemID, 1);
  EXPECT_EQ(shown[1].itemID, 2);
  EXPECT_TRUE(shown[0].isEnabled);
  EXPECT_FALSE(shown[0].isTicked);
  // An action without a colour still has an icon 10 pixels wide, fully transparent, so the texts
  // of all entries line up.
  EXPECT_EQ(icons[0].getWidth(), 10);
  EXPECT_EQ(icons[0].getPixelAt(5, 5).getAlpha(), 0);
  // Menu IDs start at 1 because 0 means dismissed, so the answer 2 stands for action index 1.
  EXPECT_EQ(log.back(), "apply 1 item 0");

  // Dismissed: nothing applied.
  menuAnswer = 0;
  log.clear();
  target->isInterestedInDragSource(details);
  target->itemDropped(details);
  EXPECT_EQ(menus, 2);
  EXPECT_FALSE(heard("apply 0 item 0"));
  EXPECT_FALSE(heard("apply 1 item 0"));

  // Option without forcemenu.
  d->forcemenu = 0;
  menuAnswer = 1;
  const unsigned alt = ui::xKeycode("Alt_L");
  ui::xtestKey(alt, true);
  ui::pump(20);
  target->isInterestedInDragSource(details);
  target->itemDropped(details);
  ui::xtestKey(alt, false);
  ui::pump(20);
  EXPECT_EQ(menus, 3);
  EXPECT_EQ(log.back(), "apply 0 item 0");
}

TEST_F(Jdrag, AColourActionShowsItsColourAsASquare) {
  // A colour drag's item has a "color" attribute to read from.
  Thing *swatch = newThing("x", "y");
  _jdrag *d = jdrag_fromstring(jdrag_color_tostring(ps_, 0, ps_, 0, 1, 0.5, 0, 1));
  ASSERT_NE(d, nullptr);
  t_object *coloured = jdrag_getobject(d, 0);
  // The action's data names the attribute that holds the colour, which is where the menu finds
  // what to paint in the square.
  jdrag_add(d, coloured, S("drag_applycolor"), "Apply %s", S("color"));
  jdrag_add(d, &swatch->ob, S("test_apply"), "Other", nullptr);
  d->forcemenu = 1;
  menuAnswer = 0;
  // Called directly, without a target or a dragdrop message, as only the menu matters here; the
  // answer 0 means that neither action is applied.
  jdrag_process_drop(d, &rx->ob, nullptr, nullptr, nullptr, 0, 0);
  ASSERT_EQ(icons.size(), 2u);
  ASSERT_EQ(icons[0].getWidth(), 10);
  ASSERT_EQ(icons[0].getHeight(), 10);
  const juce::Colour c = icons[0].getPixelAt(5, 5);
  EXPECT_EQ(c.getRed(), 255);
  // Half of 255 is 127.5, so either rounding to 127 or to 128 has to pass.
  EXPECT_NEAR(c.getGreen(), 128, 1);
  EXPECT_EQ(c.getBlue(), 0);
  EXPECT_EQ(c.getAlpha(), 255);
  EXPECT_EQ(icons[1].getPixelAt(5, 5).getAlpha(), 0);
  freeobject(&swatch->ob);
}

TEST_F(Jdrag, AnIteratedActionRunsOncePerItem) {
  Thing *b = newThing("object", "b"), *c = newThing("object", "c");
  struct Case {
    long iterate;
    std::vector<std::string> applied;
  } cases[] = {{1, {"apply 0 item 0", "apply 0 item 1", "apply 0 item 2"}}, {0, {"apply 0 item 0"}}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.iterate);
    rx->actions = 1;
    rx->iterate = k.iterate;
    _jdrag *d = jdrag_new();
    for (Thing *t : {thing.get(), b, c}) jdrag_addsource(d, &t->ob, 0);
    const Details details(juce::String(jdrag_tostring(d)), nullptr, {1, 2});
    log.clear();
    target->isInterestedInDragSource(details);
    target->itemDropped(details);
    std::vector<std::string> applied;
    for (const std::string &l : log)
      if (l.rfind("apply", 0) == 0) applied.push_back(l);
    EXPECT_EQ(applied, k.applied);
  }
  freeobject(&b->ob);
  freeobject(&c->ob);
}

TEST_F(Jdrag, TheFirstItemMayClearTheSelectFlag) {
  rx->actions = 1;
  for (long keep : {0L, 1L}) {
    thing->keepUnselected = keep;
    const Details details = internal();
    target->isInterestedInDragSource(details);
    target->itemDropped(details);
    // The flag is 1 unless the first item clears it during the drop. Each pass starts a new drag,
    // so the result of one pass does not carry over to the next.
    EXPECT_EQ(zel::uikit::drag::instance()->selectdropped, keep ? 0 : 1);
  }
}

TEST_F(Jdrag, TheDropPointIsKeptInScreenAndCanvasTerms) {
  rx->actions = 1;
  // The target's corner is placed at (100, 150) on the screen, so the local point (10, 20) becomes
  // (110, 170) in global terms.
  ui::showOnDesktop(*target, {100, 150, 300, 200});
  const Details details = internal({10, 20});
  target->isInterestedInDragSource(details);
  target->itemDropped(details);
  _jdrag *d = zel::uikit::drag::instance();
  EXPECT_EQ(d->global[0], 110);
  EXPECT_EQ(d->global[1], 170);
  double x = 0, y = 0;
  jdrag_getlocation(d, 0, &x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  EXPECT_TRUE(heard("dragdrop 10 20"));
}

// ---- roles and names

TEST_F(Jdrag, MatchDragRoleWantsEveryItemOrAnyWithFlag1) {
  Thing *colour = newThing("color", "c"), *url = newThing("url", "u"), *bare = newThing(nullptr, "n");
  _jdrag *d = jdrag_new();
  // An empty drag matches no role, not even in the mode that wants every item to match, where an
  // empty list would otherwise count as a match.
  EXPECT_EQ(jdrag_matchdragrole(d, S("color"), 0), 0);
  EXPECT_EQ(jdrag_matchdragrole(d, S("color"), 1), 0);
  jdrag_addsource(d, &colour->ob, 0);
  EXPECT_EQ(jdrag_matchdragrole(d, S("color"), 0), 1);
  jdrag_addsource(d, &url->ob, 0);
  // One item is a colour and the other a url: flag 0 fails because of the url, while flag 1 is
  // satisfied by the colour alone.
  EXPECT_EQ(jdrag_matchdragrole(d, S("color"), 0), 0);
  EXPECT_EQ(jdrag_matchdragrole(d, S("color"), 1), 1);
  EXPECT_EQ(jdrag_matchdragrole(d, S("folder"), 1), 0);
  d = jdrag_new();
  jdrag_addsource(d, &bare->ob, 0);
  EXPECT_EQ(jdrag_matchdragrole(d, S("color"), 0), 0);
  // Empties the shared drag before its items are freed, because it does not own them and would
  // keep their addresses.
  jdrag_new();
  for (Thing *t : {colour, url, bare}) freeobject(&t->ob);
}

// The size counts the terminating zero, so size 4 leaves room for three bytes. In ab"cd the
// escaped quote needs two bytes after "ab" and only one is left, so the text ends there. With é,
// which is two bytes, size 3 leaves one byte after the "a" and drops the letter, and size 4 fits
// it exactly.
TEST_F(Jdrag, ItemStringsEscapeWithinTheSmallerSize) {
  struct Case {
    const char *name;
    long quote, size;
    std::string expected;
  } cases[] = {
      {"plain", 0, 10, "plain"},
      {"say \"hi\"", 1, 100, "say \\\"hi\\\""},
      {"a\\b", 1, 100, "a\\\\b"},
      {"abcdef", 1, 4, "abc"},
      {"ab\"cd", 1, 4, "ab"},            // the escape pair does not fit
      {"a\xc3\xa9z", 1, 3, "a"},          // é is not cut in two
      {"a\xc3\xa9z", 1, 4, "a\xc3\xa9"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Thing *t = newThing("object", k.name);
    _jdrag *d = jdrag_new();
    jdrag_addsource(d, &t->ob, 0);
    EXPECT_EQ(std::string(jdrag_getitemstring(d, 0, k.quote, k.size)), k.expected);
    // Index 1 is past the single item and gives an empty string, not a null pointer.
    EXPECT_STREQ(jdrag_getitemstring(d, 1, k.quote, k.size), "");
    jdrag_new();
    freeobject(&t->ob);
  }
  // A name longer than the buffer, with a size that claims more.
  Thing *t = newThing("object", std::string(5000, '"').c_str());
  _jdrag *d = jdrag_new();
  jdrag_addsource(d, &t->ob, 0);
  const std::string escaped = jdrag_getitemstring(d, 0, 1, 100000);
  // Each quote becomes two bytes. The buffer leaves 2047 bytes for text, which hold 1023 whole
  // pairs, or 2046 bytes; the last byte stays unused so that no backslash ends up alone. Without
  // escaping, the next check fills all 2047.
  EXPECT_EQ(escaped.size(), 2046u);
  EXPECT_EQ(std::string(jdrag_getitemstring(d, 0, 0, 0)).size(), 2047u);
  jdrag_new();
  freeobject(&t->ob);
}

// ---- texts from other programs

TEST_F(Jdrag, AColourTextBecomesAnOpaqueGreenColourDrag) {
  rx->actions = 1;
  // The eight digits are read as alpha, red, green, blue: FF, 00, FF, 00. The attribute keeps them
  // as red, green, blue, alpha between 0 and 1, hence 0, 1, 0, 1 below.
  EXPECT_TRUE(target->isInterestedInTextDrag("color: FF00FF00"));
  _jdrag *d = zel::uikit::drag::instance();
  ASSERT_EQ(jdrag_itemcount(d), 1);
  EXPECT_EQ(jdrag_matchdragrole(d, S("color"), 0), 1);
  long n = 0;
  t_atom *rgba = nullptr;
  ASSERT_EQ(object_attr_getvalueof(jdrag_getobject(d, 0), S("color"), &n, &rgba), KERR_NONE);
  ASSERT_EQ(n, 4);
  EXPECT_DOUBLE_EQ(atom_getfloat(rgba), 0.0);
  EXPECT_DOUBLE_EQ(atom_getfloat(rgba + 1), 1.0);
  EXPECT_DOUBLE_EQ(atom_getfloat(rgba + 2), 0.0);
  EXPECT_DOUBLE_EQ(atom_getfloat(rgba + 3), 1.0);
  // The pointer went in as null, so the attribute call allocated the atoms and the caller has to
  // free them.
  sysmem_freeptr(rgba);
  target->textDropped("color: FF00FF00", 4, 5);
  EXPECT_TRUE(heard("dragdrop 4 5"));
}

// A colour needs exactly eight hexadecimal digits after the prefix. Seven digits, nine digits, a G
// or nothing at all make the whole text fall back to the url role with an empty name, like any
// text without a known prefix.
TEST_F(Jdrag, TextsGiveObjectAndUrlRolesAndBadColoursAreTexts) {
  struct Case {
    const char *text, *role, *name;
  } cases[] = {
      {"object:toggle", "object", "toggle"},
      {"https://example.com/a", "url", ""},
      {"color: FF00FF0", "url", ""},
      {"color: GG00FF00", "url", ""},
      {"color: FF00FF001", "url", ""},
      {"color:", "url", ""},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_TRUE(target->isInterestedInTextDrag(k.text));
    _jdrag *d = zel::uikit::drag::instance();
    ASSERT_EQ(jdrag_itemcount(d), 1);
    EXPECT_EQ(object_attr_getsym(jdrag_getobject(d, 0), S("dragrole")), S(k.role));
    EXPECT_STREQ(jdrag_getitemstring(d, 0, 0, 0), k.name);
  }
  // The same text again keeps the drag and its item.
  target->isInterestedInTextDrag("object:toggle");
  t_object *item = jdrag_getobject(zel::uikit::drag::instance(), 0);
  // The interest question is asked repeatedly while a drag hovers, so an unchanged text must not
  // rebuild the item; the same object address proves that it did not.
  target->isInterestedInTextDrag("object:toggle");
  EXPECT_EQ(jdrag_getobject(zel::uikit::drag::instance(), 0), item);
}

// ---- files from other programs

class JdragFiles : public Jdrag {
 protected:
  // The base SetUp comes first. The two files and the folder really exist on disk, since the drag
  // looks up what kind each path is.
  void SetUp() override {
    Jdrag::SetUp();
    a = folder.path() + "/a.txt";
    b = folder.path() + "/b.txt";
    sub = folder.path() + "/sub";
    juce::File(a).replaceWithText("a");
    juce::File(b).replaceWithText("b");
    juce::File(sub).createDirectory();
  }
  zel::test::TempFolder folder;
  std::string a, b, sub;
};

TEST_F(JdragFiles, TheSameFilesKeepTheirItemsAndOthersResetTheDrag) {
  rx->actions = 1;
  const juce::StringArray files{a.c_str(), b.c_str()};
  ASSERT_TRUE(target->isInterestedInFileDrag(files));
  _jdrag *d = zel::uikit::drag::instance();
  t_symbol *hash = d->hash;
  ASSERT_NE(hash, nullptr);
  EXPECT_EQ(std::strlen(hash->s_name), 32u);
  char *digest = nullptr;
  // The hash is taken over the paths joined in order with nothing between them, and kept as a
  // symbol of 32 hexadecimal characters.
  const std::string joined = a + b;
  ASSERT_EQ(md5_hash(joined.data(), joined.size(), &digest), 0);
  // Symbols are unique per text, so comparing the pointers compares the digests.
  EXPECT_EQ(hash, S(digest));
  sysmem_freeptr(digest);
  ASSERT_EQ(jdrag_itemcount(d), 2);
  t_object *first = jdrag_getobject(d, 0);
  EXPECT_TRUE(target->isInterestedInFileDrag(files));
  EXPECT_EQ(jdrag_getobject(d, 0), first);
  EXPECT_EQ(d->hash, hash);
  // One path fewer gives another hash, which starts the drag afresh: one item, not three.
  EXPECT_TRUE(target->isInterestedInFileDrag({a.c_str()}));
  EXPECT_NE(d->hash, hash);
  EXPECT_EQ(jdrag_itemcount(d), 1);
}

TEST_F(JdragFiles, FileItemsCarryTheirKindAndConformedPath) {
  rx->actions = 1;
  ASSERT_TRUE(target->isInterestedInFileDrag({a.c_str(), sub.c_str()}));
  _jdrag *d = zel::uikit::drag::instance();
  ASSERT_EQ(jdrag_itemcount(d), 2);
  char conformed[2048];
  ASSERT_EQ(path_nameconform(a.c_str(), conformed, PATH_STYLE_SLASH, PATH_TYPE_BOOT), 0);
  EXPECT_STREQ(jdrag_getitemstring(d, 0, 0, 0), conformed);
  short path = 0;
  char name[2048];
  ASSERT_EQ(path_frompathname(conformed, &path, name), 0);
  t_symbol *kind = nullptr;
  // The expected role comes from the same lookup the kernel offers, so the test does not fix a
  // literal name for text files.
  filekind_getname(name, path, &kind);
  EXPECT_EQ(object_attr_getsym(jdrag_getobject(d, 0), S("dragrole")), kind);
  EXPECT_EQ(object_attr_getsym(jdrag_getobject(d, 1), S("dragrole")), S("folder"));
  // The bare file name; ".txt" is no suffix of the program's own files.
  EXPECT_EQ(jdrag_getitemsymbol(d, 0), S("a.txt"));
}

TEST_F(JdragFiles, PathsPastTheBuffersAreRefused) {
  rx->actions = 1;
  // The name alone is 2100 characters, more than the 2048-byte path buffers hold. The refused path
  // is skipped by itself, and the valid file beside it stays in the drag.
  const std::string longPath = folder.path() + "/" + std::string(2100, 'x');
  target->isInterestedInFileDrag({a.c_str(), longPath.c_str()});
  _jdrag *d = zel::uikit::drag::instance();
  ASSERT_EQ(jdrag_itemcount(d), 1);
  EXPECT_EQ(std::string(jdrag_getitemstring(d, 0, 0, 0)).find("xxxx"), std::string::npos);
}

TEST_F(JdragFiles, AFileDropOutsideTheSearchPathKeepsTheFullPathThenExits) {
  rx->actions = 1;
  const juce::StringArray files{a.c_str()};
  ASSERT_TRUE(target->isInterestedInFileDrag(files));
  target->fileDragEnter(files, 3, 4);
  target->filesDropped(files, 3, 4);
  EXPECT_TRUE(heard("dragenter 3 4"));
  EXPECT_TRUE(heard("dragdrop 3 4"));
  EXPECT_TRUE(heard("apply 0 item 0"));
  // After a file drop the receiver is also told that the drag left, and this comes last, after the
  // action was applied.
  EXPECT_EQ(log.back(), "dragexit");
  char conformed[2048];
  path_nameconform(a.c_str(), conformed, PATH_STYLE_SLASH, PATH_TYPE_BOOT);
  EXPECT_STREQ(jdrag_getitemstring(zel::uikit::drag::instance(), 0, 0, 0), conformed);
}

// The hover timer must be stopped before the receiver gets the drop, or in a way that does not
// need the receiver, because dragdrop returns with it already freed.
TEST_F(JdragFiles, AReceiverFreedDuringTheDropLeavesNoHoverRunning) {
  rx->accept = 0;
  rx->could = 1;
  const juce::StringArray files{a.c_str()};
  ASSERT_TRUE(target->isInterestedInFileDrag(files));
  target->fileDragEnter(files, 1, 1);
  ASSERT_TRUE(target->isHovering());
  // An action arrives later, and the drop frees the receiver.
  rx->accept = 1;
  rx->actions = 1;
  // Collects the action without a new enter, so the hover begun above is still running when the
  // drop arrives.
  ASSERT_TRUE(target->isInterestedInFileDrag(files));
  rx->freeOnDrop = 1;
  target->filesDropped(files, 1, 1);
  // Tells TearDown that the receiver is gone, so that it is not freed a second time.
  rxFreed = true;
  EXPECT_FALSE(target->isTimerRunning());
  EXPECT_FALSE(target->isHovering());
  // Longer than one 500 ms interval, so a timer left running would have ticked on the freed
  // receiver by now.
  ui::pump(600);
  EXPECT_FALSE(target->isTimerRunning());
}

TEST_F(JdragFiles, AFileDropWithoutActionsFails) {
  rx->accept = 0;
  rx->could = 0;
  const juce::StringArray files{a.c_str()};
  EXPECT_FALSE(target->isInterestedInFileDrag(files));
  // The drop is sent although the target declined; the receiver then hears dragfail, as with a
  // drop from inside the program.
  target->filesDropped(files, 1, 1);
  EXPECT_TRUE(heard("dragfail"));
}

}  // namespace
