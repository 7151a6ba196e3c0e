#include "tests/patcherframe/toolbar_testing.h"

#include <cstddef>
#include <cstdlib>
#include <string>

#include "patcherframe/toolbarmenu_testing.h"
#include "zel/jcolor.h"
#include "zel/jmenu.h"
#include "zel/path.h"
#include "zel/searchpath.h"
#include "uikit/jmenu_internal.h"

namespace zel::test::frame {
namespace {

template <typename F>
method fn(F f) {
  // The cast drops the handler's real signature, so the argument type given at registration has to
  // match the handler's parameters.
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

t_class *g_recorderClass = nullptr, *g_patcherClass = nullptr;

t_zel_err recordCommand(Recorder *r, t_symbol *s, long, t_atom *) {
  r->received->push_back(s->s_name);
  // The name is logged before the hook runs, so it is kept whatever the hook does to the toolbar.
  // Both checks are needed: the pointer may be null, and calling an empty std::function throws.
  if (r->during && *r->during) (*r->during)();
  return KERR_NONE;
}
t_atom_long updatecommand(Recorder *r, t_symbol *message, t_atom_long *) { return r->disabled->count(message) ? 0 : 1; }
// The edit list keeps the full sequence while the set holds only the current state: excluding and
// then including one item leaves two edits and an empty set.
void *excludeItem(TestPatcher *p, t_symbol *s) {
  p->edits->push_back({"excludetoolbaritem", s});
  p->hiddenForPatcher->insert(s);
  return nullptr;
}
void *includeItem(TestPatcher *p, t_symbol *s) {
  p->edits->push_back({"includetoolbaritem", s});
  p->hiddenForPatcher->erase(s);
  return nullptr;
}

void makeClasses() {
  // Setup calls this for each test, but the classes live as long as the process and are registered
  // once.
  if (g_recorderClass) return;
  t_class *c = class_new("tbrecorder", nullptr, nullptr, sizeof(Recorder), nullptr, 0);
  // One handler serves all these messages; it tells them apart by the selector symbol it receives.
  for (const char *m : {"tb_run", "tb_toggle", "tb_plaintoggle", "tb_colored", "tb_glow", "tb_popup", "tb_boxpopup",
                        "tb_paint", "tb_drag", "tb_keep", "tb_menuitem"})
    class_addmethod(c, fn(recordCommand), m, atomtype_gimme, 0);
  class_addmethod(c, fn(updatecommand), "updatecommand", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  g_recorderClass = c;

  c = class_new("tbpatcher", nullptr, nullptr, sizeof(TestPatcher), nullptr, 0);
  const char *names[4] = {"bottomtoolbarpinned", "toptoolbarpinned", "lefttoolbarpinned", "righttoolbarpinned"};
  // Each name maps to one byte of the pinned array, so the order of names fixes the meaning of the
  // index: i = 2 puts lefttoolbarpinned at pinned[2].
  for (int i = 0; i < 4; ++i)
    class_addattr(c, attr_offset_new(names[i], gensym("char"), 0, nullptr, nullptr,
                                     (long)(offsetof(TestPatcher, pinned) + (size_t)i)));
  class_addattr(c, attr_offset_new("toolbars_unpinned_last_save", gensym("long"), 0, nullptr, nullptr,
                                   offsetof(TestPatcher, unpinnedLastSave)));
  class_addattr(c, attr_offset_new("classnamespace", gensym("symbol"), 0, nullptr, nullptr,
                                   offsetof(TestPatcher, classnamespace)));
  class_addattr(c, attr_offset_new("title", gensym("symbol"), 0, nullptr, nullptr, offsetof(TestPatcher, title)));
  class_addmethod(c, fn(excludeItem), "excludetoolbaritem", atomtype_cant, 0);
  class_addmethod(c, fn(includeItem), "includetoolbaritem", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  g_patcherClass = c;
}

void setColour(const char *name, juce::Colour c, const juce::Colour *off = nullptr) {
  auto rgba = [](juce::Colour k) {
    return t_jrgba{k.getFloatRed(), k.getFloatGreen(), k.getFloatBlue(), k.getFloatAlpha()};
  };
  const t_jrgba a = rgba(c);
  t_jrgba b{};
  if (off) b = rgba(*off);
  jcolor_new(gensym(name), &a, off ? &b : nullptr, 0, nullptr, nullptr, nullptr);
}

std::string fixtures() {
  const char *f = std::getenv("ZEL_TEST_FIXTURES");
  return f ? std::string(f) + "/patcherframe" : std::string();
}

std::vector<SeenItem> itemsOf(const juce::PopupMenu &menu) {
  std::vector<SeenItem> out;
  for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
    const auto &i = it.getItem();
    // Separators are kept as id -1 and text "-", so a test can check where they stand among the
    // items.
    out.push_back({i.isSeparator ? -1 : i.itemID, i.isSeparator ? "-" : i.text.toStdString()});
  }
  return out;
}

}  // namespace

void ToolbarTest::SetUp() {
  FrameTest::SetUp();
  makeClasses();
  const std::string dir = fixtures();
  ASSERT_FALSE(dir.empty()) << "ZEL_TEST_FIXTURES is set by ctest";
  short folder = 0;
  char name[MAX_FILENAME_CHARS] = "";
  ASSERT_EQ(path_frompathname(dir.c_str(), &folder, name), 0);
  ASSERT_EQ(zel::uikit::menus::jmenu_interface_fromjsonfile("toolbarinterface.json", folder), 0);
  // The icons are found through the file search, in the default folder.
  path_setdefault(folder, 0);
  using namespace colours;
  setColour("toolbar_enabled_off", off);
  setColour("toolbar_enabled_on", on);
  setColour("toolbar_background_active", background);
  setColour("toolbar_background_inactive", backgroundInactive);
  setColour("toolbar_disabled_active", disabledActive);
  setColour("toolbar_disabled_inactive", disabledInactive);
  setColour("yellowpin", pin);
  setColour("zelwindow_posttext", postText);
  setColour("toolbar_active_unique", progress);
  setColour("tb_pair", pairOn, &pairOff);
  recorder = static_cast<Recorder *>(object_alloc(g_recorderClass));
  // The object is allocated by size alone and no C++ constructor runs, which is why it holds
  // pointers to the fixture's containers and not containers of its own.
  recorder->received = &recorded;
  recorder->disabled = &disabled;
  recorder->during = &duringCommand;
  gensym("tbrecv")->s_thing = &recorder->ob;
  testPatcher = static_cast<TestPatcher *>(object_alloc(g_patcherClass));
  testPatcher->edits = &edits;
  testPatcher->hiddenForPatcher = &hiddenForPatcher;
  testPatcher->classnamespace = gensym("box");
  patcherForViews = &testPatcher->ob;
  // The runner captures this fixture, so teardown has to remove it. Without a choose function it
  // answers 0, which JUCE takes as a menu dismissed without a choice.
  PatcherToolbarTesting::setPopupRunner([this](const juce::PopupMenu &m, const juce::PopupMenu::Options &o) {
    popups.push_back(itemsOf(m));
    popupTargets.push_back(o.getTargetScreenArea());
    return choose ? choose(popups.back()) : 0;
  });
}

void ToolbarTest::TearDown() {
  FrameTest::TearDown();
  PatcherToolbarTesting::setPopupRunner(nullptr);
  zel::patcherframe::setInsertObjectLookup(nullptr);
  gensym("tbrecv")->s_thing = nullptr;
  // A fatal assertion in setup can leave either pointer null, and teardown still runs then.
  if (recorder) object_free(recorder);
  if (testPatcher) object_free(testPatcher);
  recorder = nullptr;
  testPatcher = nullptr;
}

TestPatcher &ToolbarTest::patcher() { return *testPatcher; }

void ToolbarTest::openWindow(const char *toolbarid, juce::Rectangle<int> canvasBounds) {
  // A frame the test has already made is kept, and toolbarid is then ignored.
  if (!frame) {
    makeFrame(toolbarid, true);
  }
  showWindow(canvasBounds);
  ASSERT_TRUE(ui::pumpUntil([this] { return window().isActiveWindow(); }, 10000));
  settle();
}

// Symbols are interned, so comparing pointers compares names. A null toolbar gives null, and items
// of other types or without a definition are passed over.
PatcherToolbarItemComponent *ToolbarTest::itemFor(PatcherToolbarComponent *t, const char *symbol) {
  for (int i = 0; t && i < t->getNumItems(); ++i)
    if (auto *item = dynamic_cast<PatcherToolbarItemComponent *>(t->getItemComponent(i)))
      if (item->getDefinition() && item->getDefinition()->name == gensym(symbol)) return item;
  return nullptr;
}

juce::ToolbarItemComponent *ToolbarTest::itemWithId(PatcherToolbarComponent *t, int id) {
  for (int i = 0; t && i < t->getNumItems(); ++i)
    if (t->getItemComponent(i)->getItemId() == id) return t->getItemComponent(i);
  return nullptr;
}

juce::Image ToolbarTest::itemPixels(juce::Component &item) {
  auto *bar = item.getParentComponent();
  // The parent is painted, not the item alone, so the toolbar's background is part of the result.
  return bar->createComponentSnapshot(item.getBounds());
}

juce::Colour ToolbarTest::blackPart(juce::Component &item) {
  return itemPixels(item).getPixelAt(item.getWidth() / 2, item.getHeight() / 2);
}

juce::Colour ToolbarTest::whitePart(juce::Component &item) {
  // The icon is 16 pixels square and centred; in an item 30 wide, x is (30 - 16) / 2 + 2 = 9, two
  // pixels inside its left edge.
  const int x = (item.getWidth() - 16) / 2 + 2, y = (item.getHeight() - 16) / 2 + 2;
  return itemPixels(item).getPixelAt(x, y);
}

void ToolbarTest::moveTo(juce::Component &c, juce::Point<int> p, juce::ModifierKeys mods) {
  const juce::Point<int> s = c.localPointToGlobal(p);
  ui::xtestMoveTo(s.x, s.y);
  // Waits up to a second for JUCE to see the real pointer there; the move is sent even if that
  // time runs out.
  ui::pumpUntil([s] { return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt() == s; },
                1000);
  ui::mouseMove(c, p, mods);
}

std::vector<ToolbarCaptionComponent *> ToolbarTest::shownCaptions() {
  std::vector<ToolbarCaptionComponent *> out;
  auto &d = juce::Desktop::getInstance();
  for (int i = 0; i < d.getNumComponents(); ++i)
    if (auto *c = dynamic_cast<ToolbarCaptionComponent *>(d.getComponent(i)))
      if (c->isVisible()) out.push_back(c);
  return out;
}

}  // namespace zel::test::frame
