// The toolbar's edit menu (a context click): removing an item for this
// patcher and adding back the ones it removed; and the progress line.
#include "tests/patcherframe/toolbar_testing.h"

namespace zel::test::frame {
namespace {

// A control class whose component holds a text editor, as the search
// field does.
struct TestControl {
  t_object ob;
};

// The editor is inset by 8 pixels, which leaves a border that belongs to the control itself. The
// tests need both places, as a click on the editor and one beside it give different menus.
class ControlComponent : public juce::Component {
 public:
  ControlComponent() { addAndMakeVisible(editor); }
  void resized() override { editor.setBounds(getLocalBounds().reduced(8)); }
  juce::TextEditor editor;
};

// The component is handed over through the out parameter, so the null return value doesn't mean
// failure.
void *createcomponent(TestControl *, juce::Component **out) {
  if (out) *out = new ControlComponent();
  return nullptr;
}

t_class *g_controlClass = nullptr, *g_treloOwner = nullptr, *g_otherOwner = nullptr;

void makeClasses() {
  // The classes are registered for the whole process, so later tests use the ones made first.
  if (g_controlClass) return;
  g_controlClass =
      class_new("tb_testcontrol", reinterpret_cast<method>(reinterpret_cast<void (*)()>(+[](void *, void *) -> void * {
                  // Reads the global when an object is made, not when the class is, so it sees the
                  // finished class although class_new hasn't returned at this point. Using a
                  // global also leaves the lambda without captures, which its conversion to a
                  // plain function pointer requires.
                  return object_alloc(g_controlClass);
                })),
                nullptr, sizeof(TestControl), nullptr, atomtype_cant, 0);
  class_addmethod(g_controlClass, reinterpret_cast<method>(reinterpret_cast<void (*)()>(createcomponent)),
                  "createcomponent", atomtype_cant, 0);
  class_register(gensym("nobox"), g_controlClass);
  // The tests give a view an owner of this class and one of the next: the edit menu opens for the
  // first and stays away for the second.
  g_treloOwner = class_new("treloowner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_register(gensym("nobox"), g_treloOwner);
  g_otherOwner = class_new("tbconsoleowner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_register(gensym("nobox"), g_otherOwner);
}

class ToolbarEditMenu : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    makeClasses();
  }
  // A negative x stands for the centre of the component. With super set, the click is a left click
  // with the Super key instead of a right click.
  void contextClick(juce::Component &c, bool super = false, juce::Point<int> at = {-1, -1}) {
    const juce::Point<int> p = at.x < 0 ? c.getLocalBounds().getCentre() : at;
    if (super) {
      // The key is put into JUCE's global modifiers as well as into the click, so code that asks
      // either one sees it held. It is cleared afterwards so that later clicks are plain ones.
      juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::superModifier);
      ui::click(c, p, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::superModifier));
      juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    } else {
      ui::click(c, p, juce::ModifierKeys::rightButtonModifier);
    }
  }
  // Joins id and text, so one comparison covers both and their order. A separator shows as "-1 -".
  static std::vector<std::string> texts(const std::vector<SeenItem> &items) {
    std::vector<std::string> out;
    for (const SeenItem &i : items) out.push_back(std::to_string(i.id) + " " + i.text);
    return out;
  }
};

TEST_F(ToolbarEditMenu, OffersTheRemovalAndTheItemsThisPatcherRemoved) {
  // The additions are numbered from 1 in the order of the menu, which isn't the order written
  // here: Run comes first with 1, Owner second with 2.
  hiddenForPatcher = {gensym("tb_owner"), gensym("tb_run")};
  hiddenForKind = {gensym("tb_drag")};  // never for this kind of patcher: not offered
  openWindow("patchereditor");
  auto *toggle = itemFor(frame->getBottomToolbar(), "tb_toggle");
  ASSERT_NE(toggle, nullptr);
  contextClick(*toggle);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(texts(popups[0]),
            (std::vector<std::string>{"5000 Remove Toggle from Toolbar", "-1 -", "1 Add Run", "2 Add Owner"}));
  EXPECT_TRUE(recorded.empty()) << "the context click runs no command";
  EXPECT_TRUE(edits.empty()) << "a dismissed menu changes nothing";
}

TEST_F(ToolbarEditMenu, TheMenuOpensBesideItsToolbar) {
  hiddenForPatcher = {gensym("tb_owner")};
  openWindow("patchereditor");
  struct Row {
    PatcherToolbarComponent *bar;
    juce::Rectangle<int> (*expected)(juce::Rectangle<int> bar, juce::Point<int> click);
  };
  // Each menu opens at the edge that faces the patcher and follows the click along the bar. For a
  // bottom bar with its top at y 400, a click at x 120 gives the target (120, 400, 1, 1).
  const Row rows[] = {
      {frame->getBottomToolbar(),
       [](juce::Rectangle<int> b, juce::Point<int> p) { return juce::Rectangle<int>(p.x, b.getY(), 1, 1); }},
      {frame->getTopToolbar(),
       [](juce::Rectangle<int> b, juce::Point<int> p) { return juce::Rectangle<int>(p.x, b.getBottom(), 1, 1); }},
      {frame->getLeftToolbar(),
       [](juce::Rectangle<int> b, juce::Point<int> p) { return juce::Rectangle<int>(b.getRight(), p.y, 50, 1); }},
      {frame->getRightToolbar(),
       [](juce::Rectangle<int> b, juce::Point<int> p) { return juce::Rectangle<int>(b.getX() - 2, p.y, 1, 1); }},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.bar->getPosition());
    auto *item = itemFor(row.bar, "tb_run");
    ASSERT_NE(item, nullptr);
    // The targets pile up over the rows, so each row checks for one more than before and then
    // looks at the last.
    const size_t before = popupTargets.size();
    contextClick(*item);
    ASSERT_EQ(popupTargets.size(), before + 1);
    // The same centre that contextClick uses by default, in screen coordinates like the bar's
    // bounds.
    const juce::Point<int> click = item->localPointToGlobal(item->getLocalBounds().getCentre());
    EXPECT_EQ(popupTargets.back(), row.expected(row.bar->getScreenBounds(), click));
  }
}

TEST_F(ToolbarEditMenu, TheChoicesReachThePatcherAndTheToolbarIsRebuilt) {
  hiddenForPatcher = {gensym("tb_owner")};
  openWindow("patchereditor");
  auto *bottom = frame->getBottomToolbar();
  // Answers with the id of the removal entry whatever the menu holds, so it suits only items that
  // can be removed.
  choose = [](const std::vector<SeenItem> &) { return PatcherToolbarComponent::removeItemId; };
  contextClick(*itemFor(bottom, "tb_toggle"));
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0], std::make_pair(std::string("excludetoolbaritem"), gensym("tb_toggle")));
  // The item is looked up again, since the rebuild deleted the one that was clicked. A removed
  // item still exists in the toolbar but is hidden, so the test is for visibility and not for
  // null.
  ASSERT_NE(itemFor(bottom, "tb_toggle"), nullptr);
  EXPECT_FALSE(itemFor(bottom, "tb_toggle")->isVisible()) << "rebuilt without it";
  // Picks the entry by its text, because its id depends on how many removed items come before it.
  // Returning 0 dismisses the menu.
  choose = [](const std::vector<SeenItem> &items) {
    for (const SeenItem &i : items)
      if (i.text == "Add Owner") return i.id;
    return 0;
  };
  contextClick(*itemFor(bottom, "tb_run"));
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[1], std::make_pair(std::string("includetoolbaritem"), gensym("tb_owner")));
  EXPECT_TRUE(itemFor(bottom, "tb_owner")->isVisible());
}

TEST_F(ToolbarEditMenu, APermanentItemOnlyOffersAdditions) {
  openWindow("patchereditor");
  auto *keep = itemFor(frame->getBottomToolbar(), "tb_keep");
  contextClick(*keep);
  EXPECT_TRUE(popups.empty()) << "nothing to remove or add: no menu";
  // Changed while the toolbar is open and without a rebuild, so the menu has to read the removed
  // items at the time of the click.
  hiddenForPatcher = {gensym("tb_owner")};
  contextClick(*keep, true);
  ASSERT_EQ(popups.size(), 1u) << "a Super-click is a context click";
  EXPECT_EQ(texts(popups[0]), (std::vector<std::string>{"1 Add Owner"}));
}

TEST_F(ToolbarEditMenu, AViewWithAnotherOwnerGetsNoMenu) {
  openWindow("patchereditor");
  auto *toggle = itemFor(frame->getBottomToolbar(), "tb_toggle");
  t_object *other = static_cast<t_object *>(object_alloc(g_otherOwner));
  // Set on the open window, so the owner must be judged on each context click and not once when
  // the toolbar is built.
  view->owner = other;
  contextClick(*toggle);
  EXPECT_TRUE(popups.empty());
  t_object *trelo = static_cast<t_object *>(object_alloc(g_treloOwner));
  view->owner = trelo;
  contextClick(*toggle);
  EXPECT_EQ(popups.size(), 1u);
  // The view lets go of the owner before the objects are freed, so it never holds a pointer to
  // freed memory.
  view->owner = nullptr;
  object_free(other);
  object_free(trelo);
}

TEST_F(ToolbarEditMenu, AClickInsideAControlsEditorFindsNoItem) {
  hiddenForPatcher = {gensym("tb_run")};
  openWindow("tbcontrols");
  auto *item = itemFor(frame->getBottomToolbar(), "tb_realcontrol");
  ASSERT_NE(item, nullptr);
  auto *control = dynamic_cast<ControlComponent *>(item->getControlComponent());
  // The cast succeeds only if the item really holds the component that createcomponent made.
  ASSERT_NE(control, nullptr) << "the control class made its component";
  EXPECT_EQ(control->getBounds(), item->getLocalBounds());
  EXPECT_EQ(item->getWidth(), 60);
  contextClick(control->editor);
  ASSERT_EQ(popups.size(), 1u);
  // The additions belong to the toolbar and are offered anyway; only the removal needs an item
  // under the click.
  EXPECT_EQ(texts(popups[0]), (std::vector<std::string>{"1 Add Run"}));
  // The point (2, 2) lies within the control's 8 pixel border, so the control gets the click
  // itself and its item is found.
  contextClick(*control, false, {2, 2});  // beside the editor
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(texts(popups[1]), (std::vector<std::string>{"5000 Remove Real control from Toolbar", "-1 -", "1 Add Run"}));
}

//==============================================================================
TEST_F(ToolbarEditMenu, TheProgressLineRunsAlongTheBottomToolbar) {
  openWindow("patchereditor");
  auto *bottom = frame->getBottomToolbar();
  ToolbarProgressComponent *p = bottom->getProgressComponent();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(frame->getTopToolbar()->getProgressComponent(), nullptr);
  const int W = bottom->getWidth();
  // The line leaves 34 pixels free at each end: in a bar 600 wide it runs from 34 up to 566 and is
  // 532 wide.
  EXPECT_EQ(p->getBounds(), juce::Rectangle<int>(34, 0, W - 68, 3));
  // Takes a new snapshot on each call, so it shows the state of that moment. Row 1 is the middle
  // of the three rows of the line.
  auto pixel = [bottom](int x) { return bottom->createComponentSnapshot(bottom->getLocalBounds()).getPixelAt(x, 1); };
  // Where no item or pin lies: the line's ends. The bar is the colour at
  // 0.9 over its track, the colour 0.4 brighter at 0.8.
  const juce::Colour background = pixel(35);
  const juce::Colour track = background.overlaidWith(colours::progress.brighter(0.4f).withAlpha(0.8f));
  const juce::Colour bar = track.overlaidWith(colours::progress.withAlpha(0.9f));
  // Allows a difference of 3 in each channel, for the rounding of two blends on top of each other.
  auto near = [](juce::Colour a, juce::Colour b) {
    return std::abs(a.getRed() - b.getRed()) <= 3 && std::abs(a.getGreen() - b.getGreen()) <= 3 &&
           std::abs(a.getBlue() - b.getBlue()) <= 3;
  };
  // Makes sure the colours can be told apart; otherwise the checks for the bar would pass with
  // nothing drawn.
  EXPECT_FALSE(near(background, bar));
  p->setProgress(0.5f);
  EXPECT_TRUE(near(pixel(35), bar)) << pixel(35).toDisplayString(true);
  // The line ends at column W - 35, so 35 and W - 36 each lie one pixel inside an end. At half
  // progress the first is under the bar and the second shows only the track.
  EXPECT_TRUE(near(pixel(W - 36), track)) << pixel(W - 36).toDisplayString(true);
  // A value above 1 is held at 1, which fills the line to its far end.
  p->setProgress(1.5f);
  EXPECT_EQ(p->getProgress(), 1.0f);
  EXPECT_TRUE(near(pixel(W - 36), bar)) << pixel(W - 36).toDisplayString(true);
  p->setProgress(0.0f);
  EXPECT_EQ(pixel(35), background) << "0 draws nothing";
  window().setSize(window().getWidth() + 40, window().getHeight());
  EXPECT_EQ(p->getBounds(), juce::Rectangle<int>(34, 0, bottom->getWidth() - 68, 3)) << "laid out again";
}

}  // namespace
}  // namespace zel::test::frame
