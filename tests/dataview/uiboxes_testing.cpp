// See uiboxes_testing.h.
#include "tests/dataview/uiboxes_testing.h"

#include <cstdlib>

#include "dataview/uiboxes.h"
#include "kernel/core/interfaces.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/json_fixture.h"
#include "tests/support/ui_support.h"
#include "zel/host/method.h"
#include "zel/patcherview.h"

namespace zel::test::dataview {
namespace {

// The shared fixture registers the box classes, opens patcher views, samples pixels and records
// notifications. What an attached object announces goes through a Listener's pointer into the
// fixture's own list. Showing or closing a view ends with settle(), so a test can read the result
// at once. Tear-down frees the views, then the patcher, then the listeners, and clears the service
// pointer after them.
struct Listener {
  t_object ob;
  std::vector<std::string> *heard;
};

t_class *listenerClass() {
  static t_class *c = [] {
    t_class *k = class_new("uiboxlistener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Listener *x, t_symbol *, t_symbol *msg, void *, void *data) -> t_zel_err {
                      // The pointer is null once tear-down has detached the listener from the log,
                      // and a late notification is then dropped.
                      if (!x->heard || !msg) return KERR_NONE;
                      std::string line = msg->s_name;
                      const std::string m = line;
                      // The data is read as a symbol for this one message; with others its type is
                      // not known here. A symbol "a" gives "rectbar_modified a".
                      if (m == "rectbar_modified" && data) line += std::string(" ") + static_cast<t_symbol *>(data)->s_name;
                      x->heard->push_back(line);
                      return KERR_NONE;
                    }),
                    "notify", atomtype_cant, 0);
    return k;
  }();
  return c;
}

}  // namespace

void UiBoxesTest::SetUp() {
  DataViewTest::SetUp();
  // The kernel is given the address of a fixture member, so tear-down must take it back before the
  // fixture is destroyed.
  zelpatcher_set_interface(&patcherServices);
  jwind_initclass();
  patcherview_initjuce();
  zel::patcherview::patcherview_initclass();
  PatcherComponent::s_boxfadetime = 0;
  playcircle_initclass();
  rectbar_initclass();
  closebutton_initclass();
  filldemo_initclass();
  patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
}

void UiBoxesTest::TearDown() {
  for (t_object *pv : shown)
    if (!object_isnogood(pv)) freeobject(pv);
  shown.clear();
  // Work queued by the closing views runs while the patcher still exists.
  settle();
  if (patcher) freeobject(patcher);
  patcher = nullptr;
  for (t_object *l : listeners) {
    // Cut off before the free, so nothing more is written to the log.
    reinterpret_cast<Listener *>(l)->heard = nullptr;
    freeobject(l);
  }
  listeners.clear();
  zelpatcher_set_interface(nullptr);
  DataViewTest::TearDown();
}

t_object *UiBoxesTest::box(const std::string &json) { return newObjectFromJson(patcher, R"({"box":)" + json + "}"); }

t_object *UiBoxesTest::show(bool locked) {
  t_atom a;
  atom_setobj(&a, patcher);
  auto *pv = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
  object_method(pv, gensym("vis"));
  object_attr_setlong(pv, gensym("locked"), locked ? 1 : 0);
  // Remembered so that tear-down frees views a test left open.
  shown.push_back(pv);
  settle();
  return pv;
}

void UiBoxesTest::closeView(t_object *pv) {
  freeobject(pv);
  // Without this, tear-down would look at the freed view again.
  shown.erase(std::remove(shown.begin(), shown.end(), pv), shown.end());
  settle();
}

BoxComponent *UiBoxesTest::boxView(t_object *pv, t_object *b) {
  PatcherComponent *canvas = zel::patcherview::canvasOf(pv);
  return canvas ? canvas->boxComponentFromBox(b) : nullptr;
}

juce::Point<int> UiBoxesTest::at(BoxComponent &v, double bx, double by) {
  const int m = v.getMarginForScreen();
  // The view is larger than its box by a margin on each side. With a margin of 2, box x 10.7
  // becomes 12.
  return {m + (int)std::floor(bx), m + (int)std::floor(by)};
}

juce::Colour UiBoxesTest::pixel(BoxComponent &v, double bx, double by) {
  // At scale 1 one image pixel is one unit of the view, so at() can index the picture directly.
  const juce::Image img = v.createComponentSnapshot(v.getLocalBounds(), true, 1.0f);
  const auto p = at(v, bx, by);
  return img.getPixelAt(p.x, p.y);
}

void UiBoxesTest::listen(t_object *o) {
  auto *l = static_cast<Listener *>(object_alloc(listenerClass()));
  l->heard = &heard_;
  listeners.push_back(&l->ob);
  object_attach_byptr_register(l, o, gensym("box"));
}

long UiBoxesTest::heardCount(const std::string &line) const {
  return (long)std::count(heard_.begin(), heard_.end(), line);
}

// The patchers' redraw requests wait in the main queue.
void UiBoxesTest::settle() {
  // Redraw requests must reach the views before the loop can paint them, and that run may queue
  // more, hence the second round.
  drain();
  ui::pump(60);
  drain();
  ui::pump(10);
}

::testing::AssertionResult near(juce::Colour got, juce::Colour want, int tolerance) {
  const int d[4] = {got.getRed() - want.getRed(), got.getGreen() - want.getGreen(), got.getBlue() - want.getBlue(),
                    got.getAlpha() - want.getAlpha()};
  // The limit itself passes: with a tolerance of 3 a difference of 3 is accepted and 4 fails.
  for (int v : d)
    if (std::abs(v) > tolerance)
      return ::testing::AssertionFailure() << got.toDisplayString(true) << " is not " << want.toDisplayString(true);
  return ::testing::AssertionSuccess();
}

}  // namespace zel::test::dataview
