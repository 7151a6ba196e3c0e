// The pop-up service: a text shown next to an object's box in a visible
// patcher, one bubble per popper while it is open, safe from any thread, and
// nothing for an object that is in no visible patcher.

#include "zel/popup.h"

#include <thread>

#include "uikit/Popper.h"
#include "app/zelapp_interfaces.h"
#include "kernel/core/interfaces.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/app/lookandfeel/lookandfeel_testing.h"
#include "tests/support/json_fixture.h"

namespace {

using namespace zel::test::lookandfeel;
namespace ui = zel::test::ui;

// An object made inside a box, as a box's object is: its "#B" entry names
// the box.
struct Inner {
  // Comes first, so a pointer to an Inner can be cast to a t_object and back, as the tests do
  // after object_alloc.
  t_object ob;
  // The slot that innerClass names with class_obexoffset_set. SetUp's object_obex_store needs it
  // to keep the "#B" entry.
  void *store;
};

// The static local runs its lambda on the first call only, so the class is made and registered
// once however many tests ask for it.
t_class *innerClass() {
  static t_class *c = [] {
    t_class *k = class_new("lfpopinner", nullptr, nullptr, sizeof(Inner), nullptr, 0);
    class_obexoffset_set(k, offsetof(Inner, store));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Counts the bubbles among the desktop's top-level components, whichever popper they belong to. A
// test can therefore still ask after popup_free, when the popper itself can no longer be asked.
int desktopPopups() {
  int n = 0;
  auto &desktop = juce::Desktop::getInstance();
  for (int i = 0; i < desktop.getNumComponents(); ++i) n += dynamic_cast<PopupComponent *>(desktop.getComponent(i)) != nullptr;
  return n;
}

// Gives each test a patcher with one box and an Inner tied to that box. The view is left to
// showPatcher, so a test can also run with a patcher that nobody sees.
class Popups : public LookAndFeelTest {
 protected:
  void SetUp() override {
    LookAndFeelTest::SetUp();
    patcher_ = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    box_ = zel::test::newObjectFromJson(
        patcher_, R"({"box":{"zelclass":"newobj","text":"","patching_rect":[60.0,60.0,80.0,22.0]}})");
    inner_ = static_cast<Inner *>(object_alloc(innerClass()));
    object_obex_store(inner_, gensym("#B"), box_);
  }
  // The view goes before the patcher it shows, and only if showPatcher made one. inner_ was
  // allocated apart from the box, so it is freed by hand. The pump lets queued main-thread work
  // run before the base class tears down.
  void TearDown() override {
    if (view_) freeobject(&view_->ob);
    freeobject(&inner_->ob);
    freeobject(patcher_);
    ui::pump(50);
    LookAndFeelTest::TearDown();
  }
  // Opens a view on patcher_, passed as the one creation argument, and makes it visible with
  // "vis". It then gives the window the input focus and waits until JUCE reports this process as
  // the foreground one, so a test that calls it starts from an active, visible patcher.
  void showPatcher() {
    t_atom a;
    atom_setobj(&a, patcher_);
    view_ = static_cast<t_patcherview *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
    ASSERT_NE(view_, nullptr);
    object_method(&view_->ob, gensym("vis"));
    ui::pump(100);
    auto *top = view_->canvas->getTopLevelComponent();
    ui::setInputFocus(ui::xWindowOf(*top));
    ASSERT_TRUE(ui::pumpUntil([] { return juce::Process::isForegroundProcess(); }));
  }
  BoxComponent *boxView() { return view_->canvas->boxComponentFromBox(box_); }

  t_object *patcher_ = nullptr;
  t_object *box_ = nullptr;
  Inner *inner_ = nullptr;
  // Stays null until showPatcher runs, and boxView reads through it, so call that only in a test
  // that has shown the patcher.
  t_patcherview *view_ = nullptr;
};

TEST_F(Popups, ShowsTheTextBesideTheObjectsBox) {
  showPatcher();
  void *p = popup_new();
  popup_show(p, &inner_->ob, "hello");
  // The bubble is waited for with the message loop running, not expected as soon as popup_show
  // returns.
  ASSERT_TRUE(ui::pumpUntil([&] { return static_cast<Popper *>(p)->getPopup() != nullptr; }));
  PopupComponent *bubble = static_cast<Popper *>(p)->getPopup();
  EXPECT_TRUE(bubble->isVisible());
  EXPECT_TRUE(bubble->isOnDesktop());
  EXPECT_EQ(bubble->oneLineText, "hello");
  EXPECT_EQ(bubble->getBoxComponent(), boxView());
  // The arrow's tip sits 1 pixel beside the box's view.
  const auto box = static_cast<juce::Component *>(boxView())->getScreenBounds();
  // reduced(2) takes 2 pixels off each side, so a view of 80 by 22 would count as 76 by 18. A
  // bubble that just touches the edge passes, one that covers the box does not.
  EXPECT_FALSE(bubble->getScreenBounds().intersects(box.reduced(2)));
  popup_free(p);
  // There is no pump in between: freed on the main thread, the popper takes its bubble with it
  // before popup_free returns.
  EXPECT_EQ(desktopPopups(), 0);
}

// The three shows come at about 0, 500 and 1000 ms, and the bubble must close between 1450 and
// 2200 ms after the first. If the last show restarted a time of about 1500 ms, the bubble would
// close near 2500 and the upper bound would fail.
TEST_F(Popups, RepeatedShowsChangeOneBubbleThatClosesOnItsFirstTime) {
  showPatcher();
  void *p = popup_new();
  auto *popper = static_cast<Popper *>(p);
  const auto start = juce::Time::getMillisecondCounter();
  popup_show(p, &inner_->ob, "one");
  ASSERT_TRUE(ui::pumpUntil([&] { return popper->getPopup() != nullptr; }));
  // A SafePointer turns null when its component is deleted, so the wait for the closing below
  // never reads a deleted bubble.
  juce::Component::SafePointer<PopupComponent> first = popper->getPopup();
  // Measured with "one" in the bubble. The longer "three" must leave the width as it is.
  const auto size = first->getBounds().getWidth();
  ui::pump(500);
  popup_show(p, &inner_->ob, "two, a longer text");
  ui::pump(500);
  popup_show(p, &inner_->ob, "three");
  ui::pump(50);
  EXPECT_EQ(popper->getPopup(), first.getComponent());
  EXPECT_EQ(first->oneLineText, "three");
  EXPECT_EQ(first->getBounds().getWidth(), size);  // reused as it is
  ASSERT_TRUE(ui::pumpUntil([&] { return first.getComponent() == nullptr; }, 3000));
  const auto closed = juce::Time::getMillisecondCounter() - start;
  EXPECT_GE(closed, 1450u);
  EXPECT_LT(closed, 2200u);
  // The next show makes a new bubble.
  popup_show(p, &inner_->ob, "again");
  ASSERT_TRUE(ui::pumpUntil([&] { return popper->getPopup() != nullptr; }));
  EXPECT_EQ(popper->getPopup()->oneLineText, "again");
  popup_free(p);
}

TEST_F(Popups, ShowFromAWorkerThread) {
  showPatcher();
  void *p = popup_new();
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) popup_show(p, &inner_->ob, ("worker " + std::to_string(t)).c_str());
    });
  // The main thread blocks here without running its message loop, so 800 calls of popup_show must
  // all return without waiting for it.
  for (auto &w : workers) w.join();
  ASSERT_TRUE(ui::pumpUntil([&] { return static_cast<Popper *>(p)->getPopup() != nullptr; }));
  // Which worker's text comes last is not fixed, so only the common beginning is compared.
  EXPECT_TRUE(static_cast<Popper *>(p)->getPopup()->oneLineText.startsWith("worker "));
  EXPECT_EQ(desktopPopups(), 1);
  // Freed on a worker thread: the bubble goes on the main thread.
  std::thread([p] { popup_free(p); }).join();
  ASSERT_TRUE(ui::pumpUntil([] { return desktopPopups() == 0; }));
}

// Both calls are over before the main thread pumps again, so whatever the show left for it must
// find the popper gone and do nothing.
TEST_F(Popups, FreedOffTheMainThreadBeforeItsUpdateShowsNothing) {
  showPatcher();
  void *p = popup_new();
  std::thread([&] {
    popup_show(p, &inner_->ob, "late");
    popup_free(p);
  }).join();
  ui::pump(200);
  EXPECT_EQ(desktopPopups(), 0);
}

TEST_F(Popups, NothingForAnObjectInNoVisiblePatcher) {
  void *p = popup_new();
  popup_show(p, &inner_->ob, "unseen");  // the patcher has no view
  // Unlike inner_, this object never gets a "#B" entry, so no box can be found from it.
  auto *loose = static_cast<Inner *>(object_alloc(innerClass()));
  popup_show(p, &loose->ob, "no box");
  popup_show(p, nullptr, "no object");
  ui::pump(200);
  EXPECT_EQ(static_cast<Popper *>(p)->getPopup(), nullptr);
  popup_free(p);
  popup_free(nullptr);
  freeobject(&loose->ob);
}

TEST_F(Popups, TheKernelsServiceReachesThem) {
  showPatcher();
  // The kernel's zelcore_popup functions reach the service through this interface, so it has to be
  // set before the first of them and cleared only after the popper is freed.
  zelcore_set_interface(&zelapp::zelcore);
  void *p = zelcore_popup_new();
  ASSERT_NE(p, nullptr);
  zelcore_popup_show(p, &inner_->ob, "through the kernel");
  ASSERT_TRUE(ui::pumpUntil([&] { return static_cast<Popper *>(p)->getPopup() != nullptr; }));
  EXPECT_EQ(static_cast<Popper *>(p)->getPopup()->oneLineText, "through the kernel");
  zelcore_popup_free(p);
  zelcore_set_interface(nullptr);
}

TEST_F(Popups, PrintShowsWhatItPrintsBesideItsBox) {
  zelcore_set_interface(&zelapp::zelcore);
  t_object *box = zel::test::newObjectFromJson(
      patcher_, R"({"box":{"zelclass":"newobj","text":"print hi @popup 1","patching_rect":[60.0,120.0,90.0,22.0]}})");
  ASSERT_NE(box, nullptr);
  showPatcher();
  t_object *print = jbox_get_object(box);
  ASSERT_NE(print, nullptr);
  t_atom a;
  atom_setlong(&a, 42);
  object_method_typed(print, gensym("int"), 1, &a, nullptr);
  ASSERT_TRUE(ui::pumpUntil([] { return desktopPopups() == 1; }));
  // The popper belongs to the print object and is out of the test's reach, so the bubble is looked
  // up on the desktop. The wait for a count of exactly 1 makes the one found the right one.
  auto &desktop = juce::Desktop::getInstance();
  PopupComponent *bubble = nullptr;
  for (int i = 0; i < desktop.getNumComponents(); ++i)
    if (auto *c = dynamic_cast<PopupComponent *>(desktop.getComponent(i))) bubble = c;
  ASSERT_NE(bubble, nullptr);
  EXPECT_TRUE(bubble->oneLineText.contains("42")) << bubble->oneLineText;
  EXPECT_EQ(bubble->getBoxComponent(), view_->canvas->boxComponentFromBox(box));
  // The box frees its popper through the interface: it goes first.
  freeobject(box);
  zelcore_set_interface(nullptr);
}

}  // namespace
